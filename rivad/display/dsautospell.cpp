// Autospell. A gob's range is widened to the whole words at its ends, the spelling
// layer reports each misspelling of the range, and the part inside the gob is kept
// as a pair of character indexes. A word split over two gobs (an attribute change
// inside it) is checked whole from either side, and a neighbour whose marks
// disagree at the boundary is checked again. Marks are the suite's zigzag picture
// painted in red under the text.
#include "dsautospell.h"

#include <gdk/gdk.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "dscache.h"
#include "dscoords.h"
#include "dsfit.h"
#include "dshit.h"
#include "dsmain.h"
#include "edspell.h"
#include "fmutils.h"
#include "kvfont.h"
#include "kvrasterfile.h"
#include "kvutils.h"
#include "ofruntime.h"
#include "wpbead.h"
#include "wpnav.h"
#include "wptext.h"
#include "dspicture.h"
#include "wputils.h"
#include "suitedirs.h"
#include "wpwords.h"

namespace {

// Pictures without an editor are read by the same image reader as the mark.
const bool gRasterReader = (DsReadRasterHook = KvReadRasterFile, true);

bool gRechecking = false;  // a neighbour is being checked again: no further cascade

// The mark's pattern, the picture "misspell.im" of the suite's folder (its dark
// pixels are painted); none when it cannot be read, and the next mark tries again.
GdkBitmap* markPattern(DsDisplay* d) {
  // The bitmap is made once per display and reused from then on.
  if (d->markPattern) return static_cast<GdkBitmap*>(d->markPattern);
  const std::string path = std::string(RuveCorvexDir ? RuveCorvexDir : "") + "/misspell.im";
  KvRaster r;
  if (KvReadRasterFile(path.c_str(), &r) != 0 || r.width < 1 || r.height < 1 || r.width > 256 || r.height > 64)
    return nullptr;
  // Rows are padded to whole bytes with the low bit leftmost: a width of 10 takes 2 bytes, and x =
  // 9 is bit 1 of the second byte.
  const int rowBytes = (r.width + 7) / 8;
  std::vector<char> bits(size_t(rowBytes * r.height), 0);
  for (int y = 0; y < r.height; ++y)
    for (int x = 0; x < r.width; ++x) {
      const uint8_t* p = &r.rgb[(size_t(y) * size_t(r.width) + size_t(x)) * 3];
      // A pixel is dark when its three channels average below 128, that is when they add up to
      // less than 384.
      if (p[0] + p[1] + p[2] < 3 * 128) bits[size_t(y * rowBytes + x / 8)] |= char(1 << (x % 8));
    }
  d->markPattern = gdk_bitmap_create_from_data(d->xWindow, bits.data(), r.width, r.height);
  d->markPatternHeight = r.height;
  return static_cast<GdkBitmap*>(d->markPattern);
}

// The counter is at least 1, so a gob whose spellWord is 0 is stale whatever the counter's value.
int counterOf(WPX* wp) {
  DsDisplay* d = DsState(wp);
  if (d->spellCounter <= 0) d->spellCounter = 1;
  return d->spellCounter;
}

// The text is copied before the session value is freed. A missing value or one that is not a
// string gives an empty string.
std::string sessionText(WPX* wp, const char* name) {
  KelData v = WpGetSessionVar(wp, name);
  std::string s = KvIsString(v) ? KvStrPtrFromDataPtr(v) : "";
  if (v) KvFreeData(v);
  return s;
}

// Counts the visible moves needed to reach "to", which turns document locations into character
// indexes within a gob. It is 0 when "from" is not before "to".
int visibleSteps(WPX* wp, WpLoc from, WpLoc to) {
  int n = 0;
  for (WpLoc p = from; WpLocLessThanLoc(wp, p, to) && EdNextVisibleLoc(wp, &p);) ++n;
  return n;
}

}  // namespace

bool DsAutospellOn(WPX* wp) {
  const DsDisplay* d = DsStateOf(wp);
  return d && (d->autospell || UPnumVal(5281) != 0);
}

// DsAutospellOn is false without a display state, so it has to stay ahead of the tests that read
// d. A gob is current once its spellWord equals the display's counter.
bool DsGobNeedsSpellchecking(WPX* wp, const FmGob* gob) {
  const DsDisplay* d = DsStateOf(wp);
  return gob->kind == FM_TEXT && DsAutospellOn(wp) && d->ownDisplay && !wp->printing && !wp->eqnMode &&
         !wp->macroEditor && !d->htmlMode && !d->helpWindow && gob->spellWord != counterOf(wp);
}

int DsBumpSpellcheckCounter(WPX* wp) {
  const int previous = counterOf(wp);
  // The largest value wraps to 1, not 0, since 0 is the mark of a stale gob.
  DsState(wp)->spellCounter = previous == 2147483647 ? 1 : previous + 1;
  return previous;
}

void DsSpellcheckNeeded(WPX* wp) {
  DsBumpSpellcheckCounter(wp);
  if (DsAutospellOn(wp)) DsRedrawScreen(wp);
}

// The range is cut to the gob and both ends are counted in visible steps. Ends are exclusive in
// the document but last is inclusive: in "the wrold is" the bad word runs from 4 up to 9 and gives
// 4 and 8.
bool DsFindRangeInGob(WPX* wp, const FmGob* gob, WpRange range, int* first, int* last) {
  if (!WpLocLessThanLoc(wp, gob->start, range.end) || !WpLocLessThanLoc(wp, range.start, gob->end) ||
      !WpLocLessThanLoc(wp, range.start, range.end))
    return false;
  const WpLoc from = WpLocLessThanLoc(wp, range.start, gob->start) ? gob->start : range.start;
  const WpLoc to = WpLocLessThanLoc(wp, gob->end, range.end) ? gob->end : range.end;
  *first = visibleSteps(wp, gob->start, from);
  *last = visibleSteps(wp, gob->start, to) - 1;
  // A stretch with no visible character gives a last one below first, and so counts as not
  // meeting.
  return *last >= *first;
}

// Pairs are stored in the order they are added, and DsGobStartIsMisspelled and
// DsGobEndIsMisspelled rely on that order when they look only at the first and the last pair. No
// capacity is kept: with 4 pairs stored, the fifth call allocates room for 8.
void DsAddMisspellingToGob(WPX* wp, FmGob* gob, int first, int last) {
  // Room for four more pairs whenever the count reaches a multiple of four.
  if (gob->numMisspells % 4 == 0) {
    auto* grown = static_cast<int32_t*>(FmAlloc(wp, size_t(gob->numMisspells + 4) * 2 * sizeof(int32_t)));
    if (gob->misspells) std::memcpy(grown, gob->misspells, size_t(gob->numMisspells) * 2 * sizeof(int32_t));
    FmFree(wp, gob->misspells);
    FmGobTakesBlocks(gob);
    gob->misspells = grown;
  }
  gob->misspells[2 * gob->numMisspells] = first;
  gob->misspells[2 * gob->numMisspells + 1] = last;
  ++gob->numMisspells;
}

bool DsGobStartIsMisspelled(WPX*, const FmGob* gob) { return gob->numMisspells > 0 && gob->misspells[0] == 0; }

bool DsGobEndIsMisspelled(WPX*, const FmGob* gob) {
  if (gob->numMisspells == 0 || !gob->text) return false;
  const int n = int(std::strlen(gob->text)), end = gob->misspells[2 * gob->numMisspells - 1];
  // A mark that stops just before a closing hyphen also reaches the end: in "exam-", with 5
  // characters, an end of 3 counts as well as 4.
  return end == n - 1 || (end == n - 2 && n > 0 && gob->text[n - 1] == '-');
}

void DsSpellcheckGob(WPX* wp, FmGob* gob) {
  if (gob->numMisspells > 0 && !DsAutospellOn(wp)) {
    DsCleanEraseMisspell(wp, gob);
    return;
  }
  if (!DsGobNeedsSpellchecking(wp, gob) || gob->start.bead <= 0) return;
  // The pairs of an earlier check go first, as the loop below only appends.
  FmCleanMisspellInfo(wp, gob);
  const int language = WpGetDocLanguage(wp);
  const std::string main = sessionText(wp, "DefaultDict@"), skip = sessionText(wp, "SkipDict@");
  const char* dicts[3] = {};
  int n = 0;
  if (!main.empty()) dicts[n++] = main.c_str();
  if (!skip.empty()) dicts[n++] = skip.c_str();
  // The range, widened to the words at its ends.
  WpRange range{gob->start, gob->end}, word{};
  EdGetRangeOfWord(wp, gob->start, false, true, false, &word);
  bool startsMid = false, endsMid = false;
  if (WpLocLessThanLoc(wp, word.start, gob->start)) range.start = word.start, startsMid = true;
  // The gob's end is exclusive, so p steps back to its last visible character before the word
  // there is looked up. Starting e at the end of the first word covers a gob that lies within a
  // single word.
  WpLoc p = gob->end, e = word.end;
  if (EdPrevVisibleLoc(wp, &p) && WpClassOf(wp, p.bead) == ED_TEXT) {
    WpRange last{};
    EdGetRangeOfWord(wp, p, false, true, false, &last);
    if (WpLocLessThanLoc(wp, e, last.end)) e = last.end;
    // The range grows only when the last word runs past the gob's end. endsMid is also set when
    // the word ends right there, so that the next gob's first mark is still compared.
    if (WpLocLessThanLoc(wp, p, e) && WpLocLessThanLoc(wp, gob->end, e)) range.end = e, endsMid = true;
    else if (WpLocLessThanLoc(wp, p, e)) endsMid = true;
  }
  // Each pass reports one misspelling and where to go on from. The loop ends on an error code, on
  // no more errors or when the place does not advance, and the guard bounds it in any case.
  for (int guard = 0; guard < 10000; ++guard) {
    int errors = 0;
    WpLoc next{};
    WpRange bad{};
    const int code = SpCheckRangeReport(wp, range, dicts, language, 0, &errors, &next, &bad);
    if (code != 0 || errors == 0) break;
    int first, last;
    // A misspelling that lies wholly in the widened part belongs to a neighbour and is dropped
    // here.
    if (DsFindRangeInGob(wp, gob, bad, &first, &last)) DsAddMisspellingToGob(wp, gob, first, last);
    if (next.bead == 0 || !WpLocLessThanLoc(wp, range.start, next)) break;
    range.start = next;
  }
  // The stamp is set even when the speller returned an error, so the gob is not tried again until
  // the counter moves.
  gob->spellWord = counterOf(wp);
  if (gRechecking) return;
  // A neighbour is checked again when its mark at the shared boundary disagrees with this gob's or
  // when it is stale. Its stamp is zeroed to force the check, and its old mark is erased first,
  // while the old pairs still tell where it was painted.
  auto recheck = [&](FmGob* other, bool mine, bool theirs) {
    if (!other || (mine == theirs && !DsGobNeedsSpellchecking(wp, other))) return;
    other->spellWord = 0;
    DsClearMisspellingMark(wp, other);
    const bool saved = gRechecking;
    gRechecking = true;
    DsSpellcheckGob(wp, other);
    gRechecking = saved;
    DsDrawMisspellingMark(wp, other, false);
  };
  if (startsMid)
    if (FmGob* prev = DsPrevTextGob(wp, gob))
      recheck(prev, DsGobStartIsMisspelled(wp, gob), DsGobEndIsMisspelled(wp, prev));
  if (endsMid)
    if (FmGob* next = DsNextTextGob(wp, gob))
      recheck(next, DsGobEndIsMisspelled(wp, gob), DsGobStartIsMisspelled(wp, next));
}

void DsAutospellLine(WPX* wp, FmLine* line) {
  for (int g = 0; g < line->numGobs; ++g)
    if (line->gobs[g].kind == FM_TEXT) DsSpellcheckGob(wp, &line->gobs[g]);
}

void DsAutospellPage(WPX* wp, FmPage* page) {
  // With autospell off only gobs that still carry marks have anything to do.
  if (!DsAutospellOn(wp)) {
    DsEachGobOfPage(page, [&](FmGob& g) {
      if (g.numMisspells > 0) DsCleanEraseMisspell(wp, &g);
      return false;
    });
    return;
  }
  for (int r = 0; r < page->numRects; ++r)
    for (int u = 0; u < page->rects[r].numURects; ++u)
      for (int l = 0; l < page->rects[r].urects[u].numLines; ++l) DsAutospellLine(wp, &page->rects[r].urects[u].lines[l]);
}

// Erasing paints the same pattern over the same stretches in the background colour, so it has to
// run while the gob still has its pairs.
void DsDrawMisspellingMark(WPX* wp, FmGob* gob, bool erase) {
  DsDisplay* d = DsStateOf(wp);
  if (!d || !d->xWindow || !d->ownDisplay || wp->printing || gob->numMisspells == 0 || !gob->text) return;
  GdkBitmap* zigzag = markPattern(d);
  if (!zigzag) return;
  if (!d->markGC) {
    d->markGC = gdk_gc_new(d->xWindow);
    d->markPixel = WpPixelFromCMYK(wp, 0, 255, 255, 0);
  }
  int x, y;
  DsScreenPosOfGob(wp, gob, &x, &y);
  kvSetForeground(Dpy, d->markGC, erase ? d->BGpixel : d->markPixel);
  gdk_gc_set_stipple(d->markGC, zigzag);
  gdk_gc_set_fill(d->markGC, GDK_STIPPLED);
  // The pattern is anchored to the window, not to the gob, so the zigzags of a word split over two
  // gobs meet without a break.
  gdk_gc_set_ts_origin(d->markGC, 0, 0);
  if (d->clipSet) {
    GdkRectangle c{d->clipRect.x, d->clipRect.y, d->clipRect.width, d->clipRect.height};
    gdk_gc_set_clip_rectangle(d->markGC, &c);
  } else {
    gdk_gc_set_clip_rectangle(d->markGC, nullptr);
  }
  const int n = int(std::strlen(gob->text));
  for (int i = 0; i < gob->numMisspells; ++i) {
    const int first = std::clamp<int>(gob->misspells[2 * i], 0, n), last = std::clamp<int>(gob->misspells[2 * i + 1], 0, n - 1);
    if (last < first) continue;
    // The mark starts after the width of the characters before first and is as wide as the
    // characters from first to last inclusive.
    const int x0 = x + DsGobCharsWidth(wp, gob, 0, first), w = DsGobCharsWidth(wp, gob, first, last - first + 1);
    gdk_draw_rectangle(d->xWindow, d->markGC, TRUE, x0, y + gob->ascent + 1, w, d->markPatternHeight);
  }
}

void DsClearMisspellingMark(WPX* wp, FmGob* gob) {
  if (gob->numMisspells > 0) DsDrawMisspellingMark(wp, gob, true);
}

void DsCleanEraseMisspell(WPX* wp, FmGob* gob) {
  // The erasing needs the pairs that the next call discards.
  DsClearMisspellingMark(wp, gob);
  FmCleanMisspellInfo(wp, gob);
}
