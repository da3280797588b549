// A chart follows the transform by its frame: the chart is built again in the new
// frame (its margins and text sizes rescaled first when the size changed) and the
// new chart object takes the old one's place, marks and attributes.
#include "chart.h"
#include "gedevice.h"
#include "gedoc.h"
#include "getools.h"

namespace {

// The frame's corners through the transform, in document units, ordered.
void movedFrame(GE* ge, const int32_t* frame, int32_t* out) {
  int32_t r[4] = {frame[0], frame[1], frame[2], frame[3]};
  vectToVp(ge, r);
  skaleX(ge, &r[0]), skaleX(ge, &r[2]);
  skaleY(ge, &r[1]), skaleY(ge, &r[3]);
  vectToWin(ge, r);
  out[0] = std::min(r[0], r[2]), out[2] = std::max(r[0], r[2]);
  out[1] = std::min(r[1], r[3]), out[3] = std::max(r[1], r[3]);
}

int paintIndexOf(GE* ge, const thing* t) {
  GroupData* g = geMembers(ge->paintList);
  for (int i = 0; g && i < g->count; i++)
    if (g->members[i] == t) return i;
  return -1;
}

// The placeholder on the page whose content the chart object is; null when none.
thing* holderOf(GE* ge, const thing* t) {
  GroupData* g = geMembers(ge->paintList);
  for (int i = 0; g && i < g->count; i++)
    if (TemplateData* td = gePlaceholder(g->members[i]); td && td->part == t) return g->members[i];
  return nullptr;
}

// Whatever pointed at the old object follows the new one.
void follow(GE* ge, thing* from, thing* to) {
  for (thing** p : {&ge->downThing, &ge->primaryThing, &ge->stuckThing, &ge->lastMade, &ge->newThing})
    if (*p == from) *p = to;
}

}  // namespace

void scaleChart(GE* ge, thing* t, int, int mode) {
  if (mode != 1 || t->chartRef < 1 || t->chartRef > ge->chartCount || !ge->charts) return;
  Chart& c = ge->charts[t->chartRef - 1];
  int32_t old[4] = {c.frame[0], c.frame[1], c.frame[2], c.frame[3]}, moved[4];
  movedFrame(ge, old, moved);
  if (moved[0] == old[0] && moved[1] == old[1] && moved[2] == old[2] && moved[3] == old[3]) return;
  const int index = paintIndexOf(ge, t);
  // A chart with a data sheet may stand in a placeholder, which takes the rebuilt one.
  thing* holder = index < 0 && c.sheet ? holderOf(ge, t) : nullptr;
  if (index < 0 && !holder) return;  // a chart off the page is rebuilt when it is shown
  const uint8_t savedPress = ge->pressFlags;
  ge->pressFlags |= 0x10;
  const bool pureMove = moved[2] - moved[0] == old[2] - old[0] && moved[3] - moved[1] == old[3] - old[1];
  for (int k = 0; k < 4; k++) c.frame[k] = moved[k];
  if (!pureMove) {
    double before = 1, after = 1;
    getChartScale(ge, &c, old, &before);
    getChartScale(ge, &c, moved, &after);
    rescaleChart(ge, &c, before, after);
  }
  const int built = createChart(ge, &c, t->chartRef - 1, t, holder);
  GroupData* g = geMembers(ge->paintList);
  thing* made = holder ? gePlaceholder(holder)->part : g && index < g->count ? g->members[index] : nullptr;
  if (built != 0 || !made || made == t) {
    for (int k = 0; k < 4; k++) c.frame[k] = old[k];
    ge->pressFlags = savedPress;
    return;
  }
  made->flags[0] = uint8_t(t->flags[0] | F0_SAVED_MARK);
  copyChartAttrs(ge, &c, t, made, pureMove);
  follow(ge, t, made);
  disposeThing(ge, t, 1);
  ch_save_old_state(ge, &c);
  c.needsRebuild = 0;  // built at its new size just now
  ge->pressFlags = savedPress;
}

void subScaleImage(GE*, thing* t) {
  if (t && t->kind == IMAGE && t->data) releaseImageCaches(static_cast<ImageData*>(t->data));
}
