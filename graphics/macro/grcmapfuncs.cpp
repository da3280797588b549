// Replacing the colour map as a whole (with an optional renumbering of the colours
// in use), the named gradients, editing a named pattern, a fill's style, switching
// the edited image between mono and colour, and the image buffer a macro supplies
// for the remote client.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "cmaps.h"
#include "colorvalid.h"
#include "gecmds.h"
#include "gedoc.h"
#include "gefills.h"
#include "geshell.h"
#include "geview.h"
#include "grmacro.h"
#include "kvvalue.h"
#include "pxstate.h"
#include "xlt.h"

namespace {

// A missing argument and an explicit null look the same to the callers, which lets macros leave
// out trailing arguments.
KelData arg(KelData args, int i) { return KvIsArray(args) && i < KvArraySize(args) ? KvArrayElement(args, i) : KV_NULL; }
int intOr(KelData v, int fallback) { return KvIsNullWord(v) ? fallback : KvIntFromDataPtr(v); }

// The functions below return a char* message when they refuse and nullptr otherwise; their actual
// answer goes through result. This makes such a message from a translated text.
char* moduleText(GE* ge, const char* text) { return geCopyText(ge, XLT(text)); }

constexpr const char* kGradientKinds[4] = {"linear", "radial", "rectangular", "bilinear"};

struct GradientFields {
  std::string name;
  int kind, angle, x, y;
};

// A GRADIENT_INFO@ array; missing elements take the fallback.
GradientFields readGradient(KelData a, int fallback) {
  // The fallback tells the two callers apart: creation passes 0, and changing passes -1 so that a
  // field left out differs from a given 0. For example, ["g", "radial"] with -1 gives kind 1 and
  // -1 for angle, x and y.
  GradientFields g{"", fallback, fallback, fallback, fallback};
  const KelData name = arg(a, 0), type = arg(a, 1);
  if (KvIsString(name)) g.name = KvStrPtrFromDataPtr(name);
  if (KvIsString(type)) {
    // A kind name that is not in the table becomes 0, linear, and not the fallback. A number is
    // clamped instead, so 9 becomes 3.
    g.kind = 0;
    for (int i = 0; i < 4; i++)
      if (std::strcmp(KvStrPtrFromDataPtr(type), kGradientKinds[i]) == 0) g.kind = i;
  } else if (!KvIsNullWord(type)) {
    g.kind = std::clamp(KvIntFromDataPtr(type), 0, 3);
  }
  g.angle = intOr(arg(a, 2), fallback);
  g.x = intOr(arg(a, 3), fallback);
  g.y = intOr(arg(a, 4), fallback);
  return g;
}

}  // namespace

char* grSetColorMap(GE* ge, KelData args, KelData* result) {
  *result = KV_NULL;
  int id = 0;
  get_cmap_id(ge, &id);
  if (id < 0 || id >= ge->cmapCount) return nullptr;
  const KelData colours = arg(args, 0), remap = arg(args, 1);
  const bool remapping = !KvIsNullWord(remap);
  // The renumbering table needs one element for each colour of the old map. This is checked before
  // the map is freed, so a mismatch leaves the document as it was.
  if (remapping && (!KvIsArray(remap) || KvArraySize(remap) != ge->cmaps[id].count))
    return moduleText(ge, "Remap table does not match colormap.");
  // The old count and the table are taken before freeCmap releases the old entries and the new
  // colours are loaded into the same map.
  const int oldCount = ge->cmaps[id].count;
  std::vector<int32_t> table;
  if (remapping)
    for (int i = 0; i < oldCount; i++) table.push_back(intOr(KvArrayElement(remap, i), 0));
  cmap* map = &ge->cmaps[id];
  freeCmap(ge, map);
  const int n = KvIsArray(colours) ? KvArraySize(colours) : 0;
  for (int i = 0; i < n; i++) {
    const KelData v = KvArrayElement(colours, i);
    // A colour needs all seven elements, in the order grColourArray writes them. A shorter or
    // malformed one still loads a placeholder entry, so the colours after it keep their index.
    if (KvIsArray(v) && KvArraySize(v) > 6) {
      const KelData name = KvArrayElement(v, 6);
      const std::string text = KvIsString(name) ? KvStrPtrFromDataPtr(name) : XLT("Unknown Color");
      // The transparent bit is masked out of the key because transparency is passed as its own
      // argument. Components keep only their low eight bits, so 300 would become 44.
      loadCmapEntry(ge, map, text.c_str(), intOr(KvArrayElement(v, 4), 0) != 0,
                    uint32_t(intOr(KvArrayElement(v, 5), 0)) & ~kColorTransparent, intOr(KvArrayElement(v, 0), 0) & 0xFF,
                    intOr(KvArrayElement(v, 1), 0) & 0xFF, intOr(KvArrayElement(v, 2), 0) & 0xFF,
                    intOr(KvArrayElement(v, 3), 0) & 0xFF);
    } else {
      loadCmapEntry(ge, map, XLT("Default White"), 0, 0, 0, 0, 0, 0);
    }
  }
  // There are three ways to bring existing colour use in line with the new map. While the pixel
  // editor runs, its own update is used and the table is not applied; otherwise the table
  // renumbers, or without one the colours are validated.
  if (PixedState* px = pxStateOf(ge)) {
    pxupdate_for_cmap_edit(ge, px);
  } else if (remapping) {
    // Targets are held within the new map: with five colours, a target of 9 becomes 4. The lower
    // bound of 0 for last keeps the clamp's limits in order when the new map is empty.
    const int last = std::max(0, ge->cmaps[0].count - 1);
    for (int32_t& t : table) t = std::clamp(t, 0, last);
    compress_color_index(ge, table.data(), int(table.size()));
  } else {
    geValidateColors(ge);
  }
  loadColormapIntoRibbon(ge);
  if (ge->shell) setPalette(ge, 0);
  gr_set_doc_modify_flag(ge);
  gePokeDialogs(ge, 10211, nullptr);
  gePokeDialogs(ge, 10204, nullptr);
  return nullptr;
}

char* grGetGradient(GE* ge, KelData args, KelData* result) {
  *result = KV_NULL;
  const KelData v = arg(args, 0);
  if (KvIsNullWord(v)) return nullptr;
  const int i = KvIntFromDataPtr(v);
  if (i < 0 || i >= ge->gradCount) return nullptr;
  // The array has the layout readGradient expects, with the kind as a number, so a macro can read
  // a gradient, alter one element and hand the array to grChangeGradient.
  const GeGradient& g = ge->grads[i];
  KelData a = KvMakeArray(5);
  KvAddStrToArray(a, 0, getNameFromGradList(ge, i).c_str());
  KvAddIntToArray(a, 1, g.kind);
  for (int k = 0; k < 3; k++) KvAddIntToArray(a, 2 + k, g.values[k]);
  *result = a;
  return nullptr;
}

char* grGetNumGradients(GE* ge, KelData, KelData* result) {
  *result = KvMakeIntData(ge->gradCount);
  return nullptr;
}

char* grDeleteGradient(GE* ge, KelData args, KelData* result) {
  *result = KV_NULL;
  // A missing index becomes -1, which the range test drops, so the call quietly does nothing.
  const int i = intOr(arg(args, 0), -1);
  if (i >= 0 && i < ge->gradCount) delete_gradient(ge, i);
  return nullptr;
}

char* grChangeGradient(GE* ge, KelData args, KelData* result) {
  *result = KV_NULL;
  const KelData v = arg(args, 0);
  int i = KvIsNullWord(v) ? -1 : KvIntFromDataPtr(v);
  // The index is checked before the array of fields, so a call with both wrong reports the fill.
  if (i < 0 || i >= ge->gradCount) return moduleText(ge, "Fill Not Found");
  const KelData info = arg(args, 1);
  if (!KvIsArray(info)) return grMessageString(ge, 23599);
  const GradientFields g = readGradient(info, -1);
  modifyGradientInfo(ge, g.name.c_str(), g.kind, g.angle, g.x, g.y, &i);
  return nullptr;
}

char* grCreateGradient(GE* ge, KelData args, KelData* result) {
  *result = KV_NULL;
  if (!KvIsArray(args)) return grMessageString(ge, 23599);
  // Here the argument list is itself the gradient array, with the name at element 0.
  // grChangeGradient takes the index first and the array as its second argument.
  const GradientFields g = readGradient(args, 0);
  setGradientInfo(ge, g.name.c_str(), g.kind, g.angle, g.x, g.y);
  return nullptr;
}

char* grEditPattern(GE* ge, KelData args, KelData* result) {
  *result = KV_NULL;
  const KelData name = arg(args, 0);
  if (!KvIsString(name)) return nullptr;
  const char* text = KvStrPtrFromDataPtr(name);
  int index = 0;
  if (!checkFillName(ge, &index, text, int(std::strlen(text)))) return nullptr;
  if (editPattern(ge, index) == kGeEditorNotStarted) {
    const std::string why = std::string(text) + ": " + XLT("The pixel editor cannot be started.");
    // The returned text must outlive the local string, so it is copied with its closing zero into
    // memory from gloc. If that allocation fails, the null returned reads as no error.
    auto* out = static_cast<char*>(gloc(ge, why.size() + 1));
    if (out) std::memcpy(out, why.c_str(), why.size() + 1);
    return out;
  }
  return nullptr;
}

char* grGetFillStyle(GE* ge, KelData args, KelData* result) {
  const int i = intOr(arg(args, 0), -1);
  // An index outside the list, or a missing one, gives an empty text rather than an error.
  const char* style = i < 0 || i >= ge->fillCount ? "" : ge->fills[i].depth > 0 ? "texture" : "pattern";
  *result = KvAddStrToArray(KvMakeArray(1), 0, style);
  return nullptr;
}

char* grSetImageData(GE* ge, KelData args, KelData* result) {
  *result = KV_NULL;
  const int w = intOr(arg(args, 0), 0), h = intOr(arg(args, 1), 0);
  const KelData bytes = arg(args, 2);
  // The old image is dropped before the new arguments are checked, so a refused or empty call
  // leaves no image and a size of 0 by 0.
  gfree(ge, ge->macroImage);
  ge->macroImage = nullptr;
  ge->macroImageWidth = ge->macroImageHeight = 0;
  if (w <= 0 || h <= 0 || !KvIsBinary(bytes)) return nullptr;
  unsigned char* data = nullptr;
  const int n = KvBinaryFromDataPtr(bytes, &data);
  // The size is taken in 64 bits: a product past the binary's length never matches.
  if (!data || n < 0 || int64_t(w) * int64_t(h) * 4 != int64_t(n)) return nullptr;
  // By now the byte count is known to be four per pixel, such as 24 for 2 by 3. The width and
  // height are stored only after the copy, so a size above zero goes with a filled buffer.
  ge->macroImage = static_cast<uint8_t*>(gloc(ge, size_t(n)));
  if (!ge->macroImage) return nullptr;
  std::memcpy(ge->macroImage, data, size_t(n));
  ge->macroImageWidth = w, ge->macroImageHeight = h;
  return nullptr;
}
