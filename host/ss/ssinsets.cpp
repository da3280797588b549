#include "ssinsets.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include <gtk/gtk.h>

#include "kvbuiltins.h"
#include "kvinset.h"
#include "kvinsetcall.h"
#include "kvlinkmacros.h"
#include "imgtext.h"
#include "kvhostsvc.h"
#include "kvregistry.h"

namespace {

using namespace kvinsets;

// A descriptor's own application: the packaging module writes it as element 0.
int appOfDescriptor(KelData info) { return intAt(info, 0); }

KelData insertInset(KelData args) {
  constexpr const char* kMacro = "ss_insert_inset$";
  const int picture = intAt(args, 4);
  int app = picture ? kAppGraphics : intAt(args, 2);
  if (app == 0) {
    // An object made before its application was known names its document's type.
    const KelData type = args1(KvMakeIntData(intAt(args, 3)));
    const KelData found = KvAppTypeFromDocType(type);
    app = KvIsInt(found) ? KvIntFromDataPtr(found) : 0;
    KvFreeData(found);
    KvFreeData(type);
  }
  const KvShlibEntry* table = servedBy(app, kMacro);
  const KelData uid = KvCopyData(argAt(args, 0));
  const bool graphics = isGraphics(app);
  const KelData instance = callEntry(table, graphics ? "KelbCreateGraphic" : "KelbCreateWpInstance", args1(uid));
  // From here the instance is the caller's only through the descriptor: a failure to
  // make one destroys it again, so that nothing outlives the object that asked.
  KelData info = KV_NULL;
  try {
    if (graphics) {
      using Package = uintptr_t (*)(uintptr_t, uintptr_t, uintptr_t);
      info = KelData(entryOf<Package>(table, "grPackageInsetObject", kMacro)(instance, KV_NULL, KV_NULL));
    } else {
      using Package = KelData (*)(KelData, KelData, KelData);
      info = entryOf<Package>(table, "wpPackageInsetObject", kMacro)(instance, KV_NULL, KV_NULL);
    }
  } catch (const KelMacroError&) {
    info = KV_NULL;
  }
  if (info == KV_NULL) {
    const KelData call = args1(instance);
    KelData result = KV_NULL;
    KelCallError error;
    using Destroy = int (*)(uintptr_t);
    auto destroy = graphics ? reinterpret_cast<Destroy>(KvModuleEntry(table, "grDestroyInsetGraphic")) : nullptr;
    if (!KvIsNullWord(instance)) {
      if (destroy)
        destroy(instance);
      else
        KvCallModuleEntry(table, graphics ? "KelbDestroyGraphic" : "KelbDestroyWpInstance", call, &result, &error);
    }
    KvFreeData(result);
    KvFreeData(call);
    KelStrAbort(4135, "the document could not be made", nullptr);
  }
  KvFreeData(instance);
  KelData out = KvMakeArray(4);
  out = KvAddIntToArray(out, 2, app);
  return KvAddDataToArray(out, 3, info);
}

KelData readFile(KelData args) {
  constexpr const char* kMacro = "ss_ins_read_file$";
  const int app = intAt(args, 5) ? kAppGraphics : intAt(args, 2);
  const KvShlibEntry* table = servedBy(app, kMacro);
  if (!KvIsString(argAt(args, 1))) KelStrAbort(4135, "Bad file", nullptr);
  const KelData call = args2(KvCopyData(argAt(args, 0)), KvCopyData(argAt(args, 1)));
  return callEntry(table, isGraphics(app) ? "KelbReadGraphicFile" : "KelbReadWpInstanceFile", call);
}

KelData readBuffer(KelData args) {
  constexpr const char* kMacro = "ss_ins_read_buffer$";
  const int app = intAt(args, 0);
  const KvShlibEntry* table = servedBy(app, kMacro);
  const KelData bytes = argAt(args, 2);
  KelData buffer;
  if (KvIsBinary(bytes))
    // The graphics reader takes its document as text.
    buffer = isGraphics(app) ? KvMakeStrData(KvBinarySize(bytes), reinterpret_cast<const char*>(KvBinaryBytesPtr(bytes)))
                             : KvCopyData(bytes);
  else if (KvIsString(bytes))
    buffer = KvCopyData(bytes);
  else
    KelStrAbort(4135, "Bad buffer", nullptr);
  const KelData call = args2(KvCopyData(argAt(args, 1)), buffer);
  KelData result = callEntry(table, isGraphics(app) ? "KelbReadGraphicBuffer" : "KelbReadWpInstanceBuffer", call);
  // The Dedir reader answers its status rather than raising it.
  if (KvIsInt(result) && KvIntFromDataPtr(result) != 0) {
    const int code = KvIntFromDataPtr(result);
    KvFreeData(result);
    KelStrAbort(code, "the document could not be read", nullptr);
  }
  return result;
}

KelData measureInset(KelData args) {
  constexpr const char* kMacro = "measure_inset_object$";
  const KelData info = argAt(args, 0);
  const int app = appOfDescriptor(info);
  const KvShlibEntry* table = servedBy(app, kMacro);
  KelData units = KV_NULL, size = KV_NULL;
  if (isGraphics(app)) {
    using Measure = void (*)(uintptr_t, uintptr_t*, uintptr_t*);
    uintptr_t u = 0, s = 0;
    entryOf<Measure>(table, "grMeasureInsetObject", kMacro)(info, &u, &s);
    units = KelData(u), size = KelData(s);
  } else {
    using Measure = int (*)(KelData, KelData*, KelData*);
    entryOf<Measure>(table, "wpMeasureInsetObject", kMacro)(info, &units, &size);
  }
  if (units == KV_NULL || size == KV_NULL) {
    KvFreeData(units);
    KvFreeData(size);
    KelStrAbort(4135, "the document could not be measured", nullptr);
  }
  return KvAddDataToArray(KvAddDataToArray(KvMakeArray(2), 0, units), 1, size);
}

// The graphics renderer places its picture in device units (40/3 a pixel), a
// graphic's thousandth of an inch at zoom 1000 being one of them (75 pixels an inch).
// The record gives its rectangles in its own units per inch (mils from a sheet).
// The screen's pixels per inch across and down, as the sheet measures them; false
// when the screen does not say.
bool screenPerInch(void* drawable, double* xppi, double* yppi) {
  auto* w = static_cast<GtkWidget*>(drawable);
  GdkScreen* screen = w && GTK_IS_WIDGET(w) ? gtk_widget_get_screen(w) : gdk_screen_get_default();
  const int wmm = screen ? gdk_screen_get_width_mm(screen) : 0, hmm = screen ? gdk_screen_get_height_mm(screen) : 0;
  if (wmm <= 0 || hmm <= 0) return false;
  *xppi = gdk_screen_get_width(screen) * 25.4 / wmm, *yppi = gdk_screen_get_height(screen) * 25.4 / hmm;
  return true;
}

KelData inDeviceUnits(void* drawable, KelData inset) {
  HostInsetData d;
  if (KvExtractInsetFromKEL(inset, &d) != 0 || !(d.given & kGivenDotsPerInch) || d.dotsPerInch <= 0)
    return KvCopyData(inset);
  double xppi = 0, yppi = 0;
  if (!screenPerInch(drawable, &xppi, &yppi)) return KvCopyData(inset);
  auto cvt = [&](int32_t v, double ppi) { return int32_t(double(v) * ppi / d.dotsPerInch * 40.0 / 3.0 + 0.5); };
  for (int32_t* r : {d.dest, d.clip}) {
    r[0] = cvt(r[0], xppi), r[2] = cvt(r[2], xppi);
    r[1] = cvt(r[1], yppi), r[3] = cvt(r[3], yppi);
  }
  // The picture at the screen's resolution too: its scales grow from the renderer's
  // 75 pixels an inch to the screen's, as its rectangles did.
  auto zoom = [](int32_t given, double ppi) { return int32_t((given > 0 ? given : 1000) * ppi / 75.0 + 0.5); };
  d.xScale = zoom((d.given & kGivenXScale) ? d.xScale : 0, xppi);
  d.yScale = zoom((d.given & kGivenYScale) ? d.yScale : 0, yppi);
  d.given |= kGivenXScale | kGivenYScale;
  return KvMakeInsetData(&d);
}

// The Dedir renderer takes its target as fields of an array rather than the host's
// record: units, destination, clip, the scales in per cent (elements 6 and 7), the
// fit, aspect, centring, erasing and border (8, 9, 10, 13, 15).
KelData dedirTarget(void* drawable, KelData inset) {
  HostInsetData d;
  if (KvExtractInsetFromKEL(inset, &d) != 0) return KvCopyData(inset);
  // The renderer places a thousandth of an inch at 75 pixels an inch; the sheet's
  // rectangles are at the screen's own pixels per inch.
  double xppi = 75, yppi = 75;
  if (!screenPerInch(drawable, &xppi, &yppi)) xppi = yppi = 75;
  auto rect = [&](const int32_t* r) {
    KelData a = KvMakeArray(4);
    for (int i = 0; i < 4; ++i) a = KvAddIntToArray(a, i, int32_t(double(r[i]) * (i % 2 ? yppi : xppi) / 75 + 0.5));
    return a;
  };
  KelData units = KvMakeArray(3);
  units = KvAddIntToArray(units, 0, d.dotsPerInch > 0 ? d.dotsPerInch : 1000);
  units = KvAddIntToArray(units, 1, d.dotsPerUnit > 0 ? d.dotsPerUnit : 1);
  units = KvAddIntToArray(units, 2, d.digits);
  KelData t = KvMakeArray(16);
  t = KvAddArrayToArray(t, 0, units);
  t = KvAddArrayToArray(t, 1, rect(d.dest));
  if (d.given & kGivenClipX) t = KvAddArrayToArray(t, 2, rect(d.clip));
  if (d.given & kGivenXScale) t = KvAddFloatToArray(t, 6, d.xScale / 10.0);
  if (d.given & kGivenYScale) t = KvAddFloatToArray(t, 7, d.yScale / 10.0);
  t = KvAddIntToArray(t, 8, d.scaleMode);
  t = KvAddIntToArray(t, 9, d.keepAspect ? 1 : 0);
  t = KvAddIntToArray(t, 10, d.centre ? 1 : 0);
  t = KvAddIntToArray(t, 13, d.clear ? 1 : 0);
  return KvAddIntToArray(t, 15, d.border);
}

KelData paintInset(KelData args) {
  constexpr const char* kMacro = "paint_inset_object$";
  void* drawable = drawableOf(argAt(args, 0));
  const KelData info = argAt(args, 1), inset = argAt(args, 2);
  const int app = appOfDescriptor(info);
  const KvShlibEntry* table = servedBy(app, kMacro);
  // Printing, the picture goes into the host's print stream, which needs no
  // drawable: the graphics module draws for a stand-in that is no widget, also when
  // the print job names the window's work area (whose place and pixels are not the
  // paper's).
  static GTypeInstance paper{};
  if (TmAmSE && isGraphics(app)) drawable = &paper;
  if (!drawable) KelStrAbort(4135, "nothing to draw in", nullptr);
  if (isGraphics(app)) {
    using Render = int (*)(uintptr_t, uintptr_t, uintptr_t, uintptr_t);
    // The print stream is in the record's own units: only a screen's are converted.
    const KelData shown = drawable == &paper ? KvCopyData(inset) : inDeviceUnits(drawable, inset);
    const int code = entryOf<Render>(table, "grRenderAssociatedGraphic", kMacro)(uintptr_t(drawable), info, shown, 0);
    KvFreeData(shown);
    if (code) KelStrAbort(code, "", nullptr);
  } else {
    // The Dedir renderer draws into a drawable: a widget lends its window.
    const KelData target = dedirTarget(drawable, inset);
    auto* widget = static_cast<GtkWidget*>(drawable);
    if (GTK_IS_WIDGET(widget)) drawable = widget->window;
    if (!drawable) {
      KvFreeData(target);
      KelStrAbort(4135, "nothing to draw in", nullptr);
    }
    using Render = void (*)(void*, uintptr_t, uintptr_t);
    entryOf<Render>(table, "wpRenderAssociatedGraphic", kMacro)(drawable, info, target);
    KvFreeData(target);
  }
  return KV_NULL;
}

KelData destroyWith(KelData args, int app, const char* entry, const char* macro) {
  const KvShlibEntry* table = servedBy(app, macro);
  const KelData ids = argAt(args, 0);
  return callEntry(table, entry, args1(KvCopyData(KvIsArray(ids) ? argAt(ids, 0) : ids)));
}
KelData destroyGraphic(KelData args) {
  constexpr const char* kMacro = "destroy_graphic$";
  const KvShlibEntry* table = servedBy(kAppGraphics, kMacro);
  // The module's inset service frees the whole graphic, record and all; without it
  // the macro entry empties it.
  using Destroy = int (*)(uintptr_t);
  auto destroy = reinterpret_cast<Destroy>(KvModuleEntry(table, "grDestroyInsetGraphic"));
  if (!destroy) return destroyWith(args, kAppGraphics, "KelbDestroyGraphic", kMacro);
  const KelData ids = argAt(args, 0);
  if (const int code = destroy(KvIsArray(ids) ? argAt(ids, 0) : ids)) KelStrAbort(code, "no such graphic", kMacro);
  return KV_NULL;
}
KelData destroyWords(KelData args) {
  return destroyWith(args, kAppWords, "KelbDestroyWpInstance", "wp_destory_instance$");
}

// The graphics module's chart functions, reached through its function entry by
// their numbers.
constexpr int kChartsOfGraphic = 7105, kChartGroups = 7106, kChartCreate = 7109, kChartCreateGroup = 7111,
              kChartSetType = 7117, kChartExtent = 7129, kChartDraw = 7137, kChartRename = 7186;
KelData graphicFunction(const char* macro, int code, KelData instance, KelData argument) {
  const KvShlibEntry* table = servedBy(kAppGraphics, macro);
  KelData call = KvAddIntToArray(KvMakeArray(3), 0, code);
  call = KvAddDataToArray(call, 1, KvCopyData(instance));
  call = KvAddDataToArray(call, 2, argument);
  return callEntry(table, "KelbGraphicFuncs", call);
}

KelData chartsOfGraphic(KelData args) {
  return graphicFunction("gfx_chart_get_charts@", kChartsOfGraphic, argAt(args, 0), KV_NULL);
}

// The graphic's own units, as its measure gives them: units per inch and dots per
// unit; a chart's frame and a sheet's mils convert through them.
struct GraphicUnits {
  int perInch = 0, perUnit = 0;
  double toMils(double v) const { return v * perUnit * 1000.0 / perInch; }
  double fromMils(double mils) const { return mils * perInch / (perUnit * 1000.0); }
};
GraphicUnits unitsOf(const char* macro, KelData instance) {
  const KvShlibEntry* table = ownerOf(kAppGraphics, macro);
  using Measure = void (*)(uintptr_t, uintptr_t*, uintptr_t*);
  // Found before the object is made: a module without it ends the call here.
  const Measure measure = entryOf<Measure>(table, "grMeasureInsetObject", macro);
  const KelData object = KvAddDataToArray(KvAddIntToArray(KvMakeArray(2), 0, kAppGraphics), 1, KvCopyData(instance));
  uintptr_t u = 0;
  measure(object, &u, nullptr);
  KvFreeData(object);
  const KelData units = KelData(u);
  GraphicUnits out{intAt(units, 0), intAt(units, 1)};
  KvFreeData(units);
  if (out.perInch <= 0 || out.perUnit <= 0) KelStrAbort(4135, "the graphic has no units", macro);
  return out;
}

double numberOf(KelData v) { return KvIsFloat(v) ? KvFloatFromDataPtr(v) : KvIsInt(v) ? double(KvIntFromDataPtr(v)) : 0; }
// A chart's frame [x1, y1, x2, y2] in mils: the module answers it in its own units.
KelData chartExtentIn(const char* macro, KelData instance, KelData name) {
  const KelData frame = graphicFunction(macro, kChartExtent, instance, args1(KvCopyData(name)));
  if (!KvIsArray(frame) || KvArraySize(frame) < 4) {
    KvFreeData(frame);
    KelStrAbort(4135, "the chart has no extent", nullptr);
  }
  const GraphicUnits units = unitsOf(macro, instance);
  KelData out = KvMakeArray(4);
  for (int i = 0; i < 4; ++i) {
    const double value = units.toMils(numberOf(KvArrayElement(frame, i)));
    out = KvAddIntToArray(out, i, int(value + (value < 0 ? -0.5 : 0.5)));
  }
  KvFreeData(frame);
  return out;
}

KelData chartExtent(KelData args) {
  return chartExtentIn("ss_gfx_object_get_extent$", argAt(args, 0), argAt(args, 1));
}

// The graphic's document text, which a sheet keeps as its object's bytes.
KelData writeBuffer(KelData args) {
  constexpr const char* kMacro = "ss_ins_write_buffer$";
  const int app = intAt(args, 0);
  if (!isGraphics(app)) noService(kMacro);
  const KvShlibEntry* table = ownerOf(app, kMacro);
  if (!table) noService(kMacro);
  return callEntry(table, "KelbWriteGraphicBuffer", args1(KvCopyData(argAt(args, 1))));
}

// A frame [0, 0, width, height] of mils in the graphic's units.
KelData frameOf(const GraphicUnits& units, double width, double height) {
  KelData f = KvMakeArray(4);
  f = KvAddFloatToArray(f, 0, 0.0);
  f = KvAddFloatToArray(f, 1, 0.0);
  f = KvAddFloatToArray(f, 2, units.fromMils(width));
  return KvAddFloatToArray(f, 3, units.fromMils(height));
}

// A sheet's chart is rebuilt from its record in the graphic (at a new size in mils
// when one is given); the answer is its frame in mils.
KelData updateChart(KelData args) {
  constexpr const char* kMacro = "ss_update_chart$";
  const KelData instance = argAt(args, 0), name = argAt(args, 1);
  // The frame first: its units may end the call, before anything is held.
  const int w = intAt(args, 3), h = intAt(args, 4);
  const KelData frame = w > 0 && h > 0 ? frameOf(unitsOf(kMacro, instance), w, h) : KV_NULL;
  KelData draw = args1(KvCopyData(name));
  if (frame != KV_NULL) draw = KvAddDataToArray(draw, 1, frame);
  KvFreeData(graphicFunction(kMacro, kChartDraw, instance, draw));
  return chartExtentIn(kMacro, instance, name);
}

// The chart kinds and series types of a sheet's chart type texts (the first that the
// text starts with); any other text is a bar chart.
constexpr struct {
  const char* type;
  const char* kind;
  const char* series;
} kChartTypes[] = {
    {"Pie", "percent", "pie"},           {"X-Y Bubble", "val-val", "bubble"}, {"X-Y Paired Bubble", "val-val", "bubble"},
    {"X-Y Curve", "val-val", "curve"},   {"X-Y", "val-val", "line"},          {"Stacked Bar", "cat-val", "stacked bar"},
    {"League Bar", "cat-val", "league bar"}, {"Line", "cat-val", "line"},     {"Marker", "cat-val", "line"},
    {"Curve", "cat-val", "curve"},       {"Histogram", "histogram", "bar"},   {"Bubble", "cat-val", "bubble"},
    {"HiLo1", "cat-val", "hilo1"},       {"HiLo2", "cat-val", "hilo2"},       {"HLCO1", "cat-val", "hlco1"},
    {"HLCO2", "cat-val", "hlco2"},
};

bool hasName(KelData names, const char* name) {
  for (int i = 0; KvIsArray(names) && i < KvArraySize(names); ++i)
    if (KvIsString(KvArrayElement(names, i)) && !std::strcmp(KvStrPtrFromArray(names, i), name)) return true;
  return false;
}

// A chart of the graphic renamed with its sheet object (or its copy). A graphic
// without the chart has nothing to rename: the chart is made under the new name
// when the sheet sends it.
KelData renameChart(KelData args) {
  constexpr const char* kMacro = "ss_rename_chart$";
  const KelData instance = argAt(args, 0), from = argAt(args, 1);
  KelData charts = graphicFunction(kMacro, kChartsOfGraphic, instance, KV_NULL);
  const bool held = KvIsString(from) && hasName(charts, KvStrPtrFromDataPtr(from));
  KvFreeData(charts);
  if (held) KvFreeData(graphicFunction(kMacro, kChartRename, instance, args2(KvCopyData(from), KvCopyData(argAt(args, 2)))));
  return KV_NULL;
}

// A chart made on a sheet gets its counterpart in the object's graphic: the chart of
// the sheet's chart type with a frame of the object's size (mils), and a series for
// each data group named that the chart lacks. What the graphic already holds stays.
KelData makeChart(KelData args) {
  constexpr const char* kMacro = "ss_gfx_make_chart$";
  const KelData instance = argAt(args, 0), name = argAt(args, 1), groups = argAt(args, 3);
  if (!KvIsString(name)) KelStrAbort(4135, "Invalid chart name", kMacro);
  const std::string type = KvIsString(argAt(args, 2)) ? KvStrPtrFromDataPtr(argAt(args, 2)) : "";
  const char *kind = "cat-val", *series = "bar";
  for (const auto& t : kChartTypes)
    if (type.rfind(t.type, 0) == 0) {
      kind = t.kind, series = t.series;
      break;
    }
  KelData charts = graphicFunction(kMacro, kChartsOfGraphic, instance, KV_NULL);
  const bool made = hasName(charts, KvStrPtrFromDataPtr(name));
  KvFreeData(charts);
  if (!made) {
    const double w = std::max(intAt(args, 4), 1000), h = std::max(intAt(args, 5), 1000);
    KelData create = args1(KvCopyData(name));
    create = KvAddDataToArray(create, 1, frameOf(unitsOf(kMacro, instance), w, h));
    KvFreeData(graphicFunction(kMacro, kChartCreate, instance, create));
    KelData kindArgs = KvAddStrToArray(args1(KvCopyData(name)), 1, kind);
    KvFreeData(graphicFunction(kMacro, kChartSetType, instance, kindArgs));
  }
  KelData have = graphicFunction(kMacro, kChartGroups, instance, args1(KvCopyData(name)));
  for (int i = 0; KvIsArray(groups) && i < KvArraySize(groups); ++i) {
    const KelData g = KvArrayElement(groups, i);
    if (!KvIsString(g) || hasName(have, KvStrPtrFromDataPtr(g))) continue;
    KelData info = KvAddStrToArray(KvMakeArray(1), 0, series);
    KelData create = KvAddDataToArray(args2(KvCopyData(name), KvCopyData(g)), 2, info);
    KvFreeData(graphicFunction(kMacro, kChartCreateGroup, instance, create));
  }
  KvFreeData(have);
  return KV_NULL;
}

const KelBuiltin kInsetMacros[] = {
    {"destroy_graphic$", destroyGraphic},       {"gfx_chart_get_charts@", chartsOfGraphic},
    {"measure_inset_object$", measureInset},    {"paint_inset_object$", paintInset},
    {"ss_gfx_make_chart$", makeChart},          {"ss_gfx_object_get_extent$", chartExtent},
    {"ss_ins_read_buffer$", readBuffer},        {"ss_ins_read_file$", readFile},
    {"ss_ins_write_buffer$", writeBuffer},      {"ss_insert_inset$", insertInset},
    {"ss_rename_chart$", renameChart},          {"ss_update_chart$", updateChart},
    {"wp_destory_instance$", destroyWords},
};

}  // namespace

void KvSSRegisterInsetMacros() {
  static const bool done = (kvinsets::registerUnserved(kInsetMacros), true);
  (void)done;
}
