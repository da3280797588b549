// The reader support library of the input modules for line-oriented word
// processors: a model of the page, the line position, tab stops, indents and
// character attributes, and the stream records each change of it needs. A reader
// reports formatting events of its source; the library writes the records (and the
// stream head). Positions are in twips. It writes with the vdrl build of vdio.h
// and vifrec.h.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "vdio.h"
#include "vifrec.h"

inline constexpr int kVdTabStops = 50;
inline constexpr int kVdSaveSlots = 5;

struct VdPage {
  int width, height;
  int rmargin;     // from the left edge
  int lmargin, tmargin;
  int bmargin;     // from the top edge
  int columns;
};

struct VdTabStop {
  int fill;        // fill character, 0 none
  int pos;         // twips from the left margin; 0: not defined
  int kind;        // TABLEFT..TABDECIM, or '.' for decimal
};

struct VdSaveSlot {
  VdPage page;
  int lineSpacing, ptSize;
  int lindent, rindent, pindent, hindent;
  int indentFlag[6];
  int alignment;
  int italic, bold, underScore, doubleUnderScore, superScript, subScript, strikeOut, boldItalic;
  VdTabStop tabs[kVdTabStops + 1];
  int ipos, crFlag, tabPtr, colTwips;
  int unicodeOn, unicodeStart, unicodeByte;
};

// Character attributes.
extern int Italic, Bold, UnderScore, DoubleUnderScore, SuperScript, SubScript, StrikeOut,
    BoldItalic;
extern int UnderLine;     // underline kind written with UNDERSCR
extern int StrikeChar;    // strike character written with STRIKOUT
extern int Alignment;
extern int Lindent, Rindent, Pindent, Hindent;
// Open indent records: 1 left block, 2 hanging, 3 paragraph, 4 right block, 5 left text.
extern int IndentFlag[6];
extern int Header, Footer, Footnote, InColumn;
extern int StyleDef;      // inside a format (style) definition
extern int CrFlag, SoftCr;
extern int PageNum, FtnNum;
extern int BreakCode;     // the break code written with PAGBREAK
extern VdPage Page;
extern int Gutter;        // column gutter written with PGUTTER in columns
extern int ColTwips, TabColWid;
extern int StdFirstColumn, FirstColumn;
extern int EndPos, StdLastColumn, LastColumn;
extern int IPos, LastIPos, LastSpace;
extern int LPI, LineSpacing, HalfLineTwips, Pitch, PtSize;
extern VdTabStop TabArray[kVdTabStops + 1];   // stops 1..50; entry 0 unused
extern int TabPtr, TabType, TabIPos, LastTab;
extern long TabEndPtr;    // source position at which the open tab field ends, -1 none
extern int TabDataWid, TabDecimal;
extern VdSaveSlot SaveProps[kVdSaveSlots];
extern int SavePropIdx;

// The character writer's Unicode state: run on, run started (its VDUNICOD record
// written), high byte of the run's characters; and the SPEC_UNI offset of the
// current symbol font (0: not a symbol font).
extern int UnicodeOn, UnicodeStart, UnicodeByte;
extern int UnicodeFont;

// Set-up.
void InitControl();
void InitEsp();
void* GetMalloc(long size);
void FillInBuf();

// The character writer: a byte goes straight into the output outside a Unicode
// run (the common case, kept inline for the readers' text loops).
void PutUnicodeChar(int byte);  // PutChar inside a Unicode run
inline void PutChar(int byte) {
  if (UnicodeOn) return PutUnicodeChar(byte);
  PutOut(byte & 0xFF);
  IPos += ColTwips;
}
void StopUnicode();
// Records written one after another as one block, checking the output buffer's
// room once: they are made in the buffer itself where it has room for the most
// they may take, else in a spare block that goes out whole when the block ends.
// An open run of the character writer is closed first, as each record writer
// would close it. Nothing else may write while a block is open.
class VdRecordBlock {
 public:
  static constexpr size_t kMost = 320;  // the most bytes a block's records may take
  // most: what the records will take at most (up to kMost).
  explicit VdRecordBlock(size_t most) {
    if (UnicodeStart) StopUnicode();
    inBuffer_ = VdOutFits(long(std::min(most, kMost) + 8));
    at_ = inBuffer_ ? OutBuf + OWrite : spare_;
  }
  ~VdRecordBlock() {
    if (inBuffer_) OWrite = long(at_ - OutBuf);
    else PutOutBytesAtLimit(spare_, size_t(at_ - spare_));
  }
  VdRecordBlock(const VdRecordBlock&) = delete;
  VdRecordBlock& operator=(const VdRecordBlock&) = delete;
  // As vdrl::PutBControl, PutIControl and PutLControl (width 1, 2, 4).
  void number(int code, uint32_t value, int width) { at_ += makeNumber(at_, code, value, width); }
  // As vdrl::PutSControl of a text of known length (no zero inside): a
  // one-character text carries a zero after it, an empty one has no argument.
  void text(int code, const char* s, size_t length) { at_ += makeText(at_, code, s, length); }
  // The same records made at at, for records kept to be copied in later (a
  // font's name): the bytes a record takes. A number's store covers 8 bytes.
  static size_t makeNumber(uint8_t* at, int code, uint32_t value, int width) {
    const uint64_t word = vifdetail::numberWord(code, value, width);
    if constexpr (std::endian::native == std::endian::little) {
      memcpy(at, &word, 8);  // the bytes past the record are the next one's to cover
    } else {
      for (int i = 0; i < 3 + width; i++) at[i] = uint8_t(word >> (8 * i));
    }
    return size_t(3 + width);
  }
  static size_t makeText(uint8_t* at, int code, const char* s, size_t length) {
    const size_t len = std::min<size_t>(length, 255);
    at[0] = 0;
    at[1] = uint8_t(code);
    at[2] = uint8_t(len == 1 ? 2 : len);
    memcpy(at + 3, s, len);
    if (len != 1) return 3 + len;
    at[4] = 0;
    return 5;
  }
  // A text byte among the records (outside a Unicode run).
  void byte(int value) { *at_++ = uint8_t(value); }
  // Records made before, length bytes of them, copied as one block of N bytes
  // (the bytes past length are the next record's to cover; most counts N).
  template <size_t N>
  void bytes(const uint8_t (&made)[N], size_t length) {
    static_assert(N <= kMost);
    memcpy(at_, made, N);
    at_ += std::min(length, N);
  }

 private:
  bool inBuffer_;
  uint8_t* at_;
  // Outside the block object, so that the records' stores cannot be taken to
  // change where the next one goes (blocks never nest).
  static inline uint8_t spare_[kMost + 8];
};

// The name of the current font, which chooses the block of code points that a
// decorative symbol font's private-use characters map into (null: none).
extern const char* UnicodeFontName;
// The block base of a symbol font by its name's prefix ("Symbol" 512,
// "Wingdings 2" 4096, "Wingdings" 256, "Zapf" 768 and the others), 0 for any
// other font.
int VdFontBlockBase(const char* fontName);
// 0 unless UnicodeByte * 256 + character is a private-use code (0xE000-0xF8FF);
// then the character plus the current font's block base.
int CheckUnicode(int character);
// Opens a Unicode run with this character: a private-use character of a symbol
// font becomes one SPEC_UNI record and no run is opened.
void StartUnicode(int character);

// Characters and attributes (each writes only on a change).
void PutBold(int on);
void PutItalic(int on);
void PutShadow(int on);
void PutOutline(int on);
void PutUnderScore(int on);
void PutStrike(int on);
void PutScript(int kind);
void CancelAttributes();
void CancelAlignment();
void CancelValues();
void KillIndents();

// Lines and paragraphs.
void InitPara();
void PutHardCr();
void PutSoftCr(int blank);
// A space, or a soft line break in its place past the line's last position.
void BreakAtSpace();  // SpaceOrCr past the line's last position
inline void SpaceOrCr() {
  if (IPos > LastIPos) return BreakAtSpace();
  PutChar(' ');
  LastSpace = IPos;
}
void PutHardPage();
void PutSoftPage();
void StartHeadFoot(int kind);
void EndHeadFoot();
void SetLastCol();

// Tabs.
void InitializeTabs();
void SetTabs();
// SetTabs for a reader that has not written TabArray itself since its last
// SetTabs: when the library has not changed the stops either, its records go
// out again without the stops compared.
void SetTabsAgain();
void PadOutTabs(int stop);
int FindNextTab();
void WriteTab();
void CheckTabEnd();
void EndTab();

// Saved state (five slots; a sixth nested SaveFlags is refused with error 9).
void SaveFlags();
void SaveIndents();
void SaveAttributes();
void SaveAlignments();
void SaveMargins();
void RestoreFlags();
void RestoreAttributes();
void RestoreIndents();
void RestoreMargins();
void RestoreAlignment();

// Input helpers.
void EatToChar(int byte);
void EatChar(int byte);

// Resets the library's state to its start values without writing (tests).
void VdReaderReset();
