// fromwp6's WPG 2 pictures in figure boxes: the graphic objects and their
// points beside wpg2svg's drawing of the same picture, the picture's side
// file, and the edge cases of the records.
#include <cmath>
#include <filesystem>
#include <regex>

#include "wp6build.h"
#include "wp6run.h"

namespace {

using namespace wp6t;


// The coordinate pairs that `re` finds, times `scale`.
std::vector<std::pair<int, int>> points(const std::string& s, const std::regex& re, double scale = 1) {
  std::vector<std::pair<int, int>> out;
  for (std::sregex_iterator it(s.begin(), s.end(), re), end; it != end; ++it)
    out.push_back({int(std::lround(std::stod((*it)[1]) * scale)), int(std::lround(std::stod((*it)[2]) * scale))});
  return out;
}

// The frame's objects: the GRPOINT records after the frame's own.
std::string objects(const std::string& l) {
  size_t at = l.find("{GROUPTYP = #1}");
  return at == std::string::npos ? "" : l.substr(at, l.find("{GROUPTYP = #0}", at) - at);
}

TEST(Wp6Pictures, ObjectsStandWhereWpg2svgDrawsThem) {
  std::string wpg = wpgFile(wpgStart(2400, 1200) + wpgRecord(0x25, bytes({255, 0, 0, 0})) +
                            wpgRecord(0x15, le16(0x8000) + le16(3) + wpgPoint(120, 120) + wpgPoint(1200, 600) +
                                                wpgPoint(2040, 120)) +
                            wpgRecord(0x18, le16(0x8000) + wpgPoint(360, 360) + wpgPoint(960, 1080) + le16(0) + le16(0)) +
                            wpgRecord(0x19, le16(0x8000) + wpgPoint(1800, 600) + le16(300) + le16(240) +
                                                wpgPoint(300, 0) + wpgPoint(300, 0) + le16(0)));
  Doc d = figure(wpg);
  Wp6Run w;
  Wp6Result r = w.run(d.build());
  ASSERT_EQ(r.status, 0) << r.err;
  lines(w.tool("wpd2raw", d.build()));
  std::string svg = w.tool("wpg2svg", wpg);
  std::string l = w.listing(r.vif);
  std::string o = objects(l);
  EXPECT_TRUE(has(l, "{FRAMETYP = \"Figure Box\"}")) << l;
  EXPECT_TRUE(has(l, "{CLIPPING = #1}")) << l;
  // wpg2svg in points from the top; the stream in thousandths of an inch. The
  // picture is placed by its extent, so the two differ by one translation.
  std::regex pt(R"re((-?[\d.]+) (-?[\d.]+)[,"])re");
  auto theirs = points(svg.substr(svg.find("<polyline")), pt, 1000 / 72.0);
  std::regex grpoint(R"re(\{GRPOINT  = X:(-?\d+), Y:(-?\d+)\})re");
  auto ours = points(o, grpoint);
  ASSERT_GE(ours.size(), 3u) << o;
  ASSERT_EQ(theirs.size(), 3u) << svg;
  int dx = ours[0].first - theirs[0].first, dy = ours[0].second - theirs[0].second;
  for (int i = 0; i < 3; i++) {
    EXPECT_NEAR(ours[i].first, theirs[i].first + dx, 2) << i;
    EXPECT_NEAR(ours[i].second, theirs[i].second + dy, 2) << i;
  }
  // The rectangle: its top-left corner and size.
  std::smatch m;
  ASSERT_TRUE(std::regex_search(svg, m, std::regex(R"re(<rect x="([\d.]+)" y="([\d.]+)" width="([\d.]+)" height="([\d.]+)")re")));
  std::string rect = o.substr(o.find("{GRCLOSED = #4}"));
  auto corner = points(rect, grpoint);
  EXPECT_NEAR(corner[0].first, std::stod(m[1]) * 1000 / 72 + dx, 2);
  EXPECT_NEAR(corner[0].second, std::stod(m[2]) * 1000 / 72 + dy, 2);
  EXPECT_TRUE(has(rect, "{GRSIZE   = X:" + std::to_string(std::lround(std::stod(m[3]) * 1000 / 72)) + ", Y:" +
                            std::to_string(std::lround(std::stod(m[4]) * 1000 / 72)) + "}"))
      << rect;
  // The arc with equal start and end points: an ellipse by three corners of
  // its bounding box.
  ASSERT_TRUE(std::regex_search(svg, m, std::regex(R"re(<ellipse cx="([\d.]+)" cy="([\d.]+)" rx="([\d.]+)" ry="([\d.]+)")re")));
  auto box3 = points(o.substr(o.find("{GRCLOSED = #1}")), grpoint);
  ASSERT_EQ(box3.size(), 3u);
  double cx = std::stod(m[1]) * 1000 / 72 + dx, cy = std::stod(m[2]) * 1000 / 72 + dy;
  double rx = std::stod(m[3]) * 1000 / 72, ry = std::stod(m[4]) * 1000 / 72;
  EXPECT_NEAR(box3[0].first, cx - rx, 2);
  EXPECT_NEAR(box3[0].second, cy + ry, 2);
  EXPECT_NEAR(box3[1].first, cx + rx, 2);
  EXPECT_NEAR(box3[2].second, cy - ry, 2);
  // The pen colour of the objects.
  EXPECT_TRUE(has(o, "{COLOR    = LINE_ Rff, G00, B00}")) << o;
}

TEST(Wp6Pictures, SideFileHoldsThePictureAndIsNeverOverwritten) {
  std::string wpg = wpgFile(wpgStart(1200, 1200) + wpgRecord(0x15, le16(0x8000) + le16(2) + wpgPoint(0, 0) +
                                                                       wpgPoint(1200, 1200)));
  Doc d = figure(wpg);
  Wp6Run w;
  Wp6Result r = w.run(d.build());
  ASSERT_EQ(r.status, 0) << r.err;
  std::string side = r.dir + "/vdimage.1";
  // Named in the target's directory (the program runs there).
  std::string l = w.listing(r.vif);
  EXPECT_TRUE(has(l, "{LINKPROP = #25}\n{LINKFILE = \"") && has(l, "vdimage.1\"}")) << l;
  EXPECT_EQ(readFile(side), wpg);
  lines(w.tool("wpg2svg", readFile(side)));
  // A file of that name that exists already stays as it is: the next number is taken.
  writeFile(side, "mine");
  std::filesystem::remove(r.dir + "/vdimage.2");
  r = w.run(d.build());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(readFile(side), "mine");
  EXPECT_EQ(readFile(r.dir + "/vdimage.2"), wpg);
  EXPECT_TRUE(has(w.listing(r.vif), "vdimage.2\"}"));
}

TEST(Wp6Pictures, EdgeCasesOfTheRecords) {
  struct Case {
    const char* name;
    std::string records;
    std::vector<std::string> present, absent;
  };
  std::string start = wpgStart(2400, 2400);
  std::string quad = wpgPoint(100, 100) + wpgPoint(600, 100) + wpgPoint(600, 600) + wpgPoint(100, 600);
  std::vector<Case> cases = {
      {"filled polyline, first and last x equal", start + wpgRecord(0x15, le16(0xA000) + le16(4) + quad),
       {"{GROBJECT = #1}\n{LINEPROP = #1}\n{GRCLOSED = #1}\n{PROGSPEC = 0}"}, {}},
      {"arc from above to the left", start + wpgRecord(0x19, le16(0x8000) + wpgPoint(1200, 1200) + le16(300) + le16(300) +
                                                             wpgPoint(0, 300) + wpgPoint(-300, 0) + le16(0)),
       {"{GRCLOSED = #3}", "{GRSCALE  = X:90, Y:180}"}, {}},
      {"clockwise arc", start + wpgRecord(0x19, le16(0x8800) + wpgPoint(1200, 1200) + le16(300) + le16(300) +
                                               wpgPoint(0, 300) + wpgPoint(-300, 0) + le16(0)),
       {"{GRSCALE  = X:180, Y:90}"}, {}},
      {"pen size 0", start + wpgRecord(0x2B, le16(0) + le16(0)) + wpgRecord(0x15, le16(0x8000) + le16(2) + quad),
       {"{GRTHICK  = #1}"}, {}},
      {"pen size 100", start + wpgRecord(0x2B, le16(100) + le16(0)) + wpgRecord(0x15, le16(0x8000) + le16(2) + quad),
       {"{GRTHICK  = #50}"}, {}},
      {"polycurve", start + wpgRecord(0x17, le16(0x8000) + le16(1) + quad.substr(0, 12)), {"{GRCLOSED = #7}"}, {}},
      {"pen style and pattern beyond their tables", start + wpgRecord(0x29, le16(99)) + wpgRecord(0x2A, le16(99)) +
                                                        wpgRecord(0x15, le16(0x8000) + le16(2) + quad),
       {"{LINEPROP = #8}"}, {}},
  };
  Wp6Run w;
  for (const Case& c : cases) {
    Wp6Result r = w.run(figure(wpgFile(c.records)).build());
    ASSERT_EQ(r.status, 0) << c.name << ": " << r.err;
    std::string l = w.listing(r.vif);
    for (const std::string& x : c.present) EXPECT_TRUE(has(l, x)) << c.name << ": " << x << "\n" << objects(l);
    for (const std::string& x : c.absent) EXPECT_FALSE(has(l, x)) << c.name << ": " << x;
  }
  // A filled polyline whose last x differs from the first gets the first point again.
  std::string open = wpgPoint(100, 100) + wpgPoint(600, 100) + wpgPoint(600, 600) + wpgPoint(300, 600);
  Wp6Result r = w.run(figure(wpgFile(start + wpgRecord(0x15, le16(0xA000) + le16(4) + open))).build());
  std::string o = objects(w.listing(r.vif));
  std::regex grpoint(R"re(\{GRPOINT  = X:(-?\d+), Y:(-?\d+)\})re");
  auto pts = points(o, grpoint);
  ASSERT_EQ(pts.size(), 5u) << o;
  EXPECT_EQ(pts[4], pts[0]);
}

// A text line: a call-out at its anchor whose text is the document text of
// its text data child.
TEST(Wp6Pictures, TextLinesBecomeCallOuts) {
  std::string label = text("Label");
  std::string wpg = wpgFile(wpgStart(1200, 1200) +
                            wpgRecord(0x1C, le16(0) + le16(0) + wpgPoint(300, 600) + bytes({1, 0}) + le32(0), 1) +
                            wpgRecord(0x0F, label));
  Wp6Run w;
  lines(w.tool("wpg2svg", wpg));
  Wp6Result r = w.run(figure(wpg).build());
  ASSERT_EQ(r.status, 0) << r.err;
  std::string o = objects(w.listing(r.vif));
  size_t at = o.find("{CALLOUT  = #1}");
  ASSERT_NE(at, std::string::npos) << o;
  EXPECT_TRUE(has(o.substr(at), "{ALIGNTYP = #2}\n{ALIGNTYP = #4}\n{GRROTATE = 0}")) << o;
  size_t text = o.find("Label", at), start = o.find("{CALLOUT  = #2}", at), end = o.find("{CALLOUT  = #0}", at);
  EXPECT_LT(start, text) << o;
  EXPECT_LT(text, end) << o;
}

// An object's transformation moves its points: a polyline scaled by 2 in x
// and moved by (600, 300) stands where wpg2svg draws it, beside the same
// polyline untransformed. (wpg2svg takes the horizontal scale for both axes,
// so vertically only the moved first point is compared with it.)
TEST(Wp6Pictures, ObjectTransformationsMoveTheirPoints) {
  std::string pts = le16(3) + wpgPoint(0, 0) + wpgPoint(1200, 0) + wpgPoint(1200, 1200);
  std::string matrix = le16(0) + le16(2) + le16(0) + le16(1) + le16(0) + le32(600) + le16(0) + le32(300);
  std::string wpg = wpgFile(wpgStart(3600, 1200) + wpgRecord(0x15, le16(0x8000) + pts) +
                            wpgRecord(0x15, le16(0x800A) + matrix + pts));
  Wp6Run w;
  std::string svg = w.tool("wpg2svg", wpg);
  Wp6Result r = w.run(figure(wpg).build());
  ASSERT_EQ(r.status, 0) << r.err;
  std::string o = objects(w.listing(r.vif));
  auto ours = points(o, std::regex(R"re(\{GRPOINT  = X:(-?\d+), Y:(-?\d+)\})re"));
  ASSERT_EQ(ours.size(), 6u) << o;
  auto theirs = points(svg.substr(svg.find("<polyline")), std::regex(R"re((-?[\d.]+) (-?[\d.]+)[,"])re"), 1000 / 72.0);
  ASSERT_EQ(theirs.size(), 6u) << svg;
  // Both in thousandths of an inch, ours at the box's scale k.
  double k = double(ours[1].first - ours[0].first) / (theirs[1].first - theirs[0].first);
  for (int i = 3; i < 6; i++)
    EXPECT_NEAR((theirs[i].first - theirs[0].first) * k, ours[i].first - ours[0].first, 2) << i << "\n" << o;
  EXPECT_NEAR((theirs[3].second - theirs[0].second) * k, ours[3].second - ours[0].second, 2) << o;
  EXPECT_EQ(ours[5].second - ours[4].second, ours[2].second - ours[1].second) << o;  // no vertical scale
  EXPECT_EQ(ours[4].first - ours[3].first, 2 * (ours[1].first - ours[0].first)) << o;
}

// The hypertext link of an image box encloses its frame.
TEST(Wp6Pictures, ImageBoxLink) {
  std::string wpg = wpgFile(wpgStart(1200, 1200) + wpgRecord(0x15, le16(0x8000) + le16(2) + wpgPoint(0, 0) +
                                                                       wpgPoint(600, 600)));
  Doc d;
  BoxStyle st;
  st.builtIn = 0, st.content = 0, st.textId = false;
  int style = d.add(0x31, st.build());
  int link = d.add(7, word("Target"));
  int img = d.add(0x6F, imagePacket(wpg), 1);
  std::string over = le16(8) + le16(0x0100) + le16(4) + le16(0x8000) + bytes({0, 0});
  d.body = text("Picture") + box(1, {style, link, img}, over) + text("after") + kHardReturn;
  Wp6Run w;
  lines(w.tool("wpd2raw", d.build()));
  Wp6Result r = w.run(d.build());
  ASSERT_EQ(r.status, 0) << r.err;
  std::string l = w.listing(r.vif);
  size_t open = l.find("{HYPERTXT = \"Target\"}\n{HYPERTXT = #2}\n{HYPERTXT = #3}\n{HYPERTXT = #11}\n{HYPTCONT = #1}");
  size_t frame = l.find("{FRAMETYP = \"Figure Box\"}"), end = l.find("{FRAMETYP = #0}");
  ASSERT_NE(open, std::string::npos) << l;
  EXPECT_LT(open, frame) << l;
  EXPECT_EQ(l.find("{HYPTCONT = #0}\n{HYPERTXT = #0}", end), l.find("{HYPTCONT = #0}", end)) << l;
  EXPECT_NE(l.find("{HYPTCONT = #0}", end), std::string::npos) << l;
}

// Text inside a picture is drawn at the picture's scale; a text box after it
// keeps its own.
TEST(Wp6Pictures, TextSizesAtThePictureScaleNotInALaterTextBox) {
  std::string big = fn(0xD4, 0x1B, bytes({0, 0, 0}) + le16(1200) + le16(0) + bytes({0}));
  std::string label = big + text("Label");
  // A picture twice the box's size: the pen scale is 500.
  std::string wpg = wpgFile(wpgStart(4800, 2400) +
                            wpgRecord(0x1C, le16(0) + le16(0) + wpgPoint(300, 600) + bytes({1, 0}) + le32(0), 1) +
                            wpgRecord(0x0F, label));
  Doc d = figure(wpg, 1, 4800, 2400);
  BoxStyle tb;
  tb.ids = {d.subdoc(big + text("Boxed") + kHardReturn)};
  d.body += box(1, {d.add(0x31, tb.build())}) + kHardReturn;
  Wp6Run w;
  Wp6Result r = w.run(d.build());
  ASSERT_EQ(r.status, 0) << r.err;
  std::string l = w.listing(r.vif);
  std::string picture = l.substr(0, l.find("Label"));
  EXPECT_EQ(picture.rfind("{FONTSIZE = 1200}"), picture.rfind("{FONTSIZE")) << l;
  size_t box = l.find("{FRAMETYP = \"Text Box\"}");
  ASSERT_NE(box, std::string::npos) << l;
  std::string boxed = l.substr(box, l.find("Boxed", box) - box);
  EXPECT_EQ(boxed.rfind("{FONTSIZE = 2400}"), boxed.rfind("{FONTSIZE")) << l;
}

TEST(Wp6Pictures, OtherHeadsLinksAndBadData) {
  Wp6Run w;
  std::string rec = wpgStart(1200, 1200) + wpgRecord(0x15, le16(0x8000) + le16(2) + wpgPoint(0, 0) + wpgPoint(600, 600));
  // A head of another file type: no frame at all (and a note of the loss).
  Wp6Result r = w.run(figure(wpgFile(rec, 0x0A)).build());
  ASSERT_EQ(r.status, 24) << r.err;
  EXPECT_FALSE(has(w.listing(r.vif), "FRAMETYP")) << r.err;
  // A picture named by a file: its name in the text, in 18-point Times Roman.
  r = w.run(figure(word("logo.wpg"), 0).build());
  ASSERT_EQ(r.status, 0) << r.err;
  std::string l = w.listing(r.vif);
  EXPECT_TRUE(has(l, "{FONTSIZE = 1800}\n{FONTNAME = \"Times Roman\"}")) << l;
  EXPECT_TRUE(has(l, "[logo.wpg]")) << l;
  // Truncated records and a point count beyond the data: the reader stays
  // inside the picture, draws what is there and notes the cut (it was drawn
  // from zeros, or left empty, with status 0). The text after it goes on.
  const std::string cutNote = "A picture is cut short inside a record: what the cut takes is missing or drawn as 0.";
  std::string whole = wpgFile(rec);
  std::string huge = wpgFile(wpgStart(1200, 1200) + wpgRecord(0x15, le16(0x8000) + le16(60000) + wpgPoint(1, 1)));
  const std::pair<const char*, std::string> cuts[] = {{"cut in the start record", whole.substr(0, 40)},
                                                       {"cut in the last point", whole.substr(0, whole.size() - 6)},
                                                       {"points past the picture", huge}};
  for (const auto& [name, pic] : cuts) {
    r = w.run(figure(pic).build());
    EXPECT_EQ(r.status, 24) << name << ": " << r.err;
    EXPECT_TRUE(has(r.err, cutNote)) << name << ": " << r.err;
    EXPECT_TRUE(has(w.listing(r.vif), "after")) << name;
  }
  // One that stops between records (its end record missing) is drawn in full.
  r = w.run(figure(whole.substr(0, whole.size() - 4)).build());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(has(objects(w.listing(r.vif)), "{GROBJECT = #1}")) << w.listing(r.vif);
  // A missing image packet: the conversion stops with the read error.
  Doc gone;
  BoxStyle st;
  st.builtIn = 0, st.content = 0, st.textId = false;
  // The override's content block: kind 3 and an inner block naming the image by the next ID.
  std::string over = le16(13) + le16(0x2000) + le16(9) + le16(0x6000) + bytes({3}) + le16(4) + le16(0x8000) + bytes({1, 1});
  gone.body = box(1, {gone.add(0x31, st.build()), 33}, over) + kHardReturn;
  EXPECT_NE(w.run(gone.build()).status, 0);
}

}  // namespace

namespace {


uint32_t be32(const std::string& s, size_t at) {
  return uint32_t(uint8_t(s[at])) << 24 | uint32_t(uint8_t(s[at + 1])) << 16 | uint32_t(uint8_t(s[at + 2])) << 8 |
         uint8_t(s[at + 3]);
}

struct RasterCase {
  const char* name;
  int w, h, depth, rle;
  std::string data;
  uint32_t rasterDepth, lineBytes;
  std::vector<std::string> lines;  // the raster's lines (padded)
  std::vector<std::vector<int>> pixels;  // palette indices (depth 8) or bits (depth 1) as rasttopnm gives them
};

TEST(Wp6Bitmaps, BitmapsBecomeSunRasterSideFiles) {
  std::vector<RasterCase> cases = {
      {"1-bit, 10 x 3", 10, 3, 1, 0, bytes({0xA0, 0x40, 0x00, 0xC0, 0xFF, 0xC0}), 1, 2,
       {bytes({0xA0, 0x40}), bytes({0x00, 0xC0}), bytes({0xFF, 0xC0})}, {}},
      {"8-bit, 5 wide: padded lines", 5, 2, 4, 0, bytes({0, 1, 2, 3, 0, 3, 2, 1, 0, 3}), 8, 6,
       {bytes({0, 1, 2, 3, 0, 0}), bytes({3, 2, 1, 0, 3, 0})}, {{0, 1, 2, 3, 0}, {3, 2, 1, 0, 3}}},
      {"4-bit nibbles", 4, 1, 3, 0, bytes({0x12, 0x34}), 8, 4, {bytes({1, 2, 3, 4})}, {}},
      {"2-bit pairs", 4, 1, 2, 0, bytes({0x1B}), 8, 4, {bytes({0, 1, 2, 3})}, {}},
      // Unit 2: 0x85 0x07 gives twelve 7s, 0xFD 0x02 three more, then literals.
      {"run-length opcodes", 16, 1, 4, 1, bytes({0x7D, 2, 0x85, 7, 0xFD, 2, 0x00, 9}), 8, 16,
       {bytes({7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 9})}, {}},
      // A line, 0xFE 0 (the previous line once more: wpg2svg draws two such
      // rows too), 0x7F (zeros), 0xFF (0xFF bytes), then 0x7E: the line
      // buffer, which still holds the last line, by exclusive or with it.
      {"row repeat, zeros, ones and exclusive or", 4, 5, 4, 1,
       bytes({0x03, 0, 1, 2, 3, 0xFE, 0, 0x7F, 3, 0xFF, 3, 0x7E}), 8, 4,
       {bytes({0, 1, 2, 3}), bytes({0, 1, 2, 3}), bytes({0, 0, 0, 0}), bytes({255, 255, 255, 255}),
        bytes({0, 0, 0, 0})}, {}},
  };
  Wp6Run w;
  for (const RasterCase& c : cases) {
    std::string pic = bitmapPicture(c.w, c.h, c.depth, c.rle, c.data);
    lines(w.tool("wpg2svg", pic));
    for (const char* f : {"vdimage.1", "vdimage.2"}) std::filesystem::remove(w.d.file(f));
    Wp6Result r = w.run(figure(pic).build());
    ASSERT_EQ(r.status, 0) << c.name << ": " << r.err;
    std::string l = w.listing(r.vif);
    EXPECT_TRUE(has(l, "{GRSIZE   = X:" + std::to_string(c.w) + ", Y:" + std::to_string(c.h) + "}\n{PROGSPEC = 0}\n" +
                           "{GRSIZE   = X:" + std::to_string(c.rasterDepth) + ", Y:" + std::to_string(c.lineBytes * c.h) + "}"))
        << c.name << "\n" << objects(l);
    EXPECT_TRUE(has(l, "vdimage.2\"}")) << c.name << "\n" << l;  // the picture's own side file is number 1
    std::string ras = readFile(r.dir + "/vdimage.2");
    ASSERT_GE(ras.size(), 32u + (c.rasterDepth == 8 ? 768 : 0)) << c.name;
    EXPECT_EQ(be32(ras, 0), 0x59A66A95u);
    EXPECT_EQ(be32(ras, 4), uint32_t(c.w));
    EXPECT_EQ(be32(ras, 8), uint32_t(c.h));
    EXPECT_EQ(be32(ras, 12), c.rasterDepth);
    EXPECT_EQ(be32(ras, 16), c.lineBytes * c.h);
    EXPECT_EQ(be32(ras, 24), c.rasterDepth == 8 ? 1u : 0u);
    EXPECT_EQ(be32(ras, 28), c.rasterDepth == 8 ? 768u : 0u);
    size_t at = 32 + (c.rasterDepth == 8 ? 768 : 0);
    EXPECT_EQ(be32(ras, 20), 1u) << c.name;  // the standard raster type
    if (c.rasterDepth == 8) {
      EXPECT_EQ(uint8_t(ras[32 + 1]), 255) << c.name;  // the red of palette entry 1
    }
    std::string body;
    for (const std::string& line : c.lines) body += line;
    EXPECT_EQ(ras.substr(at), body) << c.name;
    // rasttopnm decodes the file to the size the bitmap has.
    KitRun pnm = runProgram("/usr/bin/rasttopnm", {"vdimage.2"}, r.dir);
    ASSERT_EQ(pnm.status, 0) << c.name << ": " << pnm.err;
    std::string size = std::to_string(c.w) + " " + std::to_string(c.h) + "\n";
    EXPECT_NE(pnm.out.find(size), std::string::npos) << c.name;
    if (!c.pixels.empty()) {
      // A colour image: three bytes per pixel after the "255\n" of the head.
      size_t px = pnm.out.find("255\n", pnm.out.find(size)) + 4;
      static const int kRgb[4][3] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
      for (int y = 0; y < c.h; y++)
        for (int x = 0; x < c.w; x++)
          for (int k = 0; k < 3; k++)
            EXPECT_EQ(uint8_t(pnm.out[px + size_t((y * c.w + x) * 3 + k)]), kRgb[c.pixels[size_t(y)][size_t(x)]][k])
                << c.name << " " << x << "," << y;
    }
  }
}

// A picture that cannot be drawn is left out with a note of what was left out
// (each kind once, every kind met), status 24, and the text after it converted.
// Bitmap data cut short is drawn with a note (the lines it lacks repeat the last
// line read); a palette past its table is no loss.
TEST(Wp6Bitmaps, PicturesLeftOutAreNoted) {
  const std::string depth = "A bitmap has a depth code other than 1 to 4: the picture is left out.";
  const std::string wide = "A bitmap's lines are wider than 2044 bytes: the picture is left out.";
  const std::string other = "A picture is not a WPG 2 drawing: the picture is left out.";
  auto twoPictures = [](const std::string& a, const std::string& b) {
    Doc d = figure(a);
    BoxStyle st;
    st.builtIn = 0, st.content = 0, st.textId = false;
    int style = d.add(0x31, st.build());
    d.body += box(1, {style, d.add(0x6F, imagePacket(b), 1)}) + text("last") + kHardReturn;
    return d;
  };
  std::string depth5 = bitmapPicture(4, 2, 5, 0, bytes({1, 2, 3, 4}));
  std::string rec = wpgStart(1200, 1200) + wpgRecord(0x15, le16(0x8000) + le16(2) + wpgPoint(0, 0) + wpgPoint(600, 600));
  struct Case {
    const char* name;
    Doc doc;
    std::vector<std::string> notes;  // none: status 0
  };
  std::vector<Case> cases = {
      {"depth code 5", figure(depth5), {depth}},
      {"depth code 0", figure(bitmapPicture(4, 2, 0, 0, bytes({1, 2, 3, 4}))), {depth}},
      {"line wider than its buffer", figure(bitmapPicture(4000, 2, 4, 1, bytes({0x7F, 0xFF}))), {wide}},
      // Eight runs of 256 zeros fill the line.
      {"widest line the buffer holds",
       figure(bitmapPicture(2044, 1, 4, 1, bytes({0x7F, 0xFF, 0x7F, 0xFF, 0x7F, 0xFF, 0x7F, 0xFF, 0x7F, 0xFF, 0x7F, 0xFF,
                                                 0x7F, 0xFF, 0x7F, 0xFF}))), {}},
      {"head of another file type", figure(wpgFile(rec, 0x0A)), {other}},
      // A palette of four colours whose record holds one and a half.
      {"palette cut short",
       figure(wpgFile(wpgStart(1200, 1200) +
                      wpgRecord(0x1B, le16(0) + wpgPoint(0, 0) + wpgPoint(200, 100) + le16(0) + le16(0), 2) +
                      wpgRecord(0x0C, le16(0) + le16(4) + rgb({255, 0, 0}) + bytes({0, 255})) +
                      wpgRecord(0x0E, le16(2) + le16(1) + bytes({4, 0, 0, 1})))),
       {"A bitmap's palette is cut short: the colours after the cut are not the picture's."}},
      {"data cut short", figure(bitmapPicture(64, 64, 4, 1, bytes({0x85}))),
       {"A bitmap's data is cut short: the lines it lacks repeat the last line read."}},
      {"palette start beyond 255",
       figure(wpgFile(wpgStart(1200, 1200) + wpgRecord(0x0C, le16(250) + le16(20) + std::string(80, 'x')))), {}},
      {"text path", figure(wpgFile(rec + wpgRecord(0x1E, le16(0x8000)))), {"A text path in a picture is left out."}},
      {"chart", figure(wpgFile(rec + wpgRecord(0x1F, le16(0x8000)))), {"A chart in a picture is left out."}},
      {"object capsule", figure(wpgFile(rec + wpgRecord(0x21, le16(0x8000)))),
       {"An object capsule in a picture is left out."}},
      {"pattern definition: draws nothing", figure(wpgFile(rec + wpgRecord(0x09, le16(1) + bytes({8, 8})))), {}},
      {"the same kind twice: one note", twoPictures(depth5, depth5), {depth}},
      {"two kinds: both notes", twoPictures(depth5, wpgFile(rec, 0x0A)), {depth, other}},
  };
  Wp6Run w;
  for (const Case& c : cases) {
    Wp6Result r = w.run(c.doc.build());
    EXPECT_EQ(r.status, c.notes.empty() ? 0 : 24) << c.name << ": " << r.err;
    for (const std::string& note : c.notes) {
      size_t at = r.err.find(note);
      EXPECT_NE(at, std::string::npos) << c.name << ": " << r.err;
      EXPECT_EQ(r.err.find(note, at + 1), std::string::npos) << c.name << ": " << r.err;
    }
    std::string l = w.listing(r.vif);
    EXPECT_TRUE(has(l, "after")) << c.name;
    if (c.doc.body.find("last") != std::string::npos) {
      EXPECT_TRUE(has(l, "last")) << c.name;
    }
  }
}

// A bitmap that claims more lines than its data could make at the coding's
// highest expansion (2000 x 600 pixels from one two-byte row repeat, which makes
// at most 256 rows) is left out with a note, where its lines were completed
// from the line buffer: a 1.2 MB raster from two bytes (116 MB from the 18 of a
// damaged document found by fuzzing).
TEST(Wp6Bitmaps, BitmapsTallerThanTheirDataAreLeftOut) {
  Wp6Run w;
  Wp6Result r = w.run(figure(bitmapPicture(2000, 600, 4, 1, bytes({0xFE, 0xFF}))).build());
  EXPECT_EQ(r.status, 24) << r.err;
  EXPECT_TRUE(has(r.err, "A bitmap claims more lines than its data can hold: the picture is left out.")) << r.err;
  std::string l = w.listing(r.vif);
  EXPECT_FALSE(has(l, "vdimage.2")) << l;
  EXPECT_FALSE(std::filesystem::exists(w.d.file("vdimage.2")));
  EXPECT_TRUE(has(l, "after")) << l;
}

}  // namespace
