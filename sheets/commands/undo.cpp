// The undo journal: opening and closing steps, and the buffered writing of cell and
// object notes. Notes are written only while a step records and no sub-step
// suppresses them; a failed write stops recording and the step cannot be undone.
#include "undo.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "objtable.h"
#include "ofruntime.h"
#include "rowcol.h"
#include "shared.h"
#include "uisvc.h"

namespace {

// Numbers go out low byte first whatever the machine's own order. Only the low 16 bits of v are
// kept, which put32 relies on for its lower half.
void put16(unsigned char* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
void put32(unsigned char* p, uint32_t v) {
  put16(p, v);
  put16(p + 2, v >> 16);
}
// The bit pattern is stored as it is, so the value comes back exactly, with no rounding through
// text.
void putDouble(unsigned char* p, double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, 8);
  put32(p, uint32_t(bits));
  put32(p + 4, uint32_t(bits >> 32));
}

// One write may take fewer bytes than asked, so the loop goes on from where it stopped. An
// interrupted call is tried again; a return of 0 counts as failure, or the loop could spin for
// ever.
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

// The note functions ask this before they build a note, because Uwrite tests undoRecording alone
// and would let a suppressed note through.
bool recording(SSX* ctx) { return ctx->undoRecording && !ctx->undoSuppressed; }

// Writes out the buffered notes; a short write ends recording.
bool flush(SSX* ctx) {
  if (ctx->undoBuffered == 0) return true;
  bool ok = writeAll(ctx->undoFd, ctx->undoBuf, size_t(ctx->undoBuffered));
  if (ok) ctx->undoLength += ctx->undoBuffered;
  else ctx->undoRecording = 0;
  // The buffer is emptied after a failure too: the step is lost by then, and undoLength counts
  // only bytes that reached the file.
  ctx->undoBuffered = 0;
  return ok;
}

// Appends bytes to the journal, rounded up to whole 16-bit words; small notes wait in
// the buffer, large ones go straight to the file after it.
void Uwrite(SSX* ctx, const unsigned char* bytes, size_t n) {
  if (!ctx->undoRecording) return;
  // 5 bytes take up 6, and 6 stay 6.
  size_t even = (n + 1) & ~size_t(1);
  if (size_t(ctx->undoBuffered) + even <= UNDO_BUF_BYTES) {
    std::memcpy(ctx->undoBuf + ctx->undoBuffered, bytes, n);
    if (even > n) ctx->undoBuf[ctx->undoBuffered + int32_t(n)] = 0;
    ctx->undoBuffered += int32_t(even);
    return;
  }
  // Waiting notes must reach the file first, or the journal would be out of order. A small note
  // that no longer fits in the buffer takes this path too.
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
  // mkstemp writes the real name into path in place, so undoPath can be filled only after it.
  int fd = mkstemp(path.data());
  if (fd < 0) return false;
  ctx->undoPath = static_cast<char*>(TaskAlloc(ctx->task, path.size() + 1));
  // With no stored path ssFreeUndo could not find the file to remove it, so it goes at once.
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
  if (code == 0) return;
  if (!ctx->undoBuf) ctx->undoBuf = static_cast<unsigned char*>(TaskAlloc(ctx->task, UNDO_BUF_BYTES));
  ctx->undoRecording = 0;
  if (ctx->undoBuf && makeJournal(ctx)) {
    if (ctx->undoFd < 0) ctx->undoFd = open(ctx->undoPath, O_RDWR);
    // Each recorded step overwrites the journal from its start. The file is not cut, so older
    // bytes may follow, and undoLength marks where this step's notes end.
    if (ctx->undoFd >= 0 && lseek(ctx->undoFd, 0, SEEK_SET) == 0)
      ctx->undoRecording = 1;
  }
  ctx->undoLength = 0;
  ctx->undoBuffered = 0;
  ctx->undoSuppressed = 0;
  ctx->overPut[0] = ctx->overPut[1] = 0;
}

void UndoEnd(SSX* ctx) {
  // The flush must come before the test below: if the last write fails it clears undoRecording,
  // and the step's state is then dropped as well.
  if (ctx->undoRecording) flush(ctx);
  if (ctx->doc->undoState != 0 && !ctx->undoRecording) ctx->doc->undoState = 0;
  ctx->undoRecording = 0;
  if (ctx->doc->undoState == 10) WarnOverPut(ctx);
}

void NoteCell(SSX* ctx, const Coord* coord, const CellObj* cell) { DoNoteCell(ctx, coord, cell, -1); }

// The body's length is written after the body, so the start of a note can be found from its end.
// For a missing cell the kind is UNDO_NO_CELL, and the attribute is attrIndex or, when that is
// negative, the one looked up for the position.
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
      // The string follows its cell's note, so reading back from the end meets the string first.
      NoteObject(ctx, UNDO_STRING, cell->content, s, s->size);
    }
  }
}

void NoteObject(SSX* ctx, int kind, uint32_t id, const void* bytes, int length) {
  if (!recording(ctx) || length < 0) return;
  // Padding to 4 bytes: a length of 5 becomes 8, the note takes 8 + 8 + 4 = 20 bytes, and its
  // closing length is 16, which leaves out the closing field itself.
  const size_t padded = (size_t(length) + 3) & ~size_t(3);
  std::string rec(8 + padded + 4, '\0');
  auto* p = reinterpret_cast<unsigned char*>(rec.data());
  put32(p, uint32_t(kind));
  put32(p + 4, id);
  if (length > 0) std::memcpy(p + 8, bytes, size_t(length));
  put32(p + 8 + padded, uint32_t(8 + padded));
  Uwrite(ctx, p, rec.size());
}

int WarnOverPut(SSX* ctx) {
  // UndoStart clears this mark when it opens a step, so an earlier step's mark does not ring the
  // bell again.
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
  // With these fields reset, a later UndoStart allocates a new buffer and makes a new journal.
  ctx->undoPath = nullptr;
  ctx->undoBuf = nullptr;
  ctx->undoFd = -1;
  ctx->undoRecording = 0;
}
