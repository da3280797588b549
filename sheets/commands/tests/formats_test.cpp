// Cell formats as text and the document's colour table: attribute strings read and
// written back canonically, and the colour lookups and conversions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "attrpool.h"
#include "attrstr.h"
#include "attrtext.h"
#include "colortab.h"
#include "ofruntime.h"
#include "sheetdoc.h"
#include "ssfmthost.h"
#include "typeface.h"

namespace {

// A whole attribute string as the dump reader takes it: the protection and
// visibility prefix, then the style part after "(".
CellAttrs parseWhole(SSX* ctx, const std::string& text, double revision = 5.0) {
  // p walks over the optional prefix, one step at a time. For "PI (C2||) " it passes P, I, the
  // blank and the bracket and stops at 4, so ParseStyle starts at "C2".
  size_t p = 0;
  bool prot = false, hidden = false;
  // A leading P counts as protection unless an r follows it; a P that ends the string counts too,
  // and the length test keeps the look ahead inside the text.
  if (p < text.size() && text[p] == 'P' && (p + 1 >= text.size() || text[p + 1] != 'r')) prot = true, ++p;
  if (p < text.size() && text[p] == 'I') hidden = true, ++p;
  if (p < text.size() && text[p] == ' ') ++p;
  if (p < text.size() && text[p] == '(') ++p;
  CellAttrs a{};
  size_t end = 0;
  ParseStyle(ctx, text, p, &end, revision, &a);
  // Applied after ParseStyle, so the prefix has the last word whatever the call stores in these
  // two fields.
  if (prot) a.protect = 1;
  if (hidden) a.hidden = 1;
  return a;
}

TEST(AttrStrings, ReadAndWrittenBackCanonically) {
  SheetDoc d;
  SSX* ctx = d.ctx;
  // The first case names face 2, so three faces are added before any string is read.
  for (const char* face : {"Helvetica", "Times", "Courier"}) SSAddFontFace(ctx, &ctx->doc->faceTable, face);
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"P (F2,3|B,TF2,P12,FG5,WT|T1,B5FG3) ", "P (F2,3|B,TF2,P12,FG5,WT|T1,B5FG3) "},
      {"(F2||) ", "(F2||) "},
      {"(DN||) ", "(||) "},          // "DN" reads as no style of its own
      {"(G|TF0|) ", "(Gf|TF0|) "},   // no precision given: written as full precision
      {"('F2||) ", "('F2||) "},
      {"(G||SH3,T1,R2FG4) ", "(Gf||SH3,T1,R2FG4) "},
      {"(G||T,B) ", "(Gf||T1,B1) "},
      {"(F2|fg|) ", "(F2|fg|) "},
      {"(F2||T1FG253) ", "(F2||T1) "},   // the default line colour is not written
      {"PI (C2||) ", "PI (C2||) "},
      {"(F2|WTO|) ", "(F2|WTO|) "},
      {"(F2,3|WTO|) ", "(F2,3||) "},     // with an alignment no wrap goes without saying
      {"(F2,VB|b, i|) ", "(F2,VB|B,I|) "},   // keywords in any case, blanks between items
      {"(2|B|T1) ", "(2|B|T1) "},        // style 0: precision, font and borders all kept
      {"(D14||) ", "(D14||) "},
      {"(Ff||) ", "(Ff||) "},
  };
  // The comparison is exact, down to the closing blank. Where in and out differ, the writer has
  // normalised the text: "T,B" gives no line style and comes back as "T1,B1".
  for (const Case& c : cases) {
    CellAttrs a = parseWhole(ctx, c.in);
    std::string out;
    impexpstr(ctx, 5.0, out, &a);
    EXPECT_EQ(out, c.out) << c.in;
  }
}

// TF0 gives a face and nothing else, so size 255 and style 0x7F are the marks for parts not given.
// ssSetDefaultAttrs4 replaces them with the document's size and a plain style, and the face stays
// 0.
TEST(AttrStrings, DefaultsFillTheFontGroup) {
  SheetDoc d;
  CellAttrs a = parseWhole(d.ctx, "(G|TF0|) ");
  EXPECT_EQ(a.font.face, 0);
  EXPECT_EQ(a.font.size, 255);
  EXPECT_EQ(a.font.style, 0x7F);
  ssSetDefaultAttrs4(d.ctx, &a);
  EXPECT_EQ(a.font.style, 0x00);
  EXPECT_EQ(a.font.face, 0);
  EXPECT_EQ(a.font.size, SS_GET_DEF_FSIZE(d.ctx));
  EXPECT_FALSE(ssHasAlign(d.ctx, &a));
  // The 3 after the comma is an alignment, which the string above lacks even once its defaults are
  // filled in.
  const CellAttrs centred = parseWhole(d.ctx, "(F2,3||) ");
  EXPECT_TRUE(ssHasAlign(d.ctx, &centred));
  int code = 0;
  // The first two strings differ by a closing bracket before P3, and that alone turns the result
  // from 1 to 0.
  EXPECT_EQ(GetPointSize(d.ctx, "P x P3", &code), 1);
  EXPECT_EQ(code, 1);
  EXPECT_EQ(GetPointSize(d.ctx, "P x) P3", &code), 0);
  EXPECT_EQ(GetPointSize(d.ctx, "T1", &code), 0);
  // "bg" in the font section reads back as the default background.
  EXPECT_EQ(parseWhole(d.ctx, "(F2|bg|) ").color, 254);
  EXPECT_EQ(parseWhole(d.ctx, "(F2|fg|) ").color, 253);
}

TEST(KeywordLists, CodesAndTexts) {
  // Each item is a code byte followed by its text. The escapes are octal, so \11 is code 9 and the
  // A after it already belongs to the text.
  const char list[] = ";\1Bold;\2Plain;\7None;;\11After";
  EXPECT_EQ(ListCk("bold", list, 0), 1);
  EXPECT_EQ(ListCk("NONE", list, 0), 7);
  EXPECT_EQ(ListCk("After", list, 0), -1);   // the empty item ended the list
  // The whole text has to match; the beginning of an item is not enough, though case is ignored.
  EXPECT_EQ(ListCk("Bol", list, 0), -1);
  char buf[16];
  EXPECT_STREQ(ListExtract(2, list, 0, buf, sizeof buf), "Plain");
  // A code that is not in the list gives an empty string, not a null pointer.
  EXPECT_STREQ(ListExtract(5, list, 0, buf, sizeof buf), "");
}

TEST(ColourTable, DefaultsAndLookups) {
  SheetDoc d;
  SSX* ctx = d.ctx;
  SSColorTable& t = ctx->doc->colorMap;
  SSSetDefaultColors(ctx, &t);
  // 47 entries take the indexes 0 to 46, so 46 is the last one with a name and 47 gives null
  // below.
  EXPECT_EQ(SSGetNumColors(ctx), 47);
  EXPECT_STREQ(SSGetColorNameFromIndex(ctx, 1), "Black");
  EXPECT_STREQ(SSGetColorNameFromIndex(ctx, 46), "Dark Purple");
  EXPECT_EQ(SSGetColorIdxFromCMYK(ctx, 0, 0, 0, 255), 1);
  // The lookup by components wants an exact match and does not settle for the nearest colour.
  EXPECT_EQ(SSGetColorIdxFromCMYK(ctx, 1, 2, 3, 4), -1);
  EXPECT_EQ(SSGetColorIndexFromName(ctx, "Dark Purple"), 46);
  EXPECT_EQ(SSGetColorIndexFromName(ctx, "dark purple"), -1);
  EXPECT_EQ(SSGetColorIndexFromCaselessName(ctx, "dark purple"), 46);
  // The work area colours 253 and 254 lie outside the counted entries, yet lookups by name or
  // index still find them.
  EXPECT_EQ(SSGetColorIndexFromName(ctx, "WorkArea Foreground"), 253);
  EXPECT_STREQ(SSGetColorNameFromIndex(ctx, 253), "WorkArea Foreground");
  EXPECT_EQ(SSGetColorNameFromIndex(ctx, 47), nullptr);
  int c, m, y, k;
  EXPECT_EQ(SSGetColorComponents(ctx, 38, &c, &m, &y, &k), 1);
  // The three components are packed into one number, three digits each, which works because none
  // exceeds 255: 30, 100 and 220 make 30100220.
  EXPECT_EQ(c * 1000000 + m * 1000 + y, 30100220);
  EXPECT_EQ(k, 30);
  // Colour 253 has an entry to point to, as the next check shows, but no components to hand out.
  EXPECT_EQ(SSGetColorComponents(ctx, 253, &c, &m, &y, &k), 0);
  EXPECT_NE(SSGetColorFromIndex(ctx, 253), nullptr);
  EXPECT_NE(SSGetColorFromIndex(ctx, 254), nullptr);
  EXPECT_EQ(SSGetColorFromIndex(ctx, 255), nullptr);
  // An entry of the work area's name is found before the default.
  SSAddColorDefToTable(ctx, &t, "WorkArea Foreground", 1, 1, 1, 1, 0, 0);
  EXPECT_EQ(SSGetColorIndexFromName(ctx, "WorkArea Foreground"), 47);
  while (SSGetNumColors(ctx) < SS_MAX_COLORS) SSAddColorDefToTable(ctx, &t, nullptr, 0, 0, 0, 0, 0, 0);
  // Entries added with a null name read back as an empty string, unlike an index past the end,
  // which gives null.
  EXPECT_STREQ(SSGetColorNameFromIndex(ctx, SS_MAX_COLORS - 1), "");
  // A full table answers with SS_MAX_COLORS, one past the last valid index, and its count stays as
  // it was.
  EXPECT_EQ(SSAddColorDefToTable(ctx, &t, "one too many", 0, 0, 0, 0, 0, 0), SS_MAX_COLORS);
  EXPECT_EQ(SSGetNumColors(ctx), SS_MAX_COLORS);
}

TEST(ColourTable, Conversions) {
  SheetDoc d;
  SSX* ctx = d.ctx;
  struct Rgb {
    int r, g, b, c, m, y, k;
  };
  // Black is 255 less the largest of the three parts, and each ink is that largest part less its
  // own. For 10, 20, 30 the largest is 30, giving k 225 and inks 20, 10 and 0.
  for (const Rgb& v : {Rgb{255, 128, 0, 0, 127, 255, 0}, Rgb{10, 20, 30, 20, 10, 0, 225},
                       Rgb{0, 0, 0, 0, 0, 0, 255}, Rgb{255, 255, 255, 0, 0, 0, 0}}) {
    int c, m, y, k;
    EXPECT_EQ(RGBtoCMYK(ctx, v.r, v.g, v.b, &c, &m, &y, &k), v.k);
    EXPECT_EQ(c, v.c);
    EXPECT_EQ(m, v.m);
    EXPECT_EQ(y, v.y);
  }
  struct Profile {
    const char* value;
    int ok, c, m, y;
  };
  // Parts are clamped to 0..255 and then inverted: 300,-5,128 becomes 255,0,128 and so 0,255,127.
  // Anything but three numbers is refused, while blanks after the commas are accepted.
  for (const Profile& p : {Profile{"300,-5,128", 1, 0, 255, 127}, Profile{"12,34", 0, 0, 0, 0},
                           Profile{"1,2,3,4", 0, 0, 0, 0}, Profile{"", 0, 0, 0, 0}, Profile{"0, 255, 10", 1, 255, 0, 245}}) {
    UPSetByName("ssTestColour", p.value);
    // k starts at 9 so that the zero expected below must have been written by the call.
    int c = 0, m = 0, y = 0, k = 9;
    EXPECT_EQ(SSGetCMYKFromRGBProfile(ctx, "ssTestColour", 0, &c, &m, &y, &k), p.ok) << p.value;
    if (!p.ok) continue;
    EXPECT_EQ(c, p.c) << p.value;
    EXPECT_EQ(m, p.m) << p.value;
    EXPECT_EQ(y, p.y) << p.value;
    EXPECT_EQ(k, 0);
  }
  UPSetByName("ssTestColour", nullptr);
  // The two numberings differ, as 2 becoming 4 shows, so what counts is that the way there and
  // back returns the same index.
  for (int i : {0, 1, 2, 5, 200}) EXPECT_EQ(ZytColorToSSColor(ctx, SSColorToZytColor(ctx, i)), i);
  EXPECT_EQ(SSColorToZytColor(ctx, 1), 1);
  EXPECT_EQ(SSColorToZytColor(ctx, 2), 4);
}

}  // namespace
