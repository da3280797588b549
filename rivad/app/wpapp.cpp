// The application's share of the document model: the instance record, the
// module's table of instances and the instances macro values name, the graphics
// module's imports, the selection test, typing attributes and the marks that other
// parts of the application act on later.
#include "wpapp.h"

#include <vector>

#include "ofruntime.h"
#include "wpbead.h"
#include "wpresolve.h"

namespace {

std::vector<WPX*>& instanceTable() {
  static std::vector<WPX*> table;
  return table;
}

// Unique ids are never reused, so a macro value kept after its instance is gone
// never names a newer one.
int32_t gNextUid = 1;

GE* (*gfxFromData)(KelData) = nullptr;

}  // namespace

WPX* WpAllocGlobalStuct(int task, int registerFlag) {
  auto* wp = static_cast<WPX*>(TaskCalloc(task, 1, sizeof(WPX)));
  wp->magic = WPX_MAGIC;
  wp->task = task;
  wp->pid = task;
  wp->uid = -1;
  if (registerFlag) {
    wp->taskInstance = true;
    wp->registered = true;
    wp->uid = gNextUid++;
    instanceTable().push_back(wp);
  }
  return wp;
}

int WpNumWPX() { return int(instanceTable().size()); }

WPX* WpFetchWPX(int index) {
  auto& t = instanceTable();
  if (t.empty()) return nullptr;
  return index >= 0 && size_t(index) < t.size() ? t[size_t(index)] : t[0];
}

WPX* KvWPXFromData(KelData data) {
  if (!KvIsInt(data)) return nullptr;
  int uid = KvIntFromDataPtr(data);
  for (WPX* wp : instanceTable())
    if (wp->uid == uid) return wp;
  return nullptr;
}

int WpBindGraphicsExports(const WpExportEntry* table) {
  gfxFromData = nullptr;
  for (; table && table->name; ++table)
    if (streq(table->name, "KvGFXFromData"))
      gfxFromData = reinterpret_cast<GE* (*)(KelData)>(table->func);
  return gfxFromData != nullptr;
}

GE* KvGFXFromData(KelData data) { return gfxFromData ? gfxFromData(data) : nullptr; }

int WpHaveSelection(WPX* wp) {
  return wp->selStart.bead != wp->selEnd.bead || wp->selStart.offset != wp->selEnd.offset;
}

// Typing takes the attributes of the text it continues: the bead before the
// location when it stands at the start of a bead, else the bead itself.
void WpCalculateTypingAttrs(WPX* wp, WpLoc loc, WpTextAttrs* out, uint32_t* flags) {
  *out = {};
  *flags = WP_TM_ALL;
  if (loc.bead < 1 || loc.bead >= wp->numBeads) return;
  int b = loc.bead;
  if (loc.offset == 0 && b > 1 && WpBeadClassHasTextAttrs(wp, WpClassOf(wp, b - 1)) &&
      WpClassOf(wp, b - 1) != ED_PARAGRAPH)
    --b;
  WpResolveTextAttrs(wp, out, b);
}

void WpNeedNewStylesOnRuler(WPX* wp) { wp->stylesOnRulerDue = true; }

void badAssert(const char*, int) {}
