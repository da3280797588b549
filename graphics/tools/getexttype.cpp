// Typing and deletion in the active text. The paragraph levels of list placeholders
// are kept whole: a break carries its paragraph's level into the new one, a level tab
// is typed only at a paragraph's start, a deleted break takes its tabs with it and
// the joined paragraph keeps the first one's layout. Attributes chosen while nothing
// was selected wait in pendingTextAttrs for the next character.
#include <algorithm>
#include <cstring>

#include "cvt_text.h"
#include "cvtedit.h"
#include "cvtview.h"
#include "gedocflags.h"
#include "gecreate.h"
#include "gedoc.h"
#include "gewindowhooks.h"
#include "geshapeedit.h"
#include "gemarks.h"
#include "getextedit.h"
#include "geoutline.h"
#include "kvfont.h"
#include "kvtext.h"

namespace {

constexpr int kPokeTextSelection = 10204;
constexpr uint16_t kBreak = 10, kTab = 9;

void freeError(char* err) {
  if (err) freeErrString(err);
}

void dropPending(GE* ge) {
  gfree(ge, ge->pendingTextAttrs);
  ge->pendingTextAttrs = nullptr;
}

// grGetParagraphIndices may answer with negative bounds: a negative end becomes the text length
// and a negative start becomes 0, so callers can use s and e as a plain range.
void paragraph(GE* ge, Kvtext* text, int index, int* s, int* e) {
  grGetParagraphIndices(ge, text, index, s, e);
  if (*e < 0) *e = text->length;
  if (*s < 0) *s = 0;
}

// The level of the cursor's paragraph: its tabs, the opening break skipped.
int paragraphLevel(GE* ge, Kvtext* text, int cursor) {
  int s = 0, e = 0;
  // A cursor after the last character is looked up through the character before it, so with length
  // 8 a cursor at 8 asks about 7. In an empty text it stays 0.
  paragraph(ge, text, cursor > 0 && cursor >= text->length ? cursor - 1 : cursor, &s, &e);
  int level = 0;
  for (int i = s; i < e && i < text->length; i++) {
    const uint16_t c = text->chars[i];
    // A break before the first tab is the paragraph's opening one and is skipped; after a tab it
    // ends the count. The characters 10, 9, 9, 'a' therefore give level 2.
    if (c == kBreak) {
      if (level > 0) break;
      continue;
    }
    if (c != kTab) break;
    level++;
  }
  return level;
}

// The kind of the placeholder a text belongs to, or -1.
int holderKind(const thing* holder) {
  const TemplateData* td = gePlaceholder(holder);
  return td ? td->placeholderKind : -1;
}

// The paragraph of the cursor takes the holder's level record.
void applyLevel(GE* ge, thing* holder, int level) {
  Kvtext* text = &ge->textEdit;
  const int kind = holderKind(holder);
  int ps = 0, pe = 0;
  // The paragraph is found from the character before the cursor, the one just typed, so the caller
  // must move cursorIndex past it first.
  paragraph(ge, text, std::max(0, text->edit.cursorIndex - 1), &ps, &pe);
  ThingAttr* record = levelRecord(ge, kind, level, grGetParaIndex(ge, text, ps) + 1);
  if (!record) return;
  // The selection covers the whole paragraph while the attributes are set. kTextKeepHilite makes
  // geLiftHilite return early meanwhile, since this range was never highlighted for the user.
  // Afterwards the flag returns to its earlier state, not simply to off.
  const int32_t saved[2] = {ge->textCursor[2], ge->textCursor[3]};
  const uint8_t keep = ge->textFlags & kTextKeepHilite;
  ge->textCursor[2] = ps, ge->textCursor[3] = pe;
  ge->textFlags |= kTextKeepHilite;
  geSetCharAttr(ge, text, ps, pe, record);
  geSetParaAttr(ge, text, ps, pe, record, 0);
  ge->textCursor[2] = saved[0], ge->textCursor[3] = saved[1];
  ge->textFlags = uint8_t((ge->textFlags & ~kTextKeepHilite) | keep);
  gfree(ge, record);
  // With the waiting attributes gone, the geApplyTypeAttr call that follows in insertTextChar does
  // nothing and the level's own attributes stand.
  dropPending(ge);
}

// The window shows the new text: scrolled to the cursor, else drawn again.
void showEdit(GE* ge) {
  if (!geScrollToTextCursor(ge)) geDispTx(ge, &ge->textEdit);
}

void setModified(GE* ge) { ge->fileRec.modFlags |= kGeModified; }

}  // namespace

void geInsertTextChar(GE* ge, int c) {
  if (ge->docKind == 2 && ge->presView == 3) return;
  // The outline view types into the slides through its own text.
  if (ge->docKind == 2 && ge->presView == 5) return geOutlineTypeChar(ge, c);
  insertTextChar(ge, uint16_t(c & 0xFFFF));
}

void insertTextChar(GE* ge, uint16_t c) {
  // These characters cannot start a new text; they count only while one is being edited.
  if (!ge->activeText && (c == 0 || c == kTab || c == kBreak)) return;
  setModified(ge);
  if (!ge->activeText) {
    unMarkAll(ge);
    ge->textCursor[0] = ge->dragPoint.x, ge->textCursor[1] = ge->dragPoint.y;
    thing* t = initTextEdit(ge, ge->textCursor[0], ge->textCursor[1]);
    if (!t) return;
    // A bounded box is marked and put in point-edit mode at once. An unbounded text is marked here
    // only if it already has characters; a new one is marked further down, after its first
    // character.
    if (tIsBounded(ge, t)) {
      markPrim(ge, 13, 15);
      t->flags[0] |= kThingPointEdit;
      if (!(t->flags[0] & F0_SELECTED)) markPart(ge, t, 1, 0);
    } else {
      markPrim(ge, 1, 15);
      if (ge->textEdit.length > 0 && !(t->flags[0] & F0_SELECTED)) markPart(ge, t, 1, 0);
    }
    textMsg(ge, nullptr);
  }
  thing* text = ge->activeText;
  thing* holder = nullptr;
  if (text->flags[1] & kThingPromptHolder) {
    if (text->flags[1] & kThingPrompt) return;
    holder = tGetTextTemplate(ge, text);
  }
  const int kind = holderKind(holder);
  // A tab is accepted only in the placeholder kinds for which levelRecord has levels.
  if (c == kTab && kind != 2 && kind != 6 && kind != 14) return;
  Kvtext* k = &ge->textEdit;
  // Read before the selection is deleted, so typing over a fully selected text does not count as a
  // first character.
  const bool wasEmpty = k->length == 0;
  if (ge->textCursor[2] != ge->textCursor[3]) {
    int32_t first = std::min(ge->textCursor[2], ge->textCursor[3]);
    // The selection's end is exclusive while geDelChars takes an inclusive range: 3 to 7 deletes 3
    // through 6. geDelChars may move first back to a break, and the cursor follows it there.
    int32_t last = std::max(ge->textCursor[2], ge->textCursor[3]) - 1;
    geDelChars(ge, &first, &last);
    k->edit.cursorIndex = ge->textCursor[2] = ge->textCursor[3] = first;
  }
  int at = std::clamp(k->edit.cursorIndex, 0, k->length);
  int level = 0;
  bool insert = true;
  uint16_t ch = c;
  if (c == kBreak) {
    level = std::min(paragraphLevel(ge, k, at), 4);
    if (level > 0) {
      // The break and all but the last tab go in here; the last tab becomes ch and is inserted by
      // the common step below. Level 3 gives a break and two tabs here, then the third tab.
      insChars(k, &kBreak, at++, 1);
      for (int i = 1; i < level; i++) insChars(k, &kTab, at++, 1);
      ch = kTab;
    }
  } else if (c == kTab) {
    // Away from a paragraph's start, a tab is allowed only directly after other tabs. With none
    // before it level is 1 and it is refused; after two it makes level 3; after four it would make
    // level 5 and is refused.
    if (at > 0 && k->chars[at - 1] != kBreak) {
      int tabs = 0;
      for (int i = at - 1; i >= 0 && k->chars[i] == kTab; i--) tabs++;
      level = 1 + tabs;
      if (level == 1 || level > 4) insert = false;
    } else {
      level = 1;
    }
  }
  if (insert) {
    insChars(k, &ch, at++, 1);
    k->edit.cursorIndex = at;
    if (holder && (wasEmpty || c == kBreak || c == kTab)) applyLevel(ge, holder, level);
  }
  k->edit.cursorIndex = at;
  // This must come before geSetCursorPos: textCursor[2] still holds the index from before the
  // insertion. For a plain character typed at 5, that is 5, so the attributes go to the range 5 to
  // 6.
  geApplyTypeAttr(ge);
  kvtSetZoom(k, ge->zoomX, ge->zoomY);
  freeError(constructForPrint(k));
  if (!tIsBounded(ge, text)) {
    // The first character stores the whole text in its thing and marks it; later ones only bring
    // the thing's frame up to date.
    if (wasEmpty && insert) {
      snapshotTextEdit(ge, k, text, 1);
      if (!(text->flags[0] & F0_SELECTED)) markPart(ge, text, 1, 0);
      geWindowHooks().setPalette(ge, 0);
    } else {
      snapshotTextBounder(ge, k, text);
    }
  }
  geSetCursorPos(ge, at, at);
  showEdit(ge);
}

void tInsertReturn(GE* ge, int upward) {
  if (ge->activeText) {
    geInsertTextChar(ge, kBreak);
  } else {
    const ThingAttr& a = ge->pendingTextAttrs ? *ge->pendingTextAttrs : ge->curAttr;
    // Without an active text only the insertion point moves, by 1.2 times the line space: 1000
    // gives a step of 1200. The direction matters only in this branch.
    const int32_t step = int32_t(1.2 * a.w[TA_L_SPACE]);
    ge->textCursor[1] += upward ? -step : step;
  }
  geWindowHooks().setPalette(ge, 0);
}

void tInsertTab(GE* ge) {
  geInsertTextChar(ge, kTab);
  geWindowHooks().setPalette(ge, 0);
}

void geApplyTypeAttr(GE* ge) {
  ThingAttr* pending = ge->pendingTextAttrs;
  if (!pending || !ge->activeText) return;
  Kvtext* k = &ge->textEdit;
  const int at = ge->textCursor[2];
  // The character attributes of the record, the fill and colour with them.
  ThingAttr chars{};
  // Only attributes set in the waiting record are copied, so the character keeps its others.
  for (int w : {TA_FONT, TA_BOLD, TA_ITALICS, TA_SIZE, TA_UNDERLINE, TA_THRU, TA_ANGLE, TA_SCALE, TA_SHEAR,
                TA_SUBSUP, TA_XYOFFS, TA_FILL_FG})
    if (taIsSet(*pending, w)) taSet(chars, w, pending->w[w]);
  geSetCharAttr(ge, k, at, at + 1, &chars);
  // A size also goes to the paragraph, because line height depends on it.
  if (taIsSet(*pending, TA_SIZE)) {
    ThingAttr size{};
    taSet(size, TA_SIZE, pending->w[TA_SIZE]);
    geSetParaAttr(ge, k, ge->textCursor[2], ge->textCursor[3], &size, 1);
  }
  dropPending(ge);
}

// The range is widened in place through the two pointers, so callers must put the cursor at the
// returned first, not at the index they passed.
int geDelChars(GE* ge, int32_t* firstIo, int32_t* lastIo) {
  geLiftHilite(ge);
  Kvtext* k = &ge->textEdit;
  int32_t first = *firstIo, last = *lastIo;
  if (k->length == 0 || first < 0 || last < 0) return 0;
  const int n = k->length;
  first = std::min(first, n - 1);
  last = std::min(last, n - 1);
  if (last < first) return 0;
  // A break and its tabs go together. In 'a', 10, 9, 9, 'b', a backspace at 4 asks for index 3;
  // first walks back to 1 and the range becomes 1 through 3, leaving "ab".
  if (first > 0 && k->chars[first] == kTab)
    while (first > 0 && k->chars[first] == kTab) first--;
  if (last + 1 < n && (k->chars[last] == kTab || k->chars[last] == kBreak))
    while (last + 1 < n && k->chars[last + 1] == kTab) last++;
  const int count = last - first + 1;
  *firstIo = first, *lastIo = last;
  bool joins = false;
  for (int i = first; i <= last; i++) joins = joins || k->chars[i] == kBreak;
  ThingAttr layout{};
  int32_t mergedEnd = 0;
  if (joins) {
    for (int w = TA_PARA0; w <= TA_VSPACE2; w++) taSet(layout, w, 0);
    // If the range opens with a break, the surviving paragraph is the one before it, so its layout
    // is read from there.
    const int from = first > 0 && k->chars[first] == kBreak ? first - 1 : first;
    int ps = 0, pe = 0;
    paragraph(ge, k, from, &ps, &pe);
    geGetCharAttr(ge, k, ps, std::max(ps, pe), &layout);
    int ls = 0, le = 0;
    paragraph(ge, k, last, &ls, &le);
    // This end has to be taken before the deletion and shifted by the characters removed: an end
    // of 20 with 3 deleted becomes 17.
    mergedEnd = le - count;
  }
  const int done = delChars(k, first, count);
  if (done && joins) {
    int ps = 0, pe = 0;
    paragraph(ge, k, std::max(0, first - 1), &ps, &pe);
    mergedEnd = std::min(mergedEnd, k->length);
    geSetCharAttr(ge, k, ps, mergedEnd, &layout);
    geSetParaAttr(ge, k, ps, mergedEnd, &layout, 1);
  }
  return done;
}

void deleteTextChars(GE* ge, int32_t first, int32_t last) {
  thing* text = ge->activeText;
  if (!text) return;
  if ((text->flags[1] & kThingPromptHolder) && (text->flags[1] & kThingPrompt)) return;
  setModified(ge);
  if (!geDelChars(ge, &first, &last)) return;
  Kvtext* k = &ge->textEdit;
  kvtSetZoom(k, ge->zoomX, ge->zoomY);
  freeError(constructForPrint(k));
  geSetCursorPos(ge, first, first);
  if (!tIsBounded(ge, text)) snapshotTextBounder(ge, k, text);
  showEdit(ge);
  gePokeDialogs(ge, kPokeTextSelection, nullptr);
}

void geDeleteTextKey(GE* ge, int code) {
  dropPending(ge);
  if (!ge->activeText) return;
  Kvtext* k = &ge->textEdit;
  const int c = ge->textCursor[2];
  int ws = 0, we = 0, ls = 0, le = 0;
  getWordIndices(k, c, &ws, &we, &ls, &le);
  switch (code) {
    case 0: {
      if (le < c) return;
      int last = le;
      // The line's break is spared unless it is all the line holds, so an empty line is removed.
      // With the cursor on the break of a filled line, last falls below c and nothing is deleted.
      if (last > ls && last < k->length && k->chars[last] == kBreak) last--;
      if (last >= c) deleteTextChars(ge, c, last);
      return;
    }
    case 1:
      deleteTextChars(ge, ls, le);
      return;
    case 2: {
      const int a = std::min(ge->textCursor[2], ge->textCursor[3]), b = std::max(ge->textCursor[2], ge->textCursor[3]);
      // Without a selection the character at the cursor goes, as with a forward delete.
      if (a == b)
        deleteTextChars(ge, a, a);
      else
        deleteTextChars(ge, a, b - 1);
      return;
    }
    case 3: {
      int last = we;
      // One space or tab after the word goes with it.
      if (last + 1 < k->length && (k->chars[last + 1] == kTab || k->chars[last + 1] == ' ')) last++;
      deleteTextChars(ge, ws, last);
      return;
    }
    case 4: {
      const int a = std::min(ge->textCursor[2], ge->textCursor[3]), b = std::max(ge->textCursor[2], ge->textCursor[3]);
      if (a != b)
        deleteTextChars(ge, a, b - 1);
      else if (c > 0)
        deleteTextChars(ge, c - 1, c - 1);
      return;
    }
    default:
      return;
  }
}
