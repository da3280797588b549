// The older readers' common helpers in the WordPerfect 5 build (vdwp5, 1/1200
// inch) and the column build (vdcol, character columns). Each helper is written
// once over the build's state; the namespaces bind it.
#include "oldhelp.h"

#include <algorithm>
#include <climits>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

#include "vdkit.h"

// OldInEnd: the file size; LONG_MAX when not a regular file (the end is found by
// reading) or after the last byte was handed out.
long OldInPos, OldInEnd = LONG_MAX;

namespace {

// The references tie the names used here to the globals that the inline paths in the header test,
// so a change to either one is seen at once by both.
long& gSize = OldInEnd;
long& gPos = OldInPos;
// It serves a source whose size is unknown, where no position can tell the end; a seek clears it.
bool gEnd;  // the byte last handed out was the source's last
// The size as learned at the start. gSize may be pulled down to the read position at the last
// byte, and OldInSeek sets it back from here.
long gFileSize = LONG_MAX;

}  // namespace

// InitInBuf must run first: the size of a source that is no regular file is taken from IDone and
// ILast, which describe the first block.
void OldInStart(long keep) {
  InitInBuf(keep);
  struct stat st;
  gFileSize = InFile && fstat(fileno(InFile), &st) == 0 && S_ISREG(st.st_mode) ? long(st.st_size) : LONG_MAX;
  // A source that is no regular file and ended within the first block (an empty
  // pipe, /dev/null) has that size: the readers' look-ups past it then find no
  // byte, as in a file of those bytes, instead of seeking on a stream whose reads
  // give nothing.
  if (gFileSize == LONG_MAX && IDone) gFileSize = ILast + 1;
  gSize = gFileSize;
  gPos = 0;
  gEnd = false;
}

long OldInSize() { return gFileSize; }

// pread takes its own offset and leaves the stream's alone, which is why a walk does not disturb
// the reading. The window is static, so `length` must not start another walk.
long OldWalkCodes(long from, long (*length)(const uint8_t* p, long avail)) {
  static uint8_t window[1 << 16];
  long at = -1, held = 0, pos = from;
  if (!InFile) return pos;
  while (pos < gFileSize) {
    // Refills at the current code once fewer than 16 bytes are left: with a full window read at 0,
    // position 65520 is still served from it and 65521 reads anew. It also catches a code that ran
    // past the window, so the index below stays inside it.
    if (at < 0 || pos + 16 > at + held) {
      held = long(pread(fileno(InFile), window, sizeof window, pos));
      at = pos;
      // A failed or empty read ends the walk at the position reached, as on a pipe, which pread
      // cannot read.
      if (held <= 0) break;
    }
    // At least one byte is taken, so a length of 0 or less cannot stall the loop.
    pos += std::max(length(window + (pos - at), at + held - pos), 1L);
  }
  return pos;
}
bool OldInAtEnd() { return gEnd || gPos >= gFileSize || ErrType; }

// Undoes what handing out the last byte did (Done, gEnd, the lowered gSize), so that reading can
// resume from an earlier place. At the end itself the stream is not moved, since OldInAtEnd stops
// every read there first.
void OldInSeek(long position) {
  if (position < 0 || position > gFileSize) position = gFileSize;
  Done = 0;
  gEnd = false;
  gSize = gFileSize;
  gPos = position;
  if (position < gFileSize) vdrl::Iseek(position);
}

int OldInByte() {
  if (OldInAtEnd()) return -1;
  int c = vdrl::GetIn();
  gPos++;
  // The byte that arrives as Done is raised is still a good one and is returned; only the next
  // call gives -1.
  if (Done) {
    gEnd = true;
    gSize = gPos;  // the inline paths stop here too
  }
  return c;
}

// Reads and seeks back, which also clears the end marks when the byte looked at is the last.
int OldInPeek() {
  if (OldInAtEnd()) return -1;
  long at = gPos;
  int c = OldInByte();
  OldInSeek(at);
  return c;
}

void DeleteSpaces(uint16_t& idx) {
  while (idx < ILimit && idx < kVdBufSize && InBuf[idx] == ' ') idx++;
}

// Leaves idx on the first character that is no digit. Without digits the result is 0 and idx has
// passed only the blanks. The value wraps at 65536: 70000 gives 4464.
uint16_t ArrayToInteger(uint16_t& idx) {
  DeleteSpaces(idx);
  uint16_t value = 0;
  while (idx < kVdBufSize && idx <= ILast && InBuf[idx] >= '0' && InBuf[idx] <= '9')
    value = uint16_t(value * 10 + (InBuf[idx++] - '0'));
  return value;
}

void OldPutNumLevel(int last, int style, int prefix, int suffix, int& start, int& value) {
  vdrl::PutBControl(ANUMDIS, last == 1 ? 2 : 1);
  vdrl::PutBControl(ANUMSYM, style);
  vdrl::PutBControl(ANUMPRE, prefix);
  vdrl::PutBControl(ANUMSUF, suffix);
  if (start > 1)
    vdrl::PutIControl(ANUMSET, start);
  else
    start = 1;
  value = start;
}

namespace {

// There is one saved copy, so a second save replaces the first. The live indents are cleared after
// the copy, and the text that follows starts without any.
void saveIndents(VdOldState& s, bool wp5) {
  s.OldLind = s.Lindent;
  s.OldRind = s.Rindent;
  s.OldHind = s.Hindent;
  s.OldPind = s.Pindent;
  std::copy(std::begin(s.IndentFlag), std::end(s.IndentFlag), s.OldIndFlag);
  s.Lindent = s.Rindent = s.Hindent = s.Pindent = 0;
  std::fill(std::begin(s.IndentFlag), std::end(s.IndentFlag), 0);
  if (wp5) s.prevLindent = s.LtMargin;
}

void restoreIndents(VdOldState& s) {
  s.Lindent = s.OldLind;
  s.Rindent = s.OldRind;
  s.Hindent = s.OldHind;
  s.Pindent = s.OldPind;
  std::copy(std::begin(s.OldIndFlag), std::end(s.OldIndFlag), s.IndentFlag);
}

// Packs the flags into bits that restoreFlags must read in the same order: italic with underscore
// gives 0x05. Any nonzero flag comes back as 1.
void saveAttributes(VdOldState& s) {
  s.AttrSave = (s.Italic ? 0x01 : 0) | (s.Bold ? 0x02 : 0) | (s.UnderScore ? 0x04 : 0) |
               (s.SuperScript ? 0x08 : 0) | (s.SubScript ? 0x10 : 0) | (s.StrikeOut ? 0x20 : 0);
  s.Italic = s.Bold = s.UnderScore = s.SuperScript = s.SubScript = s.StrikeOut = 0;
}

// The WordPerfect 5 build's bold and italic from attributes and font names, to
// or from their saved copies.
void copyFontDerived(VdOldState& s, bool save) {
  // The two lists pair up by index, so a new entry needs its place in both.
  int* live[4] = {&s.BoldAttr, &s.ItalicAttr, &s.Bolding, &s.Obliquing};
  int* kept[4] = {&s.SavedBA, &s.SavedIA, &s.SavedBF, &s.SavedIF};
  for (int i = 0; i < 4; i++) (save ? *kept[i] : *live[i]) = save ? *live[i] : *kept[i];
}

// In the WordPerfect 5 build a save inside a save only sets FlagsSavedAgain, so the outer copies
// survive; the matching restore clears that mark and changes nothing else. The column build has no
// such guard and overwrites its copies.
void saveFlags(VdOldState& s, bool wp5) {
  if (wp5) {
    if (s.FlagsSaved) {
      s.FlagsSavedAgain = 1;
      return;
    }
    copyFontDerived(s, true);
    s.FlagsSaved = 1;
  }
  saveIndents(s, wp5);
  saveAttributes(s);
  s.SavedAlignment = s.Alignment;
  s.OldLm = s.LtMargin;
  s.OldRm = s.RtMargin;
  // Only the low byte of the column is kept; columns 0 to 255 come back unchanged.
  s.SaveIPos = s.IPos & 0xFF;
  s.SaveCrFlag = s.CrFlag;
  s.IPos = s.FirstColumn;
  s.CrFlag = 1;
}

// Sets the state fields only and writes no control to the output.
void restoreFlags(VdOldState& s, bool wp5) {
  if (wp5) {
    if (s.FlagsSavedAgain) {
      s.FlagsSavedAgain = 0;
      return;
    }
    copyFontDerived(s, false);
    s.FlagsSaved = 0;
  }
  s.LtMargin = s.OldLm;
  s.RtMargin = s.OldRm;
  s.Alignment = s.SavedAlignment;
  restoreIndents(s);
  s.Italic = s.AttrSave & 0x01 ? 1 : 0;
  s.Bold = s.AttrSave & 0x02 ? 1 : 0;
  s.UnderScore = s.AttrSave & 0x04 ? 1 : 0;
  s.SuperScript = s.AttrSave & 0x08 ? 1 : 0;
  s.SubScript = s.AttrSave & 0x10 ? 1 : 0;
  s.StrikeOut = s.AttrSave & 0x20 ? 1 : 0;
  s.CrFlag = s.SaveCrFlag;
  s.IPos = s.SaveIPos;
}

// The line-end resets of the WordPerfect 5 build.
void wp5LineReset(VdOldState& s) {
  s.prevLindent = s.LtMargin;
  s.lMargRelease = 0;
  s.prevTabPos = 0;
}

// Lindent is a distance in the WordPerfect 5 build and becomes a column by division: 1800 at a
// width of 120 gives column 15. In the column build it already is a column.
int softCrColumn(const VdOldState& s, bool wp5) {
  if (!s.Lindent) return s.FirstColumn;
  return wp5 ? (s.TabColWid > 0 ? s.Lindent / s.TabColWid : s.FirstColumn) : s.Lindent;
}

void putHardCr(VdOldState& s, bool wp5) {
  if (wp5) {
    // Underscoring is switched off across the paragraph end and on again after it, with
    // s.UnderScore itself unchanged.
    if (s.UnderScore) vdrl::PutBControl(UNDERSCR, 0);
    PutOut(VIF_PARAEND);
    if (s.UnderScore) vdrl::PutBControl(UNDERSCR, s.UnderLine);
    wp5LineReset(s);
  } else {
    if (s.TabType) vdcol::EndTab();
    PutOut(VIF_PARAEND);
  }
  s.IPos = s.FirstColumn;
  s.CrFlag = 1;
}

// Unlike a hard end, this writes no paragraph end and leaves CrFlag alone, so the paragraph goes
// on.
void putSoftCr(VdOldState& s, bool wp5, int blank) {
  if (blank) PutOut(' ');
  s.IPos = softCrColumn(s, wp5);
  s.SoftCr = 1;
  if (wp5) wp5LineReset(s);
}

void putSoftPage(VdOldState& s, bool wp5) {
  vdrl::PutBControl(PAGSOFT, 0);
  s.IPos = softCrColumn(s, wp5);
  if (wp5) wp5LineReset(s);
}

void getNextColumn(VdOldState& s, bool wp5) {
  if (wp5) {
    // Columns count from 1, and 0 means none yet. After the last the count wraps: three columns
    // run 1, 2, 3, 1.
    if (++s.ColArrPtr > s.ColArrCount || s.ColArrPtr > kOldWp5Columns) s.ColArrPtr = 1;
    vdrl::PutBControl(COLCONT, s.ColArrPtr);
    const VdOldColumn& c = s.ColArray[s.ColArrPtr];
    int wid = s.TabColWid > 0 ? s.TabColWid : 120;
    s.FirstColumn = s.IPos = c.start / wid;
    // The last column lies just before the right edge, but never before the first: start 1200 and
    // width 3600 at 120 give columns 10 to 39.
    s.LastColumn = s.EndPos = std::max((c.start + c.width) / wid - 1, s.FirstColumn);
    s.prevTabPos = 0;
    return;
  }
  // The column table holds 50 columns; further calls stay on the last.
  s.ColArrPtr = std::min(s.ColArrPtr + 1, kOldColColumns);
  const VdOldColumn& c = s.ColArray[s.ColArrPtr];
  vdrl::PutBControl(COLCONT, s.ColArrPtr);
  s.IPos = c.start;
  vdrl::PutBControl(COLPOSIT, c.start);
  vdrl::PutBControl(COLWIDTH, c.width);
  s.CrFlag = 1;
}

// The WordPerfect 5 build takes its page columns from the Std copies because getNextColumn
// overwrote the live ones; the column build never changed FirstColumn there.
void endColumnLayout(VdOldState& s, bool wp5) {
  vdrl::PutBControl(COLCONT, 0);
  s.ColArrPtr = 0;
  s.InColumn = 0;
  s.CrFlag = 1;
  if (wp5) {
    s.FirstColumn = s.IPos = s.StdFirstColumn;
    s.LastColumn = s.EndPos = s.StdLastColumn;
    s.prevTabPos = 0;
  } else {
    s.IPos = s.FirstColumn;
  }
}

// WordPerfect 5 build: the first stop in table order beyond pos, or pos.
int wp5StopBeyond(VdOldState& s, int pos) {
  // The first match is the nearest stop only if the table ascends. With none beyond, the result is
  // -1 and the callers leave Lindent as it is.
  for (int i = 0; i < kOldWp5Tabs; i++)
    if (s.TabArray[i].set == 1 && s.TabArray[i].pos > pos) return s.TabArray[i].pos;
  return -1;
}

void indentOrNot(VdOldState& s, bool wp5) {
  if (!wp5) {
    s.IPos = s.Lindent;
    // At a paragraph's start nothing is written, as InitPara puts out the indent from Lindent.
    if (s.CrFlag) return;
    vdrl::PutBControl(LTXTIND, s.Lindent);
    s.IndentFlag[5] = 1;
    return;
  }
  int wid = s.TabColWid > 0 ? s.TabColWid : 120;
  s.IPos = s.Lindent / wid;
  if (s.CrFlag) {
    // An indent that does not pass the left margin moves to the next stop: margin and indent 1200
    // with a stop at 1800 give Lindent 1800.
    if (s.Lindent <= s.LtMargin) {
      int stop = wp5StopBeyond(s, s.LtMargin);
      if (stop >= 0) s.Lindent = s.prevTabPos = stop;
      s.IPos = s.Lindent / wid;
    }
    s.prevLindent = s.Lindent;
    return;
  }
  // Within a line, an indent that gets no further than the previous one goes on to the stop after
  // it, so repeated indents step from stop to stop.
  if (s.prevLindent >= s.Lindent) {
    int stop = wp5StopBeyond(s, s.prevLindent);
    if (stop >= 0) s.Lindent = s.prevTabPos = stop;
    s.IPos = s.Lindent / wid;
  }
  vdrl::PutIControl(LTXTIND, s.Lindent);
  s.IndentFlag[5] = 1;
  s.prevLindent = s.Lindent;
}

}  // namespace

// The bodies name S and their helpers unqualified, so each expansion binds to the state of the
// namespace around it. EndFootnote kills the note's indents before RestoreFlags brings back those
// of the text; BeginColumnLayout sets the column to 0 so that GetNextColumn lands on 1.
#define OLD_HELP_DEFS(WP5)                                               \
  void SaveIndents() { saveIndents(S, WP5); }                            \
  void SaveAttributes() { saveAttributes(S); }                           \
  void SaveMargins() {                                                   \
    S.OldLm = S.LtMargin;                                                \
    S.OldRm = S.RtMargin;                                                \
  }                                                                      \
  void RestoreMargins() {                                                \
    S.LtMargin = S.OldLm;                                                \
    S.RtMargin = S.OldRm;                                                \
  }                                                                      \
  void RestoreIndents() { restoreIndents(S); }                           \
  void SaveFlags() { saveFlags(S, WP5); }                                \
  void RestoreFlags() { restoreFlags(S, WP5); }                          \
  void EndFootnote() {                                                   \
    KillIndents();                                                       \
    vdrl::PutBControl(FTNCONT, 0);                                       \
    S.Footnote = 0;                                                      \
    RestoreFlags();                                                      \
  }                                                                      \
  void PutHardCr() { putHardCr(S, WP5); }                                \
  void PutSoftCr(int blank) { putSoftCr(S, WP5, blank); }                \
  void WriteNormalChar(int byte) {                                       \
    PutOut(byte);                                                        \
    S.IPos++;                                                            \
    S.TextChars++;                                                       \
  }                                                                      \
  void BeginColumnLayout() {                                             \
    S.InColumn = 1;                                                      \
    S.ColArrPtr = 0;                                                     \
    GetNextColumn();                                                     \
  }                                                                      \
  void GetNextColumn() { getNextColumn(S, WP5); }                        \
  void EndColumnLayout() { endColumnLayout(S, WP5); }                    \
  void IndentOrNot() { indentOrNot(S, WP5); }                            \
  void PutSpecialC(const char* name) {                                   \
    vdrl::PutSControl(SPECIALC, name);                                   \
    S.IPos++;                                                            \
  }

namespace vdwp5 {
OLD_HELP_DEFS(true)
void PutSoftPage() { putSoftPage(S, true); }
void InstallHelpers() { Helpers = {SaveFlags, RestoreFlags, [] {}, PutSoftCr, WriteNormalChar}; }
}  // namespace vdwp5

namespace vdcol {
OLD_HELP_DEFS(false)
void PutSoftPage() { putSoftPage(S, false); }
void InstallHelpers() { Helpers = {SaveFlags, RestoreFlags, InitializeTabs, PutSoftCr, WriteNormalChar}; }

void InitializeTabs() {
  for (int c = 0; c < kOldColTabs; c++) S.TabArray[c] = {0, 0, c ? int(TABLEFT) : 0, 0};
  vdrl::PutBControl(TABCLR, 0);
}

// Puts out the pending indents ahead of PARSTART, then clears CrFlag, after which IndentOrNot
// writes its own control. With Lindent 8, Hindent 3 and FirstColumn 1 it writes LBLKIND 5 and
// HANGIND 8, and the line starts at column 5.
void InitPara() {
  S.IPos = S.FirstColumn;
  S.EndPos = S.LastColumn;
  if (S.Lindent < S.Hindent) {
    vdrl::PutBControl(LBLKIND, 0);
    vdrl::PutBControl(LNEGIND, S.Hindent - S.Lindent);
    S.IPos = std::max(S.IPos - (S.Hindent - S.Lindent), 0);
  } else if (S.Lindent - S.Hindent > S.FirstColumn) {
    vdrl::PutBControl(LBLKIND, S.Lindent - S.Hindent);
    S.IndentFlag[1] = 1;
    S.IPos = S.Lindent - S.Hindent;
  }
  if (S.Hindent) {
    vdrl::PutBControl(HANGIND, S.Lindent);
    S.IndentFlag[2] = 1;
  }
  if (S.Pindent) {
    vdrl::PutBControl(PARAIND, S.Pindent);
    S.IndentFlag[3] = 1;
    // A paragraph indent overrides the start column worked out above.
    S.IPos = S.Pindent;
  }
  if (S.Rindent) {
    vdrl::PutBControl(RBLKIND, S.Rindent);
    S.IndentFlag[4] = 1;
    S.EndPos -= S.Rindent;
  }
  vdrl::PutBControl(PARSTART, 0);
  S.CrFlag = S.SoftCr = 0;
  // Must follow the right indent's cut of EndPos.
  S.LastIPos = S.EndPos + 1;
}

// Turns a first-line column (Pindent) and a body column (Lindent) into block and hanging indents.
// Pindent 4 and Lindent 9 give Hindent 5 with the hanging stop at 4; equal columns leave a plain
// block indent, and a larger Pindent stays as it is.
void SetSpaceIndents() {
  if (S.Lindent <= 1) S.Lindent = 0;
  int hangStop = 0;
  if (S.Pindent == S.Lindent) {
    S.Pindent = 0;
  } else if (S.Pindent < S.Lindent) {
    S.Hindent = S.Lindent - S.Pindent;
    hangStop = S.Pindent;
    S.Pindent = 0;
  }
  if (!S.Lindent && !S.Hindent) return;
  // With a left margin both columns move down by one, here to 8 and 3; Hindent is a distance and
  // stays 5.
  if (S.LtMargin) {
    if (S.Lindent) S.Lindent--;
    if (hangStop) hangStop--;
  }
  auto isStop = [](int c) { return c > 0 && c < kOldColTabs && S.TabArray[c].set == 1; };
  // The document's own stops are kept when they already serve both columns; otherwise the table is
  // rebuilt with these alone.
  if ((!S.Lindent || isStop(S.Lindent)) && (!S.Hindent || isStop(hangStop))) return;
  for (int c = 1; c < kOldColTabs; c++) S.TabArray[c] = {0, 0, TABLEFT, 0};
  for (int c : {S.Lindent, S.Hindent ? hangStop : 0})
    if (c > 0 && c < kOldColTabs) S.TabArray[c].set = 1;
  SetTabs();
}

void IndentToTab() {
  int stop = FindNextTab();
  // FindNextTab's 0 counts as no stop, and the indent is then set at the current column.
  S.Lindent = stop ? stop : S.IPos;
  S.IPos = S.Lindent;
}
}  // namespace vdcol
