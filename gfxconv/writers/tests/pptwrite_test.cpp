// The PowerPoint writer: decks made with the codec's constructors written by the
// converter and read back by olefile, our own presentation filter, catppt and
// LibreOffice Impress; the atoms' bytes against the format's worked values.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "commandoutput.h"
#include "filecontents.h"
#include "fontsuite.h"
#include "pptdeck.h"
#include "cmaps.h"
#include "cvtcmap.h"
#include "imgraster.h"
#include "pptwrite.h"

namespace {

const std::string kBin = std::string(KV_BIN_DIR) + "/gfxconv";
const std::string kSuite = KV_GFXCONV_SUITE;
const std::string kData = KV_TEST_DATA;

class PptWrite : public PptDeck {
 protected:
  void SetUp() override {
    PptDeck::SetUp();
    char tmpl[] = "/tmp/pptwriteXXXXXX";
    dir = mkdtemp(tmpl);
    if (!std::getenv("DISPLAY")) setenv("DISPLAY", ":77", 1);
  }
  void TearDown() override {
    if (!HasFailure()) std::system(("rm -rf " + dir).c_str());
    PptDeck::TearDown();
  }
  std::string p(const std::string& name) const { return dir + "/" + name; }
  // The deck saved and converted by the program: its exit status.
  int convert(const std::string& name) {
    save(p(name + ".kg"));
    const int s = std::system(("cd " + dir + " && " + kBin + " -s " + kSuite + " -o ppt " + name + ".kg " + name +
                               ".ppt >out.txt 2>err.txt").c_str());
    return WIFEXITED(s) ? WEXITSTATUS(s) : -1;
  }
  std::string walk(const std::string& name) {
    return CommandOutput("/usr/bin/python3 " + kData + "/pptcheck.py " + p(name + ".ppt") + " 2>&1");
  }
  // LibreOffice Impress converts the deck (a private profile, bounded in time).
  std::string impress(const std::string& name, const std::string& to) {
    return CommandOutput("cd " + dir + " && timeout 300 soffice -env:UserInstallation=file://" + p("profile") +
                         " --headless --convert-to " + to + " " + name + ".ppt 2>&1");
  }
  // Our own presentation filter reads the deck into a graphics document.
  std::string ownFilter(const std::string& name) {
    return CommandOutput(std::string(KV_BIN_DIR) + "/kvhost filter -nostatus " + KVPPT_LIBRARY + " " +
                         p(name + ".ppt") + " " + p(name + "-back.kg") + " 2>&1; echo status $?");
  }
  // A picture of ImageMagick's making as a 24-bit image on the page.
  thing* picture(int width, int height) {
    const std::string rgb = CommandOutput("convert -size " + std::to_string(width) + "x" + std::to_string(height) +
                                          " gradient:red-blue -depth 8 rgb:-");
    if (rgb.size() != size_t(width * height * 3)) return nullptr;
    thing* t = makeThing(&ge, IMAGE, &ge.defAttr);
    auto* im = static_cast<ImageData*>(t->data);
    im->width = width, im->height = height, im->depth = 24, im->rowBytes = width * 3;
    im->pixels = static_cast<uint8_t*>(gloc(&ge, rgb.size()));
    std::memcpy(im->pixels, rgb.data(), rgb.size());
    const Extent e{o().x + 1000, o().y + 3000, o().x + 3000, o().y + 4500};
    Point* c = static_cast<Point*>(gloc(&ge, sizeof(Point) * 5));
    c[0] = {e.left, e.top}, c[1] = {e.right, e.top}, c[2] = {e.right, e.bottom}, c[3] = {e.left, e.bottom}, c[4] = c[0];
    im->corners = path{5, 0, c, nullptr};
    t->extent = t->bounds = e;
    cvtAddToPaintList(&ge, t, -1);
    return t;
  }
  std::string dir;
};

TEST_F(PptWrite, ThreeSlidesWithTemplateReadBack) {
  withTemplate();
  titledSlides(3, true);
  // A footer with the slide number on every slide.
  HdrFtrEntry* footer = cleared<HdrFtrEntry>();
  footer->slots[1].text = text("Corvex deck");
  footer->slots[2].text = text("#p");
  ge.hdrFtr.pages[0].footers = footer;
  ge.hdrFtr.pages[0].footerCount = 1;
  ASSERT_EQ(convert("deck"), 0) << FileContents(p("err.txt"));
  const std::string w = walk("deck");
  EXPECT_NE(w.find("streams: \\x05DocumentSummaryInformation, \\x05SummaryInformation, Current User, "
                   "PowerPoint Document\n"), std::string::npos) << w;
  EXPECT_NE(w.find("persist: 1000 1016 1008 4041 1006 1006 1006 1008 1008 1008"), std::string::npos) << w;
  EXPECT_NE(w.find("slides: 3"), std::string::npos) << w;
  EXPECT_NE(w.find("title: Slide 1"), std::string::npos) << w;
  EXPECT_NE(w.find("clsid: 64818D10-4F9B-11CF-86EA-00AA00B929E8"), std::string::npos) << w;
  const std::string text = CommandOutput("catppt " + p("deck.ppt"));
  EXPECT_LT(text.find("Slide 1"), text.find("Slide 2")) << text;
  EXPECT_LT(text.find("Slide 2"), text.find("Slide 3")) << text;
  EXPECT_NE(text.find("Second point"), std::string::npos) << text;
  impress("deck", "pdf");
  EXPECT_NE(CommandOutput("pdfinfo " + p("deck.pdf")).find("Pages:           3"), std::string::npos);
  const std::string pdf = CommandOutput("pdftotext " + p("deck.pdf") + " - | tr -s '\\n' ' '");
  EXPECT_NE(pdf.find("Slide 3"), std::string::npos) << pdf;
  EXPECT_NE(pdf.find("Corvex deck"), std::string::npos) << pdf;
  const std::string back = ownFilter("deck");
  EXPECT_NE(back.find("status 0"), std::string::npos) << back;
  EXPECT_NE(FileContents(p("deck-back.kg")).find("Slide 2"), std::string::npos);
}

// Without a Template: no notes master or handout, slides persist from 3; without
// pictures or patterns four streams and no Pictures.
TEST_F(PptWrite, NoTemplateNoPictures) {
  page(1);
  thing* box = textBox({"Loose text"});
  cvtAddToPaintList(&ge, box, -1);
  page(9);
  ASSERT_EQ(convert("bare"), 0) << FileContents(p("err.txt"));
  const std::string w = walk("bare");
  EXPECT_NE(w.find("persist: 1000 1016 1006 1006\n"), std::string::npos) << w;
  EXPECT_NE(w.find("title: No Slide Title"), std::string::npos) << w;
  EXPECT_EQ(w.find("Pictures"), std::string::npos) << w;
  impress("bare", "pdf");
  EXPECT_NE(CommandOutput("pdfinfo " + p("bare.pdf")).find("Pages:           2"), std::string::npos);
}

// An auto-shape keeps its adjust values (LibreOffice's rectangles are rounded
// rectangles of a corner of 26 in 21600, which came back with the default 3618 and
// so rounded): our own filter reads the corners back as they were.
TEST_F(PptWrite, AutoShapesKeepTheirAdjustValues) {
  page(1);
  for (const int corner : {26, 4636}) {
    ASSERT_EQ(CvtRect(&ge, st, 100, 100 + corner / 10, 2100, 1100 + corner / 10), 0);
    auto* r = static_cast<RectData*>(st->curPart->data);
    r->shape[0] = 3;  // a rounded rectangle
    r->shape[1] = corner;
  }
  ASSERT_EQ(convert("adjust"), 0) << FileContents(p("err.txt"));
  ASSERT_NE(ownFilter("adjust").find("status 0"), std::string::npos);
  const std::string back = FileContents(p("adjust-back.kg"));
  for (const char* shape : {"SSHAPE <3 26 0 ", "SSHAPE <3 4636 0 "}) EXPECT_NE(back.find(shape), std::string::npos) << shape;
}

// Shapes of every kind with a group in a group, a picture, a pattern and a 50 % grey
// fill: five streams, the pictures' blips first in the Pictures stream.
TEST_F(PptWrite, ShapesPicturesAndPatterns) {
  withTemplate();
  page(9);
  ASSERT_EQ(CvtRect(&ge, st, 100, 100, 2100, 1100), 0);
  st->curPart->attr.w[TA_FILL_TYPE] = 0, st->curPart->attr.w[TA_FILL_PAT] = 9;
  ASSERT_EQ(CvtEllipse(&ge, st, {3000, 600}, 500, 400, 0, 3600), 0);
  st->curPart->attr.w[TA_FILL_TYPE] = 5, st->curPart->attr.w[TA_FILL_PAT] = 500;
  st->curPart->attr.w[TA_FILL_FG] = 1, st->curPart->attr.w[TA_FILL_BG] = 2;
  ASSERT_EQ(CvtEllipse(&ge, st, {4500, 600}, 400, 400, 900, 1800), 0);
  ASSERT_EQ(CvtRoundRect(&ge, st, 100, 1500, 2100, 2500, 300, 300), 0);
  const Point tri[] = {{3000, 2000}, {4000, 2000}, {3500, 2800}, {3000, 2000}};
  ASSERT_EQ(CvtPoly(&ge, st, tri, 4), 0);
  ASSERT_EQ(CvtLine(&ge, st, 5000, 3000, 4000, 2000), 0);
  ASSERT_EQ(CvtLine(&ge, st, 5000, 3200, 6000, 3200), 0);
  ASSERT_EQ(CvtLine(&ge, st, 5000, 3400, 6000, 3400), 0);
  GroupData* g = paint();
  thing* inner = makeThing(&ge, GROUP, &ge.defAttr);
  tAddToGroup(&ge, inner, g->members[--g->count], -1);
  tAddToGroup(&ge, inner, g->members[--g->count], -1);
  calcExtents(&ge, inner);
  thing* outer = makeThing(&ge, GROUP, &ge.defAttr);
  tAddToGroup(&ge, outer, inner, -1);
  tAddToGroup(&ge, outer, g->members[--g->count], -1);
  calcExtents(&ge, outer);
  cvtAddToPaintList(&ge, outer, -1);
  ASSERT_NE(picture(32, 24), nullptr);
  ASSERT_EQ(convert("shapes"), 0) << FileContents(p("err.txt"));
  const std::string w = walk("shapes");
  EXPECT_NE(w.find("Current User, Pictures, PowerPoint Document"), std::string::npos) << w;
  EXPECT_NE(w.find("pictures: F01D@0 F01F@"), std::string::npos) << w;
  EXPECT_NE(w.find(" F01F@", w.find(" F01F@") + 1), std::string::npos) << w;  // the grey fill's blip too
  // The picture keeps its place and size: 2 by 1.5 inches.
  impress("shapes", "odp");
  const std::string odp = CommandOutput("unzip -p " + p("shapes.odp") + " content.xml");
  const size_t frame = odp.rfind("<draw:frame", odp.find("<draw:image "));
  ASSERT_NE(frame, std::string::npos);
  EXPECT_NE(odp.substr(frame, 400).find("svg:width=\"5.08cm\""), std::string::npos) << odp.substr(frame, 400);
  const std::string content = CommandOutput("unzip -p " + p("shapes.odp") + " content.xml");
  EXPECT_NE(content.find("draw:image"), std::string::npos);
  EXPECT_NE(content.find("draw:g"), std::string::npos);
  EXPECT_NE(content.find("draw:type=\"ellipse\""), std::string::npos);
  EXPECT_NE(content.find("draw:type=\"round-rectangle\""), std::string::npos);
}

// A file that cannot be made: a non-zero status and the dispatch's message, and
// no file; an unreadable input likewise writes nothing.
TEST_F(PptWrite, UnwritableOutputAndBadInput) {
  page(9);
  save(p("deck.kg"));
  std::string out = CommandOutput("cd " + dir + " && " + kBin + " -s " + kSuite +
                                  " -o ppt deck.kg missing/deck.ppt 2>&1; echo status $?");
  EXPECT_NE(out.find("Error writing PowerPoint file missing/deck.ppt"), std::string::npos) << out;
  EXPECT_NE(out.find("status 1"), std::string::npos) << out;
  std::ofstream(p("bad.kg")) << "not a graphics document\n";
  out = CommandOutput("cd " + dir + " && " + kBin + " -s " + kSuite + " -o ppt bad.kg bad.ppt 2>&1; echo status $?");
  EXPECT_EQ(out.find("status 0"), std::string::npos) << out;
  EXPECT_FALSE(std::ifstream(p("bad.ppt")).good());
}

// The drawing group of one built-in pattern used ten times and two pictures: one
// blip store of three entries, the pattern's first.
TEST_F(PptWrite, BlipStoreOfOnePatternAndTwoPictures) {
  withTemplate();
  page(9);
  for (int i = 0; i < 10; i++) {
    ASSERT_EQ(CvtRect(&ge, st, 100 + 500 * i, 100, 500 + 500 * i, 500), 0);
    st->curPart->attr.w[TA_FILL_TYPE] = 0, st->curPart->attr.w[TA_FILL_PAT] = 17;
  }
  ASSERT_NE(picture(16, 16), nullptr);
  ASSERT_NE(picture(8, 8), nullptr);
  ASSERT_EQ(convert("store"), 0) << FileContents(p("err.txt"));
  const std::string w = walk("store");
  EXPECT_NE(w.find("blip store 3: 7:10 5:1 5:1\n"), std::string::npos) << w;
  EXPECT_NE(w.find("pictures: F01D@0 F01D@"), std::string::npos) << w;
}

// An inset linking a GIF of netpbm is scan-converted once into a picture blip,
// which holds the GIF scaled to the inset (against pamscale of the source).
TEST_F(PptWrite, InsetDrawnAsAPicture) {
  page(9);
  CommandOutput("cd " + dir + " && ppmpat -g3 -color=rgb:ff/00/00,rgb:00/00/ff,rgb:ff/ff/00 40 30 | pamtogif > pic.gif 2>/dev/null");
  Link* link = cleared<Link>();
  link->name = text(p("pic.gif").c_str());
  link->word = 66;  // GIF
  ge.links = link;
  ge.linkCount = 1;
  thing* inset = makeThing(&ge, INSET, &ge.defAttr);
  auto* in = static_cast<InsetData*>(inset->data);
  in->area = inset->extent = inset->bounds = {o().x + 1000, o().y + 1000, o().x + 3000, o().y + 2500};
  in->flags = 1 << 6;  // the link table's entry
  in->index = 0;
  cvtAddToPaintList(&ge, inset, -1);
  ASSERT_EQ(convert("inset"), 0) << FileContents(p("err.txt"));
  const std::string w = CommandOutput("/usr/bin/python3 " + kData + "/pptcheck.py " + p("inset.ppt") + " " +
                                      p("blip") + " 2>&1");
  EXPECT_NE(w.find("blip store 1: 5:1\n"), std::string::npos) << w;
  ASSERT_NE(w.find("pictures: F01D@0\n"), std::string::npos) << w;
  // The picture of the inset at 75 dpi, its frame left out of the comparison.
  const std::string sh = "cd " + dir + " && ";
  EXPECT_EQ(CommandOutput(sh + "jpegtopnm blip-0.jpg 2>/dev/null > blip.ppm; pamfile blip.ppm"),
            "blip.ppm:\tPPM raw, 150 by 113  maxval 255\n");
  CommandOutput(sh + "pamcut -left 3 -top 3 -width 144 -height 106 blip.ppm > got.ppm; giftopnm pic.gif |"
                     " pamscale -xsize 150 -ysize 113 | pamcut -left 3 -top 3 -width 144 -height 106 > want.ppm");
  const double diff = std::atof(CommandOutput(sh + "pamarith -difference got.ppm want.ppm | pamsumm -mean -brief").c_str());
  EXPECT_LT(diff, 8.0);
}

// Two pages with the same picture fill as their own background share one entry
// and one blip.
TEST_F(PptWrite, SharedBackgroundPicture) {
  GeNamedFill* fill = cleared<GeNamedFill>();
  fill->name = text("Checks");
  fill->width = fill->height = 20;
  fill->rows = cleared<uint8_t*>(20);
  for (int y = 0; y < 20; y++) {
    fill->rows[y] = cleared<uint8_t>(4);  // rows are kept to whole 16-bit words
    fill->rows[y][0] = y % 2 ? 0xAA : 0x55;
  }
  ge.fills = fill;
  ge.fillCount = 1;
  for (int i = 0; i < 2; i++) {
    page(9);
    Page& pg = ge.pages[ge.curPage];
    pg.pageFlags |= 0x04;
    const int32_t background[4] = {0, 1, 1, 2};
    std::memcpy(pg.backgroundWords, background, sizeof background);
  }
  ASSERT_EQ(convert("fills"), 0) << FileContents(p("err.txt"));
  const std::string w = walk("fills");
  EXPECT_NE(w.find("blip store 1: 5:2\n"), std::string::npos) << w;
  EXPECT_NE(w.find("pictures: F01D@0\n"), std::string::npos) << w;
  impress("fills", "odp");
  EXPECT_NE(CommandOutput("unzip -l " + p("fills.odp")).find("Pictures/"), std::string::npos);
}

TEST_F(PptWrite, ThreeHundredSlides) {
  withTemplate();
  titledSlides(300, false);
  ASSERT_EQ(convert("three"), 0) << FileContents(p("err.txt"));
  const std::string w = walk("three");
  EXPECT_NE(w.find("slides: 300\n"), std::string::npos) << w;
  EXPECT_NE(w.find("persist runs: 1, seed: 305,"), std::string::npos) << w;
  const std::string text = CommandOutput("catppt " + p("three.ppt"));
  EXPECT_LT(text.find("Slide 299\n"), text.find("Slide 300\n")) << text.substr(0, 200);
}

// Over 4,095 persist objects: the directory holds several runs and every offset
// still reaches its container; LibreOffice reads every slide.
TEST_F(PptWrite, ManySlidesWithNotes) {
  withTemplate();
  titledSlides(2100, true);
  ASSERT_EQ(convert("many"), 0) << FileContents(p("err.txt"));
  const std::string w = walk("many");
  EXPECT_NE(w.find("persist runs: 2, seed: 4205"), std::string::npos) << w;
  EXPECT_NE(w.find("slides: 2100"), std::string::npos) << w;
  impress("many", "pdf");
  EXPECT_NE(CommandOutput("pdfinfo " + p("many.pdf")).find("Pages:           2100"), std::string::npos);
  EXPECT_NE(CommandOutput("pdftotext -f 2100 -l 2100 " + p("many.pdf") + " - | tr -s '\\n' ' '").find("Slide 2100"),
            std::string::npos);
}

// Placeholders keep their frames: every T_POS of the deck reads back the same
// through our own filter (a title of <500 300 9500 1500> came back as the box of
// its laid-out words, <2670 607 7482 1194>), and LibreOffice sets the title "Table"
// on one line, where it broke it as "Tabl" and "e".
TEST_F(PptWrite, PlaceholdersKeepTheirFrames) {
  withTemplate();
  page(0);
  // A title slide's title and subtitle, as LibreOffice places them.
  static_cast<TemplateData*>(placeholder(0, 1, {"Table"})->data)->area = {o().x + 500, o().y + 300, o().x + 7000, o().y + 1500};
  static_cast<TemplateData*>(placeholder(0, 2, {"A subtitle"})->data)->area = {o().x + 1000, o().y + 2199, o().x + 6500, o().y + 3699};
  page(1);
  placeholder(0, 1, {"Table"});
  placeholder(2, 2, {"First point", "\nSecond point"});
  ASSERT_EQ(convert("frames"), 0) << FileContents(p("err.txt"));
  ASSERT_NE(ownFilter("frames").find("status 0"), std::string::npos);
  // Each T_POS's four numbers, in order.
  auto frames = [](const std::string& kg) {
    std::vector<std::array<int, 4>> out;
    for (size_t at = kg.find("T_POS <"); at != std::string::npos; at = kg.find("T_POS <", at + 1)) {
      std::array<int, 4> f{};
      if (std::sscanf(kg.c_str() + at, "T_POS <%d %d %d %d>", &f[0], &f[1], &f[2], &f[3]) == 4) out.push_back(f);
    }
    return out;
  };
  const auto written = frames(FileContents(p("frames.kg"))), back = frames(FileContents(p("frames-back.kg")));
  ASSERT_EQ(written.size(), 4u);
  for (const auto& frame : written) {
    // Within the master unit of 1/576 inch.
    const bool found = std::any_of(back.begin(), back.end(), [&](const std::array<int, 4>& b) {
      for (int i = 0; i < 4; i++)
        if (std::abs(b[i] - frame[i]) > 2) return false;
      return true;
    });
    EXPECT_TRUE(found) << frame[0] << " " << frame[1] << " " << frame[2] << " " << frame[3] << "\n"
                       << FileContents(p("frames-back.kg"));
  }
  impress("frames", "pdf");
  const std::string pdf = CommandOutput("pdftotext " + p("frames.pdf") + " - | tr -s '\\n\\f' '  '");
  EXPECT_NE(pdf.find("Table A subtitle Table First point"), std::string::npos) << pdf;
}

// A line of a large run after one of small runs, each run with its own line spacing
// (as the PowerPoint filter reads LibreOffice's single spacing): LibreOffice sets the
// 32-point line below the one above, where the paragraph's runs were cut at the
// character runs and LibreOffice set the line by a small run's spacing, 17.6 points
// below the line above.
TEST_F(PptWrite, ALargeLineKeepsClearOfTheLineAbove) {
  withTemplate();
  page(1);
  thing* box = makeThing(&ge, TEXTBOX, &ge.defAttr);
  box->extent = {o().x + 2000, o().y + 500, o().x + 6000, o().y + 2500};
  const struct {
    const char* text;
    int size;
  } runs[] = {{"Plain ", 12}, {"line", 12}, {"\nBig 32 pt", 32}, {" ", 12}, {"small", 10}, {"\nLast line", 12}};
  for (const auto& r : runs) {
    thing* run = CvtAddText(&ge, st, box, "Helvetica", r.size, 0, 0, int(std::strlen(r.text)), r.text);
    ASSERT_NE(run, nullptr);
    // Single spacing: 1.2 times the run's size, in mils.
    taSet(run->attr, TA_VSPACE2, r.size * 1200 / 72);
  }
  cvtAddToPaintList(&ge, box, -1);
  ASSERT_EQ(convert("lines"), 0) << FileContents(p("err.txt"));
  impress("lines", "pdf");
  // Each word's top and bottom on the page, in points.
  std::map<std::string, std::pair<double, double>> words;
  std::istringstream bbox(CommandOutput("pdftotext -bbox " + p("lines.pdf") + " - 2>&1"));
  for (std::string line; std::getline(bbox, line);) {
    double x0, y0, x1, y1;
    char word[64];
    if (std::sscanf(line.c_str(), " <word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\">%63[^<]", &x0, &y0, &x1,
                    &y1, word) == 5)
      words.emplace(word, std::make_pair(y0, y1));
  }
  ASSERT_TRUE(words.count("Plain") && words.count("Big") && words.count("Last"));
  // The lines' bottoms (baseline and descent) lie the large line's spacing apart.
  EXPECT_GT(words["Big"].second - words["Plain"].second, 32) << "the 32-point line reaches into the one above";
  EXPECT_GT(words["Last"].second, words["Big"].second);
}

// Where LibreOffice draws the words of a text on a slide of its PDF: the number of
// lines they stand on and the darkest grey (0 black, 255 white) within the first
// word; lines -1 when a word is not there.
struct DrawnText {
  int lines = -1, darkest = 256;
};
DrawnText drawnText(const std::string& pdf, int page, const std::vector<std::string>& words) {
  std::map<std::string, std::array<double, 4>> boxes;
  const std::string n = std::to_string(page);
  std::istringstream bbox(CommandOutput("pdftotext -bbox -f " + n + " -l " + n + " " + pdf + " - 2>&1"));
  for (std::string line; std::getline(bbox, line);) {
    std::array<double, 4> b{};
    char word[64];
    if (std::sscanf(line.c_str(), " <word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\">%63[^<]", &b[0], &b[1],
                    &b[2], &b[3], word) == 5)
      boxes.emplace(word, b);
  }
  DrawnText d;
  std::vector<long> tops;
  for (const std::string& w : words) {
    if (!boxes.count(w)) return d;
    tops.push_back(std::lround(boxes[w][1]));
  }
  std::sort(tops.begin(), tops.end());
  d.lines = int(std::unique(tops.begin(), tops.end()) - tops.begin());
  // The first word's box at 72 dpi, one point in from each side, in grey.
  const auto& b = boxes[words[0]];
  const std::string grey =
      CommandOutput("pdftoppm -r 72 -gray -f " + n + " -l " + n + " -x " + std::to_string(int(b[0]) + 1) + " -y " +
                    std::to_string(int(b[1]) + 1) + " -W " + std::to_string(int(b[2] - b[0]) - 2) + " -H " +
                    std::to_string(int(b[3] - b[1]) - 2) + " " + pdf);
  std::istringstream in(grey);
  std::string magic;
  int width = 0, height = 0, max = 0;
  in >> magic >> width >> height >> max;
  in.get();
  for (int i = 0; i < width * height; i++) {
    const int v = in.get();
    if (v >= 0) d.darkest = std::min(d.darkest, v);
  }
  return d;
}

// LibreOffice's deck7 through our PowerPoint filter and back out by the writer: the
// title slide's subtitle, which LibreOffice draws as one black line from the source
// deck, is one black line in LibreOffice's drawing of the deck written too, where it
// came out pale and wrapped after "1.5 in" (LibreOffice misread the centred body's
// master style, written with every paragraph property); our filter reads it back as
// the source gave it, in one frame as wide and in the same colour. The numbered list
// of the third slide keeps its numbers, written as the text that stands for them.
TEST_F(PptWrite, TheSubtitleKeepsItsColourAndLine) {
  CommandOutput("cp " + kData + "/../../../../filters/ppt/tests/data/deck7.fodp " + p("deck7.fodp"));
  CommandOutput("cd " + dir + " && timeout 300 soffice -env:UserInstallation=file://" + p("profile") +
                " --headless --convert-to ppt deck7.fodp 2>&1");
  ASSERT_NE(ownFilter("deck7").find("status 0"), std::string::npos);
  const int s = std::system(("cd " + dir + " && " + kBin + " -s " + kSuite +
                             " -o ppt deck7-back.kg back.ppt >out.txt 2>err.txt").c_str());
  ASSERT_EQ(WIFEXITED(s) ? WEXITSTATUS(s) : -1, 0) << FileContents(p("err.txt"));
  impress("deck7", "pdf");
  impress("back", "pdf");
  const std::vector<std::string> words = {"Subtitle", "at", "2.2", "in,", "1.5", "in", "high"};
  const DrawnText source = drawnText(p("deck7.pdf"), 1, words), written = drawnText(p("back.pdf"), 1, words);
  ASSERT_EQ(source.lines, 1);
  ASSERT_LT(source.darkest, 60);
  EXPECT_EQ(written.lines, 1) << "wrapped";
  EXPECT_LT(written.darkest, 60) << "pale";
  const std::string numbered = CommandOutput("pdftotext -raw -f 3 -l 3 " + p("back.pdf") + " -");
  for (const char* line : {"1. First step", "2. Second step", "3. Third step", "a) Sub a", "b) Sub b"})
    EXPECT_NE(numbered.find(line), std::string::npos) << line << "\n" << numbered;
  // The subtitle's frame and colour in our filter's reading of each deck.
  ASSERT_NE(ownFilter("back").find("status 0"), std::string::npos);
  auto subtitle = [](const std::string& kg) {
    const size_t at = kg.find("TEMPLATE_FLAGS <1 2 0 0>"), end = kg.find("\"Subtitle at 2.2 in, 1.5 in high\"", at);
    if (at == std::string::npos || end == std::string::npos) return std::vector<std::string>{"none"};
    std::vector<std::string> kept;
    std::istringstream block(kg.substr(at, end - at));
    for (std::string line; std::getline(block, line);)
      if (line.find("T_PNTS") != std::string::npos || line.find("BACKFILL") != std::string::npos)
        kept.push_back(line.substr(line.find_first_not_of(' ')));
    return kept;
  };
  const auto before = subtitle(FileContents(p("deck7-back.kg")));
  EXPECT_NE(before, std::vector<std::string>{"none"});
  EXPECT_EQ(subtitle(FileContents(p("back-back.kg"))), before);
}

// Free forms of Bézier pieces, as the PowerPoint filter reads deck7's (an arch 2.5 in
// wide whose controls stand 2 in above its ends, and a closed S-curve of two curves
// and two straight pieces), are written as curves: our filter reads the arch back
// with its ends and controls within a master unit, and LibreOffice's flat copy of the
// deck has curve commands in both, where the writer wrote the nodes alone and
// LibreOffice drew the arch as a straight line and the S-curve as a box.
TEST_F(PptWrite, CurvedFreeFormsStayCurved) {
  withTemplate();
  page(1);
  auto curved = [&](std::vector<Point> nodes, std::vector<Point> controls) {
    for (Point* list : {nodes.data(), controls.data()})
      for (size_t i = 0; i < (list == nodes.data() ? nodes.size() : controls.size()); i++)
        list[i] = {o().x + list[i].x, o().y + list[i].y};
    // The converter's polyline in the document's own coordinates, with controls.
    ASSERT_EQ(CvtPoly(&ge, st, nodes.data(), int(nodes.size())), 0);
    thing* t = paint()->members[paint()->count - 1];
    path& p = t->paths[0];
    ASSERT_EQ(p.npts, int(nodes.size()));
    std::memcpy(p.pts, nodes.data(), sizeof(Point) * nodes.size());
    p.ctl = static_cast<Point*>(gloc(&ge, sizeof(Point) * controls.size()));
    std::memcpy(p.ctl, controls.data(), sizeof(Point) * controls.size());
    p.nctl = int(controls.size());
    calcExtents(&ge, t);
  };
  curved({{7000, 4000}, {9500, 4000}}, {{7500, 2000}, {9000, 2000}});
  curved({{500, 3000}, {2000, 3000}, {3500, 3000}, {3500, 4000}, {500, 4000}, {500, 3000}},
         {{500, 2000}, {2000, 2000}, {2000, 4000}, {3500, 4000}, {3500, 3000}, {3500, 4000}, {3500, 4000},
          {500, 4000}, {500, 4000}, {500, 3000}});
  ASSERT_EQ(convert("curves"), 0) << FileContents(p("err.txt"));
  ASSERT_NE(ownFilter("curves").find("status 0"), std::string::npos);
  const std::string back = FileContents(p("curves-back.kg"));
  int n[8] = {};
  const size_t arch = back.find("\n PNTS (0,0)(");
  ASSERT_NE(arch, std::string::npos) << back;
  ASSERT_EQ(std::sscanf(back.c_str() + arch, "\n PNTS (%d,%d)(%d,%d)\n CTLS (%d,%d)(%d,%d)", &n[0], &n[1], &n[2], &n[3],
                        &n[4], &n[5], &n[6], &n[7]),
            8)
      << back.substr(arch, 200);
  const int want[8] = {0, 0, 2500, 0, 500, -2000, 2000, -2000};
  for (int i = 0; i < 8; i++) EXPECT_NEAR(n[i], want[i], 4) << i;
  impress("curves", "fodp");
  const std::string flat = FileContents(p("curves.fodp"));
  int curves = 0;
  for (size_t at = flat.find("draw:enhanced-path=\"M "); at != std::string::npos;
       at = flat.find("draw:enhanced-path=\"M ", at + 1))
    if (flat.substr(at, flat.find('"', at + 21) - at).find(" C ") != std::string::npos) ++curves;
  EXPECT_EQ(curves, 2);
}

struct Rounding {
  int32_t mils;
  int units;
};

TEST(PptUnits, MasterUnitsRoundHalvesTowardZero) {
  EXPECT_EQ(ppt::roundHalfIn(2.5), 2);
  EXPECT_EQ(ppt::roundHalfIn(-2.5), -2);
  EXPECT_EQ(ppt::roundHalfIn(2.6), 3);
  for (const Rounding& r : {Rounding{1000, 576}, Rounding{125, 72}, Rounding{0, 0}, Rounding{-1000, -576}})
    EXPECT_EQ(ppt::convertCoord(r.mils), r.units) << r.mils;
}

struct Transition {
  int effect, delay, speed;
  std::vector<uint8_t> bytes;
};

TEST(PptAtoms, TransitionsAsBytes) {
  const Transition cases[] = {
      {0, -1, 1, {0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 2, 0, 0, 0}},
      {24, 3, 5, {0xB8, 0x0B, 0, 0, 0, 0, 0, 0, 2, 0, 0, 4, 1, 0, 0, 0}},
      {6, 0, 30, {0, 0, 0, 0, 0, 0, 0, 0, 3, 10, 0, 4, 0, 0, 0, 0}},
      {45, -5, 1, {0, 0, 0, 0, 0, 0, 0, 0, 7, 7, 1, 0, 2, 0, 0, 0}},
  };
  for (const Transition& t : cases) EXPECT_EQ(ppt::ssSlideInfo(t.effect, t.delay, t.speed, false), t.bytes) << t.effect;
  const ppt::Bytes master = ppt::ssSlideInfo(1, 5, 1, true);
  EXPECT_EQ(std::vector<uint8_t>(master.begin() + 8, master.end()),
            (std::vector<uint8_t>{0, 5, 0, 4, 2, 0x4B, 0x06, 0x30}));
}

TEST(PptAtoms, PlaceholderAnchors) {
  struct Case {
    int kind;
    bool top, narrow;
    int slot;
    int16_t anchor[4];
  };
  const Case cases[] = {
      {0, false, false, 2, {4032, 4608, 5760, 4320}},
      {1, true, false, 1, {0, 2016, 3888, 288}},
      {2, false, true, 0, {5472, 0, 864, 5760}},
  };
  for (const Case& c : cases) {
    int16_t a[4];
    ppt::placeholderAnchor(c.kind, c.top, c.narrow, c.slot, a);
    EXPECT_EQ(std::vector<int16_t>(a, a + 4), std::vector<int16_t>(c.anchor, c.anchor + 4)) << c.kind;
  }
}

TEST(PptAtoms, SummaryInformationOffsets) {
  // A title of odd length shifts the later offsets by that amount: no padding.
  const ppt::Bytes b = ppt::propertySet(true, "Odd", "me", 3, 0, 0);
  auto word = [&](size_t at) { return uint32_t(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | b[at + 3] << 24); };
  EXPECT_EQ(word(48 + 8 + 4), 64u);              // the title's value
  EXPECT_EQ(word(48 + 8 + 12), 64u + 8 + 4);     // the author's follows at once
  EXPECT_EQ(word(48), b.size() - 48);            // the section size counts every byte
  const ppt::Bytes d = ppt::propertySet(false, "", "", 300, 0, 0);
  EXPECT_EQ(d.size(), 48u + 24);
  EXPECT_EQ(d.back(), 0);
  EXPECT_EQ(d[d.size() - 4], 300 & 0xFF);
}

}  // namespace

namespace {

class PptProps : public PptDeck {
 protected:
  // The property table of the last thing made, as id and value pairs.
  ppt::Opt props() {
    ppt::Writer w(&ge, st);
    w.builtinFills.assign(30, {});
    w.grayFills.assign(1001, {});
    ppt::Opt opt;
    ppt::thingProperties(w, paint()->members[paint()->count - 1], false, opt);
    return opt;
  }
  static uint32_t value(const ppt::Opt& o, uint16_t id) {
    for (auto& [k, v] : o.entries)
      if (k == id) return v;
    return 0xDEADBEEF;
  }
  static std::vector<uint16_t> segments(const ppt::Opt& o) {
    // The segments (with their 6-byte header) follow the vertices.
    const size_t at = value(o, 0xC145);
    std::vector<uint16_t> s;
    for (size_t i = at; i + 1 < o.complex.size() && i < at + value(o, 0xC146); i += 2)
      s.push_back(uint16_t(o.complex[i] | o.complex[i + 1] << 8));
    return s;
  }
};

TEST_F(PptProps, PolylineGeometry) {
  const Point tri[] = {{1000, 1000}, {2000, 1000}, {1500, 2000}, {1000, 1000}};
  ASSERT_EQ(CvtPoly(&ge, st, tri, 4), 0);
  ppt::Opt o = props();
  EXPECT_EQ(value(o, 324), 4u);
  EXPECT_EQ(value(o, 0xC145), 22u);
  EXPECT_EQ(value(o, 0xC146), 26u);
  EXPECT_EQ(segments(o), (std::vector<uint16_t>{10, 12, 2, 0x4000, 0xAC00, 1, 0xAC00, 1, 0xAC00, 1, 0xAC00, 0x6001,
                                                0x8000}));
  const Point open[] = {{1000, 1000}, {2000, 1000}, {1500, 2000}};
  ASSERT_EQ(CvtPoly(&ge, st, open, 3), 0);
  o = props();
  EXPECT_EQ(value(o, 324), 0u);
  EXPECT_EQ(segments(o), (std::vector<uint16_t>{7, 8, 2, 0x4000, 0xAC00, 1, 0xAC00, 1, 0xAC00, 0x8000}));
}

// A shape's text wraps in its box (WrapText 2) unless its laid-out text is wider
// than the box; a shape whose text holds nothing wraps.
TEST_F(PptProps, TextWrapsWhenItFitsItsBox) {
  ASSERT_TRUE(startTestFontLayer());
  for (const int width : {6000, 300}) {
    SCOPED_TRACE(width);
    ASSERT_EQ(CvtRect(&ge, st, 1000, 1000, 1000 + width, 2000), 0);
    thing* rect = paint()->members[paint()->count - 1];
    thing* text = textBox({"a line of text longer than a narrow box"});
    text->extent.right = text->extent.left + width;
    static_cast<RectData*>(rect->data)->textBox = text;
    EXPECT_EQ(value(props(), 133), width == 6000 ? 2u : 0xDEADBEEF);
    static_cast<RectData*>(rect->data)->textBox = nullptr;
    disposeThing(&ge, text, 1);
  }
  ASSERT_EQ(CvtRect(&ge, st, 1000, 1000, 1100, 2000), 0);
  thing* rect = paint()->members[paint()->count - 1];
  thing* empty = makeThing(&ge, TEXTBOX, &ge.defAttr);
  empty->extent = {o().x, o().y, o().x + 10, o().y + 10};
  static_cast<RectData*>(rect->data)->textBox = empty;
  EXPECT_EQ(value(props(), 133), 2u);
  static_cast<RectData*>(rect->data)->textBox = nullptr;
  disposeThing(&ge, empty, 1);
}

TEST_F(PptProps, CornersAndLineWidths) {
  struct Corner {
    int rx, ry;
    uint32_t adjust;
  };
  for (const Corner& c : {Corner{600, 400, 10800}, Corner{600, 600, 10800}, Corner{100, 100, 2160}}) {
    ASSERT_EQ(CvtRoundRect(&ge, st, 100, 100, 2100, 1100, c.rx, c.ry), 0);
    static_cast<RectData*>(st->curPart->data)->radiusX = c.rx;
    static_cast<RectData*>(st->curPart->data)->radiusY = c.ry;
    EXPECT_EQ(value(props(), 327), c.adjust) << c.rx << " " << c.ry;
  }
  struct Width {
    int mils;
    uint32_t width, booleans;
  };
  for (const Width& l : {Width{28, 25400, 0x80008}, Width{1, 1, 0x80008}, Width{0, 0, 0x80000}}) {
    ASSERT_EQ(CvtLine(&ge, st, 100, 100, 2000, 100), 0);
    taSet(st->curPart->attr, TA_THICKNESS, l.mils);
    st->curPart->attr.w[TA_LINE_TYPE] = 5, st->curPart->attr.w[TA_LINE_PAT] = 1000;
    const ppt::Opt o = props();
    EXPECT_EQ(value(o, 459), l.width) << l.mils;
    EXPECT_EQ(value(o, 511), l.booleans) << l.mils;
  }
}

TEST(PptBlips, PatternBlipBytesAndNames) {
  uint8_t bits[8] = {0x80, 0, 0, 0, 0, 0, 0, 0x01};
  BitPattern p{};
  p.width = p.height = 8;
  p.rowBytes = 1;
  p.bits = bits;
  const ppt::Bytes b = ppt::patternBlip(ppt::FillEntry{}, p);
  ASSERT_EQ(b.size(), 97u);
  EXPECT_EQ(b[17 + 40 + 8], 0xFE);          // the bottom row first, inverted: a set pixel shows white
  EXPECT_EQ(b[17 + 40 + 8 + 1], 0);         // the row's padding
  EXPECT_EQ(b[17 + 40 + 8 + 7 * 4], 0x7F);  // the top row last
  GE ge{};
  EXPECT_EQ(ppt::fillBlipName(&ge, 5, 500), u"50%" + std::u16string(1, u'\0'));
  EXPECT_EQ(ppt::fillBlipName(&ge, 5, 400), u" " + std::u16string(1, u'\0'));
  EXPECT_EQ(ppt::fillBlipName(&ge, 0, 9), u"Diagonal Hatch" + std::u16string(1, u'\0'));
  EXPECT_TRUE(ppt::fillBlipName(&ge, 3, 0).empty());
}

}  // namespace

namespace {

using PptShapes = PptProps;

TEST_F(PptShapes, FlagsTypesAndAnchors) {
  ASSERT_EQ(CvtLine(&ge, st, 5000, 3000, 4000, 2000), 0);  // drawn from the lower right
  calcExtents(&ge, st->curPart);
  EXPECT_EQ(ppt::shapeFlags(st->curPart, false), 0xAC0u);
  ASSERT_EQ(CvtEllipse(&ge, st, {3000, 3000}, 1000, 1000, 0, 3600), 0);
  thing* arc = st->curPart;
  auto* e = static_cast<EllData*>(arc->data);
  e->startAngle = 900, e->endAngle = 1800;
  EXPECT_EQ(ppt::shapeFlags(arc, false), 0xA80u);
  int16_t a[4];
  ppt::anchorOf(&ge, arc, a);
  const int left = arc->extent.left - ppt::pageCorner(&ge).x, right = arc->extent.right - ppt::pageCorner(&ge).x;
  EXPECT_EQ(a[1], ppt::convertCoord(left + (right - left) / 2));
  e->startAngle = 1800, e->endAngle = 2700;
  EXPECT_EQ(ppt::shapeFlags(arc, false), 0xAC0u);
  ppt::anchorOf(&ge, arc, a);
  EXPECT_EQ(a[1], ppt::convertCoord(left));
  thing* text = nullptr;
  ASSERT_EQ(CvtRect(&ge, st, 100, 100, 2100, 1100), 0);
  static_cast<RectData*>(st->curPart->data)->shape[0] = 1;
  EXPECT_EQ(ppt::shapeType(st->curPart, &text), 0);
  struct Sides {
    int sides, type;
  };
  for (const Sides& s : {Sides{3, 5}, Sides{4, 4}, Sides{5, 56}, Sides{7, 9}, Sides{8, 10}, Sides{0, 19}}) {
    e->sides = s.sides;
    EXPECT_EQ(ppt::shapeType(arc, &text), s.type) << s.sides;
  }
}

// A quarter-turned rectangle is anchored by its upright box with the sides
// swapped, as the format stores turns near 90 degrees.
TEST_F(PptShapes, QuarterTurnedRectangleSwapsItsSides) {
  ASSERT_EQ(CvtRect(&ge, st, 0, 1000, 1000, 3000), 0);  // 1000 wide, 2000 high
  thing* r = st->curPart;
  Point* q = r->paths[0].pts;
  const Point tl = q[0], br = q[2];
  // The same box with its first edge running down the right side.
  q[0] = {br.x, tl.y}, q[1] = {br.x, br.y}, q[2] = {tl.x, br.y}, q[3] = {tl.x, tl.y}, q[4] = q[0];
  int16_t a[4];
  ppt::anchorOf(&ge, r, a);
  EXPECT_EQ(a[2] - a[1], ppt::convertCoord(1000)) << "width";
  EXPECT_EQ(a[3] - a[0], ppt::convertCoord(2000)) << "height";
  EXPECT_EQ(value(props(), 4), 90u << 16);
}

}  // namespace

namespace {

// The document stream built in memory, and its records looked up.
class PptTree : public PptDeck {
 protected:
  void build() {
    w = std::make_unique<ppt::Writer>(&ge, st);
    ASSERT_EQ(ppt::buildPictures(*w, &pictures), 0);
    ASSERT_EQ(ppt::buildDocumentStream(*w, &root), 0);
  }
  // The n-th record of a type (and instance, when given) depth first.
  const ppt::Rec* find(uint16_t type, int instance = -1, int n = 0) const { return find(root, type, instance, n); }
  static const ppt::Rec* find(const ppt::Rec& r, uint16_t type, int instance, int& n) {
    if (r.type == type && (instance < 0 || r.instance() == instance) && n-- == 0) return &r;
    for (auto& c : r.children)
      if (const ppt::Rec* f = find(*c, type, instance, n)) return f;
    return nullptr;
  }
  static const ppt::Rec* find(const ppt::Rec& r, uint16_t type, int instance, int&& n) {
    int k = n;
    return find(r, type, instance, k);
  }
  static uint32_t u32(const ppt::Bytes& b, size_t at) {
    return uint32_t(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24);
  }
  static uint16_t u16(const ppt::Bytes& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }
  std::unique_ptr<ppt::Writer> w;
  ppt::Rec root, pictures;
};

TEST_F(PptTree, WithoutTemplate) {
  page(1);
  build();
  // The default scheme everywhere: colour-map entries 2, 1, 6, 1, 5, 17, 7, 12.
  const std::vector<int> want = {2, 1, 6, 1, 5, 17, 7, 12};
  EXPECT_EQ(std::vector<int>(w->defaults().colors, w->defaults().colors + 8), want);
  const ppt::Bytes& scheme = find(2032, 1, 1)->data;
  for (int i = 0; i < 8; i++) EXPECT_EQ(u32(scheme, size_t(4 * i)), w->rgbValue(want[size_t(i)])) << i;

  const ppt::Rec* body = find(4003, 1);
  ASSERT_NE(body, nullptr);
  const ppt::Bytes& b = body->data;
  EXPECT_EQ(u16(b, 0), 5);
  // Level 0 carries every property; the levels after it only the left margin and
  // the size that change: 500 mils (288 units) more and 4 points less each.
  EXPECT_EQ(u32(b, 2), 0x3FFDFFu);
  // Each of the last four levels: paragraph mask, left margin, indent, character
  // mask, size.
  for (int level = 1; level <= 4; level++) {
    const size_t l = b.size() - size_t(5 - level) * 14;
    EXPECT_EQ(u32(b, l), 0x500u) << level;
    EXPECT_EQ(u16(b, l + 4), uint16_t(288 * level)) << level;
    EXPECT_EQ(u16(b, l + 6), uint16_t(144 + 288 * level)) << level;
    EXPECT_EQ(u32(b, l + 8), 0x20000u) << level;
    EXPECT_EQ(u16(b, l + 12), uint16_t(32 - 4 * level)) << level;
  }
}

}  // namespace

namespace {

TEST_F(PptTree, BodyRunsAndTitleNewlines) {
  withTemplate();
  page(1);
  placeholder(0, 1, {"\n\nTitle"});
  placeholder(2, 2, {"A", "\nB", "\nC"});
  page(1);
  placeholder(2, 2, {"A", "\n\t\tIndented"});
  build();
  const ppt::Rec* slides = find(4080, 0);
  ASSERT_NE(slides, nullptr);
  std::vector<const ppt::Rec*> bytes, runs;
  for (auto& c : slides->children) {
    if (c->type == 4008) bytes.push_back(c.get());
    if (c->type == 4001) runs.push_back(c.get());
  }
  ASSERT_EQ(bytes.size(), 3u);
  EXPECT_EQ(std::string(bytes[0]->data.begin(), bytes[0]->data.end()), "Title");
  EXPECT_EQ(std::string(bytes[1]->data.begin(), bytes[1]->data.end()), "A\rB\rC");
  // Two indent tabs at a line's start leave the bytes and the run's length.
  EXPECT_EQ(std::string(bytes[2]->data.begin(), bytes[2]->data.end()), "A\rIndented");
  EXPECT_EQ(u32(runs[0]->data, 0), 6u);  // the title's one run: its five characters and the end
  // The lengths of the first n paragraph runs.
  auto paragraphs = [](const ppt::Bytes& r, int n) {
    size_t at = 0;
    std::vector<uint32_t> lengths;
    for (int i = 0; i < n; i++) {
      lengths.push_back(u32(r, at));
      at += 6;
      const uint32_t mask = u32(r, at);
      at += 4;
      for (uint32_t m = 1; m <= 0x200000; m <<= 1)
        if ((mask & m) && !(m & 0x60000)) at += m == 0x20 ? 4 : 2;  // the wrap flags share one word
      if (mask & 0xE0000 && !(mask & 0x80000)) at += 2;
    }
    return lengths;
  };
  const std::vector<uint32_t> lengths = paragraphs(runs[1]->data, 3);
  EXPECT_EQ(lengths, (std::vector<uint32_t>{2, 2, 2}));
  EXPECT_EQ(paragraphs(runs[2]->data, 2), (std::vector<uint32_t>{2, 9}));
}

TEST_F(PptTree, CharacterRunAgainstItsBase) {
  ppt::Writer wr(&ge, st);
  wr.setDefaultAttrs();
  ThingAttr a = wr.otherStyle[0];
  a.w[TA_SIZE] = 320000;
  a.w[TA_BOLD] = 1;
  uint32_t pf = 0, cf = 0;
  wr.masks(wr.otherStyle[0], a, &pf, &cf, false);
  EXPECT_EQ(pf, 0u);
  EXPECT_EQ(cf, 0xFFFFu + 0x20000u);
  EXPECT_EQ(wr.charValue(a, 0xFFFF), 1);
  EXPECT_EQ(wr.charValue(a, 0x20000), 32);
}

TEST_F(PptTree, HeaderFooterFlags) {
  struct Case {
    const char* header[3];
    const char* footer[3];
    uint16_t flags, format;
    const char* footerText;
  };
  const Case cases[] = {
      {{"", "", ""}, {"", "Slide #p", ""}, 0x8, 0, ""},
      {{"", "", ""}, {"", "Plain words", ""}, 0x20, 0, "Plain words"},
      {{"#d3", "", ""}, {"", "", ""}, 0x3, 4, ""},
      {{"Head", "", ""}, {"#l2", "", "#P"}, 0x10 | 0x1 | 0x4 | 0x8, 3, ""},
  };
  for (const Case& c : cases) {
    HdrFtrEntry head{}, foot{};
    for (int i = 0; i < 3; i++) {
      head.slots[i].text = const_cast<char*>(c.header[i]);
      foot.slots[i].text = const_cast<char*>(c.footer[i]);
    }
    HdrFtrPage record{};
    record.headers = &head, record.headerCount = 1, record.footers = &foot, record.footerCount = 1;
    const ppt::HeaderFooterInfo h = ppt::headerFooterInfo(&record);
    EXPECT_EQ(h.flags, c.flags) << c.footer[1];
    EXPECT_EQ(h.dateFormat, c.format) << c.footer[1];
    EXPECT_EQ(h.footer, c.footerText);
  }
}

TEST_F(PptTree, SlideListsAndPlaceholders) {
  withTemplate();
  page(1);
  placeholder(0, 1, {});  // a title without a text box
  page(9);
  ASSERT_EQ(CvtRect(&ge, st, 100, 100, 2100, 1100), 0);
  const int fonts = ge.fontCount;
  CvtAddFont(&ge, nullptr, "A font name longer than thirty-two characters");
  CvtAddFont(&ge, nullptr, "Caf\xE9");
  build();
  EXPECT_EQ(find(1007, -1, 1)->data[0], 7);  // layout 1 with one placeholder
  const ppt::Rec* slides = find(4080, 0);
  std::vector<uint16_t> types;
  for (auto& c : slides->children) types.push_back(c->type);
  EXPECT_EQ(types, (std::vector<uint16_t>{1011, 3999, 4010, 1011}));
  EXPECT_EQ(u32(slides->children[3]->data, 4), 4u);  // the blank slide: flags 4
  EXPECT_EQ(u32(slides->children[3]->data, 8), 0u);  // and no texts
  EXPECT_EQ(find(4080, 2), nullptr);                 // no notes
  EXPECT_EQ(find(4057, 3, 1), nullptr);              // the document's only: no slide has its own
  const ppt::Rec* font = find(4023, fonts);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->data.size(), 68u);
  EXPECT_EQ(u16(font->data, 62), 't');  // the 32nd character ("thirty-t"), and no terminating zero
  EXPECT_EQ(u16(find(4023, fonts + 1)->data, 6), 0x00E9);
}

TEST_F(PptTree, FooterStringKeepsLatinLetters) {
  HdrFtrEntry* footer = cleared<HdrFtrEntry>();
  footer->slots[1].text = text("Caf\xE9");
  ge.hdrFtr.pages[0].footers = footer;
  ge.hdrFtr.pages[0].footerCount = 1;
  page(9);
  build();
  const ppt::Rec* s = find(4026, 2);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->data, (ppt::Bytes{'C', 0, 'a', 0, 'f', 0, 0xE9, 0}));
}

TEST_F(PptTree, DrawingsOfBareAndGroupedSlides) {
  page(9);  // nothing but its background
  page(9);
  ASSERT_EQ(CvtLine(&ge, st, 100, 100, 2000, 100), 0);
  ASSERT_EQ(CvtLine(&ge, st, 100, 300, 2000, 300), 0);
  GroupData* g = paint();
  thing* inner = makeThing(&ge, GROUP, &ge.defAttr);
  tAddToGroup(&ge, inner, g->members[--g->count], -1);
  thing* outer = makeThing(&ge, GROUP, &ge.defAttr);
  tAddToGroup(&ge, outer, inner, -1);
  tAddToGroup(&ge, outer, g->members[--g->count], -1);
  calcExtents(&ge, outer);
  cvtAddToPaintList(&ge, outer, -1);
  build();
  const ppt::Rec* bare = find(0xF002, -1, 1);  // the main master's comes first
  ASSERT_NE(bare, nullptr);
  ASSERT_EQ(bare->children.size(), 2u);
  EXPECT_EQ(bare->children[0]->type, 0xF008);
  EXPECT_EQ(bare->children[1]->type, 0xF004);
  // The group in the group: flags 0x203 and child anchors down to its members.
  const ppt::Rec* grouped = find(0xF002, -1, 2);
  std::vector<uint32_t> flags;
  std::vector<uint16_t> anchors;
  std::function<void(const ppt::Rec&)> walk = [&](const ppt::Rec& r) {
    if (r.type == 0xF00A) flags.push_back(u32(r.data, 4));
    if (r.type == 0xF00F || r.type == 0xF010) anchors.push_back(r.type);
    for (auto& c : r.children) walk(*c);
  };
  walk(*grouped);
  EXPECT_EQ(flags, (std::vector<uint32_t>{0x005, 0x201, 0x203, 0xA02, 0xA02, 0xC00}));
  EXPECT_EQ(anchors, (std::vector<uint16_t>{0xF010, 0xF00F, 0xF00F, 0xF00F}));
  const ppt::Rec* dg = grouped->children[0].get();
  EXPECT_EQ(u32(dg->data, 0), 5u);  // shape containers: the patriarch, two groups, two lines
}

}  // namespace

namespace {

TEST_F(PptProps, ArrowheadsGreyAndOrder) {
  ASSERT_EQ(CvtLine(&ge, st, 100, 100, 2000, 100), 0);
  taSet(st->curPart->attr, TA_L_ARROW, 11);
  taSet(st->curPart->attr, TA_R_ARROW, 2);
  std::vector<std::pair<uint16_t, uint32_t>> arrows;
  for (auto& e : props().entries)
    if (e.first >= 464 && e.first <= 469) arrows.push_back(e);
  EXPECT_EQ(arrows, (std::vector<std::pair<uint16_t, uint32_t>>{{464, 4}, {465, 2}, {466, 2}, {467, 2}, {469, 2}}));
  // Property ids rise through the table, whatever is written.
  const ppt::Opt o = props();
  for (size_t i = 1; i < o.entries.size(); i++)
    EXPECT_LT(o.entries[i - 1].first & 0x3FFF, o.entries[i].first & 0x3FFF) << i;
  // A 50 % grey whose background is no colour is transparent.
  mlKvColormap(&ge);
  ASSERT_GT(ge.cmapCount, 0);
  const int none = loadCmapEntry(&ge, &ge.cmaps[0], "Nothing", 1, 0, 0, 0, 0, 0);
  ASSERT_GE(none, 0);
  ASSERT_EQ(CvtEllipse(&ge, st, {3000, 600}, 500, 400, 0, 3600), 0);
  st->curPart->attr.w[TA_FILL_TYPE] = 5, st->curPart->attr.w[TA_FILL_PAT] = 500;
  st->curPart->attr.w[TA_FILL_FG] = 1, st->curPart->attr.w[TA_FILL_BG] = none;
  const ppt::Opt grey = props();
  EXPECT_EQ(value(grey, 386), 0x8000u);
  EXPECT_EQ(value(grey, 384), 0xDEADBEEF);
  EXPECT_EQ(value(grey, 447), 0x100010u);
}

}  // namespace
