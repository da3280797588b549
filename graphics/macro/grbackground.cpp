// The macro functions of slide backgrounds and colour schemes: a slide's or the
// master's background as a GR_BACKGROUND@ array (fill and hide flag), their colour
// schemes, the colours of the scheme palette, and custom colours added to a scheme.
#include <algorithm>
#include <cstring>
#include <string>

#include "cvtutl2.h"
#include "gecmds.h"
#include "gedoc.h"
#include "gedraw.h"
#include "geshell.h"
#include "getextedit.h"
#include "getmplcheck.h"
#include "geview.h"
#include "grattrkel.h"
#include "grmacro.h"
#include "pxstate.h"

namespace {

// kOwnBackground makes grGetDisplaySlideBg read the page itself instead of the master.
// kNoBackground is the hide flag of the macro arrays. kOwnScheme marks a page whose colours were
// set by grSetSlideCScheme, and it is cleared again when the template's scheme is spread over the
// pages.
constexpr uint32_t kNoBackground = 0x02, kOwnBackground = 0x04, kOwnScheme = 0x08;  // page flags
constexpr int kSlots = 24, kShadowSlot = 23;
constexpr int kNoSlotMessage = 23679, kCustomMessage = 23626, kPokeCustomColour = 10211;

// A value that is not an array, or an index past its end, gives the null word, so callers can
// probe optional arguments without checking sizes first.
KelData element(KelData a, int i) { return KvIsArray(a) && i < KvArraySize(a) ? KvArrayElement(a, i) : KV_NULL; }
bool present(KelData a, int i) { return !KvIsNullWord(element(a, i)); }
bool pixelEditing(const GE* ge) { return ge->modeFlags & kGeModePixels; }

// What a background array sets: the fill kind and number together, and each colour.
void takeBackground(GE* ge, KelData fill, int32_t* words) {
  // The record starts with no flags set, so only what the array names is carried over. An array
  // that names just a foreground changes words[2] and leaves the other three words alone; a
  // pattern without its type changes neither words[0] nor words[1].
  ThingAttr r{};
  extractFillAttrFromKELArray(ge, &r, fill, 0);
  if (taIsSet(r, TA_FILL_PAT) && taIsSet(r, TA_FILL_TYPE)) {
    words[0] = r.w[TA_FILL_PAT];
    words[1] = r.w[TA_FILL_TYPE];
  }
  if (taIsSet(r, TA_FILL_FG)) words[2] = r.w[TA_FILL_FG];
  if (taIsSet(r, TA_FILL_BG)) words[3] = r.w[TA_FILL_BG];
}

KelData backgroundArray(GE* ge, const Page& from) {
  KelData a = KvMakeArray(2);
  ThingAttr r{};
  // The order pattern, type, foreground, background is the one takeBackground writes, so an array
  // from a getter can be handed back to a setter unchanged.
  const int words[4] = {TA_FILL_PAT, TA_FILL_TYPE, TA_FILL_FG, TA_FILL_BG};
  for (int k = 0; k < 4; k++) taSet(r, words[k], from.backgroundWords[k]);
  KelData fill = KV_NULL;
  createKELFillAttribute(ge, &r, &fill, 0);
  KvAddDataToArray(a, 0, fill);
  KvAddDataToArray(a, 1, KvMakeIntData(from.pageFlags & kNoBackground ? 1 : 0));
  return a;
}

void setHide(Page& p, bool hide) { p.pageFlags = hide ? p.pageFlags | kNoBackground : p.pageFlags & ~kNoBackground; }

// The scheme slots and background of one page over another's.
void copyBlock(const Page& from, Page& to) {
  // The page flags are not part of the block, so a caller that makes a page follow the master has
  // to clear its own-background or own-scheme flag itself.
  std::copy(from.scheme.colors, from.scheme.colors + kSlots, to.scheme.colors);
  std::copy(from.backgroundWords, from.backgroundWords + 4, to.backgroundWords);
}

void paletteChanged(GE* ge) {
  loadColormapIntoRibbon(ge);
  // Setting the palette again lays out its colour cells anew.
  if (ge->shell) setPalette(ge, 0);
}

void redraw(GE* ge) {
  // Without a shell, or while pixels are edited, nothing is repainted; the changed records stand
  // all the same.
  if (ge->shell && !pixelEditing(ge)) rePicture(ge, 1, ge->winRect);
}

// The current attributes take the scheme's fill, line and shadow colours.
void attrsFromScheme(GE* ge, const int32_t* s) {
  // Within the 24 slots, 6 and 7 are the fill colours, 4 and 5 the line colours and 23 the shadow.
  taSet(ge->curAttr, TA_FILL_FG, s[6]);
  taSet(ge->curAttr, TA_FILL_BG, s[7]);
  taSet(ge->curAttr, TA_LINE_FG, s[4]);
  taSet(ge->curAttr, TA_LINE_BG, s[5]);
  taSet(ge->curAttr, TA_SHADOW_COLOR, s[kShadowSlot]);
}

// True while the template holds a set of pages of its own. The template's scheme then goes onto
// those pages, and the slide scheme functions work on the master instead of the current page.
bool parked(const GE* ge) { return ge->tmpl && ge->tmpl->pageCount > 0 && ge->tmpl->pages; }

const cmap* map0(const GE* ge) { return ge->cmapCount > 0 && ge->cmaps ? &ge->cmaps[0] : nullptr; }

}  // namespace

char* grSetDisplaySlideBg(GE* ge, KelData args, KelData* result) {
  *result = KV_NULL;
  const KelData bg = element(args, 0);
  Page* page = geCurrentPage(ge);
  // The fill element is required: an array that gives only the hide flag is ignored as a whole.
  if (!page || !present(bg, 0)) return nullptr;
  takeBackground(ge, element(bg, 0), page->backgroundWords);
  page->pageFlags |= kOwnBackground;
  if (present(bg, 1)) setHide(*page, grIntArg(bg, 1, 0) != 0);
  paletteChanged(ge);
  terminateTextEdit(ge);
  redraw(ge);
  ge->modified = 1;
  return nullptr;
}

char* grGetDisplaySlideBg(GE* ge, KelData, KelData* result) {
  const Page* page = geCurrentPage(ge);
  // A page without a background of its own reports the master's. With no template to fall back on,
  // the answer is a two-element array with nothing put in.
  const Page* from = page && (page->pageFlags & kOwnBackground) ? page : ge->tmpl ? &ge->tmpl->masters[0] : nullptr;
  *result = from ? backgroundArray(ge, *from) : KvMakeArray(2);
  return nullptr;
}

char* grSetDisplayTemplateBg(GE* ge, KelData args, KelData* result) {
  *result = KV_NULL;
  const KelData bg = element(args, 0);
  Template* tm = ge->tmpl;
  if (!tm || !present(bg, 0)) return nullptr;
  Page& master = tm->masters[0];
  takeBackground(ge, element(bg, 0), master.backgroundWords);
  // The master's block goes onto the slides only when the hide flag is given. With a fill alone
  // the master changes and the slides' stored words stay as they are.
  if (present(bg, 1)) {
    const bool hide = grIntArg(bg, 1, 0) != 0;
    setHide(master, hide);
    for (int i = 0; i < ge->pageCount; i++) {
      setHide(ge->pages[i], hide);
      ge->pages[i].pageFlags &= ~kOwnBackground;
      copyBlock(master, ge->pages[i]);
    }
  }
  master.pageFlags |= kOwnBackground;
  paletteChanged(ge);
  terminateTextEdit(ge);
  redraw(ge);
  ge->modified = 1;
  return nullptr;
}

char* grGetDisplayTemplateBg(GE* ge, KelData, KelData* result) {
  *result = ge->tmpl ? backgroundArray(ge, ge->tmpl->masters[0]) : KvMakeArray(2);
  return nullptr;
}

char* grSetTemplateCScheme(GE* ge, KelData args, KelData* result) {
  *result = KV_NULL;
  Template* tm = ge->tmpl;
  if (!tm) return nullptr;
  Page& master = tm->masters[0];
  // The old colours are copied before the master is overwritten, because checkTemplateAttrs runs
  // when the master already holds the new ones and needs the old scheme beside them.
  const ColorScheme old = master.scheme;
  int32_t slots[kSlots + 1] = {};
  // Starting from the master's present colours means that a position whose name is not found keeps
  // its colour instead of becoming 0.
  std::copy(master.scheme.colors, master.scheme.colors + kSlots, slots);
  extractCSchemeFromKEL(ge, args, slots);
  attrsFromScheme(ge, slots);
  master.pageFlags |= kOwnScheme;
  std::copy(slots, slots + kSlots, master.scheme.colors);
  checkTemplateAttrs(ge, &old);
  Page* pages = parked(ge) ? tm->pages : ge->pages;
  const int count = parked(ge) ? tm->pageCount : ge->pageCount;
  for (int i = 0; pages && i < count; i++) {
    // This runs before copyBlock, while the page still holds its previous colours; after the copy
    // the old and new schemes could no longer be told apart.
    grApplyPageColorScheme(ge, &master.scheme, &pages[i]);
    pages[i].pageFlags &= ~kOwnScheme;
    copyBlock(master, pages[i]);
  }
  grSetHdrFtrTemplateScheme(ge, &ge->hdrFtr, &master.scheme);
  paletteChanged(ge);
  redraw(ge);
  ge->modified = 1;
  return nullptr;
}

char* grSetSlideCScheme(GE* ge, KelData args, KelData* result) {
  *result = KV_NULL;
  // With pages parked in the template, a request for the slide becomes one for the template,
  // matching grGetSlideCScheme, which then reads the master.
  if (parked(ge)) return grSetTemplateCScheme(ge, args, result);
  Page* page = geCurrentPage(ge);
  if (!page) return nullptr;
  ColorScheme s = page->scheme;
  extractCSchemeFromKEL(ge, args, s.colors);
  attrsFromScheme(ge, s.colors);
  // As in the template's setter, the page still holds its old scheme during this call; the new
  // colours are stored two lines further down.
  grApplyPageColorScheme(ge, &s, page);
  page->pageFlags |= kOwnScheme;
  std::copy(s.colors, s.colors + kSlots, page->scheme.colors);
  paletteChanged(ge);
  redraw(ge);
  ge->modified = 1;
  return nullptr;
}

char* grGetSlideCScheme(GE* ge, KelData, KelData* result) {
  const Page* page = parked(ge) ? &ge->tmpl->masters[0] : geCurrentPage(ge);
  *result = KV_NULL;
  if (page) createCShemeForKEL(ge, page->scheme.colors, result);
  return nullptr;
}

char* grGetTemplateCScheme(GE* ge, KelData, KelData* result) {
  *result = KV_NULL;
  if (ge->tmpl) createCShemeForKEL(ge, ge->tmpl->masters[0].scheme.colors, result);
  return nullptr;
}

char* grGetColorScheme(GE* ge, KelData args, KelData* result) {
  *result = KV_NULL;
  if (!present(args, 0)) return grOwnText(ge, "Invalid Index");
  const int position = grIntArg(args, 0, 0);
  const cmap* m = map0(ge);
  // While pixels are edited, the position indexes the colour map that get_cmap_id names, or map 0
  // when that id is out of range, and the entry's own name is returned. A position outside the map
  // gives null.
  if (pixelEditing(ge)) {
    int id = 0;
    const cmap* own = get_cmap_id(ge, &id) && id >= 0 && id < ge->cmapCount ? &ge->cmaps[id] : m;
    if (own && position >= 0 && position < own->count) {
      const NamedColor& e = own->entries[position];
      *result = grColourArray(e, e.name ? e.name : "");
    }
    return nullptr;
  }
  ColorScheme* scheme = getColorScheme(ge);
  if (!scheme) return grOwnText(ge, "Invalid color scheme");
  if (!m) return nullptr;
  int colour = -1;
  std::string name;
  // Argument 1 tells what the position means: nonzero, the default, is a place in the scheme
  // palette, zero is an index into colour map 0.
  if (grIntArg(args, 1, 1)) {
    int count = 0, isMap = 0, custom = 0;
    get_scheme_info(ge, 0, scheme, position, &colour, &count, &isMap, &custom);
    name_from_scheme(ge, position, &name);
  } else {
    colour = position;
    if (colour < 0 || colour >= m->count) return nullptr;
    const int message = getSchemeNameFromColorIndex(ge, scheme, colour);
    int custom = 0;
    // The name is sought first among the scheme slots, then among the custom colours, where the
    // final 0 asks for a lookup only. A colour found in neither comes back as entry 0 with the
    // text of message 23679.
    if (message != kNoSlotMessage) {
      name = grCatalogueText(message);
    } else if (getCustomSchemeFromColorIndex(ge, scheme, colour, &custom, 0)) {
      name = geCustomColorName(custom);
    } else {
      name = grCatalogueText(kNoSlotMessage);
      colour = 0;
    }
  }
  if (colour >= 0 && colour < m->count) *result = grColourArray(m->entries[colour], name.c_str());
  return nullptr;
}

char* grGetUniqueColors(GE* ge, KelData, KelData* result) {
  *result = KV_NULL;
  ColorScheme* scheme = getColorScheme(ge);
  if (!scheme) return grOwnText(ge, "Invalid color scheme");
  int count = 0;
  // Only the count is wanted; the list belongs to the caller and is freed at once.
  gfree(ge, get_color_info_from_scheme(ge, scheme, &count));
  KelData a = KvMakeArray(1);
  KvAddIntToArray(a, 0, count);
  *result = a;
  return nullptr;
}

char* grAddCustomColorScheme(GE* ge, KelData args, KelData* result) {
  *result = KV_NULL;
  ColorScheme* scheme = getColorScheme(ge);
  const int colour = grIntArg(args, 0, -1);
  // A missing argument reads as -1, so it is refused here together with colour 0 and indices
  // beyond the map.
  if (!scheme || colour <= 0 || !map0(ge) || colour >= map0(ge)->count) return nullptr;
  int position = 0;
  // A colour that already has a slot is not added again. The final 1 asks for the addition, where
  // grGetColorScheme passes 0.
  if (getSchemeNameFromColorIndex(ge, scheme, colour) == kNoSlotMessage)
    getCustomSchemeFromColorIndex(ge, scheme, colour, &position, 1);
  loadColormapIntoRibbon(ge);
  if (ge->shell) {
    setPalette(ge, 0);
    gePokeDialogs(ge, kPokeCustomColour, nullptr);
  }
  return nullptr;
}

char* grPaletteToColor(GE* ge, KelData args, KelData* result) {
  int colour = -1, count = 0, isMap = 0;
  index_from_scheme(ge, grIntArg(args, 0, 0), &colour, &count, &isMap);
  KelData a = KvMakeArray(3);
  KvAddIntToArray(a, 0, colour);
  KvAddIntToArray(a, 1, count);
  KvAddIntToArray(a, 2, isMap ? -1 : 0);
  *result = a;
  return nullptr;
}
