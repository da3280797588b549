// A text on the screen: each run gets an X screen font close to its printer font at
// the current zoom and transform (or letterforms when none fits), then the text is
// drawn in up to three passes (drop shadow, counter-shadow, the text), run by run in
// batches of neighbouring characters; during an edit only what changed is erased and
// drawn again. With output going to the drawing stream the text is handed to it.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "fontlayer.h"
#include "imgtext.h"
#include "kvtdisplay.h"
#include "setpxval.h"
#include "xlt.h"
#include "kvtscreenhooks.h"

namespace {

// Any one of the three alternates is enough to send chooseScreenFont to a lookup by family,
// weight, slant and size; a record with none of them serves the screen itself.
bool hasAlternate(const FontRecord* fr) { return fr->windowsAlternate || fr->xAlternate || fr->largeXAlternate; }

// Sets the run's screenFontName and its kRunScreenFont bit. A scalable record gets a name formed
// at the wanted size; any other gets the closest raster name, and the remaining difference goes to
// setDrawMethod, which judges whether that font can be drawn with.
char* chooseScreenFont(Kvtext* text, TxAttr* run, FontRecord* fr) {
  float ys = 1.0f;
  extractYscale(&run->zoomedXform, &ys);
  // The size is cut to whole points: 12 points at a y scale of 1.5 ask for 18, while 10 points at
  // 1.25 ask for 12, not 12.5.
  const int screenPoints = int(run->pointSize * ys);
  FontRecord* screen = fr;
  if (hasAlternate(fr)) {
    FontRecord* base = nullptr;
    screen = nullptr;
    if (char* err = kvGetFontRecordForScreen(fr->family, fr->weight, fr->slant, screenPoints, &base, &screen))
      return err;
    // The lookup may give only a base record, which then serves. If it gives neither, screen stays
    // null, no name is formed, and the error below is returned.
    if (!screen) screen = base;
  }
  int scalable = 0, diff = 0;
  char* name = nullptr;
  if (screen && (screen->flags & kFlagScalable) && screen->scalableName) {
    auto* buf = static_cast<char*>(std::malloc(kXlfdBufferSize));
    if (!buf) return nullptr;
    kvtFormScalableName(screen->scalableName, screenPoints, ScreenRes, nullptr, buf);
    name = kvStrdup(buf);
    std::free(buf);
    scalable = 1;
  } else if (screen) {
    if (const char* raster = getClosestRasterName(screen, run, &diff)) name = kvStrdup(raster);
  }
  if (!name) return getErrString(XLT("Screenfont name is null for font named"), run->fontFullName);
  run->screenFontName = name;
  // The bit is cleared before it is set again, so an earlier decision cannot survive a new font
  // name. It later picks the painter in kvtSubDispTx and decides whether letterforms are fetched.
  run->runFlags = (run->runFlags & ~kRunScreenFont) | (setDrawMethod(text, run, scalable, diff, ys) ? kRunScreenFont : 0);
  return nullptr;
}

}  // namespace

// Readies the runs from the one holding editStart to the last. The flag kDisplayable is set only
// after all of them succeeded, so after an error the next call goes through them again. A run that
// already has a screenFontName keeps it.
char* kvtDisplayableText(Kvtext* text) {
  if (!text) return getErrString(XLT("The text pointer is null.."), nullptr);
  if (!(text->stateFlags & kMeasured))
    if (char* err = kvtMeasuredText(text)) return err;
  int off = 0;
  TxAttr* first = attrSegAtPos(text, text->edit.editStart, &off);
  if (!first) first = text->runs;
  int index = text->edit.editStart;
  // A text without runs leaves first null; the loop then starts at runCount, does nothing, and the
  // text still becomes displayable.
  for (int ri = first ? int(first - text->runs) : text->runCount; ri < text->runCount; ri++) {
    TxAttr* run = &text->runs[ri];
    // Only the first run can be entered in its middle, and off tells how far in. With editStart
    // 14, off 4 and a count of 10 the run began at 10, so from is 14 and to is 14 - 4 + 10 - 1 =
    // 19; the next run starts at 20.
    const int from = index, to = (run == first ? index - off : index) + run->count - 1;
    index = to + 1;
    if (!run->fontFullName) return getErrString(XLT("The font family name is null.."), nullptr);
    FontRecord* fr = nullptr;
    if (char* err = kvGetFontRecord(run->fontFullName, &fr)) return err;
    run->fontRecord = fr;
    if (!(fr->flags & kFlagHasScreenNames)) return getErrString(XLT("No screenfont names for"), run->fontFullName);
    if (fr->metricsFileCount < 1 || !fr->metricsFiles)
      return getErrString(XLT("Font metrics file name is null for font named"), run->fontFullName);
    if (char* err = kvGetTargetMetrics(fr->metricsFiles[0], fr, &run->targetMetrics)) return err;
    if (!run->screenFontName)
      if (char* err = chooseScreenFont(text, run, fr)) return err;
    if (char* err = kvGetScreenMetrics(run->screenFontName, nullptr, &run->screenMetrics)) return err;
    // An empty run gives to = from - 1 and is passed over here, as is a run that begins at or past
    // the end of the text.
    if (text->perChars && from <= to && from < text->length) {
      updateScreenChars(run, text->perChars, from, to);
      if (!(run->runFlags & kRunScreenFont)) getLetterformInfo(run, text->perChars, from, to, text->heap);
    }
  }
  text->stateFlags |= kDisplayable;
  return nullptr;
}

// A null text does not count as ready: it goes on to kvtDisplayableText, which answers with the
// error string.
char* constructForDisplay(Kvtext* text) {
  if (text && (text->stateFlags & kDisplayable)) return nullptr;
  return kvtDisplayableText(text);
}

// Draws through a temporary Kvtext on the stack. Zeroing it first leaves no old text and an
// editStart of 0, so dispTx draws the whole string. The contents are released by dkvtext, but the
// struct itself must not go to txfree.
void kvDrawText(void* display, const uint16_t* chars, int count, int x, int y, const TextAttr* attrs,
                uint32_t mask) {
  Kvtext t;
  std::memset(&t, 0, sizeof t);
  setDefaultTextAttrs(&t, attrs, mask);
  insChars(&t, chars, 0, count);
  setPos(&t, {x, y});
  if (char* err = dispTx(display, nullptr, &t, nullptr)) freeErrString(err);
  dkvtext(&t);
}

// --- Passes ----------------------------------------------------------------------------

int kvtGetShadowDisplayInfo(Kvtext* text, const TxAttr* run, int pass) {
  // The answer 0 means that the pass draws this run, 1 that it does not. The counter-shadow is for
  // shadow kinds 3 and 4 alone, the drop shadow for every kind but 0. Pass 0 also gets 1, so
  // callers test for it before asking.
  if (!run->fill || run->fill->shadowKind == 0) return 1;
  if (pass == 1)
    return (text->stateFlags & kDrawCounterShadow) && (run->fill->shadowKind == 3 || run->fill->shadowKind == 4) ? 0 : 1;
  if (pass == 2) return (text->stateFlags & kDrawDropShadow) ? 0 : 1;
  return 1;
}

namespace {

// Cyan goes to the top byte and black to the lowest: 0, 255, 128, 16 become 0x00FF8010.
PackedCMYK packed(const NamedColor& c) {
  return PackedCMYK(c.cyan) << 24 | PackedCMYK(c.magenta) << 16 | PackedCMYK(c.yellow) << 8 | c.black;
}

// A run's colours for a shadow pass, and their restoration.
struct PassColors {
  TxAttr* run = nullptr;
  NamedColor saved[4];
  PackedCMYK savedText = 0;

  // Recolours the run's own fill, line and text colour in place, since the painters are handed the
  // run and not a colour. The run must have a fill, which holds once kvtGetShadowDisplayInfo has
  // answered 0. Call restore before the next apply, or the saved colours are lost.
  void apply(TxAttr* r, int pass) {
    FillPattern* f = r->fill;
    run = r;
    saved[0] = f->fill.foreColor, saved[1] = f->fill.backColor;
    saved[2] = f->line.foreColor, saved[3] = f->line.backColor;
    savedText = r->textColor;
    NamedColor c = f->shadowColor;
    if (pass == 1) {
      NamedColor w;
      GetWashoutColor(&f->shadowColor, &w);
      c = f->fill.foreColor;  // keeps its key and name
      c.cyan = w.cyan, c.magenta = w.magenta, c.yellow = w.yellow, c.black = w.black;
    }
    f->fill.foreColor = f->fill.backColor = f->line.foreColor = f->line.backColor = c;
    r->textColor = packed(c);
  }
  // A null run means nothing was applied, so this can be called after every run, drawn or not, and
  // a second call changes nothing.
  void restore() {
    if (!run) return;
    FillPattern* f = run->fill;
    f->fill.foreColor = saved[0], f->fill.backColor = saved[1];
    f->line.foreColor = saved[2], f->line.backColor = saved[3];
    run->textColor = savedText;
    run = nullptr;
  }
};

// A zoom of 1000 is full size: an offset of 30 at zoom 1500 becomes 45, and the counter-shadow
// takes -45. The product is formed in double, so it cannot overflow an int, and is then cut
// towards zero.
Point passOffset(const Kvtext* text, const TxAttr* run, int pass) {
  if (pass == 0 || !run->fill) return {0, 0};
  Point o{int(double(run->fill->shadowOffsetX) * text->zoomX / 1000), int(double(run->fill->shadowOffsetY) * text->zoomY / 1000)};
  if (pass == 1) o = {-o.x, -o.y};
  return o;
}

void setTextClips(Kvtext* text, const int32_t* clip) {
  kvtScreen().setClip(text, kvTextGC, clip, nullptr);
  kvtScreen().setClip(text, kvTextCursorGC, clip, nullptr);
  kvtScreen().setClip(text, kvTextStencilGC, clip, nullptr);
}

void drawBullet(Kvtext* text, TxAttr* run, Point at, Point off, int pass, const int32_t* clip) {
  Bullet* b = run->indent->bullet;
  int32_t rect[4];
  kvtBulletRect(text, run, at, rect);
  // The sum is formed in 64 bits so that it cannot wrap before kvtHeld takes it. Only the first
  // two entries move with the shadow; the other two stay as kvtBulletRect set them.
  rect[0] = kvtHeld(int64_t(rect[0]) + off.x);
  rect[1] = kvtHeld(int64_t(rect[1]) + off.y);
  b->viewContext = text->viewContext;
  if (b->draw) b->draw(run->indent, run->size, run->fill, rect, pass, (run->runFlags & kRunDirectPixel) ? 1 : 0);
  b->bulletFlags &= ~1;
  // The bullet's draw function is foreign to this code, so the three clips are set again before
  // any more text is painted.
  setTextClips(text, clip);
}

constexpr uint8_t kChanged = kAttrChanged | kCharRedraw | kCharInserted | kCharMoved;

}  // namespace

// Draws one pass, from editStart on: 2 is the drop shadow, 1 the counter-shadow, 0 the text. The
// point x, y must already hold the spacing and penShift of the first character drawn. Error
// returns come before a run's colours are changed, so none leaves a run recoloured.
char* kvtSubDispTx(void* display, void* drawable, Kvtext* text, const int32_t* clip, int x, int y, int pass) {
  auto* d = static_cast<GdkDrawable*>(drawable);
  Point pen{x, y};
  // Without an old text there is nothing on the screen to keep, so each character is drawn;
  // otherwise only the changed ones are, unless the edit has set layout flags.
  const bool redrawAll = !text->oldText || text->edit.layoutFlags != 0;
  if (text->length == 0) {
    TxAttr* run = text->runCount > 0 ? &text->runs[0] : nullptr;
    if (run && run->indent && run->indent->bullet && run->indent->bullet->showBullet) {
      const bool draws = pass == 0 || kvtGetShadowDisplayInfo(text, run, pass) == 0;
      if (draws && (redrawAll || (run->indent->bullet->bulletFlags & 1))) {
        PassColors colors;
        if (pass != 0) colors.apply(run, pass);
        drawBullet(text, run, pen, passOffset(text, run, pass), pass, clip);
        colors.restore();
      }
    }
    text->edit.trackEdits = 1;
    return nullptr;
  }
  int off = 0;
  TxAttr* firstRun = attrSegAtPos(text, text->edit.editStart, &off);
  if (!firstRun) return nullptr;
  int i = text->edit.editStart;
  for (int ri = int(firstRun - text->runs); ri < text->runCount && i < text->length; ri++) {
    TxAttr* run = &text->runs[ri];
    if (run->count <= 0) continue;
    const int runStart = i, runEnd = std::min(text->length, i + run->count - (run == firstRun ? off : 0));
    if (!run->screenFontName) return getErrString(XLT("The screenfont name is null for font named"), run->fontFullName);
    if (char* err = kvGetScreenMetrics(run->screenFontName, nullptr, &run->screenMetrics)) return err;
    // A character's spacing and penShift move the pen before it, its advanceVector after it. This
    // line does the first part for the first character of a later run, the loop below for the
    // others; for the very first character dispTx has done it.
    if (run != firstRun) pen = kvtHeldSum(kvtHeldSum(pen, text->perChars[i].spacing), text->perChars[i].penShift);
    const GlyphPainter paint = (run->runFlags & kRunScreenFont) ? kvtScreen().qDrawText : kvtScreen().drawLetterforms;
    const bool draws = pass == 0 || kvtGetShadowDisplayInfo(text, run, pass) == 0;
    PassColors colors;
    if (pass != 0 && draws) colors.apply(run, pass);
    const Point po = draws ? passOffset(text, run, pass) : Point{0, 0};
    const bool ruled = run->underline || (run->runFlags & kRunStrikeThrough);
    int batchStart = -1;
    Point start{0, 0}, end{0, 0};
    // Paints the characters from batchStart up to but not including upTo, and closes the batch.
    // The ruling gets the same shifted points as the glyphs, so an underline moves with its
    // shadow.
    auto paintBatch = [&](int upTo) {
      const Point pts[2] = {kvtHeldSum(start, po), kvtHeldSum(end, po)};
      paint(Dpy, display, d, kvTextGC, text, run, batchStart, upTo - batchStart, pts);
      if (ruled) kvtScreen().drawRuling(text, display, d, run, batchStart, upTo - batchStart, pts[0], pts[1], 0);
      batchStart = -1;
    };
    Point prevOffset{0, 0};
    for (; i < runEnd; i++) {
      PerChar& c = text->perChars[i];
      if (i > runStart) pen = kvtHeldSum(kvtHeldSum(pen, c.spacing), c.penShift);
      const bool overflow = c.lineFlags & kOverflow;
      const bool changed = c.charFlags & kChanged;
      if (run->indent && draws && !overflow &&
          kvtHasBullet(text, run, i > 0 ? &text->perChars[i - 1] : nullptr, i) && run->indent->bullet &&
          ((run->indent->bullet->bulletFlags & 1) || redrawAll || changed))
        drawBullet(text, run, pen, po, pass, clip);
      const bool drawn = !overflow && draws && (redrawAll || changed);
      // A batch has one start and one end point, so it must close before a character that is not
      // drawn or is offset differently. If only characters 5 to 9 changed, it opens at 5 and is
      // painted at i = 10 with a count of 5.
      if (batchStart >= 0 && (!drawn || kvtHasOffset(&c, prevOffset))) paintBatch(i);
      if (drawn && batchStart < 0) {
        batchStart = i;
        start = kvtHeldSum(pen, c.offset);
        if (c.ch == 9) start = kvtHeldSum(start, c.advanceVector);
      }
      // The pen moves on for characters that are not drawn too, or the changed ones after them
      // would land in the wrong place.
      pen = kvtHeldSum(pen, c.advanceVector);
      end = kvtHeldSum(pen, c.offset);
      prevOffset = c.offset;
    }
    // A batch never crosses into the next run, because painter, font and colours belong to the
    // run; it must be painted before the colours are restored.
    if (batchStart >= 0) paintBatch(i);
    colors.restore();
  }
  text->edit.trackEdits = 1;
  return nullptr;
}

// The passes run in the order 2, 1, 0 so that the text lies over its shadows. The old text and
// editStart are needed by all of them and are therefore given up only after the text pass has
// succeeded.
char* dispTx(void* display, void* drawable, Kvtext* text, const int32_t* clip) {
  if (!text) return getErrString(XLT("The text pointer is null.."), nullptr);
  if (TmAmSE) {
    if (!(text->stateFlags & kMeasured))
      if (char* err = kvtMeasuredText(text)) return err;
    if (text->stateFlags & kDrawDropShadow) seText(text, clip, 2);
    if (text->stateFlags & kDrawCounterShadow) seText(text, clip, 1);
    if (!(text->stateFlags & kNoTextPass)) seText(text, clip, 0);
    return nullptr;
  }
  if (!(text->stateFlags & kDisplayable))
    if (char* err = kvtDisplayableText(text)) return err;
  auto* d = static_cast<GdkDrawable*>(drawable);
  if (clip) std::memcpy(text->displayRect, clip, sizeof text->displayRect);
  setTextClips(text, clip);
  // Drawing resumes at the pen of character editStart.
  const Kvtext* from = text->oldText && text->edit.editStart >= 1 ? text->oldText : text;
  Point origin = from->pos;
  if (from->perChars && from->length > 0) {
    origin = kvtHeldSum(kvtHeldSum(origin, from->perChars[0].penShift), from->perChars[0].spacing);
  }
  const bool editing = text->edit.editFlags & 8;
  if (editing) liftCursor(display, d, text, clip);
  if (Kvtext* old = text->oldText) {
    // The old text is erased under the clip stored with it when it has one, not under the new
    // clip; a zero in either of the last two entries counts as no stored clip.
    const int32_t* stored = old->displayRect[2] && old->displayRect[3] ? old->displayRect : nullptr;
    kvtScreen().setClip(text, kvTextCursorGC, stored, nullptr);
    kvtScreen().setClip(text, kvLiftGC, stored, nullptr);
    kvtScreen().liftOld(display, d, text);
    kvtScreen().unSetClip(kvLiftGC, stored);
    kvtScreen().setClip(text, kvTextCursorGC, clip, nullptr);
  }
  if (editing) {
    kvtScreen().setClip(text, kvLiftGC, clip, nullptr);
    int32_t r[4] = {};
    kvtSnapshotFieldBounder(text, r);
    kvtScreen().extendFieldBounder(text, display, d, (text->edit.editFlags & 16) ? nullptr : r);
    std::memcpy(text->edit.damageRect, r, sizeof r);
    kvtScreen().unSetClip(kvLiftGC, clip);
  }
  char* err = nullptr;
  if (text->stateFlags & kDrawDropShadow) err = kvtSubDispTx(display, d, text, clip, origin.x, origin.y, 2);
  if (!err && (text->stateFlags & kDrawCounterShadow)) err = kvtSubDispTx(display, d, text, clip, origin.x, origin.y, 1);
  if (!err && !(text->stateFlags & kNoTextPass)) {
    err = kvtSubDispTx(display, d, text, clip, origin.x, origin.y, 0);
    if (!err) {
      // The change flags decide what each pass draws, so they are reset only now. The old text was
      // allocated, hence txfree after dkvtext.
      resetPerChars(text);
      if (text->oldText) {
        dkvtext(text->oldText);
        txfree(text->oldText);
        text->oldText = nullptr;
      }
      text->edit.editStart = 0;
      if (editing)
        kvtDrawTextCursor(display, d, text, clip, text->edit.cursorIndex, text->edit.cursorOn,
                          (text->edit.editFlags >> 1) & 1);
    }
  }
  // An error from a pass also comes through here, so the clips set above do not outlive the call.
  kvtScreen().unSetClip(kvTextStencilGC, clip);
  kvtScreen().unSetClip(kvTextCursorGC, clip);
  kvtScreen().unSetClip(kvTextGC, clip);
  return err;
}
