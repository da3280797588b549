// Inset objects measured and packaged. A unit is dotsPerUnit dots; the page of a
// graphic is its print set-up's page, measured from the page origin.
#include "geinsetsvc.h"

#include <sys/stat.h>

#include <cmath>
#include <string>

#include "gedevice.h"
#include "gelentdevice.h"
#include "gedoc.h"
#include "geinset.h"
#include "grgfx.h"
#include "kvgrdevice.h"
#include "kvtasks.h"
#include "suitedirs.h"

namespace {

// A non-array or an index past the end gives none, so lookups can be nested without checks at each
// level. Indexes must not be negative.
KelData element(KelData array, int i) {
  return KvIsArray(array) && i < KvArraySize(array) ? KvArrayElement(array, i) : KV_NULL;
}

// Integers and finite floats count as numbers. For an infinite or NaN float the result is false
// although *out has been written, so use *out only on true.
bool numberOf(KelData v, double* out) {
  if (KvIsInt(v)) return *out = KvIntFromDataPtr(v), true;
  if (KvIsFloat(v)) return *out = KvFloatFromDataPtr(v), std::isfinite(*out);
  return false;
}

// Truncates toward zero and clamps to the int32 range, which also catches a product that overflows
// to infinity. Zero dots per unit counts as one. At 1000 dots a unit, 2.5 becomes 2500.
int32_t toDots(double units, const UnitsSpec& u) {
  const double d = std::trunc(units * (u.dotsPerUnit ? u.dotsPerUnit : 1));
  return d >= INT32_MAX ? INT32_MAX : d <= INT32_MIN ? INT32_MIN : int32_t(d);
}
double toUnits(int32_t dots, const UnitsSpec& u) { return double(dots) / (u.dotsPerUnit ? u.dotsPerUnit : 1); }

KelData unitsArray(const UnitsSpec& u, bool withName) {
  KelData a = KvMakeArray(4);
  a = KvAddIntToArray(a, 0, u.dotsPerInch);
  a = KvAddIntToArray(a, 1, u.dotsPerUnit);
  a = KvAddIntToArray(a, 2, u.digits);
  if (withName && u.name) a = KvAddStrToArray(a, 3, u.name);
  return a;
}

void measure(uintptr_t object, uintptr_t* units, uintptr_t* size, bool area) {
  // Both results become none first, so the early return for an unknown graphic leaves defined
  // values behind.
  if (units) *units = uintptr_t(KV_NULL);
  if (size) *size = uintptr_t(KV_NULL);
  GE* ge = KvGFXFromData(element(KelData(object), 1));
  if (!ge) return;
  UnitsSpec u;
  InsetSource s;
  const KelData source = element(KelData(object), 2);
  // Units must be settled before the source, because grExtractSource scales the rectangle's
  // numbers by them.
  grExtractUnits(ge, element(KelData(object), 3), source, &u);
  grExtractSource(ge, source, &u, &s);
  if (units) *units = uintptr_t(unitsArray(u, true));
  if (!size) return;
  // The array is [x, y, width, height] for an area and [width, height] otherwise; i carries the
  // position on, so the last two adds serve both shapes.
  KelData a = KvMakeArray(area ? 4 : 2);
  int i = 0;
  if (area) {
    a = KvAddFloatToArray(a, i++, toUnits(s.x, u));
    a = KvAddFloatToArray(a, i++, toUnits(s.y, u));
  }
  a = KvAddFloatToArray(a, i++, toUnits(s.width, u));
  a = KvAddFloatToArray(a, i, toUnits(s.height, u));
  *size = uintptr_t(a);
}

// Pixels of the widget to device units, 40/3 a pixel.
int32_t units(int pixels) { return int32_t(int64_t(pixels) * 40 / 3); }

// The graphic an inset object names, the host's record for the widget (a
// destination not given fills the widget, a clip not given is the destination;
// both moved by the widget's place in its window) and the source: 0, or the
// error of resolving the graphic.
int resolve(uintptr_t widget, uintptr_t object, uintptr_t insetValue, GE** ge, HostInsetData* d, InsetSource* s) {
  if (const int code = extractGraphicFromDataPtr(element(KelData(object), 1), ge)) return code;
  // A record that cannot be extracted is put back to its defaults, so nothing half read reaches
  // the renderer.
  if (KvExtractInsetFromKEL(KelData(insetValue), d) != 0) *d = HostInsetData{};
  int w = 0, h = 0, x = 0, y = 0;
  KvGetSizeOfWidget(reinterpret_cast<void*>(widget), &w, &h);
  KvGetPosOfWidget(reinterpret_cast<void*>(widget), &x, &y);
  const int32_t whole[4] = {0, 0, units(w), units(h)};
  // The destination part is settled before the clip part that may copy it. With nothing given, a
  // 300 by 150 pixel widget yields {0, 0, 4000, 2000} for both.
  for (int i = 0; i < 4; i++) {
    if (!(d->given & (kGivenDestX << i))) d->dest[i] = whole[i];
    if (!(d->given & (kGivenClipX << i))) d->clip[i] = d->dest[i];
  }
  // Moved after the defaults are filled in, so given and defaulted corners shift alike. Elements 2
  // and 3 are extents and stay as they are.
  d->dest[0] += units(x), d->dest[1] += units(y);
  d->clip[0] += units(x), d->clip[1] += units(y);
  UnitsSpec u;
  const KelData source = element(KelData(object), 2);
  grExtractUnits(*ge, element(KelData(object), 3), source, &u);
  grExtractSource(*ge, source, &u, s);
  return 0;
}

}  // namespace

const char* geIconDocumentName(int appKind) {
  // The inset kinds of the link records, and the host's application numbers of the
  // three editors that give the same documents.
  struct Icon {
    int kind;
    const char* file;
  };
  static constexpr Icon kIcons[] = {{1, "wpobj.kg"},    {2, "geobj.kg"},    {3, "ssobj.kg"},   {9, "peobj.kg"},
                                    {10, "sqlobj.kg"},  {14, "htmlobj.kg"}, {16, "showobj.kg"}, {33, "chobj.kg"},
                                    {35, "auobj.kg"},   {KV_APP_WP, "wpobj.kg"}, {KV_APP_GE, "geobj.kg"},
                                    {KV_APP_SS, "ssobj.kg"}};
  // The first match wins. A kind outside the table falls through to the fallback name, so the
  // result is never null, and it is a literal the caller must not free.
  for (const Icon& i : kIcons)
    if (i.kind == appKind) return i.file;
  return "unkobj.kg";
}

// The icon document of an application's embedded objects in the suite directory.
static std::string iconDocument(int appKind) {
  // Without a suite directory the path would start at the root, so the caller tests RuveCorvexDir
  // before using it.
  return std::string(RuveCorvexDir ? RuveCorvexDir : "") + "/" + geIconDocumentName(appKind);
}

// Takes the object's own icon graphic if it has one, else reads the icon document into a temporary
// graphic. A positive madeId marks the temporary one, which must be destroyed on each way out; the
// object's own icon is left alone.
void KvRenderIconObject(void* widget, uintptr_t object, HostInsetData* inset, int appKind, int task) {
  if (!inset) return;
  GE* icon = nullptr;
  // The object's own icon object names its graphic as any inset object does.
  const KelData own = element(KelData(object), 5);
  if (KvIsArray(own)) icon = KvGFXFromData(element(own, 1));
  int madeId = 0;
  if (!icon) {
    const std::string path = iconDocument(appKind);
    struct stat st;
    if (!RuveCorvexDir || stat(path.c_str(), &st) != 0) return;  // neither exists: nothing is drawn
    madeId = GrCreateGFX(task, 0);
    icon = madeId > 0 ? KvGetGFXfromUID(madeId) : nullptr;
    if (!icon || grReadGEorPXFile(icon, path.c_str(), 1, 1, 0, nullptr, 0, 0, 0) != 0) {
      if (madeId > 0) GrDestroyGFXbyUID(madeId);
      return;
    }
  }
  // This writes to the caller's record, so the changed scale mode is still there after the call.
  inset->scaleMode = 1;
  // The icon document's first page, whole.
  const UnitsSpec u{1000, 1000, 0, nullptr};
  InsetSource whole{};
  // With no source given, grExtractSource takes the current page, so page 0 is made current for
  // the call and then put back. The object's own icon graphic outlives this function and must keep
  // its page.
  const int32_t page = icon->curPage;
  icon->curPage = 0;
  grExtractSource(icon, KV_NULL, &u, &whole);
  icon->curPage = page;
  // Lives to the end of the function, so it spans the rendering and the destruction of a temporary
  // icon.
  const GeLentDevice device;
  GERenderInset(icon, widget, inset, &whole);
  if (madeId > 0) GrDestroyGFXbyUID(madeId);
}

int grRenderAssociatedGraphic(uintptr_t widget, uintptr_t object, uintptr_t inset, uintptr_t image) {
  GE* ge = nullptr;
  HostInsetData d;
  InsetSource s;
  if (const int code = resolve(widget, object, inset, &ge, &d, &s)) return code;
  // The icon path reports 0 even when no icon could be found and nothing was drawn. Kind 2 selects
  // "geobj.kg".
  if (d.showAsIcon) {
    KvRenderIconObject(reinterpret_cast<void*>(widget), object, &d, 2, ge->pid);
    return 0;
  }
  // Zeroed first, so when no image is extracted the pixmap stays null and the graphic itself is
  // rendered.
  KvInsetImage shown{};
  extractInsetImageFromDataPtr(KelData(image), &shown);
  const GeLentDevice device;
  if (d.buildLevel > 0)
    GERenderBuildInset(ge, reinterpret_cast<void*>(widget), &d, &s, shown.pixmap ? &shown : nullptr);
  else
    GERenderInset(ge, reinterpret_cast<void*>(widget), &d, &s, shown.pixmap ? &shown : nullptr);
  return 0;
}

uintptr_t grCreateInsetImageGraphic(uintptr_t widget, uintptr_t object, uintptr_t inset, uintptr_t image) {
  GE* ge = nullptr;
  HostInsetData d;
  InsetSource s;
  if (resolve(widget, object, inset, &ge, &d, &s) != 0) return uintptr_t(KV_NULL);
  // Serves as input and output: it carries the given image in, and the create call leaves the
  // finished image in it for packaging.
  KvInsetImage made{};
  extractInsetImageFromDataPtr(KelData(image), &made);
  const GeLentDevice device;
  void* w = reinterpret_cast<void*>(widget);
  const int failed = d.buildLevel > 0 ? geInsetCreateBuildImage(ge, w, &d, &s, &made) : geInsetCreateImage(ge, w, &d, &s, &made);
  if (failed) return uintptr_t(KV_NULL);
  return uintptr_t(KvMakeInsetImageData(&made));
}

// Starts from the graphic's own units and overlays one array: the units array if it is one, else
// the source's third element. The name is borrowed from the graphic or that array, so *out must
// not outlive either.
void grExtractUnits(GE* ge, KelData units, KelData source, UnitsSpec* out) {
  *out = {ge->cvt.dotsPerInch, ge->cvt.unitSize, ge->cvt.unitDigits, ge->cvt.unitName};
  const KelData from = KvIsArray(units) ? units : element(source, 2);
  if (!KvIsArray(from)) return;
  int32_t* words[3] = {&out->dotsPerInch, &out->dotsPerUnit, &out->digits};
  // Elements that are missing or not integers keep the graphic's value: [1000, 394] replaces the
  // first two and leaves the digits.
  for (int i = 0; i < 3; i++)
    if (KvIsInt(element(from, i))) *words[i] = KvIntFromDataPtr(element(from, i));
  if (KvIsString(element(from, 3))) out->name = KvStrPtrFromDataPtr(element(from, 3));
}

void grExtractSource(GE* ge, KelData source, const UnitsSpec* units, InsetSource* out) {
  *out = InsetSource{};
  const int n = KvIsArray(source) ? KvArraySize(source) : 0;
  out->page = ge->curPage + 1;
  // A page outside 1 to pageCount is ignored: the current page stays and bit 0 remains clear.
  if (n > 1 && KvIsInt(element(source, 1))) {
    const int page = KvIntFromDataPtr(element(source, 1));
    if (page >= 1 && page <= ge->pageCount) out->page = page, out->given |= 1;
  }
  const GePrintInfo& p = ge->printInfo;
  // x1 and y1 are the last dots inside the page; 64-bit sums keep large page positions from
  // overflowing.
  const int64_t x0 = p.pageX, y0 = p.pageY, x1 = int64_t(p.pageX) + p.pageWidth - 1, y1 = int64_t(p.pageY) + p.pageHeight - 1;
  const int64_t ox = ge->pageOriginX, oy = ge->pageOriginY;
  int32_t v[4] = {int32_t(x0 - ox), int32_t(y0 - oy), 0, 0};
  const KelData r = element(source, 0);
  // Bit 2 << i records part i, so x is 0x02 and height 0x10.
  for (int i = 0; n > 0 && i < 4; i++) {
    double d;
    if (numberOf(element(r, i), &d)) v[i] = toDots(d, *units), out->given |= uint8_t(2 << i);
  }
  // A missing extent runs from the chosen start to the page edge. On a page 8500 wide at origin 0,
  // x = 1000 gives 7500.
  if (!(out->given & 0x08)) v[2] = int32_t(x1 - ox - v[0] + 1);
  if (!(out->given & 0x10)) v[3] = int32_t(y1 - oy - v[1] + 1);
  out->x = v[0], out->y = v[1], out->width = v[2], out->height = v[3];
}

void grMeasureInsetObject(uintptr_t object, uintptr_t* units, uintptr_t* size) { measure(object, units, size, false); }
void grMeasureInsetObjectArea(uintptr_t object, uintptr_t* units, uintptr_t* size) { measure(object, units, size, true); }

int grDestroyInsetGraphic(uintptr_t handle) {
  const KelData h = KelData(handle);
  if (!KvIsNumber(h)) return 23623;
  int position = -1;
  GE* ge = nullptr;
  if (const int code = GrRetrieveGFX(KvIntFromDataPtr(h), &position, &ge)) return code;
  if ((ge->taskFlags & kGeMainGraphic) || !isDeletableGFX(ge)) return 23623;
  // The table entry goes before the record is freed, so no lookup can find a freed graphic.
  GrFreeGFX(ge, position);
  grFreeGraphic(ge);
  return 0;
}

uintptr_t grPackageInsetObject(uintptr_t handle, uintptr_t sourceWord, uintptr_t unitsWord) {
  GE* ge = KvGFXFromData(KelData(handle));
  if (!ge) return uintptr_t(KV_NULL);
  const KelData source = KelData(sourceWord);
  UnitsSpec u;
  InsetSource s;
  grExtractUnits(ge, KelData(unitsWord), source, &u);
  grExtractSource(ge, source, &u, &s);
  // The rectangle holds the given parts in the caller's units, as they came.
  KelData rect = KvMakeArray(4);
  const KelData given = element(source, 0);
  // The given bits decide which parts count, but the values are copied from the caller's array, so
  // no rounding to dots creeps in.
  for (int i = 0; i < 4; i++)
    if (s.given & (2 << i)) rect = KvAddDataToArray(rect, i, KvCopyData(element(given, i)));
  KelData packed = KvMakeArray(3);
  packed = KvAddArrayToArray(packed, 0, rect);
  if (s.given & 1) packed = KvAddIntToArray(packed, 1, s.page);
  // The units are written out in full. Element 3 of the object stays none, so a later
  // grExtractUnits falls back to this copy in the source.
  packed = KvAddArrayToArray(packed, 2, unitsArray(u, true));
  KelData object = KvMakeArray(5);
  object = KvAddIntToArray(object, 0, 2);
  object = KvAddDataToArray(object, 1, KvCopyData(KelData(handle)));
  object = KvAddArrayToArray(object, 2, packed);
  return uintptr_t(object);
}
