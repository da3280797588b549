// Object blocks: constructed objects written as their statements, child objects,
// point lists, text strings, and image rows packed, raw and compressed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cvtlzw.h"
#include "docfixture.h"
#include "gedoc.h"
#include "kgwrite.h"

namespace {

// Checks the text of single object blocks without writing a whole document. Tests build things
// with the constructors or by filling a bare primitive, then pass them to part(), which captures
// what mlOutPart writes. The writer leaves out values equal to those remembered in st->curAttrs,
// so the expected text depends on what was written before it as well as on the object. Things that
// are not put on the page go into owned, for TearDown to dispose of. The run packer is tested
// directly, without the fixture.
class KgObj : public DocTest {
 protected:
  // The writer starts from the default attributes, whatever the constructors left.
  std::string part(thing* t, bool fresh = true) {
    // With fresh false the remembered values of the previous call stay, which is how a test sees
    // what is left out the second time.
    if (fresh) cvtInitAttrs(&ge, &st->curAttrs);
    writeToMemory();
    mlOutPart(&ge, st, t, 1);
    return written();
  }
  // The row length comes from the data, so rows must hold a whole multiple of height bytes,
  // padding included. The extent is 200 by 200 whatever the pixel size, and its offset from the
  // page origin gives the AT (100,200) of the expected texts.
  thing* image(int depth, int width, int height, const std::vector<uint8_t>& rows) {
    thing* t = makePrim(&ge, IMAGE);
    auto* img = static_cast<ImageData*>(t->data);
    img->width = width;
    img->height = height;
    img->depth = depth;
    img->rowBytes = int(rows.size()) / height;
    img->pixels = static_cast<uint8_t*>(gloc(&ge, rows.size()));
    std::memcpy(img->pixels, rows.data(), rows.size());
    t->extent = {ge.pageOriginX + 100, ge.pageOriginY + 200, ge.pageOriginX + 300, ge.pageOriginY + 400};
    owned.push_back(t);
    return t;
  }
  void TearDown() override {
    // Disposal works on ge, so it comes before the base class's own teardown.
    for (thing* t : owned) disposeThing(&ge, t, 1);
    DocTest::TearDown();
  }
  std::vector<thing*> owned;
};

TEST_F(KgObj, ShapesAreWrittenRelativeToTheirPosition) {
  ASSERT_EQ(CvtRect(&ge, st, 1000, 2000, 3000, 2500), 0);
  // Each constructor replaces curPart, so the pointer is saved before the next call.
  thing* rect = st->curPart;
  ASSERT_EQ(CvtEllipse(&ge, st, {2000, 2000}, 1000, 600, 0, 900), 0);
  thing* arc = st->curPart;
  const Point pts[] = {{0, 0}, {100, 50}, {200, 0}, {300, 75}};
  ASSERT_EQ(CvtPoly(&ge, st, pts, 4), 0);
  thing* poly = st->curPart;
  ASSERT_EQ(CvtLine(&ge, st, 10, 20, 500, 600), 0);
  thing* line = st->curPart;
  ASSERT_EQ(CvtEllipse(&ge, st, {500, 500}, 200, 200, 0, 3600), 0);
  thing* rpoly = st->curPart;
  static_cast<EllData*>(rpoly->data)->sides = 5;
  static_cast<EllData*>(rpoly->data)->startAngle = 450;

  EXPECT_EQ(part(rect), ".RECT AT (1000,2000)\n PNTS (0,0)(2000,0)(2000,500)(0,500)(0,0)\n");
  EXPECT_EQ(part(arc), ".ELL AT (1500,1700)\n END_ANGLE 900\n PNTS (0,0)(1000,0)(1000,600)(0,600)(0,0)\n");
  EXPECT_EQ(part(poly), ".POL AT (0,0)\n PNTS (0,0)(100,50)(200,0)(300,75)\n");
  EXPECT_EQ(part(line), ".LINE AT (10,20)\n PNTS (0,0)(490,580)\n");
  // The arc ended at 900 and this shape ends at 3600, yet no END_ANGLE is expected: the fresh
  // start resets the remembered angles too.
  EXPECT_EQ(part(rpoly), ".RPOL AT (400,400)\n START_ANGLE 450 NSIDES 5\n PNTS (0,0)(200,0)(200,200)(0,200)(0,0)\n");
  // The shape values are remembered: only NSIDES comes again.
  EXPECT_EQ(part(rpoly, false), ".RPOL AT (400,400)\n NSIDES 5\n PNTS (0,0)(200,0)(200,200)(0,200)(0,0)\n");
}

TEST_F(KgObj, AttributesFlagsLayerAndClipOfAnObject) {
  ASSERT_EQ(CvtRoundRect(&ge, st, 0, 0, 100, 100, 20, 30), 0);
  thing* r = st->curPart;
  r->attr.w[TA_FILL_PAT] = 500;
  // Stored 3 is written as CBACK 2, one less.
  r->attr.w[TA_CBACK] = 3;
  r->flags[0] |= F0_LOCKED | F0_HIDDEN;
  r->flags[2] |= F2_ISA_TITLE;
  r->thingClass = 4;
  r->layer = 2;
  const std::string first = part(r);
  EXPECT_EQ(first,
            ".RECT AT (0,0)\n"
            " CBACK 2\n"
            " HIDDEN ON\n"
            " LOCKED ON\n"
            " ISA_TITLE ON\n"
            " CLASS 4\n"
            " BACKFILL <1 0 0 500 0 0 0>\n"
            " LAYERS 2\n"
            " XYRAD <20 30>\n"
            " PNTS (0,0)(100,0)(100,100)(0,100)(0,0)\n");
  // The same object again: attributes, layer and radii are remembered.
  writeToMemory();
  mlOutPart(&ge, st, r, 1);
  // CBACK, the ON flags and CLASS are stated again for the same object; they do not take part in
  // the remembering.
  EXPECT_EQ(written(), ".RECT AT (0,0)\n CBACK 2\n HIDDEN ON\n LOCKED ON\n ISA_TITLE ON\n CLASS 4\n"
                       " PNTS (0,0)(100,0)(100,100)(0,100)(0,0)\n");
}

TEST_F(KgObj, GroupsNestWithCommentsAndEndLine) {
  ASSERT_EQ(CvtLine(&ge, st, 0, 0, 10, 10), 0);
  thing* a = st->curPart;
  ASSERT_EQ(CvtLine(&ge, st, 20, 20, 30, 40), 0);
  thing* b = st->curPart;
  thing* g = makePrim(&ge, GROUP);
  // Owning the group means TearDown disposes of it, so its member count has to be back at 0 by
  // then.
  owned.push_back(g);
  auto* gd = static_cast<GroupData*>(g->data);
  gd->members = static_cast<thing**>(gloc(&ge, 3 * sizeof(thing*)));
  gd->members[0] = a;
  // A null member keeps its place in the group and is written as .VOID.
  gd->members[1] = nullptr;
  gd->members[2] = b;
  gd->count = 3;
  g->chartRef = 2;
  // The second line carries comment lines.
  ge.tags = static_cast<GeTag*>(gloc(&ge, sizeof(GeTag)));
  ge.tagCount = 1;
  ge.tags[0].texts = static_cast<char**>(gloc(&ge, 2 * sizeof(char*)));
  // Seven characters and the terminator fill the 8 bytes. The leading space belongs to the text:
  // the writer puts only the # before it.
  ge.tags[0].texts[0] = static_cast<char*>(gloc(&ge, 8));
  std::strcpy(ge.tags[0].texts[0], " a note");
  // The null pointer ends the list of comment lines.
  ge.tags[0].texts[1] = nullptr;
  b->attr.set[6] |= 0x20;
  // The word is an index into ge.tags, so 0 names the entry filled above.
  b->attr.w[TA_TAG] = 0;
  EXPECT_EQ(part(g),
            ".GRP GRP_INFO <1 1>\n"
            " .LINE AT (0,0)\n"
            "  PNTS (0,0)(10,10)\n"
            " .VOID\n"
            " # a note\n"
            " .LINE AT (20,20)\n"
            "  PNTS (0,0)(10,20)\n"
            "END .GRP\n");
  // The members stay in the page's paint list; the group only borrows them.
  gd->count = 0;
}

TEST_F(KgObj, TextBoxWithStringsOffsetsAndTabs) {
  thing* box = CvtPrim(&ge, st, TEXTBOX, 1);
  // The text has 8 characters but the length passed is 7, so the closing quote is cut off and the
  // output ends in hi. The quote that remains is escaped.
  ASSERT_NE(CvtAddText(&ge, st, box, "Courier", 10, 1, 0, 7, "say \"hi\""), nullptr);
  // A zero length still gives a string block, with "" as its text. Only BOLD OFF precedes it,
  // because fill and size match the string before.
  ASSERT_NE(CvtAddText(&ge, st, box, "Courier", 10, 0, 0, 0, ""), nullptr);
  auto* data = static_cast<TextboxData*>(box->data);
  data->textOffsetX = 5;
  data->fieldWidth = 40;
  data->tabSize = 500;
  data->tabCount = 12;
  data->tabs = static_cast<int32_t*>(gloc(&ge, 12 * sizeof(int32_t)));
  // Twelve stops are enough to make the list continue on a second line, after the tenth.
  for (int i = 0; i < 12; i++) data->tabs[i] = (i + 1) * 100;
  box->extent = {ge.pageOriginX + 10, ge.pageOriginY + 20, ge.pageOriginX + 110, ge.pageOriginY + 60};
  const std::string text = part(box);
  EXPECT_EQ(text,
            ".TXT AT (10,20)\n"
            " TXTXYOFF <5 0>\n"
            " H_SPACE 40\n"
            " TABSTOPS <500 12 100 200 300 400 500 600 700 800 900 1000\n"
            "          1100 1200>\n"
            " .STR\n"
            "  BACKFILL <1 0 5 1000 0 0 0>\n"
            "  SIZE 100000 BOLD ON\n"
            "  \"say \\\"hi\"\n"
            " .STR\n"
            "  BOLD OFF\n"
            "  \"\"\n")
      << text;
}

TEST_F(KgObj, ChildTextBoxLeavesTheParentsAttributesAlone) {
  ASSERT_EQ(CvtRect(&ge, st, 0, 0, 200, 100), 0);
  thing* r = st->curPart;
  thing* child = makePrim(&ge, STXTBOX);
  // The rectangle holds the child from here on, so the child is not added to owned.
  static_cast<RectData*>(r->data)->textBox = child;
  child->extent = {ge.pageOriginX + 10, ge.pageOriginY + 10, ge.pageOriginX + 190, ge.pageOriginY + 90};
  ASSERT_NE(CvtAddText(&ge, st, child, "Courier", 12, 0, 1, 2, "ok"), nullptr);
  // The box's font differs from that of its string, so CFONT appears twice: 3 for the box, then 0
  // for the string.
  child->attr.w[TA_FONT] = 3;
  auto* cd = static_cast<TextboxData*>(child->data);
  cd->vertPlacement = 1;
  cd->flags = 0x02;
  EXPECT_EQ(part(r),
            ".RECT AT (0,0)\n"
            " PNTS (0,0)(200,0)(200,100)(0,100)(0,0)\n"
            " CTXT CAT (10,10)\n"
            "  CFONT 3\n"
            "  V_ALIGN <1> SUBTXT <1>\n"
            "  CSTR\n"
            "   CBACKFILL <1 0 5 1000 0 0 0>\n"
            "   CFONT 0 CSIZE 120000 CITALICS ON\n"
            "   \"ok\"\n");
  ThingAttr defaults;
  cvtInitAttrs(&ge, &defaults);
  // The rectangle changes no attribute itself, so equality with the defaults shows that the
  // child's font, size and italics were undone after it was written.
  EXPECT_EQ(AttrCmp(&ge, &st->curAttrs, &defaults), 0);
}

TEST_F(KgObj, LongPointListsContinueIndented) {
  std::vector<Point> pts;
  // Thirteen points give lines of 6, 6 and 1, with continuation lines aligned under the first
  // point.
  for (int i = 0; i < 13; i++) pts.push_back({i * 1000, i * 1000});
  ASSERT_EQ(CvtPoly(&ge, st, pts.data(), int(pts.size())), 0);
  st->indentLevel = 1;
  EXPECT_EQ(part(st->curPart),
            " .POL AT (0,0)\n"
            "  PNTS (0,0)(1000,1000)(2000,2000)(3000,3000)(4000,4000)(5000,5000)\n"
            "       (6000,6000)(7000,7000)(8000,8000)(9000,9000)(10000,10000)(11000,11000)\n"
            "       (12000,12000)\n");
}

TEST_F(KgObj, KindsOutsideTheFormatLeaveNothing) {
  for (int kind : {0, int(STXTBOX), int(REGION)}) {
    thing t{};
    // The thing has no data, so the writer must turn the kind down before it looks at any. STXTBOX
    // is written only as the child of another object.
    t.kind = kind;
    EXPECT_EQ(part(&t), "") << kind;
  }
  EXPECT_EQ(part(nullptr), ".VOID\n");
}

// A header byte from 0 to 127 is followed by that many plus one literal bytes. A higher one, read
// as a signed number, repeats the next byte one minus that many times: 0xFF is -1, so 2 copies.
// The 200 nines become 0x81 (128 copies) and 0xB9 (72 copies). A pair between literals stays
// literal, as in BAAB, while three equal bytes break out into a run.
TEST(KgPackRun, RowsPackIntoRunsAndLiterals) {
  struct Case {
    std::vector<uint8_t> row;
    std::vector<uint8_t> packed;
  } cases[] = {
      {{7}, {0, 7}},
      {{'A', 'A', 'B'}, {0xFF, 'A', 0, 'B'}},
      {{'B', 'A', 'A', 'B'}, {3, 'B', 'A', 'A', 'B'}},
      {{'B', 'A', 'A', 'A', 'B'}, {0, 'B', 0xFE, 'A', 0, 'B'}},
      {std::vector<uint8_t>(200, 9), {0x81, 9, 0xB9, 9}},
  };
  for (const Case& c : cases) {
    // A row of one byte packs into two, so twice the row length is room enough.
    std::vector<uint8_t> out(c.row.size() * 2 + 2);
    int n = 0;
    // The return value counts the row bytes consumed; the packed length comes back through n.
    EXPECT_EQ(packRUN(c.row.data(), int(c.row.size()), out.data(), &n), int(c.row.size()));
    out.resize(size_t(n));
    EXPECT_EQ(out, c.packed);
  }
  // 130 different bytes: a literal of 128, then one of 2.
  std::vector<uint8_t> row(130);
  for (int i = 0; i < 130; i++) row[size_t(i)] = uint8_t(i);
  std::vector<uint8_t> out(262);
  int n = 0;
  packRUN(row.data(), 130, out.data(), &n);
  // Two headers and 130 literals make 132 bytes. The second header follows the first and its 128
  // bytes, at index 129.
  ASSERT_EQ(n, 132);
  EXPECT_EQ(out[0], 127);
  EXPECT_EQ(out[129], 1);
  EXPECT_EQ(out[130], 128);
}

TEST_F(KgObj, ImageRowsRawRunAndHex) {
  thing* t = image(8, 4, 2, {1, 2, 3, 4, 5, 5, 5, 5});
  st->compression = 1;
  st->encoding = 0;
  EXPECT_EQ(part(t), ".IMG AT (100,200)\n WIDTH 4 HEIGHT 2 DEPTH 8 COMPRESSION RAW ENCODING HEX\n DATA 01020304.05050505.\n");
  st->compression = 2;
  // Rows are packed separately, each closed by a full stop. The first is a literal of 4 (03), the
  // second 4 copies of 5 (FD is -3).
  EXPECT_EQ(part(t), ".IMG AT (100,200)\n WIDTH 4 HEIGHT 2 DEPTH 8 COMPRESSION RUN ENCODING HEX\n DATA 0301020304.FD05.\n");
}

TEST_F(KgObj, LzwImageDataDecodesToTheRows) {
  std::vector<uint8_t> rows(64 * 16);
  // Stretches of 3 broken by changing values give the coder both repeats and new strings; values
  // of i above 255 wrap.
  for (size_t i = 0; i < rows.size(); i++) rows[i] = uint8_t(i % 7 == 0 ? i : 3);
  thing* t = image(8, 64, 16, rows);
  for (int encoding : {1, 0}) {
    st->encoding = encoding;
    const std::string text = part(t);
    // Encoding 1 is the default and goes unstated, so only the hexadecimal form names its
    // encoding.
    const std::string lead = std::string(" DEPTH 8") + (encoding ? "" : " ENCODING HEX") + "\n DATA ";
    const size_t at = text.find(lead);
    ASSERT_NE(at, std::string::npos) << text;
    // The codec's own decoder reads the stream back.
    readFrom(text.substr(at + lead.size()));
    std::vector<uint8_t> back(rows.size());
    CvtTextCodec codec;
    codec.decode = encoding ? mailInBit6 : mailInHex;
    // Sixteen rows of 64 bytes are asked for, the size of back.
    ASSERT_EQ(ReadWriteLZW(&ge, st, 0, 16, 64, back.data(), codec, 1), 0);
    EXPECT_EQ(back, rows);
    // And so does the compress program.
    const std::string path = ::testing::TempDir() + "kgobj_lzw.Z";
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // The encoded stream decoded to its bytes again, as a compress file.
    readFrom(text.substr(at + lead.size()));
    for (;;) {
      const int byte = encoding ? mailInBit6(&ge, st) : mailInHex(&ge, st);
      // A negative value marks the end of the encoded data.
      if (byte < 0) break;
      std::fputc(byte, f);
    }
    // Closing flushes the bytes, which must be on disk before the program reads them.
    std::fclose(f);
    // Nothing is added to the file, so the stream must carry the compress header itself. The
    // command runs through a shell: if compress is not installed, p is still valid and the
    // comparison fails on an empty plain.
    FILE* p = popen(("compress -dc < " + path).c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::vector<uint8_t> plain;
    for (int c; (c = std::fgetc(p)) != EOF;) plain.push_back(uint8_t(c));
    pclose(p);
    EXPECT_EQ(plain, rows);
    std::remove(path.c_str());
  }
}

}  // namespace
