#include "kvwpinsets.h"

#include <cstdint>
#include <span>

#include <glib-object.h>

#include "kvbuiltins.h"
#include "kvinset.h"
#include "imgtext.h"
#include "kvinsetcall.h"
#include "kvlinkmacros.h"
#include "kvregistry.h"

namespace {

using namespace kvinsets;

// The editor of a picture type: only the graphics module's pictures are served. A
// picture of an object names its kind by the application's id, which stands for its
// application type.
const KvShlibEntry* editorOf(int type, const char* macro) {
  const KelData id = args1(KvMakeIntData(type));
  const KelData known = KvAppTypeFromId(id);
  KvFreeData(id);
  if (KvIsInt(known) && KvIntFromDataPtr(known) > 0) type = KvIntFromDataPtr(known);
  KvFreeData(known);
  if (!isGraphics(type)) noService(macro);
  return servedBy(type, macro);
}

KelData createInstance(KelData args) {
  constexpr const char* kMacro = "WP_CREATE_INSTANCE$";
  return callEntry(editorOf(intAt(args, 1), kMacro), "KelbCreateGraphic", args1(KvCopyData(argAt(args, 0))));
}

KelData readFile(KelData args) {
  constexpr const char* kMacro = "WP_READ_INSTANCE_FILE$";
  const KvShlibEntry* table = editorOf(intAt(args, 1), kMacro);
  if (!KvIsString(argAt(args, 4))) KelStrAbort(4135, "Bad file", nullptr);
  return callEntry(table, "KelbReadGraphicFile", args2(KvCopyData(argAt(args, 0)), KvCopyData(argAt(args, 4))));
}

// The graphics reader takes its document as text.
KelData readText(const KvShlibEntry* table, KelData handle, KelData bytes) {
  KelData text;
  if (KvIsBinary(bytes))
    text = KvMakeStrData(KvBinarySize(bytes), reinterpret_cast<const char*>(KvBinaryBytesPtr(bytes)));
  else if (KvIsString(bytes))
    text = KvCopyData(bytes);
  else
    KelStrAbort(4135, "Bad buffer", nullptr);
  return callEntry(table, "KelbReadGraphicBuffer", args2(KvCopyData(handle), text));
}

KelData readBuffer(KelData args) {
  const KvShlibEntry* table = editorOf(intAt(args, 1), "WP_READ_INSTANCE_BUFFER$");
  return readText(table, argAt(args, 0), argAt(args, 4));
}

KelData readGraphicsBuffer(KelData args) {
  return readText(editorOf(kAppGraphics, "WP_GFX_READ_GR_BUFFER$"), argAt(args, 0), argAt(args, 1));
}

KelData destroyInstance(KelData args) {
  constexpr const char* kMacro = "WP_DESTROY_INSTANCE$";
  using Destroy = int (*)(uintptr_t);
  const auto destroy = entryOf<Destroy>(editorOf(intAt(args, 1), kMacro), "grDestroyInsetGraphic", kMacro);
  if (const int code = destroy(argAt(args, 0))) KelStrAbort(code, "no such picture", kMacro);
  return KV_NULL;
}

// A picture shows what its graphic holds: the object's source is the extent of the
// things on the graphic's page (the graphics function 7206, in the graphic's own
// units), not the whole page a graphic made for a picture also has.
KelData createObject(KelData args) {
  constexpr const char* kMacro = "WP_CREATE_INSET_OBJECT$";
  constexpr int kBounds = 7206;
  const KvShlibEntry* table = editorOf(intAt(args, 0), kMacro);
  using Package = uintptr_t (*)(uintptr_t, uintptr_t, uintptr_t);
  const auto package = entryOf<Package>(table, "grPackageInsetObject", kMacro);
  KelData call = KvAddIntToArray(KvMakeArray(3), 0, kBounds);
  call = KvAddDataToArray(call, 1, KvCopyData(argAt(args, 1)));
  const KelData source = args1(callEntry(table, "KelbGraphicFuncs", call));
  const KelData object = KelData(package(argAt(args, 1), source, KV_NULL));
  KvFreeData(source);
  if (object == KV_NULL) KelStrAbort(4135, "the picture could not be made", nullptr);
  return object;
}

// The picture's area in mils, from the editor's own units (dots per inch, dots per
// unit): the units answered are mils.
KelData measureObject(KelData args) {
  constexpr const char* kMacro = "WP_MEASURE_INSET_OBJECT$";
  const KelData object = argAt(args, 0);
  using Measure = void (*)(uintptr_t, uintptr_t*, uintptr_t*);
  const auto measure = entryOf<Measure>(editorOf(intAt(object, 0), kMacro), "grMeasureInsetObjectArea", kMacro);
  uintptr_t u = 0, s = 0;
  measure(object, &u, &s);
  const KelData mils = rectInMils(KelData(u), KelData(s), "the picture could not be measured");
  KelData milsUnits = KvAddIntToArray(KvAddIntToArray(KvAddIntToArray(KvMakeArray(3), 0, 1000), 1, 1), 2, 0);
  return KvAddDataToArray(KvAddDataToArray(KvMakeArray(2), 0, milsUnits), 1, mils);
}

// Dedir's paint request as the host's inset record: the area and clip in mils (a
// mil is a device unit of the renderer at Dedir's 75 pixels an inch), the scales in
// per cent, the graphics clip mode and the aspect.
KelData insetRecord(KelData request) {
  HostInsetData d{};
  d.dotsPerInch = 1000, d.dotsPerUnit = 1, d.digits = 0;
  d.given = kGivenDotsPerInch | kGivenDotsPerUnit | kGivenDigits;
  const KelData area = argAt(request, 1), clip = argAt(request, 2);
  for (int i = 0; i < 4; ++i) {
    if (KvIsNumber(argAt(area, i))) d.dest[i] = intAt(area, i), d.given |= kGivenDestX << i;
    if (KvIsNumber(argAt(clip, i))) d.clip[i] = intAt(clip, i), d.given |= kGivenClipX << i;
  }
  if (KvIsNumber(argAt(request, 6))) d.xScale = intAt(request, 6) * 10, d.given |= kGivenXScale;
  if (KvIsNumber(argAt(request, 7))) d.yScale = intAt(request, 7) * 10, d.given |= kGivenYScale;
  d.scaleMode = intAt(request, 8), d.given |= kGivenScaleMode;
  d.keepAspect = intAt(request, 9) != 0, d.given |= kGivenKeepAspect;
  return KvMakeInsetData(&d);
}

KelData paintObject(KelData args) {
  constexpr const char* kMacro = "WP_PAINT_INSET_OBJECT$";
  const KelData object = argAt(args, 0), request = argAt(args, 1);
  using Render = int (*)(uintptr_t, uintptr_t, uintptr_t, uintptr_t);
  const auto render = entryOf<Render>(editorOf(intAt(object, 0), kMacro), "grRenderAssociatedGraphic", kMacro);
  void* drawable = drawableOf(argAt(args, 2));
  // Printing, the picture goes into the host's print stream, which needs no
  // drawable: the graphics module draws for a stand-in that is no widget.
  static GTypeInstance paper{};
  if (!drawable && TmAmSE) drawable = &paper;
  if (!drawable) KelStrAbort(4135, "nothing to draw in", nullptr);
  const KelData record = insetRecord(request);
  const int code = render(uintptr_t(drawable), object, record, 0);
  KvFreeData(record);
  if (code) KelStrAbort(code, "", nullptr);
  return KV_NULL;
}

const KelBuiltin kInsetMacros[] = {
    {"WP_CREATE_INSET_OBJECT$", createObject},   {"WP_CREATE_INSTANCE$", createInstance},
    {"WP_DESTROY_INSTANCE$", destroyInstance},   {"WP_GFX_READ_GR_BUFFER$", readGraphicsBuffer},
    {"WP_MEASURE_INSET_OBJECT$", measureObject}, {"WP_PAINT_INSET_OBJECT$", paintObject},
    {"WP_READ_INSTANCE_BUFFER$", readBuffer},    {"WP_READ_INSTANCE_FILE$", readFile},
};

}  // namespace

void KvWPRegisterInsetMacros() {
  static const bool done = (kvinsets::registerUnserved(kInsetMacros), true);
  (void)done;
}
