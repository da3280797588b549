// HTML export of ranges: pages made whole and from templates, read back with the
// HTML parser of libxml2 (xmllint) and compared cell by cell with the page that
// Gnumeric's exporter makes from the same data.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "attrpool.h"
#include "cellput.h"
#include "htmlexp.h"
#include "kvvalue.h"
#include "ofruntime.h"
#include "sheetdoc.h"
#include "sheetstore.h"
#include "sshost.h"
#include "ssobj.h"
#include "tempfile.h"
#include "typeface.h"

namespace {

// Runs a command; its standard output, and its exit status in *status.
std::string run(const std::string& command, int* status = nullptr) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  // A command that can't be started gives empty text and leaves *status as the caller set it, so a
  // caller that checks the status starts it at a nonzero value.
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  // pclose returns the wait status rather than the bare exit code. Zero still means that the
  // command exited with 0, and that is the one value the tests compare with.
  const int rc = pclose(p);
  if (status) *status = rc;
  return out;
}

struct TempDir {
  std::string path;
  TempDir() {
    // mkdtemp writes the chosen name over the X's, so the template has to be a writable array and
    // not a string literal.
    char name[] = "/tmp/sshtmlXXXXXX";
    path = mkdtemp(name) ? name : "/tmp";
  }
  ~TempDir() { run("rm -rf '" + path + "'"); }
};

struct Doc {
  // Declared before ctx, whose initializer reads it; members are built in the order of their
  // declaration.
  SheetDoc doc;
  SSX* ctx = doc.ctx;
  // The face registered here is the one the expected cells name in FONT FACE="Helvetica".
  Doc() { SSAddDefaultFontFace(ctx, &ctx->doc->faceTable, "Helvetica"); }
  void typed(int col, int row, const char* text) {
    // Coord takes the row before the column, the reverse of this method's parameters. LoadCell
    // enters the text at the window's open cell, so that has to be set first.
    ctx->curWin->openCell = Coord{row, int16_t(col), 0};
    ASSERT_NE(LoadCell(ctx, text), 0u) << text;
  }
};

// Builds a macro array with the texts at 0, 1, 2 and so on. Each add returns the array to go on
// with, so its result must be assigned back. Whoever receives the finished array frees it or
// passes it on.
KelData texts(const std::vector<std::string>& items) {
  KelData a = KvMakeArray(0);
  for (size_t i = 0; i < items.size(); ++i) a = KvAddStrToArray(a, int(i), items[i].c_str());
  return a;
}

// The wizard form's arguments with empty texts and rules off.
KelData wizardArgs(const std::vector<std::string>& items, const std::string& target) {
  // Element 0 is 1 for the wizard form, 1 holds the items to convert and 2 the page's path.
  // Elements 3 to 10, the texts and rules, are left out; a test that wants them adds them to the
  // returned array.
  KelData a = KvMakeArray(0);
  a = KvAddIntToArray(a, 0, 1);
  a = KvAddArrayToArray(a, 1, texts(items));
  a = KvAddStrToArray(a, 2, target.c_str());
  return a;
}

// The template form: element 0 is 0, the items and the target stand where the wizard form has
// them, and elements 3 and 4 are the template's path and the marker.
KelData templateArgs(const std::vector<std::string>& items, const std::string& target, const std::string& tmpl,
                     const std::string& marker) {
  KelData a = KvMakeArray(0);
  a = KvAddIntToArray(a, 0, 0);
  a = KvAddArrayToArray(a, 1, texts(items));
  a = KvAddStrToArray(a, 2, target.c_str());
  a = KvAddStrToArray(a, 3, tmpl.c_str());
  a = KvAddStrToArray(a, 4, marker.c_str());
  return a;
}

// Runs operation 2, the export, and returns its integer result: 1 for a page made, 0 for a failure
// or when no result comes back. It frees args, so a caller must not use the array afterwards. The
// integer is read before the result is freed.
int exportPage(SSX* ctx, KelData args) {
  KelData r = SSKelHTMLUtils(ctx, 2, args);
  KvFreeData(args);
  const int result = r ? KvIntFromDataPtr(r) : 0;
  KvFreeData(r);
  return result;
}

// The page's beginning when no texts are given, compared byte for byte. A title would come before
// </HEAD>, and the heading, text lines and rule between <BODY> and the first comment, so a page
// with those does not begin with this string.
const char* const kHeadLines =
    "<HTML>\n<HEAD>\n"
    "<meta http-equiv=\"Content-Type\" content=\"text/html\"; charset=windows-1252\">\n"
    "</HEAD>\n<BODY>\n"
    "<!-- The following file was generated using Rovevovu Dazuziru Rovadi for Corvex SpreadSheet. -->\n"
    "<!-- ------------------------- -->\n<!-- START OF CONVERTED OUTPUT -->\n"
    "<!-- ------------------------- -->\n";
// The page's end without its optional lines. The rule, date, author and mail address would stand
// between the two FONT lines.
const char* const kFootLines =
    "<!-- ----------------------- -->\n<!-- END OF CONVERTED OUTPUT -->\n"
    "<!-- ----------------------- -->\n<FONT SIZE=-1><I>\n"
    "<FONT SIZE=+0></I>\n</BODY>\n</HTML>\n";

TEST(HtmlExport, EmptyWizardPageHoldsOnlyTheFixedLines) {
  Doc d;
  TempDir dir;
  const std::string target = dir.path + "/page.html";
  ASSERT_EQ(exportPage(d.ctx, wizardArgs({}, target)), 1);
  EXPECT_EQ(fileText(target), std::string(kHeadLines) + kFootLines);
  EXPECT_EQ(run("ls '" + dir.path + "'"), "page.html\n");   // the work file is gone
}

TEST(HtmlExport, WizardTextsAndRules) {
  Doc d;
  TempDir dir;
  const std::string target = dir.path + "/page.html";
  KelData a = wizardArgs({}, target);
  // Elements 3 to 10 are the title, the heading, an array of text lines, two switches for rules,
  // the date, the author and the mail address. Both switches are on, so one rule is expected above
  // the converted output and one at the foot.
  a = KvAddStrToArray(a, 3, "T");
  a = KvAddStrToArray(a, 4, "H");
  a = KvAddArrayToArray(a, 5, texts({"one", "two"}));
  a = KvAddIntToArray(a, 6, 1);
  a = KvAddIntToArray(a, 7, 1);
  a = KvAddStrToArray(a, 8, "today");
  a = KvAddStrToArray(a, 9, "me");
  a = KvAddStrToArray(a, 10, "me@example.org");
  ASSERT_EQ(exportPage(d.ctx, a), 1);
  const std::string page = fileText(target);
  EXPECT_NE(page.find("<TITLE>T</TITLE>\n</HEAD>\n<BODY>\n<H1><CENTER>H</CENTER></H1>\none\ntwo\n<HR>\n<!-- The"),
            std::string::npos);
  EXPECT_NE(page.find("<FONT SIZE=-1><I>\n<HR>\n<BR>Last Updated on today\n<BR>By me\n"
                      "<BR>Email: <A HREF = \"mailto:me@example.org\">me@example.org</A>\n<FONT SIZE=+0></I>"),
            std::string::npos);
}

TEST(HtmlExport, TablesOfRangesWithEmptyCellsAndTwoItems) {
  Doc d;
  d.typed(0, 0, "a");
  // The percent sequence must come out as typed, which it would not if cell text were used as a
  // printf format.
  d.typed(1, 2, "x%d");
  TempDir dir;
  const std::string target = dir.path + "/page.html";
  // The middle item is neither a range nor an object. It adds nothing to the page and does not
  // stop the export, so two tables are expected from three items.
  ASSERT_EQ(exportPage(d.ctx, wizardArgs({"Range:A1..B3", "Nothing", "Range:A1"}, target)), 1);
  const std::string page = fileText(target);
  const std::string empty = "<TD ALIGN=\"right\"> <FONT FACE=\"Helvetica\">\n&nbsp;</FONT></TD>\n";
  // Cuts off the fixed head and foot. Their lengths are those of the constants only because this
  // page has no title, texts or rules.
  const std::string body = page.substr(std::string(kHeadLines).size(),
                                       page.size() - std::string(kHeadLines).size() - std::string(kFootLines).size());
  const std::string a1 = "<TD ALIGN=\"right\"> <FONT FACE=\"Helvetica\">\na</FONT></TD>\n";
  const std::string row = "<TR VALIGN=\"bottom\">\n";
  EXPECT_EQ(body, "<Table border>\n" + row + a1 + empty + "</TR>\n" + row + empty + empty + "</TR>\n" + row +
                      empty + "<TD ALIGN=\"right\"> <FONT FACE=\"Helvetica\">\nx%d</FONT></TD>\n</TR>\n</Table>\n" +
                      "<Table border>\n" + row + a1 + "</TR>\n</Table>\n");
}

struct TemplateCase {
  const char* name;
  const char* marker;
  const char* templ;
  const char* page;   // "@" stands for the converted output
};

TEST(HtmlExport, TemplateMarkerLineIsReplacedByTheOutput) {
  // A marker matches the beginning of a line, and the whole line goes, newline included:
  // "<!--HERE" removes "<!--HERE-->". An empty marker matches any line, so "first" is replaced and
  // "second" stays. Where no line matches, the output follows the copied template.
  const TemplateCase cases[] = {
      {"middle", "<!--HERE", "<html>\n<!--HERE-->\n</html>\n", "<html>\n@</html>\n"},
      {"empty marker matches the first line", "", "first\nsecond\n", "@second\n"},
      {"no marker copies all first", "<!--NONE", "a\nb\n", "a\nb\n@"},
      {"only the first marker line", "M", "M1\nx\nM2\n", "@x\nM2\n"},
  };
  const std::string out = "<Table border>\n<TR VALIGN=\"bottom\">\n<TD ALIGN=\"right\"> <FONT FACE=\"Helvetica\">\n"
                          "v</FONT></TD>\n</TR>\n</Table>\n";
  for (const TemplateCase& c : cases) {
    Doc d;
    d.typed(0, 0, "v");
    TempDir dir;
    TempFile tmpl(c.templ);
    const std::string target = dir.path + "/t.html";
    ASSERT_EQ(exportPage(d.ctx, templateArgs({"Range:A1"}, target, tmpl.path, c.marker)), 1) << c.name;
    std::string want = c.page;
    // Replaces one "@" only, so each expected page must hold exactly one, and the template texts
    // none.
    want.replace(want.find('@'), 1, out);
    EXPECT_EQ(fileText(target), want) << c.name;
  }
}

TEST(HtmlExport, FailuresAbortTheMacroAndLeaveTheTarget) {
  Doc d;
  TempDir dir;
  const std::string target = dir.path + "/keep.html";
  // The unnamed stream is destroyed at the end of the statement, so the text is written and the
  // file closed before the export runs.
  std::ofstream(target) << "old";
  // Cleared before each attempt, so that a nonzero value afterwards comes from that attempt and
  // not from an earlier one.
  d.ctx->macroError = 0;
  EXPECT_EQ(exportPage(d.ctx, templateArgs({"Range:A1"}, target, dir.path + "/missing.html", "M")), 0);
  EXPECT_NE(d.ctx->macroError, 0);
  EXPECT_EQ(fileText(target), "old");
  EXPECT_EQ(run("ls '" + dir.path + "'"), "keep.html\n");
  d.ctx->macroError = 0;
  EXPECT_EQ(exportPage(d.ctx, wizardArgs({}, "/nonexistent-dir/x.html")), 0);
  EXPECT_NE(d.ctx->macroError, 0);
  // The template is read as the page is made: a page named as it is refused, by
  // its name or another, and the template kept.
  const std::string tmpl = dir.path + "/tmpl.html";
  std::ofstream(tmpl) << "<html>\nM\n</html>\n";
  // The second path is a different string for the same file, so comparing the two names as text
  // would not be enough to refuse it.
  for (const std::string& page : {tmpl, dir.path + "/./tmpl.html"}) {
    d.ctx->macroError = 0;
    EXPECT_EQ(exportPage(d.ctx, templateArgs({"Range:A1"}, page, tmpl, "M")), 0) << page;
    EXPECT_NE(d.ctx->macroError, 0);
    EXPECT_EQ(fileText(tmpl), "<html>\nM\n</html>\n");
  }
  // A page whose disk takes nothing (a device that is always full) fails named.
  d.ctx->macroError = 0;
  // On Linux this device opens normally and fails on writing, so the error may show only when
  // buffered output is flushed or the file closed.
  EXPECT_EQ(exportPage(d.ctx, wizardArgs({}, "/dev/full")), 0);
  EXPECT_NE(d.ctx->macroError, 0);
  // The listing covers all the attempts above: none of them left a work file or a partial page in
  // the directory.
  EXPECT_EQ(run("ls '" + dir.path + "'"), "keep.html\ntmpl.html\n");
}

TEST(HtmlExport, FindTagLooksAtTheBeginningsOfLines) {
  Doc d;
  TempFile f("<html>\n  <!--X-->\n<!--X-->\n");
  KelData a = texts({f.path, "<!--X"});
  KelData r = SSKelHTMLUtils(d.ctx, 1, a);
  // The match is on the third line, as the second begins with blanks. The search below matches the
  // second line and also gives 1, so the result says that the tag was found, not where.
  EXPECT_EQ(KvIntFromDataPtr(r), 1);
  KvFreeData(r);
  KvFreeData(a);
  EXPECT_EQ(ssFindHtmlTag(d.ctx, f.path.c_str(), "  <!--X"), 1);
  EXPECT_EQ(ssFindHtmlTag(d.ctx, f.path.c_str(), "<!--Y"), 0);
  EXPECT_EQ(ssFindHtmlTag(d.ctx, f.path.c_str(), "<HTML"), 0);   // case matters
  d.ctx->macroError = 0;
  // An unreadable file gives the same 0 as a missing tag; the macro error checked next is what
  // shows the failure.
  EXPECT_EQ(ssFindHtmlTag(d.ctx, "/nonexistent/t.html", "x"), 0);
  EXPECT_NE(d.ctx->macroError, 0);
  EXPECT_EQ(SSKelHTMLUtils(d.ctx, 3, 0), KelData(0));
}

struct PathCase {
  const char* path;
  const char* base;
  const char* extension;
  // The expected return value: 1 if an extension was split off, 0 if not. The dot itself goes into
  // neither part, and a dot in a directory's name does not count, as in "/d.x/report".
  int dot;
};

TEST(HtmlExport, TargetPathSplitsAtTheFileNamesLastDot) {
  const PathCase cases[] = {
      {"/d/report.html", "/d/report", "html", 1},
      {"/d/a.b.htm", "/d/a.b", "htm", 1},
      {"/d.x/report", "/d.x/report", "", 0},
      {"page", "page", "", 0},
  };
  for (const PathCase& c : cases) {
    char base[100], ext[100];
    // The one size passed covers both buffers, so base and ext must be equally long.
    EXPECT_EQ(ssParseFile(c.path, base, ext, sizeof base), c.dot) << c.path;
    EXPECT_STREQ(base, c.base) << c.path;
    EXPECT_STREQ(ext, c.extension) << c.path;
  }
}

// The text of every cell of a page's tables, row by row, as libxml2's HTML parser
// reads it (blanks normalized, a no-break space alone counting as empty).
std::vector<std::string> cellTexts(const std::string& page, int rows, int cols) {
  std::vector<std::string> out;
  for (int r = 1; r <= rows; ++r)
    for (int c = 1; c <= cols; ++c) {
      // XPath counts from 1. The parentheses number the rows through the whole page, not within
      // each table. The parser lowercases tag names, so "tr" finds the page's TR. A cell that does
      // not exist reads as empty text, so the result holds rows times cols entries either way.
      std::string t = run("xmllint --html --xpath 'normalize-space((//tr)[" + std::to_string(r) + "]/td[" +
                          std::to_string(c) + "])' '" + page + "' 2>/dev/null");
      if (!t.empty() && t.back() == '\n') t.pop_back();
      // These bytes are the no-break space in UTF-8, which the exporter puts into empty cells.
      // normalize-space leaves it in place, as XPath does not count it as white space.
      if (t == "\xc2\xa0") t.clear();
      out.push_back(t);
    }
  return out;
}

TEST(HtmlExport, CellTextsMatchGnumericsPageAndParseAsHtml) {
  if (run("command -v ssconvert").empty() || run("command -v xmllint").empty()) GTEST_SKIP() << "ssconvert or xmllint missing";
  // The same data as a CSV for Gnumeric and as typed entries here.
  const char* const grid[3][3] = {{"a", "1", "x%"}, {"<b>&", "2.5", ""}, {"", "3", "q\"r"}};
  Doc d;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      if (*grid[r][c]) d.typed(c, r, grid[r][c]);
  TempDir dir;
  const std::string ours = dir.path + "/ours.html", theirs = dir.path + "/theirs.html", csv = dir.path + "/in.csv";
  std::ofstream(csv) << "a,1,x%\n\"<b>&\",2.5,\n,3,\"q\"\"r\"\n";
  ASSERT_EQ(exportPage(d.ctx, wizardArgs({"Range:A1..C3"}, ours)), 1);
  // Starts nonzero because run leaves it alone if the command can't be started.
  int status = -1;
  run("ssconvert -T Gnumeric_html:html40 '" + csv + "' '" + theirs + "' 2>/dev/null", &status);
  ASSERT_EQ(status, 0);
  run("xmllint --html --noout '" + ours + "' 2>&1", &status);
  EXPECT_EQ(status, 0);
  const std::vector<std::string> got = cellTexts(ours, 3, 3);
  EXPECT_EQ(got, cellTexts(theirs, 3, 3));
  // Row 2, column 1: index (2 - 1) * 3 + 0 = 3. A fixed value here also rules out that the two
  // lists agree merely because both are empty.
  EXPECT_EQ(got[3], "<b>&");   // shown as text, not markup
  EXPECT_NE(fileText(ours).find("&lt;b&gt;&amp;</FONT>"), std::string::npos);
}

}  // namespace

namespace {

// The graphics converter stands in as a macro that copies the chart document to the
// picture path.
int gifConverter(const char* name, uintptr_t* result, uintptr_t args) {
  // Any other name is reported as unknown. For the converter, element 0 of args is the path of the
  // chart document and element 1 that of the picture; copying one to the other lets the test check
  // which document reached which picture.
  if (std::string(name) != "filter_gr_to_gif@") return KEL_NO_SUCH_FUNCTION;
  std::ofstream(KvStrPtrFromArray(args, 1), std::ios::binary) << fileText(KvStrPtrFromArray(args, 0));
  if (result) *result = 0;
  return 0;
}

SSObj* chartWithDocument(SSX* ctx, const char* name) {
  SSObj* chart = SSCreateObj(ctx, name, SSOBJ_CHART, nullptr, 0, 0);
  const char doc[] = "chart document";
  chart->buf = static_cast<unsigned char*>(TaskAlloc(ctx->om.heap, sizeof doc));
  std::memcpy(chart->buf, doc, sizeof doc);
  // The length leaves out the terminating zero: the array has 15 bytes and the document 14, so the
  // copied picture equals the bare text.
  chart->bufLen = sizeof doc - 1;
  return chart;
}

// A number shows in its cell's style, as in the grid.
TEST(HtmlExport, NumbersShowInTheirCellsStyles) {
  if (run("command -v xmllint").empty()) GTEST_SKIP() << "xmllint missing";
  Doc d;
  d.typed(0, 0, "1234.5678");
  d.typed(1, 0, "36526");
  d.typed(2, 0, "1234.5678");
  const StyleRecord currency{5, 2, 0, 0}, date{8, 4, 0, 0};
  // The third cell holds the same number as the first but gets no style, so $1,234.57 against
  // 1234.5678 is due to the style alone. The cells must have been typed before this, since the
  // style is set on an existing cell.
  ssSetCellStyle(d.ctx, CellPtr(d.ctx, GetCell(d.ctx, 0, 0, 0)), &currency);
  ssSetCellStyle(d.ctx, CellPtr(d.ctx, GetCell(d.ctx, 1, 0, 0)), &date);
  TempDir dir;
  const std::string page = dir.path + "/styled.html";
  ASSERT_EQ(exportPage(d.ctx, wizardArgs({"Range:A1..C1"}, page)), 1);
  EXPECT_EQ(cellTexts(page, 1, 3), (std::vector<std::string>{"$1,234.57", "01/01/00", "1234.5678"}));
}

TEST(HtmlExport, ChartsBecomePicturesBesideThePage) {
  Doc d;
  chartWithDocument(d.ctx, "Sales");
  // The dots and slashes of this name each become an underscore in the picture's file name, so
  // "../up/Sales" gives "___up_Sales" after the page's base name "report", and the picture lies
  // beside the page.
  chartWithDocument(d.ctx, "../up/Sales");
  // An object that is not a chart. Like the name "None", which no object has, it is passed over
  // and the export still returns 1.
  SSCreateObj(d.ctx, "Pic", SSOBJ_GRAPHICS, nullptr, 0, 0);
  TempDir dir;
  const std::string target = dir.path + "/report.html";
  const KelInterpreter old = KelSetInterpreter(gifConverter);
  ASSERT_EQ(exportPage(d.ctx, wizardArgs({"Object:Sales", "Object:../up/Sales", "Object:Pic", "Object:None"},
                                         target)),
            1);
  // The interpreter is set outside the document and would outlast it, so the former one is put
  // back. The last export of this test also depends on that, as it must find no converter.
  KelSetInterpreter(old);
  const std::string page = fileText(target);
  EXPECT_NE(page.find("<P>\n<IMG SRC=\"" + dir.path + "/reportSales.gif\" ALT=\"ChartObject Sales \" ALIGN=CENTER>\n</P>\n"),
            std::string::npos);
  EXPECT_NE(page.find("<IMG SRC=\"" + dir.path + "/report___up_Sales.gif\""), std::string::npos);
  EXPECT_EQ(fileText(dir.path + "/reportSales.gif"), "chart document");
  EXPECT_EQ(page.find("Pic"), std::string::npos);
  EXPECT_EQ(run("ls '" + dir.path + "'"), "report.html\nreportSales.gif\nreport___up_Sales.gif\n");
  // Without a converter the picture is left out.
  ASSERT_EQ(exportPage(d.ctx, wizardArgs({"Object:Sales"}, target)), 1);
  EXPECT_EQ(fileText(target).find("<IMG"), std::string::npos);
}

}  // namespace
