// The enhanced metafile writer: its records walked one by one (the header, the
// state records, objects and their reuse, each kind of thing, text rectangles),
// the hex form, and emf2svg, LibreOffice and our reader reading what it wrote.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "commandoutput.h"
#include "filecontents.h"
#include "mfemf.h"
#include "mftest.h"
#include "mfwrite.h"

namespace {

// Each test draws into the fixture's shared document, has the writer turn it into bytes, and
// compares the records cut from those bytes with expected ones. Small helpers reduce a record list
// to a string of types, handles or points, so one comparison covers contents and order together. A
// drawing grows until fresh() is called, so a second write in the same test holds the earlier
// things too. The later tests hand written files to outside programs and to the project's own
// reader and converter.
struct Rec {
  uint32_t type;
  std::string body;  // after the type and size
  // Index i counts 32-bit words after the 8-byte type and size, so at(i) is the field at record
  // offset 8 + 4i: at(4) of the header is offset 24, the left of rclFrame.
  int32_t at(size_t i) const { return int32_t(le32(body, 4 * i)); }
};

std::vector<Rec> walk(const std::string& b) {
  std::vector<Rec> out;
  // A tail shorter than 8 bytes is ignored. A record whose size runs past the end is kept with a
  // short body, because substr stops at the end of the string.
  for (size_t at = 0; at + 8 <= b.size();) {
    const uint32_t size = le32(b, at + 4);
    out.push_back({le32(b, at), b.substr(at + 8, size >= 8 ? size - 8 : 0)});
    // A size under 8 cannot cover its own type and size fields, and a size of 0 would loop here
    // for ever. Such a record is kept with an empty body and ends the walk.
    if (size < 8) break;
    at += size;
  }
  return out;
}

// An empty filter lets each type through. A blank follows every number, so expected strings end in
// a blank.
std::string types(const std::vector<Rec>& recs, const std::vector<uint32_t>& only = {}) {
  std::string s;
  for (const Rec& r : recs)
    if (only.empty() || std::find(only.begin(), only.end(), r.type) != only.end()) s += std::to_string(r.type) + " ";
  return s;
}

// "type:handle" of the object records.
std::string objects(const std::vector<Rec>& recs) {
  // These types create, select or delete an object, and in all of them the first word of the body
  // is the handle.
  std::string s;
  for (const Rec& r : recs)
    if (r.type == 37 || r.type == 38 || r.type == 39 || r.type == 40 || r.type == 82 || r.type == 94)
      s += std::to_string(r.type) + ":" + std::to_string(r.at(0)) + " ";
  return s;
}

// The pointer leads into the caller's vector, so that vector must be a named one that outlives it;
// null means no such record.
const Rec* first(const std::vector<Rec>& recs, uint32_t type) {
  for (const Rec& r : recs)
    if (r.type == type) return &r;
  return nullptr;
}

class Emf : public MetafileTest {
 protected:
  std::string bytes() {
    std::string out;
    // With no file name the output goes to the callback one byte at a time; with neither, emfWrite
    // returns 1, as the hex test checks.
    st->fileName = nullptr;
    EXPECT_EQ(emfWrite(&ge, st, [&](int b, FILE*) { out.push_back(char(b)); }), 0);
    return out;
  }
  std::string file(const std::string& name) {
    std::string path = p(name);
    st->fileName = path.data();
    EXPECT_EQ(EMFWrite(&ge, st), 0);
    // st only borrows the buffer of path, so the pointer is cleared before the string leaves this
    // method.
    st->fileName = nullptr;
    return path;
  }
};

TEST_F(Emf, EmptyPageHeaderStateRecordsAndEnd) {
  const std::string b = bytes();
  const auto recs = walk(b);
  EXPECT_EQ(types(recs), "1 17 9 11 25 20 19 18 14 ");
  // 576 logical units to 96 pixels of the reference device.
  EXPECT_EQ(recs[2].at(0), 576);
  EXPECT_EQ(recs[3].at(1), 96);
  const Rec& h = recs[0];
  // 88 bytes of fixed header and 14 of description make 102, padded to 104 for 32-bit alignment;
  // less the 8 of type and size that is 96.
  EXPECT_EQ(h.body.size(), 96u);
  // Nothing widens the box from its starting corners: rclFrame is them in hundredths
  // of a millimetre, rclBounds in pixels.
  EXPECT_EQ(h.at(4), int64_t(0xFFFFFFF) * 2540 / 576);
  // 268435455 * 2540 overflows 32 bits, hence the 64-bit product; the quotient, 1183725791, fits
  // again.
  EXPECT_EQ(h.at(5), int64_t(0xFFFFFFF) * 2540 / 576);
  EXPECT_EQ(h.at(6), 0);
  EXPECT_EQ(h.at(7), 0);
  EXPECT_EQ(h.at(0), int64_t(0xFFFFFFF) * 96 / 576);
  EXPECT_EQ(h.body.substr(32, 4), " EMF");
  EXPECT_EQ(uint32_t(h.at(9)), 0x10000u);
  EXPECT_EQ(uint32_t(h.at(10)), b.size());
  // The record count includes the header and the end record, matching the nine types above.
  EXPECT_EQ(h.at(11), 9);
  EXPECT_EQ(h.at(13), 7);   // description length
  EXPECT_EQ(h.at(14), 88);  // and offset
  // Offset 88 counts from the start of the record, so it is 80 in the body. Seven UTF-16 units
  // take 14 bytes, and the length is passed because the zeros would otherwise end the literal.
  EXPECT_EQ(h.body.substr(80, 14), std::string("C\0o\0r\0v\0e\0x\0\0\0", 14));
  EXPECT_EQ(recs[4].at(0), 0xFFFFFF);
  // The last word of the end record repeats that record's whole size: 8 + 12 = 20, or 0x14.
  EXPECT_EQ(recs.back().body, std::string("\0\0\0\0\0\0\0\0\x14\0\0\0", 12));
}

TEST_F(Emf, PensAndBrushesAreReused) {
  styled(1);
  CvtRect(&ge, st, 0, 0, 1000, 1000);
  // Same pen and fill as the first rectangle, so this one adds no object records.
  CvtRect(&ge, st, 2000, 0, 3000, 1000);
  attr(TA_FILL_FG, rgb(0, 0, 255));
  CvtRect(&ge, st, 4000, 0, 5000, 1000);
  // The blue fill was created as 3 and selected before 1 was deleted, since an object in use must
  // not be deleted. This fill finds 1 free, takes it, and then 3 is deleted.
  attr(TA_FILL_FG, rgb(255, 255, 0));
  CvtRect(&ge, st, 6000, 0, 7000, 1000);
  const auto recs = walk(bytes());
  // Index 0 is never handed out; a changed fill alternates between two handles.
  EXPECT_EQ(objects(recs), "39:1 37:1 38:2 37:2 39:3 37:3 40:1 39:1 37:1 40:3 ");
  const Rec* pen = first(recs, 38);
  ASSERT_NE(pen, nullptr);
  EXPECT_EQ(pen->at(2), 8);  // a width of 1 is 14 mils: 8 units
  // Only the low 16 bits hold the handle count: 0 to 3 makes 4.
  EXPECT_EQ(recs[0].at(12) & 0xFFFF, 4);  // handles: the table's length
}

TEST_F(Emf, PensOfWidthAndDash) {
  struct Case {
    int width, dash, style, units;
  };
  // Width 0 gives the null pen (style 5) whatever the dash. Width 100 is 100 * 576 / 1000 = 57.6,
  // rounded to 58. Dash 4 has no pen style of its own here and comes out solid.
  for (const Case& c : {Case{0, 1, 5, 0}, Case{1, 0, 0, 8}, Case{100, 1, 1, 58}, Case{100, 3, 3, 58},
                        Case{100, 5, 4, 58}, Case{100, 4, 0, 58}}) {
    fresh();
    attr(TA_THICKNESS, c.width);
    attr(TA_STYLE, c.dash);
    CvtLine(&ge, st, 0, 0, 1000, 0);
    const auto recs = walk(bytes());
    const Rec* pen = first(recs, 38);
    ASSERT_NE(pen, nullptr);
    EXPECT_EQ(pen->at(1), c.style) << c.width << " " << c.dash;
    EXPECT_EQ(pen->at(2), c.units) << c.width << " " << c.dash;
  }
}

TEST_F(Emf, KindsGiveTheirRecords) {
  struct Case {
    const char* name;
    // Called in the loop after fresh() and styled(10), so a case sets only what differs from that
    // style.
    std::function<void()> make;
    std::string records;
  };
  const std::vector<uint32_t> drawing{4, 42, 43, 44, 45, 47, 81, 83, 86, 91};
  const std::vector<Case> cases = {
      {"full ellipse", [&] { CvtEllipse(&ge, st, {1000, 1000}, 800, 400, 0, 3600); }, "42 "},
      {"regular pentagon", [&] {
         CvtEllipse(&ge, st, {1000, 1000}, 800, 800, 0, 3600);
         // The side count is set on the finished ellipse, which turns its record from an ellipse
         // (42) into a polygon (86).
         static_cast<EllData*>(st->curPart->data)->sides = 5;
       }, "86 "},
      {"one corner size", [&] { CvtRoundRect(&ge, st, 0, 0, 1000, 1000, 0, 100); }, "44 "},
      {"square corners", [&] { CvtRect(&ge, st, 0, 0, 1000, 1000); }, "43 "},
      {"open arc", [&] {
         // Without a fill the arc is a bare curve (45); the next case keeps the fill and becomes a
         // pie (47).
         attr(TA_FILL_TYPE, 0);
         attr(TA_FILL_PAT, 0);
         CvtEllipse(&ge, st, {1000, 1000}, 800, 800, 0, 900);
       }, "45 "},
      {"filled arc", [&] { CvtEllipse(&ge, st, {1000, 1000}, 800, 800, 0, 900); }, "47 "},
      {"line with arrowheads", [&] {
         attr(TA_L_ARROW, 1);
         attr(TA_R_ARROW, 3);
         CvtLine(&ge, st, 0, 0, 2000, 0);
       }, "4 86 86 "},
      {"arrow on a short path", [&] {
         attr(TA_R_ARROW, 1);
         const Point pts[3] = {{0, 0}, {40, 30}, {50, 50}};
         CvtPoly(&ge, st, pts, 3);
       }, "86 "},
      {"open polyline", [&] {
         const Point pts[3] = {{0, 0}, {1000, 0}, {1000, 1000}};
         CvtPoly(&ge, st, pts, 3);
       }, "86 "},
      {"image", [&] { image(0, 0, 8); }, "81 "},
      {"text", [&] { text(0, 0, "Helvetica", 12, "Hello"); }, "83 "},
  };
  for (const Case& c : cases) {
    fresh();
    styled(10);
    c.make();
    EXPECT_EQ(types(walk(bytes()), drawing), c.records) << c.name;
  }
}

TEST_F(Emf, PentagonHasFivePointsAndTheBounds) {
  CvtEllipse(&ge, st, {1000, 1000}, 1000, 1000, 0, 3600);
  static_cast<EllData*>(st->curPart->data)->sides = 5;
  const auto recs = walk(bytes());
  const Rec* poly = first(recs, 86);
  ASSERT_NE(poly, nullptr);
  const int n = poly->at(4);
  // Five corners, or six when the first is repeated to close the outline.
  EXPECT_GE(n, 5);
  EXPECT_LE(n, 6);
  // The header's frame is the polygon's box.
  int minX = 1 << 30, maxX = -(1 << 30);
  for (int i = 0; i < n; i++) {
    // The points follow 16 bytes of bounds and a 4-byte count, as pairs of 16-bit values: x at 20
    // + 4i, y two bytes later.
    const int px = le16(poly->body, 20 + 4 * size_t(i));
    minX = std::min(minX, px), maxX = std::max(maxX, px);
  }
  EXPECT_EQ(recs[0].at(4), minX * 2540 / 576);
  EXPECT_EQ(recs[0].at(6), maxX * 2540 / 576);
  EXPECT_EQ(recs[0].at(0), minX * 96 / 576);
}

TEST_F(Emf, TextRectangleAndFont) {
  thing* box = text(1000, 1000, "Helvetica", 12, "0123456789");
  ASSERT_NE(box, nullptr);
  static_cast<TextboxData*>(box->data)->fieldWidth = 0;
  const auto recs = walk(bytes());
  const Rec* out = first(recs, 83);
  ASSERT_NE(out, nullptr);
  // A 10-character line at 12 points: s(4 x 12 x 1000 / 72) = s(666) = 384 wide.
  EXPECT_EQ(out->at(2) - out->at(0), 384);
  EXPECT_EQ(out->at(3) - out->at(1), mf::scale(166));
  EXPECT_EQ(out->at(4), 1);  // graphics mode
  EXPECT_EQ(out->at(9), 10);
  // The string's offset counts from the start of the record, so 8 is taken off to index the body.
  EXPECT_EQ(out->body.substr(size_t(out->at(10)) - 8, 10), "0123456789");
  const Rec* font = first(recs, 82);
  ASSERT_NE(font, nullptr);
  // A negative height asks for the height of the characters, not of the line cell. 12 points are
  // 166 mils, or 96 units.
  EXPECT_EQ(font->at(1), -mf::scale(166));
  EXPECT_EQ(font->at(5), 400);
  EXPECT_EQ(font->body.substr(32, 6), std::string("H\0e\0l\0", 6));
  EXPECT_EQ(types(recs, {24, 82, 22, 83}), "82 22 83 ");  // black text: no colour record
  // Turned by 90 degrees, box and run alike: an escapement of 900, not 1800.
  ASSERT_NE(text(1000, 3000, "Helvetica", 12, "Up", 900000), nullptr);
  // The first box is still in the drawing, so two fonts are expected. Escapements are in tenths of
  // a degree.
  const auto turned = walk(bytes());
  std::vector<int> escapements;
  for (const Rec& r : turned)
    if (r.type == 82) escapements.push_back(r.at(3));
  EXPECT_EQ(escapements, (std::vector<int>{0, 900}));
}

TEST_F(Emf, HexWriterAndMissingOutput) {
  everyKind();
  const std::string raw = bytes();
  std::string path = p("hex.txt");
  st->fileName = path.data();
  EXPECT_EQ(emfWrite(&ge, st, nullptr), 0);
  const std::string hex = FileContents(path);
  EXPECT_TRUE(fromHexLines(hex, 160) == raw);

  st->fileName = nullptr;
  EXPECT_EQ(emfWrite(&ge, st, nullptr), 1);
}

TEST_F(Emf, PeersReadWhatIsWritten) {
  everyKind();
  calcExtents(&ge, ge.paintList);
  // Extents are in mils, 0.0254 mm each. The width is taken now because the drawing is replaced
  // before LibreOffice's result is compared with it.
  const double millimetres = (ge.paintList->extent.right - ge.paintList->extent.left) * 0.0254;
  const std::string f = file("every.emf");
  const std::string svg = CommandOutput("emf2svg-conv -i " + f + " -o /dev/stdout 2>&1; echo status $?");
  EXPECT_NE(svg.find("status 0"), std::string::npos) << svg;
  for (const char* shape : {"<ellipse", "<path", "<image", "Plain text"})
    EXPECT_NE(svg.find(shape), std::string::npos) << "no " << shape;

  std::string path = f;
  // Empties the document, so the members counted below come from the file and not from
  // everyKind().
  fresh();
  st->fileName = path.data();
  ASSERT_EQ(EMFRead(&ge, st), 0);
  st->fileName = nullptr;
  const auto* page = static_cast<const GroupData*>(ge.paintList->data);
  // The next line indexes with count - 1, so an empty page has to stop the test here.
  ASSERT_GE(page->count, 1);
  EXPECT_GE(MfGroupMembers(page->members[page->count - 1]), 10);

  // LibreOffice Draw gives the picture the drawing's own size (hundredths of a
  // millimetre in its SVG).
  const std::string profile = "-env:UserInstallation=file://" + dir + "/profile";
  // A profile inside the test folder keeps this run apart from any LibreOffice the user has open,
  // and the timeout bounds a conversion that hangs.
  CommandOutput("cd " + dir + " && timeout 180 soffice " + profile +
                " --headless --convert-to svg every.emf >/dev/null 2>&1");
  const std::string drawn = FileContents(p("every.svg"));
  std::smatch m;
  ASSERT_TRUE(std::regex_search(drawn, m, std::regex(R"re(class="BoundingBox"[^>]* width="([0-9]+)")re"))) << drawn.substr(0, 300);
  EXPECT_NEAR(std::stod(m[1]) / 100, millimetres, millimetres * 0.1);
}

TEST_F(Emf, CommandLine) {
  // The stream is a temporary, closed at the end of this statement, so the file is complete before
  // the converter opens it.
  std::ofstream(p("in.hgl")) << "IN;SP1;PA0,0;PD;PA1000,0;PA1000,1000;PU;PA500,500;CI200;\n";
  ASSERT_EQ(std::system(("cd " + dir + " && DISPLAY=${DISPLAY:-:77} " + std::string(KV_BIN_DIR) + "/gfxconv -s " +
                         KV_GFXCONV_SUITE + " -i hpgl -o emf in.hgl out.emf")
                            .c_str()),
            0);
  const auto recs = walk(FileContents(p("out.emf")));
  ASSERT_FALSE(recs.empty());
  EXPECT_EQ(recs[0].type, 1u);
  EXPECT_EQ(recs.back().type, 14u);
}

}  // namespace

namespace {

// The agreement drawing of the DXF reader's tests, written by ezdxf, goes out as both
// metafiles, and libwmf and emf2svg read each without a complaint.
TEST_F(Emf, EzdxfDrawingAsBothMetafiles) {
  const std::string script = KV_EZDXF_DRAWING;
  ASSERT_EQ(std::system(("/usr/bin/python3 " + script + " " + p("drawing.dxf") + " >/dev/null").c_str()), 0);
  const std::string run = "cd " + dir + " && DISPLAY=${DISPLAY:-:77} " + std::string(KV_BIN_DIR) + "/gfxconv -s " +
                          KV_GFXCONV_SUITE + " -i dxf ";
  ASSERT_EQ(std::system((run + "-o wmf drawing.dxf drawing.wmf").c_str()), 0);
  ASSERT_EQ(std::system((run + "-o emf drawing.dxf drawing.emf").c_str()), 0);
  const std::string wmf = CommandOutput("wmf2svg -o /dev/stdout " + p("drawing.wmf") + " 2>&1; echo status $?");
  const std::string emf = CommandOutput("emf2svg-conv -i " + p("drawing.emf") + " -o /dev/stdout 2>&1; echo status $?");
  for (const std::string* svg : {&wmf, &emf}) {
    EXPECT_NE(svg->find("status 0"), std::string::npos) << *svg;
    // A tool may report a problem and still exit with 0, so its messages, merged in by 2>&1, are
    // searched as well.
    EXPECT_EQ(svg->find("ERROR"), std::string::npos) << *svg;
    EXPECT_NE(svg->find("<ellipse"), std::string::npos);
    EXPECT_NE(svg->find("<text"), std::string::npos);
  }
}

}  // namespace

namespace {

// The points of every EMR_POLYGON16, "x,y x,y |".
std::string polygons(const std::vector<Rec>& recs) {
  std::string s;
  for (const Rec& r : recs) {
    if (r.type != 86) continue;
    for (int i = 0; i < r.at(4); i++)
      s += std::to_string(le16(r.body, 20 + 4 * size_t(i))) + "," + std::to_string(le16(r.body, 22 + 4 * size_t(i))) + " ";
    s += "|";
  }
  return s;
}

// Heads 180 mils long on a thin line: a plain head at the start, one with a notched
// back at the end, in logical units of 1/576 inch.
TEST_F(Emf, ArrowheadOutlines) {
  styled(10);
  attr(TA_L_ARROW, 1);
  attr(TA_R_ARROW, 2);
  CvtLine(&ge, st, 0, 0, 2000, 0);
  // 180 mils are 104 units. The line ends at 2000 mils = 1152, so the back of the second head is
  // at 1048, with its notch 25 units further in at 1073.
  EXPECT_EQ(polygons(walk(bytes())), "104,-26 0,0 104,26 104,-26 |1048,32 1152,0 1048,-32 1073,0 1048,32 |");
}

}  // namespace
