// Fuzz target of the spreadsheet's undo journal reader: the bytes are a journal
// file, replayed as the last step of a fresh document that holds a text, numbers,
// an array-constant formula, a name and a row format. Whatever the records claim,
// the replay ends in an undone step or the undo's refusal, never outside a record.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "cellput.h"
#include "funcs.h"
#include "names.h"
#include "ofruntime.h"
#include "rowcol.h"
#include "scratchdir.h"
#include "ssxinit.h"
#include "undo.h"

namespace {

void typed(SSX* ctx, int row, int col, const char* text) {
  ctx->curWin->openCell = Coord{row, int16_t(col), 0};
  LoadCell(ctx, text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  const std::string path = FuzzScratchDir() + "/journal";
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return 0;
  const bool written = std::fwrite(data, 1, size, file) == size;
  if (std::fclose(file) != 0 || !written) return 0;
  SSX* ctx = initSS(0);
  if (!ctx) return 0;
  ssLoadVocabulary(ctx);
  if (ctx->curWin) {
    typed(ctx, 0, 0, "hello");
    typed(ctx, 1, 0, "42");
    typed(ctx, 0, 1, "=SUM({1,2;3,4})");
    typed(ctx, 1, 1, "=A2*2");
  }
  const uint32_t name = NameGen(ctx, "KEPT", 1);
  RRng def{};
  def.rowA = def.rowB = 3;
  if (name) RedefName(ctx, name, &def);
  CellObj rowFormat{};
  rowFormat.attr = 1;
  SetFormatForRowCol(ctx, 0, 1, 4, &rowFormat);
  // The journal as the document's own, of a step just ended.
  ctx->undoPath = static_cast<char*>(TaskAlloc(ctx->task, path.size() + 1));
  if (ctx->undoPath) {
    std::memcpy(ctx->undoPath, path.c_str(), path.size() + 1);
    ctx->undoFd = -1;
    ctx->undoLength = int64_t(size);
    ctx->doc->undoState = 1;
    Undo(ctx);
  }
  ssFreeSSXObj(ctx);
  return 0;
}
