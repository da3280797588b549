/*
 * Maps command names to symbol ids and back over constant tables, one per module. An id is the
 * module's start index, handed out by KelGetModuleStartInd, plus the command's fixed place in its
 * block. Lookup adds the two and the reverse search compares against the same sum, so both
 * directions agree. Start indexes depend on the order in which modules first ask, so ids hold only
 * within one run.
 */
#include "kvsymbols.h"

#include <strings.h>

#include <cstring>
#include <span>

#include "kvtaskcall.h"

namespace {

struct Symbol {
  // Added to the start index, so it must stay below 10000, the spacing of the blocks, or ids would
  // run into the next module's block.
  int place;
  const char* name;
};

// The word processor's block: places with no name here are commands that only the
// compiled packages run, and are never asked for by name.
constexpr Symbol kWpSyms[] = {
    {1, "WP_SAVE$"},
    {32, "WP_UNDO@"},
    {33, "WP_REDO@"},
    {34, "WP_CUT@"},
    {35, "WP_COPY@"},
    {36, "WP_PASTER@"},
    {37, "WP_PASTE@"},
    {38, "WP_PASTE_COLUMNS@"},
    {39, "WP_PASTE_COLS_AFTER@"},
    {50, "WP_LINK_FORWARD$"},
    {51, "WP_LINK_BACK$"},
    {64, "WP_VIEW_RULER$"},
    {65, "WP_VIEW_PILCROWS$"},
    {66, "WP_VIEW_BREAKS$"},
    {67, "WP_VIEW_FIELD_METHODS$"},
    {68, "WP_VIEW_ALL_BOUNDS$"},
    {69, "WP_VIEW_CELL_BOUNDS$"},
    {70, "WP_VIEW_HDRFTR_BOUNDS$"},
    {71, "WP_VIEW_GRAPHICS$"},
    {72, "WP_ZOOM_40$"},
    {73, "WP_ZOOM_60$"},
    {74, "WP_ZOOM_80$"},
    {75, "WP_ZOOM_100$"},
    {76, "WP_ZOOM_120$"},
    {77, "WP_ZOOM_150$"},
    {78, "WP_ZOOM_200$"},
    {79, "WP_ZOOM_300$"},
    {80, "WP_ZOOM_400$"},
    {81, "WP_ZOOM_ACTUAL_DRAFT$"},
    {82, "WP_ZOOM_ACTUAL_WYSIWYG$"},
    {83, "WP_VIEW_DRAFT_TEXT$"},
    {84, "WP_VIEW_WYSIWYG_TEXT$"},
    {85, "WP_ZOOM_BUTTON_40$"},
    {86, "WP_ZOOM_BUTTON_60$"},
    {87, "WP_ZOOM_BUTTON_80$"},
    {88, "WP_ZOOM_BUTTON_100$"},
    {89, "WP_ZOOM_BUTTON_120$"},
    {90, "WP_ZOOM_BUTTON_150$"},
    {91, "WP_ZOOM_BUTTON_200$"},
    {92, "WP_ZOOM_BUTTON_300$"},
    {93, "WP_ZOOM_BUTTON_400$"},
    {94, "WP_ZOOM_BUTTON_ACTUAL_DRAFT$"},
    {95, "WP_ZOOM_BUTTON_ACTUAL_WYSIWYG$"},
    {96, "WP_ZOOM_BUTTON_DRAFT_TEXT$"},
    {97, "WP_ZOOM_BUTTON_WYSIWYG_TEXT$"},
    {107, "WP_INSERT_PAGE_BREAK@"},
    {108, "WP_INSERT_TABLE$"},
    {249, "WP_BOLD@"},
    {250, "WP_ITALICS@"},
    {251, "WP_UNDERLINE@"},
    {252, "WP_JUSTIFY_LEFT@"},
    {253, "WP_JUSTIFY_CENTER@"},
    {254, "WP_JUSTIFY_RIGHT@"},
    {255, "WP_JUSTIFY_FULL@"},
};

struct Block {
  const char* module;
  std::span<const Symbol> symbols;
};
constexpr Block kBlocks[] = {{"wp_syms", kWpSyms}};

}  // namespace

int KelCaselessLookupSymbol(const char* name) {
  if (!name || !*name) return 0;
  // The start index is asked for only on a match, so an unknown name does not give a module its
  // block.
  for (const Block& b : kBlocks)
    for (const Symbol& s : b.symbols)
      if (strcasecmp(s.name, name) == 0) return KelGetModuleStartInd(b.module) + s.place;
  return 0;
}

const char* KelSymbolName(int id) {
  for (const Block& b : kBlocks) {
    // With a start of 10000, id 10034 gives WP_CUT@, while 10002 falls in a gap of the table and
    // gives null.
    const int start = KelGetModuleStartInd(b.module);
    for (const Symbol& s : b.symbols)
      if (start + s.place == id) return s.name;
  }
  return nullptr;
}
