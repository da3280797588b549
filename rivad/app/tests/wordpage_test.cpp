// Word documents through the Word filter and the batch print, the pages read back
// by ghostscript: what LibreOffice prints of the same file is on our pages too.
#include <gtest/gtest.h>

#include "wptestrun.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kBin = KV_BIN_DIR;
const std::string kWordData = KV_CORPUS "/../../filters/word/tests/data/";

struct Work {
  std::string path;
  Work() {
    path = ::testing::TempDir() + "wordpage_" + std::to_string(getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::create_directories(path);
  }
  ~Work() { std::filesystem::remove_all(path); }
  std::string file(const std::string& n) const { return path + "/" + n; }

  // The fixture through the Word filter; the Dedir document's path.
  std::string filtered(const std::string& doc) const {
    std::filesystem::copy_file(kWordData + doc, file(doc), std::filesystem::copy_options::overwrite_existing);
    const std::string kw = file(doc + ".kw");
    const Ran r = sh("cd " + q(path) + " && env -u DISPLAY " + kBin + "/kvhost filter libkvmsw.so " + q(doc) + " " + q(kw));
    EXPECT_EQ(r.status, 0) << r.out;
    return kw;
  }

  Ran words(const std::string& options) const {
    return sh("env -u DISPLAY TMPDIR=" + q(path) + " KVHOME=" + q(KV_TEXTFONTS_SUITE) + " " + kBin +
              "/kvhost run libwords -B -v " + options);
  }

  // The batch print of the document, each page as the text ghostscript reads on it.
  std::vector<std::string> pages(const std::string& kw) const {
    const std::string ps = kw + ".ps", out = kw + "-page%d.txt";
    const auto page = [&](int p) { return kw + "-page" + std::to_string(p) + ".txt"; };
    const Ran r = words(q(kw) + " -P -file " + q(ps));
    EXPECT_EQ(r.status, 0) << r.out;
    for (int p = 1; std::filesystem::exists(page(p)); ++p) std::filesystem::remove(page(p));
    EXPECT_EQ(sh("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=txtwrite -sOutputFile=" + q(out) + " " + q(ps)).status, 0);
    std::vector<std::string> got;
    for (int p = 1; std::filesystem::exists(page(p)); ++p) got.push_back(slurp(page(p)));
    return got;
  }

  // The runs of text ghostscript reads on the first page of the batch print, each
  // with its left and right edge and its baseline (points from the page's top).
  struct Run {
    double left, right, baseline;
    std::string text;
  };
  std::vector<Run> runs(const std::string& kw) const {
    const std::string ps = kw + ".ps";
    const Ran r = words(q(kw) + " -P -file " + q(ps) + " -first 1 -last 1");
    EXPECT_EQ(r.status, 0) << r.out;
    const Ran xml = sh("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=txtwrite -dTextFormat=0 -sOutputFile=- " + q(ps));
    std::vector<Run> got;
    std::istringstream in(xml.out);
    for (std::string line; std::getline(in, line);) {
      double x0, y0, x1, y1;
      if (std::sscanf(line.c_str(), "<span bbox=\"%lf %lf %lf %lf\"", &x0, &y0, &x1, &y1) == 4) {
        got.push_back({x0, x1, y0, ""});
      } else if (const size_t c = line.find(" c=\""); c != std::string::npos && !got.empty()) {
        const std::string ch = line.substr(c + 4, line.rfind('"') - c - 4);
        got.back().text += ch == "&quot;" ? "\"" : ch == "&amp;" ? "&" : ch == "&lt;" ? "<" : ch == "&gt;" ? ">" : ch;
      }
    }
    return got;
  }

  // The text layout (-A) of the document.
  std::string layout(const std::string& kw) const {
    const Ran r = words(q(kw) + " -A " + q(kw + ".txt"));
    EXPECT_EQ(r.status, 0) << r.out;
    return slurp(kw + ".txt");
  }
};

// How often each of the words "<prefix>0000" ... is in text, in order of the words
// (the text layout writes a note's mark before its first word).
std::vector<int> wordCounts(const std::string& text, const std::string& prefix, int count) {
  std::vector<int> seen(size_t(count), 0);
  std::istringstream in(text);
  for (std::string w; in >> w;) {
    const size_t at = w.find(prefix);
    if (at == std::string::npos || !std::isdigit(static_cast<unsigned char>(w[at + prefix.size()]))) continue;
    const int n = std::atoi(w.c_str() + at + prefix.size());
    if (n >= 0 && n < count) ++seen[size_t(n)];
  }
  return seen;
}

// What ghostscript finds marked on the first page of a PostScript file, in points
// from the page's bottom left, with ghostscript's report.
struct Box {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  std::string report;
};
Box markedBox(const std::string& ps) {
  Box b;
  b.report = sh("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=bbox " + q(ps)).out;
  const size_t at = b.report.find("%%HiResBoundingBox:");
  if (at == std::string::npos ||
      std::sscanf(b.report.c_str() + at, "%%%%HiResBoundingBox: %lf %lf %lf %lf", &b.x0, &b.y0, &b.x1, &b.y1) != 4)
    ADD_FAILURE() << "no bounding box: " << b.report;
  return b;
}

std::string joined(const std::vector<std::string>& pages) {
  std::string all;
  for (const std::string& p : pages) all += p;
  return all;
}

// A footnote of 1,500 words whose reference stands in the document's last lines
// goes on over as many pages as it needs (LibreOffice prints three), every word
// once, in print and in the text layout; also when no body text follows the
// reference's paragraph.
TEST(WordPage, ALongFootnoteAfterTheLastBodyTextGoesOnToItsEnd) {
  Work w;
  const std::string kw = w.filtered("shortnote-1500.doc");
  std::string text = slurp(kw);
  const size_t last = text.find("<text \"Last body line.\">\n");
  ASSERT_NE(last, std::string::npos);
  text.erase(last, std::string("<text \"Last body line.\">\n").size());
  const std::string bare = w.file("bare.kw");
  std::ofstream(bare) << text;
  const std::vector<int> once(1500, 1);
  for (const std::string& doc : {kw, bare}) {
    const std::vector<std::string> pages = w.pages(doc);
    EXPECT_EQ(pages.size(), 3u) << doc;
    EXPECT_EQ(wordCounts(joined(pages), "nt", 1500), once) << doc;
    ASSERT_FALSE(pages.empty());
    EXPECT_NE(pages.back().find("nt1499"), std::string::npos) << pages.back();
    EXPECT_EQ(wordCounts(w.layout(doc), "nt", 1500), once) << doc;
  }
}

// Text in a text box and in the text boxes of shapes prints whole: the frame grows
// to its lines where they are taller than the height Word stored, and no further:
// the page is the one page LibreOffice prints, nothing marked below its last line
// (the boxes' shading reached the page's foot and the last line went to a page 2).
TEST(WordPage, TextBoxesAndShapesPrintAllTheirText) {
  Work w;
  const std::string kw = w.filtered("w04_shapes.doc");
  const std::vector<std::string> pages = w.pages(kw);
  EXPECT_EQ(pages.size(), 1u);
  const std::string printed = joined(pages);
  for (const char* text : {"Text box first paragraph kestrel.", "Text box second paragraph osprey.", "heron",
                           "Ellipse text egret", "After shapes text ends albatross."})
    EXPECT_NE(printed.find(text), std::string::npos) << text << "\n" << printed;
  const std::vector<Work::Run> runs = w.runs(kw);
  const auto last = std::find_if(runs.begin(), runs.end(), [](const Work::Run& r) {
    return r.text.find("After shapes text ends albatross.") != std::string::npos;
  });
  ASSERT_NE(last, runs.end());
  const Box box = markedBox(kw + ".ps");
  EXPECT_GE(box.y0, 29.7 * 72 / 2.54 - last->baseline - 6) << box.report;
}

// Text beside a picture or a text box anchored to its paragraph: the frame starts
// at its paragraph's top, so the paragraph's first line is beside it, and the
// first line below the frame goes below the last line beside it: no two lines of
// the page stand less than a line apart (they stood 1 point apart).
TEST(WordPage, LinesBesideAFrameAndBelowItDoNotOverlap) {
  Work w;
  const struct {
    const char* doc;
    const char* firstLine;
    double frameLeft;  // points
  } cases[] = {{"wrap1.doc", "Line1 word", 396.9}, {"tall.doc", "", 0}, {"textbox3.doc", "", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.doc);
    const std::vector<Work::Run> runs = w.runs(w.filtered(c.doc));
    ASSERT_GT(runs.size(), 5u);
    // Lines side by side (the body's and a text box's) need not share baselines.
    for (const Work::Run& a : runs)
      for (const Work::Run& b : runs)
        if (&a != &b && a.left < b.right && b.left < a.right && a.baseline < b.baseline) {
          EXPECT_GE(b.baseline - a.baseline, 9.0) << "\"" << a.text << "\" and \"" << b.text << "\"";
        }
    if (!*c.firstLine) continue;
    const auto first = std::find_if(runs.begin(), runs.end(), [&](const Work::Run& r) {
      return r.text.find(c.firstLine) != std::string::npos;
    });
    ASSERT_NE(first, runs.end());
    for (const Work::Run& r : runs) {
      if (r.baseline == first->baseline) {
        EXPECT_LE(r.right, c.frameLeft) << r.text;
      }
    }
  }
}

// A picture anchored to a paragraph stands beside that paragraph's first line on a
// page whose header pushes the text down, as LibreOffice prints it: the paragraph
// before it, whose line holds a picture as tall as the space above the frame, keeps
// its line whole. The frame was placed from the lines laid out before the header
// was: it stood beside the line before its paragraph, cutting that line in two.
TEST(WordPage, APictureAnchoredToAParagraphStandsBesideItBelowAHeader) {
  Work w;
  const std::vector<Work::Run> runs = w.runs(w.filtered("headframe.doc"));
  const auto find = [&](const char* text) {
    return std::find_if(runs.begin(), runs.end(),
                        [&](const Work::Run& r) { return r.text.find(text) != std::string::npos; });
  };
  const auto before = find("First paragraph"), after = find("beside a picture."), anchored = find("Anchored paragraph");
  ASSERT_NE(before, runs.end());
  ASSERT_NE(after, runs.end());
  ASSERT_NE(anchored, runs.end());
  EXPECT_EQ(before->baseline, after->baseline) << after->text;
  // The 4 cm frame stands in the middle of the column (57 to 538 points): the
  // paragraph's first line goes on right of it.
  const double frameRight = (57 + 538 + 4 * 72 / 2.54) / 2;
  EXPECT_LT(anchored->right, frameRight - 4 * 72 / 2.54) << anchored->text;
  EXPECT_TRUE(std::any_of(runs.begin(), runs.end(), [&](const Work::Run& r) {
    return r.baseline == anchored->baseline && r.left >= frameRight - 2;
  })) << "nothing right of the frame on the line of \"" << anchored->text << "\"";
}

// A document of many pages whose first line reads "The report has <page count>
// pages." and whose footer reads "Page <page number> of <page count>", the count's
// value stored as 999 (as a Word document stores the count Word last had): every
// page shows the count of pages the document has here, in print and in the text
// layout (which leaves footers out).
std::string pageCountDocument(const Work& w, int paragraphs) {
  std::string doc = "*BEGIN RIVAD VERSION=500/320 ENCODING=7BIT\n<Corvex Dedir>\n<start_styles>\n"
                    "<style \"Normal\" face:\"Times\" size:12>\n<end_styles>\n<start_flow>\n"
                    "<text \"The report has \">\n<start_field fieldType:20>\n<text \"page_count \">\n<field_value>\n"
                    "<text \"999\">\n<end_field>\n<text \" pages.\">\n<para \"Normal\">\n";
  for (int i = 0; i < paragraphs; ++i)
    doc += "<text \"Paragraph " + std::to_string(i) +
           " holds enough words to fill two lines of the page, the words of an ordinary report, one after "
           "another.\">\n<para \"Normal\">\n";
  doc += "<section pageWidth:8500 pageHeight:11000 leftMargin:1000 rightMargin:1000 topMargin:1000 "
         "bottomMargin:1000 oddFooter:Normal \"_KV_HF_1\">\n<end_flow>\n<start_hdrftr \"_KV_HF_1\">\n"
         "<text \"Page \">\n<start_field fieldType:19>\n<text \"page_number \">\n<field_value>\n<text \"1\">\n"
         "<end_field>\n<text \" of \">\n<start_field fieldType:20>\n<text \"page_count \">\n<field_value>\n"
         "<text \"999\">\n<end_field>\n<para \"Normal\">\n<end_hdrftr>\n<start_vars>\n<end_vars>\n<end_document>\n"
         "*END RIVAD\n";
  const std::string path = w.file("pages.kw");
  std::ofstream(path) << doc;
  return path;
}

TEST(WordPage, APageCountFieldShowsThePagesTheDocumentHas) {
  Work w;
  const std::string doc = pageCountDocument(w, 400);
  const std::vector<std::string> pages = w.pages(doc);
  ASSERT_GE(pages.size(), 12u);
  const std::string count = std::to_string(pages.size()), has = "The report has " + count + " pages.";
  EXPECT_NE(pages[0].find(has), std::string::npos) << pages[0];
  for (size_t p = 0; p < pages.size(); ++p)
    EXPECT_NE(pages[p].find("Page " + std::to_string(p + 1) + " of " + count), std::string::npos) << pages[p];
  // The text layout's pages are its own: its count is of those.
  const std::string text = w.layout(doc);
  const size_t at = text.find("The report has ");
  ASSERT_NE(at, std::string::npos) << text.substr(0, 200);
  EXPECT_GE(std::atoi(text.c_str() + at + 15), 12) << text.substr(at, 40);
  EXPECT_EQ(text.find("999"), std::string::npos);
}

// A picture anchored to the page (3 x 3 cm at 14 cm, 20 cm of an A4 page) prints
// there, as LibreOffice prints it: what is marked on the page ends at the
// picture's right and bottom edges (ghostscript's bounding box, in points from the
// page's bottom left), where it printed at 16.0 x 22.6 cm, placed by its paragraph.
TEST(WordPage, APictureAnchoredToThePageIsPlacedOnThePage) {
  Work w;
  const std::string kw = w.filtered("pagepic.doc");
  const Ran r = w.words(q(kw) + " -P -file " + q(kw + ".ps"));
  ASSERT_EQ(r.status, 0) << r.out;
  const Box box = markedBox(kw + ".ps");
  const double cm = 72 / 2.54, pageHeight = 29.7 * cm;
  EXPECT_NEAR(box.x1, 17 * cm, 2) << box.report;
  EXPECT_NEAR(box.y0, pageHeight - 23 * cm, 2) << box.report;
}

// The lines ghostscript reads on a page (those with any text).
int lineCount(const std::string& page) {
  int n = 0;
  std::istringstream in(page);
  for (std::string line; std::getline(in, line);)
    if (line.find_first_not_of(" \t\r") != std::string::npos) ++n;
  return n;
}

// Sixty keep-with-next paragraphs of two to four lines after one plain line: the
// chain cannot stand on the first page's rest, so it starts the second page, as
// LibreOffice prints it (1, 50, 48 and 48 lines), and being longer than a page it
// fills each page and goes on. Taking it off a page stopped a line or two short
// of its start, inside a paragraph, so pages of 2 and 1 lines were left between
// full ones (7 pages: 1, 2, 45, 1, 45, 45 and 10 lines).
TEST(WordPage, AKeepWithNextChainLongerThanAPageFillsThePagesItRunsOver) {
  Work w;
  const std::vector<std::string> pages = w.pages(w.filtered("n17_keepchain.doc"));
  ASSERT_GE(pages.size(), 4u);
  EXPECT_EQ(lineCount(pages[0]), 1) << pages[0];
  EXPECT_NE(pages[0].find("Opening line."), std::string::npos) << pages[0];
  int full = 0;
  for (const std::string& p : pages) full = std::max(full, lineCount(p));
  for (size_t p = 1; p + 1 < pages.size(); ++p) EXPECT_GE(lineCount(pages[p]), full - 3) << "page " << p + 1;
  const std::string all = joined(pages);
  size_t at = 0;
  for (int i = 0; i < 60; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "Chained %02d ", i);
    const size_t next = all.find(name, at);
    ASSERT_NE(next, std::string::npos) << name;
    EXPECT_EQ(all.find(name, next + 1), std::string::npos) << name;
    at = next;
  }
  EXPECT_NE(pages.back().find("Chain end paragraph."), std::string::npos) << pages.back();
}

// A table of 17 cm (three columns of twelve rows) in a section of two 8.2 cm
// columns keeps within its column: every cell's word prints, none over the next
// column's text. The third column ran under the right-hand column's lines (seven
// pairs of words over each other); LibreOffice cuts the table at the column's
// edge and loses the third column's words.
TEST(WordPage, ATableWiderThanItsColumnKeepsWithinIt) {
  Work w;
  const std::vector<Work::Run> runs = w.runs(w.filtered("n22_widetable.doc"));
  for (const Work::Run& a : runs)
    for (const Work::Run& b : runs)
      if (&a < &b && a.left < b.right - 0.5 && b.left < a.right - 0.5 && std::abs(a.baseline - b.baseline) < 6)
        ADD_FAILURE() << "\"" << a.text << "\" and \"" << b.text << "\" over each other";
  const auto right = std::find_if(runs.begin(), runs.end(), [](const Work::Run& r) {
    return r.text.find("Column paragraph 3.") != std::string::npos;
  });
  ASSERT_NE(right, runs.end());
  for (int row = 0; row < 12; ++row)
    for (int column = 0; column < 3; ++column) {
      const std::string cell = "ct" + std::to_string(row) + std::to_string(column);
      const auto at = std::find_if(runs.begin(), runs.end(), [&](const Work::Run& r) {
        return (" " + r.text + " ").find(" " + cell + " ") != std::string::npos;
      });
      ASSERT_NE(at, runs.end()) << cell;
      EXPECT_LT(at->right, right->left) << cell;
    }
}

// Where a picture is: the edges (points from the page's top left) of what is
// printed in colour on the first page of a PostScript file between two heights, as
// ghostscript draws it at 72 dpi; all -1 when nothing is.
struct Extent {
  int left = -1, top = -1, right = -1, bottom = -1;
};
Extent colouredExtent(const std::string& ps, double top, double bottom) {
  const Ran r = sh("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=ppmraw -r72 -dFirstPage=1 -dLastPage=1 -sOutputFile=- " +
                   q(ps));
  const std::string& d = r.out;
  size_t at = 2;
  int fields[3] = {0, 0, 0};
  for (int& f : fields) {
    while (at < d.size() && (std::isspace(static_cast<unsigned char>(d[at])) || d[at] == '#')) {
      if (d[at] == '#') at = d.find('\n', at);
      ++at;
    }
    f = std::atoi(d.c_str() + at);
    at = d.find_first_not_of("0123456789", at);
  }
  ++at;
  const int width = fields[0], height = fields[1];
  Extent e;
  for (int y = std::max(int(top), 0); y < std::min(int(bottom), height); ++y)
    for (int x = 0; x < width; ++x) {
      const size_t p = at + (size_t(y) * size_t(width) + size_t(x)) * 3;
      if (p + 3 > d.size()) return e;
      const auto c = [&](int i) { return static_cast<unsigned char>(d[p + size_t(i)]); };
      if (std::max({c(0), c(1), c(2)}) - std::min({c(0), c(1), c(2)}) <= 12) continue;
      e.left = e.left < 0 ? x : std::min(e.left, x);
      e.right = std::max(e.right, x);
      if (e.top < 0) e.top = y;
      e.bottom = y;
    }
  return e;
}

// A picture anchored to a paragraph of its own in a table cell stands where its
// anchor places it across the cell, as LibreOffice prints it (the edges below are
// those of its PDF, in points): centred, at the right, 2 cm from the cell's left,
// and the repro's centred picture. Each stood at the cell's left.
TEST(WordPage, APictureInATableCellStandsWhereItsAnchorPlacesIt) {
  Work w;
  const struct {
    const char* doc;
    const char* above;
    const char* below;
    int left, right;
  } cases[] = {{"cellplace.doc", "Row 0 above", "Row 0 below", 184, 268},
               {"cellplace.doc", "Row 1 above", "Row 1 below", 309, 393},
               {"cellplace.doc", "Row 2 above", "Row 2 below", 116, 200},
               {"n12_cellpic.doc", "Caption above", "Caption below", 121, 233}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.above);
    const std::string kw = w.filtered(c.doc);
    const std::vector<Work::Run> runs = w.runs(kw);
    const auto find = [&](const char* text) {
      return std::find_if(runs.begin(), runs.end(),
                          [&](const Work::Run& r) { return r.text.find(text) != std::string::npos; });
    };
    const auto above = find(c.above), below = find(c.below);
    ASSERT_NE(above, runs.end());
    ASSERT_NE(below, runs.end());
    const Extent picture = colouredExtent(kw + ".ps", above->baseline + 4, below->baseline - 12);
    EXPECT_NEAR(picture.left, c.left, 3);
    EXPECT_NEAR(picture.right, c.right, 3);
  }
}

// Pictures that Word wraps on one side only (square wrapping, its anchor record's
// wrap side): the text beside each runs on that side alone, as LibreOffice prints
// it: on the larger side with the picture 2 cm and 12 cm from the column's left
// and on the left with it centred (the sides equal, as long-L3's Para81), on the
// left only and on the right only. The text ran on both sides of every one.
TEST(WordPage, APictureWrappedOnOneSideHasTheTextBesideItOnThatSide) {
  Work w;
  const std::string kw = w.filtered("wrapside.doc");
  const std::vector<Work::Run> runs = w.runs(kw);
  const bool textLeft[] = {false, true, true, true, false};
  const auto start = [&](int i) {
    const std::string name = "Case" + std::to_string(i) + " ";
    return std::find_if(runs.begin(), runs.end(),
                        [&](const Work::Run& r) { return r.text.find(name) != std::string::npos; });
  };
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const auto first = start(i), next = start(i + 1);
    ASSERT_NE(first, runs.end());
    const Extent picture =
        colouredExtent(kw + ".ps", first->baseline - 14, next == runs.end() ? 842 : next->baseline - 14);
    ASSERT_GE(picture.left, 0);
    int beside = 0;
    for (const Work::Run& r : runs) {
      if (r.baseline < picture.top + 12 || r.baseline > picture.bottom) continue;
      ++beside;
      if (textLeft[i]) {
        EXPECT_LE(r.right, picture.left + 1) << r.text;
      } else {
        EXPECT_GE(r.left, picture.right - 1) << r.text;
      }
    }
    EXPECT_GE(beside, 3);
  }
}

}  // namespace

// A picture wider than its table cell (a 5 cm picture in a cell of a three-column
// table narrowed to its column, g10_widetblpic.doc; a 6 cm picture in the narrow
// first column of a two-column table, g18_picwidecell.doc) is narrowed to the cell
// in proportion: it stands between the texts of the cells beside it, where it kept
// its width and covered them (and, centred in the one-column case, stood 42 points
// left of the margin).
TEST(WordPage, APictureWiderThanItsCellIsNarrowedToTheCell) {
  Work w;
  const struct {
    const char* doc;
    const char* above;  // the line above the picture's row and the one below it
    const char* below;
    const char* before;  // the text left of the picture (its cell's left edge when none)
    const char* after;   // the text right of it
  } cases[] = {{"g10_widetblpic.doc", "velvet falcon.", "wp d", "Juniper", "wp c"},
               {"g18_picwidecell.doc", "Opening of g18.", "pw under a", nullptr, "Beside"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.doc);
    const std::string kw = w.filtered(c.doc);
    const std::vector<Work::Run> runs = w.runs(kw);
    const auto find = [&](const char* text) {
      return std::find_if(runs.begin(), runs.end(),
                          [&](const Work::Run& r) { return r.text.find(text) != std::string::npos; });
    };
    const auto above = find(c.above), below = find(c.below), after = find(c.after);
    ASSERT_NE(above, runs.end());
    ASSERT_NE(below, runs.end());
    ASSERT_NE(after, runs.end());
    const Extent picture = colouredExtent(kw + ".ps", above->baseline + 4, below->baseline - 12);
    ASSERT_GE(picture.left, 0);
    // The left edge of its cell is that of the text under it in the next row.
    const double left = c.before ? find(c.before)->right : below->left;
    EXPECT_GE(picture.left, left - 6);
    EXPECT_LE(picture.right, after->left - 2);
    // Narrowed in proportion: 5 by 3 cm and 6 by 3 cm.
    const double ratio = double(picture.right - picture.left + 1) / (picture.bottom - picture.top + 1);
    EXPECT_NEAR(ratio, c.before ? 5.0 / 3 : 2.0, 0.25);
  }
}
