// Characters, words and plain text of a range.
#include "wpwords.h"

#include <cstring>

#include "ofruntime.h"
#include "wpapp.h"
#include "wpbead.h"
#include "wpcompile.h"
#include "wpnav.h"

const char* const WpWordDelimiters = " \t\n.,!?\"'`</\\:;@#$%^&*()[]{}-=+";
const char* const WpMailWordDelimiters = " \t\n.,!?\"'`</\\:;%^&*()[]{}-=+";

namespace {

int textByte(WPX* wp, int bead, int offset) {
  return static_cast<unsigned char>(EdBeadText(WpBead<EdTextBead>(wp, bead))[offset]);
}

// The memo of faces and whether each is of the standard encoding, newest first. It
// lives for the process, as the interned names it is keyed by do.
struct EncodingMemo {
  const char* face;
  bool standard;
  EncodingMemo* next;
};
EncodingMemo* gEncodingMemo = nullptr;

}  // namespace

int EdGetCharAtLocation(WPX* wp, WpLoc loc) {
  if (loc.bead < 1 || loc.bead >= wp->numBeads || WpClassOf(wp, loc.bead) != ED_TEXT) return 0;
  if (loc.offset < 0 || loc.offset >= edBeadEnd(wp, loc.bead)) return 0;
  return textByte(wp, loc.bead, loc.offset);
}

int WpGetCharAtNextLocation(WPX* wp, WpLoc* loc) {
  if (++loc->offset < edBeadEnd(wp, loc->bead) && WpClassOf(wp, loc->bead) == ED_TEXT)
    return textByte(wp, loc->bead, loc->offset);
  int b = loc->bead;
  for (;;) {
    b = WpNextVisibleBead(wp, b);
    if (!b) return 0;
    *loc = {b, 0};
    const int cls = WpClassOf(wp, b);
    if (cls == ED_TEXT) return textByte(wp, b, 0);
    if (cls == ED_FIELD_START && WpBead<EdFieldStartBead>(wp, b)->fieldType == 18)
      b = EdSearchForFieldEnd(wp, b);
    else if (cls != ED_MARKER)
      return 0;
  }
}

int WpGetCharAtPrevLocation(WPX* wp, WpLoc* loc) {
  if (--loc->offset >= 0 && WpClassOf(wp, loc->bead) == ED_TEXT) return textByte(wp, loc->bead, loc->offset);
  int b = loc->bead;
  for (;;) {
    b = WpPrevVisibleBead(wp, b);
    if (!b) return 0;
    *loc = {b, edBeadEnd(wp, b) - 1};
    const int cls = WpClassOf(wp, b);
    if (cls == ED_TEXT) return textByte(wp, b, loc->offset);
    if (cls == ED_FIELD_END) {
      const int start = EdGetStartMarker(wp, b);
      if (!start || WpBead<EdFieldStartBead>(wp, start)->fieldType != 18) return 0;
      // Continue from the start of the "-" field, which has no character itself.
      b = start;
      *loc = {b, 0};
    } else if (cls != ED_MARKER) {
      return 0;
    }
  }
}

int WpInWord(WPX*, int c, bool lettersAndDigits, const char* delimiters) {
  if (c == 0) return 0;
  if (lettersAndDigits) return Aisalnum(c);
  return std::strchr(delimiters, c) == nullptr;
}

int WpIsWhitespace(WPX*, int c) { return c == ' ' || c == '\t' || c == '\n'; }

void EdGetRangeOfWord(WPX* wp, WpLoc loc, bool trailingSpaces, bool lettersAndDigits, bool lookBack,
                      WpRange* out) {
  const char* delims = wp->mailEditor ? WpMailWordDelimiters : WpWordDelimiters;
  auto inWord = [&](int c) { return WpInWord(wp, c, lettersAndDigits, delims); };
  *out = {loc, loc};
  WpLoc start = loc, end = loc;
  if (!inWord(EdGetCharAtLocation(wp, loc))) {
    if (!lookBack) return;
    WpLoc back = loc;
    if (!inWord(WpGetCharAtPrevLocation(wp, &back))) return;
    start = end = back;
  }
  WpLoc probe = end;
  int c;
  while (inWord(c = WpGetCharAtNextLocation(wp, &probe))) end = probe;
  if (trailingSpaces && c == ' ') {
    end = probe;
    while (WpGetCharAtNextLocation(wp, &probe) == ' ') end = probe;
  }
  ++end.offset;
  probe = start;
  while (inWord(WpGetCharAtPrevLocation(wp, &probe))) start = probe;
  if (end.bead < start.bead) end = start;
  *out = {start, end};
}

void WpSelectTrailingSpaces(WPX* wp, bool include) {
  int b = wp->selEnd.bead;
  while (b > 0 && b < wp->numBeads && WpClassOf(wp, b) == ED_MARKER) ++b;
  if (b <= 0 || b >= wp->numBeads || WpClassOf(wp, b) != ED_TEXT) return;
  WpLoc loc = wp->selEnd;
  WpLegalizeLoc(wp, &loc);
  auto spaceOrMarker = [&](WpLoc l) {
    return WpClassOf(wp, l.bead) == ED_MARKER || EdGetCharAtLocation(wp, l) == ' ';
  };
  if (include) {
    while (spaceOrMarker(loc))
      if (!EdNextVisibleLoc(wp, &loc)) break;
  } else {
    WpLoc at = loc;
    for (;;) {
      if (!EdPrevVisibleLoc(wp, &at) || WpLocLessThanLoc(wp, at, wp->selStart)) {
        loc = wp->selStart;
        break;
      }
      if (!spaceOrMarker(at)) {
        loc = at;
        EdNextVisibleLoc(wp, &loc);
        break;
      }
    }
  }
  wp->selEnd = loc;
  wp->savedSelection = {wp->selStart, wp->selEnd};
  WpLegalizeCursor(wp);
}

std::string edGetRawTextNewliner(WPX* wp, WpRange range, bool values, bool evaluate, bool newlines) {
  return WpGetRawTextFaceArray(wp, range, values, evaluate, newlines, nullptr);
}

std::string edGetRawText(WPX* wp, WpRange range, bool values, bool evaluate) {
  return edGetRawTextNewliner(wp, range, values, evaluate, false);
}

std::string WpGetRawTextLatin(WPX* wp, WpRange range, bool values, bool evaluate) {
  std::string codes;
  const std::string text = WpGetRawTextFaceArray(wp, range, values, evaluate, false, &codes);
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (codes[i] == 1) {
      out += text[i];
    } else if (i == 0 || codes[i - 1] == 1) {
      out += ' ';
    }
  }
  return out;
}

char wpRawTextFaceCode(WPX* wp, const char* face) {
  // Runs of beads in one face are the rule: the last face's code is kept at hand,
  // with the same lifetime as the memo it comes from.
  static const char* lastFace = nullptr;
  static char lastCode = 0;
  if (!lastCode || face != lastFace) {
    lastCode = 1;
    if (!WpCachedFontIsStandardEncoding(wp, face)) lastCode = face && std::strstr(face, "ymbol") ? 2 : 3;
    lastFace = face;
  }
  return lastCode;
}

void wpGetRawTextFaces(WPX* wp, std::string* codes, const char* face, size_t n) {
  if (codes && n) codes->append(n, wpRawTextFaceCode(wp, face));
}

int WpCachedFontIsStandardEncoding(WPX* wp, const char* face) {
  for (EncodingMemo* m = gEncodingMemo; m; m = m->next)
    if (m->face == face) return m->standard;
  const bool standard = WpFontIsStandardEncoding(wp, face);
  gEncodingMemo = new EncodingMemo{face, standard, gEncodingMemo};
  return standard;
}
