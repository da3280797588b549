// Pointing mode of a formula being typed: references inserted and replaced by the
// cursor keys and by clicks and drags in the grid.
#include "sspoint.h"

#include <algorithm>
#include <cstring>

#include "marks.h"
#include "refparse.h"
#include "refstr.h"
#include "ssedline.h"
#include "ssgrid.h"
#include "ssloop.h"
#include "winlayout.h"

namespace {

char sepOf(const SSX* ctx) { return ctx->argSep ? ctx->argSep : ','; }

// The character before the cursor: the byte at cursor - 1, or the first byte at 0.
char charBefore(const SSEditLine* e, int at) { return at > 0 ? e->text[at - 1] : e->text[0]; }

bool oneCell(const Rng& r) { return r.row1 == r.row2 && r.col1 == r.col2 && r.sheet1 == r.sheet2; }

// Rng lists both rows first, then first column and sheet, then last column and sheet; the
// initialisers must keep that order.
Rng cellRange(const Coord& c) { return Rng{c.row, c.row, c.col, c.sheet, c.col, c.sheet}; }

// Replaces the reference just inserted (insert position, old length) by a new one in
// both editors.
void replaceReference(SSX* ctx, const std::string& next) {
  // insertPos stays as it was, so that the next move replaces text from the same place. The
  // selection includes its end: with "=B3", insertPos 1 and oldLen 2, it runs from 1 to 2. Both
  // callers make sure that refText is not empty.
  SSEditState& s = ssEditState(ctx);
  SSEditLine* e = ssActiveEditor(ctx);
  const int oldLen = int(s.refText.size());
  SetCursorAtIndex(ctx, e, s.insertPos + oldLen - 1);
  if (oldLen > 0) SelectEditLineText(ctx, e, s.insertPos, s.insertPos + oldLen - 1);
  ssCopyEditStrToOther(ctx, e);
  LoadEditLine(ctx, e, next.c_str());
  s.refText = next;
}

void insertReference(SSX* ctx, const std::string& ref) {
  SSEditState& s = ssEditState(ctx);
  SSEditLine* e = ssActiveEditor(ctx);
  // Taken before the text goes in, so that it marks the reference's first character for a later
  // replacement.
  s.insertPos = e->cursor;
  LoadEditLine(ctx, e, ref.c_str());
  s.refText = ref;
}

}  // namespace

bool ssIsFormulaText(const char* text) { return text && (text[0] == '+' || text[0] == '='); }

// The test for c comes first because strchr also finds the terminating null, which would make
// empty text count as a pointing character.
bool ssIsPointChar(SSX* ctx, char c) { return c && (c == sepOf(ctx) || std::strchr("#&(*+-/<=>^", c)); }

// Leaves insertPos, refText and pointRange alone; callers set those themselves.
void SetPointOn(SSX* ctx) {
  SSEditState& s = ssEditState(ctx);
  s.pointing = true;
  s.click = false;
  if (ctx->curWin) s.pointCursor = ctx->curWin->openCell;
  s.textCursorMode = false;
}

void SetPointOff(SSX* ctx) {
  SSEditState& s = ssEditState(ctx);
  if (s.pointing) {
    s.pointShown = false;
    DspMarked(ctx);
    SSInvalidateLayout(ctx);
  }
  s.pointing = false;
  s.dot = false;
  if (ctx->curWin) s.pointCursor = ctx->curWin->openCell;
}

void PointOff(SSX* ctx) {
  SSEditState& s = ssEditState(ctx);
  s.markMode = false;
  // The open cell must be restored before SetPointOff, which copies it into pointCursor.
  if (ctx->curWin && ssEditing(ctx)) ctx->curWin->openCell = s.editHome;
  SetPointOff(ctx);
  // Pointing may have scrolled the window away; the layout is rebuilt only when the top left row
  // or column really differs.
  if (ctx->curWin && ssEditing(ctx) &&
      (ctx->curWin->topLeft.row != s.savedTopLeft.row || ctx->curWin->topLeft.col != s.savedTopLeft.col)) {
    ctx->curWin->topLeft = s.savedTopLeft;
    SSInvalidateLayout(ctx);
    ssLoopState(ctx).displayDirty = true;
  }
  s.refresh = false;
}

// Dropping comes first, so a call with both arguments ends with the new cell shown, and one with a
// null cell only hides the old.
void KillAndDispEditCellCursor(SSX* ctx, int drop, const Coord* cell) {
  SSEditState& s = ssEditState(ctx);
  if (drop) s.pointShown = false;
  if (cell) {
    s.pointRange = cellRange(*cell);
    s.pointShown = true;
  }
}

void updatePointModeInfo(SSX* ctx, SSEditLine* e) {
  SSEditState& s = ssEditState(ctx);
  if (s.textCursorMode) return;
  if (s.click) {
    if (s.pointShown) DspMarked(ctx);
    s.click = false;
  }
  if (!ssIsFormulaText(e->text)) return;
  s.pointShown = false;
  // After "=A1+" the '+' starts pointing; typing B then ends it. Clearing refText in both branches
  // makes the next pointed cell a new insertion instead of a replacement of an older reference.
  if (ssIsPointChar(ctx, charBefore(e, e->cursor))) {
    s.insertPos = e->cursor;
    s.refText.clear();
    SetPointOn(ctx);
    if (ctx->curWin) s.pointRange = cellRange(ctx->curWin->openCell);
  } else {
    s.refText.clear();
    SetPointOff(ctx);
  }
}

std::string ssGetPointRangeStr(SSX* ctx, const Rng* next, const Rng* pointed, const std::string& current) {
  char out[1100] = "";
  const SSEditState& s = ssEditState(ctx);
  if (!oneCell(*next)) {
    getfullrngstr(ctx, out, next);
    return out;
  }
  // The search for '.' catches "B3..B3", which is a range in the text although its corners are one
  // cell.
  const bool wasRange = !oneCell(*pointed) || current.find('.') != std::string::npos;
  if (wasRange && s.dot) {
    // The span covers both the old range and the new cell: from row 2, column 1 to row 5, column 3
    // it gives rows 2 to 5 and columns 1 to 3.
    const Rng span{std::min(pointed->row1, next->row1), std::max(pointed->row1, next->row1),
                   int16_t(std::min(pointed->col1, next->col1)), next->sheet1,
                   int16_t(std::max(pointed->col1, next->col1)), next->sheet1};
    getfullrngstr(ctx, out, &span);
    return out;
  }
  const Coord c{next->row1, next->col1, next->sheet1};
  getfullstrcord(ctx, out, &c);
  return out;
}

int SSHandlePointMode(SSX* ctx, int sheet, int row1, int col1, int row2, int col2) {
  SSEditState& s = ssEditState(ctx);
  SSEditLine* e = ssActiveEditor(ctx);
  if (!e || !ssEditing(ctx) || !ssIsFormulaText(e->text)) return 0;
  // A drag can run in either direction, so the corners are put in order first.
  Rng r{std::min(row1, row2), std::max(row1, row2), int16_t(std::min(col1, col2)), int16_t(sheet),
        int16_t(std::max(col1, col2)), int16_t(sheet)};
  const bool single = oneCell(r);
  ssCopyEditStrToOther(ctx, e);
  char ref[1100] = "";
  const Coord cell{r.row1, r.col1, r.sheet1};
  auto shortRef = [&] {
    if (single) getstrcord(ctx, ref, &cell);
    else getrngstr(ctx, ref, &r);
    return std::string(ref);
  };
  // Highlighted text is typed over, so the reference starts where the highlight does, whatever
  // character stands before it.
  if (e->highlighted) {
    s.insertPos = e->hlStart;
    s.pointRange = r;
    const std::string t = shortRef();
    LoadEditLine(ctx, e, t.c_str());
    s.refText = t;
    SetPointOn(ctx);
    return 1;
  }
  if (s.pointing && !s.refText.empty()) {
    const std::string next = ssGetPointRangeStr(ctx, &r, &s.pointRange, s.refText);
    Rng parsed{};
    // The text is parsed back because after a '.' it can span more than the cell just pointed at;
    // pointRange must match the text for the next move.
    if (PrsRange(ctx, next.c_str(), &parsed) || PrsCell(ctx, next.c_str(), &parsed)) s.pointRange = parsed;
    else s.pointRange = r;
    replaceReference(ctx, next);
    return 1;
  }
  // With no operator before the cursor the click is no reference. It may still close a call, as
  // "=SUM(A1" gets its ")", but the answer stays 0.
  if (!ssIsPointChar(ctx, charBefore(e, e->cursor))) {
    if (charBefore(e, e->cursor) != ')' && canClose(ctx, e->text)) LoadEditLine(ctx, e, ")");
    return 0;
  }
  insertReference(ctx, shortRef());
  s.pointRange = r;
  SetPointOn(ctx);
  return 1;
}

void PastePointModeInfo(SSX* ctx, const Rng* range, int) {
  SSEditState& s = ssEditState(ctx);
  if (!s.refText.empty()) {
    const std::string next = ssGetPointRangeStr(ctx, range, &s.pointRange, s.refText);
    Rng parsed{};
    s.pointRange = PrsArea(ctx, next.c_str(), &parsed) ? parsed : *range;
    replaceReference(ctx, next);
    return;
  }
  SSEditLine* e = ssActiveEditor(ctx);
  // With no reference to replace, the cursor goes back to insertPos, which must have been set when
  // pointing started.
  SetCursorAtIndex(ctx, e, s.insertPos);
  s.pointCursor = Coord{range->row1, range->col1, range->sheet1};
  char ref[1100] = "";
  if (oneCell(*range)) getfullstrcord(ctx, ref, &s.pointCursor);
  else getfullrngstr(ctx, ref, range);
  s.pointRange = *range;
  insertReference(ctx, ref);
}

int pointModeForDot(SSX* ctx, SSEditLine* e) {
  SSEditState& s = ssEditState(ctx);
  // Only a single pointed cell without a '.' yet can grow into a range, so a second '.' is not
  // taken here.
  if (!s.pointing || !oneCell(s.pointRange) || s.refText.empty() || s.refText.find('.') != std::string::npos)
    return 0;
  char ref[64] = "";
  const Coord c{s.pointRange.row1, s.pointRange.col1, s.pointRange.sheet1};
  getstrcord(ctx, ref, &c);
  const std::string add = std::string("..") + ref;
  LoadEditLine(ctx, e, add.c_str());
  // refText grows with the editor's text, "B3" to "B3..B3", so that the next replacement covers
  // both halves; the dot flag then makes that move span from the first cell.
  s.refText += add;
  s.dot = true;
  return 1;
}

int ShouldSSBeInPointMode(SSX*, const SSEditLine* e) {
  if (!ssIsFormulaText(e->text)) return 0;
  // A highlight is about to be replaced, so the character before its start decides, not the one
  // before the cursor.
  const int at = e->highlighted ? e->hlStart : e->cursor;
  const char c = charBefore(e, at);
  return c && std::strchr("#$&(*+-/<=>^", c) ? 1 : 0;
}

// True for exactly one '(' and no ')' at all: nested calls are left for the user to close.
int canClose(SSX*, const char* text) {
  return std::count(text, text + std::strlen(text), '(') == 1 && !std::strchr(text, ')') ? 1 : 0;
}
