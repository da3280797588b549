// What the window, view and sheet built-ins keep for a document between calls and
// the context record has no field for: the suspended display, the labels searched
// for, the text-overflow switch, the titles text, the margins of the preview.
#pragma once

#include <string>

#include "ssx.h"

// The last cell stored, as it was then (type 0 before any).
struct SSKelLastCell {
  int col = 0, row = 0, sheet = 0, type = 0;
  double value = 0;
  std::string display, entry, style;
  int precision = 0, isProtected = 0;
};

struct SSKelUiState {
  bool displaySuspended = false;
  bool overflowHidden = false;   // texts do not run into empty neighbour cells
  bool syncScroll = false;
  bool previewMargins = true;
  char searchLabel[33] = "";
  char lastLabel[33] = "";
  std::string titles;            // the last titles text built, cut at 1,024 characters
  int cursorDirection = 0;
  std::string dbSavedView;       // a view text a database command saved, empty for none
  bool dbViewMode = false;       // the window shows the records a database view selected
  SSKelLastCell lastCell;
  int lastFontSize = 0;
  int stateArg = 0;              // the extra value of the last state request
  int defaultCounter = 0;        // the mark the next "next mark" default text names
  int numWords[2] = {0, 0};      // the two words of the last default number format
};
// The state of the context, made on first use and dropped with ssKelDropUiState.
SSKelUiState& ssKelUiState(SSX* ctx);
void ssKelDropUiState(SSX* ctx);
// A text cut to the 1,025-byte location buffers.
std::string ssKelCut(const char* text, size_t room = 1024);
