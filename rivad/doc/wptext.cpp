// Word boundaries walk visible locations, passing over beads that do not end
// words (fields, markers, pictures) so a word split by them stays one word.
#include "wptext.h"
#include "wpsession.h"

#include <cstring>

#include "kvvalue.h"
#include "ofruntime.h"
#include "wpbead.h"
#include "wpnames.h"
#include "wpnav.h"
#include "wpwords.h"

namespace {

// The character at a location, or -1 when the location is not on a character.
int charAt(WPX* wp, WpLoc loc) {
  if (loc.bead < 1 || loc.bead >= wp->numBeads || WpClassOf(wp, loc.bead) != ED_TEXT) return -1;
  const char* t = EdBeadText(WpBead<EdTextBead>(wp, loc.bead));
  if (loc.offset < 0 || size_t(loc.offset) >= std::strlen(t)) return -1;
  // The cast keeps bytes above 127 positive, so none can be taken for the -1 of "no character".
  return static_cast<unsigned char>(t[loc.offset]);
}

}  // namespace

int WpWordBoundaryBead(WPX* wp, int bead) {
  if (bead < 1 || bead >= wp->numBeads) return 1;
  switch (WpClassOf(wp, bead)) {
    case ED_TEXT: case ED_BITMAP: case ED_OBJECT: case ED_MARKER: case ED_FIELD_SPLIT: case ED_GRAPHICS:
    case ED_FIELD_START: case ED_FIELD_END:
      return 0;
    default:
      return 1;
  }
}

// Grows the range from its start location, first forwards to the end, then backwards to the start.
// A location that is not on a character leaves the range empty.
void WpGetWordBoundariesCustom(WPX* wp, WpRange* range, const char* stops) {
  const WpLoc at = range->start;
  range->end = at;
  const int c0 = charAt(wp, at);
  if (c0 < 0) return;
  // A whitespace character makes a range of its own, one character long.
  if (WpIsWhitespace(wp, c0)) {
    range->end = {at.bead, at.offset + 1};
    return;
  }
  // On a stop character the forward walk is skipped and the end stays in front of it: at the comma
  // of "cat," the range is "cat".
  if (!(stops && std::strchr(stops, c0))) {
    range->end = {at.bead, at.offset + 1};
    for (WpLoc l = at; EdNextVisibleLoc(wp, &l);) {
      const int c = charAt(wp, l);
      if (c < 0) {
        if (WpWordBoundaryBead(wp, l.bead)) break;
        continue;
      }
      if (WpIsWhitespace(wp, c) || (stops && std::strchr(stops, c))) break;
      // The end moves only on characters, so fields or markers trailing the word stay outside it.
      range->end = {l.bead, l.offset + 1};
    }
  }
  for (WpLoc l = at; EdPrevVisibleLoc(wp, &l);) {
    const int c = charAt(wp, l);
    if (c < 0) {
      if (WpWordBoundaryBead(wp, l.bead)) break;
      continue;
    }
    if (WpIsWhitespace(wp, c)) break;
    range->start = l;
  }
}

void WpGetWordBoundaries(WPX* wp, WpRange* range, int stopAtPunctuation) {
  WpGetWordBoundariesCustom(wp, range, stopAtPunctuation ? ".,!?;:()[]{}<>\"" : nullptr);
}

int WpGetDocLanguage(WPX* wp) {
  KelData v = WpGetDocVar(wp, "Language@");
  // A missing, non-numeric or zero variable gives 0 and falls through to the profile. The number
  // is read before the value is freed.
  const int own = v && KvIsNumber(v) ? KvIntFromDataPtr(v) : 0;
  if (v) WpFreeDocVar(wp, v);
  if (own) return own;
  const int profile = UPnumVal(5143);
  return profile ? profile : 1;
}

void WpGetDictsAndLanguage(WPX* wp, const char*** dicts, int* language) {
  if (dicts) *dicts = const_cast<const char**>(WpGetDicts(wp));
  if (language) *language = WpGetDocLanguage(wp);
}
