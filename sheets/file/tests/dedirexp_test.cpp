// Ranges and views written as Dedir documents, read back with the Dedir reader: the
// beads of the table (rows, texts, paragraphs and cells with their attributes) must
// match the sheet's display texts and formats.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "attrpool.h"
#include "cellput.h"
#include "colortab.h"
#include "dedirexp.h"
#include "ofruntime.h"
#include "sheetdoc.h"
#include "sheetstore.h"
#include "objtable.h"
#include "rowheight.h"
#include "views.h"
#include "ssobj.h"
#include "tempfile.h"
#include "typeface.h"
#include "wpapp.h"
#include "wpmarks.h"
#include "wpput.h"
#include "wpread.h"
#include "wpundo.h"

namespace {

// The sheet a test works on, with one font face and two named colours already in its tables. ctx
// is copied out of doc by its initialiser, so doc has to stay declared first.
struct Doc {
  SheetDoc doc;
  SSX* ctx = doc.ctx;
  Doc() {
    SSAddDefaultFontFace(ctx, &ctx->doc->faceTable, "Helvetica");
    // The order of the two calls matters: the tests refer to colours by number and expect 0 to
    // come back as Red and 1 as Blue.
    SSAddColorDefToTable(ctx, &ctx->doc->colorMap, "Red", 0, 255, 255, 0, 0, 0);
    SSAddColorDefToTable(ctx, &ctx->doc->colorMap, "Blue", 255, 255, 0, 0, 0, 0);
  }
  // Loads text through the window's open cell, as if entered there, and returns the new cell so
  // that a test can format it. The arguments run column, row, while Coord takes the row first; the
  // sheet is fixed at 0. A failed load is reported with its text but does not stop the test.
  CellObj* typed(int col, int row, const char* text) {
    ctx->curWin->openCell = Coord{row, int16_t(col), 0};
    const uint32_t id = LoadCell(ctx, text);
    EXPECT_NE(id, 0u) << text;
    return CellPtr(ctx, id);
  }
};

// The Dedir document read back.
struct ReadBack {
  // Members are initialised in declaration order, and the read that yields status uses both wp and
  // info, so these two must stay above it.
  WPX* wp = WpAllocGlobalStuct(0, 0);
  WpReadInfo info;
  int status;
  // A constructor cannot use the ASSERT macros, so the result of the read is kept in status for
  // the test to check before it relies on table().
  explicit ReadBack(const std::string& path) : status(WpReadDocFile(path.c_str(), wp, &info)) {}
  ~ReadBack() {
    WpFreeGlobalStruct(wp);
  }
  // One line per table bead of the flow.
  std::vector<std::string> table() const {
    // Flattens the beads into short strings, so that a whole table compares as one vector and a
    // mismatch prints readably. Other bead classes are dropped without a trace.
    std::vector<std::string> out;
    // Slot 0 is passed over without being looked at; in EqualRecordsArePooledOnce the first slot
    // of a bead array is null.
    for (int i = 1; i < wp->numBeads; ++i) {
      const EdBead* b = wp->beads[i];
      switch (b->beadClass) {
        case ED_ROW_START: out.push_back(static_cast<const EdRowStartBead*>(b)->heading ? "row heading" : "row"); break;
        case ED_TEXT: {
          const auto* t = static_cast<const EdTextBead*>(b);
          const WpTextAttrs& a = t->attrs->text.v;
          std::string s = "text " + std::string(EdBeadText(t));
          if (a.textFlags & WP_TF_BOLD) s += " bold";
          if (a.textFlags & WP_TF_ITALIC) s += " italic";
          // The underline kind is a small number held from bit 6 up; shifted down, a double
          // underline gives 2 and prints as "underline2".
          if ((a.textFlags & WP_TF_UNDERLINE) >> 6) s += " underline" + std::to_string((a.textFlags & WP_TF_UNDERLINE) >> 6);
          if (a.color) s += std::string(" ") + a.color;
          out.push_back(s);
          break;
        }
        case ED_PARAGRAPH: {
          const auto* p = static_cast<const EdParagraphBead*>(b);
          std::string s = "para";
          // The alignment is named only if the mask says the paragraph sets one. An empty cell
          // therefore gives a bare "para", distinct from "para left", whose value is 0.
          if (p->attrs->para.paraMask & WP_PM_JUSTIFY) {
            static const char* const kAlign[] = {" left", " right", " centre", " ?"};
            // The value shifted down by 3 indexes kAlign: 0 left, 1 right, 2 centre. Anything
            // higher is clamped to the " ?" entry, so it shows up as a mismatch and does not read
            // past the array.
            s += kAlign[std::min(3, (p->attrs->para.v.paraFlags & WP_PF_JUSTIFY) >> 3)];
          }
          out.push_back(s);
          break;
        }
        case ED_CELL_END: {
          const auto* c = static_cast<const EdCellEndBead*>(b);
          const WpBorderGroup& g = c->attrs->border;
          std::string s = "cell " + std::to_string(c->attrs->width);
          static const char* const kSide[] = {" left", " right", " top", " bottom"};
          // Bit n of borderMask belongs to lines[n], in the order of kSide. A side prints as its
          // width, then "d" if the low flag bit is set, then its colour name if there is one:
          // "right10d", "bottom30/Blue".
          for (int side = 0; side < 4; ++side)
            if (g.borderMask & (1u << side)) {
              s += kSide[side] + std::to_string(g.v.lines[side].width);
              if (g.v.lines[side].lineFlags & 1) s += "d";
              if (g.v.lines[side].color && *g.v.lines[side].color) s += std::string("/") + g.v.lines[side].color;
            }
          // Style 18 counts as no shading here; it is what WpShadingStyle gives for pattern 0.
          if ((g.borderMask & WP_BM_SHADING) && g.v.shadingStyle != 18) {
            s += " shade" + std::to_string(g.v.shadingStyle);
            // Foreground comes before background and a missing name is skipped, so a single colour
            // does not tell which of the two it was. This c hides the cell bead c inside the loop.
            for (const char* c : {g.v.fgColor, g.v.bgColor})
              if (c && *c) s += std::string("/") + c;
          }
          if (c->cellFlags & ED_CELL_LASTINROW) s += " last";
          out.push_back(s);
          break;
        }
        default: break;
      }
    }
    return out;
  }
};

// Widths in mils of a default column (ten characters of 7 pixels, and 3 pixels).
const std::string kCol = std::to_string((10 * 7 + 3) * 1000 / 75);

TEST(DedirExport, RangeWithFontsColoursBordersShadesAndOverflow) {
  Doc d;
  d.typed(0, 0, "a long text that overflows");   // A1 runs over the empty B1 and C1
  d.typed(3, 0, "x");
  CellObj* num = d.typed(0, 1, "12");
  // The record is copied, changed and then set on the cell, which leaves the font record it came
  // from as it was.
  FontRecord bold = *SS_GET_CELL_FONT_INFO_CP(d.ctx, num);
  bold.style = 1 | (2 << 4);   // bold, double underline
  ssSetCellFont(d.ctx, num, &bold);
  CellObj* red = d.typed(1, 1, "red");
  ssSetCellColor(d.ctx, red, 0);
  // The sides run in another order than the beads': the second entry, with colour 1, comes back as
  // "bottom30/Blue", and the all-zero third one is the left side, which is absent from the result.
  // Colour 253 gives no colour name.
  const BorderSide sides[4] = {{1, 0, 253, 0}, {2, 0, 1, 0}, {0, 0, 0, 0}, {5, 0, 253, 0}};
  ssSetCellBorders(d.ctx, red, sides);
  // Pattern 25 is written as shading style 1. Colour 1 gives Blue, while 254 adds no name, hence
  // "shade1/Blue".
  ssSetCellShadeParts(d.ctx, red, 25, 1, 254);
  CellObj* centred = d.typed(2, 1, "mid");
  ssSetCellAlign(d.ctx, centred, 3, 0, 0);
  TempFile out("", "/tmp/ssdedirXXXXXX");
  // The first two numbers are the first and last row, the fifth is the last column and the sixth
  // the last sheet, so this is A1..D2.
  const Rng range{0, 1, 0, 0, 3, 0};
  // With an empty name and a 1 the cells come from the range. The calls that export by name pass 0
  // and a null range instead.
  ASSERT_EQ(DumpWP(d.ctx, out.path.c_str(), "", 0, 1, &range), 0);
  ReadBack back(out.path);
  ASSERT_EQ(back.status, 0);
  // The overflowing text takes one cell as wide as three columns, so the first row has two cells
  // and the second four. Its pixels are added before the conversion to mils: 219 * 1000 / 75 is
  // 2920, whereas three times the rounded 973 would be 2919. The empty D2 still gets a paragraph
  // and a cell.
  EXPECT_EQ(back.table(), (std::vector<std::string>{
                              "row",
                              "text a long text that overflows", "para left",
                              "cell " + std::to_string((3 * (10 * 7 + 3)) * 1000 / 75),
                              "text x", "para left", "cell " + kCol + " last",
                              "row",
                              "text 12 bold underline2", "para right", "cell " + kCol,
                              "text red Red", "para left", "cell " + kCol + " right10d top10 bottom30/Blue shade1/Blue",
                              "text mid", "para centre", "cell " + kCol,
                              "para", "cell " + kCol + " last",
                          }));
}

// Neighbouring cells of one look share their records, yet each keeps what sets it
// apart from the cell before: its kind's alignment, its font, its column's width,
// the borders of an empty position.
TEST(DedirExport, CellsLikeTheOneBeforeKeepWhatSetsThemApart) {
  Doc d;
  d.typed(0, 0, "1");
  d.typed(1, 0, "t");
  d.typed(2, 0, "2");
  d.typed(3, 0, "3");
  d.typed(0, 1, "u");
  // B2 is left empty on purpose, so that a position without a cell lies between a text and a
  // number; it must take over neither the alignment nor the font of its neighbours.
  CellObj* bold = d.typed(2, 1, "4");
  FontRecord f = *SS_GET_CELL_FONT_INFO_CP(d.ctx, bold);
  f.style = 1;
  ssSetCellFont(d.ctx, bold, &f);
  d.typed(3, 1, "5");
  // Column D becomes the odd one out: C1 and D1 are both plain numbers, but their cells must come
  // out 973 and 1906 mils wide.
  ASSERT_EQ(SetColWidth(d.ctx, 3, 20, 0), 1);
  TempFile out("", "/tmp/ssdedirXXXXXX");
  const Rng range{0, 1, 0, 0, 3, 0};
  ASSERT_EQ(DumpWP(d.ctx, out.path.c_str(), "", 0, 1, &range), 0);
  ReadBack back(out.path);
  ASSERT_EQ(back.status, 0);
  const std::string wide = std::to_string((20 * 7 + 3) * 1000 / 75);
  EXPECT_EQ(back.table(), (std::vector<std::string>{
                              "row",
                              "text 1", "para right", "cell " + kCol,
                              "text t", "para left", "cell " + kCol,
                              "text 2", "para right", "cell " + kCol,
                              "text 3", "para right", "cell " + wide + " last",
                              "row",
                              "text u", "para left", "cell " + kCol,
                              "para", "cell " + kCol,
                              "text 4 bold", "para right", "cell " + kCol,
                              "text 5", "para right", "cell " + wide + " last",
                          }));
}

TEST(DedirExport, ZerosNoBreakSpacesAndSheets) {
  Doc d;
  // One zero is typed and one computed; both must lose their text while keeping a right-aligned
  // paragraph and their cell.
  d.typed(0, 0, "0");
  d.typed(1, 0, "=2-2");
  mkplate(d.ctx, 2);
  // typed() writes to sheet 0, so the cell on sheet C is loaded by hand.
  d.ctx->curWin->openCell = Coord{0, 0, 2};
  ASSERT_NE(LoadCell(d.ctx, "on C"), 0u);
  TempFile out("", "/tmp/ssdedirXXXXXX");
  // This setting is a global and not part of the document, so it has to be in place before the
  // export runs.
  showZeroValues = 0;
  const Rng range{0, 0, 0, 0, 1, 2};   // A1..B1 of sheets A to C
  ASSERT_EQ(DumpWP(d.ctx, out.path.c_str(), "", 0, 1, &range), 0);
  showZeroValues = 1;
  ReadBack back(out.path);
  ASSERT_EQ(back.status, 0);
  // Sheet B has no used cell and gives no rows; sheet C's used area ends at column A.
  EXPECT_EQ(back.table(), (std::vector<std::string>{"row", "para right", "cell " + kCol, "para right", "cell " + kCol + " last",
                                                    "row", "text on C", "para left", "cell " + kCol + " last"}));
}

// A number shows in its cell's style; a logical one keeps the grid's blank after it,
// as a no-break space.
TEST(DedirExport, NumbersShowInTheirCellsStyles) {
  Doc d;
  // The first record turns 1234.5678 into $1,234.57, rounded to two decimals; the second shows the
  // number 1 as TRUE. Both cells stay right-aligned as numbers.
  const StyleRecord currency{5, 2, 0, 0}, logical{1, 0, 0, 0};
  ssSetCellStyle(d.ctx, d.typed(0, 0, "1234.5678"), &currency);
  ssSetCellStyle(d.ctx, d.typed(1, 0, "1"), &logical);
  TempFile out("", "/tmp/ssdedirXXXXXX");
  const Rng range{0, 0, 0, 0, 1, 0};
  ASSERT_EQ(DumpWP(d.ctx, out.path.c_str(), "", 0, 1, &range), 0);
  ReadBack back(out.path);
  ASSERT_EQ(back.status, 0);
  EXPECT_EQ(back.table(), (std::vector<std::string>{"row", "text $1,234.57", "para right", "cell " + kCol,
                                                    "text TRUE\xa0", "para right", "cell " + kCol + " last"}));
}

TEST(DedirExport, NamesObjectsAndMissingSources) {
  Doc d;
  d.typed(0, 0, "1");
  TempFile out("", "/tmp/ssdedirXXXXXX");
  // An unknown name is reported by the return value, yet the file is written all the same.
  EXPECT_EQ(DumpWP(d.ctx, out.path.c_str(), "NoSuchThing", 0, 0, nullptr), DUMPWP_NOT_FOUND);
  {
    ReadBack back(out.path);
    EXPECT_EQ(back.status, 0);   // still a document, with an empty flow
    EXPECT_TRUE(back.table().empty());
  }
  SSObj* pic = SSCreateObj(d.ctx, "Pic", SSOBJ_GRAPHICS, nullptr, 0, 0);
  const char doc[] = "*BEGIN GRAPHICS VERSION=500/320 ENCODING=7BIT\nbody\n*END GRAPHICS\n";
  // The object keeps this pointer, so the bytes are put in a block from the context's heap and not
  // left in the local array.
  pic->buf = static_cast<unsigned char*>(TaskAlloc(d.ctx->om.heap, sizeof doc));
  std::memcpy(pic->buf, doc, sizeof doc);
  // The copy includes the closing null byte, but the length leaves it out.
  pic->bufLen = sizeof doc - 1;
  pic->srcWidth = 100;
  pic->dstWidth = 50;
  EXPECT_EQ(DumpWP(d.ctx, out.path.c_str(), "Pic", 0, 0, nullptr), 0);
  // The file is searched as raw text because table() has no line for an object.
  const std::string text = fileText(out.path);
  EXPECT_NE(text.find("object1"), std::string::npos);
  EXPECT_NE(text.find("docType:201"), std::string::npos);
  EXPECT_NE(text.find("body"), std::string::npos);
}

TEST(DedirExport, ViewsGiveTheirTitleRowsFirst) {
  Doc d;
  for (int r = 0; r < 9; ++r) d.typed(0, r, std::to_string(r + 1).c_str());
  auto* view = static_cast<ViewObj*>(ObjPtr(d.ctx, d.ctx->curWin->view));
  ASSERT_NE(view, nullptr);
  // The single span uses spans[0] and spans[1] as its first and last row, counted from 0 and both
  // included.
  ASSERT_EQ(view->nRowSpans, 1);
  view->titleRows[0] = 0;
  view->titleRows[1] = 1;
  view->nTitleRows = 2;
  view->spans[0] = 4;   // rows 5 to 7
  view->spans[1] = 6;
  TempFile out("", "/tmp/ssdedirXXXXXX");
  ASSERT_EQ(DumpWP(d.ctx, out.path.c_str(), "Current", 0, 0, nullptr), 0);
  ReadBack back(out.path);
  ASSERT_EQ(back.status, 0);
  std::vector<std::string> rows, texts;
  // rfind with position 0 can match only at the start of the line, so it works as a prefix test;
  // "row" also takes in "row heading".
  for (const std::string& line : back.table()) {
    if (line.rfind("row", 0) == 0) rows.push_back(line);
    if (line.rfind("text", 0) == 0) texts.push_back(line);
  }
  EXPECT_EQ(rows, (std::vector<std::string>{"row heading", "row heading", "row", "row", "row"}));
  // Only column A is filled, so there is one text per row: two titles, then 5 as the third. Rows 3
  // and 4 belong to neither the titles nor the span and are left out.
  EXPECT_EQ(texts[0], "text 1");
  EXPECT_EQ(texts[2], "text 5");
}

TEST(DedirExport, EqualRecordsArePooledOnce) {
  Doc d;
  SSInitWpPooledAttrs(d.ctx);
  // The pool starts with five records of its own, so the shared one added below makes six.
  EXPECT_EQ(SSNumWpPooledAttrs(d.ctx), 5);
  EdTextBead* a = SSBeadAllocText(d.ctx, "one");
  EdTextBead* b = SSBeadAllocText(d.ctx, "two");
  // The beads differ in their text but not in their attributes, and only the attributes decide
  // whether a record is shared.
  a->attrs->text.v.textFlags = b->attrs->text.v.textFlags = WP_TF_BOLD;
  WpAttrsHeader* pa = SSAddWpPooledAttrs(d.ctx, &a->attrs->h);
  WpAttrsHeader* pb = SSAddWpPooledAttrs(d.ctx, &b->attrs->h);
  EXPECT_EQ(pa, pb);
  EXPECT_EQ(SSNumWpPooledAttrs(d.ctx), 6);
  // The pool hands back the common header, so it is cast to the text record again. Both beads now
  // refer to the pooled record, and they are freed before the pool is.
  a->attrs = b->attrs = reinterpret_cast<WpTextRec*>(pa);
  EdBead* beads[3] = {nullptr, a, b};
  SSFreeBeads(d.ctx, beads, 3);
  SSFreeWpPooledAttrsArray(d.ctx);
  EXPECT_EQ(SSNumWpPooledAttrs(d.ctx), 0);
  const int styles[][2] = {{0, 18}, {1, 0}, {3, 1}, {4, 2}, {19, 17}, {20, 19}, {22, 21}, {25, 1}};
  for (const auto& [pattern, style] : styles) EXPECT_EQ(WpShadingStyle(pattern), style) << pattern;
  char name[1100];
  ssGetObjNameForBeads(d.ctx, name, "Chart1", "/home/u/doc.kg");
  EXPECT_STREQ(name, "Chart1:doc.kg:/home/u");
}

// The export replaces an existing file whole, keeping its mode, and leaves no file of
// its own beside it; an export into a missing folder fails and makes nothing.
TEST(DedirExport, ReplacesAnExistingFileWholeAndFailsIntoAMissingFolder) {
  Doc d;
  d.typed(0, 0, "kept");
  // mkdtemp writes the final name over the X's, so it needs a writable string.
  std::string dir = "/tmp/ssdedirdirXXXXXX";
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  const std::string path = dir + "/out.kw";
  // The stream is a temporary and closes at the end of the statement, so the bytes are written
  // before the export starts. With this much filler, an export that merely wrote over the
  // beginning would leave x's behind.
  std::ofstream(path) << std::string(100000, 'x');
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  const Rng range{0, 0, 0, 0, 0, 0};
  ASSERT_EQ(DumpWP(d.ctx, path.c_str(), "", 0, 1, &range), 0);
  struct stat st{};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // The mask strips the file type bits from st_mode and leaves the permissions.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  {
    ReadBack back(path);
    ASSERT_EQ(back.status, 0);
    EXPECT_EQ(back.table(), (std::vector<std::string>{"row", "text kept", "para left", "cell " + kCol + " last"}));
  }
  // Counting the directory's entries catches a leftover working file under whatever name; one
  // entry means out.kw alone.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);
  EXPECT_NE(DumpWP(d.ctx, (dir + "/missing/out.kw").c_str(), "", 0, 1, &range), 0);
  EXPECT_FALSE(std::filesystem::exists(dir + "/missing"));
  std::filesystem::remove_all(dir);
}

}  // namespace
