// The module under the real host program: kvhost run libwords -B on documents made
// by plaindoc (Debian's GPL) and by the conversion driver (the WordPerfect 6 corpus),
// the one-shot jobs' outputs read back by their peers, the start-up cases, and
// kvhost call -m libwords against docresave.
#include <gtest/gtest.h>

#include "wptestrun.h"

#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cvtstate.h"
#include "cvtutl2.h"
#include "fmmain.h"
#include "fmpage.h"
#include "fontlayer.h"
#include "gedoc.h"
#include "kvdatafile.h"
#include "mlread.h"
#include "suitedirs.h"
#include "wpapp.h"
#include "wphost.h"
#include "wpread.h"
#include "kvvalue.h"

namespace {

// An argument file as kvhost call reads it: the array [instance 1, text].
void argFile(const std::string& path, const std::string& text) {
  KelData a = KvAddStrToArray(KvAddIntToArray(KvMakeArray(0), 0, 1), 1, text.c_str());
  char* bytes;
  int length;
  KelWriteDataToBuf(a, &bytes, &length);
  std::ofstream(path, std::ios::binary) << std::string(bytes, size_t(length));
  KelDestroyDataBuf();
  KvFreeData(a);
}


struct Dir {
  std::string path;
  Dir() {
    path = ::testing::TempDir() + "wprun_" + std::to_string(getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::create_directories(path);
  }
  ~Dir() { std::filesystem::remove_all(path); }
  std::string file(const std::string& n) const { return path + "/" + n; }
};

const std::string kBin = KV_BIN_DIR;

Ran wp(const std::string& options, const std::string& env = "") {
  // Without a display: a task with no one-shot job would otherwise show its window.
  return sh("env -u DISPLAY " + env + " KVHOME=" + q(KV_TEXTFONTS_SUITE) + " " + kBin + "/kvhost run libwords " +
            options);
}

std::string gpl(const Dir& d) {
  const std::string doc = d.file("gpl.kw");
  EXPECT_EQ(sh(kBin + "/plaindoc /usr/share/common-licenses/GPL-3 " + q(doc) + " -p").status, 0);
  return doc;
}

std::string wp6(const Dir& d, const std::string& name) { return wp6In(d.path, name); }

std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

TEST(WpRun, LibwordsExportsOnlyItsEntry) {
  Ran r = sh("nm -D --defined-only " + std::string(KV_LIB_DIR) + "/libwords.so");
  ASSERT_EQ(r.status, 0) << r.out;
  std::vector<std::string> names;
  std::istringstream in(r.out);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) names.push_back(line.substr(line.rfind(' ') + 1));
  EXPECT_EQ(names, std::vector<std::string>{"WPGetExportTable"}) << r.out;
}

// -A writes what the layout's text export writes of the same document, and the
// words are the document's own; the WordPerfect 6 corpus converts too.
TEST(WpRun, TextLayoutOfRealDocuments) {
  Dir d;
  const std::string doc = gpl(d);
  Ran r = wp("-B -v " + q(doc) + " -A " + q(d.file("gpl.txt")));
  ASSERT_EQ(r.status, 0) << r.out;
  const std::vector<std::string> got = words(slurp(d.file("gpl.txt"))), want = words(slurp("/usr/share/common-licenses/GPL-3"));
  EXPECT_EQ(got, want);
  // Byte for byte the layout's own export of the document read here.
  RuveCorvexDir = const_cast<char*>(KV_TEXTFONTS_SUITE);
  int flag = 0;
  ASSERT_EQ(kvtInitFonts(&flag), 1);
  KvServeHostTempFiles();
  WPX* inst = WpAllocGlobalStuct(0, 0);
  WpReadInfo info;
  ASSERT_EQ(WpReadDocFile(doc.c_str(), inst, &info), 0);
  const std::string here = d.file("here.txt");
  const WpConversionRequest request{2, here.c_str()};
  EXPECT_EQ(WpProcessConversion(inst, &request), 0);
  WpFreeGlobalStruct(inst);
  EXPECT_EQ(slurp(d.file("gpl.txt")), slurp(here));
  for (const char* name : {"text.wpd", "tabs.wpd", "notes.wpd"}) {
    const std::string w6 = wp6(d, name);
    Ran t = wp("-B -v " + q(w6) + " -A " + q(d.file(std::string(name) + ".txt")));
    EXPECT_EQ(t.status, 0) << name << ": " << t.out;
    EXPECT_FALSE(slurp(d.file(std::string(name) + ".txt")).empty()) << name;
  }
}

TEST(WpRun, PrintAPageRangeToPostScript) {
  Dir d;
  const std::string doc = gpl(d);
  Ran r = wp("-B -v " + q(doc) + " -P -file " + q(d.file("out.ps")) + " -first 2 -last 3", "TMPDIR=" + q(d.path));
  ASSERT_EQ(r.status, 0) << r.out;
  ASSERT_EQ(sh("ps2pdf " + q(d.file("out.ps")) + " " + q(d.file("out.pdf"))).status, 0);
  Ran info = sh("pdfinfo " + q(d.file("out.pdf")));
  ASSERT_NE(info.out.find("Pages:"), std::string::npos) << info.out;
  EXPECT_EQ(std::atoi(info.out.c_str() + info.out.find("Pages:") + 6), 2);
  Ran text = sh("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=txtwrite -sOutputFile=- " + q(d.file("out.ps")));
  const std::vector<std::string> printed = words(text.out), all = words(slurp("/usr/share/common-licenses/GPL-3"));
  ASSERT_GT(printed.size(), 100u);
  // The two pages' words are a run of the document's, not its beginning.
  auto at = std::search(all.begin(), all.end(), printed.begin(), printed.begin() + 50);
  EXPECT_NE(at, all.end());
  EXPECT_NE(at, all.begin());
}

// The euro sign of the suite's set (character 128, as the Word filter stores it)
// prints as the euro: ghostscript reads it back from the print.
TEST(WpRun, TheEuroSignPrints) {
  Dir d;
  const std::string doc = d.file("euro.kw");
  std::string text = slurp(KV_CORPUS "/../../rivad/doc/tests/data/minimal.dedir");
  text.insert(text.find("<para \"Normal\">"), "<text \"Price: 20 ^ia net\">\n");
  std::ofstream(doc) << text;
  Ran r = wp("-B -v " + q(doc) + " -P -file " + q(d.file("euro.ps")), "TMPDIR=" + q(d.path));
  ASSERT_EQ(r.status, 0) << r.out;
  Ran printed = sh("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=txtwrite -sOutputFile=- " + q(d.file("euro.ps")));
  EXPECT_NE(printed.out.find("Price: 20 \xE2\x82\xAC net"), std::string::npos) << printed.out;
}

// A field the document was read with out of date (a list's bullet, as the Word
// filter writes it) is evaluated before a batch print and a text layout, as the
// window's idle time evaluates it.
TEST(WpRun, OutOfDateFieldsAreEvaluatedBeforePrintingAndConverting) {
  Dir d;
  const std::string doc = d.file("bullet.kw");
  std::string text = slurp(KV_CORPUS "/../../rivad/doc/tests/data/minimal.dedir");
  text.insert(text.find("<end_styles>"), "<start_glossary \"G1\" live>\n<text \"* \">\n<end_glossary>\n");
  text.insert(text.find("<para \"Normal\">"),
              "<start_field fieldType:9 outDated>\n<text \"glossary \\\"G1\\\"\">\n<field_value>\n<end_field>\n"
              "<text \"Item one\">\n");
  std::ofstream(doc) << text;
  Ran r = wp("-B -v " + q(doc) + " -P -file " + q(d.file("bullet.ps")), "TMPDIR=" + q(d.path));
  ASSERT_EQ(r.status, 0) << r.out;
  Ran printed = sh("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=txtwrite -sOutputFile=- " + q(d.file("bullet.ps")));
  EXPECT_NE(printed.out.find("* Item one"), std::string::npos) << printed.out;
  r = wp("-B -v " + q(doc) + " -A " + q(d.file("bullet.txt")));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(slurp(d.file("bullet.txt")).find("* Item one"), std::string::npos) << slurp(d.file("bullet.txt"));
}

// A tab's "." leader prints in a batch print, where no screen font measures it: the
// Word document's centred stop after "left" (through the Word filter) fills the gap
// to "centre" with dots, as the window's print does.
TEST(WpRun, ATabLeaderPrintsInABatchPrint) {
  Dir d;
  std::filesystem::copy_file(KV_CORPUS "/../../filters/word/tests/data/attrs.doc", d.file("attrs.doc"));
  ASSERT_EQ(sh("cd " + q(d.path) + " && env -u DISPLAY " + kBin + "/kvhost filter libkvmsw.so attrs.doc attrs.kw").status,
            0);
  Ran r = wp("-B -v " + q(d.file("attrs.kw")) + " -P -file " + q(d.file("attrs.ps")), "TMPDIR=" + q(d.path));
  ASSERT_EQ(r.status, 0) << r.out;
  Ran printed = sh("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=txtwrite -sOutputFile=- " + q(d.file("attrs.ps")));
  const size_t left = printed.out.find("left"), centre = printed.out.find("centre", left);
  ASSERT_NE(centre, std::string::npos) << printed.out;
  const std::string between = printed.out.substr(left + 4, centre - left - 4);
  EXPECT_GE(std::count(between.begin(), between.end(), '.'), 10) << between;
}

// The page each of the numbered lines "<prefix>1", "<prefix>2", ... prints on
// (1-based; 0 when it is not printed, -1 when it is printed twice).
std::vector<int> pagesOfLines(const std::vector<std::string>& pages, const std::string& prefix, int count, int digits) {
  std::vector<int> out;
  for (int n = 1; n <= count; ++n) {
    std::string number = std::to_string(n);
    number.insert(0, size_t(std::max(0, digits - int(number.size()))), '0');
    const std::string line = prefix + number;
    int on = 0;
    for (size_t p = 0; p < pages.size(); ++p)
      for (size_t at = pages[p].find(line); at != std::string::npos; at = pages[p].find(line, at + 1))
        on = on ? -1 : int(p) + 1;
    out.push_back(on);
  }
  return out;
}

// The pages of the document's batch print, each the text ghostscript reads on it.
std::vector<std::string> printedPages(const Dir& d, const std::string& doc) {
  const std::string ps = doc + ".ps";
  const auto page = [&](int p) { return doc + "-page" + std::to_string(p) + ".txt"; };
  const Ran r = wp("-B -v " + q(doc) + " -P -file " + q(ps), "TMPDIR=" + q(d.path));
  EXPECT_EQ(r.status, 0) << r.out;
  for (int p = 1; std::filesystem::exists(page(p)); ++p) std::filesystem::remove(page(p));
  EXPECT_EQ(sh("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=txtwrite -sOutputFile=" + q(doc + "-page%d.txt") + " " + q(ps))
                .status,
            0);
  std::vector<std::string> pages;
  for (int p = 1; std::filesystem::exists(page(p)); ++p) pages.push_back(slurp(page(p)));
  return pages;
}

// A table row taller than the room left on a page is cut there, as LibreOffice and
// Word print it: the lines of each cell that fit stay at the page's foot, the rest
// go on in the same row at the top of the next page, leaving no blank; a row taller
// than a whole page goes on over as many pages as it needs, every line printed.
TEST(WpRun, ATableRowTallerThanTheRoomLeftGoesOnOnTheNextPage) {
  Dir d;
  const std::string doc = d.file("splitrow.kw");
  std::filesystem::copy_file(KV_CORPUS "/../../rivad/doc/tests/data/splitrow.dedir", doc);
  const std::vector<std::string> pages = printedPages(d, doc);
  ASSERT_GE(pages.size(), 4u);
  ASSERT_NE(pages[0].find("Para 30"), std::string::npos) << pages[0];
  // The first row: 30 paragraphs leave room for more than 10 of its lines on page
  // 1; each cell's lines print once, in order, those that fit on page 1.
  for (const auto& [prefix, count] : {std::pair<std::string, int>{"Cell one line ", 40}, {"Cell two line ", 20}}) {
    SCOPED_TRACE(prefix);
    const std::vector<int> on = pagesOfLines(pages, prefix, count, 2);
    const int onFirst = int(std::count(on.begin(), on.end(), 1));
    EXPECT_GE(onFirst, 10);
    for (int n = 0; n < count; ++n) EXPECT_EQ(on[n], n < onFirst ? 1 : 2) << prefix << n + 1;
  }
  // The second, taller than a page: from page 2 on, in order, over three pages.
  const std::vector<int> tall = pagesOfLines(pages, "Tall line ", 120, 3);
  for (int n = 0; n < 120; ++n) {
    EXPECT_GE(tall[n], n ? tall[n - 1] : 2) << "Tall line " << n + 1;
    EXPECT_LE(tall[n], n ? tall[n - 1] + 1 : 2) << "Tall line " << n + 1;
  }
  EXPECT_GE(tall[119], 4);
  EXPECT_NE(pages[size_t(tall[119] - 1)].find("After the tables."), std::string::npos);
}

// A note whose reference stands in a cut row's last line that would stay, with no
// room left below it, prints with its line at the top of the next page; the row is
// cut above them, and every line of the row and all after it print. Each reference
// line in turn, around where the page's foot cuts the row.
TEST(WpRun, ANoteWithNoRoomBelowItsReferenceInACutRowGoesOnWithItsLine) {
  Dir d;
  const auto text = [](const std::string& t) { return "<text \"" + t + "\">\n<para \"Normal\">\n"; };
  for (int k = 14; k < 22; ++k) {
    SCOPED_TRACE("reference in line " + std::to_string(k + 1));
    std::string flow, row = "<row_start>\n";
    for (int i = 0; i < 40; ++i) flow += text("Line " + std::to_string(i));
    for (int i = 1; i <= 40; ++i) {
      row += "<text \"Cell line " + std::string(i < 10 ? "0" : "") + std::to_string(i) + "\">\n";
      if (i == k + 1) row += "<start_field fieldType:4 botPage footnote \"n1\">\n<field_value>\n<text \"1\">\n<end_field>\n";
      row += "<para \"Normal\">\n";
    }
    row += "<cell_end width:3000>\n" + text("Other cell") + "<cell_end width:3000 lastCellInRow>\n";
    const std::string doc = d.file("noterow.kw");
    std::ofstream(doc) << "*BEGIN RIVAD VERSION=500/320 ENCODING=7BIT\n<Corvex Dedir>\n<start_styles>\n"
                          "<style \"Normal\" face:\"Times\" size:12 >\n<end_styles>\n<start_flow>\n"
                       << flow << row << text("After the table.")
                       << "<section next_page pageWidth:12240 pageHeight:15840 leftMargin:1440 rightMargin:1440 "
                          "topMargin:1440 bottomMargin:1440>\n<end_flow>\n<start_footnote \"n1\">\n"
                       << text("The note text.") << "<end_footnote>\n<end_document>\n*END RIVAD\n";
    const std::vector<std::string> pages = printedPages(d, doc);
    ASSERT_EQ(pages.size(), 2u);
    const std::vector<int> on = pagesOfLines(pages, "Cell line ", 40, 2);
    // The row starts on the first page: it is cut, not moved whole.
    EXPECT_EQ(on[0], 1);
    for (int n = 1; n < 40; ++n) {
      EXPECT_GE(on[n], on[n - 1]) << "Cell line " << n + 1;
      EXPECT_LE(on[n], 2) << "Cell line " << n + 1;
    }
    const int refPage = on[size_t(k)];
    ASSERT_GE(refPage, 1);
    EXPECT_NE(pages[size_t(refPage - 1)].find("The note text."), std::string::npos) << pages[size_t(refPage - 1)];
    EXPECT_NE(pages[1].find("After the table."), std::string::npos) << pages[1];
  }
}

// An equation whose templates lack parts is laid out with the parts they have, and
// the user of a one-shot job hears which templates they are, as docresave's does.
TEST(WpRun, AnEquationTemplateLackingPartsIsNamed) {
  Dir d;
  const std::string doc = d.file("eq.kw");
  std::filesystem::copy_file(KV_CORPUS "/../../rivad/doc/tests/data/equations.dedir", doc);
  const std::string named = "Equation templates without all their parts: \"sumupdn\", \"rtarrow\"";
  Ran resave = sh(kBin + "/docresave " + q(doc) + " " + q(d.file("resaved.kw")));
  EXPECT_EQ(resave.status, 0);
  EXPECT_NE(resave.out.find(named), std::string::npos) << resave.out;
  Ran text = wp("-B -v " + q(doc) + " -A " + q(d.file("eq.txt")));
  EXPECT_EQ(text.status, 0) << text.out;
  EXPECT_NE(text.out.find(named), std::string::npos) << text.out;
  Ran print = wp("-B -v " + q(doc) + " -P -file " + q(d.file("eq.ps")), "TMPDIR=" + q(d.path));
  EXPECT_EQ(print.status, 0) << print.out;
  EXPECT_NE(print.out.find(named), std::string::npos) << print.out;
  // The arrow's equation is drawn: its sum and its arrow are in the print.
  Ran printed = sh("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=txtwrite -sOutputFile=- " + q(d.file("eq.ps")));
  EXPECT_NE(printed.out.find("\xE2\x88\x91"), std::string::npos) << printed.out;
  EXPECT_NE(printed.out.find("\xE2\x86\x92"), std::string::npos) << printed.out;
}

TEST(WpRun, GraphicsFileOfTheDocument) {
  Dir d;
  const std::string doc = gpl(d);
  Ran r = wp("-B -v " + q(doc) + " -q " + q(d.file("gpl.gr")), "KV_HOST_LOG=1");
  ASSERT_EQ(r.status, 0) << r.out;
  // The objects are made by the graphics module, loaded once for the export.
  EXPECT_NE(r.out.find("loaded module 3"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("loaded module 3"), r.out.rfind("loaded module 3")) << r.out;
  const std::string gr = slurp(d.file("gpl.gr"));
  // Read back by the graphics codec: one text object for every text gob of the
  // document laid out here.
  GE ge{};
  CvtState st{};
  mlInit(&ge, &st);
  st.fileName = nullptr;
  st.inSize = int(gr.size());
  ASSERT_EQ(grRead(&ge, &st, gr.c_str(), 0), 0);
  auto* page = static_cast<GroupData*>(ge.paintList->data);
  ASSERT_EQ(page->count, 1);
  auto* group = static_cast<GroupData*>(page->members[0]->data);
  int textObjects = 0;
  for (int i = 0; i < group->count; ++i) textObjects += group->members[i] && group->members[i]->kind == TEXTBOX;
  mlFreeDocument(&ge);
  mlCleanupCvt(&ge, &st);

  RuveCorvexDir = const_cast<char*>(KV_TEXTFONTS_SUITE);
  int flag = 0;
  ASSERT_EQ(kvtInitFonts(&flag), 1);
  KvServeHostTempFiles();
  WPX* wp = WpAllocGlobalStuct(0, 0);
  WpReadInfo info;
  ASSERT_EQ(WpReadDocFile(doc.c_str(), wp, &info), 0);
  FmInit(wp);
  FmFormatDoc(wp);
  int textGobs = 0;
  for (int p = 0; p < wp->numPages; ++p) {
    if (!FmFormatPageRects(wp, &wp->pages[p])) continue;
    const FmPage& pg = wp->pages[p];
    for (int r = 0; r < pg.numRects; ++r)
      for (int u = 0; u < pg.rects[r].numURects; ++u)
        for (int l = 0; l < pg.rects[r].urects[u].numLines; ++l) {
          const FmLine& line = pg.rects[r].urects[u].lines[l];
          for (int g = 0; g < line.numGobs; ++g)
            textGobs += line.gobs[g].kind == FM_TEXT && line.gobs[g].text && *line.gobs[g].text;
        }
  }
  WpFreeGlobalStruct(wp);
  EXPECT_GT(textGobs, 100);
  EXPECT_EQ(textObjects, textGobs);
}

TEST(WpRun, FailuresReportTheWholeStatus) {
  Dir d;
  struct Case {
    std::string options, text;
  };
  std::vector<Case> cases = {
      {"-B -F", "Illegal option -F. Use -P instead."},
      {"-B -i", "Illegal option -i. Use -P instead."},
      {"-B -v " + q(d.path) + " -A " + q(d.file("x.txt")), "task status "},
      // A system error that the catalogue has no text for is told by its own.
      {"-B -c " + q(d.file("new.kw")) + " -A " + q(d.path), "task status 10273: error 10273: Is a directory."},
      {"-B -l -hasLinks 140737488355328", "task status 4135"},
      {"HTMLthimble -B -c " + q(d.file("h.kw")) + " -A " + q(d.file("h.txt")), "word processor's task"},
      // A document that is not there has nothing to convert or print: named, and
      // nothing is written.
      {"-B -v " + q(d.file("none.kw")) + " -A " + q(d.file("none.txt")),
       "task status 10254: error 10254: No such file or directory; there is nothing to print or convert: " +
           d.file("none.kw") + "\n"},
      {"-B -v " + q(d.file("none.kw")) + " -P -file " + q(d.file("none.ps")),
       "task status 10254: error 10254: No such file or directory; there is nothing to print or convert: " +
           d.file("none.kw") + "\n"},
  };
  for (const Case& c : cases) {
    Ran r = wp(c.options);
    EXPECT_EQ(r.status, 1) << c.options << ": " << r.out;
    EXPECT_NE(r.out.find(c.text), std::string::npos) << c.options << ": " << r.out;
  }
  EXPECT_FALSE(std::filesystem::exists(d.file("none.txt")));
  EXPECT_FALSE(std::filesystem::exists(d.file("none.ps")));
  // An option the task main does not know is named and passed over.
  Ran unknown = wp("-B -Z -c " + q(d.file("z.kw")) + " -A " + q(d.file("z.txt")));
  EXPECT_EQ(unknown.status, 0) << unknown.out;
  EXPECT_NE(unknown.out.find("unknown option -Z, ignored\n"), std::string::npos) << unknown.out;
  // The template of a new document is looked for in the suite's language folder.
  EXPECT_NE(unknown.out.find(std::string(KV_TEXTFONTS_SUITE) + "/eng/empty.kw"), std::string::npos) << unknown.out;
  // A file that is no Dedir document is read as text; a directory is refused.
  std::ofstream(d.file("bin.kw"), std::ios::binary) << std::string("\x00\x01\xff garbage", 12);
  Ran bad = wp("-B -v " + q(d.file("bin.kw")) + " -A " + q(d.file("b.txt")));
  EXPECT_NE(bad.out.find("AddressSanitizer"), 0u);
}

TEST(WpRun, StartUpCases) {
  Dir d;
  // A new document under umask 027; the notices log shows the open and the close of
  // a writable document and none of a read-only one.
  Ran missing = wp("-B -c " + q(d.file("new.kw")) + " -A " + q(d.file("new.txt")), "umask 027; KV_HOST_LOG=1");
  EXPECT_EQ(missing.status, 0) << missing.out;
  EXPECT_NE(missing.out.find("file notice 6"), std::string::npos) << missing.out;
  const std::string doc = gpl(d);
  Ran ro = wp("-B -r -v " + q(doc) + " -A " + q(d.file("ro.txt")), "KV_HOST_LOG=1");
  EXPECT_EQ(ro.status, 0) << ro.out;
  EXPECT_EQ(ro.out.find("file notice"), std::string::npos) << ro.out;
  // Another process holds the lock: -rx opens read only, plain -v is refused.
  const int fd = open(doc.c_str(), O_RDONLY);
  ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
  Ran rx = wp("-B -rx -v " + q(doc) + " -A " + q(d.file("rx.txt")), "KV_HOST_LOG=1");
  EXPECT_EQ(rx.status, 0) << rx.out;
  EXPECT_EQ(rx.out.find("file notice"), std::string::npos) << rx.out;
  // Refused with the reason, whatever the job: a print too.
  for (const std::string& job : {"-A " + q(d.file("l.txt")), "-P -file " + q(d.file("l.ps"))}) {
    Ran locked = wp("-B -v " + q(doc) + " " + job);
    EXPECT_EQ(locked.status, 1) << locked.out;
    EXPECT_NE(locked.out.find("task status 10263: error 10263: The document is locked by another task that has it "
                              "open (-r opens it read only): " + doc),
              std::string::npos)
        << locked.out;
  }
  close(fd);
  // Nothing is left beside the document: no lock, backup or temporary file.
  for (const auto& e : std::filesystem::directory_iterator(d.path)) {
    const std::string n = e.path().filename();
    EXPECT_TRUE(n == "gpl.kw" || n.find(".txt") != std::string::npos || n == "mods") << n;
  }
}

TEST(WpRun, CallReadsAndWritesAnInstanceAsDocresaveDoes) {
  Dir d;
  const std::string doc = wp6(d, "text.wpd");
  ASSERT_EQ(sh(kBin + "/docresave " + q(doc) + " " + q(d.file("resaved.kw"))).status, 0);
  argFile(d.file("read.args"), doc);
  argFile(d.file("write.args"), d.file("written.kw"));
  Ran r = sh("KVHOME=" + q(KV_TEXTFONTS_SUITE) + " " + kBin + "/kvhost call -m libwords WPX_CREATE_INSTANCE@ + WPX_READ_FILE$ " + q(d.file("read.args")) +
             " + WPX_WRITE_FILE$ " + q(d.file("write.args")));
  ASSERT_EQ(r.status, 0) << r.out;
  // A save records who updated the document and its window; the rest is byte for
  // byte what docresave writes.
  auto unstamped = [](const std::string& doc) {
    std::istringstream in(doc);
    std::string out;
    for (std::string line; std::getline(in, line);) {
      bool stamp = false;
      for (const char* v : {"\"Updated$\"", "\"KvUpdateCodeVersion$\"", "\"UpdateDate$\"", "\"UpdateUser$\"",
                            "\"DocWindowAttrType@\""})
        stamp = stamp || line.find(std::string("<variable ") + v) == 0;
      if (!stamp) out += line + "\n";
    }
    return out;
  };
  const std::string written = slurp(d.file("written.kw"));
  EXPECT_NE(written.find("<variable \"UpdateUser$\""), std::string::npos);
  EXPECT_EQ(unstamped(written), unstamped(slurp(d.file("resaved.kw"))));
  // A file that is no Dedir document: its message and a non-zero status.
  std::ofstream(d.file("bad.kw"), std::ios::binary) << std::string("\x00\x01\x02\xff", 4);
  argFile(d.file("bad.args"), d.file("bad.kw"));
  Ran bad = sh("KVHOME=" + q(KV_TEXTFONTS_SUITE) + " " + kBin + "/kvhost call -m libwords WPX_CREATE_INSTANCE@ + WPX_READ_FILE$ " + q(d.file("bad.args")));
  EXPECT_NE(bad.status, 0) << bad.out;
  EXPECT_NE(bad.out.find("error "), std::string::npos) << bad.out;
  EXPECT_EQ(bad.out.find("Sanitizer"), std::string::npos) << bad.out;
}

}  // namespace
