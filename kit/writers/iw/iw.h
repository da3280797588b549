// The PageScript writer of the conversion kit (toiw) and the raster extraction
// program (toiff). toiw turns the kit's stream into a SunWrite or IslandWrite
// document: postfix statements that define the paragraph and type resources and
// the document, then one text stream in which text runs and stream commands in
// angle brackets alternate, then the rasters of the frames as graphic objects
// pointing to TIFF files beside the document. toiff only writes the TIFF files.
#pragma once

#include <algorithm>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "vdio.h"
#include "vif.h"
#include "vifrec.h"

namespace iw {

inline constexpr int kNameMax = 40;
inline constexpr int kResSlots = 200;
inline constexpr int kTabSlots = 50;
inline constexpr int kMaxResUsed = 24;
inline constexpr int kSaveLevels = 6;

// A set of record codes: those a walk over the stream looks at.
struct RecordCodes {
  bool wanted[256] = {};
  constexpr RecordCodes(std::initializer_list<int> codes) {
    for (int c : codes) wanted[c & 0xFF] = true;
  }
  constexpr RecordCodes operator|(const RecordCodes& o) const {
    RecordCodes r{};
    for (int i = 0; i < 256; ++i) r.wanted[i] = wanted[i] || o.wanted[i];
    return r;
  }
};

// The tab look-ahead at a paragraph's start reads up to one of the records it
// ends at. Only text and special characters, which end its first line, come
// before the first record that can change what it finds: a tab stop, a text
// indent or a tab's fill, or a group it steps over or a Unicode run (behind
// which it may not see the records as a plain walk over them does).
inline constexpr RecordCodes kTabLookEnds{PAGBREAK, PARSTART, FORMCALL};
// The tab stop records (IsTabRecord).
inline constexpr RecordCodes kTabRecords{TABLEFT, TABRIGHT, TABCENTR, TABJUST, TABDECIM, TABSPECL, TABALIGN};
inline constexpr RecordCodes kTabLookStops = kTabRecords | RecordCodes{LTXTIND, TABFILL};
inline constexpr RecordCodes kTabLookGroups{TABDEF, HOFCONT, FORMDEF, MACRODEF, PROGBLK, FRAMETYP, FTNCONT, VDUNICOD};
inline constexpr RecordCodes kTabLookMatters = kTabLookStops | kTabLookGroups;

struct IwTab {
  int32_t pos = 0, kind = 0, leader = 0, decimal = '.';
};

struct ParaRes {
  char name[kNameMax + 1] = {};
  int32_t align = 0, lead = 12, leadMode = 1, after = 0, afterMode = 1, before = 0, beforeMode = 1;
  int32_t left = 0, right = 0, first = 0;
  int32_t leaderCh = '.', leaderEx = 100, wsNom = 100, wsMin = 80, wsMax = 150, lsMax = 110, track = 0;
  int32_t tabCount = 0;
  IwTab tabs[kTabSlots];
};

struct TypeRes {
  char name[kNameMax + 1] = {};
  int32_t size = 10, setSize = 0, color = 0, attr = 0;
  char face[kNameMax + 1] = {};
  int32_t charEx = 100, spaceEx = 100, hyph = 1, super = 0, sub = 0, under = 0, dunder = 0, strike = 0;
};

struct DocGeom {
  int32_t bottom = 1080, top = 1080, right = 1080, left = 1440, height = 15840, width = 12240;
};

struct Misc {
  int32_t lOff = 0, rOff = 0, curWidth = 0, pageWidth = 0, hpos = 0, charWidth = 100;
  int lineHasText = 0;
  int savedTabCount = 0;
  IwTab savedTabs[kTabSlots];
  int savedTabsChanged = 0;
};

// Everything one run of the writer holds.
struct IwState {
  // Dialect.
  int version = 14, IWrite = 0, Ver13 = 0, TabDec = 0, MaxTabs = 16;
  int32_t InactiveTabPos = 0;
  const char* const* FaceList = nullptr;
  int faceCount = 0;
  const char* Dingname = "zapfdingbats";

  // Output. The body comes behind the resources, which the body's format
  // definitions make: it is held until they are known, in memory up to
  // kBodyHeld bytes and on through a temporary file past that, and from there on
  // goes to the target as it is made. They are known once the conversion has
  // passed the last record that can change what they are written as (a format's
  // definition, a margin, a restore of the properties; ResourcesFixedAt, where
  // the count saw it end), while the stored ones are few enough to be written
  // whatever the body calls; otherwise at the body's end.
  long ResourcesFixedAt = 0;  // -1: known only at the end
  bool BodyOut = false;       // the resources are written: the body goes to the target
  FILE* body = nullptr;       // that file, once the held body outgrew memory
  // Body bytes not yet written: the first bodyLen bytes of a block of bodyAt +
  // kBodySlack, flushed once bodyAt are there (kBodyHeld in the area that holds
  // the body, kBodyBlock in the block it starts in and that feeds the file or
  // the target).
  char* bodyBuf = nullptr;
  size_t bodyLen = 0, bodyAt = 0;
  int toBody = 0;  // the body is being written
  int Column = 0;

  // Units and state of 39.130.
  int LineUnits = 7, PageUnits = 7, IndUnits = 7, TabUnits = 7, FontUnits = 4;
  int32_t ColSize = 100;
  DocGeom Doc, DocPend;
  Misc misc;
  int TextStarted = 0, InParagraph = 0, StartingPara = 0, ParaChanged = 0, FormatCalled = 0;
  int InFormat = 0, FormType = 0;
  char FormatName[kNameMax + 1] = {};
  int InFootnote = 0, StartingCol = 0, ColumnNumber = 0;
  int32_t ColumnStart = 0, ColumnWidth = 0, ColumnType = 0;
  int CurScript = 0, InProg = 0, IsEpsi = 0, IsRaster = 0, EpsiNumber = 1, ImageNumber = 1;
  int RasterCount = 0, ObjectID = 1, IndexState = 0;
  // What the count of the rasters saw, for the pass that converts them: where
  // the first frame's record starts (-1 none), whether a Unicode record came
  // before it, and where the walk ended.
  long FirstFrame = -1;
  bool UnicodeBeforeFrame = false;
  long WalkEnd = 0;
  int WalkDone = 0;
  // What the count saw each paragraph's tab look-ahead meet, in the order of
  // the paragraphs: from where the paragraph starts, the first record that
  // matters (-1 when the look-ahead ends before one) and whether text or a
  // special character comes before it, and where the last of its tab records
  // ends (-1 when a group or a Unicode run comes on the way). The look-ahead
  // starts at the first and stops behind the last.
  struct ParaAhead {
    long start, matter, last;
    bool textBefore;
  };
  std::vector<ParaAhead> ParaAheads;
  size_t ParaAheadNext = 0;
  // The last format call: its name as the stream gave it and as it was made,
  // and the resources it found (0 none) while the tables held `top` of them.
  // The stored resources' names never change and the tables only grow, so a
  // call of the same name finds the same ones while they hold as many.
  struct FormatCall {
    bool held = false;  // raw holds the name (one that fits)
    char raw[256];
    char name[kNameMax + 1];
    // The names a call of a plain format gives the pending resources, each as
    // its first `lead` bytes and their end.
    char paraName[kNameMax + 1], typeName[kNameMax + 1];
    size_t lead = 0;
    int paraTop = 0, typeTop = 0, para = 0, type = 0;
  } LastCall{};
  int Monospaced = 0;

  // Resources.
  ParaRes ParaResList[kResSlots], ParaResPend;
  TypeRes TypeResList[kResSlots], TypeResPend;
  // Whether the pending type may differ from record 0: cleared once a text run's
  // start made them equal, set by everything that writes either of them (most
  // text runs start with nothing changed since the one before); and whether
  // their faces may, which most changes leave alone; and whether, while they
  // may differ, they can do so in the size and the attributes alone (the
  // changes that come most often set nothing else).
  bool TypeMayDiffer = true, FaceMayDiffer = true, SizeOrAttrOnly = false;
  int ParaResPtr = 1, TypeResPtr = 1;
  unsigned char ResUsed[kResSlots][2] = {};
  int TotalResUsed = 1, ParaResNum = 1, TypeResNum = 1;
  // One past the highest slot of each list that holds a resource: slots are
  // filled and never emptied, so the lookups stop there.
  int ParaResTop = 1, TypeResTop = 1;
  // How many leading entries of a tab array may differ from a default entry,
  // in any tab array there is: the arrays are copied that far, and compared
  // whole. Every stop is set below the count of its array, which this follows.
  int TabsUsed = 0;

  // Property stack.
  struct Saved {
    DocGeom doc;
    TypeRes type;
    ParaRes para;
    Misc misc;
  } SavedProps[kSaveLevels];
  int PropsSaved = 0;

  // Indents and tabs of 39.131.
  int32_t LeftInd = 0, ParaInd = 0, HangInd = 0, NegInd = 0, RightInd = 0;
  int TabPending = 0;
  int32_t StartTabPos = 0, EndTabPos = 0;
  IwTab LastTabSet;
  int IndentHere = 0, InTabDef = 0;
  int TabFillCh = 0, TabAlignCh = '.', AlignFillCh = ' ';
  int firstDiffers = 0, beforeSet = 0;  // noted at the first line end of a paragraph
};

extern IwState S;

// The pending type or record 0 of the type table was written, or may have been:
// a field of the pending type other than its face, set through its setter, or
// anything.
inline void NoteTypeChange(bool face = true) {
  S.TypeMayDiffer = true;
  S.FaceMayDiffer = S.FaceMayDiffer || face;
  S.SizeOrAttrOnly = false;
}
// A measure in twips, far past any page either way: the stream's measures and
// the line's position are held within it, so that the sums and differences the
// writer makes of a few of them (damaged numbers too) stay in an int.
inline constexpr int64_t kMeasureMost = int64_t(1) << 24;
inline int32_t BoundedMeasure(int64_t v) { return int32_t(std::clamp(v, -kMeasureMost, kMeasureMost)); }
// The line's position moved on by a stream's amount.
inline void MoveHpos(int64_t by) {
  S.misc.hpos = BoundedMeasure(int64_t(S.misc.hpos) + std::clamp(by, -4 * kMeasureMost, 4 * kMeasureMost));
}
// The pending type's size or attributes were set, and nothing else.
inline void NoteSizeOrAttr() {
  S.SizeOrAttrOnly = S.SizeOrAttrOnly || !S.TypeMayDiffer;
  S.TypeMayDiffer = true;
}

// Output primitives (iwout.cpp). Most of the body is made of short pieces, so
// the way into the body's buffer is inline.
inline constexpr size_t kBodyHeld = size_t(64) << 20;
inline constexpr size_t kBodyBlock = size_t(1) << 20;
inline constexpr size_t kBodySlack = size_t(1) << 15;  // more than a text run takes at once
char* BodyBlock();  // the block of kBodyBlock + kBodySlack bytes the body starts in
// The buffered body bytes on: to the target once the resources are out, else
// into the area that holds the body while it has room, else to the body's file
// (made the first time).
void FlushBody();
void PutBodyBytes(const char* s, size_t n);  // a piece longer than the slack
inline void BodyBytes(const char* s, size_t n) {
  if (n > kBodySlack) return PutBodyBytes(s, n);
  memcpy(S.bodyBuf + S.bodyLen, s, n);
  S.bodyLen += n;
  if (S.bodyLen >= S.bodyAt) FlushBody();
}
inline void OutBytes(const char* s, size_t n) {
  size_t i = n;
  while (i > 0 && s[i - 1] != '\n') --i;
  S.Column = i ? int(n - i) : S.Column + int(n);
  if (S.toBody) BodyBytes(s, n);
  else PutOutBytes(s, n);
}
inline void OutStr(const char* s) { OutBytes(s, strlen(s)); }
// The body's free part, its length and its column, read once before bytes go
// into it (a store through its pointer could be one into the state, so each
// would be read again after every byte), and set again behind them.
struct BodyEnd {
  char* out = S.bodyBuf + S.bodyLen;
  int col = S.Column;
  void put(char b) {
    *out++ = b;
    col = b == '\n' ? 0 : col + 1;
  }
  void close() {
    S.bodyLen = size_t(out - S.bodyBuf);
    S.Column = col;
    if (S.bodyLen >= S.bodyAt) FlushBody();
  }
};
inline void OutCh(int c) {
  if (S.toBody) {
    BodyEnd e;
    e.put(char(c));
    return e.close();
  }
  S.Column = c == '\n' ? 0 : S.Column + 1;
  PutOut(uint8_t(c));
}
// The n bytes of a word already in the body's free part, and the byte after it.
inline void TakeBodyWord(size_t n, char after) {
  BodyEnd e;
  e.out += n, e.col += int(n);
  e.put(after);
  e.close();
}
// A word of the program's own, with no line end in it, and the byte after it;
// the commands' words are such, and most of them known when compiled: inlined,
// such a word is copied as a known number of bytes.
[[gnu::always_inline]] inline void OutWord(std::string_view w, char after) {
  if (S.toBody && w.size() < kBodySlack) {
    BodyEnd e;
    memcpy(e.out, w.data(), w.size());
    e.out += w.size(), e.col += int(w.size());
    e.put(after);
    return e.close();
  }
  OutBytes(w.data(), w.size());
  OutCh(after);
}
inline void PutLineEnd(int n) {
  while (n-- > 0) OutCh('\n');
}
void PutSpace();
inline void PutOperator(std::string_view name) { OutWord(name, ' '); }
void PutNumOperand(long v);
void PutStrOperand(const char* s);
void PutLiteral(const struct Literal* table, long v);
inline void StartStreamCommand() {
  if (S.toBody) {
    BodyEnd e;
    if (e.col > 65) e.put('\n');
    e.put('<');
    return e.close();
  }
  if (S.Column > 65) PutLineEnd(1);
  OutCh('<');
}
// Inlined, so that a command's name, known when compiled, is copied as its
// known number of bytes.
[[gnu::always_inline]] inline void EndStreamCommand(std::string_view name) {
  if (S.toBody && name.size() < kBodySlack - 2) {
    BodyEnd e;
    memcpy(e.out, name.data(), name.size());
    e.out += name.size(), e.col += int(name.size());
    e.put('>');
    if (e.col >= 66) e.put('\n');
    return e.close();
  }
  OutWord(name, '>');
  if (S.Column >= 66) PutLineEnd(1);
}
// A command of one word: the two above in one.
[[gnu::always_inline]] inline void PutCommand(std::string_view word) {
  if (S.toBody && word.size() < kBodySlack - 4) {
    BodyEnd e;
    if (e.col > 65) e.put('\n');
    e.put('<');
    memcpy(e.out, word.data(), word.size());
    e.out += word.size(), e.col += int(word.size());
    e.put('>');
    if (e.col >= 66) e.put('\n');
    return e.close();
  }
  StartStreamCommand();
  EndStreamCommand(word);
}
void PutStreamString(const char* s);
void PutQuotedString(const char* s);
void PutDefinition(const char* const* lines);

// A name and its value; a table of them ends with an empty one. Each name is
// held at the start of a block of sixteen bytes, which goes into the body whole.
struct Literal {
  char name[16] = {};
  uint8_t length = 0;
  long value = 0;
  constexpr Literal() = default;
  template <size_t N>
  constexpr Literal(const char (&n)[N], long v) : length(uint8_t(N - 1)), value(v) {
    static_assert(N <= sizeof name, "a name that fits its block");
    for (size_t i = 0; i < N; ++i) name[i] = n[i];
  }
};
extern const Literal MiscLiterals[], SetSizeLits[], AlignLiterals[], TabLiterals[], DefLeadLiterals[],
    StreamNormLeadLits[], DefAttrLiterals[], StreamAttrLits[], ScriptLiterals[], UnderScoreLits[],
    PolyTypeLits[];
const char* LiteralName(const Literal* table, long v);  // null when no pair has v
// A command of one word held in a literal's block: PutCommand of it, the
// block going into the body whole.
inline void PutCommandLiteral(const Literal& l) {
  if (!S.toBody) return PutCommand({l.name, l.length});
  BodyEnd e;
  if (e.col > 65) e.put('\n');
  e.put('<');
  memcpy(e.out, l.name, sizeof l.name);
  e.out += l.length, e.col += l.length;
  e.put('>');
  if (e.col >= 66) e.put('\n');
  e.close();
}

// Dialects, prologue and resources (iwres.cpp).
void InitSunWrite();
void EndSunWrite();
// The resources and the body held so far to the target, the body from then on
// as it is made: once the conversion, at pos, has passed ResourcesFixedAt.
void WriteResourcesAhead();
inline void ResourcesKnownAt(long pos) {
  if (!S.BodyOut && S.ResourcesFixedAt >= 0 && pos >= S.ResourcesFixedAt) WriteResourcesAhead();
}
void PutParaRes(const ParaRes& p);
void PutTypeRes(const TypeRes& t);
void BeginFormat(const char* raw);
void EndFormat();
void UseFormat(const char* raw);  // a record's argument
void UseParaRes(int index);
void UseTypeRes(int index);
void FixFormatName(const char* raw, char* out);
extern const char* const kTPEndDef[];
extern const char* const kIWTPEndDef[];

// Properties in the text stream (iwprops.cpp).
// TABLEFT to TABSPECL, TABALIGN.
inline bool IsTabRecord(int code) { return code >= 0 && code < 256 && kTabRecords.wanted[code]; }
int32_t SetTwipsValue(int unit);
int32_t FixTabVal(int32_t v);
void PutOutSpacing(int32_t twips);
void PutOutBegSpacing(int32_t twips);
void PutOutEndSpacing(int32_t twips);
void PutOutAlign(int type);
// The size and the attributes are set at nearly every type change inside a
// run of text, so their setters are inline.
inline void PutOutSize(long v) {
  long pts;
  if (S.FontUnits == 4) pts = v / 100;
  else if (S.FontUnits == 6) pts = v ? 1200 / v : 0;
  else return;
  if (pts <= 3) pts = 4;
  if (pts > 72) pts = 72;
  S.TypeResPend.size = int32_t(pts);
  NoteSizeOrAttr();
}
inline void PutOutAttr(int v) { S.TypeResPend.attr = v > 3 ? 0 : v, NoteSizeOrAttr(); }
void PutOutFace(const char* name);
void PutOutScript(int v);
void PutUnderscore(int v);
void PutStrikeout(int v);
void SetLeftIndents();
void PutOutLTextInd(int32_t twips);
void PutMoveRightCode(int32_t twips);
void PutTabDef(int code, int32_t twips);
void PutTabStream(int32_t twips);
void EndPendingTab();
void StartPara();
void EndPara();
// Writes the commands that make the type in effect the pending one.
void PutTypeChange();
// Text starts: the type is written first when it may differ from the one in
// effect. Most text starts find it unchanged, so that is decided inline.
inline void StartText() {
  S.FormatCalled = 0;
  S.StartingPara = 0;
  S.TextStarted = 1;
  if (S.TypeMayDiffer) PutTypeChange();
}
void PutRulerCode();
void PutSpacingCode(int32_t v);
void PutBegSpacingCode(int32_t v);
void PutEndSpacingCode(int32_t v);
void PutOutFirstIndCode(int32_t v);
void PutOutLeftIndCode(int32_t v);
void PutOutRightIndCode(int32_t v);
void SetColTwips();
void SetCurrentTabs();

// The first 00 from at on, before limit (limit when none).
inline long NextZero(const uint8_t* in, long at, long limit) {
  const void* zero = memchr(in + at, 0, size_t(limit - at));
  return zero ? long(static_cast<const uint8_t*>(zero) - in) : limit;
}

// Steps over text bytes to the 00 of the next record whose code is wanted (not
// read); false at the end of the stream. `sawText` is set when text bytes were
// stepped over. Records of other codes are stepped over as GetControl would
// read them, each told to note(code, where it starts and where it ends in the
// source); one that does not lie whole in the buffer, an extended one and one
// that opens a Unicode run are left to GetControl.
template <class Note>
bool SkipToRecordOf(const RecordCodes& codes, bool* sawText, Note&& note) {
  for (;;) {
    if (Done) return false;
    if (IRead >= 0 && IRead < ILimit) {
      const uint8_t* const in = InBuf;
      const long limit = ILimit, held = IDone ? ILast : ILast + 1;
      long at = IRead;
      do {
        const long text = at;
        at = NextZero(in, at, limit);
        if (at > text && sawText) *sawText = true;
        if (at == limit) break;
        // A record that GetControl would take at once and that is not wanted
        // is stepped over here.
        const long code = at + 1;
        if (VifRecordHeldIn(in, code, limit, held) && !codes.wanted[in[code]] && in[code] != VDUNICOD) {
          const long end = code + 2 + in[code + 1];
          note(in[code], Bcount + at, Bcount + end);
          at = end;
          continue;
        }
        IRead = at;
        return true;
      } while (at < limit);
      IRead = at;
      continue;
    }
    int c = GetIn();  // at the buffer's limit: refills
    if (Done) return false;
    if (c == 0) {
      IRead--;
      return true;
    }
    if (sawText) *sawText = true;
  }
}
inline bool SkipToRecordOf(const RecordCodes& codes, bool* sawText = nullptr) {
  return SkipToRecordOf(codes, sawText, [](uint8_t, long, long) {});
}
// The walks over the whole stream (the count of rasters, their conversion, toiff)
// read a Unicode run themselves, so that one the end of the stream cuts off gives
// error 4: the records behind such a run, rasters too, were taken as its
// characters, and a document or TIFF files without them would pass for whole.
// WalkRecord is GetControl for them; false on that error.
void BeginWalk();
bool WalkRecord();
void EndWalk();

// Text, records and the property stack (iwmain.cpp).
void EndLine();
void SaveProperties(int sw);
void RestoreProperties(int sw);

// Rasters (iwtiff.cpp).
enum class TiffFlavour { Document, Extract };
int PutTIFF(TiffFlavour f, const char* sideFile, const char* tifName, long* length, int* depth,
            int32_t* width, int32_t* height);
void DoGraphics();
int ExtractRasters();  // toiff's entry

int ReadInput();  // toiw's entry

}  // namespace iw
