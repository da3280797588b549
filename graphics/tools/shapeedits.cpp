// The edit functions of the text and the presentation views (vertices, sides,
// control points and guides are gevertex.cpp's, arc ends geellarc.cpp's). A press in the text being edited
// places its cursor, and a drag from there selects.
#include <algorithm>
#include <cstdlib>

#include "cvt_text.h"
#include "geshapeedit.h"
#include "gedocflags.h"
#include "gedoc.h"
#include "getextedit.h"
#include "kvtext.h"

namespace {

constexpr int kPokeTextSelection = 10204;

// The character nearest a document point of the text being edited.
int indexAt(GE* ge, Point at) {
  const Point device{geDocToViewX(ge, at.x), geDocToViewY(ge, at.y)};
  return std::clamp(indexAtPoint(&ge->textEdit, device), 0, ge->textEdit.length);
}

// Moves the cursor and the selection's other end, the highlight and cursor following.
void select(GE* ge, int32_t cursor, int32_t otherEnd) {
  if (cursor == ge->textCursor[2] && otherEnd == ge->textCursor[3]) return;
  geLiftHilite(ge);
  geLiftTextCursor(ge);
  geSetCursorPos(ge, cursor, otherEnd);
  if (cursor != otherEnd) geHiliteText(ge, &ge->textEdit, std::min(cursor, otherEnd), std::abs(otherEnd - cursor));
  geDrawTextCursor(ge, &ge->textEdit, 0);
}

}  // namespace

void shapeTextData(GE* ge, int mode) {
  if (!ge->activeText || mode < 0 || mode > 2) return;
  const int index = indexAt(ge, ge->dragPoint);
  if (mode == 1) {
    if (ge->ev.clicks & (1 | 2 | 4)) {
      // A double click selects the word under the pointer, a triple click its line, a
      // quadruple click its paragraph, each without the blanks and breaks at its ends;
      // on a blank alone the cursor goes where it was pressed.
      int ws = index, we = index, ls = 0, le = 0;
      getWordIndices(&ge->textEdit, index, &ws, &we, &ls, &le);
      if (ge->ev.clicks & 2) ws = ls, we = le;
      if (ge->ev.clicks & 4) grGetParagraphIndices(ge, &ge->textEdit, index, &ws, &we);
      // The ranges come with their last character; trimming takes the end after it.
      int start = std::clamp(ws, 0, ge->textEdit.length), end = std::clamp(we + 1, 0, ge->textEdit.length);
      kvtTrimWordIndices(&ge->textEdit, &start, &end);
      if (start >= end) {
        select(ge, index, index);
        return;
      }
      select(ge, end, start);
    } else {
      select(ge, index, index);
    }
    return;
  }
  // The end the press placed stays; the cursor follows the pointer.
  select(ge, index, ge->textCursor[3]);
  if (mode == 0) gePokeDialogs(ge, kPokeTextSelection, nullptr);
}
