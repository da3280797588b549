// docrevup runs as a program on revision-2.1 archives written from the format's
// grammar: what it writes reads back, docresave keeps it as it is, docxml of it is
// well-formed and plaindoc gives its text; the rulers, page breaks, spacing,
// borders, attributes, styles and colours come out as the format says; and each
// numbered error has its text, its status and its target.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <set>
#include <string>

#include "cvtpage.h"
#include "cvtprim.h"
#include "cvtstate.h"
#include "gedoc.h"
#include "kgwrite.h"
#include "masharchive.h"
#include "mlread.h"
#include "programrun.h"
#include "revdump.h"

namespace {

const std::string kBin = KV_BIN_DIR;

const std::string kPfa =
    "printFormatRev 1\npageType 2\nlMargin 500\nrMargin 500\ntMargin 1000\nbMargin 1000\nhDistance 500\n"
    "fDistance 500\nrevBars 78\ndAtt 17301504\nmControl 0\nHlineCount 0\nFlineCount 0\n";
const std::string kTemplates =
    "H1 SB1 TW8500 TH11000 LA1 PF\"\" ZM0\nH2 IL128 IW128 JU0 AB1\nAT FO1 SZ4 CO1 BL0\n"
    "RU AB1 MR0,65535 TB4369,\"a\",8738,\"b\" TP0,0,1,1\n"
    "RS NM1 MV1 TN\"Body\"\nWP NM1 RN1\nAL LI0,0 BR0,\"\",65535,\"\"\nCO RN1 JU1\nAT BL1\nEF RN1\nTX\nRE\n";
// Paragraphs of the content: a template paragraph, attributes, a ruler of its own,
// the page breaks, a box and spacing.
const std::string kContent =
    "H1 TW8500 TH11000 TF0\nH2\nRS NM1\nWP NM1 RN1 IL256\nCO RN1\nEF RN1\nTXHello \nT8776f726c64\nAT IT1 CA4\nRE\n"
    "RS MV1\nRU MR6553,32767 CC1\nWP\nCO\nEF\nTXindented\nRE\n"
    "PG TY6 PN5\nWP BX53\nCO\nEF\nTXboxed\nAT CO7 SZ5\nPG TY4\nWP\nCO\nEF\nTXlast\n";

class Docrevup : public ProgramTest {
protected:
  // The program runs from a suite directory that has the font metrics, as it is
  // installed; "bare" runs a copy of it from a folder with none, nor a build's
  // suite beside it.
  void SetUp() override {
    ProgramTest::SetUp();
    std::filesystem::create_directory(dir + "/suite");
    std::filesystem::create_symlink(kBin + "/docrevup", dir + "/suite/docrevup");
    std::filesystem::create_directory_symlink(KV_FONT_DATA, dir + "/suite/fontmetrics");
  }
  std::string out() const { return dir + "/out.kw"; }
  int docrevup(const std::string& args, std::string* stdoutText = nullptr, bool bare = false) {
    std::string o = dir + "/stdout";
    int status = run("env -u KVHOME " + dir + (bare ? "/bare" : "/suite") + "/docrevup " + args + " >" + o);
    if (stdoutText) *stdoutText = Slurp(o);
    return status;
  }
  std::string fixture(const std::string& content = kContent, const std::string& info = "SETUP_LANDSCAPE:0\n",
                      const std::string& templates = kTemplates, const std::string& pfa = kPfa,
                      const std::string& closing = "") {
    Members m = {{"doc.info", info}, {"1.mm", mainText(templates, "NM RN1\n", content, closing)}};
    if (!pfa.empty()) m.push_back({"1.pfa", pfa});
    return write("in.mash", archive(m));
  }
  // Every text of the list is in the document.
  template <class List>
  void expectAll(const std::string& flat, const List& expected) {
    for (const auto& e : expected) EXPECT_NE(flat.find(e), std::string::npos) << e << "\n" << flat;
  }
  // docresave keeps the document as docrevup wrote it.
  void expectResaveKeeps() {
    EXPECT_EQ(run(kBin + "/docresave " + out() + " " + dir + "/again.kw"), 0);
    EXPECT_EQ(Slurp(out()), Slurp(dir + "/again.kw"));
  }
  // The document docrevup wrote, its folded statements read whole.
  std::string flatOut() const {
    std::string doc = Slurp(out()), flat;
    for (size_t i = 0; i < doc.size(); i++) {
      if (doc.compare(i, 3, "\\\n ") == 0) i += 2;
      else flat += doc[i];
    }
    return flat;
  }
};

TEST_F(Docrevup, ConvertsAndReadsBack) {
  std::string text;
  ASSERT_EQ(docrevup(fixture() + " " + out(), &text), 0) << text;
  expectResaveKeeps();
  ASSERT_EQ(run(kBin + "/docxml " + out() + " " + dir + "/out.xml"), 0);
  EXPECT_EQ(run("xmllint --noout " + dir + "/out.xml"), 0);
  ASSERT_EQ(run(kBin + "/plaindoc -o " + out()), 0);
  EXPECT_EQ(Slurp(dir + "/out"), "Hello WORLD\n\nindented\n\n\fboxed\n\n\flast\n");
  EXPECT_EQ(text, "");
  // Run from the build's folder it finds the font metrics the build made beside it
  // and says nothing.
  ASSERT_EQ(run("env -u KVHOME " + kBin + "/docrevup " + fixture() + " " + dir + "/build.kw >" + dir + "/stdout"), 0);
  EXPECT_EQ(Slurp(dir + "/stdout"), "");
  // Without any font metrics the set-up says once where it looked and what is lost,
  // and the conversion goes on.
  std::filesystem::create_directory(dir + "/bare");
  std::filesystem::copy_file(kBin + "/docrevup", dir + "/bare/docrevup");
  ASSERT_EQ(docrevup(fixture() + " " + dir + "/bare.kw", &text, true), 0);
  EXPECT_EQ(text, "docrevup: unable to initialize font cache: no font metrics in " + dir +
                      "/bare/fontmetrics (nor in $KVHOME); graphic insets are converted without them\n");
  EXPECT_EQ(Slurp(dir + "/bare.kw").size(), Slurp(out()).size());
}

TEST_F(Docrevup, WhatTheDocumentSays) {
  ASSERT_EQ(docrevup(fixture() + " " + out()), 0);
  std::string flat = flatOut();
  const char* expected[] = {
      // A ruler of MR 6553 and 32767 on 7500 of content width: 749.9 and 3749.9,
      // each to the nearest thousandth.
      "leftMargin:1250 rightMargin:3500",
      // TY 6 with PN 5: an even-page break and a section starting at page 5; TY 4 alone: no section.
      "<page_break even_page>",
      "pageNumCtl:1 pageNumVal:5",
      "<page_break odd_page>\n<text \"last\"",
      // IL 256 at size 12; CA 4 turns the text to capitals.
      "lineSpacingCountHeight:1000 lineSpacingSep:156",
      "<text \"WORLD\" bold italic capitals",
      // BX 53: left and right sides of weight 30 in black.
      "leftBorder:30:0:\"Black\" rightBorder:30:0:\"Black\"",
      "color:\"Purple\" face:\"Times\" size:14",
      "<color \"Purple\":74:132:0:58>",
      "<style \"Body\" parent \"Default\" justifyCenter",
      "<para \"Body\"",
      "<variable \"Emulate21@\" \"1\">",
      "<variable \"Language@\" \"1\">",
      "<variable \"Creator$\" \"Corvex Pellum*x WP 2.1 filter\">",
  };
  for (const char* e : expected) EXPECT_NE(flat.find(e), std::string::npos) << e << "\n" << flat;
}

TEST_F(Docrevup, LandscapeAndMarginsOptions) {
  ASSERT_EQ(docrevup(fixture(kContent, "SETUP_LANDSCAPE:1\n") + " " + out() + " -m -q"), 0);
  std::string doc = Slurp(out());
  EXPECT_NE(doc.find("pageWidth:11000 pageHeight:8500"), std::string::npos);
  EXPECT_NE(doc.find("landscape"), std::string::npos);
  // With "-m" the region's ruler leaves the margins alone.
  EXPECT_EQ(doc.find("leftMargin:1249"), std::string::npos);
}

TEST_F(Docrevup, InheritedTemplateStyles) {
  std::string templates = kTemplates +
                          "RS NM2 MV1 TN\"Chapter\"\nWP NM2 RN2\nCO RN1\nEF RN1\nTX\nRE\n"
                          "RS NM3 MV1 TN\"Unused\"\nWP NM3 RN3\nCO RN1\nEF RN1\nTX\nRE\n";
  std::string content = "RS NM2\nWP NM1\nCO\nEF\nTXinside\nRE\n";
  ASSERT_EQ(docrevup(fixture(content, "", templates) + " " + out() + " -i -d"), 0);
  std::string doc = Slurp(out());
  size_t start = doc.find("<start_styles>");
  EXPECT_NE(doc.find("<start_styles>\n<style \"Chapter:Body\" parent \"Body\""), std::string::npos) << doc;
  EXPECT_NE(doc.find("<para \"Chapter:Body\""), std::string::npos);
  EXPECT_NE(doc.find("<style \"Body\"", start), std::string::npos);
  EXPECT_NE(doc.find("<style \"Normal\""), std::string::npos);
  EXPECT_NE(doc.find("<style \"Default\""), std::string::npos);
  EXPECT_EQ(doc.find("<style \"Unused\""), std::string::npos);
  EXPECT_EQ(doc.find("<style \"Chapter\""), std::string::npos);
}

TEST_F(Docrevup, Errors) {
  std::string good = fixture();
  std::string rev5 = Slurp(good);
  rev5[29] = '5';
  std::string bad5 = write("rev5.mash", rev5);
  std::string longLine = write("long.mash", archive({{"1.mm", mainText("", "", "WP\nCO\nEF\nTX" + std::string(2100, 'x') + "\n")}}));
  std::string corrupt = write("corrupt.mash", archive({{"1.mm", mainText("RS NM1\nWP\nSE\n", "", "")}}));
  struct Case {
    std::string args;
    std::string message;
    int status;
  } cases[] = {
      {good, "Not enough arguments supplied.", 2},
      {good + " " + out() + " d", "Invalid arguments supplied.", 2},
      {dir + "/missing.mash " + out(), "Could not open input file. " + dir + "/missing.mash: No such file or directory",
       2},
      {bad5 + " " + out(), "File not a valid 2.1 Dedir document.", 2},
      {longLine + " " + out(), "Line too long.", 1},
      {corrupt + " " + out(), "Document is corrupt.", 2},
  };
  for (const Case& c : cases) {
    std::string text;
    EXPECT_EQ(docrevup(c.args, &text), c.status) << c.args;
    EXPECT_NE(text.find(c.message + "\n"), std::string::npos) << c.args << ": " << text;
    EXPECT_FALSE(std::filesystem::exists(out())) << c.args;
  }
  // A failed write is a system error: fatal, its message first in the log.
  std::string log0 = dir + "/log0";
  EXPECT_EQ(docrevup(good + " " + dir + "/missing/out.kw -f" + log0), 2);
  EXPECT_EQ(Slurp(log0).rfind("System error ", 0), 0u) << Slurp(log0);
  // Messages to the log with "-f"; back to standard output after "-o".
  std::string text, log = dir + "/log";
  EXPECT_EQ(docrevup(corrupt + " " + out() + " -f" + log, &text), 2);
  EXPECT_EQ(Slurp(log).substr(0, 21), "Document is corrupt.\n");
  EXPECT_EQ(text.find("corrupt"), std::string::npos);
  std::filesystem::remove(log);
  EXPECT_EQ(docrevup(corrupt + " " + out() + " -f" + log + " -o", &text), 2);
  EXPECT_NE(text.find("Document is corrupt.\n"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(log));
}

// The fields of a column, the header and footer lines of "1.pfa" with their codes,
// footnotes, continuation documents and the macro hook.
TEST_F(Docrevup, FieldsHeadersFootersAndLinks) {
  std::string content =
      "H1 TW8500 TH11000 TF0\nH2\nWP\nCO\nEF\nTXa\nDF RN2 DF3\nDF RN3\nMF RN4 MN\"Name\"\nNF RN5\nFF RN6 FR1\n"
      "XF RN7 MT1\nAT\nEF\nTXmain\nXF MT4\nAT\nEF\nTXsecond\nXF MT2\n";
  std::string pfa = "printFormatRev 1\npageType 0\nHlineCount 2\nHleftText 0 2\nPage #p\nHrightText 0 2\n#d2\n"
                    "pageType 2\nFlineCount 1\nFcentText 0 2\n#zzz\n";
  std::string closing = "RS\nWP\nCO\nEF\nTX---\nRS FR1\nWP\nCO\nEF\nTXthe note\nRE\nRE\n";
  std::string info = "Continuation Doc 2:second.kw\nkelHook:myhook\n";
  ASSERT_EQ(docrevup(fixture(content, info, kTemplates, pfa, closing) + " " + out()), 0);
  std::string flat = flatOut();
  auto field = [](const std::string& start, const std::string& method, const std::string& value) {
    return "<start_field" + start + ">\n<text \"" + method + "\">\n<field_value>\n" + value + "<end_field>\n";
  };
  const std::string blank = "<text \" \" no-bold color:\"Black\" face:\"Times\" size:12 >\n";
  const std::string garbage = "<text \"garbage\" bold";
  const std::string expected[] = {
      field(" outDated", "date 3", blank),
      field(" outDated", "date 0", blank),
      field(" editable", "merge \\\"Name\\\"", ""),
      field(" outDated", "series \\\"main\\\" -level 1", blank),
      "<start_field fieldType:4 botPage footnote \"1\" outDated>\n<text \"footnote\">",
      field("", "index \\\"main:second\\\"", "") + "<text \"main\"",
      "<start_field fieldType:6 date:0 docType:200 appType:1 editable outDated>\n<text \"link \\\"second.kw\\\"\">",
      "<start_glossary \"EndnoteBar@\">\n<text \"---\"",
      "<start_footnote \"1\">\n<text \"the note\"",
      // Page type 0: the first page's header.
      "firstHeader:Normal \"_KV_HF_0\" oddFooter:Normal \"_KV_HF_3\"",
      "<start_hdrftr \"_KV_HF_0\">\n<text \"Page \" bold",
      "<text \"page_number\">\n<field_value>\n" + garbage,
      "<end_field>\n<text \"^aj^aj\">\n<start_field outDated>\n<text \"date 1\">",
      "<para \"HdrFtr\">\n<text \"^aj^aj\">\n<para \"HdrFtr\">\n<end_hdrftr>",
      // A code of no known letter: the text before it, "#", and nothing more.
      "<start_hdrftr \"_KV_HF_3\">\n<text \"^aj\">\n<text \"#\" bold",
      "<style \"HdrFtr\" parent \"Normal\"",
      "*HOOK DEFAULT myhook\n",
  };
  expectAll(flat, expected);
  EXPECT_EQ(flat.find("zzz"), std::string::npos);
  EXPECT_EQ(flat.find("link \\\"\\\""), std::string::npos);
  expectResaveKeeps();

  // Without "1.pfa" no header or footer flows.
  ASSERT_EQ(docrevup(fixture(content, info, kTemplates, "") + " " + out()), 0);
  EXPECT_EQ(Slurp(out()).find("start_hdrftr"), std::string::npos);
}

TEST_F(Docrevup, ContentNotYetConvertedIsSaid) {
  std::string content = "WP\nCO\nEF\nTXa\nIN IN1\n";
  std::string text;
  EXPECT_EQ(docrevup(fixture(content) + " " + out(), &text), 1);
  // An inset of no document reference: its message, and the document is written.
  EXPECT_NE(text.find("Could not find named inset.\n"), std::string::npos) << text;
  EXPECT_TRUE(std::filesystem::exists(out()));
}

// A template's texts become glossaries in the style section, named after their
// place; a paragraph that leaves out some of its template's fields shows them as
// glossary fields at their places, a literal shows its template field's texts in its
// own looks, and an empty template text leaves nothing behind.
TEST_F(Docrevup, TemplateTextsBecomeGlossariesTheContentNames) {
  const std::string templates = kTemplates +
      "RS NM2 MV1 TN\"Letter\"\nWP NM2 RN1\nCO RN1\nEF RN1\nTXDear \nEF RN2\nTX\nEF RN3\nTXyours\nAT IT1\n"
      "EF RN4\nTX, bye\nRE\n";
  const struct {
    const char* what;
    std::string content;
    std::string text;
    std::vector<std::string> expected;
  } cases[] = {
      {"fields left out before, between and after",
       "RS NM2\nWP NM2 RN1\nCO RN1\nEF RN2\nTXJohn\nRE\n",
       "Dear Johnyours, bye\n",
       {"<start_field>\n<text \"glossary \\\"Letter,F1\\\"\">\n<field_value>\n<text \"Dear \"",
        "<text \"John\" no-bold color:\"Black\" face:\"Times\" size:12 >\n<start_field>\n<text \"glossary \\\"Letter,F3\\\"\">"}},
      {"a paragraph without fields",
       "RS NM2\nWP NM2 RN1\nCO RN1\nRE\n", "Dear yours, bye\n", {}},
      {"a literal with looks of its own",
       "RS NM2\nWP NM2 RN1\nCO RN1\nEF RN1\nTXHi \nIF RN3\nAT BL1\nEF RN4\nTX!\nRE\n", "Hi yours!\n",
       {"<text \"Hi \" no-bold color:\"Black\" face:\"Times\" size:12 >\n<text \"yours\" bold italic"}},
      {"a literal without looks",
       "RS NM2\nWP NM2 RN1\nCO RN1\nEF RN1\nTXHi \nIF RN3\nEF RN4\nTX!\nRE\n", "Hi yours!\n",
       {"<text \"glossary \\\"Letter,F3\\\"\">"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text;
    ASSERT_EQ(docrevup(fixture(c.content, "SETUP_LANDSCAPE:0\n", templates) + " " + out() + " -sf", &text), 0) << text;
    EXPECT_EQ(text, "");
    const std::string flat = flatOut();
    for (const char* g : {"<start_glossary \"Letter,F1\">\n<text \"Dear \"", "<start_glossary \"Letter,F3\">\n<text \"yours\" no-bold italic",
                          "<start_glossary \"Letter,F4\">\n<text \", bye\""})
      EXPECT_NE(flat.find(g), std::string::npos) << g << "\n" << flat;
    EXPECT_EQ(flat.find("\"Letter,F2\""), std::string::npos) << "an empty template text";
    expectAll(flat, c.expected);
    expectResaveKeeps();
    ASSERT_EQ(run(kBin + "/plaindoc -o " + out()), 0);
    EXPECT_NE(Slurp(dir + "/out").find(c.text), std::string::npos) << Slurp(dir + "/out");
  }

  // With style glossaries the template's column is a glossary of references to its
  // fields' glossaries, named by its style; a paragraph that takes the whole column
  // over names that glossary, one with text of its own does not.
  const std::string content = "RS NM2\nWP NM2 RN1\nCO RN1\nRE\nRS NM2\nWP NM2 RN1\nCO RN1\nEF RN2\nTXJohn\nRE\n";
  std::string text;
  ASSERT_EQ(docrevup(fixture(content, "SETUP_LANDSCAPE:0\n", templates) + " " + out() + " -l -sf", &text), 0) << text;
  EXPECT_EQ(text, "");
  const std::string flat = flatOut();
  const std::string ref = "<start_field>\n<text \"glossary \\\"";
  expectAll(flat, std::vector<std::string>{
                      "<style \"Letter\" parent \"Default\" glossary \"Letter\"",
                      "<start_glossary \"Letter\">\n" + ref + "Letter,F1\\\"\">",
                      "<end_field>\n<end_glossary>\n<start_glossary \"Letter,F1\">\n<text \"Dear \"",
                      "\">\n" + ref + "Letter\\\"\">\n<field_value>\n" + ref + "Letter,F1\\\"\">",
                  });
  EXPECT_EQ(flat.find("<text \"John\" no-bold color:\"Black\" face:\"Times\" size:12 >\n<end_field>"), std::string::npos);
  expectResaveKeeps();
  ASSERT_EQ(run(kBin + "/plaindoc -o " + out()), 0);
  EXPECT_EQ(Slurp(dir + "/out").substr(0, 37), "Dear yours, bye\n\nDear Johnyours, bye\n") << Slurp(dir + "/out");
}

// A region of a section template of the first level starts a new section whose
// number goes on from the one before, or restarts where its descriptor says; the
// counted sequences count it without showing it.
TEST_F(Docrevup, AFirstLevelSectionStartsANewSection) {
  std::string templates = kTemplates + "RS NM7 MV1 TN\"Part\" TD\"SE\",1,1,\"1\",\"\",\"\",\"\"\nRE\n";
  std::string hodge = "SQ RN1 SN\"Figure\" NS1 LA\"1\",\" - \"\n";
  std::string content = "WP\nCO\nEF\nTXbefore\nRS NM7\nWP\nCO\nEF\nTXp\nRE\n";
  std::string text;
  ASSERT_EQ(docrevup(write("in.mash", archive({{"1.mm", mainText(templates, hodge, content)}})) + " " + out(), &text), 0)
      << text;
  std::string flat = flatOut();
  // The section closes what came before; a paragraph of its own follows it, then the
  // counted sequence's silent count.
  const size_t before = flat.find("<para \"Default\" level:0 >\n<section ");
  ASSERT_NE(before, std::string::npos) << flat;
  const size_t bump = flat.find("<para \"Normal\" preParaSpacing:0 postParaSpacing:0  size:1 >\n<start_field>\n"
                                "<text \"series \\\"Figure\\\" -level 1 -noDisplay\">\n<field_value>\n<end_field>\n"
                                "<text \"p\"",
                                before);
  EXPECT_NE(bump, std::string::npos) << flat;
  expectResaveKeeps();
}

// Numbering: the series of a section template and its labels, and a sequence of
// the hodge-podges with its glossary and numbered fields.
TEST_F(Docrevup, SeriesAndLabels) {
  std::string templates = kTemplates +
                          "RS NM5 MV1 TN\"Chapter\" TD\"SE\",2,1,\"A\",\"(\",\".\",\")\"\nWP NM5 RN5\nCO RN1\nLF RN1\n"
                          "EF RN2\nTX\nRE\nRS NM6 MV1 TN\"Deep\" TD\"SE\",12,1,\"a\",\"\",\"\",\"\"\nRE\n";
  std::string hodge = "SQ RN1 SN\"Figure\" NS1 LA\"i\",\" - \"\n";
  std::string content = "RS NM5 TD\"SE\",3\nWP NM5 RN5\nCO RN1\nLF RN1\nEF RN2\nTXintro\nWP NM5 RN5\nCO RN1\nLF RN1\nRE\n"
                        "WP\nCO\nEF\nTXsee \nNF RN2 SN\"Figure\"\nNF RN3 SN\"Table\"\n";
  std::string text;
  ASSERT_EQ(docrevup(write("in.mash", archive({{"1.mm", mainText(templates, hodge, content)}})) + " " + out(), &text), 0)
      << text;
  std::string flat = flatOut();
  const std::string expected[] = {
      "<series \"Chapter\" 0 1 0 0 0 0 0 0 0 0 multiLevel sep1:\".\">",
      // The label level 2 of the section template is the outline level 1 of its style.
      "<style \"Chapter\" parent \"Default\" level:1 ",
      "<series \"Figure\" 4 ",
      "<start_glossary \"Figure\">\n<start_field outDated>\n<text \"series \\\"Figure\\\" -noIncrement -level 1\">",
      "<text \" - \">\n<start_field outDated>\n<text \"series \\\"Figure(1)\\\" -level 1\">",
      // The descriptor region of the content starts its list at 3, the next label counts on.
      "<text \"series \\\"Chapter\\\" -set 3\">\n<field_value>\n<text \"3\"",
      "<text \"series \\\"Chapter\\\" -noIncrement\">",
      "<text \"glossary \\\"Figure\\\"\">",
      "<text \"series \\\"Table\\\" -level 1\">",
  };
  expectAll(flat, expected);
  // A label level of 12 makes no series level.
  EXPECT_EQ(flat.find("<series \"Deep\""), std::string::npos);
  expectResaveKeeps();
}

// Paragraphs of several columns become table rows: a column of RT 2 takes no part,
// a cell whose borders coincide gets the width 2000, and the box goes to the cells.
TEST_F(Docrevup, TableRows) {
  std::string content =
      "H1\nH2\nWP BX53\nAL LI0,0 BR0,\"\",30000,\"\",0,\"\",0,\"\"\nCO RN1\nEF\nTXone\nCO RN2 RT2\nEF\nTXskipped\n"
      "CO RN3\nEF\nTXtwo\nWP\nAL LI0,0 BR0,\"\",20000,\"\",20000,\"\",20000,\"\"\nCO\nEF\nTXa\nCO\nEF\nTXb\n";
  ASSERT_EQ(docrevup(fixture(content) + " " + out()), 0);
  std::string flat = flatOut();
  const std::string expected[] = {
      "<row_start>\n<text \"one\"",
      "<cell_end width:3433  leftBorder:30:0:\"Black\" rightBorder:30:0:\"Black\" >\n<text \"two\"",
      "<para \"Default\" firstIndent:317 leftIndent:317 rightIndent:0 level:0 >\n"
      "<cell_end width:4067 lastCellInRow  leftBorder:30:0:\"Black\"",
      "<cell_end width:2289 >\n<text \"b\"",
      "<cell_end width:2000 lastCellInRow >",
  };
  expectAll(flat, expected);
  EXPECT_EQ(flat.find("skipped"), std::string::npos);
  expectResaveKeeps();
}

// A template row gives each cell a style of its own, and the content's cells of that
// row take them; the cells' texts become the template's glossaries.
TEST_F(Docrevup, TemplateRowsGiveEachCellAStyle) {
  const std::string templates = kTemplates +
      "RS NM3 MV1 TN\"Grid\"\nWP NM3 RN1\nAL LI0,0 BR0,\"\",30000,\"\",30000,\"\",65535,\"\"\nCO RN1\nAT IT1\nEF RN1\n"
      "TXleft\nCO RN2\nEF RN1\nTXright\nRE\n";
  const std::string content = "RS NM3\nWP NM3 RN1\nCO RN1\nEF RN1\nTXx\nCO RN2\nEF RN1\nTXy\nRE\n";
  std::string text;
  ASSERT_EQ(docrevup(fixture(content, "SETUP_LANDSCAPE:0\n", templates) + " " + out(), &text), 0) << text;
  EXPECT_EQ(text, "");
  const std::string flat = flatOut();
  // Styles and glossaries keep nick names of their own: the row's style is "Grid",
  // its cells' "Grid(1)" and "Grid(2)"; the first cell's glossary is "Grid".
  expectAll(flat, std::vector<std::string>{"<style \"Grid\" parent \"Default\"", "<style \"Grid(1)\" parent \"Default\"",
                                           "<style \"Grid(2)\" parent \"Default\"",
                                           "<start_glossary \"Grid\">\n<text \"left\" no-bold italic",
                                           "<start_glossary \"Grid(1)\">\n<text \"right\"",
                                           "<text \"x\" no-bold italic color:\"Black\" face:\"Times\" size:12 >\n<para \"Grid(1)\"",
                                           "<text \"y\" no-bold color:\"Black\" face:\"Times\" size:12 >\n<para \"Grid(2)\""});
  EXPECT_GT(flat.find("<row_start>"), flat.find("<end_styles>")) << "no row or cell in the style section";
  EXPECT_GT(flat.find("<cell_end"), flat.find("<end_styles>"));
  expectResaveKeeps();
}

// With "-h" a two-column paragraph whose first column is narrow becomes a hanging
// indent: the second column's left border is the left indent and a tab stop; a
// wide first column, or a box, keeps the table row.
TEST_F(Docrevup, HangingIndents) {
  std::string al = "AL LI0,0 BR0,\"\",8738,\"\",8738,\"\",65535,\"\"\n";
  std::string content = "H1\nH2\nWP\n" + al + "CO RN1\nEF\nTX1.\nCO RN2\nEF\nTXhanging text\nWP\n" + al +
                        "CO RN1\nEF\nTXa long first column\nCO RN2\nEF\nTXrow\nWP BX53\n" + al +
                        "CO RN1\nEF\nTX2.\nCO RN2\nEF\nTXboxed\n";
  ASSERT_EQ(docrevup(fixture(content) + " " + out() + " -h"), 0);
  std::string flat = flatOut();
  const std::string expected[] = {
      "<text \"1.\" no-bold color:\"Black\" face:\"Times\" size:12 >\n<text \"^aj\">\n<text \"hanging text\"",
      "firstIndent:0 leftIndent:1000 rightIndent:0 level:0  localTabs leftTab:1000:\" \" ",
      "<row_start>\n<text \"a long first column\"",
      "<row_start>\n<text \"2.\"",
  };
  expectAll(flat, expected);
  expectResaveKeeps();
  // Without "-h" all three are table rows.
  ASSERT_EQ(docrevup(fixture(content) + " " + out()), 0);
  EXPECT_NE(flatOut().find("<row_start>\n<text \"1.\""), std::string::npos);
}

// With style glossaries a hanging-indent template whose first column holds a label
// gives two styles: the plain one, whose label only shows the number, and a
// numbered one, whose label counts on; paragraphs of a restarted list take the
// numbered style, and every style gets a style for each of its columns.
TEST_F(Docrevup, NumberedHangingIndentTemplates) {
  const std::string al = "AL LI0,0 BR0,\"\",8738,\"\",8738,\"\",65535,\"\"\n";
  const std::string templates = kTemplates + "RS NM8 MV1 TN\"Item\" TD\"SE\",1,1,\"1\",\"\",\".\",\"\"\nWP NM8 RN1\n" + al +
                                "CO RN1\nLF RN1\nCO RN2\nEF RN1\nTX\nRE\n";
  const std::string item = "WP NM8 RN1\nCO RN1\nLF RN1\nCO RN2\nEF RN1\nTX";
  const std::string content = "RS NM8 TD\"SE\",1\n" + item + "first\n" + item + "second\nRE\n";
  std::string text;
  ASSERT_EQ(docrevup(fixture(content, "SETUP_LANDSCAPE:0\n", templates) + " " + out() + " -h -l -sr", &text), 0) << text;
  EXPECT_EQ(text, "");
  std::string flat = flatOut();
  const std::string tabs = "leftIndent:1000 rightIndent:0 level:0  localTabs leftTab:1000:\" \"  >\n";
  expectAll(flat, std::vector<std::string>{
                      // Each style names its glossary, which follows the styles.
                      "<style \"Item\" parent \"Default\" glossary \"Item\" firstIndent:0 " + tabs,
                      "<start_glossary \"Item\">\n<start_field outDated>\n<text \"series \\\"Item\\\" -noIncrement\">",
                      "<style \"Item,R\" parent \"Default\" glossary \"Item,R\" firstIndent:0 " + tabs,
                      "<start_glossary \"Item,R\">\n<start_field outDated>\n<text \"series \\\"Item\\\"\">",
                      "<style \"Item,R(2)\" parent \"Default\"",
                      // The restarted list's first item numbers its label; the next only shows it.
                      "<text \"series \\\"Item\\\" -set 1\">",
                      "<text \"first\" no-bold color:\"Black\" face:\"Times\" size:12 >\n<para \"Item,R\"",
                      "<text \"series \\\"Item\\\" -noIncrement\">",
                      "<text \"second\" no-bold color:\"Black\" face:\"Times\" size:12 >\n<para \"Item\"",
                  });
  // No glossary names itself: a column's only field is held by the column's glossary.
  EXPECT_EQ(flat.find("<text \"glossary \\\"Item\\\"\">\n<field_value>\n<start_field outDated>"), std::string::npos);
  expectResaveKeeps();
  ASSERT_EQ(run(kBin + "/plaindoc -o " + out()), 0);
  EXPECT_NE(Slurp(dir + "/out").find("first"), std::string::npos);

  // Without style glossaries the template makes one style, which the numbered item
  // keeps: no paragraph names a style that was never made.
  ASSERT_EQ(docrevup(fixture(content, "SETUP_LANDSCAPE:0\n", templates) + " " + out() + " -h -sr", &text), 0) << text;
  flat = flatOut();
  EXPECT_EQ(flat.find("Item,R"), std::string::npos) << flat;
  EXPECT_NE(flat.find("<text \"first\" no-bold color:\"Black\" face:\"Times\" size:12 >\n<para \"Item\""),
            std::string::npos);
}

// A graphics document with two rectangles, in the revision-2.1 form or, read back
// from text of either form, in the current one.
std::string graphics(const std::string* from = nullptr) {
  GE ge{};
  CvtState st;
  mlInit(&ge, &st);
  st.fileName = nullptr;
  if (from) {
    st.inSize = static_cast<int32_t>(from->size());
    EXPECT_EQ(grRead(&ge, &st, from->c_str(), 0), 0);
    mlCleanupCvt(&ge, &st);
    mlInit(&ge, &st);
    st.fileName = nullptr;
  } else {
    cvtSet(&st, kRev21Form);
    cvtAppendPage(&ge, &st, &ge.defAttr);
    cvtInitAttrs(&ge, &st.curAttrs);
    EXPECT_EQ(CvtRect(&ge, &st, 0, 0, 100, 50), 0);
    EXPECT_EQ(CvtRect(&ge, &st, 10, 10, 20, 20), 0);
  }
  uint8_t* out = nullptr;
  int length = 0;
  EXPECT_EQ(grWrite(&ge, &st, &out, &length), 0);
  std::string text(reinterpret_cast<const char*>(out), static_cast<size_t>(length));
  gfree(&ge, out);
  st.outStart = st.outPos = st.outEnd = nullptr;
  mlFreeDocument(&ge);
  mlCleanupCvt(&ge, &st);
  return text;
}

// The object data of the named OBJECT bead of a written document.
std::string objectData(const std::string& doc, const std::string& name) {
  size_t at = doc.find("<object \"" + name + "\"");
  return at == std::string::npos ? "" : doc.substr(at, doc.find("<end_data>", at) - at);
}

TEST_F(Docrevup, Insets) {
  std::string gc = graphics();
  ASSERT_NE(gc.find("VERSION 1.1"), std::string::npos) << gc;
  std::string sheet = "Cell A1 12\nSymbols -I,OC- -x- 1 2 3 4 5 6 7\nSymbols -B- -y- 1 2\n";
  // A sound of one line of 80 characters: 60 bytes.
  std::string soundLine(60, '"');
  soundLine += std::string(20, ' ');
  std::string sound = "heading one\nheading two\n" + soundLine.substr(0, 79) + "\n";
  std::string info =
      "Doc Reference 3:*inset2.kg\nDoc Reference 4:budget.ks\nDoc Reference 5:*sheet.ks\n"
      "Doc Reference 6:*macros\nDoc Reference 7:*tune.kg\nDoc Reference 8:*pic.kg\n";
  std::string content =
      "WP\nCO\nEF\nTXbefore\nIN IN3 JU2\nIN IN4\nIN IN5\nAT BL1 CO4\nIN IN6\nIN IN8 VN\"chart\"\nIN IN7\n";
  Members m = {{"doc.info", info},
               {"1.mm", mainText(kTemplates, "", content)},
               {"*inset2.kg/1.gc", gc},
               {"*sheet.ks/1.sa", sheet},
               {"*macros/1.kel", "first line\nsecond line\n"},
               {"*tune.kg/1.sn", sound},
               {"*tune.kg/1.gc", gc},
               {"*other.kg/*chart.kg/1.gc", gc}};
  std::string text;
  ASSERT_EQ(docrevup(write("in.mash", archive(m)) + " " + out() + " -t" + dir, &text), 0) << text;
  std::string flat = flatOut();
  const std::string expected[] = {
      "<start_field fieldType:7 docType:201 appType:2 editable outDated>\n<text \"local_inset \\\"*inset2.kg\\\"\">",
      "<end_field>\n<para \"Normal\" justifyRight >",
      "<start_field fieldType:6 date:0 docType:203 appType:3 editable outDated>\n"
      "<text \"link \\\"budget.ks\\\" -shrinkToFit\">",
      "<text \"local_inset \\\"*sheet.ks\\\" -shrinkToFit\">",
      "<text \"first line\">\n<para \"Normal\">\n<text \"second line\">\n<para \"Normal\">",
      "<text \"local_inset \\\"*other.kg\\\"\">",
      "<object \"*inset2.kg\" docType:201 appType:2>",
      "<object \"*sheet.ks\" docType:203 appType:3>",
      "Symbols -,B,I,OC,R- -x- 1 2 3 4 5 -1 7 14 0 1",
      "<object \"*tune.kg\" docType:150 appType:5>",
      "<object \"*chart.kg\" docType:201 appType:2>",
  };
  expectAll(flat, expected);
  // The macro document is text, not an object; the graphics of the sound's name
  // is left to the sound.
  EXPECT_EQ(flat.find("<object \"*macros\""), std::string::npos);
  size_t graphicsObjects = 0;
  for (size_t at = 0; (at = flat.find("docType:201 appType:2>\n<start_data", at)) != std::string::npos; at++)
    graphicsObjects++;
  EXPECT_EQ(graphicsObjects, 2u);
  // The graphics inset's data reads with the codec to the member's objects.
  std::string data = objectData(flat, "*inset2.kg");
  ASSERT_NE(data.find("*BEGIN"), std::string::npos) << data;
  std::string doc = data.substr(data.find("*BEGIN"));
  EXPECT_EQ(graphics(&doc), graphics(&gc));
  // 60 bytes of the low bits 2; the line feed's bits on top of the last three.
  std::string bytes;
  for (int i = 0; i < 57; i++) bytes += "02";
  std::string tune = objectData(flat, "*tune.kg");
  std::string hex;
  for (char c : tune.substr(tune.find("binary>\n") + 8))
    if (std::isxdigit(static_cast<unsigned char>(c))) hex += c;
  EXPECT_EQ(hex, bytes + "828282");
  expectResaveKeeps();
  // No temporary file is left behind.
  std::set<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.is_regular_file()) files.insert(e.path().filename());
  EXPECT_EQ(files, (std::set<std::string>{"in.mash", "out.kw", "again.kw", "stdout", "stderr"}));
}

TEST(DocrevupNames, ReadableAndNickNames) {
  DW_Options none, levels;
  levels.visible['L'] = true;
  EXPECT_EQ(DW_UtilMakeTemplateName("List", 2, 1), "List!L2");
  EXPECT_EQ(DW_UtilMakeTemplateName("", 3, 2), "!P3");
  EXPECT_EQ(DW_UtilMakeTemplateName("Cell", 0, 6), "Cell!T");
  EXPECT_EQ(DW_UtilMakeReadableName("Heading!L2!P3", levels), "Heading,L2!P3");
  EXPECT_EQ(DW_UtilMakeReadableName("Heading!L2!P3!7", none), "Heading!L2!P3");
  EXPECT_EQ(DW_UtilMakeReadableName("!P3", none), "");
  DW_NickNames nicks;
  EXPECT_EQ(nicks.get("List!L1!P1"), "List");
  EXPECT_EQ(nicks.get("List!L1!P2"), "List(1)");
  EXPECT_EQ(nicks.get("List!L2!P1"), "List(2)");
  EXPECT_EQ(nicks.get("List!L1!P1"), "List");
  EXPECT_EQ(nicks.get(""), "Default");
}

TEST(DocrevupNames, SpacingAndSizes) {
  EXPECT_EQ(DW_CvtSpacing(256, 12), 156);
  EXPECT_EQ(DW_CvtSpacing(64, 12), 0);
  EXPECT_EQ(DW_CvtSpacing(128, 12), 0);
  const int sizes[][2] = {{1, 10}, {4, 12}, {5, 14}, {6, 18}, {7, 6}, {8, 8}, {9, 24}, {10, 36}, {-1, 12}};
  for (const auto& s : sizes) EXPECT_EQ(DW_CvtFontSize(s[0]), s[1]) << s[0];
}

}  // namespace
