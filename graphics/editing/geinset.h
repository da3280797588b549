// Inset descriptions: the macro language's description of how a graphic is shown
// inside a widget, read into the module's options record, and the host's record
// made from it or from an INSET thing of a graphic.
#pragma once

#include <cstdint>

#include "kvinset.h"
#include "kvvalue.h"

struct GE;
struct InsetData;
struct InsetSource;

// Which parts of the options were given: one bit a part, the rectangles one a component.
enum InsetOptionGiven : uint32_t {
  kOptClear = 1u << 0, kOptScaleMode = 1u << 1, kOptKeepAspect = 1u << 2, kOptXScale = 1u << 3,
  kOptYScale = 1u << 4, kOptSource = 1u << 5 /* four bits */, kOptDest = 1u << 9 /* four */,
  kOptClip = 1u << 13 /* four */, kOptHourglass = 1u << 17, kOptTransition = 1u << 18, kOptPage = 1u << 19,
  kOptAudioOn = 1u << 20, kOptAudioFile = 1u << 21, kOptVolume = 1u << 22,
};

struct InsetOptions {
  uint32_t given;
  int clearMode;  // 0 to 13 ("none" ... "slide with fill"; 13 as "slide")
  int scaleMode;  // 0 "clip to fit", 1 "scale to fit", 2 "scale if clips"
  bool keepAspect;
  int32_t xScale, yScale;  // per mille
  int32_t source[4], dest[4], clip[4];  // x, y, width, height in dots
  bool showHourglass;
  void* widget;
  int32_t transition;
  int32_t page;  // 0-based
  bool audioOn;
  const char* audioFile;  // borrowed from the macro value
  int32_t volume;         // 0 to 100
};

// One mode from a name of its own or an integer; the given bit set when it is one.
void extractClearModeFromKEL(KelData value, InsetOptions* options);
void extractScaleModeFromKEL(KelData value, InsetOptions* options);
// The options from a macro inset description, element by element to the array's
// end: 1 when the value is not an array or has at most eleven elements (those there
// are taken), else 0. The options are zeroed first.
int extractInsetFromKEL(GE* ge, KelData value, InsetOptions* options);
// Completes every part of the options not given for the options' widget: clear
// mode "window", scale to fit keeping the aspect at 100%, the current page and its
// whole rectangle, the widget's size as destination and clip, no hourglass, no
// transition, volume 50 and no sound without a file. 0 when the options have no
// widget (nothing completed), else 1.
int grSetInsetDefaults(GE* ge, InsetOptions* options);
// The host's record of the given options: the graphic's units, the given rectangles,
// scales and modes, what the clear mode clears and frames, transition and sound.
void geInsetOptionsToHost(GE* ge, const InsetOptions* options, HostInsetData* out);
// The host's record of an INSET thing of kind data `kind` over x0, y0, x1, y1 and
// its clip rectangle, at the given scales (per mille), as a macro value.
KelData grMakeInsetInfo(GE* ge, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t xScale, int32_t yScale,
                        int asIcon, const InsetData* kind, int32_t clipX0, int32_t clipY0, int32_t clipX1,
                        int32_t clipY1);

// An INSET thing of another application painted by its owner: the owner's built-in
// "paint_inset_object$" gets the widget (as a handle), the inset's data and the host's
// record for the device box x0, y0, x1, y1 at the zoom and clip. 0 when it painted;
// -1 with nothing to paint into or with (no data or no painter); else its failure's code.
int GERenderOtherInset(GE* ge, int32_t x0, int32_t y0, int32_t x1, int32_t y1, const InsetData* kind);
// The widget of a handle that GERenderOtherInset passes; null for any other value.
void* geWidgetFromHandle(KelData handle);

// Drawing a page of a graphic as an inset of a widget. Device rectangles of the
// host's record are x, y, width, height; the viewports here x0, y0, x1, y1.
struct InsetFit {
  int32_t width, height;  // the drawn size in device units
  int32_t zoomX, zoomY;   // per mille
  bool zoomChanged;       // images are re-rasterised for the inset's zoom
};
// The zoom and drawn size of the source in the destination by the scale mode.
InsetFit geInsetFit(const GE* ge, const HostInsetData* inset, const InsetSource* source);
// Retargets the graphic to the widget, the source's page, the zoom of the scale mode
// (keep aspect taking the smaller of the two), the source's origin, the
// destination as viewport and the record's clip.
InsetFit geInsetInit(GE* ge, const HostInsetData* inset, void* widget, const InsetSource* source);
// The viewport, or a width x height rectangle centred in it when the record centres.
void gGetDrawableVP(GE* ge, const HostInsetData* inset, int32_t width, int32_t height, int32_t* out);
// The rectangle cleared when the record clears; the viewport framed when it has a
// border (dashed for 2).
void gClearDrawable(GE* ge, const HostInsetData* inset, const int32_t* rect);
void gBoundDrawable(GE* ge, const HostInsetData* inset);
// The destination cleared and framed, the graphic left as it was.
void geClearInsetArea(GE* ge, void* widget, const HostInsetData* inset);
// The graphic's view given back from a copy geInsetInit's caller made; images
// re-rasterised again when the zoom had changed.
void geRestoreOldState(GE* ge, const void* copy, bool zoomChanged);
// The source's page drawn into an off-screen image of the part that shows (the
// image's pixmap reused when it has one): 0, or 1 with no image (an empty
// destination, clip or source, nothing visible, no pixmap).
int geInsetCreateImage(GE* ge, void* widget, const HostInsetData* inset, const InsetSource* source,
                       KvInsetImage* image);
// Draws the source's page into the widget's destination, off screen and then shown
// at once unless the record draws directly; a given image is only shown. Nothing
// for an empty destination or clip, only the clearing for an empty source. Active
// text editing ends first; the graphic's view is as before afterwards.
void GERenderInset(GE* ge, void* widget, const HostInsetData* inset, const InsetSource* source,
                   const KvInsetImage* shown = nullptr);

// Build steps of a slide shown as an inset: the record's build level N is the step.
// The image gets the page as step N - 1 left it (the placeholders of the build
// before the step's item hidden, dimmed or as they are, by their builds), its
// finished picture with the step's level, and the band of the step's item that
// flies in. Past the last step every item of the build shows and nothing flies.
// 0, or 1 with no image as geInsetCreateImage.
int geInsetCreateBuildImage(GE* ge, void* widget, const HostInsetData* inset, const InsetSource* source,
                            KvInsetImage* image);
// The step shown in the widget: the picture before it, the item flown in and the
// finished picture last (a given image is only played); drawn straight at its end
// when the record draws directly. The sound plays when it is on.
void GERenderBuildInset(GE* ge, void* widget, const HostInsetData* inset, const InsetSource* source,
                        const KvInsetImage* shown = nullptr);
