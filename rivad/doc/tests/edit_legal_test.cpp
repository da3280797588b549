// The legality check on real documents and on documents broken by hand: the
// messages each fault gives, the error limit, wrapping and the report file.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <string>
#include <vector>

#include <cerrno>

#include "errcodes.h"
#include "readfixture.h"
#include "wpbead.h"
#include "wplegal.h"
#include "wpnav.h"

namespace {

const std::string kStyles = "<style \"Normal\">\n";
const std::string kSection = "<section pageWidth:12240 pageHeight:15840>\n";
const std::string kEnd = "<para \"Normal\">\n" + kSection;

class LegalTest : public ReadTest {
protected:
  // The report lines of a check, joined.
  std::string check(int maxErrors = 0, bool flags = true, int wrap = 0, int* count = nullptr) {
    char** lines = nullptr;
    int n = -1;
    EXPECT_EQ(WpCheckDocumentLegality(wp, maxErrors, flags, wrap, nullptr, &n, &lines), 0);
    std::string out;
    for (char** l = lines; l && *l; ++l) out += *l;
    WpFreeLegalityLines(wp, lines);
    if (count) *count = n;
    return out;
  }
};

// The reader's fixtures, read whole: each report names the faults the fixture was
// written with (cells without paragraph marks, a footnote field without a split, a
// style only a glossary names, a document without a main flow) and nothing else.
TEST_F(LegalTest, DocumentsReadFromFilesReportTheirFaults) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"layout-mix.kw", ""},
      {"rich.kw", "19: Cell requires final Paragraph bead\n21: Cell requires final Paragraph bead\n29: Missing Field Split bead(s) in preceding field(s)\n"},
      {"resaved.kw", "19: Cell requires final Paragraph bead\n21: Cell requires final Paragraph bead\n29: Missing Field Split bead(s) in preceding field(s)\n"},
      {"bodies.kw", "19: Cell requires final Paragraph bead\n20: Cell requires final Paragraph bead\n"},
  };
  for (const auto& [name, expected] : cases) {
    SCOPED_TRACE(name);
    ASSERT_EQ(readPath(std::string(KV_TEST_DATA "/") + name), 0) << info.errorText;
    int count = -1;
    std::string report = check(0, true, 0, &count);
    EXPECT_EQ(report, expected);
    EXPECT_EQ(count, int(std::count(report.begin(), report.end(), '\n')));
    WpCleanDocStruct(wp);
  }
}

struct Broken {
  const char* what;
  std::string document;
  std::vector<std::string> messages;  // each found in the report, in this order
  // The reader ends every footnote and header with a paragraph mark: the bead in
  // front of the last bead of this class is taken out after reading.
  int dropBefore = 0;
};

TEST_F(LegalTest, EachFaultReportsItsMessage) {
  const std::vector<Broken> cases = {
      {"empty glossary", doc(kEnd, "<style \"Normal\">\n<start_glossary \"G\">\n<end_glossary>\n"), {}},
      {"empty footnote", doc(kEnd, kStyles, "<start_footnote \"fn1\">\n<end_footnote>\n"),
       {"Footnote requires final Paragraph bead"}, ED_FOOTNOTE_END},
      {"empty header", doc(kEnd, kStyles, "<start_hdrftr \"_KV_HF_1\">\n<end_hdrftr>\n"),
       {"Hdr/Ftr requires final Paragraph bead"}, ED_HDRFTR_END},
      {"section before the last paragraph", doc("<text \"a\">\n<para \"Normal\">\n" + kSection + "<text \"b\">\n<para \"Normal\">\n"),
       {"Main Flow requires final Section bead"}},
      {"field across cells",
       doc("<row_start>\n<start_field fieldType:1>\n<text \"x\">\n<para \"Normal\">\n<cell_end>\n<field_value>\n"
           "<end_field>\n<para \"Normal\">\n<cell_end lastCellInRow>\n" + kEnd),
       {"Cell must contain complete fields", "Cell must contain complete fields"}},
      // The paragraph mark in front of a row is not its first cell's.
      {"first cell after a paragraph",
       doc("<text \"x\">\n<para \"Normal\">\n<row_start>\n<text \"a\">\n<cell_end lastCellInRow>\n" + kEnd),
       {"Cell requires final Paragraph bead"}},
      {"unknown style", doc("<text \"a\">\n<para \"Gone\">\n" + kSection), {"Style does not exist: Gone"}},
      // The reader refuses a document that ends inside its flow: the flow end is taken out.
      {"flow without its end", doc(kEnd, kStyles, "<start_vars>\n<end_vars>\n"), {"Document is missing Main Flow"},
       ED_DOCVARS_START},
  };
  for (const Broken& c : cases) {
    SCOPED_TRACE(c.what);
    if (readText(c.document) != 0) {
      ADD_FAILURE() << "not read: " << info.errorText;
      continue;
    }
    if (c.dropBefore) {
      int end = EdSearchBackForBeadType(wp, wp->numBeads - 1, c.dropBefore);
      ASSERT_GT(end, 1);
      EdFreeBead(wp, wp->beads[end - 1]);
      std::copy(wp->beads + end, wp->beads + wp->numBeads, wp->beads + end - 1);
      --wp->numBeads;
    }
    std::string report = check();
    size_t at = 0;
    for (const std::string& m : c.messages) {
      at = report.find(m, at);
      ASSERT_NE(at, std::string::npos) << m << " in:\n" << report;
      ++at;
    }
    if (c.messages.empty()) {
      EXPECT_EQ(report, "");
    }
    WpCleanDocStruct(wp);
  }
}

// Faults the reader never lets through, made in a read document: the error limit
// with its halting line, wrapping, bead 0, a missing bead and the flag checks.
TEST_F(LegalTest, LimitWrappingAndFlags) {
  ASSERT_EQ(readText(doc("<text \"a\">\n" + kEnd)), 0) << info.errorText;
  int text = wp->flowStart + 1;
  ASSERT_EQ(wp->beads[text]->beadClass, ED_TEXT);

  // A text bead outside every flow and an empty one: two faults.
  EdBead* stray = edCopyBead(wp, wp->beads[text]);
  EdBead* saved = wp->beads[wp->flowEnd + 1];
  wp->beads[wp->flowEnd + 1] = stray;
  EdBeadText(static_cast<EdTextBead*>(wp->beads[text]))[0] = '\0';
  int count = -1;
  EXPECT_EQ(check(1, false, 0, &count),
            std::to_string(text) + ": Empty text beads are not allowed\n: Halting; error limit has been reached\n");
  EXPECT_EQ(count, 1);
  EXPECT_NE(check(0, false).find(std::to_string(wp->flowEnd + 1) +
                                 ": Text must be in the Main Flow, a Glossary, a Footnote, or a Header/Footer"),
            std::string::npos);
  wp->beads[wp->flowEnd + 1] = saved;
  EdFreeBead(wp, stray);
  EdBeadText(static_cast<EdTextBead*>(wp->beads[text]))[0] = 'a';
  EXPECT_EQ(check(), "");

  // Flags: a text bead claiming a table and a field.
  wp->beads[text]->flags |= ED_IN_TABLE;
  EdSetFieldLevel(wp->beads[text], 2);
  EXPECT_EQ(check(0, false), "");
  std::string t = std::to_string(text);
  EXPECT_EQ(check(),
            t + ": 'inTable' flag claims bead is in table but previous bead wasn't so it can't be.\n" + t +
                ": Bad 'fldLevel' flag value; expected level 0 but saw level 2\n" + std::to_string(text + 1) +
                ": 'inTable' flag claims bead isn't in table but previous bead was so it must be.\n" +
                std::to_string(text + 1) + ": Bad 'fldLevel' flag value; expected level 2 but saw level 0\n");
  wp->beads[text]->flags &= uint16_t(~ED_IN_TABLE);
  EdSetFieldLevel(wp->beads[text], 0);

  // Wrapping at 20: lines break at blanks near the width, each with a newline.
  WpLegalityState st{0, 0, 20, nullptr, nullptr};
  std::string message = "abcdefgh ijklmnop qrstuvwx yzabcdef ghijklmn opqrstuv wxyz0123";
  ASSERT_EQ(message.size(), 62u);
  ASSERT_EQ(WpCheckDocumentLegalityError(wp, 0, message.c_str(), true, &st), 0);
  std::vector<std::string> lines;
  for (char** l = st.lines; *l; ++l) lines.push_back(*l);
  EXPECT_EQ(lines, (std::vector<std::string>{": abcdefgh ijklmnop\n", " qrstuvwx yzabcdef\n", " ghijklmn opqrstuv\n",
                                             " wxyz0123\n"}));
  EXPECT_EQ(st.errors, 1);
  WpFreeLegalityLines(wp, st.lines);

  // A missing bead ends the walk.
  EdBead* para = wp->beads[text + 1];
  wp->beads[text + 1] = nullptr;
  EXPECT_EQ(check(), ": Bead pointer is NULL but bead was expected; wpP->numBeads = " + std::to_string(wp->numBeads) +
                         "\n: Halting; cannot continue legality check\n");
  wp->beads[text + 1] = para;
}

TEST_F(LegalTest, ReportFileGetsEveryLineAndOneThatCannotBeMadeGivesTheHostCode) {
  ASSERT_EQ(readPath(KV_TEST_DATA "/bodies.kw"), 0) << info.errorText;
  std::string path = scratch() + "/report.txt";
  int count = -1;
  EXPECT_EQ(WpCheckDocumentLegality(wp, 0, true, 0, path.c_str(), &count, nullptr), 0);
  EXPECT_EQ(slurp(path), "19: Cell requires final Paragraph bead\n20: Cell requires final Paragraph bead\n");
  EXPECT_EQ(count, 2);
  errno = ENOENT;
  int missing = ErrnoErr();
  EXPECT_EQ(WpCheckDocumentLegality(wp, 0, true, 0, (scratch() + "/no/such/dir").c_str(), &count, nullptr), missing);
  // A report that cannot be written whole (past the file-size limit) fails and
  // leaves the older one as it was, where it was cut.
  const std::string older = "an older report\n";
  std::ofstream(path) << older;
  const pid_t child = fork();
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit small{24, 24};
    setrlimit(RLIMIT_FSIZE, &small);
    _exit(WpCheckDocumentLegality(wp, 0, true, 0, path.c_str(), nullptr, nullptr) != 0 ? 0 : 1);
  }
  int status = -1;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(slurp(path), older);
}

}  // namespace
