// A document cut short through the kit's readers: each keeps the text before
// the cut and says the file is cut (24) wherever its file tells it (a length,
// a block table, an end record or mark, a code, command or note left open),
// and never ends 0 with a word of the whole document lost, but where nothing
// can tell the cut. Each fixture is cut at 32 places across it.
#include <cstring>
#include <filesystem>

#include "prog_util.h"

namespace {

std::string dataFile(const std::string& name) { return std::string(KV_TEST_DATA) + "/" + name; }

// The text of a reader's stream, blanks and line ends taken away; the run's
// status and what it printed.
struct Read {
  int status;
  std::string text, log;
};
Read readText(const std::string& reader, const std::string& bytes) {
  ScratchDir d;
  writeFile(d.file("in.doc"), bytes);
  KitRun r = runKit(reader, {"in.doc", "out.vif"}, d.path);
  Read out{r.status, "", r.out + r.err};
  if (std::filesystem::exists(d.file("out.vif")) && runKit("tocode", {"out.vif", "out.txt"}, d.path).status == 0)
    for (const std::string& l : textLines(readFile(d.file("out.txt"))))
      if (l[0] != '{')
        for (char c : l)
          if (c != ' ') out.text += c;
  return out;
}

// unseen: where the format marks no end of its text (no length, no end mark),
// a cut between two characters of its text, or before or after a whole code,
// leaves a file like a shorter whole one; the count of the 32 cuts that fall
// so, which may end 0 when what they kept is the whole text up to the cut. A
// cut inside a code, a command, a note or a header must be seen.
const struct {
  const char* reader;
  std::string doc;
  size_t unseen;
} kReaders[] = {{"fromww", dataFile("ww2-paras.doc"), 0},
                {"fromqa", dataFile("memo.qa"), 0},
                {"fromle", dataFile("notes.le"), 0},
                {"fromdw", dataFile("memo.dw"), 0},
                {"fromsam", dataFile("memo.sam"), 0},
                {"frompfs", dataFile("report.pfs"), 0},
                {"fromws", dataFile("report.ws"), 0},
                {"fromdca", dataFile("memo.rft"), 0},
                {"fromwp", dataFile("report.wp"), 7},
                {"fromwp", dataFile("codes.wp"), 5},
                {"frompcw", dataFile("letter.pcw"), 19},
                {"fromex", dataFile("letter.ex"), 17},
                {"fromsb", dataFile("paper.sb"), 15},
                {"fromxy", dataFile("letter.xy"), 24},
                {"fromxy", dataFile("paper.xy"), 22},
                {"fromwp5", dataFile("letter.wp5"), 11},
                {"fromwp5", dataFile("notes.wp5"), 3},
                {"fromil5", std::string(KV_IL5_DATA) + "/report.doc", 6},
                // Among a MIF file's catalogs, before its pages, nothing tells a cut.
                {"fromfr5", std::string(KV_MIF_DATA) + "/text.mif", 4},
                {"fromfr5", std::string(KV_MIF_DATA) + "/headers.mif", 7},
                {"fromfr", std::string(KV_MIF_DATA) + "/old3.mif", 8}};

TEST(Cuts, EveryCutKeepsItsTextOrSaysItIsCut) {
  for (const auto& c : kReaders) {
    const std::string whole = readFile(c.doc);
    const Read all = readText(c.reader, whole);
    ASSERT_EQ(all.status, 0) << c.reader << all.log;
    ASSERT_FALSE(all.text.empty());
    size_t unseen = 0, keptBefore = 0;
    for (size_t k = 1; k <= 32; ++k) {
      const size_t at = whole.size() * k / 33;
      SCOPED_TRACE(std::string(c.reader) + " " + c.doc + " cut at " + std::to_string(at));
      const Read cut = readText(c.reader, whole.substr(0, at));
      // A cut inside the file's head leaves no format to know (8) or no text
      // to find (4); past it the run keeps what it read.
      ASSERT_TRUE(cut.status == 0 || cut.status == 4 || cut.status == 8 || cut.status == 24) << cut.status << cut.log;
      if (cut.status == 0 && cut.text != all.text) {
        // Only where nothing tells the cut: every word up to it kept, and no
        // less than a shorter such cut kept.
        EXPECT_TRUE(c.unseen) << "a word lost with status 0: " << cut.text;
        EXPECT_EQ(all.text.compare(0, cut.text.size(), cut.text), 0) << cut.text;
        EXPECT_GE(cut.text.size(), keptBefore) << cut.text;
        keptBefore = cut.text.size();
        ++unseen;
      } else if (cut.status == 24) {
        EXPECT_NE(cut.log.find("The document is cut short: it ends "), std::string::npos) << cut.log;
        // The note says whether any text was kept, and says it right.
        const bool kept = cut.log.find("The part before the cut was written.") != std::string::npos;
        EXPECT_EQ(kept, !cut.text.empty()) << cut.log << cut.text;
      }
    }
    EXPECT_LE(unseen, c.unseen) << c.reader << " " << c.doc << ": cuts that end 0 with a word lost";
    // Only the last byte gone: every word before it is kept.
    SCOPED_TRACE(std::string(c.reader) + " without its last byte");
    const Read last = readText(c.reader, whole.substr(0, whole.size() - 1));
    EXPECT_TRUE(last.status == 0 || last.status == 24) << last.log;
    EXPECT_GE(last.text.size() + 16, all.text.size()) << last.text;
  }
}

// The cut files that kept nothing (error 4, no stream): a Word 2 document of
// which 1,500 of 1,637 bytes are left, and a Q&A document without its last byte.
TEST(Cuts, TheFilesThatKeptNothingKeepTheirText) {
  const struct {
    const char *reader, *doc;
    size_t keep;
    const char *where, *text;
  } cases[] = {{"fromww", "ww2-paras.doc", 1500, "inside the tables after its text", "Firstparagraph.Secondone"},
               {"fromqa", "memo.qa", 842, "inside its settings", "Plainboldandunder"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reader);
    const Read r = readText(c.reader, readFile(dataFile(c.doc)).substr(0, c.keep));
    EXPECT_EQ(r.status, 24) << r.log;
    EXPECT_NE(r.log.find(std::string("The document is cut short: it ends ") + c.where +
                         ".\nThe part before the cut was written."),
              std::string::npos)
        << r.log;
    EXPECT_NE(r.text.find(c.text), std::string::npos) << r.text;
  }
}

// A cut inside each thing a reader of a format without an end mark knows to be
// open (a code before its closing byte, a note, a header, a command, a dot line,
// a character's code; a MIF file's body pages before their flows): the text
// before it kept, and the place named, where each ended 0 as a whole file.
TEST(Cuts, ACutInsideWhatItOpenedIsSeen) {
  const struct {
    const char* reader;
    std::string doc;
    const char* cutAfter;  // the file is cut after the first of these bytes
    const char* where;
    const char* text;  // kept before the cut
  } cases[] = {
      {"fromwp", dataFile("report.wp"), "\xF1\x84\x21", "inside a code", "Merge"},
      {"fromwp", dataFile("report.wp"), "The no", "inside a note", "Fivetenblanks"},
      // A header's kind follows its text: a cut in its text cuts the code.
      {"fromwp", dataFile("report.wp"), "APage", "inside a code", ""},
      {"frompcw", dataFile("letter.pcw"), "Note te", "inside a note", "Afteralloff"},
      {"frompcw", dataFile("letter.pcw"), ".R:", "inside a dot line", "Page"},
      {"fromex", dataFile("letter.ex"), "The not", "inside a note", "Notehere"},
      {"fromex", dataFile("letter.ex"), "\xAF" "FN no", "inside a command", "Notehere"},
      {"fromsb", dataFile("paper.sb"), "Running he", "inside a header or footer", "Runninghe"},
      {"fromsb", dataFile("paper.sb"), "this!", "inside a command", "Underthis"},
      {"fromxy", dataFile("paper.xy"), "and\xFF" "4", "inside a character's code", "Hard"},
      {"fromfr", std::string(KV_MIF_DATA) + "/old3.mif", "# The flow: a heading", "before its text flows", ""},
  };
  for (const auto& c : cases) {
    const std::string whole = readFile(c.doc);
    const size_t at = whole.find(c.cutAfter);
    ASSERT_NE(at, std::string::npos) << c.cutAfter;
    SCOPED_TRACE(std::string(c.reader) + " cut after " + c.cutAfter);
    const Read r = readText(c.reader, whole.substr(0, at + strlen(c.cutAfter)));
    EXPECT_EQ(r.status, 24) << r.log;
    EXPECT_NE(r.log.find(std::string("The document is cut short: it ends ") + c.where + ".\n" +
                         (*c.text ? "The part before the cut was written." : "No text before the cut could be kept.")),
              std::string::npos)
        << r.log;
    EXPECT_NE(r.text.find(c.text), std::string::npos) << r.text;
  }
}

}  // namespace
