// fromwp5 run as a program over the WordPerfect 5 documents of tests/data: the
// paragraphs beside libwpd's wpd2text, the records that the codes give as tocode
// lists them, and bad input.
#include <filesystem>
#include <fstream>

#include "prog_util.h"
#include "vifparas.h"

namespace {

using Paras = std::vector<std::string>;

std::string dataFile(const std::string& name) { return std::string(KV_TEST_DATA) + "/" + name; }

struct ReaderRun {
  int status;
  std::string vif, listing, err;
};

// Runs a reader on a document of tests/data in a scratch directory; the stream
// and its tocode listing.
ReaderRun runReader(const std::string& reader, const std::string& doc, const ScratchDir& dir) {
  std::filesystem::copy_file(dataFile(doc), dir.file(doc),
                             std::filesystem::copy_options::overwrite_existing);
  KitRun r = runKit(reader, {doc, "out.vif"}, dir.path);
  ReaderRun out{r.status, readFile(dir.file("out.vif")), "", r.out + r.err};
  if (r.status == 0 || r.status == 24) {  // 24: written, with a note of what was left out
    runKit("tocode", {"out.vif", "out.txt"}, dir.path);
    out.listing = readFile(dir.file("out.txt"));
  }
  return out;
}

Paras toolLines(const std::string& tool, const std::string& file) {
  KitRun r = runProgram("/usr/bin/" + tool, {file}, "/");
  EXPECT_EQ(r.status, 0) << tool << " " << file << r.err;
  Paras out;
  std::istringstream in(r.out);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// The main flow of every document that libwpd reads as we do, paragraph for
// paragraph, empty ones included.
TEST(Fromwp5, ParagraphsEqualWpd2text) {
  struct Case {
    const char* doc;
    std::vector<std::string> containers;  // header and footer texts wpd2text puts in the flow
  } cases[] = {{"letter.wp5", {}}, {"v50.wp5", {}}, {"styles.wp5", {}}, {"just.wp5", {}},
               {"numbers.wp5", {}}, {"notes.wp5", {}}, {"spaces.wp5", {}}};
  for (const Case& c : cases) {
    ScratchDir d;
    ReaderRun r = runReader("fromwp5", c.doc, d);
    ASSERT_EQ(r.status, 0) << c.doc << r.err;
    Paras want;
    for (const std::string& l : toolLines("wpd2text", dataFile(c.doc))) {
      if (l.size() > 3 && l[0] == '[' && l.find("] ") != std::string::npos) break;  // the notes
      std::string t = l;
      for (size_t at; (at = t.find('[')) != std::string::npos && t.find(']', at) != std::string::npos;)
        t.erase(at, t.find(']', at) - at + 1);
      want.push_back(t);
    }
    while (!want.empty() && want.back().empty()) want.pop_back();
    Paras have = VifParagraphs(r.vif);
    // Spaces at a line's end vanish and leading runs become a tab stop.
    for (std::string& l : want) {
      while (!l.empty() && l.back() == ' ') l.pop_back();
      while (!l.empty() && l[0] == ' ') l.erase(0, 1);
    }
    EXPECT_EQ(have, want) << c.doc << "\n" << r.listing;
  }
}

// Attributes and fonts: the runs libwpd lists as bold, italic and underlined
// spans, and the families the font names give.
TEST(Fromwp5, AttributesAndFontNames) {
  ScratchDir d;
  ReaderRun r = runReader("fromwp5", "letter.wp5", d);
  ASSERT_EQ(r.status, 0) << r.err;
  std::string html;
  for (const std::string& l : toolLines("wpd2html", dataFile("letter.wp5"))) html += l + "\n";
  for (const char* word : {"bold", "italic", "underlined"})
    EXPECT_NE(html.find(std::string(">") + word + "<"), std::string::npos) << word;
  EXPECT_TRUE(holdsInOrder(r.listing, {"{FONTNAME = \"Times New Roman\"}", "{FONTATTR = #2}", "bold",
                                       "{FONTATTR = #0}", "{FONTATTR = #1}", "italic", "{FONTATTR = #0}",
                                       "{UNDERSCR = #1}", "underlined", "{UNDERSCR = #0}"}));
  // "Helvetica Bold" is the Helvetica family set bold; back in the first font
  // the bold the name gave ends.
  EXPECT_TRUE(holdsInOrder(r.listing, {"{FONTNAME = \"Helvetica\"}", "{FONTATTR = #2}", "Set in the second font.",
                                       "{FONTNAME = \"Times New Roman\"}", "{FONTATTR = #0}"}));
  // A 5.0 document names its fonts from the name pool.
  ScratchDir d50;
  ReaderRun r50 = runReader("fromwp5", "v50.wp5", d50);
  EXPECT_TRUE(holdsInOrder(r50.listing, {"{FONTNAME = \"Courier\"}"})) << r50.listing;
}

// The edge cases of the codes, each in a document of its own.
TEST(Fromwp5, CodeEdgeCases) {
  struct Case {
    const char* doc;
    std::vector<std::string> inOrder;
    std::vector<std::string> absent;
  } cases[] = {
      // Four spaces after a hard return: a left tab at (4 + column) x space width.
      {"spaces.wp5", {"{TABLEFT  = 1400}", "Four spaces after a hard return.", "{CR$$$$$$}Two  spaces mid-line.", "{CR$$$$$$}Trailing spaces"}, {}},
      // Extended characters of sets 0 and 9 are blanks.
      {"chars.wp5", {"{SPECIALC = \"eacute\"}", "{SPECIALC = \"Beta\"}"}, {}},
      {"just.wp5", {"{ALIGNTYP = #1}", "Right.", "{ALIGNTYP = #3}", "Full."}, {}},
      // An endnote ends up at the end, a footnote at the page's foot; a header
      // whose text begins with a zero byte writes nothing.
      {"notes.wp5",
       {"{HOFDEF   = #1}", "Head text", "{FTNPOSIT = #2}", "End text.", "{FTNPOSIT = #0}", "Foot text."},
       {"{HOFDEF   = #2}"}},
      // Levels 0, 2, 1: the jump of two levels starts stream ParaNum3; level 1
      // returns to ParaNum.
      {"numbers.wp5",
       {"{ANUMBER  = \"ParaNum\"}", "First.", "{ANUMDEF  = \"ParaNum3\"}", "{ANUMBER  = \"ParaNum3\"}", "Deep.",
        "{ANUMBER  = \"ParaNum\"}", "{ANUMLEV  = #2}", "Middle."},
       {}},
      // Style words and a two-letter group leave the names; the family rules test
      // only the start of a name.
      {"fontnames.wp5",
       {"{FONTNAME = \"Times New Roman\"}", "{FONTATTR = #2}", "{FONTATTR = #3}", "One",
        "{FONTNAME = \"Swiss\"}", "{FONTATTR = #1}", "{FONTATTR = #0}", "Two", "{FONTNAME = \"Helvetica\"}",
        "{FONTATTR = #2}", "Three"},
       {}},
      // A 5.1 name pool without a font table names no font.
      {"notable.wp5", {"Pool only."}, {"{FONTNAME = \"Helvetica\"}", "{FONTNAME = \"Courier\"}"}},
      // A margin release of two columns: at the first column an indent of their
      // width, in mid-line two backspaces.
      {"release.wp5", {"{IMMEDIND = 240}", "Out", "{CR$$$$$$}Text", "{Char$$$$ = 8}", "{Char$$$$ = 8}back"}, {}},
      // A style used twice: defined once (its content read twice), then called.
      {"styles.wp5",
       {"{FORMDEF  = \"Quote\"}", "{FORMDEF  = #0}", "{FORMCALL = \"Quote\"}", "Styled text.",
        "{FORMCALL = \"Quote\"}", "Again"},
       {}},
  };
  for (const Case& c : cases) {
    ScratchDir d;
    ReaderRun r = runReader("fromwp5", c.doc, d);
    ASSERT_EQ(r.status, 0) << c.doc << r.err;
    EXPECT_TRUE(holdsInOrder(r.listing, c.inOrder)) << c.doc;
    for (const std::string& a : c.absent) EXPECT_EQ(r.listing.find(a), std::string::npos) << c.doc << a;
  }
}

// Files that are not WordPerfect 5 documents, or that claim more than they hold:
// the kit's error code, a message for a locked document, never a crash. A
// document cut inside its last code says so and fails, its text before the cut
// written.
TEST(Fromwp5, BadInput) {
  struct Case {
    const char* doc;
    int status;
  } cases[] = {{"wp6.wpd", 8}, {"memo.wp", 8}, {"noise.bin", 8}, {"encrypted.wp5", 8},
               {"truncated.wp5", 4}, {"cut.wp5", 24}, {"absurd.wp5", 4}};
  for (const Case& c : cases) {
    ScratchDir d;
    ReaderRun r = runReader("fromwp5", c.doc, d);
    EXPECT_EQ(r.status, c.status) << c.doc << r.err;
  }
  ScratchDir d;
  EXPECT_NE(runReader("fromwp5", "encrypted.wp5", d).err.find("password"), std::string::npos);
  ReaderRun cut = runReader("fromwp5", "cut.wp5", d);
  EXPECT_NE(cut.err.find("The document is cut short: it ends inside a code.\nThe part before the cut was written."),
            std::string::npos)
      << cut.err;
  EXPECT_GT(cut.vif.size(), 200u);
}

// A table in a table's cell and a box in a box's text are not converted: a
// note says what was left out, the run fails with 24, and the rest is written.
TEST(Fromwp5, NestedTablesAndBoxesLeftOutAreNoted) {
  struct Case {
    const char* doc;
    const char* note;
    std::vector<std::string> inOrder;
    const char* lost;
  } cases[] = {
      {"intable.wp5", "A table inside a table's cell is left out.", {"Before", "Outer", "Next", "After"}, "Inner"},
      {"inbox.wp5", "A box inside a box's text is left out.", {"Text", "Outside.", "{CR$$$$$$}After"}, "Within."},
  };
  for (const Case& c : cases) {
    ScratchDir d;
    ReaderRun r = runReader("fromwp5", c.doc, d);
    EXPECT_EQ(r.status, 24) << c.doc << r.err;
    EXPECT_NE(r.err.find(c.note), std::string::npos) << c.doc << r.err;
    EXPECT_TRUE(holdsInOrder(r.listing, c.inOrder)) << c.doc << r.listing;
    EXPECT_EQ(r.listing.find(c.lost), std::string::npos) << c.doc;
  }
}

// A document that loses a nested table and is cut short inside its last code: the
// message file keeps both notes, the later never replacing the earlier.
TEST(Fromwp5, ALossAndACutAreBothNoted) {
  ScratchDir d;
  // A variable-length code whose size runs past the file's end.
  std::ofstream(d.file("cutloss.wp5"), std::ios::binary)
      << readFile(dataFile("intable.wp5")) << std::string("\xD4\x00\x40\x00\x41", 5);
  KitRun r = runKit("fromwp5", {"cutloss.wp5", "out.vif"}, d.path);
  EXPECT_EQ(r.status, 24) << r.err;
  for (const char* note : {"A table inside a table's cell is left out.\n",
                           "The document is cut short: it ends inside a code.\nThe part before the cut was written.\n"})
    EXPECT_NE((r.out + r.err).find(note), std::string::npos) << note << r.out + r.err;
}

}  // namespace

namespace {

// The WordPerfect 4.2 reader: paragraphs beside wpd2text, the column codes, and
// the WordPerfect 5 file it refuses.
TEST(Fromwp, ParagraphsAndCodes) {
  for (const char* doc : {"memo.wp", "codes.wp", "date.wp"}) {
    ScratchDir d;
    ReaderRun r = runReader("fromwp", doc, d);
    ASSERT_EQ(r.status, 0) << doc << r.err;
    Paras want = toolLines("wpd2text", dataFile(doc));
    for (std::string& l : want)
      while (!l.empty() && l.back() == ' ') l.pop_back();
    Paras have = VifParagraphs(r.vif);
    for (std::string& l : have)
      while (!l.empty() && l.back() == ' ') l.pop_back();
    EXPECT_EQ(have, want) << doc;
  }
  ScratchDir d;
  ReaderRun r = runReader("fromwp", "codes.wp", d);
  // Pitch 12: size 120 and columns of 120 twips for the margins that follow; a
  // superscript covers one character; the third stop of the tab set is decimal;
  // the extended tabs run from 160 every 10 columns; a date format of ':' alone.
  std::vector<std::string> want = {"{FONTSIZE = 120}", "{LMARGIN  = 1440}", "{RMARGIN  = 8400}", "Pitch",
                                   "{SUPERSUB = #2}", "2", "{SUPERSUB = #0}", "{TABLEFT  = #10}",
                                   "{TABLEFT  = #20}", "{TABDECIM = #30}", "{TABDEF   = #0}", "{TABDECIM = #30}"};
  for (int c = 160; c <= 250; c += 10) want.push_back("{TABLEFT  = #" + std::to_string(c) + "}");
  EXPECT_TRUE(holdsInOrder(r.listing, want));
  ScratchDir dd;
  ReaderRun date = runReader("fromwp", "date.wp", dd);
  EXPECT_TRUE(holdsInOrder(date.listing, {"Time", "{MERGTYPE = #2}"}));
  EXPECT_EQ(date.listing.find("{MERGTYPE = #1}"), std::string::npos);
}

// Bytes the text runs stop at: a superscript code before a footnote code, and
// extended characters below 20 (hex), which travel as the byte itself.
TEST(Fromwp, SuperscriptBeforeANoteAndLowExtendedCharacters) {
  ScratchDir d;
  writeFile(d.file("m.wp"), std::string("a\xE1\x00\xE1" "b\xE1\x01\xE1" "c\xE1\x41\xE1" "d\x0A", 14) +
                                std::string("Text \xBC\xE2\x00\x00\x01\x00\x00\x00\xFF\x0A\x4Anote\xE2 more\x0A", 26));
  KitRun r = runProgram("/usr/bin/timeout", {"10", binDir() + "/fromwp", "m.wp", "out.vif"}, d.path);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  ASSERT_EQ(runKit("tocode", {"out.vif", "out.txt"}, d.path).status, 0);
  std::string listing = readFile(d.file("out.txt"));
  EXPECT_TRUE(holdsInOrder(listing, {"a", "{SPECIALC = #0}", "b", "{SPECIALC = #1}", "cAd", "Text",
                                     "{FTNCONT  = 1}", "note", "{FTNCONT  = #0}", " more"}))
      << listing;
  EXPECT_EQ(listing.find("{SUPERSUB"), std::string::npos);
}

// WordPerfect 4.2 marks each raised or lowered character with its own code:
// a word of such characters is one run, closed where the marks end or before a
// note's own mark.
TEST(Fromwp, ARaisedOrLoweredWordIsOneRun) {
  ScratchDir d;
  writeFile(d.file("m.wp"), std::string("x\xBC" "a\xBC" "b\xBC" "c y\xBD" "d\xBD" "e z\xBC" "f\xBC\xE2\x00\x00\x01\x00"
                                        "\x00\x00\xFF\x0A\x4Anote\xE2\x0A",
                                        34));
  ASSERT_EQ(runKit("fromwp", {"m.wp", "out.vif"}, d.path).status, 0);
  ASSERT_EQ(runKit("tocode", {"out.vif", "out.txt"}, d.path).status, 0);
  const std::string listing = readFile(d.file("out.txt"));
  EXPECT_TRUE(holdsInOrder(listing, {"x", "{SUPERSUB = #2}", "abc", "{SUPERSUB = #0}", " y", "{SUPERSUB = #3}", "de",
                                     "{SUPERSUB = #0}", " z", "{SUPERSUB = #2}", "f", "{SUPERSUB = #0}",
                                     "{FTNCONT  = 1}", "note", "{FTNCONT  = #0}"}))
      << listing;
}

// An endnote's flag byte has bit 1 set (02 hex, as WordPerfect 4.2 writes it
// in wp2latex's torture4.wp); the byte after it is the number's high byte.
TEST(Fromwp, EndnotesAreMarkedInTheFlagByte) {
  ScratchDir d;
  writeFile(d.file("m.wp"), std::string("A\xE2\x00\x00\x01\x00\x00\x00\xFF\x0A\x4A" "foot\xE2 B"
                                        "\xE2\x02\x00\x01\x01\x01\x00\xFF\x0A\x4A" "end\xE2\x0A",
                                        33));
  ASSERT_EQ(runKit("fromwp", {"m.wp", "out.vif"}, d.path).status, 0);
  ASSERT_EQ(runKit("tocode", {"out.vif", "out.txt"}, d.path).status, 0);
  std::string listing = readFile(d.file("out.txt"));
  EXPECT_TRUE(holdsInOrder(listing, {"{FTNPOSIT = #0}", "foot", "{FTNCONT  = #0}", "{FTNPOSIT = #2}", "end",
                                     "{FTNCONT  = #0}"}))
      << listing;
}

// Noise read as a 4.2 document ends inside one of its codes: kept, and cut.
TEST(Fromwp, BadInput) {
  struct Case {
    const char* doc;
    int status;
  } cases[] = {{"letter.wp5", 8}, {"v50.wp5", 8}, {"noise.bin", 24}, {"cut.wp5", 8}};
  for (const Case& c : cases) {
    ScratchDir d;
    EXPECT_EQ(runReader("fromwp", c.doc, d).status, c.status) << c.doc;
  }
}

}  // namespace

namespace {

// The cells of a stream's tables: one entry per row, each cell as its text
// (paragraphs joined by '/') and its column straddle; the bare cells that follow
// a straddle are left out.
std::vector<std::vector<std::pair<std::string, int>>> streamCells(const std::string& vif) {
  std::vector<std::vector<std::pair<std::string, int>>> rows;
  std::string text;
  int straddle = 0;
  bool inCell = false;
  for (size_t i = 4; i < vif.size();) {
    uint8_t c = uint8_t(vif[i]);
    if (c == 0 && i + 2 < vif.size()) {
      uint8_t code = uint8_t(vif[i + 1]), n = uint8_t(vif[i + 2]);
      int v = n ? uint8_t(vif[i + 3]) : 0;
      if (code == 0x8A && v == 1) rows.emplace_back();
      if (code == 0x8C && v == 1) inCell = true, text.clear(), straddle = 0;
      if (code == 0x6D) straddle = v;
      if (code == 0x8C && v == 0 && inCell) {
        if (straddle && !rows.empty()) rows.back().push_back({text, straddle});
        inCell = false;
      }
      i += 3 + n;
      continue;
    }
    if (inCell) text += c == 13 ? '/' : char(c);
    i++;
  }
  return rows;
}

// A table of three columns: a straddle over the whole first row, two rows joined
// by a two-row cell, a shaded cell and single rules next to double ones. The
// cell texts and straddles are libwpd's; the joined rows make one stream row.
TEST(Fromwp5, Tables) {
  ScratchDir d;
  ReaderRun r = runReader("fromwp5", "tables.wp5", d);
  ASSERT_EQ(r.status, 0) << r.err;
  std::string html;
  for (const std::string& l : toolLines("wpd2html", dataFile("tables.wp5"))) html += l;
  for (const char* cell : {"colspan=\"3\" rowspan=\"1\"><p class=\"para1\"><span class=\"span0\">Wide<",
                           "colspan=\"1\" rowspan=\"2\"><p class=\"para1\"><span class=\"span0\">Tall<"})
    EXPECT_NE(html.find(cell), std::string::npos) << cell;
  using Row = std::vector<std::pair<std::string, int>>;
  EXPECT_EQ(streamCells(r.vif),
            (std::vector<Row>{{{"Wide", 3}}, {{"Tall", 1}, {"B2/B3", 1}, {"C2/C3", 1}}}));
  EXPECT_TRUE(holdsInOrder(r.listing, {"{TBLOBJ   = #1}", "{TBLWIDE  = 2000}", "{TBLPROP  = #7}", "{TBLROW   = #1}",
                                       "{STRADCOL = #3}", "Wide", "{TBLCELL  = #0}", "{TBLCELL  = #1}",
                                       "{TBLCELL  = #0}", "{TBLCELL  = #1}", "{TBLCELL  = #0}", "{TBLROW   = #0}",
                                       "{TBLHIGH  = 400}", "{TBLFILL  = #1}", "{PATTERN  = #20}", "Tall"}));
  // Row 2's top rules: double over single makes a double rule of both widths.
  EXPECT_TRUE(holdsInOrder(r.listing, {"{TBLHIGH  = 400}", "{RULEDRAW = 28L}", "{RULETYPE = #8}"}));
  EXPECT_TRUE(holdsInOrder(r.listing, {"{TBLOBJ   = #0}", "After"}));
}

// Streams of the kit written by towp5 (5.1 and 5.0) and read back: the text, the
// attributes and the styles stay.
TEST(Fromwp5, RoundTripThroughTowp5) {
  for (const char* version : {"51", "50"}) {
    for (const char* vif : {"charfmt.vif", "paras.vif", "styles.vif"}) {
      ScratchDir d;
      std::string src = std::string(KV_RIVAD_DATA) + "/" + vif;
      KitRun w = runKit("towp5", {src, "rt.wp5", version}, d.path);
      ASSERT_EQ(w.status, 0) << vif << w.err;
      KitRun r = runKit("fromwp5", {"rt.wp5", "rt.vif"}, d.path);
      ASSERT_EQ(r.status, 0) << vif << r.err;
      Paras want = VifParagraphs(readFile(src)), have = VifParagraphs(readFile(d.file("rt.vif")));
      for (Paras* p : {&want, &have})
        for (std::string& l : *p)
          while (!l.empty() && l.back() == ' ') l.pop_back();
      EXPECT_EQ(have, want) << vif << " " << version;
    }
  }
}

}  // namespace

namespace {

// A figure box of a WPG 1 picture with a caption label, and a text box. The
// picture cut out as a file renders in wpg2svg, and its rectangle leaves fromwp5
// at the same place (thousandths of an inch against the picture's points); its
// 1-bit bitmap, written without the invert bit, is inverted in vdimage.1, which
// rasttopnm reads.
TEST(Fromwp5, BoxesAndPictures) {
  ScratchDir d;
  ReaderRun r = runReader("fromwp5", "boxes.wp5", d);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(holdsInOrder(r.listing,
                           {"{FRAMETYP = \"FigureBox\"}", "{GROUPTYP = #1}", "{GROBJECT = #1}", "{GRCLOSED = #1}",
                            "{GRPOINT  = X:83, Y:916}", "{GRPOINT  = X:83, Y:583}", "{GRPOINT  = X:583, Y:583}",
                            "{GRPOINT  = X:583, Y:916}", "{GRPOINT  = X:83, Y:916}", "{GROBJECT = #0}",
                            "{FRAMPROP = #2}", "{GRFILE   = \"vdimage.1\"}", "{FRAMPROP = #1}", "{CALLOUT  = #3}",
                            "Figure", "{ANUMDEF  = \"FigNum\"}", "{ANUMVAL  = #1}", "3", "{ANUMVAL  = #0}",
                            "{CALLOUT  = #0}", "{OBJ_BORD = #1}", "{GROUPTYP = #0}", "{FRAMETYP = #0}"}));
  EXPECT_TRUE(holdsInOrder(r.listing, {"{FRAMETYP = \"TextBox\"}", "{CALLOUT  = #3}", "{CALLOUT  = #2}",
                                       "Inside the box.", "{CALLOUT  = #0}", "{FRAMETYP = #0}"}));
  // A label "1-2" of two levels: the hyphen is the second level's prefix.
  ScratchDir d2;
  ReaderRun two = runReader("fromwp5", "label2.wp5", d2);
  EXPECT_TRUE(holdsInOrder(two.listing, {"{ANUMDEF  = \"UsrNum\"}", "{ANUMLEV  = #2}", "{ANUMPRE  = \"-\"}",
                                         "{ANUMDEF  = #0}", "{ANUMLEV  = #2}", "{ANUMVAL  = #1}", "2-4",
                                         "{ANUMVAL  = #0}"}));
  KitRun svg = runProgram("/usr/bin/wpg2svg", {dataFile("picture.wpg")}, d.path);
  ASSERT_EQ(svg.status, 0) << svg.err;
  // x 6 pt, y 42 pt, 36 by 24 pt: the rectangle from (83, 583) to (583, 916).
  EXPECT_NE(svg.out.find("<rect x=\"6.0000\" y=\"42.0000\" width=\"36.0000\" height=\"24.0000\""), std::string::npos)
      << svg.out;
  KitRun pnm = runProgram("/bin/sh", {"-c", "rasttopnm vdimage.1 | pnmtopnm -plain"}, d.path);
  ASSERT_EQ(pnm.status, 0) << pnm.err;
  EXPECT_EQ(textLines(pnm.out), (std::vector<std::string>{"P1", "8 2", "00001111", "11110000"}));
}

// A table box is read in line (the stream has no frame for a table): its text
// begins a line of its own, where it ran on from its anchor's ("Testing
// TableBoxOne table box" in every writer's document).
TEST(Fromwp5, ATableBoxsTextBeginsALineOfItsOwn) {
  const std::string doc = "/usr/share/doc/wp2latex/examples/test5.wp";
  if (!std::filesystem::exists(doc)) GTEST_SKIP() << "wp2latex's examples are not installed";
  ScratchDir d;
  ASSERT_EQ(runKit("fromwp5", {doc, "out.vif"}, d.path).status, 0);
  ASSERT_EQ(runKit("tocode", {"out.vif", "out.txt"}, d.path).status, 0);
  const std::string listing = readFile(d.file("out.txt"));
  EXPECT_TRUE(holdsInOrder(listing, {"{CR$$$$$$}Testing TableBox", "{CR$$$$$$}One table box", "{TBLOBJ   = #1}",
                                     "{CR$$$$$$}Testing Table", "{CR$$$$$$}Second table box", "{TBLOBJ   = #1}"}));
}

// A picture whose length in the image list ends inside a record's fields (the
// rectangle after the header and the start record, or the bitmap's rows): the
// record is not drawn from made-up values, a note says the picture is cut, the
// run fails with 24 and the rest is written.
TEST(Fromwp5, APictureCutInsideARecordIsNoted) {
  const std::string doc = readFile(dataFile("boxes.wp5")), picture = readFile(dataFile("picture.wpg"));
  const size_t at = doc.find(picture);
  ASSERT_NE(at, std::string::npos);
  struct Case {
    uint32_t length;
    std::vector<std::string> inOrder, absent;
  } cases[] = {
      {28, {"Picture", "{FRAMETYP = \"FigureBox\"}", "Inside the box."}, {"{GRCLOSED = #1}", "{GRFILE"}},
      {uint32_t(picture.size() - 3),
       {"{GRCLOSED = #1}", "{GRPOINT  = X:583, Y:916}", "{GRFILE   = \"vdimage.1\"}", "Inside the box."},
       {}},
  };
  for (const Case& c : cases) {
    std::string cut = doc;
    for (int i = 0; i < 4; i++) cut[at - 4 + i] = char(c.length >> (8 * i));
    ScratchDir d;
    std::ofstream(d.file("cut.wp5"), std::ios::binary) << cut;
    KitRun r = runKit("fromwp5", {"cut.wp5", "out.vif"}, d.path);
    EXPECT_EQ(r.status, 24) << c.length << r.out << r.err;
    EXPECT_NE((r.out + r.err).find("A picture cut short inside a record is drawn up to the cut."), std::string::npos)
        << r.out << r.err;
    runKit("tocode", {"out.vif", "out.txt"}, d.path);
    const std::string listing = readFile(d.file("out.txt"));
    EXPECT_TRUE(holdsInOrder(listing, c.inOrder)) << c.length << listing;
    for (const std::string& gone : c.absent) EXPECT_EQ(listing.find(gone), std::string::npos) << gone;
  }
}

// A bitmap that cannot be read is left out with a note, no side file is written,
// the run fails with 24 and the rest of the picture and the document is written:
// a size or depth that WPG 1 bitmaps do not have (before, an empty object in
// silence), or a record whose data cannot fill the rows it claims. The data ends
// first, or a row repeat finds no whole row before it, which would write rows of
// nothing: bitmap-repeats.wp5 made a side file of 16 MB from four bytes.
TEST(Fromwp5, ABitmapThatCannotBeReadIsLeftOutWithANote) {
  const std::string doc = readFile(dataFile("boxes.wp5"));
  // The bitmap record: type 11, 14 bytes: 8 x 2 pixels of 1 bit, the resolution,
  // four bytes of data.
  const std::string record("\x0b\x0e\x08\x00\x02\x00\x01\x00\x4b\x00\x4b\x00\x81\xf0\x81\x0f", 16);
  const size_t at = doc.find(record);
  ASSERT_NE(at, std::string::npos);
  auto patched = [&](int width, int height, const std::string& data, int depth = 1) {
    std::string d = doc;
    for (int i = 0; i < 2; i++)
      d[at + 2 + i] = char(width >> (8 * i)), d[at + 4 + i] = char(height >> (8 * i)), d[at + 6 + i] = char(depth >> (8 * i));
    d.replace(at + 12, 4, data);
    return d;
  };
  const std::string unfilled = "A bitmap whose data cannot fill its rows is left out.",
                    unread = "A bitmap wider or taller than 32767 pixels, or of a depth other than 1, 2, 4 or 8 bits, "
                             "is left out.";
  struct Case {
    const char* what;
    std::string doc;
    const std::string& note;
  } cases[] = {
      {"32767 x 2050 of two repeats", readFile(dataFile("bitmap-repeats.wp5")), unfilled},
      {"a width no row of the data fills", patched(32767, 2, "\x81\xf0\x81\x0f"), unfilled},
      {"a third row after the record's data", patched(8, 3, "\x81\xf0\x81\x0f"), unfilled},
      {"a repeat inside a row", patched(16, 2, std::string("\x81\xf0\x00\xff", 4)), unfilled},
      {"a depth of 3 bits", patched(8, 2, "\x81\xf0\x81\x0f", 3), unread},
      {"a width of 40000", patched(40000, 2, "\x81\xf0\x81\x0f"), unread},
  };
  for (const Case& c : cases) {
    ScratchDir d;
    std::ofstream(d.file("in.wp5"), std::ios::binary) << c.doc;
    KitRun r = runKit("fromwp5", {"in.wp5", "out.vif"}, d.path);
    EXPECT_EQ(r.status, 24) << c.what << r.out << r.err;
    EXPECT_NE((r.out + r.err).find(c.note), std::string::npos) << c.what << r.out << r.err;
    EXPECT_FALSE(std::filesystem::exists(d.file("vdimage.1"))) << c.what;
    runKit("tocode", {"out.vif", "out.txt"}, d.path);
    const std::string listing = readFile(d.file("out.txt"));
    EXPECT_TRUE(holdsInOrder(listing, {"{GRCLOSED = #1}", "{GRPOINT  = X:583, Y:916}", "{FRAMPROP = #2}",
                                       "{FRAMPROP = #1}", "Figure", "Inside the box."}))
        << c.what << listing;
    EXPECT_EQ(listing.find("{GRFILE"), std::string::npos) << c.what;
  }
}

}  // namespace
