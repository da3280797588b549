// Print jobs run to PostScript files and read back with Ghostscript: the pages a
// sheet cuts into, the texts on each page, headers and footers, the failures that
// spool nothing, and the formula listing.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "attrpool.h"
#include "funcs.h"
#include "evalsheet.h"
#include "hdrftr.h"
#include "kvfontsetup.h"
#include "kvprint.h"
#include "kvvalue.h"
#include "objtable.h"
#include "prtdraw.h"
#include "prtjob.h"
#include "shadeblk.h"
#include "startup.h"
#include "ssxinit.h"
#include "suitedirs.h"
#include "views.h"
#include "viewspans.h"

#include "printjob.h"

namespace {


TEST(PrintJobs, PagesAndTheirCellsFollowTheArithmetic) {
  PrintJob j;
  fill(j, 12, 80);
  ViewObj* v = j.view();
  const int size = ssPrtFont(j.ctx, *SS_GET_DEF_FONT_INFO(j.ctx)).size;
  const double zero = zeroWidth(size);
  ASSERT_GT(zero, 0);
  const int chars = v->defColWidth;
  v->colWidths[3] = 40;  // an over-wide column
  ssHideLines(j.ctx, j.ctx->curWin->view, false, 5, 5);
  ssHideLines(j.ctx, j.ctx->curWin->view, true, 10, 12);
  ASSERT_EQ(j.print(), 0) << (j.ctx->errorText ? j.ctx->errorText : "");
  // The test's own cut: 7,500 mils less the text inset across, 10,000 down.
  const int room = 7500 - 19, down = 10000 - 19;
  auto colWidth = [&](int c) { return int(zero) * (c == 3 ? 40 : chars) + 39; };
  std::vector<std::pair<int, int>> colPages;
  for (int c = 0; c < 12;) {
    if (c == 5) {
      ++c;
      continue;
    }
    int sum = 0, first = c, last = c;
    while (c < 12) {
      if (c == 5) {
        ++c;
        continue;
      }
      if (sum + colWidth(c) > room && sum > 0) break;
      sum += colWidth(c);
      last = c++;
      if (sum >= room) break;
    }
    colPages.emplace_back(first, last);
  }
  const int rowHeight = int(std::ceil(j.view()->defRowHeight * 1000.0 / 72)) + 39;
  const int rowsPerPage = down / rowHeight;
  const int shownRows = 80 - 3;
  const int pageRows = (shownRows + rowsPerPage - 1) / rowsPerPage;
  EXPECT_EQ(j.pages(), int(colPages.size()) * pageRows);
  // Page 1 starts at the first cell and ends at its page's last column and row.
  const std::string first = j.pageText(1);
  EXPECT_TRUE(has(first, "c0r0")) << first;
  const int lastRow = rowsPerPage - 1 + 3;  // three rows hidden before it
  EXPECT_TRUE(has(first, "c" + std::to_string(colPages[0].second) + "r" + std::to_string(lastRow))) << first;
  EXPECT_FALSE(has(first, "c" + std::to_string(colPages[0].second + 1) + "r0")) << first;
  EXPECT_FALSE(has(first, "r10 ")) << first;
  // Page 2 holds the next columns of the same rows.
  const std::string second = j.pageText(2);
  EXPECT_TRUE(has(second, "c" + std::to_string(colPages[1].first) + "r0")) << second;
  EXPECT_TRUE(j.spoolEmpty());
}

TEST(PrintJobs, FitTwoByOneAndFiftyPercent) {
  PrintJob j;
  fill(j, 20, 30);
  SSPageSetup& p = j.ctx->doc->page;
  p.flags |= PAGE_FIT;
  p.pagesWide = 2;
  p.pagesTall = 1;
  ASSERT_EQ(j.print(), 0);
  EXPECT_EQ(j.pages(), 2);
  EXPECT_TRUE(has(j.pageText(2), "c19r29"));
  // Twenty columns take two pages across at 100%; fourteen fit one at 50%.
  p.flags &= uint8_t(~PAGE_FIT);
  p.scaleByPercent = 1;
  p.scalePercent = 50;
  ssHideLines(j.ctx, j.ctx->curWin->view, false, 14, 19);
  ASSERT_EQ(j.print(), 0);
  EXPECT_EQ(j.pages(), 1);
  const std::string page = j.pageText(1);
  EXPECT_TRUE(has(page, "c0r0") && has(page, "c13r29")) << page;
}

TEST(PrintJobs, ScalesBelowFivePercentFail) {
  PrintJob j;
  fill(j, 2, 2);
  SSPageSetup& p = j.ctx->doc->page;
  p.scaleByPercent = 1;
  p.scalePercent = 4;
  EXPECT_EQ(j.print(), 1);
  EXPECT_STREQ(j.ctx->errorTitle, "Print To Fit failed");
  EXPECT_STREQ(j.ctx->errorText, "Scaling factor 4% too small. Should be greater than 5%");
  EXPECT_FALSE(fs::exists(j.out()));
  p.scalePercent = 5;
  EXPECT_EQ(j.print(), 0);
  EXPECT_EQ(j.pages(), 1);
  EXPECT_TRUE(j.spoolEmpty());
}

TEST(PrintJobs, AMissingViewSpoolsNothingAndNoViewsPrintAnEmptyStream) {
  PrintJob j;
  fill(j, 2, 2);
  PrintRequest r = ssPrintRequestFromSetup(j.ctx, j.out().c_str());
  r.views.push_back({"nosuchview", 0});
  EXPECT_EQ(j.print(r), 1);
  EXPECT_STREQ(j.ctx->errorTitle, "Invalid View");
  EXPECT_STREQ(j.ctx->errorText, "Viewname nosuchview does not exist");
  EXPECT_FALSE(fs::exists(j.out()));
  EXPECT_TRUE(j.spoolEmpty());
  r.views.clear();
  EXPECT_EQ(j.print(r), 0);
  std::ifstream ps(j.out());
  const std::string text((std::istreambuf_iterator<char>(ps)), {});
  EXPECT_TRUE(has(text, "%%Pages: 0\n")) << text;
}

TEST(PrintJobs, APrinterWithoutAnOutputFileFails) {
  PrintJob j;
  fill(j, 1, 1);
  PrintRequest r = ssPrintRequestFromSetup(j.ctx, "");
  r.finishText2 = "lp0";
  EXPECT_NE(j.print(r), 0);
  EXPECT_STREQ(j.ctx->errorTitle, "Print failed");
  EXPECT_TRUE(j.spoolEmpty());
}

TEST(PrintJobs, HeadersAndFootersExpandPerPage) {
  PrintJob j;
  fill(j, 2, 120);
  SSHdrsFtrs& hf = j.ctx->doc->hdrsFtrs;
  SSHfPage& normal = hf.pages[HF_NORMAL];
  normal.headerMargin = normal.footerMargin = 300;
  normal.headerLines = normal.footerLines = 1;
  ssSetTaskText(j.ctx, &normal.header[0][0].text, "Sheet #s ##");
  ssSetTaskText(j.ctx, &normal.footer[0][2].text, "Page #p of #c");
  normal.header[0][0].pointSize = normal.footer[0][2].pointSize = 10;
  ASSERT_EQ(j.print(), 0);
  ASSERT_EQ(j.pages(), 3);
  const std::string p2 = j.pageText(2);
  EXPECT_TRUE(has(p2, "Page 2 of 3")) << p2;
  EXPECT_TRUE(has(p2, "#")) << p2;
}

// The texts the PostScript shows, with their device positions: "x y text" each.
std::vector<std::string> shows(const std::string& psPath) {
  std::ifstream in(psPath);
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);) {
    const size_t m = l.find(" M (");
    if (m == std::string::npos || l.size() < 6 || l.compare(l.size() - 6, 6, ") show") != 0) continue;
    std::string text;
    for (size_t i = m + 4; i < l.size() - 6; ++i) {
      if (l[i] == '\\') ++i;  // PostScript's escapes
      text += l[i];
    }
    out.push_back(l.substr(0, m) + " " + text);
  }
  return out;
}

bool shown(const std::vector<std::string>& list, const std::string& text) {
  for (const std::string& s : list)
    if (s.size() >= text.size() && s.compare(s.size() - text.size(), text.size(), text) == 0) return true;
  return false;
}

TEST(PrintJobs, OverflowWrapAndTooWideNumbersPrintWhole) {
  PrintJob j;
  ViewObj* v = j.view();
  v->colWidths[0] = 10;
  const std::string longText = "overflowing text runs on and on";
  j.put("A1", longText.c_str());
  j.put("C1", "stop");
  j.put("A2", "wrapped words stay whole");
  j.put("A3", "123456789012345");
  j.put("A4", "2");
  AttrSet wrap{};
  wrap.align = uint8_t(7 << 3 | 7 | 1 << 6);
  wrap.given = ASET_ALIGN;
  const Rng a2{1, 1, 0, 0, 0, 0};
  ssSetRngAllAttrs(j.ctx, &a2, &wrap);
  SSSetRowHeight(j.ctx, j.ctx->curWin->view, 1, 40, 1);  // room for three lines
  ASSERT_EQ(j.print(), 0);
  const std::vector<std::string> texts = shows(j.out());
  std::string all;
  for (const std::string& t : texts) all += t + "\n";
  EXPECT_TRUE(shown(texts, longText)) << all;
  EXPECT_TRUE(shown(texts, "stop")) << all;
  EXPECT_TRUE(shown(texts, "wrapped") && shown(texts, "words stay") && shown(texts, "whole")) << all;
  EXPECT_TRUE(shown(texts, std::string(2, TooBigChar))) << all;
  EXPECT_FALSE(shown(texts, "123456789012345")) << all;
  // An underlined number's line spans its column: blanks pad it in front.
  AttrSet underline{};
  underline.font = FontRecord{255, 255, uint8_t(0x0F | 1 << 4), 0};
  underline.given = ASET_FONT;
  const Rng a4{3, 3, 0, 0, 0, 0};
  ssSetRngAllAttrs(j.ctx, &a4, &underline);
  ASSERT_EQ(j.print(), 0);
  bool padded = false;
  for (const std::string& t : shows(j.out())) padded = padded || (t.size() > 4 && t.substr(t.size() - 4) == "   2");
  EXPECT_TRUE(padded);
  // The page reads the overflowing text whole.
  EXPECT_TRUE(has(j.pageText(1), longText)) << j.pageText(1);
}

// The horizontal middle, in points, of each word of the printed page as poppler
// reads it back from the PDF.
std::map<std::string, double> wordMiddles(const std::string& pdf) {
  const std::string xml = run("pdftotext -bbox '" + pdf + "' - 2>/dev/null");
  std::map<std::string, double> out;
  for (size_t at = xml.find("<word "); at != std::string::npos; at = xml.find("<word ", at + 1)) {
    const double x0 = std::atof(xml.c_str() + xml.find("xMin=\"", at) + 6);
    const double x1 = std::atof(xml.c_str() + xml.find("xMax=\"", at) + 6);
    const size_t open = xml.find('>', at) + 1;
    out[xml.substr(open, xml.find('<', open) - open)] = (x0 + x1) / 2;
  }
  return out;
}

// A text centred across a selection stands in the middle of its source column and
// the empty columns after it aligned the same way: over B..D the middle of C, where a
// text centred in C stands too, whether it fits or runs into the empty neighbours,
// and when a filled neighbour stops the run on one side.
TEST(PrintJobs, TextCentredAcrossASelection) {
  PrintJob j;
  j.put("B1", "fits");
  j.put("C2", "mid");
  j.put("B3", "wider_than_the_three_columns_of_its_selection_by_far");
  j.put("A4", "stop");
  j.put("B4", "also_wider_than_the_three_columns_of_the_selection");
  j.put("F5", "after");
  j.put("B5", "short");
  j.put("B6", "inb");
  AttrSet across{}, centre{};
  across.align = uint8_t(5 << 3 | 7 | 3 << 6);
  across.given = ASET_ALIGN;
  centre.align = uint8_t(3 << 3 | 7 | 3 << 6);
  centre.given = ASET_ALIGN;
  for (int row : {0, 2, 3}) {
    const Rng r{row, row, 1, 0, 3, 0};  // B..D
    ssSetRngAllAttrs(j.ctx, &r, &across);
  }
  const Rng b5{4, 4, 1, 0, 1, 0};  // alone: E5 is not aligned across
  ssSetRngAllAttrs(j.ctx, &b5, &across);
  const Rng c2{1, 1, 2, 0, 2, 0}, b6{5, 5, 1, 0, 1, 0};
  ssSetRngAllAttrs(j.ctx, &c2, &centre);
  ssSetRngAllAttrs(j.ctx, &b6, &centre);
  ASSERT_EQ(j.print(), 0);
  j.pages();  // writes out.pdf
  const std::map<std::string, double> m = wordMiddles((j.dir / "out.pdf").string());
  ASSERT_TRUE(m.count("mid")) << "no text read back";
  for (const char* word : {"fits", "wider_than_the_three_columns_of_its_selection_by_far",
                           "also_wider_than_the_three_columns_of_the_selection"}) {
    ASSERT_TRUE(m.count(word)) << word;
    EXPECT_NEAR(m.at(word), m.at("mid"), 1.0) << word;
  }
  // A source without aligned neighbours is centred in its own column.
  ASSERT_TRUE(m.count("short"));
  ASSERT_TRUE(m.count("inb"));
  EXPECT_NEAR(m.at("short"), m.at("inb"), 1.0);
  EXPECT_GT(m.at("mid") - m.at("short"), 20.0);
  EXPECT_TRUE(m.count("stop") && m.count("after"));

  // Gnumeric reads the same alignment the same way on its own paper.
  const std::string book = (j.dir / "across.gnumeric").string(), pdf = (j.dir / "across.pdf").string();
  std::ofstream(book) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                         "<gnm:Workbook xmlns:gnm=\"http://www.gnumeric.org/v10.dtd\">\n"
                         "<gnm:SheetNameIndex><gnm:SheetName>S</gnm:SheetName></gnm:SheetNameIndex>\n"
                         "<gnm:Sheets><gnm:Sheet><gnm:Name>S</gnm:Name><gnm:MaxCol>6</gnm:MaxCol>"
                         "<gnm:MaxRow>6</gnm:MaxRow><gnm:Styles>\n"
                         "<gnm:StyleRegion startCol=\"1\" startRow=\"0\" endCol=\"3\" endRow=\"0\">"
                         "<gnm:Style HAlign=\"64\"/></gnm:StyleRegion>\n"
                         "<gnm:StyleRegion startCol=\"1\" startRow=\"2\" endCol=\"3\" endRow=\"2\">"
                         "<gnm:Style HAlign=\"64\"/></gnm:StyleRegion>\n"
                         "<gnm:StyleRegion startCol=\"2\" startRow=\"1\" endCol=\"2\" endRow=\"1\">"
                         "<gnm:Style HAlign=\"8\"/></gnm:StyleRegion>\n"
                         "</gnm:Styles><gnm:Cells>\n"
                         "<gnm:Cell Row=\"0\" Col=\"1\" ValueType=\"60\">fits</gnm:Cell>\n"
                         "<gnm:Cell Row=\"1\" Col=\"2\" ValueType=\"60\">mid</gnm:Cell>\n"
                         "<gnm:Cell Row=\"2\" Col=\"1\" ValueType=\"60\">"
                         "wider_than_the_three_columns_of_its_selection_by_far</gnm:Cell>\n"
                         "</gnm:Cells></gnm:Sheet></gnm:Sheets></gnm:Workbook>\n";
  run("ssconvert '" + book + "' '" + pdf + "' 2>&1");
  const std::map<std::string, double> g = wordMiddles(pdf);
  if (!g.count("mid")) GTEST_SKIP() << "ssconvert wrote no PDF";
  for (const char* word : {"fits", "wider_than_the_three_columns_of_its_selection_by_far"}) {
    ASSERT_TRUE(g.count(word)) << word;
    EXPECT_NEAR(g.at(word), g.at("mid"), 1.0) << word;
  }
}

TEST(PrintJobs, MirrorMarginsAndTheHeaderReach) {
  PrintJob j;
  fill(j, 1, 120);
  SSPageSetup& p = j.ctx->doc->page;
  p.left = 1500;
  p.right = 500;
  p.flags |= PAGE_DOUBLE;
  SSHfPage& normal = j.ctx->doc->hdrsFtrs.pages[HF_NORMAL];
  normal.headerMargin = 3900;  // a line from 3,900 mils reaches past 4,000
  normal.footerMargin = 300;
  normal.headerLines = normal.footerLines = 1;
  ssSetTaskText(j.ctx, &normal.header[0][0].text, "never shown");
  ssSetTaskText(j.ctx, &normal.footer[0][0].text, "foot #p");
  ASSERT_EQ(j.print(), 0);
  const std::vector<std::string> texts = shows(j.out());
  EXPECT_FALSE(shown(texts, "never shown"));
  // The footers start at the left edge: 1,500 mils on odd pages, 500 on even ones.
  int odd = -1, even = -1;
  for (const std::string& t : texts) {
    if (shown({t}, "foot 1")) odd = std::atoi(t.c_str());
    if (shown({t}, "foot 2")) even = std::atoi(t.c_str());
  }
  EXPECT_EQ(odd, 1500);
  EXPECT_EQ(even, 500);
  // And so do the cells.
  EXPECT_TRUE(shown(texts, "c0r0"));
}

// Shades the range with a pattern; sides of the border record stay not given.
void shade(PrintJob& j, const Rng& r, uint8_t pattern) {
  AttrSet set{};
  for (BorderSide& side : set.border.side) side = BorderSide{255, 255, 255, 255};
  set.border.shade = ShadeRecord{pattern, 253, 254, 0};
  set.given = ASET_BORDER;
  ssSetRngAllAttrs(j.ctx, &r, &set);
}

int fills(const std::string& psPath) {
  std::ifstream in(psPath);
  int n = 0;
  for (std::string l; std::getline(in, l);) n += l.size() > 5 && l.compare(l.size() - 5, 5, " fill") == 0;
  return n;
}

TEST(PrintJobs, ShadesMergeIntoBlocks) {
  PrintJob j;
  shade(j, Rng{1, 2, 1, 0, 2, 0}, 8);  // B2..C3: one block, all of the used area
  ASSERT_EQ(j.print(), 0);
  EXPECT_EQ(fills(j.out()), 1);
  // A shade beside the first row's block splits it from the row below.
  shade(j, Rng{1, 1, 4, 0, 4, 0}, 5);
  ASSERT_EQ(j.print(), 0);
  EXPECT_EQ(fills(j.out()), 3);
  // Counting contents only, shaded empty places show nothing: the view is skipped.
  j.ctx->doc->page.flags |= PAGE_NOT_BEYOND;
  ASSERT_EQ(j.print(), 0);
  EXPECT_EQ(fills(j.out()), 0);
  std::ifstream ps(j.out());
  EXPECT_TRUE(has(std::string((std::istreambuf_iterator<char>(ps)), {}), "%%Pages: 0\n"));
  j.ctx->doc->page.flags &= uint8_t(~PAGE_NOT_BEYOND);
  PrintState state;
  SSX* ctx = j.ctx;
  ShadeBlock upper{0, 0, 10, 5, 8, 253, 254}, lower{0, 5, 10, 5, 8, 253, 254}, joined{};
  ctx->print = &state;
  EXPECT_EQ(merge_shade_blocks(ctx, upper, lower, &joined), 1);
  EXPECT_EQ(joined.height, 10);
  lower.width = 9;
  EXPECT_EQ(merge_shade_blocks(ctx, upper, lower, &joined), 0);
  ctx->print = nullptr;
  int type = 0, pattern = 0;
  ssShadeFill(14, &type, &pattern);
  EXPECT_EQ(type * 100 + pattern, 20);
  ssShadeFill(2, &type, &pattern);
  EXPECT_EQ(type * 100 + pattern, 100);
  ssShadeFill(24, &type, &pattern);
  EXPECT_EQ(type * 100 + pattern, 0);
}

TEST(PrintJobs, RangesPrintThroughNumberedTemporaryViews) {
  PrintJob j;
  fill(j, 6, 6);
  const Rng b2d3{1, 2, 1, 0, 3, 0};
  char name[1100] = "";
  ASSERT_GE(PrintRange(j.ctx, &b2d3, "B2..D3", 1, name, 0, 0), 0);
  EXPECT_STREQ(name, "zzz1");
  char second[1100] = "";
  PrintRange(j.ctx, &b2d3, "B2..D3", 0, second, 0, 0);
  EXPECT_STREQ(second, "zzz2");
  EXPECT_EQ(PrintRange(j.ctx, nullptr, "", 1, second, 0, 0), -1);
  PrintRequest r = ssPrintRequestFromSetup(j.ctx, j.out().c_str());
  r.views = {{"zzz1", 0}};
  r.rangeText = "B2..D3";
  j.ctx->printFlags |= SS_RANGE_VIEWS;
  ASSERT_EQ(j.print(r), 0);
  j.ctx->printFlags &= uint8_t(~SS_RANGE_VIEWS);
  const std::string page = j.pageText(1);
  EXPECT_TRUE(has(page, "c1r1") && has(page, "c3r2")) << page;
  EXPECT_FALSE(has(page, "c0r0") || has(page, "c4r1") || has(page, "c1r3")) << page;
  DelTempView(j.ctx, "zzz1", 0);
  DelTempView(j.ctx, "zzz2", 0);
  PrintRange(j.ctx, &b2d3, "B2..D3", 1, name, 0, 0);
  EXPECT_STREQ(name, "zzz1");
}

// Number formats on paper against Gnumeric's own texts of the same cells and formats.
TEST(PrintJobs, NumberTextsMatchGnumeric) {
  PrintJob j;
  struct Case {
    double value;
    uint8_t style, precision;
    const char* format;
  } const cases[] = {
      {1234.5678, 2, 15, "General"}, {1234.5678, 3, 0, "0"},        {1234.5678, 3, 1, "0.0"},
      {1234.5678, 3, 2, "0.00"},     {0.5, 3, 3, "0.000"},           {-2.25, 3, 4, "0.0000"},
      {1234567.891, 6, 2, "#,##0.00"}, {-1234.5678, 5, 2, "$#,##0.00_);($#,##0.00)"},
      {1234.5, 5, 2, "$#,##0.00_);($#,##0.00)"}, {0.125, 7, 1, "0.0%"}, {0.5, 7, 0, "0%"},
      {45000, 8, 4, "mm/dd/yy"},
  };
  const int n = int(sizeof cases / sizeof cases[0]);
  std::string styles, cells;
  j.view()->colWidths[0] = 25;
  for (int i = 0; i < n; ++i) {
    const Case& c = cases[i];
    char value[64];
    std::snprintf(value, sizeof value, "%.17g", c.value);
    j.put(("A" + std::to_string(i + 1)).c_str(), value);
    AttrSet set{};
    set.style = StyleRecord{c.style, c.precision, 0, 0};
    set.given = ASET_STYLE;
    const Rng at{i, i, 0, 0, 0, 0};
    ssSetRngAllAttrs(j.ctx, &at, &set);
    styles += "<gnm:StyleRegion startCol=\"0\" startRow=\"" + std::to_string(i) + "\" endCol=\"0\" endRow=\"" +
              std::to_string(i) + "\"><gnm:Style Format=\"" + c.format + "\"/></gnm:StyleRegion>\n";
    cells += "<gnm:Cell Row=\"" + std::to_string(i) + "\" Col=\"0\" ValueType=\"40\">" + value + "</gnm:Cell>\n";
  }
  const std::string book = (j.dir / "formats.gnumeric").string(), text = (j.dir / "formats.txt").string();
  std::ofstream(book) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                         "<gnm:Workbook xmlns:gnm=\"http://www.gnumeric.org/v10.dtd\">\n"
                         "<gnm:SheetNameIndex><gnm:SheetName>S</gnm:SheetName></gnm:SheetNameIndex>\n"
                         "<gnm:Sheets><gnm:Sheet><gnm:Name>S</gnm:Name><gnm:MaxCol>1</gnm:MaxCol><gnm:MaxRow>"
                      << n << "</gnm:MaxRow>\n<gnm:Styles>\n" << styles << "</gnm:Styles>\n<gnm:Cells>\n" << cells
                      << "</gnm:Cells></gnm:Sheet></gnm:Sheets></gnm:Workbook>\n";
  run("ssconvert -O 'format=preserve' '" + book + "' '" + text + "' 2>&1");
  std::ifstream peer(text);
  std::vector<std::string> expected;
  for (std::string l; std::getline(peer, l);) {
    // Gnumeric quotes texts with commas, writes its minus as U+2212 and keeps the room
    // of the format's "_)" as a blank.
    if (!l.empty() && l.front() == '"') l = l.substr(1, l.size() - 2);
    for (size_t at; (at = l.find("\xE2\x88\x92")) != std::string::npos;) l.replace(at, 3, 1, '-');
    while (!l.empty() && l.back() == ' ') l.pop_back();
    expected.push_back(l);
  }
  ASSERT_EQ(int(expected.size()), n);
  ASSERT_EQ(j.print(), 0);
  const std::vector<std::string> printed = shows(j.out());
  ASSERT_EQ(int(printed.size()), n);
  for (int i = 0; i < n; ++i) {
    const std::string& p = printed[size_t(i)];
    const std::string words = p.substr(p.find(' ', p.find(' ') + 1) + 1);
    EXPECT_EQ(words, expected[size_t(i)]) << cases[i].format;
  }
}

TEST(PrintJobs, PageSelectionAcrossAndRunningCount) {
  PrintJob j;
  fill(j, 12, 100);  // two pages across, three page rows
  SSHfPage& normal = j.ctx->doc->hdrsFtrs.pages[HF_NORMAL];
  normal.footerMargin = 300;
  normal.footerLines = 1;
  ssSetTaskText(j.ctx, &normal.footer[0][0].text, "page #p run #r");
  PrintRequest r = ssPrintRequestFromSetup(j.ctx, j.out().c_str());
  ASSERT_EQ(j.print(r), 0);
  ASSERT_EQ(j.pages(), 6);
  // From across index 1 on: the first page of every page row is left out.
  r.firstAcross = 1;
  ASSERT_EQ(j.print(r), 0);
  std::vector<std::string> texts = shows(j.out());
  EXPECT_EQ(j.pages(), 3);
  EXPECT_TRUE(shown(texts, "page 1A run 2") && shown(texts, "page 3A run 6"));
  // Page 2 (across index 0, the last asked) of two views: page numbers start again,
  // the running count does not.
  r.firstAcross = 0;
  r.firstPage = r.lastPage = 2;
  r.views = {{"", 0}, {"", 0}};
  ASSERT_EQ(j.print(r), 0);
  texts = shows(j.out());
  EXPECT_EQ(j.pages(), 2);
  EXPECT_TRUE(shown(texts, "page 2 run 3") && shown(texts, "page 2 run 6"));  // a view stops counting where it ends
  EXPECT_FALSE(shown(texts, "page 2A run 4"));
}

// The strokes of the PostScript: "x0 y0 x1 y1 width" each (device mils).
std::vector<std::vector<int>> strokes(const std::string& psPath) {
  std::ifstream in(psPath);
  std::vector<std::vector<int>> out;
  std::vector<int> points;
  for (std::string l; std::getline(in, l);) {
    if (l == "newpath") points.clear();
    int a = 0, b = 0;
    char op[4] = {};
    if (std::sscanf(l.c_str(), "%d %d %2s", &a, &b, op) == 3 && (op[0] == 'M' || op[0] == 'L') && op[1] == 0) {
      points.push_back(a);
      points.push_back(b);
    }
    const size_t w = l.find(" setlinewidth");
    if (w != std::string::npos && l.find("stroke") != std::string::npos && points.size() == 4) {
      const size_t start = l.rfind(' ', w - 1);
      points.push_back(std::atoi(l.c_str() + start + 1));
      out.push_back(points);
    }
  }
  return out;
}

void border(PrintJob& j, const char* a1, int side, uint8_t type) {
  const Coord c = EvalSheet::at(a1);
  AttrSet set{};
  for (BorderSide& s : set.border.side) s = BorderSide{255, 255, 255, 255};
  set.border.side[side] = BorderSide{type, 0, 253, 0};
  set.border.shade = ShadeRecord{255, 255, 255, 255};
  set.given = ASET_BORDER;
  const Rng r{c.row, c.row, c.col, 0, c.col, 0};
  ssSetRngAllAttrs(j.ctx, &r, &set);
}

TEST(PrintJobs, BordersPrintOncePerEdge) {
  PrintJob j;
  enum { TOP, BOTTOM, LEFT, RIGHT };
  j.put("E10", "end");
  border(j, "B2", RIGHT, 1);   // beside an unformatted cell: drawn by B2
  border(j, "B4", RIGHT, 1);   // against C4's thick left border: one line, the thick one
  border(j, "C4", LEFT, 3);
  border(j, "B6", BOTTOM, 2);  // medium: 7 mils above its edge
  border(j, "B8", LEFT, 5);    // double: two lines 20 mils apart and the gap between
  j.put("A10", "an overflowing text crossing B10");
  border(j, "B10", RIGHT, 1);  // crossed by the text of A10: left out
  AllocMemForPrintStruct(j.ctx);
  SetUpCharFontsAndSizes(j.ctx, *SS_GET_DEF_FONT_INFO(j.ctx));
  const int w = SSGetPrtColPixelWidth(j.ctx, j.view(), 0), h = SSGetPrtRowPixelHeight(j.ctx, j.view(), 0);
  FreeAndNullPrintVariables(j.ctx);
  ASSERT_EQ(j.print(), 0);
  const auto lines = strokes(j.out());
  auto verticalAt = [&](int x, int row) {
    std::vector<int> widths;
    for (const auto& l : lines)
      if (l[0] == x && l[2] == x && l[1] <= 500 + row * h + h / 2 && l[3] >= 500 + row * h + h / 2) widths.push_back(l[4]);
    return widths;
  };
  const int xC = 500 + 2 * w;  // the edge between B and C
  EXPECT_EQ(verticalAt(xC, 1), std::vector<int>({10}));
  EXPECT_EQ(verticalAt(xC, 3), std::vector<int>({30}));
  EXPECT_TRUE(verticalAt(xC, 9).empty());
  bool medium = false;
  for (const auto& l : lines) medium = medium || (l[1] == 500 + 6 * h - 7 && l[3] == l[1] && l[4] == 20);
  EXPECT_TRUE(medium);
  const int xB = 500 + w;
  EXPECT_EQ(verticalAt(xB - 10, 7), std::vector<int>({10}));
  EXPECT_EQ(verticalAt(xB + 10, 7), std::vector<int>({10}));
  EXPECT_EQ(verticalAt(xB, 7).size(), 1u);  // the gap line
}

TEST(PrintJobs, GridLinesAndHeaders) {
  PrintJob j;
  fill(j, 3, 3);
  j.ctx->doc->page.grid = 1;
  j.ctx->doc->page.flags |= PAGE_HEADERS;
  ASSERT_EQ(j.print(), 0);
  std::ifstream a(j.out());
  const std::string dotted((std::istreambuf_iterator<char>(a)), {});
  EXPECT_TRUE(has(dotted, "[10 30] 0 setdash"));  // the inner lines
  const std::string page = j.pageText(1);
  EXPECT_TRUE(has(page, "A") && has(page, "C") && has(page, "3")) << page;
  j.ctx->doc->gridStyle = 2;
  ASSERT_EQ(j.print(), 0);
  std::ifstream b(j.out());
  EXPECT_FALSE(has(std::string((std::istreambuf_iterator<char>(b)), {}), "[10 30] 0 setdash"));
}

TEST(HeaderCodes, ExpansionTable) {
  SheetDoc d;
  const HdrFtrPageInfo info{"/x/book.ss", "book.ss", 3, 7, 27, 12, "Totals", "Plan", 0};
  struct Case {
    const char* in;
    const char* out;
  } const cases[] = {
      {"##", "#"},        {"end #", "end #"},     {"#p/#c", "3AA/7"},  {"#r", "12"},
      {"#n #f #F", "book.ss book.ss /x/book.ss"}, {"#v #s", "Totals Plan"}, {"#q", "#q"},
  };
  for (const Case& c : cases) EXPECT_EQ(expandHdrftrText(d.ctx, c.in, info), c.out) << c.in;
  EXPECT_EQ(ssPageText(1, 1), "1A");
  EXPECT_EQ(ssPageText(1, 52), "1AZ");
  EXPECT_EQ(ssPageText(1, 53), "1BA");
  // A date style out of range is style 1.
  EXPECT_EQ(expandHdrftrText(d.ctx, "#d13", info), expandHdrftrText(d.ctx, "#d1", info));
  EXPECT_EQ(expandHdrftrText(d.ctx, "#d0", info), expandHdrftrText(d.ctx, "#d", info));
  EXPECT_EQ(expandHdrftrText(d.ctx, std::string(900, 'x').c_str(), info).size(), 801u);
}

TEST(HeaderCodes, HeightsOfTheSetsInUseAndTheirReset) {
  PrintJob j;
  SSHdrsFtrs& hf = j.ctx->doc->hdrsFtrs;
  hf.pages[HF_NORMAL].headerMargin = 300;
  hf.pages[HF_FIRST].headerMargin = 900;
  hf.pages[HF_NORMAL].headerLines = 1;
  ssSetTaskText(j.ctx, &hf.pages[HF_NORMAL].header[0][1].text, "centre");
  hf.pages[HF_NORMAL].header[0][1].pointSize = 12;
  int32_t header = 0, footer = 0;
  getMaxHdrFtrHeight(j.ctx, hf, &header, &footer);
  EXPECT_GT(header, 300);  // the margin and the line's height
  hf.flags = HF_FIRST_DIFFERS;
  getMaxHdrFtrHeight(j.ctx, hf, &header, &footer);
  EXPECT_EQ(header, 900);  // the first page's set alone: no lines
  hf.flags = 0;
  InitHdrFtrs(j.ctx, &hf);
  EXPECT_EQ(hf.pages[HF_NORMAL].header[0][1].text, nullptr);
  EXPECT_EQ(hf.pages[HF_LAST].footerMargin, 500);
  EXPECT_EQ(get21ZytFontSize(j.ctx, 9), 24);
  EXPECT_EQ(get21ZytFontSize(j.ctx, 11), 14);
}

TEST(HeaderCodes, MacroArraysRoundTrip) {
  PrintJob j;
  SSHdrsFtrs& hf = j.ctx->doc->hdrsFtrs;
  auto part = [](const char* text, double size) {
    KelData p = KvMakeArray(0);
    if (text) p = KvAddStrToArray(p, 0, text);
    p = KvAddStrToArray(p, 1, "Helvetica");
    p = KvAddFloatToArray(p, 2, size);
    p = KvAddIntToArray(p, 4, 1);  // bold
    return p;
  };
  KelData line = KvMakeArray(0);
  line = KvAddArrayToArray(line, 0, part("left #p", 10));
  line = KvAddArrayToArray(line, 1, part(nullptr, -3));
  line = KvAddArrayToArray(line, 2, part("right", 9));
  KelData lines = KvAddArrayToArray(KvMakeArray(0), 0, line);
  KelData set = KvMakeArray(0);
  set = KvAddFloatToArray(set, 0, 0.25);
  set = KvAddFloatToArray(set, 1, 0.5);
  set = KvAddArrayToArray(set, 2, lines);
  KelData in = KvMakeArray(0);
  in = KvAddIntToArray(in, 0, 1);  // odd and even pages differ
  in = KvAddIntToArray(in, 1, 0);
  in = KvAddIntToArray(in, 2, 0);
  in = KvAddArrayToArray(in, 3, set);
  EXPECT_EQ(SSSetHdrsFtrs(j.ctx, in, &hf, &j.ctx->doc->page), 0);
  KvFreeData(in);
  const SSHfPage& odd = hf.pages[HF_ODD];
  EXPECT_EQ(odd.headerMargin, 250);
  EXPECT_EQ(odd.footerMargin, 500);
  ASSERT_EQ(odd.headerLines, 1);
  EXPECT_STREQ(odd.header[0][0].text, "left #p");
  EXPECT_EQ(odd.header[0][0].bold, 1);
  EXPECT_EQ(odd.header[0][1].pointSize, 12);  // a size that is not positive
  EXPECT_EQ(hf.pages[HF_NORMAL].headerLines, 0);
  // Read back: the odd set both as the page set and as element 5.
  const KelData out = SSGetHdrsFtrs(j.ctx, hf);
  ASSERT_TRUE(KvIsArray(out));
  EXPECT_EQ(KvArraySize(out), 8);
  EXPECT_TRUE(KvDataEqual(KvArrayElement(out, 3), KvArrayElement(out, 5)));
  const KelData first = KvArrayElement(KvArrayElement(KvArrayElement(KvArrayElement(out, 3), 2), 0), 0);
  EXPECT_STREQ(KvStrPtrFromDataPtr(KvArrayElement(first, 0)), "left #p");
  KvFreeData(out);
}

TEST(HeaderCodes, SetsAndPlacement) {
  SSHdrsFtrs hf{};
  hf.flags = HF_ODD_EVEN;
  EXPECT_EQ(ssHdrFtrSetFor(hf, 1, false), HF_ODD);
  EXPECT_EQ(ssHdrFtrSetFor(hf, 2, false), HF_EVEN);
  hf.flags |= HF_FIRST_DIFFERS | HF_LAST_DIFFERS;
  EXPECT_EQ(ssHdrFtrSetFor(hf, 1, true), HF_FIRST);
  EXPECT_EQ(ssHdrFtrSetFor(hf, 4, true), HF_LAST);
  int32_t x[3];
  const int32_t plain[3] = {1000, 1000, 1000};
  ssPlaceHdrFtrParts(0, 8000, plain, x);
  EXPECT_EQ(x[1], 3500);
  EXPECT_EQ(x[2], 7000);
  // A centre text that meets the left one moves right of it; the right text follows it.
  const int32_t wide[3] = {3000, 4000, 2000};
  ssPlaceHdrFtrParts(0, 8000, wide, x);
  EXPECT_EQ(x[1], 3001);
  EXPECT_EQ(x[2], 7001);
}

TEST(FormulaListing, LinesOfFiftyNineCharacters) {
  PrintJob j;
  j.put("A1", std::string(59, 'a').c_str());
  j.put("B1", std::string(60, 'b').c_str());
  j.put("A2", "=1+2");
  j.put("A3", "2.5");
  j.put("B:A9", "other sheet");
  const std::string path = (j.dir / "list.txt").string();
  ASSERT_EQ(PrintFormulas(j.ctx, nullptr, path.c_str()), 0);
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  std::string all;
  for (const std::string& l : lines) all += l + "|\n";
  ASSERT_EQ(lines.size(), 1u + 1 + 2 + 1 + 1) << all;  // the path, A1, B1 in two, A2, A3
  for (size_t i = 1; i < lines.size(); ++i) EXPECT_EQ(lines[i].size(), 80u) << i;
  EXPECT_EQ(lines[1].substr(0, 5), "A:A1:");
  EXPECT_EQ(lines[1][19], '\t');
  EXPECT_EQ(lines[1].substr(20, 59), std::string(59, 'a'));
  EXPECT_EQ(lines[3].substr(20, 2), "b ");
  EXPECT_EQ(lines[3].substr(0, 20), std::string(20, ' '));
  EXPECT_EQ(lines[4].substr(20, 5), "=1+2 ");
  EXPECT_EQ(lines[5].substr(20, 4), "2.5 ");
  // A path that cannot be opened fails with the path in the text.
  const std::string bad = (j.dir / "missing" / "list.txt").string();
  EXPECT_NE(PrintFormulas(j.ctx, nullptr, bad.c_str()), 0);
  EXPECT_STREQ(j.ctx->errorText, bad.c_str());
  // A listing that cannot be written whole (a limit on the size of the files written
  // stands for a full disk) fails and leaves the older listing as it was.
  std::ofstream(path, std::ios::trunc) << "an older listing\n";
  const pid_t child = fork();
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{100, 100};
    setrlimit(RLIMIT_FSIZE, &limit);
    _exit(PrintFormulas(j.ctx, nullptr, path.c_str()) != 0 ? 0 : 1);
  }
  int status = -1;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the cut listing is a failure";
  std::ifstream older(path);
  std::stringstream kept;
  kept << older.rdbuf();
  EXPECT_EQ(kept.str(), "an older listing\n");
}

TEST(PrintService, TempFilesAreOwnerOnlyAndUnique) {
  char a[] = "/tmp/zzpXXX%%%", b[] = "/tmp/zzpXXX%%%";
  ASSERT_EQ(KvCreateTempfile(a), 0);
  ASSERT_EQ(KvCreateTempfile(b), 0);
  EXPECT_STRNE(a, b);
  struct stat st {};
  ASSERT_EQ(stat(a, &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  unlink(a);
  unlink(b);
  char none[] = "/tmp/zzp";
  EXPECT_EQ(KvCreateTempfile(none), -1);
  int style = 0, length = 0;
  EXPECT_EQ(id_dt_code_char("d12x", &style, &length), 8);
  EXPECT_EQ(style, 12);
  EXPECT_EQ(length, 3);
  EXPECT_EQ(id_dt_code_char("P", &style, &length), 4);
  EXPECT_EQ(id_dt_code_char("z", &style, &length), 10);
}

}  // namespace
