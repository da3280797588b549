// Printing a shown document into PostScript, read back by Ghostscript: the words
// in order, the page count, page ranges, a printer without an output file, the
// screen left as it was, and page 1 rendered at 75 dpi lined up with the window.
#include "screenfixture.h"
#include "equationdoc.h"
#include "wpcompile.h"
#include "wpexecute.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include "dsprint.h"
#include "imgse.h"
#include "imgtext.h"
#include "wpapp.h"
#include "wpmarks.h"
#include "wpnames.h"
#include "kvprint.h"
#include "wpread.h"

namespace {

const char* const kColors = "<color \"Black\":0:0:0:255>\n";

std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

int countOf(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The files left in a folder.
std::vector<std::string> filesIn(const std::string& dir) {
  std::vector<std::string> out;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') out.push_back(e->d_name);
    closedir(d);
  }
  return out;
}

}  // namespace

class PrintTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    if (IsSkipped()) return;
    static const std::string base = ::testing::TempDir();
    dir = base + "print_" + std::to_string(getpid()) + "_" +
          ::testing::UnitTest::GetInstance()->current_test_info()->name();
    mkdir(dir.c_str(), 0700);
    streams = dir + "/streams";
    mkdir(streams.c_str(), 0700);
    const char* tmp = std::getenv("TMPDIR");
    savedTmp = tmp ? tmp : "";
    hadTmp = tmp != nullptr;
    setenv("TMPDIR", streams.c_str(), 1);
  }
  void TearDown() override {
    if (!std::getenv("KV_KEEP_PRINTS")) run("rm -rf '" + dir + "'");
    // The tests after this one make their files where they did before.
    if (hadTmp) setenv("TMPDIR", savedTmp.c_str(), 1);
    else unsetenv("TMPDIR");
    ScreenTest::TearDown();
  }
  std::string savedTmp;
  bool hadTmp = false;
  // The GPL as plaindoc makes it of Debian's copy.
  void readGpl() {
    const std::string doc = dir + "/gpl.doc";
    ASSERT_EQ(std::system((std::string(KV_BIN_DIR) + "/plaindoc /usr/share/common-licenses/GPL-3 " + doc + " -p").c_str()),
              0);
    ASSERT_EQ(WpReadDocFile(doc.c_str(), wp, &info), 0) << info.errorText;
  }
  int print(WpPrintRequest& r) {
    if (r.outputFile.empty() && r.printer.empty()) r.outputFile = ps();
    return WpPrint(wp, &r);
  }
  std::string ps() const { return dir + "/out.ps"; }
  std::string dir, streams;
};

TEST_F(PrintTest, TheGplPrintsItsWordsInOrderOnTheLayoutsPages) {
  readGpl();
  show();
  ds().viewTop = 300;
  DsRedrawScreen(wp);
  const int pages = wp->numPages, cached = ds().dispPageCount, viewTop = ds().viewTop, zoom = ds().zoomX;
  const FmPage* cache = ds().dispPages;
  ASSERT_GT(pages, 5);
  WpPrintRequest r;
  ASSERT_EQ(print(r), 0) << DsPrintMessage(wp);

  const std::string text = run("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=txtwrite -sOutputFile=- '" + ps() + "'");
  const std::vector<std::string> printed = words(text), source = words(slurp("/usr/share/common-licenses/GPL-3"));
  size_t same = 0;
  while (same < printed.size() && same < source.size() && printed[same] == source[same]) ++same;
  EXPECT_EQ(same, source.size()) << "printed: " << (same < printed.size() ? printed[same] : "(end)")
                                 << ", the document: " << (same < source.size() ? source[same] : "(end)");
  EXPECT_EQ(printed.size(), source.size());
  run("ps2pdf '" + ps() + "' '" + dir + "/out.pdf'");
  const std::string info = run("pdfinfo '" + dir + "/out.pdf'");
  const size_t at = info.find("Pages:");
  ASSERT_NE(at, std::string::npos) << info;
  EXPECT_EQ(std::atoi(info.c_str() + at + 6), pages);
  // The screen as it was, and no stream file left behind.
  EXPECT_EQ(ds().dispPageCount, cached);
  EXPECT_EQ(ds().dispPages, cache);
  EXPECT_EQ(ds().viewTop, viewTop);
  EXPECT_EQ(ds().zoomX, zoom);
  EXPECT_EQ(ds().xScaleNum, 3 * zoom);
  EXPECT_EQ(ds().winWidth, kWidth);
  EXPECT_FALSE(wp->printing);
  EXPECT_EQ(TmAmSE, 0);
  EXPECT_TRUE(filesIn(streams).empty());
}

// A symbol face prints its own characters: Ghostscript reads back the Greek
// letters, the minus, the sum and the arrow, and a dingbat.
TEST_F(PrintTest, SymbolAndDingbatsKeepTheirOwnEncoding) {
  readFlow("<text \"abgp-=+^of^km\" face:\"Symbol\">\n<text \" x \">\n<text \"^kh\" face:\"Zapf Dingbats\">\n"
           "<para \"Normal\">\n");
  show();
  WpPrintRequest r;
  ASSERT_EQ(print(r), 0) << DsPrintMessage(wp);
  const std::string text = run("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=txtwrite -sOutputFile=- '" + ps() + "'");
  EXPECT_NE(text.find("\u03b1\u03b2\u03b3\u03c0\u2212=+\u2211\u2190"), std::string::npos) << text;
  EXPECT_NE(text.find("x \u2767"), std::string::npos) << text;
}

// Faces Word documents name print in the family with their metrics, and a face no
// font map knows in the default family, each keeping its weight and slant: the
// PostScript asks for fonts the printer has, and Ghostscript's read-back finds each
// word in its face with no letter drawn over another.
TEST_F(PrintTest, FacesOfOtherProgramsPrintInTheirFamiliesWithTheirStyle) {
  struct Case {
    const char *word, *attrs, *font;
  } cases[] = {
      {"Romanplain", "face:\"Times New Roman\"", "Times-Roman"},
      {"Romanbold", "face:\"Times New Roman\" bold", "Times-Bold"},
      {"Romanitalic", "face:\"Times New Roman\" italic", "Times-Italic"},
      {"Arialbold", "face:\"Arial\" bold", "Helvetica-Bold"},
      {"Couriernew", "face:\"Courier New\"", "Courier"},
      {"Courieritalic", "face:\"Courier New\" italic", "Courier-Oblique"},
      {"Unknownplain", "face:\"Zyxwv\"", "Times-Roman"},
      {"Unknownboth", "face:\"Zyxwv\" bold italic", "Times-BoldItalic"},
  };
  std::string flow;
  for (const Case& c : cases) flow += "<text \"" + std::string(c.word) + " \" " + c.attrs + " size:14 >\n";
  readFlow(flow + "<para \"Normal\">\n");
  show();
  WpPrintRequest r;
  ASSERT_EQ(print(r), 0) << DsPrintMessage(wp);
  const std::string postScript = slurp(ps());
  EXPECT_EQ(postScript.find("kvDefault"), std::string::npos);
  const std::string readBack =
      run("gs -dSAFER -dBATCH -dNOPAUSE -sDEVICE=txtwrite -dTextFormat=0 -sOutputFile=- '" + ps() + "' 2>&1");
  EXPECT_EQ(readBack.find("Substituting"), std::string::npos) << readBack;

  // Each span of the read-back with its font, its text and its letters' left and
  // right edges.
  struct Span {
    std::string font, text;
    std::vector<std::pair<int, int>> edges;
  };
  std::vector<Span> spans;
  std::istringstream lines(readBack);
  for (std::string line; std::getline(lines, line);) {
    int x0 = 0, y0 = 0, x1 = 0;
    if (line.rfind("<span ", 0) == 0) {
      const size_t at = line.find("font=\"") + 6;
      spans.push_back({line.substr(at, line.find('"', at) - at), "", {}});
    } else if (!spans.empty() && std::sscanf(line.c_str(), "<char bbox=\"%d %d %d", &x0, &y0, &x1) == 3) {
      const size_t at = line.find("c=\"") + 3;
      spans.back().text += line.substr(at, line.find('"', at) - at);
      spans.back().edges.emplace_back(x0, x1);
    }
  }
  for (const Case& c : cases) {
    const Span* found = nullptr;
    for (const Span& s : spans)
      if (s.text.find(c.word) != std::string::npos) found = &s;
    ASSERT_TRUE(found) << c.word << " is not read back:\n" << readBack;
    EXPECT_EQ(found->font, c.font) << c.word;
  }
  // One line: every letter starts where the one before it ended, or after it.
  std::vector<std::pair<int, int>> all;
  for (const Span& s : spans) all.insert(all.end(), s.edges.begin(), s.edges.end());
  std::sort(all.begin(), all.end());
  for (size_t i = 1; i < all.size(); ++i)
    EXPECT_GE(all[i].first, all[i - 1].second - 1) << "letters " << i - 1 << " and " << i << " overlap";
}

// The picture of a page Ghostscript rendered as PPM (its header's words past its
// comment line); empty when there is none.
Picture paperOf(const std::string& ppm) {
  Picture paper;
  std::istringstream header(ppm);
  std::string magic, line;
  header >> magic;
  while (header >> std::ws && header.peek() == '#') std::getline(header, line);
  int maxval = 0;
  header >> paper.width >> paper.height >> maxval;
  if (magic != "P6" || paper.width <= 0) return {};
  paper.rgb.assign(ppm.begin() + std::streamoff(header.tellg()) + 1, ppm.end());
  return paper;
}

// Equations print in the boxes the layout gave them, on their lines' baselines, as
// on screen: all the page's ink lies in the gobs' boxes, and each equation's box has ink.
TEST_F(PrintTest, EquationsPrintInTheirBoxesOnTheBaseline) {
  readFlow(equationdoc::threeEquations(), "", kLetter);
  show();
  std::vector<FmRectangle> areas, equations;
  equationdoc::GobAreas(wp, &areas, &equations);
  ASSERT_EQ(equations.size(), 3u);
  WpPrintRequest r;
  ASSERT_EQ(print(r), 0) << DsPrintMessage(wp);
  const Picture paper = paperOf(run("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=ppmraw -r75 -dFirstPage=1 -dLastPage=1 "
                                    "-dTextAlphaBits=1 -dGraphicsAlphaBits=1 -sOutputFile=- '" + ps() + "'"));
  ASSERT_GT(paper.width, 0);
  if (std::getenv("KV_KEEP_PRINTS")) run("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r75 -sOutputFile='" + dir +
                                         "/page.png' '" + ps() + "'");
  // Window pixels to page pixels.
  const int originX = -ds().viewLeft, originY = DsMilsToPixY(wp, wp->pages[0].y) - ds().viewTop;
  auto dark = [](Rgb c) { return c.r + c.g + c.b < 3 * 128; };
  // A pixel of the paper within a gob's box, give or take one pixel of rounding.
  auto within = [&](const FmRectangle& a, int x, int y) {
    const int wx = x + originX, wy = y + originY;
    return wx >= a.x - 1 && wx <= a.x + a.width && wy >= a.y - 1 && wy <= a.y + a.height;
  };
  for (const FmRectangle& e : equations) {
    int ink = 0;
    for (int y = 0; y < paper.height; ++y)
      for (int x = 0; x < paper.width; ++x) ink += within(e, x, y) && dark(paper.at(x, y));
    EXPECT_GT(ink, 20) << e.x << "," << e.y;
  }
  int stray = 0;
  for (int y = 0; y < paper.height; ++y)
    for (int x = 0; x < paper.width; ++x) {
      if (!dark(paper.at(x, y))) continue;
      bool inside = false;
      for (const FmRectangle& a : areas) inside |= within(a, x, y);
      stray += !inside;
    }
  EXPECT_EQ(stray, 0);
}

namespace {

// The underlines of page 1 as Ghostscript draws them at 300 dpi, from the top: each
// band of adjacent pixel rows that holds a dark horizontal run longer than any
// letter's stroke, with the runs of its row of most runs, from left to right.
struct InkRun {
  int from, to;
};
std::vector<std::vector<InkRun>> printedUnderlines(const std::string& ps, const std::string& pgm) {
  if (std::system(("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pgmraw -r300 -dFirstPage=1 -dLastPage=1 -sOutputFile='" +
                   pgm + "' '" + ps + "'").c_str()) != 0)
    return {};
  const std::string image = slurp(pgm);
  // The header's three numbers after "P5", its comment lines passed over.
  int header[3] = {0, 0, 0};
  size_t at = 2;
  for (int& number : header) {
    while (at < image.size() && (std::isspace(static_cast<unsigned char>(image[at])) || image[at] == '#'))
      at = image[at] == '#' ? image.find('\n', at) : at + 1;
    for (; at < image.size() && std::isdigit(static_cast<unsigned char>(image[at])); ++at)
      number = number * 10 + (image[at] - '0');
  }
  const int width = header[0], height = header[1];
  ++at;
  if (image.compare(0, 2, "P5") != 0 || image.size() < at + size_t(width) * size_t(height)) return {};
  const auto* pixels = reinterpret_cast<const unsigned char*>(image.data()) + at;
  auto dark = [&](int x, int y) { return pixels[size_t(y) * size_t(width) + size_t(x)] < 128; };
  constexpr int kLongest = 80;  // a 12-point letter is narrower
  std::vector<std::vector<InkRun>> bands;
  bool inBand = false;
  for (int y = 0; y < height; ++y) {
    std::vector<InkRun> runs;
    for (int x = 0; x < width; ++x) {
      if (!dark(x, y)) continue;
      const int from = x;
      while (x < width && dark(x, y)) ++x;
      if (x - from >= kLongest) runs.push_back({from, x});
    }
    if (runs.empty()) {
      inBand = false;
      continue;
    }
    if (!inBand) bands.emplace_back();
    inBand = true;
    if (runs.size() > bands.back().size()) bands.back() = runs;
  }
  return bands;
}

}  // namespace

// Each underline kind prints as the screen shows it: a single or a double line
// under the whole text, or under each word and not under the spaces between them.
TEST_F(PrintTest, EveryUnderlineKindPrintsUnderItsWords) {
  const char* const kinds[] = {"underline", "double-underline", "word-underline", "double-word-underline"};
  std::string flow;
  for (const char* kind : kinds) flow += std::string("<text \"Underlined  wholewords\" ") + kind + ">\n<para \"Normal\">\n";
  readFlow(flow, kColors, kLetter);
  show();
  WpPrintRequest r;
  ASSERT_EQ(print(r), 0) << DsPrintMessage(wp);
  const std::vector<std::vector<InkRun>> bands = printedUnderlines(ps(), dir + "/out.pgm");
  // One line, two lines, one under each word, two under each word.
  const size_t runs[] = {1, 1, 1, 2, 2, 2};
  ASSERT_EQ(bands.size(), std::size(runs));
  for (size_t i = 0; i < bands.size(); ++i) {
    ASSERT_EQ(bands[i].size(), runs[i]) << "band " << i;
    if (runs[i] == 1) continue;
    // Under the first word from where the whole text's line starts, under the second
    // to where it ends, and a gap of the two spaces between them.
    EXPECT_NEAR(bands[i][0].from, bands[0][0].from, 3) << "band " << i;
    EXPECT_NEAR(bands[i][1].to, bands[0][0].to, 3) << "band " << i;
    EXPECT_GT(bands[i][1].from - bands[i][0].to, 20) << "band " << i;
  }
}

TEST_F(PrintTest, PageRangesAreLimitedToTheDocument) {
  readGpl();
  show();
  const int pages = wp->numPages;
  struct Case {
    int first, last, printed;
  } cases[] = {{0, 2, 2}, {-4, 1, 1}, {2, 999, pages - 1}, {3, 2, 0}, {pages, pages + 5, 1}};
  for (const Case& c : cases) {
    WpPrintRequest r;
    r.all = 0;
    r.firstPage = c.first;
    r.lastPage = c.last;
    ASSERT_EQ(print(r), 0) << c.first << ".." << c.last;
    EXPECT_EQ(countOf(slurp(ps()), "%%Page: "), c.printed) << c.first << ".." << c.last;
  }
  EXPECT_TRUE(filesIn(streams).empty());
}

TEST_F(PrintTest, APrinterWithoutAnOutputFileFailsClearly) {
  readFlow(para("One line to print."));
  show();
  WpPrintRequest r;
  r.printer = "lp1";
  EXPECT_NE(print(r), 0);
  EXPECT_NE(std::string(DsPrintMessage(wp)).find("lp1"), std::string::npos) << DsPrintMessage(wp);
  EXPECT_FALSE(wp->printing);
  EXPECT_TRUE(filesIn(streams).empty());
}

TEST_F(PrintTest, AStreamThatCannotBeMadeFailsWithItsMessage) {
  readFlow(para("One line to print."));
  show();
  setenv("TMPDIR", (dir + "/missing").c_str(), 1);
  WpPrintRequest r;
  EXPECT_NE(print(r), 0);
  EXPECT_NE(std::string(DsPrintMessage(wp)).find("Could not create print serializer temp file"), std::string::npos);
  EXPECT_EQ(std::string(DsPrintMessageArg(wp)), dir + "/missing");
  EXPECT_FALSE(wp->printing);
  EXPECT_EQ(ds().xScaleNum, 300);
}

// A second instance prints while the first is inside its job: each gets its own
// screen pages back.
TEST_F(PrintTest, EachInstanceKeepsItsOwnSavedPages) {
  readGpl();
  show();
  WPX* other = WpAllocGlobalStuct(0, 0);
  WpReadInfo otherInfo;
  ASSERT_EQ(WpReadDocFile((dir + "/gpl.doc").c_str(), other, &otherInfo), 0);
  DsInitWpInstance(other, 0, 0, 8500, 11000);
  FmInit(other);
  FmFormatDoc(other);
  DsRedrawScreen(other);
  const FmPage* mine = ds().dispPages;
  const FmPage* theirs = other->display->dispPages;
  ASSERT_TRUE(mine && theirs);
  WpPrintRequest first, second;
  first.outputFile = ps();
  second.outputFile = dir + "/other.ps";
  ASSERT_EQ(WpPrintStart(wp, &first), 0);
  ASSERT_EQ(WpPrintDoc(wp, &first), 0);
  ASSERT_EQ(WpPrintEnd(wp, &first), 0);
  ASSERT_EQ(WpPrintStart(other, &second), 0);
  WpResetPrintState(other, &second);
  EXPECT_EQ(ds().dispPages, mine);
  EXPECT_EQ(other->display->dispPages, theirs);
  // Both inside a job at once.
  ASSERT_EQ(WpPrintStart(wp, &first), 0);
  ASSERT_EQ(WpPrintStart(other, &second), 0);
  EXPECT_NE(WpPrintEnd(other, &second), -1);
  WpResetPrintState(wp, &first);
  EXPECT_EQ(ds().dispPages, mine);
  EXPECT_EQ(other->display->dispPages, theirs);
  WpFreeGlobalStruct(other);
}

// Page 1 drawn by Ghostscript at 75 dpi: every line starts, and every justified
// line ends, within 2 pixels of where the window shows it at zoom 100.
TEST_F(PrintTest, PageOneLinesUpWithTheWindow) {
  std::string flow;
  const std::string sentence =
      "The quick brown fox jumps over the lazy dog while the printer draws every word where the screen showed it. ";
  flow += para(sentence + sentence);
  flow += "<text \"" + sentence + sentence + sentence + "\">\n<para \"Justified\">\n";
  flow += para("Short closing line.");
  readFlow(flow,
           "<style \"Justified\" no-pageBreak no-keepWith no-block justifyFull firstIndent:0 leftIndent:0 rightIndent:0 "
           "lineSpacingMode2:6 lineSpacingCountHeight:1000 lineSpacingSep:0 preParaSpacing:0 postParaSpacing:0 level:0 "
           "hyphZone:750 hyphMinFrag:2 no-bold no-italic no-hyphenate color:\"Black\" face:\"Times\" size:12 position:0 >\n");
  show();
  const Picture window = redraw();
  WpPrintRequest r;
  ASSERT_EQ(print(r), 0) << DsPrintMessage(wp);
  const std::string ppm = run("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=ppmraw -r75 -dFirstPage=1 -dLastPage=1 "
                              "-dTextAlphaBits=1 -sOutputFile=- '" + ps() + "'");
  const Picture paper = paperOf(ppm);
  ASSERT_GT(paper.width, 0);

  const int originX = -ds().viewLeft, originY = DsMilsToPixY(wp, wp->pages[0].y) - ds().viewTop;
  auto dark = [](Rgb c) { return c.r + c.g + c.b < 3 * 128; };
  // The leftmost and rightmost dark columns of a band of page pixels.
  auto ends = [&](const Picture& p, int dx, int dy, int top, int bottom, int* left, int* right) {
    *left = INT32_MAX, *right = -1;
    for (int y = top; y < bottom; ++y)
      for (int x = 0; x < int(12240 * 75 / 1000); ++x) {
        const int px = x + dx, py = y + dy;
        if (px < 0 || py < 0 || px >= p.width || py >= p.height || !dark(p.at(px, py))) continue;
        *left = std::min(*left, x);
        *right = std::max(*right, x);
      }
  };
  int lines = 0, justifiedLines = 0, justifiedBead = 0;
  for (int b = 1, seen = 0; b < wp->numBeads && !justifiedBead; ++b)
    if (WpClassOf(wp, b) == ED_TEXT && ++seen == 2) justifiedBead = b;
  for (int u = 0; u < wp->pages[0].rects[0].numURects; ++u) {
    const FmURect& ur = wp->pages[0].rects[0].urects[u];
    for (int l = 0; l < ur.numLines; ++l) {
      const FmLine& line = ur.lines[l];
      const int top = line.y * 75 / 1000 + 2, bottom = (line.y + line.height) * 75 / 1000 - 2;
      int wl, wr, pl, pr;
      ends(window, originX, originY, top, bottom, &wl, &wr);
      ends(paper, 0, 0, top, bottom, &pl, &pr);
      if (wr < 0) continue;
      ++lines;
      EXPECT_NEAR(pl, wl, 2) << "line at " << line.y;
      // The justified paragraph's lines but its last.
      // (a line the layout stretched: its words split into gobs of their own).
      const bool justified = line.start.bead == justifiedBead && l + 1 < ur.numLines &&
                             ur.lines[l + 1].start.bead == justifiedBead && line.numGobs > 2;
      if (justified) {
        ++justifiedLines;
        EXPECT_NEAR(pr, wr, 2) << "justified line at " << line.y;
      }
    }
  }
  EXPECT_GE(lines, 6);
  EXPECT_GE(justifiedLines, 2);
}

// Mail merge: a data document of a header row and records prints a copy per
// record, each with that record's values.
class MergePrintTest : public PrintTest {
 protected:
  // A data document whose table has the rows, each a list of cell texts.
  std::string dataFile(const std::vector<std::vector<std::string>>& rows) {
    std::string flow;
    for (const auto& row : rows) {
      flow += "<row_start>\n";
      for (size_t c = 0; c < row.size(); ++c)
        flow += "<text \"" + row[c] + "\">\n<para \"Normal\" >\n<cell_end width:2000" +
                (c + 1 == row.size() ? " lastCellInRow" : "") + ">\n";
    }
    flow += "<para \"Normal\">\n";
    const std::string path = dir + "/data.doc";
    std::ofstream(path) << document(flow);
    return path;
  }
  static std::string document(const std::string& flow) {
    return "*BEGIN RIVAD VERSION=500/320 ENCODING=7BIT\n<Corvex Dedir>\n<Globals levelIndent:0 hyphMethod:4 "
           "changeBarPos:0>\n<start_styles>\n<style \"Normal\" no-pageBreak no-keepWith no-block justifyLeft "
           "firstIndent:0 leftIndent:0 rightIndent:0 lineSpacingMode2:6 lineSpacingCountHeight:1000 lineSpacingSep:0 "
           "preParaSpacing:0 postParaSpacing:0 level:0 hyphZone:750 hyphMinFrag:2 no-bold no-italic hyphenate "
           "color:\"Black\" face:\"Times\" size:12 position:0 >\n<end_styles>\n<start_flow>\n" + flow +
           "<section  next_page pageWidth:12240 pageHeight:15840 leftMargin:1440 rightMargin:1440 topMargin:1440 "
           "bottomMargin:1440 bindingMargin:0 sectNumFmt:-1 sectPageSep:\"\" pageNumFmt:0>\n<end_flow>\n"
           "<start_vars>\n<end_vars>\n<end_document>\n*END RIVAD\n";
  }
  static std::string merge(const std::string& method) {
    return "<start_field>\n<text \"merge " + method + "\">\n<field_value>\n<text \"x\">\n<end_field>\n";
  }
  // What the merge printed, page by page.
  std::vector<std::string> printedPages(const std::string& data, int* status) {
    WpPrintRequest r;
    r.mergeSource = data;
    *status = print(r);
    std::vector<std::string> pages;
    const std::string text = run("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=txtwrite -sOutputFile=- '" + ps() + "'");
    const int n = countOf(slurp(ps()), "%%Page: ");
    for (int p = 1; p <= n; ++p) {
      const std::string one = run("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=txtwrite -dFirstPage=" +
                                  std::to_string(p) + " -dLastPage=" + std::to_string(p) + " -sOutputFile=- '" + ps() + "'");
      std::string joined;
      for (const std::string& w : words(one)) joined += (joined.empty() ? "" : " ") + w;
      pages.push_back(joined);
    }
    return pages;
  }
};

TEST_F(MergePrintTest, EveryRecordPrintsACopyWithItsValues) {
  const std::string data = dataFile({{"Name", "City"}, {"Ann", "Oslo"}, {"Bob", "Lima"}, {"Cy", "Rome"}});
  readFlow("<text \"Dear \">\n" + merge("Name") + "<text \" of \">\n" + merge("City") + "<para \"Normal\">\n");
  show();
  int status = -1;
  EXPECT_EQ(printedPages(data, &status), (std::vector<std::string>{"Dear Ann of Oslo", "Dear Bob of Lima",
                                                                   "Dear Cy of Rome"}));
  EXPECT_EQ(status, 0) << wp->errorText;
  // The data and the tags are gone, the fields wait for their own evaluation.
  EXPECT_EQ(EdFindGlossaryByName(wp, "Merge$"), 0);
  EXPECT_EQ(WpGetNamedMark(wp, "$$MergeField-1$$"), nullptr);
  EXPECT_TRUE(wp->fieldsNeedEvaluation);
  EXPECT_FALSE(wp->printing);
}

TEST_F(MergePrintTest, FieldOptionsAndErrors) {
  const std::string data = dataFile({{"Name", "City"}, {"Ann", "Oslo"}, {"Bob", "Lima"}, {"Cy", "Rome"}});
  struct Case {
    const char* method;
    std::vector<std::string> pages;
    bool fails;
  } cases[] = {
      {"Nobody", {"ERROR: Specified field name not in data table"}, true},
      {"Name -rowOffset 1", {"Bob", "Cy", "ERROR: Record not found"}, false},
      {"Name -rowOffset -1", {"ERROR: Record not found", "Ann", "Bob"}, false},
      // Each copy takes two records; the last copy's second one is past the end.
      {"Name -rowAdvance 1", {"Bob", ""}, false},
      {"Name -rowOffset", {"ERROR: Missing a numeric argument", "ERROR: Missing a numeric argument",
                           "ERROR: Missing a numeric argument"}, false},
  };
  for (const Case& c : cases) {
    readFlow("<text \"[\">\n" + merge(c.method) + "<text \"]\">\n<para \"Normal\">\n");
    show();
    int status = -1;
    std::vector<std::string> expected;
    for (const std::string& p : c.pages) expected.push_back("[" + p + "]");
    EXPECT_EQ(printedPages(data, &status), expected) << c.method;
    EXPECT_EQ(status != 0, c.fails) << c.method;
    LayoutTest::TearDown();
    LayoutTest::SetUp();
  }
}

TEST_F(MergePrintTest, AHeaderOnlyTablePrintsNothing) {
  const std::string data = dataFile({{"Name", "City"}});
  readFlow("<text \"Dear \">\n" + merge("Name") + "<para \"Normal\">\n");
  show();
  int status = -1;
  EXPECT_TRUE(printedPages(data, &status).empty());
  EXPECT_EQ(status, 0);
}

TEST_F(MergePrintTest, DataWithoutATableIsRefused) {
  const std::string path = dir + "/plain.doc";
  std::ofstream(path) << document("<text \"no table\">\n<para \"Normal\">\n");
  readFlow("<text \"Dear \">\n" + merge("Name") + "<para \"Normal\">\n");
  show();
  WpPrintRequest r;
  r.mergeSource = path;
  EXPECT_EQ(print(r), 1);
  EXPECT_STREQ(wp->errorText, "Does not appear to contain Merge Data table");
  r.mergeSource = dir + "/missing.doc";
  EXPECT_GT(print(r), 10252);
  EXPECT_TRUE(filesIn(streams).empty());
}

// Fields in headers and footers are filled as well, and field codes shown before
// the merge are shown again afterwards.
TEST_F(MergePrintTest, HeadersAndFootersAreFilledAndFieldCodesComeBack) {
  const std::string data = dataFile({{"Name", "City"}, {"Ann", "Oslo"}, {"Bob", "Lima"}});
  readFlow("<text \"Hi \">\n" + merge("Name") + "<para \"Normal\">\n", "",
           "<section next_page pageWidth:8500 pageHeight:11000 leftMargin:1000 rightMargin:1000 topMargin:1000 "
           "bottomMargin:1000 oddHeader:Normal \"_KV_HF_H\" oddFooter:Normal \"_KV_HF_F\">\n",
           "<start_hdrftr \"_KV_HF_H\">\n<text \"From \">\n" + merge("City") +
               "<para \"Normal\">\n<end_hdrftr>\n<start_hdrftr \"_KV_HF_F\">\n<text \"To \">\n" + merge("Name") +
               "<para \"Normal\">\n<end_hdrftr>\n");
  show();
  ds().fieldCodes = true;
  int status = -1;
  EXPECT_EQ(printedPages(data, &status),
            (std::vector<std::string>{"From Oslo Hi Ann To Ann", "From Lima Hi Bob To Bob"}));
  EXPECT_EQ(status, 0) << wp->errorText;
  EXPECT_TRUE(ds().fieldCodes);
}

// The stream's page header: the section's trays, and its duplex code passed on
// only for the printer's two sides.
TEST_F(PrintTest, PageHeadersCarryTraysAndOnlyKnownDuplexCodes) {
  struct Case {
    int duplex, sent;
  } cases[] = {{3, 0}, {2, 2}, {1, 1}, {0, 0}};
  for (const Case& c : cases) {
    readFlow(para("A page of its own."), "",
             "<section next_page pageWidth:8500 pageHeight:11000 leftMargin:1000 rightMargin:1000 topMargin:1000 "
             "bottomMargin:1000 printSourceTray:2 printDestTray:1 duplex:" + std::to_string(c.duplex) + ">\n");
    show();
    WpPrintRequest r;
    r.outputFile = ps();
    ASSERT_EQ(WpPrintStart(wp, &r), 0);
    ASSERT_EQ(WpPrintDoc(wp, &r), 0);
    ASSERT_EQ(SEterm(), 0);
    const std::string s = slurp(r.streamPath);
    WpResetPrintState(wp, &r);
    EXPECT_TRUE(filesIn(streams).empty());
    auto be = [&](size_t at, int n) {
      uint32_t v = 0;
      for (int i = 0; i < n; ++i) v = v << 8 | uint8_t(s[at + size_t(i)]);
      return int32_t(n == 2 ? int16_t(v) : int32_t(v));
    };
    // After the three prelude lines: the new-page record.
    const size_t at = s.find("string 3\n") + 9;
    ASSERT_LT(at + 70, s.size());
    EXPECT_EQ(be(at, 2), 1);
    EXPECT_EQ(be(at + 4, 4), 8500);
    EXPECT_EQ(be(at + 8, 4), 11000);
    EXPECT_EQ(be(at + 12, 4), 1000);  // the ink's left edge
    const size_t trays = at + 12 + 16 + 32;
    EXPECT_EQ(be(trays, 4), 2);
    EXPECT_EQ(be(trays + 4, 4), 1);
    EXPECT_EQ(be(trays + 8, 4), c.sent) << c.duplex;
    LayoutTest::TearDown();
    LayoutTest::SetUp();
  }
}

// A printer-code field's words go into the print stream as printer controls, in the
// printer language they name, and print no text of their own; an afp comment first
// sends what was collected.
TEST_F(PrintTest, PrinterCodeFieldsBecomePrinterControls) {
  auto code = [](const std::string& words) {
    return "<start_field>\n<text \"printer_code " + words + "\">\n<field_value>\n<end_field>\n";
  };
  readFlow(code("-postscript -text %%Hi -ascii 65 -ascii x") + code("-afp -text T1 -comment note") +
               para("After the code."),
           "", kLetter);
  WpCompileAllFields(wp);
  show();
  WpPrintRequest r;
  r.outputFile = ps();
  ASSERT_EQ(WpPrintStart(wp, &r), 0);
  ASSERT_EQ(WpPrintDoc(wp, &r), 0);
  ASSERT_EQ(SEterm(), 0);
  const std::string s = slurp(r.streamPath);
  WpResetPrintState(wp, &r);
  auto be = [&](size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = v << 8 | uint8_t(s[at + size_t(i)]);
    return int32_t(v);
  };
  // Each control: the printer type, the text's length, the text.
  struct Case {
    std::string text;
    int type;
  } cases[] = {{"%%HiA", 1}, {"T1", 5}};
  for (const Case& c : cases) {
    const size_t at = s.find(c.text);
    ASSERT_NE(at, std::string::npos) << c.text;
    ASSERT_GE(at, 8u);
    EXPECT_EQ(be(at - 8), c.type) << c.text;
    EXPECT_EQ(be(at - 4), int(c.text.size())) << c.text;
  }
  const size_t note = s.find("note");
  ASSERT_NE(note, std::string::npos);
  EXPECT_GT(note, s.find("T1"));
  EXPECT_EQ(s.find("printer_code"), std::string::npos) << "the method is not printed";
}

// A document of a three by three table, a header and a footer with page fields, a
// page break and two sections prints each page's words in reading order, on as many
// pages as its layout has.
TEST_F(MergePrintTest, ATableHeaderFooterFieldsABreakAndTwoSectionsPrintPageByPage) {
  const std::string hf = " oddHeader:Normal \"_KV_HF_H\" oddFooter:Normal \"_KV_HF_F\"";
  const std::string section =
      "<section next_page pageWidth:8500 pageHeight:11000 leftMargin:1000 rightMargin:1000 topMargin:1000 "
      "bottomMargin:1000" + hf + ">\n";
  std::string table;
  for (int r = 1; r <= 3; ++r) {
    table += "<row_start>\n";
    for (int c = 1; c <= 3; ++c)
      table += para(std::string(1, 'r').append(std::to_string(r)) + std::string(1, 'c').append(std::to_string(c))) + "<cell_end width:2000" +
               (c == 3 ? " lastCellInRow" : "") + ">\n";
  }
  auto field = [](const char* kind) {
    return "<start_field>\n<text \"" + std::string(kind) + "\">\n<field_value>\n<text \"0\">\n<end_field>\n";
  };
  readFlow(para("Title one") + table + para("Before the break") + "<page_break>\n" + para("On page two") + section +
               para("Second section"),
           "", section,
           "<start_hdrftr \"_KV_HF_H\">\n<text \"Head\">\n<para \"Normal\">\n<end_hdrftr>\n"
           "<start_hdrftr \"_KV_HF_F\">\n<text \"Page \">\n" + field("page_number") + "<text \" of \">\n" +
               field("page_count") + "<para \"Normal\">\n<end_hdrftr>\n");
  WpCompileAllFields(wp);
  show();
  ASSERT_EQ(wp->numPages, 3);
  // What the idle pass does before the user prints: the fields take their values.
  EdEvaluateFieldsInRange(wp, 1, wp->numBeads - 1, 0);
  FmFormatDoc(wp);
  int status = -1;
  EXPECT_EQ(printedPages("", &status),
            (std::vector<std::string>{"Head Title one r1c1 r1c2 r1c3 r2c1 r2c2 r2c3 r3c1 r3c2 r3c3 Before the break "
                                      "Page 1 of 3",
                                      "Head On page two Page 2 of 3", "Head Second section Page 3 of 3"}));
  EXPECT_EQ(status, 0) << DsPrintMessage(wp);
}

// A long document's stream is read a window at a time: records and pictures that
// stand across the windows' edges, and texts of odd lengths that leave the next
// record at an odd offset, print as the stream read whole prints them.
TEST(PrintStream, AStreamLongerThanTheReadersWindowPrintsAsItsWholeBytesDo) {
  const std::string dir = ::testing::TempDir() + "stream_" + std::to_string(getpid());
  mkdir(dir.c_str(), 0700);
  const std::string stream = dir + "/long.se", out = dir + "/long.ps";
  ASSERT_EQ(SEinit(stream.c_str()), 0);
  TmAmSE = 1;
  std::vector<uint8_t> pixels(size_t(300) * 151);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i * 7 + i / 300);
  for (int page = 0; page < 60; ++page) {
    se_newpage(0, 8500, 11000, 0, 0, 0, 0, nullptr, nullptr, 0, 0, 0);
    for (int line = 0; line < 40; ++line) {
      const std::string text = "Page " + std::to_string(page) + " line " + std::to_string(line) + (line % 3 ? "" : ".");
      std::free(KvPrintText(nullptr, text.c_str(), 1000, 1000 + 200 * line, "Times", 120000, 10000, 10000, 0, 0,
                            0x000000FFu, 0, 0, nullptr));
    }
    const int rows = 150 + page % 2;
    Point corners[5] = {{1000, 9000}, {4000, 9000}, {4000, 10500}, {1000, 10500}, {1000, 9000}};
    path placement{5, 0, corners, nullptr};
    FillPattern attrs{};
    attrs.lineJoin = 3;
    const SeImage image{rows, 300, 8, 300, 0, pixels.data(), nullptr, nullptr, 0};
    kv_se_pimage(nullptr, &corners[0].x, &image, &attrs, &placement, 1.0, 1.0, nullptr, nullptr);
  }
  TmAmSE = 0;
  ASSERT_EQ(SEterm(), 0);
  const std::string bytes = slurp(stream);
  ASSERT_GT(bytes.size(), size_t(2) << 20);
  char why[256] = {};
  std::string whole;
  ASSERT_EQ(kvStreamToPostScript(stream.c_str(), out.c_str(), "long", why), 0) << why;
  ASSERT_EQ(kvStreamBytesToPostScript(bytes, "long", &whole, why), 0) << why;
  const std::string printed = slurp(out);
  EXPECT_EQ(countOf(printed, "%%Page: "), 60);
  EXPECT_TRUE(printed == whole);
  // Cut inside its last picture, the stream fails as it does when read whole.
  ASSERT_EQ(truncate(stream.c_str(), off_t(bytes.size() - 5000)), 0);
  EXPECT_EQ(kvStreamToPostScript(stream.c_str(), out.c_str(), "long", why), 1);
  char wholeWhy[256] = {};
  EXPECT_EQ(kvStreamBytesToPostScript(bytes.substr(0, bytes.size() - 5000), "long", &whole, wholeWhy), 1);
  EXPECT_STREQ(why, wholeWhy);
  unlink(stream.c_str());
  unlink(out.c_str());
  rmdir(dir.c_str());
}
