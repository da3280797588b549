// The WordPerfect 5 writer's graphics boxes and their WPG 1 pictures: figure,
// text and user boxes with their packets and options, captions, borders, the
// graphics packet of the prefix, external picture files, and the drawing records.
#include <filesystem>
#include <regex>

#include "wp5_test_util.h"
#include "wp5gr.h"

namespace {

std::string point(int x, int y) { return vifRecord(GRPOINT, le32(uint32_t(x)) + le32(uint32_t(y))); }
std::string size(int w, int h) { return vifRecord(GRSIZE, le32(uint32_t(w)) + le32(uint32_t(h))); }
std::string ext(int code, const std::string& arg) { return vifRecord(VIF_EXTENDED, std::string(1, char(code)) + arg); }
// An object of the shape code with its points (1/1000 inch) and extra records.
std::string object(int closed, const std::vector<std::pair<int, int>>& pts, const std::string& more = "") {
  std::string s = vifByte(GROBJECT, 1) + more + vifByte(GRCLOSED, closed);
  for (auto [x, y] : pts) s += point(x, y);
  return s + vifByte(GROBJECT, 0);
}
std::string frame(const std::string& content, const std::string& head = "") {
  return vifByte(FRAMETYP, 1) + head + vifByte(GROUPTYP, 1) + content + vifByte(GROUPTYP, 0) + vifByte(FRAMETYP, 0);
}
const std::vector<std::pair<int, int>> kSquare = {{0, 0}, {2000, 0}, {2000, 1000}, {0, 1000}, {0, 0}};
std::string textCallout(const std::string& text) {
  return vifByte(CALLOUT, 1) + point(100, 200) + vifByte(CALLOUT, 2) + text + vifByte(CALLOUT, 0);
}

struct Result {
  Wp5Out out;
  std::string packet;  // the graphics packet body
  std::vector<std::string> images;
};
Result run(const std::string& frames, const char* version = "51") {
  Result r;
  r.out = runWp5(wpuHead() + kPar + "Before\r" + frames + kPar + "After\r", version);
  const std::string& f = r.out.file;
  if (f.size() < 16) return r;
  size_t area = rd32(f, 4);
  size_t n = size_t(g5.GraphicSize);
  if (area < n || area > f.size()) return r;
  r.packet = f.substr(area - n, n);
  unsigned count = rd16(r.packet, 0);
  size_t at = 2 + 4 * count;
  for (unsigned i = 0; i < count && at <= r.packet.size(); i++) {
    uint32_t len = rd32(r.packet, 2 + 4 * i);
    r.images.push_back(r.packet.substr(at, len));
    at += len;
  }
  return r;
}

// The WPG records of an image: type and data.
std::vector<std::pair<int, std::string>> records(const std::string& image) {
  std::vector<std::pair<int, std::string>> out;
  for (size_t p = 0; p + 2 <= image.size();) {
    int type = uint8_t(image[p]);
    size_t len = uint8_t(image[p + 1]), head = 2;
    if (len == 0xFF) {
      len = rd16(image, p + 2);
      head = 4;
    }
    out.emplace_back(type, image.substr(p + head, len));
    p += head + len;
  }
  return out;
}
std::vector<std::string> ofType(const std::string& image, int type) {
  std::vector<std::string> out;
  for (auto& [t, d] : records(image))
    if (t == type) out.push_back(d);
  return out;
}
// The box packets (DA kind ... kind DA) of the document area.
std::vector<std::string> boxes(const std::string& body) {
  std::vector<std::string> out;
  for (size_t p = body.find('\xDA'); p != std::string::npos && p + 4 <= body.size(); p = body.find('\xDA', p + 1)) {
    size_t len = rd16(body, p + 2);
    if (p + 4 + len > body.size() || body[p + 3 + len] != '\xDA' || len < 121) continue;
    out.push_back(body.substr(p, 4 + len));
    p += 3 + len;
  }
  return out;
}

// The graphics packet holds 500 pictures: the boxes after them stay, empty, and
// the run notes the pictures left out (status 24), the text after them written.
TEST(Wp5Box, PicturesPastTheFiveHundredthAreNoted) {
  std::string frames;
  for (int i = 0; i < 501; i++) frames += frame(object(1, kSquare));
  ScratchDir d;
  writeFile(d.file("in.vif"), wpuHead() + kPar + "Before\r" + frames + kPar + "After\r");
  KitRun r = runKit("towp5", {"in.vif", "out.wp", "1", "51"}, d.path);
  EXPECT_EQ(r.status, 24) << r.err;
  EXPECT_NE(r.err.find("A document holds more than 500 pictures: the pictures after the 500th are left out."),
            std::string::npos)
      << r.err;
  EXPECT_NE(readFile(d.file("out.wp")).find("After"), std::string::npos);
  frames.clear();
  for (int i = 0; i < 500; i++) frames += frame(object(1, kSquare));
  writeFile(d.file("in.vif"), wpuHead() + kPar + "Before\r" + frames + kPar + "After\r");
  EXPECT_EQ(runKit("towp5", {"in.vif", "out.wp", "1", "51"}, d.path).status, 0);
}

TEST(Wp5Box, FigureBoxCarriesItsPictureInTheGraphicsPacket) {
  Result r = run(frame(object(1, kSquare) + vifByte(GROBJECT, 1) + textCallout("  Hi") + vifByte(GROBJECT, 0)));
  ASSERT_EQ(r.out.status, 0);
  ASSERT_EQ(r.images.size(), 1u);
  auto b = boxes(r.out.body);
  ASSERT_EQ(b.size(), 1u);
  const std::string& box = b[0];
  EXPECT_EQ(box.substr(0, 6), H("DA 00 79 00 21 00"));
  EXPECT_EQ(box.substr(53, 8), std::string("VERDANE\0", 8));
  EXPECT_EQ(uint8_t(box[52]), 0x80);
  EXPECT_EQ(rd16(box, 113), 0u);
  EXPECT_EQ(box.substr(121), H("79 00 00 DA"));
  // The figure options come once, before the first figure.
  size_t opts = r.out.body.find(H("D2 05 80 00"));
  ASSERT_NE(opts, std::string::npos);
  EXPECT_EQ(r.out.body.substr(opts + 127, 5), H("01 80 00 05 D2"));
  EXPECT_LT(opts, r.out.body.find(box));
  // The picture: its head, the 5.1 record, the palette, the outline and the text.
  const std::string& img = r.images[0];
  auto recs = records(img);
  ASSERT_GE(recs.size(), 4u);
  EXPECT_EQ(recs[0].first, 0x0F);
  EXPECT_EQ(recs[0].second.substr(0, 2), H("01 00"));
  EXPECT_EQ(recs[1].first, 0x19);
  EXPECT_EQ(recs[2].first, 0x0E);
  EXPECT_EQ(rd16(recs[2].second, 2), 32u);
  auto poly = ofType(img, 0x08);
  ASSERT_EQ(poly.size(), 1u);
  EXPECT_EQ(rd16(poly[0], 0), 5u);
  // Points are shifted by the measured offsets and y measured upwards.
  unsigned height = rd16(recs[0].second, 4);
  unsigned x0 = rd16(poly[0], 2), y0 = rd16(poly[0], 4), x1 = rd16(poly[0], 6), y2 = rd16(poly[0], 12);
  EXPECT_EQ(x1 - x0, 2400u);
  EXPECT_EQ(y0 - y2, 1200u);
  EXPECT_LE(y0, height);
  auto text = ofType(img, 0x0C);
  ASSERT_EQ(text.size(), 1u);
  EXPECT_EQ(rd16(text[0], 0), 4u);
  EXPECT_EQ(text[0].substr(6), "  Hi");
  EXPECT_EQ(ofType(img, 0x0D).size(), 1u);
  // The packet's size counts exactly its images.
  EXPECT_EQ(r.packet.size(), 2 + 4 + img.size());
  // 5.0 pictures have no 0x19 record.
  Result old = run(frame(object(1, kSquare)), "50");
  ASSERT_EQ(old.images.size(), 1u);
  EXPECT_EQ(records(old.images[0])[1].first, 0x0E);
}

TEST(Wp5Box, OneTextCalloutMakesATextBox) {
  Result r = run(vifByte(FRAMETYP, 1) + vifByte(GROUPTYP, 1) + textCallout("Boxed words") + vifByte(GROUPTYP, 0) +
                 vifByte(FRAMETYP, 0));
  ASSERT_EQ(r.out.status, 0);
  EXPECT_TRUE(r.images.empty());
  auto b = boxes(r.out.body);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(uint8_t(b[0][1]), 2);
  EXPECT_EQ(uint8_t(b[0][52]), 0x10);
  EXPECT_TRUE(has(b[0].substr(121), "Boxed words"));
  EXPECT_EQ(rd16(b[0], 2), b[0].size() - 4);
  EXPECT_TRUE(has(r.out.body, H("D2 07 80 00")));
  EXPECT_TRUE(has(r.out.body, "After"));
  // A second callout makes it a figure with two text records.
  r = run(frame(textCallout("one") + textCallout("two")));
  b = boxes(r.out.body);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(uint8_t(b[0][1]), 0);
}

TEST(Wp5Box, BorderGroupMakesAUserBoxWithItsOptions) {
  std::string border = vifByte(OBJ_BORD, 1) + vifByte(PATTERN, 16) + vifRecord(GRTHICK, le32(30)) +
                       vifByte(B_TYPE, 2) + vifByte(B_TYPE, 0) + vifByte(OBJ_BORD, 0);
  Result r = run(vifByte(FRAMETYP, 1) + size(3000, 1000) + vifByte(GROUPTYP, 1) + border + vifByte(GROUPTYP, 0) +
                 vifByte(FRAMETYP, 0));
  ASSERT_EQ(r.out.status, 0);
  size_t opts = r.out.body.find(H("D2 08 80 00"));
  ASSERT_NE(opts, std::string::npos);
  std::string o = r.out.body.substr(opts, 132);
  EXPECT_EQ(uint8_t(o[67]), 36);
  EXPECT_EQ(uint8_t(o[68]), 0x50) << "side 2 in the high half";
  EXPECT_EQ(uint8_t(o[72]), 200);
  auto b = boxes(r.out.body);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(uint8_t(b[0][1]), 3);
}

TEST(Wp5Box, CaptionsAreKeptInThePacket) {
  auto captioned = [](const std::string& text) {
    return frame(object(1, kSquare) + ext(CAPTION, "\x01") + ext(CAPTION, "\x02") + text + ext(CAPTION, std::string(1, '\0')));
  };
  Result r = run(captioned("Figure one"));
  auto b = boxes(r.out.body);
  ASSERT_EQ(b.size(), 1u);
  unsigned n = rd16(b[0], 119);
  EXPECT_EQ(rd16(b[0], 111), 120u);
  // Centred: the alignment code, the text, and bold off.
  std::string cap = b[0].substr(121, n);
  EXPECT_EQ(cap.substr(0, 12), H("C3 0C C3 C1 E0 00 00 00 00 00 00 C1"));
  EXPECT_EQ(cap.substr(12, 10), "Figure one");
  EXPECT_EQ(cap.substr(22), H("C4 0C C4"));
  EXPECT_TRUE(ofType(r.images.at(0), 0x0C).empty()) << "a caption draws nothing";
  // Long captions are cut at 256 bytes; from 252 bytes on no bold off.
  for (auto [len, kept] : {std::pair<int, unsigned>{239, 254}, {240, 252}, {300, 256}}) {
    r = run(captioned(std::string(size_t(len), 'c')));
    b = boxes(r.out.body);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(rd16(b[0], 119), kept) << len;
  }
}

TEST(Wp5Box, FootnoteAndMasterFramesWriteNoBox) {
  Result r = run(frame(object(1, kSquare), vifByte(FRAMPROP, 5)));
  EXPECT_TRUE(boxes(r.out.body).empty());
  std::string note = kPar + "Text" + vifShort(FTNCONT, 1) + "Note" + frame(object(1, kSquare)) + vifShort(FTNCONT, 0) + "\r";
  Wp5Out o = runWp5(wpuHead() + note, "51");
  EXPECT_EQ(o.status, 0);
  EXPECT_TRUE(boxes(o.body).empty());
}

TEST(Wp5Box, DrawingRecords) {
  // Two points are one line; 63 points a short polyline, 64 the long form.
  auto zigzag = [](int n) {
    std::vector<std::pair<int, int>> p;
    for (int i = 0; i < n; i++) p.push_back({i * 20, (i % 2) * 300});
    return p;
  };
  Result r = run(frame(object(0, {{0, 0}, {1000, 500}}) + object(0, zigzag(63)) + object(0, zigzag(64))));
  ASSERT_EQ(r.images.size(), 1u) << r.out.status << " " << g5.GraphicSize << " " << gr5.ImageCount;
  const std::string& img = r.images.at(0);
  EXPECT_EQ(ofType(img, 0x05).size(), 1u);
  auto polylines = ofType(img, 0x06);
  ASSERT_EQ(polylines.size(), 2u);
  EXPECT_EQ(polylines[0].size(), 254u);
  EXPECT_EQ(polylines[1].size(), 258u);
  EXPECT_TRUE(has(img, H("06 FF 02 01")));
  EXPECT_EQ(ofType(img, 0x02).size(), 1u) << "the line attributes once per image";
  // A transparent closed object is a polyline with no fill record.
  r = run(frame(object(1, kSquare, vifByte(TINTVAL, 0))));
  EXPECT_TRUE(ofType(r.images.at(0), 0x08).empty());
  EXPECT_EQ(ofType(r.images.at(0), 0x06).size(), 1u);
  // Round rectangles: five points without radii, 125 with.
  std::string rr = vifByte(GROBJECT, 1) + vifByte(LINEPROP, 2) + vifByte(GRCLOSED, 4) + point(0, 0) + size(2000, 1000);
  r = run(frame(rr + vifByte(GROBJECT, 0) + rr + size(200, 100) + vifByte(GROBJECT, 0)));
  auto polys = ofType(r.images.at(0), 0x08);
  ASSERT_EQ(polys.size(), 2u);
  EXPECT_EQ(rd16(polys[0], 0), 5u);
  EXPECT_EQ(rd16(polys[1], 0), 125u);
  // An elliptical arc with equal angles is a whole outline; pies are filled.
  std::string arc = vifByte(GROBJECT, 1) + vifByte(LINEPROP, 2) + vifByte(GRCLOSED, 3) + point(1000, 1000) +
                    size(500, 300) + vifRecord(GRSCALE, le32(45) + le32(45)) + vifByte(GROBJECT, 0);
  std::string pie = vifByte(GROBJECT, 1) + vifByte(LINEPROP, 2) + vifByte(GRCLOSED, 5) + point(1000, 1000) +
                    size(500, 300) + vifRecord(GRSCALE, le32(0) + le32(90)) + vifByte(GROBJECT, 0);
  r = run(frame(arc + pie));
  auto ells = ofType(r.images.at(0), 0x09);
  ASSERT_EQ(ells.size(), 2u);
  EXPECT_EQ(ells[0].substr(10, 6), le16(0) + le16(360) + le16(0));
  EXPECT_EQ(ells[1].substr(10, 6), le16(0) + le16(90) + le16(1));
  EXPECT_EQ(rd16(ells[0], 4), 600u);
  // Line styles 11 to 17 are solid-less (0).
  r = run(frame(object(0, {{0, 0}, {100, 100}}, vifByte(LINEPROP, 12))));
  EXPECT_EQ(uint8_t(ofType(r.images.at(0), 0x02).at(0)[0]), 0);
}

TEST(Wp5Box, SplinesAndBezierChains) {
  // A curved object whose shape code follows its points is a spline through them.
  std::string spline = vifByte(GROBJECT, 1) + vifByte(LINEPROP, 2) + point(0, 0) + point(1000, 800) +
                       point(2000, 0) + point(3000, 800) + vifByte(GRCLOSED, 0) + vifByte(GROBJECT, 0);
  Result r = run(frame(spline));
  const std::string& img = r.images.at(0);
  auto curved = ofType(img, 0x13);
  ASSERT_EQ(curved.size(), 1u);
  EXPECT_EQ(curved[0].size(), 12u * 3 + 10);
  EXPECT_EQ(rd16(curved[0], 4), 10u);
  auto lines = ofType(img, 0x06);
  ASSERT_EQ(lines.size(), 3u) << "one polyline a segment";
  uint32_t total = 0;
  for (const std::string& l : lines) total += uint32_t(l.size()) + 2;
  EXPECT_EQ(rd32(curved[0], 0), total);
  // Each segment's polyline runs from its point to the next.
  EXPECT_EQ(lines[0].substr(2, 2), le16(0));
  EXPECT_EQ(lines[2].substr(lines[2].size() - 4, 2), le16(3600));
  EXPECT_GT(rd16(lines[0], 0), 2u);
  // 5.0 pictures get only the polylines.
  Result old = run(frame(spline), "50");
  EXPECT_TRUE(ofType(old.images.at(0), 0x13).empty());
  EXPECT_EQ(ofType(old.images.at(0), 0x06).size(), 3u);
  // A Bezier chain (shape code first): the first point is not part of it; one
  // segment of four control points gives 13 points and the last control point.
  std::string bezier = vifByte(GROBJECT, 1) + vifByte(LINEPROP, 2) + vifByte(GRCLOSED, 7) + point(5, 5) +
                       point(0, 0) + point(0, 1000) + point(1000, 1000) + point(1000, 0) + vifByte(GROBJECT, 0);
  r = run(frame(bezier));
  auto chain = ofType(r.images.at(0), 0x06);
  ASSERT_EQ(chain.size(), 1u);
  EXPECT_EQ(rd16(chain[0], 0), 14u);
  EXPECT_EQ(chain[0].substr(2, 2), le16(0));
  // Closed, it is a polygon back to its first control point.
  std::string closedChain = bezier;
  closedChain[closedChain.find(vifByte(GRCLOSED, 7))+3] = 8;
  r = run(frame(closedChain));
  auto poly = ofType(r.images.at(0), 0x08);
  ASSERT_EQ(poly.size(), 1u);
  EXPECT_EQ(rd16(poly[0], 0), 15u);
}

TEST(Wp5Box, WideFiguresRecentreTheMarginsAndTallOnesAnchorToThePage) {
  // 9000 thousandths (10800 units) is wider than the 7800 of text: capped at the
  // page less 200, the margins become 100 each, before the box and afterwards.
  Result r = run(frame(object(0, {{0, 0}, {9000, 500}})));
  auto b = boxes(r.out.body);
  ASSERT_EQ(b.size(), 1u);
  std::string margins = H("D0 01 0C 00 00 00 00 00 64 00 64 00 0C 00 01 D0");
  size_t m = r.out.body.find(margins);
  ASSERT_NE(m, std::string::npos);
  EXPECT_LT(m, r.out.body.find(b[0]));
  EXPECT_EQ(g5.PagePend.leftMargin, 100);
  EXPECT_EQ(uint8_t(b[0][6]) & 0x0F, 0x00);
  // A drawing taller than the page gets anchor code 1 (the page).
  r = run(frame(object(0, {{0, 0}, {500, 12000}})));
  b = boxes(r.out.body);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(uint8_t(b[0][6]), 1);
}

TEST(Wp5Box, CalloutTextIsDrawnLineByLine) {
  // A text callout (type 3) beside a drawing: its text is written by a nested
  // pass and drawn as one WPG text record a line, each a line lower.
  std::string callout = vifByte(CALLOUT, 3) + point(200, 300) + vifRecord(PAGEWIDE, le16(2000)) + vifByte(CALLOUT, 2) +
                        kPar + "Line one\r" + kPar + "Line two\r" + vifByte(CALLOUT, 0);
  Result r = run(frame(object(1, kSquare) + callout));
  ASSERT_EQ(r.out.status, 0);
  auto text = ofType(r.images.at(0), 0x0C);
  ASSERT_EQ(text.size(), 2u);
  EXPECT_EQ(text[0].substr(6), "Line one");
  EXPECT_EQ(text[1].substr(6), "Line two");
  EXPECT_EQ(int(rd16(text[0], 4)) - int(rd16(text[1], 4)), gr5.TextSize);
  EXPECT_GT(gr5.TextSize, 0);
  EXPECT_FALSE(has(r.out.body, "Line one")) << "the text is the picture's only";
  EXPECT_TRUE(has(r.out.body, "After"));
}

// A text box whose frame stands inside an open paragraph, its text holding a
// table: a box takes no table, so each cell is a line of the box's text after
// the box's own line, and the run says so (status 24). The box's lines were once
// run together ("Box textc1c2") and the table left out with status 0.
TEST(Wp5Box, TableInATextBoxIsWrittenAsItsLines) {
  auto cell = [](const std::string& text) { return vifByte(TBLCELL, 1) + text + vifByte(TBLCELL, 0); };
  const std::string table = vifByte(TBLOBJ, 1) + vifByte(TBLCOL, 1) + vifShort(TBLWIDE, 900) + vifByte(TBLCOL, 0) +
                            vifByte(TBLROW, 1) + cell("c1") + cell("c2") + vifByte(TBLROW, 0) + vifByte(TBLOBJ, 0);
  const std::string box = frame(object(1, kSquare) + vifByte(CALLOUT, 3) + point(200, 300) + vifRecord(PAGEWIDE, le16(2000)) +
                                vifByte(CALLOUT, 2) + "Box text\r" + table + vifByte(CALLOUT, 0));
  const std::string para = kPar + "Open " + box + "rest\r";
  Result res = run(para);
  ASSERT_EQ(res.images.size(), 1u);
  std::vector<std::string> lines;
  for (const std::string& t : ofType(res.images[0], 0x0C)) lines.push_back(t.substr(6));
  EXPECT_EQ(lines, (std::vector<std::string>{"Box text", "c1", "c2"}));
  ScratchDir d;
  writeFile(d.file("in.vif"), wpuHead() + para);
  KitRun r = runKit("towp5", {"in.vif", "out.wp", "1", "51"}, d.path);
  EXPECT_EQ(r.status, 24) << r.err;
  EXPECT_NE(r.err.find("A table inside a box was written as the box's text"), std::string::npos) << r.err;
}

TEST(Wp5Box, AnchorsAndAlignment) {
  // A small box (300 x 300 thousandths) and a drawing inside it.
  const std::string small = size(300, 300), tall = size(2000, 2000);
  const std::string drawing = object(0, {{0, 0}, {100, 100}});
  struct Case {
    const char* what;
    std::string head;
    const char* version;
    int anchor, align;
  } cases[] = {
      {"page corner", small + vifByte(ALIGNTYP, 4), "51", 5, 0},
      {"explicit anchor 2", small + ext(ANCHTYPE, "\x01"), "51", 14, 0x30},
      {"explicit anchor 1", small + ext(ANCHTYPE, "\x03"), "51", 1, 0},
      {"vertical reference 3", small + ext(VERTREF, "\x03"), "51", 17, 0},
      {"tall, 5.1", tall + vifByte(ALIGNTYP, 8), "51", 16, 3},
      {"tall, 5.0", tall + vifByte(ALIGNTYP, 8), "50", 16, 2},
      {"right aligned", small + vifByte(ALIGNTYP, 1), "51", 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Result r = run(frame(drawing, c.head), c.version);
    auto b = boxes(r.out.body);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(uint8_t(b[0][6]), c.anchor);
    EXPECT_EQ(uint8_t(b[0][7]), c.align);
    if (c.anchor == 5) {
      EXPECT_EQ(rd16(b[0], 34), 0u);
    }
    // 5.0 leaves room below a tall paragraph box.
    if (std::string(c.version) == "50") {
      EXPECT_TRUE(has(r.out.body.substr(r.out.body.find(b[0])), H("D3 06 09 00 00 00")));
    }
  }
}

TEST(Wp5Box, ExternalPicturesAreFilesBesideTheTarget) {
  ScratchDir d;
  std::filesystem::create_directory(d.file("out"));
  for (auto [target, first] : {std::pair<std::string, std::string>{"out/report.doc", "out/report01.wpg"},
                               {"a.doc", "a_____01.wpg"}}) {
    std::string in = d.file("in.vif"), out = d.file(target);
    writeFile(in, wpuHead() + kPar + "x\r" + frame(object(1, kSquare)) + frame(object(0, kSquare)) + "\r");
    Owp5Reset();
    ArgC = 5;
    ArgV[4] = strdup("W51");
    ErrType = Done = 0;
    InFileName = in.c_str();
    OutFileName = out.c_str();
    InitIn();
    InitOut();
    int status = Owp5ReadInput();
    EndOut();
    free(ArgV[4]);
    ArgV[4] = nullptr;
    ArgC = 0;
    InFileName = OutFileName = nullptr;
    EXPECT_EQ(status, 0);
    EXPECT_EQ(readFile(out), "");
    std::string wpg = readFile(d.file(first));
    ASSERT_GT(wpg.size(), 18u) << first;
    EXPECT_EQ(wpg.substr(0, 16), H("FF 57 50 43 10 00 00 00 01 16 01 00 00 00 00 00"));
    EXPECT_EQ(wpg.substr(wpg.size() - 2), H("10 00"));
    std::string second = first;
    second[second.size() - 5] = '2';
    EXPECT_TRUE(std::filesystem::exists(d.file(second)));
  }
}

TEST(Wp5Box, PaletteColoursAndTheLongColourMap) {
  std::string colours;
  for (int i = 0; i < 60; i++) colours += vifRecord(COLOR, le32(0x81000000u | uint32_t(i * 0x030507 + 0x10000)));
  Result r = run(frame(colours + object(1, kSquare)));
  std::string img = r.images.at(0);
  auto map = records(img).at(2);
  ASSERT_EQ(map.first, 0x0E);
  EXPECT_GE(rd16(map.second, 2), 84u);
  EXPECT_TRUE(has(img.substr(15, 2), H("0E FF")));
}

// A clip side is read in both forms: two four-byte values (side, distance), or
// the side's byte and the four bytes of its distance after it, a distance above
// 255 whole; a side record too short for its distance is a damaged stream.
TEST(Wp5Box, ClipSidesInBothForms) {
  const int32_t cut[4] = {300, 1200, 50, 256};  // the edges left, top, bottom, right
  const int sides[4] = {1, 4, 8, 2};
  auto sideOf = [](int side, int32_t distance, bool oneByte) {
    return ext(CLIPSIDE, std::string(1, char(side)) + (oneByte ? "" : std::string(3, '\0')) + le32(uint32_t(distance)));
  };
  for (bool oneByte : {false, true}) {
    SCOPED_TRACE(oneByte ? "side byte" : "two values");
    std::string head = ext(CLIPPING, std::string(1, '\1'));
    for (int k = 0; k < 4; ++k) head += sideOf(sides[k], cut[k], oneByte);
    Result r = run(frame(object(1, kSquare), head));
    EXPECT_EQ(r.out.status, 0);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(gr5.clipEdge[k], cut[k]) << k;
  }
  Result shortSide = run(frame(object(1, kSquare), ext(CLIPPING, std::string(1, '\1')) +
                                                      ext(CLIPSIDE, std::string(1, '\1') + std::string(3, '\0'))));
  EXPECT_EQ(shortSide.out.status, 4);
}

TEST(Wp5Box, MalformedFramesStayDefined) {
  // 600 pictures: 500 are kept, the rest drawn into nothing.
  std::string many;
  for (int i = 0; i < 600; i++) many += frame(object(0, {{0, 0}, {100, 100}}));
  Result r = run(many);
  EXPECT_EQ(r.out.status, 0);
  EXPECT_EQ(r.images.size(), 500u);
  EXPECT_EQ(boxes(r.out.body).size(), 500u);
  // 20,000 bytes of box text are cut to 8000.
  std::string words;
  while (words.size() < 20000) words += "word ";
  Result t = run(vifByte(FRAMETYP, 1) + vifByte(GROUPTYP, 1) + textCallout(words) + vifByte(GROUPTYP, 0) +
                 vifByte(FRAMETYP, 0));
  auto b = boxes(t.out.body);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(b[0].size(), 121u + 8000u + 4u);
  // Cut streams inside a frame end the run with a document or an error.
  std::string good = wpuHead() + kPar + frame(object(1, kSquare) + textCallout("Hi")) + "\r";
  for (size_t cut = 4; cut < good.size(); cut += 3) {
    Wp5Out o = runTowp5(good.substr(0, cut), "51");
    EXPECT_TRUE(o.status == 0 || o.status == 4) << cut;
  }
}

}  // namespace

namespace {

// The pictures read back: each image of the graphics packet as a WPG file of its
// own through wpg2svg, with its shapes at the stream's coordinates, and the
// document with its box through libwpd.
TEST(Wp5BoxReaders, PicturesAndBoxesReadBack) {
  if (!onPath("wpg2svg") || !onPath("wpd2raw")) GTEST_SKIP() << "readers missing: scripts/install-deps";
  std::string drawing = object(1, kSquare) + object(0, {{0, 1500}, {1000, 1500}, {2000, 1800}}) +
                        vifByte(GROBJECT, 1) + vifByte(LINEPROP, 2) + vifByte(GRCLOSED, 1) + point(0, 0) +
                        point(1000, 0) + point(0, 500) + vifByte(GROBJECT, 0) + vifByte(GROBJECT, 1) +
                        textCallout("Label") + vifByte(GROBJECT, 0) + vifByte(GROBJECT, 1) + vifByte(LINEPROP, 2) +
                        point(0, 2000) + point(1000, 2500) + point(2000, 2000) + vifByte(GRCLOSED, 0) +
                        vifByte(GROBJECT, 0);
  Result r = run(frame(drawing));
  ASSERT_EQ(r.images.size(), 1u);
  ScratchDir d;
  std::string wpg = d.file("p.wpg");
  writeFile(wpg, H("FF 57 50 43 10 00 00 00 01 16 01 00 00 00 00 00") + r.images[0] + H("10 00"));
  KitRun svg = runProgram("/usr/bin/wpg2svg", {wpg}, d.path);
  ASSERT_EQ(svg.status, 0) << svg.err;
  const std::string& s = svg.out;
  // 72 points to the inch: the 2 × 1 inch square is 144 × 72 points.
  std::smatch m;
  ASSERT_TRUE(std::regex_search(s, m, std::regex("<polygon points=\"([0-9.]+) ([0-9.]+), ([0-9.]+) ([0-9.]+), "
                                                  "([0-9.]+) ([0-9.]+)")))
      << s;
  EXPECT_DOUBLE_EQ(std::stod(m[3]) - std::stod(m[1]), 144.0);
  EXPECT_DOUBLE_EQ(std::stod(m[6]) - std::stod(m[4]), 72.0);
  EXPECT_GE(countOf(s, "<polyline"), 3u) << "the polyline and the spline's segments";
  ASSERT_TRUE(std::regex_search(s, m, std::regex("<ellipse [^>]*rx=\"([0-9.]+)\" ry=\"([0-9.]+)\""))) << s;
  EXPECT_DOUBLE_EQ(std::stod(m[1]), 36.0);
  EXPECT_DOUBLE_EQ(std::stod(m[2]), 18.0);
  EXPECT_TRUE(has(s, "Label</text>"));
  // The document: its box holds the picture.
  std::string doc = d.file("d.wp");
  writeFile(doc, r.out.file);
  KitRun raw = runProgram("/usr/bin/wpd2raw", {doc}, d.path);
  ASSERT_EQ(raw.status, 0);
  EXPECT_TRUE(has(raw.out, "openFrame("));
  EXPECT_TRUE(has(raw.out, "librevenge:mime-type: image/x-wpg"));
  EXPECT_EQ(runProgram("/usr/bin/wpd2text", {doc}, d.path).status, 0);
}

}  // namespace

namespace {

// The kit's frame fixtures through the conversion chain: every reader takes the
// document, and libwpd finds each box with its WPG picture.
class FrameFixture : public ::testing::TestWithParam<std::tuple<const char*, const char*>> {};

TEST_P(FrameFixture, ReadersTakeTheBoxes) {
  const std::string name = std::get<0>(GetParam()), version = std::get<1>(GetParam());
  KitChain c({"fromvif", "towp5"});
  std::string data = std::string(KV_RIVAD_DATA) + "/";
  std::filesystem::copy_file(data + name + ".vif", c.d.file(name + ".vif"));
  if (std::filesystem::exists(data + name + ".ras")) std::filesystem::copy_file(data + name + ".ras", c.d.file("vdimage.1"));
  KitRun r = runKit("convdriver", {"-p", c.mods, "-im", "fromvif", "-om", "towp5", "-ov", version, name + ".vif"}, c.d.path);
  ASSERT_EQ(r.status, 0) << r.err;
  std::string doc = c.d.file(name + ".vif.doc");
  if (!onPath("wpd2raw") || !onPath("wp2latex")) GTEST_SKIP() << "readers missing: scripts/install-deps";
  KitRun raw = runProgram("/usr/bin/wpd2raw", {doc}, c.d.path);
  ASSERT_EQ(raw.status, 0);
  EXPECT_EQ(countOf(raw.out, "openFrame("), 1u) << raw.out;
  EXPECT_EQ(countOf(raw.out, "image/x-wpg"), 1u);
  EXPECT_TRUE(has(raw.out, "After"));
  EXPECT_EQ(runProgram("/usr/bin/wpd2text", {doc}, c.d.path).status, 0);
  EXPECT_EQ(runProgram("/usr/bin/wp2latex", {"-i", doc, "-o", c.d.file("t.tex")}, c.d.path).status, 0);
}

INSTANTIATE_TEST_SUITE_P(Frames, FrameFixture,
                         ::testing::Combine(::testing::Values("frame", "arcs", "picture"), ::testing::Values("51", "50")));

}  // namespace
