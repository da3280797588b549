// The colour, fill, layer and line-width functions of the macro surface: the colour
// palette, the fill and line dialogs and the layer dialog read and change the
// current colour map (the edited image's while the pixel editor runs), the named
// fills, the marked objects' fills, the current page's layers and the preset widths.
#include <algorithm>
#include <cstring>
#include <string>

#include "cmaps.h"
#include "colorvalid.h"
#include "gecmds.h"
#include "gedoc.h"
#include "gedraw.h"
#include "gefills.h"
#include "gelayers.h"
#include "geopen.h"
#include "geribbon.h"
#include "gesel.h"
#include "geshell.h"
#include "geview.h"
#include "grattrkel.h"
#include "grmacro.h"
#include "kvvalue.h"
#include "pxstate.h"
#include "xlt.h"

namespace {

KelData arg(KelData args, int i) { return KvIsArray(args) && i < KvArraySize(args) ? KvArrayElement(args, i) : KV_NULL; }
// The fallback covers only a missing or null argument. A given number is passed on unchecked, so
// callers test the range themselves.
int intArg(KelData args, int i, int fallback) {
  const KelData v = arg(args, i);
  return KvIsNullWord(v) ? fallback : KvIntFromDataPtr(v);
}

// An identifier outside the list falls back to map 0, so null means that the document has no
// colour map at all. The pointer refers to the document's own map, not a copy.
cmap* currentMap(GE* ge) {
  int id = 0;
  get_cmap_id(ge, &id);
  if (id < 0 || id >= ge->cmapCount) id = 0;
  return ge->cmapCount > 0 ? &ge->cmaps[id] : nullptr;
}

void colourMapChanged(GE* ge) {
  loadColormapIntoRibbon(ge);
  gePokeDialogs(ge, 10211, nullptr);
  if (ge->shell) setPalette(ge, 0);
}

// Applies an attribute record with only the given words set.
void applyWords(GE* ge, std::initializer_list<std::pair<int, int32_t>> words) {
  // All the words go into one record, so a pattern and the type that says how to read it are
  // applied together and not in two steps.
  ThingAttr a{};
  for (const auto& [w, v] : words) taSet(a, w, v);
  SetAttrsForKel(ge, &a);
  if (ge->shell) setPalette(ge, 0);
  gePokeDialogs(ge, 10204, nullptr);
}

}  // namespace

char* grSetColor(GE* ge, KelData args, KelData* result) {
  *result = KV_NULL;
  // The colour is set only while the pixel editor runs. The document is marked as changed and the
  // dialogs are notified in either case.
  if (PixedState* px = pxStateOf(ge)) {
    const KelData name = arg(args, 1);
    pxSetColorAttr(ge, px, intArg(args, 0, -1), KvIsString(name) ? KvStrPtrFromDataPtr(name) : nullptr);
  }
  gr_set_doc_modify_flag(ge);
  gePokeDialogs(ge, 10204, nullptr);
  gePokeDialogs(ge, 10211, nullptr);
  return nullptr;
}

char* grSetBitmapFill(GE* ge, KelData args, KelData* result) {
  *result = KV_NULL;
  int target = intArg(args, 0, 0);
  // Target 2 applies the fill to interiors and 1 to lines. Any other value becomes 0, which takes
  // the name and file in but applies nothing.
  if (target < 0 || target > 2) target = 0;
  const KelData name = arg(args, 1), file = arg(args, 2);
  if (!KvIsString(name) || !*KvStrPtrFromDataPtr(name)) return geCopyText(ge, XLT("No Fillname"));
  const char* text = KvStrPtrFromDataPtr(name);
  int index = 0;
  // setFillName is tried first, and only if it fails is the name looked up among the existing
  // fills. The error needs both to fail; otherwise index holds the fill used below.
  if (!setFillName(ge, &index, text, int(std::strlen(text)), KvIsString(file) ? KvStrPtrFromDataPtr(file) : nullptr,
                   intArg(args, 3, 0), intArg(args, 4, 0)) &&
      !checkFillName(ge, &index, text, int(std::strlen(text))))
    return geCopyText(ge, XLT("Fill Not Found"));
  // Type 1 goes with an index into the named fills. grSetIndexedFill writes type 0 and
  // grSetPercentFill type 5 beside the same pattern word, so the two words must always be set
  // together.
  if (target == 2) applyWords(ge, {{TA_FILL_PAT, index}, {TA_FILL_TYPE, 1}});
  if (target == 1) applyWords(ge, {{TA_LINE_PAT, index}, {TA_LINE_TYPE, 1}});
  return nullptr;
}

char* grSetIndexedFill(GE* ge, KelData args, KelData* result) {
  *result = KV_NULL;
  const bool line = intArg(args, 0, 0) != 0;
  const int pattern = intArg(args, 1, 0);
  if (line)
    applyWords(ge, {{TA_LINE_PAT, pattern}, {TA_LINE_TYPE, 0}});
  else
    applyWords(ge, {{TA_FILL_PAT, pattern}, {TA_FILL_TYPE, 0}});
  return nullptr;
}

// Styles 0, 1 and 2 map to types 2, 3 and 4. Styles outside that range go to the nearer end: -1
// gives 2 and 7 gives 4.
int gradientType(int style) { return style < 0 ? 2 : style > 2 ? 4 : 2 + style; }

char* grSetGradient(GE* ge, KelData args, KelData* result) {
  *result = KV_NULL;
  const bool line = intArg(args, 0, 0) != 0;
  applyWords(ge, {{line ? TA_LINE_TYPE : TA_FILL_TYPE, gradientType(intArg(args, 1, 0))}});
  return nullptr;
}

char* grSetPercentFill(GE* ge, KelData args, KelData* result) {
  *result = KV_NULL;
  // Both arguments are required here, while grSetIndexedFill takes a missing one as 0.
  if (KvIsNullWord(arg(args, 0)) || KvIsNullWord(arg(args, 1))) return nullptr;
  const bool line = intArg(args, 0, 0) != 0;
  const int tenths = intArg(args, 1, 0);
  if (line)
    applyWords(ge, {{TA_LINE_PAT, tenths}, {TA_LINE_TYPE, 5}});
  else
    applyWords(ge, {{TA_FILL_PAT, tenths}, {TA_FILL_TYPE, 5}});
  return nullptr;
}

// The answer is the top left corner of the box around all selected objects, measured from the page
// origin. With left edges at 300 and 120 and an origin of 100, the left is 20 dots, converted to
// units. With nothing selected both numbers are 0.
char* grGetPos(GE* ge, KelData, KelData* result) {
  int32_t left = 0, top = 0;
  bool any = false;
  const GroupData* g = geMembers(ge->paintList);
  for (int i = 0; g && i < g->count; i++) {
    thing* t = g->members[i];
    if (!t || !(t->flags[0] & F0_SELECTED)) continue;
    // A placeholder counts by the object it holds.
    const thing* inner = t->kind == TEMPLATE && gePlaceholder(t) && gePlaceholder(t)->part ? gePlaceholder(t)->part : t;
    // The first selected object sets the values outright. Taking the minimum against the initial 0
    // would give 0 for objects that all lie at positive positions.
    left = any ? std::min(left, inner->extent.left) : inner->extent.left;
    top = any ? std::min(top, inner->extent.top) : inner->extent.top;
    any = true;
  }
  KelData a = KvMakeArray(2);
  KvAddFloatToArray(a, 0, any ? grDotsToUnits(ge, left - ge->pageOriginX) : 0.0);
  KvAddFloatToArray(a, 1, any ? grDotsToUnits(ge, top - ge->pageOriginY) : 0.0);
  *result = a;
  return nullptr;
}

char* grGetColorIndex(GE*, KelData args, KelData* result) {
  const int c = intArg(args, 0, 0), m = intArg(args, 1, 0), y = intArg(args, 2, 0), k = intArg(args, 3, 0);
  // Without a scale (or with 0) the components count in 255ths.
  int s = intArg(args, 4, 255);
  if (s == 0) s = 255;
  // This turns an ink amount into light: none gives 255, and the full scale or more gives 0. The
  // product is taken in 64 bits so a large scale cannot overflow it.
  auto part = [s](int v) { return int((int64_t(s) - std::min<int64_t>(v, s)) * 255 / s) & 0xFF; };
  // Black is added to each ink before conversion, and the top bit marks a direct colour instead of
  // a map index. With scale 100, cyan 20 and black 10, the cyan sum of 30 gives 178 in the low
  // byte, the other two give 229, and the result is 0x80E5E5B2.
  const uint32_t direct = 0x80000000u | uint32_t(part(y + k)) << 16 | uint32_t(part(m + k)) << 8 | uint32_t(part(c + k));
  *result = KvAddIntToArray(KvMakeArray(1), 0, int(direct));
  return nullptr;
}

char* grGetNinCmap(GE* ge, KelData, KelData* result) {
  const cmap* map = currentMap(ge);
  *result = KvAddIntToArray(KvMakeArray(1), 0, map ? map->count : 0);
  return nullptr;
}

char* grGetColorInfo(GE* ge, KelData args, KelData* result) {
  *result = KV_NULL;
  const cmap* map = currentMap(ge);
  const int i = intArg(args, 0, -1);
  // A missing index becomes -1 and, like one past the end, leaves the null result without an
  // error.
  if (!map || i < 0 || i >= map->count) return nullptr;
  const NamedColor& e = map->entries[i];
  *result = grColourArray(e, e.name ? e.name : "");
  return nullptr;
}

// This order is the one grSetColorMap reads back. Transparency is stored in a bit of the key, so
// it is split off as its own 0 or 1 and the key is given without it.
KelData grColourArray(const NamedColor& e, const char* name) {
  KelData a = KvMakeArray(7);
  KvAddIntToArray(a, 0, e.cyan);
  KvAddIntToArray(a, 1, e.magenta);
  KvAddIntToArray(a, 2, e.yellow);
  KvAddIntToArray(a, 3, e.black);
  KvAddIntToArray(a, 4, (e.key & kColorTransparent) ? 1 : 0);
  KvAddIntToArray(a, 5, int(e.key & ~kColorTransparent));
  KvAddStrToArray(a, 6, name);
  return a;
}

char* grEditColor(GE* ge, KelData args, KelData* result) {
  *result = KV_NULL;
  cmap* map = currentMap(ge);
  const int i = intArg(args, 0, -1);
  if (!map || i < 0 || i >= map->count) return nullptr;
  int id = 0;
  get_cmap_id(ge, &id);
  // The map is saved for undo before the entry is touched; saving later would record the new
  // colour as the old one.
  setUndo(ge, kUndoColormap, 1);
  copyCmapToUndoList(ge, id, map);
  NamedColor& e = map->entries[i];
  // Without a name the entry keeps its own.
  const KelData name = arg(args, 8);
  if (KvIsString(name)) {
    // The old name is released before the new one is allocated. If the allocation fails the entry
    // has no name, which grGetColorInfo reports as an empty text.
    gfree(ge, e.name);
    const char* text = KvStrPtrFromDataPtr(name);
    e.name = static_cast<char*>(gloc(ge, std::strlen(text) + 1));
    if (e.name) std::strcpy(e.name, text);
  }
  // The key is rebuilt from the transparent flag alone, so other bits it held are not kept. The
  // components below are narrowed to eight bits, so 256 would become 0.
  e.key = intArg(args, 6, 0) ? kColorTransparent : 0;
  e.cyan = uint8_t(intArg(args, 1, 0)), e.magenta = uint8_t(intArg(args, 2, 0));
  e.yellow = uint8_t(intArg(args, 3, 0)), e.black = uint8_t(intArg(args, 4, 0));
  loadColormapIntoRibbon(ge);
  gePokeDialogs(ge, 10211, nullptr);
  if (PixedState* px = pxStateOf(ge)) {
    pxModifyColor(ge, px, i);
  } else {
    GroupData* g = geMembers(ge->paintList);
    for (int n = 0; g && n < g->count; n++) {
      thing* t = g->members[n];
      if (!t) continue;
      const ThingAttr& a = t->attr;
      // Only objects that use the edited colour in one of these five attributes are hidden and
      // drawn again; the others need no work because their colours are unchanged.
      if (a.w[TA_FILL_FG] == i || a.w[TA_FILL_BG] == i || a.w[TA_LINE_FG] == i || a.w[TA_LINE_BG] == i ||
          a.w[TA_SHADOW_COLOR] == i) {
        hidePart(ge, t);
        drawPart(ge, t, 0);
      }
    }
    doPicture(ge, 0);
  }
  if (ge->shell) setPalette(ge, 0);
  return nullptr;
}

char* grDeleteColor(GE* ge, KelData args, KelData* result) {
  *result = KV_NULL;
  // Deleting works on the document's map 0 only and does nothing while the pixel editor runs.
  if (pxStateOf(ge) || ge->cmapCount <= 0) return nullptr;
  cmap* map = &ge->cmaps[0];
  const int i = intArg(args, 0, -1);
  if (i < 0 || i >= map->count) return nullptr;
  setUndo(ge, kUndoColormap, 1);
  copyCmapToUndoList(ge, 0, map);
  gfree(ge, map->entries[i].name);
  // The entry's name must be freed first, because this move overwrites the pointer. Deleting index
  // 1 of 5 shifts the last three down by one; the ranges overlap, hence memmove. Deleting the last
  // entry moves nothing.
  std::memmove(map->entries + i, map->entries + i + 1, sizeof(NamedColor) * size_t(map->count - i - 1));
  map->count--;
  // Every colour after the deleted one now has an index one lower, and the map is shorter.
  // Validation must therefore run after count has been reduced.
  geValidateColors(ge);
  colourMapChanged(ge);
  return nullptr;
}

char* grNewColor(GE* ge, KelData args, KelData* result) {
  *result = KV_NULL;
  if (pxStateOf(ge) || ge->cmapCount <= 0) return nullptr;
  cmap* map = &ge->cmaps[0];
  setUndo(ge, kUndoColormap, 1);
  copyCmapToUndoList(ge, 0, map);
  const KelData name = arg(args, 7);
  // The made-up name uses the count before the addition: in a map of 12 colours the new one is
  // "Color 12", which matches its index when entries are added at the end.
  const std::string made = "Color " + std::to_string(map->count);
  loadCmapEntry(ge, map, KvIsString(name) ? KvStrPtrFromDataPtr(name) : made.c_str(), intArg(args, 5, 0) ? 1 : 0, 0,
                intArg(args, 0, 0) & 0xFF, intArg(args, 1, 0) & 0xFF, intArg(args, 2, 0) & 0xFF,
                intArg(args, 3, 0) & 0xFF);
  loadColormapIntoRibbon(ge);
  gePokeDialogs(ge, 10211, nullptr);
  return nullptr;
}

char* grLoadColormapFile(GE* ge, KelData args, KelData* result) {
  *result = KV_NULL;
  if (ge->docKind == 1) return nullptr;
  const KelData path = arg(args, 0);
  if (!KvIsString(path)) return grMessageString(ge, 23577);
  // The file is opened into a temporary document so that only its colour map reaches the current
  // one. The memory is zeroed first because the open and the later cleanup work on its fields.
  GE* scratch = static_cast<GE*>(gloc(ge, sizeof(GE)));
  if (!scratch) return nullptr;
  std::memset(static_cast<void*>(scratch), 0, sizeof(GE));
  scratch->pid = ge->pid;
  const char* text = KvStrPtrFromDataPtr(path);
  scratch->fileRec.path = static_cast<char*>(gloc(ge, std::strlen(text) + 1));
  if (scratch->fileRec.path) std::strcpy(scratch->fileRec.path, text);
  scratch->fileRec.flags |= kGeFileReadOnly | kGeFileNoLock;
  const int code = GEOpenDoc(scratch, &scratch->fileRec, 0);
  char* error = nullptr;
  if (code) {
    // The message is fetched here but returned only at the end, so a failed open goes through the
    // same cleanup as a successful one.
    error = grMessageString(ge, code);
  } else if (ge->cmapCount > 0 && scratch->cmapCount > 0) {
    setUndo(ge, kUndoColormap, 1);
    copyCmapToUndoList(ge, 0, &ge->cmaps[0]);
    freeCmap(ge, &ge->cmaps[0]);
    // The plain assignment takes over the entries and their names without copying them. The
    // scratch map must then be emptied, or clearGE would release memory that the current document
    // now uses.
    ge->cmaps[0] = scratch->cmaps[0];
    scratch->cmaps[0] = cmap{};
    geValidateColors(ge);
    colourMapChanged(ge);
  }
  // The contents go first, then the path, then the structure itself, since the first two steps
  // still read it.
  clearGE(scratch);
  gfree(ge, scratch->fileRec.path);
  gfree(ge, scratch);
  return error;
}

char* grSetRibbonInfo(GE* ge, KelData args, KelData* result) {
  *result = KV_NULL;
  updateRibbon(ge, 0, intArg(args, 0, -1));
  gr_set_doc_modify_flag(ge);
  return nullptr;
}

char* grGetFillName(GE* ge, KelData args, KelData* result) {
  // The buffer starts as an empty string, so the result is valid text even if no name is written
  // for the index.
  char name[1025] = "";
  getNameFromFillList(ge, name, sizeof name, 1, intArg(args, 0, -1));
  *result = KvAddStrToArray(KvMakeArray(1), 0, name);
  return nullptr;
}

char* grGetNumFills(GE* ge, KelData, KelData* result) {
  *result = KvAddIntToArray(KvMakeArray(1), 0, ge->fillCount);
  return nullptr;
}

char* grDestroyFill(GE* ge, KelData args, KelData* result) {
  *result = KV_NULL;
  delete_fill(ge, intArg(args, 0, -1));
  if (ge->shell) setPalette(ge, 0);
  return nullptr;
}

char* grRenameFill(GE* ge, KelData args, KelData* result) {
  *result = KV_NULL;
  const KelData name = arg(args, 1);
  if (!KvIsString(name)) return nullptr;
  // Names go through the dialog's buffer of 1024 characters: a longer one is refused
  // and the fill keeps its name.
  const std::string text = KvStrPtrFromDataPtr(name);
  // The longest name accepted has 1023 characters, which leaves room for the closing zero. The
  // error shows only the first 1023 characters of a longer name.
  if (text.size() >= 1024) return grErrorString(ge, 10315, text.substr(0, 1023).c_str());
  rename_fill(ge, intArg(args, 0, -1), text.c_str());
  return nullptr;
}

char* grSetLayer(GE* ge, KelData args, KelData* result) {
  *result = KV_NULL;
  const int command = intArg(args, 0, 0);
  const KelData nameArg = arg(args, 1);
  const std::string name = KvIsString(nameArg) ? KvStrPtrFromDataPtr(nameArg) : "";
  Page* page = geCurrentPage(ge);
  int layer = 0;
  if (!page || setLayerName(ge, page, &layer, name.c_str(), 1) != 0) return nullptr;
  // Template layers are refused before the switch, so none of the commands can change one through
  // this function.
  if (layerIsTemplate(ge, layer)) return nullptr;
  // The page's current layer moves for every command, even hiding, deleting or an unknown number.
  // Command 6 also sets the document's own curLayer, which is the one grGetLayers reports.
  page->curLayer = layer;
  switch (command) {
    case 1: gChangeLayer(ge, layer), gePokeDialogs(ge, 10204, nullptr); break;
    case 2: setHiddenLayer(ge, layer, 1); break;
    case 3: setHiddenLayer(ge, layer, 0); break;
    case 4: setLockedLayer(ge, layer, 1); break;
    case 5: setLockedLayer(ge, layer, 0); break;
    case 6: ge->curLayer = layer; break;
    case 7:
      markLayer(ge, layer);
      if (ge->shell) setPalette(ge, 0);
      break;
    case 8:
      deleteLayer(ge, layer);
      if (ge->shell) setPalette(ge, 0);
      break;
    case 9: setPrintableLayer(ge, layer, 1); break;
    case 10: setPrintableLayer(ge, layer, 0); break;
    default: break;
  }
  return nullptr;
}

char* grGetLayers(GE* ge, KelData, KelData* result) {
  const Page* page = geCurrentPage(ge);
  KelData a = KvMakeArray(2);
  KvAddIntToArray(a, 0, page ? page->layerCount : 0);
  KvAddIntToArray(a, 1, ge->curLayer);
  *result = a;
  return nullptr;
}

char* grGetLayerInfo(GE* ge, KelData args, KelData* result) {
  const Page* page = geCurrentPage(ge);
  const int i = intArg(args, 0, -1);
  KelData a = KvMakeArray(6);
  // An index without a layer still gives an array, with an empty name, zero counts and printable
  // set, so a macro can read it without testing for null first.
  if (!page || i < 0 || i >= page->layerCount) {
    KvAddStrToArray(a, 0, "");
    KvAddIntToArray(a, 1, 0);
    KvAddIntToArray(a, 2, 0);
    KvAddIntToArray(a, 3, 0);
    KvAddIntToArray(a, 4, -1);
  } else {
    const GeLayerInfo info = getLayerInfo(ge, i);
    KvAddStrToArray(a, 0, info.name.c_str());
    // True is given as -1 in these flags, as in testChartInfo; a macro that compares them with 1
    // would not match.
    KvAddIntToArray(a, 1, info.locked ? -1 : 0);
    KvAddIntToArray(a, 2, info.hidden ? -1 : 0);
    KvAddIntToArray(a, 3, info.things);
    KvAddIntToArray(a, 4, info.printable ? -1 : 0);
    // Element 5 is written only for a template layer and otherwise stays as KvMakeArray left it.
    if (layerIsTemplate(ge, i)) KvAddIntToArray(a, 5, -1);
  }
  *result = a;
  return nullptr;
}

char* grSetPalLineWidth(GE* ge, KelData args, KelData* result) {
  *result = KV_NULL;
  if (!KvIsArray(args) || KvArraySize(args) < 2) return grMessageString(ge, 23597);
  const int which = intArg(args, 0, 0);
  const KelData v = arg(args, 1);
  // A null width counts as 0 points. Widths are held in dots, and grGetPalLineWidth converts them
  // back to points.
  const int dots = grPointsToDots(ge, KvIsNullWord(v) ? 0.0 : KvFloatFromDataPtr(v));
  // The number is used directly as a subscript, so only 1 to 3 are stored. Any other number
  // changes no width, though the document is still marked as changed.
  if (which >= 1 && which <= 3) {
    ge->cvt.palLineWidths[which] = dots;
    if (ge->shell) setPalette(ge, 0);
  }
  gr_set_doc_modify_flag(ge);
  gePokeDialogs(ge, 10216, nullptr);
  return nullptr;
}

char* grGetPalLineWidth(GE* ge, KelData args, KelData* result) {
  *result = KV_NULL;
  if (!KvIsArray(args) || KvArraySize(args) < 1) return grMessageString(ge, 23597);
  // Reading is more lenient than setting: a missing or unknown number gives the first width, so 7
  // reads the same slot as 1.
  const int which = intArg(args, 0, 1);
  *result = KvMakeFloatData(grDotsToPoints(ge, ge->cvt.palLineWidths[which == 2 || which == 3 ? which : 1]));
  return nullptr;
}
