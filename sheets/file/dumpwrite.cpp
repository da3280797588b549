// Writing a spreadsheet document as its dump text. Every line goes through fdump,
// which converts and folds it into the write buffer; the file is written from the
// buffer in one piece, to a fresh file beside the target that then replaces it.
#include "dumpwrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "attrpool.h"
#include "attrtext.h"
#include "cellput.h"
#include "entrysvc.h"
#include "errcodes.h"
#include "formula.h"
#include "objtable.h"
#include "ofruntime.h"
#include "refstr.h"
#include "shared.h"
#include "sheetstore.h"
#include "typeface.h"
#include "zarray.h"
#include "kvsafefile.h"

namespace {

// An fdump that could not add to the buffer unwinds the whole write with this.
struct DumpFailed {
  int code;
};

// One formatted piece is at most this long before conversion.
constexpr int kPieceMax = 4103;
constexpr int kRevisionFormat = 430;
constexpr size_t kResultTextMax = 1023;

void fdump(SSX* ctx, const char* format, ...) __attribute__((format(printf, 2, 3)));
void fdump(SSX* ctx, const char* format, ...) {
  SSDumpWriter& w = ssDumpWriter();
  char piece[kPieceMax + 1];
  va_list args;
  va_start(args, format);
  std::vsnprintf(piece, sizeof piece, format, args);
  va_end(args);
  if (ss_fdump(ctx, &w.buffer, w.lineLength, &w.info, piece) != 0) throw DumpFailed{ErrnoErr()};
}

void raw(SSX* ctx, const char* text) {
  if (!ssWriteToBuf(ctx, &ssDumpWriter().buffer, text, std::strlen(text)))
    throw DumpFailed{ErrnoErr()};
}

void DumpHeader(SSX* ctx, int encrypt) {
  SSDumpWriter& w = ssDumpWriter();
  AGetDefaultFileInfo(&w.info);
  w.info.docType = A_DOC_SPREADSHEETS;
  w.info.version = kRevisionFormat;
  w.info.encrypted = encrypt ? 1 : 0;
  char header[A_HEADER_LINE_SIZE];
  AFileHeaderFromInfo(&w.info, header);
  raw(ctx, header);
  raw(ctx, "\n");
  w.headerLength = w.buffer.length;
}

void DumpFileComments(SSX* ctx) {
  const SSDoc* d = ctx->doc;
  for (int i = 0; i < d->nComments; ++i)
    fdump(ctx, "%c%c \"%s\" %s\n", '*', '*', d->comments[2 * i], d->comments[2 * i + 1]);
}

void DumpFontFaces(SSX* ctx) {
  TypefaceTable* faces = &ctx->doc->faceTable;
  fdump(ctx, "TYPEFACE TABLE\n");
  const int n = SSGetNumFaces(ctx, faces);
  for (int i = 0; i < n; ++i) fdump(ctx, "%s\n", SSGetFontNameFromIndex(ctx, faces, i));
  fdump(ctx, "END TYPEFACE TABLE\n");
}

void DumpFileEnder(SSX* ctx) {
  SSDumpWriter& w = ssDumpWriter();
  char ender[A_HEADER_LINE_SIZE];
  AFileEnderFromInfo(&w.info, ender);
  fdump(ctx, "%s\n", ender);
  if (!w.info.encrypted) return;
  // The host encrypts in blocks of 64: the text after the header is padded to a
  // multiple of that with one line of spaces.
  const int count = w.buffer.length - w.headerLength;
  if (count % 64 == 0) return;
  std::string pad(size_t(64 - count % 64 - 1), ' ');
  pad += '\n';
  raw(ctx, pad.c_str());
}

// The value of a formula cell as the line carries it.
std::string formulaValue(SSX* ctx, uint32_t cellId, const CellObj* cell) {
  std::string out;
  if (cell->kind == SS_KIND_FORM_NUM) {
    BestDspStr(ctx, cell->value, out, false);
  } else if (cell->kind == SS_KIND_FORM_TEXT) {
    const auto* s = static_cast<const StrObj*>(ObjPtr(ctx, uint32_t(cell->value)));
    if (s) out.assign(s->text, strnlen(s->text, kResultTextMax));
    EscapeAllQuotes(ctx, out);
  } else {
    char shown[FORM_TEXT_MAX + 1];
    ssNewDspStr(ctx, cellId, shown, sizeof shown, 0);
    out = shown;
    while (!out.empty() && out.back() == ' ') out.pop_back();
  }
  return out;
}

void dumpCells(SSX* ctx, int mode) {
  const SSDoc* d = ctx->doc;
  for (int s = 0; s < 256 && s < SS_SHEET_TABLE; ++s) {
    zArrayHdr* plate = ArrayHdr(ctx, d->sheets[s]);
    if (!plate) continue;
    for (int row = 0; row < plate->count; ++row) {
      zArrayHdr* rh = ArrayHdr(ctx, ArrayIds(plate)[row]);
      if (!rh) continue;
      for (int col = 0; col < rh->count; ++col)
        if (const uint32_t id = GetCell(ctx, col, row, s)) DumpOne(ctx, id, mode);
    }
  }
}

// Replaces the file at path with the bytes, so that a failed save leaves the old
// file whole. The new file takes the usual permissions of a new document.
int saveBytes(const char* path, const char* bytes, size_t count) {
  KvReplaceResult r = KvSafeReplaceFileBytes(path, KvNewFileMode(), bytes, count, ".ksXXXXXX");
  if (r.stage == KV_REPLACE_OK) return 0;
  errno = r.err;
  return ErrnoErr();
}

}  // namespace

SSDumpWriter& ssDumpWriter() {
  static SSDumpWriter writer;
  return writer;
}

void ssGetDumpAttrStr(SSX* ctx, std::string& out, int index) {
  CellAttrs attrs{};
  ssGetCellAttrsForDump(ctx, &attrs, index);
  if (attrs.numStyle > 14) attrs.numStyle = 11;
  attrs.cellKind = SS_KIND_NUMBER;
  impexpstr(ctx, ctx->doc->revision, out, &attrs);
}

void DumpAttrTable(SSX* ctx, bool write) {
  SSDumpWriter& w = ssDumpWriter();
  if (write) fdump(ctx, "Attr Table Start\n");
  freeDumpAttrTable(ctx);
  const int count = ssShrinkAttrTableForDump(ctx);
  w.attrStrings = new std::string[size_t(count > 0 ? count : 1)];
  w.attrCount = count;
  for (int i = 1; i < count; ++i) {
    if (!(ctx->shrinkTable[2 * i + 1] & 1)) continue;
    ssGetDumpAttrStr(ctx, w.attrStrings[i], i);
    if (write) fdump(ctx, "<%s>\n", w.attrStrings[i].c_str());
  }
  if (write) fdump(ctx, "Attr Table End\n");
  if (count > 0) ssGetDumpAttrStr(ctx, w.attrStrings[0], 0);
}

void freeDumpAttrTable(SSX*) {
  SSDumpWriter& w = ssDumpWriter();
  delete[] w.attrStrings;
  w.attrStrings = nullptr;
  w.attrCount = 0;
}

void DumpOne(SSX* ctx, uint32_t cellId, int mode) {
  SSDumpWriter& w = ssDumpWriter();
  const CellObj* cell = CellPtr(ctx, cellId);
  if (!cell) return;
  std::string line = cell->attr < w.attrCount ? w.attrStrings[cell->attr] : std::string("(DN||) ");
  if (line.empty()) ssGetDumpAttrStr(ctx, line, cell->attr);
  if (cell->kind == SS_KIND_TEXT)
    if (const size_t open = line.find('('); open != std::string::npos) line.insert(open + 1, "'");
  char coord[40];
  const Coord at{cell->row, int16_t(cell->col()), int16_t(cell->sheet())};
  getfullstrcord(ctx, coord, &at);
  std::string where = coord;
  if (const size_t colon = where.find(':'); colon != std::string::npos) where[colon] = '!';
  line += where;
  const int kind = cell->kind;
  std::string value;
  if ((kind >= SS_KIND_NUMBER && kind <= SS_KIND_ERROR) || mode == SS_DUMP_DISPLAYED) {
    if (CellIsText(ctx, kind) || kind == SS_KIND_BLANK || mode == SS_DUMP_DISPLAYED) {
      char shown[FORM_TEXT_MAX + 1];
      ssNewDspStr(ctx, cellId, shown, sizeof shown, 0);
      value = shown;
    } else {
      BestDspStr(ctx, cell->value, value, mode == SS_DUMP_LOCAL_DECIMAL);
    }
    fdump(ctx, "%s: %s\n", line.c_str(), value.c_str());
    return;
  }
  const uint32_t formId = cell->content;
  bool written = false;
  for (const uint32_t id : w.writtenForms) written = written || id == formId;
  if (!written && mode != SS_DUMP_EXPORT) w.writtenForms.push_back(formId);
  line += written ? ". " : "; ";
  line += formulaValue(ctx, cellId, cell);
  line += "  ";
  if (cell->arrayNum) {
    Rng range{};
    GetArrayRange(ctx, &at, &range);
    char text[80];
    getfullrngstr(ctx, text, &range);
    line += "~" + std::string(text) + "~  ";
  }
  if (written) {
    fdump(ctx, "%s%u\n", line.c_str(), formId);
    return;
  }
  char formula[FORM_TEXT_MAX + 1];
  dGetDspForm(ctx, formId, formula, at.col, at.row, at.sheet);
  fdump(ctx, "%s%s\n", line.c_str(), formula);
  if (mode != SS_DUMP_EXPORT) fdump(ctx, "Formula: %u\n", formId);
}

int DumpPellum(SSX* ctx, double revision, const char* path, int mode, int lineLength, int encrypt) {
  SSDumpWriter& w = ssDumpWriter();
  w.lineLength = lineLength;
  w.dumping = true;
  if (w.buffer.data) ssFreeWriteBuf(ctx, &w.buffer);   // a kept text nobody took
  if (!ssAllocWriteBuf(ctx, &w.buffer)) {
    w.dumping = false;
    return ErrnoErr();
  }
  int status = 0;
  const int32_t savedFile = ctx->fileFlag;
  ctx->fileFlag = 1;
  // Formulas travel with the English argument separator whatever the document uses.
  const auto savedArgSep = ctx->argSep;
  ctx->argSep = ',';
  try {
    DumpHeader(ctx, encrypt);
    DumpFileComments(ctx);
    fdump(ctx, "Spreadsheet Dump Rev %2.2lf Line Length %d\n", revision, lineLength);
    fdump(ctx, "Current Doc Real Name: %s\n", path ? path : "");
    DumpFontFaces(ctx);
    DumpAttrTable(ctx, true);
    // The status block; its first line tells readers that date serials need no
    // correction.
    fdump(ctx, "Date Numbers Standard\n");
    w.writtenForms.clear();
    dumpCells(ctx, mode);
    DumpFileEnder(ctx);
  } catch (const DumpFailed& f) {
    status = f.code;
  }
  if (!w.keepBuffer) {
    if (status == 0 && !path) {
      errno = EINVAL;
      status = ErrnoErr();
    }
    if (status == 0) status = saveBytes(path, w.buffer.data, size_t(w.buffer.length));
    ssFreeWriteBuf(ctx, &w.buffer);
  }
  freeDumpAttrTable(ctx);
  w.writtenForms.clear();
  w.dumping = false;
  ctx->argSep = savedArgSep;
  ctx->fileFlag = savedFile;
  return status;
}
