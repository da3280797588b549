// fromwp5: the conversion kit's input module for WordPerfect 5.0 and 5.1
// documents. One document per process: the module's state is one record, reset by
// each run. The reader reads the source once, front to back, through the older
// readers' input (oldhelp.h) and writes the stream with the WordPerfect 5 build of
// the reader support library (vdolder.h, namespace vdwp5).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "kvbytes.h"
#include "oldhelp.h"

inline constexpr int kWp5Fonts = 64;
inline constexpr int kWp5FontRecord = 86;
inline constexpr int kWp5FontName = 48;
inline constexpr int kWp5Styles = 256;
inline constexpr int kWp5StyleName = 20;
inline constexpr int kWp5TableColumns = 32;

struct Wp5FontEntry {
  uint32_t id, size, nameOffset;
  char name[kWp5FontName];
};

// A stop point of text nested in a code: the file position of the code's closing
// bytes and the byte found there; pos -1 when not in use.
struct Wp5Stop {
  long pos = -1;
  int ch = 0;
};

// Box properties per box type (figure, table, text, user, equation).
struct Wp5BoxProp {
  int numFlags, shading, border, number;
  int numDefined, secondLevel;
  char numString[21];
};

struct Wp5State {
  long DocPtr = 0;
  int WPVer = 0;
  int TabColTwips = 144;
  // Fonts.
  std::vector<std::string> FontList;  // 5.0 pool names
  Wp5FontEntry FontSize[kWp5Fonts] = {};
  int FontCount = 0, FontSizeCount = 0, FontDataFound = 0, FontSizesFound = 0;
  std::vector<char> FontNamePool;
  bool poolRead = false, tableRead = false;
  std::string family = "Times";
  int SizeFactor = 5, BaseSize = 1000, PtSize = 1000;
  int LineHeight = 200, LineFactor = 256, AutoLineSpace = 1;
  int OptimumWidth = 100, SpacesWid = 100;
  int DingFont = 0, SymFont = 0;
  // Saved font slot (SaveFont / RestoreFont).
  struct {
    int full, again;
    int SizeFactor, PtSize, BaseSize, LineHeight, LineFactor, AutoLineSpace, SpacesWid, OptimumWidth;
  } fontSave = {};
  // Alignment and tabs.
  int CurrAlign = 0, DefaultAlign = 0;
  int tabIsActive = 0, AlignmentChar = '.', TabUnderline = 0;
  // Images (packet 8).
  int ImageCount = 0;
  long ImageList = 0;
  // Nested text.
  Wp5Stop stop, strike, pnum, fnote, hof, caption, box, eqn;
  long EqnEndPos = 0;
  int InEqn = 0;
  // Paragraph numbering, levels 0 to 7.
  char PNstream[9] = "ParaNum";
  int PNsym[8] = {1, 3, 0, 4, 0, 4, 2, 4};
  int PNpre[8] = {0, 0, 0, 0, '(', '(', 0, 0};
  int PNsuf[8] = {'.', '.', '.', '.', ')', ')', ')', ')'};
  int PNstval[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  int PNlast[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  int PNval[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  int PNdef[8] = {};
  int PNdefined = 0, PNstart = 0, PNreset = 0, PNused = 0, PNlevel = 0, OldPNlevel = 0, PNfix = 0;
  // Styles.
  char Style[kWp5Styles][kWp5StyleName + 1] = {};
  char CurrentStyle[kWp5StyleName + 1] = {};
  int StyleNum = 0, StylePara = 0, InStyle = 0;
  long StylePos = 0;
  // Tables and boxes.
  int InTable = 0;
  int InTextBox = 0, BoxOpen = 0, BoxNumMode = 0;
  std::string BoxNumText;  // the label template being written
  Wp5BoxProp BoxProp[5] = {};
};

extern Wp5State W5;

// Reads a code's bytes from its subcode on, through the bounded reader: offset k
// is the k-th byte after the code byte. A field past the bytes held (a code
// whose length word leaves out its trailing fields, or one the file cuts, which
// the walk over the codes reports) reads as 0; a word of which only the first
// byte is held, as that byte.
struct Wp5Code {
  long start = 0;  // file position of the code byte
  int code = 0;
  int length = 0;  // the length word L (variable-length codes)
  size_t n = 0;  // bytes held
  KvByteReader bytes() const { return KvByteReader(data(), n); }
  int byte(int k) const { return bytes().u8AtOr(size_t(k), 0); }
  const uint8_t* data() const { return n <= sizeof small ? small : big.data(); }
  void put(uint8_t b) { append(&b, 1); }
  void append(const uint8_t* bytes, size_t count) {
    if (n + count <= sizeof small) {
      memcpy(small + n, bytes, count);
    } else {
      if (n <= sizeof small) big.assign(small, small + n);
      big.insert(big.end(), bytes, bytes + count);
    }
    n += count;
  }
  // Reads up to count bytes of the source on into the code; false when the source
  // ended first.
  bool take(long count);
  int u16(int k) const { return bytes().le16AtOr(size_t(k), uint16_t(byte(k))); }
  int s16(int k) const { return int16_t(uint16_t(u16(k))); }
  uint32_t u32(int k) const { return bytes().le32AtOr(size_t(k), uint32_t(u16(k)) | uint32_t(u16(k + 2)) << 16); }
  long stopPoint() const { return start + length; }
  long end() const { return start + length + 4; }

 private:
  uint8_t small[48] = {};     // a fixed-length code's bytes, and most others
  std::vector<uint8_t> big;   // a longer code's
};

// Module entry.
int Wp5ReadInput();
// Reads and handles the text byte or code at the read position; false at the end.
bool Wp5DispatchOne();
int InitWpf5();
void SetImageList();

// Text and fixed-length codes (fromwp5.cpp).
void ProcessTextByte(int c, long pos);
void ProcessCode(int c, long pos);
void StartParaIfNeeded();
void PutAlignTab(int record, const Wp5Code& code);
void StopAlignment();
void SetWpf5Tabs(const Wp5Code& code);
void StartAttr(int n);
void EndAttr(int n);
void AdjustSizes();
void SaveFont();
void RestoreFont();
void PutNamedFont(const char* name);
void PutExtendedChar(int c, int set);
// The byte at a file position (the read position stays), -1 outside the file.
int Wp5ByteAt(long pos);
// Reads n bytes at pos; fewer at the end of the source. The read position ends
// after them.
std::vector<uint8_t> Wp5ReadBytes(long pos, long n);
// Reads the bytes of code c of n bytes at pos (the code byte included).
Wp5Code ReadFixedCode(int c, long pos, int n);

// Variable-length codes (fromwp5_codes.cpp).
void ProcessVarLenCode(int c, long pos);
void ProcessStop();
void SetStop(Wp5Stop& kind, long pos);
void WatchFirstActive();
void PutParaNumDef();

// Tables (fromwp5_table.cpp).
void Iwp5TblInitializeTable(const Wp5Code& code);
long Iwp5SkipTable(long from);
void Iwp5TblDefineRow(const Wp5Code& code);
long Iwp5TblDefineCell(const Wp5Code& code);
void Iwp5TblEndTable(const Wp5Code& code);
void Iwp5TblSetJustification(const Wp5Code& code);
void Iwp5TblReset();
void Iwp5TblNoteText();  // the current cell holds text
// The position after the item (text byte or code) at pos, stepped over by its
// length; the read position stays.
long Wp5NextItem(long pos);
// The length of a fixed-length code C0..CF, its code byte and closing byte included.
int Wp5FixedLength(int c);

// Graphics boxes (fromwp5_box.cpp).
void SetBoxOptions(const Wp5Code& code);
void SetBoxNum(const Wp5Code& code);
void ProcessBox(const Wp5Code& code);
bool BoxStop();  // true when a box-text or caption stop was closed
// Code 8E in a caption: the box type's label template with its numbers.
void StartBoxNum();
// The number of a label at a '1' of the template; at moves past its separator
// and the second level's '2', or past its suffix.
void PutBoxNumAt(size_t& at);
void Wp5BoxReset();
