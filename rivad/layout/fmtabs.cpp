// The horizontal finish of a line: tab gobs and their widths, right, centre and
// decimal tabs once the text after them is known, alignment and full
// justification, and the widths of the format-character gobs.
#include "fmtabs.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#include "dsfonts.h"
#include "fmline.h"
#include "fmutils.h"
#include "kvtaskmem.h"
#include "ofruntime.h"
#include "wpbead.h"
#include "wpborder.h"

namespace {

constexpr int kDefaultTabStep = 500;

// Borders and shading stay where they are, and frame anchors too when a line is
// aligned: one bit a kind, as every gob of a justified line is asked.
constexpr uint64_t kBorderKinds = (uint64_t(1) << (FM_SHADING + 1)) - (uint64_t(1) << FM_LEFT_BRDR);
constexpr uint64_t kAlignedStaying = kBorderKinds | (uint64_t(1) << FM_FRAME_ANCH);

bool movable(const FmGob& g, bool forAlignment) {
  const uint64_t staying = forAlignment ? kAlignedStaying : kBorderKinds;
  return g.kind >= 64 || ((staying >> g.kind) & 1) == 0;
}

int textLength(const FmGob& g) { return g.text ? int(std::strlen(g.text)) : 0; }

int trailingSpaces(const FmGob& g) {
  int n = textLength(g), k = 0;
  while (k < n && g.text[n - 1 - k] == ' ') ++k;
  return k;
}

// Splits gob i of the line after `keep` characters of its text: the new gob after
// it takes the rest, its width and the boundary offset. Returns the new gob's index.
int splitGob(WPX* wp, FmLine* line, int i, int keep) {
  FmInsertGobs(wp, line, i + 1, 1);
  FmGob& a = line->gobs[i];
  FmGob& b = line->gobs[i + 1];
  b = a;
  b.line = line;
  b.text = FmGobTextDup(wp, a.text + keep);
  b.textBorrowed = 0;
  b.piecesAfter = 0;
  b.tabStop = nullptr;
  b.misspells = nullptr;
  b.numMisspells = 0;
  b.dsPtr = nullptr;
  b.dsWord = 0;
  a.text[keep] = 0;
  b.width = FmWidthOfString(wp, b.text, textLength(b), b.attrDex);
  a.width -= b.width;
  b.x = a.x + a.width;
  a.end.offset = b.start.offset = a.start.offset + keep;
  return i + 1;
}

int postTabJustification() {
  const char* v = UPbyName("wpPostTabJustification");
  return v ? std::atoi(v) : 0;
}

}  // namespace

int gWpPostTabJustification = -1;

void FmFormatTabGob(WPX* wp, FmGob* gob, int bead, int offset, int available, int paraBead) {
  gob->height = FmFontHeight(wp, nullptr, gob->attrDex, &gob->ascent);
  gob->revision = int32_t(wp->beads[bead]->beadNum);
  gob->start = {bead, offset};
  gob->end = {bead, offset + 1};
  WpTabStop stops[WP_MAX_TABS];
  int n = 0, space = 0;
  if (wp->emulate21) {
    n = WpResolveParaTabs(wp, stops, paraBead);
    space = FmWidthOfString(wp, " ", 1, gob->attrDex);
  } else {
    n = WpResolveAllParaTabs(wp, stops, paraBead);
  }
  const int pos = gob->x - (gob->line ? gob->line->x : 0);
  const WpTabStop* stop = nullptr;
  for (int i = 0; i < n; ++i)
    if (!(stops[i].tabKind & WP_TAB_DELETED) && stops[i].position > pos + space) {
      stop = &stops[i];
      break;
    }
  int width;
  if (!stop) {
    gob->kind = FM_LEFT_TAB;
    width = ((pos + kDefaultTabStep) / kDefaultTabStep) * kDefaultTabStep - pos;
    if (wp->emulate21 && gob->line && gob->line->urect) width = gob->line->urect->width - pos;
  } else {
    width = stop->position - pos;
    gob->tabStop = static_cast<WpTabStop*>(FmAlloc(wp, sizeof(WpTabStop)));
    *gob->tabStop = *stop;
    switch (stop->tabKind & WP_TAB_KIND) {
      case 1: gob->kind = FM_RIGHT_TAB; break;
      case 2: gob->kind = FM_CENTER_TAB; break;
      case 3: gob->kind = FM_DECIMAL_TAB; break;
      default: gob->kind = FM_LEFT_TAB; break;
    }
  }
  gob->width = std::clamp(width, 0, std::max(available, 0));
}

void FmAdjustTabSpace(WPX* wp, FmLine* line, FmGob* current, int tabIndex, int textWidth, int available) {
  FmGob* tab = &line->gobs[tabIndex];
  const int last = current ? int(current - line->gobs) : line->numGobs;
  int w = tab->width;
  switch (tab->kind) {
    case FM_CENTER_TAB: w -= textWidth / 2; break;
    case FM_DECIMAL_TAB: {
      const char dec = tab->tabStop ? char(tab->tabStop->decimalChar) : '.';
      for (int i = tabIndex + 1; i < last; ++i) {
        const FmGob& g = line->gobs[i];
        if (g.kind != FM_TEXT) {
          if (!FmGobIsBorderKind(g.kind)) w -= g.width;
          continue;
        }
        const char* at = g.text && dec ? std::strchr(g.text, dec) : nullptr;
        if (at) {
          // The decimal character stands at the stop.
          w -= FmWidthOfString(wp, g.text, int(at - g.text), g.attrDex);
          break;
        }
        w -= g.width;
      }
      break;
    }
    default: w -= textWidth; break;
  }
  w = std::min(available, std::max(w, 0));
  tab->width = w;
  for (int i = tabIndex + 1; i < last; ++i)
    if (!FmGobIsBorderKind(line->gobs[i].kind)) line->gobs[i].x += w;
  if (current && current > line->gobs) current->x = (current - 1)->x + (current - 1)->width;
}

int FmWidthOfTrailingSpaces(WPX* wp, FmLine* line, int alignment, int* count, FmGob** lastGob) {
  *count = 0;
  *lastGob = nullptr;
  const bool full = alignment == 3;
  int width = 0;
  for (int i = line->numGobs - 1; i >= 0; --i) {
    FmGob& g = line->gobs[i];
    if (FmGobIsBorderKind(g.kind) || g.kind == FM_FRAME_ANCH) continue;
    if (FmGobIsFormatChar(g.kind) && !full) continue;
    if (g.kind != FM_TEXT) break;
    const int n = textLength(g);
    if (n == 0) continue;
    const int k = trailingSpaces(g);
    if (k == 0) break;
    if (k == n && i == 0) {
      *count = 0;
      *lastGob = nullptr;
      return 0;
    }
    ++*count;
    *lastGob = &g;
    if (full) g.gobFlags &= uint8_t(~FM_GOB_STRETCHABLE);
    width += FmWidthOfString(wp, g.text + n - k, k, g.attrDex);
    if (k < n) break;
  }
  return width;
}

void FmSplitTrailingSpacesFromGob(WPX* wp, FmGob* gob) {
  if (!gob || gob->kind != FM_TEXT || !gob->line) return;
  const int n = textLength(*gob), k = trailingSpaces(*gob);
  if (k == 0 || k == n) return;
  splitGob(wp, gob->line, int(gob - gob->line->gobs), n - k);
}

namespace {

// The runs of spaces in a text gob's text, and how many of them end before the
// text does: each of those starts a piece of its own.
struct SpaceRuns {
  int runs = 0, cuts = 0;
};

// Numbers written in place in one block kept for the next lines, never cleared:
// where the pieces of a line's text gobs start.
struct Scratch {
  std::unique_ptr<int32_t[]> block;
  size_t count = 0, capacity = 0;
  // Room for n more after the count.
  int32_t* room(size_t n) {
    if (count + n > capacity) {
      capacity = std::max(2 * capacity, count + n + 256);
      std::unique_ptr<int32_t[]> grown(new int32_t[capacity]);
      if (count) std::memcpy(grown.get(), block.get(), count * sizeof(int32_t));
      block = std::move(grown);
    }
    return block.get() + count;
  }
};

// Each piece after the first starts at a character that is not a space after one
// that is: where they start is put on `starts`, which then holds `cuts` more.
// Every run of spaces is followed by such a start but for a run at the text's end,
// which ends no piece, so the runs are the cuts and that one.
[[gnu::always_inline]] inline SpaceRuns spaceRunsOf(const char* t, int n, Scratch& starts) {
  // A piece starts at most at every other character.
  int32_t* const begin = starts.room(size_t(n) / 2 + 1);
  int32_t* out = begin;
  bool after = false;  // the character before is a space
  int i = 0;
  for (; i < n; ++i) {
    const bool space = t[i] == ' ';
    if (!space && after) *out++ = i;
    after = space;
  }
  SpaceRuns r;
  r.cuts = int(out - begin);
  r.runs = r.cuts + (n > 0 && t[n - 1] == ' ' ? 1 : 0);
  starts.count += size_t(r.cuts);
  return r;
}

bool splittable(const FmGob& g) { return g.kind == FM_TEXT && g.text; }

// memmove for the few characters of a word, taken without a call: every byte is
// read before any is written, so the two may overlap. A longer run moves from the
// back eight bytes at a time, which a destination past its source allows.
[[gnu::always_inline]] inline void moveShort(char* to, const char* from, size_t n) {
  if (n >= 8 && n <= 16) {
    uint64_t head, tail;
    std::memcpy(&head, from, 8);
    std::memcpy(&tail, from + n - 8, 8);
    std::memcpy(to, &head, 8);
    std::memcpy(to + n - 8, &tail, 8);
  } else if (n >= 4 && n < 8) {
    uint32_t head, tail;
    std::memcpy(&head, from, 4);
    std::memcpy(&tail, from + n - 4, 4);
    std::memcpy(to, &head, 4);
    std::memcpy(to + n - 4, &tail, 4);
  } else if (n >= 1 && n < 4) {
    const char first = from[0], middle = from[n / 2], last = from[n - 1];
    to[0] = first;
    to[n / 2] = middle;
    to[n - 1] = last;
  } else if (n > 16) {
    uint64_t head, word;
    std::memcpy(&head, from, 8);
    for (size_t k = n - 8; k > 0; k = k > 8 ? k - 8 : 0) {
      std::memcpy(&word, from + k, 8);
      std::memcpy(to + k, &word, 8);
    }
    std::memcpy(to, &head, 8);
  }
}

// Full justification's spread of a line's room, written into the pieces as they
// are cut, from the back: each stretchable gob widens by `each` (the first of the
// line by what does not divide evenly too), and a gob moves by what those before
// it widen, which is all the widening less what it and those after it took.
struct Stretch {
  int each = 0, rest = 0;
  int stretchable = 0;  // the gobs to widen
  int all = 0;          // what they widen together
  int seen = 0, widened = 0;
  // Widens a stretchable gob; its move then follows from what is widened.
  void widen(FmGob& g) {
    const int add = ++seen == stretchable ? each + rest : each;
    g.width += add;
    widened += add;
  }
  int move() const { return all - widened; }
};

// Writes the pieces of the text gob `first` into the `cuts` slots after it: piece
// j starts at starts[j - 1] and runs to the next one's start, and a piece is
// stretchable when a run of spaces ends it, but for a last piece holding the
// line's trailing spaces. The pieces' texts go into the first's own block, grown
// once, each after the one before and its end mark; a first gob whose text is not
// its own gives each piece a block of its own. With a stretch the pieces are
// widened and moved as they are written, and left unmarked.
void writePieces(WPX* wp, FmLine* line, FmGob* first, int n, int cuts, const int32_t* starts,
                 bool trailingLast = false, Stretch* stretch = nullptr) {
  const bool shared = !first->textBorrowed;
  // A block with room to spare keeps its place; while the heap check guards blocks
  // the room past the size asked for is the guard's.
  const int lo = starts[0], m = n - lo;
  const size_t need = size_t(n) + 1 + size_t(m) + size_t(cuts);
  if (shared && (KvTaskMemGuards() || FmGobTextRoom(first->text) < need))
    first->text = FmGrowGobText(wp, first->text, need);
  char* t = first->text;
  const bool endsInSpace = t[n - 1] == ' ';
  // In the shared block the pieces' texts follow the text and its end mark, each
  // after the one before and its own: piece j starts j - 1 places past where it
  // started in the text, counted from the text's end mark. As no piece lies where
  // a text is read from, a piece written from the back moves the sixteen bytes
  // that end with it in one step, whatever its length, once the pieces before it
  // take that much room; what it writes over of theirs is written after it.
  static constexpr int32_t kNoUnits[256] = {};
  const FmCharUnits units = FmCharUnitsOf(wp, first->attrDex);
  const int32_t* table = units.table ? units.table : kNoUnits;
  // The running sums of the units of the characters from the second piece on, taken
  // before any piece moves, in one pass: a piece's units are the difference of the
  // sums at its ends, with no step that depends on its length.
  static thread_local Scratch sums;
  int32_t* const below = sums.room(size_t(m) + 1) - lo;  // below[k]: the units of [lo, k)
  {
    const auto* c = reinterpret_cast<const unsigned char*>(t + lo);
    int32_t* out = below + lo + 1;
    int32_t run = 0;
    out[-1] = 0;
    int k = 0;
    for (; k + 4 <= m; k += 4) {
      out[k] = run += table[c[k]];
      out[k + 1] = run += table[c[k + 1]];
      out[k + 2] = run += table[c[k + 2]];
      out[k + 3] = run += table[c[k + 3]];
    }
    for (; k < m; ++k) out[k] = run += table[c[k]];
  }
  // What every piece takes from the first, with none of the first's own blocks.
  FmGob kept = *first;
  kept.line = line;
  kept.tabStop = nullptr;
  kept.misspells = nullptr;
  kept.numMisspells = 0;
  kept.dsPtr = nullptr;
  kept.dsWord = 0;
  kept.textBorrowed = shared ? 1 : 0;
  kept.piecesAfter = 0;
  // Every piece but the last ends in a run of spaces.
  kept.gobFlags = stretch ? uint8_t(first->gobFlags & ~FM_GOB_STRETCHABLE)
                          : uint8_t(first->gobFlags | FM_GOB_STRETCHABLE);
  // What a stretchable piece widens by: none of them is the line's first
  // stretchable gob, which is this text's first piece at the latest. Without a
  // stretch nothing widens or moves.
  const bool lastStretches = endsInSpace && !trailingLast;
  const int each = stretch ? stretch->each : 0, lastAdd = lastStretches ? each : 0;
  int move = stretch ? stretch->move() : 0;
  // Each piece stands where the pieces after it, taken from the first's right
  // edge, leave it.
  const int right = first->x + first->width, offset = first->start.offset;
  int to = n, taken = 0;
  // The pieces of a text in its first's block are cut without a call; texts of
  // their own each take a block.
  auto cut = [&](auto inBlock) {
    for (int j = cuts; j >= 1; --j) {
      const int from = starts[j - 1];
      FmGob& piece = first[j];
      const int32_t sum = below[to] - below[from];
      piece = kept;
      if constexpr (decltype(inBlock)::value) {
        const int len = to - from;
        piece.text = t + (n - lo) + from + j;
        if (len <= 16 && to >= 16 && from - lo + j - 1 + len >= 16)
          std::memcpy(piece.text + len - 16, t + to - 16, 16);
        else
          moveShort(piece.text, t + from, size_t(len));
      } else {
        piece.text = FmAllocGobText(wp, size_t(to - from + 1));
        std::memcpy(piece.text, t + from, size_t(to - from));
      }
      piece.text[to - from] = 0;
      // Without a table every unit is none: the sum is 0 and so is the width.
      const int width = units.in300 ? FmMilsOf300(sum) : sum, add = j < cuts ? each : lastAdd;
      piece.start.offset = offset + from;
      piece.end.offset = offset + to;
      taken += width;
      move -= add;
      piece.width = width + add;
      piece.x = right - taken + move;
      to = from;
    }
  };
  if (shared) {
    cut(std::true_type{});
    first->piecesAfter = uint8_t(std::min(cuts, 255));
  } else {
    cut(std::false_type{});
  }
  if (!endsInSpace) first[cuts].gobFlags &= uint8_t(~FM_GOB_STRETCHABLE);
  if (stretch) {
    stretch->seen += cuts - 1 + (lastStretches ? 1 : 0);
    stretch->widened = stretch->all - move;
  }
  first->text[to] = 0;
  first->width -= taken;
  first->end.offset = offset + to;
}

// Fully justifies the gobs from `from` on: splits every text gob at its runs of
// spaces, as FmSplitGobAtSpace does one, growing the line's array once for all the
// pieces, and spreads the slack and the width of the line's trailing spaces over
// the pieces a run of spaces ends, the first taking what does not divide evenly.
// The trailing spaces are found before the split, as the last piece of a gob ends
// as the gob does, so the pieces are widened and moved as they are written.
void justifyAtSpaces(WPX* wp, FmLine* line, int from, int slack) {
  // Each gob's text length, runs and where its pieces start, kept from the count
  // for the split; the storage stays for the next lines.
  struct Runs {
    int length;
    SpaceRuns runs;
    size_t firstStart;
    bool trailing;  // its last piece holds trailing spaces of the line
  };
  static thread_local std::vector<Runs> kept;
  static thread_local Scratch starts;
  kept.clear();
  starts.count = 0;
  int runs = 0, total = 0;
  Stretch st;
  for (int i = from; i < line->numGobs; ++i) {
    const FmGob& g = line->gobs[i];
    Runs r{0, {}, starts.count, false};
    if (splittable(g)) {
      r.length = textLength(g);
      r.runs = spaceRunsOf(g.text, r.length, starts);
    }
    kept.push_back(r);
    runs += r.runs.runs;
    total += r.runs.cuts;
    // A split gob's runs each end a stretchable piece; another keeps its mark.
    if (movable(g, true))
      st.stretchable += r.runs.runs > 0 ? r.runs.runs : (g.gobFlags & FM_GOB_STRETCHABLE) ? 1 : 0;
  }
  if (runs == 0) return;
  // The line's trailing spaces, as FmWidthOfTrailingSpaces finds them on the
  // split line: the last piece of each gob they end is passed by.
  int count = 0, spaces = 0;
  for (int i = line->numGobs - 1; i >= from; --i) {
    const FmGob& g = line->gobs[i];
    if (FmGobIsBorderKind(g.kind) || g.kind == FM_FRAME_ANCH) continue;
    if (g.kind != FM_TEXT) break;
    Runs& r = kept[size_t(i - from)];
    const int n = r.length;
    if (n == 0) continue;
    int k = 0;
    while (k < n && g.text[n - 1 - k] == ' ') ++k;
    if (k == 0) break;
    if (k == n && i == 0) {
      count = spaces = 0;
      break;
    }
    r.trailing = true;
    --st.stretchable;
    ++count;
    spaces += FmWidthOfString(wp, g.text + n - k, k, g.attrDex);
    if (k < n) break;
  }
  const int shift = slack + spaces, shared = runs - count;
  Stretch* stretch = shared >= 1 ? &st : nullptr;
  if (stretch) {
    st.each = shift / shared;
    st.rest = shift - shared * st.each;
    st.all = st.stretchable > 0 ? st.stretchable * st.each + st.rest : 0;
  }
  const int old = line->numGobs;
  // The gobs from `from` on move, and each counts the pieces cut from it now.
  FmEndPiecesAt(line, from);
  // Every new slot is written below, by a moved gob or a piece.
  if (total > 0) FmAppendGobsUncleared(wp, line, total);
  // From the back, each gob moves up by the pieces of the gobs before it; a
  // destination is never below its source, so nothing unmoved is overwritten.
  int dst = old + total;
  for (int i = old - 1; i >= from; --i) {
    const Runs& r = kept[size_t(i - from)];
    dst -= r.runs.cuts + 1;
    if (dst != i) line->gobs[dst] = line->gobs[i];
    FmGob* first = &line->gobs[dst];
    first->piecesAfter = 0;
    if (r.runs.cuts > 0)
      writePieces(wp, line, first, r.length, r.runs.cuts, starts.block.get() + r.firstStart, r.trailing, stretch);
    if (r.runs.runs > 0) first->gobFlags |= FM_GOB_STRETCHABLE;
    if (r.trailing) first[r.runs.cuts].gobFlags &= uint8_t(~FM_GOB_STRETCHABLE);
    if (!stretch || !movable(*first, true)) continue;
    if (first->gobFlags & FM_GOB_STRETCHABLE) {
      st.widen(*first);
      first->gobFlags &= uint8_t(~FM_GOB_STRETCHABLE);
    }
    first->x += st.move();
  }
}

}  // namespace

int FmSplitGobAtSpace(WPX* wp, FmLine* line, int index) {
  if (index < 0 || index >= line->numGobs || !splittable(line->gobs[index])) return 0;
  const int n = textLength(line->gobs[index]);
  Scratch starts;
  const SpaceRuns r = spaceRunsOf(line->gobs[index].text, n, starts);
  if (r.runs == 0) return 0;
  if (r.cuts > 0) {
    FmInsertGobs(wp, line, index + 1, r.cuts);
    writePieces(wp, line, &line->gobs[index], n, r.cuts, starts.block.get());
  }
  line->gobs[index].gobFlags |= FM_GOB_STRETCHABLE;
  return r.runs;
}

void FmJustifyGobs(WPX* wp, FmLine* line, const WpParaAttrs* para, int slack) {
  const int align = (para->paraFlags & WP_PF_JUSTIFY) >> 3;
  if (align < 1 || align > 3) return;
  int lastTab = -1;
  bool hasFormat = false;
  for (int i = 0; i < line->numGobs; ++i) {
    if (FmGobIsTab(line->gobs[i].kind)) lastTab = i;
    if (FmGobIsFormatChar(line->gobs[i].kind)) hasFormat = true;
  }
  if (gWpPostTabJustification < 0) gWpPostTabJustification = postTabJustification();
  const bool postTab = gWpPostTabJustification != 0;
  const int from = lastTab + 1;
  int count = 0;
  FmGob* trailing = nullptr;
  if (align == 1 || align == 2) {
    if (postTab && lastTab >= 0 && line->gobs[lastTab].kind != FM_LEFT_TAB) return;
    const int tw = FmWidthOfTrailingSpaces(wp, line, align, &count, &trailing);
    const int shift = align == 1 ? slack + tw : (slack + tw) / 2;
    if (postTab) {
      if (lastTab >= 0) line->gobs[lastTab].width += shift;
      if (trailing) FmSplitTrailingSpacesFromGob(wp, trailing);
      for (int i = from; i < line->numGobs; ++i)
        if (movable(line->gobs[i], true)) line->gobs[i].x += shift;
    } else {
      for (int i = 0; i < line->numGobs; ++i)
        if (movable(line->gobs[i], true)) line->gobs[i].x += shift;
    }
    return;
  }
  if (hasFormat || (lastTab >= 0 && line->gobs[lastTab].kind != FM_LEFT_TAB)) return;
  justifyAtSpaces(wp, line, from, slack);
}

namespace {

// Marks every gob's format-character width settled; the first format character's
// index, -1 for none.
int settleFormatMarks(FmLine* line) {
  int firstFormat = -1;
  for (int i = 0; i < line->numGobs; ++i) {
    line->gobs[i].displayMark = -1;
    if (firstFormat < 0 && FmGobIsFormatChar(line->gobs[i].kind)) firstFormat = i;
  }
  return firstFormat;
}

}  // namespace

bool FmSettleFormatCharMarks(FmLine* line) { return settleFormatMarks(line) >= 0; }

void FmSetFormatCharGobWidths(WPX*, FmLine* line, const WpParaAttrs* para, int available) {
  const int firstFormat = settleFormatMarks(line);
  if (firstFormat < 0) return;
  const int align = (para->paraFlags & WP_PF_JUSTIFY) >> 3;
  int rest = align == 1 ? 0 : align == 2 ? available / 2 : available;
  int x = line->gobs[firstFormat].x;
  for (int i = firstFormat; i < line->numGobs; ++i) {
    FmGob& g = line->gobs[i];
    if (!FmGobIsFormatChar(g.kind)) continue;
    bool another = false;
    for (int k = i + 1; k < line->numGobs; ++k)
      if (FmGobIsFormatChar(line->gobs[k].kind)) another = true;
    g.x = x;
    g.width = another ? kFormatCharWidth : std::max(rest, kFormatCharWidth);
    rest -= g.width;
    x += g.width;
  }
}
