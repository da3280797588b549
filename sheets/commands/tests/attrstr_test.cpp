// The attribute string's sections both ways: the font section and the colour and
// point-size words written, and style parts parsed back into complete formats.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "attrstr.h"
#include "sheetdoc.h"
#include "typeface.h"

namespace {

FontRecord font(int face, int size, int bold, int italic, int uline) {
  return FontRecord{uint8_t(face), uint8_t(size), uint8_t(bold | italic << 2 | uline << 4), 0};
}

TEST(AttrStrings, FontSection) {
  SheetDoc doc;
  SSX* ctx = doc.ctx;
  while (SSGetNumFaces(ctx, &ctx->doc->faceTable) < 4)
    SSAddFontFace(ctx, &ctx->doc->faceTable,
                  ("Face" + std::to_string(SSGetNumFaces(ctx, &ctx->doc->faceTable))).c_str());
  const int faces = SSGetNumFaces(ctx, &ctx->doc->faceTable);
  struct Case { FontRecord f; int color, wrap; const char* want; };
  const Case cases[] = {
      {font(2, 12, 1, 3, 7), 5, 1, "B,TF2,P12,FG5,WT"},
      {font(255, 255, 3, 1, 1), 255, 3, "I,U"},
      {font(255, 255, 3, 3, 2), 253, 3, "D,fg"},
      {font(255, 10, 3, 3, 7), 254, 3, "P10,bg"},
      {font(0, 255, 0, 0, 0), 255, 3, "TF0"},          // set to off: group kept
      {font(faces, 255, 3, 3, 7), 255, 3, "TF0"},      // face beyond the table
      {font(255, 255, 3, 3, 7), 7, 3, "FG7"},
  };
  for (const Case& c : cases) {
    std::string out = "stale";
    EXPECT_EQ(make_attr_str(ctx, out, &c.f, c.color, c.wrap), 1);
    EXPECT_EQ(out, c.want);
  }
}

TEST(AttrWords, ColourAndPointSize) {
  SheetDoc doc;
  std::string out;
  struct Colour { int index; bool fg; const char* want; };
  for (const Colour& c : {Colour{253, true, "fg"}, Colour{253, false, "fg"}, Colour{254, true, "bg"},
                          Colour{0, true, "FG0"}, Colour{12, false, "BG12"}}) {
    getColorStr(doc.ctx, c.index, out, c.fg);
    EXPECT_EQ(out, c.want);
  }
  struct Size { double size; const char* want; };
  for (const Size& s : {Size{10, "P10"}, Size{12, "P12"}, Size{10.5, "P10.5"}, Size{100, "P100"},
                        Size{7.25, "P7.25"}}) {
    getPointSizeStr(doc.ctx, s.size, out);
    EXPECT_EQ(out, s.want);
  }
}

TEST(AttrStrings, ParserEdgeCases) {
  SheetDoc d;
  struct Case {
    const char* text;
    int style, prec, kind, h, v, wrap;
  };
  const Case cases[] = {
      {"F2||)", 3, 2, 0, 7, 7, 3},
      {"DN||)", 255, 255, 0, 7, 7, 3},
      {"'F2||)", 3, 2, 201, 7, 7, 3},
      {"\"||)", 15, 255, 201, 2, 7, 3},    // a right-aligned label
      {"\\||)", 15, 255, 201, 4, 7, 3},    // a repeated label
      {",VC||)", 255, 255, 0, 7, 2, 3},
      {"G|WTO|)", 2, 255, 0, 7, 7, 0},
      {"Fe,2||)", 3, 14, 0, 2, 7, 3},      // hexadecimal precisions 10..15
      {"Q9||)", 255, 255, 0, 7, 7, 3},     // an unknown word gives no style
  };
  for (const Case& c : cases) {
    CellAttrs a{};
    size_t end = 0;
    ParseStyle(d.ctx, c.text, 0, &end, 5.0, &a);
    EXPECT_EQ(a.numStyle, c.style) << c.text;
    EXPECT_EQ(a.precision, c.prec) << c.text;
    EXPECT_EQ(a.cellKind == 201 ? 201 : 0, c.kind) << c.text;
    EXPECT_EQ(a.hAlign, c.h) << c.text;
    EXPECT_EQ(a.vAlign, c.v) << c.text;
    EXPECT_EQ(a.wrap, c.wrap) << c.text;
    EXPECT_EQ(end, std::strlen(c.text) - 1) << c.text;
  }
  // Old files number their date formats differently.
  CellAttrs a{};
  size_t end = 0;
  ParseStyle(d.ctx, "D5||)", 0, &end, 3.11, &a);
  EXPECT_EQ(a.precision, 1);
  ParseStyle(d.ctx, "D2||)", 0, &end, 3.11, &a);
  EXPECT_EQ(a.precision, 2);
  // Borders: thin lines in the default colour when only the letters are given.
  ParseStyle(d.ctx, "G||T,B)", 0, &end, 5.0, &a);
  EXPECT_EQ(a.borders.side[0].type, 1);
  EXPECT_EQ(a.borders.side[1].type, 1);
  EXPECT_EQ(a.borders.side[0].color, 253);
  ParseStyle(d.ctx, "G||SH3,T1,R2FG4)", 0, &end, 5.0, &a);
  EXPECT_EQ(a.borders.shade.pattern, 3);
  EXPECT_EQ(a.borders.shade.fg, 253);
  EXPECT_EQ(a.borders.shade.bg, 254);
  EXPECT_EQ(a.borders.side[3].type, 2);
  EXPECT_EQ(a.borders.side[3].color, 4);
  // No closing parenthesis: the parse ends at the end of the text.
  ParseStyle(d.ctx, "F2|B|T1", 0, &end, 5.0, &a);
  EXPECT_EQ(end, std::strlen("F2|B|T1"));
}

}  // namespace
