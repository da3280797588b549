// The older readers' shared helpers in both builds: numbers from the input, the
// one save level, line ends inside underlining, column layouts and indents from
// leading blanks.
#include <gtest/gtest.h>

#include "kit_test_util.h"
#include "ilnumbers.h"
#include "oldhelp.h"

namespace {

// The source holds the bytes; the target collects what the helpers write.
struct Helped : TargetOf {
  SourceOf src;
  explicit Helped(const Bytes& in = B({0})) : src(in) {
    OldInStart(256);
    vdwp5::Reset();
    vdwp5::InstallHelpers();
    vdcol::Reset();
    vdcol::InstallHelpers();
  }
};

TEST(OldHelpers, BytesFromTheInputToItsEnd) {
  Helped h(B({0xFF, 0x01, 0x7F}));
  EXPECT_EQ(OldInByte(), 0xFF);
  OldInSeek(0);
  for (int b : {0xFF, 0x01, 0x7F}) EXPECT_EQ(OldInByte(), b);
  // Past the end the end is known and no byte comes.
  EXPECT_TRUE(OldInAtEnd());
  EXPECT_EQ(OldInByte(), -1);
}

TEST(OldHelpers, DecimalNumbersInTheBuffer) {
  struct Case {
    const char* text;
    int value, stop;
  } cases[] = {{"  12a", 12, 4}, {"-5", 0, 0}, {"7", 7, 1}, {"   ", 0, 2}};
  for (const Case& c : cases) {
    std::string t = c.text;
    Helped h(Bytes(t.begin(), t.end()));
    uint16_t idx = 0;
    EXPECT_EQ(ArrayToInteger(idx), c.value) << c.text;
    EXPECT_EQ(idx, c.stop) << c.text;
  }
}

TEST(OldHelpers, Wp5HardReturnInUnderlineAndTheOneSaveLevel) {
  Helped h;
  using namespace vdwp5;
  InitEsp();
  h.take();
  Helped out;
  InitEsp();
  S.UnderScore = 1;
  S.Bold = 1;
  S.IPos = 40;
  SaveFlags();
  EXPECT_EQ(S.Bold, 0);
  EXPECT_EQ(S.IPos, S.FirstColumn);
  S.Bold = 1;
  SaveFlags();     // a second save is only marked
  RestoreFlags();  // and the next restore only clears the mark
  EXPECT_EQ(S.Bold, 1);
  RestoreFlags();
  EXPECT_EQ(S.IPos, 40);
  EXPECT_EQ(S.UnderScore, 1);
  Bytes before = out.take();
  Helped line;
  S.UnderScore = 1;
  PutHardCr();
  EXPECT_EQ(line.take(), B({0, 0xB0, 1, 0, 13, 0, 0xB0, 1, 1}));
  EXPECT_EQ(S.CrFlag, 1);
}

TEST(OldHelpers, Wp5ColumnsWrapAndColumnBuildColumnsDoNot) {
  Helped h;
  vdwp5::S.ColArrCount = 2;
  vdwp5::S.ColArray[1] = {1200, 3000};
  vdwp5::S.ColArray[2] = {4800, 3000};
  vdwp5::BeginColumnLayout();
  vdwp5::GetNextColumn();
  EXPECT_EQ(vdwp5::S.FirstColumn, 40);
  vdwp5::GetNextColumn();  // after the last column: the first again
  EXPECT_EQ(vdwp5::S.ColArrPtr, 1);
  EXPECT_EQ(vdwp5::S.FirstColumn, 10);
  EXPECT_EQ(vdwp5::S.LastColumn, 34);
  vdcol::S.ColArray[1] = {5, 30};
  vdcol::S.ColArrPtr = 49;
  vdcol::GetNextColumn();
  vdcol::GetNextColumn();  // the table's last column stays
  EXPECT_EQ(vdcol::S.ColArrPtr, 50);
  EXPECT_EQ(h.take(), B({0, 0x81, 1, 1, 0, 0x81, 1, 2, 0, 0x81, 1, 1, 0, 0x81, 1, 50, 0, 0x82, 1, 0, 0, 0x83, 1,
                         0, 0, 0x81, 1, 50, 0, 0x82, 1, 0, 0, 0x83, 1, 0}));
}

TEST(OldHelpers, IndentsFromLeadingBlanks) {
  struct Case {
    int lmargin;
    bool stopsSet;
    int hang, left, first;  // Hindent, the left stop and the hanging stop
    bool writes;
  } cases[] = {{0, false, 4, 9, 5, true}, {1, false, 4, 8, 4, true}, {0, true, 4, 9, 5, false}};
  for (const Case& c : cases) {
    Helped out;
    using namespace vdcol;
    for (VdOldTab& t : S.TabArray) t = {0, 0, TABLEFT, 0};
    if (c.stopsSet) S.TabArray[9].set = S.TabArray[5].set = 1;
    S.LtMargin = c.lmargin;
    S.Lindent = 9;
    S.Pindent = 5;
    SetSpaceIndents();
    EXPECT_EQ(S.Hindent, c.hang);
    EXPECT_EQ(S.Pindent, 0);
    EXPECT_EQ(S.TabArray[c.left].set, 1);
    EXPECT_EQ(S.TabArray[c.first].set, 1);
    Bytes w = out.take();
    EXPECT_EQ(!w.empty(), c.writes) << c.lmargin;
    if (c.writes) {
      EXPECT_EQ(w, B({0, 0x79, 1, 0, 0, 0x78, 1, 1, 0, 0x70, 1, uint8_t(c.first), 0, 0x70, 1, uint8_t(c.left), 0,
                      0x78, 1, 0}));
    }
  }
}

// The characters a paragraph number takes, by which the readers move the column.
TEST(OldHelpers, NumberWidths) {
  struct Case {
    int style, value, width;
  } cases[] = {{0, 7, 1}, {0, 123, 3}, {1, 8, 4}, {2, 4, 2}, {1, 3888, 15}, {3, 26, 1}, {4, 27, 2}, {6, 500, 1}};
  for (const Case& c : cases) EXPECT_EQ(GetSymSize(c.style, c.value), c.width) << c.style << " " << c.value;
}

}  // namespace
