// References of formulas and the texts around cells. A step that makes another cell
// current for its time puts the cursor back in every case, also before it raises.
#include "kelrefs.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <tuple>

#include "autofill.h"
#include "calcarray.h"
#include "cellput.h"
#include "entrysvc.h"
#include "formula.h"
#include "hyperlink.h"
#include "kelcall.h"
#include "kelrange.h"
#include "kelstate.h"
#include "names.h"
#include "objlist.h"
#include "objtable.h"
#include "rangegrid.h"
#include "refparse.h"
#include "refstr.h"
#include "rnglist.h"
#include "rngtest.h"
#include "shared.h"
#include "sheetstore.h"
#include "ssedline.h"
#include "ssfind.h"
#include "ssobj.h"
#include "sstraces.h"
#include "undo.h"
#include "xlt.h"
#include "zarray.h"

namespace {

std::string cutText(const char* text, size_t room = 1024) { return ssKelCut(text, room); }

// With no current window this answers row 0, column 0 of sheet 0, so callers need no window check
// of their own.
Coord cursorOf(SSX* ctx) { return ctx->curWin ? ctx->curWin->openCell : Coord{0, 0, 0}; }

std::string fullCell(SSX* ctx, const Coord& c) {
  char out[2300];
  getfullstrcord(ctx, out, &c);
  return cutText(out);
}

std::string fullRange(SSX* ctx, const Rng& r) {
  char out[2300];
  getfullrngstr(ctx, out, &r);
  return cutText(out);
}

// An empty list becomes null, not an array of length zero, so a macro must test for null before it
// indexes the result. The array value is taken anew from each add call.
KelData textList(const std::vector<std::string>& list) {
  if (list.empty()) return KV_NULL;
  KelData a = KvMakeArray(int(list.size()));
  for (size_t i = 0; i < list.size(); ++i) a = KvAddStrToArray(a, int(i), list[i].c_str());
  return a;
}

// A cell given as [column, row, sheet] or as a cell text; false when it is neither.
bool cellArg(SSX* ctx, KelData v, Coord* out) {
  // The macro's order is column, row, sheet, while Coord is filled row first: [2, 4, 0] becomes
  // Coord{4, 2, 0}.
  if (KvIsArray(v)) {
    *out = Coord{KvIntFromArray(v, 1), int16_t(KvIntFromArray(v, 0)), int16_t(KvIntFromArray(v, 2))};
    // *out is already filled when this check fails, so its content counts only after a true
    // result. The limits are inclusive at both ends.
    return out->col >= 0 && out->col <= SS_LAST_COL && out->row >= 0 && out->row <= SS_LAST_ROW && out->sheet >= 0 &&
           out->sheet <= SS_LAST_SHEET;
  }
  if (!KvIsString(v)) return false;
  // The parser delivers a Rng even for one cell; its first corner is the cell.
  Rng r{};
  if (!PrsCell(ctx, cutText(KvStrPtrFromDataPtr(v)).c_str(), &r)) return false;
  *out = Coord{r.row1, r.col1, r.sheet1};
  return true;
}

// Turns a failed cellArg into a macro error. The message comes in untranslated because XLT is
// applied here; the offending text goes along as the subject when the argument was a string. The
// callers use the result unchecked, which relies on SSKelAbort not coming back.
Coord cellOrFail(SSX* ctx, KelData v, const char* message) {
  Coord c{};
  if (!cellArg(ctx, v, &c))
    SSKelAbort(ctx, 1, KvIsString(v) ? cutText(KvStrPtrFromDataPtr(v)).c_str() : nullptr, XLT(message));
  return c;
}

// The current cell made another for the time of a step.
class CursorAt {
public:
  // Writes the window's open cell directly, with no redraw. Without a current window nothing is
  // saved, and restore then does nothing. The window is looked up again at restore, so it must
  // stay the current one for the object's lifetime.
  CursorAt(SSX* ctx, const Coord& at) : ctx_(ctx) {
    if (!ctx->curWin) return;
    saved_ = ctx->curWin->openCell;
    ctx->curWin->openCell = at;
    moved_ = true;
  }
  ~CursorAt() { restore(); }
  // May be called early and more than once: the flag is cleared on the first call, so the
  // destructor doesn't move the cursor again after a later step has set it.
  void restore() {
    if (moved_) ctx_->curWin->openCell = saved_;
    moved_ = false;
  }

private:
  SSX* ctx_;
  Coord saved_{};
  bool moved_ = false;
};

using CellKey = std::tuple<int, int, int>;

// Lists what a formula cell refers to, depth first when recursive. The set holds just the cells on
// the present path, not all cells met. With A1 = B1 and B1 = A1, a walk from A1 lists B1, then A1,
// and stops there because A1 is still on the path.
void walkRefs(SSX* ctx, const Coord& cell, std::vector<std::string>* out, bool recursive, std::set<CellKey>* visiting) {
  const uint32_t id = GetCell(ctx, cell.col, cell.row, cell.sheet);
  // Empty cells and plain values end the walk here, before they enter the set.
  if (!id || !CellIsFormula(ctx, ObjType(ctx, id))) return;
  const CellKey key{cell.sheet, cell.row, cell.col};
  if (!visiting->insert(key).second) return;
  SSTraceEntry entry;
  entry.cell = cell;
  entry.flags = 0;
  ssSetCellsReferenceList(ctx, &entry);
  for (const SSTraceItem& item : entry.related) {
    const Rng& r = item.at;
    if (item.kind == TRACE_CELL) {
      const Coord c{r.row1, r.col1, r.sheet1};
      out->push_back(fullCell(ctx, c));
      if (recursive) walkRefs(ctx, c, out, true, visiting);
    } else {
      out->push_back(fullRange(ctx, r));
      // A range is listed as one text. Its cells are not listed one by one, but with recursion the
      // references of each occupied cell in it follow. The GetCell test skips the empty ones; the
      // loop still visits every position, so a large range costs time by its area.
      if (!recursive) continue;
      for (int s = r.sheet1; s <= r.sheet2; ++s)
        for (int row = r.row1; row <= r.row2; ++row)
          for (int col = r.col1; col <= r.col2; ++col)
            if (GetCell(ctx, col, row, s)) walkRefs(ctx, Coord{row, int16_t(col), int16_t(s)}, out, true, visiting);
    }
  }
  // Taking the cell off the path lets another branch walk it again, so a cell reached by two
  // routes contributes its references twice. Without the erase the second route would be cut
  // short.
  visiting->erase(key);
}

}  // namespace

// Starts each walk with an empty path. The starting cell itself shows up in the list only when a
// reference leads back to it.
void ssGetAllCellRef(SSX* ctx, const Coord& cell, std::vector<std::string>* out, bool recursive) {
  std::set<CellKey> visiting;
  walkRefs(ctx, cell, out, recursive, &visiting);
}

// The array is [cell text, direction, recursive]: a direction other than 0 lists the references of
// the cell, 0 lists its dependents. If the text names a range, its first corner is the cell
// examined.
KelData SSKelCellRefDir(SSX* ctx, KelData args) {
  const std::string text = cutText(KvStrPtrFromArray(args, 0));
  ssKelVfyLocation(ctx, text.c_str(), 1, 1);
  Rng r{};
  Read1(ctx, 1, text.c_str(), &r);
  // A location that does not resolve to positions inside the sheet limits gives null, the same
  // answer as an empty list.
  if (r.col1 < 0 || r.row1 < 0 || r.sheet1 < 0 || r.col2 > SS_LAST_COL || r.row2 > SS_LAST_ROW ||
      r.sheet2 > SS_LAST_SHEET)
    return KV_NULL;
  const Coord cell{r.row1, r.col1, r.sheet1};
  const bool recursive = KvIntFromArray(args, 2) != 0;
  std::vector<std::string> list;
  if (KvIntFromArray(args, 1) != 0) {
    ssGetAllCellRef(ctx, cell, &list, recursive);
  } else {
    // Dependents, with the chain when asked: each formula cell once.
    std::vector<Coord> todo{cell};
    // Guards the work list, not the output: a cell is queued for expansion once, so circular
    // dependents end. The start cell is entered beforehand, so a cycle back to it doesn't expand
    // it again.
    std::set<CellKey> seen{{cell.sheet, cell.row, cell.col}};
    while (!todo.empty()) {
      // Taken from the back, so the dependents of the cell found last are listed before those of
      // its siblings.
      const Coord c = todo.back();
      todo.pop_back();
      SSTraceEntry entry;
      entry.cell = c;
      entry.flags = 0;
      ssSetCellsDependentList(ctx, &entry);
      for (const SSTraceItem& item : entry.related) {
        const Coord d{item.at.row1, item.at.col1, item.at.sheet1};
        list.push_back(item.kind == TRACE_CELL ? fullCell(ctx, d) : fullRange(ctx, item.at));
        // Without recursion nothing is queued, and the loop ends after the start cell's direct
        // dependents.
        if (recursive && seen.insert({d.sheet, d.row, d.col}).second) todo.push_back(d);
      }
    }
  }
  return textList(list);
}

namespace {
// Shared body of the two display calls below. The cell is checked before either trace list is
// touched, so a bad argument changes nothing; a non-zero add puts the cell in the list, 0 takes it
// out.
KelData traceList(SSX* ctx, KelData add, KelData cellValue, bool dependents) {
  const Coord c = cellOrFail(ctx, cellValue, "Invalid cell passed");
  if (KvIntFromDataPtr(add)) {
    if (dependents) ssAddCellToDepCellList(ctx, &c);
    else ssAddCellToRefCellList(ctx, &c);
  } else {
    if (dependents) ssDelCellFromDepCellList(ctx, &c);
    else ssDelCellFromRefCellList(ctx, &c);
  }
  ssKelRedisplay(ctx);
  return KV_NULL;
}
}  // namespace

KelData SSKelDispDepCellList(SSX* ctx, KelData add, KelData cell) { return traceList(ctx, add, cell, true); }
KelData SSKelDispRefCellList(SSX* ctx, KelData add, KelData cell) { return traceList(ctx, add, cell, false); }

KelData SSKelCellInExtRange(SSX* ctx, KelData args) {
  if (!KvIsArray(args)) {
    std::string message = std::string(XLT("Spell Checker:")) + " " + XLT("Cell update failed");
    SSKelAbort(ctx, 1, nullptr, message.c_str());
  }
  const Coord c = cellOrFail(ctx, KvArrayElement(args, 0), "Invalid cell string passed");
  // A missing flag, given as null, counts as 1; an explicit 0 is passed on as 0.
  const int flag = KvArrayElement(args, 1) == KV_NULL ? 1 : KvIntFromArray(args, 1);
  uint32_t name = 0;
  // The lookup must both succeed and deliver a name id; otherwise the cell counts as outside and
  // the answer is null.
  if (!CellInExtRange(ctx, c.sheet, c.row, c.col, &name, flag) || !name) return KV_NULL;
  const NameObj* nm = NamePtr(ctx, name);
  return nm ? KvMakeStrData(-1, nm->text) : KV_NULL;
}

// ---- named expressions -------------------------------------------------------------

namespace {

// Order matters: the grid is told while the name still holds its formula, then the formula is
// freed, then the field is cleared so that a second call returns at the first line instead of
// freeing again. Names without a formula pass through untouched.
void dropFormula(SSX* ctx, NameObj* nm) {
  if (!nm->exprForm) return;
  ssUpdateGridNameCell(ctx, nm, 0);
  objFree(ctx, nm->exprForm);
  nm->exprForm = 0;
}

// The array is [name, base cell, formula]. The formula is compiled before the name is looked up,
// so a formula that does not compile leaves an existing definition as it was.
KelData setNamedExpression(SSX* ctx, KelData a) {
  const std::string name = cutText(KvStrPtrFromArray(a, 0), 60);
  const Coord base = cellOrFail(ctx, KvArrayElement(a, 1), "Invalid cell passed");
  std::string formula = cutText(KvStrPtrFromArray(a, 2), SS_EDIT_MAX);
  if (formula.empty() || (formula[0] != '+' && formula[0] != '=')) SSKelAbort(ctx, 1, nullptr, XLT("Invalid formula string"));
  // GetExp is given a writable, null-terminated buffer, hence the copy out of the string.
  std::vector<char> text(formula.begin(), formula.end());
  text.push_back('\0');
  int msg = 0, pos = 0;
  const uint32_t form = GetExp(ctx, text.data(), base.col, base.row, base.sheet, &msg, &pos);
  if (!form) SSKelAbort(ctx, 1, nullptr, XLT("Invalid formula string"));
  // From here until the name takes it over, the compiled formula belongs to this function.
  // Failures in between must leave through this helper, or the formula object would leak.
  auto failFreeing = [&](const char* message, const char* subject) {
    objFree(ctx, form);
    SSKelAbort(ctx, 1, subject, XLT(message));
  };
  if (name.empty()) failFreeing("Invalid name", nullptr);
  uint32_t id = GetNameID(ctx, name.c_str());
  NameObj* nm = id ? NamePtr(ctx, id) : nullptr;
  // Three cases: a defined name without a formula is refused, a defined named expression loses its
  // old formula and is redefined, and a name marked undefined is reused under its existing id.
  if (nm && !(nm->flags & NAME_F_UNDEFINED)) {
    if (!nm->exprForm) failFreeing("Name already exists", name.c_str());
    dropFormula(ctx, nm);
  }
  if (!id) {
    id = NameGen(ctx, name.c_str(), 1);
    if (!id) failFreeing("Invalid name", name.c_str());
  }
  // Fetched again by id, which serves a freshly generated name and an existing one alike.
  nm = NamePtr(ctx, id);
  if (!nm) failFreeing("Invalid name", name.c_str());
  nm->def = RRng{};
  // The base cell is stored as a one-cell range with all its parts absolute. For column 1, row 4,
  // sheet 0 both corners are 1, 4, 0.
  nm->def.rowA = nm->def.rowB = base.row;
  nm->def.colA = nm->def.colB = base.col;
  nm->def.sheetA = nm->def.sheetB = base.sheet;
  nm->def.colAAbs = nm->def.rowAAbs = nm->def.sheetAAbs = nm->def.colBAbs = nm->def.rowBAbs = nm->def.sheetBAbs = 1;
  // Ownership of the formula passes to the name. It has to be in place, and the undefined mark
  // gone, before the grid is told about the name on the next step but one.
  nm->exprForm = form;
  nm->flags &= ~NAME_F_UNDEFINED;
  ssUpdateGridNameCell(ctx, nm, 1);
  ctx->doc->modified = 1;
  ssKelRepaintAll(ctx);
  return KV_NULL;
}

KelData getNamedExpression(SSX* ctx, KelData a) {
  const std::string name = cutText(KvStrPtrFromArray(a, 0), 60);
  const uint32_t id = GetNameID(ctx, name.c_str());
  const NameObj* nm = id ? NamePtr(ctx, id) : nullptr;
  // Two separate refusals: a name that is unknown or marked undefined, and a defined name that
  // carries no formula.
  if (!nm || (nm->flags & NAME_F_UNDEFINED)) SSKelAbort(ctx, 1, name.c_str(), XLT("Name does not exists"));
  if (!nm->exprForm) SSKelAbort(ctx, 1, name.c_str(), XLT("Invalid name"));
  const Coord at = cellOrFail(ctx, KvArrayElement(a, 1), "Invalid cell passed");
  char out[FORM_TEXT_MAX + 64] = "";
  // The text is produced for the cell the caller passes, not for the base cell stored with the
  // name.
  GetDspForm(ctx, nm->exprForm, out, at.col, at.row, at.sheet);
  return KvMakeStrData(-1, out);
}

KelData listNamedExpressions(SSX* ctx) {
  std::vector<std::string> names;
  const uint32_t list = ctx->doc->names;
  // A document without a names array yields a count of 0 and so null. Undefined names and names
  // without a formula are left out.
  for (int i = 0, n = list ? zSizeArray(ctx, list) : 0; i < n; ++i) {
    const NameObj* nm = NamePtr(ctx, uint32_t(zReadArray(ctx, list, nullptr, i, nullptr)));
    if (nm && !(nm->flags & NAME_F_UNDEFINED) && nm->exprForm) names.push_back(nm->text);
  }
  return textList(names);
}

KelData deleteNamedExpression(SSX* ctx, KelData a) {
  const std::string name = cutText(KvStrPtrFromArray(a, 0), 60);
  const uint32_t id = GetNameID(ctx, name.c_str());
  NameObj* nm = id ? NamePtr(ctx, id) : nullptr;
  if (!nm || (nm->flags & NAME_F_UNDEFINED)) SSKelAbort(ctx, 1, name.c_str(), XLT("Invalid name passed"));
  if (!nm->exprForm) SSKelAbort(ctx, 1, name.c_str(), XLT("Name not a named expression"));
  // The formula goes first, while the name is still marked as defined; only then is the mark set.
  // Setting the same name again later finds this object by its id and reuses it.
  dropFormula(ctx, nm);
  // The name object stays, so formulas that name it keep their reference.
  nm->flags |= NAME_F_UNDEFINED;
  ctx->doc->modified = 1;
  return KV_NULL;
}

}  // namespace

// The array is [command, argument array]. The listing command ignores its argument; unknown
// commands answer null.
KelData SSKelNamedExpUtils(SSX* ctx, KelData args) {
  const KelData a = KvArrayElement(args, 1);
  switch (KvIntFromArray(args, 0)) {
    case 1: return setNamedExpression(ctx, a);
    case 2: return getNamedExpression(ctx, a);
    case 3: return listNamedExpressions(ctx);
    case 4: return deleteNamedExpression(ctx, a);
    default: return KV_NULL;
  }
}

// ---- hyperlinks, auto-fill ----------------------------------------------------------

KelData SSKelHyperlinkUtils(SSX* ctx, KelData opArg, KelData a) {
  const int op = KvIntFromDataPtr(opArg);
  if (op < 1 || op > 8) return KV_NULL;
  const std::string address = cutText(KvStrPtrFromArray(a, 1));
  // These operations address a named object by a[0]; the remaining ones, 1, 2, 3 and 7, work on
  // cells further down. Operation 8 just reads and leaves the document unmarked.
  if (op == 4 || op == 5 || op == 6 || op == 8) {
    const KelData nameArg = KvArrayElement(a, 0);
    SSObj* obj = KvIsString(nameArg) ? GetNamedObj(ctx, cutText(KvStrPtrFromDataPtr(nameArg)).c_str()) : nullptr;
    if (!obj) SSKelAbort(ctx, 1, nullptr, XLT("Invalid Object passed"));
    if (op == 8) {
      const char* text = obj->hyperlink ? StrText(ctx, uint32_t(obj->hyperlink)) : nullptr;
      return text ? KvMakeStrData(-1, text) : KV_NULL;
    }
    // Operations 4, 5 and 6 share one path: the link is cleared, then set again if a[1] is a
    // string. Passing no string therefore removes the link.
    obj->hyperlink = 0;
    if (KvIsString(KvArrayElement(a, 1))) obj->hyperlink = int16_t(mkstr(ctx, address.c_str()));
    ctx->doc->modified = 1;
    return KV_NULL;
  }
  const KelData where = KvArrayElement(a, 0);
  Rng r{};
  if (KvIsArray(where)) {
    Coord c{};
    if (!cellArg(ctx, where, &c)) SSKelAbort(ctx, 1, nullptr, XLT("Invalid cell passed"));
    // Rng is filled as both rows, then column and sheet of the first corner, then those of the
    // second: column 2, row 4, sheet 0 gives {4, 4, 2, 0, 2, 0}.
    r = Rng{c.row, c.row, c.col, c.sheet, c.col, c.sheet};
  } else if (KvIsString(where)) {
    const std::string text = cutText(KvStrPtrFromDataPtr(where));
    // A single cell is tried first and a range second; the error is raised when neither parser
    // accepts the text.
    if (!PrsCell(ctx, text.c_str(), &r) && !PrsRange(ctx, text.c_str(), &r))
      SSKelAbort(ctx, 1, text.c_str(), XLT("Invalid cell passed"));
  } else {
    SSKelAbort(ctx, 1, nullptr, XLT("Invalid cell passed"));
  }
  switch (op) {
    case 1: addWebLinkToRange(ctx, &r, address.c_str()); break;
    case 2: delWebLinkFromRange(ctx, &r); break;
    case 3: changeWebLinkForRange(ctx, &r, address.c_str()); break;
    // Reading returns from inside the case, so it skips the modified mark and the redraw that the
    // three changing operations reach after the switch.
    case 7: {
      HyperlinkRec rec{};
      if (!getWebLinkForRange(ctx, &r, &rec)) return KV_NULL;
      const char* text = StrText(ctx, rec.address);
      return text ? KvMakeStrData(-1, text) : KV_NULL;
    }
    default: return KV_NULL;
  }
  ctx->doc->modified = 1;
  ssKelRedisplay(ctx);
  return KV_NULL;
}

KelData SSKelAutoFillUtils(SSX* ctx, KelData opArg, KelData a) {
  // Operation 3 is the one served; others answer null before any argument is read.
  if (KvIntFromDataPtr(opArg) != 3) return KV_NULL;
  const std::string sourceText = cutText(KvStrPtrFromArray(a, 0)), targetText = cutText(KvStrPtrFromArray(a, 1));
  SSRngList* source = ssConRngStr(ctx, sourceText.c_str());
  SSRngList* target = ssConRngStr(ctx, targetText.c_str());
  const bool haveSource = source && source->count > 0, haveTarget = target && target->count > 0;
  Rng s{}, t{};
  // The first range of each list is copied out so that both lists can be freed before the checks
  // below, which may raise. Further ranges in either text are ignored.
  if (haveSource) s = source->ranges[0];
  if (haveTarget) t = target->ranges[0];
  ssFreeRngList(source);
  ssFreeRngList(target);
  if (!haveSource) SSKelAbort(ctx, 1, sourceText.c_str(), XLT("Invalid Source Range :"));
  if (!haveTarget) SSKelAbort(ctx, 1, targetText.c_str(), XLT("Invalid Source Range :"));
  // The pair is checked before the fill, so a refused request leaves the cells unchanged.
  if (!RngInCube(ctx, &s, &t))
    SSKelAbort(ctx, 1, sourceText.c_str(), XLT("Orignal Range & Destination range does not intersect:"));
  SSDoRangeAutoFill(ctx, &s, &t);
  ssKelRepaintAll(ctx);
  return KV_NULL;
}

// ---- spelling steps -------------------------------------------------------------------

KelData SSKelSpellCheckerUtil(SSX* ctx, KelData args) {
  const int op = KvIntFromArray(args, 0);
  Coord cell{};
  // The cell must come as text here: the array form that cellArg accepts is refused by the second
  // test. This runs before the switch, so an unknown operation with a bad cell raises too.
  if (!cellArg(ctx, KvArrayElement(args, 1), &cell) || !KvIsString(KvArrayElement(args, 1)))
    SSKelAbort(ctx, 1, nullptr, XLT("Invalid cell string passed"));
  switch (op) {
    case 1:
    case 2:
    case 4: {
      // The search starts from the open cell and leaves its hit there, so the given cell is made
      // current for the call.
      CursorAt at(ctx, cell);
      char text[1100] = "";
      const int found = ssSpellGotoText(ctx, text, op == 1 ? 1 : op == 2 ? -1 : 0);
      // Must be read before the restore, which would overwrite the position found. Without a hit
      // the answer is "END" with the cell the search began from.
      const Coord stop = found ? cursorOf(ctx) : cell;
      at.restore();
      KelData r = KvMakeArray(2);
      r = KvAddStrToArray(r, 0, found ? text : "END");
      return KvAddStrToArray(r, 1, fullCell(ctx, stop).c_str());
    }
    case 3: {
      const std::string text = cutText(KvStrPtrFromArray(args, 2), SS_EDIT_MAX);
      const uint32_t id = GetCell(ctx, cell.col, cell.row, cell.sheet);
      // Tested before the undo step is opened, so this refusal has nothing to close.
      if (id && HasProtection(ctx, id)) {
        const std::string message = std::string(XLT("Spell Checker:")) + " " + XLT("Cell is protected");
        SSKelAbort(ctx, 1, nullptr, message.c_str());
      }
      UndoStart(ctx, 1);
      // Once the undo step is open, both ways out deal with it: failure calls UndoStart with 0
      // before raising, success calls UndoEnd.
      if (!PutStringIntoCell(ctx, &cell, text.c_str(), 0)) {
        UndoStart(ctx, 0);
        const std::string message = std::string(XLT("Spell Checker:")) + " " + XLT("Cell update failed");
        SSKelAbort(ctx, 1, nullptr, message.c_str());
      }
      UndoEnd(ctx);
      const Rng touched{cell.row, cell.row, cell.col, cell.sheet, cell.col, cell.sheet};
      SSTouchRng(ctx, &touched);
      ssKelRedisplay(ctx);
      return KvMakeStrData(-1, text.c_str());
    }
    case 5:
      // Unlike the search, this move is meant to last, so CursorAt is not used. Without a window
      // the cursor stays, but the cell's text is still answered.
      if (ctx->curWin) ctx->curWin->openCell = cell;
      ssKelRedisplay(ctx);
      return KvMakeStrData(-1, fullCell(ctx, cell).c_str());
    default: return KV_NULL;
  }
}

// ---- the reference-mode cycle ------------------------------------------------------------

namespace {

struct RefPiece {
  size_t start, end;  // in the selected text
  bool cell;          // a cell (else a range of two corners)
};

// Letters and digits with optional "$" markers: "A1", "$A$1", "B$2"; with an
// optional sheet prefix "name:" in front, which the cycle keeps.
bool readCorner(const std::string& s, size_t& i) {
  // Works on a copy of the position, and i moves only on success, so the caller can retry from the
  // same place. For "$A$1" the copy passes "$", "A", "$" and "1" and i ends at 4. A sheet prefix
  // is not consumed here; the caller copies it through.
  size_t j = i;
  if (j < s.size() && s[j] == '$') ++j;
  const size_t letters = j;
  while (j < s.size() && std::isalpha(static_cast<unsigned char>(s[j]))) ++j;
  // One or two letters are accepted, so "ABC1" is no reference and stays as typed.
  if (j == letters || j - letters > 2) return false;
  if (j < s.size() && s[j] == '$') ++j;
  const size_t digits = j;
  while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
  if (j == digits) return false;
  i = j;
  return true;
}

// The mode of the first reference: 0 relative, 1 both absolute, 2 row only, 3 column only.
int modeOf(const std::string& corner) {
  const bool colAbs = !corner.empty() && corner[0] == '$';
  // The row marker sits directly before the first digit: in "B$2" the digit is at 2 and the "$" at
  // 1, giving mode 2; "$B2" gives 3.
  const size_t d = corner.find_first_of("0123456789");
  const bool rowAbs = d != std::string::npos && d > 0 && corner[d - 1] == '$';
  if (colAbs && rowAbs) return 1;
  if (rowAbs) return 2;
  if (colAbs) return 3;
  return 0;
}

// Drops the existing markers and sets new ones from the mode alone, so the old state of the corner
// doesn't matter: "$B2" in mode 1 becomes "$B$2", in mode 0 "B2".
std::string withMode(const std::string& corner, int mode) {
  std::string letters, digits;
  for (char c : corner)
    if (std::isalpha(static_cast<unsigned char>(c))) letters += c;
    else if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
  const bool colAbs = mode == 1 || mode == 3, rowAbs = mode == 1 || mode == 2;
  return (colAbs ? "$" : "") + letters + (rowAbs ? "$" : "") + digits;
}

}  // namespace

KelData SSKelFormulaReference(SSX* ctx) {
  if (!ssEditing(ctx)) return KV_NULL;
  SSEditLine* e = ssActiveEditor(ctx);
  SSEditLine* other = e ? ssOtherEditor(ctx, e) : nullptr;
  if (!e || !e->highlighted) return KV_NULL;
  const char* all = SSGetEditLineStr(ctx, e);
  const std::string entry = all ? all : "";
  const int prefix = e->addrLength;
  // Highlight positions count from the start of the edit line, including the address in front, and
  // the end is inclusive. With an address length of 4 and a highlight of 5 to 6, entry "=A1+B2"
  // gives first 1, last 2 and the selection "A1". A highlight starting inside the address is
  // clamped to 0.
  const int first = std::max(0, e->hlStart - prefix), last = std::max(first, e->hlEnd - prefix);
  if (size_t(first) >= entry.size()) return KV_NULL;
  const std::string sel = entry.substr(size_t(first), size_t(last - first + 1)).substr(0, 1024);
  // The selection must lex as a formula fragment; it is checked by compiling it.
  std::vector<char> probe;
  // The leading "+" lets a bare fragment such as "A1" compile as a formula; it goes into the probe
  // alone, not into the entry.
  const std::string asFormula = "+" + sel;
  probe.assign(asFormula.begin(), asFormula.end());
  probe.push_back('\0');
  int msg = 0, pos = 0;
  const Coord at = cursorOf(ctx);
  const uint32_t form = GetExp(ctx, probe.data(), at.col, at.row, at.sheet, &msg, &pos);
  if (!form) {
    // The text is left as it was and the same span is highlighted again in both editors, so the
    // user sees no change.
    SelectEditLineText(ctx, e, e->hlStart, e->hlEnd);
    if (other) SelectEditLineText(ctx, other, e->hlStart, e->hlEnd);
    return KV_NULL;
  }
  // The compiled form served only as a test; the rewriting below works on the text.
  objFree(ctx, form);
  std::string out;
  int mode = -1;
  size_t i = 0;
  while (i < sel.size()) {
    const unsigned char c = static_cast<unsigned char>(sel[i]);
    // A reference may start only where no letter or digit precedes it, which keeps the tail of a
    // longer word from being taken for a cell.
    const bool boundary = i == 0 || !std::isalnum(static_cast<unsigned char>(sel[i - 1]));
    size_t j = i;
    if (boundary && (c == '$' || std::isalpha(c)) && readCorner(sel, j) &&
        (j >= sel.size() || !(std::isalnum(static_cast<unsigned char>(sel[j])) || sel[j] == '('))) {
      const std::string corner = sel.substr(i, j - i);
      // The first reference picks the mode for the whole selection, so mixed ones become uniform:
      // "A1+$B$2" turns into "$A$1+$B$2", then "A$1+B$2", "$A1+$B2" and "A1+B2".
      if (mode < 0) mode = (modeOf(corner) + 1) % 4;
      out += withMode(corner, mode);
      i = j;
      continue;
    }
    out += sel[i++];
  }
  // The min keeps the start of the tail within the entry, as substr throws for a position past the
  // end.
  const std::string text = entry.substr(0, size_t(first)) + out + entry.substr(std::min(entry.size(), size_t(last + 1)));
  if (mode >= 0) {
    // The whole entry is replaced, then the cycled span selected again.
    SelectEditLineText(ctx, e, prefix, prefix + int(entry.size()) - 1);
    LoadEditLine(ctx, e, text.c_str());  // the other editor takes the same text
  }
  // The end is inclusive and follows the new length, so the next call cycles the same references.
  // In the example above "A1" grows to "$A$1", and 4 + 1 + 4 - 1 gives a highlight of 5 to 8.
  const int end = prefix + first + int(out.size()) - 1;
  SelectEditLineText(ctx, e, prefix + first, end);
  if (other) SelectEditLineText(ctx, other, prefix + first, end);
  return KV_NULL;
}
