// The reader support library of the older readers in its WordPerfect 5 build
// (1/1200 inch) and its column build (144-twip columns). Each operation is written
// once over a state and the build's flag; the two namespaces bind them to their own
// state.
#include "vdolder.h"

#include <algorithm>
#include <iterator>

#include "vdkit.h"

namespace {

// Turns formatting requests from the older readers into control records, while tracking the state
// that decides which records are needed. Each operation takes the state and, where the builds
// differ, a wp5 flag; the macro below wraps it for vdwp5 and vdcol, each with its own S and
// Helpers. InitEsp resets the state and writes the page records, paragraph and tab operations then
// move the output column IPos, and the closing operations write zero records for what was opened.
// Saving flags, soft returns and plain characters go through the installed helpers.
void noFlags() {}
void noSoftCr(int) {}
void noChar(int byte) { PutOut(byte); }
// The table each build starts with, so every helper pointer can be called before the reader layer
// installs its own. Only the character helper has an effect: it writes the byte.
constexpr VdOldHelpers kNoHelpers = {noFlags, noFlags, noFlags, noSoftCr, noChar};

// Indent records in the order their zero records are written, with their
// IndentFlag slot.
constexpr struct {
  uint8_t code;
  int flag;
} kIndentRecords[] = {{LBLKIND, 1}, {HANGIND, 2}, {PARAIND, 3}, {RBLKIND, 4}, {LTXTIND, 5}};

// An indent or distance: 16-bit in the WordPerfect 5 build, a column byte in the
// column build.
void putIndent(bool wp5, int code, int value) {
  if (wp5)
    vdrl::PutIControl(code, value);
  else
    vdrl::PutBControl(code, value);
}

void reset(VdOldState& s, bool wp5) {
  // Value initialisation zeroes the fields that have no default and gives the others their
  // declared start values. The column build then clears the column width of 120, since its
  // positions are already columns.
  s = VdOldState{};
  if (!wp5) s.TabColWid = 0;
}

void initControl(bool wp5) {
  vdrl::PutBControl(IPROGNUM, Progname);
  static constexpr uint8_t kWp5[][2] = {{DEFUNITS, 7}, {FONTUNIT, 4},  {LINEUNIT, 7}, {PAGEUNIT, 12},
                                        {TABSUNIT, 12}, {GRPHUNIT, 2}, {INDTUNIT, 12}};
  static constexpr uint8_t kCol[][2] = {{DEFUNITS, 7}, {FONTUNIT, 6}, {LINEUNIT, 7},  {PAGEUNIT, 7},
                                        {TABSUNIT, 0}, {INDTUNIT, 0}, {COLSUNIT, 144}};
  if (wp5)
    for (const auto& u : kWp5) vdrl::PutBControl(u[0], u[1]);
  else
    for (const auto& u : kCol) vdrl::PutBControl(u[0], u[1]);
}

void cancelAttributes(VdOldState& s) {
  // Clears the state only and writes no records, so an attribute already on in the output has to
  // be ended by other means.
  s.Italic = s.Bold = s.UnderScore = s.SuperScript = s.SubScript = s.StrikeOut = 0;
  s.Shadow = s.Outline = 0;
}

void killIndents(VdOldState& s, bool wp5) {
  for (const auto& r : kIndentRecords)
    if (s.IndentFlag[r.flag]) putIndent(wp5, r.code, 0);
  s.Lindent = s.Rindent = s.Pindent = s.Hindent = 0;
  std::fill(std::begin(s.IndentFlag), std::end(s.IndentFlag), 0);
  if (wp5) s.prevLindent = s.LtMargin;
}

// The page of a build's start: margins, page size and the columns they give.
struct PageStart {
  int lt, rt, top, bot, length, width;
};
constexpr PageStart kWp5Page = {1200, 9000, 1200, 12000, 13200, 10200};  // 1/1200 inch
constexpr PageStart kColPage = {0, 65, 1440, 14400, 15840, 12240};       // columns, twips

void initEsp(VdOldState& s, bool wp5, const VdOldHelpers& h) {
  // Read before the reset, which would replace a width set by the caller with the default.
  int colWid = s.TabColWid > 0 ? s.TabColWid : 120;
  reset(s, wp5);
  const PageStart& p = wp5 ? kWp5Page : kColPage;
  s.LtMargin = p.lt;
  s.RtMargin = p.rt;
  s.TopMargin = p.top;
  s.BotMargin = p.bot;
  s.PageLength = p.length;
  s.PageWidth = p.width;
  if (wp5) {
    s.TabColWid = colWid;
    // Columns come from dividing the margins by the column width. At width 120 the left margin
    // 1200 gives column 10, and the right margin 9000 gives 75 - 1 = 74 as the last column.
    s.FirstColumn = s.StdFirstColumn = s.IPos = p.lt / colWid;
    s.LastColumn = s.StdLastColumn = s.EndPos = p.rt / colWid - 1;
    s.prevLindent = s.LtMargin;
  } else {
    s.FirstColumn = s.IPos = 1;
    s.LastColumn = s.EndPos = 65;
  }
  // The page records in each build's order; the column build's right margin is
  // its 65 columns in twips.
  const int wp5Order[][2] = {{PAGEHIGH, p.length}, {PAGEWIDE, p.width}, {LMARGIN, p.lt},
                             {RMARGIN, p.rt},      {TMARGIN, p.top},    {BMARGIN, p.bot}};
  const int colOrder[][2] = {{LMARGIN, 0},       {RMARGIN, 9360},     {TMARGIN, p.top},
                             {BMARGIN, p.bot},   {PAGEHIGH, p.length}, {PAGEWIDE, p.width}};
  // Both tables need the same number of rows, because the conditional must choose between arrays
  // of one type.
  for (const auto& r : wp5 ? wp5Order : colOrder) vdrl::PutIControl(r[0], r[1]);
  for (const auto& r : {std::pair{NORMLSPC, s.LineSpacing}, {ENDBLSPC, 0}, {BEGBLSPC, 0}})
    vdrl::PutIControl(r.first, r.second);
  if (!wp5) {
    vdrl::PutIControl(FONTSIZE, s.Pitch);
    // Runs last, after the state has been reset and the page records written, so a helper that
    // fills the tab table is not undone by the reset.
    h.initializeTabs();
  }
}

// The stream's tab record of a stop kind.
int tabRecord(int kind) {
  // Returns 0 for any other kind, which callers take as an alignment character and write with a
  // special tab record.
  if (kind == TABLEFT || kind == TABRIGHT || kind == TABCENTR) return kind;
  return kind == TABDECIM || kind == '.' ? TABDECIM : 0;
}

void setTabs(VdOldState& s, bool wp5) {
  // The old stops are cleared first, then the new ones are written between TABDEF 1 and TABDEF 0.
  // Without a set stop the definition is still opened and closed, leaving it empty.
  vdrl::PutBControl(TABCLR, 0);
  vdrl::PutBControl(TABDEF, 1);
  // The WordPerfect 5 table is a plain list from entry 0. In the column build the index is the
  // column itself, so entry 0 is not a stop.
  int first = wp5 ? 0 : 1, end = wp5 ? kOldWp5Tabs : kOldColTabs;
  for (int i = first; i < end; i++) {
    const VdOldTab& t = s.TabArray[i];
    if (t.set != 1) continue;
    int pos = wp5 ? t.pos : i;
    int record = wp5 && t.kind == 't' ? TABDECIM : tabRecord(t.kind);
    if (wp5) {
      // Each stop states its fill, with a space for none, so a fill from the stop before does not
      // carry over.
      vdrl::PutBControl(TABFILL, t.fill ? t.fill : ' ');
      if (record) {
        vdrl::PutIControl(record, pos);
      } else {
        // An alignment character is written ahead of the position record that uses it.
        vdrl::PutBControl(TABCHAR, t.kind);
        vdrl::PutIControl(TABALIGN, pos);
      }
    } else if (record) {
      vdrl::PutBControl(record, pos);
    } else {
      // The index ends at 255, so the column fits in one byte.
      uint8_t arg[2] = {uint8_t(pos), uint8_t(t.kind)};
      vdrl::PutControl(TABSPECL, 2, arg);
    }
  }
  vdrl::PutBControl(TABDEF, 0);
}

// Both attributes share one record: italic adds 1 and bold adds 2, so bold italic writes 3. A
// change to either has to restate the other.
void fontAttr(VdOldState& s) { vdrl::PutBControl(FONTATTR, (s.Italic ? 1 : 0) | (s.Bold ? 2 : 0)); }

void putScript(VdOldState& s, int kind) {
  // A record is written only on a change. Going from superscript straight to subscript leaves both
  // flags set, and a later kind 0 clears the two with a single record.
  if (kind == 1 && !s.SuperScript) {
    s.SuperScript = 1;
    vdrl::PutBControl(SUPERSUB, 2);
  } else if (kind == 2 && !s.SubScript) {
    s.SubScript = 1;
    vdrl::PutBControl(SUPERSUB, 3);
  } else if (kind == 0 && (s.SuperScript || s.SubScript)) {
    s.SuperScript = s.SubScript = 0;
    vdrl::PutBControl(SUPERSUB, 0);
  }
}

void endTab(VdOldState& s) {
  // -1 together with a zero TabType keeps CheckTabEnd from closing the same tab twice.
  s.TabEndPtr = -1;
  // The tab's own record with 0 closes it; with no tab open only the fill is reset.
  if (s.TabType) vdrl::PutBControl(s.TabType, 0);
  vdrl::PutBControl(TABFILL, 0);
  s.TabType = 0;
}

int findNextTab(const VdOldState& s) {
  // The search starts behind IPos, so a stop at the current column is not found again, and the
  // limits keep the index inside the table.
  int last = std::min(s.LastColumn, 254);
  for (int c = std::max(s.IPos + 1, 1); c <= last; c++)
    if (s.TabArray[c].set == 1) return c;
  return 0;
}

// The WordPerfect 5 build writes a tab character and only tracks where it leads. The column build
// writes a record for the stop, preceded by its fill and the width of the text that must sit
// before the stop.
void writeTab(VdOldState& s, bool wp5) {
  if (wp5) {
    PutOut(9);
    int pos = s.IPos * s.TabColWid;
    // -1 marks no stop found, since 0 is a possible position.
    int next = -1;
    // Takes the smallest position beyond the current one, so the stops need not be in order. From
    // column 10 at width 120 the position is 1200; a stop at 1800 wins over one at 2400 and gives
    // column 15.
    for (int i = 0; i < kOldWp5Tabs; i++)
      if (s.TabArray[i].set == 1 && s.TabArray[i].pos > pos && (next < 0 || s.TabArray[i].pos < next))
        next = s.TabArray[i].pos;
    s.IPos = next >= 0 && s.TabColWid > 0 ? next / s.TabColWid : s.IPos + 1;
    return;
  }
  int stop = findNextTab(s);
  // Past the last stop a tab becomes a single space.
  if (!stop) {
    PutOut(' ');
    s.IPos++;
    return;
  }
  const VdOldTab& t = s.TabArray[stop];
  int kind = tabRecord(t.kind) ? tabRecord(t.kind) : TABSPECL;
  s.TabType = kind;
  s.IPos = stop;
  // The number of columns the text reaches back from the stop. For a stop at 20 and data 5 wide, a
  // right tab gives 4 and starts at column 16, and a centre tab gives 2 and starts at 18. A
  // decimal tab uses TabDecimal, or acts as a right tab when that is 0.
  int offset = 0;
  if (kind == TABRIGHT || (kind == TABDECIM && s.TabDecimal == 0))
    offset = s.TabDataWid > 0 ? s.TabDataWid - 1 : 0;
  else if (kind == TABCENTR)
    offset = s.TabDataWid / 2;
  else if (kind == TABDECIM)
    offset = s.TabDecimal;
  else
    s.TabEndPtr = -1;
  vdrl::PutBControl(TABFILL, t.fill);
  vdrl::PutBControl(TABWIDTH, offset);
  if (kind == TABSPECL) {
    uint8_t arg[2] = {uint8_t(stop), uint8_t(t.kind)};
    vdrl::PutControl(TABSPECL, 2, arg);
  } else {
    vdrl::PutBControl(kind, stop);
  }
  // Moves back to where the text begins; a text wider than the space before the stop is held at
  // column 0.
  s.IPos = std::max(s.IPos - offset, 0);
}

void putHardPage(VdOldState& s, bool wp5) {
  if (!wp5) {
    // An open tab is closed first, so that its closing records come before the page break.
    if (s.TabType) endTab(s);
    s.LineCount = 0;
  }
  vdrl::PutBControl(PAGBREAK, 0);
  // The new page starts at the first column, with the line marked as already broken.
  s.IPos = s.FirstColumn;
  s.CrFlag = 1;
  if (wp5) {
    s.prevLindent = s.LtMargin;
    s.lMargRelease = 0;
    s.prevTabPos = 0;
  }
}

void startHeadFoot(VdOldState& s, const VdOldHelpers& h, int kind) {
  vdrl::PutBControl(HOFDEF, kind);
  vdrl::PutBControl(HOFCONT, kind);
  // The flags are saved before the Header or Footer mark is set. An odd kind marks a header, an
  // even one a footer.
  h.saveFlags();
  (kind & 1 ? s.Header : s.Footer) = 1;
}

void endHeadFoot(VdOldState& s, bool wp5, const VdOldHelpers& h) {
  // The indents are ended while the header or footer is still open, so their zero records belong
  // to it. Doing this after restoreFlags would wipe the body's restored indents.
  killIndents(s, wp5);
  vdrl::PutBControl(HOFCONT, 0);
  h.restoreFlags();
  s.Header = s.Footer = 0;
  if (wp5) {
    s.CrFlag = 1;
    s.prevTabPos = 0;
  }
}

void spaceOrCr(VdOldState& s, const VdOldHelpers& h) {
  if (s.IPos > s.LastIPos) {
    // The columns taken since the last space, both ends counted: IPos 70 with LastSpace 66 gives
    // 5. It is worked out before the soft return and added afterwards, because the helper may
    // change IPos.
    int carried = s.IPos - s.LastSpace + 1;
    h.putSoftCr(1);
    s.IPos += carried;
  } else {
    h.writeNormalChar(' ');
  }
  s.LastSpace = s.IPos;
}

}  // namespace

// The operations every build offers, bound to the build's state.
#define VD_OLD_BUILD_DEFS(WP5)                                                                      \
  VdOldState S;                                                                                      \
  VdOldHelpers Helpers = kNoHelpers;                                                                 \
  void Reset() { reset(S, WP5); }                                                                    \
  void InitControl() { initControl(WP5); }                                                           \
  void InitEsp() { initEsp(S, WP5, Helpers); }                                                       \
  void CancelAttributes() { cancelAttributes(S); }                                                   \
  void KillIndents() { killIndents(S, WP5); }                                                        \
  void SaveAlignments() { S.SavedAlignment = S.Alignment; }                                          \
  void RestoreAlignment() { S.Alignment = S.SavedAlignment; }                                        \
  void CancelAlignment() {                                                                           \
    S.Alignment = 0;                                                                                 \
    vdrl::PutBControl(ALIGNTYP, 0);                                                                  \
  }                                                                                                  \
  void SetTabs() { setTabs(S, WP5); }                                                                \
  void WriteTab() { writeTab(S, WP5); }                                                              \
  void PutHardPage() { putHardPage(S, WP5); }                                                        \
  void StartHeadFoot(int kind) { startHeadFoot(S, Helpers, kind); }                                  \
  void EndHeadFoot() { endHeadFoot(S, WP5, Helpers); }                                               \
  void PutBold(int on) {                                                                             \
    if (VdOldSwitch(S.Bold, on)) fontAttr(S);                                                        \
  }                                                                                                  \
  void PutItalic(int on) {                                                                           \
    if (VdOldSwitch(S.Italic, on)) fontAttr(S);                                                      \
  }                                                                                                  \
  void PutShadow(int on) {                                                                           \
    if (VdOldSwitch(S.Shadow, on)) vdrl::PutBControl(FONTATTR, (S.Italic ? 1 : 0) | (on ? 2 : 0));   \
  }                                                                                                  \
  void PutOutline(int on) {                                                                          \
    if (VdOldSwitch(S.Outline, on)) vdrl::PutBControl(FONTATTR, (S.Italic ? 1 : 0) | (on ? 2 : 0));  \
  }                                                                                                  \
  void PutUnderScore(int on) {                                                                       \
    if (VdOldSwitch(S.UnderScore, on)) vdrl::PutBControl(UNDERSCR, on ? S.UnderLine : 0);            \
  }                                                                                                  \
  void PutStrike(int on) {                                                                           \
    if (VdOldSwitch(S.StrikeOut, on)) vdrl::PutBControl(STRIKOUT, on ? S.StrikeChar : 0);            \
  }                                                                                                  \
  void PutScript(int kind) { putScript(S, kind); }                                                   \
  void SpaceOrCr() { spaceOrCr(S, Helpers); }

namespace vdwp5 {
// Defines this build's own S and Helpers along with the shared operations, so the two builds never
// touch each other's state.
VD_OLD_BUILD_DEFS(true)

void InitPara() {
  if (S.StyleDef) return;
  S.IPos = S.FirstColumn;
  S.TabType = 0;
  struct {
    uint8_t code;
    int flag, value;
  } pending[] = {{LBLKIND, 1, S.Lindent}, {HANGIND, 2, S.Hindent}, {PARAIND, 3, S.Pindent},
                 {RBLKIND, 4, S.Rindent}};
  // An indent is written once: a zero value needs no record, and a set flag shows that its record
  // is already in force. The flag set here is what lets KillIndents end it later.
  for (const auto& p : pending) {
    if (!p.value || S.IndentFlag[p.flag]) continue;
    vdrl::PutIControl(p.code, p.value);
    S.IndentFlag[p.flag] = 1;
  }
  // A left indent moves the start column: 2400 at width 120 gives column 20. The width test avoids
  // a division by zero.
  if (S.Lindent && S.TabColWid > 0) S.IPos = S.Lindent / S.TabColWid;
  S.CrFlag = 0;
  // SpaceOrCr breaks the line only beyond this limit, so with LastColumn 74 a space is still
  // written at column 75.
  S.LastIPos = S.LastColumn + 1;
}

int NextStopAfter(int pos) {
  // Takes the first match in table order, which is the nearest stop only when the stops are stored
  // in ascending order.
  for (int i = 0; i < kOldWp5Tabs; i++)
    if (S.TabArray[i].set == 1 && S.TabArray[i].pos > pos) return S.TabArray[i].pos;
  return -1;
}
}  // namespace vdwp5

namespace vdcol {
VD_OLD_BUILD_DEFS(false)

void CheckTabEnd(long readPosition) {
  // Closes the tab once reading reaches the position in TabEndPtr; without an open tab nothing is
  // written.
  if (S.TabType && readPosition == S.TabEndPtr) endTab(S);
}

void EndTab() { endTab(S); }

int FindNextTab() { return findNextTab(S); }

int FindPreviousTab() {
  if (S.IPos < 2) return 1;
  // The upper limit keeps the index within the table even when IPos has run past column 255.
  for (int c = std::min(S.IPos - 1, kOldColTabs - 1); c >= 1; c--)
    if (S.TabArray[c].set == 1) return c;
  return 0;
}
}  // namespace vdcol
