// Macro getters and setters of borders, cells, entry fields, the print request,
// pictures and insets. Entry-field options are written back the way the field
// compiler reads them: a value that holds a blank, a tab, a double quote or a
// backslash becomes one quoted argument with its quotes and backslashes escaped, so
// that no value can add an option of its own.
#include "wpkelcell.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "dspicture.h"
#include "dsprint.h"
#include "wpapp.h"
#include "wpapply.h"
#include "wpbead.h"
#include "wpborder.h"
#include "wpcall.h"
#include "wpcompile.h"
#include "wpinset.h"
#include "wpkelbead.h"
#include "wpkelbeads.h"
#include "wplink.h"
#include "wpmarks.h"
#include "wpnames.h"
#include "wpnav.h"
#include "wpput.h"
#include "wpread.h"
#include "wputils.h"
#include "kvtaskmem.h"
#include "wpselect.h"
#include "wptable.h"
#include "wpundo.h"
#include "wpvars.h"
#include "xlt.h"

namespace {

// Macro truth values are -1 for true and 0 for false. Reading is wider: flagAt takes a nonzero
// number as true, so a macro may pass 1 as well as -1.
KelData truth(bool v) { return KvMakeIntData(v ? -1 : 0); }
// A null pointer becomes the empty string, so a text element built here reads as "" and not as
// null. Callers that want a null element leave it unwritten instead.
KelData str(const char* s) { return KvMakeStrData(-1, s ? s : ""); }
KelData at(KelData a, int i) { return WpKelElement(a, i); }
bool present(KelData a, int i) { return at(a, i) != KV_NULL; }
int intAt(KelData a, int i) { return WpKelIntAt(a, i); }
bool flagAt(KelData a, int i) { return intAt(a, i) != 0; }
std::string textAt(KelData a, int i) { return WpKelTextAt(a, i); }
// Index 0 is not a usable bead and doubles as the "none" answer of searches in this file, so a
// failed search is rejected here along with an index past the end.
bool inArray(WPX* wp, int i) { return i >= 1 && i < wp->numBeads; }

// ---- borders ---------------------------------------------------------------------------------

bool nonEmptyArray(KelData v) { return v && KvIsArray(v) && KvArraySize(v) > 0; }

}  // namespace

// An attribute is reported when its bit is set in defined and clear in conflicts, and the mask
// keeps the low ten bits. With defined 0x7 and conflicts 0x2 the result is 0x5, so the attribute
// of bit 1 is left out.
KelData WpBorderAttrsForKel(WPX* wp, const WpBorderAttrs* attrs, uint32_t defined, uint32_t conflicts) {
  return WpBeadForKelBattrsLocal(wp, attrs, defined & ~conflicts & 0x3FFu);
}

KelData WpKelGetCurrentBorderAttrs(WPX* wp) {
  WpBorderAttrs attrs{};
  uint32_t defined = 0, conflicts = 0;
  WpResolveCurrentBorderAttrs(wp, &attrs, &defined, &conflicts);
  return WpBorderAttrsForKel(wp, &attrs, defined, conflicts);
}

// The record holds the values and the mask says which of them count. Both are reset before the
// array is looked at, so a null, non-array or empty value gives mask 0 and
// WpKelSetCurrentBorderAttrs then changes nothing.
void WpBorderAttrsFromKel(WPX* wp, KelData attrs, WpBorderAttrs* out, uint32_t* mask) {
  *out = WpBorderAttrs{};
  *mask = 0;
  if (!nonEmptyArray(attrs)) return;
  WpBorderFromKelArray(wp, attrs, out);
  // Bit i of the mask stands for line i, in the order of the array's elements. An empty array in a
  // line's place leaves its bit clear, so that line is not touched.
  for (int i = 0; i < WP_BORDER_LINES; ++i)
    if (nonEmptyArray(at(attrs, i))) *mask |= 1u << i;
  if (nonEmptyArray(at(attrs, 6))) *mask |= WP_BM_SHADING;
  // The margins and the drop shadow are plain values and not arrays, so a zero here is a real
  // setting and sets the bit; null is what leaves them alone.
  if (present(attrs, 7)) *mask |= WP_BM_HMARGIN;
  if (present(attrs, 8)) *mask |= WP_BM_VMARGIN;
  if (present(attrs, 9)) *mask |= WP_BM_DROPSHADOW;
}

void WpKelSetCurrentBorderAttrs(WPX* wp, KelData attrs) {
  WpBorderAttrs values{};
  uint32_t mask = 0;
  WpBorderAttrsFromKel(wp, attrs, &values, &mask);
  if (mask) WpApplyBorderAttrs(wp, &values, mask);
}

// ---- cells and entry fields ----------------------------------------------------------------

namespace {

// The getter and both setters share one numbering of these elements, so an index changed in
// cellValues has to change in WpKelSetCellAttrs and WpKelSetEntryFieldAttrs too.
constexpr int kCellElements = 18;
// Bits 3 and 4 of the same byte hold the letter case, read elsewhere as (entryFlags >> 3) & 3, so
// a new flag must not take them.
constexpr uint8_t kEntryLocked = 1u << 0, kEntryNextIfFull = 1u << 1, kEntryUnderline = 1u << 2;

bool isEntryField(WPX* wp, int i) {
  return inArray(wp, i) && WpClassOf(wp, i) == ED_FIELD_START && WpBead<EdFieldStartBead>(wp, i)->fieldType == 26;
}

bool entryLocked(const EdFieldStartBead* f) { return f->entryFlags & kEntryLocked; }

// The minimum width is kept in the field's end bead and not in its start bead, so the matching end
// has to be found first. A field without one counts as width 0.
int32_t entryMinWidth(WPX* wp, int fieldStart) {
  const int end = EdSearchForFieldEnd(wp, fieldStart);
  return inArray(wp, end) && WpClassOf(wp, end) == ED_FIELD_END ? int32_t(WpBead<EdFieldEndBead>(wp, end)->word) : 0;
}

// Visits the selected cells (CELL_END beads) or entry fields (FIELD_START beads)
// that pass the filters, in document order; a visit may change the bead array only
// behind the index it was given and answers the index to go on from.
void visitSelected(WPX* wp, bool fieldMode, bool includeLocked, bool includeUnlocked,
                   const std::function<int(int)>& visit) {
  // The lock state picks which of the two filters decides, so passing false for both visits
  // nothing and passing true for both visits locked and unlocked ones alike.
  const auto passes = [&](int i) {
    const bool locked = fieldMode ? entryLocked(WpBead<EdFieldStartBead>(wp, i))
                                  : (WpBead<EdCellEndBead>(wp, i)->cellFlags & ED_CELL_LOCKED) != 0;
    return locked ? includeLocked : includeUnlocked;
  };
  // A bare cursor inside an entry field stands for that field. The walk below would miss it,
  // because the start bead lies before the cursor: with the field start at 20 and the cursor at
  // 25, a walk from 25 does not meet 20.
  if (fieldMode && wp->selStart.bead == wp->selEnd.bead && wp->selStart.offset == wp->selEnd.offset) {
    if (int f = WpEntryFieldHolding(wp, wp->selStart.bead); f && passes(f)) {
      visit(f);
      return;
    }
  }
  // The ranges are gathered before the first visit, since a visit may replace beads or change
  // their number while WpGetNextSelection would still be stepping through the selection.
  int cookie = 0, column = 0;
  WpRange r;
  std::vector<WpRange> ranges;
  while (WpGetNextSelection(wp, &cookie, &column, &r)) ranges.push_back(r);
  for (const WpRange& range : ranges) {
    int end = std::min(range.end.bead, wp->numBeads - 1);
    // A cell is recognised by its CELL_END bead, which comes after the cell's contents. The end is
    // moved to the cell bead so that a selection ending in the middle of a cell's text still
    // counts that cell.
    if (int c = WpCellOfBead(wp, end)) end = c;
    for (int i = std::max(range.start.bead, 1); i <= end && i < wp->numBeads; ++i) {
      const bool kind = fieldMode ? isEntryField(wp, i) : WpClassOf(wp, i) == ED_CELL_END;
      if (!kind || !passes(i)) continue;
      // A visit may shrink or grow the document behind its bead, so the end moves by the same
      // amount. With end 40 and a visit that removes three beads net, the walk goes on to 37;
      // without this it would run into material past the selection.
      const int before = wp->numBeads;
      i = visit(i);
      end += wp->numBeads - before;
    }
  }
}

KelData optionalText(const char* s) { return str(s); }

// The 18 elements of a cell or an entry field.
std::vector<KelData> cellValues(WPX* wp, int i, bool fieldMode) {
  // The caller owns the values and must free them or hand them on. In field mode elements 1 to 5
  // and 17 stay null, as an entry field has no cell margins, cell alignment or row end.
  std::vector<KelData> v(kCellElements, KV_NULL);
  if (!fieldMode) {
    auto* c = WpBead<EdCellEndBead>(wp, i);
    const WpCellRec* r = c->attrs;
    v[0] = KvMakeIntData(r->width);
    v[1] = KvMakeIntData(r->leftCellMargin);
    v[2] = KvMakeIntData(r->rightCellMargin);
    v[3] = KvMakeIntData(r->topCellMargin);
    v[4] = KvMakeIntData(r->bottomCellMargin);
    v[5] = KvMakeIntData(r->cellAlign & 3);
    v[6] = truth(c->cellFlags & ED_CELL_LOCKED);
    v[7] = optionalText(c->entryId);
    v[8] = optionalText(c->doubleClickMacro);
    v[9] = optionalText(c->enterMacro);
    v[10] = optionalText(c->exitMacro);
    v[11] = KvMakeIntData(int(c->maxChars));
    v[12] = KvMakeIntData((c->cellFlags & ED_CELL_CASE_MASK) >> ED_CELL_CASE_SHIFT);
    v[13] = truth(c->cellFlags & ED_CELL_UNDERLINE);
    v[14] = optionalText(c->promptText);
    v[15] = truth(c->cellFlags & ED_CELL_NEXTIFFULL);
    v[16] = optionalText(c->nextId);
    v[17] = truth(c->cellFlags & ED_CELL_LASTINROW);
    return v;
  }
  auto* f = WpBead<EdFieldStartBead>(wp, i);
  v[0] = KvMakeIntData(entryMinWidth(wp, i));
  v[6] = truth(f->entryFlags & kEntryLocked);
  v[7] = optionalText(f->entryNames[WP_ENTRY_TAG]);
  v[8] = optionalText(f->entryNames[WP_ENTRY_DBLCLICK_MACRO]);
  v[9] = optionalText(f->entryNames[WP_ENTRY_ENTER_MACRO]);
  v[10] = optionalText(f->entryNames[WP_ENTRY_EXIT_MACRO]);
  v[11] = KvMakeIntData(f->block[WP_FLD_MAX_CHARS]);
  v[12] = KvMakeIntData((f->entryFlags >> 3) & 3);
  v[13] = truth(f->entryFlags & kEntryUnderline);
  v[14] = optionalText(f->entryNames[WP_ENTRY_PROMPT_TEXT]);
  v[15] = truth(f->entryFlags & kEntryNextIfFull);
  v[16] = optionalText(f->entryNames[WP_ENTRY_NEXT_ID]);
  return v;
}

void freeValues(std::vector<KelData>& v) {
  for (KelData& d : v) KvFreeData(d);
  v.clear();
}

}  // namespace

// Starts from defaults, takes over the values of the first visited cell or field, and then blanks
// each element on which a later one disagrees. The defaults come back when nothing is visited:
// zeros, false and empty texts, with elements 1 to 5 and 17 null.
KelData WpKelGetCellAttrs(WPX* wp, bool includeLocked, bool includeUnlocked, bool fieldMode) {
  std::vector<KelData> result(kCellElements, KV_NULL);
  result[0] = KvMakeIntData(0);
  for (int i : {6, 13, 15}) result[i] = truth(false);
  for (int i : {11, 12}) result[i] = KvMakeIntData(0);
  for (int i : {7, 8, 9, 10, 14, 16}) result[i] = str("");
  if (includeLocked || includeUnlocked) {
    bool first = true;
    // Remembers a disagreement for good. For widths 100, 200, 100 the second cell sets the mark
    // and nulls the element, and the third is not compared again, so it cannot bring a width back.
    std::vector<bool> differs(kCellElements, false);
    visitSelected(wp, fieldMode, includeLocked, includeUnlocked, [&](int i) {
      std::vector<KelData> v = cellValues(wp, i, fieldMode);
      if (first) {
        freeValues(result);
        // This copies the handles and not the values behind them, so result now owns what v held.
        // That is why this path returns without freeing v, while the later visits free theirs.
        result = v;
        first = false;
        return i;
      }
      for (int k = 0; k < kCellElements; ++k)
        if (!differs[k] && !KvDataEqual(result[k], v[k])) {
          differs[k] = true;
          KvFreeData(result[k]);
          result[k] = KV_NULL;
        }
      freeValues(v);
      return i;
    });
  }
  // Null elements are skipped and stay absent. KvWriteArray answers the array to go on with, so
  // its result must be assigned back at each write.
  KelData a = KvMakeArray(kCellElements);
  for (int k = 0; k < kCellElements; ++k)
    if (result[k] != KV_NULL) a = KvWriteArray(a, k, result[k]);
  return a;
}

// Elements that are null in attrs leave the cell's own value as it is, so a macro can pass back an
// array from the getter, with nulls where the cells differ, and keep those differences. Element 17
// is not read.
void WpKelSetCellAttrs(WPX* wp, KelData attrs, bool includeLocked, bool includeUnlocked) {
  bool open = false;
  const auto name = [&](int k) { return WpTagName(wp, textAt(attrs, k).c_str()); };
  // Three states in one element: null keeps the bit, zero clears it and another number sets it.
  // The flags byte is shared, so the other bits are carried over.
  const auto bit = [&](uint8_t& flags, int k, uint8_t b) {
    if (present(attrs, k)) flags = uint8_t(flagAt(attrs, k) ? flags | b : flags & ~b);
  };
  visitSelected(wp, false, includeLocked, includeUnlocked, [&](int i) {
    // The edits go to a copy, which edReplaceBead puts in place once the undo step is open.
    // Writing to the bead itself would change the document outside that step.
    auto* copy = static_cast<EdCellEndBead*>(WpCopyBeadForChange(wp, i));
    WpCellRec* r = copy->attrs;
    if (present(attrs, 0)) r->width = intAt(attrs, 0);
    int16_t* margins[] = {&r->leftCellMargin, &r->rightCellMargin, &r->topCellMargin, &r->bottomCellMargin};
    for (int k = 0; k < 4; ++k)
      if (present(attrs, 1 + k)) *margins[k] = int16_t(intAt(attrs, 1 + k));
    // The alignment takes the low two bits and the rest of the byte is kept. A value of 5 is
    // stored as 1, since 5 & 3 is 1.
    if (present(attrs, 5)) r->cellAlign = uint8_t((r->cellAlign & ~3u) | (intAt(attrs, 5) & 3));
    bit(copy->cellFlags, 6, ED_CELL_LOCKED);
    const char* EdCellEndBead::*texts[] = {&EdCellEndBead::entryId, &EdCellEndBead::doubleClickMacro,
                                           &EdCellEndBead::enterMacro, &EdCellEndBead::exitMacro};
    for (int k = 0; k < 4; ++k)
      if (present(attrs, 7 + k)) copy->*texts[k] = name(7 + k);
    // The limit is stored unsigned, so a negative number is raised to 0 first; -1 would otherwise
    // turn into a huge count.
    if (present(attrs, 11)) copy->maxChars = uint32_t(std::max(0, intAt(attrs, 11)));
    if (present(attrs, 12))
      copy->cellFlags = uint8_t((copy->cellFlags & ~ED_CELL_CASE_MASK) | (intAt(attrs, 12) & 3) << ED_CELL_CASE_SHIFT);
    bit(copy->cellFlags, 13, ED_CELL_UNDERLINE);
    if (present(attrs, 14)) copy->promptText = name(14);
    bit(copy->cellFlags, 15, ED_CELL_NEXTIFFULL);
    if (present(attrs, 16)) copy->nextId = name(16);
    // The undo step opens at the first visited cell, so a selection in which no cell passes the
    // filters leaves no empty step behind. The flag open also tells the code below whether there
    // is a step to end.
    if (!open) WpUndoStart(wp, XLT("Set Cell Attrs"));
    open = true;
    edReplaceBead(wp, i, copy);
    return i;
  });
  if (open) {
    // Widths and margins may have changed, so the table layout and both rulers are marked once
    // after the walk and not once for each cell.
    wp->tableLayoutChanged = true;
    wp->rulerChanged[0] = wp->rulerChanged[1] = true;
    WpUndoEnd(wp, XLT("Set Cell Attrs"));
  }
}

namespace {

// A method word as the field compiler reads it back as one word.
std::string methodWord(const std::string& w) {
  // An empty word is quoted too. Written bare it would leave nothing but a second blank, and the
  // words after it would lose their places.
  if (!w.empty() && w.find_first_of(" \t\"\\") == std::string::npos) return w;
  return WpQuoteFieldArg(w.c_str());
}

// The words of an entry field's method, edited in place.
struct OptionList {
  // Word 0 is the method's name and word 1 the field's id; the options and their values follow
  // from word 2.
  std::vector<std::string> words;
  bool edited = false;

  // The search starts at word 2, so an id that happens to be spelled like an option is not taken
  // for one.
  int find(const char* option) const {
    for (size_t k = 2; k < words.size(); ++k)
      if (words[k] == option) return int(k);
    return -1;
  }
  void remove(const char* option, bool valued) {
    // Repeats until the option is gone, so duplicates go as well. With valued set, the word after
    // it goes too: {m, id, -maxChars, 8, -locked} without -maxChars becomes {m, id, -locked}. An
    // option that is the last word has no value to take along.
    for (int k; (k = find(option)) >= 0;) {
      const size_t n = valued && size_t(k) + 1 < words.size() ? 2 : 1;
      words.erase(words.begin() + k, words.begin() + k + long(n));
      edited = true;
    }
  }
  // Adding is skipped when the option is already there. That keeps edited false, and the caller
  // then leaves the field uncompiled.
  void flag(const char* option, bool on) {
    if (!on) remove(option, false);
    else if (find(option) < 0) words.push_back(option), edited = true;
  }
  // The empty value removes the option; another value adds or changes it.
  void value(const char* option, const std::string& v) {
    if (v.empty()) return remove(option, true);
    const int k = find(option);
    if (k < 0) {
      words.push_back(option);
      words.push_back(v);
      edited = true;
    } else if (size_t(k) + 1 >= words.size()) {
      // The option stands last with its value missing, so the value is appended and not written
      // over a word.
      words.push_back(v);
      edited = true;
    } else if (words[size_t(k) + 1] != v) {
      words[size_t(k) + 1] = v;
      edited = true;
    }
  }
  // The number is compared with the compiled one, not with its spelling in the method. When the
  // option is present and n equals stored, the words stay as written: "-maxChars 08" with stored 8
  // is left alone when 8 is set again. Zero removes the option.
  void number(const char* option, int n, int stored) {
    if (n == 0) return remove(option, true);
    if (find(option) < 0 || n != stored) value(option, std::to_string(n));
  }
  std::string method() const {
    std::string m;
    for (size_t k = 0; k < words.size(); ++k) {
      if (k) m += ' ';
      // The method's name is written as it stands; the words after it go through methodWord so
      // that each is read back as one word.
      m += k == 0 ? words[k] : methodWord(words[k]);
    }
    return m;
  }
};

// Puts the method text in place of the field's method beads and compiles the
// field again; the field start stays at its index.
void putEntryMethod(WPX* wp, int fieldStart, const std::string& method) {
  // The old method lies between the field start and the split. With the start at 10 and the split
  // at 14, beads 11, 12 and 13 are deleted; when the split follows the start directly there is
  // nothing to delete.
  const int split = EdSearchForFieldSplit(wp, fieldStart);
  if (split > fieldStart + 1) edDeleteSomeBeads(wp, fieldStart + 1, split - fieldStart - 1);
  // The text bead and the compiled fields of the start bead must agree, so the same string is
  // inserted here and compiled on the next line.
  edInsertBead(wp, fieldStart + 1, EDBeadAllocMbText(wp, method.c_str()));
  EdCompileWFieldStr(wp, fieldStart, method.c_str(), nullptr);
}

}  // namespace

// Unlike cells, whose flags are written directly, entry fields are changed through their method
// text: the words are edited and the field is compiled from them, which renews the stored flags
// and names. A field whose words come out the same is neither rewritten nor added to the undo
// step.
void WpKelSetEntryFieldAttrs(WPX* wp, KelData attrs, bool includeLocked, bool includeUnlocked) {
  static const char* const kMark = "$$EntryFieldAttrs$$";
  bool open = false;
  visitSelected(wp, true, includeLocked, includeUnlocked, [&](int i) {
    auto* f = WpBead<EdFieldStartBead>(wp, i);
    OptionList list;
    // The words are copied into strings before anything is changed. A field without arguments has
    // no method name to build on and is passed over.
    for (int k = 0; k < f->numArgs; ++k) list.words.push_back(EdFieldArg(f, k));
    if (list.words.empty()) return i;
    if (present(attrs, 0)) list.number("-minWidth", intAt(attrs, 0), entryMinWidth(wp, i));
    if (present(attrs, 6)) list.flag("-locked", flagAt(attrs, 6));
    if (present(attrs, 7)) {
      const std::string id = textAt(attrs, 7);
      if (list.words.size() < 2) list.words.push_back(id), list.edited = true;
      else if (list.words[1] != id) list.words[1] = id, list.edited = true;
    }
    static constexpr struct { int element; const char* option; } kTexts[] = {
        {8, "-dblClickMacro"}, {9, "-enterMacro"}, {10, "-exitMacro"}, {14, "-promptText"}, {16, "-nextId"}};
    for (const auto& t : kTexts)
      if (present(attrs, t.element)) list.value(t.option, textAt(attrs, t.element));
    if (present(attrs, 11)) list.number("-maxChars", intAt(attrs, 11), f->block[WP_FLD_MAX_CHARS]);
    // The case is cut to two bits before it is compared, so 4 counts as 0 and removes the option.
    if (present(attrs, 12)) list.number("-case", intAt(attrs, 12) & 3, (f->entryFlags >> 3) & 3);
    if (present(attrs, 13)) list.flag("-underline", flagAt(attrs, 13));
    if (present(attrs, 15)) list.flag("-nextIfFull", flagAt(attrs, 15));
    if (!list.edited) return i;
    if (!open) WpUndoStart(wp, XLT("Set Entry Field Attrs"));
    open = true;
    // Compiling can add or remove beads, so a named mark is set on the field start and read back
    // afterwards. Its place is what the walk goes on from, with the old index as the fallback, and
    // the mark is deleted again so that none stays in the document.
    WpAddNamedMark(wp, kMark, i, 0);
    putEntryMethod(wp, i, list.method());
    WpNamedMark* m = WpGetNamedMark(wp, kMark);
    const int at = m ? m->loc.bead : i;
    WpDeleteNamedMark(wp, kMark);
    return at;
  });
  if (open) WpUndoEnd(wp, XLT("Set Entry Field Attrs"));
}

KelData WpKelGetFormInfo(WPX* wp, bool fieldMode) {
  int locked = 0, unlocked = 0;
  // One list each for ids, double-click, enter and exit macros, and next ids, in the order of
  // result elements 2 to 6.
  std::vector<std::string> lists[5];
  // Null and empty names are left out, and a repeated name is kept once, in the place where it was
  // first met: ids a, b, a give [a, b]. The counts still include each visited cell or field.
  const auto add = [&](int list, const char* s) {
    if (!s || !*s) return;
    for (const std::string& e : lists[list])
      if (e == s) return;
    lists[list].push_back(s);
  };
  const bool cursorOnly = wp->selStart.bead == wp->selEnd.bead && wp->selStart.offset == wp->selEnd.offset;
  // The field around the cursor is noted here, but the selection is widened after the visit,
  // because visitSelected itself depends on the selection still being a bare cursor.
  const int around = fieldMode && cursorOnly ? WpEntryFieldHolding(wp, wp->selStart.bead) : 0;
  visitSelected(wp, fieldMode, true, true, [&](int i) {
    if (fieldMode) {
      auto* f = WpBead<EdFieldStartBead>(wp, i);
      ++(entryLocked(f) ? locked : unlocked);
      add(0, f->entryNames[WP_ENTRY_TAG]);
      add(1, f->entryNames[WP_ENTRY_DBLCLICK_MACRO]);
      add(2, f->entryNames[WP_ENTRY_ENTER_MACRO]);
      add(3, f->entryNames[WP_ENTRY_EXIT_MACRO]);
      add(4, f->entryNames[WP_ENTRY_NEXT_ID]);
    } else {
      auto* c = WpBead<EdCellEndBead>(wp, i);
      ++((c->cellFlags & ED_CELL_LOCKED) ? locked : unlocked);
      add(0, c->entryId);
      add(1, c->doubleClickMacro);
      add(2, c->enterMacro);
      add(3, c->exitMacro);
      add(4, c->nextId);
    }
    return i;
  });
  if (around) {
    // The whole field becomes the selection.
    const int end = EdSearchForFieldEnd(wp, around);
    wp->selStart = {around, 0};
    wp->selEnd = {end, 1};
    wp->selColumns = 0;
    WpLegalizeCursor(wp);
  }
  KelData a = KvMakeArray(7);
  a = KvWriteArray(a, 0, KvMakeIntData(locked));
  a = KvWriteArray(a, 1, KvMakeIntData(unlocked));
  for (int l = 0; l < 5; ++l) {
    KelData names = KvMakeArray(0);
    for (size_t k = 0; k < lists[l].size(); ++k) names = KvAddStrToArray(names, int(k), lists[l][k].c_str());
    a = KvWriteArray(a, 2 + l, names);
  }
  return a;
}

// ---- printing ----------------------------------------------------------------------------------

void WpKelPrintRequestFromKel(WPX*, KelData value, WpPrintRequest* request) {
  *request = WpPrintRequest{};
  // The record takes its fields from elements 0 to 13 in this fixed order, so the numbers are the
  // contract with the macros.
  request->printer = textAt(value, 0);
  request->outputFile = textAt(value, 1);
  request->mergeSource = textAt(value, 2);
  request->setupName = textAt(value, 3);
  request->copies = intAt(value, 4);
  request->banner = intAt(value, 5);
  request->color = intAt(value, 6);
  request->change = intAt(value, 7);
  request->all = intAt(value, 8);
  request->firstPage = intAt(value, 9);
  request->lastPage = intAt(value, 10);
  request->deviceType = textAt(value, 11);
  if (request->deviceType.empty()) request->deviceType = request->setupName;
  request->deviceOption = textAt(value, 12);
  // The record gets a copy of its own, which the caller must free with KvFreeData, as WpKelPrint
  // does.
  KelData options = at(value, 13);
  request->options = options ? KvCopyData(options) : KV_NULL;
}

KelData WpKelPrint(WPX* wp, KelData value) {
  WpPrintRequest request;
  WpKelPrintRequestFromKel(wp, value, &request);
  const int status = WpPrint(wp, &request);
  // The options are freed before the status is looked at, because WpKelAbort leaves this function
  // and a later free would be missed on a failed print.
  KvFreeData(request.options);
  request.options = KV_NULL;
  if (status != 0) {
    const std::string message = DsPrintMessage(wp), detail = DsPrintMessageArg(wp);
    WpKelAbort(status, detail.empty() ? nullptr : detail.c_str(), message.empty() ? nullptr : message.c_str());
  }
  return KV_NULL;
}

// ---- pictures ------------------------------------------------------------------------------------

namespace {

const char* const kFitModes[] = {"clip to fit", "scale to fit", "scale if clips"};

// The fit mode is a three-bit number inside the flags byte. WpKelFormatPicture clears all three
// bits before it stores a new one.
int clipModeOf(const EdBitmapBead* b) { return (b->bitmapFlags >> ED_BM_CLIP_SHIFT) & 7; }

// The fit mode as the host's inset information numbers it (0 clip to fit, 1 scale to
// fit, 2 scale if clips) from the picture's stored mode (0 scale, 1 clip, 2 scale
// if clips), and back.
int hostFitMode(int stored) { return stored == 1 ? 0 : stored == 0 ? 1 : 2; }
// Numbers other than 0 and 1 come out as 2, so WpKelFormatPicture checks the range 0 to 2 before
// it calls this.
int storedFitMode(int host) { return host == 0 ? 1 : host == 1 ? 0 : 2; }

[[noreturn]] void pictureError(const char* text) { WpKelAbort(4135, "WP_FORMAT_PICTURE@", XLT(text)); }

}  // namespace

KelData WpKelGetPictureFormat(WPX* wp, KelData pictureType) {
  // A null type is passed on as 0, which asks for a picture of any type.
  const int type = KvIsNullWord(pictureType) ? 0 : KvIntFromDataPtr(pictureType);
  const int bead = WpHavePictureSelected(wp, type);
  if (!inArray(wp, bead) || WpClassOf(wp, bead) != ED_BITMAP) return KV_NULL;
  auto* b = WpBead<EdBitmapBead>(wp, bead);
  if (!b->pictureId) return KV_NULL;
  const int handle = DsPictureHandleFromCache(wp, b->pictureId);
  if (!handle) return KV_NULL;
  KelData info = KvMakeArray(19);
  info = KvWriteArray(info, 0, WpMakeUnitsStruct());
  // The size is given when both original measures are known: a rectangle from 0, 0 to the scaled
  // width and height, so a width of 200 at scale 0.5 gives 100. Otherwise element 1 stays null.
  if (b->picOrigWidthKnown && b->picOrigHeightKnown) {
    KelData dest = KvMakeArray(4);
    dest = KvAddIntToArray(dest, 0, 0);
    dest = KvAddIntToArray(dest, 1, 0);
    dest = KvAddIntToArray(dest, 2, int(b->picOrigWidth * b->xScale));
    dest = KvAddIntToArray(dest, 3, int(b->picOrigHeight * b->yScale));
    info = KvWriteArray(info, 1, dest);
  }
  // Macros see scales as percentages while the bead keeps factors: 0.5 is reported as 50, and
  // WpKelFormatPicture divides by 100 on the way back.
  info = KvWriteArray(info, 6, KvMakeFloatData(b->xScale * 100.0));
  info = KvWriteArray(info, 7, KvMakeFloatData(b->yScale * 100.0));
  info = KvWriteArray(info, 8, KvMakeIntData(hostFitMode(clipModeOf(b))));
  info = KvWriteArray(info, 9, truth(b->bitmapFlags2 & ED_BM2_PROPORTIONAL));
  KelData a = KvMakeArray(5);
  a = KvWriteArray(a, 0, KvMakeIntData(handle));
  a = KvWriteArray(a, 1, KvMakeIntData(WpAppIdToAppType(DsPictureTypeFromCache(wp, b->pictureId))));
  a = KvWriteArray(a, 2, KvMakeIntData(bead));
  // The macro gets a copy, so freeing its array does not take the source away from the bead.
  if (b->source) a = KvWriteArray(a, 3, KvCopyData(b->source));
  return KvWriteArray(a, 4, info);
}

// The argument has the layout that WpKelGetPictureFormat answers, so a macro can fetch it, change
// elements and pass it back. Element 0, the handle, is not read.
KelData WpKelFormatPicture(WPX* wp, KelData value) {
  if (KvIsNullWord(value) || !KvIsArray(value)) pictureError("NULL picture data passed");
  const int type = intAt(value, 1);
  if (type == 0) pictureError("Illegal picture type code passed");
  int bead = intAt(value, 2);
  // Bead 0 or null means the selected picture. A bead that the macro names is checked below for
  // range, for lying in an inset and for its class.
  if (bead == 0) {
    bead = WpHavePictureSelected(wp, type);
    if (!bead) pictureError("No picture of desired type is selected");
  }
  if (!inArray(wp, bead)) pictureError("Passed bead must be a Bitmap bead");
  const int inset = WpInsetOfBead(wp, bead);
  if (!inset) pictureError("No picture of desired type is selected");
  if (WpClassOf(wp, bead) != ED_BITMAP) pictureError("Passed bead must be a Bitmap bead");
  if (!WpBead<EdBitmapBead>(wp, bead)->pictureId && !DsBeadHasPicture(wp, bead)) return KvMakeIntData(0);

  // All the checks that raise an error come before this line; an abort after it would leave the
  // undo step open.
  WpUndoStart(wp, XLT("Format Picture"));
  auto* copy = static_cast<EdBitmapBead*>(edCopyBead(wp, wp->beads[bead]));
  KvFreeData(copy->source);
  KelData source = at(value, 3);
  // A null source in the value clears the picture's source; it does not keep the old one. The
  // scales and the fit mode below do keep their old values when null.
  copy->source = source ? KvCopyData(source) : KV_NULL;
  KelData info = at(value, 4);
  if (info && KvIsArray(info)) {
    const bool proportional = flagAt(info, 9);
    copy->bitmapFlags2 = uint8_t(proportional ? copy->bitmapFlags2 | ED_BM2_PROPORTIONAL
                                              : copy->bitmapFlags2 & ~ED_BM2_PROPORTIONAL);
    // A percentage becomes a factor, so 50 gives 0.5; an element that is null or not a number
    // keeps the old scale.
    const auto scale = [&](int i, double old) {
      KelData v = at(info, i);
      return v && KvIsFloatable(v) ? KvFloatFromDataPtr(v) / 100.0 : old;
    };
    copy->yScale = scale(7, copy->yScale);
    // The vertical scale is set first because a proportional picture takes its horizontal scale
    // from it, and element 6 is then ignored.
    copy->xScale = proportional ? copy->yScale : scale(6, copy->xScale);
    if (KelData mode = at(info, 8)) {
      // The mode may come as one of the names in kFitModes or as a number. -1 stands for not
      // recognised, and the stored mode is then kept.
      int host = -1;
      if (KvIsString(mode)) {
        for (int k = 0; k < 3; ++k)
          if (std::strcmp(KvStrPtrFromDataPtr(mode), kFitModes[k]) == 0) host = k;
      } else if (KvIsFloatable(mode)) {
        host = KvIntFromDataPtr(mode);
        if (host >= 0 && host <= 2) copy->bytes[0] = uint8_t(storedFitMode(host));
      }
      if (host >= 0 && host <= 2)
        copy->bitmapFlags = uint8_t((copy->bitmapFlags & ~(7u << ED_BM_CLIP_SHIFT)) |
                                    storedFitMode(host) << ED_BM_CLIP_SHIFT);
    }
  }
  // The cached picture and its original size belong to the old source, so they are dropped
  // together with it.
  copy->pictureId = 0;
  copy->picOrigWidthKnown = copy->picOrigHeightKnown = 0;
  // Laid out again at the new scale.
  copy->width = copy->height = 0;
  DsForgetPictureSizeOfBead(wp, bead);
  edReplaceBead(wp, bead, copy);
  // For type 3 the view name and mode are also kept in the inset field, so they are taken from the
  // new source there too. The field is replaced and its method rebuilt when one of them differs,
  // within the same undo step.
  if (type == 3 && copy->source) {
    std::string name;
    int mode = 0;
    auto* f = WpFieldStartAt(wp, inset);
    if (f && WpDecodeSSobject(wp, copy->source, &name, &mode) &&
        (name != f->inset.viewName || mode != f->inset.ssMode)) {
      auto* fc = static_cast<EdFieldStartBead*>(edCopyBead(wp, f));
      WpCopyBounded(fc->inset.viewName, sizeof fc->inset.viewName, name.c_str());
      fc->inset.ssMode = uint8_t(mode);
      edReplaceBead(wp, inset, fc);
      WpUpdateInsetFieldMethod(wp, inset, nullptr);
    }
  }
  WpUndoEnd(wp, XLT("Format Picture"));
  return KvMakeIntData(0);
}

// ---- insets ----------------------------------------------------------------------------------------

namespace {

// The first picture bead of the field's value, 0 when none.
int pictureInValue(WPX* wp, int fieldStart) {
  // The value lies between the split and the end of the field. A field without a split has no
  // value, and the loop then does not run.
  const int split = EdSearchForFieldSplit(wp, fieldStart), end = EdSearchForFieldEnd(wp, fieldStart);
  for (int i = split + 1; split > 0 && i < end && i < wp->numBeads; ++i)
    if (WpClassOf(wp, i) == ED_BITMAP) return i;
  return 0;
}

}  // namespace

KelData WpKelGetInsetProperties(WPX* wp, KelData bead) {
  int start = 0;
  // A bead the macro names must itself be a field start; a bead inside the field answers null.
  // Without one, the selected inset is used.
  if (!KvIsNullWord(bead)) {
    start = KvIntFromDataPtr(bead);
    if (!inArray(wp, start) || WpClassOf(wp, start) != ED_FIELD_START) return KV_NULL;
  } else {
    start = WpHaveInsetSelected(wp);
    if (!start) return KV_NULL;
  }
  auto* f = WpBead<EdFieldStartBead>(wp, start);
  int isUrl = 0, code = 0;
  char* name = WpEvalLinkFileFieldName(wp, f, &isUrl, &code);
  KelData a = KvMakeArray(10);
  a = KvWriteArray(a, 0, str(name));
  // The evaluated name belongs to this function and is released after the string value has been
  // made from it.
  if (name) TaskFree(wp->task, name);
  a = KvWriteArray(a, 1, KvMakeIntData(WpInsetDocType(f)));
  a = KvWriteArray(a, 2, KvMakeIntData(WpInsetAppType(f)));
  // Empty names leave their elements null, unlike element 0, which is an empty string when there
  // is no file name.
  if (*f->inset.cvtName) a = KvWriteArray(a, 3, str(f->inset.cvtName));
  if (*f->inset.appName) a = KvWriteArray(a, 4, str(f->inset.appName));
  a = KvWriteArray(a, 5, truth(f->fieldType != 6));
  // An inset counts as a picture by its flag or by application type 2. The flag in element 7 is
  // looked up on the first picture bead of its value, and is false when there is none.
  const bool picture = (f->fieldFlags2 & ED_FLD2_PICTURE) || WpInsetAppType(f) == 2;
  a = KvWriteArray(a, 6, truth(picture));
  const int pic = picture ? pictureInValue(wp, start) : 0;
  a = KvWriteArray(a, 7, truth(pic && (wp->beads[pic]->flags & ED_FLAG14)));
  a = KvWriteArray(a, 8, truth(f->fieldFlags2 & WP_INSET2_SHRINK));
  if (*f->inset.viewName) a = KvWriteArray(a, 9, str(f->inset.viewName));
  return a;
}

// The changes are gathered on a copy of the field start, which goes into the document once the
// field type is accepted. Elements 5 and 7 of the getter's array are not read here.
KelData WpKelSetInsetProperties(WPX* wp, KelData value) {
  const int start = WpHaveInsetSelected(wp);
  if (!start) WpKelAbort(4135, nullptr, XLT("No object selected"));
  auto* old = WpBead<EdFieldStartBead>(wp, start);
  auto* f = static_cast<EdFieldStartBead*>(edCopyBead(wp, old));
  // Read before element 6 is applied, as the copy's flag may change there and the switch from off
  // to on is what matters further down.
  const bool wasPicture = f->fieldFlags2 & ED_FLD2_PICTURE;
  std::string newName;
  bool rename = false;
  if (present(value, 0)) {
    newName = textAt(value, 0);
    rename = true;
  }
  // The two types have different values for "keep as it is" besides null: -1 for the document type
  // and 0 for the application type.
  if (present(value, 1) && intAt(value, 1) != -1) WpInsetDocType(f) = intAt(value, 1);
  if (present(value, 2) && intAt(value, 2) != 0) WpInsetAppType(f) = intAt(value, 2);
  if (present(value, 3)) WpCopyBounded(f->inset.cvtName, sizeof f->inset.cvtName, textAt(value, 3).c_str());
  if (present(value, 4)) WpCopyBounded(f->inset.appName, sizeof f->inset.appName, textAt(value, 4).c_str());
  if (present(value, 6))
    f->fieldFlags2 = uint8_t(flagAt(value, 6) ? f->fieldFlags2 | ED_FLD2_PICTURE : f->fieldFlags2 & ~ED_FLD2_PICTURE);
  if (present(value, 8))
    f->fieldFlags2 = uint8_t(flagAt(value, 8) ? f->fieldFlags2 | WP_INSET2_SHRINK : f->fieldFlags2 & ~WP_INSET2_SHRINK);
  if (present(value, 9)) WpCopyBounded(f->inset.viewName, sizeof f->inset.viewName, textAt(value, 9).c_str());
  // Other field types are refused before the undo step opens. The copy is not in the document yet,
  // so it has to be freed here.
  if (f->fieldType != 6 && f->fieldType != 7) {
    EdFreeBead(wp, f);
    return KvMakeIntData(1);
  }
  const bool pictureOn = !wasPicture && (f->fieldFlags2 & ED_FLD2_PICTURE);
  WpUndoStart(wp, XLT("Update Object"));
  edReplaceBead(wp, start, f);
  // When a type 3 inset has just become a picture, its first picture bead gets a source built from
  // the view name and mode. The names must already be in f, which is why this follows the edits
  // above.
  if (WpInsetAppType(f) == 3 && pictureOn)
    if (int pic = pictureInValue(wp, start)) {
      auto* p = static_cast<EdBitmapBead*>(edCopyBead(wp, wp->beads[pic]));
      KvFreeData(p->source);
      p->source = WpEncodeSSobject(wp, f->inset.viewName, f->inset.ssMode);
      p->appId = WpAppTypeToAppId(3);
      edReplaceBead(wp, pic, p);
    }
  // The method is rebuilt after the record is in place. A null name says that the macro gave no
  // file name, which differs from giving an empty one.
  WpUpdateInsetFieldMethod(wp, start, rename ? newName.c_str() : nullptr);
  WpUndoEnd(wp, XLT("Update Object"));
  return KvMakeIntData(0);
}
