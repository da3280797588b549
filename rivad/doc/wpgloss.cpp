// Glossaries, numbering series and paragraph outline levels. Every change goes
// through the edit primitives; glossary and series beads live in the style
// section, before STYLE_END, where new ones are added.
#include "wpgloss.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ofruntime.h"
#include "wpapp.h"
#include "wpbead.h"
#include "wpfielderr.h"
#include "wpinsettypes.h"
#include "wpmarks.h"
#include "wpnames.h"
#include "wpnav.h"
#include "wppara.h"
#include "wpput.h"
#include "wpresolve.h"
#include "wpselect.h"
#include "wpundo.h"
#include "wpvalue.h"
#include "wpvars.h"
#include "xlt.h"

namespace {

// Builds, replaces and reads glossaries, numbers the fields of a series, and shifts paragraph
// outline levels. Glossary content is gathered as an array of beads and goes in as one block; a
// replaced glossary is deleted first. Renumbering walks a flow bead by bead and hands one array of
// ten counters from field to field, so each field depends on those before it. Level changes do not
// renumber at once: they queue one action for each series field they cover. Positions are bead
// indexes, with 0 for not found, and are looked up again after edits that move beads.
constexpr const char* kFootnoteBars[] = {"FootnoteBar@", "FootnoteContBar@", "EndnoteBar@",
                                         "footnoteBar",  "footnoteContBar",  "footnoteBarEndDoc"};

int styleEnd(WPX* wp) { return EdSearchForBeadType(wp, 1, ED_STYLE_END); }

void glossariesChanged(WPX* wp) {
  WpAddActionListItem(wp, {WP_ACT_NOTICE, {}, WP_NOTICE_GLOSSARIES, 0});
}

// Stores a name into a fixed field, cut to what the field holds.
template <size_t N>
void putName(char (&field)[N], const char* name) {
  // Clearing the whole field and copying at most N - 1 characters keeps the last byte zero, so the
  // text is terminated even when cut.
  std::memset(field, 0, N);
  std::strncpy(field, name ? name : "", N - 1);
}

template <size_t N>
std::string fieldText(const char (&field)[N]) {
  // The length is bounded by N because a field filled to its last byte may hold no terminator.
  return std::string(field, strnlen(field, N));
}

// The PARAGRAPH that ends a footnote bar glossary made of `content`: the last one
// inside the old glossary of the name, copied, else a new one.
EdBead* barParagraph(WPX* wp, const char* name) {
  // The search runs back from the end marker and stops at the glossary's start, so a paragraph
  // outside it is not picked up.
  if (int g = EdFindGlossaryByName(wp, name))
    if (int p = EdTrySearchBackForBeadType(wp, EdGetMatchingMarker(wp, g), ED_PARAGRAPH, g))
      return edCopyBead(wp, wp->beads[p]);
  return EDBeadAlloc(wp, ED_PARAGRAPH);
}

}  // namespace

bool WpNameIsFootnoteBarGlossary(WPX*, const char* name) {
  if (!name) return false;
  for (const char* n : kFootnoteBars)
    if (std::strcmp(n, name) == 0) return true;
  return false;
}

int WpGlossaryValue(WPX* wp, const char* name, EdBead*** value) {
  // A null name takes the same error path as an unknown one, and WpSetErrorBuffer stores it as an
  // empty text.
  const int g = name ? EdFindGlossaryByName(wp, name) : 0;
  if (!g) {
    WpSetErrorBuffer(wp->errorContext, name);
    return WP_FLD_ERR_GLOSSARY;
  }
  const int end = EdSearchForBeadType(wp, g, ED_GLOSSARY_END);
  std::vector<EdBead*> beads;
  // Without an end marker the bound falls to g + 1, the loop does not run, and the value is an
  // empty list. The beads are copies, so the document keeps its own.
  for (int i = g + 1; i < (end ? end : g + 1); ++i) beads.push_back(edCopyBead(wp, wp->beads[i]));
  *value = WpValueList(wp, beads.data(), int(beads.size()));
  return 0;
}

int EdEvalGlossaryField(WPX* wp, int f, EdBead*** value) {
  return WpGlossaryValue(wp, EdFieldArg(WpBead<EdFieldStartBead>(wp, f), 1), value);
}

// A null array counts as empty. The deletion of an old glossary nests inside this undo step, so a
// replacement is one step for the user.
void WpCreateGlossary(WPX* wp, EdBead* const* array, const char* name) {
  WpUndoStart(wp, "Create Glossary");
  int n = 0;
  while (array && array[n]) ++n;
  EdBead* ending = nullptr;
  // This must come before the deletion below, because barParagraph copies its paragraph out of the
  // old glossary.
  if (WpNameIsFootnoteBarGlossary(wp, name) && (n == 0 || array[n - 1]->beadClass != ED_PARAGRAPH))
    ending = barParagraph(wp, name);
  bool replaced = WpDeleteGlossary(wp, name);

  // The extra four slots are the start bead, the optional closing paragraph, the end bead and a
  // zero entry that ends the list, since the insert call takes no count.
  auto** out = static_cast<EdBead**>(TaskCalloc(wp->task, size_t(n) + 4, sizeof(EdBead*)));
  int k = 0;
  auto* start = static_cast<EdGlossaryStartBead*>(EDBeadAlloc(wp, ED_GLOSSARY_START));
  putName(start->name, name);
  start->live = 1;
  out[k++] = start;
  // A glossary never holds a footnote reference: each one, with everything up to
  // its FIELD_END at the same depth, is left out.
  for (int i = 0; i < n; ++i) {
    EdBead* b = array[i];
    if (b->beadClass == ED_FIELD_START && static_cast<EdFieldStartBead*>(b)->fieldType == 4) {
      // Depth tracks nested fields: start, start, end, end counts 1, 2, 1, 0, and only the last
      // closes the reference. The dropped beads are freed here because they will not reach the
      // document. An unclosed field drops everything to the end of the array.
      int depth = 0;
      for (; i < n; ++i) {
        if (array[i]->beadClass == ED_FIELD_START) ++depth;
        bool closes = array[i]->beadClass == ED_FIELD_END && --depth == 0;
        EdFreeBead(wp, array[i]);
        if (closes) break;
      }
      continue;
    }
    out[k++] = b;
  }
  if (ending) out[k++] = ending;
  out[k++] = EDBeadAlloc(wp, ED_GLOSSARY_END);
  // STYLE_END is looked up only now, since deleting the old glossary has moved it.
  edInsertSomeBeads(wp, styleEnd(wp), out);
  TaskFree(wp->task, out);
  WpUndoEnd(wp, "Create Glossary");
  // When a glossary was replaced, WpDeleteGlossary has already queued the notice.
  if (!replaced) glossariesChanged(wp);
}

int WpDeleteGlossary(WPX* wp, const char* name) {
  int g = EdFindGlossaryByName(wp, name);
  if (!g) return 0;
  WpUndoStart(wp, "Delete Glossary");
  int end = EdGetMatchingMarker(wp, g);
  // Both markers are included: a start at 12 and an end at 15 remove 4 beads. Without a matching
  // end only the start bead goes.
  edDeleteSomeBeadsCommon(wp, g, (end > g ? end : g) - g + 1, false);
  glossariesChanged(wp);
  WpUndoEnd(wp, "Delete Glossary");
  return 1;
}

void WpSelectionToGlossary(WPX* wp, const char* name) {
  if (!WpHaveSelection(wp)) return;
  // Column selections are refused before anything is copied or changed.
  if (wp->selColumns) taskAbort(XLT("Individual cells cannot be placed in a glossary"));
  WpRange r{wp->selStart, wp->selEnd};
  // A selection may have been made backwards; the copy is taken from a range whose start comes
  // first.
  if (WpLocLessThanLoc(wp, r.end, r.start)) std::swap(r.start, r.end);
  EdBead** copies = WpRangeToBeadArray(wp, r);
  WpCreateGlossary(wp, copies, name);
  // Only the array is freed, as its beads now belong to the document or were dropped.
  TaskFree(wp->task, copies);
}

void WpStrToGlossary(WPX* wp, const char* name, const char* text) {
  // An empty text makes an empty glossary, never an empty text bead.
  EdBead* one[2] = {text && *text ? EDBeadAllocMbText(wp, text) : nullptr, nullptr};
  // For a footnote bar name, WpCreateGlossary adds the closing paragraph, because neither a text
  // bead nor an empty array ends in one.
  WpCreateGlossary(wp, one, name);
}

int WpSetGlossaryInfo(WPX* wp, const char* oldName, const char* newName, uint32_t live) {
  int g = EdFindGlossaryByName(wp, oldName);
  if (!g) return 0;
  auto* copy = static_cast<EdGlossaryStartBead*>(edCopyBead(wp, wp->beads[g]));
  // The new name is cut to the field's length before comparing, so a long name that is stored the
  // same does not count as a rename. A change of `live` alone sends no notice.
  if (newName && fieldText(copy->name) != std::string(newName).substr(0, sizeof copy->name - 1)) {
    putName(copy->name, newName);
    glossariesChanged(wp);
  }
  copy->live = live;
  edReplaceBead(wp, g, copy);
  return 1;
}

// ---------------------------------------------------------------------------
// Numbering series.

namespace {

// Elements of a definition, when the definition has one of the kind.
KelData element(KelData a, int i) { return WpKelElement(a, i); }
int intAt(KelData a, int i) { return WpKelIntAt(a, i); }
const char* textAt(KelData a, int i) { return WpKelTextAt(a, i); }

// Names match on their first 30 characters. The search stops before STYLE_END, and a start of 0
// finds nothing.
int findSeries(WPX* wp, const char* name, int from) {
  int end = styleEnd(wp);
  for (int i = from; i > 0 && i < end; ++i)
    if (WpClassOf(wp, i) == ED_SERIES &&
        std::strncmp(WpBead<EdSeriesBead>(wp, i)->name, name, 30) == 0)
      return i;
  return 0;
}

bool sameSeries(const EdFieldStartBead* f, const char* name) {
  // The comparison is limited to the field's width, so a name that fills it needs no terminator.
  return std::strncmp(f->seriesName, name, sizeof f->seriesName) == 0;
}

// The number of the argument after `flag`, or false when the field has no flag.
bool flagNumber(const EdFieldStartBead* f, const char* flag, int* number, bool* present) {
  // The first matching argument decides. A flag with nothing after it yields 0, and so does text
  // that is no number. When the flag is absent *number is left unset, so callers must check the
  // result or *present before using it.
  for (int k = 0; k < f->numArgs; ++k) {
    const char* a = EdFieldArg(f, k);
    if (!a || std::strcmp(a, flag) != 0) continue;
    *present = true;
    const char* v = EdFieldArg(f, k + 1);
    *number = v ? std::atoi(v) : 0;
    return true;
  }
  *present = false;
  return false;
}

bool hasFlag(const EdFieldStartBead* f, const char* flag) {
  int n;
  bool present;
  flagNumber(f, flag, &n, &present);
  return present;
}

}  // namespace

EdSeriesBead* WpSeriesBeadFromKel(WPX* wp, KelData def) {
  auto* s = static_cast<EdSeriesBead*>(EDBeadAlloc(wp, ED_SERIES));
  putName(s->name, textAt(def, 0));
  s->multiLevel = intAt(def, 2) != 0;
  for (int i = 0; i < WP_SERIES_LEVELS; ++i) {
    s->formats[i] = intAt(element(def, 1), i);
    s->from[i] = intAt(element(def, 3), i);
    putName(s->seps[i], textAt(element(def, 4), i));
    putName(s->leaders[i], textAt(element(def, 7), i));
    putName(s->trailers[i], textAt(element(def, 8), i));
  }
  putName(s->leader, textAt(def, 5));
  putName(s->trailer, textAt(def, 6));
  return s;
}

void WpDefineSeries(WPX* wp, KelData def) {
  EdSeriesBead* s = WpSeriesBeadFromKel(wp, def);
  // The key is read back from the bead, so the search and the renumbering use the name as stored,
  // after any cut.
  std::string key = fieldText(s->name);
  if (int old = findSeries(wp, key.c_str(), 1))
    edReplaceBead(wp, old, s);
  else
    edInsertBead(wp, styleEnd(wp), s);
  EdExecuteSeries(wp, key.c_str());
}

int WpFindSeries(WPX* wp, const char* name) { return findSeries(wp, name, 1); }

void WpDeleteSeries(WPX* wp, const char* name) {
  // The next search starts at the same index, because deleting a bead moves its follower into that
  // place.
  for (int i = findSeries(wp, name, 1); i; i = findSeries(wp, name, i)) edDeleteBead(wp, i);
}

// The main flow and each footnote, header or footer are numbered separately, every one starting
// from zero counters.
void EdExecuteSeries(WPX* wp, const char* name) {
  EdExecuteSeriesFlow(wp, name, wp->flowStart, true);
  for (int i = wp->flowEnd + 1; i > 0 && i < wp->numBeads; ++i) {
    int c = WpClassOf(wp, i);
    if (c != ED_FOOTNOTE_START && c != ED_HDRFTR_START) continue;
    EdExecuteSeriesFlow(wp, name, i, true);
    // Skips the content just numbered. The end marker is looked up after the run, which may have
    // moved it by evaluating fields.
    if (int end = EdGetMatchingMarker(wp, i); end > i) i = end;
  }
}

// With reset, counting starts from zero and every field met is rewritten. Without it, counting
// resumes from the nearest earlier field that is up to date, and only fields whose numbers differ
// are rewritten.
void EdExecuteSeriesFlow(WPX* wp, const char* name, int index, bool reset) {
  if (!name || !*name || index < wp->flowStart || index >= wp->numBeads) return;
  int start = WpPrevBeadInFlow(wp, index);
  if (!start) start = index;
  int32_t counters[WP_SERIES_LEVELS] = {};
  if (!reset) start = EdExecuteSeriesFlowPrevValue(wp, name, start, false, counters);
  WpUndoStart(wp, "Field");
  for (int b = start; b; b = WpNextBeadInFlow(wp, b)) {
    if (WpClassOf(wp, b) != ED_FIELD_START || !EdExecuteSeriesFlowRightField(wp, name, b)) continue;
    // While evaluation is pending, an already outdated field ends the walk, and the fields after
    // it keep their numbers for now.
    if (wp->fieldsNeedEval && (WpBead<EdFieldStartBead>(wp, b)->fieldFlags & ED_FLD_OUTDATED))
      break;
    if (EdExecuteSeriesCurrValue(wp, b, counters, reset) && EdEvaluateFieldHook)
      b = EdEvaluateFieldHook(wp, b);
  }
  WpUndoEnd(wp, "Field");
}

// Walks back to the nearest field of the series that is not outdated, loads its counters and
// returns the index after it, so that it is not counted twice. When there is none, the counters
// stay zero and the first bead reached is returned. With requireSet, a field whose first counter
// is negative gives 0.
int EdExecuteSeriesFlowPrevValue(WPX* wp, const char* name, int index, bool requireSet,
                                 int32_t counters[WP_SERIES_LEVELS]) {
  for (int i = 0; i < WP_SERIES_LEVELS; ++i) counters[i] = 0;
  int last = index;
  for (int b = index; b; b = WpPrevBeadInFlow(wp, b)) {
    last = b;
    if (WpClassOf(wp, b) != ED_FIELD_START) continue;
    auto* f = WpBead<EdFieldStartBead>(wp, b);
    if ((f->fieldFlags & ED_FLD_OUTDATED) || !EdExecuteSeriesFlowRightField(wp, name, b)) continue;
    if (requireSet && f->block[WP_SER_COUNTERS] < 0) return 0;
    int level = f->block[WP_SER_LEVEL];
    for (int i = 0; i < WP_SERIES_LEVELS; ++i) {
      // Stored values are one less than shown: level 1 with 1 and 4 stored loads 2, 5 and then
      // zeros.
      int32_t v = i <= level ? f->block[WP_SER_COUNTERS + i] + 1 : 0;
      counters[i] = v < 0 ? 0 : v;
    }
    return b + 1;
  }
  return last;
}

bool EdExecuteSeriesFlowRightField(WPX* wp, const char* name, int fieldStart) {
  auto* f = WpBead<EdFieldStartBead>(wp, fieldStart);
  if (!sameSeries(f, name)) return false;
  if (EdFieldLevel(f) < 2) return true;
  // A series field in the method of a field of type 21 does not count.
  for (int b = fieldStart, outer; (outer = EdEnclosingFieldStart(wp, b)); b = outer) {
    if (WpBead<EdFieldStartBead>(wp, outer)->fieldType != 21) continue;
    // Only the part after the split counts: with a split at 50, a field at 40 is refused and one
    // at 55 passes this enclosing field. The climb then goes on, as another field of type 21 may
    // lie further out.
    int split = EdSearchForFieldSplit(wp, outer);
    if (!split || fieldStart < split) return false;
  }
  return true;
}

// Skipped upper levels start at 1 and deeper ones restart: 2, 0, 0 at level 2 becomes 2, 1, 1,
// while 1, 3, 2 at level 1 becomes 1, 4, 0. The level must be 0 to 9, which the caller ensures.
void wpExecuteSeriesFlowIncrement(WPX*, int32_t counters[WP_SERIES_LEVELS], int level) {
  for (int i = 0; i < level; ++i)
    if (counters[i] < 1) counters[i] = 1;
  ++counters[level];
  for (int i = level + 1; i < WP_SERIES_LEVELS; ++i) counters[i] = 0;
}

bool wpSeriesIsCurrent(WPX*, const int32_t counters[WP_SERIES_LEVELS], const EdFieldStartBead* f,
                       int level) {
  for (int i = 0; i <= level; ++i) {
    int32_t stored = f->block[WP_SER_COUNTERS + i];
    // The negative test is needed because a stored -1 would otherwise match a counter of 0.
    if (stored < 0 || stored != counters[i] - 1) return false;
  }
  return true;
}

// Advances the counters even when the field itself needs no change, because later fields count on
// from them. Returns 1 when the field was replaced.
int EdExecuteSeriesCurrValue(WPX* wp, int fieldStart, int32_t counters[WP_SERIES_LEVELS],
                             bool reset) {
  auto* f = WpBead<EdFieldStartBead>(wp, fieldStart);
  int level = 0;
  bool levelGiven = false;
  // Fields of type 4 stay at level 0. Others take "-level", which counts from 1, so "-level 3"
  // gives 2; without it they take the outline level of their paragraph.
  if (f->fieldType != 4) {
    int n;
    if (flagNumber(f, "-level", &n, &levelGiven)) {
      level = n - 1;
    } else if (int p = WpFindParaBeadOfPara(wp, fieldStart)) {
      WpParaAttrs pa{};
      WpResolveParaAttrs(wp, &pa, p);
      level = pa.level;
    }
  }
  if (level < 0) level = 0;
  if (level > WP_SERIES_LEVELS - 1) level = WP_SERIES_LEVELS - 1;
  int setTo;
  bool set;
  flagNumber(f, "-set", &setTo, &set);
  if (set) {
    // "-set 5" makes this field show 5 and the next one at its level 6. It takes precedence over
    // "-noIncrement", which repeats the current number.
    counters[level] = setTo < 0 ? 0 : setTo;
    for (int i = level + 1; i < WP_SERIES_LEVELS; ++i) counters[i] = 0;
  } else if (!hasFlag(f, "-noIncrement")) {
    wpExecuteSeriesFlowIncrement(wp, counters, level);
  }
  if (!reset && !(f->fieldFlags & ED_FLD_OUTDATED) && f->block[WP_SER_LEVEL] == level &&
      wpSeriesIsCurrent(wp, counters, f, level))
    return 0;
  auto* copy = static_cast<EdFieldStartBead*>(edCopyBead(wp, f));
  copy->block[WP_SER_LEVEL] = level;
  copy->block[WP_SER_LEVEL_GIVEN] = levelGiven;
  // Repeated here because "-set" and "-noIncrement" bypass the increment: a first field with
  // "-level 2 -set 3" must hold 1 and 3, not 0 and 3.
  for (int i = 0; i < level; ++i)
    if (counters[i] < 1) counters[i] = 1;
  for (int i = 0; i < WP_SERIES_LEVELS; ++i)
    copy->block[WP_SER_COUNTERS + i] = i <= level ? counters[i] - 1 : -1;
  // The flag asks for evaluation, and keeps EdExecuteSeriesFlowPrevValue from resuming at this
  // field while it is set.
  copy->fieldFlags |= ED_FLD_OUTDATED;
  edReplaceBead(wp, fieldStart, copy);
  return 1;
}

// ---------------------------------------------------------------------------
// Outline levels.

namespace {

void changeSelectedLevels(WPX* wp, const char* label, int change, bool indentToLevel) {
  // All selected ranges share one undo step.
  WpUndoStart(wp, label);
  int cookie = 0, column = 0;
  WpRange r;
  while (WpGetNextSelection(wp, &cookie, &column, &r)) EdChangeParaLevel(wp, r, change, indentToLevel);
  WpUndoEnd(wp, label);
}

}  // namespace

void WpPromoteParas(WPX* wp, bool indentToLevel) {
  changeSelectedLevels(wp, "Promote", -1, indentToLevel);
}
void WpDemoteParas(WPX* wp, bool indentToLevel) {
  changeSelectedLevels(wp, "Demote", +1, indentToLevel);
}

void EdChangeParaLevel(WPX* wp, WpRange range, int change, bool indentToLevel) {
  int firstPara = EdSearchForBeadType(wp, range.start.bead, ED_PARAGRAPH);
  if (!firstPara) return;
  int first = WpFindFirstBeadOfPara(wp, firstPara);
  int last = WpFindLastParaInRange(wp, range);
  // A range that ends before its first paragraph bead still changes the paragraph it lies in.
  if (last < firstPara) last = firstPara;
  for (int i = firstPara; i > 0 && i <= last; i = EdTrySearchForBeadType(wp, i + 1, ED_PARAGRAPH, last)) {
    WpParaAttrs pa{};
    WpResolveParaAttrs(wp, &pa, i);
    int level = pa.level + change;
    level = level < 0 ? 0 : level > 9 ? 9 : level;
    auto* copy = static_cast<EdParagraphBead*>(edCopyBead(wp, wp->beads[i]));
    WpParaGroup& g = copy->attrs->para;
    g.v.level = int16_t(level);
    g.paraMask |= WP_PM_LEVEL;
    if (int s = EdParaStyle(wp, i)) {
      WpParaAttrs sa{};
      WpResolveParaAttrs(wp, &sa, s);
      // When the style already gives the new level, the paragraph's own setting is dropped and it
      // follows the style again: level 1 demoted under a style of level 2 keeps no override.
      if (sa.level == level) g.paraMask &= ~uint32_t(WP_PM_LEVEL);
    }
    if (indentToLevel) {
      g.v.paraFlags |= WP_PF_INDENTTOLEVEL;
      g.paraMask |= WP_PM_INDENTTOLEVEL;
    }
    edReplaceBead(wp, i, copy);
  }
  // Starts at the first bead of the first paragraph, not at the range, so that series fields ahead
  // of the selection are renumbered too.
  WpChangeParaLevelSeries(wp, first, last);
}

void WpChangeParaLevelSeries(WPX* wp, int first, int last) {
  for (int i = first < 1 ? 1 : first; i <= last && i < wp->numBeads; ++i) {
    if (WpClassOf(wp, i) != ED_FIELD_START) continue;
    auto* f = WpBead<EdFieldStartBead>(wp, i);
    // The name is copied into the item, so it does not depend on the bead staying in place.
    if (f->seriesName[0]) WpAddActionListItem(wp, {WP_ACT_SERIES, fieldText(f->seriesName), 0, i});
  }
}
