// fromil run as a program over Interleaf documents of the older versions written
// by hand (tests/data/README): the records tocode lists, the refusal of the newer
// versions, bad input, and the same document in both syntaxes read alike by the
// two readers into Dedir documents that plaindoc lists.
#include <filesystem>

#include <gtest/gtest.h>

#include "kit_test_util.h"
#include "prog_util.h"

namespace {

std::string dataFile(const std::string& name) { return std::string(KV_TEST_DATA) + "/" + name; }

struct Listing {
  int status;
  std::string text, err;
};

Listing listDoc(const std::string& bytes) {
  KitChain c({"fromil", "tocode"});
  writeFile(c.d.file("in.doc"), bytes);
  KitRun r = runKit("convdriver", {"-p", c.mods, "-im", "fromil", "-om", "tocode", "-o", "out.txt", "in.doc"},
                    c.d.path);
  return {r.status, readFile(c.d.file("out.txt")), r.out + r.err};
}

// The records each fixture gives, in order.
TEST(Fromil, FixtureListings) {
  struct Case {
    const char* doc;
    std::vector<std::string> inOrder;
  } cases[] = {
      // The stream head of this program; classes justified on both edges by
      // default; a first indent of -0.25 inch under a
      // left margin of 1 inch; left tabs "1/2*3" at 1, 3, 5 and 7 inches; @U
      // then @~U; a stream of two levels whose first suffix ".0" shows it
      // alone; an autonumber, an index heading and references to a page and
      // to an autonumber with its value in the text.
      {"v5.doc",
       {"{IPROGNUM = #21: Interleaf}", "{DEFUNITS = #2}", "{FONTUNIT = #4}", "{LINEUNIT = #7}", "{PAGEUNIT = #2}",
        "{TABSUNIT = #2}", "{INDTUNIT = #2}", "{SUPPORT  = #8}", "{SUPPORT  = #2}", "{SUPPORT  = #0}",
        "{FIRSTPG  = #1}", "{FONTSIZE = 1000}", "{FORMDEF  = \"hang\"}", "{ALIGNTYP = #3}", "{TABLEFT  = 1000}", "{TABLEFT  = 3000}",
        "{TABLEFT  = 5000}", "{TABLEFT  = 7000}", "{LBLKIND  = 750}", "{PARAIND  = 0}", "{HANGIND  = 1000}",
        "{ANUMDEF  = \"list\"}", "{ANUMLEV  = #1}", "{ANUMSUF  = \".0\"}", "{ANUMDIS  = #1}", "{ANUMLEV  = #2}",
        "{FORMCALL = \"hang\"}", "Hanging", "{UNDERSCR = #1}", "under", "{UNDERSCR = #0}", "plain",
        "{ANUMBER  = \"list\"}", "{ANUMLEV  = #1}", "{ANUMBER  = #0}", "Numbered", "{INDEXTOK = #1: \"Alpha\"}",
        "Indexed", "{ANUMREF  = #2}", "{ANUMTAG  = \"t1\"}", "{ANUMREF  = #0}", " and", "{ANUMREF  = #1}",
        "{ANUMTAG  = \"t2\"}", "{ANUMVAL  = #1}", "3", "{ANUMVAL  = #0}", "{ANUMREF  = #0}"}},
      // A cell straddling 3 columns is followed by two empty cells; the
      // second column's cell has a left rule, the second row's cells a top
      // rule; a heading row after a body row opens the heading; a footnote
      // frame; a table cut off by the end of the input gets the cells its
      // widths call for and is closed.
      {"v6.doc",
       {"Before", "{TBLOBJ   = \"grid\"}", "{TBLCOL   = #1}", "{TBLWIDE  = 1000}", "{TBLCOL   = #4}",
        "{TBLPROP  = #7}", "{TBLROW   = #1}", "{TBLCELL  = #1}", "{STRADCOL = 3}", "Wide", "{TBLCELL  = #0}",
        "{TBLCELL  = #1}", "{TBLCELL  = #0}", "{TBLCELL  = #1}", "{TBLCELL  = #0}", "{TBLCELL  = #1}",
        "{RULETYPE = #3}", "{STRADCOL = 1}", "Last", "{TBLROW   = #0}", "{TBLPROP  = #5}", "{TBLROW   = #1}",
        "{RULETYPE = #2}", "Left", "Right", "{TBLOBJ   = #0}", "A note",
        "{FTNREFER = 1}", "{FTNCONT  = #0}", "here.", "Empty", "Closing", "{TBLOBJ   = \"cut\"}", "Open",
        "{TBLCELL  = #0}", "{TBLCELL  = #1}", "{TBLCELL  = #0}", "{TBLCELL  = #1}", "{TBLCELL  = #0}",
        "{TBLROW   = #0}", "{TBLOBJ   = #0}"}},
      // A colour of three percentages (0, 100, 100 is red) fills a polygon of
      // pattern 3 and colours a line.
      {"colors7.doc",
       {"{GROUPTYP = #2}", "{GRCLOSED = #1}", "{PATTERN  = #11}", "{COLOR    = FILL_ Rff, G00, B00}",
        "{GRPOINT  = X:100, Y:100}", "{GRPOINT  = X:900, Y:100}", "{COLOR    = LINE_ Rff, G00, B00}",
        "{FRAMETYP = #0}"}},
      // A text block of graphics version 6: its position, fill and edge, and
      // its micro-document with a page of its own up to "End Text".
      {"block7.doc",
       {"{FRAMETYP = \"b\"}", "{CALLOUT  = #3}", "{GRPOINT  = X:100, Y:200}", "{PAGEWIDE = 1500}",
        "{CALLOUT  = #2}", "Inside text", "{CALLOUT  = #0}", "{FRAMETYP = #0}", "after"}},
      // A text block of graphics version 4: width, two columns, gutter,
      // border, margins, justification and stretch values, then its
      // micro-document.
      {"block5.doc",
       {"{CALLOUT  = #3}", "{GRPOINT  = X:100, Y:200}", "{PAGEWIDE = 1500}", "{PCOLUMN  = #2}", "{COLDEF   = 2}",
        "{COLDEF   = 0}", "{PGUTTER  = 200}", "{LINEPROP = #9}", "{GRTHICK  = 8L}", "{BORDER   = #17}",
        "{LMARGIN  = 100}", "{RMARGIN  = 1400}", "{VERTPROP = #1}", "{VERTPROP = #3}", "{LINESTRC = 1101L}",
        "{PROGSPEC = 7}", "{PAGEHIGH = 0}", "{CALLOUT  = #2}", "Old block", "{CALLOUT  = #0}", "after"}},
      // Version 7.0 without an end of the declarations: the first component
      // starts the text.
      {"report7.doc",
       {"{FORMDEF  = \"title\"}", "{FORMDEF  = \"body\"}", "{FORMCALL = \"title\"}", "Quarterly report",
        "{FORMCALL = \"body\"}", "Sales in", "{FONTNAME = \"HelveticaNarrow\"}", "Europe",
        "{SPECIALC = \"eacute\"}", "First line"}},
  };
  for (const Case& c : cases) {
    Listing l = listDoc(readFile(dataFile(c.doc)));
    ASSERT_EQ(l.status, 0) << c.doc << l.err;
    EXPECT_TRUE(holdsInOrder(l.text, c.inOrder)) << c.doc << "\n" << l.text;
  }
  // The first cell of a table has no rules of its own; an empty drawing
  // writes no frame.
  std::string grid = listDoc(readFile(dataFile("v6.doc"))).text;
  EXPECT_EQ(grid.find("{FRAMETYP = \"e\"}"), std::string::npos) << grid;
  size_t row = grid.find("{TBLROW   = #1}");
  ASSERT_NE(row, std::string::npos);
  EXPECT_EQ(grid.substr(row, grid.find("Wide") - row).find("TBLRULE"), std::string::npos) << grid;
}

// Drawings of graphics versions 6 and 4, run alone for the closing note on the
// objects refused, and listed by tocode.
TEST(Fromil, DrawingsOfOlderGraphicsVersions) {
  struct Case {
    const char* doc;
    const char* note;
    std::vector<std::string> inOrder;
  } cases[] = {
      // Arguments begin at the third; a text rotated by 100 degrees is turned
      // by 270; under version 4 a line writes its border from its last three
      // arguments and a text its underline from the '@' of its font; an
      // unknown object is refused.
      {"draw7.doc", "There were 1 problems with graphic data.\n",
       {"{FRAMETYP = \"fig\"}", "{GRSIZE   = X:2100, Y:1100}", "{GROUPTYP = #1}", "{LINEPROP = #1}",
        "{GRPOINT  = X:100, Y:200}", "{GRPOINT  = X:1500, Y:800}", "{GROBJECT = #0}", "{GRCLOSED = #1}",
        "{GRPOINT  = X:500, Y:500}", "{GRPOINT  = X:1000, Y:500}", "{GRPOINT  = X:500, Y:800}", "{GROBJECT = #0}",
        "{CALLOUT  = #1}", "{GRPOINT  = X:200, Y:300}", "{GRROTATE = 270}", "{FONTNAME = \"Helvetica\"}",
        "{FONTATTR = #2}", "Hello", "{CALLOUT  = #0}", "{GROUPTYP = #0}", "{FRAMETYP = #0}", "after.",
        "{FRAMETYP = \"old\"}", "{GRPOINT  = X:250, Y:500}", "{GRPOINT  = X:750, Y:500}", "{LINEPROP = #9}",
        "{GRTHICK  = 8L}", "{BORDER   = #17}", "{CALLOUT  = #1}", "{GRPOINT  = X:100, Y:100}", "{BORDER   = #17}",
        "{UNDERSCR = #1}", "{FONTNAME = \"Times\"}", "{FONTSIZE = 1200}", "{FONTATTR = #2}", "Kept",
        "{UNDERSCR = #0}", "{CALLOUT  = #0}", "{GROUPTYP = #0}", "{FRAMETYP = #0}", "end."}},
      // Under version 4 a polygon's texture is its pattern, and an ellipse's
      // too, its border as a line's; a spline's segments are points from its
      // base, each with its border (thickness by 4); an arc has the later
      // versions' points.
      {"shapes5.doc", "",
       {"{GROUPTYP = #2}", "{GRCLOSED = #1}", "{PATTERN  = #5}", "{GROUPTYP = #1}", "{GRPOINT  = X:100, Y:100}",
        "{GROUPTYP = #0}", "{GROUPTYP = #0}", "{GROBJECT = #1}", "{GRCLOSED = #1}", "{GRPOINT  = X:500, Y:500}",
        "{GRPOINT  = X:1000, Y:500}", "{GRPOINT  = X:500, Y:800}", "{PATTERN  = #7}", "{LINEPROP = #10}",
        "{GRTHICK  = 16L}", "{BORDER   = #17}", "{GROBJECT = #0}", "{GROBJECT = #1}", "{LINEPROP = #2}",
        "{GRPOINT  = X:100, Y:100}", "{PATTERN  = #5}", "{GRPOINT  = X:300, Y:300}", "{LINEPROP = #9}",
        "{GRTHICK  = 4L}", "{BORDER   = #17}", "{GRPOINT  = X:400, Y:200}", "{LINEPROP = #21}", "{GRTHICK  = 8L}",
        "{GRCLOSED = #1}", "{GROBJECT = #0}",
        // The arc's texture and border take the place of the later fill and edge.
        "{GROBJECT = #1}", "{GRCLOSED = #3}", "{LINEPROP = #2}", "{PATTERN  = #5}", "{LINEPROP = #10}",
        "{GRTHICK  = 16L}", "{BORDER   = #17}", "{GRSCALE  = X:270, Y:0}", "{GROBJECT = #0}", "{GROUPTYP = #0}",
        "{FRAMETYP = #0}", "after"}},
      // An equation of version 4 has its arguments where version 6 has them,
      // its font in the version's own form; both keep their font's attributes
      // and stand as a placeholder text, each counted as content left out.
      {"eqn5.doc", "There were 2 problems with graphic data.\n",
       {"{FRAMETYP = \"eq4\"}", "{CALLOUT  = #1}", "{GRPOINT  = X:500, Y:500}", "{UNDERSCR = #1}",
        "{FONTNAME = \"Times\"}", "{FONTSIZE = 1200}", "{FONTATTR = #2}", "{CALLOUT  = #2}", "???EQ???",
        "{CALLOUT  = #0}", "{FRAMETYP = #0}", "between", "{FRAMETYP = \"eq6\"}", "{CALLOUT  = #1}",
        "{GRPOINT  = X:250, Y:750}", "{FONTNAME = \"Helvetica\"}", "{FONTSIZE = 1000}", "{FONTATTR = #1}",
        "{CALLOUT  = #2}", "???EQ???", "{CALLOUT  = #0}", "{FRAMETYP = #0}", "after."}},
  };
  for (const Case& c : cases) {
    ScratchDir d;
    std::filesystem::copy_file(dataFile(c.doc), d.file("in.doc"));
    KitRun r = runKit("fromil", {"in.doc", "out.vif"}, d.path);
    // What is not converted is noted beside the source too, and the run fails.
    ASSERT_EQ(r.status, *c.note ? 24 : 0) << c.doc << r.out << r.err;
    if (*c.note) {
      EXPECT_NE(r.out.find(c.note), std::string::npos) << c.doc << r.out;
      EXPECT_NE(r.err.find(c.note), std::string::npos) << c.doc << r.err;
    } else
      EXPECT_EQ(r.out.find("problems with graphic data"), std::string::npos) << c.doc << r.out;
    ASSERT_EQ(runKit("tocode", {"out.vif", "out.txt"}, d.path).status, 0);
    std::string listing = readFile(d.file("out.txt"));
    EXPECT_TRUE(holdsInOrder(listing, c.inOrder)) << c.doc;
    EXPECT_EQ(listing.find("GRFILE"), std::string::npos) << c.doc;
    EXPECT_FALSE(std::filesystem::exists(d.file("vdepsi.1")) || std::filesystem::exists(d.file("vdimage.1")));
  }
}

// A line of graphics version 6 reads as with a blank before the ')' that ends
// it, which leaves its arguments to the readers byte by byte: lines of the usual
// shape, with blanks, signs where their readers take none, arguments missing or
// past the last, a nested object; in a frame of a size and in one measured for it.
TEST(Fromil, Version6LinesReadAsWithABlankBeforeTheirEnd) {
  auto stream = [](const std::string& doc) {
    ScratchDir d;
    writeFile(d.file("in.doc"), doc);
    KitRun r = runKit("fromil", {"in.doc", "out.vif"}, d.path);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    return readFile(d.file("out.vif"));
  };
  // All in one drawing, each after the one before: the plain lines and the lines
  // with the blank.
  std::string lines, spelled;
  for (const std::string line :
       {"(v6,1,0,0.2,0.2,2.8,0.2,7,0,1,1)", "(v6,2,-3,-.5,1.,2.25,0,3,127,1.5,4)", "(v6, 1, 5 ,\n0.2,\t0.2,2.8,0.2,7,0,1,1)",
        "(v6,1,0,0.2 ,1,2,2,7,0,1,1)", "(v6,1,0,1,2,3,4,7,0,1,1,9)", "(v6,1,0,1,2,3,4,7,0,1)", "(v6,1,0,1,2,3,4,7,0,,1)",
        "(v6,1,0,1,1,2,2,7,0,1,1(g9,1,0))", "(v6,1,0,1,1,2,2,-7,0,-1,-3)", "(v6,1,0,0\\,0,1,1,2,2,7,0,1,1)"}) {
    lines += " " + line + "\n";
    spelled += " " + line.substr(0, line.size() - 1) + " )\n";
  }
  for (const char* size : {"Width = 3 inches, Height = 2 inches, ", ""}) {
    const std::string head = "<!OPS, Version = 7.0>\n\n<\"p\">before<Frame, Name = \"l\", " + std::string(size) +
                             "Diagram = V6,\n(g9,1,0\n";
    const std::string plain = stream(head + lines + ")>\nafter\n");
    EXPECT_NE(plain.find("after"), std::string::npos) << size;
    EXPECT_EQ(plain, stream(head + spelled + ")>\nafter\n")) << size;
  }
}

// Versions 8 and later, and versions not of the form digit, point, digit, are
// refused with their messages (the kit's status 24); a document that does not
// start with the header is of another type. A header without a version is read.
// The images and EPSI pictures of the older graphics versions become side files:
// a version-6 image by the arguments of its own header, a version-4 one by its
// header's data lists and compressed rows, decoded when the fourth argument
// asks for it; the EPSI text with its escapes resolved.
TEST(Fromil, OlderPicturesBecomeSideFiles) {
  const bool netpbm = access("/usr/bin/rasttopnm", X_OK) == 0;
  struct Case {
    const char* doc;
    const char* mode;
    std::vector<std::string> inOrder;
    std::string pixels;  // rasttopnm -plain's rows of vdimage.1
  } cases[] = {
      {"pictures7.doc", "0",
       {"{FRAMPROP = #9}", "{GRPOINT  = X:1000, Y:0}", "{GRFILE   = \"vdepsi.1\"}", "{FRAMPROP = #1}",
        "{FRAMPROP = #2}", "{GRSIZE   = X:2000, Y:1000}", "{GRPOINT  = X:3, Y:1}", "{PROGSPEC = 1}",
        "{GRSIZE   = X:4, Y:2}", "{GRFILE   = \"vdimage.1\"}", "{FRAMPROP = #1}", "after"},
       "0 17 34 51 \n68 85 102 119 \n"},
      // Compressed rows: kept clear without the fourth argument, decoded with it.
      {"pictures5.doc", "0", {"{FRAMPROP = #2}", "{GRSIZE   = X:4, Y:2}", "{GRFILE   = \"vdimage.1\"}", "after"},
       "0 0 0 0 \n0 0 0 0 \n"},
      {"pictures5.doc", "1",
       {"{FRAMPROP = #2}", "{GRSIZE   = X:2000, Y:1000}", "{GRPOINT  = X:0, Y:1000}", "{PROGSPEC = 1}",
        "{GRSIZE   = X:4, Y:2}", "{GRFILE   = \"vdimage.1\"}", "after"},
       "16 32 48 64 \n17 32 48 64 \n"},
  };
  for (const Case& c : cases) {
    ScratchDir d;
    std::filesystem::copy_file(dataFile(c.doc), d.file("in.doc"));
    KitRun r = runKit("fromil", {"in.doc", "out.vif", "0", c.mode}, d.path);
    ASSERT_EQ(r.status, 0) << c.doc << r.out << r.err;
    EXPECT_EQ(r.out.find("problems with graphic data"), std::string::npos) << c.doc << r.out;
    ASSERT_EQ(runKit("tocode", {"out.vif", "out.txt"}, d.path).status, 0);
    EXPECT_TRUE(holdsInOrder(readFile(d.file("out.txt")), c.inOrder)) << c.doc << " " << c.mode;
    if (netpbm) {
      KitRun p = runProgram("/bin/sh", {"-c", "rasttopnm vdimage.1 | pnmtopnm -plain | tail -n +4"}, d.path);
      EXPECT_EQ(p.out, c.pixels) << c.doc << " " << c.mode;
    }
    if (std::string(c.doc) == "pictures7.doc") {
      // A CR before a line end gives way to it; the file is PostScript gs reads.
      EXPECT_EQ(readFile(d.file("vdepsi.1")), "%!PS-Adobe-3.0 EPSF-3.0\n%%EOF\n");
      if (access("/usr/bin/gs", X_OK) == 0) {
        KitRun gs = runProgram("/usr/bin/gs", {"-dSAFER", "-dBATCH", "-dNOPAUSE", "-q", "-sDEVICE=nullpage", "vdepsi.1"},
                               d.path);
        EXPECT_EQ(gs.status, 0) << gs.err;
      }
    }
  }
}

// At display level 2 the reader says what it reads: declarations and commands.
TEST(Fromil, TracesDeclarationsAndCommands) {
  for (const char* level : {"1", "2"}) {
    ScratchDir d;
    std::filesystem::copy_file(dataFile("report7.doc"), d.file("in.doc"));
    KitRun r = runKit("fromil", {"in.doc", "out.vif", level}, d.path);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    bool traced = std::string(level) == "2";
    EXPECT_EQ(r.out.find("Declaration Class.\n") != std::string::npos, traced) << r.out;
    EXPECT_EQ(r.out.find("Command body.\n") != std::string::npos, traced) << r.out;
  }
}

TEST(Fromil, RefusesNewerAndUnknownVersions) {
  struct Refusal {
    std::string bytes;
    int status;
    std::string message;
  } refusals[] = {
      {readFile(dataFile("v81.doc")), 24,
       "!OPS Version of in.doc is beyond scope of this\n"},
      {readFile(dataFile("v10.doc")), 24, "!OPS Version of in.doc is unknown.\n"},
      {"<!OPS, Version = 7x>\n", 24, "!OPS Version of in.doc is unknown.\n"},
      {"plain text\n", 8, ""},
      {"", 8, ""},
  };
  for (const Refusal& r : refusals) {
    ScratchDir d;
    writeFile(d.file("in.doc"), r.bytes);
    KitRun run = runKit("fromil", {"in.doc", "out.vif"}, d.path);
    EXPECT_EQ(run.status, r.status) << r.bytes;
    EXPECT_NE((run.out + run.err).find(r.message), std::string::npos) << run.out << run.err;
    EXPECT_FALSE(std::filesystem::exists(d.file("out.vif"))) << r.bytes;
  }
  Listing bare = listDoc("<!OPS, Version = any>\n\n<\"p\">read\n");
  EXPECT_EQ(bare.status, 0) << bare.err;
  EXPECT_TRUE(holdsInOrder(bare.text, {"{IPROGNUM = #21: Interleaf}", "read"})) << bare.text;
}

// Cut and scrambled documents end in a stream or an error code, never a fault.
TEST(Fromil, BadInputNeverFaults) {
  for (const char* name : {"v5.doc", "v6.doc", "report7.doc", "draw7.doc", "colors7.doc", "block7.doc", "block5.doc", "pictures7.doc", "pictures5.doc", "shapes5.doc", "eqn5.doc", "noise.bin"}) {
    std::string doc = readFile(dataFile(name));
    ASSERT_FALSE(doc.empty());
    for (const auto& [cut, bytes] : damagedCopies(doc, 0, 9, 20, 13, 21)) {
      ScratchDir d;
      writeFile(d.file("in.doc"), bytes);
      KitRun run = runKit("fromil", {"in.doc", "out.vif"}, d.path);
      EXPECT_TRUE(run.status == 0 || run.status == 8 || run.status == 9 || run.status == 24)
          << name << " " << cut << ": " << run.status;
    }
  }
}

// The same document in the syntax of version 8.0 and in that of 7.0 gives the
// same Dedir text through the two readers and tokv4; libwpd's wpd2text reads the
// older one's paragraphs from WordPerfect 5.1.
TEST(Fromil, BothSyntaxesReadAlike) {
  std::string texts[2];
  const char* runs[2][2] = {{"fromil5", KV_IL5_DATA "/report.doc"}, {"fromil", KV_TEST_DATA "/report7.doc"}};
  for (int i = 0; i < 2; ++i) {
    KitChain ch({runs[i][0], "tokv4"});
    std::filesystem::copy_file(runs[i][1], ch.d.file("report.doc"));
    KitRun kw = runKit("convdriver", {"-p", ch.mods, "-im", runs[i][0], "-om", "tokv4", "-o", "report.kw",
                                      "report.doc"}, ch.d.path);
    ASSERT_EQ(kw.status, 0) << kw.out << kw.err;
    KitRun plain = runKit("plaindoc", {"-o", "-p", "report.kw", "out.txt"}, ch.d.path);
    ASSERT_EQ(plain.status, 0) << plain.err;
    texts[i] = readFile(ch.d.file("out.txt"));
  }
  EXPECT_NE(texts[0].find("Quarterly report"), std::string::npos) << texts[0];
  EXPECT_NE(texts[0].find("second line"), std::string::npos) << texts[0];
  EXPECT_EQ(texts[1], texts[0]);
  // The older document into WordPerfect 5.1, which libwpd reads.
  KitChain ch({"fromil", "towp5"});
  std::filesystem::copy_file(KV_TEST_DATA "/report7.doc", ch.d.file("report.doc"));
  KitRun wp = runKit("convdriver", {"-p", ch.mods, "-im", "fromil", "-om", "towp5", "-ov", "51", "-o", "report.wp",
                                    "report.doc"}, ch.d.path);
  ASSERT_EQ(wp.status, 0) << wp.out << wp.err;
  KitRun text = runProgram("/usr/bin/wpd2text", {"report.wp"}, ch.d.path);
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_TRUE(holdsInOrder(text.out, {"Quarterly report", "First line", "second line"})) << text.out;
}

}  // namespace
