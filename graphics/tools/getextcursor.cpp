// The text cursor moved by the arrow and go-to keys, a character range selected, and
// the view scrolled so that the cursor stays in sight. A paragraph break and the
// level tabs after it count as one position: the cursor never rests between them.
#include <algorithm>

#include "cvt_text.h"
#include "gedocflags.h"
#include "gedoc.h"
#include "gewindowhooks.h"
#include "getextedit.h"
#include "kvtdisplay.h"
#include "kvtext.h"

namespace {

constexpr int kPokeTextSelection = 10204;

struct Line {
  int ws = 0, we = 0, ls = 0, le = 0;
};

Line lineOf(Kvtext* text, int index) {
  Line l;
  getWordIndices(text, index, &l.ws, &l.we, &l.ls, &l.le);
  return l;
}

// Breaks and level tabs that open a line before its first other character.
int leading(const Kvtext* text, const Line& l) {
  int n = 0;
  for (int i = l.ls; i < l.le && i < text->length; i++) {
    if (text->chars[i] != 10 && text->chars[i] != 9) break;
    n++;
  }
  return n;
}

// The frame every move and jump shares: the new index (or -1 for none) from the
// cursor's line, the cursor drawn, the view scrolled to it, the palettes told.
template <typename Step>
int moveFrame(GE* ge, Step step) {
  if (!ge->activeText) return 0;
  gfree(ge, ge->pendingTextAttrs);
  ge->pendingTextAttrs = nullptr;
  geLiftHilite(ge);
  Kvtext* text = &ge->textEdit;
  const Line line = lineOf(text, text->edit.cursorIndex);
  const int to = step(text, line);
  const bool moved = to >= 0;
  if (moved) geSetCursorPos(ge, to, to);
  geDrawTextCursor(ge, text, 0);
  if (moved) geScrollToTextCursor(ge);
  geWindowHooks().setPalette(ge, 0);
  gePokeDialogs(ge, kPokeTextSelection, nullptr);
  return 1;
}

int left(const Kvtext* text, int c) {
  if (c <= 0) return -1;
  int n = c - 1;
  while (n > 0 && text->chars[n] == 9) n--;
  return n;
}

int right(const Kvtext* text, int c) {
  if (c >= text->length) return -1;
  int n = c + 1;
  while (n < text->length && text->chars[n] == 9) n++;
  return n;
}

}  // namespace

int geMoveTextCursor(GE* ge, int code) {
  return moveFrame(ge, [&](Kvtext* text, const Line& l) {
    const int c = text->edit.cursorIndex, n = text->length, column = ge->textCursor[4];
    switch (code) {
      case 0: {
        if (l.le + 1 >= n) return -1;
        const Line next = lineOf(text, l.le + 2);
        return std::min(next.ls + column + leading(text, next) - leading(text, l), next.le + 1);
      }
      case 2: {
        if (l.ls <= 0) return -1;
        const Line prev = lineOf(text, l.ls - 1);
        return std::min(prev.ls + column + leading(text, prev) - leading(text, l), prev.le + 1);
      }
      case 1:
        return left(text, c);
      default:
        return right(text, c);
    }
  });
}

int geTextJump(GE* ge, int code) {
  return moveFrame(ge, [&](Kvtext* text, const Line& l) {
    const int c = text->edit.cursorIndex;
    switch (code) {
      case 0: return l.ls;
      // The line end is after its last character, before a break that ends it.
      case 2: return l.le < text->length && text->chars[l.le] == 10 ? l.le : std::min(l.le + 1, int(text->length));
      case 3: return l.ws;
      case 4: return l.we + 1;
      case 1: return left(text, c);
      case 6:
      case 7: {
        int s = 0, e = 0;
        grGetParagraphIndices(ge, text, c, &s, &e);
        if (e < 0) e = text->length;
        return code == 6 ? std::max(s, 0) : e;
      }
      default: return right(text, c);
    }
  });
}

void geSelectChars(GE* ge, int32_t start, int32_t count) {
  if (!ge->activeText || start < 0 || int64_t(start) + count < start) return;
  geLiftHilite(ge);
  Kvtext* text = &ge->textEdit;
  geLiftTextCursor(ge);
  geSetCursorPos(ge, start, int32_t(std::min<int64_t>(text->length, int64_t(start) + count)));
  geDrawTextCursor(ge, text, 0);
  const int32_t a = ge->textCursor[2], b = ge->textCursor[3];
  geHiliteText(ge, text, std::min(a, b), std::abs(b - a));
  geWindowHooks().setPalette(ge, 0);
  gePokeDialogs(ge, kPokeTextSelection, nullptr);
}

void grGetTextScroll(GE* ge, thing* t, int32_t* dx, int32_t* dy) {
  *dx = *dy = 0;
  if (!t) return;
  const Point at{ge->textCursor[0], ge->textCursor[1]};
  if (tIsBounded(ge, t) && !tTextAtPos(ge, at, t)) return;
  const int32_t zx = ge->zoomX ? ge->zoomX : 1000, zy = ge->zoomY ? ge->zoomY : 1000;
  const int32_t w = int32_t(1000.0 / zx * (ge->winRect[2] - ge->winRect[0]));
  const int32_t h = int32_t(1000.0 / zy * (ge->winRect[3] - ge->winRect[1]));
  // Half a window first, then whole windows until the cursor is in sight.
  auto axis = [](int32_t p, int32_t view, int32_t size, int32_t* d) {
    if (size <= 0) return;
    if (p > view + size) {
      *d = -size / 2;
      while (int64_t(p) + *d > int64_t(view) + size) *d -= size;
    } else if (p < view) {
      *d = size / 2;
      while (int64_t(p) + *d < view) *d += size;
    }
  };
  axis(at.x, ge->viewX, w, dx);
  axis(at.y, ge->viewY, h, dy);
}

bool geScrollToTextCursor(GE* ge) {
  int32_t dx = 0, dy = 0;
  grGetTextScroll(ge, ge->activeText, &dx, &dy);
  if (!dx && !dy) return false;
  if (!ge->textScrolled) {
    ge->textViewHome[0] = ge->viewX, ge->textViewHome[1] = ge->viewY;
    ge->textScrolled = 1;
  }
  geWindowHooks().vpCtl(ge, dx, dy);
  return true;
}

void geScrollBackFromText(GE* ge) {
  if (!ge->textScrolled) return;
  ge->textScrolled = 0;
  geWindowHooks().vpCtl(ge, ge->viewX - ge->textViewHome[0], ge->viewY - ge->textViewHome[1]);
}
