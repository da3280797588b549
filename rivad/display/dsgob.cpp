// Gob drawing and the format marks.
#include "dsgob.h"

#include <gdk/gdk.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "dsborder.h"
#include "dscache.h"
#include "dscoords.h"
#include "dsdraw.h"
#include "dsfit.h"
#include "dsfonts.h"
#include "dsmain.h"
#include "dspicdraw.h"
#include "dspicture.h"
#include "eqnd.h"
#include "fmline.h"
#include "fontlayer.h"
#include "imgse.h"
#include "kvfont.h"
#include "kvutils.h"
#include "xfntwrap.h"
#include "ofruntime.h"
#include "wppara.h"
#include "kvrasterfile.h"
#include "suitedirs.h"
#include "wpapp.h"
#include "wpbead.h"
#include "wpcompile.h"
#include "wpnav.h"
#include "wpnames.h"
#include "xlt.h"

namespace {

bool textKind(int k) {
  return k == FM_TEXT || k == FM_EVAL_FLD || k == FM_ERROR || (k >= FM_FLD_STRT && k <= FM_FLD_END);
}
bool isTab(int k) { return k >= FM_LEFT_TAB && k <= FM_DECIMAL_TAB; }
bool hasText(const FmGob* g) { return g->text && *g->text; }
// For text, 1 and 5 draw one line, 2 and 6 two lines, 3 and 4 one or two lines under the words
// only; 0 and 7 draw none.
int underlineKind(const WpTextAttrs* a) { return (a->textFlags & WP_TF_UNDERLINE) >> 6; }
bool leaderIsUnderscores(const FmGob* g) {
  if (!g->tabStop || !g->tabStop->leader[0]) return false;
  // The leader may fill its array without a terminating zero, so its length is bounded by the
  // array's size.
  const size_t n = strnlen(g->tabStop->leader, sizeof g->tabStop->leader);
  return std::strspn(g->tabStop->leader, "_") >= n;
}

GdkFont* screenFont(WPX* wp, int dex) {
  auto* sm = static_cast<ScreenMetrics*>(DsGetFontFromAttrDex(wp, dex));
  return sm ? static_cast<GdkFont*>(sm->font) : nullptr;
}

// Draws n characters of text in the screen font at (x, baseline y); a character of
// the suite's set that the font has no glyph for (the euro and trade mark signs) is
// drawn from its fallback in its place, the text around it where its widths put it.
void drawScreenText(WPX* wp, GdkFont* font, int dex, int x, int y, const char* text, int n) {
  DsDisplay* d = DsStateOf(wp);
  if (!DsTextHasFallback(wp, text, n, dex)) {
    kvDrawString(Dpy, d->xWindow, font, d->drawGC, x, y, text, n);
    return;
  }
  int from = 0;
  // The extra step at i == n flushes the text left after the last fallback character.
  for (int i = 0; i <= n; ++i) {
    const unsigned char c = i < n ? static_cast<unsigned char>(text[i]) : 0;
    // Without a fallback font the character stays in the surrounding stretch and is drawn in the
    // screen font.
    GdkFont* fallback = i < n && kvUnicodeOfSuiteChar(c) ? DsFallbackOfDex(wp, dex, c) : nullptr;
    if (i < n && !fallback) continue;
    if (i > from)
      kvDrawString(Dpy, d->xWindow, font, d->drawGC, x + DsWidthOfString(wp, text, from, dex), y, text + from, i - from);
    if (fallback) {
      const unsigned code = kvUnicodeOfSuiteChar(c);
      // The code goes out as one two-byte character, high byte first: the euro, 0x20AC, becomes
      // 0x20 0xAC. The length of 2 passed below counts bytes.
      const char code16[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 255)};
      kvDrawString(Dpy, d->xWindow, fallback, d->drawGC, x + DsWidthOfString(wp, text, i, dex), y, code16, 2);
    }
    from = i + 1;
  }
}

DsGobExtra* extra(WPX* wp, FmGob* g) { return DsGobExtraOf(wp, g); }

const char* black(WPX* wp) { return WpColorName(wp, XLT("Black")); }

// Window pixels to the mils of image text: rounded up, with the zoom on the screen.
int imgX(WPX* wp, int px) {
  const DsDisplay* d = DsStateOf(wp);
  const int m = DsPixToMilsX(wp, px);
  return d && !wp->printing ? m * d->zoomX / 100 : m;
}
int imgY(WPX* wp, int px) {
  const DsDisplay* d = DsStateOf(wp);
  const int m = DsPixToMilsY(wp, px);
  return d && !wp->printing ? m * d->zoomY / 100 : m;
}

// A text drawn with a changed attribute set (the pilcrow's and the newline mark's),
// clipped to the gob.
void drawMarkText(WPX* wp, FmGob* gob, int x, int baselineY, const char* face, bool bold, const char* text) {
  const WpTextAttrs* base = FmAttrsOfDex(wp, gob->attrDex);
  // The changes go into a copy, so the gob's own attribute set stays as it is.
  WpTextAttrs a = base ? *base : WpTextAttrs{};
  a.face = DsGetFontNamePtr(wp, face);
  a.textFlags = uint16_t(bold ? a.textFlags | WP_TF_BOLD : a.textFlags & ~WP_TF_BOLD);
  if (a.size <= 0) a.size = 12;
  const int dex = WpFindAttsInTable(wp, &a);
  DsDisplay* d = DsStateOf(wp);
  GdkFont* font = screenFont(wp, dex);
  if (DsUseImgText(wp, dex) || !font) {
    WpDrawImgText(wp, &a, text, imgX(wp, x), imgY(wp, baselineY), nullptr);
    return;
  }
  GdkRectangle clip{x, baselineY - gob->ascent, gob->width, gob->height};
  if (d->clipSet) {
    GdkRectangle c{d->clipRect.x, d->clipRect.y, d->clipRect.width, d->clipRect.height};
    // An empty intersection leaves before the context has been touched, so there is nothing to
    // restore.
    if (!gdk_rectangle_intersect(&clip, &c, &clip)) return;
  }
  GdkGCValues saved;
  kvGetGCValues(Dpy, d->drawGC, GDK_GC_FOREGROUND | GDK_GC_BACKGROUND, &saved);
  kvSetForeground(Dpy, d->drawGC, WpPixelFromColorName(wp, a.color));
  gdk_gc_set_clip_rectangle(d->drawGC, &clip);
  kvDrawString(Dpy, d->xWindow, font, d->drawGC, x, baselineY, text, int(std::strlen(text)));
  kvChangeGC(Dpy, d->drawGC, 0, GDK_GC_FOREGROUND | GDK_GC_BACKGROUND, &saved);
  // The context holds a single clip, which the mark's own has replaced. The display's clip must
  // come back, or be cleared if there was none, or later drawing would be cut to this gob.
  if (d->clipSet)
    DsSetClip(wp, d->clipRect.x, d->clipRect.y, d->clipRect.width, d->clipRect.height);
  else
    kvSetClipMask(Dpy, d->drawGC, nullptr);
}

// Draws the dashed line of a break on the gob's baseline, with a second line two pixels higher
// when twice is set. It draws only on the screen and only while breaks are shown.
void drawBreak(WPX* wp, int x, int y, FmGob* gob, gint8 on, gint8 off, int offset, bool twice) {
  DsDisplay* d = DsStateOf(wp);
  if (wp->printing || !d->breaks || !d->xWindow) return;
  gint8 dashes[] = {on, off};
  kvSetLineAttributes(Dpy, d->drawGC, 0, GDK_LINE_DOUBLE_DASH, GDK_CAP_BUTT, GDK_JOIN_MITER);
  // The offset is the x position modulo the dash period, which ties the pattern to the window:
  // breaks that start at different places still have their dashes in step.
  kvSetDashes(Dpy, d->drawGC, offset, dashes, 2);
  const int by = y + gob->ascent;
  kvDrawLine(Dpy, d->xWindow, d->drawGC, x, by, x + gob->width - 1, by);
  if (twice) kvDrawLine(Dpy, d->xWindow, d->drawGC, x, by - 2, x + gob->width - 1, by - 2);
  // The drawing context is shared, so the line style goes back to solid for whatever is drawn
  // next.
  kvSetLineAttributes(Dpy, d->drawGC, 0, GDK_LINE_SOLID, GDK_CAP_BUTT, GDK_JOIN_MITER);
}

}  // namespace

// Tells whether drawing the gob would have any effect under the current display settings; kinds
// not named here count as visible.
bool DsGobNeedsDisplay(WPX* wp, const FmGob* gob) {
  const DsDisplay* d = DsStateOf(wp);
  const int k = gob->kind;
  switch (k) {
    case FM_FLD_STRT:
      // A printer code counts while printing even without text, because drawing its gob is what
      // sends the code.
      return hasText(gob) || (wp->printing && (gob->gobFlags & FM_GOB_PRINTER_CODE));
    case FM_TEXT: case FM_EVAL_FLD: case FM_ERROR: case FM_FLD_SPLIT:
      return hasText(gob);
    case FM_BITMAP:
      return (d && d->picturesShown) || gob->text;
    case FM_PILCRO:
      return d && d->pilcrows;
    case FM_PAGE_BRK: case FM_SECT_BRK: case FM_COLUMN_BRK: case FM_NEWLINE:
      return d && d->breaks;
    case FM_FRAME_ANCH:
      return DsFrameAnchorsNeedDisplay(wp);
    case FM_FLD_END:
      return (gob->gobFlags & FM_GOB_ENTRY_TEXT) || hasText(gob);
    default:
      return true;
  }
}

namespace {

// Sends the gathered bytes and empties the buffer, so that a later call does not send them again;
// an empty buffer sends nothing.
void issuePrinterCode(int type, std::string* buffer) {
  if (buffer->empty()) return;
  se_prcontrol(type, buffer->c_str());
  buffer->clear();
}

}  // namespace

// Reads the words between a field's start and its split as switches and gathers their bytes. For
// example, "-ascii 27 -text E" gathers byte 27 and the letter E, sent together at the end as type
// 3.
void DsPrinterContolCode(WPX* wp, const FmGob* gob) {
  if (!wp->printing || gob->kind != FM_FLD_STRT || !(gob->gobFlags & FM_GOB_PRINTER_CODE)) return;
  const int field = gob->start.bead;
  // The bead is checked against the bead table and its class before the search for the split,
  // since the gob holds only a number.
  if (field < 1 || field >= wp->numBeads || WpClassOf(wp, field) != ED_FIELD_START) return;
  const int split = EdSearchForFieldSplit(wp, field);
  if (split <= field) return;
  std::istringstream words(WpGetRawTextFaceArray(wp, {{field + 1, 0}, {split, 0}}, false, false, false, nullptr));
  std::string word;
  words >> word;  // the field's kind
  int type = 3;
  std::string buffer;
  while (words >> word) {
    if (word == "-pcl") type = 3;
    else if (word == "-postscript") type = 1;
    else if (word == "-gdi") type = 4;
    else if (word == "-afp") type = 5;
    else if (word == "-ascii" || word == "-text" || word == "-comment") {
      std::string next;
      // A switch without its value ends the reading; what has been gathered so far is still sent.
      if (!(words >> next)) break;
      if (word == "-text") {
        buffer += next;
      } else if (word == "-ascii") {
        // A byte by its decimal value; anything else is no byte.
        char* end = nullptr;
        const long v = std::strtol(next.c_str(), &end, 10);
        // Zero is refused because the buffer is handed on as a C string, which a zero byte would
        // cut short.
        if (end && !*end && v > 0 && v < 256) buffer += char(v);
      } else if (type == 5) {
        // The bytes gathered so far go out before the comment, which keeps the output in the order
        // of the field's words.
        issuePrinterCode(5, &buffer);
        seComment(next.c_str());
      }
    }
  }
  issuePrinterCode(type, &buffer);
}

namespace {

// The anchor images' dark pixels, read once each from the suite's folder; a failed
// read is tried again at the next anchor.
struct AnchorImage {
  bool loaded = false;
  std::vector<GdkPoint> dark;
};
// Index 0 is the ordinary anchor and index 1 the transient one; all documents share them.
AnchorImage gAnchors[2];

// Returns 0 once the pixels are in memory, otherwise a nonzero status. Each failure leaves before
// a point is stored, so a repeated attempt cannot add points twice.
int loadAnchor(int which) {
  AnchorImage& a = gAnchors[which];
  if (a.loaded) return 0;
  const std::string path =
      std::string(RuveCorvexDir ? RuveCorvexDir : "") + (which ? "/wpanchr1.im" : "/wpanchor.im");
  KvRaster r;
  // The host's image reader, where a host is linked.
  if (!DsReadRasterHook) return kKvRasterNoFile;
  if (const int status = DsReadRasterHook(path.c_str(), &r); status != 0) return status;
  if (r.width > 64 || r.height > 64) return kKvRasterUnreadable;
  for (int y = 0; y < r.height; ++y)
    for (int x = 0; x < r.width; ++x) {
      const uint8_t* p = &r.rgb[(size_t(y) * size_t(r.width) + size_t(x)) * 3];
      // Dark means a channel sum below 384, an average under 128: (100, 120, 160) sums to 380 and
      // counts, while (128, 128, 128) does not.
      if (p[0] + p[1] + p[2] < 3 * 128) a.dark.push_back({x, y});
    }
  a.loaded = true;
  return 0;
}

}  // namespace

int DsDrawFrameAnchorImage(WPX* wp, int x, int y, bool cursorInside, bool transient) {
  DsDisplay* d = DsStateOf(wp);
  // Having nothing to draw on is not an error: the status is 0, and the image is not loaded.
  if (!d || !d->xWindow || !d->drawGC) return 0;
  if (const int status = loadAnchor(transient ? 1 : 0)) return status;
  // The stored points are relative to the image's corner and serve every anchor, so a copy is
  // moved to the place.
  std::vector<GdkPoint> at = gAnchors[transient ? 1 : 0].dark;
  for (GdkPoint& p : at) p.x += x, p.y += y;
  if (!at.empty()) gdk_draw_points(d->xWindow, d->drawGC, at.data(), int(at.size()));
  // An unfilled GDK rectangle of size 11 covers 12 pixels each way, which stays within the area
  // that hideAnchor clears.
  if (cursorInside) gdk_draw_rectangle(d->xWindow, transient && d->dottedGC ? d->dottedGC : d->drawGC, FALSE, x, y, 11, 11);
  return 0;
}

void DsDrawFrameAnchor(WPX* wp, int x, int y, FmGob* gob) {
  // Anchors on a line with this flag are not drawn, whatever the display setting.
  if (!DsFrameAnchorsNeedDisplay(wp) || (gob->line && (gob->line->flags & 4))) return;
  const int bead = gob->start.bead;
  DsDrawFrameAnchorImage(wp, x, y, bead > 0 && bead < wp->numBeads && WpCursorInFrame(wp, bead), false);
}

namespace {

constexpr int kAnchorWidth = 14, kAnchorHeight = 13;

// The frame being dragged: the bead of the frame urect under the press.
int draggedFrameBead(const DsDisplay* d) {
  const FmRect* r = d->pressFrameUrect ? d->pressFrameUrect->rect : nullptr;
  return r ? (r->bead ? r->bead : r->start.bead) : 0;
}

void showAnchor(WPX* wp, DsDisplay::TransientAnchor* a, const FmLine* line) {
  const DsDisplay* d = wp->display;
  // The anchor goes to the left of everything on the line, including gobs that start before the
  // column's edge. With the leftmost gob at 100 and the view scrolled by 20, x is 100 - 14 - 20 =
  // 66.
  int left = line->urect ? line->urect->x : line->x;
  for (int i = 0; i < line->numGobs; ++i) left = std::min(left, line->gobs[i].x);
  *a = {true, line->start, left - kAnchorWidth - d->viewLeft, line->y - d->viewTop};
  DsDrawFrameAnchorImage(wp, a->x, a->y, true, true);
}

// Clears the anchor's box and repaints what lay beneath it. The line is kept, so sameLine can
// still compare against a hidden anchor.
void hideAnchor(WPX* wp, DsDisplay::TransientAnchor* a) {
  if (!a->shown) return;
  DsClearArea(wp, a->x, a->y, kAnchorWidth, kAnchorHeight);
  DsExpose(wp, a->x, a->y, kAnchorWidth, kAnchorHeight, nullptr);
  a->shown = false;
}

// A line is recognised by its start position in the document, as the anchor keeps no pointer to
// it.
bool sameLine(const DsDisplay::TransientAnchor& a, const FmLine* line) {
  return a.line.bead == line->start.bead && a.line.offset == line->start.offset;
}

}  // namespace

// May stay null, which counts as no controlled task.
bool (*DsTaskControlledHook)() = nullptr;

// Begins the display for a drag: marks the line where the selected frame is anchored now. It does
// nothing while the permanent anchors are shown or when the selection is not in a frame.
void DsDrawTransientAnchor(WPX* wp) {
  DsDisplay* d = DsStateOf(wp);
  if (!d || DsFrameAnchorsNeedDisplay(wp)) return;
  const FmRect* r = DsRectFromLocation(wp, wp->selStart);
  if (!r || FmRectKindOf(r) != FM_FRAME_RECT) return;
  d->startAnchor = d->newAnchor = {};
  const int bead = r->bead ? r->bead : r->start.bead;
  if (const FmLine* line = DsBestLineForFrame(wp, r->x - d->viewLeft, r->y - d->viewTop, bead)) {
    showAnchor(wp, &d->startAnchor, line);
    // The moving anchor starts out on the same line but hidden, so moves that stay on that line
    // draw nothing.
    d->newAnchor.line = line->start;
  }
}

void DsMoveTransientAnchor(WPX* wp, int x, int y) {
  DsDisplay* d = DsStateOf(wp);
  if (!d) return;
  const FmLine* line = DsBestLineForFrame(wp, x, y, draggedFrameBead(d));
  // Most moves stay on one line; leaving here avoids clearing and repainting the anchor for each
  // of them.
  if (!line || sameLine(d->newAnchor, line)) return;
  hideAnchor(wp, &d->newAnchor);
  // Back on the line of the start anchor, which is still drawn, the moving one only records its
  // line and stays hidden.
  if (sameLine(d->startAnchor, line)) {
    d->newAnchor.line = line->start;
    return;
  }
  // A controlled task or a sticky-anchor user keeps a frame on its page anchored
  // where it was: no moving anchor is offered there.
  const FmURect* u = d->pressFrameUrect;
  if (u && u->rect && line->urect && line->urect->rect && line->urect->rect->page == u->rect->page &&
      ((DsTaskControlledHook && DsTaskControlledHook()) || UPbyName("wpStickyAnchor")))
    return;
  showAnchor(wp, &d->newAnchor, line);
}

// Ends the drag display: removes the anchors that are drawn and forgets both lines, so the next
// drag starts afresh.
void DsClearTransientAnchors(WPX* wp) {
  DsDisplay* d = DsStateOf(wp);
  if (!d) return;
  if (!DsFrameAnchorsNeedDisplay(wp)) hideAnchor(wp, &d->startAnchor);
  hideAnchor(wp, &d->newAnchor);
  d->startAnchor = d->newAnchor = {};
}

// Sends one gob to the routine for its kind. A remote client or a batch run draws only while
// printing, and during merge formatting nothing is drawn.
void DsDrawGob(WPX* wp, FmGob* gob) {
  DsDisplay* d = DsStateOf(wp);
  if (!d || (wp->remoteClient && !wp->printing) || d->mergeFormatting || (d->batch && !wp->printing)) return;
  // The printer code goes out before any text of the same field is drawn.
  if (gob->kind == FM_FLD_STRT && wp->printing) DsPrinterContolCode(wp, gob);
  if (d->cursorPainted) DsUnPaintCursor(wp);
  int x, y;
  // This is the gob's top left corner. Text and pictures are placed by their baseline and get y +
  // ascent; tabs, borders, shading, breaks and change marks take the top.
  DsScreenPosOfGob(wp, gob, &x, &y);
  switch (gob->kind) {
    case FM_TEXT: case FM_PILCRO: case FM_EVAL_FLD: case FM_NEWLINE: case FM_ERROR: case FM_FLD_STRT:
    case FM_FLD_SPLIT: case FM_FLD_END:
      DsDrawText(wp, x, y + gob->ascent, gob);
      break;
    case FM_LEFT_TAB: case FM_RIGHT_TAB: case FM_CENTER_TAB: case FM_DECIMAL_TAB:
      DsDrawTab(wp, x, y, gob);
      break;
    case FM_BITMAP:
      DsDrawPicture(wp, x, y + gob->ascent, gob);
      break;
    case FM_LEFT_BRDR: case FM_RIGHT_BRDR: case FM_TOP_BRDR: case FM_BOTTOM_BRDR: case FM_HORIZ_BRDR:
      DsDrawBorder(wp, x, y, gob);
      break;
    case FM_SHADING:
      DsDrawShading(wp, x, y, gob);
      break;
    case FM_PAGE_BRK:
      DsDrawPageBreak(wp, x, y, gob);
      break;
    case FM_SECT_BRK:
      DsDrawSectionBreak(wp, x, y, gob);
      break;
    case FM_COLUMN_BRK:
      DsDrawColumnBreak(wp, x, y, gob);
      break;
    case FM_EQN:
      if (gob->start.bead > 0) EqnDrawGob(wp, x, wp->eqnMode ? y : y + gob->ascent, gob);
      break;
    case FM_CHNG_BAR: case FM_CHNG_DEL: case FM_CHNG_ADD:
      DsDrawChangeMark(wp, x, y, gob);
      break;
    case FM_FRAME_ANCH:
      DsDrawFrameAnchor(wp, x, y, gob);
      break;
    default:
      break;
  }
}

// Draws text gobs and tab leaders, as image text or in the screen font, then their underline. The
// pilcrow and newline marks are handled first, since they have a face of their own and appear only
// on the screen.
void DsDrawText(WPX* wp, int x, int baselineY, FmGob* gob) {
  DsDisplay* d = DsStateOf(wp);
  if (!d) return;
  const int k = gob->kind;
  if (k == FM_PILCRO) {
    if (!wp->printing && d->pilcrows) drawMarkText(wp, gob, x, baselineY, "Times", false, "\xB6");
    return;
  }
  if (k == FM_NEWLINE) {
    if (!wp->printing && d->breaks) drawMarkText(wp, gob, x, baselineY, "Symbol", true, "\xBF");
    return;
  }
  if (!textKind(k) && !isTab(k)) return;
  if (k == FM_FLD_END && wp->printing && !d->fieldCodes && gob->start.bead > 0 && gob->start.bead < wp->numBeads &&
      (wp->beads[gob->start.bead]->flags & 0x4000))
    return;
  // The runs must be decided before the text is drawn, as the screen path below reads them from
  // the gob's block.
  if (k == FM_TEXT) DsBustUpGob(wp, gob);
  // The shading goes down first so that the text lies on top of it.
  if (gob->gobFlags & FM_GOB_ENTRY_TEXT) DsDrawEntryFieldShading(wp, gob);
  if (!hasText(gob)) {
    // A gob without text can still carry the link mark, which needs its underline.
    if (gob->gobFlags & (1u << 3)) DsDrawUnderline(wp, gob);
    return;
  }
  const int textX = x + extra(wp, gob)->textOffset;
  const int n = int(std::strlen(gob->text));
  if (DsUseImgText(wp, gob->attrDex)) {
    const WpTextAttrs* a = FmAttrsOfDex(wp, gob->attrDex);
    WpDrawImgText(wp, a, gob->text, imgX(wp, textX), imgY(wp, baselineY), nullptr);
  } else if (GdkFont* font = screenFont(wp, gob->attrDex); font && d->xWindow) {
    const WpTextAttrs* a = FmAttrsOfDex(wp, gob->attrDex);
    GdkGCValues saved;
    kvGetGCValues(Dpy, d->drawGC, GDK_GC_FOREGROUND | GDK_GC_BACKGROUND | GDK_GC_FONT, &saved);
    // The context changes only for another colour: most text is in the context's own.
    const unsigned long pixel = WpPixelFromColorName(wp, a ? a->color : nullptr);
    const bool recolour = pixel != saved.foreground.pixel;
    if (recolour) kvSetForeground(Dpy, d->drawGC, pixel);
    auto* e = static_cast<DsGobExtra*>(gob->dsPtr);
    if (e && e->numRuns) {
      // The runs in one request: each item's delta moves the pen from the end of the
      // run before it to its own place.
      const DsSubRun* runs = DsGobRuns(e);
      // A text item request draws in one font, so text with fallback characters is drawn run by
      // run instead.
      if (DsTextHasFallback(wp, gob->text, n, gob->attrDex)) {
        for (int r = 0; r < e->numRuns; ++r)
          if (runs[r].length > 0)
            drawScreenText(wp, font, gob->attrDex, textX + runs[r].x, baselineY, gob->text + runs[r].first,
                           runs[r].length);
      } else {
        std::vector<XTextItem> items;
        int pen = 0;
        for (int r = 0; r < e->numRuns; ++r) {
          if (runs[r].length <= 0) continue;
          // The delta is the gap between the pen and the run's place: runs at 0 and 17, the first
          // 15 wide, get deltas 0 and 2. None as the item's font keeps the context's font.
          items.push_back({const_cast<char*>(gob->text + runs[r].first), runs[r].length, runs[r].x - pen, None});
          pen = runs[r].x + DsWidthOfString(wp, gob->text + runs[r].first, runs[r].length, gob->attrDex);
        }
        // The items name no font, so the context must hold the right one before the request; it is
        // left there afterwards.
        if (saved.font != font) kvSetFont(Dpy, d->drawGC, font);
        kvDrawTextItems(Dpy, d->xWindow, d->drawGC, textX, baselineY, items.data(), int(items.size()));
      }
    } else {
      drawScreenText(wp, font, gob->attrDex, textX, baselineY, gob->text, n);
    }
    if (recolour) kvChangeGC(Dpy, d->drawGC, 0, GDK_GC_FOREGROUND, &saved);
  }
  DsDrawUnderline(wp, gob);
}

// Distances in pixels from the baseline, downwards for the underlines and upwards for the strike
// line. Without attributes or metrics the defaults of the first line stand.
void DsGetUnderlineOffsetFromMetrics(WPX* wp, const FmGob* gob, int* thickness, int* offset, int* doubleOffset,
                                     int* strikeOffset) {
  *thickness = 1, *offset = 1, *doubleOffset = 3, *strikeOffset = 1;
  const DsDisplay* d = DsStateOf(wp);
  if (gob->attrDex <= 0) return;
  const TargetFontMetrics* tfm = DsTargetMetricsFromDex(wp, gob->attrDex);
  const TargetMetrics* m = tfm ? tfm->scaled : nullptr;
  if (m) {
    // The metrics give the underline position as negative below the baseline, hence the sign
    // changes. Thickness 20, position -30 and x-height 200 give 20, 30, 70 and 110: the double
    // line sits two thicknesses below the first, the strike line near half the x-height.
    int v[4] = {m->underlineThickness, -m->underlinePosition, 2 * m->underlineThickness - m->underlinePosition,
                (m->underlineThickness + m->xHeight) / 2};
    for (int& value : v) {
      // Units of 300 per inch become mils by 10/3, rounded up: 1 becomes 4 and 3 becomes 10.
      if (tfm->resolution == 300) value = (10 * value + 2) / 3;
      value = DsMilsToPixY(wp, value);
    }
    *thickness = v[0], *offset = v[1], *doubleOffset = v[2], *strikeOffset = v[3];
  }
  const int t = std::max(*thickness, 1);
  if (wp->printing) {
    // The least distance of the second line when printing: thickness 1 at offset 1 asks for 5,
    // thickness 4 at offset 1 for 11.
    const int least = *thickness <= 1 ? *offset + t + 3 : *thickness == 2 ? *offset + 6 : *offset + *thickness + 6;
    *doubleOffset = std::max(*doubleOffset, least);
  } else if (d) {
    int ascent = 0;
    const int height = DsFontHeight(wp, gob->attrDex, &ascent);
    // On the screen the second line moves down if it would touch the first and the descent has
    // room. With thickness and offset 1 and a double offset of 2, it moves to 3, leaving one blank
    // row.
    if (height - ascent > 2 * t && *doubleOffset + 1 - (t + *offset) <= 1) *doubleOffset = t + *offset + 1;
  }
}

void DsDrawUnderline(WPX* wp, FmGob* gob) {
  const DsDisplay* d = DsStateOf(wp);
  const WpTextAttrs* a = gob->attrDex > 0 ? FmAttrsOfDex(wp, gob->attrDex) : nullptr;
  if (!d || !a) return;
  int kind = underlineKind(a);
  bool strike = a->textFlags & WP_TF_STRIKE;
  const bool linkMark = gob->gobFlags & (1u << 3);
  if (gob->kind == FM_FLD_END && linkMark && !d->fieldCodes) {
    // While field codes are hidden, the end of a linked field is underlined like its text; this
    // case must come before the test that drops field marks.
    kind = 1, strike = false;
  } else if (FmGobIsFormatChar(gob->kind) || FmGobIsFieldChar(gob->kind)) {
    return;
  }
  if (linkMark) kind = 1;
  // A leader of underscores is drawn as a real underline, unless the tab already has a continuous
  // one or kind 7 rules it out.
  if (isTab(gob->kind) && (kind == 0 || kind >= 3) && kind != 7 && leaderIsUnderscores(gob)) kind = 1;
  if ((kind == 0 || kind == 7) && !strike) return;
  // A tab has no words to underline, so the word kinds and kinds 5 and 6 draw no line there; a
  // strike line still does.
  if (isTab(gob->kind) && kind >= 3 && kind <= 6) kind = 0;
  int width = gob->width;
  // Trailing spaces at the end of a line are left out of the underline and the strike line, except
  // when a pilcrow follows or the gob is marked as a link.
  if (hasText(gob) && !linkMark && FmGobIsLastInLine(wp, gob)) {
    bool pilcrowAfter = false;
    for (const FmGob* g = gob + 1; gob->line && g < gob->line->gobs + gob->line->numGobs; ++g)
      pilcrowAfter |= g->kind == FM_PILCRO;
    if (!pilcrowAfter) {
      const int n = int(std::strlen(gob->text));
      int trailing = n;
      while (trailing > 0 && gob->text[trailing - 1] == ' ') --trailing;
      // Measured through the same sub-runs as the drawing, so the line stops where the last
      // visible character does.
      if (trailing < n) width -= DsGobCharsWidth(wp, gob, trailing, n - trailing);
    }
  }
  int thickness, offset, doubleOffset, strikeOffset;
  DsGetUnderlineOffsetFromMetrics(wp, gob, &thickness, &offset, &doubleOffset, &strikeOffset);
  int x, y;
  DsScreenPosOfGob(wp, gob, &x, &y);
  const int base = y + gob->ascent;
  if (strike) DsDrawLine(wp, x, base - strikeOffset, x + width - 1, base - strikeOffset, thickness, a->color);
  if (kind == 1 || kind == 2 || kind == 5 || kind == 6) {
    DsDrawLine(wp, x, base + offset, x + width - 1, base + offset, thickness, a->color);
    if (kind == 2 || kind == 6)
      DsDrawLine(wp, x, base + doubleOffset, x + width - 1, base + doubleOffset, thickness, a->color);
  } else if ((kind == 3 || kind == 4) && hasText(gob)) {
    const int n = int(std::strlen(gob->text));
    // Underlines each stretch between spaces on its own; only the space character separates words
    // here.
    for (int i = 0; i < n;) {
      if (gob->text[i] == ' ') {
        ++i;
        continue;
      }
      int j = i;
      while (j < n && gob->text[j] != ' ') ++j;
      // Gaps between runs are part of these widths: in a fitted "ab cd" whose second run starts at
      // 17, the line under "cd" starts at 17 too.
      const int x0 = x + DsGobCharsWidth(wp, gob, 0, i), x1 = x0 + DsGobCharsWidth(wp, gob, i, j - i);
      DsDrawLine(wp, x0, base + offset, x1, base + offset, thickness, a->color);
      if (kind == 4) DsDrawLine(wp, x0, base + doubleOffset, x1, base + doubleOffset, thickness, a->color);
      i = j;
    }
  }
}

// ---------------------------------------------------------------------------
// Marks.

bool DsFrameAnchorsNeedDisplay(WPX* wp) {
  const DsDisplay* d = DsStateOf(wp);
  // Anchors have no setting of their own: they follow the pilcrows and are never shown in print.
  return d && !wp->printing && d->pilcrows;
}

void DsDrawTab(WPX* wp, int x, int y, FmGob* gob) {
  DsDisplay* d = DsStateOf(wp);
  // DsDrawText draws the underline itself, so the direct call is only for a tab without leader
  // text; doing both would draw it twice.
  if (hasText(gob))
    DsDrawText(wp, x, y + gob->ascent, gob);
  else
    DsDrawUnderline(wp, gob);
  if (wp->printing || !d->pilcrows || !d->xWindow) return;
  // The arrow's head reaches back 5 pixels from the tip, but not past the gob's left edge: 40 wide
  // puts it at x + 34, 4 wide at x.
  const int w = gob->width, h = gob->height, tipX = x + w - 1, tipY = y + h / 2, headX = std::max(x, x + w - 6);
  kvDrawLine(Dpy, d->xWindow, d->drawGC, x, tipY, tipX, tipY);
  kvDrawLine(Dpy, d->xWindow, d->drawGC, headX, y, tipX, tipY);
  kvDrawLine(Dpy, d->xWindow, d->drawGC, headX, y + h - 1, tipX, tipY);
}

// The offset is x modulo 3, the length of one dash and gap: x = 10 gives 1. The column break has a
// period of 4 and uses x modulo 4.
void DsDrawPageBreak(WPX* wp, int x, int y, FmGob* gob) { drawBreak(wp, x, y, gob, 1, 2, x - 3 * (x / 3), false); }
void DsDrawSectionBreak(WPX* wp, int x, int y, FmGob* gob) { drawBreak(wp, x, y, gob, 1, 2, x - 3 * (x / 3), true); }
void DsDrawColumnBreak(WPX* wp, int x, int y, FmGob* gob) { drawBreak(wp, x, y, gob, 1, 3, x % 4, false); }

void DsDrawChangeMark(WPX* wp, int x, int y, FmGob* gob) {
  const DsDisplay* d = DsStateOf(wp);
  if (gob->kind == FM_CHNG_BAR) {
    // Multiplying before dividing keeps the integer result from collapsing to zero: a scale of
    // 100/1000 gives a thickness of 3.
    DsDrawLine(wp, x, y, x, y + gob->height - 1, 30 * d->xScaleNum / d->xScaleDen, black(wp));
    return;
  }
  WpTextAttrs a{};
  a.face = DsGetFontNamePtr(wp, "Zapf Dingbats");
  a.size = 12;
  a.color = black(wp);
  int ascent = 0;
  FmFontHeight(wp, &a, 0, &ascent);
  // Image text is placed by its baseline in mils, so the ascent from the layout's font measure is
  // added after the gob's top has been converted.
  WpDrawImgText(wp, &a, gob->kind == FM_CHNG_ADD ? ":" : "Q", imgX(wp, x), imgY(wp, y) + ascent, nullptr);
}

// ---------------------------------------------------------------------------
// Clear areas.

void DsSetGobClearArea(WPX* wp, FmGob* gob) {
  // Fitting may regrow the gob's block: decide it before holding the block.
  if (gob->kind == FM_TEXT) DsBustUpGob(wp, gob);
  DsGobExtra* e = extra(wp, gob);
  int x = gob->x, y = gob->y, w = gob->width, h = std::max(e->heightUsed, gob->height);
  const int k = gob->kind;
  if (k == FM_TEXT) {
    h = e->heightUsed;
    // The drawn characters may be wider than the gob, and the area must cover both.
    if (hasText(gob)) w = std::max(w, DsGobCharsWidth(wp, gob, 0, int(std::strlen(gob->text))));
    int ascent = 0;
    const int height = DsFontHeight(wp, gob->attrDex, &ascent);
    // A screen font taller than the gob would leave traces outside it. With gob ascent 10, used
    // height 14, font ascent 12 and font height 17, the top moves up 2 and the height becomes 16,
    // then 17 for the descent.
    if (ascent > gob->ascent) y -= ascent - gob->ascent, h += ascent - gob->ascent;
    if (height - ascent > e->heightUsed - gob->ascent) h += height - ascent - (e->heightUsed - gob->ascent);
    int left = 0, right = 0;
    DsFontLRBearings(wp, gob->attrDex, &left, &right);
    // Glyphs can reach past their own width on either side, so the box grows by both bearings.
    x -= left, w += left + right;
  } else if (k == FM_PILCRO || k == FM_NEWLINE) {
    h = gob->height;
  } else if (k == FM_SHADING) {
    DsShadingClearArea(wp, gob, &x, &y, &w, &h);
  } else if (FmGobIsBorderKind(k)) {
    DsBorderClearArea(wp, gob, &x, &y, &w, &h);
  } else if (gob->gobFlags & FM_GOB_PRINTER_CODE) {
    // Printing reaches a printer code's gob by its place even when it shows nothing.
    w = std::max(w, 1), h = std::max(h, 1);
  }
  const WpTextAttrs* a = gob->attrDex > 0 ? FmAttrsOfDex(wp, gob->attrDex) : nullptr;
  // Underline and strike lines can fall outside the font's box. Tabs with kind 3 and up are left
  // out, as those kinds draw no line on a tab.
  if ((k <= FM_BITMAP || k == FM_EVAL_FLD || k == FM_ERROR) && hasText(gob) && a &&
      (underlineKind(a) || (a->textFlags & WP_TF_STRIKE)) && !(isTab(k) && underlineKind(a) >= 3)) {
    int thickness, offset, doubleOffset, strike;
    DsGetUnderlineOffsetFromMetrics(wp, gob, &thickness, &offset, &doubleOffset, &strike);
    const int t = std::max(thickness, 1), base = gob->y + gob->ascent, kind = underlineKind(a);
    int top = y, bottom = y + h;
    if (a->textFlags & WP_TF_STRIKE) top = std::min(top, base - strike), bottom = std::max(bottom, base - strike + t);
    if (kind) {
      // The odd kinds have one line and the even kinds two, so the second line's offset is the
      // lowest for an even kind.
      const int lowest = base + (kind % 2 ? offset : doubleOffset);
      bottom = std::max(bottom, lowest + t);
    }
    y = top, h = bottom - top;
  }
  // Stored in page coordinates and at least one pixel each way, so scrolling does not make it
  // stale and no gob has an empty area.
  e->clearX = x, e->clearY = y, e->clearWidth = std::max(w, 1), e->clearHeight = std::max(h, 1);
  gob->gobFlags |= DS_GOB_CLEAR_VALID;
}

void DsGetGobClearArea(WPX* wp, FmGob* gob, int* x, int* y, int* w, int* h) {
  // Recomputed when the flag is down or the block is gone; whatever changes the gob's place, size
  // or text must drop the flag to get a new area.
  if (!(gob->gobFlags & DS_GOB_CLEAR_VALID) || !gob->dsPtr) DsSetGobClearArea(wp, gob);
  const DsGobExtra* e = static_cast<const DsGobExtra*>(gob->dsPtr);
  const DsDisplay* d = DsStateOf(wp);
  *x = e->clearX - (d ? d->viewLeft : 0);
  *y = e->clearY - (d ? d->viewTop : 0);
  *w = e->clearWidth;
  *h = e->clearHeight;
}

void DsCheckGobSanity(WPX*, FmGob*) {}
