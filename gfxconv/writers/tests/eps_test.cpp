// The EPS writer: its header, preview and prologue texts, the statements of paths,
// fills, images and text, the drawing stream it reads back (bad ones refused), and
// Ghostscript rendering what it wrote close to the converter's own raster.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>
#include <regex>
#include <string>
#include <vector>

#include "commandoutput.h"
#include "epswrite.h"
#include "filecontents.h"
#include "imgraster.h"
#include "imgse.h"
#include "imgtext.h"
#include "kgwrite.h"
#include "mftest.h"

namespace {

int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
  return n;
}

// The body: what follows DOSETUP.
std::string body(const std::string& eps) {
  const size_t at = eps.find("\nDOSETUP\n");
  return at == std::string::npos ? std::string() : eps.substr(at + 9);
}

class Eps : public MetafileTest {
 protected:
  static constexpr int kX = 60250, kY = 58500;
  // The page as the converter gives it to the writer: the letter page at the page
  // origin, the scan-converted preview its last member (unless it is empty).
  std::string write(int depth = 8, bool grey = false, const std::string& name = "out.eps", int width = 8500,
                    int height = 11000) {
    const auto* page = static_cast<const GroupData*>(ge.paintList->data);
    if (page && page->count > 0) image(kX, kY, 1, false, 8, 1);
    ge.paintList->extent = {kX, kY, kX + width, kY + height};
    std::string path = p(name);
    st->fileName = path.data();
    EXPECT_EQ(epsWrite(&ge, st, depth, grey), 0);
    st->fileName = nullptr;
    return FileContents(path);
  }
  // The luma PSNR of two rasters in dB (1000: the same), cut to the smaller of
  // their sizes first, as they may differ by a pixel.
  double psnr(const std::string& a, const std::string& b) {
    const std::string sizes = CommandOutput("cd " + dir + " && pamfile " + a + " " + b);
    std::vector<int> wh;
    const std::regex size("([0-9]+) by ([0-9]+)");
    for (auto it = std::sregex_iterator(sizes.begin(), sizes.end(), size); it != std::sregex_iterator(); ++it)
      wh.push_back(std::stoi((*it)[1])), wh.push_back(std::stoi((*it)[2]));
    if (wh.size() != 4) return 0;
    const std::string cut = " -left 0 -top 0 -width " + std::to_string(std::min(wh[0], wh[2])) + " -height " +
                            std::to_string(std::min(wh[1], wh[3])) + " ";
    const std::string out = CommandOutput("cd " + dir + " && pamcut" + cut + a + " > cut-a.ppm && pamcut" + cut + b +
                                          " > cut-b.ppm && pnmpsnr cut-a.ppm cut-b.ppm 2>&1");
    std::smatch m;
    if (out.find("doesn't differ") != std::string::npos) return 1000;
    if (!std::regex_search(out, m, std::regex("Y:\\s+([0-9.]+) dB"))) return 0;
    return std::stod(m[1]);
  }
  // Ghostscript's messages on rendering a file, and its status.
  std::string ghostscript(const std::string& name) {
    return CommandOutput("cd " + dir + " && gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -r20 -sDEVICE=ppmraw "
                         "-sOutputFile=/dev/null " + name + " 2>&1; echo status $?");
  }
  void poly(const std::vector<Point>& pts) { CvtPoly(&ge, st, pts.data(), int(pts.size())); }
  // The document as a graphics document file in the test folder.
  bool saveDocument(const std::string& name) {
    uint8_t* doc = nullptr;
    int n = 0;
    if (grWrite(&ge, st, &doc, &n) != 0) return false;
    std::ofstream(p(name), std::ios::binary) << std::string(reinterpret_cast<char*>(doc), size_t(n));
    gfree(&ge, doc);
    st->outStart = nullptr;
    return true;
  }
  // The document saved as <stem>.kg and converted to <stem>.eps and to the
  // converter's own raster <stem>.ppm at dpi, the EPS rendered by Ghostscript into
  // gs.ppm at the same dpi: Ghostscript's messages and status.
  std::string renderBoth(const std::string& stem, int dpi, const std::string& gsOptions = "") {
    if (!saveDocument(stem + ".kg")) return "not saved";
    const std::string run = converter(), r = std::to_string(dpi);
    if (std::system((run + "-o eps " + stem + ".kg " + stem + ".eps").c_str()) != 0) return "no EPS";
    if (std::system((run + "-r " + r + " -o ppm " + stem + ".kg " + stem + ".ppm").c_str()) != 0) return "no raster";
    return CommandOutput("cd " + dir + " && gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop " + gsOptions + "-r" + r +
                         " -sDEVICE=ppmraw -sOutputFile=gs.ppm " + stem + ".eps 2>&1; echo status $?");
  }
  // The converter run in the test folder with the suite's fonts and patterns.
  std::string converter() const {
    return "cd " + dir + " && DISPLAY=${DISPLAY:-:77} " + std::string(KV_BIN_DIR) + "/gfxconv -s " +
           KV_GFXCONV_SUITE + " -L " + KV_GFXCONV_SUITE + "/eng ";
  }
};

TEST_F(Eps, HeaderAndFramePreviewOfALetterPage) {
  const std::string eps = write(1);
  EXPECT_EQ(eps.rfind("%!PS-Adobe-3.0 EPSF-3.0\n%%Title: out.eps\n%%Creator: Corvexware 5 (1416005)\n", 0), 0u);
  EXPECT_NE(eps.find("\n%%BoundingBox: 0 0 612 792\n%%EndComments\n%%BeginPreview: 637 825 1 825\n"),
            std::string::npos);
  const std::string solid = "%" + std::string(160, 'F') + "\n";
  const std::string side = "%D" + std::string(158, '5') + "F\n";
  EXPECT_EQ(count(eps, solid), 4);
  EXPECT_EQ(count(eps, side), 821);
  EXPECT_NE(eps.find("%%EndPreview\n%!PS-Adobe-3.0\n%%EndComments\n%%BeginProlog\n"), std::string::npos);
  // No text: no fonts; grey output: no setup section.
  for (const char* absent : {"DocumentNeededResources", "DEFINEFONTS", "%%BeginSetup", "SET_CMYK"})
    EXPECT_EQ(eps.find(absent), std::string::npos) << absent;
  EXPECT_NE(eps.find("%%EndProlog\nDOSETUP\n%%EOF\n"), std::string::npos);
  // A page under four dots high: solid lines only; a width of 0 mod 4 ends the side lines in 7.
  EXPECT_NE(write(1, false, "low.eps", 1000, 40).find("%%BeginPreview: 75 3 1 3\n" + solid.substr(0, 20) + "\n" +
                                                          solid.substr(0, 20) + "\n" + solid.substr(0, 20) + "\n%%EndPreview\n"),
            std::string::npos);
  EXPECT_NE(write(1, false, "wide.eps", 2027, 1000).find("%%BeginPreview: 152 75 1 75\n%" + std::string(38, 'F') +
                                                            "\n%" + std::string(38, 'F') + "\n%D" + std::string(36, '5') + "7\n"),
            std::string::npos);
  std::remove(p("low.eps").c_str());
  std::remove(p("wide.eps").c_str());
  // The stream file is gone, and the text engine draws as before.
  EXPECT_EQ(CommandOutput("ls " + dir), "out.eps\n");
  EXPECT_EQ(TmAmSE, 0);
}

// A root group of two or more: the last (a 1-bit image) is the preview and is not
// drawn; 1,100 pixels make two preview lines a row.
// The bounding box holds every mark: a thick arrowed line along the page's top
// edge inks above the page, and ghostscript finds all its ink inside the box.
TEST_F(Eps, BoundingBoxHoldsLineWidthsAndArrowheads) {
  attr(TA_THICKNESS, 300);
  attr(TA_R_ARROW, 1);
  attr(TA_LINE_FG, rgb(0, 0, 0));
  CvtLine(&ge, st, 1000, 0, 4000, 0);
  const std::string eps = write(8, false, "edge.eps", 8500, 1000);
  std::smatch box;
  ASSERT_TRUE(std::regex_search(eps, box, std::regex("%%BoundingBox: 0 0 ([0-9]+) ([0-9]+)\n")));
  const std::string ink = CommandOutput("cd " + dir + " && gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=bbox edge.eps 2>&1");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(ink, m, std::regex("%%HiResBoundingBox: ([-0-9.]+) ([-0-9.]+) ([-0-9.]+) ([-0-9.]+)")))
      << ink;
  EXPECT_GE(std::stod(m[1]), 0) << ink;
  EXPECT_GE(std::stod(m[2]), 0) << ink;
  EXPECT_LE(std::stod(m[3]), std::stod(box[1])) << ink << box[0];
  EXPECT_LE(std::stod(m[4]), std::stod(box[2])) << ink << box[0];
}

TEST_F(Eps, LastOneBitImageIsThePreview) {
  styled(1);
  CvtRect(&ge, st, 500, 500, 1000, 1000);
  image(0, 0, 1, false, 1100, 3);
  ge.paintList->extent = {kX, kY, kX + 8500, kY + 11000};
  std::string path = p("out.eps");
  st->fileName = path.data();
  ASSERT_EQ(epsWrite(&ge, st, 8, false), 0);
  st->fileName = nullptr;
  const std::string eps = FileContents(path);
  EXPECT_NE(eps.find("%%BeginPreview: 1100 3 1 6\n%" + std::string(254, '5') + "\n%" + std::string(22, '5') + "\n%aaaa"),
            std::string::npos);
  const std::regex lines("\n%[0-9a-f]{254}\n%[0-9a-f]{22}(?=\n)");
  EXPECT_EQ(std::distance(std::sregex_iterator(eps.begin(), eps.end(), lines), std::sregex_iterator()), 3);
  EXPECT_EQ(body(eps).find("imagemask"), std::string::npos);
}

// The standard-colour table, colours in grey output, line widths, dashes and the
// breaking of L lines.
TEST_F(Eps, PathStatements) {
  styled(1);
  attr(TA_FILL_TYPE, 0);
  attr(TA_FILL_PAT, 0);
  std::vector<Point> twelve;
  for (int i = 0; i < 12; i++) twelve.push_back({1000 + 100 * i, 1000 + (i % 2) * 100});
  poly(twelve);
  poly({{1000, 3000}, {2000, 3000}, {2000, 4000}, {1000, 3000}});
  attr(TA_STYLE, 3);
  attr(TA_THICKNESS, 40);
  poly({{1000, 5000}, {3000, 5000}});
  const std::string b = body(write());
  EXPECT_NE(b.find("n\n1000 10000 M\n1100 9900 L 1200 10000 L 1300 9900 L 1400 10000 L 1500 9900 L \n"
                   "1600 10000 L 1700 9900 L 1800 10000 L 1900 9900 L 2000 10000 L \n2100 9900 L \n"),
            std::string::npos)
      << b;
  // Closed and solid: B again, so the first corner is joined; width 1 is stroked 4 wide, as DOSETUP left it.
  EXPECT_NE(b.find("1000 8000 M\n2000 8000 L 2000 7000 L 1000 8000 L \n2000 8000 L\n"
                   "0.0000 1.0000 1.0000 0.0000 SET_CMYK\nS\nGR\n"),
            std::string::npos)
      << b;
  EXPECT_NE(b.find("1000 6000 M\n3000 6000 L \n"), std::string::npos);
  const size_t dashed = b.find("1000 6000 M");
  EXPECT_NE(b.find("setlinewidth\n2 setlinejoin 0 setlinecap\n[100 70 30 70] 0 setdash\n", dashed), std::string::npos);
  EXPECT_EQ(b.find("4 setlinewidth"), std::string::npos);
}

// Fills: 50 % grey with both colours a mix, over a transparent background the
// tile through imagemask; a radial gradient between equal colours one step.
TEST_F(Eps, FillStatements) {
  styled(0);
  attr(TA_FILL_TYPE, 0);
  attr(TA_FILL_PAT, 3);  // slot 2, 50 per cent
  attr(TA_FILL_FG, rgb(0, 0, 0));
  attr(TA_FILL_BG, rgb(255, 255, 255));
  CvtRect(&ge, st, 1000, 1000, 2000, 2000);
  attr(TA_FILL_BG, rgb(255, 255, 255, 1));
  CvtRect(&ge, st, 3000, 1000, 4000, 2000);
  const std::string eps = write();
  const std::string b = body(eps);
  EXPECT_NE(b.find("0.0000 0.0000 0.0000 0.5020 SET_CMYK\neofill\n"), std::string::npos) << b;
  EXPECT_NE(b.find("eoclip\n0.0000 0.0000 0.0000 1.0000 SET_CMYK\n/Tx"), std::string::npos) << b;
  EXPECT_TRUE(std::regex_search(b, std::regex("\n    8 ([0-9]+) true \\[8 0 0 -\\1 0 \\1\\] \\{p02\\} imagemask\n"))) << b;
  EXPECT_NE(eps.find("\n/p02 <"), std::string::npos);
  EXPECT_EQ(ghostscript("out.eps"), "status 0\n");
}

// Gradients: a linear one at angle 0 with y offset 50 paints its first half in the
// start colour and the rest in bands; a radial one between equal colours has one step.
TEST_F(Eps, GradientStatements) {
  auto* g = static_cast<GeGradient*>(gloc(&ge, 2 * sizeof(GeGradient)));
  g[0] = GeGradient{0, {0, 50, 0}, nullptr};
  g[1] = GeGradient{1, {0, 0, 0}, nullptr};
  ge.grads = g;
  ge.gradCount = 2;
  styled(0);
  attr(TA_FILL_TYPE, 6);
  attr(TA_FILL_PAT, 0);
  attr(TA_FILL_FG, rgb(0, 0, 0));
  attr(TA_FILL_BG, rgb(255, 255, 255));
  CvtRect(&ge, st, 1000, 1000, 2000, 3000);
  attr(TA_FILL_PAT, 1);
  attr(TA_FILL_BG, rgb(0, 0, 0));
  CvtRect(&ge, st, 3000, 1000, 4000, 2000);
  const std::string eps = write();
  EXPECT_NE(eps.find("\n/BOX {\n"), std::string::npos);
  EXPECT_NE(eps.find("\n/CIRC\n{\n"), std::string::npos);
  EXPECT_NE(eps.find("\n/COLORCIRC\n{\n"), std::string::npos);
  const std::string b = body(eps);
  EXPECT_NE(b.find("eoclip\n[1.000000 0.000000 -0.000000 1.000000 1000 8000] concat\nn 0 0 M\n1000 1000 BOX fill\n"
                   "0 1 254\n{\n    n 3.921569 mul 1000 add 0 exch M\n    1000 3.921569 BOX fill\n    GET_CMYK\n"),
            std::string::npos)
      << b;
  EXPECT_NE(b.find("0 1 1\n{\n    /loopix exch def\n    n\n    GET_CMYK\n"), std::string::npos) << b;
  EXPECT_EQ(ghostscript("out.eps"), "status 0\n");
  EXPECT_EQ(ghostscript(write(8, true, "grey.eps").empty() ? "" : "grey.eps"), "status 0\n");
}

// A one-bit image paints its background where its pixels are, not beside them.
TEST_F(Eps, OneBitImageBackgroundCoversTheImage) {
  attr(TA_FILL_FG, rgb(0, 0, 0));
  attr(TA_FILL_BG, rgb(255, 0, 0));
  // 1,000 by 500 mils, every pixel white: the background shows.
  auto* im = static_cast<ImageData*>(image(1000, 2000, 1, false, 16, 8)->data);
  std::memset(im->pixels, 0, size_t(im->rowBytes) * size_t(im->height));
  write();
  ASSERT_EQ(CommandOutput("cd " + dir + " && gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -r10 -sDEVICE=ppmraw "
                          "-sOutputFile=gs.ppm out.eps 2>&1 && ppmtoppm < gs.ppm > ten.ppm; echo status $?"),
            "status 0\n");
  const std::string ppm = FileContents(p("ten.ppm"));
  ASSERT_EQ(ppm.rfind("P6\n85 110\n255\n", 0), 0u);
  auto red = [&](int x, int y) {
    const size_t at = 14 + 3 * size_t(y * 85 + x);
    return uint8_t(ppm[at]) > 200 && uint8_t(ppm[at + 1]) < 80;
  };
  EXPECT_FALSE(red(15, 15));  // above the image
  EXPECT_TRUE(red(15, 22));
}

TEST_F(Eps, ImageStatements) {
  image(1000, 1000, 1, false, 9, 2);
  image(3000, 1000, 8, true, 6, 2);
  thing* upright = image(5000, 1000, 8, false, 100, 50);
  auto* im = static_cast<ImageData*>(upright->data);
  im->corners.pts[1].x = im->corners.pts[0].x + 200;
  im->corners.pts[2] = {im->corners.pts[0].x + 200, im->corners.pts[0].y + 100};
  im->corners.pts[3] = {im->corners.pts[0].x, im->corners.pts[0].y + 100};
  const std::string b = body(write());
  // 9 pixels: two bytes a row, inverted.
  EXPECT_NE(b.find("/KVimagebuf 2 string def\n9 2 false [9 0 0 -2 0 0] \n{currentfile KVimagebuf readhexstring pop} \n"
                   "imagemask\naaaa\n5555\n"),
            std::string::npos)
      << b;
  // Entry 0 transparent: one imagemask for each other colour the pixels use.
  EXPECT_EQ(count(b, "6 2 true [6 0 0 -2 0 0] \n{currentfile KVimagebuf readhexstring pop} \nimagemask\n0c\n0c\n"), 1);
  EXPECT_NE(b.find("[200.0000 0.0000 0.0000 100.0000 "), std::string::npos) << b;
  EXPECT_NE(b.find("/KVcolorImagebuf 150 string def /KVgrayImagebuf 50 string def\n100 50 4 "), std::string::npos);
  EXPECT_EQ(ghostscript("out.eps"), "status 0\n");
  write(24, false, "cmyk.eps");
  EXPECT_EQ(ghostscript("cmyk.eps"), "status 0\n");
}

TEST_F(Eps, TextStatements) {
  text(1000, 1000, "Helvetica", 12, "a(b)\\");
  text(1000, 1500, "Helvetica", 18, "Plain");
  text(1000, 2000, "Times", 18, "caf\xe9");
  // Bold and italic faces by their PostScript names, which have no blanks.
  attr(TA_BOLD, 1);
  text(1000, 2500, "Times", 18, "Bold");
  attr(TA_ITALICS, 1);
  text(1000, 2700, "Helvetica", 12, "Both");
  attr(TA_BOLD, 0);
  attr(TA_ITALICS, 0);
  // Text with a pattern of its own: its outlines filled.
  attr(TA_FILL_TYPE, 2);
  attr(TA_FILL_PAT, 0);
  attr(TA_FILL_FG, rgb(0, 0, 255));
  attr(TA_FILL_BG, rgb(255, 255, 255));
  text(1000, 3000, "Helvetica", 24, "Outlined");
  const std::string eps = write();
  EXPECT_NE(eps.find("\n/Xc {\n"), std::string::npos);
  EXPECT_NE(body(eps).find("(Outlined) Xc\nGS\n"), std::string::npos) << body(eps);
  EXPECT_NE(eps.find("%%DocumentNeededResources: font Helvetica Helvetica-BoldOblique Times-Roman\n%%+ font Times-Bold\n"),
            std::string::npos);
  EXPECT_NE(eps.find(" /Times-Bold FINDFONT 18.000 POINTSCALEFONT def\n"), std::string::npos);
  EXPECT_NE(eps.find(" /Helvetica-BoldOblique FINDFONT 12.000 POINTSCALEFONT def\n"), std::string::npos);
  // One font in two sizes: two lines of one number.
  EXPECT_NE(eps.find("\n      /KVFont0p120000 /Helvetica FINDFONT 12.000 POINTSCALEFONT def\n"
                     "      /KVFont0p180000 /Helvetica FINDFONT 18.000 POINTSCALEFONT def\n"),
            std::string::npos);
  // Re-encoded for its character above 127.
  EXPECT_NE(eps.find("\n      /Times-Roman /ETimes-Roman evISOLatin1Encoding ReEncodeSmall\n"
                     "      /KVFont1p180000 /ETimes-Roman FINDFONT 18.000 POINTSCALEFONT def\n"),
            std::string::npos);
  EXPECT_NE(eps.find("\n/evISOLatin1Encoding [\n"), std::string::npos);
  EXPECT_NE(eps.find("\n233 /eacute\n"), std::string::npos);
  EXPECT_NE(eps.find("%%IncludeResource: font Helvetica\n%%IncludeResource: font Helvetica-BoldOblique\n"),
            std::string::npos);
  const std::string b = body(eps);
  EXPECT_NE(b.find("KVFont0p120000 SETFONT\n"), std::string::npos);
  EXPECT_TRUE(std::regex_search(b, std::regex("\\(a\\\\\\(b\\\\\\)\\\\\\\\\\) [0-9]+ X\n"))) << b;
  EXPECT_TRUE(std::regex_search(b, std::regex("\\(caf\\\\351\\) [0-9]+ X\n"))) << b;
  EXPECT_EQ(ghostscript("out.eps"), "status 0\n");
}

// Rulings are two-point paths of the ruling's thickness below (or through) the
// piece: a double underline two, a strike-through one.
TEST_F(Eps, UnderlinesAndStrikeThrough) {
  // The rulings, and how far the first lies above the baseline (page y is up).
  int above = 0;
  auto ruled = [&](int underline, int through) {
    fresh();
    attr(TA_UNDERLINE, underline);
    attr(TA_THRU, through);
    text(1000, 1000, "Helvetica", 12, "ruled");
    const std::string b = body(write());
    std::smatch rule, piece;
    if (std::regex_search(b, rule, std::regex("n\n[0-9]+ ([0-9]+) M\n[0-9]+ [0-9]+ L \n")) &&
        std::regex_search(b, piece, std::regex("n\n[0-9]+ ([0-9]+) M\n\\(ruled\\)")))
      above = std::stoi(rule[1]) - std::stoi(piece[1]);
    return count(b, " L \n");
  };
  EXPECT_EQ(ruled(0, 0), 0);
  EXPECT_EQ(ruled(1, 0), 1);
  EXPECT_LT(above, 0);
  EXPECT_EQ(ruled(2, 0), 2);
  EXPECT_EQ(ruled(0, 1), 1);
  EXPECT_GT(above, 0);
}

// Imported EPS text between BEGINEPSF and ENDEPSF, placed by its first usable
// bounding box, without its end-of-transmission bytes.
TEST_F(Eps, EmbeddedEpsText) {
  thing* t = image(1000, 1000, 1, false, 16, 8);
  auto* im = static_cast<ImageData*>(t->data);
  const std::string text = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: (atend)\n0 0 moveto\n%%BoundingBox: 0 0 72 36\n\x04";
  im->epsText = static_cast<char*>(gloc(&ge, text.size() + 1));
  std::memcpy(im->epsText, text.c_str(), text.size() + 1);
  im->epsLength = int32_t(text.size());
  const std::string eps = write();
  EXPECT_NE(eps.find("\n/BEGINEPSF {\n"), std::string::npos);
  const std::string b = body(eps);
  const size_t begin = b.find("BEGINEPSF\n");
  ASSERT_NE(begin, std::string::npos) << b;
  EXPECT_NE(b.find("] concat\n0 0 translate\n%%BeginDocument: <NoName>\n%!PS-Adobe-3.0 EPSF-3.0\n"
                   "%%BoundingBox: (atend)\n0 0 moveto\n%%BoundingBox: 0 0 72 36\n%%EndDocument\nENDEPSF\n",
                   begin),
            std::string::npos)
      << b;
  EXPECT_EQ(ghostscript("out.eps"), "status 0\n");
  // Without a usable box nothing is written.
  im->epsText[text.find("72")] = '0';
  im->epsText[text.find("72") + 1] = '0';
  EXPECT_EQ(body(write()).find("BEGINEPSF"), std::string::npos);
}

// A thing of the regular polygon kind (the readers make ellipses with a side count;
// a drawing built in memory may hold one) is drawn as the window draws it, by the
// polygon of its sides, in the EPS (through ghostscript) and in the raster, where
// neither drew it at all: a square one is a diamond, with ink at the middles of its
// box's sides and of its edges, none at the box's corners.
TEST_F(Eps, ARegularPolygonThingIsDrawnByItsSides) {
  styled(20);
  ASSERT_EQ(CvtEllipse(&ge, st, {3000, 3000}, 2000, 2000, 0, 3600), 0);
  thing* t = st->curPart;
  t->kind = REGULAR_POLY;
  static_cast<EllData*>(t->data)->sides = 4;
  ge.paintList->extent = t->extent;
  const std::string eps = p("poly.eps");
  st->fileName = const_cast<char*>(eps.c_str());
  ASSERT_EQ(epsWrite(&ge, st, 8, false), 0);
  st->fileName = nullptr;
  // Dark pixels by rows, from a plain PBM.
  std::vector<std::vector<bool>> gs;
  {
    std::istringstream in(CommandOutput("cd " + dir + " && gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -r75 "
                                        "-sDEVICE=pgmraw -sOutputFile=- poly.eps | pgmtopbm -threshold | pnmtoplainpnm"));
    std::string magic;
    int w = 0, h = 0;
    in >> magic >> w >> h;
    ASSERT_EQ(magic, "P1");
    gs.assign(size_t(std::max(h, 0)), std::vector<bool>(size_t(std::max(w, 0))));
    for (auto& row : gs)
      for (size_t x = 0; x < row.size(); x++) {
        char c = '0';
        in >> c;
        row[x] = c == '1';
      }
  }
  thing* picture = digitizeDrawingObject(&ge, st, ge.paintList, nullptr, 0);
  ASSERT_NE(picture, nullptr);
  const auto* im = static_cast<const ImageData*>(picture->data);
  std::vector<std::vector<bool>> raster(size_t(im->height), std::vector<bool>(size_t(im->width)));
  for (int y = 0; y < im->height; y++)
    for (int x = 0; x < im->width; x++) {
      const uint8_t* px = im->pixels + size_t(y) * size_t(im->rowBytes) + 3 * size_t(x);
      raster[size_t(y)][size_t(x)] = px[0] + px[1] + px[2] < 3 * 200;
    }
  disposeThing(&ge, picture, 1);
  for (const auto* ink : {&gs, &raster}) {
    SCOPED_TRACE(ink == &gs ? "eps" : "raster");
    const int h = int(ink->size()), w = h ? int((*ink)[0].size()) : 0;
    int left = w, right = -1, top = h, bottom = -1;
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++)
        if ((*ink)[size_t(y)][size_t(x)])
          left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = y;
    ASSERT_GT(right - left, 50) << "nothing drawn";
    auto near = [&](double fx, double fy, int r) {
      const int cx = left + int((right - left) * fx + 0.5), cy = top + int((bottom - top) * fy + 0.5);
      for (int y = std::max(cy - r, 0); y <= std::min(cy + r, h - 1); y++)
        for (int x = std::max(cx - r, 0); x <= std::min(cx + r, w - 1); x++)
          if ((*ink)[size_t(y)][size_t(x)]) return true;
      return false;
    };
    for (const auto& at : {std::array<double, 2>{0.5, 0}, {1, 0.5}, {0.5, 1}, {0, 0.5}, {0.25, 0.25}, {0.75, 0.75}})
      EXPECT_TRUE(near(at[0], at[1], 2)) << "no side at " << at[0] << "," << at[1];
    for (const auto& at : {std::array<double, 2>{0, 0}, {1, 0}, {0, 1}, {1, 1}})
      EXPECT_FALSE(near(at[0], at[1], 8)) << "ink at the corner " << at[0] << "," << at[1];
  }
}

TEST_F(Eps, FailuresGiveOne) {
  std::string path = p("no/such/dir/out.eps");
  st->fileName = path.data();
  EXPECT_EQ(epsWrite(&ge, st, 8, false), 1);
  // A drawing stream that cannot be made.
  path = p("out.eps");
  st->fileName = path.data();
  std::string tmp = p("no-such-temp");
  st->tempDir = tmp.data();
  EXPECT_EQ(epsWrite(&ge, st, 8, false), 1);
  st->tempDir = nullptr;
  st->fileName = nullptr;
}

TEST_F(Eps, StringBodiesAndTheirLines) {
  std::vector<uint16_t> long200(200, 'x');
  const std::string split = eps::escapeText(long200.data(), 200);
  EXPECT_EQ(split, std::string(80, 'x') + "\\\n" + std::string(80, 'x') + "\\\n" + std::string(40, 'x'));
  // An escape is never split: the line ends before it.
  std::vector<uint16_t> tail(78, 'x');
  tail.push_back(233);
  tail.push_back('y');
  const std::string kept = eps::escapeText(tail.data(), int(tail.size()));
  EXPECT_EQ(kept, std::string(78, 'x') + "\\\n\\351y");
  const uint16_t nbsp[] = {160, 'a'};
  EXPECT_EQ(eps::escapeText(nbsp, 2), " a");
}

// The slack of a piece set in a substitute font, shared over blanks and letters.
TEST_F(Eps, SlackSharedOverBlanksAndLetters) {
  struct Case {
    std::vector<uint16_t> chars;
    int slack, blank;
    std::vector<int> deltas;
  } cases[] = {
      {{'a', ' ', 'b'}, 30, 15, {0, 30, 0}},
      {{'a', 'b', ' '}, 20, 15, {0, 0, 20}},
      // -100 over three blanks of 20: they share -90, the letters -10.
      {{'a', ' ', 'b', ' ', 'c', ' ', 'd'}, -100, 20, {-3, -30, -3, -30, -4, -30, 0}},
      {{'a', 'b', 'c', 'd'}, 7, 10, {2, 2, 3, 0}},
      {{'a', 'b'}, 0, 10, {0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(eps::layoutDeltas(c.chars, c.slack, c.blank), c.deltas) << c.slack;
}

// Drawing streams that are not what the writer makes are refused.
TEST_F(Eps, BadStreamsAreRefused) {
  const std::string good = p("good.se");
  ASSERT_EQ(SEinit(good.c_str()), 0);
  FillPattern fp{};
  Point pts[3] = {{0, 0}, {100, 0}, {100, 100}};
  path one{3, 0, pts, nullptr};
  kv_se_pline(nullptr, 1, &fp, &one, nullptr, nullptr);
  ASSERT_EQ(SEterm(), 0);
  EXPECT_EQ(epsScanStreamFile(good.c_str()), 0);
  const std::string bytes = FileContents(good);
  std::string v5 = bytes;
  v5[16] = '5';
  const struct {
    const char* name;
    std::string content;
  } bad[] = {{"v5.se", v5}, {"cut.se", bytes.substr(0, bytes.size() / 2)}, {"empty.se", ""},
             {"late.se", bytes.substr(0, bytes.size() - 2)}};
  for (const auto& b : bad) {
    std::ofstream(p(b.name), std::ios::binary) << b.content;
    EXPECT_EQ(epsScanStreamFile(p(b.name).c_str()), 1) << b.name;
  }
  EXPECT_EQ(epsScanStreamFile(p("missing.se").c_str()), 1);
}

// Ghostscript renders the whole drawing of every kind close to the converter's own
// raster; epstool and our EPS reader find its preview.
TEST_F(Eps, GhostscriptRendersWhatTheRasterShows) {
  everyKind();
  const std::string gs = renderBoth("drawing", 75);
  EXPECT_EQ(gs, "status 0\n") << gs;
  const std::string run = converter();
  const double y = psnr("drawing.ppm", "gs.ppm");
  EXPECT_GT(y, 17.0);
  const std::string dump = CommandOutput("cd " + dir + " && epstool --dump drawing.eps 2>&1");
  EXPECT_NE(dump.find("preview type Interchange"), std::string::npos) << dump;
  // Our EPS reader shows the preview: a bitmap of the preview's size.
  EXPECT_EQ(std::system((run + "-i eps -o pbm drawing.eps preview.pbm").c_str()), 0);
  const std::string eps = FileContents(p("drawing.eps"));
  std::smatch preview;
  ASSERT_TRUE(std::regex_search(eps, preview, std::regex("\n%%BeginPreview: ([0-9]+) ([0-9]+) 1 [0-9]+\n")));
  EXPECT_NE(CommandOutput("pamfile " + p("preview.pbm")).find(std::string(preview[1]) + " by " + std::string(preview[2])),
            std::string::npos);
}

// The agreement drawing of the DXF reader's tests, written by ezdxf, as EPS:
// Ghostscript renders it close to the converter's raster of the same drawing.
TEST_F(Eps, EzdxfDrawing) {
  const std::string script = KV_EZDXF_DRAWING;
  ASSERT_EQ(std::system(("/usr/bin/python3 " + script + " " + p("drawing.dxf") + " >/dev/null").c_str()), 0);
  const std::string run = "cd " + dir + " && DISPLAY=${DISPLAY:-:77} " + std::string(KV_BIN_DIR) + "/gfxconv -s " +
                          KV_GFXCONV_SUITE + " -i dxf ";
  ASSERT_EQ(std::system((run + "-o eps drawing.dxf drawing.eps").c_str()), 0);
  ASSERT_EQ(std::system((run + "-r 75 -o ppm drawing.dxf drawing.ppm").c_str()), 0);
  EXPECT_EQ(CommandOutput("cd " + dir + " && gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -r75 -sDEVICE=ppmraw "
                          "-sOutputFile=gs.ppm drawing.eps 2>&1; echo status $?"),
            "status 0\n");
  EXPECT_GT(psnr("drawing.ppm", "gs.ppm"), 17.0);
}

}  // namespace

namespace {

// A binary PPM: its width, height and pixels (empty when it is not one).
struct Ppm {
  int width = 0, height = 0;
  std::string pixels;
};

Ppm readPpm(const std::string& path) {
  const std::string data = FileContents(path);
  Ppm p;
  std::smatch m;
  if (!std::regex_search(data, m, std::regex("^P6\\s+(?:#[^\\n]*\\n\\s*)*([0-9]+)\\s+([0-9]+)\\s+255\\s"))) return p;
  p.width = std::stoi(m[1]);
  p.height = std::stoi(m[2]);
  p.pixels = data.substr(size_t(m[0].length()));
  if (p.pixels.size() < size_t(p.width) * size_t(p.height) * 3) p = Ppm{};
  return p;
}

// The mean darkness (0 white, 1 black) of the part of a raster between the
// fractions x0..x1 and y0..y1 of its width and height: a tile's ink share, or the
// level of a grey that stands for it.
double inkShare(const Ppm& p, double x0, double x1, double y0, double y1) {
  double ink = 0;
  int all = 0;
  for (int y = int(y0 * p.height); y < int(y1 * p.height); y++)
    for (int x = int(x0 * p.width); x < int(x1 * p.width); x++) {
      const auto* px = reinterpret_cast<const uint8_t*>(p.pixels.data()) + (size_t(y) * size_t(p.width) + size_t(x)) * 3;
      ink += 1 - (px[0] + px[1] + px[2]) / (3 * 255.0);
      all++;
    }
  return all ? ink / all : 0;
}

}  // namespace

// Every numbered pattern fill comes out of Ghostscript, at the tiles' own 300 dpi,
// with the ink share the converter's raster gives it: the tiles are the pattern
// file's, and the grey ladder's mixes are the levels of its tiles.
TEST_F(Eps, NumberedPatternFillsAreTheRastersTiles) {
  constexpr int kFirst = 5, kLast = 25, kColumns = 5, kSide = 1000, kStep = 1500;
  styled(0);
  attr(TA_FILL_TYPE, 0);
  attr(TA_FILL_FG, rgb(0, 0, 0));
  attr(TA_FILL_BG, rgb(255, 255, 255));
  for (int n = kFirst; n <= kLast; n++) {
    attr(TA_FILL_PAT, n);
    const int x = 500 + (n - kFirst) % kColumns * kStep, y = 500 + (n - kFirst) / kColumns * kStep;
    CvtRect(&ge, st, x, y, x + kSide, y + kSide);
  }
  // Ghostscript's plain colour conversion: black from CMYK is 0, a grey K its level.
  const std::string gs = renderBoth("patterns", 300, "-dUseFastColor ");
  ASSERT_EQ(gs, "status 0\n") << gs;
  const Ppm raster = readPpm(p("patterns.ppm")), shown = readPpm(p("gs.ppm"));
  ASSERT_GT(raster.width, 0);
  ASSERT_GT(shown.width, 0);
  // The drawing's extent spans the grid; each square's middle, clear of its edge.
  const int rows = (kLast - kFirst) / kColumns + 1;
  const double wide = (kColumns - 1) * kStep + kSide, high = (rows - 1) * kStep + kSide;
  auto share = [&](const Ppm& picture, int n) {
    const int c = (n - kFirst) % kColumns, r = (n - kFirst) / kColumns;
    const double x0 = (c * kStep + 0.2 * kSide) / wide, x1 = (c * kStep + 0.8 * kSide) / wide;
    const double y0 = (r * kStep + 0.2 * kSide) / high, y1 = (r * kStep + 0.8 * kSide) / high;
    return inkShare(picture, x0, x1, y0, y1);
  };
  // Pattern 5 is solid foreground.
  for (int n = kFirst; n <= kLast; n++)
    EXPECT_NEAR(share(shown, n), share(raster, n), 0.05) << "pattern " << n;
}

// A bulleted line's mark is a text record of its own after its line's: it is drawn
// (the Symbol font's bullet), and the text box after it keeps its own words, where
// the next box took the mark's record and its words were left out.
TEST_F(Eps, ABulletIsDrawnAndTheNextTextKeepsItsWords) {
  std::ofstream(p("bullets.kg")) << "*BEGIN GRAPHICS VERSION=500/420 ENCODING=7BIT\n\nFONT\n\"Times\"\n\"Symbol\"\n"
                                    "END FONT\n\nPICTURE\n.TXT AT (1000,1000)\n SIZE 320000 HOR_JUST LEFT\n .STR\n"
                                    "  PARA <-500 500 0 2 450 1 1 183>\n  \"Sales grew\"\n.TXT AT (1000,2500)\n"
                                    " SIZE 320000 HOR_JUST LEFT\n .STR\n  PARA <0 0 0 0 1000 1 0 111>\n  \"After\"\n"
                                    "END PICTURE\n\n*END GRAPHICS\n";
  ASSERT_EQ(std::system((converter() + "-o eps bullets.kg bullets.eps").c_str()), 0);
  const std::string b = body(FileContents(p("bullets.eps")));
  const size_t words = b.find("(Sales grew) "), mark = b.find("(\\267) "), after = b.find("(After) ");
  ASSERT_NE(words, std::string::npos) << b;
  EXPECT_NE(mark, std::string::npos) << "no mark: " << b;
  EXPECT_NE(after, std::string::npos) << "the second text lost: " << b;
  EXPECT_EQ(count(b, "(\\267) "), 1) << b;
  // Ghostscript shows the mark left of the words (the first line's left fifth), where
  // it was clipped away to a box of a unit.
  const std::string gs = CommandOutput("cd " + dir + " && gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -r100 "
                                       "-sDEVICE=ppmraw -sOutputFile=bullets.ppm bullets.eps 2>&1; echo status $?");
  ASSERT_EQ(gs, "status 0\n");
  const Ppm shown = readPpm(p("bullets.ppm"));
  ASSERT_GT(shown.width, 0);
  EXPECT_GT(inkShare(shown, 0.08, 0.25, 0.0, 0.35), 0.002) << "no mark in Ghostscript's picture";
}
