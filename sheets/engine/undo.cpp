// The undo journal: opening and closing steps, and the buffered writing of cell and
// object notes. Notes are written only while a step records and no sub-step
// suppresses them; a failed write stops recording and the step cannot be undone.
#include "undo.h"

#include "arrayform.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "cellput.h"
#include "entrysvc.h"
#include "kelbdata.h"
#include "kvbytes.h"
#include "kvdatafile.h"
#include "kvhostsvc.h"
#include "names.h"
#include "refparse.h"
#include "tokens.h"
#include "verify.h"
#include "zarray.h"
#include "objlist.h"
#include "objrec.h"

#include "objtable.h"
#include "ofruntime.h"
#include "rowcol.h"
#include "shared.h"
#include "sheetstore.h"
#include "uisvc.h"

namespace {

void put16(unsigned char* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
void put32(unsigned char* p, uint32_t v) {
  put16(p, v);
  put16(p + 2, v >> 16);
}
void putDouble(unsigned char* p, double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, 8);
  put32(p, uint32_t(bits));
  put32(p + 4, uint32_t(bits >> 32));
}

// A range as 16 bytes: its rows, then first column and sheet, last column and sheet.
void putRng(unsigned char* p, const Rng& r) {
  put32(p, uint32_t(r.row1));
  put32(p + 4, uint32_t(r.row2));
  put16(p + 8, uint16_t(r.col1));
  put16(p + 10, uint16_t(r.sheet1));
  put16(p + 12, uint16_t(r.col2));
  put16(p + 14, uint16_t(r.sheet2));
}

bool writeAll(int fd, const unsigned char* p, size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= size_t(w);
  }
  return true;
}

bool recording(SSX* ctx) { return ctx->undoRecording && !ctx->undoSuppressed; }

// Writes out the buffered notes; a short write ends recording.
bool flush(SSX* ctx) {
  if (ctx->undoBuffered == 0) return true;
  bool ok = writeAll(ctx->undoFd, ctx->undoBuf, size_t(ctx->undoBuffered));
  if (ok) ctx->undoLength += ctx->undoBuffered;
  else ctx->undoRecording = 0;
  ctx->undoBuffered = 0;
  return ok;
}

// Appends bytes to the journal, rounded up to whole 16-bit words; small notes wait in
// the buffer, large ones go straight to the file after it.
void Uwrite(SSX* ctx, const unsigned char* bytes, size_t n) {
  if (!ctx->undoRecording) return;
  size_t even = (n + 1) & ~size_t(1);
  if (size_t(ctx->undoBuffered) + even <= UNDO_BUF_BYTES) {
    std::memcpy(ctx->undoBuf + ctx->undoBuffered, bytes, n);
    if (even > n) ctx->undoBuf[ctx->undoBuffered + int32_t(n)] = 0;
    ctx->undoBuffered += int32_t(even);
    return;
  }
  if (!flush(ctx)) return;
  std::string data(reinterpret_cast<const char*>(bytes), n);
  data.resize(even, '\0');
  if (writeAll(ctx->undoFd, reinterpret_cast<const unsigned char*>(data.data()), even))
    ctx->undoLength += int64_t(even);
  else ctx->undoRecording = 0;
}

// The journal lives in the temporary directory under a name of its own, open for
// reading and writing and readable by the task alone.
bool makeJournal(SSX* ctx) {
  if (ctx->undoPath) return true;
  const char* dir = std::getenv("TMPDIR");
  std::string path = std::string(dir && *dir ? dir : "/tmp") + "/zzSSXXXXXX";
  int fd = mkstemp(path.data());
  if (fd < 0) return false;
  ctx->undoPath = static_cast<char*>(TaskAlloc(ctx->task, path.size() + 1));
  if (!ctx->undoPath) {
    close(fd);
    unlink(path.c_str());
    return false;
  }
  std::memcpy(ctx->undoPath, path.c_str(), path.size() + 1);
  ctx->undoFd = fd;
  return true;
}

}  // namespace

void UndoStart(SSX* ctx, int code) {
  ctx->doc->undoState = code;
  if (SSChangeNotes.undoType) SSChangeNotes.undoType(ctx);
  if (code == 0) return;
  if (!ctx->undoBuf) ctx->undoBuf = static_cast<unsigned char*>(TaskAlloc(ctx->task, UNDO_BUF_BYTES));
  ctx->undoRecording = 0;
  if (ctx->undoBuf && makeJournal(ctx)) {
    if (ctx->undoFd < 0) ctx->undoFd = open(ctx->undoPath, O_RDWR);
    if (ctx->undoFd >= 0 && lseek(ctx->undoFd, 0, SEEK_SET) == 0)
      ctx->undoRecording = 1;
  }
  ctx->undoLength = 0;
  ctx->undoBuffered = 0;
  ctx->undoSuppressed = 0;
  ctx->overPut[0] = ctx->overPut[1] = 0;
}

void UndoEnd(SSX* ctx) {
  if (ctx->undoRecording) flush(ctx);
  if (ctx->doc->undoState != 0 && !ctx->undoRecording) ctx->doc->undoState = 0;
  ctx->undoRecording = 0;
  if (ctx->doc->undoState == 10) WarnOverPut(ctx);
}

void NoteCell(SSX* ctx, const Coord* coord, const CellObj* cell) { DoNoteCell(ctx, coord, cell, -1); }

void DoNoteCell(SSX* ctx, const Coord* coord, const CellObj* cell, int attrIndex) {
  if (!recording(ctx)) return;
  unsigned char rec[UNDO_CELL_BODY + 4] = {};
  put32(rec, UNDO_CELL);
  put32(rec + 8, uint32_t(coord->row));
  put16(rec + 12, uint16_t(coord->col));
  put16(rec + 14, uint16_t(coord->sheet));
  bool text = false;
  if (cell) {
    bool formula = cell->kind >= SS_KIND_FORM_NUM && cell->kind <= SS_KIND_FORM_LAST;
    text = cell->kind >= SS_KIND_TEXT && cell->kind <= SS_KIND_FILE_TEXT2;
    put32(rec + 4, formula || text ? cell->content : 0);
    putDouble(rec + 16, cell->value);
    put16(rec + 24, cell->kind);
    put16(rec + 26, cell->attr);
    put16(rec + 28, formula ? cell->arrayNum : 0);
  } else {
    put16(rec + 24, UNDO_NO_CELL);
    put16(rec + 26, uint16_t(attrIndex >= 0 ? attrIndex : getEmptyCellListItem(ctx, coord)));
  }
  put32(rec + UNDO_CELL_BODY, UNDO_CELL_BODY);
  Uwrite(ctx, rec, sizeof rec);
  if (text) {
    if (StrText(ctx, cell->content)) {
      const auto* s = static_cast<const StrObj*>(ObjPtr(ctx, cell->content));
      NoteObject(ctx, UNDO_STRING, cell->content, s, s->size);
    }
  }
}

void NoteObject(SSX* ctx, int kind, uint32_t id, const void* bytes, int length) {
  if (!recording(ctx) || length < 0) return;
  const size_t padded = (size_t(length) + 3) & ~size_t(3);
  std::string rec(8 + padded + 4, '\0');
  auto* p = reinterpret_cast<unsigned char*>(rec.data());
  put32(p, uint32_t(kind));
  put32(p + 4, id);
  if (length > 0) std::memcpy(p + 8, bytes, size_t(length));
  put32(p + 8 + padded, uint32_t(8 + padded));
  Uwrite(ctx, p, rec.size());
}

void NoteGrObject(SSX* ctx, const SSObj* obj) {
  if (!recording(ctx) || !obj) return;
  const size_t nameLength = std::strlen(obj->name);
  const size_t padded = (56 + nameLength + 3) & ~size_t(3);
  std::string rec(padded + 4, '\0');
  auto* p = reinterpret_cast<unsigned char*>(rec.data());
  put32(p, UNDO_GROBJECT);
  put32(p + 4, uint32_t(nameLength));
  putRng(p + 8, obj->rng);
  const double offsets[4] = {obj->topXOff, obj->topYOff, obj->botXOff, obj->botYOff};
  std::memcpy(p + 24, offsets, sizeof offsets);
  std::memcpy(p + 56, obj->name, nameLength);
  put32(p + padded, uint32_t(padded));
  Uwrite(ctx, p, rec.size());
}

void NoteDoneWithChartGroups(SSX* ctx, KelData entry) {
  if (!recording(ctx) || KvIsNullWord(entry)) return;
  char* text = nullptr;
  int length = 0;
  KelWriteDataToBuf(entry, &text, &length);
  const size_t padded = (8 + size_t(length) + 1 + 3) & ~size_t(3);
  std::string rec(padded + 4, '\0');
  auto* p = reinterpret_cast<unsigned char*>(rec.data());
  put32(p, UNDO_CHART_GROUPS);
  put32(p + 4, uint32_t(length));
  std::memcpy(p + 8, text, size_t(length));
  KelDestroyDataBuf();
  put32(p + padded, uint32_t(padded));
  Uwrite(ctx, p, rec.size());
}

int WarnOverPut(SSX* ctx) {
  if (!ctx->overPut[0]) return 0;
  bellmsg(ctx, 20571);
  return 1;
}

void ssFreeUndo(SSX* ctx) {
  if (ctx->undoPath) {
    if (ctx->undoFd >= 0) close(ctx->undoFd);
    unlink(ctx->undoPath);
    TaskFree(ctx->task, ctx->undoPath);
  }
  TaskFree(ctx->task, ctx->undoBuf);
  ctx->undoPath = nullptr;
  ctx->undoBuf = nullptr;
  ctx->undoFd = -1;
  ctx->undoRecording = 0;
}

// ---- notes of formulas, open cells, array formulas and row and column formats ----

namespace {

// The array-constant numbers a formula's tokens hold, in token order.
std::vector<uint32_t> arrayConstsOf(const unsigned char* bytes, int32_t size) {
  std::vector<uint32_t> out;
  for (int32_t at = FORM_TOKENS_AT; at + 4 <= size;) {
    const int16_t kind = TokWord(bytes + at, 0);
    if (kind == ZTK_END || kind < 0 || kind >= ZTK_KINDS) break;
    const int n = kind == ZTK_PART ? 4 : ZtkSizes[kind];
    if (at + n > size) break;
    if (kind == ZTK_ARRAY) out.push_back(TokLong(bytes + at, 4));
    at += n;
  }
  return out;
}

}  // namespace

void NoteFormula(SSX* ctx, uint32_t id) {
  if (!recording(ctx)) return;
  const auto* f = static_cast<const FormObj*>(ObjPtr(ctx, id));
  if (!f || f->size < FORM_TOKENS_AT) return;
  const auto* bytes = reinterpret_cast<const unsigned char*>(f);
  std::string body(8, '\0');
  auto* p = reinterpret_cast<unsigned char*>(body.data());
  put32(p, UNDO_FORMULA);
  put32(p + 4, id);
  body.append(reinterpret_cast<const char*>(bytes), size_t(f->size));
  body.resize((body.size() + 3) & ~size_t(3), '\0');
  for (uint32_t number : arrayConstsOf(bytes, f->size)) {
    char* text = nullptr;
    int length = 0;
    KelWriteDataToBuf(ssArrayConst(ctx, number), &text, &length);
    unsigned char len[4];
    put32(len, uint32_t(length));
    body.append(reinterpret_cast<const char*>(len), 4);
    body.append(text, size_t(length));
    body.resize((body.size() + 3) & ~size_t(3), '\0');
    KelDestroyDataBuf();
  }
  unsigned char trailer[4];
  put32(trailer, uint32_t(body.size()));
  body.append(reinterpret_cast<const char*>(trailer), 4);
  Uwrite(ctx, reinterpret_cast<const unsigned char*>(body.data()), body.size());
}

void NoteOpenCell(SSX* ctx, const Coord* coord) {
  if (!recording(ctx)) return;
  unsigned char rec[16];
  put32(rec, UNDO_OPEN_CELL);
  put32(rec + 4, uint32_t(coord->row));
  put16(rec + 8, uint16_t(coord->col));
  put16(rec + 10, uint16_t(coord->sheet));
  put32(rec + 12, 12);
  Uwrite(ctx, rec, sizeof rec);
}

void NoteArrayFormEntry(SSX* ctx, const Rng* e, int number) {
  if (!recording(ctx)) return;
  unsigned char rec[28] = {};
  put32(rec, UNDO_ARRAY_FORM);
  put16(rec + 4, uint16_t(number));
  putRng(rec + 8, *e);
  put32(rec + 24, 24);
  Uwrite(ctx, rec, sizeof rec);
}

void NoteStructure(SSX* ctx, int insert, int dim, const Rng* r, int n) {
  if (!recording(ctx)) return;
  unsigned char rec[32] = {};
  put32(rec, UNDO_STRUCTURE);
  put16(rec + 4, uint16_t(insert));
  put16(rec + 6, uint16_t(dim));
  putRng(rec + 8, *r);
  put32(rec + 24, uint32_t(n));
  put32(rec + 28, 28);
  Uwrite(ctx, rec, sizeof rec);
}

void NoteRowColFormat(SSX* ctx, int sheet, const RowColFormat* format, int remove, int isRow) {
  if (!recording(ctx) || !format) return;
  if (isRow)
    for (int col = format->listCount - 1; col >= 0; --col)
      if (format->list[col]) {
        Coord at{format->key, int16_t(col), int16_t(sheet)};
        DoNoteCell(ctx, &at, nullptr, format->list[col]);
      }
  unsigned char rec[28] = {};
  put32(rec, UNDO_ROWCOL);
  put32(rec + 8, uint32_t(sheet));
  put32(rec + 12, uint32_t(isRow ? 1 : 0));
  put32(rec + 16, format->key);
  put16(rec + 20, format->attr);
  rec[22] = remove ? 1 : 0;
  put32(rec + 24, 24);
  Uwrite(ctx, rec, sizeof rec);
}

namespace {

constexpr int kNameBody = 124;

void putRRng(unsigned char* p, const RRng& r) {
  put32(p, uint32_t(r.rowA));
  put32(p + 4, uint32_t(r.rowB));
  const int16_t w[10] = {r.colB, r.colA, r.sheetA, r.colAAbs, r.rowAAbs, r.sheetAAbs, r.sheetB, r.colBAbs, r.rowBAbs, r.sheetBAbs};
  for (int i = 0; i < 10; ++i) put16(p + 8 + 2 * i, uint16_t(w[i]));
}

}  // namespace

void NoteName(SSX* ctx, int kind, uint32_t id) {
  const NameObj* nm = NamePtr(ctx, id);
  if (!recording(ctx) || !nm) return;
  unsigned char rec[kNameBody + 4] = {};
  put32(rec, uint32_t(kind));
  put32(rec + 4, id);
  put32(rec + 8, nm->exprForm);
  putRRng(rec + 12, nm->saved);
  putRRng(rec + 40, nm->def);
  const uint32_t words[6] = {nm->linkDoc, nm->linkSource, nm->linkPath, nm->linkTime, uint32_t(nm->hash), nm->flags};
  for (int i = 0; i < 6; ++i) put32(rec + 68 + 4 * i, words[i]);
  std::memcpy(rec + 92, nm->text, sizeof nm->text);
  put32(rec + kNameBody, kNameBody);
  Uwrite(ctx, rec, sizeof rec);
}

void NoteNameText(SSX* ctx, const char* text) {
  const std::string t = text ? text : "";
  NoteObject(ctx, UNDO_NAME, 0, t.c_str(), int(t.size() + 1));
}

// ---- replay ------------------------------------------------------------------------

namespace {

// A journal record's fields are read through a bounded reader over its body: a
// record too short for the fields its kind has throws KvByteError, which the replay
// counts as damage.
Rng getRng(const KvByteReader& b, size_t at) {
  return Rng{int32_t(b.le32At(at)),      int32_t(b.le32At(at + 4)),  int16_t(b.le16At(at + 8)),
             int16_t(b.le16At(at + 10)), int16_t(b.le16At(at + 12)), int16_t(b.le16At(at + 14))};
}
double getDouble(const KvByteReader& b, size_t at) {
  const uint64_t bits = uint64_t(b.le32At(at)) | uint64_t(b.le32At(at + 4)) << 32;
  double v;
  std::memcpy(&v, &bits, 8);
  return v;
}
// The text of n bytes at a position, up to its first NUL.
std::string getText(const KvByteReader& b, size_t at, size_t n) {
  const char* text = reinterpret_cast<const char*>(b.bytesAt(at, n));
  return std::string(text, strnlen(text, n));
}

// The state of one replay: the ids of re-created strings and formulas by the ids
// they had, and the array-formula entries collected for the cells before them.
struct Replay {
  Replay(SSX* c, int f) : ctx(c), fd(f) {}
  SSX* ctx;
  int fd;
  std::map<uint32_t, uint32_t> ids;
  std::map<int, Rng> arrayForms;
  int reads = 0;
  bool failed = false;
  // A record too short for its kind, or a name's texts missing: the record is
  // passed over and the undo is reported as failed once the rest is replayed.
  bool damaged = false;

  // The journal is read from its end back to its start: a window of it is kept,
  // reloaded so that it ends where the next read ends.
  std::vector<unsigned char> window = std::vector<unsigned char>(size_t(1) << 16);
  int64_t windowStart = 0, windowEnd = 0;

  bool fill(int64_t start, int64_t end) {
    size_t got = 0;
    const size_t n = size_t(end - start);
    while (got < n) {
      const ssize_t r = pread(fd, window.data() + got, n - got, off_t(start + int64_t(got)));
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) return false;
      got += size_t(r);
    }
    windowStart = start;
    windowEnd = end;
    return true;
  }

  // Reads n bytes at the position; a short read ends the replay.
  bool readAt(int64_t at, unsigned char* out, size_t n) {
    if (failed) return false;
    if (n > 2) ++reads;
    if (at < windowStart || at + int64_t(n) > windowEnd) {
      if (n > window.size()) window.resize(n);
      if (!fill(std::max<int64_t>(0, at + int64_t(n) - int64_t(window.size())), at + int64_t(n))) {
        failed = true;
        return false;
      }
    }
    std::memcpy(out, window.data() + (at - windowStart), n);
    return true;
  }
  uint32_t mapped(uint32_t id) const {
    auto it = ids.find(id);
    return it == ids.end() ? id : it->second;
  }
};

RRng getRRng(const KvByteReader& b, size_t at) {
  RRng r{};
  r.rowA = int32_t(b.le32At(at));
  r.rowB = int32_t(b.le32At(at + 4));
  int16_t* w[10] = {&r.colB, &r.colA, &r.sheetA, &r.colAAbs, &r.rowAAbs, &r.sheetAAbs, &r.sheetB, &r.colBAbs, &r.rowBAbs, &r.sheetBAbs};
  for (int i = 0; i < 10; ++i) *w[i] = int16_t(b.le16At(at + 8 + 2 * size_t(i)));
  return r;
}

// A journalled name's fields.
NameObj nameOf(const KvByteReader& b) {
  b.need(kNameBody);
  NameObj nm{};
  nm.exprForm = b.le32At(8);
  nm.saved = getRRng(b, 12);
  nm.def = getRRng(b, 40);
  nm.linkDoc = b.le32At(68);
  nm.linkSource = b.le32At(72);
  nm.linkPath = b.le32At(76);
  nm.linkTime = b.le32At(80);
  nm.hash = int32_t(b.le32At(84));
  nm.flags = b.le32At(88);
  std::memcpy(nm.text, b.bytesAt(92, sizeof nm.text), sizeof nm.text);
  nm.text[sizeof nm.text - 1] = 0;
  return nm;
}

// A string object's bytes follow the record's id: its size at 4, its text from 8.
void replayString(Replay& r, const KvByteReader& body) {
  const uint32_t old = body.le32At(4);
  const int32_t size = int32_t(body.le32At(12));
  if (size < STR_OBJ_EXTRA) throw KvByteError("string object shorter than its header");
  const std::string text = getText(body, 16, size_t(size) - 8);
  if (const uint32_t id = mkshared(r.ctx, text.c_str())) r.ids[old] = id;
}

void replayFormula(Replay& r, const KvByteReader& body) {
  SSX* ctx = r.ctx;
  const uint32_t old = body.le32At(4);
  const int32_t size = int32_t(body.le32At(8 + 8));
  if (size < FORM_TOKENS_AT) throw KvByteError("formula object shorter than its header");
  const unsigned char* object = body.bytesAt(8, size_t(size));
  const uint32_t id = objAlloc(ctx, size, SS_TYPE_FORM);
  if (!id) return;
  auto* bytes = static_cast<unsigned char*>(ObjPtr(ctx, id));
  std::memcpy(bytes, object, size_t(size));
  reinterpret_cast<FormObj*>(bytes)->refs = 0;
  // The constants follow the formula's bytes, each a length and a KEL data text.
  size_t at = (8 + size_t(size) + 3) & ~size_t(3);
  for (int32_t t = FORM_TOKENS_AT; t + 4 <= size;) {
    unsigned char* tok = bytes + t;
    const int16_t kind = TokWord(tok, 0);
    if (kind == ZTK_END || kind < 0 || kind >= ZTK_KINDS) break;
    const int len = kind == ZTK_PART ? 4 : ZtkSizes[kind];
    if (t + len > size) break;
    if (kind == ZTK_TEXT || kind == ZTK_COMMENT) {
      SetTokLong(tok, 4, strcopy(ctx, r.mapped(TokLong(tok, 4))));
    } else if (kind == ZTK_ARRAY) {
      // A constant the record has not is a null value; the formula is still made,
      // since the cells that referred to it come back with it, and the loss is
      // reported.
      KelData value = 0;
      const size_t textLen = body.le32AtOr(at, 0);
      if (body.fits(at, 4) && body.fits(at + 4, textLen)) {
        char* text = static_cast<char*>(TaskAlloc(ctx->task, textLen + 1));
        if (text) {
          std::memcpy(text, body.bytesAt(at + 4, textLen), textLen);
          text[textLen] = 0;
          // A constant whose text is no KEL data is lost as a missing one is.
          try {
            value = KelReadDataFromBuffer(ctx->task, text, int(textLen));
          } catch (const KelMacroError&) {
            r.damaged = true;
          }
        }
        at = (at + 4 + textLen + 3) & ~size_t(3);
      } else {
        r.damaged = true;
      }
      SetTokLong(tok, 4, ssAddArrayConst(ctx, value));
    }
    t += len;
  }
  r.ids[old] = shareform(ctx, id);
}

void replayCell(Replay& r, const KvByteReader& b, int* lowRow, int* highRow) {
  SSX* ctx = r.ctx;
  b.need(UNDO_CELL_BODY);
  uint32_t data = b.le32At(4);
  Coord at{int32_t(b.le32At(8)), int16_t(b.le16At(12)), int16_t(b.le16At(14))};
  const double value = getDouble(b, 16);
  int kind = b.le16At(24);
  const int attr = b.le16At(26);
  int arrayNum = b.le16At(28);
  const bool formula = kind >= SS_KIND_FORM_NUM && kind <= SS_KIND_FORM_LAST;
  const bool text = kind >= SS_KIND_TEXT && kind <= SS_KIND_FILE_TEXT2;
  if (formula || text) {
    if (!data) return;
    data = r.mapped(data);
    if (formula) kind = SS_KIND_FORM_NUM;
  }
  if (arrayNum) {
    auto it = r.arrayForms.find(arrayNum);
    if (it != r.arrayForms.end()) {
      const int number = addArrayFormulaRange(ctx, &it->second);
      if (number > 0) arrayNum = number;
      r.arrayForms.erase(it);
    }
  }
  const bool noCell = kind == UNDO_NO_CELL;
  if (noCell) {
    kind = SS_KIND_REMOVE;
    if (!attr) ssResetRowFormatEntry(ctx, &at);
  }
  const uint32_t id = PutCell(ctx, 0, &at, kind, value, formula || text ? data : 0, arrayNum, formula ? 1 : 0);
  if (noCell && attr) addCellToRowList(ctx, nullptr, at.sheet, at.row, at.col, attr);
  *lowRow = std::min(*lowRow, at.row);
  *highRow = std::max(*highRow, at.row);
  if (noCell) return;
  if (CellObj* c = CellPtr(ctx, id)) {
    c->attr = uint16_t(attr);
    SetChanged(ctx, id, -1);
  }
}

void replayRowCol(Replay& r, const KvByteReader& b) {
  b.need(24);
  const int sheet = int32_t(b.le32At(8)), isRow = b.le32At(12) ? 1 : 0, key = int32_t(b.le32At(16));
  if (b.u8At(22) & 1) {
    DelFormatFromRowCol(r.ctx, sheet, isRow, key);
  } else {
    CellObj cell{};
    cell.attr = b.le16At(20);
    SetFormatForRowCol(r.ctx, sheet, isRow, key, &cell);
  }
}

// Frees what the cell store gave up while the replay ran, newest last.
void releaseDeferred(SSX* ctx) {
  const uint32_t list = ctx->deferredFree;
  if (!list) return;
  ctx->deferredFree = 0;
  for (int i = zSizeArray(ctx, list) - 1; i >= 0; --i) {
    const uint32_t id = zReadArray(ctx, list, nullptr, i, nullptr);
    switch (ObjType(ctx, id)) {
      case SS_TYPE_FORM: formfree(ctx, id); break;
      case SS_TYPE_STRING: strfree(ctx, id); break;
      default: SSFault(ctx, __FILE__, __LINE__); break;
    }
  }
  KillArray(ctx, list);
}

}  // namespace

SSLinkRecreateFn SSUndoRecreateLink = nullptr;
SSUndoReplayHooks SSUndoReplay = {nullptr, nullptr, nullptr};

namespace {

// Creates the journalled link again at its saved place, seen from the cursor, after
// the name of the text `gone` is deleted.
void relinkName(SSX* ctx, const NameObj& saved, const std::string& name, const std::string& document,
                const std::string& source, const std::string& gone) {
  if (!SSUndoRecreateLink) return;
  const Coord base = ctx->curWin ? ctx->curWin->openCell : Coord{0, 0, 0};
  Rng at{};
  if (!getRngFromNameP(ctx, &saved, &at, &base)) return;
  DelName(ctx, gone.c_str());
  const Coord cell{at.row1, at.col1, at.sheet1};
  const int savedOverride = ctx->protectOverride;
  ctx->protectOverride = 1;
  SSUndoRecreateLink(ctx, source.c_str(), document.c_str(), name.c_str(), 1, &cell,
                     (saved.flags & NAME_F_SOURCE_FORMATS) ? 1 : 0);
  ctx->protectOverride = savedOverride;
}

}  // namespace

int Undo(SSX* ctx) {
  SSDoc* d = ctx->doc;
  if (d->undoState == 0) {
    bellmsg(ctx, 20631);
    return 1;
  }
  if (ctx->undoFd >= 0) {
    if (!flush(ctx)) d->undoState = 0;
    close(ctx->undoFd);
    ctx->undoFd = -1;
    ctx->undoRecording = 0;
  }
  const int fd = d->undoState && ctx->undoPath ? open(ctx->undoPath, O_RDONLY) : -1;
  if (fd < 0) {
    d->undoState = 0;
    bellmsg(ctx, 20631);
    return 1;
  }
  Replay r(ctx, fd);
  ctx->undoReplay = 1;
  int lowRow = SS_LAST_ROW + 1, highRow = -1;
  int64_t pos = ctx->undoLength;
  std::vector<unsigned char> body;
  // The record that ends at pos, with pos moved to its start.
  auto recordBefore = [&](std::vector<unsigned char>& out) {
    unsigned char trailer[4];
    const bool read = pos >= 8 && r.readAt(pos - 4, trailer, 4);
    const uint32_t n = read ? KvByteReader(trailer, 4).le32At(0) : 0;
    if (!read || n < 4 || int64_t(n) + 4 > pos) {
      r.failed = true;
      return false;
    }
    pos -= 4 + int64_t(n);
    out.resize(n);
    return r.readAt(pos, out.data(), n);
  };
  // The text of the name text record before the current one; a record of another
  // kind there is damage.
  std::vector<unsigned char> textRec;
  auto textBefore = [&](std::string& text) {
    if (pos <= 0 || !recordBefore(textRec)) return false;
    const KvByteReader t(textRec.data(), textRec.size());
    if (!t.fits(0, 8) || (t.le32At(0) & 0x1F) != UNDO_NAME || t.le32At(4) != 0) {
      r.damaged = true;
      return false;
    }
    text = getText(t, 8, t.size() - 8);
    return true;
  };
  while (pos > 0 && !r.failed) {
    if (!recordBefore(body)) break;
    const KvByteReader b(body.data(), body.size());
    try {
      switch (b.le32At(0) & 0x1F) {
        case UNDO_CELL: replayCell(r, b, &lowRow, &highRow); break;
        case UNDO_STRING: replayString(r, b); break;
        case UNDO_FORMULA: replayFormula(r, b); break;
        case UNDO_NAME_NEW: DelName(ctx, nameOf(b).text); break;
        case UNDO_NAME_GONE: {
          const NameObj saved = nameOf(b);
          std::string text, document, source;
          if (!textBefore(text)) break;
          if (saved.linkDoc) {
            if (!textBefore(document) || !textBefore(source)) break;
            relinkName(ctx, saved, text, document, source, text);
            break;
          }
          if (const uint32_t id = NameLookup(ctx, text.c_str())) RedefName(ctx, id, &saved.def);
          break;
        }
        case UNDO_NAME_CHANGE: {
          const NameObj saved = nameOf(b);
          std::string now, before, document, source;
          if (!textBefore(now) || !textBefore(before)) break;
          if (saved.linkDoc) {
            // Renamed back: the link goes away under its new name and comes back under the old.
            if (!textBefore(document) || !textBefore(source)) break;
            relinkName(ctx, saved, before, document, source, now);
            break;
          }
          if (const uint32_t id = GetNameID(ctx, now.c_str())) {
            CngName(ctx, id, before.c_str());
            RedefName(ctx, id, &saved.def);
          }
          break;
        }
        case UNDO_NAME: {
          const uint32_t id = b.le32At(4);
          if (!id) break;   // a text no name record took
          const NameObj saved = nameOf(b);
          NameObj* nm = ObjType(ctx, id) == SS_TYPE_NAME ? NamePtr(ctx, id) : nullptr;
          if (!nm) break;
          const RRng present = nm->def;
          nm->saved = saved.saved;
          nm->flags = saved.flags;
          nm->exprForm = saved.exprForm;
          if (saved.flags & NAME_F_RELATIVE) {
            nm->def = saved.def;
            nm->flags |= NAME_F_SAVED_CURRENT;
            nm->saved = present;
          } else {
            RedefName(ctx, id, &saved.def);
          }
          break;
        }
        case UNDO_OPEN_CELL: {
          const Coord at{int32_t(b.le32At(4)), int16_t(b.le16At(8)), int16_t(b.le16At(10))};
          if (ctx->curWin) ctx->curWin->openCell = at;
          break;
        }
        case UNDO_ARRAY_FORM: {
          b.need(24);
          r.arrayForms[b.le16At(4)] = getRng(b, 8);
          break;
        }
        case UNDO_ROWCOL: replayRowCol(r, b); break;
        case UNDO_DATABASE:
          b.need(8);
          if (SSUndoReplay.database) SSUndoReplay.database(ctx, body.data() + 8, body.size() - 8);
          break;
        case UNDO_GROBJECT: ssFixObjectForUndo(ctx, body.data(), body.size()); break;
        case UNDO_CHART_GROUPS: {
          const uint32_t length = b.le32At(4);
          std::string text(reinterpret_cast<const char*>(b.bytesAt(8, length)), length);
          if (SSUndoReplay.chartGroups) {
            KelData entry = KvReadKelDatumFromBuf(text.data());
            SSUndoReplay.chartGroups(ctx, entry);
            KvFreeData(entry);
          }
          break;
        }
        case UNDO_STRUCTURE: {
          b.need(28);
          const Rng at = getRng(b, 8);
          if (SSUndoReplay.structure) SSUndoReplay.structure(ctx, b.le16At(4), b.le16At(6), &at, int32_t(b.le32At(24)));
          break;
        }
        default: break;   // kinds whose owners journal nothing here
      }
    } catch (const KvByteError&) {
      r.damaged = true;   // the record is passed over
    }
  }
  close(fd);
  d->undoState = 0;
  ctx->undoReplay = 0;
  releaseDeferred(ctx);
  // Array formulas that the step made or moved are not journalled as entries: their
  // entries follow the formula cells the replay put back.
  ssMendArrayTable(ctx);
  // The step may have reached beyond the used area; what it left is measured anew.
  ComputeBounds(ctx);
  if (r.failed || r.damaged) {
    bellmsg(ctx, 20631);
    return 1;
  }
  return 0;
}

void ssFixObjectForUndo(SSX* ctx, const unsigned char* body, size_t n) {
  const KvByteReader b(body, n);
  const size_t nameLength = b.le32At(4);
  const std::string name(reinterpret_cast<const char*>(b.bytesAt(56, nameLength)), nameLength);
  if (nameLength > SSOBJ_NAME_MAX - 1) return;
  SSObj* obj = GetNamedObj(ctx, name.c_str());
  if (!obj) return;
  obj->rng = getRng(b, 8);
  double offsets[4];
  std::memcpy(offsets, b.bytesAt(24, sizeof offsets), sizeof offsets);
  obj->topXOff = offsets[0];
  obj->topYOff = offsets[1];
  obj->botXOff = offsets[2];
  obj->botYOff = offsets[3];
  obj->flags[0] |= OBJ_F1_RELAYOUT;
}
