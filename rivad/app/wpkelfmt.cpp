// The text, paragraph, style, colour and glossary built-ins.
#include "wpkelfmt.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "dsfonts.h"
#include "wpapp.h"
#include "wpapply.h"
#include "wpbead.h"
#include "wpborder.h"
#include "wpcall.h"
#include "wpcolor.h"
#include "wpcopy.h"
#include "wpgloss.h"
#include "wpkelbead.h"
#include "wpkelcell.h"
#include "wpkelget.h"
#include "wpnames.h"
#include "wpnav.h"
#include "wpnotice.h"
#include "wpput.h"
#include "wpresolve.h"
#include "wpstyle.h"
#include "wpundo.h"
#include "wputils.h"
#include "xlt.h"

namespace {

std::string text(KelData v) { return KvStrPtrFromDataPtr(v); }
// True is -1 and false 0, so a macro's result has every bit set or none.
KelData truth(bool v) { return KvMakeIntData(v ? -1 : 0); }
void clearEol(WPX* wp) { wp->eolRequest = wp->eolShown = 0; }

// 2314 to 2317: only the justification of the selected paragraphs, or of the cursor's.
KelData justify(WPX* wp, int code, const KelData*) {
  static const struct {
    int justification;
    const char* label;
  } kKinds[] = {{0, "Left Justify"}, {2, "Center Justify"}, {1, "Right Justify"}, {3, "Full Justify"}};
  // The code itself selects the row: 2315 gives index 1, "Center Justify" with justification 2.
  // The index stays within the four entries because kRows sends only 2314 to 2317 here.
  const auto& k = kKinds[code - 2314];
  clearEol(wp);
  WpKelStep step(wp, k.label);
  WpParaAttrs values{};
  // The justification sits from bit 3 of paraFlags upwards, so 2 for centred becomes 16 and 3 for
  // full becomes 24. The other fields stay zero, and the WP_PM_JUSTIFY mask names the
  // justification as the one to apply.
  values.paraFlags = uint16_t(k.justification << 3);
  WpApplyParaAttrs(wp, WP_PM_JUSTIFY, &values);
  if (!WpHaveSelection(wp)) WpUpdateTypingAttrs(wp, 1);
  return KV_NULL;
}

KelData textAttrs(WPX* wp, int, const KelData*) { return WpKelGetSelelectedTextAttrs(wp); }

KelData setTextAttrs(WPX* wp, int, const KelData* a) {
  WpKelStep step(wp, "Set Text Attributes");
  WpKelSetSelectedTextAttrs(wp, a[0]);
  return KV_NULL;
}

KelData resetTextAttrs(WPX* wp, int, const KelData*) {
  WpKelStep step(wp, "Reset Text Attributes");
  if (WpHaveSelection(wp)) {
    // The selection's ends may be stored in either order, so they are sorted in a copy before the
    // split, which needs the true start and end.
    WpRange r{wp->selStart, wp->selEnd};
    if (WpLocLessThanLoc(wp, r.end, r.start)) std::swap(r.start, r.end);
    edSplitStartAndEndBeads(wp, &r);
    // The split takes the range by pointer and may change its locations, so the selection is set
    // from it before the reset reads the selection. From here on selStart is the earlier end.
    wp->selStart = r.start;
    wp->selEnd = r.end;
    WpResetSelelectedTextAttrs(wp);
  }
  WpUpdateTypingAttrs(wp, -1);
  return KV_NULL;
}

KelData paraSettings(WPX* wp, int, const KelData*) { return WpKelGetParaSettings(wp); }

KelData setParaSettings(WPX* wp, int, const KelData* a) {
  WpKelStep step(wp, "Set Paragraph Attributes");
  WpKelSetParaSettings(wp, a[0]);
  if (!WpHaveSelection(wp)) WpUpdateTypingAttrs(wp, 1);
  return KV_NULL;
}

KelData resetParaSettings(WPX* wp, int, const KelData* a) {
  WpKelStep step(wp, "Reset Paragraph Attributes");
  WpKelResetParaSettings(wp, a[0]);
  if (!WpHaveSelection(wp)) WpUpdateTypingAttrs(wp, 1);
  return KV_NULL;
}

KelData borderAttrs(WPX* wp, int, const KelData*) { return WpKelGetCurrentBorderAttrs(wp); }

KelData setBorderAttrs(WPX* wp, int, const KelData* a) {
  WpKelStep step(wp, "Set Border");
  WpKelSetCurrentBorderAttrs(wp, a[0]);
  return KV_NULL;
}

KelData applyStyle(WPX* wp, int, const KelData* a) {
  clearEol(wp);
  const std::string name = text(a[0]);
  WpKelStep step(wp, "Apply Style");
  WpNewSetParaStyleFromName(wp, name.c_str());
  return KV_NULL;
}

// 2479: the index comes from the model (2480), so it is not tested against the beads.
KelData styleTabs(WPX* wp, int, const KelData* a) {
  // A bead outside the document or of another class gives an empty array and no error. The bounds
  // are tested first, since WpClassOf may only be asked about a bead that exists.
  const int bead = KvIntFromDataPtr(a[0]);
  KelData tabs = KvMakeArray(0);
  if (bead < 1 || bead >= wp->numBeads || WpClassOf(wp, bead) != ED_STYLE) return tabs;
  std::vector<WpTabStop> stops(WP_MAX_TABS);
  // The count is clamped to the size of stops, so the loop below cannot read past the vector, and
  // a negative count gives no tabs.
  const int n = std::clamp(WpResolveStyleTabs(wp, stops.data(), bead), 0, WP_MAX_TABS);
  for (int i = 0; i < n; ++i) tabs = KvAddDataToArray(tabs, i, WpBeadForKelTabs(wp, &stops[size_t(i)]));
  return tabs;
}

// The answer goes to the macro unchanged. If it is 0, styleTabs answers it with an empty array.
KelData styleIndex(WPX* wp, int, const KelData* a) { return KvMakeIntData(EdSeeIfStyleExists(wp, text(a[0]).c_str())); }

KelData colorTable(WPX* wp, int, const KelData*) { return WpKelGetColorTable(wp); }
// The colour changes hand the macro's values straight on and open no WpKelStep of their own here.
KelData setColorTable(WPX* wp, int, const KelData* a) {
  WpKelSetColorTable(wp, a[0]);
  return KV_NULL;
}
KelData modifyColor(WPX* wp, int, const KelData* a) {
  WpKelModifyColor(wp, a[0], a[1]);
  return KV_NULL;
}
KelData addColor(WPX* wp, int, const KelData* a) {
  WpKelAddColor(wp, a[0]);
  return KV_NULL;
}
KelData deleteColor(WPX* wp, int, const KelData* a) {
  WpKelDeleteColor(wp, a[0]);
  return KV_NULL;
}

KelData createGlossary(WPX* wp, int, const KelData* a) {
  clearEol(wp);
  // Both refusals come before the step is opened, so a refused call starts none.
  if (!WpHaveSelection(wp)) WpKelAbort(4135, "WP_CREATE_GLOSSARY@", XLT("Nothing selected"));
  if (wp->selColumns)
    WpKelAbort(4135, "WP_CREATE_GLOSSARY@", XLT("Individual cells cannot be placed in a glossary"));
  const std::string name = text(a[0]);
  WpKelStep step(wp, "Create Glossary");
  WpSelectionToGlossary(wp, name.c_str());
  return KV_NULL;
}

KelData glossaryFromString(WPX* wp, int, const KelData* a) {
  const std::string name = text(a[0]), body = text(a[1]);
  WpKelStep step(wp, "Create Glossary From String");
  WpStrToGlossary(wp, name.c_str(), body.c_str());
  return KV_NULL;
}

KelData listGlossary(WPX* wp, int, const KelData*) { return WpKelListGlossary(wp); }
KelData haveSelection(WPX* wp, int, const KelData*) { return truth(WpHaveSelection(wp)); }

KelData deleteGlossary(WPX* wp, int, const KelData* a) {
  const std::string name = text(a[0]);
  WpKelStep step(wp, "Delete Glossary");
  WpDeleteGlossary(wp, name.c_str());
  return KV_NULL;
}

// 2283 to 2285: the named styles, glossaries or colours with what they refer to go
// to the clipboard.
KelData copyNamed(WPX* wp, int code, const KelData* a) {
  // 2283 picks styles, 2284 glossaries, and the remaining code, 2285, colours. A further code
  // routed here would also be taken for colours.
  const int kind = code == 2283 ? ED_STYLE : code == 2284 ? ED_GLOSSARY_START : ED_COLOR;
  std::vector<std::string> names;
  // The array test is part of the loop condition, so an argument that is not an array gives no
  // names instead of being read as one.
  for (int i = 0; KvIsArray(a[0]) && i < KvArraySize(a[0]); ++i) names.emplace_back(KvStrPtrFromArray(a[0], i));
  // The pointers are gathered only once names is complete: adding a string can move the earlier
  // ones and leave their c_str() pointers dangling. names must also outlive the copy call.
  std::vector<const char*> list;
  for (const std::string& n : names) list.push_back(n.c_str());
  // A null pointer ends the list, so for no names the list is that null alone.
  list.push_back(nullptr);
  WpKelStep step(wp, "Copy");
  WpCopyNamedEntities(wp, kind, list.data());
  return KV_NULL;
}

// 2268: [width, height, ascent] of a text in a family, the top style's attributes
// otherwise.
KelData measureText(WPX* wp, int, const KelData* a) {
  clearEol(wp);
  const std::string family = KvStrPtrFromArray(a[0], 0);
  const std::string wide = KvStrPtrFromArray(a[0], 1);
  WpTextAttrs attrs{};
  // Without a top style bead the attributes stay zero apart from the face set next.
  if (const int top = WpGetTopStyleBead(wp)) WpResolveTextAttrs(wp, &attrs, top);
  // The face is set after the style is resolved, since resolving would overwrite it, and before
  // the table lookup, so that dex stands for the requested family. Width and height are both
  // measured with that dex.
  attrs.face = DsGetFontNamePtr(wp, family.c_str());
  const int dex = WpFindAttsInTable(wp, &attrs);
  const int width = FmWidthOfString(wp, wide.c_str(), int(wide.size()), dex);
  int ascent = 0;
  // The ascent comes back through the pointer, so this call must run before the array is filled.
  const int height = FmFontHeight(wp, &attrs, dex, &ascent);
  KelData r = KvMakeArray(3);
  r = KvWriteArray(r, 0, KvMakeIntData(width));
  r = KvWriteArray(r, 1, KvMakeIntData(height));
  return KvWriteArray(r, 2, KvMakeIntData(ascent));
}

KelData fontFamilies(WPX* wp, int, const KelData*) { return WpListFontFamilies(wp); }

struct Row {
  int code;
  WpKelHandler fn;
};
// The rows must stay in ascending order of code, because WpKelFmtHandler searches them by halving;
// a row out of place could make its own or other codes unfindable.
const Row kRows[] = {
    {2268, measureText},       {2283, copyNamed},        {2284, copyNamed},         {2285, copyNamed},
    {2314, justify},           {2315, justify},          {2316, justify},           {2317, justify},
    {2344, createGlossary},    {2345, glossaryFromString}, {2346, listGlossary},    {2347, haveSelection},
    {2348, deleteGlossary},    {2349, textAttrs},        {2350, setTextAttrs},      {2351, resetTextAttrs},
    {2353, paraSettings},      {2354, setParaSettings},  {2355, resetParaSettings}, {2369, borderAttrs},
    {2370, setBorderAttrs},    {2373, colorTable},
    {2374, setColorTable},     {2375, modifyColor},      {2376, addColor},          {2377, deleteColor},
    {2465, fontFamilies},      {2477, applyStyle},       {2479, styleTabs},         {2480, styleIndex},
};

}  // namespace

WpKelHandler WpKelFmtHandler(int code) {
  // lower_bound gives the first row whose code is not below the one asked for, so the code must
  // still be compared. For 2352 it stops at 2353, which differs, and the answer is null; for a
  // code above 2480 it gives the end, which must not be read.
  const Row* r = std::lower_bound(std::begin(kRows), std::end(kRows), code,
                                  [](const Row& row, int c) { return row.code < c; });
  return r != std::end(kRows) && r->code == code ? r->fn : nullptr;
}
