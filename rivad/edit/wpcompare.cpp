// The line-to-bead map of change-bars comparisons and the phrase ends at which
// the compared text is cut.
#include "wpcompare.h"

#include <cstring>

#include "ofruntime.h"

void WpInitialBeadOfLine(WPX* wp, bool on) {
  if (WpLineBeadTable* t = wp->lineBeadTable) {
    TaskFree(wp->task, t->lines);
    TaskFree(wp->task, t);
    wp->lineBeadTable = nullptr;
  }
  if (!on) return;
  auto* t = static_cast<WpLineBeadTable*>(TaskCalloc(wp->task, 1, sizeof(WpLineBeadTable)));
  t->capacity = 1;
  t->lines = static_cast<int32_t*>(TaskCalloc(wp->task, 1, sizeof(int32_t)));
  wp->lineBeadTable = t;
}

bool WpBeadEndsInPhrase(WPX*, const EdBead* bead) {
  if (!bead || bead->beadClass != ED_TEXT) return false;
  const char* text = EdBeadText(static_cast<const EdTextBead*>(bead));
  size_t n = std::strlen(text);
  while (n && (text[n - 1] == ' ' || text[n - 1] == '\t')) --n;
  return n && std::strchr(".!?", text[n - 1]);
}
