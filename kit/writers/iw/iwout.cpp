// The writer's output layer: statements go to the target or, while the body is
// written, to its temporary file; every character counts towards the column so
// that lines are broken near column 66.

#include <algorithm>
#include <cstring>

#include "iw.h"
#include "vdio.h"

namespace iw {

IwState S;

const Literal MiscLiterals[] = {{"OFF", 0}, {"ON", 1}, {"FALSE", 0}, {"TRUE", 1}, {"TRANSPARENT", -1}, {}};
const Literal SetSizeLits[] = {{"USE_POINTSIZE", 0}, {}};
const Literal AlignLiterals[] = {{"LEFT", 0},         {"RIGHT", 1},         {"CENTER", 2},
                                 {"JUSTIFYLEFT", 3},  {"JUSTIFY", 3},       {"JUSTIFYRIGHT", 5},
                                 {"JUSTIFYCENTER", 6}, {"JUSTIFYMIDDLE", 7}, {}};
const Literal TabLiterals[] = {{"TAB_LEFT", 0}, {"TAB_RIGHT", 1}, {"TAB_CENTER", 2}, {"TAB_DECIMAL", 4}, {}};
const Literal DefLeadLiterals[] = {{"ABSOLUTE", 1}, {"INCREMENTAL", 2}, {"PROPORTIONAL", 3}, {}};
const Literal StreamNormLeadLits[] = {{"ABSLEAD", 1}, {"INCLEAD", 2}, {"PROPLEAD", 3}, {}};
const Literal DefAttrLiterals[] = {{"MEDIUM", 0}, {"ITALIC", 1}, {"BOLD", 2}, {"BOLDITALIC", 3}, {}};
const Literal StreamAttrLits[] = {{"medium", 0}, {"italic", 1}, {"bold", 2}, {"bolditalic", 3}, {}};
const Literal ScriptLiterals[] = {{"NORMAL", 0}, {"SUB", 3}, {"SUPER", 2}, {}};
const Literal UnderScoreLits[] = {{"OFF", 0}, {"SINGLE", 1}, {"DOUBLE", 2}, {}};
const Literal PolyTypeLits[] = {{"LOCKED_OBJECT", 32768}, {"ANCHORED_OBJECT", 16384}, {"ANCHORED", 16384},
                                {"COLUMN_OBJECT", 8192},  {"COLUMN", 8192},           {"LOCKED_CONTENTS", 4096},
                                {"POLY_OBJECT", 256},     {"RULE_OBJECT", 512},       {"GUIDE_OBJECT", 1024},
                                {"LIST_OBJECT", 2048},    {"POLY_EMPTY", 0},          {"POLY_SERVANT", 1},
                                {"POLY_LOOPLINKED", 2},   {"POLY_TEXT", 3},           {"POLY_PAINT", 20},
                                {"POLY_DRAW", 21},        {"POLY_EPS", 22},           {"POLY_TIFF", 23},
                                {}};

namespace {
const Literal* findLiteral(const Literal* table, long v) {
  for (; table->length; ++table)
    if (table->value == v) return table;
  return nullptr;
}
}  // namespace

const char* LiteralName(const Literal* table, long v) {
  const Literal* l = findLiteral(table, v);
  return l ? l->name : nullptr;
}

char* BodyBlock() {
  static char block[kBodyBlock + kBodySlack];
  return block;
}

void FlushBody() {
  if (S.bodyLen == 0) return;
  if (S.BodyOut) {
    PutOutBlock(S.bodyBuf, S.bodyLen);
    S.bodyLen = 0;
    return;
  }
  // Set aside once for the process, without memory behind it: the pages are
  // taken as the body reaches them, large ones where the system has them. Most
  // bodies go out before they outgrow the block, and never touch it.
  static char* const area = reinterpret_cast<char*>(VdSetAsideArea(kBodyHeld + kBodySlack));
  if (area && !S.body && S.bodyBuf != area) {
    memcpy(area, S.bodyBuf, S.bodyLen);
    S.bodyBuf = area;
    S.bodyAt = kBodyHeld;
    return;
  }
  if (!S.body) {
    S.body = tmpfile();
    S.bodyAt = kBodyBlock;
  }
  if (!S.body)
    ReportError(VD_ERR_OPEN_DST);
  else if (fwrite(S.bodyBuf, 1, S.bodyLen, S.body) != S.bodyLen)
    ReportError(VD_ERR_WRITE);
  S.bodyLen = 0;
}

void PutBodyBytes(const char* s, size_t n) {
  for (size_t k; n > 0; s += k, n -= k) BodyBytes(s, k = std::min(n, kBodySlack));
}

void PutSpace() {
  OutCh(' ');
  if (S.Column >= 66) PutLineEnd(1);
}

void PutNumOperand(long v) {
  // Written for every measure of the text: the digits are made here, as
  // "%ld " makes them.
  // The digits end in the middle of the buffer, so that the body takes as many
  // bytes as the longest number has, a known count, whatever this one's.
  constexpr size_t kLongest = 24;
  char b[2 * kLongest];
  char* const end = b + kLongest;
  char* p = end;
  unsigned long m = v < 0 ? 0ul - static_cast<unsigned long>(v) : static_cast<unsigned long>(v);
  do {
    *--p = char('0' + m % 10);
    m /= 10;
  } while (m);
  if (v < 0) *--p = '-';
  const size_t n = size_t(end - p);
  if (!S.toBody) return OutWord(std::string_view(p, n), ' ');
  memcpy(S.bodyBuf + S.bodyLen, p, kLongest);
  TakeBodyWord(n, ' ');
}

void PutStrOperand(const char* s) {
  OutCh('(');
  OutStr(s ? s : "");
  OutStr(") ");
}

void PutLiteral(const Literal* table, long v) {
  const Literal* l = findLiteral(table, v);
  if (!l) return PutNumOperand(v);
  if (!S.toBody) return PutOperator({l->name, l->length});
  memcpy(S.bodyBuf + S.bodyLen, l->name, sizeof l->name);
  TakeBodyWord(l->length, ' ');
}

void PutStreamString(const char* s) {
  const size_t n = strlen(s);
  if (S.toBody && n < kBodySlack - 3) {
    BodyEnd e;
    if (e.col > 65) e.put('\n');
    e.put('<');
    memcpy(e.out, s, n);
    e.out += n;
    const void* line = memrchr(s, '\n', n);
    e.col = line ? int(s + n - static_cast<const char*>(line)) - 1 : e.col + int(n);
    e.put('>');
    return e.close();
  }
  if (S.Column > 65) PutLineEnd(1);
  OutCh('<');
  OutBytes(s, n);
  OutCh('>');
}

void PutQuotedString(const char* s) {
  if (S.Column > 65) PutLineEnd(1);
  OutCh('"');
  OutStr(s);
  OutCh('"');
}

void PutDefinition(const char* const* lines) {
  if (S.Column != 0) PutLineEnd(1);
  for (; *lines; ++lines) {
    OutStr(*lines);
    PutLineEnd(1);
  }
}

}  // namespace iw
