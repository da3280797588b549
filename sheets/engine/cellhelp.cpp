// State texts of error cells, in the user's language, and the joining of explanation
// pieces into one text.
#include "cellhelp.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "evaluate.h"
#include "funcs.h"
#include "objtable.h"
#include "ofruntime.h"
#include "refstr.h"
#include "sshost.h"
#include "sheetstore.h"
#include "xlt.h"

// Builds the sentence that explains why a cell shows an error and hands it to a KEL function for
// display. HelpCellInfo asks ssHelpCellText for the text, which takes the pieces listed for the
// explanation kind, translates the fixed ones and fills the others through getFieldStr. Those
// fields come from ctx->calcErr, and the macro failure sentence from ctx->macroErrDetail, so both
// must still describe the cell in question when the text is built. The finished text is a
// task-heap block that its receiver frees.
const char* getErrorStr(SSX*, int kind) {
  // The order follows the cell kinds from 103 up: kind 105 takes index 2, NaStr, and kind 117 the
  // last entry, DbErr3Str. A new error kind needs its text at the matching place and a wider range
  // check below. The table holds the addresses of the string variables, so their current values
  // are read at each call.
  const char* const* texts[] = {&ObsolStr, &ErrorStr,  &NaStr,       &PendStr,   &CircStr,
                                &DivZeroStr, &UdefNameStr, &NumErrStr, &TypeErrStr, &RefErrStr,
                                &XArgsStr,   &FailStr,     &DbErr1Str, &DbErr2Str,  &DbErr3Str};
  // Kinds outside the table, such as a cell that is in no error state, give an empty text rather
  // than null, so callers can assign the result to a std::string directly.
  if (kind < 103 || kind > 117) return "";
  const char* t = *texts[kind - 103];
  return t ? t : "";
}

// Joins up to eight pieces in two passes, one to measure and one to copy. Null pieces are skipped
// in both, so with nothing but nulls the result is an empty string, not null. Null comes back only
// when the allocation fails. The caller owns the block and releases it with TaskFree on the same
// heap.
char* getMessageStr(SSX* ctx, const char* t1, const char* t2, const char* t3, const char* t4,
                    const char* t5, const char* t6, const char* t7, const char* t8) {
  const char* parts[] = {t1, t2, t3, t4, t5, t6, t7, t8};
  // Starts at 1 to leave room for the terminating zero.
  size_t n = 1;
  for (const char* p : parts)
    if (p) n += std::strlen(p);
  auto* out = static_cast<char*>(TaskAlloc(ctx->om.heap, n));
  if (!out) return nullptr;
  size_t at = 0;
  for (const char* p : parts)
    if (p) {
      size_t len = std::strlen(p);
      std::memcpy(out + at, p, len);
      at += len;
    }
  out[at] = 0;
  return out;
}

// Writes one variable part of an explanation: 1 the status of the explained cell, 2 the function's
// name, 3 the address of the referenced cell, 4 that cell's status. Whatever cannot be determined
// becomes an empty text, so the sentence is still built around the gap.
void getFieldStr(SSX* ctx, int field, char* out, size_t size) {
  if (!size) return;
  out[0] = 0;
  const auto& e = ctx->calcErr;
  const Coord ref{e.row, e.col, e.sheet};
  std::string text;
  switch (field) {
    case 1:
      if (const CellObj* c = CellPtr(ctx, e.helpCell)) text = getErrorStr(ctx, c->kind);
      break;
    case 2:
      // The macro and recalculation entries get fixed names before the table is consulted; other
      // function numbers are checked against the table's bounds and for a missing name.
      if (e.func == BLT_MACRO) text = "MACRO";
      else if (e.func == BLT_RCALC) text = "RCALC";
      else if (e.func >= 0 && e.func < SS_BUILTINS && Zbuiltins[e.func].name) text = Zbuiltins[e.func].name;
      break;
    case 3:
      // The recorded coordinates are checked before they are formatted, and an unusable reference
      // leaves the field empty.
      if (ref.sheet >= 0 && ref.sheet <= SS_LAST_SHEET && ref.row >= 0 && ref.col >= 0) {
        char buf[64];
        getstrcord(ctx, buf, &ref);
        text = buf;
      }
      break;
    case 4:
      if (ref.sheet >= 0 && ref.sheet <= SS_LAST_SHEET) {
        const CellObj* c = CellPtr(ctx, GetCell(ctx, ref.col, ref.row, ref.sheet));
        // A reference to a position without a cell object is reported with the text for empty,
        // whereas a cell without an error kind gives no text at all.
        text = c ? getErrorStr(ctx, c->kind) : (EmptyStr ? EmptyStr : "");
      }
      break;
    default: break;
  }
  // Cuts the text to the caller's buffer and always terminates it; size 0 has already returned
  // above.
  std::snprintf(out, size, "%s", text.c_str());
}

namespace {

// One part of a sentence, either fixed text or a field. A field piece has a null text, so it must
// go to getFieldStr and never to translate.
struct Piece {
  const char* context;   // null: translated with XLT
  const char* text;
  int field;             // 0: the text; 1..4: a field of getFieldStr
};

std::string translate(const Piece& p) {
  const char* t = p.context ? XLT2(p.context, p.text) : XLT(p.text);
  // Without a translation the English text itself is used.
  return t ? t : p.text;
}

// The fallback sentence for kinds that have no case of their own in piecesOf, such as 16.
const Piece kStatusBecause[] = {{"sshelp-24", "This cell contains status ", 0}, {nullptr, nullptr, 1},
                                {"sshelp-25", " because \ninvalid arguments are passed to the function. ", 0}};

// The pieces of each explanation kind; an empty list is the general sentence.
std::vector<Piece> piecesOf(int kind) {
  auto text = [](const char* t) { return std::vector<Piece>{{nullptr, t, 0}}; };
  // Many sentences share one frame: status text, joining words, function name, closing words. Only
  // the contexts and the last two texts differ. Kind 17, for example, becomes "This cell contains
  // status", field 1, "because the built in function", field 2, "is being passed too many
  // arguments."
  auto statusFunc = [](const char* c1, const char* c2, const char* t2, const char* c3, const char* t3) {
    return std::vector<Piece>{{c1, "This cell contains status ", 0}, {nullptr, nullptr, 1}, {c2, t2, 0},
                              {nullptr, nullptr, 2}, {c3, t3, 0}};
  };
  switch (kind) {
    case 1:
      return text("This cell has an ERROR status because\nan invalid arithmetic, calculation occurred,\nsuch as an "
                  "intermediate or final result out of range\n(> 1E306 or < -1E306), or divide-by-zero.");
    case 2:
      return {{"sshelp-4", "This cell has a CIRCULAR status because\nit references the cell ", 0},
              {nullptr, nullptr, 3},
              {"sshelp-5",
               " which either directly or indirectly references this cell.\nIf this is intentional, use Row or "
               "Column calculation to convert \nthe circularity to a 'forward reference.'",
               0}};
    case 3:
      return {{"sshelp-0",
               "This cell has an ERROR status because\nit references a cell not in the range A1..ZZ16000\n. This is "
               "probably the result of an earlier Copy command.",
               0}};
    case 4:
      // Fields 1, 3 and 4 alternate with the fixed texts. If the explained cell has kind 104 and
      // the referenced one kind 105, the sentence shows ErrorStr, then the address, then NaStr.
      return {{"sshelp-1", "This cell contains status ", 0}, {nullptr, nullptr, 1},
              {"sshelp-2", " because it references cell\n", 0},  {nullptr, nullptr, 3},
              {"sshelp-3", " which has status ", 0},             {nullptr, nullptr, 4}};
    case 5:
      return text("This cell has an ERROR status because it references a range \nthat is not entirely contained in "
                  "the range A1..ZZ16000. \nThis is probably the result of an earlier Copy command.");
    case 6: return text("This cell has an ERROR status because it references a range \nwhere an 'expression' is required");
    case 7:
      return {{"sshelp-9", "This cell contains status ", 0},   {nullptr, nullptr, 1},
              {"sshelp-10", " because\nthe built in function ", 0}, {nullptr, nullptr, 2},
              {"sscalc-11", " references the cell\n", 0},       {nullptr, nullptr, 3},
              {"sscalc-12", " which has status ", 0},           {nullptr, nullptr, 4}};
    case 8:
      return statusFunc("sshelp-16", "sshelp-17", " because the built in function ", "sshelp-18",
                        " is being passed an 'expression' where a range is required");
    case 9:
      return statusFunc("sshelp-19", "sshelp-20", " because the built in function\n", "sshelp-20",
                        " is not being passed enough arguments.");
    case 10:
      return statusFunc("sshelp-27", "sshelp-28", " because the built in function\n", "sshelp-29",
                        " is being passed a range where an 'expression' is required.");
    case 11:
      return {{"sshelp-13", " This cell contains status ", 0}, {nullptr, nullptr, 1},
              {"sshelp-14", " because the built in function ", 0}, {nullptr, nullptr, 2},
              {"sshelp-15", " is expecting a range larger than what is being passed.", 0}};
    case 12:
      return statusFunc("sshelp-6", "sshelp-7", " because\nthe built in function ", "sshelp-8",
                        " is being passed an expression whose value is illegal for this function or\nwhich is out "
                        "of bounds.");
    case 13:
      return statusFunc("sshelp-24", "sshelp-25", " because the built in function ", "sscalc-26", " was executed.");
    case 14:
      return text("This cell has an ERROR status because it references a named range \nthat does not exist.");
    case 15: return text("This cell has an ERROR status because\nit has a range reference that exceeds 2000 cells.");
    case 17:
      return statusFunc("sshelp-21", "sshelp-22", " because the built in function\n", "sshelp-23",
                        " is being passed too many arguments.");
    case 18:
      return text("This cell has an OBSOLETE status because it references a cell \nthat has changed or it references "
                  "another OBSOLETE cell.\nTo remove this status, use Edit->Recalculate or \nput the spreadsheet into "
                  "automatic calculation mode \nusing the Style Calculation menu.");
    case 19: return text("This cell has ERROR status because\n the database range being referenced should contains atleast two rows");
    case 20: return text("This cell has ERROR status because\n the criterior range being referenced should contain atleast two rows");
    case 21: return text("This cell has ERROR status because\n the number of rows in thedatabase has exceeded the maxinum allowed rows");
    case 22: return text("This cell has ERROR status because\n the number of fields in the criterion range has exceeded the maximum allowed 256 fields");
    case 23: return text("This cell has ERROR status because\n the database range being referenced contains blank cells in the first row");
    case 24: return text("This cell has ERROR status because\n the criterion range being referenced contains blank cells in the first row");
    case 25: return text("This cell has ERROR status because\n the database range being referenced contains non-text cells in the first row");
    case 26: return text("This cell has ERROR status because\n the criterion range being referenced contains non-text cells in the first row");
    case 27: return text("This cell has ERROR status because\n the criterion names don't match the database field names");
    case 28: return text("This cell has ERROR status because\n the criterion range contains invalid operators for blank/non-blank field comparision.\n Allowed operators are <> and = ");
    case 29: return text("This cell has ERROR status because\n the criterion range being referenced contains text with non-matching quotes");
    case 30: return text("This cell has ERROR status because\n the criterion range being referenced contains values which are neither text nor numbers");
    case 31: return text("This cell has ERROR status because\n the criterion range being referenced contains invalid operators for text comparision\n Allowed operators are >, <, >=, <=, <>, and = ");
    case 32: return text("This cell has ERROR status because\n the criterion range being referenced contains computed criteria with formulas containing relative\n references to cells outside the database range.\n");
    case 33: return text("This cell has ERROR status because\n the criterion range being referenced contains computed criteria with formulas \nnot referencing any field in the database range");
    case 34: return text("This cell has ERROR status because\n the criterion range being referenced contains computed criteria with formulas \n evaluating to error\n");
    case 35: return text("This cell has ERROR status because\n the ranges being referenced are 3d ranges");
    case 37: return text("This cell has an ERROR status because its has text operand(s) for a math operator");
    default: return {std::begin(kStatusBecause), std::end(kStatusBecause)};
  }
}

// An element of the macro-call error detail, empty when missing.
std::string detailText(SSX* ctx, int i) {
  KelData d = ctx->macroErrDetail;
  // A value that is not an array, an array that is too short and an element without a string all
  // end as an empty text, so the sentence can be built from partial details.
  const char* t = KvIsArray(d) && i < KvArraySize(d) ? KvStrPtrFromArray(d, i) : nullptr;
  return t ? t : "";
}

}  // namespace

// Kinds 36 and 38 are built here because they need data that getFieldStr does not supply; the
// others come from piecesOf. The caller owns the returned text, which is null when memory runs
// out.
char* ssHelpCellText(SSX* ctx, int kind) {
  std::string out;
  char field[1100];
  if (kind == 36) {
    out = XLT("This cell has ERROR status because\n when it called function ");
    // The elements are not used in index order: details 1 "f", 2 "x" and 3 "y" read as function
    // "f", error "y", with "x". When element 2 is empty, the closing "with" part is dropped.
    const std::string e1 = detailText(ctx, 1), e2 = detailText(ctx, 2), e3 = detailText(ctx, 3);
    if (!e2.empty())
      out += "\"" + e1 + "\"" + XLT(" the\n") + "\"" + e3 + "\"" + XLT(" error occured\nwith ") + "\"" + e2 + "\".";
    else
      out += "\"" + e1 + "\"" + XLT(" the\n") + "\"" + e3 + "\"" + XLT(" error occured.");
  } else if (kind == 38) {
    out = XLT("This cell has ERROR status because the \n");
    // The translated text serves as the format, so a translation has to keep the single %d; the
    // cast makes the argument match it.
    std::snprintf(field, sizeof field, XLT(" the calculation recursion limit of %d has reached\n"), int(SSCalcDepth));
    out += field;
  } else {
    for (const Piece& p : piecesOf(kind)) {
      if (p.field) {
        getFieldStr(ctx, p.field, field, sizeof field);
        out += field;
      } else {
        out += translate(p);
      }
    }
  }
  // Copies the result to the task heap, since the local string ends with this function.
  return getMessageStr(ctx, out.c_str());
}

int HelpCellInfo(SSX* ctx, int kind) {
  char* text = ssHelpCellText(ctx, kind);
  // No text means that nothing is posted, and the caller sees this code instead of a call status.
  if (!text) return KEL_NO_SUCH_FUNCTION;
  KelData arg = KvMakeStrData(-1, text);
  int status = KelCallByName("ss_post_error_help_", nullptr, 1, arg);
  // The argument is released before the text it was made from, so the text outlives every use of
  // the argument. The status was saved beforehand and is that of the KEL call.
  KvFreeData(arg);
  TaskFree(ctx->om.heap, text);
  return status;
}
