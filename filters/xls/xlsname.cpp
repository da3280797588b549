// Defined names: each NAME record's text and definition are kept by record number
// for the name tokens of formulas, which translate the definition in place; a name
// of a cell or a range also becomes a named-range line of the dump.
#include <string>
#include <vector>

#include "lotstack.h"
#include "xlsdump.h"
#include "xlsref.h"
#include "xlsstate.h"
#include "xlt.h"

namespace {

uint16_t u16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }

const char* const kBuiltinNames[] = {"Consolidate_Area", "Auto_Open",     "Auto_Close",      "Extract",
                                     "Database",         "Criteria",      "Print_Area",      "Print_Titles",
                                     "Recorder",         "Database",      "Auto_Activate",   "Auto_Deactivate",
                                     "Sheet_Title",      "Unknown"};

int name(const unsigned char* body, int length, bool biff8, XlsFilterState* st) {
  XlsDefinedName entry;
  if (length < 14) {
    // A record too short for its fields still takes its number, so that later
    // names keep theirs.
    st->definedNames.push_back(entry);
    return 1;
  }
  const int flags = u16(body), chars = body[3], tokenBytes = u16(body + 4);
  entry.sheet = u16(body + 8);
  size_t pos = 14;
  bool wide = false;
  if (biff8 && pos < size_t(length)) wide = body[pos++] & 1;
  for (int i = 0; i < chars && pos + (wide ? 2 : 1) <= size_t(length); ++i) {
    XlsAppendUnicode(&entry.name, wide ? u16(body + pos) : body[pos], st);
    pos += wide ? 2 : 1;
  }
  const bool builtin = flags & 0x20;
  if (builtin && !entry.name.empty()) {
    const unsigned code = static_cast<unsigned char>(entry.name[0]);
    entry.name = code < (biff8 ? 14u : 13u) ? XLT(kBuiltinNames[code]) : XLT("Unknown");
  }
  // A definition cut off by the end of the record keeps what is there.
  const size_t available = pos < size_t(length) ? size_t(length) - pos : 0;
  entry.tokens.assign(body + pos, body + pos + std::min<size_t>(size_t(tokenBytes), available));
  st->definedNames.push_back(entry);
  if (builtin || entry.tokens.empty() || entry.name.empty()) return 0;
  const int saved = st->sheet;
  const int result =
      XlsParseExpression(entry.tokens.data(), int(entry.tokens.size()), -1, -1, 1, 0, nullptr, nullptr, st);
  std::string text;
  LotGetopd(&text, 0);
  LotResetstk();
  st->sheet = saved;
  RangeRecord range;
  if (!result && (filtPrsRange(text.c_str(), &range) || filtPrsCell(text.c_str(), &range)) &&
      range.first.sheet >= 0 && st->out)
    XLrangerec(st->out, range, entry.name.c_str());
  return 0;
}

}  // namespace

int xls_5_NAME(const unsigned char* body, int length, XlsFilterState* st) { return name(body, length, false, st); }
int xls_8_NAME(const unsigned char* body, int length, XlsFilterState* st) { return name(body, length, true, st); }

int PTGname(const unsigned char* op, int row, int column, XlsFilterState* st) {
  const int index = u16(op) - 1;
  if (index < 0 || size_t(index) >= st->definedNames.size()) {
    LotPushopd("???");
    return 2;
  }
  const XlsDefinedName& n = st->definedNames[size_t(index)];
  if (n.tokens.empty()) {
    LotPushopd(n.name.empty() ? "???" : n.name.c_str());
    return n.name.empty() ? 2 : 0;
  }
  // The definition in place of the name; a walk that leaves no operand stands for
  // an unknown name.
  const int depth = LotStackDepth();
  // (No record is read during a walk, so the definition stays where it is.)
  const int result =
      XlsParseExpression(n.tokens.data(), int(n.tokens.size()), row, column, 0, 0, nullptr, nullptr, st);
  if (LotStackDepth() != depth + 1) {
    while (LotStackDepth() > depth) LotPopopds(1);
    LotPushopd("???");
    return result | 2;
  }
  return result;
}
