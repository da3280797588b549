// The reader's own state and steps, shared by the files of the Dedir reader: the
// process-wide reader record, the line reader, the tokenizer, the statement readers
// of the engine, the body, the attribute items and the objects and equations.
// Nothing outside the reader includes it.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "afileinfo.h"
#include "kvvalue.h"
#include "wpdoc.h"
#include "wpkeywords.h"
#include "wpread.h"

// A reading error on its way to the engine, which resets the reader and hands the
// message to the entry point.
struct WpReadFailure {
  std::string text;
  std::string file;  // the document named with a header error, else empty
};

// Bounds of the reader's buffers: one line at a time, one token at a time.
constexpr int WP_RAW_LINE_SIZE = 64012;
constexpr int WP_LINE_ROOM = 63999;
constexpr int WP_LINE_BUF_SIZE = 64000;
constexpr int WP_TOKEN_BUF_SIZE = 32000;
constexpr int WP_TOKEN_MAX = 31989;
constexpr size_t WP_READ_AHEAD = 1 << 17;

// The reader record: one per process, as only one read runs at a time.
struct WpReadState {
  WPX* wp = nullptr;
  WpReadInfo* info = nullptr;
  const char* lastToken = "";
  bool pushedBack = false;
  std::vector<char> tokenBuf;
  int tokenLen = 0;  // characters of the token in tokenBuf
  // The keyword code of the token in tokenBuf once classified: a token pushed
  // back and read again by the next item reader is not looked up again.
  int tokenCode = 0;
  bool tokenCodeKnown = false;
  char heldChar = 0;
  bool lenientNumber = true;
  FILE* file = nullptr;
  // What was read of file ahead of the lines handed out: chunk[chunkPos, chunkLen),
  // and whether the file had no more.
  std::vector<char> chunk;
  size_t chunkPos = 0, chunkLen = 0;
  bool chunkEof = false;
  std::string openedName;
  bool errorRaised = false;
  std::string errorText;
  std::string errorFile;
  AFileInfo fileInfo{};
  int starDepth = 0;
  int lineNo = 0;
  const char* strValue = "";
  int intValue = 0;
  bool strictUnknown = false;
  double floatValue = 0;
  std::vector<char> raw;
  std::vector<char> lineBuf;  // empty until the first line was read
  int linePos = 0;
  int lineLen = 0;
  const char* bufBase = nullptr;
  int bufPos = 0;
  int bufSize = 0;
  bool inTableRow = false, prevInTable = false, inMainFlow = false, paraOpen = false;
  int defaultUnitsPerInch = 0;
  const char* topStyle = nullptr;
  bool acceptPlainText = false;
  int unnamedStyleCount = 0;
  int fieldDepth = 0;
  // Temporary file of a converted revision-2 document, deleted after the read.
  std::string convertedFile;
};
extern WpReadState WPREAD;

// Token codes of the classification.
enum : int {
  WP_TOK_EOF = 0, WP_TOK_STRING = 1, WP_TOK_INT = 2, WP_TOK_FLOAT = WP_TOK_CODE_FLOAT, WP_TOK_UNKNOWN = -1,
  WP_TOK_REV2 = WP_TOK_CODE_REV2, WP_TOK_REV2_CONTAINER = WP_TOK_CODE_REV2_CONTAINER,
};

// Line reader and errors.
int wpReadLine(WPX* wp, bool decode, bool join, bool joinOnlyFrom400);
[[noreturn]] void wpReadError(WPX* wp, const char* message);
// A fault the read mends and goes on past: the first one is kept, with its line,
// as the read's message for the caller to show.
void wpReadNotice(WPX* wp, const char* message);
void resetReadState(WPX* wp);
void resetFilenameInfo(WPX* wp);
// Drops what was read ahead of the file, whose position is moved.
void wpForgetReadAhead();
// The next character of the current line, reading the next line when it is used up;
// -1 at the end of the input.
inline int wpNextChar(WPX* wp) {
  WpReadState& r = WPREAD;
  if (r.linePos < r.lineLen) return static_cast<unsigned char>(r.lineBuf[size_t(r.linePos++)]);
  return wpReadLine(wp, true, true, false);
}

// Tokenizer.
const char* oldGetTok(WPX* wp);
int getTok(WPX* wp);
void unGetTok();
const char* peekTok(WPX* wp);
void GetWideTok(WPX* wp, std::string* out);
void needTok(int code, WPX* wp);
bool gotTok(int code, WPX* wp);
int getNumTok(WPX* wp);
double getFloatTok(WPX* wp);
const char* getStrTok(WPX* wp);
void getWideStrTok(WPX* wp, std::string* out);
// The text of the next wide quoted string, without its opening quote: valid until
// the next token is read.
std::string_view wideStrTokText(WPX* wp);
const char* WpStrFromTok(WPX* wp, int code);
void WpInitTokHashTable(WPX* wp);
void wpHandleUnknownToken(WPX* wp, const char* message);
void skipToEndBrace(WPX* wp);
void skipToStartBrace(WPX* wp);
int getMeasure(WPX* wp);
int getPoints(WPX* wp);
// The code of a keyword (current, older or short form), -1 when it is none.
int wpKeywordCode(const char* text);
int wpKeywordCode(const char* text, size_t length);
// A quoted string cut to a fixed field of size bytes (terminator included).
void wpCopyName(char* field, size_t size, const char* text);
// Keeps a counter at least the number that follows prefix at the start of name.
void wpRaiseByNumber(const char* name, const char* prefix, int32_t* counter);
// Appends an event and its macro to the document's hooks.
void wpAddHook(WPX* wp, const std::string& event, const std::string& macro);

// Holds a bead under construction; a reading error frees it on its way out.
struct WpHeldBead {
  WPX* wp;
  EdBead* bead;
  ~WpHeldBead();
  // Appends the bead and lets go of it; its index.
  int append();
};
// The policy for an item that a statement does not know: a word that is no
// keyword, or a keyword out of place.
void wpOtherItem(WPX* wp, int code);
// Documents built without reading: the skeleton up to FLOW_START, and after the flow.
void wpOpenSkeleton(WPX* wp, const WpReadInfo* info, bool plainText);
void wpCloseSkeleton(WPX* wp);

// Engine.
int wpReadEngine(bool styleGuideOnly, WPX* wp, const char* name);
void readGlobals(WPX* wp);
EdBead* wpReaderAlloc(WPX* wp, int beadClass);
int addBead(EdBead* bead, WPX* wp);
void nullTerminateBeadArray(WPX* wp);
const char* WpReadColor(WPX* wp);
void WpUpdateOldFootnoteGlossaryName(WPX* wp, char* name, size_t size);
const char* WpUpdateOldFootnoteGlossaryNamePtr(WPX* wp, const char* name);

// Body.
void readBodyMaterial(WPX* wp);
void wpReadOnlyDocVars(WPX* wp);
KelData readKelValue(WPX* wp, bool inArray);
void WpUpdateCurrentHdrFtrNum(const char* name, WPX* wp);

// Attribute items.
bool wpReadAttrs(uint16_t* mask, WpTextAttrs* text, WPX* wp);
bool wpReadParaAttrs(uint32_t* paraMask, WpParaAttrs* para, uint32_t* borderMask, WpBorderAttrs* border,
                     uint16_t* frameType, WpFrameAttrs* frame, WPX* wp);
// Reads a border line or shading item whose keyword code is given, into the group.
bool wpReadBorderItem(int code, uint32_t* borderMask, WpBorderAttrs* border, WPX* wp);
template <class R>
bool wpReadTabs(R** rec, WPX* wp);
void wpReadChangedFlags(WPX* wp, EdBead* bead, bool keywordRead);

// Objects, pictures, data blocks and equations.
void readObject(WPX* wp);
void readGraphics(WPX* wp);
void readBitmap(WPX* wp);
void readEquation(WPX* wp);
// The data of a block: form 0 raw embedded document, 1 escaped text, 2 hexadecimal.
int readData(WPX* wp, std::string* data);
void readASCIIData(WPX* wp, std::string* data);
void readBinaryData(WPX* wp, std::string* data);
void wpReadEqnDoc(WPX* wp, bool empty);
EdEquationBead* EqnLoadDefaults(WPX* wp, EdEquationBead* bead);
// The form word of a "start_data" statement (its keyword read), the rest of the
// statement skipped; empty or ">" when the statement names none.
std::string wpDataFormWord(WPX* wp);
