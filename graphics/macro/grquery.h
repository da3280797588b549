// Object queries and the macro functions that find, address and describe the things
// of the current page, and keep the units, grid, callbacks and tags of a document.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kvvalue.h"

struct GE;
struct thing;

// 0 with negated and the code of the query word (0 type, 1 selected, 2 at, 3 inside,
// 4 matching, 5 tagged); 1 for an expression that names none.
int extractQueryExpression(GE* ge, KelData expression, int* negated, int* code);
void convert_to_lower(GE* ge, char* text);
// The things to examine: every thing of the current page for null, those of the
// handles of an array (in its order, repeats repeated), the one of an integer.
std::vector<thing*> extractTList(GE* ge, KelData list);
int extractToolType(GE* ge, KelData name);
int is_of_type(GE* ge, int kind, const thing* t);
// An area of four numbers in inches as thousandths: 0, or 1 for anything else.
int extractArea(GE* ge, KelData area, int32_t* x, int32_t* y, int32_t* w, int32_t* h);
int extractTagType(GE* ge, std::vector<std::string>* tags, KelData tag);
int grMatchTags(GE* ge, const std::vector<std::string>& a, const std::vector<std::string>& b);
// The handles of the things that pass, in list order.
std::vector<int32_t> GEdoTypeQuery(GE* ge, int negated, KelData name, KelData list);
std::vector<int32_t> GEdoSelectedQuery(GE* ge, int negated, KelData list);
std::vector<int32_t> GEdoInsideQuery(GE* ge, int negated, int wholly, KelData area, KelData list);
std::vector<int32_t> GEdoAttrQuery(GE* ge, int negated, KelData attrs, KelData list);
std::vector<int32_t> GEdoTagQuery(GE* ge, int negated, KelData tag, KelData list);
// Reading order: rows by top edge within the tolerance, each row left to right.
void geSortThingsXY(GE* ge, thing** things, int count, int tolerance);
void bSortByY(GE* ge, thing** things, int first, int last, int tolerance);
void bSortByX(GE* ge, thing** things, int first, int last, int tolerance);

char* grQuery(GE* ge, KelData args, KelData* result);
char* grGetAreaByHandle(GE* ge, KelData args, KelData* result);
char* grToggleSelectByHandle(GE* ge, KelData args, KelData* result);
char* grDrawByHandle(GE* ge, KelData args, KelData* result);
char* grGetAtts(GE* ge, KelData args, KelData* result);
char* grSetAtts(GE* ge, KelData args, KelData* result);
char* grSetUnits(GE* ge, KelData args, KelData* result);
char* grGetUnits(GE* ge, KelData args, KelData* result);
char* grSetGrid(GE* ge, KelData args, KelData* result);
char* grGetGrid(GE* ge, KelData args, KelData* result);
char* grCreateCallback(GE* ge, KelData args, KelData* result);
char* grDestroyCallback(GE* ge, KelData args, KelData* result);
char* grChangeCallback(GE* ge, KelData args, KelData* result);
char* grGetCallbacks(GE* ge, KelData args, KelData* result);
char* grSetCallback(GE* ge, KelData args, KelData* result);
char* grGetCallback(GE* ge, KelData args, KelData* result);
char* grSetTag(GE* ge, KelData args, KelData* result);
char* grGetTag(GE* ge, KelData args, KelData* result);
