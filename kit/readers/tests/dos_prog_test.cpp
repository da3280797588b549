// The DOS word-processor readers run as programs over documents written by hand
// from their layouts (tests/data/mkdos.py): the records each gives as tocode
// lists them, refusals of other formats, bad input, and the chains through the
// driver read back by the suite's plaindoc and by libwpd's wpd2text.
#include <filesystem>
#include <map>

#include "prog_util.h"

namespace {

std::string dataFile(const std::string& name) { return std::string(KV_TEST_DATA) + "/" + name; }

struct DosRun {
  int status;
  std::string listing, err;
};

DosRun runReader(const std::string& reader, const std::string& doc, const ScratchDir& dir) {
  std::filesystem::copy_file(dataFile(doc), dir.file(doc), std::filesystem::copy_options::overwrite_existing);
  KitRun r = runKit(reader, {doc, "out.vif"}, dir.path);
  DosRun out{r.status, "", r.out + r.err};
  if (r.status == 0) {
    runKit("tocode", {"out.vif", "out.txt"}, dir.path);
    out.listing = readFile(dir.file("out.txt"));
  }
  return out;
}

// The program numbers the readers write first.
const std::map<std::string, int> kProgram = {{"fromws", 7}, {"frompcw", 15}, {"fromvw", 5}, {"fromsb", 13}, {"fromxy", 9},
                                           {"fromws2", 11}, {"fromle", 6}, {"fromex", 12},
                                           {"frompfs", 14}, {"frompfsp", 10}, {"fromqa", 16}, {"fromow", 25},
                                           {"fromdca", 1}, {"fromdw", 2}, {"fromsam", 4}};

// The records and texts each fixture gives, in order, and those it must not.
TEST(DosReaders, FixtureListings) {
  struct Case {
    const char* reader;
    const char* doc;
    std::vector<std::string> inOrder, absent;
  } cases[] = {
      // Units of the DOS skeleton; a header with the page number ends at the
      // first line that is no dot command; a soft return adds no blank; the
      // attribute toggles; "&@&" is a merge field and an unclosed "&" a
      // character; five blanks then ten give a hanging indent at the stops 6
      // and 11; a footnote's text runs to the 1D inside its sequence; .PA.
      {"fromws", "report.ws",
       {"{FONTUNIT = #6}", "{COLSUNIT = #144}", "{TMARGIN  = 1440}",
        "{BMARGIN  = 15120}", "{HOFDEF   = #1}", "Page", "{MERGTYPE = #0}", "{HOFCONT  = #0}", "helloworld",
        "{FONTATTR = #2}", "Bold", "{FONTATTR = #0}", "{UNDERSCR = #1}", "under", "{UNDERSCR = #0}",
        "{FONTATTR = #1}", "it", "{SUPERSUB = #2}", "up", "{SUPERSUB = #0}", "Merge", "{MERGTYPE = #1}",
        " and &name here", "{TABLEFT  = #6}", "{TABLEFT  = #11}", "{LBLKIND  = #6}", "{HANGIND  = #11}",
        "Fiveten blanks", "Note", "{FTNREFER = 1}", "{FTNPOSIT = #0}", "The note.", "{FTNCONT  = #0}", " done",
        "{PAGBREAK = #0}", "After page", "{SP$$$$$$}x"},
       {"{LNEGIND"}},
      // .LM 10 and 2, .MT 3 in lines; .LH 0 and .CW 0 change nothing; a tab
      // sequence of two columns opens the line; a font of pitch value 120;
      // paragraph number levels 0 and 1; .CO 2 and a column break.
      {"fromws", "dots.ws",
       {"{LMARGIN  = 1296}", "{LMARGIN  = 0}", "{TMARGIN  = 720}", "{FONTSIZE = 100}", "{PARAIND  = #3}", "Tabbed",
        "{FONTSIZE = 150}", "{FONTNAME = #3}", "1.2 Numbered", "{COLDEF   = #2}", "{COLPOSIT = 33}",
        "{COLWIDTH = 29}", "Left", "{COLCONT  = #0}", "{COLCONT  = #1}", "Right"},
       {"{NORMLSPC = 0}", "{FONTSIZE = 0}"}},
      // Stops every five columns; a header with "$$$"; bold from a dot line
      // across a line end (one paragraph, a soft return with a blank) until
      // .Q:B; a toggle in text ends at the line end; .QQ; .M after .S 0 is
      // ignored, after .S 4 it gives 720; a footnote from .DB to .DQ.
      {"frompcw", "letter.pcw",
       {"{TABLEFT  = #6}", "{TABLEFT  = #251}", "{HOFDEF   = #1}", "Page",
        "{MERGTYPE = #0}", "{HOFCONT  = #0}", "{FONTATTR = #2}", "Dot bold one dot bold two", "{CR$$$$$$}",
        "{FONTATTR = #0}", "Plain", "{FONTATTR = #2}", "toggled", "{FONTATTR = #0}", " next line",
        "{UNDERSCR = #2}", "{UNDERSCR = #0}", "After all off", "{NORMLSPC = 720}", "{FTNREFER = 1}", "Note text",
        "{FTNCONT  = #0}", "Body again"},
       {"{TABLEFT  = #256}", "{NORMLSPC = 0}"}},
      // A tab byte writes nothing; a centred header with "##" ends at its line
      // end; bold, font 2, a soft return; 14 0D ends a paragraph; 16 a soft
      // hyphen; two 1A end the input.
      {"fromvw", "memo.vw",
       {"{HOFDEF   = #1}", "{ALIGNTYP = #2}", "Page", "{MERGTYPE = #0}",
        "{HOFCONT  = #0}", "Tabhere", "{FONTATTR = #2}", "bold", "{FONTNAME = #2}", "font2 joined line", "{Char$$$$ = 143}ve",
        "{CR$$$$$$}", "After", "{S-$$$$$$}hyphen", "{CR$$$$$$}"},
       {"ignored", "{TABLEFT  = #9}"}},
      // A layout table: text height 9 inches of 11, justified, six lines an
      // inch; a header; "!1:" and "!1." underline; "!x" is itself; enhanced
      // bytes are bold.
      {"fromsb", "paper.sb",
       {"{PAGEHIGH = 15840}", "{TMARGIN  = 1440}", "{BMARGIN  = 14400}",
        "{ALIGNTYP = #3}", "{NORMLSPC = 240}", "{HOFDEF   = #1}", "Running head", "{HOFCONT  = #0}", "Under",
        "{UNDERSCR = #1}", "this", "{UNDERSCR = #0}", " and !xclaim", "Plain", "{FONTATTR = #2}", "LOUD",
        "{FONTATTR = #0}", "quiet"},
       {}},
      // Tab and indent units 9; LS 1. is 360; bold and underline modes; FF 20
      // a required space, FF 41 nothing; a footnote to the lone AF; CT 1,20,30
      // and a column break; EC ends the columns.
      {"fromxy", "paper.xy",
       {"{TABSUNIT = #9}", "{INDTUNIT = #9}", "{NORMLSPC = 360}", "The first paragraph.", "Some",
        "{FONTATTR = #2}", "bold", "{FONTATTR = #0}", "{UNDERSCR = #1}", "underlined", "{UNDERSCR = #0}", "Hard",
        "{SP$$$$$$}space and gone", "{FTNREFER = 1}", "A note.", "{FTNCONT  = #0}", " after.", "{COLDEF   = #1}",
        "{COLPOSIT = 1}", "{COLWIDTH = 17}", "{COLDEF   = #2}", "{COLPOSIT = 21}", "{COLWIDTH = 27}",
        "Left column.", "{COLCONT  = #2}", "Right column.", "{COLCONT  = #0}", "The end."},
       {}},
      // A ruler with a left margin byte 11 (LMARGIN 1440), a left stop at 20 and
      // a decimal one at 41 less the margin; a header with "&%&"; 7F 05 7F
      // around a word; 0D 0A one paragraph end; a footnote; merge names;
      // justification; a skipped block; the end code.
      {"fromws2", "memo.ws2",
       {"{LMARGIN  = 1440}", "{TABLEFT  = #10}", "{TABDECIM = #31}", "{HOFDEF   = #1}", "Page", "{MERGTYPE = #0}",
        "{HOFCONT  = #0}", "Plain", "{FONTATTR = #2}", "bold", "{FONTATTR = #0}", " word", "{CR$$$$$$}",
        "{PARSTART = #0}", "Note", "{FTNREFER = 1}", "The note.", "{FTNCONT  = #0}", " after",
        "{DATABASE = \"name\"}", "{DATABASE = \"city\"}", "{ALIGNTYP = #3}", "Merged", "Shown"},
       {"hidden", "gone", "{Char$$$$ = 127}"}},
      // Text blocks found through the two-level table; a format block: spacing,
      // margins, justification, pitch and a ruler whose "*" at its tenth
      // position is a stop at column 10; text between q4 and q5 dropped; bold.
      {"fromle", "notes.le",
       {"{NORMLSPC = 240}", "{RMARGIN  = 8640}", "{LMARGIN  = 720}", "{ALIGNTYP = #3}", "{FONTSIZE = 120}",
        "{TABLEFT  = #10}", "Edge text here.", "{CR$$$$$$}", "Shown again.", "Some", "{FONTATTR = #2}", "bold",
        "{FONTATTR = #0}", " text."},
       {"hidden"}},
      // "A" 82 bold and underlined, "B" 81 bold alone, "C" 80 underlined alone,
      // the next plain character ends both; five blanks then ten after a soft
      // end 07 hang at 6 and 11; a note from AF FN to the next 0D.
      {"fromex", "letter.ex",
       {"Plain", "{UNDERSCR = #1}", "{FONTATTR = #2}", "A", "{UNDERSCR = #0}", "B", "{UNDERSCR = #1}",
        "{FONTATTR = #0}", "C", "{UNDERSCR = #0}", " end", "{LBLKIND  = #6}", "{HANGIND  = #11}", "Five ten more",
        "Note here", "{FTNREFER = 1}", "The note.", "{CR$$$$$$}", "{FTNCONT  = #0}"},
       {"note line"}},
      // The page from the document header; a centred header of two lines, each
      // followed by an empty paragraph, with the page number and "*@t*" the
      // time; "*" in the body is a character; 0D then a blank ends a paragraph,
      // a further pair an empty one; a 0D after "-" joins without a blank;
      // enhanced bold; 0E ends the text.
      {"frompfs", "report.pfs",
       {"{PAGEHIGH = 15840}", "{TMARGIN  = 1440}", "{BMARGIN  = 14400}", "{LMARGIN  = 1440}", "{RMARGIN  = 10080}",
        "{HOFDEF   = #1}", "{ALIGNTYP = #2}", "Report", "{MERGTYPE = #0}", "{CR$$$$$$}", "{CR$$$$$$}", "At",
        "{MERGTYPE = #2}", "{CR$$$$$$}", "{CR$$$$$$}", "{HOFCONT  = #0}", "{ALIGNTYP = #3}",
        "A star * here second line", "{CR$$$$$$}", "next para", "{CR$$$$$$}", "{PARSTART = #0}", "{CR$$$$$$}",
        "hy-phen", "{FONTATTR = #2}", "Bo", "{FONTATTR = #0}", " plain"},
       {"after the end", "{HOFDEF   = #2}"}},
      // Stops every five columns from 5 below the right margin; a bold header
      // whose 73-character first line ends on the second line's length byte,
      // so that "Page" with the page number still follows; line-type bytes: a
      // run-on line joined with a blank, an empty paragraph, blanks giving a
      // first-line indent; "*jy n*", a merge field "1", a join without its
      // keyword; a margin record; "hy-" joined without a blank; enhanced
      // bold, italic and a kept high byte; "*NEWPAGE*"; "**" stays; type 03
      // double spacing; 0E ends the text.
      {"frompfsp", "letter.pfp",
       {"{TABLEFT  = #5}", "{TABLEFT  = #65}", "{TABDEF   = #0}", "{HOFDEF   = #1}", "{ALIGNTYP = #2}",
        "{FONTATTR = #2}", "Long first header line ..................................................", "{CR$$$$$$}", "{CR$$$$$$}", "Page", "{MERGTYPE = #0}",
        "{FONTATTR = #0}", "{HOFCONT  = #0}", "{ALIGNTYP = #3}", "Title", "{CR$$$$$$}",
        "A paragraph that runs on.", "{CR$$$$$$}", "{CR$$$$$$}", "{PARAIND  = #4}", "Indented",
        "{ALIGNTYP = #0}", "Plain", "{DATABASE = \"1\"}", " field", "{FILENAME = \"NAME.DOC\"}",
        "{LMARGIN  = 1440}", "{RMARGIN  = 10080}", "tab", "{TABLEFT  = #20}", "here", "hy-phen", "{FONTATTR = #2}",
        "B", "{FONTATTR = #1}", "i", "{FONTATTR = #2}", "{Char$$$$ = 130}", "{PAGBREAK = #0}", "Stars ** stay",
        "{NORMLSPC = 480}", "Spaced line"},
       {"after the end", "{TABLEFT  = #70}", "{HOFDEF   = #2}"}},
      // The settings block behind the text: pitch, page, margins (length 0 is
      // 15840), justified; the footer line first with "##" one page number,
      // then the header line with the date; attribute codes; asterisk
      // commands: a join keeping the blank before the name, LS 2, a merge
      // field in capitals, "**" and "* " as text; FF 21 0 0 with a left margin
      // gives a first-line indent of 1; FF 41 centring cancelled at the
      // paragraph end; "*jy n*"; italic, strikeout, fonts, superscript; FF 40;
      // a long line broken by a soft return.
      {"fromqa", "memo.qa",
       {"{FONTSIZE = 100}", "{PAGEWIDE = 12240}", "{PAGEHIGH = 15840}", "{LMARGIN  = 1440}", "{RMARGIN  = 10800}",
        "{TMARGIN  = 1440}", "{BMARGIN  = 14400}", "{ALIGNTYP = #3}", "{HOFDEF   = #2}", "Page",
        "{MERGTYPE = #0}", " end", "{HOFCONT  = #0}", "{HOFDEF   = #1}", "{MERGTYPE = #1}", " Report",
        "{HOFCONT  = #0}", "Plain", "{FONTATTR = #2}", "bold", "{FONTATTR = #0}", "{UNDERSCR = #1}", "under",
        "{UNDERSCR = #0}", "{MERGTYPE = #2}", "{FILENAME = \" LETTER.DOC\"}", "{NORMLSPC = 480}",
        "{DATABASE = \"NAME\"}", " ** stars * here #1", "{PARAIND  = #1}", "Indented", "{PARAIND  = #0}",
        "{ALIGNTYP = #2}", "Centred", "{ALIGNTYP = #0}", "{FONTATTR = #1}", "it", "{STRIKOUT = #45}", "struck",
        "{FONTNAME = #2}", "font", "{FONTNAME = #0}", "{SUPERSUB = #2}", "up", "{PAGBREAK = #0}",
        "A long paragraph of words that runs on past the right margin so that the",
        "reader breaks it with a soft return."},
       {"{DATABASE = \"LS"}},
      // A header with the page number and the date; a footer area of only DE
      // gives no footer; spacing "2"; a ruler stop; bold, underline, a tab past
      // the last stop (a blank); 04
      // puts ALIGNTYP 2 before the line's paragraph start; a note read from
      // the note area at the end; pitch toggled back to the starting one; a
      // decimal tab at the ruler's stop; a page break; two ruler columns and a
      // column break; DE ends the text.
      {"fromow", "report.ow",
       {"{HOFDEF   = #1}", "Page", "{MERGTYPE = #0}", " on", "{MERGTYPE = #1}", "{HOFCONT  = #0}",
        "{NORMLSPC = 480}", "{TABLEFT  = #11}", "{RMARGIN  = 8928}", "Plain", "{FONTATTR = #2}", "bold",
        "{FONTATTR = #0}", "{UNDERSCR = #1}", "under", "{UNDERSCR = #0}", " tab after",
        "{CR$$$$$$}", "{ALIGNTYP = #2}", "{PARSTART = #0}", "Centred line", "{ALIGNTYP = #0}", "{CR$$$$$$}",
        "Note here", "{FTNREFER = 1}", "{FTNCONT  = 1}", "{FTNPOSIT = #0}", "The note text.", "{FTNCONT  = #0}",
        " done", "{FONTSIZE = 175}", "small", "{FONTSIZE = 100}", "Total", "{TABWIDTH = #2}", "{TABDECIM = #11}",
        "12.50", "{PAGBREAK = #0}", "{COLDEF   = #1}", "{COLPOSIT = 1}", "{COLWIDTH = 19}", "{COLDEF   = #2}",
        "{COLPOSIT = 22}", "Left col", "{COLCONT  = #2}", "Right col", "{COLCONT  = #0}", "The end."},
       {"{HOFDEF   = #2}", "after the end", "settings"}},
      // The master format (page, line and tab parameters at the DCA offsets); a
      // margin placement stepped over; a header field; bold; an overstrike
      // with a blank is bold; the symbols set names 81, 85 and 5B but leaves
      // A5 a "v", and the multilingual set names 5B "dollar"; a word
      // underscore underlines its word from the first letter; two 15 bytes
      // end the paragraph, one after "-" joins without a blank; tabs to a
      // left and a centre stop, and a tab before text wider than the line
      // writes no tab record; a footnote reference with an empty note; a
      // merge name; a centred line; the page number; page ends; every letter,
      // capital and digit in long runs; nothing after the end-of-document
      // field.
      {"fromdca", "memo.rft",
       {"{TMARGIN  = 1440}", "{LMARGIN  = 1440}", "{RMARGIN  = 10800}", "{TABLEFT  = #10}", "{TABCENTR = #30}",
        "{TABRIGHT = #50}", "{HOFDEF   = #1}", "Running head", "{HOFCONT  = #0}", "Plain text", "{FONTATTR = #2}",
        "Bold", "{FONTATTR = #0}", "{FONTATTR = #2}", "over", "{FONTATTR = #0}", "{SPECIALC = \"alpha\"}",
        "{SPECIALC = \"epsilon\"}", "v", "{SPECIALC = \"dotmath\"}", "{SPECIALC = \"dollar\"}", "{UNDERSCR = #1}",
        "under", "{UNDERSCR = #0}", " next", "one two", "{CR$$$$$$}", "{CR$$$$$$}", "three", "hy-phen",
        "{TABWIDTH = #0}", "{TABLEFT  = #10}", "left", "{TABWIDTH = #1}", "{TABCENTR = #30}", "12",
        "{CR$$$$$$}", "{PARSTART = #0}", std::string(78, 'x'), "xx", "Note", "{FTNREFER = 1}", "{FTNCONT  = 1}",
        "{FTNCONT  = #0}", " and", "{DATABASE = \"NAME\"}", "{ALIGNTYP = #2}", "{PARSTART = #0}", "Centred",
        "{ALIGNTYP = #0}", "Page", "{MERGTYPE = #0}", "{PAGSOFT  = #0}", "Soft page", "{PAGBREAK = #0}", "Hard page",
        "The quick brown fox jumps over the lazy dog.", "PACK MY BOX WITH FIVE DOZEN LIQUOR JUGS 0123456789"},
       {"after the end"}},
      // The text unit found through the header block's table; the master
      // format at DisplayWrite's offsets (font 86: pitch 120, justified, then
      // cancelled as the unit loads); 5B "dollar"; 81 "alpha" in the symbols
      // set; an overstrike with its character at byte 6; footnotes ignored.
      {"fromdw", "memo.dw",
       {"{FONTSIZE = 120}", "{LMARGIN  = 1440}", "{RMARGIN  = 10080}", "{ALIGNTYP = #3}", "{TABLEFT  = #10}",
        "{ALIGNTYP = #0}", "Plain words for the check", "Hello from DisplayWrite", "{SPECIALC = \"dollar\"}", " and",
        "{SPECIALC = \"alpha\"}", "{STRIKOUT = #45}", "struck", "{STRIKOUT = #0}", "Note ignored",
        "Another plain paragraph"},
       {"{FTNREFER"}},
      // The header stream converted first; the format table's page, margins
      // and stops (the left one 15 and the decimal one 30 counted from the
      // left margin 10); lines joined by soft returns, a line opening with a
      // blank starting a paragraph, bold; an empty line; two references
      // inserting the stored notes 1 and 2 in body order; "-" inside a line
      // stays, at its end it is a soft hyphen joined without a blank; text in
      // parentheses marked special is hidden; a tab to the left stop.
      {"fromsam", "memo.sam",
       {"{HOFDEF   = #1}", "Head line", "{CR$$$$$$}", "{HOFCONT  = #0}", "{TMARGIN  = 1440}", "{NORMLSPC = 240}",
        "{PAGEHIGH = 15840}", "{BMARGIN  = 14400}", "{PAGEWIDE = 12240}", "{LMARGIN  = 1440}", "{RMARGIN  = 10800}",
        "{TABLEFT  = #6}", "{TABDECIM = #21}", "Plain text line continues here", "{CR$$$$$$}", " New para with",
        "{FONTATTR = #2}", "bold", "{FONTATTR = #0}", "{CR$$$$$$}", "Note here", "{FTNREFER = 1}", "{FTNCONT  = 1}",
        "First note.", "{FTNCONT  = #0}", ". Again", "{FTNREFER = 2}", "{FTNCONT  = 2}", "Second note.",
        "{FTNCONT  = #0}", " a-b hy", "{S-$$$$$$}phen", " Shown  text", " a", "{TABLEFT  = #6}", "tab"},
       {"hidden", "{FTNREFER = 3}"}},
      // A left margin of 259 twips is 0; pitch twelve widens the page.
      {"fromqa", "narrow.qa", {"{FONTSIZE = 120}", "{PAGEWIDE = 14688}", "{LMARGIN  = 0}", "Narrow"}, {"{HOFDEF"}},
  };
  for (const Case& c : cases) {
    ScratchDir d;
    DosRun r = runReader(c.reader, c.doc, d);
    ASSERT_EQ(r.status, 0) << c.doc << r.err;
    EXPECT_NE(r.listing.find("{IPROGNUM = #" + std::to_string(kProgram.at(c.reader)) + ":"), std::string::npos)
        << c.doc;
    EXPECT_TRUE(holdsInOrder(r.listing, c.inOrder)) << c.doc;
    for (const std::string& a : c.absent) EXPECT_EQ(r.listing.find(a), std::string::npos) << c.doc << " " << a;
  }
}

// Documents that fail a reader's check, or are of another reader's format:
// error 8 with its message, and no stream.
TEST(DosReaders, RefuseOtherFormats) {
  struct Case {
    const char* reader;
    const char* doc;
  } cases[] = {{"fromws", "bare.ws"},   {"fromws", "letter.wp5"}, {"frompcw", "unix.pcw"},
               {"fromvw", "none.vw"},   {"fromsb", "nocr.sb"},     {"fromxy", "unix.xy"},
               {"fromws2", "ws3.ws2"},  {"fromws2", "report.ws"},
               {"fromle", "nosig.le"},  {"fromle", "report.ws"},
               {"fromex", "noend.ex"},  {"frompfs", "nosig.pfs"}, {"frompfs", "report.ws"},
               {"frompfsp", "nosig.pfp"}, {"frompfsp", "report.pfs"}, {"frompfs", "letter.pfp"},
               {"fromqa", "nosig.qa"}, {"fromqa", "report.ws"}, {"fromow", "nob3.ow"}, {"fromow", "memo.qa"},
               {"fromdw", "sig8.dw"}, {"fromdw", "memo.rft"}, {"fromdca", "memo.dw"}, {"fromdca", "nobody.rft"},
               {"fromdca", "report.ws"}, {"fromsam", "memo.dw"}};
  for (const Case& c : cases) {
    ScratchDir d;
    DosRun r = runReader(c.reader, c.doc, d);
    EXPECT_EQ(r.status, 8) << c.reader << " " << c.doc;
    EXPECT_NE(r.err.find("source file type is not as specified; try a different type"), std::string::npos) << r.err;
  }
}

// Truncated documents give the kit's read error, or the cut status where the
// text before the cut is kept; random bytes end in a stream or an error code,
// never a crash.
TEST(DosReaders, BadInput) {
  struct Case {
    const char* reader;
    const char* doc;
    std::vector<int> statuses;
  } cases[] = {{"fromws", "cutseq.ws", {4}},  {"fromws", "noise.bin", {0, 4, 8}}, {"fromvw", "noise.bin", {0, 8, 24}},
               {"fromsb", "noise.bin", {0, 8}}, {"fromsb", "truncated.wp5", {0, 8}}, {"frompcw", "noise.bin", {0, 8}}, {"fromxy", "noise.bin", {0, 8, 24}},
               {"fromws2", "truncated.wp5", {8}}, {"fromle", "noise.bin", {4, 8}},
               {"fromex", "noise.bin", {0, 8}}, {"frompfs", "noise.bin", {0, 8}},
               {"frompfsp", "noise.bin", {8}}, {"fromqa", "short.qa", {24}}, {"fromqa", "noise.bin", {8}},
               {"fromow", "noise.bin", {0, 8, 24}}, {"fromow", "noarea.ow", {24}}, {"fromdca", "cut.rft", {24}}, {"fromdw", "cut.dw", {24}},
               {"fromdca", "noise.bin", {8}}, {"fromdw", "noise.bin", {8}}, {"fromsam", "noend.sam", {24}}, {"fromsam", "odd.sam", {24}},
               {"fromsam", "noise.bin", {8}}};
  for (const Case& c : cases) {
    ScratchDir d;
    int status = runReader(c.reader, c.doc, d).status;
    EXPECT_NE(std::find(c.statuses.begin(), c.statuses.end(), status), c.statuses.end()) << c.doc << " " << status;
  }
}

// A field that its record or table leaves out, read as 0 it would drop
// content in silence: a Q&A footer count whose line table runs past the file's
// end, a Samna line record at the data's end too short for its text's length,
// WordStar font and tab sequences too short for their pitch and width. Each is
// the read error; the document whole reads as ever.
TEST(DosReaders, FieldsCutShortAreReadErrors) {
  struct Case {
    const char* reader;
    const char* doc;
    std::string (*cut)(std::string);
  } cases[] = {
      {"fromqa", "narrow.qa",
       [](std::string b) {
         const size_t settings = b.size() - 351;
         b[settings + 339] = b[settings + 341] = 50;  // fifty footer lines
         return b;
       }},
      {"fromsam", "memo.sam",
       [](std::string b) {
         // The last note's stream runs on (its end record is gone) into a line
         // record whose last byte is the data's.
         b[b.find("\xF5\xFE", b.find("Second note."))] = 0;
         const size_t r = b.size() - 18;
         b.replace(r, 4, std::string("\xF5\x01\x0A\x00", 4));
         b[r + 17] = 2;
         return b;
       }},
      {"fromws", "report.ws",
       [](std::string b) { return std::string("Short \x1D\x04\x00\x02\x00\x00" "font\r\n", 18) + b; }},
      {"fromws", "report.ws",
       [](std::string b) { return std::string("\x1D\x04\x00\x09\x00\x00" "Tabbed\r\n", 14) + b; }},
  };
  for (const Case& c : cases) {
    ScratchDir d;
    writeFile(d.file("cut.doc"), c.cut(readFile(dataFile(c.doc))));
    KitRun cut = runKit(c.reader, {"cut.doc", "out.vif"}, d.path);
    EXPECT_EQ(cut.status, 4) << c.reader << " " << c.doc << cut.out << cut.err;
    EXPECT_EQ(runReader(c.reader, c.doc, d).status, 0) << c.doc;
  }
}

// A document cut before its end: inside its header, inside its text, just
// before its end mark. The run says where and fails, the text before the cut
// written; whole, it reads as ever.
TEST(DosReaders, CutBeforeTheEndMark) {
  const std::string atMark = "before the mark that ends its text";
  struct Case {
    const char* reader;
    const char* doc;
    size_t (*cut)(const std::string& whole);
    std::string where;  // as the report names it
    const char* kept;   // text of the part before the cut, or ""
  } cases[] = {
      {"fromow", "report.ow", [](const std::string& b) { return b.size() * 6 / 10; }, atMark, ""},
      {"fromvw", "memo.vw", [](const std::string& b) { return b.size() * 6 / 10; }, atMark, ""},
      // ws-cut120.ws: cut inside a paragraph, and just before the mark.
      {"fromws", "report.ws", [](const std::string&) { return size_t(120); }, atMark, "Five"},
      {"fromws", "report.ws", [](const std::string& b) { return b.size() - 1; }, atMark, "After page"},
      {"fromws2", "memo.ws2", [](const std::string&) { return size_t(40); }, "inside a format code", ""},
      {"fromws2", "memo.ws2", [](const std::string& b) { return b.find("bold") + 2; }, atMark, "Plain"},
      {"fromws2", "memo.ws2", [](const std::string& b) { return b.find("\x7F\x01\x7F"); }, atMark, "Shown"},
      {"frompfs", "report.pfs", [](const std::string& b) { return b.find("plain") + 2; }, atMark, "A star"},
      {"frompfsp", "letter.pfp", [](const std::string& b) { return b.find("Spaced") + 3; }, atMark, "Title"},
      // Formats with no end mark: a cut inside a command or a note.
      {"fromxy", "paper.xy", [](const std::string& b) { return b.find("MDUL") + 2; }, "inside a command", "bold"},
      {"fromxy", "paper.xy", [](const std::string& b) { return b.find("A note.") + 2; }, "inside a note", "gone"},
      {"frompcw", "letter.pcw", [](const std::string& b) { return b.find("Note text") + 4; }, "inside a note",
       "After all off"},
      // The note area is the file's last part: without it the note is empty.
      {"fromow", "report.ow", [](const std::string& b) { return b.find("after the end") + 20; }, "before its notes",
       "The end."},
      {"fromow", "report.ow", [](const std::string& b) { return b.find("The note text") + 4; }, "inside a note",
       "The end."},
  };
  for (const Case& c : cases) {
    const std::string whole = readFile(dataFile(c.doc));
    const size_t at = c.cut(whole);
    SCOPED_TRACE(std::string(c.reader) + " " + c.doc + " cut at " + std::to_string(at));
    ScratchDir d;
    writeFile(d.file("in.doc"), whole.substr(0, at));
    KitRun cut = runKit(c.reader, {"in.doc", "out.vif"}, d.path);
    EXPECT_EQ(cut.status, 24);
    EXPECT_NE((cut.out + cut.err).find("The document is cut short: it ends " + c.where + "."), std::string::npos)
        << cut.out << cut.err;
    const std::string out = readFile(d.file("out.vif"));
    EXPECT_FALSE(out.empty());
    EXPECT_NE(out.find(c.kept), std::string::npos);
    EXPECT_EQ(runReader(c.reader, c.doc, d).status, 0);
  }
}

// Standard input that is empty (a pipe, /dev/null) or cut after a few bytes
// reads as a file of the same bytes does: the same status and error, never a
// hang (the timeout's 124).
TEST(DosReaders, StandardInputAsFile) {
  ScratchDir d;
  std::string head = readFile(dataFile("notes.le")).substr(0, 100);
  writeFile(d.file("head"), head);
  writeFile(d.file("empty"), "");
  auto errorLine = [](const std::string& err) {
    size_t at = err.find("error");
    return at == std::string::npos ? std::string() : err.substr(at, err.find('\n', at) - at);
  };
  // The file, and the shell's feed of the same bytes to the reader (@).
  const std::pair<std::string, std::string> sources[] = {
      {"empty", ": | @"}, {"empty", "@ < /dev/null"}, {"head", "cat head | @"}};
  for (const auto& [reader, prog] : kProgram) {
    for (const auto& [file, feed] : sources) {
      KitRun asFile = runKit(reader, {file, "out.vif"}, d.path);
      std::string cmd = feed;
      cmd.replace(cmd.find('@'), 1, "timeout 5 " + binDir() + "/" + reader + " > /dev/null");
      KitRun piped = runProgram("/bin/sh", {"-c", cmd}, d.path);
      EXPECT_EQ(piped.status, asFile.status) << reader << " " << cmd;
      EXPECT_EQ(errorLine(piped.err), errorLine(asFile.out + asFile.err)) << reader << " " << cmd;
    }
  }
}

// The paragraphs of a text, blanks (no-break ones too) squeezed and trailing
// ones cut, page breaks and empty paragraphs left out.
std::vector<std::string> paras(std::string text) {
  for (size_t at; (at = text.find("\xC2\xA0")) != std::string::npos;) text.replace(at, 2, " ");
  std::erase(text, '\f');
  std::vector<std::string> out;
  for (std::string l : textLines(text)) {
    std::string s;
    for (char c : l) {
      if (c == '\t') c = ' ';
      if (!(c == ' ' && (s.empty() || s.back() == ' '))) s += c;
    }
    if (!s.empty()) out.push_back(s);
  }
  return out;
}

bool holds(const std::vector<std::string>& have, const std::vector<std::string>& want) {
  size_t at = 0;
  for (const std::string& w : want) {
    while (at < have.size() && have[at] != w) at++;
    if (at == have.size()) return false;
    at++;
  }
  return true;
}

// Each reader through the driver with its code page: the Dedir document that
// tokv4 writes, listed by plaindoc, and the WordPerfect 5.1 file of towp5, listed
// by wpd2text, hold the fixture's paragraphs.
TEST(DosReaders, ChainsReadBack) {
  struct Case {
    const char* reader;
    const char* doc;
    std::vector<std::string> want;
  } cases[] = {
      {"fromws", "report.ws", {"helloworld", "Bold under it up", "Fiveten blanks", "After page x"}},
      {"frompcw", "letter.pcw", {"Dot bold one dot bold two", "Plain toggled next line", "After all off"}},
      {"fromvw", "memo.vw", {"Tabhere bold font2 joined line"}},
      {"fromsb", "paper.sb", {"Under this and !xclaim", "Plain LOUD quiet"}},
      {"fromxy", "paper.xy", {"The first paragraph.", "Some bold and underlined words.", "Left column.", "The end."}},
      {"fromws2", "memo.ws2", {"Plain bold word", "Merged", "Shown"}},
      {"fromle", "notes.le", {"Edge text here.", "Shown again.", "Some bold text."}},
      {"fromex", "letter.ex", {"Plain ABC end", "Five ten more"}},
      {"frompfs", "report.pfs", {"A star * here second line", "next para", "hy-phen Bo plain"}},
      {"frompfsp", "letter.pfp", {"Title", "A paragraph that runs on.", "Indented", "Stars ** stay", "Spaced line"}},
      {"fromdca", "memo.rft", {"Plain text", "Bold over", "under next", "one two", "three", "hy-phen", "left 12"}},
      {"fromdw", "memo.dw", {"Plain words for the check", "Hello from DisplayWrite", "struck", "Note ignored"}},
      {"fromsam", "memo.sam", {"Plain text line continues here", "New para with bold", "Shown text"}},
      {"fromow", "report.ow", {"Plain bold under tab after", "Centred line", "Pitch small back", "Left col", "The end."}},
      {"fromqa", "memo.qa", {"Indented", "Centred", "itstruckfontup", "A long paragraph of words that runs on past the right margin so that the reader breaks it with a soft return."}},
  };
  for (const Case& c : cases) {
    KitChain ch({c.reader, "cpagein", "tokv4", "towp5"});
    std::filesystem::copy_file(dataFile(c.doc), ch.d.file(c.doc));
    KitRun kw = runKit("convdriver", {"-p", ch.mods, "-im", c.reader, "-ic", "437", "-om", "tokv4", "-o", "out.kw",
                                      c.doc}, ch.d.path);
    ASSERT_EQ(kw.status, 0) << kw.out << kw.err;
    KitRun plain = runKit("plaindoc", {"-o", "-p", "out.kw", "out.txt"}, ch.d.path);
    ASSERT_EQ(plain.status, 0) << plain.err;
    std::string text = readFile(ch.d.file("out.txt"));
    EXPECT_TRUE(holds(paras(text), c.want)) << c.doc << "\n" << text;
    KitRun wp = runKit("convdriver", {"-p", ch.mods, "-im", c.reader, "-ic", "437", "-om", "towp5", "-ov", "51",
                                      "-o", "out.wp", c.doc}, ch.d.path);
    ASSERT_EQ(wp.status, 0) << wp.out << wp.err;
    KitRun wpd = runProgram("/usr/bin/wpd2text", {"out.wp"}, ch.d.path);
    ASSERT_EQ(wpd.status, 0) << wpd.err;
    EXPECT_TRUE(holds(paras(wpd.out), c.want)) << c.doc << "\n" << wpd.out;
  }
}

// The texts a listing or page marks with a look, in order: in a tocode listing
// those between the record that turns it on and the one that turns it off; in a
// page of wps2html those of the spans whose class has the look's style.
std::vector<std::string> markedInListing(const std::string& listing, const std::string& on, const std::string& off) {
  std::vector<std::string> out;
  bool inside = false;
  for (const std::string& l : textLines(listing)) {
    if (l == on) {
      inside = true;
      out.emplace_back();
    } else if (l == off) {
      inside = false;
    } else if (inside && !l.empty() && l[0] != '{') {
      out.back() += l;
    }
  }
  std::erase(out, std::string());
  return out;
}
std::vector<std::string> markedInPage(const std::string& page, const std::string& style) {
  std::vector<std::string> classes, out;
  for (size_t at = 0; (at = page.find("\n.span", at)) != std::string::npos; at++) {
    const size_t open = page.find('{', at), close = page.find('}', at);
    if (page.substr(open, close - open).find(style) != std::string::npos)
      classes.push_back(page.substr(at + 2, open - at - 3));
  }
  for (size_t at = 0; (at = page.find("<span class=\"", at)) != std::string::npos; at++) {
    const size_t name = at + 13, end = page.find('"', name), text = page.find('>', end) + 1;
    if (std::find(classes.begin(), classes.end(), page.substr(name, end - name)) != classes.end())
      out.push_back(page.substr(text, page.find("</span>", text) - text));
  }
  return out;
}

// A XyWrite letter read by fromxy gives the paragraphs that libwps's wps2text
// reads from it (with the DOS code page), and the words wps2html shows bold and
// underlined are the ones the reader marks so.
TEST(DosReaders, XyWriteAsWps2textReadsIt) {
  KitChain ch({"fromxy", "cpagein", "tokv4"});
  std::filesystem::copy_file(dataFile("letter.xy"), ch.d.file("letter.xy"));
  KitRun peer = runProgram("/usr/bin/wps2text", {"-e", "CP437", "letter.xy"}, ch.d.path);
  ASSERT_EQ(peer.status, 0) << peer.err;
  KitRun kw = runKit("convdriver", {"-p", ch.mods, "-im", "fromxy", "-ic", "437", "-om", "tokv4", "-o", "out.kw",
                                    "letter.xy"}, ch.d.path);
  ASSERT_EQ(kw.status, 0) << kw.out << kw.err;
  ASSERT_EQ(runKit("plaindoc", {"-o", "-p", "out.kw", "out.txt"}, ch.d.path).status, 0);
  // The suite's plain text is Latin-1, wps2text's UTF-8.
  std::string text;
  for (unsigned char c : readFile(ch.d.file("out.txt"))) {
    if (c >= 0x80) text += char(0xC0 | c >> 6), c = 0x80 | (c & 0x3F);
    text += char(c);
  }
  EXPECT_EQ(paras(text), paras(peer.out)) << text;

  const DosRun ours = runReader("fromxy", "letter.xy", ch.d);
  ASSERT_EQ(ours.status, 0) << ours.err;
  KitRun page = runProgram("/usr/bin/wps2html", {"-e", "CP437", "letter.xy"}, ch.d.path);
  ASSERT_EQ(page.status, 0) << page.err;
  const std::vector<std::string> bold = markedInPage(page.out, "font-weight: bold");
  EXPECT_EQ(bold, (std::vector<std::string>{"bold words", "All bold."}));
  EXPECT_EQ(markedInListing(ours.listing, "{FONTATTR = #2}", "{FONTATTR = #0}"), bold);
  const std::vector<std::string> under = markedInPage(page.out, "text-decoration: underline");
  EXPECT_EQ(under, (std::vector<std::string>{"underlined ones"}));
  EXPECT_EQ(markedInListing(ours.listing, "{UNDERSCR = #1}", "{UNDERSCR = #0}"), under);
}

// A zero byte is no character of a XyWrite document: the WordStar fixture,
// which XyWrite takes as plain text, holds one (a sequence length's high byte).
// It is dropped, never written into the stream, where it would start a record
// that runs on over the text: the listing reads whole and the writers take it.
TEST(DosReaders, XyWriteDropsZeroBytes) {
  ScratchDir d;
  const DosRun r = runReader("fromxy", "report.ws", d);
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* text : {"The note.", "After page"}) EXPECT_NE(r.listing.find(text), std::string::npos) << r.listing;
  for (const char* writer : {"tocode", "toiw", "towp5"}) {
    KitRun w = runKit(writer, {"out.vif", "out.w"}, d.path);
    EXPECT_EQ(w.status, 0) << writer << ": " << w.out << w.err;
  }
}

}  // namespace

namespace {

// Bytes above 127 are characters of the code page the driver names: 9B is the
// cent sign in 437 and o with a stroke in 850.
TEST(DosReaders, CodePages) {
  struct Case {
    const char* reader;
    const char* doc;
    const char* page;
    std::vector<std::string> names;
  } cases[] = {
      {"fromvw", "memo.vw", "437", {"{SPECIALC = \"eacute\"}", "{SPECIALC = \"cent\"}", "{SPECIALC = \"Aring\"}"}},
      {"fromvw", "memo.vw", "850", {"{SPECIALC = \"eacute\"}", "{SPECIALC = \"oslash\"}", "{SPECIALC = \"Aring\"}"}},
      {"fromxy", "paper.xy", "437", {"{SPECIALC = \"eacute\"}", "{SPECIALC = \"cent\"}"}},
      {"fromxy", "paper.xy", "850", {"{SPECIALC = \"eacute\"}", "{SPECIALC = \"oslash\"}"}},
  };
  for (const Case& c : cases) {
    KitChain ch({c.reader, "cpagein", "tocode"});
    std::filesystem::copy_file(dataFile(c.doc), ch.d.file(c.doc));
    KitRun r = runKit("convdriver", {"-p", ch.mods, "-im", c.reader, "-ic", c.page, "-om", "tocode", "-o", "out.txt",
                                     c.doc}, ch.d.path);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(holdsInOrder(readFile(ch.d.file("out.txt")), c.names)) << c.doc << " " << c.page;
  }
}

// Documents of other readers through todca and back through fromdca: text,
// line and page ends, attributes, headers, notes and columns come back.
TEST(DosReaders, DcaRoundTrip) {
  struct Case {
    const char* reader;
    const char* doc;
    std::vector<std::string> inOrder;
  } cases[] = {
      {"fromws", "report.ws",
       {"{IPROGNUM = #1: RftDca}", "helloworld", "{FONTATTR = #2}", "Bold", "{FONTATTR = #0}", "{UNDERSCR = #1}",
        "under", "{UNDERSCR = #0}", "{FONTATTR = #1}", "it", "{SUPERSUB = #2}", "up", "{LBLKIND  = #6}",
        "{HANGIND  = #11}", "Fiveten blanks", "Note", "{FTNREFER = 1}", " done", "{PAGBREAK = #0}",
        "{HOFDEF   = #1}", "Page", "{MERGTYPE = #0}", "{HOFCONT  = #0}", "After page", "The note."}},
      {"fromqa", "memo.qa",
       {"Plain", "{FONTATTR = #2}", "bold", "{UNDERSCR = #1}", "under", "Indented", "Centred",
        "{PAGBREAK = #0}", "A long paragraph of words that runs on past the right margin so that the",
        "reader breaks it with a soft return."}},
      {"fromow", "report.ow", {"Left col", "Right col", "The end."}},
  };
  for (const Case& c : cases) {
    ScratchDir d;
    std::filesystem::copy_file(dataFile(c.doc), d.file(c.doc));
    ASSERT_EQ(runKit(c.reader, {c.doc, "a.vif"}, d.path).status, 0) << c.doc;
    KitRun w = runKit("todca", {"a.vif", "a.rft"}, d.path);
    ASSERT_EQ(w.status, 0) << c.doc << w.err;
    KitRun r = runKit("fromdca", {"a.rft", "b.vif"}, d.path);
    ASSERT_EQ(r.status, 0) << c.doc << r.err;
    ASSERT_EQ(runKit("tocode", {"b.vif", "b.txt"}, d.path).status, 0);
    EXPECT_TRUE(holdsInOrder(readFile(d.file("b.txt")), c.inOrder)) << c.doc;
  }
}

// The plain paragraphs of the DisplayWrite fixture are the text iconv reads
// from its EBCDIC bytes.
TEST(DosReaders, DisplayWriteTextAgreesWithIconv) {
  KitChain ch({"fromdw", "tokv4"});
  std::filesystem::copy_file(dataFile("memo.dw"), ch.d.file("memo.dw"));
  KitRun kw = runKit("convdriver", {"-p", ch.mods, "-im", "fromdw", "-om", "tokv4", "-o", "out.kw", "memo.dw"}, ch.d.path);
  ASSERT_EQ(kw.status, 0) << kw.out << kw.err;
  ASSERT_EQ(runKit("plaindoc", {"-o", "-p", "out.kw", "out.txt"}, ch.d.path).status, 0);
  std::vector<std::string> got = paras(readFile(ch.d.file("out.txt")));
  KitRun iconv = runProgram("/usr/bin/iconv", {"-f", "IBM037", "-t", "UTF-8", "memo.dw"}, ch.d.path);
  ASSERT_EQ(iconv.status, 0) << iconv.err;
  for (const char* p : {"Plain words for the check", "Hello from DisplayWrite", "Another plain paragraph"}) {
    EXPECT_NE(std::find(got.begin(), got.end(), p), got.end()) << p;
    EXPECT_NE(iconv.out.find(p), std::string::npos) << p;
  }
}

}  // namespace
