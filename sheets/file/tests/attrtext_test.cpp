// Attribute strings written from complete cell formats: the whole string, its font
// section and its shade and border section.
#include <gtest/gtest.h>

#include <string>

#include "attrtext.h"
#include "sheetdoc.h"
#include "typeface.h"

namespace {

struct AttrText : ::testing::Test {
  SheetDoc doc;
  CellAttrs attrs{};
  // Nothing given, as the file writer fills a set: a record without a number style
  // of its own reads as "no style" with floating precision.
  void SetUp() override {
    ssInitAllCellAttrs(doc.ctx, &attrs);
    attrs.numStyle = 11;
    attrs.precision = 15;
  }
  // The string starts as "stale" so that a writer that appended to it, or left it alone, would
  // fail the comparison.
  std::string text() {
    std::string out = "stale";
    impexpstr(doc.ctx, 5.0, out, &attrs);
    return out;
  }
};

// Packs the three style values into one byte: bold from bit 0, italic from bit 2, underline from
// bit 4. font(2, 12, 1, 3, 7) gives 1 + 12 + 112 = 125.
FontRecord font(int face, int size, int bold, int italic, int uline) {
  return FontRecord{uint8_t(face), uint8_t(size), uint8_t(bold | italic << 2 | uline << 4), 0};
}

TEST_F(AttrText, NothingGivenIsTheBareStyleWord) { EXPECT_EQ(text(), "(DN||) "); }

TEST_F(AttrText, StylePrecisionAndAlignments) {
  // An alignment of 7, a wrap of 3 and a style of 255 write nothing, so each row shows only the
  // parts it sets. Precision 15 is written as f and 10 as a; other precisions appear as their
  // number.
  struct Case { int style, prec, h, v, wrap; const char* want; };
  const Case cases[] = {
      {3, 2, 2, 1, 3, "(F2,2,VT||) "},
      {2, 15, 7, 2, 3, "(Gf,VC||) "},
      {4, 10, 0, 3, 3, "(Sa,VB||) "},
      {0, 4, 7, 7, 3, "(4||) "},
      {8, 5, 7, 7, 3, "(D5||) "},
      {14, 0, 4, 7, 3, "(CS0,4||) "},
      {255, 255, 7, 7, 0, "(|WTO|) "},   // wrap off alone must be said
      {11, 15, 2, 7, 0, "(DN,2||) "},    // with an alignment it need not be
      {11, 15, 7, 7, 1, "(DN|WT|) "},
  };
  for (const Case& c : cases) {
    // Starts each row from a fresh set, so nothing carries over from the row before.
    ssInitAllCellAttrs(doc.ctx, &attrs);
    attrs.numStyle = c.style;
    attrs.precision = c.prec;
    attrs.hAlign = c.h;
    attrs.vAlign = c.v;
    attrs.wrap = c.wrap;
    EXPECT_EQ(text(), c.want) << c.style << "/" << c.prec;
  }
}

TEST_F(AttrText, DatePrecisionBelowOneIsRaisedInTheSetToo) {
  attrs.numStyle = 8;
  attrs.precision = 0;
  EXPECT_EQ(text(), "(D1||) ");
  // The writer changes the caller's set as well as the text, which is why it takes a pointer to
  // it.
  EXPECT_EQ(attrs.precision, 1);
}

TEST_F(AttrText, ProtectedHiddenTextCell) {
  attrs.protect = 1;
  attrs.hidden = 1;
  // This cell kind puts the apostrophe before the style word.
  attrs.cellKind = 201;
  EXPECT_EQ(text(), "PI ('DN||) ");
  attrs.hidden = 0;
  EXPECT_EQ(text(), "P ('DN||) ");
  // Protect 3 drops the P, while hidden 2 still gives the I, as 1 did.
  attrs.protect = 3;
  attrs.hidden = 2;
  EXPECT_EQ(text(), "I ('DN||) ");
}

TEST_F(AttrText, FontSectionWithoutAlignmentSaysNoWrap) {
  SSX* ctx = doc.ctx;
  // Font index 2 has to exist in the document's table for TF2 to be written; the count in the name
  // keeps the added faces distinct.
  while (SSGetNumFaces(ctx, &ctx->doc->faceTable) < 4)
    SSAddFontFace(ctx, &ctx->doc->faceTable,
                  ("Face" + std::to_string(SSGetNumFaces(ctx, &ctx->doc->faceTable))).c_str());
  // Italic 3 and underline 7 leave no word in the result; only bold, face and size do.
  attrs.font = font(2, 12, 1, 3, 7);
  attrs.wrap = 0;
  EXPECT_EQ(text(), "(DN|B,TF2,P12,WTO|) ");
}

TEST_F(AttrText, ShadeAndBorders) {
  attrs.borders.shade = ShadeRecord{3, 5, 254, 0};
  EXPECT_EQ(text(), "(DN||SH3FG5) ");
  // Side 0 is written as T, side 1 as B and side 3 as R. Colour 253 goes unsaid on a border, while
  // 254 is written as bg.
  attrs.borders.side[0] = BorderSide{1, 0, 7, 0};
  attrs.borders.side[3] = BorderSide{2, 0, 253, 0};
  EXPECT_EQ(text(), "(DN||SH3FG5,T1FG7,R2) ");

  struct Case { ShadeRecord shade; BorderSide top, bottom; const char* want; };
  // For a shade the unsaid pair is 253 then 254; swapped, they are written out as bgfg. Shade 0
  // writes no SH part at all.
  const Case cases[] = {
      {{0, 253, 254, 0}, {1, 0, 253, 0}, {5, 0, 3, 0}, "T1,B5FG3"},
      {{2, 253, 254, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, "SH2"},
      {{2, 254, 253, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, "SH2bgfg"},
      {{4, 1, 9, 0}, {0, 0, 0, 0}, {3, 0, 254, 0}, "SH4FG1BG9,B3bg"},
  };
  for (const Case& c : cases) {
    const BorderSide sides[4] = {c.top, c.bottom, {}, {}};
    std::string out = "stale";
    // Called directly, the section comes without the parentheses and bars that impexpstr puts
    // round it.
    GetBorderStr(doc.ctx, sides, &c.shade, out);
    EXPECT_EQ(out, c.want);
  }
}

TEST(AttrTextDeath, NegativeRevisionEndsTheTask) {
  SheetDoc doc;
  CellAttrs a{};
  ssInitAllCellAttrs(doc.ctx, &a);
  std::string out;
  // EXPECT_EXIT runs the call in a child process, so the exit with status 1 does not end the test
  // program.
  EXPECT_EXIT(impexpstr(doc.ctx, -1.0, out, &a), ::testing::ExitedWithCode(1),
              "impexpstr - was passed negative revison");
}

}  // namespace
