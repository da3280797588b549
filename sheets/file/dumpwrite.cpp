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
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "attrpool.h"
#include "attrtext.h"
#include "calcarray.h"
#include "calcvalue.h"
#include "dumpstatus.h"
#include "cellput.h"
#include "entrysvc.h"
#include "errcodes.h"
#include "formula.h"
#include "names.h"
#include "refparse.h"
#include "objtable.h"
#include "ofruntime.h"
#include "recalc.h"
#include "refstr.h"
#include "shared.h"
#include "sshost.h"
#include "sheetstore.h"
#include "typeface.h"
#include "uisvc.h"
#include "ssutil.h"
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

// A cell line built whole: converted and folded as fdump does, without formatting
// it again. A text cell's line may be longer than one formatted piece; it is cut
// only where a reader would cut it, and a cut line keeps its newline, or the line
// after it would be read as part of it.
void dumpLine(SSX* ctx, std::string& line) {
  SSDumpWriter& w = ssDumpWriter();
  if (line.size() > size_t(SS_DUMP_LOGICAL_LINE)) {
    const bool newline = line.back() == '\n';
    line.resize(size_t(SS_DUMP_LOGICAL_LINE));
    if (newline) line.back() = '\n';
  }
  if (ss_fdump(ctx, &w.buffer, w.lineLength, &w.info, line.c_str()) != 0) throw DumpFailed{ErrnoErr()};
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
  // The padding counts the text from the header line's newline on.
  w.headerLength = w.buffer.length;
  raw(ctx, "\n");
}

void DumpFileComments(SSX* ctx) {
  const SSDoc* d = ctx->doc;
  const bool stamp = ssDumpWriter().stampRevision;
  char user[256] = "", version[32] = "";
  std::string now;
  if (stamp) {
    ssGetUserName(ctx, user, sizeof user);
    std::snprintf(version, sizeof version, "%g (%s)", 5.0, "1416005");
    now = KvGetTimeStr();   // the host's buffer, copied before another call changes it
  }
  for (int i = 0; i < d->nComments; ++i) {
    const char* name = d->comments[2 * i];
    const char* value = d->comments[2 * i + 1];
    if (stamp && std::strcmp(name, "Revisor") == 0) value = user;
    else if (stamp && std::strcmp(name, "Last Modified") == 0) value = now.c_str();
    else if (stamp && std::strcmp(name, "Last Modified Version") == 0) value = version;
    fdump(ctx, "%c%c \"%s\" %s\n", '*', '*', name, value ? value : "");
  }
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
  // The host encrypts in blocks of 64: the text from the header's newline through
  // the ender's is padded to a multiple of that with one line of spaces.
  const int count = w.buffer.length - w.headerLength;
  if (count % 64 == 0) return;
  std::string pad(size_t(64 - count % 64 - 1), ' ');
  pad += '\n';
  raw(ctx, pad.c_str());
}

// The text result of a formula cell, as long as a line carries it.
std::string resultText(SSX* ctx, const CellObj* cell) {
  const auto* s = static_cast<const StrObj*>(ObjPtr(ctx, uint32_t(cell->value)));
  return s ? std::string(s->text, strnlen(s->text, kResultTextMax)) : std::string();
}

// The value of a formula cell as the line carries it.
std::string formulaValue(SSX* ctx, uint32_t cellId, const CellObj* cell) {
  std::string out;
  if (cell->kind == SS_KIND_FORM_NUM) {
    BestDspStr(ctx, cell->value, out, false);
  } else if (cell->kind == SS_KIND_FORM_TEXT) {
    out = resultText(ctx, cell);
    EscapeAllQuotes(ctx, out);
  } else {
    char shown[FORM_TEXT_MAX + 1];
    ssNewDspStr(ctx, cellId, shown, sizeof shown, 0);
    out = shown;
    while (!out.empty() && out.back() == ' ') out.pop_back();
  }
  return out;
}

// Range names that stand for ranges of other documents, in name-table order.
std::vector<const NameObj*> externalNames(SSX* ctx) {
  std::vector<const NameObj*> out;
  const uint32_t list = ctx->doc->names;
  for (int i = 0, n = zSizeArray(ctx, list); i < n; ++i) {
    const NameObj* nm = NamePtr(ctx, uint32_t(zReadArray(ctx, list, nullptr, i, nullptr)));
    if (nm && nm->linkDoc && !(nm->flags & NAME_F_UNDEFINED) && StrText(ctx, nm->linkPath)) out.push_back(nm);
  }
  return out;
}

void DumpKvLinkDirectives(SSX* ctx) {
  const auto names = externalNames(ctx);
  fdump(ctx, "Num ExtLinks: %d\n", int(names.size()));
  for (const NameObj* nm : names) fdump(ctx, "%s %s\n", "*LINK", StrText(ctx, nm->linkPath));
}

void DumpExtLinks(SSX* ctx) {
  const Coord base = ctx->curWin ? ctx->curWin->openCell : Coord{0, 0, 0};
  for (const NameObj* nm : externalNames(ctx)) {
    if (nm->exprForm) continue;
    Rng r{};
    if (!getRngFromNameP(ctx, nm, &r, &base)) continue;
    char range[96];
    getfullrngstr(ctx, range, &r);
    const char* source = StrText(ctx, nm->linkSource);
    fdump(ctx, "Shadow Name, Spreadsheet: ~%s~ DocId: %u Name: .%s. Alias: .%s. Coordinate: %s UseExtAttrs: %d\n",
          StrText(ctx, nm->linkPath), nm->linkDoc, source ? source : nm->text, nm->text, range,
          (nm->flags & NAME_F_SOURCE_FORMATS) ? 1 : 0);
  }
}

// The callback macros the document names, in the file's order.
void DumpCallbacks(SSX* ctx) {
  for (int i = 0; i < FCB_COUNT; ++i) {
    const char* macro = *ssFileCallbackSlot(ctx->doc, i);
    if (macro && *macro) fdump(ctx, "%s: %s\n", ssFileCallbackKeys[i], macro);
  }
}

void DumpHooks(SSX* ctx) {
  const SSHookList& list = ctx->doc->hooks;
  for (int i = 0; i < list.count; ++i)
    fdump(ctx, "%s %s %s\n", "*HOOK", list.entries[i].event, list.entries[i].macro);
}

// One line per entry in table order, trailing blank included: readers take the
// numbers from the end, so the name may hold blanks.
void DumpColorMap(SSX* ctx) {
  const SSColorTable& t = ctx->doc->colorMap;
  fdump(ctx, "COLORMAP\n");
  for (int i = 0; i < t.count; ++i) {
    const SSColorDef& c = t.entries[i];
    fdump(ctx, "%s %d %d %d %d %d %d \n", c.name, int(c.value), c.cmyk[0], c.cmyk[1], c.cmyk[2], c.cmyk[3],
          c.flag);
  }
  fdump(ctx, "END COLORMAP\n");
}

void DumpRtLinkLoadOptions(SSX* ctx) {
  const SSDoc* d = ctx->doc;
  fdump(ctx, "No Auto Start Rt: %d\n", (d->calcFlags[1] & CALC2_RT_NO_AUTO) ? 1 : 0);
  fdump(ctx, "No Auto Link Update: %d\n", (d->calcFlags[1] & CALC2_NO_LINK_UPDATE) ? 1 : 0);
  fdump(ctx, "No Auto Start OD: %d\n", (d->calcFlags[1] & CALC2_NO_AUTO_OD) ? 1 : 0);
  fdump(ctx, "No Auto Start Rt Insert: %d\n", (d->calcFlags[1] & CALC2_NO_AUTO_RT_INSERT) ? 1 : 0);
}

void DumpHyperlinkForRng(SSX* ctx) {
  const uint32_t table = ctx->doc->hyperlinks;
  fdump(ctx, "Range Hyperlink Table Start\n");
  for (int i = 0, n = zSizeArray(ctx, table); i < n; ++i) {
    const auto* rec = static_cast<const HyperlinkRec*>(ReadArrayP(ctx, table, i));
    const char* address = rec ? StrText(ctx, rec->address) : nullptr;
    if (!address) continue;
    char range[96];
    getfullrngstr(ctx, range, &rec->rng);
    fdump(ctx, "<%s> <%s>\n", range, address);
  }
  fdump(ctx, "Range Hyperlink Table End\n");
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
// file whole. An existing file keeps its permissions, as opening it for writing keeps
// them; a new one takes the usual permissions of a new document.
int saveBytes(const char* path, const char* bytes, size_t count) {
  struct stat st;
  const mode_t mode = stat(path, &st) == 0 ? st.st_mode & 07777 : KvNewFileMode();
  KvReplaceResult r = KvSafeReplaceFileBytes(path, mode, bytes, count, ".ksXXXXXX");
  if (r.stage == KV_REPLACE_OK) return 0;
  errno = r.err;
  return ErrnoErr();
}

}  // namespace

void fdump(SSX* ctx, const char* format, ...) {
  SSDumpWriter& w = ssDumpWriter();
  char piece[kPieceMax + 1];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(piece, sizeof piece, format, args);
  va_end(args);
  // A cut piece keeps the newline its format ends with.
  if (n > kPieceMax) {
    const size_t f = std::strlen(format);
    if (f && format[f - 1] == '\n') piece[kPieceMax - 1] = '\n';
  }
  if (ss_fdump(ctx, &w.buffer, w.lineLength, &w.info, piece) != 0) throw DumpFailed{ErrnoErr()};
}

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
  // Built in one text kept across calls: a document writes millions of these.
  static std::string line;
  line.clear();
  const int kind = cell->kind;
  if (cell->attr < w.attrCount && !w.attrStrings[cell->attr].empty()) line = w.attrStrings[cell->attr];
  else if (cell->attr < w.attrCount) ssGetDumpAttrStr(ctx, line, cell->attr);
  else line = "(DN||) ";
  // Values as displayed turn a formula's text result into a text constant: it is
  // marked as text like a text cell, or a reader would take it as a number.
  if (kind == SS_KIND_TEXT || (mode == SS_DUMP_DISPLAYED && kind == SS_KIND_FORM_TEXT))
    if (const size_t open = line.find('('); open != std::string::npos) line.insert(open + 1, 1, '\'');
  char coord[40];
  const Coord at{cell->row, int16_t(cell->col()), int16_t(cell->sheet())};
  const int n = getfullstrcord(ctx, coord, &at);
  if (char* colon = static_cast<char*>(std::memchr(coord, ':', size_t(n)))) *colon = '!';
  line.append(coord, size_t(n));
  std::string value;
  if ((kind >= SS_KIND_NUMBER && kind <= SS_KIND_ERROR) || mode == SS_DUMP_DISPLAYED) {
    if (CellIsText(ctx, kind)) {
      // A text is shown as it stands: taken whole, not cut to a display line.
      const char* text = StrText(ctx, cell->content);
      value = text ? text : "";
    } else if (kind == SS_KIND_BLANK || mode == SS_DUMP_DISPLAYED) {
      char shown[FORM_TEXT_MAX + 1];
      ssNewDspStr(ctx, cellId, shown, sizeof shown, 0);
      value = shown;
      // A computed value the display gives no text for is written as the value
      // itself: the line must read back as that constant, not as an empty cell.
      if (value.empty() && kind == SS_KIND_FORM_NUM) BestDspStr(ctx, cell->value, value, false);
      if (value.empty() && kind == SS_KIND_FORM_TEXT) value = resultText(ctx, cell);
    } else {
      // Not-available and error cells keep their state in the kind; their number is
      // the code a formula reading them gets, which is what the line carries.
      const double number = kind == SS_KIND_NA ? sSPLNA : kind == SS_KIND_ERROR ? sSPLERROR : cell->value;
      if (mode == SS_DUMP_LOCAL_DECIMAL && w.docSymbols) {
        // The document's own decimal character, not the English one of the write.
        NumberSymbols* english = ctx->symbols;
        ctx->symbols = w.docSymbols;
        BestDspStr(ctx, number, value, true);
        ctx->symbols = english;
      } else {
        BestDspStr(ctx, number, value, mode == SS_DUMP_LOCAL_DECIMAL);
      }
    }
    line += ": ";
    line += value;
    line += '\n';
    dumpLine(ctx, line);
    return;
  }
  const uint32_t formId = cell->content;
  const bool written = w.writtenForms.count(formId) != 0;
  if (!written && mode != SS_DUMP_EXPORT) w.writtenForms.insert(formId);
  line += written ? ". " : "; ";
  line += formulaValue(ctx, cellId, cell);
  line += "  ";
  if (cell->arrayNum) {
    // The document's table of array ranges holds it; a loaded document has no
    // window list of them.
    Rng range{at.row, at.row, at.col, at.sheet, at.col, at.sheet};
    ssArrayFormulaRange(ctx, cell->arrayNum, &range);
    char text[80];
    getfullrngstr(ctx, text, &range);
    line += "~" + std::string(text) + "~  ";
  }
  if (written) {
    line += std::to_string(formId);
    line += '\n';
    dumpLine(ctx, line);
    return;
  }
  char formula[FORM_TEXT_MAX + 1];
  dGetDspForm(ctx, formId, formula, at.col, at.row, at.sheet);
  line += formula;
  line += '\n';
  dumpLine(ctx, line);
  if (mode != SS_DUMP_EXPORT) fdump(ctx, "Formula: %u\n", formId);
}

int DumpPellum(SSX* ctx, double revision, const char* path, int mode, int lineLength, int encrypt) {
  // A command that leaves its formulas to the next recalculation (what-if tables,
  // sorts) may be followed by a save at once: under automatic calculation the file
  // gets the computed values, never the not-computed marker.
  if (ctx->recalcNeeded && ctx->doc->calcMode == 1) ReCalc(ctx, 0);
  SSDumpWriter& w = ssDumpWriter();
  w.lineLength = lineLength;
  w.dumping = true;
  if (w.buffer.data) ssFreeWriteBuf(ctx, &w.buffer);   // a kept text nobody took
  if (!ssAllocWriteBuf(ctx, &w.buffer)) {
    w.dumping = false;
    return ErrnoErr();
  }
  int status = 0;
  try {
    const SSFileForms forms(ctx);
    w.docSymbols = forms.documentSymbols();
    DumpHeader(ctx, encrypt);
    DumpFileComments(ctx);
    DumpKvLinkDirectives(ctx);
    fdump(ctx, "Spreadsheet Dump Rev %2.2lf Line Length %d\n", revision, lineLength);
    fdump(ctx, "Current Doc Real Name: %s\n", w.realName ? w.realName : path ? path : "");
    DumpHooks(ctx);
    DumpCallbacks(ctx);
    DumpColorMap(ctx);
    DumpFontFaces(ctx);
    DumpAttrTable(ctx, true);
    DumpExtLinks(ctx);
    DumpRtLinkLoadOptions(ctx);
    DumpHyperlinkForRng(ctx);
    DumpStatus(ctx);
    DumpHdrftrs(ctx);
    w.writtenForms.clear();
    DumpRtStuff(ctx);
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
  w.docSymbols = nullptr;
  w.dumping = false;
  return status;
}

void SSDumpRange(SSX* ctx, const Rng* range, int mode) {
  SSDumpWriter& w = ssDumpWriter();
  const bool wasDumping = w.dumping;
  w.dumping = true;
  Rng formats = *range;
  formats.sheet2 = std::min<int16_t>(formats.sheet2, int16_t(std::max<int>(ctx->doc->maxSheet, 0)));
  DumpRowColFormats(ctx, &formats);
  Rng cut = *range;
  if (ssTruncRangeToBounds(ctx, &cut)) {
    for (int s = cut.sheet1; s <= cut.sheet2; ++s)
      for (int row = cut.row1; row <= cut.row2; ++row) {
        if (!ssGetRowP(ctx, s, row)) continue;
        for (int col = cut.col1; col <= cut.col2; ++col)
          if (const uint32_t id = GetCell(ctx, col, row, s)) DumpOne(ctx, id, mode);
      }
  }
  w.dumping = wasDumping;
}

int SSWriteToClipBoard(SSX* ctx, std::string* contents, char* nameBuffer, size_t nameSize, const Rng* range) {
  SSDumpWriter& w = ssDumpWriter();
  const char* dir = std::getenv("TMPDIR");
  std::string path = std::string(dir && *dir ? dir : "/tmp") + "/ssclipXXXXXX";
  // Created exclusively, so that no other file is ever written through the name.
  const int fd = mkstemp(path.data());
  if (fd < 0) return ErrnoErr();
  if (nameBuffer && nameSize) std::snprintf(nameBuffer, nameSize, "%s", path.c_str());
  if (w.buffer.data) ssFreeWriteBuf(ctx, &w.buffer);
  int status = 0;
  if (!ssAllocWriteBuf(ctx, &w.buffer)) status = ErrnoErr();
  w.dumping = true;
  if (status == 0) {
    try {
      const SSFileForms forms(ctx);
      w.docSymbols = forms.documentSymbols();
      DumpHeader(ctx, 0);
      fdump(ctx, "Spreadsheet Dump Rev %2.2lf Line Length %d\n", ctx->doc->revision, w.lineLength);
      fdump(ctx, "Current Doc Real Name: %s\n", "");
      char text[96];
      getfullrngstr(ctx, text, range);
      fdump(ctx, "ClipBoard File: Range:%s Type:%s\n", text, ctx->doc->clipState == 2 ? "Cut" : "Copy");
      DumpColorMap(ctx);
      DumpFontFaces(ctx);
      DumpAttrTable(ctx, true);
      fdump(ctx, "Date Numbers Standard\n");
      w.writtenForms.clear();
      SSDumpRange(ctx, range, SS_DUMP_EXPORT);
      DumpFileEnder(ctx);
    } catch (const DumpFailed& f) {
      status = f.code;
    }
  }
  if (status == 0) {
    size_t done = 0;
    while (done < size_t(w.buffer.length)) {
      const ssize_t n = write(fd, w.buffer.data + done, size_t(w.buffer.length) - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        status = ErrnoErr();
        break;
      }
      done += size_t(n);
    }
  }
  if (close(fd) != 0 && status == 0) status = ErrnoErr();
  if (contents && status == 0) contents->assign(w.buffer.data, size_t(w.buffer.length));
  if (w.buffer.data) ssFreeWriteBuf(ctx, &w.buffer);
  freeDumpAttrTable(ctx);
  w.writtenForms.clear();
  w.docSymbols = nullptr;
  w.dumping = false;
  // With the contents taken into the caller's file object the file is not kept.
  if (contents) unlink(path.c_str());
  return status;
}

namespace {

int dumpDocument(SSX* ctx, const char* path, int mode, std::string* text) {
  SSDumpWriter& w = ssDumpWriter();
  const bool viaBuffer = !std::getenv("SS_NO_WRITE_TO_BUFFER");
  if (!text) {
    if (!viaBuffer) return DumpPellum(ctx, ctx->doc->revision, path, mode, SS_DUMP_LINE_LENGTH, 0);
    w.keepBuffer = true;
    int status = DumpPellum(ctx, ctx->doc->revision, path, mode, SS_DUMP_LINE_LENGTH, 0);
    w.keepBuffer = false;
    if (status == 0) status = saveBytes(path, w.buffer.data, size_t(w.buffer.length));
    ssFreeWriteBuf(ctx, &w.buffer);
    return status;
  }
  if (viaBuffer) {
    w.keepBuffer = true;
    const int status = DumpPellum(ctx, ctx->doc->revision, path, mode, SS_DUMP_LINE_LENGTH, 0);
    w.keepBuffer = false;
    if (status == 0) text->assign(w.buffer.data, size_t(w.buffer.length));
    ssFreeWriteBuf(ctx, &w.buffer);
    return status;
  }
  // Without the buffer the text goes through a file of its own and is read back.
  const char* dir = std::getenv("TMPDIR");
  std::string temp = std::string(dir && *dir ? dir : "/tmp") + "/ssdumpXXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) return ErrnoErr();
  close(fd);
  w.realName = path;
  int status = DumpPellum(ctx, ctx->doc->revision, temp.c_str(), mode, SS_DUMP_LINE_LENGTH, 0);
  w.realName = nullptr;
  if (status == 0) {
    std::FILE* in = std::fopen(temp.c_str(), "rb");
    if (!in) {
      status = ErrnoErr();
    } else {
      text->clear();
      char chunk[65536];
      size_t n = 0;
      while ((n = std::fread(chunk, 1, sizeof chunk, in)) > 0) text->append(chunk, n);
      if (std::ferror(in)) status = ErrnoErr();
      std::fclose(in);
    }
  }
  unlink(temp.c_str());
  return status;
}

}  // namespace

int ssDumpDocumentText(SSX* ctx, const char* path, std::string* text) {
  return dumpDocument(ctx, path, SS_DUMP_NORMAL, text);
}

int ssDumpDocument(SSX* ctx, const char* path, int mode, std::string* text) {
  SSDumpWriter& w = ssDumpWriter();
  w.stampRevision = true;
  const int status = dumpDocument(ctx, path, mode, text);
  w.stampRevision = false;
  return status;
}

void ssDumpRawBytes(SSX* ctx, const char* bytes, size_t count) {
  if (!ssWriteToBuf(ctx, &ssDumpWriter().buffer, bytes, count)) throw DumpFailed{ErrnoErr()};
}
