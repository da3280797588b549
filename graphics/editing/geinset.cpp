// Inset descriptions from macro values and into the host's record.
#include "geinset.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "gedoc.h"
#include "gewindowhooks.h"
#include "gehooks.h"
#include "kvgrdevice.h"
#include "kvbuiltins.h"
#include "geselcount.h"
#include "imgtext.h"

namespace {

// Reads a macro array into InsetOptions, fills the gaps, and turns either those options or an
// inset thing of a graphic into a HostInsetData record. The given bits tie the first route
// together: extraction sets a bit for a value it accepts, grSetInsetDefaults completes parts whose
// bit is clear, and geInsetOptionsToHost copies parts whose bit is set. The second route starts at
// GERenderOtherInset, which has the entry validated, wraps the target widget as a tagged binary
// value and calls the owner's painter with the record from grMakeInsetInfo. A remote graphic goes
// through an off-screen canvas instead of its shell.
constexpr const char* kClearModes[13] = {
    "none",  "widget",  "window",  "widget with border", "window with border", "widget with filled border",
    "window with filled border", "widget with fill", "window with fill", "slide", "slide with border",
    "slide with filled border", "slide with fill"};
constexpr const char* kScaleModes[3] = {"clip to fit", "scale to fit", "scale if clips"};
constexpr uint8_t kFramesShown = 0x40;  // textBoxPrefs
constexpr uint8_t kPrintJob = 0x01;     // textFlags

// Infinities and NaN are refused, but out has been written by then, so a caller may use it only
// after a true result. Scaling and unit conversion rely on getting finite numbers.
bool numberOf(KelData v, double* out) {
  if (KvIsInt(v)) {
    *out = KvIntFromDataPtr(v);
    return true;
  }
  if (KvIsFloat(v)) {
    *out = KvFloatFromDataPtr(v);
    return std::isfinite(*out);
  }
  return false;
}

// A rectangle array [x, y, width, height] in the graphic's units, each part optional.
void rectangleOf(GE* ge, KelData v, int32_t* rect, uint32_t firstBit, uint32_t* given) {
  if (!KvIsArray(v)) return;
  // Elements past the fourth are ignored, and a short array leaves the remaining components not
  // given.
  const int n = std::min(KvArraySize(v), 4);
  for (int i = 0; i < n; i++) {
    double d;
    // A component that is no number is skipped without shifting the others: [10, "", 30] gives x
    // and width, setting firstBit and firstBit << 2.
    if (!numberOf(KvArrayElement(v, i), &d)) continue;
    rect[i] = geWindowHooks().grUnitsToDots(ge, d);
    *given |= firstBit << i;
  }
}

// A scale in percent, stored per mille and never below 10 %.
int32_t scaleOf(double percent) {
  // 12.34 % becomes 123 and 5 % becomes 50, which is raised to 100. The limits are tested on the
  // double, because casting a value beyond int32_t would be undefined.
  const double v = std::trunc(percent * 10);
  return v < 100 ? 100 : v > INT32_MAX ? INT32_MAX : int32_t(v);
}

}  // namespace

// Names must match exactly, case included. A name or number that is not recognised leaves both the
// mode and its given bit alone, so the default applies later.
void extractClearModeFromKEL(KelData v, InsetOptions* o) {
  if (KvIsString(v)) {
    const char* s = KvStrPtrFromDataPtr(v);
    for (int i = 0; s && i < 13; i++)
      if (std::strcmp(s, kClearModes[i]) == 0) {
        o->clearMode = i;
        o->given |= kOptClear;
      }
  } else if (KvIsInt(v)) {
    // Fourteen and fifteen name no mode.
    const int m = KvIntFromDataPtr(v) & 0x0F;
    // The mask keeps the low four bits: 18 becomes 2, "window", while -1 becomes 15 and is
    // ignored. 13 has no name in the table and can come only as an integer.
    if (m <= 13) o->clearMode = m, o->given |= kOptClear;
  }
}

void extractScaleModeFromKEL(KelData v, InsetOptions* o) {
  if (KvIsString(v)) {
    const char* s = KvStrPtrFromDataPtr(v);
    for (int i = 0; s && i < 3; i++)
      if (std::strcmp(s, kScaleModes[i]) == 0) o->scaleMode = i, o->given |= kOptScaleMode;
  } else if (KvIsInt(v)) {
    // Only the low two bits count: 5 becomes 1, "scale to fit", and 7 becomes 3, which is dropped.
    const int m = KvIntFromDataPtr(v) & 0x03;
    if (m != 3) o->scaleMode = m, o->given |= kOptScaleMode;
  }
}

// The position in the array decides the meaning, so an element of the wrong type just stays not
// given and later ones keep their places. audioFile points into the macro value, which must
// outlive the options.
int extractInsetFromKEL(GE* ge, KelData value, InsetOptions* o) {
  std::memset(o, 0, sizeof *o);
  if (!KvIsArray(value)) return 1;
  const int n = KvArraySize(value);
  auto at = [&](int i) { return KvArrayElement(value, i); };
  double d;
  for (int i = 0; i < n && i < 15; i++) {
    const KelData v = at(i);
    switch (i) {
      case 0: extractClearModeFromKEL(v, o); break;
      case 1: extractScaleModeFromKEL(v, o); break;
      case 2:
        if (KvIsInt(v)) o->keepAspect = KvIntFromDataPtr(v) != 0, o->given |= kOptKeepAspect;
        break;
      case 3:
        if (numberOf(v, &d)) o->xScale = scaleOf(d), o->given |= kOptXScale;
        break;
      case 4:
        if (numberOf(v, &d)) o->yScale = scaleOf(d), o->given |= kOptYScale;
        break;
      case 5: rectangleOf(ge, v, o->source, kOptSource, &o->given); break;
      case 6: rectangleOf(ge, v, o->dest, kOptDest, &o->given); break;
      case 7: rectangleOf(ge, v, o->clip, kOptClip, &o->given); break;
      case 8:
        // A transition is given by its host code.
        if (KvIsInt(v)) o->transition = KvIntFromDataPtr(v), o->given |= kOptTransition;
        break;
      case 9:
        if (KvIsInt(v)) o->showHourglass = KvIntFromDataPtr(v) != 0, o->given |= kOptHourglass;
        break;
      case 10:
        if (KvIsInt(v)) {
          // Macro pages count from 1. The subtraction is done in 64 bits because INT_MIN - 1 would
          // overflow an int.
          const int64_t page = int64_t(KvIntFromDataPtr(v)) - 1;
          // With five pages, 9 becomes 8 and is clamped to 4, while 0 becomes -1 and is clamped to
          // 0. The inner max keeps the upper bound from falling below the lower one when there are
          // no pages.
          o->page = int32_t(std::clamp<int64_t>(page, 0, std::max(ge->pageCount - 1, 0)));
          o->given |= kOptPage;
        }
        break;
      case 11:
        // This host hands out no widget handles: the graphic's own widget shows it.
        o->widget = ge->shell;
        break;
      case 12:
        if (KvIsInt(v)) o->audioOn = KvIntFromDataPtr(v) != 0, o->given |= kOptAudioOn;
        break;
      case 13:
        if (KvIsInt(v)) o->volume = std::clamp(KvIntFromDataPtr(v), 0, 100), o->given |= kOptVolume;
        break;
      case 14:
        o->given |= kOptAudioFile;
        if (KvIsString(v)) {
          o->audioFile = KvStrPtrFromDataPtr(v);
        } else {
          // A value that is no string counts as given with a null file, and withdraws the sound
          // switch that element 12 may have set. This works because elements are read in order.
          o->audioOn = false;
          o->given &= ~kOptAudioOn;
        }
        break;
      default: break;
    }
  }
  // The widget is element 11, so an array of eleven or fewer never reaches it, and
  // grSetInsetDefaults would then refuse the options.
  return n <= 11 ? 1 : 0;
}

int grSetInsetDefaults(GE* ge, InsetOptions* o) {
  if (!o->widget) return 0;
  // The bits are only read: completed parts stay marked as not given, so geInsetOptionsToHost
  // still leaves them out of the host's record.
  const uint32_t given = o->given;
  if (!(given & kOptClear)) o->clearMode = 2;
  if (!(given & kOptScaleMode)) o->scaleMode = 1;
  if (!(given & kOptKeepAspect)) o->keepAspect = true;
  if (!(given & kOptXScale)) o->xScale = 1000;
  if (!(given & kOptYScale)) o->yScale = 1000;
  if (!(given & kOptPage)) o->page = ge->curPage;
  // The page's rectangle from the page origin.
  const GePrintInfo& p = ge->printInfo;
  const int32_t x = p.pageX - ge->pageOriginX, y = p.pageY - ge->pageOriginY;
  // The terms cancel to the plain page size. With pageX 100, origin 40 and width 500, x is 60 and
  // the width is 100 + 500 - 1 - 40 - 60 + 1 = 500.
  const int32_t page[4] = {x, y, p.pageX + p.pageWidth - 1 - ge->pageOriginX - x + 1,
                           p.pageY + p.pageHeight - 1 - ge->pageOriginY - y + 1};
  // The widget's size in device units, 40/3 a pixel.
  int w = 0, h = 0;
  KvGetSizeOfWidget(o->widget, &w, &h);
  // A widget 300 pixels wide gives 4000 units. The product is formed in 64 bits so that it can't
  // overflow before the division.
  const int32_t whole[4] = {0, 0, int32_t(int64_t(w) * 40 / 3), int32_t(int64_t(h) * 40 / 3)};
  for (int i = 0; i < 4; i++) {
    if (!(given & (kOptSource << i))) o->source[i] = page[i];
    if (!(given & (kOptDest << i))) o->dest[i] = whole[i];
    // Falls back component by component on the destination, which the line above has just
    // completed, so the order of these two lines matters.
    if (!(given & (kOptClip << i))) o->clip[i] = o->dest[i];
  }
  if (!(given & kOptHourglass)) o->showHourglass = false;
  if (!(given & kOptTransition)) o->transition = 0;
  if (!(given & kOptAudioOn)) o->audioOn = false;
  if (!(given & kOptVolume)) o->volume = 50;
  // Comes after the switch has been settled: sound asked for explicitly is still turned off when
  // there is no file to play.
  if (!(given & kOptAudioFile) || !o->audioFile) o->audioOn = false;
  return 1;
}

void geInsetOptionsToHost(GE* ge, const InsetOptions* o, HostInsetData* out) {
  std::memset(out, 0, sizeof *out);
  out->dotsPerInch = ge->cvt.dotsPerInch, out->dotsPerUnit = ge->cvt.unitSize, out->digits = ge->cvt.unitDigits;
  out->given = kGivenDotsPerInch | kGivenDotsPerUnit | kGivenDigits;
  for (int k = 0; k < 4; k++) {
    // Shifting by k relies on the x, y, width and height bits being consecutive, in that order, in
    // both sets of flags.
    if (o->given & (kOptDest << k)) out->dest[k] = o->dest[k], out->given |= kGivenDestX << k;
    if (o->given & (kOptClip << k)) out->clip[k] = o->clip[k], out->given |= kGivenClipX << k;
  }
  if (o->given & kOptXScale) out->xScale = o->xScale, out->given |= kGivenXScale;
  if (o->given & kOptYScale) out->yScale = o->yScale, out->given |= kGivenYScale;
  // The host's field has the opposite sense, so the value is negated here.
  if (o->given & kOptHourglass) out->noHourglass = !o->showHourglass, out->given |= kGivenNoHourglass;
  if (o->given & kOptScaleMode) out->scaleMode = o->scaleMode, out->given |= kGivenScaleMode;
  if (o->given & kOptKeepAspect) out->keepAspect = o->keepAspect, out->given |= kGivenKeepAspect;
  if (o->given & kOptClear) {
    // What each clear mode clears, frames and fills; 13 is a slide.
    struct Row {
      bool widget, page, border, fill;
    };
    static const Row rows[14] = {{0, 0, 0, 0}, {1, 1, 0, 0}, {0, 0, 0, 0}, {1, 1, 1, 0}, {0, 0, 1, 0},
                                 {1, 1, 1, 0}, {0, 0, 1, 1}, {1, 1, 0, 0}, {0, 0, 0, 1}, {0, 1, 0, 0},
                                 {0, 1, 1, 0}, {0, 1, 1, 0}, {0, 1, 1, 0}, {0, 1, 0, 0}};
    // The clamp keeps the table index in range for options that were filled in by other means than
    // the extraction.
    const Row& r = rows[std::clamp(o->clearMode, 0, 13)];
    out->widgetBackground = r.widget, out->clear = true, out->pageBackground = r.page;
    out->border = r.border ? 1 : 0, out->fillWindow = r.fill;
    out->given |= kGivenWidgetBackground | kGivenClear | kGivenBorder | kGivenFillWindow | kGivenSpareBit |
                  kGivenWindowBits;
  }
  if (o->given & kOptTransition) {
    // Code 0 means no transition, and giving it explicitly still sets both given bits, so the host
    // sees it switched off rather than unspecified.
    out->transitionOn = o->transition != 0, out->transitionEffect = o->transition;
    out->given |= kGivenTransitionOn | kGivenTransitionEffect;
  }
  if (o->given & kOptAudioOn) out->audioOn = o->audioOn, out->given |= kGivenAudioOn;
  if ((o->given & kOptAudioFile) && o->audioFile) {
    // The path is copied, so the record doesn't depend on the macro value's lifetime. A path too
    // long for the field is cut and still terminated.
    std::snprintf(out->audioFile, sizeof out->audioFile, "%s", o->audioFile);
    out->given |= kGivenAudioFile;
  }
  if (o->given & kOptVolume) out->volume = o->volume, out->given |= kGivenVolume;
}

KelData grMakeInsetInfo(GE* ge, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t xScale, int32_t yScale,
                        int asIcon, const InsetData* kind, int32_t cx0, int32_t cy0, int32_t cx1, int32_t cy1) {
  HostInsetData d{};
  d.dotsPerInch = 1000, d.dotsPerUnit = 1, d.digits = 0;
  // The corners are inclusive, hence the + 1: x0 = 100 and x1 = 199 give a width of 100. The clip
  // rectangle below is converted the same way.
  const int32_t dest[4] = {x0, y0, int32_t(int64_t(x1) - x0 + 1), int32_t(int64_t(y1) - y0 + 1)};
  const int32_t clip[4] = {cx0, cy0, int32_t(int64_t(cx1) - cx0 + 1), int32_t(int64_t(cy1) - cy0 + 1)};
  std::memcpy(d.dest, dest, sizeof dest);
  std::memcpy(d.clip, clip, sizeof clip);
  // The kind's own scales are per mille, and a zero or a missing kind stands for 1000, full size.
  const int32_t ownX = kind && kind->spare[0] ? kind->spare[0] : 1000, ownY = kind && kind->spare[1] ? kind->spare[1] : 1000;
  // Own scale and zoom multiply: 500 at a zoom of 2000 gives 0.5 * 2000 = 1000.
  d.xScale = int32_t(ownX / 1000.0 * xScale);
  d.yScale = int32_t(ownY / 1000.0 * yScale);
  const int flags = kind ? kind->flags : 0;
  d.scaleMode = flags & 0x03, d.keepAspect = flags & 0x04, d.centre = flags & 0x08;
  if (TmAmSE || (ge->textFlags & kPrintJob)) {
    // On paper and in a recorded stream the inset draws straight, unframed.
    d.drawDirect = true;
  } else {
    d.clear = d.pageBackground = true;
    d.fillWindow = flags & 0x20;
    const int source = (flags >> 6) & 7;
    // Frames show only when the preference bit is set. A linked inset (source 1) gets border 2,
    // which gBoundDrawable dashes, and an embedded one (source 2) gets border 1.
    d.border = (ge->textBoxPrefs & kFramesShown) ? source == 1 ? 2 : source == 2 ? 1 : 0 : 0;
  }
  d.showAsIcon = asIcon != 0;
  // The bits are set whichever branch ran, so fields left at zero, such as the border on paper,
  // reach the host as explicit values.
  d.given = kGivenDotsPerInch | kGivenDotsPerUnit | kGivenDigits | kGivenDestX | kGivenDestY | kGivenDestWidth |
            kGivenDestHeight | kGivenClipX | kGivenClipY | kGivenClipWidth | kGivenClipHeight | kGivenXScale |
            kGivenYScale | kGivenScaleMode | kGivenKeepAspect | kGivenCentre | kGivenDrawDirect | kGivenBorder |
            kGivenClear | kGivenFillWindow | kGivenShowAsIcon | kGivenWindowBits | kGivenSpareBit;
  return KvMakeInsetData(&d);
}

namespace {

// A widget crosses to the painter as the bytes of its pointer, tagged.
struct WidgetHandle {
  char tag[8];
  void* widget;
};
constexpr char kWidgetTag[8] = {'w', 'i', 'd', 'g', 'e', 't', 0, 0};

KelData handleOf(void* widget) {
  WidgetHandle h{};
  std::memcpy(h.tag, kWidgetTag, sizeof h.tag);
  h.widget = widget;
  return KvMakeBinaryData(int(sizeof h), &h);
}

// The flags choose the table, 1 for links and 2 for embedded entries, and the index is checked
// against its count. The result still belongs to the entry, so callers pass a copy to callPainter,
// which frees its arguments.
KelData insetDataOf(GE* ge, const InsetData* kind) {
  const int source = (kind->flags >> 6) & 7;
  const Link* l = source == 1 && kind->index >= 0 && kind->index < ge->linkCount && ge->links ? &ge->links[kind->index]
                  : source == 2 && kind->index >= 0 && kind->index < ge->embedCount && ge->embeds
                      ? &ge->embeds[kind->index].link
                      : nullptr;
  return l && l->insetData ? reinterpret_cast<KelData>(l->insetData) : KV_NULL;
}

// Calls the owner's painter with the arguments (taken over): 0 when it painted, else
// its failure's code.
int callPainter(const KelBuiltin& painter, KelData args) {
  KelData result = KV_NULL;
  KelCallError error;
  const bool called = KelCallBuiltin(painter, args, &result, &error);
  KvFreeData(args);
  int status = 0;
  // A failed call without a code becomes 1, so it can't be taken for success. A call that succeeds
  // with a result other than an integer counts as painted.
  if (!called)
    status = error.code ? error.code : 1;
  else if (KvIsInt(result))
    status = KvIntFromDataPtr(result);
  KvFreeData(result);
  return status;
}

}  // namespace

void* geWidgetFromHandle(KelData handle) {
  // Size and tag are both checked before the pointer is used, so other binary values give null.
  // The size test comes first because the copy below reads a whole WidgetHandle.
  if (!KvIsBinary(handle) || KvBinarySize(handle) != int(sizeof(WidgetHandle))) return nullptr;
  WidgetHandle h;
  std::memcpy(&h, KvBinaryBytesPtr(handle), sizeof h);
  return std::memcmp(h.tag, kWidgetTag, sizeof h.tag) == 0 ? h.widget : nullptr;
}

int GERenderOtherInset(GE* ge, int32_t x0, int32_t y0, int32_t x1, int32_t y1, const InsetData* kind) {
  // A graphic without a shell can still go on when it is remote or being recorded, since then the
  // shell is not needed to show the result.
  if (!kind || (!ge->shell && !TmAmSE && !geWindowHooks().geIsRemote(ge))) return -1;
  // The entry's data loaded again when it is missing or stale; the owner is told
  // whether it shows as its icon.
  const int asIcon = geHooks().grValidateInset(ge, const_cast<InsetData*>(kind));
  // Fetched only after validation, which may have loaded the data anew; a value taken earlier
  // could be missing or stale.
  const KelData data = insetDataOf(ge, kind);
  const KelBuiltin* painter = KelFindBuiltin("paint_inset_object$");
  if (data == KV_NULL || !painter) return -1;
  if (geWindowHooks().geIsRemote(ge)) {
    // The client shows the owner's picture: painted off the screen at the inset's
    // size and sent as an image.
    const int32_t w = x1 - x0, h = y1 - y0;
    // The edges are converted first and then subtracted, so the canvas size follows the rounding
    // of the inset's position, not just its width. The box below starts at 0, 0 and ends at w, h
    // inclusive.
    void* canvas = geWindowHooks().geJavaInsetCanvas(conv_i_p32(x1 + 1) - conv_i_p32(x0), conv_i_p32(y1 + 1) - conv_i_p32(y0));
    if (!canvas) return -1;
    KelData args = KvMakeArray(3);
    args = KvAddDataToArray(args, 0, handleOf(canvas));
    args = KvAddDataToArray(args, 1, KvCopyData(data));
    args = KvAddDataToArray(args, 2, grMakeInsetInfo(ge, 0, 0, w, h, ge->zoomX, ge->zoomY, asIcon, kind, 0, 0, w, h));
    const int status = callPainter(*painter, args);
    const int32_t rect[4] = {x0, y0, x1, y1};
    // The canvas is handed over after a failure too, with a null graphic in place of ge.
    geWindowHooks().geJavaSendCanvas(status == 0 ? ge : nullptr, canvas, rect);
    return status;
  }
  const int32_t* w = ge->workRect;
  KelData args = KvMakeArray(3);
  args = KvAddDataToArray(args, 0, handleOf(ge->shell));
  args = KvAddDataToArray(args, 1, KvCopyData(data));
  // Here the inset keeps its place in the widget and is clipped to the work rectangle, whose four
  // values are corners, as grMakeInsetInfo expects.
  args = KvAddDataToArray(args, 2, grMakeInsetInfo(ge, x0, y0, x1, y1, ge->zoomX, ge->zoomY, asIcon, kind, w[0], w[1], w[2], w[3]));
  return callPainter(*painter, args);
}
