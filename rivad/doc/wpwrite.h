// The Dedir document writer: the output layer (escaping into 7 bits, folding lines
// at 80 columns, stream or memory output), the statement writers of the document,
// style section, attribute groups, body statements and equations, and the save
// entry points with their safe replacement of the document's file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "afileinfo.h"
#include "wpdoc.h"

// What a save needs to know of a document beyond its bead array: where its file
// lives, the comment lines and identification read from it, its hooks, and the
// switches that shape the output.
// What a program that converts a document says of such a file, after its name.
extern const char kWpNotDocumentNorText[];

struct WpDocFile {
  std::string filePath;
  std::vector<std::string> commentLines;  // each with its own newline
  std::string docIdText;
  std::vector<std::pair<std::string, std::string>> hookTable;  // event, macro
  int changeBarsMode = 0;
  int keepFieldValues = 0;
  bool macroMode = false;
  int docFormat = 1;  // 1 Dedir, 2 plain text
  // A file a plain-text read took in though it is not text (it holds NUL or control
  // bytes, which the document cannot keep): no save replaces it.
  std::string notTextFile;
  // False for a conversion's output, made again from its source: a passed array's
  // file then is not waited for on the disk before it replaces the target.
  bool durable = true;
};

struct KvDocSeg;  // a document segment of the host

// Where a write goes.
struct WpOutput {
  int kind = 0;  // 0 a stream, 1 a document segment of the host, 2 a memory buffer
  FILE* stream = nullptr;
  // The memory buffer of kind 2; with kind 0, when set, text gathered for the
  // stream and written in large pieces (wpFlushOutput writes the rest).
  std::string* memory = nullptr;
  KvDocSeg* segment = nullptr;
};
// Writes what a stream output has gathered.
void wpFlushOutput(WpOutput* out);

// Writer state, one write at a time.
extern int WpTerseFile;
extern long TotalOutputByteCount;
extern AFileInfo wpFileInfo;
extern int outLineLength;
extern int WpSaveVersion;  // 0 stands for the current version
// Below revision 400 an embedded graphics document is written through this, when
// installed (WpInstallGraphics31): its 3.11 form into the string, false when the
// text cannot be read. Without it, or when it fails, the document goes through the
// revision filter.
extern bool (*WpGraphicsTo31Hook)(const char* text, size_t length, std::string* converted);
extern int WpCurrBeadNum;
extern int WpCurrLineNum;  // the output line being written, from 1

// The output layer.
void wpputs(WPX* wp, WpOutput* out, const char* text, size_t length);
void wpputs(WPX* wp, WpOutput* out, const char* text);
void wpputc(WPX* wp, WpOutput* out, char c);
// Raw bytes, neither escaped nor folded (embedded documents).
void wpwritedata(WPX* wp, const void* data, size_t length, WpOutput* out);
// An embedded suite document at the version being saved: unchanged when it is at
// that version or has no header, else converted by the revision filter.
void wpWriteFilteredData(WPX* wp, const void* data, size_t length, WpOutput* out);
// The failure met inside the last write, if any (0 for none), and clears it.
int wpTakeWriteError(std::string* message);

// Appends text as a quoted escaped string.
void wpAppendEscaped(std::string& out, const char* text);
// The same for the length bytes at text, which hold no NUL.
void wpAppendEscaped(std::string& out, const char* text, size_t length);

// Attribute groups.
void wpWriteTextAtts(WPX* wp, WpOutput* out, uint32_t flags, const WpTextAttrs* a);
void wpWriteParaAtts(WPX* wp, WpOutput* out, uint32_t flags, const WpParaAttrs* a, const EdBead* bead);
void wpWriteBorderAtts(WPX* wp, WpOutput* out, uint32_t flags, const WpBorderAttrs* a);
void wpWriteTabs(WPX* wp, WpOutput* out, int local, int numTabs, const WpTabStop* tabs);
void wpWriteFrameAttrs(WPX* wp, WpOutput* out, int frameType, const WpFrameAttrs* f);
void wpWriteChangedFlags(WPX* wp, WpOutput* out, const EdBead* bead);

// Body statements for beads first..last of a zero-based array of count beads.
void wpWriteBodyMaterial(WPX* wp, WpOutput* out, EdBead* const* array, int count, int first, int last,
                         bool merge);
void wpWriteEquationBead(WPX* wp, WpOutput* out, const EdEquationBead* bead);
const char* eqnTmplString(int type, int subtype);
// Gives an equation bead the default size and spacing settings.
void wpEqnDefaultSettings(EdEquationBead* bead);
// The equation bead's size and spacing settings in the order the writer prints
// them: keyword, field and default.
struct EqnSettingField {
  const char* name;
  int32_t EdEquationBead::*field;
  int32_t dflt;
};
extern const EqnSettingField kEqnSettingFields[11];
const char* eqnAlignString(int value, bool vertical);

// Whole documents. The array is the document's own (index 0 unused) unless given.
// array null: the document's own beads; else count beads of a zero-based array.
void wpWriteDocEngine(WPX* wp, const WpDocFile* file, WpOutput* out, EdBead* const* array, int count,
                      bool merge, bool withComments, bool encrypted);
void wpWriteEqnDoc(WPX* wp, WpOutput* out, EdBead* const* array = nullptr, int count = 0);

// The cipher of enciphered saves is the host layer's setting; there is none built
// in. getKeys gives a key for the document or null (the save is then plain),
// encrypt enciphers bytes in place, destroyKeys releases a key from getKeys.
struct WpSaveCipherHooks {
  void* (*getKeys)(WPX* wp);
  int (*encrypt)(void* key, char* bytes, int length);
  void (*destroyKeys)(void* key);
};
extern const WpSaveCipherHooks* WpSaveCipher;

// Status of a failed write: the C library's error number plus this.
constexpr int WP_ERRNO_BASE = 10252;

// Save entry points; each returns 0 or an error status and sets message.
int WpWriteDocToBuffer(WPX* wp, const WpDocFile* file, std::string* buffer, bool enciphered);
int WpWriteDocFileOrBuffer(WPX* wp, WpDocFile* file, int version, bool keepUndo, std::string* buffer,
                           bool encipher, std::string* message);
int WpWriteDoc(WPX* wp, WpDocFile* file, int version, bool keepUndo, bool encipher, std::string* message);
int wpWriteToDisk(WPX* wp, const WpDocFile* file, const char* text, size_t length, bool useText,
                  std::string* message);
// The document itself, or the given text, through the safe replacement of the
// document's file.
int WpWriteDocToDisk(WPX* wp, const WpDocFile* file, std::string* message);
int WpWriteBufferToDisk(WPX* wp, const WpDocFile* file, const char* text, size_t length, std::string* message);
// Copies a file whole; the target is replaced as a save replaces a document, so
// it holds its old bytes or all the new ones. 0, or the C library's error number
// plus WP_ERRNO_BASE.
int WpBackupFile(const char* source, const char* target, std::string* message);
int WpWriteAsciiFile(WPX* wp, FILE* stream);
int WpWriteWpDoc2(WPX* wp, const WpDocFile* file, const char* path, int version, bool encipher,
                  std::string* message);
// Beads handed to a save in batches and written in the flow just before the
// document's bead at (a paragraph end), as if they stood there: a large body goes
// through a save in the memory of one batch and never joins the document. next
// fills the batch with the beads to write, in order, and returns false when none
// are left; a batch ends after a bead that no text statement takes further (not a
// text bead), except the last. The beads stay the caller's.
struct WpBeadFeed {
  int at;
  bool (*next)(void* context, std::vector<EdBead*>* batch);
  void* context;
};
// WpWriteWpDoc2 of a plain save at the current version with the fed beads.
int WpWriteWpDocFed(WPX* wp, const WpDocFile* file, const char* path, const WpBeadFeed* feed,
                    std::string* message);
// Writes the document to a path at the current version, always asking for
// enciphering: without a configured cipher it fails with a clear message.
int WpWriteWpDoc(WPX* wp, const WpDocFile* file, const char* path, std::string* message);
int WpWriteDocBuffer(WPX* wp, WpDocFile* file, int version, bool keepUndo, std::string* buffer);
int WpWritePassedEqnDoc(WPX* wp, EdBead* const* array, int count, const WpDocFile* file, const char* path,
                        std::string* message);
int WpWritePassedDoc(WPX* wp, EdBead* const* array, int count, const WpDocFile* file, const char* path,
                     std::string* message);
// Writes the array as a document into a host segment (text merging on, no
// comment lines, not enciphered); 0 or the failure met on the way.
int WpWritePassedSegDoc(WPX* wp, KvDocSeg* segment, EdBead* const* array, int count, const WpDocFile* file,
                        std::string* message);
// Writes the array for a change-bars comparison in the given mode (2: text only,
// whole phrases), without merging by attributes; unless keepMap is set the
// instance gets a fresh line-to-bead map, which it keeps after the write (free it
// with WpInitialBeadOfLine(wp, false)).
int WpWritePassedDocChangeBars(WPX* wp, EdBead* const* array, int count, const WpDocFile* file, const char* path,
                               int mode, bool keepMap, std::string* message);
