// The host's description of how an inset is shown: where in the widget, clipped
// how, scaled how, what is cleared and framed around it, its transition and sound.
// It crosses to and from the modules as a binary macro value of exactly
// kInsetDataSize bytes, little-endian, each field at its fixed offset.
#pragma once

#include <cstdint>

#include "kvvalue.h"

constexpr int kInsetDataSize = 2144;
constexpr int kInsetAudioFileSize = 1032;
constexpr int kInsetUnitsAreaSize = 1028;

// Bits of the given-mask, one a field.
enum InsetGiven : uint64_t {
  kGivenDotsPerInch = 1ull << 0, kGivenDotsPerUnit = 1ull << 1, kGivenDigits = 1ull << 2, kGivenUnitName = 1ull << 3,
  kGivenDestX = 1ull << 4, kGivenDestY = 1ull << 5, kGivenDestWidth = 1ull << 6, kGivenDestHeight = 1ull << 7,
  kGivenClipX = 1ull << 8, kGivenClipY = 1ull << 9, kGivenClipWidth = 1ull << 10, kGivenClipHeight = 1ull << 11,
  kGivenNoHourglass = 1ull << 12, kGivenDrawDirect = 1ull << 13, kGivenShowAsIcon = 1ull << 14,
  kGivenXScale = 1ull << 15, kGivenYScale = 1ull << 16, kGivenScaleMode = 1ull << 17, kGivenKeepAspect = 1ull << 18,
  kGivenCentre = 1ull << 19, kGivenWidgetBackground = 1ull << 20, kGivenClearColour = 1ull << 21,
  kGivenClear = 1ull << 22, kGivenBorder = 1ull << 23, kGivenFillWindow = 1ull << 24, kGivenSpareBit = 1ull << 25,
  kGivenWindowBits = 1ull << 26, kGivenTransitionOn = 1ull << 27, kGivenTransitionEffect = 1ull << 28,
  kGivenAudioOn = 1ull << 29, kGivenAudioFile = 1ull << 30, kGivenBuildLevel = 1ull << 33,
  kGivenVolume = 1ull << 34,
};

struct HostInsetData {
  uint64_t given;  // 35 bits
  bool noHourglass, drawDirect, showAsIcon;
  int scaleMode;  // 0 clip to fit, 1 scale to fit, 2 scale if it clips
  bool keepAspect, centre, widgetBackground, clearColour, clear, pageBackground;
  int border;  // 0 none, 1 solid, 2 dashed
  bool fillWindow;
  int32_t dotsPerInch, dotsPerUnit, digits;
  uint8_t unitsArea[kInsetUnitsAreaSize];  // the host's own, carried as it is
  int32_t dest[4], clip[4];                // x, y, width, height
  int32_t xScale, yScale;                  // per mille
  int32_t transitionOn, audioOn, transitionEffect, transitionSpeed;
  char audioFile[kInsetAudioFileSize];  // NUL-terminated
  int32_t volume;                        // 0 to 100
  int32_t buildLevel;                    // 0 none
};

// The record as a binary value of kInsetDataSize bytes.
KelData KvMakeInsetData(const HostInsetData* d);
// 0 with out filled from a binary value of exactly kInsetDataSize bytes; 1 for any
// other value, out left zeroed. The audio file name always ends within its field.
int KvExtractInsetFromKEL(KelData value, HostInsetData* out);

// A page rendered off-screen for an inset: the host's pixmap of the picture and the
// picture's rectangle (x, y, width, height in device units, 40/3 a pixel).
// A build step's image also holds the step's finished picture (finalMap, the
// image's size) and the band of it that flies in: its pixmap and the rectangle it
// lands on (x, y, width, height in device units, in the widget); none elsewhere.
// A list's step also holds the picture with the whole list shown (txbxMap, the
// image's size, made for the list's first step txbxStep and kept for its later
// ones), the band cut from it; a step after another item holds that item as the
// show leaves it (dimMap, of the item's rectangle dim: x, y, width, height in
// device units, in the widget).
struct KvInsetImage {
  void* pixmap;
  int32_t x, y, width, height;
  void* finalMap;
  void* flyinMap;
  int32_t flyin[4];
  void* txbxMap;
  int32_t txbxStep;
  void* dimMap;
  int32_t dim[4];
};
// The size and the position in its window of a widget, in pixels; 0, or 1 without
// a realized widget (the outputs then 0).
int KvGetSizeOfWidget(void* widget, int* width, int* height);
int KvGetPosOfWidget(void* widget, int* x, int* y);
// A pixmap of the rectangle's size (device units) for the widget's screen: 0, or 1
// when the widget has no window or the size is empty or beyond 8192 pixels a side.
int create_inset_image(void* widget, const int32_t* rect, KvInsetImage* out);
void KvDestroyInsetImage(KvInsetImage* image);
// The image as a macro value of its own, and back: 0 with out filled, 1 for any
// other value.
KelData KvMakeInsetImageData(const KvInsetImage* image);
int extractInsetImageFromDataPtr(KelData value, KvInsetImage* out);
// The image's pixmap copied into the widget at the image's rectangle, the visible
// part (x0, y0, x1, y1 in device units) only.
void KvSlideshow(void* widget, const KvInsetImage* image, const int32_t* visible);
// The step's finished picture, fly-in band and dimmed item let go of; the image
// itself and its whole list stay.
void KvClearFinalPmap(KvInsetImage* image);
// A pixmap of the image's size for its finished picture (finalMap): 0, or 1.
int create_final_pmap(void* widget, KvInsetImage* image);
// A pixmap of the image's size for the whole list of a step (txbxMap, txbxStep the
// list's first step): 0, or 1.
int create_txbx_pmap(void* widget, KvInsetImage* image, int32_t firstStep);
void KvClearTxbxPmap(KvInsetImage* image);
// A pixmap of the rectangle (x, y, width, height in device units within the widget,
// cut to the image) for the item shown before the step (dimMap, dim): 0, or 1 for an
// empty rectangle.
int create_dimbullet_pmap(void* widget, KvInsetImage* image, const int32_t* rect);
// The fly-in band of the finished picture: a pixmap of the band (x, y, width,
// height in device units within the widget, cut to the image) copied from
// txbxMap when the image has one, else from finalMap: 0, or 1 without a finished
// picture or an empty band.
int create_flyin_pmap(void* widget, KvInsetImage* image, const int32_t* band);
// The image's pixmap shown, the band flown in over it from below the image in
// steps (more for a slower speed: 0 fast, 1 medium, 2 slow) and the finished
// picture shown last. Without a band or a finished picture, the image alone.
void KvAnimateObject(void* widget, const KvInsetImage* image, int effect, int speed);
