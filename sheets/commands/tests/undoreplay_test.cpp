// The undo replay: a step of edits undone leaves a document whose dump is the same
// byte for byte as before the step; a journal that cannot be read to its start or a
// step whose journal could not be written is reported and not replayed.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "attrpool.h"
#include "cellput.h"
#include "names.h"
#include "dumpbody.h"
#include "rowcol.h"
#include "shared.h"
#include "undo.h"

namespace {

// A sheet with a text, a number, an array-constant formula, a formatted empty place
// and a row format.
struct UndoDoc : DumpDoc {
  int red = 0;
  UndoDoc() {
    typed(0, 0, 0, "hello");
    typed(1, 0, 0, "42");
    typed(0, 1, 0, "=SUM({1,2;3,4})");
    typed(1, 1, 0, "=A2*2");
    AttrSet set{};
    set.color = 6;
    set.given = ASET_COLOR;
    const Rng c3{2, 2, 2, 0, 2, 0};
    ssSetRngAllAttrs(ctx, &c3, &set);
    const Coord at{2, 2, 0};
    red = getEmptyCellDex(ctx, &at);
    CellObj rowFormat{};
    rowFormat.attr = uint16_t(red);
    SetFormatForRowCol(ctx, 0, 1, 4, &rowFormat);
  }
};

TEST(UndoReplay, AStepUndoneGivesTheSameDump) {
  UndoDoc d;
  SSX* ctx = d.ctx;
  const std::string before = dumpBody(ctx);
  ASSERT_NE(before.find("SUM({1"), std::string::npos) << before;

  UndoStart(ctx, 1);
  Coord a1{0, 0, 0}, c3{2, 2, 0}, a2{1, 0, 0};
  PutCell(ctx, 2, &a1, SS_KIND_TEXT, 0, mkshared(ctx, "one"), 0, 0);
  PutCell(ctx, 2, &a1, SS_KIND_TEXT, 0, mkshared(ctx, "two"), 0, 0);
  PutCell(ctx, 2, &c3, SS_KIND_NUMBER, 5, 0, 0, 0);
  CellObj plain{};
  SetFormatForRowCol(ctx, 0, 1, 4, &plain);
  CellObj newRow{};
  newRow.attr = uint16_t(d.red);
  SetFormatForRowCol(ctx, 0, 1, 9, &newRow);
  PutCell(ctx, 2, &a2, SS_KIND_REMOVE, 0, 0, 0, 0);
  AttrSet bold{};
  bold.font = FontRecord{255, 255, 0x7D, 0};
  bold.given = ASET_FONT;
  const Rng colD{0, SS_LAST_ROW, 3, 0, 3, 0};
  ssSetRowColAttr(ctx, &colD, &bold);   // crosses the row formats of rows 5 and 10
  UndoEnd(ctx);
  ASSERT_NE(dumpBody(ctx), before);

  EXPECT_EQ(Undo(ctx), 0);
  EXPECT_EQ(dumpBody(ctx), before);
  EXPECT_EQ(ctx->doc->undoState, 0);

  ctx->macroError = 0;
  EXPECT_EQ(Undo(ctx), 1);
  EXPECT_EQ(ctx->macroError, 20631);
}

TEST(UndoReplay, ATruncatedJournalStopsTheReplay) {
  UndoDoc d;
  SSX* ctx = d.ctx;
  UndoStart(ctx, 1);
  Coord b1{0, 1, 0};
  PutCell(ctx, 2, &b1, SS_KIND_NUMBER, 7, 0, 0, 0);
  UndoEnd(ctx);
  ASSERT_GT(ctx->undoLength, 4);
  ASSERT_EQ(truncate(ctx->undoPath, ctx->undoLength - 2), 0);
  ctx->macroError = 0;
  EXPECT_EQ(Undo(ctx), 1);
  EXPECT_EQ(ctx->macroError, 20631);
  EXPECT_EQ(d.cell(1, 0)->value, 7);   // nothing was put back
  EXPECT_EQ(ctx->doc->undoState, 0);
}

// A record too short for the fields of its kind, after a whole one: the replay
// passes it over, puts back what the whole record holds and reports the undo as
// failed (before, it said nothing and the step looked undone).
TEST(UndoReplay, ARecordCutShortIsReportedAndTheRestReplayed) {
  auto le32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  auto record = [&](uint32_t kind, uint32_t second, size_t length) {
    std::string body = le32(kind) + le32(second);
    body.resize(length, '\0');
    return body + le32(uint32_t(length));
  };
  const struct {
    const char* what;
    std::string bytes;
    bool restored;   // whether the whole record before it is put back
  } cases[] = {
      {"cell", record(UNDO_CELL, 0, 20), true},
      {"string", record(UNDO_STRING, 5, 12), true},
      {"formula", record(UNDO_FORMULA, 5, 20), true},
      {"name", record(UNDO_NAME, 5, 40), true},
      {"deleted name", record(UNDO_NAME_GONE, 5, 60), true},
      {"open cell", record(UNDO_OPEN_CELL, 0, 8), true},
      {"array formula", record(UNDO_ARRAY_FORM, 1, 16), true},
      {"row format", record(UNDO_ROWCOL, 0, 20), true},
      {"structure", record(UNDO_STRUCTURE, 0, 24), true},
      {"chart groups longer than the record", record(UNDO_CHART_GROUPS, 100, 12), true},
      {"placed object", record(UNDO_GROBJECT, 0, 40), true},
      // The record a deleted name's text should be is a cell's.
      {"deleted name without its text", record(UNDO_NAME_GONE, 0, 124), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    UndoDoc d;
    SSX* ctx = d.ctx;
    UndoStart(ctx, 1);
    const Coord b1{0, 1, 0};
    PutCell(ctx, 2, &b1, SS_KIND_NUMBER, 7, 0, 0, 0);
    UndoEnd(ctx);
    FILE* journal = std::fopen(ctx->undoPath, "ab");
    ASSERT_TRUE(journal);
    std::fwrite(c.bytes.data(), 1, c.bytes.size(), journal);
    std::fclose(journal);
    ctx->undoLength += int64_t(c.bytes.size());
    ctx->macroError = 0;
    EXPECT_EQ(Undo(ctx), 1);
    EXPECT_EQ(ctx->macroError, 20631);
    EXPECT_EQ(d.cell(1, 0)->value, c.restored ? 42 : 7);
  }
}

// An array constant of a journalled formula whose text is no KEL data: the formula
// comes back without it and the undo is reported as failed (before, the data
// reader's error went out of the replay).
TEST(UndoReplay, AnArrayConstantThatIsNoDataIsReported) {
  UndoDoc d;
  SSX* ctx = d.ctx;
  UndoStart(ctx, 1);
  const Coord a2{1, 0, 0};   // the SUM({1,2;3,4}) cell
  PutCell(ctx, 2, &a2, SS_KIND_NUMBER, 5, 0, 0, 0);
  UndoEnd(ctx);
  std::string journal;
  {
    FILE* f = std::fopen(ctx->undoPath, "rb");
    ASSERT_TRUE(f);
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) journal.append(buffer, n);
    std::fclose(f);
  }
  const size_t at = journal.find("@2\n@2\n#1\n");
  ASSERT_NE(at, std::string::npos);
  journal.replace(at, 9, "}}}}}}}}}");
  FILE* f = std::fopen(ctx->undoPath, "wb");
  ASSERT_TRUE(f);
  std::fwrite(journal.data(), 1, journal.size(), f);
  std::fclose(f);
  ctx->macroError = 0;
  EXPECT_EQ(Undo(ctx), 1);
  EXPECT_EQ(ctx->macroError, 20631);
  ASSERT_TRUE(d.cell(0, 1));
  EXPECT_NE(d.kind(0, 1), SS_KIND_NUMBER);   // the formula is back
}

TEST(UndoReplay, AFailedJournalWriteMakesTheStepUnrecoverable) {
  // The file-size limit makes the journal's writes fail; it is set in a child so the
  // test program keeps its own limits.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    UndoDoc d;
    SSX* ctx = d.ctx;
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit small{2048, 2048};
    setrlimit(RLIMIT_FSIZE, &small);
    UndoStart(ctx, 1);
    const bool started = ctx->doc->undoState == 1;
    for (int row = 0; row < 2000; ++row) {
      Coord at{row, 5, 0};
      PutCell(ctx, 2, &at, SS_KIND_NUMBER, row, 0, 0, 0);
    }
    UndoEnd(ctx);
    const bool lost = ctx->doc->undoState == 0;
    ctx->macroError = 0;
    const bool refused = Undo(ctx) == 1 && ctx->macroError == 20631;
    _exit(started && lost && refused ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace

namespace {

// Makes a range name over a cell.
uint32_t makeName(SSX* ctx, const char* text, int row) {
  const uint32_t id = NameGen(ctx, text, 1);
  RRng def{};
  def.rowA = def.rowB = row;
  def.colAAbs = def.rowAAbs = def.sheetAAbs = def.colBAbs = def.rowBAbs = def.sheetBAbs = 1;
  RedefName(ctx, id, &def);
  return id;
}

TEST(UndoReplay, NamesMadeDeletedAndRenamedComeBack) {
  UndoDoc d;
  SSX* ctx = d.ctx;
  makeName(ctx, "KEPT", 3);
  const uint32_t renamed = makeName(ctx, "OLDNAME", 4);
  const std::string before = dumpBody(ctx);
  ASSERT_NE(before.find("OLDNAME"), std::string::npos) << before;

  UndoStart(ctx, 16);
  NoteName(ctx, UNDO_NAME_NEW, makeName(ctx, "FRESH", 7));
  NoteNameText(ctx, "KEPT");
  NoteName(ctx, UNDO_NAME_GONE, GetNameID(ctx, "KEPT"));
  DelName(ctx, "KEPT");
  NoteNameText(ctx, "OLDNAME");
  NoteNameText(ctx, "NEWNAME");
  NoteName(ctx, UNDO_NAME_CHANGE, renamed);
  CngName(ctx, renamed, "NEWNAME");
  RRng moved = NamePtr(ctx, renamed)->def;
  moved.rowA = moved.rowB = 9;
  RedefName(ctx, renamed, &moved);
  UndoEnd(ctx);
  ASSERT_NE(dumpBody(ctx), before);

  EXPECT_EQ(Undo(ctx), 0);
  EXPECT_EQ(dumpBody(ctx), before);
}

}  // namespace

namespace {

TEST(UndoReplay, ANameFixedUpByAMoveGetsItsDefinitionBack) {
  UndoDoc d;
  SSX* ctx = d.ctx;
  const uint32_t id = makeName(ctx, "MOVED", 2);
  UndoStart(ctx, 8);
  NoteName(ctx, UNDO_NAME, id);
  RRng moved = NamePtr(ctx, id)->def;
  moved.rowA = moved.rowB = 12;
  RedefName(ctx, id, &moved);
  UndoEnd(ctx);
  EXPECT_EQ(Undo(ctx), 0);
  EXPECT_EQ(NamePtr(ctx, id)->def.rowA, 2);
  EXPECT_EQ(NamePtr(ctx, id)->def.rowB, 2);
}

}  // namespace
