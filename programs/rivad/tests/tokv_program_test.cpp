// The tokv program: its command line, options, report files and failures, its
// archives against the format and the committed fixtures, and round trips of
// Dedir documents through tokv and back through docrevup.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "kvsafefile.h"
#include "programrun.h"
#include "tokvcase.h"

namespace {

const std::string kBin = KV_BIN_DIR;

class TokvProgram : public ProgramTest {
protected:
  // tokv with its temporary files in the test's directory.
  int tokv(const std::string& args, std::string* err = nullptr) {
    return run("KV_TEMP_DIR=" + dir + " " + kBin + "/tokv " + args, err);
  }
  std::string doc(const std::string& name, const std::string& flow, const std::string& styles = "",
                  const std::string& after = "") {
    return write(name, dedir(styles, flow, after));
  }
  std::string plain() { return doc("in.kw", "<text \"Hello\">\n<para \"Normal\">\n"); }
  std::vector<std::string> temps() {
    std::vector<std::string> v;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
      std::string n = e.path().filename().string();
      if (n.size() == 8 && (n.rfind("bi", 0) == 0 || n.rfind("bm", 0) == 0 || n.rfind("bf", 0) == 0)) v.push_back(n);
    }
    return v;
  }
  // The text of every paragraph of a document, through plaindoc.
  std::string text(const std::string& kw) {
    std::string out = kw + ".txt";
    EXPECT_EQ(run(kBin + "/plaindoc -o " + kw + " " + out), 0);
    return Slurp(out);
  }
  // tokv and then docrevup; the archive checked against the format.
  std::string roundTrip(const std::string& in, std::string* err = nullptr) {
    EXPECT_EQ(tokv(in + " " + dir + "/mid", err), 0);
    checkArchive(Slurp(dir + "/mid.kw"));
    EXPECT_EQ(run(kBin + "/docrevup " + dir + "/mid.kw " + dir + "/back.kw"), 0);
    return dir + "/back.kw";
  }
};

// The members of an archive file.
DC_Members members(const std::string& archive) {
  std::vector<DW_Member> m;
  DW_ReadDirectory(archive, static_cast<long>(archive.find('\n') + 1), 3, &m);
  auto part = [&](int k) { return archive.substr(static_cast<size_t>(m[k].offset), static_cast<size_t>(m[k].size)); };
  return {part(0), part(1), part(2)};
}

TEST_F(TokvProgram, CommandLineErrorsEndWithStatus100) {
  std::string err;
  EXPECT_EQ(tokv(plain(), &err), 100);
  EXPECT_EQ(err, "*** FATAL: Not enough arguments on command line for tokv\n\n");
  EXPECT_EQ(tokv(dir + "/" + std::string(1026 - dir.size() - 1, 'x') + " out", &err), 100);
  EXPECT_EQ(err, "*** FATAL: Input filename is too long (1026 chars; 1025 permittted)\n\n");
  EXPECT_EQ(tokv(plain() + " " + std::string(1023, 'y'), &err), 100);
  EXPECT_EQ(err, "*** FATAL: Output filename is too long (1026 chars; 1025 permittted)\n\n");
  EXPECT_EQ(tokv(dir + "/missing.kw " + dir + "/out", &err), 100);
  EXPECT_NE(err.find("*** FATAL: Input file"), std::string::npos) << err;
  EXPECT_FALSE(std::filesystem::exists(dir + "/out.kw"));
}

TEST_F(TokvProgram, AnUnreadableInputStopsWithTheReadersMessage) {
  std::string err;
  EXPECT_EQ(tokv(dir + " " + dir + "/out", &err), 100);
  EXPECT_EQ(err, "*** FATAL: line 0: cannot read: Is a directory\n\n");
  EXPECT_FALSE(std::filesystem::exists(dir + "/out.kw"));
}

TEST_F(TokvProgram, OutputNamesGetTheirEnding) {
  std::string in = plain();
  for (const char* name : {"out", "out.kw"}) {
    std::filesystem::remove(dir + "/out.kw");
    EXPECT_EQ(tokv(in + " " + dir + "/" + name), 0) << name;
    EXPECT_TRUE(std::filesystem::exists(dir + "/out.kw")) << name;
  }
  EXPECT_FALSE(std::filesystem::exists(dir + "/out"));
}

TEST_F(TokvProgram, OptionsTakeEffectFromAnArgumentOfSeparatedOptions) {
  // A document with a field, so that there is an error to report.
  std::string in = doc("f.kw", "<text \"a\">\n<start_field fieldType:1>\n<text \"PAGE\">\n<end_field>\n<para \"Normal\">\n");
  struct Case {
    std::string options;
    bool keep, report;
  };
  for (const Case& c : {Case{"' -kf -pd'", true, true}, {"-kf", false, false}, {"' '", false, false},
                        {"'/-pd/-k'", false, true}}) {
    for (const std::string& t : temps()) std::filesystem::remove(dir + "/" + t);
    std::filesystem::remove(dir + "/brmIn.err");
    EXPECT_EQ(run("env -u USER KV_TEMP_DIR=" + dir + " " + kBin + "/tokv " + in + " " + dir + "/out 1 " + c.options),
              0)
        << c.options;
    EXPECT_EQ(temps().size(), c.keep ? 3u : 0u) << c.options;
    EXPECT_EQ(std::filesystem::exists(dir + "/brmIn.err"), c.report) << c.options;
  }
  std::string report = Slurp(dir + "/brmIn.err");
  EXPECT_EQ(report, "Errors and warnings encountered during import of foreign file\n to Pellum*x Dedir file '" + dir +
                        "/out.kw'\n\nERROR: Not converted: 1 fields\n\n");
  // The kept temporary files are the members, owner-only.
  EXPECT_EQ(tokv(in + " " + dir + "/out 0 ' -kf'"), 0);
  for (const std::string& t : temps()) {
    struct stat st{};
    ASSERT_EQ(stat((dir + "/" + t).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << t;
  }
}

TEST_F(TokvProgram, ReportFilesAreNamedAfterTheUserBesideTheOutput) {
  std::string in = doc("f.kw", "<text \"a\">\n<start_field fieldType:1>\n<end_field>\n<para \"Normal\">\n");
  std::filesystem::create_directory(dir + "/x");
  struct Case {
    std::string user, cd, out, report;
  };
  for (const Case& c : {Case{"env -u USER", dir, dir + "/x/out.kw", dir + "/x/brmIn.err"},
                        {"USER=ann", dir, "out.kw", dir + "/ann.err"},
                        {"USER=../evil", dir, dir + "/x/out.kw", dir + "/x/brmIn.err"},
                        {"USER=", dir, dir + "/x/out.kw", dir + "/x/brmIn.err"}}) {
    std::filesystem::remove(c.report);
    EXPECT_EQ(run("cd " + c.cd + " && " + c.user + " " + kBin + "/tokv " + in + " " + c.out + " 0 ' -pd -pf'"), 0)
        << c.user;
    EXPECT_TRUE(std::filesystem::exists(c.report)) << c.user;
    std::string fnt = c.report.substr(0, c.report.size() - 4) + ".fnt";
    EXPECT_EQ(Slurp(fnt), "Unknown fonts encountered during import of foreign file to\n Pellum*x Dedir file '" + c.out +
                              "':\n\n   (no unknown fonts were encountered)\n")
        << c.user;
  }
  EXPECT_FALSE(std::filesystem::exists(dir + "/evil.err"));
}

TEST_F(TokvProgram, ARunWithoutErrorsWritesNoReport) {
  EXPECT_EQ(run("cd " + dir + " && USER=ann " + kBin + "/tokv " + plain() + " out 0 ' -pd'"), 0);
  EXPECT_TRUE(std::filesystem::exists(dir + "/out.kw"));
  EXPECT_FALSE(std::filesystem::exists(dir + "/ann.err"));
}

TEST_F(TokvProgram, TheSaveCopyIsTheUsersOwn) {
  std::string in = plain();
  EXPECT_EQ(tokv(in + " " + dir + "/out 0 ' -sb" + dir + "/copy.kw'"), 0);
  EXPECT_EQ(Slurp(dir + "/copy.kw"), Slurp(in));
  struct stat st{};
  ASSERT_EQ(stat((dir + "/copy.kw").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // A copy that cannot be made, or one over the input itself, is refused with the
  // file and the reason before anything is written: the older output stays.
  std::string err;
  const std::string before = Slurp(in), output = Slurp(dir + "/out.kw");
  EXPECT_EQ(tokv(in + " " + dir + "/out 0 ' -sb" + dir + "/no/such/copy'", &err), 100);
  EXPECT_NE(err.find(dir + "/no/such/copy: No such file or directory"), std::string::npos) << err;
  EXPECT_EQ(tokv(in + " " + dir + "/out 0 ' -sb" + in + "'", &err), 100);
  EXPECT_NE(err.find(in + ": " + kKvOutputIsInput), std::string::npos) << err;
  EXPECT_EQ(Slurp(in), before);
  EXPECT_EQ(Slurp(dir + "/out.kw"), output);
  EXPECT_NE(members(output).main.find("Hello"), std::string::npos);
  // A copy that fails part way (the file-size limit) leaves an older file whole.
  const std::string big = write("big.txt", std::string(8000, 'x'));
  ASSERT_EQ(run(kBin + "/plaindoc " + big + " " + dir + "/big.kw"), 0);
  std::ofstream(dir + "/older.kw") << "older copy\n";
  run("ulimit -f 4; " + kBin + "/tokv " + dir + "/big.kw " + dir + "/out2 0 ' -sb" + dir + "/older.kw'", &err);
  EXPECT_NE(err.find("Could not copy"), std::string::npos) << err;
  EXPECT_NE(err.find("File too large"), std::string::npos) << err;
  EXPECT_EQ(Slurp(dir + "/older.kw"), "older copy\n");
}

TEST_F(TokvProgram, ArchivesMatchTheFixtures) {
  const std::string data = KV_TOKV_DATA;
  // A document without text.
  EXPECT_EQ(tokv(doc("empty.kw", "<para \"Normal\">\n") + " " + dir + "/archive"), 0);
  std::string empty = Slurp(dir + "/archive.kw");
  checkArchive(empty);
  DC_Members m = members(empty);
  EXPECT_EQ(m.pfa, Slurp(data + "/default.pfa"));
  EXPECT_EQ(m.main, Slurp(data + "/empty.mm"));
  // Every content ends with the footnote area.
  std::string area = Slurp(data + "/footnote-area.mm");
  EXPECT_EQ(tokv(plain() + " " + dir + "/plain"), 0);
  std::string main = members(Slurp(dir + "/plain.kw")).main;
  ASSERT_GE(main.size(), area.size());
  EXPECT_EQ(main.substr(main.size() - area.size()), area);
}

// A body of a few megabytes goes to the archive in pieces as it is made; the
// members kept in files are made whole in memory first. Both give the same archive,
// whose directory holds the body's whole size.
TEST_F(TokvProgram, ALargeBodyWrittenAsItIsMadeIsWhole) {
  std::string flow;
  for (int k = 0; k < 40000; k++)
    flow += "<text \"Paragraph " + std::to_string(k) + " with a tab\tand a backslash \\\\ in it\">\n<para \"Normal\">\n";
  std::string in = doc("large.kw", flow);
  ASSERT_EQ(tokv(in + " " + dir + "/streamed"), 0);
  ASSERT_EQ(tokv(in + " " + dir + "/kept 0 ' -kf'"), 0);
  std::string streamed = Slurp(dir + "/streamed.kw");
  checkArchive(streamed);
  EXPECT_GT(members(streamed).main.size(), size_t(3) << 20);
  EXPECT_TRUE(streamed == Slurp(dir + "/kept.kw"));
  EXPECT_NE(streamed.find("Paragraph 39999 with"), std::string::npos);
}

TEST_F(TokvProgram, TheSampleDocumentComesBack) {
  std::string in = sample();
  std::string back = roundTrip(in);
  // The template begun at the flow's last paragraph mark adds one empty paragraph.
  EXPECT_EQ(text(back), text(in) + "\n");
}

// The converted document's style section is a document's: one style per name, no
// loop of parents, and the styles before the series, colours and glossaries.
TEST_F(TokvProgram, TheStyleSectionComesBackAsADocumentHasIt) {
  std::string doc = Slurp(roundTrip(sample()));
  std::string section = doc.substr(doc.find("<start_styles>"), doc.find("<end_styles>") - doc.find("<start_styles>"));
  for (size_t at; (at = section.find("\\\n ")) != std::string::npos;) section.erase(at, 3);
  std::map<std::string, std::string> parents;
  bool pastStyles = false;
  std::istringstream lines(section);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("<style \"", 0) != 0) {
      pastStyles = pastStyles || line.rfind("<series", 0) == 0 || line.rfind("<color", 0) == 0 ||
                   line.rfind("<start_glossary", 0) == 0;
      continue;
    }
    EXPECT_FALSE(pastStyles) << line;
    const size_t close = line.find('"', 8);
    const std::string name = line.substr(8, close - 8);
    EXPECT_FALSE(parents.count(name)) << "a second style " << name;
    const size_t p = line.find(" parent \"");
    parents[name] = p == std::string::npos ? "" : line.substr(p + 9, line.find('"', p + 9) - p - 9);
  }
  ASSERT_TRUE(parents.count("Normal"));
  ASSERT_TRUE(parents.count("Default"));
  for (const auto& [name, parent] : parents) {
    std::string at = name;
    for (size_t steps = 0; !at.empty(); ++steps) {
      ASSERT_LE(steps, parents.size()) << "a loop of parents from " << name;
      at = parents.count(at) ? parents[at] : "";
    }
  }
}

TEST_F(TokvProgram, StylesIndentsColumnsTablesAndEightBitTextComeBack) {
  std::string in = write(
      "rich.kw",
      withBytes(dedir("<style \"Body\" parent \"Normal\" leftIndent:1000 >\n"
                      "<style \"Very long style name one\" parent \"Normal\" >\n",
                      "<text \"Plain text\">\n<para \"Body\">\n"
                      "<text \"Caf# na%ve & \" bold>\n<para \"Very long style name one\">\n"
                      "<section pageWidth:8500 pageHeight:11000>\n"
                      "<text \"Left\">\n<para \"Normal\">\n<column_break>\n<text \"Right\">\n<para \"Normal\">\n"
                      "<section columns:2 pageWidth:8500 pageHeight:11000>\n"
                      "<row_start>\n<text \"a1\">\n<para \"Normal\">\n<cell_end >\n<text \"b1\">\n<para \"Normal\">\n"
                      "<cell_end >\n<text \"c1\">\n<para \"Normal\">\n<cell_end lastCellInRow>\n"
                      "<section pageWidth:8500 pageHeight:11000>\n"),
                {{'#', '\xe9'}, {'%', '\xef'}, {'&', '\x96'}}));
  std::string back = roundTrip(in);
  // Every paragraph's text comes back, its letters of the 8-bit set as they were;
  // the row's cells as the cells of one row.
  EXPECT_EQ(text(back), "Plain text\n\nCaf\xe9 na\xefve ?\n\nLeft\n\nRight\n\na1\t\t\tb1\t\t\tc1\t\t\t\n");
  std::string backDoc = Slurp(back);
  // The character 150, which the text export shows as "?", is itself too.
  EXPECT_NE(backDoc.find("<text \"Caf^oj na^opve ^jg \" bold"), std::string::npos) << backDoc;
  EXPECT_NE(backDoc.find("<para \"Body\""), std::string::npos);
  // The long name is the definition's short one.
  EXPECT_NE(backDoc.find("\"Very long style\""), std::string::npos);
  EXPECT_NE(backDoc.find("columns:2"), std::string::npos) << backDoc;
  EXPECT_NE(backDoc.find("<row_start>"), std::string::npos) << backDoc;
  EXPECT_NE(backDoc.find("<column_break>"), std::string::npos);
  EXPECT_NE(backDoc.find("bold"), std::string::npos);
}

TEST_F(TokvProgram, FootnoteTextIsConvertedAndFieldsAreSaid) {
  std::string in = doc("fn.kw",
                       "<text \"See\">\n<start_field fieldType:4 botPage footnote \"n1\">\n<end_field>\n"
                       "<para \"Normal\">\n",
                       "", "<start_footnote \"n1\">\n<text \"A note.\">\n<para \"Normal\">\n<end_footnote>\n");
  std::string err;
  std::string back = roundTrip(in, &err);
  EXPECT_EQ(err, "ERROR: Not converted: 1 fields\n\n");
  EXPECT_EQ(text(back), "See\n\nA note.\n\n");
}

// A document converted to the older revision and back holds what each program
// adds on its own (docrevup's default and header styles, tokv's footnote and
// choice-list regions, the paragraph of the template begun at the flow's last
// mark, a leading section with the page's margins, right indents as section
// margins, the bold underlined "?" for a character tokv cannot carry): taken
// through both again, it comes back as it did the first time, but for the dates of
// the two saves. A footnote style of the document's own that tokv's footnote region
// is named after keeps the region's one renamed style; a short document keeps its
// one paragraph of the choice-list region, and so does a flow ending with a table.
TEST_F(TokvProgram, ASecondRoundTripGivesBackTheFirst) {
  auto cycle = [&](const std::string& in, const std::string& tag) {
    EXPECT_EQ(tokv(in + " " + dir + "/" + tag + "-mid"), 0) << in;
    const std::string out = dir + "/" + tag + ".kw";
    EXPECT_EQ(run(kBin + "/docrevup " + dir + "/" + tag + "-mid.kw " + out), 0) << in;
    std::istringstream lines(Slurp(out));
    std::string kept;
    for (std::string line; std::getline(lines, line);)
      if (line.rfind("<variable \"CreationDate$\"", 0) != 0 && line.rfind("<variable \"UpdateDate$\"", 0) != 0)
        kept += line + "\n";
    // A section's separator is written only when there is one.
    std::string flat = kept;
    for (size_t at; (at = flat.find("\\\n ")) != std::string::npos;) flat.erase(at, 3);
    EXPECT_EQ(flat.find("sectPageSep:\"\""), std::string::npos) << in;
    return kept;
  };
  const std::string kit = KV_KIT_RIVAD_DATA, docs = KV_DOC_DATA;
  // A landscape page, its fractions of the long side.
  const std::string landscape =
      doc("landscape.kw",
          "<text \"Wide\">\n<para \"Body\">\n<text \"Page\">\n<para \"Normal\" leftIndent:360>\n"
          "<section landscape pageWidth:11000 pageHeight:8500 leftMargin:720 rightMargin:720>\n",
          "<style \"Body\" parent \"Normal\" rightIndent:360 >\n");
  // The kit's and the Dedir library's documents, with their tables and columns,
  // but those tokv refuses.
  const std::string xml = KV_XML_DATA;
  std::vector<std::string> docsIn = {landscape, docs + "/rich.kw", docs + "/resaved.kw", docs + "/restyled.dedir",
                                     docs + "/bodies.kw", docs + "/bodies-in.kw", docs + "/layout-mix.kw",
                                     xml + "/html/lists.kw", xml + "/html/cases.kw", xml + "/html/rules.kw",
                                     xml + "/rtf/plain.kw", xml + "/rtf/cases.kw", kit + "/table.kw",
                                     docs + "/minimal.dedir", docs + "/footnotes.dedir", docs + "/controls.dedir",
                                     docs + "/equations.dedir", docs + "/endtable.dedir"};
  for (const char* name : {"anum", "anumref", "arcs", "charfmt", "fields", "fonts", "footnote", "frame", "ftnlate",
                           "ftnmargin", "grsize", "hofpage", "hofs", "links", "paras", "picture", "styles", "tabs",
                           "toc", "unicode", "unirun"})
    docsIn.push_back(kit + "/" + name + ".kw");
  for (const std::string& in : docsIn) {
    const std::string first = cycle(in, "first");
    EXPECT_EQ(cycle(dir + "/first.kw", "second"), first) << in;
    if (in != docs + "/footnotes.dedir") {
      EXPECT_EQ(first.find("\"footnote1\""), std::string::npos) << in;
    }
  }
}

// Each paragraph whose right indent differs from the one before has a ruler of its
// own; a long document of them keeps every one, the last as the first.
TEST_F(TokvProgram, EveryRulerOfALongDocumentComesBack) {
  std::string flow;
  for (int k = 1; k <= 150; k++)
    flow += "<text \"p" + std::to_string(k) + "\">\n<para \"Normal\" rightIndent:" + (k % 2 ? "720" : "360") + ">\n";
  std::string err;
  std::string back = Slurp(roundTrip(doc("long.kw", flow), &err));
  EXPECT_EQ(err, "");
  for (size_t p = back.find("\\\n "); p != std::string::npos; p = back.find("\\\n ")) back.erase(p, 3);
  // docrevup gives a paragraph's right indent to the margin of the section after it.
  for (int k : {1, 2, 119, 120, 149, 150}) {
    const size_t text = back.find("<text \"p" + std::to_string(k) + "\"");
    ASSERT_NE(text, std::string::npos) << k;
    const size_t section = back.find("<section", text);
    const std::string margin = back.substr(back.find("rightMargin:", section), 16);
    EXPECT_EQ(margin, k % 2 ? "rightMargin:1220" : "rightMargin:860 ") << k;
  }
}

// The page comes back as large as it was, upright or turned, with the text as
// wide as the page's margins leave it, and its top and bottom margins.
TEST_F(TokvProgram, ThePageSizeComesBack) {
  struct Case {
    const char* section;
    const char* page;
  };
  for (const Case& c : {Case{"pageWidth:12240 pageHeight:15840 leftMargin:1440 rightMargin:1440 topMargin:1440 "
                             "bottomMargin:1200",
                             "pageWidth:12240 pageHeight:15840 leftMargin:1440 rightMargin:1440 topMargin:1440 "
                             "bottomMargin:1200 "},
                        {"pageWidth:8500 pageHeight:11000 leftMargin:1000 rightMargin:1000",
                         "pageWidth:8500 pageHeight:11000 leftMargin:1000 rightMargin:1000 "},
                        {"landscape pageWidth:11000 pageHeight:8500 leftMargin:720 rightMargin:720",
                         "pageWidth:11000 pageHeight:8500 leftMargin:720 rightMargin:720 "},
                        {"landscape pageWidth:16840 pageHeight:11900 leftMargin:1000 rightMargin:1000",
                         "pageWidth:16840 pageHeight:11900 leftMargin:1000 rightMargin:1000 "}}) {
    std::string back = Slurp(roundTrip(
        doc("page.kw", std::string("<text \"Page\">\n<para \"Normal\">\n<section ") + c.section + ">\n")));
    for (size_t p = back.find("\\\n "); p != std::string::npos; p = back.find("\\\n ")) back.erase(p, 3);
    const size_t section = back.find("<section", back.find("<text \"Page\""));
    EXPECT_NE(back.substr(section, back.find('>', section) - section).find(c.page), std::string::npos)
        << c.section << "\n" << back.substr(section, back.find('>', section) - section);
  }
  // The document has one page, its last section's: a section of another size is said.
  std::string err;
  roundTrip(doc("pages.kw",
                "<text \"Tall\">\n<para \"Normal\">\n<section pageWidth:12240 pageHeight:15840>\n"
                "<text \"Letter\">\n<para \"Normal\">\n<section pageWidth:8500 pageHeight:11000>\n"),
            &err);
  EXPECT_EQ(err, "ERROR: Not converted: 1 sections of another page size\n\n");
}

TEST_F(TokvProgram, TablesAndColumnsComeBackAsTablesAndColumns) {
  const std::string table = roundTrip(std::string(KV_KIT_RIVAD_DATA) + "/table.kw");
  // Each row a row of its own, each text in its cell, the cells as wide as they were.
  EXPECT_EQ(text(table), "Before\n\nA1\t\t\tB1\t\t\t\nA2\t\t\tB2\t\t\t\nAfter\n\n");
  std::string flow = Slurp(table);
  std::vector<std::string> beads;
  std::istringstream lines(flow);
  for (std::string line; std::getline(lines, line);)
    for (const char* tag : {"<row_start", "<cell_end", "<text \"", "<section"})
      if (line.rfind(tag, 0) == 0) beads.push_back(line.substr(0, line.find_first_of(" >", 2)) +
                                                   (tag[1] == 'c' ? line.substr(9, line.find('>') - 9) : ""));
  const std::vector<std::string> row = {"<row_start", "<text", "<cell_end width:2000 ", "<text",
                                        "<cell_end width:1500 lastCellInRow "};
  auto at = std::find(beads.begin(), beads.end(), "<row_start");
  ASSERT_NE(at, beads.end());
  EXPECT_EQ(std::vector<std::string>(at, at + 5), row);
  EXPECT_EQ(std::vector<std::string>(at + 6, at + 11), row) << "a section between the rows, none inside";
  EXPECT_EQ(flow.find("columns:"), std::string::npos);

  // A cell of two paragraphs: one paragraph in the cell, the words kept apart and
  // the break said.
  std::string err;
  const std::string two = roundTrip(doc("two.kw",
                                        "<row_start>\n<text \"a1\">\n<para \"Normal\">\n<text \"a2\">\n"
                                        "<para \"Normal\">\n<cell_end width:2000 >\n<text \"b\">\n<para \"Normal\">\n"
                                        "<cell_end width:2000 lastCellInRow>\n"),
                                    &err);
  EXPECT_EQ(text(two), "a1 a2\t\t\tb\t\t\t\n");
  EXPECT_NE(err.find("Not converted: 1 paragraph breaks in table cells"), std::string::npos) << err;
  // A row of one cell keeps its text, and the row it was is said.
  const std::string one = roundTrip(
      doc("one.kw", "<row_start>\n<text \"wide\">\n<para \"Normal\">\n<cell_end width:6500 lastCellInRow>\n"), &err);
  EXPECT_EQ(text(one), "wide\n\n");
  EXPECT_NE(err.find("Not converted: 1 table rows of one cell"), std::string::npos) << err;

  // Borders every cell of a row has alike are the row paragraph's box, which
  // gives each cell its borders back; a row's other settings are said.
  const std::string box = "leftBorder:30:0:\"Black\" rightBorder:30:0:\"Black\" bottomBorder:30:0:\"Black\" ";
  std::string boxed = Slurp(roundTrip(
      doc("boxed.kw", "<row_start>\n<text \"a\">\n<para \"Normal\">\n<cell_end width:2000 " + box +
                          ">\n<text \"b\">\n<para \"Normal\">\n<cell_end width:2000 " + box + "lastCellInRow>\n"),
      &err));
  EXPECT_EQ(err, "");
  for (size_t p = boxed.find("\\\n "); p != std::string::npos; p = boxed.find("\\\n ")) boxed.erase(p, 3);
  for (const char* cell : {"<cell_end width:2000 ", "<cell_end width:2000 lastCellInRow "}) {
    const size_t at = boxed.find(cell);
    ASSERT_NE(at, std::string::npos) << cell << "\n" << boxed;
    EXPECT_NE(boxed.substr(at, boxed.find('>', at) - at).find(box), std::string::npos) << boxed.substr(at, 200);
  }
  roundTrip(doc("settings.kw",
                "<row_start heading leftIndent:500 justifyCenter minHeight:400 topRowMargin:50>\n<text \"a\">\n"
                "<para \"Normal\">\n<cell_end width:2000 center leftCellMargin:100 rightBorder:20:0:\"Black\">\n"
                "<text \"b\">\n<para \"Normal\">\n<cell_end width:2000 rightBorder:30:0:\"Red\" lastCellInRow>\n"
                "<row_start>\n<text \"c\">\n<para \"Normal\">\n<cell_end width:2000 " + box +
                ">\n<text \"d\">\n<para \"Normal\">\n<cell_end width:2000 lastCellInRow>\n"),
            &err);
  for (const char* said : {"1 table row indents", "1 heading rows", "1 table row alignments", "1 table row heights",
                           "1 table row margins", "1 table cell margins", "1 table cell alignments",
                           "3 table cell borders"})
    EXPECT_NE(err.find(std::string("ERROR: Not converted: ") + said + "\n"), std::string::npos) << said << "\n" << err;

  // Columns of the first section and of a later one: the text's margins and the
  // section's gap, and the column break before the text it moves.
  const std::string cols = roundTrip(
      doc("cols.kw",
          "<text \"left a\">\n<para \"Normal\">\n<column_break>\n<text \"right b\">\n<para \"Normal\">\n"
          "<section columns:2 gutterWidth:500 pageWidth:8500 pageHeight:11000 leftMargin:1000 rightMargin:1000>\n"
          "<text \"one\">\n<para \"Normal\">\n"
          "<section pageWidth:8500 pageHeight:11000 leftMargin:1000 rightMargin:1000>\n"
          "<text \"three\">\n<para \"Normal\">\n"
          "<section columns:3 gutterWidth:250 pageWidth:8500 pageHeight:11000 leftMargin:1000 rightMargin:1000>\n"));
  std::string back = Slurp(cols);
  for (size_t p = back.find("\\\n "); p != std::string::npos; p = back.find("\\\n ")) back.erase(p, 3);
  auto sectionAfter = [&](const std::string& what) {
    size_t p = back.find("<section", back.find(what));
    return back.substr(p, back.find('>', p) - p);
  };
  for (const char* t : {"\"left a\"", "\"right b\""}) {
    EXPECT_NE(sectionAfter(t).find("leftMargin:1000 rightMargin:1000 "), std::string::npos) << sectionAfter(t);
    EXPECT_NE(sectionAfter(t).find("columns:2 gutterWidth:500 "), std::string::npos) << sectionAfter(t);
  }
  EXPECT_EQ(sectionAfter("\"one\"").find("columns:"), std::string::npos) << sectionAfter("\"one\"");
  EXPECT_NE(sectionAfter("\"three\"").find("columns:3 gutterWidth:250 "), std::string::npos);
  EXPECT_NE(sectionAfter("\"three\"").find("leftMargin:1000 rightMargin:1000 "), std::string::npos);
  EXPECT_NE(back.find("<column_break>\n<text \"right b\""), std::string::npos);
}

}  // namespace
