// The text things of converted documents: the document readers' things, each
// numbered in the conversion state and appended to the paint list, with fonts looked
// up by name, and the text boxes they make from 8-bit strings. They stand with the
// conversion state they take; the object library gives them their text operations.
#include <cstdint>
#include <cstring>
#include <vector>

#include "cvt_text.h"
#include "cvtedit.h"
#include "cvtprim.h"
#include "gedoc.h"
#include "kvtdisplay.h"

// Makes text boxes in layers: CvtText builds an attribute set from plain values, CvtAttrText
// scales the size, CvtTextWithPntSize copies styles into the state, and CvtCreateTextObject lays
// the text out in a temporary editor. A caller that enters at a lower layer skips the steps above
// it. Each thing takes its number from partCounter, which moves on only when makeThing succeeds.
thing* CvtPartGenesis2(GE* ge, CvtState* st, int kind, const ThingAttr* attr) {
  thing* t = makeThing(ge, kind, attr);
  if (t) t->id = st->partCounter++;
  return t;
}

int cvtAddToPaintList(GE* ge, thing* t, int position) {
  if (!ge->paintList || !ge->paintList->data) return 0;
  return tAddToGroup(ge, ge->paintList, t, position);
}

int CvtAddFont(GE* ge, void*, const char* name) { return GetFontIndex(ge, name); }

// Also makes the font the state's current one; a null name means Times.
int CvtGetIndexToKvFonts(GE* ge, CvtState* st, const char* name) {
  const int index = CvtAddFont(ge, nullptr, name ? name : "Times");
  st->curAttrs.w[TA_FONT] = index;
  return index;
}

// A negative count means zero-terminated text. Empty text gives null before a thing is made or a
// number used up.
thing* CvtCreateTextObject(GE* ge, CvtState* state, Point position, const ThingAttr* attr, int count,
                           const char* text, int noPaintList, int fieldWidth) {
  if (!text || count == 0) return nullptr;
  if (count < 0) count = int(std::strlen(text));
  if (count == 0) return nullptr;
  thing* t = CvtPartGenesis2(ge, state, TEXTBOX, attr);
  if (!t) return nullptr;
  static_cast<TextboxData*>(t->data)->fieldWidth = fieldWidth;
  const Point at{int32_t(int64_t(ge->pageOriginX) + position.x), int32_t(int64_t(ge->pageOriginY) + position.y)};
  t->extent = {at.x, at.y, at.x, at.y};
  // The editor gets its attributes, zoom and bounder before the text goes in, and the string
  // attributes come after the characters they cover. snapshotTextEdit has to store the result in
  // the thing before dkvtext ends the editor.
  Kvtext k{};
  geApplyTextDefAttrs(ge, t, &k, 1);
  kvtSetZoom(&k, ge->zoomX ? ge->zoomX : 1000, ge->zoomY ? ge->zoomY : 1000);
  tInitTextBounder(ge, t, &k, 1);
  kvtDrawTextCursor(nullptr, nullptr, &k, nullptr, 0, 0, 0);
  if (char* err = constructForPrint(&k)) freeErrString(err);
  std::vector<uint16_t> wide(size_t(count) + 1);
  gStrToTXStr(text, wide.data(), count);
  insChars(&k, wide.data(), 0, count);
  geApplyTextStrAttrs(ge, t, &k, 0, count, 0);
  snapshotTextEdit(ge, &k, t, 0);
  dkvtext(&k);
  // With noPaintList set, curPart stays as it was and the caller has to place the returned thing.
  if (!noPaintList) {
    cvtAddToPaintList(ge, t, -1);
    state->curPart = t;
  }
  calcExtents(ge, t);
  return t;
}

thing* CvtTextWithPntSize(GE* ge, CvtState* state, Point position, const ThingAttr* attr, int count, const char* text,
                          int noPaintList, int fieldWidth) {
  if (!text || count == 0) return nullptr;
  for (int k : {TA_BOLD, TA_ITALICS, TA_UNDERLINE, TA_THRU, TA_HOR_JUST, TA_VER_JUST})
    state->curAttrs.w[k] = attr->w[k];
  state->fieldAngle = toCoord(attr->w[TA_SHR_ANG1] * state->textScale);
  return CvtCreateTextObject(ge, state, position, attr, count, text, noPaintList, fieldWidth);
}

thing* CvtAttrText(GE* ge, CvtState* state, Point position, const ThingAttr* attr, int count, const char* text,
                   int noPaintList, int fieldWidth) {
  // Works on a copy so that the caller's attributes keep their size: 240 at a scale of 0.5 is 120
  // in the copy only.
  ThingAttr scaled = *attr;
  scaled.w[TA_SIZE] = toCoord(attr->w[TA_SIZE] * state->vertFieldScale);
  return CvtTextWithPntSize(ge, state, position, &scaled, count, text, noPaintList, fieldWidth);
}

// Returns 0 for success and 1 when no thing was made, which includes empty text; the state's
// current font has changed even then.
int CvtText(GE* ge, CvtState* state, Point position, const char* font, int size, int bold, int italic, int vertAlign,
            int horAlign, int count, const char* text) {
  ThingAttr a{};
  a.w[TA_FONT] = CvtGetIndexToKvFonts(ge, state, font);
  a.w[TA_SIZE] = size;
  a.w[TA_BOLD] = bold;
  a.w[TA_ITALICS] = italic;
  a.w[TA_VER_JUST] = vertAlign;
  a.w[TA_HOR_JUST] = horAlign;
  return CvtAttrText(ge, state, position, &a, count, text, 0, 0) ? 0 : 1;
}
