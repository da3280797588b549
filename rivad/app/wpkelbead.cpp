// Beads and attribute records as macro values and back.
#include "wpkelbead.h"

#include <cstring>

#include "wpattrs.h"

namespace {

// Element i of an array value, null past its end or when it is no array.
KelData element(KelData array, int i) {
  return KvIsArray(array) && i >= 0 && i < KvArraySize(array) ? KvArrayElement(array, i) : KV_NULL;
}
int intAt(KelData array, int i) {
  // Anything that is no number, a missing element included, reads as 0, so short tab arrays are
  // accepted.
  KelData e = element(array, i);
  return KvIsNumber(e) ? KvIntFromDataPtr(e) : 0;
}
const char* textAt(KelData array, int i) {
  KelData e = element(array, i);
  return KvIsString(e) ? KvStrPtrFromDataPtr(e) : nullptr;
}

template <class R>
R* fillTabs(WPX* wp, R* rec, KelData tabs, int n, R* (*resize)(WPX*, R*, int)) {
  // The resize may move the record, so the stops are looked up in the record it returns, not in
  // the one passed in.
  rec = resize(wp, rec, n);
  WpTabStop* stops = WpRecTabs(rec);
  for (int i = 0; i < n; ++i) {
    KelData tab = element(tabs, i);
    WpTabStop& s = stops[i];
    // Starts from default values, so fields a short tab array leaves out do not keep what the
    // memory held before.
    s = WpTabStop{};
    // The mask keeps other bits of the macro's number out of tabKind; the deleted bit can come
    // only from element 1.
    s.tabKind = static_cast<uint8_t>(intAt(tab, 0) & WP_TAB_KIND);
    KelData deleted = element(tab, 1);
    if (!KvIsNullWord(deleted) && KvBoolFromDataPtr(deleted)) s.tabKind |= WP_TAB_DELETED;
    s.position = intAt(tab, 2);
    if (const char* leader = textAt(tab, 3)) std::strncpy(s.leader, leader, sizeof s.leader - 1);
    // Only the first byte counts, so ",." gives a comma; an empty string keeps the default.
    if (const char* decimal = textAt(tab, 4); decimal && *decimal) s.decimalChar = static_cast<uint8_t>(*decimal);
  }
  return rec;
}

}  // namespace

void WpPooledAttrsFromKelTabs(WPX* wp, KelData tabs, WpAttrsHeader** record) {
  const int n = KvIsArray(tabs) ? KvArraySize(tabs) : 0;
  if (n <= 0 || !record || !*record) return;
  // The kind must be tested before the cast, as it decides both the record type and the resize
  // function that fits it.
  if ((*record)->kind == ED_PARAGRAPH)
    *record = &fillTabs(wp, reinterpret_cast<WpParaRec*>(*record), tabs, n, edNormalizePooledParaAttrsSize)->h;
  else if ((*record)->kind == ED_STYLE)
    *record = &fillTabs(wp, reinterpret_cast<WpStyleRec*>(*record), tabs, n, edNormalizePooledStyleAttrsSize)->h;
}
