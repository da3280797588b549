// Auto-fill. A source row or column is split into groups of neighbouring items of
// one type (numbers, names of one list, texts, formulas, others); the destination
// takes the groups in turn, cycle after cycle, and a number or name group goes on
// by its step from the group's last item.
#include "autofill.h"

#include <cmath>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "cellput.h"
#include "objtable.h"
#include "shared.h"
#include "sheetstore.h"
#include "undo.h"
#include "xlt.h"

namespace {

enum FillType { FILL_OTHER = 1, FILL_TEXT = 2, FILL_LISTED = 4, FILL_NUMBER = 5, FILL_FORMULA = 6 };

struct FillItem {
  int type;
  uint16_t attr;
  uint32_t cell;
  uint32_t content;   // formula or shared string
  double number;
  const AutoFillList* list;
  int index;
};

// A group of similar neighbours and its step.
struct FillGroup {
  std::vector<FillItem> items;
  double step = 0;
};

// The lists, the newest registration first, so that lookups search long months,
// short months, long weekdays, short weekdays.
std::vector<AutoFillList>& fillLists() {
  static std::vector<AutoFillList> lists;
  return lists;
}

void ssAutoFillRegister(std::vector<const char*>* entries) {
  entries->push_back(nullptr);
  fillLists().insert(fillLists().begin(), AutoFillList{int(entries->size()) - 1, entries->data()});
}

void ssAutoFillInit() {
  static bool done = false;
  if (done) return;
  done = true;
  static std::vector<const char*> shortDays = {
      XLT2("the weekday Sunday", "Sun"),   XLT2("the weekday Monday", "Mon"), XLT2("the weekday Tuesday", "Tue"),
      XLT2("the weekday Wednesday", "Wed"), XLT2("the weekday Thursday", "Thu"), XLT2("the weekday Friday", "Fri"),
      XLT2("the weekday Saturday", "Sat")};
  static std::vector<const char*> longDays = {XLT("Sunday"),   XLT("Monday"), XLT("Tuesday"), XLT("Wednesday"),
                                              XLT("Thursday"), XLT("Friday"), XLT("Saturday")};
  static std::vector<const char*> shortMonths = {
      XLT2("the month January", "Jan"), XLT2("the month February", "Feb"), XLT2("the month March", "Mar"),
      XLT2("the month April", "Apr"),   XLT2("the month May", "May"),      XLT2("the month June", "Jun"),
      XLT2("the month July", "Jul"),    XLT2("the month August", "Aug"),   XLT2("the month September", "Sep"),
      XLT2("the month October", "Oct"), XLT2("the month Novemeber", "Nov"), XLT2("the month December", "Dec")};
  static std::vector<const char*> longMonths = {XLT("January"), XLT("February"), XLT("March"),     XLT("April"),
                                                XLT("May"),     XLT("June"),     XLT("July"),      XLT("August"),
                                                XLT("September"), XLT("October"), XLT("November"), XLT("December")};
  ssAutoFillRegister(&shortDays);
  ssAutoFillRegister(&longDays);
  ssAutoFillRegister(&shortMonths);
  ssAutoFillRegister(&longMonths);
}

FillItem ssFillItemInformation(SSX* ctx, uint32_t cellId) {
  FillItem it{FILL_OTHER, 0, cellId, 0, 0, nullptr, 0};
  const CellObj* c = CellPtr(ctx, cellId);
  if (!c) return it;
  it.attr = c->attr;
  switch (c->kind) {
    case SS_KIND_FORM_NUM:
    case SS_KIND_FORM_TEXT:
      it.type = FILL_FORMULA;
      it.content = c->content;
      break;
    case 102:
    case SS_KIND_NUMBER:
      it.type = FILL_NUMBER;
      it.number = c->value;
      break;
    case SS_KIND_TEXT:
      it.type = FILL_TEXT;
      it.content = c->content;
      if (const char* text = StrText(ctx, c->content))
        if ((it.list = ssMatchAutoFillList(ctx, text, &it.index))) it.type = FILL_LISTED;
      break;
    default:
      break;
  }
  return it;
}

// May is a short and a long month name and is first found in the long list; beside
// a short month name it is a short one.
void settleMay(SSX* ctx, FillItem& a, FillItem& b) {
  int index = 0;
  const AutoFillList* shortMonths = ssMatchAutoFillList(ctx, XLT2("the month of January", "Jan"), &index);
  if (a.index == 4 && b.list == shortMonths) a.list = shortMonths;
  if (b.index == 4 && a.list == shortMonths) b.list = shortMonths;
}

bool ssFillItemSimilar(SSX* ctx, FillItem& prev, FillItem& item) {
  if (prev.type != item.type) return false;
  if (item.type != FILL_LISTED) return true;
  settleMay(ctx, prev, item);
  return prev.list == item.list;
}

void ssComputeFillDelta(FillGroup& g) {
  const size_t n = g.items.size();
  if (n < 2) return;
  const FillItem &a = g.items[n - 2], &b = g.items[n - 1];
  if (b.type == FILL_NUMBER) g.step = b.number - a.number;
  else if (b.type == FILL_LISTED) g.step = b.index - a.index;
}

std::vector<FillGroup> ssCreateFillItemsAndDeltas(SSX* ctx, int sheet, int col, int row, int count, int colStep,
                                                  int rowStep) {
  std::vector<FillGroup> groups;
  for (int i = 0; i < count; ++i) {
    FillItem it = ssFillItemInformation(ctx, GetCell(ctx, col + i * colStep, row + i * rowStep, sheet));
    if (groups.empty() || !ssFillItemSimilar(ctx, groups.back().items.back(), it)) groups.emplace_back();
    groups.back().items.push_back(it);
  }
  for (FillGroup& g : groups) ssComputeFillDelta(g);
  return groups;
}

// Puts one destination cell from the item at position p (from 1) of its group.
void ssDoFillDestCells(SSX* ctx, const Coord& at, const FillGroup& g, const FillItem& it, double multiplier) {
  if (it.type == FILL_OTHER) {
    if (GetCell(ctx, at.col, at.row, at.sheet)) PutCell(ctx, 0, &at, SS_KIND_REMOVE, 0, 0, 0, 0);
    return;
  }
  const FillItem& last = g.items.back();
  uint32_t id = 0;
  switch (it.type) {
    case FILL_NUMBER:
      id = PutCell(ctx, 0, &at, SS_KIND_NUMBER, last.number + multiplier * g.step, 0, 0, 0);
      break;
    case FILL_LISTED: {
      const int n = it.list->count;
      int index = int(std::trunc(last.index + multiplier * g.step)) % n;
      if (index < 0) index += n;
      id = PutCell(ctx, 0, &at, SS_KIND_TEXT, 0, mkshared(ctx, XLT(last.list->entries[index])), 0, 0);
      break;
    }
    case FILL_TEXT:
      id = PutCell(ctx, 0, &at, SS_KIND_TEXT, 0, it.content, 0, 0);
      break;
    default:
      id = PutCell(ctx, 0, &at, SS_KIND_FORM_NUM, 0, it.content, 0, 1);
      break;
  }
  if (CellObj* c = CellPtr(ctx, id)) c->attr = it.attr;
}

void ssAutoFillDestCells(SSX* ctx, const std::vector<FillGroup>& groups, int sheet, int col, int row, int endCol,
                         int endRow, int count, int colStep, int rowStep) {
  if (groups.empty()) return;
  Coord at{row + count * rowStep, int16_t(col + count * colStep), int16_t(sheet)};
  for (int cycle = 0;; ++cycle)
    for (const FillGroup& g : groups)
      for (size_t p = 1; p <= g.items.size(); ++p) {
        if ((colStep && at.col >= endCol) || (rowStep && at.row >= endRow)) return;
        ssDoFillDestCells(ctx, at, g, g.items[p - 1], double(cycle) * double(g.items.size()) + double(p));
        at.col = int16_t(at.col + colStep);
        at.row += rowStep;
      }
}

}  // namespace

const AutoFillList* ssMatchAutoFillList(SSX*, const char* text, int* index) {
  ssAutoFillInit();
  *index = 0;
  std::string t(text);
  const size_t first = t.find_first_not_of(" \t");
  if (first == std::string::npos) return nullptr;
  t = t.substr(first, t.find_last_not_of(" \t") - first + 1);
  for (const AutoFillList& list : fillLists())
    for (int i = 0; i < list.count; ++i)
      if (strcasecmp(t.c_str(), XLT(list.entries[i])) == 0) {
        *index = i;
        return &list;
      }
  return nullptr;
}

void ssDoAutoFill(SSX* ctx, int sheet, int col, int row, int endCol, int endRow, int count, int colStep,
                  int rowStep) {
  const std::vector<FillGroup> groups = ssCreateFillItemsAndDeltas(ctx, sheet, col, row, count, colStep, rowStep);
  ssAutoFillDestCells(ctx, groups, sheet, col, row, endCol, endRow, count, colStep, rowStep);
}

void ssDoRangeDeleteForAutoFill(SSX* ctx, const Rng* source, const Rng* dest) {
  UndoStart(ctx, 32);
  Rng gone = *source;
  if (dest->row2 < source->row2) gone.row1 = dest->row2 + 1;
  else if (dest->col2 < source->col2) gone.col1 = int16_t(dest->col2 + 1);
  for (int s = gone.sheet1; s <= gone.sheet2; ++s)
    for (int col = gone.col1; col <= gone.col2; ++col)
      for (int row = gone.row1; row <= gone.row2; ++row) {
        const Coord at{row, int16_t(col), int16_t(s)};
        if (GetCell(ctx, col, row, s)) PutCell(ctx, 0, &at, SS_KIND_REMOVE, 0, 0, 0, 0);
      }
  UndoEnd(ctx);
}

void SSDoRangeAutoFill(SSX* ctx, const Rng* source, const Rng* dest) {
  ssAutoFillInit();
  if (dest->row2 < source->row2 || dest->col2 < source->col2) {
    ssDoRangeDeleteForAutoFill(ctx, source, dest);
    return;
  }
  UndoStart(ctx, 5);
  for (int s = source->sheet1; s <= source->sheet2; ++s) {
    if (dest->col2 > source->col2) {
      for (int row = source->row1; row <= source->row2; ++row)
        ssDoAutoFill(ctx, s, source->col1, row, dest->col2 + 1, 0, source->col2 - source->col1 + 1, 1, 0);
    } else {
      for (int col = source->col1; col <= source->col2; ++col)
        ssDoAutoFill(ctx, s, col, source->row1, 0, dest->row2 + 1, source->row2 - source->row1 + 1, 0, 1);
    }
  }
  UndoEnd(ctx);
}
