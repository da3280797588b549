// The instance of the Dedir fuzz targets that edit: read with undo on, and freed
// with what the edits handed to undo, named marks, variables and effects.
#pragma once

#include <string>

#include "kvtaskmem.h"
#include "wpbead.h"
#include "wphost.h"
#include "wplegal.h"
#include "wpmarks.h"
#include "wpput.h"
#include "wpread.h"
#include "wpundo.h"
#include "wputils.h"

// The legality report with the flag checks; empty for a legal document.
inline std::string WpFuzzLegalityReport(WPX* wp) {
  char** lines = nullptr;
  int count = 0;
  if (WpCheckDocumentLegality(wp, 0, true, 0, nullptr, &count, &lines) != 0) std::abort();
  std::string out;
  for (char** l = lines; l && *l; ++l) out += *l;
  WpFreeLegalityLines(wp, lines);
  return out;
}

inline void WpFuzzFreeInstance(WPX* wp) {
  wp->undoRecording = false;
  WpCleanDocStruct(wp);
  // Clearing undo frees the arrays the edits handed to it (and those their saved
  // values hand on).
  WpUndoClear(wp);
  WpDeleteAllNamedMarks(wp);
  WpDeleteAllSessionVars(wp);
  WpForgetEditEffects(wp);
  WpClearActionItems(wp);
  TaskFree(0, wp);
}
