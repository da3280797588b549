// Defined names: before the first NAME record is handled all NAME records are read
// ahead, so that every name token finds its name whatever its record's place, and a
// name that the spreadsheet cannot take as a range name gets a new one. Each NAME
// record's definition is kept by record number for the name tokens of formulas,
// which translate it in place; a name of a cell or a range also becomes a
// named-range line of the dump under the name the dump knows it by.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kvbytes.h"
#include "lotstack.h"
#include "xlsdump.h"
#include "xlsref.h"
#include "xlsstate.h"
#include "xlt.h"

namespace {


const char* const kBuiltinNames[] = {"Consolidate_Area", "Auto_Open",     "Auto_Close",      "Extract",
                                     "Database",         "Criteria",      "Print_Area",      "Print_Titles",
                                     "Recorder",         "Database",      "Auto_Activate",   "Auto_Deactivate",
                                     "Sheet_Title",      "Unknown"};

// Characters that make a name no range name, and those a new name has "_" for: the
// operators of Excel's formulas, blank and backslash (and, for the new name, the
// characters of references and texts as well).
constexpr const char* kBadRange = " \"*^+-/,)>#<=(.$\\";
constexpr const char* kRenamed = " \"*^+-/,)>#<=(.$~!:;?&\\";

bool nameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }

// The characters of a name: BIFF8 puts an options byte before them whose bit 0
// means two bytes a character. A name cut off by the end of its record keeps the
// characters that are there.
std::string nameText(KvByteReader* r, int chars, bool biff8, XlsFilterState* st) {
  bool wide = false;
  if (biff8 && !r->atEnd()) wide = r->u8() & 1;
  std::string text;
  for (int i = 0; i < chars && r->remaining() >= (wide ? 2u : 1u); ++i)
    XlsAppendUnicode(&text, wide ? r->le16() : r->u8(), st);
  return text;
}

// A NAME record's entry: its text as the rules give it, its sheet and its tokens.
// *quiet is set for a one-character name of an unknown built-in code, which is
// renamed without a report.
XlsDefinedName entryOf(const unsigned char* body, int length, bool biff8, bool* quiet, XlsFilterState* st) {
  XlsDefinedName e;
  *quiet = false;
  // A body too short for the fixed part is an entry without a name, which keeps the
  // numbers of the names after it.
  if (length < 14) return e;
  KvByteReader r(body, size_t(length));
  const int flags = r.le16At(0), chars = r.u8At(3), tokenBytes = r.le16At(4);
  e.hidden = flags & 1;
  e.sheet = r.le16At(biff8 ? 8 : 6);
  r.seek(14);
  e.name = nameText(&r, chars, biff8, st);
  const unsigned code = e.name.empty() ? 0x20 : static_cast<unsigned char>(e.name[0]);
  if (e.name.size() == 1 && ((flags & 0x20) || code < 0x20) && code < (biff8 ? 14u : 13u)) {
    e.name = XLT(kBuiltinNames[code]);
    e.builtin = true;
  } else if (code < 0x20 && biff8 && e.name.size() > 1) {
    e.name.erase(0, 1);  // the code character before a name of its own
  } else if (code < 0x20 && e.name.size() == 1) {
    *quiet = biff8;
  }
  if (e.sheet >= 1 && e.sheet <= 255) {
    e.name += '_';
    e.name += std::to_string(e.sheet);
  }
  // A definition cut off by the end of the record keeps what is there.
  const size_t kept = std::min<size_t>(size_t(tokenBytes), r.remaining());
  const unsigned char* tokens = r.bytes(kept);
  e.tokens.assign(tokens, tokens + kept);
  return e;
}

// Gives the entry its dump name, reports a new one, and appends it to the table.
void collect(XlsDefinedName e, bool quiet, bool biff8, XlsFilterState* st) {
  if (!e.name.empty() && BadRange(e.name.c_str())) {
    std::string renamed;
    IsValidRngName(e.name.c_str(), &renamed);
    // Two names that become the same new name would be one range of the dump.
    if (const auto it = st->dumpNames.find(renamed); it != st->dumpNames.end()) {
      int k = std::max(it->second, 2);
      while (st->dumpNames.count(renamed + "_" + std::to_string(k))) ++k;
      it->second = k + 1;
      renamed += '_';
      renamed += std::to_string(k);
    }
    if (renamed != e.name) {
      Add_Rename(e.name.c_str(), renamed.c_str(), st);
      e.display = renamed;
      if (!quiet || !biff8) {
        char text[1100];
        std::snprintf(text, sizeof text,
                      XLT(biff8 ? "%s renamed to %s because it was an invalid range name"
                                : "%s renamed to %s because it was an invalid range name."),
                      e.name.substr(0, 500).c_str(), renamed.substr(0, 500).c_str());
        ErrorMessage(text, nullptr, -1, -1, -1);
      }
    }
  }
  st->dumpNames.emplace(e.dumpName(), 2);
  st->definedNames.push_back(std::move(e));
}

void collectNames(const unsigned char* body, int length, bool biff8, XlsFilterState* st) {
  bool quiet = false;
  collect(entryOf(body, length, biff8, &quiet, st), quiet, biff8, st);
  if (!st->stream) return;
  const long start = TellOle(st->stream);
  std::vector<unsigned char> next;
  for (;;) {
    const long at = TellOle(st->stream);
    uint16_t size = 0;
    const int type = ReadRecHeader_5(st->stream, &size, nullptr, st);
    if (type == -1) {
      FATAL_ERROR(0, "Error reading file.");
      break;
    }
    // (A CONTINUE of a long definition belongs to the run.)
    if ((type & 0xFFFF) == 0x003C) {
      SeekOle(st->stream, long(size), 1);
      continue;
    }
    if ((type & 0xFFFF) != 0x0018 && (type & 0xFFFF) != 0x0218) break;
    SeekOle(st->stream, at, 0);
    if (XlsNextRecord(st, &next) == -1) {
      FATAL_ERROR(0, "Error reading file.");
      break;
    }
    collect(entryOf(next.data(), int(next.size()), biff8, &quiet, st), quiet, biff8, st);
  }
  SeekOle(st->stream, start, 0);
}

// A definition made of one reference with relative parts: Excel keeps such a part
// as an offset from the cell that uses the name (wrapping at the sheet's edge).
struct RelativeReference {
  int firstSheet = 0, lastSheet = 0;
  int row[2] = {0, 0}, column[2] = {0, 0};
  bool rowAbs[2] = {true, true}, colAbs[2] = {true, true};
  bool cell = true;
};

bool relativeReference(const std::vector<unsigned char>& tokens, const XlsFilterState* st, RelativeReference* out) {
  if (tokens.empty()) return false;
  int code = tokens[0];
  code = code & 0x40 ? (code | 0x20) & 0x3F : code & 0x3F;
  const bool biff8 = st->biff8;
  const bool three = code == 0x3A || code == 0x3B;
  const bool cell = code == 0x24 || code == 0x2C || code == 0x3A;
  if (!cell && code != 0x25 && code != 0x2D && code != 0x3B) return false;
  const size_t head = three ? (biff8 ? 2 : 14) : 0;
  const size_t size = 1 + head + (biff8 ? (cell ? 4 : 8) : (cell ? 3 : 6));
  if (tokens.size() != size) return false;
  // The sizes are exact: the offsets below are inside the tokens.
  const KvByteReader t(tokens.data(), tokens.size());
  RelativeReference r;
  r.cell = cell;
  r.firstSheet = r.lastSheet = st->sheet < 0 ? 0 : st->sheet;
  if (three && biff8) {
    const size_t index = t.le16At(1);
    if (index >= st->externSheets8.size()) return false;
    const XlsExternSheet& e = st->externSheets8[index];
    if (e.book >= st->supBooks.size() || !st->supBooks[e.book].name.empty() || st->supBooks[e.book].addIn) return false;
    r.firstSheet = e.first;
    r.lastSheet = e.last;
  } else if (three) {
    if (int16_t(t.le16At(1)) >= 0) return false;
    r.firstSheet = t.le16At(11);
    r.lastSheet = t.le16At(13);
  }
  const size_t p = 1 + head;
  for (int k = 0; k < (cell ? 1 : 2); ++k) {
    int rowField, colField;
    if (biff8) {
      rowField = t.le16At(p + 2 * size_t(k));
      colField = t.le16At(p + (cell ? 2 : 4) + 2 * size_t(k));
      r.rowAbs[k] = !(colField & 0x8000);
      r.colAbs[k] = !(colField & 0x4000);
      r.row[k] = r.rowAbs[k] ? rowField : int16_t(rowField);
      r.column[k] = r.colAbs[k] ? colField & 0xFF : int8_t(colField & 0xFF);
    } else {
      rowField = t.le16At(p + 2 * size_t(k));
      colField = t.u8At(p + (cell ? 2 : 4) + size_t(k));
      r.rowAbs[k] = !(rowField & 0x8000);
      r.colAbs[k] = !(rowField & 0x4000);
      const int row = rowField & 0x3FFF;
      r.row[k] = r.rowAbs[k] ? row : (row & 0x2000 ? row - 0x4000 : row);
      r.column[k] = r.colAbs[k] ? colField : int8_t(colField);
    }
  }
  if (cell) {
    r.row[1] = r.row[0], r.column[1] = r.column[0], r.rowAbs[1] = r.rowAbs[0], r.colAbs[1] = r.colAbs[0];
  }
  if (r.rowAbs[0] && r.rowAbs[1] && r.colAbs[0] && r.colAbs[1]) return false;
  *out = r;
  return true;
}

// The name's relative named-range line: offsets for its relative parts.
void XlsDoRelName(const char* name, const RelativeReference& r, XlsFilterState* st) {
  XlsRelRange& f = st->relRange;
  f.topRow = int16_t(r.row[0]), f.bottomRow = int16_t(r.row[1]);
  f.topCol = int16_t(r.column[0]), f.bottomCol = int16_t(r.column[1]);
  f.topSheet = int16_t(r.firstSheet), f.bottomSheet = int16_t(r.lastSheet);
  f.topColAbs = r.colAbs[0], f.topRowAbs = r.rowAbs[0], f.bottomColAbs = r.colAbs[1], f.bottomRowAbs = r.rowAbs[1];
  f.topSheetAbs = f.bottomSheetAbs = 1;
  const int16_t fields[12] = {f.topRow,    f.bottomRow,      f.bottomCol,      f.topCol,
                              f.topSheet,  f.topColAbs,      f.topRowAbs,      f.topSheetAbs,
                              f.bottomSheet, f.bottomColAbs, f.bottomRowAbs,   f.bottomSheetAbs};
  if (st->out) RelRangeRec(st->out, name, fields);
}

int name(const unsigned char* body, int length, bool biff8, XlsFilterState* st) {
  if (st->nameCount == 0) {
    st->definedNames.clear();
    st->dumpNames.clear();
    collectNames(body, length, biff8, st);
  } else if (size_t(st->nameCount) >= st->definedNames.size()) {
    // A NAME record after the run that was read ahead.
    bool quiet = false;
    collect(entryOf(body, length, biff8, &quiet, st), quiet, biff8, st);
  }
  const XlsDefinedName& entry = st->definedNames[size_t(st->nameCount)];
  ++st->nameCount;
  if (length < 14) return 1;
  if (entry.hidden || entry.builtin || entry.tokens.empty() || entry.name.empty()) return 0;
  if (RelativeReference r; relativeReference(entry.tokens, st, &r)) {
    XlsDoRelName(entry.dumpName().c_str(), r, st);
    return 0;
  }
  const int saved = st->sheet;
  const int result =
      XlsParseExpression(entry.tokens.data(), int(entry.tokens.size()), -1, -1, 1, 0, nullptr, nullptr, st);
  std::string text;
  LotGetopd(&text, 0);
  LotResetstk();
  st->sheet = saved;
  RangeRecord range;
  const bool isRange = filtPrsRange(text.c_str(), &range) || filtPrsCell(text.c_str(), &range);
  if (!isRange) {
    // The name's tokens stay with it, and its uses are translated from them.
    char report[700];
    std::snprintf(report, sizeof report, XLT("%s is an expression not a range, expression substituted."),
                  entry.dumpName().substr(0, 500).c_str());
    ErrorMessage(report, nullptr, -1, -1, -1);
    return 0;
  }
  if (!result && range.first.sheet >= 0 && st->out) XLrangerec(st->out, range, entry.dumpName().c_str());
  return 0;
}

// An external name of BIFF5 or BIFF8: its text, or its definition's translation.
std::string externalName(const unsigned char* body, int length, bool biff8, XlsFilterState* st) {
  if (length < 7) return "";
  KvByteReader r(body, size_t(length));
  const int flags = r.le16At(0), chars = r.u8At(6);
  r.seek(7);
  std::string text = nameText(&r, chars, biff8, st);
  if ((flags & 1) && r.remaining() >= 2) {
    const size_t claimed = r.le16();
    const size_t n = std::min(claimed, r.remaining());
    if (n) {
      const int saved = st->sheet;
      XlsParseExpression(r.bytes(n), int(n), -1, -1, 1, 1, nullptr, nullptr, st);
      LotGetopd(&text, 0);
      LotResetstk();
      st->sheet = saved;
    }
  }
  return text;
}

}  // namespace

int BadRange(const char* name) {
  const size_t n = std::strlen(name);
  if (n < 3 || std::strpbrk(name, kBadRange)) return 1;
  for (size_t i = 0; i < 3; ++i)
    if (!nameStart(name[i])) return 1;
  return 0;
}

void rename_range(std::string* text) {
  for (char& c : *text)
    if (c && std::strchr(kRenamed, c)) c = '_';
}

int IsValidRngName(const char* name, std::string* out) {
  out->clear();
  const size_t n = std::strlen(name);
  for (size_t i = 0; i < 3; ++i)
    if (i >= n || !nameStart(name[i])) {
      *out = "___";
      break;
    }
  *out += name;
  rename_range(out);
  return *out != name;
}

void Add_Rename(const char* old, const char* renamed, XlsFilterState* st) { st->renames.emplace_back(old, renamed); }

int RenBadRng(const char* name, std::string* out, XlsFilterState* st) {
  if (IsValidRngName(name, out)) Add_Rename(name, out->c_str(), st);
  return 0;
}

size_t XlsDecodeSupBook(const std::string& encoded, std::string* out) {
  out->clear();
  bool plain = false;
  size_t i = 0;
  for (; i < encoded.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(encoded[i]);
    if (c == 1 && i + 1 < encoded.size()) {
      *out += encoded[++i];
      *out += ":\\";
    } else if (c == 2 || c == 3) {
      *out += '\\';
    } else if (c == 4) {
      *out += "..\\";
    } else if (c >= 0x20 && c != ':') {
      *out += char(c);
      plain = true;
    }
  }
  if (!plain) out->clear();
  return i;
}

void XlsDecodeExtSheet(const std::string& encoded, std::string* out, int pipe) {
  out->clear();
  for (size_t i = 0; i < encoded.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(encoded[i]);
    if (c == 1 && i + 1 < encoded.size()) {
      *out += encoded[++i];
      *out += ":\\";
    } else if (c == 2 || (c == 3 && !pipe)) {
      *out += '\\';
    } else if (c == 3) {
      *out += '|';
    } else if (c == 4) {
      *out += "..\\";
    } else if (c < 5 || c > 8) {
      *out += char(c);
    }
  }
}

void XLS_8_Collect_Names(const unsigned char* body, int length, XlsFilterState* st) {
  collectNames(body, length, true, st);
}
void XLSCollectNames(const unsigned char* body, int length, XlsFilterState* st) {
  collectNames(body, length, false, st);
}

int xls_5_NAME(const unsigned char* body, int length, XlsFilterState* st) { return name(body, length, false, st); }
int xls_8_NAME(const unsigned char* body, int length, XlsFilterState* st) { return name(body, length, true, st); }

int xls_EXTERNNAME(const unsigned char* body, int length, XlsFilterState* st) {
  std::string text = externalName(body, length, false, st);
  // The names of an EXTERNSHEET follow its book's entry in its list.
  if (st->externSheetCount < 1 || st->externSheetCount > 1535) return 1;
  if (st->externSheets.size() < size_t(st->externSheetCount)) st->externSheets.resize(size_t(st->externSheetCount));
  std::vector<std::string>& list = st->externSheets[size_t(st->externSheetCount) - 1];
  if (list.empty()) list.emplace_back();
  list.push_back(std::move(text));
  return 0;
}

int xls_8_EXTERNNAME(const unsigned char* body, int length, XlsFilterState* st) {
  std::string text = externalName(body, length, true, st);
  // Name tokens count the external names of each book from 1.
  const size_t book = st->supBooks.empty() ? 0 : st->supBooks.size() - 1;
  if (st->externNames8.size() <= book) st->externNames8.resize(book + 1);
  st->externNames8[book].push_back(std::move(text));
  return 0;
}

namespace {

// The definitions one formula may translate in place, all names together.
constexpr int kMaxNameExpansions = 1024;

// A defined name of this workbook by its 0-based record number, as a name token
// uses it: its definition translated in place; "missing" pushed and 2 for none.
int localName(int index, const char* missing, int row, int column, XlsFilterState* st) {
  if (index < 0 || size_t(index) >= st->definedNames.size()) {
    LotPushopd(missing);
    return 2;
  }
  const XlsDefinedName& n = st->definedNames[size_t(index)];
  // A relative name used in a cell: its relative parts counted from that cell.
  if (RelativeReference r; row >= 0 && column >= 0 && relativeReference(n.tokens, st, &r)) {
    const int rowMask = st->biff8 ? 0xFFFF : 0x3FFF;
    int rows[2], columns[2];
    for (int k = 0; k < 2; ++k) {
      rows[k] = r.rowAbs[k] ? r.row[k] : (row + r.row[k]) & rowMask;
      columns[k] = r.colAbs[k] ? r.column[k] : (column + r.column[k]) & 0xFF;
    }
    char text[100];
    if (r.cell && r.firstSheet == r.lastSheet)
      Cellrepr(r.firstSheet, 0, columns[0], r.colAbs[0], rows[0], r.rowAbs[0], text, ':');
    else
      Rangerepr(r.firstSheet, 0, columns[0], r.colAbs[0], rows[0], r.rowAbs[0], r.lastSheet, 0, columns[1],
                r.colAbs[1], rows[1], r.rowAbs[1], text, ':');
    LotPushopd(text);
    return 0;
  }
  // A function newer than the file format is a name of the workbook whose
  // definition is an error: the call keeps the function's own name.
  if (n.name.rfind("_xlfn.", 0) == 0) {
    LotPushopd(n.name);
    return 0;
  }
  if (n.tokens.empty()) {
    LotPushopd(n.name.empty() ? missing : n.dumpName().c_str());
    return n.name.empty() ? 2 : 0;
  }
  // A name met inside its own definition, or once the formula has spent its
  // translations, makes the formula a problem (the cell keeps its value):
  // definitions that use each other would otherwise be translated without end, or
  // to a text that doubles at each name.
  if (st->namesExpanding.empty()) st->nameExpansions = 0;
  if (std::find(st->namesExpanding.begin(), st->namesExpanding.end(), index) != st->namesExpanding.end() ||
      st->nameExpansions >= kMaxNameExpansions) {
    LotPushopd(missing);
    return 2;
  }
  ++st->nameExpansions;
  // The definition in place of the name; a walk that leaves no operand stands for
  // an unknown name. (No record is read during a walk, so the definition stays
  // where it is.)
  const int depth = LotStackDepth();
  st->namesExpanding.push_back(index);
  const int result =
      XlsParseExpression(n.tokens.data(), int(n.tokens.size()), row, column, 0, 0, nullptr, nullptr, st);
  st->namesExpanding.pop_back();
  if (LotStackDepth() != depth + 1) {
    while (LotStackDepth() > depth) LotPopopds(1);
    LotPushopd(missing);
    return result | 2;
  }
  return result;
}

// A name of another book or an add-in: pushed alone when an add-in supplies the
// function, else shown to the host with its book, which decides what the cell keeps.
int externalNameToken(const std::string& book, const std::string& name, int row, int column, XlsFilterState* st) {
  if (XlsIsKvAddIn(name.c_str())) {
    LotPushopd(name.c_str());
    return 0;
  }
  // A name that no EXTERNNAME gave cannot be shown, whatever its book.
  std::string text;
  if (!name.empty()) text = book.empty() ? name : book + "!" + name;
  else {
    char sheetLetters[8] = "", columnLetters[8] = "", line[200];
    getCol(st->sheet, sheetLetters);
    getCol(column, columnLetters);
    std::snprintf(line, sizeof line,
                  XLT("%s:%s%d: Unable to resolve external function/reference Unknown_Reference will be used"),
                  sheetLetters, columnLetters, row + 1);
    XlsLog(line);
    text = XLT("Unknown_Reference");
  }
  std::vector<char> buffer(text.size() + 256);
  std::snprintf(buffer.data(), buffer.size(), "%s", text.c_str());
  const int answer = UnsupportedFunc(buffer.data(), buffer.size(), column, row, st->sheet, st);
  LotPushopd(buffer.data());
  if (answer == 2) return 0;
  if (answer == 0 || answer == 1) {
    XlsSetExtNameResponse(buffer.data(), st->sheet, answer == 1 ? 1 : 2, st);
    st->lastAnswer = uint16_t(answer == 1);
  }
  return 1;
}

}  // namespace

int PTGname(const KvByteReader& op, int row, int column, XlsFilterState* st) {
  return localName(op.le16At(0) - 1, "???", row, column, st);
}

int PTGnamex(const KvByteReader& op, int row, int column, XlsFilterState* st) {
  const int index = op.le16At(10);
  const int sheet = int16_t(op.le16At(0));
  st->externSheetIndex = int16_t(sheet);
  // A negative sheet index names this workbook's names, counted from 1.
  if (sheet < 0) return localName(index - 1, "ERROR()", row, column, st);
  const std::vector<std::string>* list =
      sheet >= 1 && size_t(sheet) <= st->externSheets.size() ? &st->externSheets[size_t(sheet) - 1] : nullptr;
  std::string book = list && !list->empty() ? list->front() : "";
  if (!book.empty() && book[0] == ':') book.clear();
  const std::string name = list && size_t(index) < list->size() && index > 0 ? (*list)[size_t(index)] : "";
  return externalNameToken(book, name, row, column, st);
}

int PTG_namex_8(const KvByteReader& op, int row, int column, XlsFilterState* st) {
  const int sheet = op.le16At(0), index = op.le16At(2) - 1;
  st->externSheetIndex = int16_t(sheet);
  const size_t book = size_t(sheet) < st->externSheets8.size() ? st->externSheets8[size_t(sheet)].book : SIZE_MAX;
  const std::vector<std::string>* names = book < st->externNames8.size() ? &st->externNames8[book] : nullptr;
  const std::string name = names && index >= 0 && size_t(index) < names->size() ? (*names)[size_t(index)] : "";
  return externalNameToken(book < st->supBooks.size() ? st->supBooks[book].name : "", name, row, column, st);
}
