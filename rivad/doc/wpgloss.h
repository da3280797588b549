// Glossaries (named pieces of content kept in the style section and shown by
// glossary fields), numbering series (SERIES beads and the renumbering of the
// series fields that count by them) and the outline levels of paragraphs, whose
// changes renumber those fields.
#pragma once

#include "kvvalue.h"
#include "wpdoc.h"

constexpr int WP_SERIES_LEVELS = 10;

// The array's beads become the document's; the array stays the caller's.
void WpCreateGlossary(WPX* wp, EdBead* const* array, const char* name);
int WpDeleteGlossary(WPX* wp, const char* name);
void WpSelectionToGlossary(WPX* wp, const char* name);
void WpStrToGlossary(WPX* wp, const char* name, const char* text);
int WpSetGlossaryInfo(WPX* wp, const char* oldName, const char* newName, uint32_t live);
bool WpNameIsFootnoteBarGlossary(WPX* wp, const char* name);
// A copy of the glossary's content as a value list: 0, or 19464 (the name in
// errorContext) when the document has no glossary of the name.
int WpGlossaryValue(WPX* wp, const char* name, EdBead*** value);
// The evaluator of glossary fields (kind 9): the glossary its first argument names.
int EdEvalGlossaryField(WPX* wp, int fieldStart, EdBead*** value);

// The definition array: 0 name, 1 ten formats, 2 multiLevel, 3 ten "from" values,
// 4 ten separators, 5 leader, 6 trailer, 7 ten level leaders, 8 ten level trailers.
void WpDefineSeries(WPX* wp, KelData definition);
// A new series bead (not inserted) from a series value, every text cut to its field.
EdSeriesBead* WpSeriesBeadFromKel(WPX* wp, KelData definition);
void WpDeleteSeries(WPX* wp, const char* name);
// The first SERIES bead of the name in the style section, or 0.
int WpFindSeries(WPX* wp, const char* name);
void EdExecuteSeries(WPX* wp, const char* name);
void EdExecuteSeriesFlow(WPX* wp, const char* name, int index, bool reset);
int EdExecuteSeriesFlowPrevValue(WPX* wp, const char* name, int index, bool requireSet,
                                 int32_t counters[WP_SERIES_LEVELS]);
bool EdExecuteSeriesFlowRightField(WPX* wp, const char* name, int fieldStart);
int EdExecuteSeriesCurrValue(WPX* wp, int fieldStart, int32_t counters[WP_SERIES_LEVELS],
                             bool reset);
void wpExecuteSeriesFlowIncrement(WPX* wp, int32_t counters[WP_SERIES_LEVELS], int level);
bool wpSeriesIsCurrent(WPX* wp, const int32_t counters[WP_SERIES_LEVELS],
                       const EdFieldStartBead* field, int level);

// A series field's type block: its level, whether "-level" gave it, then the ten
// counters, each the shown value minus one (-1 below the field's level).
enum { WP_SER_LEVEL = 0, WP_SER_LEVEL_GIVEN = 1, WP_SER_COUNTERS = 2 };

void WpPromoteParas(WPX* wp, bool indentToLevel);
void WpDemoteParas(WPX* wp, bool indentToLevel);
void EdChangeParaLevel(WPX* wp, WpRange range, int change, bool indentToLevel);
void WpChangeParaLevelSeries(WPX* wp, int first, int last);
