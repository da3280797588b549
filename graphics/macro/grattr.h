// Attribute records as the macro surface applies them to things: merging the items a
// record sets into another record, giving a record to a thing (and to what the thing
// holds), and asking whether a thing already carries what a record sets.
#pragma once

#include "cvtutl2.h"

struct GE;

// The items flagged as set in `from` are copied into `to`, their flags set there too;
// the vertical alignment and the three trailing fields are not.
void copyAttribute(GE* ge, const ThingAttr* from, ThingAttr* to);
// A group passes the record to its members (recursively) unless it carries the
// own-attributes mark (F1_TOP_ATTR), in which case only the group takes it; a text
// box gives it to its lines too; a chart placeholder to the chart it holds.
void setCurrentAttribute(GE* ge, thing* t, const ThingAttr* attr);
// 1 when the thing carries every item that the record sets, with the same values.
int compareAttributes(GE* ge, const ThingAttr* attr, const thing* t);
