// The fault hooks, the floating-point trap handler and the structure report.
#include "verify.h"

#include <fcntl.h>
#include <unistd.h>

#include <csetjmp>
#include <csignal>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "attrpool.h"
#include "cellput.h"
#include "formula.h"
#include "names.h"
#include "objtable.h"
#include "rangegrid.h"
#include "refparse.h"
#include "refstr.h"
#include "sheetstore.h"
#include "shared.h"
#include "sshost.h"
#include "ssutil.h"
#include "tokens.h"
#include "uisvc.h"
#include "zarray.h"

// Turns floating-point traps into jumps out of the evaluation, power or compile step that was
// running, and checks that a document's references agree in both directions. VerifySS goes through
// views, cells and names in that order. For a formula, walkEval decodes the tokens and each target
// is asked for a back pointer, then the cell's own back pointers are followed to the formulas they
// name. One Report carries the stream and the fault count through all of it, and the count decides
// the result. ssVfyRangeHash makes similar checks without text. The two fault hooks do nothing, so
// failures show in counts and report lines.
void SSFault(SSX*, const char*, int) {}
void Check_Assert(SSX*, const char*, int) {}

namespace {
// The handler runs with SIGFPE blocked and longjmp does not restore the signal mask:
// it is unblocked before every jump, else the next trap would find it blocked.
void unblockFpe() {
  // The set holds SIGFPE alone, so other signals the task has blocked stay blocked.
  sigset_t fpe;
  sigemptyset(&fpe);
  sigaddset(&fpe, SIGFPE);
  sigprocmask(SIG_UNBLOCK, &fpe, nullptr);
}
}  // namespace

// FPExceptionType picks the saved context that gets control: 0 the evaluation's, 2 pow_env, 1 the
// open compilation's. The function that filled the chosen buffer must still be running, because
// longjmp into a frame that has returned is undefined.
void sigCatch(int sig) {
  SSX* ctx = KvGetSSTaskInfo(THIMpid());
  if (sig != SIGFPE) {
    SSFault(ctx, __FILE__, __LINE__);
    return;
  }
  // Set before the switch, since a jump does not come back here; whoever receives control can then
  // see that a trap took place.
  if (ctx) ctx->fpTrap = 1;
  switch (FPExceptionType) {
    case 0:
      if (ctx) {
        unblockFpe();
        longjmp(ctx->evalJmp, 1);
      }
      break;
    case 2:
      unblockFpe();
      longjmp(pow_env, 1);
    case 1:
      // A trap during compilation ends it like a syntax error. The parse state holds
      // only plain data, so the jump leaves nothing undestroyed.
      if (ctx && ctx->parse) {
        // The message and the position go into the parse state before the jump, which itself
        // carries nothing but the value 1. With cur 7 characters past start, errPos is 7.
        ctx->parse->errMsg = PARSE_FP_MSG;
        ctx->parse->errPos = int16_t(ctx->parse->cur - ctx->parse->start);
        unblockFpe();
        longjmp(ctx->parse->jmp, 1);
      }
      break;
    default: break;
  }
}

void set_sigs() { THIMsignal(SIGFPE, sigCatch); }

extern "C" void SStmatherr() {}

// Returns the value just set and not the previous one, so a caller that means to restore the old
// setting must read ctx->mathErr first.
int KvSSSetMathErr(SSX* ctx, int value) {
  ctx->mathErr = value;
  return value;
}

// ---- the report ----------------------------------------------------------------------

namespace {

// Indexed by kind minus 100, so the order is fixed: kind 102 gives F102 and kind 108, the last
// entry, gives DIV0.
constexpr const char* kStateNames[] = {"FORM", "FTEXT", "F102", "OBSOLETE", "ERROR", "NA",
                                       "PENDING", "CIRCULAR", "DIV0"};

// The table answers kinds 100 to 108 and the next test gives 109 to 117 one common name, so the
// switch sees just the kinds outside 100 to 117.
const char* stateName(int kind) {
  if (kind >= 100 && kind < 100 + int(std::size(kStateNames))) return kStateNames[kind - 100];
  if (kind >= 100 && kind <= 117) return "ERRSTATE";
  switch (kind) {
    case SS_KIND_NUMBER: return "NUMBER";
    case SS_KIND_TEXT: return "TEXT";
    case SS_KIND_FILE_TEXT:
    case SS_KIND_FILE_TEXT2: return "FILETEXT";
    case SS_KIND_BLANK: return "BLANK";
    case SS_KIND_NA: return "NA";
    case SS_KIND_ERROR: return "ERRVAL";
    default: return "UNKNOWN";
  }
}

// Passed by reference through the whole report, so that faults in views, cells and names add up in
// one count. The stream belongs to the caller and is not closed here.
struct Report {
  SSX* ctx;
  FILE* out;
  int faults = 0;

  void fault() { ++faults; }
  std::string cellText(const Coord& c) {
    char buf[64];
    getfullstrcord(ctx, buf, &c);
    return buf;
  }
};

// The dependents of a cell: the inline one or the list's live elements.
std::vector<uint32_t> backPointers(SSX* ctx, const CellObj* c) {
  std::vector<uint32_t> ids;
  // The flag decides how backPtrs is read: with it the field is the id of the single dependent,
  // without it the id of an array of dependents. Code that skips this test would take an array's
  // id for a cell's.
  if (c->hasFlag(CELL_F_INLINE_BKP)) {
    if (c->backPtrs) ids.push_back(c->backPtrs);
    return ids;
  }
  zArrayHdr* h = ArrayHdr(ctx, c->backPtrs);
  if (!h) return ids;
  // Slots of 0 and 0xFFFFFFFF hold no dependent: an array of 12, 0xFFFFFFFF, 0, 40 gives 12 and
  // 40.
  for (int i = 0; i < h->count; ++i)
    if (ArrayIds(h)[i] != 0xFFFFFFFFu && ArrayIds(h)[i]) ids.push_back(ArrayIds(h)[i]);
  return ids;
}

bool holds(const std::vector<uint32_t>& ids, uint32_t id) {
  for (uint32_t x : ids)
    if (x == id) return true;
  return false;
}

// A token's reference resolved against the cell owning the formula.
struct RefPart {
  int col, row, sheet;
};
// n counts 16-bit words, so n = 3 reads bytes 6 and 7. The copy through memcpy allows a token at
// an odd address.
int16_t word(const unsigned char* t, int n) {
  int16_t w;
  std::memcpy(&w, t + 2 * n, 2);
  return w;
}
// A nonzero flag means the stored number is the position itself, and a zero flag that it is an
// offset from the formula's cell. In column 5, a stored -2 with flag 0 gives column 3, as does a
// stored 3 with its flag set. The sums are kept as int and may be negative or too large, so
// callers test them before use.
RefPart resolve(const unsigned char* corner, const CellObj* base) {
  // corner: column, row, sheet, then their three absolute flags.
  RefPart r;
  r.col = word(corner, 0) + (word(corner, 3) ? 0 : base->col());
  r.row = word(corner, 1) + (word(corner, 4) ? 0 : base->row);
  r.sheet = word(corner, 2) + (word(corner, 5) ? 0 : base->sheet());
  return r;
}

// Calls visit(kind, token) for every token of the evaluation part.
template <typename Visit>
void walkEval(SSX* ctx, uint32_t formId, Visit visit) {
  int32_t at = FORM_TOKENS_AT;
  for (;;) {
    // The walk keeps an offset and looks the object up again for each token, so it does not rely
    // on a pointer taken before visit ran other lookups.
    if (!IsValidObj(ctx, formId) || ObjType(ctx, formId) != SS_TYPE_FORM) return;
    auto* f = static_cast<FormObj*>(ObjPtr(ctx, formId));
    const auto* bytes = reinterpret_cast<const unsigned char*>(f);
    if (at + 4 > f->size) return;
    int16_t kind = word(bytes + at, 0);
    // The kind is bounded before it indexes ZtkSizes, and the token must fit whole in the object,
    // so visit can read any field within the token's size. A kind out of bounds ends the walk
    // quietly, with no fault counted.
    if (kind <= ZTK_PART || kind >= ZTK_KINDS || at + ZtkSizes[kind] > f->size) return;
    visit(kind, bytes + at);
    at += ZtkSizes[kind];
  }
}

// The token kinds whose targets are checked. A corner starts at byte 4 and takes six 2-byte words,
// which puts the second corner of a range at byte 16; a name's id is read with TokLong at 8.
constexpr int16_t kTokCell = 10, kTokRange = 15, kTokName = 27;

// Asks first whether the range's block lists the cell as a dependent, and only then whether the
// grid leads to that block. Each failure ends the check, so one range adds at most one fault.
void VerRngBkps(Report& r, uint32_t id, const RefPart& a, const RefPart& b) {
  char text[96];
  // The initialiser follows the field order of Rng: both rows first, then the column and sheet of
  // each corner.
  Rng rng{a.row, b.row, int16_t(a.col), int16_t(a.sheet), int16_t(b.col), int16_t(b.sheet)};
  // Must come before the bounds test, which reads the low ends from the first corner and the high
  // ends from the second. Relative corners can resolve crossed, for example to rows 9 and 4.
  ssVfySwapRange(&rng);
  getfullrngstr(r.ctx, text, &rng);
  std::fprintf(r.out, "    validating range %s\n", text);
  if (rng.row1 < 0 || rng.col1 < 0 || rng.sheet1 < 0 || rng.col2 > SS_LAST_COL || rng.row2 > SS_LAST_ROW) {
    std::fprintf(r.out, "    !!!!range outside ss (e.g., B~4) - range:%s\n", text);
    r.fault();
    return;
  }
  int made;
  const RngBlock* blk = ssGetAddRngToRngBlocks(r.ctx, &rng, 0, &made);
  if (!ssRngEntryHasBkPtr(r.ctx, blk, id)) {
    std::fprintf(r.out, "    !!!!missing range backpointer - range:%s\n", text);
    r.fault();
  } else if (!ssVfyGridCellPtrs(r.ctx, &rng, blk)) {
    std::fprintf(r.out, "    !!!!range missing from the grid - range:%s\n", text);
    r.fault();
  }
}

bool inNameList(SSX* ctx, uint32_t id) {
  uint32_t list = ctx->doc->names;
  for (int i = 0, n = zSizeArray(ctx, list); i < n; ++i)
    if (zReadArray(ctx, list, nullptr, i, nullptr) == id) return true;
  return false;
}

// The formula cells that use a name: the dependents of its block.
std::vector<uint32_t> nameDependents(SSX* ctx, const NameObj* nm) {
  // The block is found by the name's text, not its id. A name without a block counts as having no
  // dependents, and the caller gets a copy of the ids.
  const NameBlock* nb = ssGetNameHashBlock(ctx, nm->text);
  return nb ? std::vector<uint32_t>(nb->blk.deps, nb->blk.deps + nb->blk.count) : std::vector<uint32_t>{};
}

void VerNameRef(Report& r, uint32_t cellId, uint32_t nameId) {
  const NameObj* nm = NamePtr(r.ctx, nameId);
  // An existing name object is not enough: its id must also stand in the document's name list, or
  // the reference counts as missing.
  if (!nm || !inNameList(r.ctx, nameId)) {
    std::fprintf(r.out, "    !!!!bad news - missing name id = %u\n", nameId);
    r.fault();
    return;
  }
  // An undefined name has no range to print, so the check ends here without a fault.
  if (nm->flags & NAME_F_UNDEFINED) {
    std::fprintf(r.out, "    found partially defined name %s\n", nm->text);
    return;
  }
  Rng rng;
  // The base serves to print a range for a relative name, here as seen from the open cell, or from
  // row 0, column 0 of sheet 0 when there is no window. The back pointer test below does not use
  // it.
  Coord base = r.ctx->curWin ? r.ctx->curWin->openCell : Coord{0, 0, 0};
  getRngFromNameP(r.ctx, nm, &rng, &base);
  char text[96];
  getfullrngstr(r.ctx, text, &rng);
  std::fprintf(r.out, "    found name %s (%s)\n", nm->text, text);
  if (!ssNameHasBackPtr(r.ctx, nm, cellId)) {
    std::fprintf(r.out, "    !!!! no backpointer in named range %s\n", nm->text);
    r.fault();
  }
}

// The forward half of a cell's check: cell, range and name tokens are followed to their targets,
// which should list cellId as a dependent. VerifyReference does the backward half.
void VerFormBkp(Report& r, uint32_t cellId, const CellObj* cell) {
  walkEval(r.ctx, cell->content, [&](int16_t kind, const unsigned char* t) {
    if (kind == kTokCell) {
      RefPart p = resolve(t + 4, cell);
      if (p.col < 0 || p.col > SS_LAST_COL || p.row < 0 || p.row > SS_LAST_ROW) {
        std::fprintf(r.out, "    !!!!cell outside ss (e.g., B~4)\n");
        r.fault();
        return;
      }
      uint32_t ref = GetCell(r.ctx, p.col, p.row, p.sheet);
      // An empty place has no cell object that could hold a back pointer, so it is noted and not
      // counted. Quoted references, and a reference to the formula's own cell, are not counted
      // either.
      if (!ref) {
        std::fprintf(r.out, "cell is empty\n");
      } else if (word(t + 4, 6) == 2) {
        std::fprintf(r.out, "quoted\n");
      } else if (!holds(backPointers(r.ctx, CellPtr(r.ctx, ref)), cellId)) {
        if (ref == cellId) {
          std::fprintf(r.out, "self reference\n");
        } else {
          std::fprintf(r.out, "!!!!missing back pointer\n");
          r.fault();
        }
      }
    } else if (kind == kTokRange) {
      VerRngBkps(r, cellId, resolve(t + 4, cell), resolve(t + 16, cell));
    } else if (kind == kTokName) {
      VerNameRef(r, cellId, TokLong(t, 8));
    }
  });
}

bool inRange(const Rng& rng, const CellObj* c) {
  return c->col() >= rng.col1 && c->col() <= rng.col2 && c->row >= rng.row1 && c->row <= rng.row2 &&
         c->sheet() >= rng.sheet1 && c->sheet() <= rng.sheet2;
}

// Whether the formula of dependent dep refers to the cell at c.
bool formulaReaches(SSX* ctx, const CellObj* dep, const CellObj* c) {
  // There is no early exit: the walk goes on after a match, and found is not set back to false by
  // later tokens.
  bool found = false;
  walkEval(ctx, dep->content, [&](int16_t kind, const unsigned char* t) {
    if (kind == kTokCell) {
      RefPart p = resolve(t + 4, dep);
      if (p.col == c->col() && p.row == c->row) found = true;
    } else if (kind == kTokRange) {
      RefPart a = resolve(t + 4, dep), b = resolve(t + 16, dep);
      Rng rng{a.row, b.row, int16_t(a.col), int16_t(a.sheet), int16_t(b.col), int16_t(b.sheet)};
      ssVfySwapRange(&rng);
      if (inRange(rng, c)) found = true;
    } else if (kind == kTokName) {
      Rng rng;
      // The base is the dependent's own cell, not the open cell, because a relative name can mean
      // a different range in each formula that uses it.
      Coord base{dep->row, int16_t(dep->col()), int16_t(dep->sheet())};
      uint32_t nameId = TokLong(t, 8);
      if (nameIsValid(ctx, nameId) && getRngFromNameId(ctx, nameId, &rng, &base) && inRange(rng, c))
        found = true;
    }
  });
  return found;
}

// The backward half of the check: whether dependent bkp accounts for this cell. It prints reasons
// but counts nothing; reportCell adds one fault for each false result.
bool VerifyReference(Report& r, uint32_t bkp, const CellObj* cell) {
  SSX* ctx = r.ctx;
  if (!IsValidObj(ctx, bkp)) {
    std::fprintf(r.out, "    !!!! formula check error, cid %u does not exist\n", bkp);
    return false;
  }
  // The mask strips the bits kept beside the type, so the comparisons below see the bare type.
  int type = ctx->om.types[bkp] & SS_TYPE_MASK;
  static constexpr struct {
    int type;
    const char* name;
  } kAccepted[] = {{SS_TYPE_ARRAY, "SS_TYPE_ARRAY"}, {SS_TYPE_GRAPH, "SS_TYPE_GRAPH"},
                   {SS_TYPE_NMBAGGAGE, "SS_TYPE_NMBAGGAGE"}, {SS_TYPE_VIEW, "SS_TYPE_VIEW"},
                   {SS_TYPE_PAGE_BRK, "SS_TYPE_PAGE_BRK"}};
  // These types are accepted on type alone; whether the object covers this cell is not tested.
  for (const auto& a : kAccepted)
    if (a.type == type) {
      std::fprintf(r.out, "    backpointer %u has type = %s\n", bkp, a.name);
      return true;
    }
  if (type == SS_TYPE_STRING || type == SS_TYPE_FORM) {
    std::fprintf(r.out, "    !!!! backpointer %u has unknown type = %d\n", bkp, type);
    return true;
  }
  if (type == SS_TYPE_NAME) {
    Rng rng;
    Coord base = ctx->curWin ? ctx->curWin->openCell : Coord{0, 0, 0};
    if (nameIsValid(ctx, bkp) && getRngFromNameId(ctx, bkp, &rng, &base) && inRange(rng, cell)) return true;
    std::fprintf(r.out, "    !!!!backpointer %u is named range which does not include this cell\n", bkp);
    return false;
  }
  const CellObj* dep = CellPtr(ctx, bkp);
  // The type is tested first, so dep is read only when the object is a cell.
  if (type != SS_TYPE_CELL || !CellIsFormula(ctx, dep->kind)) {
    std::fprintf(r.out, "    !!!!backpointer cell %u is not a formula cell\n", bkp);
    return false;
  }
  // The grid must lead back to the same id. If cell 12 gives its place as one where the grid holds
  // cell 40, then 12 is no longer part of the sheet and the back pointer is refused.
  if (GetCell(ctx, dep->col(), dep->row, dep->sheet()) != bkp) {
    std::fprintf(r.out, "    !!!! backpointer error, cid %u not found in grid\n", bkp);
    return false;
  }
  return formulaReaches(ctx, dep, cell);
}

// What a back pointer names in the report: a cell's coordinate text, or for a name
// "range:", the name, ":" and its range text.
std::string backPointerText(Report& r, uint32_t id) {
  SSX* ctx = r.ctx;
  if (!IsValidObj(ctx, id)) return "";
  const int type = ctx->om.types[id] & SS_TYPE_MASK;
  if (type == SS_TYPE_CELL) {
    const CellObj* d = CellPtr(ctx, id);
    return r.cellText(Coord{d->row, int16_t(d->col()), int16_t(d->sheet())});
  }
  const NameObj* nm = type == SS_TYPE_NAME ? NamePtr(ctx, id) : nullptr;
  if (!nm) return "";
  Rng rng{};
  Coord base = ctx->curWin ? ctx->curWin->openCell : Coord{0, 0, 0};
  char text[96] = "";
  // An undefined name keeps an empty range text, so a name Tax gives "range:Tax:".
  if (!(nm->flags & NAME_F_UNDEFINED) && getRngFromNameP(ctx, nm, &rng, &base)) getfullrngstr(ctx, text, &rng);
  return std::string("range:") + nm->text + ":" + text;
}

// Back pointers five to a line, each line followed by what they name.
void printBackPointers(Report& r, const std::vector<uint32_t>& ids) {
  for (size_t i = 0; i < ids.size(); i += 5) {
    // The last group is padded with zero ids and empty texts. Seven back pointers make two groups,
    // the second with two ids and three zeros.
    uint32_t five[5] = {};
    std::string texts[5];
    for (size_t k = 0; k < 5 && i + k < ids.size(); ++k) {
      five[k] = ids[i + k];
      texts[k] = backPointerText(r, five[k]);
    }
    std::fprintf(r.out, "   backpointers %u, %u, %u, %u, %u\n", five[0], five[1], five[2], five[3], five[4]);
    std::fprintf(r.out, "          cells %s   %s   %s   %s   %s\n", texts[0].c_str(), texts[1].c_str(),
                 texts[2].c_str(), texts[3].c_str(), texts[4].c_str());
  }
}

void reportCell(Report& r, uint32_t id, const CellObj* c) {
  SSX* ctx = r.ctx;
  Coord at{c->row, int16_t(c->col()), int16_t(c->sheet())};
  std::fprintf(r.out, "\n-------------------------------------\n");
  std::fprintf(r.out, "cell %s id %u [c%d,r%d,p%d], state %s (%d)\n", r.cellText(at).c_str(), id, c->col(),
               int(c->row), c->sheet(), stateName(c->kind), int(c->kind));
  if (CellIsText(ctx, c->kind)) {
    const char* t = StrText(ctx, c->content);
    std::fprintf(r.out, " the text is id = %u %s \n", c->content, t ? t : "");
  }
  if (c->kind > SS_KIND_ERROR) {
    std::fprintf(r.out, "!!!!bad news - invalid cell state = %d\n", int(c->kind));
    r.fault();
  }
  if (SS_GET_CELL_STYLE_CP(ctx, c) == 0) {
    std::fprintf(r.out, "!!!! cell has style = 0\n");
    r.fault();
  }
  std::vector<uint32_t> bkps = backPointers(ctx, c);
  printBackPointers(r, bkps);
  if (c->kind == 100 || c->kind == 102 || c->kind == 105) {
    // The type is confirmed before GetDspForm and VerFormBkp use the id as a formula; a wrong id
    // costs one fault and the rest of the cell is still checked.
    if (!IsValidObj(ctx, c->content) || ObjType(ctx, c->content) != SS_TYPE_FORM) {
      std::fprintf(r.out, "!!!!bad news - formula missing\n");
      r.fault();
    } else {
      char text[FORM_TEXT_MAX + 1];
      GetDspForm(ctx, c->content, text, c->col(), c->row, c->sheet());
      std::fprintf(r.out, "     formula -> %s <- (fid %u)\n", text, c->content);
      VerFormBkp(r, id, c);
    }
  }
  // Runs for cells of every kind, since a number or a text can have dependents just as a formula
  // can.
  for (uint32_t b : bkps)
    if (!VerifyReference(r, b, c)) {
      std::fprintf(r.out,
                   "     !!!!backpointer error, backpointer %u is cell which does not reference this cell\n", b);
      r.fault();
    }
}

void reportView(Report& r, uint32_t id) {
  SSX* ctx = r.ctx;
  auto* v = static_cast<ViewObj*>(ObjPtr(ctx, id));
  const char* name = StrText(ctx, v->name);
  std::fprintf(r.out, "****  view '%s' is id = %u,  type = %d\n", name ? name : "", id, ObjType(ctx, id));
  const size_t size = getObjSize(ctx, id);
  std::fprintf(r.out, "  default col width = %d, size = %zu\n", int(v->defColWidth), size);
  // The fixed record, as 32-bit words ten to a line (the spans follow below).
  const auto* bytes = static_cast<const unsigned char*>(ObjPtr(ctx, id));
  // Counts the words of the fixed record alone, while the size printed above is that of the whole
  // object.
  const size_t words = sizeof(ViewObj) / 4;
  for (size_t i = 0; i < words; ++i) {
    int32_t w;
    std::memcpy(&w, bytes + 4 * i, 4);
    std::fprintf(r.out, " %d%s", w, (i % 10 == 9 || i + 1 == words) ? "\n" : "");
  }
  int n = 0;
  char col[8];
  for (int c = 0; c < SS_NUM_COLS; ++c) {
    // A width of 255 marks a column with no width of its own. n counts printed widths, not
    // columns, so a line breaks after eight entries however far apart the columns are.
    if (v->colWidths[c] == 255) continue;
    if (n % 8 == 0) std::fprintf(r.out, "widths:");
    getcolstr(ctx, col, c);
    std::fprintf(r.out, " %s %d", col, int(v->colWidths[c]));
    if (++n % 8 == 0) std::fprintf(r.out, "\n");
  }
  if (n % 8) std::fprintf(r.out, "\n");
  std::fprintf(r.out, "  title cols = %d, title rows = %d\n", int(v->nTitleCols), int(v->nTitleRows));
  int nb = zSizeArray(ctx, v->pageBreaks);
  for (int i = 0; i < nb; ++i)
    std::fprintf(r.out, "%s%u%s", i % 10 ? " " : "  breaks:", zReadArray(ctx, v->pageBreaks, nullptr, i, nullptr),
                 (i % 10 == 9 || i == nb - 1) ? "\n" : "");
  for (int which = 0; which < 2; ++which) {
    int count;
    int32_t* list;
    vpairs_info(ctx, v, which, &count, &list);
    // List 0 holds row spans and list 1 column spans. The limit is one past the last index, so a
    // value of SS_LAST_ROW + 1 is still accepted for rows.
    const int last = which == 0 ? SS_LAST_ROW + 1 : SS_LAST_COL + 1;
    for (int i = 0; i < count; ++i) {
      int a = list[2 * i], b = list[2 * i + 1];
      // A pair of two -1 values is an unused entry; a single -1 beside a real index falls through
      // and is a fault.
      if (a == -1 && b == -1) continue;
      if (a < 0 || b < 0 || a > last || b > last) {
        std::fprintf(r.out, which == 0 ? "!!!! invalid row visible range \n" : "!!!! invalid col visible range \n");
        r.fault();
      }
    }
  }
  std::fprintf(r.out, "**** end view ****\n");
}

void reportWindowCell(Report& r, const Coord& c, const char* label) {
  // One past the last row is accepted, and likewise one past the last column below. A bad position
  // is counted, but its line is still printed.
  if (c.row > SS_LAST_ROW + 1) {
    std::fprintf(r.out, "!!!! invalid %s row number = %d\n", label, int(c.row));
    r.fault();
  }
  if (c.col > SS_LAST_COL + 1) {
    std::fprintf(r.out, "!!!! invalid %s col number = %d\n", label, int(c.col));
    r.fault();
  }
  std::fprintf(r.out, "  ssP->%s = %s (col,row)(%d,%d)\n", std::strcmp(label, "top left") == 0 ? "top_left" : "open_cell",
               r.cellText(c).c_str(), int(c.col), int(c.row));
}

// A name: its line, its dependents (each must be a formula naming it) and, for a
// defined local name, the back pointers of its range.
void reportName(Report& r, uint32_t id) {
  SSX* ctx = r.ctx;
  const NameObj* nm = NamePtr(ctx, id);
  if (!nm) {
    std::fprintf(r.out, "!!!! incorrect object type = %d\n", ObjType(ctx, id));
    r.fault();
    return;
  }
  Rng rng{};
  Coord base = ctx->curWin ? ctx->curWin->openCell : Coord{0, 0, 0};
  getRngFromNameP(ctx, nm, &rng, &base);
  char text[96] = "";
  if (!(nm->flags & NAME_F_UNDEFINED)) getfullrngstr(ctx, text, &rng);
  std::fprintf(r.out, "\n\n    Id   Name                             Range  (doc_id, there_id, date)\n");
  std::fprintf(r.out, "    %u  %-32s %s ( %u, %u, %u)\n", id, nm->text, text, nm->linkDoc, nm->linkSource,
               nm->linkTime);
  std::vector<uint32_t> deps = nameDependents(ctx, nm);
  printBackPointers(r, deps);
  if (!(nm->flags & NAME_F_UNDEFINED)) {
    if (nm->linkDoc) {
      std::fprintf(r.out, "       Interspreadsheet reference to range %s\n", text);
    } else if (!(nm->flags & NAME_F_RELATIVE) && !deps.empty() && !ssVfyNameGridCellPtrs(ctx, nm, &rng)) {
      std::fprintf(r.out, "    !!!!range missing from the grid - range:%s\n", text);
      r.fault();
    }
  }
  for (uint32_t dep : deps) {
    // good needs a token with this very id; a formula that covers the same cells without using the
    // name does not pass. A dependent that does not exist prints two lines but counts once.
    bool good = false;
    if (!IsValidObj(ctx, dep)) {
      std::fprintf(r.out, "    !!!! name check error, cid %u does not exist\n", dep);
    } else if ((ctx->om.types[dep] & SS_TYPE_MASK) != SS_TYPE_CELL || !CellIsFormula(ctx, CellPtr(ctx, dep)->kind)) {
      std::fprintf(r.out, "    !!!!backpointer cell %u is not a formula cell\n", dep);
    } else {
      walkEval(ctx, CellPtr(ctx, dep)->content, [&](int16_t kind, const unsigned char* t) {
        if (kind == kTokName && TokLong(t, 8) == id) good = true;
      });
    }
    if (!good) {
      std::fprintf(r.out,
                   "     !!!!backpointer error, backpointer %u is cell which does not reference this named range\n",
                   dep);
      r.fault();
    }
  }
}

// Calls fn(id) for every cell of sheets 0..258, sheets, rows and columns in order.
template <typename Fn>
void eachCell(SSX* ctx, Fn fn) {
  for (int s = 0; s <= SS_SPARE_SHEET; ++s) {
    uint32_t plate = ctx->doc->sheets[s];
    if (!plate) continue;
    int rows = zSizeArray(ctx, plate);
    for (int row = 0; row < rows; ++row) {
      zArrayHdr* rh = ssGetRowP(ctx, s, row);
      if (!rh) continue;
      for (int col = 0; col < rh->count; ++col) {
        if (uint32_t id = GetCell(ctx, col, row, s)) fn(id);
        // fn may look up or change objects, so the row is fetched again before the loop condition
        // reads its count.
        rh = ssGetRowP(ctx, s, row);
      }
    }
  }
}

// A formula's ranges, names and cells against the blocks, the grid and the back
// pointers; the number of failed checks.
int ssVfyFormRanges(SSX* ctx, uint32_t cellId) {
  int failed = 0;
  const CellObj* cell = CellPtr(ctx, cellId);
  const Coord at{cell->row, int16_t(cell->col()), int16_t(cell->sheet())};
  // Each failed check counts separately, so a single name token can add two: one for its back
  // pointer and one for its range.
  auto check = [&](bool good) {
    if (good) return;
    SSFault(ctx, __FILE__, __LINE__);
    ++failed;
  };
  walkEval(ctx, cell->content, [&](int16_t kind, const unsigned char* t) {
    if (kind == kTokRange) {
      Rng rng;
      RngFromRef(ctx, &rng, t, &at);
      // A range that does not lie inside the sheet is passed over here, whereas VerRngBkps counts
      // it as a fault.
      if (rangeInside(rng)) check(ssRngHasBackPtr(ctx, &rng, cellId) && ssVfyRangeGridCellPtrs(ctx, &rng));
    } else if (kind == kTokName) {
      const NameObj* nm = NamePtr(ctx, TokLong(t, 8));
      if (!nm || nm->exprForm) return;
      // Comes before the test for an undefined name, so even a name without a range must list this
      // cell as a dependent.
      check(ssNameHasBackPtr(ctx, nm, cellId));
      Rng rng;
      if (nm->flags & NAME_F_UNDEFINED || !getRngFromNameP(ctx, nm, &rng, &at)) return;
      // A relative name's range depends on the formula's place, so the range worked out from this
      // cell needs its own back pointer. A fixed name has one range for all its users, kept in the
      // name's block, and that one is checked against the grid.
      if (nm->flags & NAME_F_RELATIVE) {
        if (rangeInside(rng)) check(ssRngHasBackPtr(ctx, &rng, cellId) && ssVfyRangeGridCellPtrs(ctx, &rng));
      } else {
        const NameBlock* nb = ssGetNameHashBlock(ctx, nm->text);
        check(nb && ssVfyGridCellPtrs(ctx, &nb->blk.rng, &nb->blk));
      }
    } else if (kind == kTokCell) {
      RefPart p = resolve(t + 4, cell);
      if (word(t + 4, 6) == 2 || p.col < 0 || p.col > SS_LAST_COL || p.row < 0 || p.row > SS_LAST_ROW ||
          p.sheet < 0 || p.sheet >= SS_SHEET_TABLE)
        return;
      uint32_t ref = GetCell(ctx, p.col, p.row, p.sheet);
      // Stricter than VerFormBkp: an empty target gives ref 0 and fails. A formula that refers to
      // its own cell passes without a back pointer.
      check(ref && (ref == cellId || holds(backPointers(ctx, CellPtr(ctx, ref)), cellId)));
    }
  });
  return failed;
}

}  // namespace

int ssVfyRangeHash(SSX* ctx) {
  // Done once before the walk, because the range checks that follow look ranges up in the grid.
  ssSortGridMap(ctx);
  int failed = 0;
  eachCell(ctx, [&](uint32_t id) {
    // Kinds below SS_KIND_NUMBER are taken as formula cells. If content is not a formula object,
    // walkEval returns at once and the cell adds no failures.
    if (CellPtr(ctx, id)->kind < SS_KIND_NUMBER) failed += ssVfyFormRanges(ctx, id);
  });
  return failed;
}

int VerifySS(SSX* ctx, FILE* out) {
  Report r{ctx, out};
  SSDoc* d = ctx->doc;
  std::fprintf(out, "SS structure entries of interest are:\n");
  std::fprintf(out, "  calcMode = %d\n", int(d->calcMode));
  std::fprintf(out, "  calcMethod = %d\n", int(d->calcStyle));
  std::fprintf(out, "  rowBound = %d\n", int(d->maxRow));
  std::fprintf(out, "  colBound = %d\n", int(d->maxCol));
  std::fprintf(out, "  FontControl = %d\n", 0);
  if (ctx->curWin) {
    reportWindowCell(r, ctx->curWin->topLeft, "top left");
    reportWindowCell(r, ctx->curWin->openCell, "open cell");
  }
  int nv = zSizeArray(ctx, d->views);
  std::fprintf(out, "Checking views, number views = %d\n", nv);
  for (int i = 0; i < nv; ++i) {
    uint32_t id = zReadArray(ctx, d->views, nullptr, i, nullptr);
    // reportView casts the object without a test of its own, so an entry of another type is
    // counted and skipped here.
    if (ObjType(ctx, id) != SS_TYPE_VIEW) {
      std::fprintf(out, "!!!! incorrect object type = %d\n", ObjType(ctx, id));
      r.fault();
      continue;
    }
    reportView(r, id);
  }
  eachCell(ctx, [&](uint32_t id) { reportCell(r, id, CellPtr(ctx, id)); });
  int nn = zSizeArray(ctx, d->names);
  std::fprintf(out, "\nNames List Follows - there are %d entries in the name list\n", nn);
  for (int i = 0; i < nn; ++i) reportName(r, zReadArray(ctx, d->names, nullptr, i, nullptr));
  std::fprintf(out, r.faults ? "Failed SS verification\n" : "Successful SS verification\n");
  return r.faults;
}

// The result is the reverse of VerifySS: 1 when no fault was counted, 0 when there were faults or
// the file could not be opened. The report goes to the current directory and replaces the one
// before.
int Verify(SSX* ctx, int) {
  // A link planted under the report's name is not followed to another file.
  const int fd = open("zzss.verify", O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  FILE* f = fd >= 0 ? fdopen(fd, "w") : nullptr;
  if (!f) {
    // After a successful fdopen the stream owns the descriptor and fclose closes both; it is
    // closed by hand only when fdopen failed.
    if (fd >= 0) close(fd);
    return 0;
  }
  int faults = VerifySS(ctx, f);
  std::fclose(f);
  return faults == 0 ? 1 : 0;
}
