// The services of change-bars comparisons that the writer calls: the line-to-bead
// map and where the text of a bead ends a phrase, so that the written line ends.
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
  const size_t n = std::strlen(text);
  if (n && std::strchr(WpPhrasePunctuation, text[n - 1])) return true;
  return n >= 3 && text[n - 1] == ' ' && std::strchr(WpPhrasePunctuation, text[n - 2]);
}
