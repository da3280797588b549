// What the dialog, presentation and chart packages do besides drawing their dialog
// boxes: the vocabularies, the menu labels and titles, the chart texts and data, and
// each dialog's acceptance, which checks the values the dialog reads back and applies
// them through the built-ins. The boxes themselves are the host's; a dialog macro
// that would open one answers the unknown-function error.
#pragma once

#include <string>
#include <vector>

#include "grpkgutil.h"

struct GE;

// A dialog's answer to its values: whether they were taken (else the dialog stays
// open), the message it shows ("" for none) and the values as it corrected them (a
// new array, the caller's to free).
struct GrAcceptance {
  bool accepted = true;
  std::string message;
  KelData values = KV_NULL;
};

using GrAcceptFn = GrAcceptance (*)(GE* ge, KelData values);
struct GrDialogAcceptance {
  const char* dialog;  // the dialog macro's name
  GrAcceptFn accept;
};
// Every acceptance, by the dialog macro it belongs to. The values of each, in order:
//   GR_CREATE_IMAGE_DLG@       [width, height, colour flag]
//   GR_CHARACTERS_DLG@         the character attributes (GR_TEXT_CHAR_ATTR_TYPE@)
//   GR_FIELD_ATTRS_DLG@        the text-field attributes (GR_TEXT_FIELD_ATTR_TYPE@)
//   GR_BULLET_DLG@             [use a bullet, face, colour, size in percent, character code]
//   GR_DELETE_PAGE_DLG@        [confirmed flag]
//   GR_INIT_TABLE@             [rows, columns]
//   GR_FIND_DLG@               [find text, replacement]
//   CHART_GROUPS_DLG@          [chart, group, trend kind, order, period, group type]
//   CHART_LINE_AND_FILL_DLG@   [line thickness in points, pie explosion]
//   CHART_AXIS_DLG@            [low, high, low before, high before]
//   CHART_AXIS_CUSTOM_TIKS_DLG@ [first, second]
//   GR_PIXED_COLOR@, GR_PIXED_MONO@ [spray level 0 to 3, fill across diagonals,
//                              paint in toggle mode, brush number or file name]
//   GR_PIXED_CFILTER@          [red, green and blue shifts, -255 to 255]
const std::vector<GrDialogAcceptance>& grDialogAcceptances();
GrAcceptFn grFindAcceptance(const char* dialog);

// The page menu's labels, by presentation or drawing; the save entries' by whether
// another document holds this one or it was started as a template.
std::string grPageMenuLabel(const GE* ge, const char* entry);
// A window title with the prefix of the presentation view it shows.
std::string grTitleFromGE(const GE* ge, const std::string& title);
// The equation and the R-squared line of a trend line: kind (the trend kind's name),
// its coefficients (two for the two-coefficient forms, one a power for the
// polynomial) and the R-squared value (null for none).
std::vector<std::string> grTrendDisplayStrings(const std::string& kind, const std::vector<double>& coefficients,
                                               KelData rSquared);

// A chart dialog's title for the charts selected: one chart is named with " of ".
std::string grChartDialogTitle(const std::string& title, int selected, const std::string& chart);

std::vector<grpkg::NativeRow> grDialogNatives();
std::vector<grpkg::NativeRow> grChartNatives();
