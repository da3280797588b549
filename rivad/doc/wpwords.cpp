// Characters, words and plain text of a range.
#include "wpwords.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "ofruntime.h"
#include "wpapp.h"
#include "wpbead.h"
#include "wpmarks.h"
#include "wpnav.h"
#include "wpresolve.h"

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

int gRawTextLevels = 0;  // plain-text walks in progress

}  // namespace

const char* (*WpFontEncodingNameHook)(const char* face) = nullptr;

int WpFontIsStandardEncoding(WPX*, const char* face) {
  const char* enc = face && WpFontEncodingNameHook ? WpFontEncodingNameHook(face) : nullptr;
  return !enc || std::strcmp(enc, "iso8859-1") == 0;
}

int wpRawTextBeadEnd(WPX* wp, int i) {
  return WpClassOf(wp, i) == ED_TEXT ? int(std::strlen(EdBeadText(WpBead<EdTextBead>(wp, i)))) : 1;
}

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

namespace {

// The face codes of a plain text, gathered as runs of one code: neighbouring beads
// mostly share a code, so the codes string grows once a run rather than once a bead.
class FaceRuns {
public:
  FaceRuns(WPX* wp, std::string* faces) : wp_(wp), faces_(faces) {}
  ~FaceRuns() { flush(); }
  // n characters of text in the face.
  void add(const char* face, size_t n) {
    if (!faces_) return;
    if (!textKnown_ || face != textFace_) {
      textFace_ = face;
      textCode_ = codeOf(face);
      textKnown_ = true;
    }
    addCode(textCode_, n);
  }
  // The blank or newline of a paragraph end, which stands in "Times".
  void addParagraphEnd() {
    if (!faces_) return;
    if (!endCode_) endCode_ = codeOf("Times");
    addCode(endCode_, 1);
  }
  // Before the codes string is written by anyone else.
  void flush() {
    if (pending_) faces_->append(pending_, code_);
    pending_ = 0;
  }

private:
  void addCode(char code, size_t n) {
    if (code != code_) {
      flush();
      code_ = code;
    }
    pending_ += n;
  }

  // A text alternates between a few faces (the style's, a local one, the blank of a
  // paragraph end): their codes are kept here, the oldest replaced first.
  char codeOf(const char* face) {
    for (int k = 0; k < used_; ++k)
      if (seen_[k].face == face) return seen_[k].code;
    const char code = wpRawTextFaceCode(wp_, face);
    seen_[next_] = {face, code};
    next_ = (next_ + 1) % kSeen;
    if (used_ < kSeen) ++used_;
    return code;
  }

  struct Seen {
    const char* face;
    char code;
  };
  static constexpr int kSeen = 4;
  WPX* wp_;
  std::string* faces_;
  Seen seen_[kSeen] = {};
  int used_ = 0, next_ = 0;
  const char* textFace_ = nullptr;
  bool textKnown_ = false;
  char textCode_ = 0, endCode_ = 0;
  char code_ = 0;
  size_t pending_ = 0;
};

// The faces of paragraph styles by interned style name, as far as one walk needs
// them: a document uses few styles.
class StyleFaces {
public:
  const char* of(WPX* wp, const char* style) {
    for (int k = 0; k < n_; ++k)
      if (names_[k] == style) return faces_[k];
    const char* face = WpGetStyleInfo(wp, style)->textAttrs.face;
    if (n_ < kSize) {
      names_[n_] = style;
      faces_[n_++] = face;
    }
    return face;
  }
  void forget() { n_ = 0; }

private:
  static constexpr int kSize = 16;
  const char* names_[kSize];
  const char* faces_[kSize];
  int n_ = 0;
};

}  // namespace

std::string WpGetRawTextFaceArray(WPX* wp, WpRange r, bool values, bool evaluate, bool newlines,
                                  std::string* faces) {
  char markName[48];
  std::snprintf(markName, sizeof markName, "$$GetRawTextEnd$$-%d", ++gRawTextLevels);
  bool marked = false;
  std::string text;
  // Room for a few words a bead spares most of the regrowth of long texts.
  const size_t guess = size_t(std::max(0, r.end.bead - r.start.bead + 1)) * 12;
  text.reserve(guess);
  if (faces) faces->reserve(faces->size() + guess);
  FaceRuns runs(wp, faces);
  StyleFaces styleFaces;
  int endBead = r.end.bead;
  // The face of the text that does not set one: its paragraph style's, found once
  // for every bead up to the next paragraph end.
  const char* styleFace = nullptr;
  bool styleFaceKnown = false;
  for (int i = r.start.bead; i <= endBead && i < wp->numBeads; ++i) {
    int limit = -1;
    if (i == endBead && r.end.offset != wpRawTextBeadEnd(wp, i)) limit = r.end.offset;
    if (limit == 0) break;
    const EdBead* b = wp->beads[i];
    switch (b->beadClass) {
      case ED_TEXT: {
        const auto* t = static_cast<const EdTextBead*>(b);
        const char* s = EdBeadText(t);
        size_t len = std::strlen(s);
        size_t from = i == r.start.bead ? std::min(size_t(std::max(r.start.offset, 0)), len) : 0;
        size_t to = limit < 0 ? len : std::min(size_t(limit), len);
        if (to <= from) break;
        text.append(s + from, to - from);
        if (faces) {
          const WpTextGroup& g = t->attrs->text;
          if (!(g.textMask & WP_TM_FACE) && !styleFaceKnown) {
            const int p = EdSearchForBeadType(wp, i, ED_PARAGRAPH);
            styleFace = styleFaces.of(wp, p ? WpBead<EdParagraphBead>(wp, p)->attrs->styleName : nullptr);
            styleFaceKnown = true;
          }
          runs.add(g.textMask & WP_TM_FACE ? g.v.face : styleFace, to - from);
        }
        break;
      }
      case ED_PARAGRAPH:
        text += newlines ? '\n' : ' ';
        runs.addParagraphEnd();
        styleFaceKnown = false;
        break;
      case ED_FIELD_SPLIT:
        if (!values) i = EdSearchForFieldEnd(wp, i);
        styleFaceKnown = false;
        break;
      case ED_FIELD_START: {
        if (evaluate && EdEvaluateFieldHook && (WpBead<EdFieldStartBead>(wp, i)->fieldFlags & ED_FLD_OUTDATED)) {
          WpAddNamedMark(wp, markName, endBead, 0);
          marked = true;
          i = EdEvaluateFieldHook(wp, i);
          endBead = WpGetNamedMark(wp, markName)->loc.bead;
          // Evaluating may have changed the styles.
          styleFaces.forget();
        }
        int split = EdSearchForFieldSplit(wp, i), end = EdSearchForFieldEnd(wp, i);
        WpRange sub = values ? WpRange{{split + 1, 0}, {end, 1}} : WpRange{{i + 1, 0}, {split, 0}};
        if (sub.end.bead > endBead) sub.end = {endBead, limit < 0 ? wpRawTextBeadEnd(wp, endBead) : limit};
        runs.flush();
        text += WpGetRawTextFaceArray(wp, sub, true, evaluate, newlines, faces);
        i = end;
        styleFaceKnown = false;
        break;
      }
      default:
        break;
    }
  }
  runs.flush();
  if (marked) WpDeleteNamedMark(wp, markName);
  --gRawTextLevels;
  return text;
}
