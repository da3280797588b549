// The CGM reader on hand-built metafiles (framing, value decoding, the VDC
// mapping, bad input) and on plotutils' metafiles; the writer's element sequence,
// its attribute economy and values, a round trip through the reader, and
// LibreOffice opening what it writes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "cgm.h"
#include "commandoutput.h"
#include "cvtcmap.h"
#include "cvtprim.h"
#include "cvt_text.h"
#include "vectortest.h"

namespace {

using Bytes = std::vector<uint8_t>;

// One element in the short form (or the long form from 31 bytes, one partition).
Bytes elem(int cls, int id, const Bytes& p) {
  Bytes out;
  const size_t n = p.size();
  const unsigned head = unsigned(cls) << 12 | unsigned(id) << 5 | unsigned(n < 31 ? n : 31);
  out.push_back(uint8_t(head >> 8));
  out.push_back(uint8_t(head));
  if (n >= 31) {
    out.push_back(uint8_t(n >> 8));
    out.push_back(uint8_t(n));
  }
  out.insert(out.end(), p.begin(), p.end());
  if (n % 2) out.push_back(0);
  return out;
}
Bytes i16(std::initializer_list<int> v) {
  Bytes out;
  for (int x : v) {
    out.push_back(uint8_t(x >> 8));
    out.push_back(uint8_t(x));
  }
  return out;
}
Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
const Bytes kBegin = elem(0, 1, {0}), kPicture = cat({elem(0, 3, {0}), elem(0, 4, {})});
const Bytes kEnd = cat({elem(0, 5, {}), elem(0, 2, {})});

struct Listed {
  int cls, id;
  Bytes params;
};

std::vector<Listed> listElements(const std::string& path) {
  std::vector<Listed> out;
  const bool ok = cgmListElements(
      path.c_str(),
      [](const CgmElement& e, const uint8_t* p, void* user) {
        static_cast<std::vector<Listed>*>(user)->push_back({e.cls, e.id, Bytes(p, p + e.length)});
      },
      &out);
  EXPECT_TRUE(ok) << path;
  return out;
}

std::string names(const std::vector<Listed>& v) {
  std::string s;
  for (const Listed& e : v) s += std::to_string(e.cls) + "/" + std::to_string(e.id) + " ";
  return s;
}

int32_t be32(const Bytes& b, size_t at) {
  return int32_t(uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3]);
}

class Cgm : public VectorTest {
 protected:
  int read(const Bytes& bytes) {
    freshInput("in.cgm", bytes);
    return cgmRead(&ge, st);
  }
  // The page's things, inside the reader's group.
  GroupData* drawn() {
    if (count() == 0) return nullptr;
    return static_cast<GroupData*>(member(count() - 1)->data);
  }
  std::vector<Listed> write() {
    out = dir + "/out.cgm";
    st->fileName = out.data();
    EXPECT_EQ(cgmWrite(&ge, st), 0);
    return listElements(out);
  }
  std::string out;
};

TEST_F(Cgm, FramingAndDecoding) {
  // VDC integer precision 24 reads 3 bytes: 0xFF 0xFF 0xFE is -2.
  const Bytes vdc24 = elem(3, 1, i16({24}));
  const Bytes line24 = elem(4, 1, {0, 0, 10, 0xFF, 0xFF, 0xFE, 0, 0, 20, 0, 0, 40});
  ASSERT_EQ(read(cat({kBegin, kPicture, vdc24, line24, kEnd})), 0);
  ASSERT_NE(drawn(), nullptr);
  const thing* l = drawn()->members[0];
  ASSERT_EQ(l->kind, LINE);
  // Default window: x as it is, y' = 32767 - y; placed at the drawing origin.
  EXPECT_EQ(l->paths[0].pts[1].x - l->paths[0].pts[0].x, 10);
  EXPECT_EQ(l->paths[0].pts[0].y - l->paths[0].pts[1].y, 42);

  // A long-form element in three partitions of odd lengths 5, 7 and 3, then
  // elements of class 9 and id 40, are all passed over; the line after them counts.
  const unsigned head = 7u << 12 | 1u << 5 | 31;
  Bytes parted = {uint8_t(head >> 8), uint8_t(head)};
  for (int n : {5, 7, 3}) {
    const bool more = n != 3;
    parted.push_back(uint8_t((more ? 0x80 : 0) | n >> 8));
    parted.push_back(uint8_t(n));
    for (int i = 0; i < n; i++) parted.push_back(uint8_t(i));
    parted.push_back(0);
  }
  const Bytes line16 = elem(4, 1, i16({0, 0, 100, 100}));
  ASSERT_EQ(read(cat({kBegin, kPicture, parted, elem(9, 1, {1, 2}), elem(5, 40, {1, 2}), line16, kEnd})), 0);
  ASSERT_NE(drawn(), nullptr);
  EXPECT_EQ(drawn()->count, 1);

  // 32-bit reals as VDC: 42 C8 00 00 is 100, C2 C8 00 00 -100, 3F C0 00 00 (1.5) 1.
  const Bytes realVdc = cat({elem(1, 3, i16({1})), elem(3, 2, i16({0, 9, 23}))});
  const Bytes realLine = elem(4, 1, {0x42, 0xC8, 0, 0, 0x3F, 0xC0, 0, 0, 0xC2, 0xC8, 0, 0, 0x3F, 0xC0, 0, 0});
  ASSERT_EQ(read(cat({kBegin, realVdc, kPicture, realLine, kEnd})), 0);
  l = drawn()->members[0];
  EXPECT_EQ(l->paths[0].pts[0].x - l->paths[0].pts[1].x, 200);
  EXPECT_EQ(l->paths[0].pts[0].y, l->paths[0].pts[1].y);
}

TEST_F(Cgm, VdcExtentScalesTheLongerSideTo7500) {
  const Bytes extent = elem(2, 6, i16({0, 0, 32767, 16383}));
  const Bytes line = elem(4, 1, i16({0, 0, 32767, 16383}));
  ASSERT_EQ(read(cat({kBegin, elem(0, 3, {0}), extent, elem(0, 4, {}), line, kEnd})), 0);
  const thing* l = drawn()->members[0];
  EXPECT_EQ(l->paths[0].pts[1].x - l->paths[0].pts[0].x, 7500);
  EXPECT_EQ(l->paths[0].pts[0].y - l->paths[0].pts[1].y, 3749);
}

TEST_F(Cgm, ElementHandlers) {
  // A polygon of two points is a line; a disjoint polyline of five points two
  // lines; a polygon gets its first point again; line type 4 is style 3.
  const Bytes body = cat({elem(5, 2, i16({4})), elem(4, 7, i16({0, 0, 100, 100})),
                          elem(4, 2, i16({0, 0, 10, 10, 20, 20, 30, 30, 40, 40})),
                          elem(5, 22, i16({3})), elem(5, 24, i16({6})),
                          elem(4, 7, i16({0, 0, 100, 0, 100, 100}))});
  ASSERT_EQ(read(cat({kBegin, kPicture, body, kEnd})), 0);
  GroupData* g = drawn();
  ASSERT_EQ(g->count, 4);
  EXPECT_EQ(g->members[0]->kind, LINE);
  EXPECT_EQ(g->members[0]->attr.w[TA_STYLE], 3);
  EXPECT_EQ(g->members[1]->kind, LINE);
  EXPECT_EQ(g->members[2]->kind, LINE);
  ASSERT_EQ(g->members[3]->kind, POLYLINE);
  EXPECT_EQ(g->members[3]->paths[0].npts, 4);
  EXPECT_EQ(g->members[3]->attr.w[TA_FILL_PAT], 21);  // hatch index 6

  // Without COLOUR INDEX PRECISION an index is a byte: lines of indices 2 and 3
  // get two colours.
  const Bytes indexed = cat({elem(5, 4, {2}), elem(4, 1, i16({0, 0, 10, 10})), elem(5, 4, {3}),
                             elem(4, 1, i16({0, 0, 20, 20}))});
  ASSERT_EQ(read(cat({kBegin, kPicture, indexed, kEnd})), 0);
  ASSERT_EQ(drawn()->count, 2);
  EXPECT_NE(drawn()->members[0]->attr.w[TA_LINE_FG], drawn()->members[1]->attr.w[TA_LINE_FG]);

  // A text at (100, 200) is placed 30 lower; an append text follows it there.
  const Bytes text = elem(4, 4, cat({i16({100, 200, 1}), {3, 'a', 'b', 'c'}}));
  const Bytes more = elem(4, 6, cat({i16({1}), {2, 'd', 'e'}}));
  ASSERT_EQ(read(cat({kBegin, kPicture, text, more, kEnd})), 0);
  ASSERT_EQ(drawn()->count, 2);
  EXPECT_EQ(drawn()->members[0]->kind, TEXTBOX);
}

// A scaled line width of the whole 32-bit range is held within the picture, and a
// width below the limit is kept as the scale gives it.
TEST_F(Cgm, ScaledLineWidthsStayInRange) {
  struct Case {
    const char* what;
    Bytes width;
    int low, high;
  };
  const Case cases[] = {
      {"the largest width", {0x7F, 0xFF, 0xFF, 0xFF}, 1, 100},
      {"the smallest width", {0x80, 0, 0, 0}, INT32_MIN / 2, -1},
      {"a thin line", {0, 0, 0, 0}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes body = cat({elem(3, 1, i16({32})), elem(2, 3, i16({1})), elem(5, 3, c.width),
                            elem(4, 1, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 0, 0, 0, 10})});
    ASSERT_EQ(read(cat({kBegin, kPicture, body, kEnd})), 0);
    ASSERT_EQ(drawn()->count, 1);
    EXPECT_GE(drawn()->members[0]->attr.w[TA_THICKNESS], c.low);
    EXPECT_LE(drawn()->members[0]->attr.w[TA_THICKNESS], c.high);
  }
}

TEST_F(Cgm, BadInput) {
  const InputCase cases[] = {
      {"empty picture", cat({kBegin, kPicture, kEnd}), 0, 0},
      {"not a metafile", elem(0, 3, {0}), kCgmNotCgm, 0},
      {"nothing at all", {}, kCgmNotCgm, 0},
      {"ends inside the body", cat({kBegin, kPicture, elem(4, 1, i16({0, 0, 9, 9}))}), kCgmShort, 1},
      {"a lying partition length", cat({kBegin, kPicture, {0x40, 0x3F, 0x7F, 0xFF, 1, 2}}), kCgmShort, 0},
      {"an empty text", cat({kBegin, kPicture, elem(4, 4, cat({i16({1, 1, 1}), {0}})), kEnd}), kCgmShort, 0},
      {"a huge character height", cat({kBegin, kPicture, elem(3, 1, i16({32})), elem(5, 15, {0x7F, 0xFF, 0xFF, 0xFF}), elem(4, 4, cat({i16({0, 1, 0, 1, 1}), {1, 'a'}})), kEnd}), 0, 1},
      {"counts beyond the parameters", cat({kBegin, kPicture, elem(4, 9, i16({0, 0, 9, 9, 9, 0, 300, 300, 0, 1})), kEnd}), 0, 0},
  };
  for (const InputCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(read(c.bytes), c.status);
    EXPECT_EQ(drawn() ? drawn()->count : 0, c.things);
  }
  freshDocument();
  const std::string missing = dir + "/missing.cgm";
  st->fileName = const_cast<char*>(missing.c_str());
  EXPECT_EQ(cgmRead(&ge, st), kCgmCannotOpen);
}

TEST_F(Cgm, WriterElementSequence) {
  const std::vector<Listed> empty = write();
  const std::string seq = names(empty);
  EXPECT_EQ(seq.substr(0, 70), "0/1 1/1 1/4 1/3 1/2 1/5 1/6 1/7 1/8 1/9 1/10 1/11 1/12 1/12 1/12 1/13 ");
  // The picture's first line colour is written, as every attribute's first value
  // is, though it is the standard's default: readers start from other values.
  EXPECT_NE(seq.find("1/13 1/14 1/15 0/3 2/1 2/2 2/3 2/4 2/5 2/6 2/3 2/5 2/4 0/4 5/34 3/5 5/4 0/5 0/2"), std::string::npos)
      << seq;
  const std::string description(empty[4].params.begin() + 1, empty[4].params.end());
  EXPECT_EQ(description, "Corvexware, 3.2 (1994)Export to CGM-CALS *** MIL-D-28003A/BASIC-1.2");
  // The picture's VDC extent is the page less 1000 by 1500.
  size_t extent = 0;
  while (extent < empty.size() && !(empty[extent].cls == 2 && empty[extent].id == 6)) extent++;
  ASSERT_LT(extent, empty.size());
  EXPECT_EQ(be32(empty[extent].params, 8), ge.printInfo.pageWidth - 1000);
  EXPECT_EQ(be32(empty[extent].params, 12), ge.printInfo.pageHeight - 1500);
}

TEST_F(Cgm, WriterSendsAttributesOnlyWhenTheyChange) {
  CvtRect(&ge, st, 100, 100, 900, 600);
  CvtRect(&ge, st, 200, 200, 800, 500);
  taSet(st->curAttrs, TA_FILL_FG, 3);
  CvtRect(&ge, st, 300, 300, 700, 400);
  ThingAttr text = st->curAttrs;
  taSet(text, TA_SIZE, 120000);
  taSet(text, TA_SCALE, 10000);
  ASSERT_NE(CvtAttrText(&ge, st, {500, 1000}, &text, 2, "Hi", 0, 0), nullptr);
  cvtInitAttrs(&ge, &st->curAttrs);
  const std::vector<Listed> v = write();
  std::vector<size_t> rects;
  for (size_t i = 0; i < v.size(); i++)
    if (v[i].cls == 4 && v[i].id == 11) rects.push_back(i);
  ASSERT_EQ(rects.size(), 3u);
  EXPECT_EQ(rects[1], rects[0] + 1) << names(v);
  ASSERT_EQ(rects[2], rects[1] + 2) << names(v);
  EXPECT_EQ(v[rects[1] + 1].cls * 100 + v[rects[1] + 1].id, 523);  // FILL COLOUR alone
  EXPECT_EQ(v[rects[1] + 1].params, (Bytes{0, 3})) << "a colour index of 16 bits";
  // 12 points at scale 1: CHARACTER HEIGHT trunc(12 x 8.6) = 103.
  bool height = false;
  for (const Listed& e : v)
    if (e.cls == 5 && e.id == 15) height = be32(e.params, 0) == 103;
  EXPECT_TRUE(height) << names(v);
}

// The arrowhead's length from tip to base: 180 plus three times the width's share.
TEST_F(Cgm, ArrowheadSizes) {
  for (const auto& [width, size] : {std::pair{0, 180}, std::pair{1, 183}, std::pair{1001, 405}}) {
    SCOPED_TRACE(width);
    freshDocument();
    taSet(st->curAttrs, TA_THICKNESS, width);
    taSet(st->curAttrs, TA_R_ARROW, 1);
    CvtLine(&ge, st, 0, 1000, 2000, 1000);
    const std::vector<Listed> v = write();
    std::vector<Bytes> polygons;
    for (const Listed& e : v)
      if (e.cls == 4 && e.id == 7) polygons.push_back(e.params);
    ASSERT_EQ(polygons.size(), 1u) << names(v);
    EXPECT_EQ(be32(polygons[0], 8) - be32(polygons[0], 0), size);
  }
}

TEST_F(Cgm, RoundTripKeepsKindsAndCount) {
  CvtLine(&ge, st, 0, 0, 1000, 500);
  const Point poly[4] = {{0, 0}, {300, 900}, {600, 100}, {900, 800}};
  CvtPoly(&ge, st, poly, 4);
  const Point closed[4] = {{1000, 1000}, {2000, 1000}, {1500, 2000}, {1000, 1000}};
  CvtPoly(&ge, st, closed, 4);
  CvtRect(&ge, st, 2000, 2000, 3000, 2500);
  st->startAngle = 0;
  st->endAngle = 3600;
  CvtCircle(&ge, st, {4000, 4000}, 500);
  ASSERT_NE(CvtAttrText(&ge, st, {500, 5000}, &st->curAttrs, 5, "Hello", 0, 0), nullptr);
  const std::vector<Listed> v = write();
  std::string kinds;
  for (const Listed& e : v)
    if (e.cls == 4) kinds += std::to_string(e.id) + " ";
  EXPECT_EQ(kinds, "1 1 7 11 12 4 ");

  freshDocument();
  st->fileName = out.data();
  ASSERT_EQ(cgmRead(&ge, st), 0);
  const GroupData* g = drawn();
  ASSERT_NE(g, nullptr);
  std::vector<int> got;
  for (int i = 0; i < g->count; i++) got.push_back(g->members[i]->kind);
  EXPECT_EQ(got, (std::vector<int>{LINE, POLYLINE, POLYLINE, RECTANGLE, ELLIPSE, TEXTBOX}));
  // The page's group is tagged with its serial number.
  const thing* group = member(count() - 1);
  ASSERT_EQ(ge.tagCount, count());
  ASSERT_EQ(group->attr.w[TA_TAG], count() - 1);
  EXPECT_EQ(std::string(ge.tags[count() - 1].texts[0]), "Obj " + std::to_string(group->id));
}

// A picture goes out as a cell array whose first row is at P, the bottom, and
// comes back the right way up in its own colours; a one-bit picture is written too.
TEST_F(Cgm, PicturesRoundTripTheRightWayUp) {
  for (int depth : {8, 1}) {
    SCOPED_TRACE(depth);
    freshDocument();
    thing* t = newPicture(4, 2, depth, 75, 100, 100);
    ASSERT_NE(t, nullptr);
    auto* im = static_cast<ImageData*>(t->data);
    // The top row set (black), the bottom row clear.
    std::memset(im->pixels, depth == 1 ? 0xF0 : 1, size_t(im->rowBytes));
    std::memset(im->pixels + im->rowBytes, 0, size_t(im->rowBytes));
    const std::vector<Listed> v = write();
    EXPECT_NE(names(v).find("4/9 "), std::string::npos) << names(v);
    freshDocument();
    st->fileName = out.data();
    ASSERT_EQ(cgmRead(&ge, st), 0);
    const GroupData* g = drawn();
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->members[0]->kind, IMAGE);
    const auto* back = static_cast<const ImageData*>(g->members[0]->data);
    ASSERT_EQ(back->height, 2);
    int top[3], bottom[3];
    ExtractRGBCmapEntry(&ge, st, back->cmapNumber, back->pixels[0], &top[0], &top[1], &top[2]);
    ExtractRGBCmapEntry(&ge, st, back->cmapNumber, back->pixels[back->rowBytes], &bottom[0], &bottom[1], &bottom[2]);
    EXPECT_LT(top[0] + top[1] + top[2], bottom[0] + bottom[1] + bottom[2]) << "the dark row on top";
    if (depth == 1) {
      EXPECT_EQ(std::vector<int>(top, top + 3), (std::vector<int>{0, 0, 0}));
      EXPECT_EQ(std::vector<int>(bottom, bottom + 3), (std::vector<int>{255, 255, 255}));
    }
  }
}

// A picture too big for one cell array is written in bands of rows; read back, the
// bands are one picture again, pixel for pixel, with no seam between them.
TEST_F(Cgm, BandedPicturesRoundTripWithoutSeams) {
  const std::string run = "cd " + dir + " && ", gfx = std::string(KV_BIN_DIR) + "/gfxconv -s " + KV_GFXCONV_SUITE;
  for (const char* size : {"640x480", "333x555"}) {
    SCOPED_TRACE(size);
    const std::string w(size, std::strchr(size, 'x')), h(std::strchr(size, 'x') + 1);
    ASSERT_EQ(std::system((run + "convert -size " + size + " gradient:red-blue -swirl 200 -depth 8 -colors 200 src.png &&" +
                           gfx + " src.png p.cgm && " + gfx + " -W " + w + " -H " + h + " p.cgm back.png")
                              .c_str()),
              0);
    int bands = 0;
    for (const Listed& e : listElements(dir + "/p.cgm")) bands += e.cls == 4 && e.id == 9;
    EXPECT_GT(bands, 1);
    // The drawing's raster reaches a part of a pixel past the picture: its first
    // rows and columns are the picture's.
    EXPECT_EQ(CommandOutput(run + "pngtopnm back.png | ppmtoppm | pamcut -width " + w + " -height " + h + " | md5sum"),
              CommandOutput(run + "pngtopnm src.png | ppmtoppm | md5sum"));
    freshDocument();
    const std::string cgm = dir + "/p.cgm";
    st->fileName = const_cast<char*>(cgm.c_str());
    ASSERT_EQ(cgmRead(&ge, st), 0);
    ASSERT_NE(drawn(), nullptr);
    ASSERT_EQ(drawn()->count, 1);
    EXPECT_EQ(static_cast<const ImageData*>(drawn()->members[0]->data)->height, std::atoi(h.c_str()));
  }
}

// plotutils' metafiles, read by the converter, and the converter's own read by
// LibreOffice Draw: the text comes through both ways.
TEST_F(Cgm, AgreesWithPlotutilsAndLibreOffice) {
  if (std::system("command -v graph >/dev/null && command -v soffice >/dev/null && command -v pdftotext >/dev/null"))
    GTEST_SKIP() << "plotutils, LibreOffice or poppler-utils missing";
  const std::string run = "cd " + dir + " && ";
  ASSERT_EQ(std::system((run + "printf '0 0\\n1 1\\n2 0.5\\n3 2\\n' | graph -T cgm -L Sales > g.cgm").c_str()), 0);
  const std::string gfx = std::string(KV_BIN_DIR) + "/gfxconv -s " + KV_GFXCONV_SUITE;
  ASSERT_EQ(std::system((run + gfx + " -i cgm -o kg g.cgm g.kg").c_str()), 0);
  ASSERT_EQ(std::system((run + gfx + " -i kg -o cgm g.kg back.cgm").c_str()), 0);
  std::system((run + "timeout 180 soffice -env:UserInstallation=file://" + dir +
               "/profile --headless --convert-to pdf back.cgm >/dev/null 2>&1")
                  .c_str());
  const std::string text = CommandOutput("pdftotext " + dir + "/back.pdf - 2>/dev/null");
  EXPECT_NE(text.find("Sales"), std::string::npos) << text;
  EXPECT_NE(text.find("2.5"), std::string::npos) << text;
  // A picture of 300 by 300 cells goes out as cell arrays of one partition each,
  // whose rows add up to the picture's, and LibreOffice shows it.
  ASSERT_EQ(std::system((run + "ppmpat -camo -randomseed=7 300 300 | pnmquant 50 2>/dev/null | pamtogif > p.gif 2>/dev/null"
                               " && " + gfx + " p.gif p.cgm").c_str()),
            0);
  int rows = 0;
  for (const Listed& e : listElements(dir + "/p.cgm"))
    if (e.cls == 4 && e.id == 9) {
      EXPECT_LT(e.params.size(), 32767u);
      EXPECT_EQ(be32(e.params, 24) >> 16, 300) << "columns";
      EXPECT_EQ(be32(e.params, 28) >> 16, 8) << "local colour precision";
      rows += int(be32(e.params, 24) & 0xFFFF);
    }
  EXPECT_EQ(rows, 300);
  std::system((run + "timeout 180 soffice -env:UserInstallation=file://" + dir +
               "/profile --headless --convert-to png p.cgm >/dev/null 2>&1")
                  .c_str());
  EXPECT_GT(std::atoi(CommandOutput("identify -format '%k' " + dir + "/p.png 2>/dev/null").c_str()), 10)
      << "the picture is shown, not a blank page";
  // The converter's read of plotutils' file has the label and the axis numbers as text.
  const std::string kg = CommandOutput("grep -c '^ *[.]TXT AT' " + dir + "/g.kg");
  EXPECT_GE(std::atoi(kg.c_str()), 10) << kg;

  // A red data line in direct colour of 16 bits a component: the colour comes
  // through scaled by the colour value extent, and the square VDC window becomes
  // 7500 by 7500 drawing units.
  ASSERT_EQ(std::system((run + "printf '0 0\\n1 1\\n2 0.5\\n' | graph -T cgm -C -m 1 > red.cgm").c_str()), 0);
  freshDocument();
  const std::string red = dir + "/red.cgm";
  st->fileName = const_cast<char*>(red.c_str());
  ASSERT_EQ(cgmRead(&ge, st), 0);
  ASSERT_NE(drawn(), nullptr);
  bool redLine = false;
  for (int i = 0; i < drawn()->count; i++) {
    const thing* t = drawn()->members[i];
    if (t->kind != POLYLINE) continue;
    int r = 0, g = 0, b = 0;
    ExtractRGBCmapEntry(&ge, nullptr, 0, t->attr.w[TA_LINE_FG], &r, &g, &b);
    redLine = redLine || (r == 255 && g == 0 && b == 0);
  }
  EXPECT_TRUE(redLine);
  const thing* all = member(count() - 1);
  EXPECT_LE(all->extent.right - all->extent.left, 7500);
  EXPECT_GE(all->extent.right - all->extent.left, 3000);  // the plot leaves margins
}

// LibreOffice reads the converter's metafiles of drawings whose CGMs it once drew
// blank or refused: texts, fills and edges in their colours (its own starting
// values draw colour 1 white, so the first value of each attribute is written), and
// a picture of 200 colours (an index past 127, or a table past the maximum colour
// index, made it refuse the file). A turned text goes out with its character
// orientation, which the converter reads back as the text's turn.
TEST_F(Cgm, LibreOfficeReadsTheWrittenDrawings) {
  if (std::system("command -v soffice >/dev/null")) GTEST_SKIP() << "LibreOffice missing";
  const std::string run = "cd " + dir + " && ", gfx = std::string(KV_BIN_DIR) + "/gfxconv -s " + KV_GFXCONV_SUITE;
  const std::string data = KV_TEST_DATA;
  ASSERT_EQ(std::system((run + gfx + " -o cgm " + data + "/c03_rect_attrs.kg c03.cgm").c_str()), 0);
  ASSERT_EQ(std::system((run + gfx + " -o cgm " + data + "/c05_textbox.kg c05.cgm").c_str()), 0);
  ASSERT_EQ(std::system((run + "ppmpat -camo -randomseed=3 60 40 | pnmquant 200 2>/dev/null | pamtogif > many.gif 2>/dev/null"
                               " && " + gfx + " many.gif many.cgm").c_str()),
            0);
  std::system((run + "timeout 180 soffice -env:UserInstallation=file://" + dir +
               "/profile --headless --convert-to svg c03.cgm c05.cgm many.cgm >/dev/null 2>&1")
                  .c_str());
  const std::string c03 = CommandOutput("cat " + dir + "/c03.svg 2>/dev/null");
  const std::string c05 = CommandOutput("cat " + dir + "/c05.svg 2>/dev/null");
  // The four rectangles are filled black, as the drawing gives them, not white.
  size_t black = 0;
  for (size_t at = c03.find("fill=\"rgb(0,0,0)\" stroke=\"none\" d=\"M"); at != std::string::npos;
       at = c03.find("fill=\"rgb(0,0,0)\" stroke=\"none\" d=\"M", at + 1))
    black++;
  EXPECT_EQ(black, 4u) << c03;
  EXPECT_EQ(c03.find("fill=\"rgb(255,255,255)\" stroke=\"none\" d=\"M"), std::string::npos) << c03;
  EXPECT_NE(c05.find("Hello, world"), std::string::npos) << c05;
  EXPECT_NE(c05.find("caf\xC3\xA9 \xC3\xBC" "ber ^caret"), std::string::npos) << c05;
  EXPECT_EQ(c05.find("fill=\"rgb(255,255,255)\">"), std::string::npos) << "no text drawn white\n" << c05;
  EXPECT_NE(CommandOutput("cat " + dir + "/many.svg 2>/dev/null").find("<image"), std::string::npos)
      << "the picture of 200 colours is read and shown";
  // The turned text: CHARACTER ORIENTATION with the up vector (-1000, 0) and the
  // base vector (0, 1000), read back as an angle of 90 degrees.
  ASSERT_EQ(std::system((run + gfx + " -i wmf -o kg " + data + "/d2_polygons_text.wmf d2.kg && " + gfx +
                         " -o cgm d2.kg d2.cgm && " + gfx + " -i cgm -o kg d2.cgm back.kg")
                            .c_str()),
            0);
  bool turned = false;
  for (const Listed& e : listElements(dir + "/d2.cgm"))
    if (e.cls == 5 && e.id == 16)
      turned = turned || (be32(e.params, 0) == -1000 && be32(e.params, 4) == 0 && be32(e.params, 8) == 0 &&
                          be32(e.params, 12) == 1000);
  EXPECT_TRUE(turned);
  EXPECT_NE(CommandOutput("cat " + dir + "/back.kg").find("SHR_ANG <0 900000>"), std::string::npos)
      << "the reader's turn of a text";
}

}  // namespace
