// Document-level sections: named fills and gradients, header and footer sets,
// the session, masters, the palette, placeholders, and each page's own header,
// slide settings, layers and sound.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "cvtpage.h"
#include "cvtprim.h"
#include "kgwritefixture.h"

namespace {

// Each test edits the document state in ge directly, writes it with toMemory() and compares the
// part that section() cuts out. Sections are mostly compared whole, so a setting that leaks in
// from an earlier step of the same test fails just like a missing one.
class KgSect : public KgWriteTest {
 protected:
  uint16_t* wide(const char* s) {
    const size_t n = std::strlen(s);
    auto* w = static_cast<uint16_t*>(gloc(&ge, (n + 1) * 2));
    // Runs to i <= n so that the terminating zero is copied too. The uint8_t cast keeps a byte
    // above 0x7F from being sign-extended into a 16-bit unit such as 0xFFE9.
    for (size_t i = 0; i <= n; i++) w[i] = uint8_t(s[i]);
    return w;
  }
  // count lines whose center parts hold the texts; the other parts are empty.
  HdrFtrEntry* lines(std::initializer_list<const char*> centers) {
    HdrFtrEntry* e = cleared<HdrFtrEntry>(int(centers.size()));
    int i = 0;
    for (const char* c : centers) {
      // All three parts get the size and colour that a section starts from, even the empty ones.
      // Looks are written as differences, so a part left at other values would add SIZE or
      // FORE_COLOR lines that hfLine does not expect.
      for (HdrFtrSlot& s : e[i].slots) {
        s.attr[1] = 120000;
        s.attr[2] = 1;
      }
      e[i++].slots[1].text = text(c);
    }
    return e;
  }
  Page& page() { return ge.pages[0]; }
  // A set whose pages hold nothing, not even offsets.
  static void empty(HdrFtr* set) {
    // Only the two offsets are zeroed; counts and line arrays stay. A set that already has lines
    // goes through geFreeHdrFtr first, as the loop over the four sets does.
    for (HdrFtrPage& p : set->pages) p.headerHeight = p.footerHeight = 0;
  }
};

// A case of a table: what is changed of a record, and the lines it then writes.
template <typename T>
struct Case {
  const char* name;
  std::function<void(T&)> change;
  // The session test searches for this text inside the section, while the slide test takes it as
  // the whole body between SLIDE_INFO and END SLIDE_INFO.
  const char* lines;
};

// One line of a header or footer: its index, three parts, the center one's text.
std::string hfLine(int i, const std::string& center) {
  // Fits only lines whose parts all have the starting looks, since no attribute lines are
  // produced. The center text is inserted unescaped, so it must not hold quotes or backslashes.
  const std::string n = std::to_string(i);
  return "  INNER " + n + "\n   .STR \"\"\n  END INNER\n  CENTER " + n + "\n   .STR \"" + center +
         "\"\n  END CENTER\n  OUTER " + n + "\n   .STR \"\"\n  END OUTER\n";
}

TEST_F(KgSect, NamedFillsAndGradients) {
  ge.fills = cleared<GeNamedFill>(2);
  ge.fillCount = 2;
  // A one-bit pattern 9 pixels wide has rows of two bytes; a byte pattern of 3
  // pixels rows of four.
  GeNamedFill& bits = ge.fills[0];
  bits.name = text("bricks");
  bits.width = 9;
  bits.height = 2;
  bits.rows = cleared<uint8_t*>(2);
  bits.rows[0] = cleared<uint8_t>(2);
  bits.rows[1] = cleared<uint8_t>(2);
  // Rows are written as hex and separated by a dot: A5 00 and 00 0F become A500.000F. The header
  // numbers start with the height, then the width, so this fill opens with 2 9.
  bits.rows[0][0] = 0xA5;
  bits.rows[1][1] = 0x0F;
  GeNamedFill& bytes = ge.fills[1];
  bytes.name = text("dots");
  bytes.width = 3;
  bytes.height = 1;
  bytes.cmapNumber = 1;
  bytes.depth = 8;
  bytes.rows = cleared<uint8_t*>(1);
  bytes.rows[0] = cleared<uint8_t>(4);
  // The three pixels are followed by one padding byte, which is written as well: 00 00 7E 00 gives
  // 00007E00.
  bytes.rows[0][2] = 0x7E;
  ge.grads = cleared<GeGradient>();
  ge.gradCount = 1;
  // The third value is written ahead of the first two, so {10, 20, 30} comes out as 30 10 20.
  ge.grads[0] = {2, {10, 20, 30}, text("sunset")};
  st->encoding = 0;
  const std::string doc = toMemory();
  EXPECT_EQ(section(doc, "FILLNAMES"),
            "FILLNAMES\n"
            "<\"bricks\" 2 9 0 0 0>\n"
            " A500.000F.\n"
            "<\"dots\" 1 3 8 0 1>\n"
            " 00007E00.\n"
            "END FILLNAMES\n");
  EXPECT_EQ(section(doc, "GRAD"), "GRAD\n<\"sunset\" 2 30 10 20>\nEND GRAD\n");
  // The order of the document: fills, then gradients, then the session.
  EXPECT_LT(doc.find("END FILLNAMES\n\nGRAD\n"), doc.find("END GRAD\n\nSESSION\n"));
}

TEST_F(KgSect, HeaderAndFooterSetsWriteThePagesInUse) {
  // The first page differs but is empty: only the base block is written.
  HdrFtr& set = ge.hdrFtr;
  empty(&set);
  set.flags = 2;
  set.pages[0].headerHeight = 250;
  set.pages[0].headerCount = 1;
  set.pages[0].headers = lines({"Title"});
  const std::string doc = toMemory();
  EXPECT_EQ(section(doc, "HDRFTR"), "HDRFTR  USE FIRST\n"
                                     " BASE\n"
                                     "  HEADER OFFSET 250 NLINES 1\n" +
                                         hfLine(0, "Title") +
                                         "  END HEADER\n"
                                         " END BASE\n"
                                         "END HDRFTR\n");
  // Offsets alone make no set.
  geFreeHdrFtr(&ge, &set);
  // section() gives an empty string when the document has no such section, and the tests use that
  // to check that nothing was written.
  EXPECT_EQ(section(toMemory(), "HDRFTR"), "");

  // An even page with footer lines and no header, in all four sets alike.
  grInitPresentationPrint(&ge, 0, 0, 0);
  // The notes, handout and outline set-ups are reached by dereferencing twice, so
  // grInitPresentationPrint has to come before this line.
  HdrFtr* sets[4] = {&ge.hdrFtr, &(*ge.notesPrint)->hdrFtr, &(*ge.handoutPrint)->hdrFtr, &(*ge.outlinePrint)->hdrFtr};
  for (HdrFtr* h : sets) {
    geFreeHdrFtr(&ge, h);
    empty(h);
    // Bits 1 and 4 together give USE EVENODD and USE FINAL on the heading line, where bit 2 alone
    // gave USE FIRST above.
    h->flags = 1 | 4;
    // Index 1 is the EVEN block, as index 0 is BASE. The base page holds nothing now, so its block
    // is left out and EVEN stands alone.
    h->pages[1].footerCount = 2;
    h->pages[1].footers = lines({"a", "b"});
  }
  const std::string even = " EVEN\n  FOOTER OFFSET 0 NLINES 2\n" + hfLine(0, "a") + hfLine(1, "b") +
                           "  END FOOTER\n END EVEN\n";
  const std::string all = toMemory();
  for (const char* k : {"HDRFTR", "NHDRFTR", "HHDRFTR", "OHDRFTR"})
    EXPECT_EQ(section(all, k), std::string(k) + "  USE EVENODD  USE FINAL\n" + even + "END " + k + "\n") << k;
  // The leading newline matters: HDRFTR is also the tail of the three prefixed names and of the
  // END lines, and a bare search could hit one of those.
  EXPECT_LT(all.find("\nHDRFTR"), all.find("\nNHDRFTR"));
  EXPECT_LT(all.find("\nNHDRFTR"), all.find("\nHHDRFTR"));
  EXPECT_LT(all.find("\nHHDRFTR"), all.find("\nOHDRFTR"));
}

TEST_F(KgSect, HeaderPartsWriteWhatChangedAndObjectsFollowOn) {
  empty(&ge.hdrFtr);
  HdrFtrPage& base = ge.hdrFtr.pages[0];
  base.headerCount = 1;
  base.headers = lines({"x"});
  HdrFtrSlot& inner = base.headers[0].slots[0];
  // The quote in the text checks escaping: it has to come out with a backslash before it.
  inner.text = text("Q\"");
  inner.attr[0] = 2;
  inner.attr[1] = 240000;
  inner.attr[2] = 5;
  // Bold is bit 0x01, the underline style starts at bit 3 and words-only is 0x20. The value is
  // 0x31, and (0x31 >> 3) & 3 gives back the 2 written after UNDERLINE.
  inner.attr[3] = 0x01 | (2 << 3) | 0x20;
  ASSERT_EQ(CvtRect(&ge, st, 0, 0, 10, 10), 0);
  const std::string doc = toMemory();
  // Each part is compared with the one before it. The center differs from the inner part in all
  // six looks, so it has to name each of them again, including the zero and OFF values. The outer
  // part equals the center and writes only its string.
  EXPECT_EQ(section(doc, "HDRFTR"),
            "HDRFTR\n"
            " BASE\n"
            "  HEADER OFFSET 0 NLINES 1\n"
            "  INNER 0\n"
            "   .STR \"Q\\\"\"\n"
            "   FONT 2\n"
            "   SIZE 240000\n"
            "   FORE_COLOR 5\n"
            "   BOLD ON\n"
            "   UNDERLINE 2\n"
            "   WORDSONLY ON\n"
            "  END INNER\n"
            "  CENTER 0\n"
            "   .STR \"x\"\n"
            "   FONT 0\n"
            "   SIZE 120000\n"
            "   FORE_COLOR 1\n"
            "   BOLD OFF\n"
            "   UNDERLINE 0\n"
            "   WORDSONLY OFF\n"
            "  END CENTER\n"
            "  OUTER 0\n"
            "   .STR \"\"\n"
            "  END OUTER\n"
            "  END HEADER\n"
            " END BASE\n"
            "END HDRFTR\n");
  // What follows is written against the last part's looks: the session's default
  // attributes name their size again, and the rectangle, like them, writes nothing.
  EXPECT_EQ(section(doc, "SESSION"), "SESSION\n WIN_SIZE <7500 5500>\n SIZE 180000\n REZ <0 1000 1000 -60250 -58500>\nEND SESSION\n");
  // PNTS must follow the .RECT line directly, so an attribute line leaking over from the header
  // parts would break the match.
  EXPECT_NE(section(doc, "PICTURE").find(".RECT AT (0,0)\n PNTS"), std::string::npos) << doc;
}

TEST_F(KgSect, SessionWritesWhatDiffersFromANewDocument) {
  // Some values are derived. The window is written as a size: 8100 - 100 by 6100 - 100 gives 8000
  // 6000. Page index 2 is written as 3, counting from one. The image format is no plain shift of
  // its bits: 0x18 gives 3 but 0x08 gives 2. In the zoom case the scroll position is written less
  // 60250 and 58500, so 58600 becomes 100. SLIDE_CYCLE is matched from the preceding newline
  // because it is the one line here without an indent.
  const Case<GE> cases[] = {
      {"window", [](GE& g) { g.session.window = {100, 100, 8100, 6100}; }, " WIN_SIZE <8000 6000>\n"},
      {"sticky", [](GE& g) { g.session.viewByte = 0xC0; }, " STICKY ON\n AUTOGRID ON\n"},
      {"view", [](GE& g) { g.session.viewWord = 0x40 | 0x01 | 0x08 | 0x200; }, " VIEW <1 1 0 0 1 1>\n"},
      {"no view", [](GE& g) { g.session.viewWord = 0x02; }, " VIEW <0 0 0 1 0 0>\n"},
      {"image format", [](GE& g) { g.session.imageFormat = 0x18; }, " IMAGE_FMT 3\n"},
      {"image format 2", [](GE& g) { g.session.imageFormat = 0x08; }, " IMAGE_FMT 2\n"},
      {"grid", [](GE& g) { g.cvt.dotsPerInch = 500; }, " GRID_DPI 500 GRID_FACTOR 250 UNITS <1000 3 \"in.\">\n"},
      {"widths", [](GE& g) { g.cvt.palLineWidths[2] = 60; }, " L_WIDTHS <28 42 60>\n"},
      {"page zero", [](GE& g) { g.pageOriginX = 59750; }, " PAGEZEROS <0 0>\n"},
      {"page xy", [](GE& g) { g.printInfo.pageX = 60000; }, " PAGEXY <250 0>\n"},
      {"page size", [](GE& g) { g.printInfo.pageWidth = 9000; }, " PAGEWID 9000\n"},
      {"print", [](GE& g) { g.printInfo.paperHeight = 14000, g.printInfo.flags |= 0x10; },
       " PRINTHYT 14000 PRINTLAND ON\n"},
      {"guides", [](GE& g) { g.printInfo.guideX = 3; }, " PRINTGUIDES <3 0>\n"},
      {"margins", [](GE& g) { g.printInfo.margins[1] = 250; }, " PRINTMARG <500 250 500 500>\n"},
      {"marks", [](GE& g) { g.printInfo.flags |= 0x05; }, " PRINTMARKS <1 0 1>\n"},
      {"bleed", [](GE& g) { g.printInfo.bleed = 125; }, " PRINTBLEED 125\n"},
      {"show", [](GE& g) { g.cvt.slideShowValues[2] = 4; }, " SLIDE_SHOW <1 1 0 0 4>\n"},
      {"cycle", [](GE& g) { g.session.slideCycle = 1; }, "\nSLIDE_CYCLE TRUE\n"},
      {"style", [](GE& g) { g.cvt.slideStyle[0] = 1; }, " SLIDE_STYLE <1 5 1>\n"},
      {"current page", [](GE& g) { g.curPage = 2; }, " CURRENT_PAGE 3\n"},
      {"attributes", [](GE& g) { g.defAttr.w[TA_THICKNESS] = 5, g.defAttr.w[TA_BOLD] = 1; }, " THICKNESS 5 BOLD ON\n"},
      {"layer", [](GE& g) { g.curLayer = 2; }, " LAYERS 2\n"},
      {"zoom", [](GE& g) { g.cvt.rezFlag = 0x20, g.scrollPosX = 60250, g.scrollPosY = 58600; },
       " REZ <1 1000 1000 0 100>\n"},
      {"tabs", [](GE& g) { g.cvt.defTabSize = 500; }, " DEF_TABSIZE <500>\n"},
  };
  // The cases all change the same ge, so each must start from the same state. The session record
  // and the current page are not covered here; the callers set those themselves.
  auto reset = [this] {
    ge.printInfo = GePrintInfo{};
    ResetGEstate(&ge);
    ge.scrollPosX = ge.scrollPosY = 0;
  };
  for (const auto& c : cases) {
    reset();
    ge.session = GeSession{};
    // 0x40 is the view value that writes no VIEW line, as the exact comparison after the loop
    // shows. A session left at another value would add one.
    ge.session.viewWord = 0x40;
    ge.curPage = 0;
    c.change(ge);
    const std::string s = section(toMemory(), "SESSION");
    // A substring search is enough here because other lines, such as WIN_SIZE and REZ, stand
    // around the one under test.
    EXPECT_NE(s.find(c.lines), std::string::npos) << c.name << "\n" << s;
  }
  // The session record still comes from the last case of the table. That case changes only the tab
  // size, so the exact comparison below holds; a last case that touched g.session would add its
  // own line there.
  reset();
  ge.curPage = 0;
  ge.session.macro = wide("Run \"me\"");
  EXPECT_EQ(section(toMemory(), "SESSION"),
            "SESSION\n WIN_SIZE <7500 5500>\n RUN_MACRO \"Run \\\"me\\\"\"\n REZ <0 1000 1000 -60250 -58500>\n"
            "END SESSION\n");
  // The masters' print set-ups carry their prefix.
  grInitPresentationPrint(&ge, 0, 0, 0);
  (*ge.notesPrint)->bleed = 7;
  (*ge.outlinePrint)->guideY = 2;
  const std::string s = section(toMemory(), "SESSION");
  EXPECT_NE(s.find(" NPRINTBLEED 7\n"), std::string::npos) << s;
  EXPECT_NE(s.find(" OPRINTGUIDES <0 2>\n"), std::string::npos) << s;
  // The handout set-up was not changed, so no line with its prefix may appear.
  EXPECT_EQ(s.find(" HPRINTBLEED"), std::string::npos) << s;
}

TEST_F(KgSect, SlideSettingsOfAPage) {
  const Case<Page> cases[] = {
      {"style", [](Page& p) { p.slideStyle[1] = 0; }, " SLIDE_STYLE <0 0 1>\n"},
      {"layout", [](Page& p) { p.layoutId[3] = 7; }, " LAYOUT_ID <0 0 0 7 0>\n"},
      {"hidden objects", [](Page& p) { p.pageFlags = 0x01; }, " HIDE_OBJECTS 1\n"},
      {"hidden background", [](Page& p) { p.pageFlags = 0x02; }, " HIDE_BACKGD 1\n"},
      {"background", [](Page& p) { p.pageFlags = 0x04, p.backgroundWords[0] = 3; }, " PAGE_BACKGD <3 0 0 0>\n"},
      {"hidden slide", [](Page& p) { p.pageFlags = 0x40; }, " HIDE_SLIDE 1\n"},
      {"build asked", [](Page& p) { p.pageFlags = 0x20; }, " BUILD_INFO <1 0 0 0 0 -1 0 0 0 1 0 0 0 50>\n"},
      {"build changed", [](Page& p) { p.build.words[8] = 5, p.build.flags = 4; },
       " BUILD_INFO <0 0 0 0 0 -1 2 0 0 1 1 2 0 50>\n"},
  };
  for (const auto& c : cases) {
    Page& p = page();
    // 5 is the value that writes no SLIDE_STYLE line. The style case moves it to 0 and thereby
    // gets <0 0 1>.
    p.slideStyle[1] = 5;
    // Clearing the flags is enough to silence the background case: its backgroundWords[0] stays 3
    // in the later rounds, yet PAGE_BACKGD is not written without bit 0x04.
    p.pageFlags = 0;
    std::memset(p.layoutId, 0, sizeof p.layoutId);
    cvtInitBuildInfo(&p.build);
    // Proves that the reset page writes no section at all, so what appears after the change comes
    // from this case alone. For BUILD_INFO there are two ways in: bit 0x20 writes even untouched
    // values and sets the first number to 1, while a changed value writes the line without that
    // bit and the first number stays 0.
    EXPECT_EQ(section(toMemory(), "SLIDE_INFO"), "") << c.name;
    c.change(p);
    EXPECT_EQ(section(toMemory(), "SLIDE_INFO"), std::string("SLIDE_INFO\n") + c.lines + "END SLIDE_INFO\n")
        << c.name;
  }
  // The colour scheme: three lines of eight, then the extra values nine to a line.
  Page& p = page();
  // The last case left its changes in the build record, which would otherwise add a BUILD_INFO
  // line to the exact text below.
  cvtInitBuildInfo(&p.build);
  p.pageFlags = 0x08;
  for (int i = 0; i < 24; i++) p.scheme.colors[i] = i;
  // Entries 0 to 23 are the colours and entry 24 counts the extra values in custom. Ten of them
  // fill one line of nine and leave 109 for the next.
  p.scheme.colors[24] = 10;
  p.scheme.custom = cleared<int32_t>(10);
  for (int i = 0; i < 10; i++) p.scheme.custom[i] = 100 + i;
  p.outline = wide("Agenda");
  EXPECT_EQ(section(toMemory(), "SLIDE_INFO"),
            "SLIDE_INFO\n"
            " SLIDE_OUTLINE \"Agenda\"\n"
            " C_SCHEME <0 1 2 3 4 5 6 7\n"
            "           8 9 10 11 12 13 14 15\n"
            "           16 17 18 19 20 21 22 23\n"
            "           100 101 102 103 104 105 106 107 108\n"
            "           109>\n"
            "END SLIDE_INFO\n");
}

TEST_F(KgSect, LayersSoundAndOwnHeaderOfAPage) {
  Page& p = page();
  p.layerCount = 1;
  p.layers = cleared<GeLayer>();
  p.layers[0].name = text("Default");
  const struct {
    uint32_t flags;
    const char* expected;
  } cases[] = {{4, ""}, {12, ""}, {5, "LAYERS\n<\"Default\" 0 1 1 0>\nEND LAYERS\n"},
               {0x0E, "LAYERS\n<\"Default\" 1 0 1 1>\nEND LAYERS\n"}};
  // Flags 4 and 12 write nothing for a single layer, so bit 0x08 alone does not bring the section
  // out. Flags 5 give 0 1 1 0 and 0x0E gives 1 0 1 1, which makes 0x01 the second number and 0x04
  // the third. The last case must be one that writes, because the order check below needs a LAYERS
  // section.
  for (const auto& c : cases) {
    p.layers[0].flags = c.flags;
    EXPECT_EQ(section(toMemory(), "LAYERS"), c.expected) << c.flags;
  }
  // The value 3 comes out as the two leading ones and audio[1] as the 7; the 50 is not set by this
  // test.
  p.audio[0] = 3;
  p.audio[1] = 7;
  // A page owns a single header page and not a set, so its section has one BASE block and no USE
  // words.
  p.hdrFtrPage = cleared<HdrFtrPage>();
  p.hdrFtrPage->footerHeight = 300;
  p.hdrFtrPage->footerCount = 1;
  p.hdrFtrPage->footers = lines({"page"});
  const std::string doc = toMemory();
  EXPECT_EQ(section(doc, "AUDIO1"), "AUDIO1\n <1 1 7 50>\nEND AUDIO1\n");
  EXPECT_EQ(section(doc, "PHDRFTR"),
            "PHDRFTR\n BASE\n  FOOTER OFFSET 300 NLINES 1\n" + hfLine(0, "page") + "  END FOOTER\n END BASE\nEND PHDRFTR\n");
  // A page's sections in their order.
  const size_t order[] = {doc.find("PHDRFTR\n"), doc.find("SLIDE_INFO\n"), doc.find("LAYERS\n"), doc.find("AUDIO1\n"),
                          doc.find("PICTURE\n")};
  // A section that is not found yields npos, the largest size_t, so any of the first four going
  // missing fails against its successor.
  for (size_t i = 1; i < 5; i++) EXPECT_LT(order[i - 1], order[i]) << i;
}

TEST_F(KgSect, CallbacksCarryTheirFlags) {
  ge.callbacks = cleared<GeCallback>();
  ge.callbackCount = 1;
  ge.callbacks[0].name = text("onOpen");
  // The numbers are not the bits in rising order: 0x05 gives 1 1 0, where the same value in
  // PRINTMARKS gives 1 0 1.
  ge.callbacks[0].flags = 0x05;
  EXPECT_EQ(section(toMemory(), "CBACK"), "CBACK\n MACRO <\"onOpen\" 1 1 0>\nEND CBACK\n");
}

TEST_F(KgSect, PaletteEntriesAreNamedObjects) {
  ASSERT_EQ(CvtRect(&ge, st, 0, 0, 10, 10), 0);
  GroupData* g = paint();
  ge.udos = cleared<UserObject>();
  ge.udoCount = 1;
  // The palette entry takes over the pointer to the drawn rectangle. Setting the group's count to
  // 0 below takes it off the page, so the object is not listed in two places.
  ge.udos[0].obj = g->members[0];
  ge.udos[0].name = wide("Box");
  ge.udos[0].nameLength = 3;
  g->count = 0;
  const std::string doc = toMemory();
  const size_t at = doc.find("PART ");
  ASSERT_NE(at, std::string::npos) << doc;
  // Cuts from PART up to the page's first section, so the blank line that ends a part is compared
  // too. The points close the outline by repeating the first corner.
  EXPECT_EQ(doc.substr(at, doc.find("SLIDE_INFO") - at), "PART \"Box\" .RECT AT (0,0)\n PNTS (0,0)(10,0)(10,10)(0,10)(0,0)\n\n");
}

// The library parts come back from the document the writer made, whichever of a
// page's sections follows them; a part's own layer statement stays its own.
TEST_F(KgSect, LibraryPartsReadBackBeforeEveryPageSection) {
  // The head stops before the points so that the own layer case can put its LAYERS statement
  // inside the object.
  const std::string head = "*BEGIN GRAPHICS VERSION=500/420 ENCODING=7BIT\nPART \"Box\" .RECT AT (0,0)\n";
  const std::string rect = " PNTS (0,0)(10,0)(10,10)(0,10)(0,0)\n\n";
  const struct {
    const char* what;
    std::string text;
    int layers;
  } cases[] = {
      {"slide", head + rect + "SLIDE_INFO\n SLIDE_STYLE <0 0 1>\nEND SLIDE_INFO\nPICTURE\nEND PICTURE\n*END GRAPHICS\n", 0},
      {"header", head + rect + "PHDRFTR\n BASE\nEND BASE\nEND PHDRFTR\nPICTURE\nEND PICTURE\n*END GRAPHICS\n", 0},
      {"layers", head + rect + "LAYERS\n<\"Default\" 0 1 1 0>\n<\"Top\" 0 1 1 0>\nEND LAYERS\nPICTURE\nEND PICTURE\n*END GRAPHICS\n", 2},
      {"sound", head + rect + "AUDIO1\n <1 1 7 50>\nEND AUDIO1\nPICTURE\nEND PICTURE\n*END GRAPHICS\n", 0},
      {"own layer", head + " LAYERS 2\n" + rect + "PICTURE\nEND PICTURE\n*END GRAPHICS\n", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string errors;
    ASSERT_EQ(readFresh(c.text, errors), 0) << errors;
    EXPECT_EQ(errors, "");
    ASSERT_EQ(ge.udoCount, 1);
    ASSERT_NE(ge.udos[0].obj, nullptr);
    EXPECT_EQ(ge.udos[0].obj->kind, RECTANGLE);
    ASSERT_EQ(ge.pageCount, 1);
    // Zero means that the layer count is not checked for this case.
    if (c.layers) {
      EXPECT_EQ(ge.pages[0].layerCount, c.layers);
    }
  }
  // And a written document with a part comes back to the same bytes.
  ASSERT_EQ(CvtRect(&ge, st, 0, 0, 10, 10), 0);
  ge.udos = cleared<UserObject>();
  ge.udoCount = 1;
  // The rectangle just drawn is the last member. Its pointer has to be fetched before the count
  // drops, since the index is computed from the count.
  ge.udos[0].obj = paint()->members[paint()->count - 1];
  paint()->count--;
  ge.udos[0].name = wide("Box");
  ge.udos[0].nameLength = 3;
  const std::string doc = toMemory();
  std::string errors;
  ASSERT_EQ(readFresh(doc, errors), 0) << errors;
  EXPECT_EQ(toMemory(), doc);
}

TEST_F(KgSect, PlaceholdersWriteTheirFlagsPositionBuildAndContent) {
  ge.printInfo.pageX = 0;
  ge.printInfo.pageY = 0;
  ASSERT_EQ(cvtCreateTemplate(&ge, st), 0);
  thing* t = tCreateTemplate(&ge, 1, 2);
  ASSERT_NE(t, nullptr);
  auto* d = static_cast<TemplateData*>(t->data);
  d->flags |= 0x04;
  d->value = 9;
  // A placeholder refers to its build record by pointer, while a page holds its own inside, so it
  // has to be allocated before cvtInitBuildInfo can fill it.
  d->build = cleared<BuildInfo>();
  cvtInitBuildInfo(d->build);
  // Index 2 shows up as the fourth number of BUILD_INFO, because a leading 1 stands before the
  // words.
  d->build->words[2] = 3;
  ASSERT_EQ(count(), 1) << "made on the page";
  const std::string doc = toMemory();
  const std::string pic = section(doc, "PICTURE");
  // Positions are written relative to the page origin, so the expected corners subtract it from
  // the stored area.
  const int32_t x = d->area.left - ge.pageOriginX, y = d->area.top - ge.pageOriginY;
  const int32_t x2 = d->area.right - ge.pageOriginX, y2 = d->area.bottom - ge.pageOriginY;
  const std::string pos = std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(x2) + " " + std::to_string(y2);
  // The kind and clip art index are read back from the object because tCreateTemplate chose them.
  // The three lines are matched as one string, which fixes their order and lets nothing come
  // between them.
  EXPECT_NE(pic.find(" TEMPLATE_FLAGS <" + std::to_string(d->placeholderKind) + " 9 0 " +
                     std::to_string(d->clipArtIndex) + ">\n T_POS <" + pos +
                     ">\n BUILD_INFO <1 0 0 3 0 -1 0 0 0 1 0 0 0 50>\n"),
            std::string::npos)
      << pic;
  EXPECT_NE(pic.find(".TMP "), std::string::npos);
  // A placeholder with a part is followed by that object, whose line starts with a dot; one
  // without is closed by .VOID.
  EXPECT_NE(pic.find(d->part ? " ." : " .VOID\n"), std::string::npos) << pic;
}

TEST_F(KgSect, MastersWriteTheirAreasBlocksAndPages) {
  ge.printInfo.pageX = 0;
  ge.printInfo.pageY = 0;
  ASSERT_EQ(cvtCreateTemplate(&ge, st), 0);
  Template* t = ge.tmpl;
  // Blocks are deltas: the first that differs writes, an equal next one does not.
  t->titleAttr[0] = ge.defAttr;
  t->titleAttr[1] = ge.defAttr;
  // Every block first gets the default attributes, so that the only differences along the chain
  // are the ones set below.
  for (ThingAttr& a : t->slideAttr) a = ge.defAttr;
  for (ThingAttr& a : t->notesAttr) a = ge.defAttr;
  t->slideAttr[0].w[TA_SIZE] = 240000;
  t->slideAttr[1].w[TA_SIZE] = 240000;
  t->notesAttr[5].w[TA_BOLD] = 1;
  const std::string doc = toMemory();
  const std::string slide = section(doc, "SLIDE_MASTER");
  const Extent& e = t->slideExt[0];
  // rfind with position 0 can match only at the very start, so this tests that the section begins
  // with the first extent.
  EXPECT_EQ(slide.rfind("SLIDE_MASTER\n S_EXT1 <" + std::to_string(e.left - ge.pageOriginX) + " " +
                            std::to_string(e.top - ge.pageOriginY) + " ",
                        0),
            0u)
      << slide;
  EXPECT_NE(slide.find("\n S_ATTR0\n  SIZE 240000\n END S_ATTR0\n S_ATTR1\n END S_ATTR1\n"), std::string::npos)
      << slide;
  EXPECT_NE(slide.find(" END S_ATTR5\n"), std::string::npos);
  EXPECT_NE(slide.find(" .GRP\n"), std::string::npos) << slide;
  const std::string notes = section(doc, "NOTES_MASTER");
  EXPECT_NE(notes.find("\nN_ATTR5\n  BOLD ON\nEND N_ATTR5\n"), std::string::npos) << notes;
  EXPECT_EQ(section(doc, "TITLE_MASTER"), "");
  // A title master has its own areas and two blocks, between the slide and the
  // handout master; its blocks follow on from the slide master's page group.
  t->extraPage = cleared<Page>();
  cvtInitPage(&ge, st, t->extraPage, &ge.defAttr, 0);
  // As in the slide settings test, 5 keeps a SLIDE_STYLE line out of the section, which is
  // compared whole below.
  t->extraPage->slideStyle[1] = 5;
  const Point o = this->o();
  // The offsets from the origin are what must come back: 10 20 30 40 and 50 60 70 80.
  t->titleExt[0] = {o.x + 10, o.y + 20, o.x + 30, o.y + 40};
  t->titleExt[1] = {o.x + 50, o.y + 60, o.x + 70, o.y + 80};
  t->titleMasterAttr[0] = t->titleMasterAttr[1] = ge.defAttr;
  // Only the second block is italic, so T_ATTR1 turns it on and the page group after it has to
  // turn it off again.
  t->titleMasterAttr[1].w[TA_ITALICS] = 1;
  const std::string withTitle = toMemory();
  EXPECT_EQ(section(withTitle, "TITLE_MASTER"),
            "TITLE_MASTER\n S_EXT1 <10 20 30 40>\n S_EXT2 <50 60 70 80>\n"
            " T_ATTR0\n  BACKFILL <1 0 5 1000 0 0 0>\n END T_ATTR0\n"
            " T_ATTR1\n  ITALICS ON\n END T_ATTR1\n .GRP\n  ITALICS OFF\n END .GRP\nEND TITLE_MASTER\n");
  EXPECT_LT(withTitle.find("END SLIDE_MASTER\nTITLE_MASTER\n"), withTitle.find("HANDOUT_MASTER"));
  // These checks use the document written before the title master was added, so the other masters
  // do not depend on it.
  for (const char* k : {"HANDOUT_MASTER", "OUTLINE_MASTER"}) EXPECT_NE(section(doc, k), "") << k;
  EXPECT_NE(doc.find("END NOTES_MASTER\n\n"), std::string::npos);
  EXPECT_LT(doc.find("END SESSION"), doc.find("SLIDE_MASTER"));
  EXPECT_LT(doc.find("END NOTES_MASTER"), doc.find("PICTURE"));
}

}  // namespace
