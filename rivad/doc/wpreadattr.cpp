// Attribute items of the Dedir reader: text items, paragraph, border and frame
// items, tab stops and the "Changes" item. Each reader takes the items of its
// group for as long as they come and pushes the first other token back, so that a
// statement reader can try the groups in turn.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <type_traits>

#include "wpattrs.h"
#include "wpkeywords.h"
#include "wpnames.h"
#include "wpreadint.h"
#include "xlt.h"

namespace {

// Every reader below compares token codes, not keyword text. The codes are looked up while the
// static tables are first built, so reading a token costs no string search.
int kw(const char* k) { return WpTokCode(k); }

// A flag item: the bits it sets within the field, the field bits it governs and
// the mask bit it marks.
struct FlagItem {
  int code;
  // The value is already shifted to its place in the field. For "double-underline" it is 2 << 6 =
  // 128, put into the WP_TF_UNDERLINE bits, while maskBit 5 marks the whole underline group
  // whichever of its items was read.
  uint16_t value;
  uint16_t field;
  uint32_t maskBit;
};

// The flag items of a group by keyword code, the first item of a code where two
// share it: each token an item reader takes is looked up here.
class FlagIndex {
 public:
  template <size_t N>
  explicit FlagIndex(const FlagItem (&items)[N]) {
    for (const FlagItem& f : items)
      if (f.code >= 0 && f.code <= WP_LAST_TOK_CODE && !byCode_[f.code]) byCode_[f.code] = &f;
  }
  const FlagItem* find(int code) const {
    return code >= 0 && code <= WP_LAST_TOK_CODE ? byCode_[code] : nullptr;
  }

 private:
  const FlagItem* byCode_[WP_LAST_TOK_CODE + 1] = {};
};

// The items wpReadAttrs knows: flag items, which are complete in one keyword, and the keywords
// that are followed by a colon and a value. Twenty flag rows are in use and the last two are
// filler.
struct TextKeys {
  FlagItem flags[22];
  int position = kw("position"), color = kw("color"), face = kw("face"), tag = kw("tag"), size = kw("size");
};
const TextKeys& textKeys() {
  static const TextKeys k{{
      {kw("bold"), WP_TF_BOLD, WP_TF_BOLD, 0}, {kw("no-bold"), 0, WP_TF_BOLD, 0},
      {kw("italic"), WP_TF_ITALIC, WP_TF_ITALIC, 1}, {kw("no-italic"), 0, WP_TF_ITALIC, 1},
      {kw("strikethru"), WP_TF_STRIKE, WP_TF_STRIKE, 2}, {kw("no-strikethru"), 0, WP_TF_STRIKE, 2},
      {kw("hidden"), WP_TF_HIDDEN, WP_TF_HIDDEN, 3}, {kw("no-hidden"), 0, WP_TF_HIDDEN, 3},
      {kw("no-caps"), 0 << 4, WP_TF_CAPS, 4}, {kw("capitals"), 1 << 4, WP_TF_CAPS, 4},
      {kw("lowercase"), 2 << 4, WP_TF_CAPS, 4},
      {kw("no-underline"), 0 << 6, WP_TF_UNDERLINE, 5}, {kw("underline"), 1 << 6, WP_TF_UNDERLINE, 5},
      {kw("double-underline"), 2 << 6, WP_TF_UNDERLINE, 5}, {kw("word-underline"), 3 << 6, WP_TF_UNDERLINE, 5},
      {kw("double-word-underline"), 4 << 6, WP_TF_UNDERLINE, 5},
      {kw("underline-no-tabs"), 5 << 6, WP_TF_UNDERLINE, 5},
      {kw("double-underline-no-tabs"), 6 << 6, WP_TF_UNDERLINE, 5},
      {kw("hyphenate"), WP_TF_HYPHENATE, WP_TF_HYPHENATE, 7}, {kw("no-hyphenate"), 0, WP_TF_HYPHENATE, 7},
      {0, 0, 0, 0}, {0, 0, 0, 0}}};
  return k;
}

// The keyword codes an item reader has found not to be its own. Whether a code is
// one of its items depends on the code alone, so a token that the next reader takes
// is told apart at once when it comes again.
struct NotMine {
  bool code[WP_LAST_TOK_CODE + 1] = {};
  // A code outside the table is not remembered, so such a token just goes through the full chain
  // of tests each time.
  bool has(int c) const { return c >= 0 && c <= WP_LAST_TOK_CODE && code[c]; }
  void add(int c) {
    if (c >= 0 && c <= WP_LAST_TOK_CODE) code[c] = true;
  }
};

// Values beyond the 16-bit fields are held at the nearest limit instead of wrapping: 40000 becomes
// 32767 and -40000 becomes -32768.
int16_t clamp16(int v) { return int16_t(v > 32767 ? 32767 : v < -32768 ? -32768 : v); }

void colon(WPX* wp) { needTok(WP_FIRST_TOK_CODE + 2, wp); }

}  // namespace

const char* WpReadColor(WPX* wp) { return WpColorName(wp, getStrTok(wp)); }

// Takes text items until another token comes, pushes that one back and returns whether an item was
// taken. Only the fields named by items change, and their bits are added to the mask without
// clearing it, so the caller sets the starting state. When an item is repeated, the later one
// wins.
bool wpReadAttrs(uint16_t* mask, WpTextAttrs* a, WPX* wp) {
  const TextKeys& k = textKeys();
  static const FlagIndex flags(k.flags);
  // This set belongs to the text reader alone. The paragraph reader needs its own, because a code
  // that is foreign here may well be an item there.
  static NotMine notMine;
  bool any = false;
  for (;;) {
    int c = getTok(wp);
    // An unknown token is handed to the handler and the run goes on; it does not count as an item
    // in the result.
    if (c == WP_TOK_UNKNOWN) { wpHandleUnknownToken(wp, nullptr); continue; }
    if (notMine.has(c)) {
      unGetTok();
      return any;
    }
    // Codes 0 to 2 must not reach the index: code 0 would find a filler row, which changes no flag
    // but would mark mask bit 0, the one for bold.
    if (const FlagItem* f = c > 2 ? flags.find(c) : nullptr) {
      // Clearing the whole field first lets items of several values replace each other:
      // "lowercase" after "capitals" leaves 2 << 4, not both values merged into 3 << 4.
      a->textFlags = uint16_t((a->textFlags & ~f->field) | f->value);
      *mask |= uint16_t(1u << f->maskBit);
    } else if (c == k.position) {
      colon(wp);
      a->position = clamp16(getPoints(wp));
      *mask |= WP_TM_POSITION;
    } else if (c == k.color) {
      colon(wp);
      a->color = WpReadColor(wp);
      *mask |= WP_TM_COLOR;
    } else if (c == k.face) {
      colon(wp);
      // The font family is the name itself here; there is no font service to map it.
      a->face = WpFontName(wp, getStrTok(wp));
      *mask |= WP_TM_FACE;
    } else if (c == k.tag) {
      colon(wp);
      a->tag = WpTagName(wp, getStrTok(wp));
      *mask |= WP_TM_TAG;
    } else if (c == k.size) {
      colon(wp);
      int size = getPoints(wp);
      // A size of zero or less is a reading error, whereas one too large for the field is merely
      // held to 32767 below.
      if (size <= 0) wpReadError(wp, XLT("Improper text size"));
      a->size = clamp16(size);
      *mask |= WP_TM_SIZE;
    } else {
      notMine.add(c);
      unGetTok();
      return any;
    }
    any = true;
  }
}

namespace {

// The items of wpReadParaAttrs and wpReadBorderItem. Member order matters twice: paraKeys fills
// the struct by position, and nearly all members are plain ints, so two swapped ones would still
// compile. Positions inside the arrays also carry meaning, as the readers use them to pick the
// field or bit to set.
struct ParaKeys {
  FlagItem flags[16];
  int lengths[5];  // firstIndent, leftIndent, rightIndent, preParaSpacing, postParaSpacing
  int lineSpacing = kw("lineSpacing"), level = kw("level"), hyphZone = kw("hyphZone"),
      hyphMinFrag = kw("hyphMinFrag"), lineSpacing2 = kw("lineSpacing2"),
      countHeight = kw("lineSpacingCountHeight"), mode = kw("lineSpacingMode"), mode2 = kw("lineSpacingMode2"),
      sep = kw("lineSpacingSep");
  // The position of a keyword here is both its index in the border's lines and its mask bit:
  // "topBorder" is number 2 and marks 1 << 2.
  int lines[6];
  int shading = kw("shading"), hMargin = kw("horizontalMargin"), vMargin = kw("verticalMargin"),
      dropShadow = kw("dropShadow");
  // Frame items: code, the bits of frameBits and the value put there.
  struct FrameBits { int code; uint32_t field; uint32_t value; } frameBits[13];
  int noFrame = kw("noFrame"), xpos = kw("xpos"), ypos = kw("ypos"), width = kw("width");
  // The position plus one is the height kind kept in bits 12 and 13 of frameBits: 1 for "height",
  // 2 for "minHeight", 3 for "maxHeight".
  int heights[3];
  int frameMargin = kw("frameMargin");
  int margins[4];
};
const ParaKeys& paraKeys() {
  static const ParaKeys k{
      {{kw("pageBreak"), WP_PF_PAGEBREAK, WP_PF_PAGEBREAK, 0}, {kw("no-pageBreak"), 0, WP_PF_PAGEBREAK, 0},
       {kw("keepWith"), WP_PF_KEEPWITH, WP_PF_KEEPWITH, 1}, {kw("no-keepWith"), 0, WP_PF_KEEPWITH, 1},
       {kw("block"), WP_PF_BLOCK, WP_PF_BLOCK, 2}, {kw("no-block"), 0, WP_PF_BLOCK, 2},
       {kw("justifyLeft"), 0 << 3, WP_PF_JUSTIFY, 3}, {kw("justifyRight"), 1 << 3, WP_PF_JUSTIFY, 3},
       {kw("justifyCenter"), 2 << 3, WP_PF_JUSTIFY, 3}, {kw("justifyFull"), 3 << 3, WP_PF_JUSTIFY, 3},
       {kw("indentToLevel"), WP_PF_INDENTTOLEVEL, WP_PF_INDENTTOLEVEL, 5},
       {kw("no-indentToLevel"), 0, WP_PF_INDENTTOLEVEL, 5},
       {kw("spellcheck"), 0, WP_PF_NOSPELL, 6}, {kw("no-spellcheck"), WP_PF_NOSPELL, WP_PF_NOSPELL, 6},
       {0, 0, 0, 0}, {0, 0, 0, 0}},
      {kw("firstIndent"), kw("leftIndent"), kw("rightIndent"), kw("preParaSpacing"), kw("postParaSpacing")},
      kw("lineSpacing"), kw("level"), kw("hyphZone"), kw("hyphMinFrag"), kw("lineSpacing2"),
      kw("lineSpacingCountHeight"), kw("lineSpacingMode"), kw("lineSpacingMode2"), kw("lineSpacingSep"),
      {kw("leftBorder"), kw("rightBorder"), kw("topBorder"), kw("bottomBorder"), kw("horizontalBorder"),
       kw("verticalBorder")},
      kw("shading"), kw("horizontalMargin"), kw("verticalMargin"), kw("dropShadow"),
      {{kw("jumpOver"), 3u, 1u}, {kw("background"), 3u, 2u},
       {kw("xposTypeCenter"), 7u << 2, 1u << 2}, {kw("xposTypeRight"), 7u << 2, 2u << 2},
       {kw("xposTypeOutside"), 7u << 2, 3u << 2}, {kw("xposTypeInside"), 7u << 2, 4u << 2},
       {kw("xposMarginRelative"), 3u << 5, 1u << 5}, {kw("xposColumnRelative"), 3u << 5, 2u << 5},
       {kw("yposTypeCenter"), 3u << 7, 1u << 7}, {kw("yposTypeBottom"), 3u << 7, 2u << 7},
       {kw("yposMarginRelative"), 3u << 9, 1u << 9}, {kw("yposParaRelative"), 3u << 9, 2u << 9},
       {0, 0, 0}},
      kw("noFrame"), kw("xpos"), kw("ypos"), kw("width"),
      {kw("height"), kw("minHeight"), kw("maxHeight")},
      kw("frameMargin"),
      {kw("leftFrameMargin"), kw("rightFrameMargin"), kw("topFrameMargin"), kw("bottomFrameMargin")}};
  return k;
}

template <size_t N>
int indexOf(const int (&codes)[N], int c) {
  for (size_t i = 0; i < N; ++i)
    if (codes[i] == c) return int(i);
  return -1;
}

// Without a bound WpReadInfo the input counts as being of the current version.
int fileVersion() { return WPREAD.info ? WPREAD.info->fileVersion : A_CURRENT_VERSION; }

}  // namespace

// The caller has already taken the token c. When c is no border item, nothing more is read and
// false is returned, so the caller can still try c elsewhere or push it back.
bool wpReadBorderItem(int c, uint32_t* mask, WpBorderAttrs* b, WPX* wp) {
  const ParaKeys& k = paraKeys();
  if (int line = indexOf(k.lines, c); line >= 0) {
    colon(wp);
    b->lines[line].width = clamp16(getMeasure(wp));
    colon(wp);
    // Only the lowest bit of the number is kept: 3 is stored as 1.
    b->lines[line].lineFlags = uint16_t(getNumTok(wp) & 1);
    colon(wp);
    b->lines[line].color = WpReadColor(wp);
    *mask |= 1u << line;
  } else if (c == k.shading) {
    colon(wp);
    b->shadingStyle = getNumTok(wp);
    colon(wp);
    b->fgColor = WpReadColor(wp);
    colon(wp);
    b->bgColor = WpReadColor(wp);
    // The fill name is an optional fourth part. peekTok leaves the token pushed back, and clearing
    // that mark consumes the colon; without it, getStrTok would be given the colon instead of the
    // name.
    if (!strcmp(peekTok(wp), ":")) {
      WPREAD.pushedBack = false;
      b->fillName = WpTagName(wp, getStrTok(wp));
    }
    *mask |= WP_BM_SHADING;
  } else if (c == k.hMargin) {
    colon(wp);
    b->horizontalMargin = clamp16(getMeasure(wp));
    *mask |= WP_BM_HMARGIN;
  } else if (c == k.vMargin) {
    colon(wp);
    b->verticalMargin = clamp16(getMeasure(wp));
    *mask |= WP_BM_VMARGIN;
  } else if (c == k.dropShadow) {
    colon(wp);
    b->dropShadow = getNumTok(wp);
    *mask |= WP_BM_DROPSHADOW;
  } else {
    return false;
  }
  return true;
}

// Takes paragraph, border and frame items in any order until a foreign token comes, then settles
// the line-spacing group. The settling runs on every call, even one that took no item, so p must
// hold a valid starting state, and its spacing fields or mask can change although the result is
// false.
bool wpReadParaAttrs(uint32_t* pm, WpParaAttrs* p, uint32_t* bm, WpBorderAttrs* b, uint16_t* frameType,
                     WpFrameAttrs* f, WPX* wp) {
  const ParaKeys& k = paraKeys();
  const int version = fileVersion();
  bool any = false;
  // The spacing items depend on each other, so these record which have come: valueAsLength, that
  // the count height is a length from "lineSpacing2"; countHeightSeen, that it was given outright;
  // mode2Seen, that "lineSpacingMode2" has fixed the mode.
  bool valueAsLength = false, countHeightSeen = false, mode2Seen = false;
  static const FlagIndex flags(k.flags);
  static NotMine notMine;
  for (;;) {
    int c = getTok(wp);
    if (c == WP_TOK_UNKNOWN) { wpHandleUnknownToken(wp, nullptr); continue; }
    // Stopping at codes up to 2 also keeps code 0 from matching the filler rows in flags and
    // frameBits.
    if (c <= 2 || notMine.has(c)) { unGetTok(); break; }
    if (const FlagItem* fl = flags.find(c)) {
      p->paraFlags = uint16_t((p->paraFlags & ~fl->field) | fl->value);
      *pm |= 1u << fl->maskBit;
    } else if (int i = indexOf(k.lengths, c); i >= 0) {
      colon(wp);
      int32_t* fields[] = {&p->firstIndent, &p->leftIndent, &p->rightIndent, &p->preParaSpacing,
                           &p->postParaSpacing};
      *fields[i] = getMeasure(wp);
      static constexpr uint32_t bits[] = {WP_PM_FIRSTINDENT, WP_PM_LEFTINDENT, WP_PM_RIGHTINDENT,
                                          WP_PM_PRESPACING, WP_PM_POSTSPACING};
      *pm |= bits[i];
    } else if (c == k.lineSpacing) {
      colon(wp);
      p->lineSpacing = getMeasure(wp);
      *pm |= WP_PM_LINESPACING;
      if (version <= 441) {
        // Older files had one spacing: it is the separation of the counted mode.
        *pm |= WP_PM_LINEGROUP;
        p->lineSpacingMode2 = 6;
        p->lineSpacingCountHeight = 1000;
        p->lineSpacingSep = p->lineSpacing;
      }
    } else if (c == k.level) {
      colon(wp);
      int level = getNumTok(wp);
      // Levels run from 0 to 9; 12 is read as 9 and -1 as 0.
      p->level = int16_t(level < 0 ? 0 : level > 9 ? 9 : level);
      *pm |= WP_PM_LEVEL;
    } else if (c == k.hyphZone) {
      colon(wp);
      p->hyphZone = getMeasure(wp);
      *pm |= WP_PM_HYPHZONE;
    } else if (c == k.hyphMinFrag) {
      colon(wp);
      p->hyphMinFrag = getNumTok(wp);
      *pm |= WP_PM_HYPHMINFRAG;
    } else if (c == k.lineSpacing2) {
      colon(wp);
      p->lineSpacingCountHeight = getMeasure(wp);
      if (!countHeightSeen) {
        *pm |= WP_PM_LINEGROUP;
        valueAsLength = true;
      }
    } else if (c == k.countHeight) {
      colon(wp);
      p->lineSpacingCountHeight = getNumTok(wp);
      *pm |= WP_PM_LINEGROUP;
      countHeightSeen = true;
      // A count height given outright replaces the length from an earlier "lineSpacing2", so it
      // must not be scaled at the end.
      valueAsLength = false;
    } else if (c == k.mode) {
      colon(wp);
      int n = getNumTok(wp);
      *pm |= WP_PM_LINEGROUP;
      // "lineSpacingMode2" takes precedence: a "lineSpacingMode" after it still marks the group
      // but leaves the mode alone.
      if (!mode2Seen) {
        // The same number means different modes by version. A 1 gives mode 5 up to version 441 and
        // mode 4 after it; numbers outside each list give 7.
        if (version <= 441) p->lineSpacingMode2 = uint8_t(n == 0 ? 6 : n == 1 ? 5 : n == 2 ? 4 : 7);
        else p->lineSpacingMode2 = uint8_t(n == 1 ? 4 : n == 2 ? 5 : n == 3 ? 6 : 7);
      }
    } else if (c == k.mode2) {
      colon(wp);
      int n = getNumTok(wp);
      *pm |= WP_PM_LINEGROUP;
      // Modes 4 to 6 are stored as read and anything else becomes 7, so the narrowing to 8 bits
      // cannot turn a stray number into a valid mode.
      p->lineSpacingMode2 = uint8_t(n >= 4 && n <= 6 ? n : 7);
      mode2Seen = true;
    } else if (c == k.sep) {
      colon(wp);
      p->lineSpacingSep = getNumTok(wp);
      *pm |= WP_PM_LINEGROUP;
    } else if (wpReadBorderItem(c, bm, b, wp)) {
      // The frame type stays as read: a drop shadow says nothing of the frame.
    } else if (c == k.noFrame) {
      *frameType = 1;
    } else if (auto* fb = std::find_if(std::begin(k.frameBits), std::end(k.frameBits),
                                       [c](const auto& x) { return x.code == c; });
               fb != std::end(k.frameBits)) {
      // As with the flags, the field is emptied before the new value goes in: "xposTypeRight"
      // after "xposTypeCenter" leaves 2 in bits 2 to 4, not 3, which would be "xposTypeOutside".
      f->frameBits = (f->frameBits & ~fb->field) | fb->value;
    } else if (c == k.xpos || c == k.ypos) {
      colon(wp);
      (c == k.xpos ? f->xpos : f->ypos) = getMeasure(wp);
      *frameType = 2;
    } else if (c == k.width) {
      colon(wp);
      f->width = getMeasure(wp);
      // Bit 11 records that a width was given. Unlike a position, neither width nor height touches
      // the frame type.
      f->frameBits |= 1u << 11;
    } else if (int h = indexOf(k.heights, c); h >= 0) {
      colon(wp);
      f->height = getMeasure(wp);
      f->frameBits = (f->frameBits & ~(3u << 12)) | (uint32_t(h + 1) << 12);
    } else if (c == k.frameMargin) {
      colon(wp);
      // This sets all four sides, so a margin for one side has effect only when it comes after
      // this item.
      f->leftFrameMargin = f->rightFrameMargin = f->topFrameMargin = f->bottomFrameMargin = getMeasure(wp);
    } else if (int m = indexOf(k.margins, c); m >= 0) {
      colon(wp);
      int32_t* fields[] = {&f->leftFrameMargin, &f->rightFrameMargin, &f->topFrameMargin, &f->bottomFrameMargin};
      *fields[m] = getMeasure(wp);
    } else {
      notMine.add(c);
      unGetTok();
      break;
    }
    any = true;
  }
  // The line-spacing group settles once the run of paragraph items ends.
  uint8_t& mode = p->lineSpacingMode2;
  // A length of 100 becomes a count height of 1000. The product is formed in 64 bits, because
  // 300000000 times 10 would overflow 32 bits before it could be held to the limit.
  if (valueAsLength && mode == 6) {
    // (A tenth-point length as a count height, held to what the field holds.)
    p->lineSpacingCountHeight =
        int32_t(std::clamp<int64_t>(int64_t(p->lineSpacingCountHeight) * 10, INT32_MIN, INT32_MAX));
  } else if (!valueAsLength) {
    if (mode == 7) p->lineSpacingCountHeight = 1000;
    // An old file's "lineSpacingMode" 2 was read as mode 4 above; here it ends as mode 6 with a
    // count height of 1000, unless the height came as a length.
    if (version <= 441 && mode == 4) {
      mode = 6;
      p->lineSpacingCountHeight = 1000;
    }
  }
  // In old files mode 6 has the fixed count height 1000, which also replaces a value scaled just
  // above. This test must follow the one that turns mode 4 into 6.
  if (version <= 441 && mode == 6) {
    *pm |= WP_PM_LINEGROUP;
    p->lineSpacingCountHeight = 1000;
  }
  if (mode < 4 || mode > 7) p->lineSpacingCountHeight = 1000;
  return any;
}

// Adding a stop may put another record in place of the old one, hence the pointer to a pointer:
// after the call the caller must go on with *rec and not with a copy taken before.
template <class R>
bool wpReadTabs(R** rec, WPX* wp) {
  static const int left = kw("leftTab"), right = kw("rightTab"), center = kw("centerTab"),
                   decimal = kw("decimalTab"), local = kw("localTabs"), noTab = kw("noTab");
  bool any = false;
  for (;;) {
    int c = getTok(wp);
    if (c == WP_TOK_UNKNOWN) { wpHandleUnknownToken(wp, nullptr); continue; }
    if (c <= 2) { unGetTok(); return any; }
    if (c == left || c == right || c == center || c == decimal) {
      colon(wp);
      int position = getMeasure(wp);
      char decimalChar = 0;
      if (c == decimal) {
        colon(wp);
        decimalChar = getStrTok(wp)[0];
      }
      // The leader is optional. At most 7 bytes are copied into 8 zeroed ones, so a longer leader
      // is cut and the text still ends in a zero.
      char leader[8] = {};
      if (!strcmp(peekTok(wp), ":")) {
        WPREAD.pushedBack = false;
        strncpy(leader, getStrTok(wp), 7);
      }
      R* r = *rec;
      // The stop count is a 16-bit field: stops beyond it are read and dropped.
      if (r->numTabs < 32767) {
        // A negative count is taken as no stops, so the first stop gives n = 1. With 2 stops
        // present, n is 3 and the new stop goes into slot 2.
        int n = r->numTabs < 0 ? 1 : r->numTabs + 1;
        // Each record type has its own function for making room. The else branch takes anything
        // that is not a WpParaRec for a style record, so a third type would need a branch here.
        if constexpr (std::is_same_v<R, WpParaRec>) r = edNormalizePooledParaAttrsSize(wp, r, n);
        else r = edNormalizePooledStyleAttrsSize(wp, r, n);
        r->localTabs = -1;
        WpTabStop& t = WpRecTabs(r)[n - 1];
        t.tabKind = uint8_t(c == left ? 0 : c == right ? 1 : c == center ? 2 : 3);
        t.position = position;
        t.decimalChar = uint8_t(decimalChar);
        memcpy(t.leader, leader, sizeof t.leader);
        *rec = r;
      }
    } else if (c == local) {
      (*rec)->localTabs = -1;
    } else if (c == noTab) {
      colon(wp);
      // The number is read to get past it and then dropped; the item still counts as taken.
      getNumTok(wp);
    } else {
      unGetTok();
      return any;
    }
    any = true;
  }
}
// The template's body is in this source file, so other sources can link only to the two versions
// instantiated here.
template bool wpReadTabs<WpParaRec>(WpParaRec**, WPX*);
template bool wpReadTabs<WpStyleRec>(WpStyleRec**, WPX*);

// Pass keywordRead as true when "Changes" has already been taken. Otherwise the item is optional,
// and any other token is pushed back with the bead unchanged.
void wpReadChangedFlags(WPX* wp, EdBead* bead, bool keywordRead) {
  static const int changes = kw("Changes"), added = kw("Added"), deleted = kw("Deleted"),
                   changed = kw("Changed");
  if (!keywordRead) {
    if (getTok(wp) != changes) { unGetTok(); return; }
  }
  colon(wp);
  int c = getTok(wp);
  // Zero stands for no match; the bead then keeps the change bits it had and the token goes to the
  // handler.
  int mark = c == added ? 1 : c == deleted ? 2 : c == changed ? 3 : 0;
  if (mark) {
    bead->flags = uint16_t((bead->flags & ~ED_CHANGE_MASK) | (mark << ED_CHANGE_SHIFT));
  } else if (c == WP_TOK_UNKNOWN) {
    wpHandleUnknownToken(wp, nullptr);
  } else {
    wpHandleUnknownToken(wp, XLT("Unexpected token"));
  }
}
