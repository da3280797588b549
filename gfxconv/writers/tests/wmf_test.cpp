// The Windows metafile writer: its records walked one by one (objects and their
// reuse, the header and its checksum, the window, each kind of thing), the hex and
// in-memory forms, and libwmf, LibreOffice and our own reader reading what it wrote.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "commandoutput.h"
#include "filecontents.h"
#include "imgpng.h"
#include "mftest.h"
#include "mfwmf.h"
#include "mfwrite.h"

namespace {

struct Rec {
  int fn;
  std::vector<int> w;  // the parameter words, signed
};

// The records after the header (and after the placeable header when there is one).
std::vector<Rec> walk(const std::string& b) {
  std::vector<Rec> out;
  size_t at = le32(b, 0) == 0x9AC6CDD7 ? 22 : 0;
  at += 18;
  while (at + 6 <= b.size()) {
    const uint32_t size = le32(b, at);
    Rec r{uint16_t(le16(b, at + 4)), {}};
    for (uint32_t i = 3; i < size && at + 2 * i + 1 < b.size(); i++) r.w.push_back(le16(b, at + 2 * i));
    out.push_back(r);
    if (size < 3) break;
    at += 2 * size;
  }
  return out;
}

// "fn:w0,w1,..." of the records of the given functions, in order.
std::string listOf(const std::vector<Rec>& recs, std::vector<int> fns, size_t words = 1) {
  std::string s;
  for (const Rec& r : recs)
    for (int f : fns)
      if (r.fn == f) {
        char head[16];
        std::snprintf(head, sizeof head, "%x", f);
        s += head;
        for (size_t i = 0; i < words && i < r.w.size(); i++) {
          s += i ? ',' : ':';
          s += std::to_string(r.w[i]);
        }
        s += " ";
      }
  return s;
}

class Wmf : public MetafileTest {
 protected:
  std::string buffer(bool placeable = false, const int32_t* rect = nullptr, bool hex = false) {
    uint8_t* data = nullptr;
    int length = 0;
    EXPECT_EQ(wmfWriteToBuffer(&ge, st, rect, placeable, &data, &length, hex), 0);
    std::string b(reinterpret_cast<char*>(data), size_t(length));
    gfree(&ge, data);
    return b;
  }
  std::string file(const std::string& name, bool placeable) {
    std::string path = p(name);
    st->fileName = path.data();
    EXPECT_EQ(WMFWrite(&ge, st, placeable), 0);
    st->fileName = nullptr;
    return path;
  }
};

constexpr int kCreatePen = 0x2FA, kCreateBrush = 0x2FC, kCreateFont = 0x2FB, kSelect = 0x12D, kDelete = 0x1F0;

TEST_F(Wmf, EmptyPageHasStateWindowAndEndRecords) {
  const std::string b = buffer();
  EXPECT_EQ(le16(b, 0), 1);
  EXPECT_EQ(le16(b, 2), 9);
  EXPECT_EQ(le16(b, 4), 0x300);
  EXPECT_EQ(le32(b, 6) * 2, b.size());
  const auto recs = walk(b);
  // Nothing widens the window from its starting corners (0xFFFFFFF and 0, taken to
  // 16 bits).
  EXPECT_EQ(listOf(recs, {0x20B, 0x20C, 0x103, 0x201, 0x209, 0x12E, 0x104, 0x106, 0x102, 0}),
            "20b:-1 20c:18 103:8 201:-1 209:0 12e:0 104:13 106:1 102:1 0 ");
  uint32_t largest = 0;
  for (const Rec& r : recs) largest = std::max(largest, uint32_t(r.w.size() + 3));
  EXPECT_EQ(le32(b, 12), largest);
  EXPECT_EQ(le16(b, 10), 0);  // no objects
}

TEST_F(Wmf, ObjectsAreReusedAndTheirSlotsHandedOnLowestFirst) {
  styled(20);
  CvtRect(&ge, st, 0, 0, 1000, 1000);
  CvtRect(&ge, st, 2000, 0, 3000, 1000);
  attr(TA_THICKNESS, 40);
  CvtRect(&ge, st, 4000, 0, 5000, 1000);
  attr(TA_FILL_FG, rgb(0, 0, 255));
  CvtRect(&ge, st, 6000, 0, 7000, 1000);
  const std::string b = buffer();
  // Brush at 0, pen at 1; the new pen at 2 replaces 1; the new brush takes the free 1.
  EXPECT_EQ(listOf(walk(b), {kCreatePen, kCreateBrush, kSelect, kDelete}),
            "2fc:0 12d:0 2fa:0 12d:1 2fa:0 12d:2 1f0:1 2fc:0 12d:1 1f0:0 ");
  EXPECT_EQ(le16(b, 10), 3);
}

TEST_F(Wmf, PlaceableHeaderKeyChecksumAndWindow) {
  styled(1);
  CvtRect(&ge, st, 1000, 2000, 3000, 2500);
  const std::string b = buffer(true);
  EXPECT_EQ(b.substr(0, 4), std::string("\xD7\xCD\xC6\x9A"));
  int sum = 0;
  for (int i = 0; i < 11; i++) sum ^= uint16_t(le16(b, 2 * size_t(i)));
  EXPECT_EQ(sum, 0);
  EXPECT_EQ(le16(b, 14), 576);
  // The rectangle in metafile units from the drawing's origin, grown by 16 at the far side.
  const int left = mf::scale(1000), top = mf::scale(2000), right = mf::scale(3000), bottom = mf::scale(2500);
  EXPECT_EQ(le16(b, 6), left);
  EXPECT_EQ(le16(b, 8), top);
  EXPECT_EQ(le16(b, 10), right + 16);
  EXPECT_EQ(le16(b, 12), bottom + 16);
  const auto recs = walk(b);
  ASSERT_GE(recs.size(), 2u);
  EXPECT_EQ(recs[0].fn, 0x20B);
  EXPECT_EQ(recs[0].w, (std::vector<int>{top, left}));
  EXPECT_EQ(recs[1].w, (std::vector<int>{bottom + 16 - top + 1, right + 16 - left + 1}));
  EXPECT_EQ(listOf(recs, {0x41B}, 4), "41b:" + std::to_string(bottom) + "," + std::to_string(right) + "," +
                                          std::to_string(top) + "," + std::to_string(left) + " ");
  // A pen of width 1 counts as 2 mils.
  EXPECT_EQ(listOf(recs, {kCreatePen}, 2), "2fa:0,1 ");

  // A given rectangle replaces the window.
  const int32_t rect[4] = {10, 20, 300, 400};
  const std::string given = buffer(true, rect);
  EXPECT_EQ(le16(given, 6), 10);
  EXPECT_EQ(le16(given, 12), 420);
  EXPECT_EQ(walk(given)[1].w, (std::vector<int>{400, 300}));
}

TEST_F(Wmf, HexModeWritesLinesOfEightyLowerCaseDigits) {
  everyKind();
  const std::string raw = buffer(true), hex = buffer(true, nullptr, true);
  EXPECT_TRUE(fromHexLines(hex, 80) == raw);
}

TEST_F(Wmf, KindsGiveTheirRecords) {
  struct Case {
    const char* name;
    std::function<void()> make;
    std::string records;  // the drawing records in order
  };
  constexpr int kPolygon = 0x324, kPolyline = 0x325;
  const std::vector<int> drawing{0x41B, 0x61C, 0x418, 0x817, 0x81A, kPolygon, kPolyline, 0x538, 0xF43, 0xA32};
  const std::vector<Case> cases = {
      {"round corners", [&] { CvtRoundRect(&ge, st, 0, 0, 1000, 1000, 100, 0); }, "61c "},
      {"full ellipse", [&] { CvtEllipse(&ge, st, {1000, 1000}, 800, 400, 0, 3600); }, "418 "},
      {"quarter arc", [&] {
         attr(TA_FILL_TYPE, 0);
         attr(TA_FILL_PAT, 0);
         CvtEllipse(&ge, st, {1000, 1000}, 800, 800, 0, 900);
       }, "817 "},
      {"closed quarter arc", [&] { CvtEllipse(&ge, st, {1000, 1000}, 800, 800, 0, 900); }, "81a "},
      {"open filled polyline", [&] {
         const Point pts[3] = {{0, 0}, {1000, 0}, {1000, 1000}};
         CvtPoly(&ge, st, pts, 3);
       }, "324 325 "},
      {"closed polyline", [&] {
         const Point pts[4] = {{0, 0}, {1000, 0}, {1000, 1000}, {0, 0}};
         CvtPoly(&ge, st, pts, 4);
       }, "324 "},
      {"line with arrowheads", [&] {
         attr(TA_L_ARROW, 1);
         attr(TA_R_ARROW, 2);
         CvtLine(&ge, st, 0, 0, 2000, 0);
       }, "325 324 324 "},
      {"back shadow first", [&] {
         CvtLine(&ge, st, 0, 0, 100, 100);
         attr(TA_SHADOW_TYPE, 1);
         attr(TA_SHADOW_X, 50);
         CvtRect(&ge, st, 0, 0, 1000, 1000);
       }, "41b 325 41b "},
      {"opaque image", [&] { image(0, 0, 8); }, "f43 41b "},
      {"transparent image", [&] { image(0, 0, 8, true); }, "f43 f43 f43 41b "},
  };
  for (const Case& c : cases) {
    release();
    fresh();
    styled(10);
    c.make();
    const auto recs = walk(buffer());
    EXPECT_EQ(listOf(recs, drawing, 0), c.records) << c.name;
    if (std::string(c.name) == "open filled polyline") {
      // The polygon goes under the null pen, the polyline with the thing's own.
      EXPECT_EQ(listOf(recs, {kCreatePen}, 2), "2fa:0,6 2fa:5,0 2fa:0,6 ") << c.name;
    }
    if (std::string(c.name) == "transparent image") {
      std::string ops;
      for (const Rec& r : recs)
        if (r.fn == 0xF43) ops += std::to_string(uint16_t(r.w[0]) | uint16_t(r.w[1]) << 16) + " ";
      EXPECT_EQ(ops, std::to_string(0x660046) + " " + std::to_string(0x220326) + " " + std::to_string(0x660046) + " ");
    }
  }
}

TEST_F(Wmf, TwoFontsGiveTwoFontRecordsTheFirstDeleted) {
  thing* box = text(500, 500, "Helvetica", 12, "One");
  ASSERT_NE(box, nullptr);
  ASSERT_NE(CvtAddText(&ge, st, box, "Courier", 18, 1, 0, 3, "Two"), nullptr);
  const auto recs = walk(buffer());
  // Other objects come first: only the fonts' slots and records are looked at.
  std::string fonts;
  for (const Rec& r : recs)
    if (r.fn == kCreateFont) fonts += std::to_string(r.w[0]) + " ";
    else if (r.fn == 0xA32) fonts += "text ";
  EXPECT_EQ(fonts, "-96 text -144 text ");
  EXPECT_EQ(listOf(recs, {kCreateFont}, 5), "2fb:-96,0,0,0,400 2fb:-144,0,0,0,700 ");
  std::string faces;
  for (const Rec& r : recs)
    if (r.fn == kCreateFont) {
      for (size_t i = 9; i < r.w.size(); i++) {
        const char lo = char(r.w[i] & 0xFF), hi = char((r.w[i] >> 8) & 0xFF);
        if (!lo) break;
        faces += lo;
        if (!hi) break;
        faces += hi;
      }
      faces += "|";
    }
  EXPECT_EQ(faces, "Helvetica|Courier|");
}

// A text turned by 90 degrees carries the angle in its box and its run: the font
// is written with it once.
TEST_F(Wmf, TurnedTextHasItsAngleOnce) {
  ASSERT_NE(text(500, 500, "Helvetica", 12, "Up", 900000), nullptr);
  EXPECT_EQ(listOf(walk(buffer()), {kCreateFont}, 4), "2fb:-96,0,900,900 ");
}

TEST_F(Wmf, EscherFormInflatesToThePlainMetafile) {
  everyKind();
  uint8_t* data = nullptr;
  int plain = 0, stored = 0, compressed = -1;
  int32_t box[4] = {};
  ASSERT_EQ(wmfWriteToBufferForEscher(&ge, st, 0, &data, &plain, &stored, &compressed, box), 0);
  EXPECT_EQ(compressed, 1);
  EXPECT_LT(stored, plain);
  size_t size = size_t(plain);
  uint8_t* inflated = do_zlib_uncompress(&ge, data, size_t(stored), &size);
  ASSERT_NE(inflated, nullptr);
  EXPECT_TRUE(std::string(reinterpret_cast<char*>(inflated), size) == buffer(false));
  const std::string placed = buffer(true);
  EXPECT_EQ(box[0], le16(placed, 6));
  EXPECT_EQ(box[3], le16(placed, 12));
  gfree(&ge, inflated);
  gfree(&ge, data);

  // Even an empty page deflates (its records are mostly zeros): the stored form is
  // the plain one only when deflating gives no smaller buffer.
  release();
  fresh();
  ASSERT_EQ(wmfWriteToBufferForEscher(&ge, st, 0, &data, &plain, &stored, &compressed, box), 0);
  EXPECT_EQ(compressed, 1);
  EXPECT_EQ(plain, int(buffer(false).size()));
  gfree(&ge, data);
}

TEST_F(Wmf, UnwritableOutputIs25606) {
  std::string path = p("no/such/dir/out.wmf");
  st->fileName = path.data();
  EXPECT_EQ(WMFWrite(&ge, st, true), kWmfCannotOpen);
  st->fileName = nullptr;
}

// libwmf and our reader read every kind, with and without placeable header; LibreOffice
// Draw opens both.
TEST_F(Wmf, PeersReadWhatIsWritten) {
  everyKind();
  const std::string placed = file("placed.wmf", true), bare = file("bare.wmf", false);
  for (const std::string& f : {placed, bare}) {
    const std::string svg = CommandOutput("wmf2svg -o /dev/stdout " + f + " 2>&1; echo status $?");
    EXPECT_NE(svg.find("status 0"), std::string::npos) << svg;
    for (const char* shape : {"<ellipse", "<polygon", "<polyline", "<path", "<image"})
      EXPECT_NE(svg.find(shape), std::string::npos) << f << " has no " << shape;
    EXPECT_NE(svg.find("Plain text"), std::string::npos);
    EXPECT_NE(svg.find("Helvetica"), std::string::npos);
  }
  // Our reader makes things of it again.
  const std::string bytes = FileContents(placed);
  release();
  fresh();
  std::string path = placed;
  st->fileName = path.data();
  ASSERT_EQ(WMFRead(&ge, st), 0);
  st->fileName = nullptr;
  const auto* page = static_cast<const GroupData*>(ge.paintList->data);
  ASSERT_GE(page->count, 1);
  EXPECT_GE(MfGroupMembers(page->members[page->count - 1]), 10);

  const std::string profile = "-env:UserInstallation=file://" + dir + "/profile";
  CommandOutput("cd " + dir + " && timeout 180 soffice " + profile + " --headless --convert-to pdf placed.wmf bare.wmf >/dev/null 2>&1");
  for (const char* pdf : {"placed.pdf", "bare.pdf"})
    EXPECT_GT(FileContents(p(pdf)).size(), 1000u) << pdf;
}

}  // namespace

namespace {

// The program's "wmf" output, with and without placeable header (-f).
TEST_F(Wmf, CommandLineWritesBothForms) {
  std::ofstream(p("in.hgl")) << "IN;SP1;PA0,0;PD;PA1000,0;PA1000,1000;PU;PA500,500;CI200;\n";
  // Every option takes a word, -f too.
  const std::string run = "cd " + dir + " && DISPLAY=${DISPLAY:-:77} " + std::string(KV_BIN_DIR) + "/gfxconv -s " + KV_GFXCONV_SUITE +
                          " -i hpgl ";
  ASSERT_EQ(std::system((run + "-o wmf in.hgl placed.wmf").c_str()), 0);
  ASSERT_EQ(std::system((run + "-f 1 -o wmf in.hgl bare.wmf").c_str()), 0);
  const std::string placed = FileContents(p("placed.wmf")), bare = FileContents(p("bare.wmf"));
  EXPECT_EQ(le32(placed, 0), 0x9AC6CDD7u);
  EXPECT_EQ(le16(bare, 0), 1);
  EXPECT_EQ(placed.substr(22), bare);
  EXPECT_NE(listOf(walk(bare), {0x418, 0x325, 0x324}, 0), "");
}

}  // namespace
