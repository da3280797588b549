// Macro getters and setters of document settings.
#include "wpkelget.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dsfonts.h"
#include "fmutils.h"
#include "fntcach.h"
#include "fontlayer.h"
#include "kvtaskmem.h"
#include "wpapply.h"
#include "wpbead.h"
#include "wpcall.h"
#include "wpfield.h"
#include "wpkelbead.h"
#include "wpkelbeads.h"
#include "wpnames.h"
#include "wpnav.h"
#include "wppara.h"
#include "wpput.h"
#include "wpresolve.h"
#include "wpsecn.h"
#include "wpundo.h"
#include "xlt.h"

namespace {

// A null word stands for an argument or element the macro left out. The setters test for it so
// that an omitted value leaves a setting alone while a given 0 is still written.
bool given(KelData v) { return !KvIsNullWord(v); }
// A value that is not an array and an index outside it both read as null, so callers can index
// whatever a macro passed without checking its size: element 1 of a one-element array is simply
// not given.
KelData element(KelData array, int i) {
  return KvIsArray(array) && i >= 0 && i < KvArraySize(array) ? KvArrayElement(array, i) : KV_NULL;
}
bool present(KelData array, int i) { return given(element(array, i)); }
KelData str(const char* text) { return KvMakeStrData(-1, text ? text : ""); }
template <size_t N>
KelData fixedStr(const char (&field)[N]) {
  // The length is bounded by the field itself, so a name that fills its field without a closing
  // zero is still read within bounds.
  return KvMakeStrData(int(strnlen(field, N)), field);
}

// The order set flags, inherit flags, values is the one flaggedMasks reads back; the two must
// change together. KvWriteArray returns the array to go on with, so its result is carried from
// step to step.
KelData flagged(KelData setFlags, KelData inheritFlags, KelData attrs) {
  KelData a = KvMakeArray(3);
  a = KvWriteArray(a, 0, setFlags);
  a = KvWriteArray(a, 1, inheritFlags);
  return KvWriteArray(a, 2, attrs);
}

// The apply mask of a flagged value (its flags restricted to the values it gives),
// with the inheritance mask and the values.
template <class A>
uint32_t flaggedMasks(WPX* wp, KelData value, bool para, uint32_t* inherit, A* attrs,
                      uint32_t (*read)(WPX*, KelData, A*)) {
  *inherit = WpBeadFromKelFlags(element(value, 1), para);
  KelData values = element(value, 2);
  // Flags 0b110 with values for 0b011 apply 0b010. Without values the reader is not called, the
  // mask is 0 and attrs stays as the caller set it. The inheritance mask is not cut down this way,
  // since inheriting needs no value.
  return WpBeadFromKelFlags(element(value, 0), para) & (given(values) ? read(wp, values, attrs) : 0u);
}

// ---- sections ------------------------------------------------------------------------------

EdSectionBead* sectionAt(WPX* wp, int index) {
  // The bounds are tested before the class is read, because the index may come straight from a
  // macro. The result points at the document's own bead; setters copy it before changing anything.
  return index >= 1 && index < wp->numBeads && WpClassOf(wp, index) == ED_SECTION ? WpBead<EdSectionBead>(wp, index)
                                                                                   : nullptr;
}

}  // namespace

int WpKelSectionIndex(WPX* wp, KelData index) {
  const int i = KvIntFromDataPtr(index);
  // A bad index does not return from here, so callers use sectionAt on the result without testing
  // it for null.
  if (!sectionAt(wp, i)) {
    const std::string n = std::to_string(i);
    WpKelAbort(4135, n.c_str(), XLT("Not a section"));
  }
  return i;
}

namespace {

// The sections from the one at or after the selection's start to the one at or after
// its end; none when the selection lies outside the main flow.
std::vector<int> governingSections(WPX* wp) {
  if (!WpCursorInFlow(wp)) return {};
  WpLoc a = wp->selStart, b = wp->selEnd;
  // The selection may run backwards. Only the local copies are swapped; the document's selection
  // keeps its direction.
  if (WpLocLessThanLoc(wp, b, a)) std::swap(a, b);
  const int first = EdGetSectionOfBead(wp, a.bead);
  if (!first) return {};
  // The search gives 0 when no section follows the selection's end, and max then falls back to the
  // first one: first 40 and end 0 make last 40, a single section.
  const int last = std::max(first, EdGetSectionOfBead(wp, b.bead));
  std::vector<int> out;
  // The search includes the bead it starts on, so it resumes one past the section just taken or it
  // would find that one again. With sections at 40, 75 and 120, first 40 and last 75, it takes 40
  // and 75, finds 120 and stops.
  for (int s = first; s && s <= last; s = s + 1 < wp->numBeads ? EdGetSectionOfBead(wp, s + 1) : 0) out.push_back(s);
  return out;
}

// The twelve page setup words in the order of the macro array.
constexpr int32_t EdSectionBead::*kSetup[12] = {
    &EdSectionBead::orientation,  &EdSectionBead::pageWidth,       &EdSectionBead::pageHeight,
    &EdSectionBead::leftMargin,   &EdSectionBead::rightMargin,     &EdSectionBead::topMargin,
    &EdSectionBead::bottomMargin, &EdSectionBead::bindingMargin,   &EdSectionBead::paperSize,
    &EdSectionBead::printSourceTray, &EdSectionBead::printDestTray, &EdSectionBead::duplex,
};
// Element 0 of the macro's column array is the count and element 1 the gutter; reordering this
// table would change what macros read.
constexpr int32_t EdSectionBead::*kColumns[2] = {&EdSectionBead::columns, &EdSectionBead::gutterWidth};

// The words of the sections as an array, an element present only where all agree.
template <size_t N>
KelData agreedWords(WPX* wp, const std::vector<int>& sections, int32_t EdSectionBead::*const (&words)[N]) {
  // No section at all gives null, which a macro can tell apart from an array whose elements are
  // missing because the sections differ.
  if (sections.empty()) return KV_NULL;
  KelData a = KvMakeArray(int(N));
  const EdSectionBead* first = WpBead<EdSectionBead>(wp, sections[0]);
  for (size_t k = 0; k < N; ++k) {
    bool agree = true;
    // Comparing with the first section is enough to prove that all agree. Column counts 2, 2 and 1
    // leave element 0 unwritten, while a gutter equal in all three is still reported.
    for (int s : sections) agree = agree && WpBead<EdSectionBead>(wp, s)->*words[k] == first->*words[k];
    if (agree) a = KvWriteArray(a, int(k), KvMakeIntData(first->*words[k]));
  }
  return a;
}

// The section's settings with the elements the array gives written over them.
template <size_t N>
EdSectionBead settingsFrom(WPX* wp, int section, KelData array, int32_t EdSectionBead::*const (&words)[N]) {
  // Starting from a copy of the current settings keeps the words the array leaves out. An array
  // from agreedWords can therefore be written back without levelling the words in which the
  // sections differ.
  EdSectionBead s = *WpBead<EdSectionBead>(wp, section);
  for (size_t k = 0; k < N; ++k)
    if (present(array, int(k))) s.*words[k] = KvIntFromArray(array, int(k));
  return s;
}

void setPageSetup(WPX* wp, int section, KelData setup) {
  const EdSectionBead s = settingsFrom(wp, section, setup, kSetup);
  WpUpdatePageSetupInfo(wp, section, &s);
}

// The two values are independent: a null gutter changes the column count and keeps the gutter, and
// the other way round.
void setColumns(WPX* wp, int section, KelData columns, KelData gutter) {
  EdSectionBead s = *WpBead<EdSectionBead>(wp, section);
  if (given(columns)) s.columns = KvIntFromDataPtr(columns);
  if (given(gutter)) s.gutterWidth = KvIntFromDataPtr(gutter);
  WpUpdateColumnInfo(wp, section, &s);
}

// The section is dereferenced without a test, so callers must have passed its index through
// WpKelSectionIndex.
KelData allWords(const EdSectionBead* s, int32_t EdSectionBead::*const* words, int n) {
  KelData a = KvMakeArray(n);
  for (int k = 0; k < n; ++k) a = KvWriteArray(a, k, KvMakeIntData(s->*words[k]));
  return a;
}

// ---- names -----------------------------------------------------------------------------------

KelData fieldNames(WPX* wp, int type) {
  KelData a = KvMakeArray(0);
  int n = 0;
  // The walk runs to the last bead rather than to the flow's end, so fields in flows stored after
  // the main one are listed too. The lower bound of 1 keeps index 0 out.
  for (int i = std::max(1, wp->flowStart); i < wp->numBeads; ++i) {
    if (WpClassOf(wp, i) != ED_FIELD_START) continue;
    const auto* f = WpBead<EdFieldStartBead>(wp, i);
    if (f->fieldType != type) continue;
    const char* name = EdFieldArg(f, 1);
    // A field without a name argument adds an empty string and repeated names are kept, so the
    // list has one entry for each matching field.
    a = KvAddWideStrToArray(a, n++, name ? name : "");
  }
  return a;
}

}  // namespace

// ---- selection attributes -------------------------------------------------------------------

KelData WpKelGetFlaggedTextAttrs(WPX* wp) {
  uint32_t agreeing = 0, inherited = 0;
  WpTextAttrs attrs{};
  WpResolveSelectedFlaggedTextAttrs(wp, &agreeing, &inherited, &attrs);
  // The flags element reports the full agreement mask, but the values are built from its low
  // twelve bits alone, so a higher flag can be set there with no value beside it.
  return flagged(WpBeadForKelTflags(wp, agreeing), WpBeadForKelTflags(wp, inherited),
                 WpBeadForKelTattrsLocal(wp, &attrs, agreeing & 0xFFFu));
}

void WpKelSetFlaggedTextAttrs(WPX* wp, KelData value) {
  WpTextAttrs attrs{};
  uint32_t inherit = 0;
  // The false selects text flags and has to match the text reader passed with it; mixing kinds
  // would intersect two unrelated masks.
  const uint32_t apply = flaggedMasks(wp, value, false, &inherit, &attrs, WpBeadFromKelTattrsLocal);
  WpApplyAttrsAndInherits(wp, apply, &inherit, &attrs);
}

KelData WpKelGetFlaggedParaAttrs(WPX* wp) {
  uint32_t agreeing = 0, inherited = 0;
  WpParaAttrs attrs{};
  WpResolveSelectedFlaggedParaAttrs(wp, &agreeing, &inherited, &attrs);
  return flagged(WpBeadForKelPflags(wp, agreeing), WpBeadForKelPflags(wp, inherited),
                 WpBeadForKelPattrsLocal(wp, &attrs, agreeing));
}

void WpKelSetFlaggedParaAttrs(WPX* wp, KelData value) {
  WpParaAttrs attrs{};
  uint32_t inherit = 0;
  // Here true selects paragraph flags, to go with the paragraph reader.
  const uint32_t apply = flaggedMasks(wp, value, true, &inherit, &attrs, WpBeadFromKelPattrsLocal);
  WpApplyParaAttrsAndInherits(wp, apply, &inherit, &attrs);
}

KelData WpKelGetSelelectedTextAttrs(WPX* wp) {
  uint32_t flags = 0;
  WpTextAttrs attrs{};
  WpResolveSelectedTextAttrs(wp, &flags, &attrs);
  return WpBeadForKelTattrsLocal(wp, &attrs, flags & 0xFFFu);
}

void WpKelSetSelectedTextAttrs(WPX* wp, KelData attrs) {
  WpTextAttrs values{};
  // The reader fills values and returns the mask of what the array gave, so attributes the macro
  // left out are not touched.
  const uint32_t mask = WpBeadFromKelTattrsLocal(wp, attrs, &values);
  WpUndoStart(wp, XLT("Attributes"));
  WpApplyAttrs(wp, mask, &values);
  WpUndoEnd(wp, XLT("Attributes"));
}

KelData WpKelGetParaSettings(WPX* wp) {
  uint32_t agreeing = 0;
  WpParaAttrs attrs{};
  WpResolveSelectedParaAttrs(wp, &agreeing, &attrs);
  return WpBeadForKelPattrsLocal(wp, &attrs, agreeing);
}

// Unlike its text counterpart this opens no undo step itself.
void WpKelSetParaSettings(WPX* wp, KelData attrs) {
  WpParaAttrs values{};
  const uint32_t mask = WpBeadFromKelPattrsLocal(wp, attrs, &values);
  WpApplyParaAttrs(wp, mask, &values);
}

void WpKelResetParaSettings(WPX* wp, KelData flags) { WpResetParaAttrs(wp, WpBeadFromKelFlags(flags, true)); }

KelData WpKelGetStyleOfSelected(WPX* wp) { return str(WpResolveCurrentStyleName(wp)); }

KelData WpKelGetStyle(WPX* wp, KelData name) {
  // Bead 0 means that no style has the name.
  const int style = EdSeeIfStyleExists(wp, KvStrPtrFromDataPtr(name));
  return style ? WpBeadForKel(wp, style) : KV_NULL;
}

// ---- lists ---------------------------------------------------------------------------------------

KelData WpKelListGlossary(WPX* wp) {
  KelData a = KvMakeArray(0);
  int n = 0;
  for (int i = 1; i < wp->numBeads; ++i) {
    const int cls = WpClassOf(wp, i);
    // The style section stands at the front of the bead array, so its end bead ends the search
    // without walking the text.
    if (cls == ED_STYLE_END) break;
    if (cls == ED_GLOSSARY_START) a = KvAddDataToArray(a, n++, fixedStr(WpBead<EdGlossaryStartBead>(wp, i)->name));
  }
  return a;
}

KelData WpGetKelGlossaryRefs(WPX* wp, KelData range) {
  WpRange r{};
  WpRangeFromKel(wp, range, &r);
  const char** names = WpGlossaryRefsInRange(wp, r);
  std::vector<std::string> seen;
  KelData a = KvMakeArray(0);
  for (int k = 0; names && names[k]; ++k) {
    // The names A, B, A give A at 0 and B at 1. The size of seen after the insertion supplies the
    // next index, so skipped repeats leave no gaps.
    if (std::find(seen.begin(), seen.end(), names[k]) != seen.end()) continue;
    seen.emplace_back(names[k]);
    a = KvAddStrToArray(a, int(seen.size()) - 1, names[k]);
  }
  if (names) TaskFree(wp->task, names);
  return a;
}

KelData WpKelListSeries(WPX* wp) {
  KelData a = KvMakeArray(0);
  int n = 0;
  for (int i = 1; i < wp->numBeads; ++i) {
    const int cls = WpClassOf(wp, i);
    if (cls == ED_STYLE_END) break;
    if (cls != ED_SERIES) continue;
    // The series value is element 85 of the bead's array.
    KelData bead = WpBeadForKel(wp, i);
    a = KvAddDataToArray(a, n++, KvCopyData(element(bead, 85)));
    // The series value was copied out above because freeing the bead array releases what it holds.
    KvFreeData(bead);
  }
  return a;
}

int WpGetFontNames(WPX* wp, char*** names) {
  std::vector<std::string> faces;
  if (const FmFontTable* t = wp->fontTable)
    for (int i = 1; i < t->count; ++i) {
      // Entries without a face are passed over, and a face used by several fonts is taken once, in
      // the order of its first use.
      const char* face = t->attrs[i].face;
      if (face && *face && std::find(faces.begin(), faces.end(), face) == faces.end()) faces.emplace_back(face);
    }
  std::vector<const char*> extra;
  // These pointers lead into the strings of faces, which must not change until the host's listing
  // has been made.
  for (const std::string& f : faces) extra.push_back(f.c_str());
  int count = 0;
  // Without the host's fonts (a program that never started them) only the
  // document's own faces are known.
  char** families = nullptr;
  if (FontCache) {
    families = kvListFontFamilies(extra.data(), int(extra.size()), &count);
  } else {
    // This branch uses calloc and strdup so that the free calls below suit both sources. The extra
    // element keeps the request above zero when there are no faces.
    families = static_cast<char**>(std::calloc(faces.size() + 1, sizeof(char*)));
    for (const std::string& f : faces) families[count++] = strdup(f.c_str());
  }
  *names = static_cast<char**>(TaskCalloc(wp->task, size_t(count) + 1, sizeof(char*)));
  // The names move to the task heap because callers release them with TaskFree. The target list
  // has one more, zeroed, element than there are names, and each length counts the closing zero.
  for (int k = 0; k < count; ++k) {
    const size_t n = std::strlen(families[k]);
    (*names)[k] = static_cast<char*>(TaskAlloc(wp->task, n + 1));
    std::memcpy((*names)[k], families[k], n + 1);
    std::free(families[k]);
  }
  std::free(families);
  return count;
}

KelData WpListFontFamilies(WPX* wp) {
  char** names = nullptr;
  const int n = WpGetFontNames(wp, &names);
  KelData a = KvMakeArray(n);
  for (int k = 0; k < n; ++k) {
    a = KvWriteArray(a, k, str(names[k]));
    // Each name is freed before the list, which holds the only pointers to them.
    TaskFree(wp->task, names[k]);
  }
  TaskFree(wp->task, names);
  return a;
}

KelData WpKelGetHyperTargetNames(WPX* wp) { return fieldNames(wp, 17); }
KelData WpKelGetXrefSourceNames(WPX* wp) { return fieldNames(wp, 11); }

// ---- sections ----------------------------------------------------------------------------------

KelData WpKelGetHdrFtrInfo(WPX* wp, KelData index) {
  const EdSectionBead* s = sectionAt(wp, WpKelSectionIndex(wp, index));
  // The modes fill the first half and the names the second. If the count were 4, variant 1 would
  // have its mode at 1 and its name at 5.
  KelData a = KvMakeArray(2 * WP_HF_COUNT);
  for (int v = 0; v < WP_HF_COUNT; ++v) {
    a = KvWriteArray(a, v, KvMakeIntData(s->hdrFtrMode[v]));
    a = KvWriteArray(a, WP_HF_COUNT + v, fixedStr(s->hdrFtrName[v]));
  }
  return a;
}

void WpKelSetHdrFtrInfo(WPX* wp, KelData value) {
  const int index = KvIntFromArray(value, 0);
  // The value is the pair of section index and info array. An index that names no section, or one
  // before the bead where the selection ends, is ignored here without the error the getter raises.
  if (index == 0 || index < wp->selEnd.bead || !sectionAt(wp, index)) return;
  KelData info = element(value, 1);
  EdSectionBead s = *sectionAt(wp, index);
  for (int v = 0; v < WP_HF_COUNT; ++v) {
    if (present(info, v)) s.hdrFtrMode[v] = KvIntFromArray(info, v);
    if (present(info, WP_HF_COUNT + v)) {
      // Names longer than a section keeps are cut.
      std::memset(s.hdrFtrName[v], 0, sizeof s.hdrFtrName[v]);
      // The field was zeroed and one byte less than its size is copied, so even a cut name ends in
      // a zero.
      std::strncpy(s.hdrFtrName[v], KvStrPtrFromArray(info, WP_HF_COUNT + v), sizeof s.hdrFtrName[v] - 1);
    }
  }
  WpUpdateHdrFtrInfo(wp, index, &s);
}

KelData WpKelGetCurrentPageSetup(WPX* wp) { return agreedWords(wp, governingSections(wp), kSetup); }

void WpKelSetCurrentPageSetup(WPX* wp, KelData setup) {
  WpUndoStart(wp, XLT("Page Setup"));
  // The section list is made once before the first update, so the loop relies on the updates
  // leaving the section indexes as they are. The step around it makes one undo cover all sections.
  for (int s : governingSections(wp)) setPageSetup(wp, s, setup);
  WpUndoEnd(wp, XLT("Page Setup"));
}

KelData WpKelGetPageSetup(WPX* wp, KelData index) { return allWords(sectionAt(wp, WpKelSectionIndex(wp, index)), kSetup, 12); }

void WpKelSetPageSetup(WPX* wp, KelData value) {
  setPageSetup(wp, WpKelSectionIndex(wp, element(value, 0)), element(value, 1));
}

KelData WpKelGetCurrentColumnInfo(WPX* wp) { return agreedWords(wp, governingSections(wp), kColumns); }

void WpKelSetCurrentColumnInfo(WPX* wp, KelData columns, KelData gutter) {
  WpUndoStart(wp, XLT("Columns"));
  for (int s : governingSections(wp)) setColumns(wp, s, columns, gutter);
  WpUndoEnd(wp, XLT("Columns"));
}

KelData WpKelGetColumnInfo(WPX* wp, KelData index) {
  return allWords(sectionAt(wp, WpKelSectionIndex(wp, index)), kColumns, 2);
}

void WpKelSetColumnInfo(WPX* wp, KelData index, KelData columns, KelData gutter) {
  setColumns(wp, WpKelSectionIndex(wp, index), columns, gutter);
}

// ---- frames ------------------------------------------------------------------------------------

void WpKelInsertFrame(WPX* wp, KelData frame) {
  if (!KvIsArray(frame) || KvArraySize(frame) == 0) WpKelAbort(1, nullptr, XLT("Frame attributes not specified"));
  WpFrameAttrs attrs{};
  WpBeadFromKelFrame(wp, frame, &attrs);
  WpInsertFrame(wp, &attrs);
}

void WpKelFormatFrame(WPX* wp, KelData frame) {
  // An empty array means nothing to change here, whereas inserting a frame from one is an error.
  if (!KvIsArray(frame) || KvArraySize(frame) == 0) return;
  WpFrameAttrs attrs{};
  WpBeadFromKelFrame(wp, frame, &attrs);
  WpFormatFrame(wp, &attrs);
}

KelData WpKelGetFrameInfo(WPX* wp) {
  WpFrameAttrs attrs{};
  return WpFrameAttrsAtCursor(wp, &attrs) ? WpBeadForKelFrame(wp, &attrs) : KV_NULL;
}
