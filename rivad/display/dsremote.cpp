// The remote client link. Requests come from outside the process: every array is
// checked for its length and the kinds of its elements before anything is done
// with it. Notices go through the host's notifier with one macro value each.
#include "dsremote.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "dscache.h"
#include "dscursor.h"
#include "dscoords.h"
#include "dsfonts.h"
#include "dsdrag.h"
#include "dsmain.h"
#include "xlt.h"
#include "kvmessagebox.h"
#include "kvrasterfile.h"
#include "dspicture.h"
#include "dspointer.h"
#include "dsupdate.h"
#include "fmlookup.h"
#include "fmrefs.h"
#include "wpresolve.h"
#include "kvjava.h"
#include "wpapp.h"
#include "wpbead.h"
#include "wpput.h"
#include "wpkelbead.h"
#include "wpinset.h"
#include "wpinsetopen.h"
#include "wpstatus.h"
#include "wputils.h"
#include "ofruntime.h"
#include <cstdlib>
#include "wpmacrofield.h"
#include "wpnames.h"
#include "wpnav.h"
#include "wpnotice.h"
#include "wppara.h"
#include "wpselect.h"
#include "wptable.h"

namespace {

// The last picture id handed out, and the mark below which an id is stale. Ids start at 1, so 0 in
// a bead means that it has none yet.
int32_t gPictureCounter = 0, gPictureResetMark = 0;

// An array of exactly n or at least n elements whose first n are integers.
bool intsAt(KelData a, int n, bool exact) {
  if (!KvIsArray(a)) return false;
  const int size = KvArraySize(a);
  // With exact unset a longer array passes, but only its first n elements have been checked, so a
  // caller may read no further than those.
  if (exact ? size != n : size < n) return false;
  for (int i = 0; i < n; ++i)
    if (!KvIsInt(KvArrayElement(a, i))) return false;
  return true;
}

// Bead 0 is refused because it stands for no bead throughout this code. The last accepted bead is
// numBeads - 1, and offsets run from 0 to 1048575.
bool locOk(WPX* wp, int bead, int offset) { return bead > 0 && bead < wp->numBeads && offset >= 0 && offset < (1 << 20); }

// Appends integers to a message array.
struct Out {
  // Every append takes back the array that the host call returns. The argument's type picks the
  // overload: an int becomes an integer element, a KelData is nested as it is. Nothing is freed
  // here, so whoever finishes the message hands the array on or frees it.
  KelData a = KvMakeArray(0);
  void add(int v) { a = KvAddIntToArray(a, KvArraySize(a), v); }
  void add(KelData v) { a = KvAddDataToArray(a, KvArraySize(a), v); }
  void str(const char* s) { a = KvAddStrToArray(a, KvArraySize(a), s ? s : ""); }
  int size() const { return KvArraySize(a); }
};

int rgbOf(WPX* wp, const char* color) { return color ? WpGetRGBOrBlackFromName(wp, color) : 0; }

// An index of 0 or less means that the gob carries no text attributes, so callers must expect
// null.
const WpTextAttrs* attrsOf(WPX* wp, const FmGob* g) { return g->attrDex > 0 ? FmAttrsOfDex(wp, g->attrDex) : nullptr; }

bool textKind(int k) {
  return k == FM_TEXT || k == FM_EVAL_FLD || k == FM_ERROR || k == FM_FLD_STRT || k == FM_FLD_SPLIT || k == FM_FLD_END;
}
// This test and the next rely on the kinds being numbered without a break between the two named
// ends.
bool tabKind(int k) { return k >= FM_LEFT_TAB && k <= FM_DECIMAL_TAB; }
bool borderKind(int k) { return k >= FM_LEFT_BRDR && k <= FM_HORIZ_BRDR; }

// Gives the bead its id on first use and stores it there, so later messages name the same picture.
// The client asks for the pixels by this id (message 2502). Anything but a bitmap bead gives 0.
int pictureIdOf(WPX* wp, int bead) {
  if (bead <= 0 || bead >= wp->numBeads || WpClassOf(wp, bead) != ED_BITMAP) return 0;
  auto* b = WpBead<EdBitmapBead>(wp, bead);
  if (b->pictureId == 0 || b->pictureId < gPictureResetMark) b->pictureId = ++gPictureCounter;
  return b->pictureId;
}

// DjUpdateLine sends a gob in one of these fonts whole and never as a difference.
bool gobImageFont(WPX* wp, const FmGob* g) {
  const WpTextAttrs* a = attrsOf(wp, g);
  return g->kind == FM_TEXT && a && WpIsJavaImageFont(a->face);
}

}  // namespace

namespace {

// The pages the client holds follow the layout's bead numbers, as the client's
// own copies do.
void shiftHeldPages(WPX* wp, int n, int index, int markers) {
  DsDisplay* d = DsStateOf(wp);
  if (!wp->remoteClient || !d) return;
  // The client shifts its own copies the same way, at once, ahead of queued notices.
  Out shift;
  for (int v : {n, index, index + n, markers}) shift.add(v);
  KvJavaUnQueuedNotifier(wp, 627, shift.a);
  FmShiftPageRefs(wp, d->dispPages, d->dispPageCount, n, index, markers);
  // The lines' paragraph and shown ranges, which only the client's copies carry.
  auto move = [&](WpLoc& l, bool isEnd) {
    if (!l.bead) return;
    // A negative n removes the beads from index + n up to index - 1. With n = -3 and index 10
    // these are 7, 8 and 9: a location in bead 8 is cleared, and one in bead 12 moves to 9.
    const bool deleted = n < 0 && l.bead < index && l.bead >= index + n;
    // An end at offset 0 closes its range before the bead, so an insertion right there moves it
    // only past the markers. With n = 2, index 10 and markers 1, an end at (10, 0) becomes (11,
    // 0), while a start at (10, 0) becomes (12, 0).
    if (isEnd && l.offset <= 0) {
      if (deleted) l = {};
      else if (l.bead > index) l.bead += n;
      else if (l.bead == index && n > 0) l.bead += markers;
    } else if (l.bead >= index) {
      l.bead += n;
    } else if (deleted) {
      l = {};
    }
  };
  for (int p = 0; p < d->dispPageCount; ++p)
    for (int r = 0; r < d->dispPages[p].numRects; ++r)
      for (int u = 0; u < d->dispPages[p].rects[r].numURects; ++u)
        for (int l = 0; l < d->dispPages[p].rects[r].urects[u].numLines; ++l) {
          FmLine& line = d->dispPages[p].rects[r].urects[u].lines[l];
          move(line.paraRange.start, false), move(line.paraRange.end, true);
          move(line.shownRange.start, false), move(line.shownRange.end, true);
        }
}

// A line laid out again while typing: its message, then the update's end.
void quickLine(WPX* wp, FmLine* held, FmLine* now, int page, int rect, int urect, int line) {
  // DjUpdateLine returns 0 when the line did not change. Then no end is sent either, since the
  // client has no open update to close.
  if (DjUpdateLine(wp, held, 0, now, page, rect, urect, line))
    KvJavaNotifier(wp, 616, KvMakeIntData(DsState(wp)->clientSequence));
}

}  // namespace

namespace {

// Every location of the copies of pages, with whether it ends its range.
template <class F>
void eachHeldLoc(FmPage* pages, int count, F f) {
  // The callback gets each location by reference and changes it in place. A location that occurs
  // in several records is visited once in each of them.
  for (int p = 0; p < count; ++p)
    for (int i = 0; i < pages[p].numRects; ++i) {
      FmRect& r = pages[p].rects[i];
      f(r.start, false), f(r.end, true);
      for (int k = 0; k < r.numURects; ++k) {
        FmURect& u = r.urects[k];
        f(u.start, false), f(u.end, true);
        f(u.rowRange.start, false), f(u.rowRange.end, true);
        f(u.cellRange.start, false), f(u.cellRange.end, true);
        for (int l = 0; l < u.numLines; ++l) {
          FmLine& line = u.lines[l];
          f(line.start, false), f(line.end, true);
          f(line.paraRange.start, false), f(line.paraRange.end, true);
          f(line.shownRange.start, false), f(line.shownRange.end, true);
          for (int g = 0; g < line.numGobs; ++g) f(line.gobs[g].start, false), f(line.gobs[g].end, true);
        }
      }
    }
}

// A new entry of the text-attribute table, in the client's copy of the table.
void attrsAdded(WPX* wp, int dex) {
  const WpTextAttrs* a = FmAttrsOfDex(wp, dex);
  if (!wp->remoteClient || !a) return;
  KelData v = KvAddIntToArray(KvMakeArray(2), 0, dex);
  KvJavaNotifier(wp, 608, KvAddDataToArray(v, 1, WpBeadForKelTattrs(wp, a)));
}

// A text bead split at an offset: the client's copies, and ours of them, take the
// tail's references into the new bead after the head.
void beadSplit(WPX* wp, int b, int k) {
  DsDisplay* d = DsStateOf(wp);
  if (!wp->remoteClient || !d) return;
  KelData v = KvAddIntToArray(KvMakeArray(2), 0, b);
  KvJavaNotifier(wp, 631, KvAddIntToArray(v, 1, k));
  // The locations already stand at b + 1 here, with offsets still counted in the undivided bead.
  // With k = 4, a start at offset 6 becomes offset 2 of the new bead, and one at offset 3 goes
  // back to bead b. At offset 4 exactly, a start opens the tail as offset 0, while an end stays
  // with the head.
  eachHeldLoc(d->dispPages, d->dispPageCount, [&](WpLoc& l, bool isEnd) {
    if (l.bead != b + 1) return;
    if (isEnd ? l.offset > k : l.offset >= k) l.offset -= k;
    else l.bead = b;
  });
}

// Characters replaced inside one bead: removed at loc, inserted in their place.
void contentsEdited(WPX* wp, WpLoc loc, int removed, int inserted) {
  DsDisplay* d = DsStateOf(wp);
  if (!wp->remoteClient || !d) return;
  KelData v;
  // Ordinary typing fits one integer: two bits for the inserted count, one for the removed, nine
  // for the offset, and the bead above them. Bead 5, offset 10, one removed and three inserted
  // give 20480 + 80 + 4 + 3 = 20567. Anything larger goes as an array of four.
  if (loc.bead < 16384 && loc.offset >= 0 && loc.offset <= 511 && removed >= 0 && removed <= 1 && inserted >= 0 &&
      inserted <= 3) {
    v = KvMakeIntData(loc.bead * 4096 + loc.offset * 8 + removed * 4 + inserted);
  } else {
    v = KvMakeArray(4);
    int i = 0;
    for (int n : {loc.bead, loc.offset, removed, inserted}) v = KvAddIntToArray(v, i++, n);
  }
  KvJavaNotifier(wp, 640, v);
  eachHeldLoc(d->dispPages, d->dispPageCount, [&](WpLoc& l, bool) {
    // Locations up to the edit stay. One inside the removed text moves to the end of the
    // insertion, and later ones move by the difference. With three characters removed at 10 and
    // one inserted, 12 becomes 11 and 20 becomes 18.
    if (l.bead != loc.bead || l.offset <= loc.offset) return;
    if (l.offset < loc.offset + removed) l.offset = loc.offset + inserted;
    else l.offset += inserted - removed;
  });
}

}  // namespace

// The hooks are shared by all instances of the process, while remoteClient belongs to one. A hook
// that can be called for an instance without a client therefore has to test that field, as
// shiftHeldPages, attrsAdded, beadSplit and contentsEdited do.
void WpJavaAttach(WPX* wp) {
  wp->remoteClient = true;
  DjUpdatePageHook = DjUpdatePage;
  DsRemoteCursorHook = WpSendCursorToJava;
  DjQuickLineHook = quickLine;
  FmShiftDisplayRefsHook = shiftHeldPages;
  FmAttrsAddedHook = attrsAdded;
  WpBeadSplitHook = beadSplit;
  FmEditDisplayContentsHook = contentsEdited;
}

// No bead is touched. Raising the mark above every id handed out makes pictureIdOf renew each id
// when its picture is next sent: with the counter at 7 both become 8, and a bead holding 5 then
// gets 9.
void DsResetJavaImageCache() { gPictureResetMark = ++gPictureCounter; }

// The name must match exactly, including case. A null face matches none.
bool WpIsJavaImageFont(const char* face) {
  static const char* const fonts[] = {"Holidaypi", "Morewingbats", "Snowcap", "Symbol", "Symbol Swa", "Zapf Dingbats"};
  for (const char* f : fonts)
    if (face && std::strcmp(face, f) == 0) return true;
  return false;
}

// Returns 0 when the client already has this selection with the same flags and page. Otherwise the
// result is [sequence, cursor], with the cursor in the shortest form that holds it. Setting
// cursorSent to false elsewhere forces the next call to build a notice.
KelData WpPackageCursorForJava(WPX* wp) {
  DsDisplay* d = DsState(wp);
  const WpLoc s = wp->selStart, e = wp->selEnd;
  const int page = FmQuickPageFromLocation(wp, s);
  const bool selection = !(s.bead == e.bead && s.offset == e.offset);
  int flags = 0;
  if (selection && WpHaveTableInSelection(wp)) flags |= 1;
  WpFrameAttrs frame{};
  if (WpFrameAttrsAtCursor(wp, &frame)) flags |= 2;
  if (!WpCursorInFlow(wp)) flags |= 4;
  const int section = s.bead > 0 ? EdTrySearchForVisibleBead(wp, s.bead, ED_SECTION, wp->numBeads - 1, 0) : 0;
  if (section > 0 && WpClassOf(wp, section) == ED_SECTION) {
    const auto* sb = WpBead<EdSectionBead>(wp, section);
    if (sb->hdrFtrMode[WP_HF_ODD_HEADER] == 1) flags |= 8;
    if (sb->hdrFtrMode[WP_HF_ODD_FOOTER] == 1) flags |= 16;
  }
  if (selection) {
    if (WpHavePictureSelected(wp, 2)) flags |= 32;
    if (WpHavePictureSelected(wp, 3)) flags |= 64;
    if (WpHavePictureSelected(wp, 1)) flags |= 128;
  }
  if (d->cursorSent && d->sentStart.bead == s.bead && d->sentStart.offset == s.offset && d->sentEnd.bead == e.bead &&
      d->sentEnd.offset == e.offset && d->sentFlags == flags && d->sentPage == page)
    return 0;
  // The state is recorded as sent before the notice leaves, so a caller must send what it gets or
  // the client stays behind.
  d->cursorSent = true;
  d->sentStart = s, d->sentEnd = e, d->sentFlags = flags, d->sentPage = page;
  d->cursorUpdatePending = false;
  Out v;
  bool shortTwo = false;
  if (!selection) {
    // The low two bits of the first number name the form: 0 a packed caret, 1 a plain caret, 2 a
    // packed selection, 3 a plain selection. A caret in bead 3 at offset 5 packs to 3 * 4096 + 5 *
    // 4 = 12308. The limits keep the packed number below 2 to the power 30.
    if (s.bead < 262144 && s.offset < 1024) {
      v.add(s.bead * 4096 + s.offset * 4), v.add(page);
      shortTwo = true;
    } else {
      v.add(s.bead * 4 + 1), v.add(s.offset), v.add(page);
    }
  } else if (s.bead < 262144 && e.bead < 262144 && s.offset < 1024 && e.offset < 4096) {
    v.add(s.bead * 4096 + s.offset * 4 + 2), v.add(e.bead * 4096 + e.offset), v.add(page);
  } else {
    v.add(s.bead * 4 + 3), v.add(s.offset), v.add(e.bead), v.add(e.offset), v.add(page);
  }
  // Flags follow the page number, and with them the caret can no longer shrink to a single
  // integer.
  if (flags) {
    v.add(flags);
    shortTwo = false;
  }
  // Only a selection with a table in it carries these two numbers: how many columns are selected,
  // and the column it starts in (0 when no columns are selected).
  if (flags & 1) {
    v.add(wp->selColumns);
    v.add(wp->selColumns ? WpColNumOfBead(wp, s.bead) : 0);
  }
  KelData cursor = v.a;
  // A caret on page 0 without flags needs no array at all: bead 3 at offset 5 goes as 3 * 1024 + 5
  // = 3077. The array already built is freed first.
  if (shortTwo && page == 0) {
    KvFreeData(cursor);
    cursor = KvMakeIntData(s.bead * 1024 + s.offset);
  }
  // The sequence number is the one the client last sent with a key press (2499) or by itself
  // (2520).
  KelData notice = KvAddIntToArray(KvMakeArray(0), 0, d->clientSequence);
  return KvAddDataToArray(notice, 1, cursor);
}

void WpSendCursorToJava(WPX* wp) {
  if (KelData v = WpPackageCursorForJava(wp)) KvJavaNotifier(wp, 607, v);
}

KelData WpPackageViewPrefsForJava(WPX* wp) {
  const DsDisplay* d = DsState(wp);
  int bits = 0;
  // The order of this list is the message format: the first option is bit 0, the twelfth is bit
  // 11. A new option can only go at the end.
  const bool options[] = {d->pilcrows, d->rulersShown, d->breaks, d->fieldCodes, d->showAllBoundaries,
                          d->cellBoundaries, d->frameBoundaries, d->hdrFtrBoundaries, d->pageBoundaries,
                          d->imageText != 0, d->picturesShown, wp->viewHtmlTags};
  for (int i = 0; i < int(sizeof options); ++i)
    if (options[i]) bits |= 1 << i;
  // The zoom sits above the option bits, from bit 13 on. A zoom of 100 with only pilcrows shown
  // gives 100 * 8192 + 1 = 819201. A zoom too large for that goes as an array of bits and zoom.
  if (d->zoom < 131072) return KvMakeIntData(bits + d->zoom * 8192);
  KelData a = KvAddIntToArray(KvMakeArray(0), 0, bits);
  return KvAddIntToArray(a, 1, d->zoom);
}

int WPJavaDidMsg(WPX* wp, int number, KelData data) {
  // A number outside the range returns 0 and leaves the data with the caller. For every other
  // number the data is freed here and the result is 1, even when the contents were refused.
  if (number < 2499 || number > 2520) return 0;
  DsDisplay* d = DsState(wp);
  auto setSelection = [&](int sb, int so, int eb, int eo) {
    // Both ends are checked before either is written, so a refused message leaves the selection as
    // it was.
    if (!locOk(wp, sb, so) || !locOk(wp, eb, eo)) return false;
    wp->selStart = {sb, so};
    wp->selEnd = {eb, eo};
    return true;
  };
  auto at = [&](int i) { return KvIntFromArray(data, i); };
  switch (number) {
    case 2499:
      if (KvIsArray(data) && KvArraySize(data) == 2 && KvIsInt(KvArrayElement(data, 0)) &&
          KvIsArray(KvArrayElement(data, 1))) {
        // The number is stored before the key is handled, so that the notices the key causes
        // already carry it.
        d->clientSequence = at(0);
        WpJavaKeyPress(wp, KvArrayElement(data, 1));
      }
      break;
    case 2501:
      if (KvIsArray(data)) WpJavaRulerEvent(wp, data);
      break;
    case 2503:
      // At least six integers must be there, though only the first four, the two ends of the
      // selection, are read.
      if (intsAt(data, 6, false) && setSelection(at(0), at(1), at(2), at(3))) WpSendCursorToJava(wp);
      break;
    case 2506:
      if (intsAt(data, 4, true) && setSelection(at(0), at(1), at(2), at(3))) {
        WpSendCursorToJava(wp);
        if (const int field = WpCursorInMacroField(wp)) WpMacroField(wp, field);
      }
      break;
    case 2507:
      if (intsAt(data, 4, true) && setSelection(at(0), at(1), at(2), at(3))) {
        WpSendCursorToJava(wp);
        // The inset's help comes first where the user asks for it; the inset
        // opens only when the help lets it.
        if (const int inset = WpInsetOfBead(wp, at(0))) {
          int task = -1;
          if (!UPnumVal(7390) || WpInsetHelpDisplay(wp, inset)) WpOpenInset(wp, inset, &task);
        }
      }
      break;
    case 2504:
      // [x, y, bead]: the frame shown at the bead moved by (x, y) pixels.
      if (intsAt(data, 3, true) && locOk(wp, at(2), 0)) WpMoveFrameFromXY(wp, at(0), at(1), at(2), true);
      break;
    case 2505:
      // [old x, y, width, height, new x, y, width, height, bead] in document pixels.
      if (intsAt(data, 9, true) && locOk(wp, at(8), 0))
        WpResizeFrameFromDocXY(wp, at(0), at(1), at(2), at(3), at(4), at(5), at(6), at(7), at(8));
      break;
    case 2509:
      if (intsAt(data, 4, true)) WpNewFrameFromMetrics(wp, at(0), at(1), at(2), at(3));
      break;
    case 2513:
      if (!KvIsInt(data)) break;
      // Bead -1 clears the status line. Any other bead must exist before its fields are looked up.
      if (const int bead = KvIntFromDataPtr(data); bead == -1) WpSetStatusLine(wp, "");
      else if (locOk(wp, bead, 0)) WpHtmlStatusLine(wp, bead, WpBeadInMacroField(wp, bead), WpInsetOfBead(wp, bead));
      break;
    case 2516: {
      // [first column's bead, last column's bead, start column, width in columns].
      if (!intsAt(data, 4, true) || !locOk(wp, at(0), 0) || !locOk(wp, at(1), 0) || at(2) < 0 || at(3) < 0) break;
      int first = 0, last = 0, first2 = 0, last2 = 0;
      WpFindBeadsOfCol(wp, at(0), &first, &last);
      WpFindBeadsOfCol(wp, at(1), &first2, &last2);
      // The selection runs from the first bead of the first column to the end of the last bead of
      // the last one. If either lookup finds nothing, the message is dropped before the selection
      // changes.
      if (!first || !last2) break;
      wp->selStart = {first, 0};
      wp->selEnd = {last2, edBeadEnd(wp, last2)};
      d->selColumn = at(2);
      wp->selColumns = at(3);
      WpSendCursorToJava(wp);
      break;
    }
    case 2508:
      if (KvIsInt(data) && locOk(wp, KvIntFromDataPtr(data), 0)) {
        WpSelectFrame(wp, KvIntFromDataPtr(data));
        WpSendCursorToJava(wp);
      }
      break;
    case 2514:
    case 2515: {
      // [from bead, to bead, (column,) width in pixels]; widths go in as mils.
      const int n = number == 2514 ? 3 : 4;
      // The width is the last element of both messages: index 2 for 2514, index 3 for 2515, which
      // has the column before it.
      if (!intsAt(data, n, true)) break;
      const int from = at(0), to = at(1), width = at(n - 1), column = number == 2515 ? at(2) : 0;
      if (!locOk(wp, from, 0) || !locOk(wp, to, 0) || to < from || width < 0 || width > 100000 || column < 0) break;
      if (number == 2514) WpSetRowIndent(wp, from, to, DsPixToMilsX(wp, width));
      else WpSetTableColWidth(wp, from, to, column, DsPixToMilsX(wp, width));
      break;
    }
    case 2512:
      if (intsAt(data, 4, true) && at(2) >= 0 && at(3) >= 0) {
        d->viewTop = at(0), d->viewLeft = at(1), d->winHeight = at(2), d->winWidth = at(3);
        // The new view may show pages that the client does not hold yet, so this comes after the
        // view's fields are set.
        DsVerifyJavaClientPages(wp);
      }
      break;
    case 2517:
      if (KvIsInt(data))
        for (int p = 0; p < d->dispPageCount; ++p)
          if (d->dispPages[p].pageNum == KvIntFromDataPtr(data)) {
            DsDiscardPage(wp, &d->dispPages[p]);
            break;
          }
      break;
    case 2518:
      if (KvIsString(data)) WpJavaDebuggerButton(wp, KvStrPtrFromDataPtr(data));
      break;
    case 2519:
      if (KvIsInt(data)) WpJavaSetErrorBreak(wp, KvIntFromDataPtr(data) != 0);
      break;
    case 2520:
      if (KvIsInt(data)) d->clientSequence = KvIntFromDataPtr(data);
      break;
    case 2502:
      if (intsAt(data, 2, true)) DsJavaGetGraphic(wp, at(0), at(1));
      break;
    // A number in the range without a case of its own still reaches the free below and counts as
    // handled.
    default:
      break;  // 2500
  }
  // Every case has to leave by break. A return from inside the switch would skip this free.
  if (data) KvFreeData(data);
  return 1;
}

namespace {

// The largest picture sent, in pixels.
constexpr int64_t kMostPicturePixels = 4096 * 4096;

// A bead number from the client can be older than the last edit, so the bead must still be a
// bitmap and carry the very id asked for.
bool carriesPicture(WPX* wp, int bead, int id) {
  return bead > 0 && bead < wp->numBeads && WpClassOf(wp, bead) == ED_BITMAP &&
         WpBead<EdBitmapBead>(wp, bead)->pictureId == id;
}

// The bead's picture at its shown size, scaled from the pixels the display holds;
// null when it holds none.
KelData javaBitmap(WPX* wp, int bead) {
  const KvRaster* r = DsRasterOfBead(wp, bead);
  if (!r || r->width < 1 || r->height < 1) return KV_NULL;
  const DsPictureSize* size = DsPictureSizeOfBead(wp, bead);
  // Without a valid stored size the picture is taken at 96 pixels to the inch: 192 pixels become
  // 2000 mils.
  const int wm = size && size->sizeValid ? size->width : r->width * 1000 / 96;
  const int hm = size && size->sizeValid ? size->height : r->height * 1000 / 96;
  const int w = std::max(1, DsMilsToPixX(wp, wm)), h = std::max(1, DsMilsToPixY(wp, hm));
  // The product is taken in 64 bits, because two large sides would overflow an int before the
  // comparison.
  if (int64_t(w) * h > kMostPicturePixels) {
    SuperMessage(XLT("!Could not get image: Image too Big"));
    return KV_NULL;
  }
  std::vector<uint8_t> px(size_t(w) * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Each target pixel takes the one source pixel it falls on, without blending. For a picture
      // 100 pixels wide shown at 50, column 49 reads source column 98. Since x stays below w, the
      // index stays inside the row, and the same holds for y.
      const size_t from = (size_t(int64_t(y) * r->height / h) * r->width + size_t(int64_t(x) * r->width / w)) * 3;
      std::memcpy(&px[(size_t(y) * w + x) * 3], &r->rgb[from], 3);
    }
  KelData v = KvAddIntToArray(KvMakeArray(3), 0, w);
  v = KvAddIntToArray(v, 1, h);
  return KvAddDataToArray(v, 2, KvMakeBinaryData(int(px.size()), px.data()));
}

}  // namespace

void DsJavaGetGraphic(WPX* wp, int bead, int id) {
  if (id <= 0) return;
  KelData bitmap = carriesPicture(wp, bead, id) ? javaBitmap(wp, bead) : KV_NULL;
  // The named bead is only tried first. When edits have moved the picture, the beads from the
  // start of the flow are searched for the same id. If none yields pixels, no reply goes out.
  for (int b = std::max(wp->flowStart, 1); !bitmap && b < wp->numBeads; ++b)
    if (b != bead && carriesPicture(wp, b, id)) bitmap = javaBitmap(wp, b);
  if (!bitmap) return;
  KelData reply = KvAddIntToArray(KvMakeArray(2), 0, id);
  KvJavaNotifier(wp, 611, KvAddDataToArray(reply, 1, bitmap));
}

// Builds one gob's record. The low five bits of the header hold the kind, and the higher bits tell
// which parts follow and which are packed. The header is complete only at the end, so a
// placeholder keeps its place. Returns 0 for a bitmap without an id, and callers must then leave
// the gob out.
KelData DsCreateKelGobForJava(WPX* wp, FmGob* g) {
  DsDisplay* d = DsState(wp);
  int header = g->kind & 31;
  Out r;
  r.add(0);  // the header, written last
  const int sb = g->start.bead, so = g->start.offset, eb = g->end.bead, eo = g->end.offset;
  auto loc = [&](int bead, int offset, int packedFlag) {
    // Two numbers up to 255 go as they are. Larger ones are packed while bead and offset fit 20
    // and 10 bits: bead 300 at offset 7 becomes 300 * 1024 + 7 = 307207, and the header flag says
    // so.
    if ((bead > 255 || offset > 255) && bead <= 0xFFFFF && offset <= 1023) {
      r.add(bead * 1024 + offset);
      header |= packedFlag;
    } else {
      r.add(bead), r.add(offset);
    }
  };
  loc(sb, so, 0x400);
  // Most often a gob ends in the bead it starts in, so then only the end's offset is sent.
  if (eb == sb) {
    r.add(eo);
    header |= 0x800;
  } else {
    loc(eb, eo, 0x1000);
  }
  if (g->text && *g->text) {
    r.str(g->text);
    header |= 0x20;
  }
  auto pair = [&](int a, int b, int flag) {
    // Packs two 15-bit numbers: (400, 20) becomes 400 * 32768 + 20 = 13107220. A negative value,
    // as for a gob left of the window, goes unpacked.
    if ((a > 255 || b > 255) && a >= 0 && b >= 0 && a <= 32767 && b <= 32767) {
      r.add(a * 32768 + b);
      header |= flag;
    } else {
      r.add(a), r.add(b);
    }
  };
  pair(g->x, g->y, 0x2000);
  r.add(g->ascent);
  pair(g->width, g->height, 0x4000);
  const WpTextAttrs* a = attrsOf(wp, g);
  if (textKind(g->kind)) {
    r.add(g->attrDex);
    r.add(rgbOf(wp, a ? a->color : nullptr));
    // The shading of entries is sent with the first gob that needs it and then not again while
    // entryShadingSent stays set. Later gobs carry only the header's 0x8000.
    if ((g->gobFlags & 4) && !d->entryShadingSent) {
      d->entryShadingSent = true;
      const auto& s = d->entryShading;
      r.add(s.style), r.add(WpGetRGBFromName(wp, s.foreground.c_str())), r.add(WpGetRGBFromName(wp, s.background.c_str()));
    }
  } else if (tabKind(g->kind)) {
    r.add(g->attrDex);
    r.add(rgbOf(wp, a ? a->color : nullptr));
    r.str(g->tabStop && g->tabStop->leader[0] ? g->tabStop->leader : "");
  } else if (g->kind == FM_BITMAP) {
    const int id = pictureIdOf(wp, sb);
    if (!id) {
      KvFreeData(r.a);
      return 0;
    }
    r.add(id);
  } else if (g->kind == FM_PILCRO || g->kind == FM_NEWLINE) {
    r.add(g->attrDex);
    r.add(rgbOf(wp, a ? a->color : nullptr));
  } else if (g->kind == FM_FRAME_ANCH) {
    r.add(0);
  }
  if (g->start.bead > 0 && g->start.bead < wp->numBeads) {
    if (WpBeadInMacroField(wp, g->start.bead)) header |= 0x100;
    if (WpInsetOfBead(wp, g->start.bead)) header |= 0x200;
  }
  if (g->gobFlags & 4) header |= 0x8000;
  KvOverwriteArray(r.a, 0, KvMakeIntData(header));
  return r.a;
}

// Compares the gob the client holds with the new one. The result is 0 when nothing differs, the
// integer 1 when the gob has to go whole, or an array with the changed values alone. A caller
// tells the last two apart by KvIsArray.
KelData DsDiffGobForJavaClient(WPX* wp, FmGob* a, FmGob* b, int yShift) {
  const int textOffsetA = DsGobExtraOf(wp, a)->textOffset, textOffsetB = DsGobExtraOf(wp, b)->textOffset;
  const bool textA = a->text && *a->text, textB = b->text && *b->text;
  if (a->kind != b->kind || ((a->gobFlags ^ b->gobFlags) & 0x0D) || a->eqnCode != b->eqnCode ||
      textOffsetA != textOffsetB || textA != textB)
    return KvMakeIntData(1);
  // For paragraph marks, line ends and breaks, a change of x or width alone is not reported.
  const bool sized = !(b->kind == FM_PILCRO || b->kind == FM_PAGE_BRK || b->kind == FM_SECT_BRK ||
                       b->kind == FM_COLUMN_BRK || b->kind == FM_NEWLINE);
  const bool textChanged = textA && textB && std::strcmp(a->text, b->text) != 0;
  const WpTextAttrs *aa = attrsOf(wp, a), *ba = attrsOf(wp, b);
  // The same colour name gives the same colour: only different names are looked up.
  const char *nameA = aa ? aa->color : nullptr, *nameB = ba ? ba->color : nullptr;
  const bool sameName = nameA == nameB || (nameA && nameB && std::strcmp(nameA, nameB) == 0);
  const int colourA = sameName ? 0 : rgbOf(wp, nameA), colourB = sameName ? 0 : rgbOf(wp, nameB);
  // The old y is taken after the shift that a block move (626) has already made in the client, so
  // a line that only moved down shows no difference.
  const bool xD = sized && a->x != b->x, wD = sized && a->width != b->width, yD = a->y + yShift != b->y,
             hD = a->height != b->height, baseD = a->ascent != b->ascent,
             dexD = b->kind != FM_NEWLINE && a->attrDex != b->attrDex, sbD = a->start.bead != b->start.bead,
             soD = a->start.offset != b->start.offset, ebD = a->end.bead != b->end.bead,
             eoD = a->end.offset != b->end.offset, colD = colourA != colourB;
  const int changed = xD + wD + yD + hD + baseD + dexD + sbD + soD + ebD + eoD + textChanged + colD;
  if (changed == 0) return 0;
  // From six changes on the whole gob is sent instead of the list of differences.
  if (changed >= 6) return KvMakeIntData(1);
  int p = 0, q = 0, L = 0;
  // Finds the common start p and the common end q, then sends only what lies between. For "cat"
  // becoming "cart", p is 2; q counts the terminating zero and the "t" and is 2; L is 4 - 2 - 1 =
  // 1, so "r" is sent. A deletion gives L = 0 and an empty string.
  if (textChanged) {
    const int na = int(std::strlen(a->text)), nb = int(std::strlen(b->text));
    while (p < na && p < nb && a->text[p] == b->text[p]) ++p;
    // The common end, counted with the terminating zero.
    q = 1;
    while (q <= na - p && q <= nb - p && a->text[na - q] == b->text[nb - q]) ++q;
    L = nb - p - (q - 1);
    if (L > 6) return KvMakeIntData(1);
  }
  // The second flag number is sent only when one of its bits is set, which 0x80 in the first
  // announces. The values then follow in the fixed order of the lines below, so a new field needs
  // both its bit and its place there.
  const int second = (sbD ? 1 : 0) | (soD ? 2 : 0) | (baseD ? 4 : 0) | (dexD ? 8 : 0) | (colD ? 0x20 : 0);
  const int first = (ebD ? 1 : 0) | (eoD ? 2 : 0) | (wD ? 4 : 0) | (textChanged ? 8 : 0) | (xD ? 0x10 : 0) |
                    (yD ? 0x20 : 0) | (hD ? 0x40 : 0) | (second ? 0x80 : 0);
  Out r;
  r.add(first);
  if (second) r.add(second);
  if (ebD) r.add(b->end.bead);
  if (eoD) r.add(b->end.offset);
  if (wD) r.add(b->width);
  if (textChanged) {
    // Bit 29 marks the packed form, which the limits on p and q keep free. For p = 300 and q = 1
    // the number is 536870912 + 4915200 + 1 = 541786113.
    if ((p > 255 || q > 255) && p < 32768 && q < 16384) {
      r.add(0x20000000 + p * 16384 + q);
    } else {
      r.add(p), r.add(q);
    }
    r.str(std::string(b->text + p, size_t(std::max(L, 0))).c_str());
  }
  if (xD) r.add(b->x);
  if (yD) r.add(b->y);
  if (hD) r.add(b->height);
  if (sbD) r.add(b->start.bead);
  if (soD) r.add(b->start.offset);
  if (baseD) r.add(b->ascent);
  if (dexD) r.add(b->attrDex);
  if (colD) r.add(colourB);
  return r.a;
}

namespace {

// The client holds a display page from the moment its array is built; the mark
// lives in a display word of the page record, which copies of the page carry.
constexpr int kSentWord = 2;
bool sent(const FmPage* p) { return p->dsWords[kSentWord] != 0; }

void addLoc(Out& o, WpLoc l) {
  KelData a = KvAddIntToArray(KvMakeArray(0), 0, l.bead);
  o.add(KvAddIntToArray(a, 1, l.offset));
}

struct LineFields {
  int type, x, y, height, align, rightIndent;
  WpRange para, range;
  WpLoc start, end;
};

// The fields a line holds itself; its paragraph's fields are left for the caller.
LineFields ownLineFields(const FmLine* l) {
  // Until the caller finds better, the paragraph range is empty at the line's start and the shown
  // range is empty at its end.
  return {FmLineKindOf(l), l->x, l->y, l->height, 0, 0, {l->start, l->start}, {l->end, l->end}, l->start, l->end};
}

// A paragraph's fields, the same for each of its lines: while a page's messages are
// built the document does not change, so the last paragraph's are kept for the next line.
struct ParaFields {
  int para = 0, align = 0, rightIndent = 0;
  bool hasRange = false;
  WpRange range{};
};
struct ParaMemo {
  WPX* wp = nullptr;
  ParaFields last;
};
// Null outside a ParaMemoScope, and then paraFields works everything out afresh.
ParaMemo* gParaMemo = nullptr;

// Only the outermost scope installs its memo and takes it away again. DjUpdatePage opens one and
// may call DsCreateKelPageForJava, which opens another; the inner one then leaves the outer memo
// in use.
class ParaMemoScope {
 public:
  explicit ParaMemoScope(WPX* wp) : outer_(gParaMemo) {
    memo_.wp = wp;
    if (!outer_) gParaMemo = &memo_;
  }
  ~ParaMemoScope() {
    if (!outer_) gParaMemo = nullptr;
  }
  ParaMemoScope(const ParaMemoScope&) = delete;
  ParaMemoScope& operator=(const ParaMemoScope&) = delete;

 private:
  ParaMemo* outer_;
  ParaMemo memo_;
};

ParaFields paraFields(WPX* wp, int para) {
  if (gParaMemo && gParaMemo->wp == wp && gParaMemo->last.para == para) return gParaMemo->last;
  ParaFields p;
  p.para = para;
  WpParaAttrs a{};
  WpResolveParaAttrs(wp, &a, para);
  // The alignment is held in bits 3 to 5 of the flags: 0x18 gives 3.
  p.align = (a.paraFlags >> 3) & 7;
  p.rightIndent = DsMilsToPixX(wp, a.rightIndent);
  p.hasRange = WpFindRangeOfPara(wp, para, &p.range) != 0;
  if (gParaMemo && gParaMemo->wp == wp) gParaMemo->last = p;
  return p;
}

LineFields lineFields(WPX* wp, const FmLine* l) {
  LineFields f = ownLineFields(l);
  const int para = l->start.bead > 0 ? WpFindVerySafeParaBeadOfPara(wp, l->start.bead) : 0;
  if (para > 0) {
    const ParaFields p = paraFields(wp, para);
    f.align = p.align;
    f.rightIndent = p.rightIndent;
    if (p.hasRange) f.para = p.range;
  }
  WpRange r{};
  if (FmRangeOfLine(wp, l, &r)) f.range = r;
  return f;
}

struct UrectFields {
  int type, state, x, y, width, height;
  WpLoc start, end;
  bool cell;
  WpRange row, cellRange;
  int column, rowValue, firstRow;
};

UrectFields urectFields(WPX* wp, const FmURect* u) {
  // The two flag bits become one number from 0 to 3, which a whole record sends as it is.
  // DjUpdateUrect compares the two bits separately.
  UrectFields f{FmURectKindOf(u), ((u->flags & 0x10) ? 2 : 0) + ((u->flags & 0x08) ? 1 : 0), u->x, u->y, u->width,
                u->height, u->start, u->end, FmURectIsCell(u), {}, {}, 0, 0, 0};
  if (!f.cell) return f;
  const int row = WpRowOfBead(wp, u->start.bead);
  int first = 0, last = 0;
  if (row) {
    WpFindBeadsOfCell(wp, u->start.bead, &first, &last);
    f.cellRange = {{first, 0}, {last, 1}};
    int rf = 0, rl = 0;
    // The cell number asked for is far beyond the cells of a row. The last bead it yields is used
    // to close the row's range.
    WpFindNthCellBeads(wp, row, 1 << 20, &rf, &rl);
    f.row = {{row, 0}, {rl, 1}};
    f.column = last ? WpColNumOfBead(wp, last) : 0;
    f.rowValue = int(WpBead<EdRowStartBead>(wp, row)->tableId);
    f.firstRow = WpFindPrevRowInTable(wp, row) ? 0 : 1;
  }
  return f;
}

// The fields a line record carries, kept in the line as the client got them.
void keepFields(FmLine* l, const LineFields& f) {
  l->paraAlign = f.align, l->paraWord = f.rightIndent;
  l->paraRange = f.para, l->shownRange = f.range;
}

// Computes the fields and records them in the line in one step. A line that goes to the client
// must pass through here, or the next comparison would start from values the client does not have.
LineFields filledFields(WPX* wp, FmLine* l) {
  const LineFields f = lineFields(wp, l);
  keepFields(l, f);
  return f;
}

// What the client holds of a line: the fields kept when it was sent, moved with
// the beads since (computed now for a line never filled in).
LineFields heldFields(WPX* wp, const FmLine* l) {
  // A paragraph range without a start bead means that nothing was ever kept in this line.
  if (!l->paraRange.start.bead) return lineFields(wp, l);
  LineFields f = ownLineFields(l);
  f.align = l->paraAlign, f.rightIndent = l->paraWord;
  f.para = l->paraRange, f.range = l->shownRange;
  return f;
}

}  // namespace

// Sends what changed in one line as a single message: the line's address, a flag word, the changed
// fields, the changed gobs and a closing 0. Returns 1 when a message went out and 0 when the line
// is the same. yShift is the distance the client has already moved the old line.
int DjUpdateLine(WPX* wp, FmLine* oldLine, int yShift, FmLine* newLine, int page, int rect, int urect, int line) {
  Out m;
  if (page <= 127 && rect <= 127 && urect <= 255 && line <= 255) {
    m.add(page * (1 << 23) + rect * (1 << 16) + urect * (1 << 8) + line);
  } else {
    m.add(-1), m.add(page), m.add(rect), m.add(urect), m.add(line);
  }
  const int flagsAt = m.size();
  m.add(0);
  int flags = 0;
  auto field = [&](bool differs, int flag, std::initializer_list<int> values) {
    if (!differs) return;
    flags |= flag;
    for (int v : values) m.add(v);
  };
  const LineFields a = heldFields(wp, oldLine), b = filledFields(wp, newLine);
  auto loc = [&](WpLoc x, WpLoc y, int flag) { field(x.bead != y.bead || x.offset != y.offset, flag, {y.bead, y.offset}); };
  // The values are added in the order of these calls, not in the order of the flag bits, so the
  // calls cannot be rearranged without changing the message.
  field(a.type != b.type, 0x100, {b.type});
  field(a.x != b.x, 0x1, {b.x});
  field(a.y + yShift != b.y, 0x2, {b.y});
  field(a.height != b.height, 0x200, {b.height});
  field(a.align != b.align, 0x80, {b.align});
  field(a.rightIndent != b.rightIndent, 0x400, {b.rightIndent});
  loc(a.para.start, b.para.start, 0x800);
  loc(a.para.end, b.para.end, 0x1000);
  loc(a.range.start, b.range.start, 0x10);
  loc(a.range.end, b.range.end, 0x20);
  loc(a.start, b.start, 0x4);
  loc(a.end, b.end, 0x8);
  bool entries = false;
  for (int i = oldLine->numGobs; i < newLine->numGobs; ++i)
    if (KelData g = DsCreateKelGobForJava(wp, &newLine->gobs[i])) {
      // The low two bits of an entry's number tell its kind: 1 a whole gob, 2 a difference, 3 the
      // new gob count. Gob 5 sent whole is 21, and a line cut to three gobs sends 15. No entry is
      // 0, which leaves 0 free to close the list.
      m.add(i * 4 + 1), m.add(g);
      entries = true;
    }
  if (oldLine->numGobs > newLine->numGobs) {
    m.add(newLine->numGobs * 4 + 3);
    entries = true;
  }
  for (int i = 0; i < std::min(oldLine->numGobs, newLine->numGobs); ++i) {
    FmGob* b = &newLine->gobs[i];
    KelData diff = DsDiffGobForJavaClient(wp, &oldLine->gobs[i], b, yShift);
    if (!diff) continue;
    entries = true;
    // Gobs in an image font and borders go whole even when a difference could be built, as do
    // those for which the comparison gave 1.
    if (KvIsArray(diff) && !gobImageFont(wp, b) && !borderKind(b->kind)) {
      m.add(i * 4 + 2), m.add(diff);
      continue;
    }
    KvFreeData(diff);
    if (KelData g = DsCreateKelGobForJava(wp, b)) m.add(i * 4 + 1), m.add(g);
  }
  if (!flags && !entries) {
    KvFreeData(m.a);
    return 0;
  }
  m.add(0);
  KvOverwriteArray(m.a, flagsAt, KvMakeIntData(flags));
  // The cursor in either line is sent again.
  const WpLoc c = wp->selStart;
  auto holds = [&](const FmLine* l) {
    return !WpLocLessThanLoc(wp, c, l->start) && !WpLocLessThanLoc(wp, l->end, c);
  };
  // Clearing cursorSent gets past the test in WpPackageCursorForJava that drops an unchanged
  // cursor. A cursor exactly at a line's start or end counts as in the line.
  if (holds(oldLine) || holds(newLine)) DsState(wp)->cursorSent = false;
  KvJavaNotifier(wp, 625, m.a);
  return 1;
}

// ---------------------------------------------------------------------------
// Whole records and their differences (pages, rects, urects, lines).


KelData WpJvUtlLocFromLoc(WpLoc loc) {
  KelData a = KvAddIntToArray(KvMakeArray(0), 0, loc.bead);
  return KvAddIntToArray(a, 1, loc.offset);
}

KelData DsCreateKelLineForJava(WPX* wp, FmLine* line) {
  const LineFields f = filledFields(wp, line);
  Out o;
  for (int v : {f.type, f.x, f.y, f.height, f.align, f.rightIndent}) o.add(v);
  for (WpLoc l : {f.para.start, f.para.end, f.range.start, f.range.end, f.start, f.end}) addLoc(o, l);
  Out gobs;
  // A gob without a record is left out, so the list can be shorter than the line's own.
  for (int g = 0; g < line->numGobs; ++g)
    if (KelData r = DsCreateKelGobForJava(wp, &line->gobs[g])) gobs.add(r);
  o.add(gobs.a);
  return o.a;
}

KelData DsCreateKelUrectForJava(WPX* wp, FmURect* u) {
  const UrectFields f = urectFields(wp, u);
  Out o;
  for (int v : {f.type, f.state, f.x, f.y, f.width, f.height}) o.add(v);
  addLoc(o, f.start), addLoc(o, f.end);
  // Only cells carry these seven elements, so the place of the line list in the record depends on
  // the urect's type.
  if (f.cell) {
    for (WpLoc l : {f.row.start, f.row.end, f.cellRange.start, f.cellRange.end}) addLoc(o, l);
    o.add(f.column), o.add(f.rowValue), o.add(f.firstRow);
  }
  Out lines;
  for (int l = 0; l < u->numLines; ++l) lines.add(DsCreateKelLineForJava(wp, &u->lines[l]));
  o.add(lines.a);
  return o.a;
}

KelData DsCreateKelRectForJava(WPX* wp, FmRect* r) {
  Out o;
  for (int v : {FmRectKindOf(r), r->bead, r->x, r->y, r->width, r->height}) o.add(v);
  addLoc(o, r->start), addLoc(o, r->end);
  o.add(r->start.bead > 0 ? WpStartOfFlow(wp, r->start.bead) : 0);
  Out urects;
  for (int u = 0; u < r->numURects; ++u) urects.add(DsCreateKelUrectForJava(wp, &r->urects[u]));
  o.add(urects.a);
  return o.a;
}

KelData DsCreateKelPageForJava(WPX* wp, FmPage* page) {
  ParaMemoScope memo(wp);
  Out o;
  for (int v : {page->pageNum, page->y, page->pageWidth, page->pageHeight}) o.add(v);
  Out rects;
  for (int r = 0; r < page->numRects; ++r) rects.add(DsCreateKelRectForJava(wp, &page->rects[r]));
  o.add(rects.a);
  page->dsWords[kSentWord] = 1;
  return o.a;
}

namespace {

bool sameLoc(WpLoc a, WpLoc b) { return a.bead == b.bead && a.offset == b.offset; }
// Lines match by the text they cover alone. Their heights and positions may differ, which is what
// lets a moved line be recognised.
bool linesMatch(const FmLine& a, const FmLine& b) { return sameLoc(a.start, b.start) && sameLoc(a.end, b.end); }

// Set by any message about a part of the page being updated. DjUpdatePage clears it at the start
// and reads it at the end to see whether the update still needs closing.
bool gSentAnything = false;

}  // namespace

// Lines pushed down by an insertion near the top of a urect travel as one move;
// the y shift of each old line at or after the first moved one.
std::vector<int> DjMoveLines(WPX* wp, FmURect* oldU, FmURect* newU, int page, int rect, int urect, int* first) {
  std::vector<int> shifts(size_t(std::max(oldU->numLines, 0)), 0);
  *first = -1;
  const int m = std::min(oldU->numLines, newU->numLines);
  if (m < 2) return shifts;
  int o = -1;
  for (int k = m - 2; k >= 0; --k)
    if (linesMatch(oldU->lines[k], newU->lines[m - 1])) {
      o = k;
      break;
    }
  if (o < 0) return shifts;
  int n = m - 1;
  while (o >= 0 && n >= 0 && linesMatch(oldU->lines[o], newU->lines[n])) --o, --n;
  const int s = n - o, f = o + 1;
  if (s <= 0) return shifts;
  Out yShifts;
  std::vector<int> moved(size_t(oldU->numLines + s), 0);
  for (int k = f; k < oldU->numLines; ++k) {
    const int faces = k + s;
    // An old line that lands beyond the new line list keeps its y.
    const int shift = faces < newU->numLines ? newU->lines[faces].y - oldU->lines[k].y : 0;
    yShifts.add(shift);
    // The shifts are stored by the place a line has after the move, and the list grows by the
    // number of places moved. DjUpdateUrect relies on both.
    moved[size_t(faces)] = shift;
  }
  Out msg;
  for (int v : {page, rect, urect, f, s}) msg.add(v);
  msg.add(yShifts.a);
  KvJavaNotifier(wp, 626, msg.a);
  *first = f;
  return moved;
}

namespace {

// The old line list as the client holds it after a block move: the moved lines s
// places further on, empty lines in the vacated places.
std::vector<FmLine> afterMove(const FmURect* oldU, int first, int shift) {
  // The lines are copied as records, so their gobs still belong to the old urect, which must
  // outlive the result. With first 1 and shift 1, A B C becomes A, empty, B, C.
  std::vector<FmLine> out(oldU->lines, oldU->lines + oldU->numLines);
  if (first < 0 || shift <= 0) return out;
  FmLine empty{};
  out.insert(out.begin() + first, size_t(shift), empty);
  return out;
}

}  // namespace

void DjUpdateUrect(WPX* wp, FmURect* oldU, FmURect* newU, int page, int rect, int urect) {
  int first = -1;
  // The move goes out first, because all later messages name lines by their places after it. The
  // extra length of the shift list is the number of places moved.
  const std::vector<int> shifts = DjMoveLines(wp, oldU, newU, page, rect, urect, &first);
  const std::vector<FmLine> held = afterMove(oldU, first, first >= 0 ? int(shifts.size()) - oldU->numLines : 0);
  const UrectFields a = urectFields(wp, oldU), b = urectFields(wp, newU);
  Out m;
  for (int v : {page, rect, urect, 0}) m.add(v);
  int flags = 0;
  auto field = [&](bool differs, int flag, std::initializer_list<int> values) {
    if (!differs) return;
    flags |= flag;
    for (int v : values) m.add(v);
  };
  field(a.type != b.type, 0x100, {b.type});
  field((a.state & 1) != (b.state & 1), 0x200, {b.state & 1});
  field((a.state & 2) != (b.state & 2), 0x400, {(b.state & 2) ? 1 : 0});
  field(a.x != b.x, 0x1, {b.x});
  field(a.y != b.y, 0x2, {b.y});
  field(a.width != b.width, 0x4, {b.width});
  field(a.height != b.height, 0x8, {b.height});
  field(!sameLoc(a.start, b.start), 0x800, {b.start.bead, b.start.offset});
  field(!sameLoc(a.end, b.end), 0x1000, {b.end.bead, b.end.offset});
  // The cell fields are compared only when the new urect is a cell.
  if (b.cell) {
    field(!sameLoc(a.row.start, b.row.start) || !sameLoc(a.row.end, b.row.end), 0x40,
          {b.row.start.bead, b.row.start.offset, b.row.end.bead, b.row.end.offset});
    field(!sameLoc(a.cellRange.start, b.cellRange.start) || !sameLoc(a.cellRange.end, b.cellRange.end), 0x10,
          {b.cellRange.start.bead, b.cellRange.start.offset, b.cellRange.end.bead, b.cellRange.end.offset});
    field(a.column != b.column, 0x4000, {b.column});
    field(a.rowValue != b.rowValue, 0x2000, {b.rowValue});
    field(a.firstRow != b.firstRow, 0x8000, {b.firstRow});
  }
  const int heldCount = int(held.size());
  // The new count is sent when it differs, followed by whole records for the lines the client
  // lacks. With fewer lines than before, the count alone goes out.
  field(heldCount != newU->numLines, 0x20, {newU->numLines});
  for (int l = heldCount; l < newU->numLines; ++l) m.add(DsCreateKelLineForJava(wp, &newU->lines[l]));
  // The first four elements are the address and the flag word's place, so a longer array means
  // that something changed.
  if (m.size() > 4) {
    KvOverwriteArray(m.a, 3, KvMakeIntData(flags));
    KvJavaNotifier(wp, 624, m.a);
    gSentAnything = true;
  } else {
    KvFreeData(m.a);
  }
  for (int l = 0; l < std::min(heldCount, newU->numLines); ++l) {
    // A vacated place is an empty line: the new line's gobs go whole.
    FmLine old = held[size_t(l)];
    const int shift = l < int(shifts.size()) ? shifts[size_t(l)] : 0;
    if (DjUpdateLine(wp, &old, shift, &newU->lines[l], page, rect, urect, l)) gSentAnything = true;
  }
}

void DjUpdateRect(WPX* wp, FmRect* oldR, FmRect* newR, int page, int rect) {
  // The urects both sides have are updated first. Those only the new rectangle has follow as whole
  // records in the rectangle's own message.
  for (int u = 0; u < std::min(oldR->numURects, newR->numURects); ++u)
    DjUpdateUrect(wp, &oldR->urects[u], &newR->urects[u], page, rect, u);
  Out m;
  m.add(page), m.add(rect);
  auto pair = [&](bool differs, int id, std::initializer_list<int> values) {
    if (!differs) return;
    m.add(id);
    for (int v : values) m.add(v);
  };
  const int flowA = oldR->start.bead > 0 ? WpStartOfFlow(wp, oldR->start.bead) : 0;
  const int flowB = newR->start.bead > 0 ? WpStartOfFlow(wp, newR->start.bead) : 0;
  pair(FmRectKindOf(oldR) != FmRectKindOf(newR), 1, {FmRectKindOf(newR)});
  pair(oldR->bead != newR->bead, 2, {newR->bead});
  pair(oldR->x != newR->x, 3, {newR->x});
  pair(oldR->y != newR->y, 4, {newR->y});
  pair(oldR->width != newR->width, 5, {newR->width});
  pair(oldR->height != newR->height, 6, {newR->height});
  pair(!sameLoc(oldR->start, newR->start), 7, {newR->start.bead, newR->start.offset});
  pair(!sameLoc(oldR->end, newR->end), 8, {newR->end.bead, newR->end.offset});
  pair(flowA != flowB, 9, {flowB});
  pair(oldR->numURects != newR->numURects, 10, {newR->numURects});
  for (int u = oldR->numURects; u < newR->numURects; ++u) m.add(DsCreateKelUrectForJava(wp, &newR->urects[u]));
  if (m.size() > 2) {
    // The ids in this message run from 1 to 10, so 0 can end it.
    m.add(0);
    KvJavaNotifier(wp, 623, m.a);
    gSentAnything = true;
  } else {
    KvFreeData(m.a);
  }
}

void DjUpdatePage(WPX* wp, FmPage* oldPage, FmPage* newPage) {
  ParaMemoScope memo(wp);
  if (!oldPage) {
    KvJavaNotifier(wp, 604, DsCreateKelPageForJava(wp, newPage));
    return;
  }
  // A page the client never got has nothing to be compared with. DsVerifyJavaClientPages sends it
  // whole once it is on the screen.
  if (!sent(oldPage)) return;
  gSentAnything = false;
  // The parts are addressed by the old page number, because a new number reaches the client only
  // with the page's own message below.
  for (int r = 0; r < std::min(oldPage->numRects, newPage->numRects); ++r)
    DjUpdateRect(wp, &oldPage->rects[r], &newPage->rects[r], oldPage->pageNum, r);
  Out m;
  m.add(oldPage->pageNum);
  auto pair = [&](bool differs, int id, int value) {
    if (differs) m.add(id), m.add(value);
  };
  pair(oldPage->pageNum != newPage->pageNum, 1, newPage->pageNum);
  pair(oldPage->y != newPage->y, 2, newPage->y);
  pair(oldPage->pageWidth != newPage->pageWidth, 3, newPage->pageWidth);
  pair(oldPage->pageHeight != newPage->pageHeight, 4, newPage->pageHeight);
  pair(oldPage->numRects != newPage->numRects, 6, newPage->numRects);
  for (int r = oldPage->numRects; r < newPage->numRects; ++r) m.add(DsCreateKelRectForJava(wp, &newPage->rects[r]));
  // The new record takes the old one's place, so it has to carry the mark too, or the page would
  // be sent whole again.
  newPage->dsWords[kSentWord] = 1;
  if (m.size() > 1) {
    m.add(0);
    KvJavaNotifier(wp, 622, m.a);
    gSentAnything = true;
  } else {
    KvFreeData(m.a);
    // When the page's own fields are unchanged, no 622 message follows the parts, so the update is
    // closed by this notice. If nothing at all was sent, the client hears nothing.
    if (gSentAnything) KvJavaNotifier(wp, 616, KvMakeIntData(DsState(wp)->clientSequence));
  }
}

void DsVerifyJavaClientPages(WPX* wp) {
  DsDisplay* d = DsState(wp);
  // Building a page's record marks it as sent, so repeated calls do not send it twice.
  for (int p = 0; p < d->dispPageCount; ++p)
    if (!sent(&d->dispPages[p]) && DsPageOnScreen(wp, &d->dispPages[p])) DjUpdatePage(wp, nullptr, &d->dispPages[p]);
}

KelData WpJavaLineOfLoc(WPX* wp, WpLoc loc) {
  KelData out = KvMakeArray(0);
  // The result is [page, rect, urect, line]. A place that cannot be told stays the data value 0,
  // which differs from the integer 0 that stands for a first page, rectangle or line.
  for (int i = 0; i < 4; ++i) out = KvAddDataToArray(out, i, 0);
  if (!locOk(wp, loc.bead, loc.offset)) return out;
  FmLine* line = FmQuickLineFromLocation(wp, loc);
  if (!line || !line->urect || !line->urect->rect || !line->urect->rect->page) return out;
  const FmURect* u = line->urect;
  const FmRect* r = u->rect;
  const FmPage* p = r->page;
  KvOverwriteArray(out, 0, KvMakeIntData(p->pageNum));
  // The indexes come from the distance between each record and the start of its parent's array,
  // and each is checked against the parent's count before it is used.
  const int ri = int(r - p->rects), ui = int(u - r->urects), li = int(line - u->lines);
  if (ri >= 0 && ri < p->numRects) KvOverwriteArray(out, 1, KvMakeIntData(ri));
  if (ui >= 0 && ui < r->numURects) KvOverwriteArray(out, 2, KvMakeIntData(ui));
  if (li >= 0 && li < u->numLines) KvOverwriteArray(out, 3, KvMakeIntData(li));
  return out;
}

KelData WpJavaFetchPage(WPX* wp, int page, int top, int bottom) {
  if (page < 0) {
    page = -1;
    for (int p = 0; p < wp->numPages && page < 0; ++p) {
      const int y0 = DsMilsToPixY(wp, wp->pages[p].y), y1 = DsMilsToPixY(wp, wp->pages[p].y + wp->pages[p].pageHeight);
      // With a negative page number the first page that overlaps the pixels from top to bottom is
      // taken. A page that ends exactly at top or begins exactly at bottom does not count.
      if (y1 > top && y0 < bottom) page = p;
    }
  }
  if (page < 0 || page >= wp->numPages) return 0;
  FmPage* shown = DsForcePageToCache(wp, page);
  return shown ? DsCreateKelPageForJava(wp, shown) : KelData(0);
}

bool (*DsReadOnlyHook)(WPX* wp) = nullptr;

namespace {

void loadNotify(WPX* wp, const char* title, int state, int pageWidth, int pageHeight, int notice, bool reload) {
  DsDisplay* d = DsState(wp);
  KvmHourglassTaskWindows(wp->task);
  // Without a page size the window is laid out for 8.5 by 11 inches, given in mils. The height
  // never exceeds 550 pixels.
  const int width = DsMilsToPixX(wp, pageWidth > 0 ? pageWidth : 8500);
  const int height = std::min(550, DsMilsToPixX(wp, pageHeight > 0 ? pageHeight : 11000));
  const char* modified = UPbyName("wpShowModifiedStatus");
  int flags = 0;
  if (DsReadOnlyHook && DsReadOnlyHook(wp)) flags |= 1;
  if (wp->viewOnly) flags |= 2;
  // The mode takes bits 2 and 3, so mode 2 adds 8. The other flags are laid around these two bits.
  flags |= (d->htmlMode & 3) << 2;
  if (wp->macroEditor) flags |= 16;
  if (wp->formMode) flags |= 32;
  if (d->helpWindow) flags |= 64;
  if (modified && std::atoi(modified) != 0) flags |= 128;
  KelData info = KvAddIntToArray(KvAddDataToArray(KvMakeArray(0), 0, WpPackageViewPrefsForJava(wp)), 1, flags);
  KvJavaInitOrReloadNotify(0, title, state, 0, width, height, info, notice, reload ? 1 : 0);
  // The array is still ours after the notice and is freed here, with the view options nested in
  // it.
  KvFreeData(info);
  // What the client cannot do for a document.
  for (const char* item : {"SNAP_TO_CLIPBOARD@", "PIXEL_NEW_DLG@", "PIXEL_OPEN_DLG@"}) JVSetMenuItem(0, item, "", 1, 1);
}

}  // namespace

void WPJavaNotifyNewWPTask(WPX* wp, const char* title, int state, int pageWidth, int pageHeight) {
  JavaXmitMenuBar(0);
  loadNotify(wp, title, state, pageWidth, pageHeight, 14, false);
  // The client's images go once; the macro marks them posted.
  KelData posted = WpGetSessionVar(wp, "WP_IMAGES_POSTED$");
  if (!posted) {
    KelData result = KV_NULL;
    WpCallMacroByName(wp, "POST_WP_IMAGES$", nullptr, 0, &result);
    // The macro's result is not used, but it has to be freed.
    if (result) KvFreeData(result);
  }
  WpFreeSessionVar(wp, posted);
  KvSetJavaDisplayInfo(wp->task, 0);
}

void WPJavaNotifyReload(WPX* wp, const char* title, int state, int pageWidth, int pageHeight) {
  JavaXmitMenuBar(0);
  loadNotify(wp, title, state, pageWidth, pageHeight, 601, true);
}
