// The undo journal: what a step writes for cells and freed strings, read back from
// the journal file from its end, the way the replay reads it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "cellput.h"
#include "rowcol.h"
#include "sheetdoc.h"
#include "shared.h"
#include "ssutil.h"
#include "undo.h"

namespace {

// Edits cells inside and outside undo steps, then checks the journal those edits leave on disk.
// The journal is read only once its step has ended, from the path and length kept in the context.
// journalBackwards cuts it into records from the end, so index 0 is the newest one, and the
// little-endian readers then pick fields out of a record's body by byte offset.
uint32_t get32(const std::string& b, size_t at) {
  return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
         uint32_t(uint8_t(b[at + 3])) << 24;
}
// A plain char of 0xFF may be negative; passing through uint8_t first keeps it 255, so no sign
// bits spill into the upper byte.
uint16_t get16(const std::string& b, size_t at) { return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8); }

struct Record {
  std::string body;
  // The kind sits in the low five bits of the first word; the higher bits are masked off before
  // comparing.
  uint32_t kind() const { return get32(body, 0) & 0x1F; }
};

// The records of the journal's current step, last first, found through the trailers.
std::vector<Record> journalBackwards(SSX* ctx) {
  std::ifstream in(ctx->undoPath, std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The context's length decides where the journal ends, not the file's size.
  all.resize(size_t(ctx->undoLength));
  std::vector<Record> out;
  size_t pos = all.size();
  while (pos >= 4) {
    // A trailer holds the body's length without itself. With 32 bytes left and a trailer of 28,
    // the body is bytes 0 to 27 and the position drops to 0.
    uint32_t n = get32(all, pos - 4);
    EXPECT_LE(n + 4, pos);
    // EXPECT_LE records a failure but goes on, so the loop needs its own exit before substr gets a
    // start outside the data.
    if (n + 4 > pos) break;
    out.push_back({all.substr(pos - 4 - n, n)});
    pos -= n + 4;
  }
  // Ending exactly at 0 shows that the records fill the journal with no stray bytes in front.
  EXPECT_EQ(pos, 0u);
  return out;
}

double getDouble(const std::string& b, size_t at) {
  uint64_t bits = uint64_t(get32(b, at)) | uint64_t(get32(b, at + 4)) << 32;
  double d;
  std::memcpy(&d, &bits, 8);
  return d;
}

TEST(UndoJournal, AStepRecordsEveryCellsStateBeforeItChanged) {
  SheetDoc d;
  SSX* ctx = d.ctx;
  // Row, column, sheet: the three different numbers let the offset checks below tell swapped
  // fields apart.
  Coord b3{2, 1, 4};
  uint32_t text = mkshared(ctx, "hello");
  PutCell(ctx, 2, &b3, SS_KIND_TEXT, 0, text, 0, 0);

  UndoStart(ctx, 1);
  EXPECT_EQ(ctx->doc->undoState, 1);
  Coord a1{0, 0, 0};
  PutCell(ctx, 2, &a1, SS_KIND_NUMBER, 7.25, 0, 0, 0);   // a new cell
  // The second put on A1 gets its own record, holding 7.25; the 8 is never journalled because
  // nothing replaces it.
  PutCell(ctx, 2, &a1, SS_KIND_NUMBER, 8, 0, 0, 0);      // changed once more
  PutCell(ctx, 2, &b3, SS_KIND_NUMBER, 1, 0, 0, 0);      // the text goes
  UndoEnd(ctx);
  EXPECT_EQ(ctx->doc->undoState, 1);

  std::vector<Record> r = journalBackwards(ctx);
  // Written: A1 empty, A1 = 7.25, B3's text cell with its string, the freed string.
  ASSERT_EQ(r.size(), 5u);
  const Record& empty = r[4];
  EXPECT_EQ(empty.kind(), uint32_t(UNDO_CELL));
  EXPECT_EQ(get16(empty.body, 24), UNDO_NO_CELL);
  const Record& first = r[3];
  EXPECT_EQ(get16(first.body, 24), SS_KIND_NUMBER);
  EXPECT_EQ(getDouble(first.body, 16), 7.25);
  const Record& textCell = r[2];
  EXPECT_EQ(get16(textCell.body, 24), SS_KIND_TEXT);
  EXPECT_EQ(get32(textCell.body, 4), text);
  EXPECT_EQ(get32(textCell.body, 8), 2u);
  EXPECT_EQ(get16(textCell.body, 12), 1);
  EXPECT_EQ(get16(textCell.body, 14), 4);
  for (const Record* s : {&r[1], &r[0]}) {
    EXPECT_EQ(s->kind(), uint32_t(UNDO_STRING));
    EXPECT_EQ(get32(s->body, 4), text);
    // The text is padded so that the body stays a multiple of four bytes.
    EXPECT_EQ(s->body.size() % 4, 0u);
    EXPECT_NE(s->body.find("hello"), std::string::npos);
  }
}

TEST(UndoJournal, NothingIsWrittenOutsideAStepOrUnderCodeZero) {
  SheetDoc d;
  SSX* ctx = d.ctx;
  Coord a1{0, 0, 0};
  UndoStart(ctx, 4);
  PutCell(ctx, 2, &a1, SS_KIND_NUMBER, 1, 0, 0, 0);
  UndoEnd(ctx);
  const int64_t written = ctx->undoLength;
  // Without this, the equal lengths checked below could just mean that nothing is ever written.
  EXPECT_GT(written, 0);
  PutCell(ctx, 2, &a1, SS_KIND_NUMBER, 2, 0, 0, 0);   // no step open
  UndoStart(ctx, 0);
  EXPECT_EQ(ctx->doc->undoState, 0);
  PutCell(ctx, 2, &a1, SS_KIND_NUMBER, 3, 0, 0, 0);
  UndoEnd(ctx);
  EXPECT_EQ(ctx->undoLength, written);
  EXPECT_EQ(ctx->doc->undoState, 0);
  // A new step forgets the old journal.
  UndoStart(ctx, 1);
  UndoEnd(ctx);
  EXPECT_EQ(ctx->undoLength, 0);
}

TEST(UndoJournal, AnEmptyFormattedPlaceIsJournalledWithItsFormat) {
  SheetDoc d;
  SSX* ctx = d.ctx;
  // Places format 9 at row 3, column 2 with no cell, the spot c4 fills below.
  addCellToRowList(ctx, nullptr, 0, 3, 2, 9);
  UndoStart(ctx, 1);
  Coord c4{3, 2, 0};
  PutCell(ctx, 2, &c4, SS_KIND_NUMBER, 1, 0, 0, 0);
  UndoEnd(ctx);
  std::vector<Record> r = journalBackwards(ctx);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(get16(r[0].body, 24), UNDO_NO_CELL);
  EXPECT_EQ(get16(r[0].body, 26), 9);
}

TEST(UndoJournal, ATextPasteOverAProtectedCellWarns) {
  for (int code : {10, 1}) {
    SheetDoc d;
    SSX* ctx = d.ctx;
    Coord a1{0, 0, 0}, b1{0, 1, 0};
    ProtACell(ctx, PutCell(ctx, 2, &a1, SS_KIND_NUMBER, 1, 0, 0, 0), &a1, 1);
    PutCell(ctx, 2, &b1, SS_KIND_NUMBER, 1, 0, 0, 0);
    UndoStart(ctx, code);
    PutCell(ctx, 2, &b1, SS_KIND_NUMBER, 2, 0, 0, 0);
    UndoEnd(ctx);
    // B1 is unprotected, so neither code warns, although A1 beside it is protected.
    EXPECT_EQ(ctx->macroError, 0) << code;
    UndoStart(ctx, code);
    PutCell(ctx, 2, &a1, SS_KIND_NUMBER, 2, 0, 0, 0);
    UndoEnd(ctx);
    // Only a text paste warns when its step ends.
    EXPECT_EQ(ctx->macroError, code == 10 ? 20571 : 0) << code;
    // The put over protection is reported under both codes, even where the step ended without a
    // warning.
    EXPECT_EQ(WarnOverPut(ctx), 1);
  }
}

TEST(UndoJournal, TheJournalGoesWithTheContext) {
  std::string path;
  {
    SheetDoc d;
    UndoStart(d.ctx, 1);
    UndoEnd(d.ctx);
    // Copied into a string because the context is gone by the time the path is checked again.
    path = d.ctx->undoPath;
    EXPECT_EQ(access(path.c_str(), F_OK), 0);
  }
  EXPECT_NE(access(path.c_str(), F_OK), 0);
}

}  // namespace
