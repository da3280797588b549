// The formula printer: a compiled formula's text rebuilt from its tokens in index
// order, spaces and comments included, references at the cell that holds the formula.
// Three forms: the display form (sheet names, numbers in general style), the edit form
// (numbers as they were typed, so that the text enters again as the same formula) and
// the file form (sheet letters, English function names, "." as the decimal character).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "formula.h"
#include "funcs.h"
#include "names.h"
#include "objtable.h"
#include "shared.h"
#include "ssutil.h"
#include "tokens.h"

namespace {

struct Out {
  char* buf;
  int size, len;
  FormTextOptions opt;
  // A function stored without its argument list waits for its "()" until the next
  // token shows whether an opening parenthesis follows it anyway.
  bool parensDue = false;
  bool full() const { return len > FORM_TEXT_MAX - 1; }
  void put(const char* s, int n = -1) {
    if (n < 0) n = int(std::strlen(s));
    if (parensDue) {
      parensDue = false;
      if (n == 0 || s[0] != '(') put("()");
    }
    for (int i = 0; i < n && len < size - 1; ++i) buf[len++] = s[i];
    buf[len] = '\0';
  }
  void put(char c) { put(&c, 1); }
};

void putLetters(Out& o, int v) {
  char t[4];
  int n = 0;
  if (v >= 26) {
    t[n++] = char('A' + (v - 26) / 26);
    t[n++] = char('A' + (v - 26) % 26);
  } else {
    t[n++] = char('A' + (v < 0 ? 0 : v));
  }
  o.put(t, n);
}

int resolvePart(int stored, int isAbs, int base, int span) {
  int v = isAbs ? stored : stored + base;
  if (v < 0) v += span;
  return v;
}

void putCorner(SSX* ctx, Out& o, const unsigned char* t, int word, int col, int row, int sheet) {
  int c = resolvePart(TokWord(t, word), TokWord(t, word + 3), col, SS_NUM_COLS);
  int r = resolvePart(TokWord(t, word + 1), TokWord(t, word + 4), row, SS_LAST_ROW + 1);
  int sAbs = TokWord(t, word + 5);
  int s = resolvePart(TokWord(t, word + 2), sAbs, sheet, 256);
  if (sAbs || s != sheet) {
    if (sAbs) o.put('$');
    const char* name = !o.opt.lettersOnly && s < ctx->doc->nPlates ? ctx->doc->plates[s].name : nullptr;
    if (name && *name) o.put(name);
    else putLetters(o, s);
    o.put(':');
  }
  if (TokWord(t, word + 3)) o.put('$');
  putLetters(o, c);
  if (TokWord(t, word + 4)) o.put('$');
  char digits[16];
  o.put(digits, std::snprintf(digits, sizeof digits, "%d", r + 1));
}

// Numbers are shown with the document's decimal character, so that a formula's text
// reads back where it is shown; the file form keeps ".".
char decimalChar(SSX* ctx) {
  const char dec = !ctx->fileFlag && ctx->symbols ? char(ctx->symbols->bytes[NUMSYM_DECIMAL]) : '.';
  return dec ? dec : '.';
}

void localizeDecimal(SSX* ctx, char* text) {
  const char dec = decimalChar(ctx);
  if (dec == '.') return;
  for (char* p = text; *p; ++p)
    if (*p == '.') *p = dec;
}

void putNumber(SSX* ctx, Out& o, double v, int width) {
  char t[400];
  if (width > 0 && !o.opt.entryNumbers) {
    std::snprintf(t, sizeof t, "%.15g", v);
  } else if (width > 0) {
    double ip = std::floor(std::fabs(v));
    int intDigits = 1;
    for (double x = ip; x >= 10 && intDigits < 330; x /= 10) ++intDigits;
    int decimals = width - intDigits - 1;
    if (decimals < 0) decimals = 0;
    if (decimals > 30) decimals = 30;
    std::snprintf(t, sizeof t, "%.*f", decimals, v);
  } else if (width == -15) {
    // No decimals were typed: the shortest mantissa that reads back the same.
    for (int d = 0; d < 17; ++d) {
      std::snprintf(t, sizeof t, "%.*E", d, v);
      if (std::strtod(t, nullptr) == v) break;
    }
  } else {
    std::snprintf(t, sizeof t, "%.*E", -width < 30 ? -width : 30, v);
  }
  localizeDecimal(ctx, t);
  o.put(t);
}

void putArray(SSX* ctx, Out& o, uint32_t number) {
  KelData a = ssArrayConst(ctx, number);
  char sep = ctx->argSep ? ctx->argSep : ',';
  o.put('{');
  int rows = a ? KvArraySize(a) : 0;
  for (int r = 0; r < rows; ++r) {
    if (r) o.put(commentChar);
    KelData row = KvArrayElement(a, r);
    int n = KvArraySize(row);
    for (int i = 0; i < n; ++i) {
      if (i) o.put(sep);
      KelData e = KvArrayElement(row, i);
      if (KvIsString(e)) {
        o.put('"');
        o.put(KvStrPtrFromDataPtr(e));
        o.put('"');
      } else {
        char t[64];
        std::snprintf(t, sizeof t, "%.15g", KvFloatFromDataPtr(e));
        localizeDecimal(ctx, t);
        o.put(t);
      }
    }
  }
  o.put('}');
}

void putToken(SSX* ctx, Out& o, const unsigned char* t, int col, int row, int sheet) {
  int k = TokWord(t, 0);
  switch (k) {
    case ZTK_NUMBER: {
      double v;
      std::memcpy(&v, t + 8, 8);
      putNumber(ctx, o, v, TokWord(t, 2));
      return;
    }
    case ZTK_CELL: putCorner(ctx, o, t, 2, col, row, sheet); return;
    case ZTK_RANGE:
      putCorner(ctx, o, t, 2, col, row, sheet);
      o.put("..");
      putCorner(ctx, o, t, 8, col, row, sheet);
      return;
    case ZTK_FUNC: {
      int16_t handle[2] = {TokWord(t, 5), TokWord(t, 4)};
      FuncInfo info;
      if (getFuncInfoFromIndex(ctx, handle, &info)) o.put(ctx->fileFlag ? info.english : info.name);
      else o.put(NameInQuestion ? NameInQuestion : "??");
      if (TokWord(t, 3) == FUNC_NO_ARGLIST) o.parensDue = true;
      return;
    }
    case ZTK_SEP: o.put(ctx->argSep ? ctx->argSep : ','); return;
    case ZTK_COMMENT: {
      o.put(commentChar);
      const char* text = StrText(ctx, TokLong(t, 4));
      o.put(text ? text : "");
      return;
    }
    case ZTK_NAME: {
      const NameObj* nm = NamePtr(ctx, TokLong(t, 8));
      if (!nm) {
        o.put(NameInQuestion ? NameInQuestion : "??");
        return;
      }
      if (nm->flags & NAME_F_UNDEFINED) o.put(NoRangeChar);
      o.put(nm->text);
      return;
    }
    case ZTK_LITERAL: {
      const char* text = StrText(ctx, TokLong(t, 4));
      o.put(text ? text : "");
      return;
    }
    case ZTK_TEXT: {
      const char* text = StrText(ctx, TokLong(t, 4));
      o.put('"');
      o.put(text ? text : "");
      o.put('"');
      return;
    }
    case ZTK_ARRAY: putArray(ctx, o, TokLong(t, 4)); return;
    default:
      if (k >= 0 && k < ZTK_STRS && ZtkStrings[k]) o.put(ZtkStrings[k]);
      return;
  }
}

}  // namespace

int xGetDspForm(SSX* ctx, uint32_t formId, char* out, int size, int col, int row, int sheet,
                FormTextOptions opt) {
  if (size <= 0) return 0;
  Out o{out, size, 0, opt};
  out[0] = '\0';
  if (!IsValidObj(ctx, formId) || ObjType(ctx, formId) != SS_TYPE_FORM) return 0;
  const auto* bytes = static_cast<const unsigned char*>(ObjPtr(ctx, formId));
  int32_t total = reinterpret_cast<const FormObj*>(bytes)->size;
  // Tokens by index; a formula holds fewer than 1,000 text tokens.
  const unsigned char* byIndex[PARSE_MAX_TOKENS + 1] = {};
  int highest = -1;
  for (int32_t at = FORM_TOKENS_AT; at + 4 <= total;) {
    const unsigned char* t = bytes + at;
    int k = TokWord(t, 0);
    if (k == ZTK_END || k < 0 || k >= ZTK_KINDS) break;
    int n = k == ZTK_PART ? 4 : ZtkSizes[k];
    if (at + n > total) break;
    int index = TokWord(t, 1);
    if (k != ZTK_PART && index >= 0 && index <= PARSE_MAX_TOKENS) {
      byIndex[index] = t;
      if (index > highest) highest = index;
    }
    at += n;
  }
  // The file form is written with the file's punctuation and English names.
  const int32_t savedFileFlag = ctx->fileFlag;
  if (opt.dumpPunct) ctx->fileFlag = 1;
  for (int i = 0; i <= highest && !o.full(); ++i)
    if (byIndex[i]) putToken(ctx, o, byIndex[i], col, row, sheet);
  if (o.parensDue && !o.full()) o.put("");
  ctx->fileFlag = savedFileFlag;
  return o.len;
}

int GetDspForm(SSX* ctx, uint32_t formId, char* out, int col, int row, int sheet) {
  return xGetDspForm(ctx, formId, out, FORM_TEXT_MAX + 1, col, row, sheet, {});
}

int eGetDspForm(SSX* ctx, uint32_t formId, char* out, int col, int row, int sheet) {
  FormTextOptions opt;
  opt.entryNumbers = true;
  return xGetDspForm(ctx, formId, out, FORM_TEXT_MAX + 1, col, row, sheet, opt);
}

int dGetDspForm(SSX* ctx, uint32_t formId, char* out, int col, int row, int sheet) {
  return xGetDspForm(ctx, formId, out, FORM_TEXT_MAX + 1, col, row, sheet, {true, true, true});
}
