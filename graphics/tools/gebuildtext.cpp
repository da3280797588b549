// The text of a list built step by step in a slide show: for one step, a text record
// of the list's text box in which the steps not yet shown are transparent and the
// steps shown before are dimmed (hidden or in a dim colour). The show draws the
// record and releases it (dkvtext, then gfree).
#include "gebuildtext.h"

#include <algorithm>

#include "cmaps.h"
#include "cvt_text.h"
#include "cvtutl2.h"
#include "gedoc.h"
#include "getextedit.h"
#include "kvtext.h"

namespace {

constexpr uint32_t kRunMask = 0x8308F3E;
constexpr int kBulletColour = TA_PARA0 + 5;

bool reverse(const BuildInfo* b) { return b->flags & kBuildReverse; }
int dimMode(const BuildInfo* b) { return int(b->flags >> 1) & 3; }

int steps(GE* ge, Kvtext* text, const BuildInfo* b) {
  int end = 0;
  return text->length > 0 ? grGetNumOfParagraphs(ge, text, 0, text->length, b->words[kBuildLevelWord], &end) : 0;
}

void stepRange(GE* ge, Kvtext* text, const BuildInfo* b, int step, int32_t* s, int32_t* e) {
  grGetParagraphBounderies(ge, text, step, b->words[kBuildLevelWord], s, e);
}

Kvtext* loaded(GE* ge, thing* box) {
  auto* text = static_cast<Kvtext*>(gloc(ge, sizeof(Kvtext)));
  if (!text) return nullptr;
  *text = Kvtext{};
  tInitTextEdit(ge, box, text, 1, 0);
  return text;
}

}  // namespace

void tRecolorText(GE* ge, Kvtext* text, thing* box, int32_t first, int32_t count, int colour) {
  if (count < 1 || !text) return;
  TextAttr* runs = nullptr;
  int n = 0;
  getTextAttrs(text, first, count, &runs, &n);
  int32_t at = first;
  for (int i = 0; i < n; i++) {
    TextAttr& r = runs[i];
    ThingAttr a = box->attr;
    geUpdateAttrFromTextAtts(ge, &a, &r);
    taSet(a, TA_FILL_FG, colour);
    taSet(a, TA_FILL_BG, colour);
    taSet(a, kBulletColour, colour);
    FillPattern* fill = kvtNewFillPattern(text->heap);
    gsetPathAttrFromAttr(ge, &a, fill);
    kvtFreeFillPattern(r.fill);
    r.fill = nullptr;
    kvtDuplicateFillPattern(fill, &r.fill, text->heap);
    kvtFreeFillPattern(fill);
    r.textColor = packedCMYK(ge, a.w[TA_FILL_FG], 0);
    uint32_t mask = kRunMask;
    geSetBulletAttr(ge, &a, &r, &mask, text->heap);
    const int32_t length = std::min<int32_t>(r.count, first + count - at);
    if (length > 0) setTextAttrs(text, &r, mask, at, length);
    at += r.count;
  }
  freeTextAttrs(runs, n);
}

void tSetTransparentColor(GE* ge, Kvtext* text, thing* box, const BuildInfo*, int, int32_t first, int32_t count) {
  if (count < 1) return;
  // A transparent entry the map already has is used and kept; one made for the
  // recolouring goes again, so that no colour of the document is lost.
  int index = -1;
  const int made = grGetTempColor(ge, 0, 0, 0, 0, 1, 0, &index);
  if (index < 0) return;
  tRecolorText(ge, text, box, first, count, index);
  if (made) gDeleteColor(ge, &ge->cmaps[0], index);
}

void tDimTextStrings(GE* ge, Kvtext* text, thing* box, const BuildInfo* b, int step, int32_t* first, int32_t* count) {
  const int n = steps(ge, text, b);
  int32_t from = 0, to = 0;
  if (reverse(b)) {
    // From the step shown just before to the end of the text.
    if (step >= 2 && n - step + 2 <= n) {
      int32_t s = 0, e = 0;
      stepRange(ge, text, b, n - step + 2, &s, &e);
      from = s, to = text->length;
    }
    *first = *count = 0;
  } else {
    if (step >= 2 && step - 1 <= n) {
      int32_t s = 0, e = 0;
      stepRange(ge, text, b, step - 1, &s, &e);
      from = 0, to = e;
    }
    *first = to;
    *count = text->length - to;
  }
  if (!dimMode(b) || to <= from) return;
  if (dimMode(b) == 1)
    tSetTransparentColor(ge, text, box, b, 0, from, to - from);
  else
    tRecolorText(ge, text, box, from, to - from, b->words[kBuildDimColourWord]);
}

int32_t tGetIndicesForCurLevel(GE* ge, Kvtext* text, const BuildInfo* b, int step, int32_t* start, int32_t* end,
                               int* buildStep, int* stepCount) {
  const int n = steps(ge, text, b);
  const int k = reverse(b) ? n - step + 1 : step;
  *stepCount = n;
  *buildStep = k;
  if (k < 1 || k > n) {
    *start = *end = reverse(b) ? text->length : 0;
    return *end;
  }
  stepRange(ge, text, b, k, start, end);
  return *end;
}

void tDrawCurrentLevel(GE* ge, Kvtext* text, thing* box, const BuildInfo* b, int step, int hideOthers) {
  int32_t s = 0, e = 0;
  int k = 0, n = 0;
  tGetIndicesForCurLevel(ge, text, b, step, &s, &e, &k, &n);
  if (k < 1 || k > n) {
    // Beyond the steps nothing of the list shows.
    tSetTransparentColor(ge, text, box, b, 0, 0, text->length);
    return;
  }
  if (!hideOthers) return;
  tSetTransparentColor(ge, text, box, b, 0, 0, s);
  tSetTransparentColor(ge, text, box, b, 0, e, text->length - e);
}

Kvtext* tDrawBuildText(GE* ge, thing* box, const BuildInfo* b, int step) {
  Kvtext* text = loaded(ge, box);
  if (!text) return nullptr;
  int32_t first = 0, count = 0;
  tDimTextStrings(ge, text, box, b, step, &first, &count);
  int32_t s = 0, e = 0;
  int k = 0, n = 0;
  tGetIndicesForCurLevel(ge, text, b, step, &s, &e, &k, &n);
  // What is not shown yet stays invisible: after the step's start going forward,
  // before it going backward.
  if (reverse(b))
    tSetTransparentColor(ge, text, box, b, 0, 0, s);
  else
    tSetTransparentColor(ge, text, box, b, 0, s, text->length - s);
  return text;
}

Kvtext* tDrawBuildText3(GE* ge, thing* box, const BuildInfo* b, int step) {
  Kvtext* text = loaded(ge, box);
  if (text) tDrawCurrentLevel(ge, text, box, b, step, 1);
  return text;
}
