// Clicks of the edit-part mode: what a single and a double click on a thing do by its
// kind (its callback first), the chart parts a click reaches inside a chart group, the
// placeholders that start editing or a filling macro, and the names of the macros
// that are started by their index in the graphics macro table.
#pragma once

#include <cstdint>
#include <string>

struct GE;
struct thing;
struct Point;

void doDoubleClick(GE* ge);
void doSingleClick(GE* ge);
void doGroupDoubleClick(GE* ge, thing* group);
void doGroupSingleClick(GE* ge, thing* group);
void doTemplateChartDoubleClick(GE* ge, thing* placeholder);
void doTemplateChartSingleClick(GE* ge, thing* placeholder);
void doChartDoubleClick(GE* ge, thing* chart, thing* part);
void doChartSingleClick(GE* ge, thing* chart, thing* part);
// The "?t..." name of a part judged by its parent's flags; null for none.
const char* getPartTypeFromParent(GE* ge, thing* parent, thing* chart, thing* part);
// The text thing whose editing a placeholder double click started, or null.
thing* doTemplateDoubleClick(GE* ge, thing* placeholder);
void geCreateTable(GE* ge, thing* placeholder);
void geCreateObject(GE* ge, thing* placeholder);
void makeTemplateChart(GE* ge, thing* placeholder);
// Moves the point into the rectangle x1, y1, x2, y2.
void grEnclosePoint(GE* ge, Point* at, const int32_t* rect);

// The axis (type 50 x, 51 y, 52 z, -1 none; and its position) and the data group (-1
// none) a chart part belongs to.
void getAxisInfo(GE* ge, thing* part, thing* chart, int* type, int* position);
void getGroupInfo(GE* ge, thing* part, thing* chart, int* index);

// A chart-part double click's choice: the status text, and the index of the macro
// with its argument text (index -1 when none is started).
struct GeChartClick {
  const char* status;
  int macro;
  std::string args;
};
GeChartClick geChartDoubleClickAction(GE* ge, thing* chart, thing* part);
// The macro of an empty placeholder of kind 0, 13 or 4 and its argument text (index
// -1 for any other kind).
int gePlaceholderMacro(GE* ge, thing* placeholder, std::string* args);

// Starts a graphics macro by its index in the module's macro table with one argument
// text; 0, or KEL_NO_SUCH_FUNCTION when the table names no macro of that index (none
// of the indexes the clicks use has a name in this build).
int geStartIndexedMacro(GE* ge, int index, const std::string& args);
