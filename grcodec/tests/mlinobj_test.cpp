// Objects, pages and images read from hand-made documents: the defaults a body
// leaves out, groups and texts, comment lines, pages and their layers, pixel data
// from a compressor no one here wrote, and documents that are malformed or too big.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "cmaps.h"
#include "cvtfixture.h"
#include "gedoc.h"
#include "mlinobj.h"
#include "mlintok.h"
#include "mlread.h"

namespace {

using P = std::pair<int32_t, int32_t>;

const char kHeader[] = "*BEGIN GRAPHICS VERSION=500/420 ENCODING=7BIT\n";
const char kTrailer[] = "*END GRAPHICS\n";

std::string hex(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
    if (out.size() % 61 == 60) out += "\n ";
  }
  return out;
}

class ObjRead : public CvtTest {
 protected:
  void TearDown() override {
    mlFreeDocument(&ge);
    CvtTest::TearDown();
  }
  int read(const std::string& text) {
    mlFreeDocument(&ge);
    return readDocument(text, errors);
  }
  // A picture of the body in a current document.
  int picture(const std::string& body) { return read(std::string(kHeader) + "PICTURE\n" + body + "END PICTURE\n" + kTrailer); }
  // A picture of one 8-bit image whose data is the LZW stream, in HEX.
  int lzwImage(int width, int height, const std::string& stream) {
    return picture(".IMG AT (0,0)\n WIDTH " + std::to_string(width) + " HEIGHT " + std::to_string(height) +
                   " DEPTH 8 ENCODING HEX\n DATA " + hex(stream) + ".\n");
  }
  GroupData* paint(int page = 0) { return static_cast<GroupData*>(ge.pages[page].group.data); }
  thing* member(int i, int page = 0) { return paint(page)->members[i]; }
  Point at(int x, int y) const { return {ge.pageOriginX + x, ge.pageOriginY + y}; }
  std::vector<P> points(const thing* t, int p = 0) {
    std::vector<P> out;
    for (int i = 0; i < t->paths[p].npts; i++)
      out.push_back({t->paths[p].pts[i].x - ge.pageOriginX, t->paths[p].pts[i].y - ge.pageOriginY});
    return out;
  }
  std::string errors;
};

TEST_F(ObjRead, ShapesGetThePathsTheirBoundsGive) {
  struct Case {
    const char* body;
    int kind;
    std::vector<P> path;
  } cases[] = {
      {".LINE AT (100,200)\n", LINE, {{100, 200}, {101, 200}}},
      // CORNER is relative to AT; SAME keeps the first corner's coordinate.
      {".LINE AT (100,200) CORNER (300,SAME)\n", LINE, {{100, 200}, {400, 200}}},
      {".ELL AT (10,20) CORNER (100,50)\n", ELLIPSE, {{10, 20}, {110, 20}, {110, 70}, {10, 70}, {10, 20}}},
      {".RECT AT (0,0) CORNER (SAME,50)\n", RECTANGLE, {{0, 0}, {0, 0}, {0, 50}, {0, 50}, {0, 0}}},
      {"REGULAR_POLY AT (5,5) NSIDES 6 PNTS (0,0)(10,0)(10,10)(0,10)(0,0)\n", ELLIPSE, {{5, 5}, {15, 5}, {15, 15}, {5, 15}, {5, 5}}},
      {".POL AT (1,1) 0 0 4 4 9 9\n", POLYLINE, {{1, 1}, {5, 5}, {10, 10}}},
      {".POL PNTS (0,0)(1,1) CORNER (9,9) 7 7 8 8\n", POLYLINE, {{7, 7}, {8, 8}}},
      // Equal first points of a line are moved apart.
      {"line at (2,2) pnts (0,0)(0,0)(4,4)\n", LINE, {{2, 2}, {3, 2}, {6, 6}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    ASSERT_EQ(picture(c.body), 0);
    EXPECT_EQ(errors, "");
    ASSERT_EQ(paint()->count, 1);
    EXPECT_EQ(member(0)->kind, c.kind);
    ASSERT_EQ(member(0)->npaths, 1);
    EXPECT_EQ(points(member(0)), c.path);
  }
  ASSERT_EQ(picture("REGULAR_POLY AT (5,5) NSIDES 6\n"), 0);
  EXPECT_EQ(static_cast<EllData*>(member(0)->data)->sides, 6);
}

TEST_F(ObjRead, RepeatedPointsAreDroppedInChartGroupsOnly) {
  const char* line = ".POL PNTS (1,1)(1,1)(5,5)\n";
  ASSERT_EQ(picture(std::string(".GRP GRP_INFO <1 0>\n ") + line + "END .GRP\n"), 0);
  auto* g = static_cast<GroupData*>(member(0)->data);
  ASSERT_EQ(g->count, 1);
  EXPECT_EQ(points(g->members[0]), (std::vector<P>{{1, 1}, {5, 5}}));
  EXPECT_EQ(member(0)->chartRef, 1);
  // The group and what it holds are marked as the chart's.
  EXPECT_EQ(member(0)->flags[2], F2_CHART_PART);
  EXPECT_EQ(g->members[0]->flags[2], F2_CHART_PART);
  ASSERT_EQ(picture(line), 0);
  EXPECT_EQ(points(member(0)).size(), 3u);
  EXPECT_EQ(member(0)->flags[2], 0);
  // A picture's chart group refers to its chart by number.
  ASSERT_EQ(picture(std::string("CHART 2\n.GRP\n ") + line + "END .GRP\n"), 0);
  EXPECT_EQ(errors, "");
  ASSERT_EQ(paint()->count, 1);
  EXPECT_EQ(member(0)->chartRef, 3);
  EXPECT_EQ(points(static_cast<GroupData*>(member(0)->data)->members[0]).size(), 2u);
  EXPECT_EQ(member(0)->flags[2], F2_CHART_PART);
}

TEST_F(ObjRead, PlaceholdersKeepTheirOwnPointLists) {
  ASSERT_EQ(picture(".TMP TEMPLATE_FLAGS <2 0 1 0> T_POS <0 0 100 50>\n T_PNTS (1,2)(3,4) T_CTLS (5,6)(7,8)\n"
                    " PNTS (0,0)(9,9)\n .VOID\n"),
            0);
  EXPECT_EQ(errors, "");
  ASSERT_EQ(paint()->count, 1);
  thing* t = member(0);
  ASSERT_EQ(t->kind, TEMPLATE);
  const path& own = static_cast<TemplateData*>(t->data)->ownPath;
  ASSERT_EQ(own.npts, 2);
  ASSERT_EQ(own.nctl, 2);
  EXPECT_EQ(P(own.pts[1].x - ge.pageOriginX, own.pts[1].y - ge.pageOriginY), P(3, 4));
  EXPECT_EQ(P(own.ctl[0].x - ge.pageOriginX, own.ctl[0].y - ge.pageOriginY), P(5, 6));
  // An outline is a path of the placeholder, apart from its own lists.
  ASSERT_EQ(t->npaths, 1);
  EXPECT_EQ(points(t), (std::vector<P>{{0, 0}, {9, 9}}));
  // A copy has lists of its own.
  thing* copy = tCopy(&ge, t, 1, 0, 0, 0);
  ASSERT_NE(copy, nullptr);
  const path& copied = static_cast<TemplateData*>(copy->data)->ownPath;
  ASSERT_EQ(copied.npts, 2);
  EXPECT_NE(copied.pts, own.pts);
  EXPECT_EQ(copied.ctl[1].y, own.ctl[1].y);
  disposeThing(&ge, copy, 1);
}

TEST_F(ObjRead, GroupsCommentsAndTexts) {
  ASSERT_EQ(picture("# first line\n# second line\n.GRP\n .LINE AT (0,0)\n .VOID\n .RECT AT (1,1)\nEND .GRP\n"
                    ".LINE AT (5,5)\n"
                    ".STR AT (10,10) \"free\"\n"),
            0);
  EXPECT_EQ(errors, "");
  ASSERT_EQ(paint()->count, 3);
  auto* g = static_cast<GroupData*>(member(0)->data);
  ASSERT_EQ(g->count, 3);
  EXPECT_EQ(g->members[1], nullptr);
  EXPECT_EQ(g->members[2]->kind, RECTANGLE);
  ASSERT_EQ(ge.tagCount, 1);
  EXPECT_STREQ(ge.tags[0].texts[0], " first line");
  EXPECT_STREQ(ge.tags[0].texts[1], " second line");
  EXPECT_EQ(ge.tags[0].texts[2], nullptr);
  EXPECT_TRUE(member(0)->attr.set[6] & 0x20);
  EXPECT_FALSE(member(1)->attr.set[6] & 0x20);
  // A free text becomes a text box of one text.
  thing* box = member(2);
  ASSERT_EQ(box->kind, TEXTBOX);
  auto* bd = static_cast<TextboxData*>(box->data);
  ASSERT_EQ(bd->childCount, 1);
  auto* td = static_cast<TextData*>(bd->children[0]->data);
  ASSERT_EQ(td->length, 4);
  EXPECT_EQ(td->chars[0], 'f');

  ASSERT_EQ(picture(".GRP\n .LINE AT (0,0)\nEND .RECT\n"), 0);
  EXPECT_EQ(errors, "Err #6; line 5: `.RECT'\n");
}

TEST_F(ObjRead, InsetsReferToTheirLinks) {
  ASSERT_EQ(read(std::string(kHeader) + "*LINK a.kv\nPICTURE\n.INS AT (0,0)\n INS_AREA <1 2 3 4>\n"
                 " INS_REF <1 0 1 4 1 \"a.kv\" \"\" 2 1 0 7 8 \"\">\n"
                 ".INS INS_REF <1 5 1 4 1 \"a.kv\" \"\" 2 1 0 7 8 \"\">\n"
                 ".INS INS_REF <0 0 \"\" \"\" 3 0 1 9 6 \"\">\n"
                 "END PICTURE\n" + kTrailer),
            0);
  auto* a = static_cast<InsetData*>(member(0)->data);
  EXPECT_EQ(a->area.left, ge.pageOriginX + 1);
  EXPECT_EQ(a->area.bottom, ge.pageOriginY + 4);
  EXPECT_EQ(a->flags, (1 << 6) | 0x10 | 0x02 | 0x04);
  EXPECT_EQ(a->spare[0], 7);
  EXPECT_EQ(ge.links[0].word, 4);
  EXPECT_STREQ(ge.links[0].texts[0], "a.kv");
  EXPECT_EQ(ge.links[0].texts[1], nullptr);
  // An index beyond the links is no reference.
  EXPECT_EQ(static_cast<InsetData*>(member(1)->data)->flags >> 6, 0);
  auto* c = static_cast<InsetData*>(member(2)->data);
  EXPECT_EQ(c->flags, 0x03 | 0x08);
  EXPECT_EQ(c->spare[0], 9);
  EXPECT_EQ(c->spare[1], 6);
}

TEST_F(ObjRead, PagesLayersNotesAndTheCurrentPage) {
  ASSERT_EQ(read(std::string(kHeader) + "PICTURE\nEND PICTURE\n"
                 "LAYERS\n<\"Back\" 0 1 1 0>\n<\"Front\" 1 0 1 1>\nEND LAYERS\n"
                 "PICTURE\n.LINE AT (0,0)\nEND PICTURE\nNOTES\n .LINE AT (1,1)\n .RECT AT (2,2)\nEND NOTES\n"
                 "PICTURE\nEND PICTURE\nSESSION\n CURRENT_PAGE 8\nEND SESSION\n" + kTrailer),
            0);
  EXPECT_EQ(errors, "");
  ASSERT_EQ(ge.pageCount, 3);
  EXPECT_EQ(ge.curPage, 2);
  // A new document prints all its pages: the range covers the three read.
  EXPECT_TRUE(ge.printRange.flags & kPrintAllPages);
  EXPECT_EQ(ge.printRange.first, 0);
  EXPECT_EQ(ge.printRange.last, 2);
  ASSERT_EQ(ge.pages[0].layerCount, 1);
  EXPECT_STREQ(ge.pages[0].layers[0].name, "Default");
  EXPECT_EQ(ge.pages[0].layers[0].flags, 4u);
  ASSERT_EQ(ge.pages[1].layerCount, 2);
  EXPECT_STREQ(ge.pages[1].layers[1].name, "Front");
  EXPECT_EQ(ge.pages[1].layers[0].flags, 1u | 4u);
  EXPECT_EQ(ge.pages[1].layers[1].flags, 2u | 4u | 8u);
  ASSERT_NE(ge.pages[1].notes, nullptr);
  EXPECT_EQ(ge.pages[1].notes->kind, RECTANGLE);
  EXPECT_EQ(ge.pages[2].layerCount, 1);
}

TEST_F(ObjRead, ObjectsBeforeTheFirstPictureOfOlderDocumentsMakeItsPage) {
  ASSERT_EQ(read("*BEGIN GRAPHICS VERSION=310 ENCODING=7BIT\n.LINE AT (0,0)\nPICTURE\n.LINE AT (1,1)\nEND PICTURE\n" +
                 std::string(kTrailer)),
            0);
  EXPECT_EQ(ge.pageCount, 1);
  EXPECT_EQ(paint()->count, 1);
}

// The sections the older form's writer puts out as the current form does: callbacks
// as groups straight after the VERSION line, where the implied session ends; a page
// header and slide settings read after a master's object made the page; the notes
// after the one picture, which still ends the document.
TEST_F(ObjRead, OlderFormSectionsBelongToTheirDocumentAndPage) {
  ASSERT_EQ(read("VERSION 1.1 PELLUM GRAPHICS EDITOR\n\nCBACK\n MACRO <\"go\" 1 1 0>\n \"one\"\nEND CBACK\n\n"
                 "NOTES_MASTER\n .GRP  ORIGIN (0,0) CORNER (0,0)\n\n END .GRP\nEND NOTES_MASTER\n\n"
                 "PHDRFTR\n BASE\n  FOOTER OFFSET 300 NLINES 0\n  END FOOTER\n END BASE\nEND PHDRFTR\n"
                 "SLIDE_INFO\n SLIDE_OUTLINE \"Sales\"\nEND SLIDE_INFO\n"
                 "PICTURE\n.LINE ORIGIN (0,0) CORNER (2,2)\n\nEND PICTURE\n"
                 "NOTES\n.LINE ORIGIN (0,0) CORNER (5,5)\n\nEND NOTES\n"
                 "PICTURE\n.LINE ORIGIN (0,0) CORNER (3,3)\n\nEND PICTURE\n"),
            0);
  EXPECT_EQ(errors, "");
  ASSERT_EQ(ge.callbackCount, 1);
  EXPECT_STREQ(ge.callbacks[0].name, "go");
  EXPECT_EQ(ge.callbacks[0].flags, 5u);
  EXPECT_STREQ(ge.callbacks[0].texts[0], "one");
  EXPECT_FALSE(taIsSet(ge.defAttr, TA_CBACK));
  ASSERT_EQ(ge.pageCount, 1);
  const Page& page = ge.pages[0];
  ASSERT_NE(page.hdrFtrPage, nullptr);
  EXPECT_EQ(page.hdrFtrPage->footerHeight, 300);
  ASSERT_NE(page.outline, nullptr);
  EXPECT_EQ(page.outline[0], 'S');
  EXPECT_EQ(paint()->count, 1);
  ASSERT_NE(page.notes, nullptr);
  EXPECT_EQ(page.notes->kind, LINE);
}


TEST_F(ObjRead, DocumentSectionsFillTheTables) {
  ASSERT_EQ(read(std::string(kHeader) + "COLORMAP\n<\"black\" 1 0 0 0 255 0>\n<\"white\" 2 0 0 0 0 0>\n"
                 "<\"clear\" 3 0 0 0 0 1>\nEND COLORMAP\nFONT\n\"Courier\"\n\"Symbol\"\nEND FONT\n"
                 "CBACK\n MACRO <\"go\" 0 0 0>\n \"one\"\n \"two\"\nEND CBACK\n"
                 "PICTURE\n.LINE AT (0,0) LINEFILL <1 2 0 0> FONT 1\n.LINE AT (0,0) LINEFILL <9 9 0 0>\nEND PICTURE\n" +
                 kTrailer),
            0);
  EXPECT_EQ(errors, "");
  ASSERT_EQ(ge.cmapCount, 1);
  EXPECT_EQ(ge.cmaps[0].count, 3);
  ASSERT_EQ(ge.fontCount, 2);
  EXPECT_STREQ(ge.fonts[1], "Symbol");
  ASSERT_EQ(ge.callbackCount, 1);
  EXPECT_STREQ(ge.callbacks[0].name, "go");
  EXPECT_STREQ(ge.callbacks[0].texts[1], "two");
  EXPECT_EQ(ge.callbacks[0].texts[2], nullptr);
  // The line colour kind follows the transparency of the entries; colours outside
  // the map become 0.
  EXPECT_EQ(member(0)->attr.w[TA_FONT], 1);
  EXPECT_EQ(member(0)->attr.w[TA_LINE_JOIN], 13);
  EXPECT_EQ(member(1)->attr.w[TA_LINE_FG], 0);
  EXPECT_EQ(member(1)->attr.w[TA_LINE_JOIN], 3);
}

TEST(ImageRows, RowBytesAndRunLengthRows) {
  EXPECT_EQ(mlImageRowBytes(9, 1), 2);
  EXPECT_EQ(mlImageRowBytes(9, 8), 10);
  EXPECT_EQ(mlImageRowBytes(9, 24), 27);
  EXPECT_EQ(mlImageRowBytes(9, 4), 9);
  struct Case {
    std::vector<uint8_t> packed;
    std::vector<uint8_t> row;
  } cases[] = {
      {{0xFE, 0x41}, {0x41, 0x41, 0x41}},
      {{0x01, 1, 2, 0xFF, 3}, {1, 2, 3}},
      {{0x80, 7}, std::vector<uint8_t>(129, 7)},
      {{0x05, 1}, {1, 0, 0}},  // a short row leaves the rest as it was
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> out(c.row.size(), 0);
    unpackRUN(nullptr, c.packed.data(), int(c.packed.size()), out.data(), int(out.size()));
    EXPECT_EQ(out, c.row);
  }
}

TEST_F(ObjRead, FreeTextsTurnTheirFrameByTheirRotation) {
  ASSERT_EQ(picture(".STR AT (10,10) \"free\"\n.STR AT (10,10) SHR_ANG <250 900000> \"free\"\n"), 0);
  EXPECT_EQ(errors, "");
  ASSERT_EQ(paint()->count, 2);
  // The words are measured back from the frame: the turned one stands a quarter turn
  // from the plain one, whatever size the text's layout gives, and carries no shear.
  const int32_t plain = member(0)->attr.w[TA_SHR_ANG1], turned = member(1)->attr.w[TA_SHR_ANG1];
  EXPECT_EQ((turned - plain + 3600000) % 3600000, 900000);
  EXPECT_EQ(member(0)->attr.w[TA_SHR_ANG0], 0);
  EXPECT_EQ(member(1)->attr.w[TA_SHR_ANG0], 0);
  EXPECT_EQ(member(1)->attr.w[TA_FLD_XSCALE], 10000);
  EXPECT_EQ(member(1)->attr.w[TA_FLD_YSCALE], 10000);
}

// A true-colour picture keeps every byte of its rows: three a pixel, as the writer
// writes them, so that its drawing reads no byte past its pixels.
TEST_F(ObjRead, ATrueColourImageKeepsThreeBytesAPixel) {
  ASSERT_EQ(picture(".IMG AT (0,0)\n T_PNTS (0,0)(200,0)(200,200)(0,200)(0,0)\n WIDTH 2 HEIGHT 2 DEPTH 24 "
                    "COMPRESSION RAW ENCODING HEX\n DATA 112233445566.A1A2A3B1B2B3.\n"),
            0)
      << errors;
  const auto* im = static_cast<const ImageData*>(member(0)->data);
  ASSERT_EQ(im->rowBytes, 6);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(im->pixels), 12),
            "\x11\x22\x33\x44\x55\x66\xA1\xA2\xA3\xB1\xB2\xB3");
}

TEST_F(ObjRead, AnImageMapOf256ColoursIsAppended) {
  ASSERT_EQ(read(std::string(kHeader) + kTrailer), 0);
  const int before = ge.cmapCount;
  ASSERT_GE(before, 1);
  st->flags[kSeenCmaps.byte] = 0;
  mlCmap256(&ge, st);
  ASSERT_EQ(ge.cmapCount, before + 1);
  const cmap& m = ge.cmaps[before];
  ASSERT_EQ(m.count, 256);
  EXPECT_STREQ(m.entries[0].name, "Transparent");
  EXPECT_STREQ(m.entries[255].name, "color255");
  EXPECT_TRUE(cvtTest(st, kSeenCmaps));
}

TEST_F(ObjRead, LzwDataFromTheCompressProgram) {
  // Without block mode (-C) this compress writes streams that it cannot read back
  // itself; only its block-mode streams are a reference.
  struct Case {
    const char* options;
    int width, height;
  } cases[] = {{"-b12", 40, 30}, {"-b16", 40, 30}, {"-b10", 9, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    // The bitmap holds whole rows of the image's row size.
    std::vector<uint8_t> rows(size_t(mlImageRowBytes(c.width, 8) * c.height));
    for (size_t i = 0; i < rows.size(); i++) rows[i] = uint8_t((i * 31) % 7 == 0 ? i : 0x5A);
    const std::string plain = ::testing::TempDir() + "mlinobj_rows";
    FILE* f = std::fopen(plain.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(rows.data(), 1, rows.size(), f);
    std::fclose(f);
    const std::string z = CommandOutput(std::string("compress -c ") + c.options + " < " + plain);
    ASSERT_EQ(CommandOutput(std::string("compress -c ") + c.options + " < " + plain + " | compress -dc"),
              std::string(rows.begin(), rows.end()));
    std::remove(plain.c_str());
    ASSERT_EQ(lzwImage(c.width, c.height, z), 0);
    EXPECT_EQ(errors, "");
    auto* img = static_cast<ImageData*>(member(0)->data);
    ASSERT_EQ(img->rowBytes, mlImageRowBytes(c.width, 8));
    EXPECT_EQ(std::vector<uint8_t>(img->pixels, img->pixels + rows.size()), rows);
    // An 8-bit image without a mask gets one that shows every pixel.
    ASSERT_NE(img->mask, nullptr);
    EXPECT_EQ(img->mask[0], 255);
  }
}

// A stream of the compress program's format without block mode, made here since the
// local compress writes none that it reads back: no clear code, so the codes widen
// up to maxBits and then go on with the full table. Codes go out in groups of eight;
// a group is written whole when the width changes. Sets *filled when the table
// became full.
std::string compressWithoutBlockMode(const std::vector<uint8_t>& in, int maxBits, bool* filled) {
  std::string out = {'\x1F', '\x9D', char(maxBits)};
  std::map<std::pair<int, int>, int> table;
  const int maxMaxCode = 1 << maxBits;
  int bits = 9, maxCode = 511, next = 256, offset = 0;
  std::vector<uint8_t> group(16, 0);
  auto writeGroup = [&](size_t n) {
    out.append(group.begin(), group.begin() + long(n));
    std::fill(group.begin(), group.end(), 0);
    offset = 0;
  };
  auto put = [&](int code) {
    for (int i = 0; i < bits; i++, offset++)
      if (code >> i & 1) group[size_t(offset / 8)] |= uint8_t(1 << (offset % 8));
    if (offset == bits * 8) writeGroup(size_t(bits));
    if (next > maxCode) {
      if (offset > 0) writeGroup(size_t(bits));
      bits++;
      maxCode = bits == maxBits ? maxMaxCode : (1 << bits) - 1;
    }
  };
  int current = in[0];
  for (size_t i = 1; i < in.size(); i++) {
    const auto found = table.find({current, in[i]});
    if (found != table.end()) {
      current = found->second;
      continue;
    }
    put(current);
    if (next < maxMaxCode) table[{current, in[i]}] = next++;
    current = in[i];
  }
  put(current);
  if (offset > 0) writeGroup(size_t((offset + 7) / 8));
  *filled = next == maxMaxCode;
  return out;
}

TEST_F(ObjRead, LzwDataWithoutBlockMode) {
  // From the smallest width to the largest, each past a full table.
  const struct {
    int bits, width, height;
  } cases[] = {{9, 30, 20}, {12, 100, 100}, {16, 500, 400}};
  uint32_t seed = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bits);
    std::vector<uint8_t> rows(size_t(mlImageRowBytes(c.width, 8) * c.height));
    // Runs that build long strings, then bytes that fill the table.
    for (size_t i = 0; i < rows.size(); i++) {
      seed = seed * 1103515245 + 12345;
      rows[i] = i < rows.size() / 4 ? uint8_t(i % 3 + (i / 500) % 2) : uint8_t(seed >> 16);
    }
    bool filled = false;
    const std::string z = compressWithoutBlockMode(rows, c.bits, &filled);
    ASSERT_TRUE(filled);
    // The stream is the programs' own: both decode it.
    const std::string path = ::testing::TempDir() + "mlinobj_noblock.Z";
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(z.data(), 1, z.size(), f);
    std::fclose(f);
    for (const char* program : {"gzip", "compress"})
      EXPECT_TRUE(CommandOutput(std::string(program) + " -dc < " + path) == std::string(rows.begin(), rows.end()))
          << program;
    std::remove(path.c_str());
    ASSERT_EQ(lzwImage(c.width, c.height, z), 0);
    EXPECT_EQ(errors, "");
    auto* img = static_cast<ImageData*>(member(0)->data);
    EXPECT_TRUE(std::vector<uint8_t>(img->pixels, img->pixels + rows.size()) == rows);
  }
}

TEST_F(ObjRead, MalformedDocumentsGiveTheirDiagnostics) {
  std::string deep = ".GRP\n";
  for (int i = 0; i < 100; i++) deep += ".GRP\n";
  struct Case {
    const char* name;
    std::string body;
    int result;
    const char* errors;
  } cases[] = {
      {"string and number in a body", ".LINE AT (0,0) \"x\" 12\n", 0, "Err #15; line 3: `x'\nErr #10; line 3: `12'\n"},
      {"data before the size", ".IMG DATA 00.\n", 0, "Err #28; line 3: `DATA'\nErr #10; line 3: `00.'\n"},
      {"data twice", ".IMG WIDTH 1 HEIGHT 1 DEPTH 8 COMPRESSION RAW ENCODING HEX DATA 01. DATA 02.\n", 0,
       "Err #25; line 3: `DATA'\nErr #10; line 3: `02.'\n"},
      {"compression word", ".IMG COMPRESSION FAST\n", 0, "Err #27; line 3: `FAST'\n"},
      {"huge image", ".IMG WIDTH 100000 HEIGHT 100000 DEPTH 8 DATA 00.\n", kGrReadError, "Err #30; line 3: `DATA'\n"},
      {"damaged lzw", ".IMG WIDTH 4 HEIGHT 4 DEPTH 8 ENCODING HEX DATA 1F9D10FFFFFFFF.\n", 0, ""},
      {"deep nesting", deep, kGrReadError, "Err #29; line 67: `.GRP'\n"},
      {"position without one", ".LINE POSITION <1 2>\n", 0, "Err #13; line 3: `POSITION'\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(picture(c.body), c.result);
    EXPECT_EQ(errors, c.errors);
  }
}

TEST_F(ObjRead, ImageLimitIsASetting) {
  const std::string body = ".IMG WIDTH 64 HEIGHT 1 DEPTH 8 COMPRESSION RAW DATA .\n";
  ASSERT_EQ(picture(body), 0);
  mlCleanupCvt(&ge, st);
  mlInit(&ge, st);
  mlFreeDocument(&ge);
  input = std::string(kHeader) + "PICTURE\n" + body + "END PICTURE\n" + kTrailer;
  st->fileName = nullptr;
  st->inSize = int(input.size());
  st->maxImageBytes = 32;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(grRead(&ge, st, input.c_str(), 0), kGrReadError);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Err #30; line 3: `DATA'\n");
}

TEST_F(ObjRead, SettingsOfTheSessionAndThePage) {
  // Without SESSION a version-4.00 document gets the session defaults.
  ASSERT_EQ(read("*BEGIN GRAPHICS VERSION=400 ENCODING=7BIT\n" + std::string(kTrailer)), 0);
  EXPECT_EQ(st->docDimensions[0], 5500);
  EXPECT_EQ(st->docDimensions[1], 5900);
  EXPECT_EQ(ge.cvt.slideStyle[1], 5);
  EXPECT_EQ(ge.defAttr.w[TA_SHADOW_X], 150);
  EXPECT_EQ(ge.pageOriginY, 58000 + 1000);  // the older page's wide top margin
  struct Case {
    const char* version;
    const char* statements;
    int32_t originX, originY;
  } zeros[] = {{"420", "PAGEZEROS <500 500>", 60250, 59000},
               {"400", "PAGEZEROS <500 500>", 60250, 58500},
               {"311", "PAGEZEROS 60250 59000", 60250, 59000}};
  for (const Case& c : zeros) {
    ASSERT_EQ(read(std::string("*BEGIN GRAPHICS VERSION=") + c.version + " ENCODING=7BIT\nSESSION\n " + c.statements +
                   "\nEND SESSION\n" + kTrailer),
              0);
    EXPECT_EQ(ge.pageOriginX, c.originX) << c.version;
    EXPECT_EQ(ge.pageOriginY, c.originY) << c.version;
  }
  ASSERT_EQ(read(std::string(kHeader) + "SESSION\n GRIDSIZE 394 PRINTMARG <1 2 3 4> OPAGEWID 7000 SLIDE_CYCLE TRUE\n"
                 " CURRENT_PAGE 1\nCOLORMAP\n<\"black\" 1 0 0 0 255 0>\nEND COLORMAP\nPICTURE\nEND PICTURE\n"
                 "PICTURE\nEND PICTURE\n" + kTrailer),
            0);
  EXPECT_EQ(errors, "");
  EXPECT_EQ(ge.cvt.unitDigits, 2);
  EXPECT_EQ(ge.cvt.unitSize, 394);
  EXPECT_STREQ(ge.cvt.unitName, "cm");
  EXPECT_EQ(ge.printInfo.margins[3], 4);
  ASSERT_NE(ge.outlinePrint, nullptr);
  EXPECT_EQ((*ge.outlinePrint)->pageWidth, 7000);
  EXPECT_EQ(ge.session.slideCycle, 1);
  EXPECT_EQ(ge.curPage, 0);
  // The session ended at COLORMAP, which was read as its own section, after the
  // default map the session's checks made.
  ASSERT_EQ(ge.cmapCount, 2);
  EXPECT_EQ(ge.cmaps[1].count, 1);
}

TEST_F(ObjRead, StatementsOfTheObjectBeingRead) {
  ASSERT_EQ(read("*BEGIN GRAPHICS VERSION=310 ENCODING=7BIT\nPICTURE\n.LINE AT (0,0) HIDDEN\nEND PICTURE\n" +
                 std::string(kTrailer)),
            0);
  EXPECT_TRUE(member(0)->flags[0] & F0_HIDDEN);
  ASSERT_EQ(picture(".LINE HIDDEN OFF LOCKED ON RECOLOR 7 TOP_ATTR 7 ISA_GRID ON CLASS <3>\n"
                    ".RECT CTXT CAT (5,5) CFONT 0 CHOR_JUST RIGHT TABSTOPS <250 2 10 20> CSTR CSIZE PT24 \"x\"\n"
                    ".TXT TABSTOPS <300 1 7> .STR FLD_XYSCALE <0 5000> \"y\"\n"),
            0);
  EXPECT_EQ(errors, "");
  thing* line = member(0);
  EXPECT_EQ(line->flags[0], F0_LOCKED | F0_RECOLOR);
  EXPECT_EQ(line->flags[1], 0);
  EXPECT_EQ(line->flags[3], F3_ISA_GRID);
  EXPECT_EQ(line->thingClass, 3);
  thing* box = static_cast<RectData*>(member(1)->data)->textBox;
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->extent.left, ge.pageOriginX + 5);
  EXPECT_EQ(box->attr.w[TA_HOR_JUST], 2);
  auto* bd = static_cast<TextboxData*>(box->data);
  ASSERT_EQ(bd->tabCount, 2);
  EXPECT_EQ(bd->tabSize, 250);
  EXPECT_EQ(bd->tabs[1], 20);
  ASSERT_EQ(bd->childCount, 1);
  EXPECT_EQ(bd->children[0]->attr.w[TA_SIZE], 240000);
  // The rectangle's own attributes come back after its text.
  EXPECT_EQ(member(2)->attr.w[TA_SIZE], 180000);
  auto* td = static_cast<TextboxData*>(member(2)->data);
  EXPECT_EQ(td->tabCount, 1);
  EXPECT_EQ(td->children[0]->attr.w[TA_FLD_XSCALE], 10000);
  EXPECT_EQ(td->children[0]->attr.w[TA_FLD_YSCALE], 5000);
}

TEST_F(ObjRead, SlideInformationSoundAndMasters) {
  const std::string masters =
      "SLIDE_MASTER\n S_EXT1 <1 2 3 4>\n T_ATTR0\n  SIZE PT24\n END T_ATTR0\n"
      " .GRP\n  .LINE AT (0,0)\n END .GRP\nEND SLIDE_MASTER\n"
      "NOTES_MASTER\n N_ATTR1\n  BOLD ON\n END N_ATTR1\n .RECT AT (1,1)\nEND NOTES_MASTER\n";
  ASSERT_EQ(read(std::string(kHeader) + masters +
                 "SLIDE_INFO\n HIDE_SLIDE <1>\n LAYOUT_ID <3 1 2 0 0>\n SLIDE_STYLE <2 4>\n"
                 " SLIDE_OUTLINE \"Plan\"\n BUILD_INFO <1 1 2 3 4 5 2 6 7 8 1 3 9 10>\nEND SLIDE_INFO\n"
                 "AUDIO1\n<1 0 7 9>\nEND AUDIO1\nPICTURE\nEND PICTURE\nPICTURE\nEND PICTURE\n" + kTrailer),
            0);
  EXPECT_EQ(errors, "");
  ASSERT_NE(ge.tmpl, nullptr);
  EXPECT_EQ(ge.tmpl->slideExt[0].right, ge.pageOriginX + 3);
  EXPECT_EQ(ge.tmpl->titleAttr[0].w[TA_SIZE], 240000);
  // Blocks inherit what the blocks before them set.
  EXPECT_EQ(ge.tmpl->notesAttr[1].w[TA_SIZE], 240000);
  EXPECT_EQ(ge.tmpl->notesAttr[1].w[TA_BOLD], 1);
  auto* slide = static_cast<GroupData*>(ge.tmpl->masters[0].group.data);
  ASSERT_NE(slide, nullptr);
  EXPECT_EQ(slide->count, 1);
  auto* notes = static_cast<GroupData*>(ge.tmpl->masters[3].group.data);
  ASSERT_NE(notes, nullptr);
  ASSERT_EQ(notes->count, 1);
  EXPECT_EQ(notes->members[0]->kind, RECTANGLE);
  EXPECT_EQ(ge.tmpl->masters[0].layerCount, 1);
  ASSERT_EQ(ge.pageCount, 2);
  const Page& first = ge.pages[0];
  EXPECT_TRUE(first.pageFlags & 0x40);
  EXPECT_EQ(first.layoutId[0], 3);
  EXPECT_EQ(first.slideStyle[0], 2);
  EXPECT_EQ(first.slideStyle[2], 1);
  ASSERT_NE(first.outline, nullptr);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(first.outline)), u"Plan");
  // The build record, and bit 5 from its first value.
  EXPECT_TRUE(first.pageFlags & 0x20);
  EXPECT_EQ(first.build.flags, 5u);
  const int32_t words[11] = {0, 2, 3, 4, 5, 6, 7, 8, 7, 9, 10};
  for (int i = 0; i < 11; i++) EXPECT_EQ(first.build.words[i], words[i]) << i;
  // From version 4.30 a sound of kind 0 stays so (below, it becomes kind 1).
  EXPECT_EQ(first.audio[0], 1);
  EXPECT_EQ(first.audio[1], 7);
  EXPECT_EQ(first.audioLevel, 9);
  // The next page has neither.
  EXPECT_FALSE(ge.pages[1].pageFlags & 0x40);
  EXPECT_EQ(ge.pages[1].audioLevel, 50);
  EXPECT_EQ(ge.pages[1].outline, nullptr);
  EXPECT_FALSE(ge.pages[1].pageFlags & 0x20);
  EXPECT_EQ(ge.pages[1].build.words[10], 50);
}

TEST_F(ObjRead, NamedFillsAndGradients) {
  // Width 9: two bytes a row; older documents give them in BIT6 with the bits of
  // each byte reversed.
  auto bit6 = [&](std::initializer_list<int> bytes) {
    writeToMemory();
    int column = 0;
    for (int b : bytes) column += mailOutBit6(&ge, b, column, st);
    mailOutBit6(&ge, -1, column, st);
    const std::string text = written();
    gfree(&ge, st->outStart);
    st->outStart = nullptr;
    return text;
  };
  const std::string oldRows = bit6({0x01, 0x02}) + bit6({0x03, 0x04});
  struct Case {
    std::string header, fill;
    uint8_t first, last;
  } cases[] = {{"*BEGIN GRAPHICS VERSION=310 ENCODING=7BIT\n", "\"dots\" 2 9 " + oldRows + "\n", 0x80, 0x20},
               {kHeader, "<\"dots\" 2 9 0 0 5> 0102.0304.\n", 0x01, 0x04},
               // The older form's writer puts out groups: they are read as such.
               {"*BEGIN GRAPHICS VERSION=310 ENCODING=7BIT\n", "<\"dots\" 2 9 0 0 5> 0102.0304.\n", 0x01, 0x04}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    ASSERT_EQ(read(c.header + "FILLNAMES\n" + c.fill + "END FILLNAMES\n" + kTrailer), 0);
    ASSERT_EQ(ge.fillCount, 1);
    EXPECT_STREQ(ge.fills[0].name, "dots");
    EXPECT_EQ(ge.fills[0].width, 9);
    ASSERT_EQ(ge.fills[0].height, 2);
    EXPECT_EQ(ge.fills[0].rows[0][0], c.first);
    EXPECT_EQ(ge.fills[0].rows[1][1], c.last);
  }
  ASSERT_EQ(read(std::string(kHeader) + "GRAD\n<\"sky\" 1 2 3 4>\nEND GRAD\n" + kTrailer), 0);
  ASSERT_EQ(ge.gradCount, 1);
  EXPECT_EQ(ge.grads[0].kind, 1);
  EXPECT_EQ(ge.grads[0].values[0], 3);
  EXPECT_EQ(ge.grads[0].values[1], 4);
  EXPECT_EQ(ge.grads[0].values[2], 2);
}

TEST_F(ObjRead, HeadersAndFooters) {
  ASSERT_EQ(read(std::string(kHeader) +
                 "HDRFTR\n USE FIRST\n ODD\n  HEADER\n   NLINES 2 OFFSET 300\n   CENTER 1\n    BOLD ON .STR \"Page\"\n"
                 "   END\n   OUTER 5\n   END\n  END\n  FOOTER\n   NLINES 1\n  END\n END\n"
                 " FIRST\n  HEADER\n   NLINES 1\n   INNER 0\n    \"stray\"\n   END\n  END\n END\nEND HDRFTR\n"
                 "HHDRFTR\n EVEN\n  FOOTER\n   NLINES 3\n  END\n END\nEND HHDRFTR\n" + kTrailer),
            0);
  EXPECT_EQ(errors, "Err #0; line 21: `stray'\n");
  EXPECT_EQ(ge.hdrFtr.flags, 2);
  const HdrFtrPage& odd = ge.hdrFtr.pages[0];
  EXPECT_EQ(odd.headerHeight, 300);
  ASSERT_EQ(odd.headerCount, 2);
  const HdrFtrSlot& cell = odd.headers[1].slots[1];
  EXPECT_STREQ(cell.text, "Page");
  EXPECT_EQ(cell.attr[1], 120000);
  EXPECT_EQ(cell.attr[3], 1);
  EXPECT_EQ(odd.footerCount, 1);
  EXPECT_EQ(ge.hdrFtr.pages[3].headerCount, 1);
  ASSERT_NE(ge.handoutPrint, nullptr);
  EXPECT_EQ((*ge.handoutPrint)->hdrFtr.pages[1].footerCount, 3);
}

}  // namespace
