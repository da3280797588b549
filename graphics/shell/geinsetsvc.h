// The inset services other modules and the host call by name: measuring a graphic
// shown as an inset and packaging the description of one. Values crossing are macro
// values; the caller owns what is returned.
#pragma once

#include <cstdint>

#include "kvvalue.h"

struct GE;

// The units of an inset description: document dots per inch, dots per unit, the
// digits shown and the unit's name (borrowed).
struct UnitsSpec {
  int32_t dotsPerInch, dotsPerUnit, digits;
  const char* name;
};
// The area of a graphic an inset shows, in dots from the page origin; given bit 0
// the page, bits 1 to 4 x, y, width and height.
struct InsetSource {
  uint8_t given;
  int32_t page;  // 1-based
  int32_t x, y, width, height;
};

// The units and source of a graphic from a units array (or the source array's third
// element) and a source array, defaults from the graphic.
void grExtractUnits(GE* ge, KelData units, KelData source, UnitsSpec* out);
void grExtractSource(GE* ge, KelData source, const UnitsSpec* units, InsetSource* out);

// Units array [dotsPerInch, dotsPerUnit, digits, name] and size [width, height] (the
// area's [x, y, width, height]) of the graphic an inset object names, in its units;
// both none when the graphic cannot be found.
extern "C" void grMeasureInsetObject(uintptr_t object, uintptr_t* units, uintptr_t* size);
extern "C" void grMeasureInsetObjectArea(uintptr_t object, uintptr_t* units, uintptr_t* size);
// Destroys a graphic made for another application's inset (by "KelbCreateGraphic"):
// out of the table and its record freed with all it holds, so that nothing of it
// stays in the task that made it. 0; the graphic's lookup code for a handle naming
// none; 23623 for a task's own graphic, which its task frees.
extern "C" int grDestroyInsetGraphic(uintptr_t handle);
// [2, handle, [rectangle, page, units], none, none], with only the given parts of the
// rectangle and the page only when given; none when the handle names no graphic.
extern "C" uintptr_t grPackageInsetObject(uintptr_t handle, uintptr_t source, uintptr_t units);
// A graphic an inset object names drawn into the widget as the inset value asks
// (a destination not given fills the widget), or only the image value shown when
// one is given: 0, or the error of resolving the graphic.
extern "C" int grRenderAssociatedGraphic(uintptr_t widget, uintptr_t object, uintptr_t inset, uintptr_t image);
// An embedded object drawn as its icon: the object's own icon graphic (element 5),
// else the icon document of the application kind in the suite directory, scaled to
// fit the record's destination; nothing when neither exists.
struct HostInsetData;
extern "C" void KvRenderIconObject(void* widget, uintptr_t object, HostInsetData* inset, int appKind, int task);
// The file name of the icon document shown for an application's objects.
const char* geIconDocumentName(int appKind);
// The same drawn into an off-screen image (the image value's pixmap reused when
// given) and returned as an image value the caller owns; none when the graphic
// cannot be resolved or nothing shows.
extern "C" uintptr_t grCreateInsetImageGraphic(uintptr_t widget, uintptr_t object, uintptr_t inset, uintptr_t image);
