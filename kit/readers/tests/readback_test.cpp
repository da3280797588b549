// WordPerfect 5 and 4.2 documents converted by the chains fromwp5 -> tokv4 and
// fromwp -> cpagein -> tokv4 and read back with the suite's own document reader:
// the flow's paragraphs equal libwpd's wpd2text of the same file line for line,
// and note texts stand in their notes.
#include <filesystem>

#include "beadtext.h"
#include "prog_util.h"
#include "wp6build.h"

namespace {

struct Chain {
  const char* reader;
  const char* doc;
  std::vector<Paras> notes;
};

// The chain's document converted by the driver (with `extra` options) and read
// back; the scratch folder holding it.
class ChainRead : public ReadTest, public ::testing::WithParamInterface<Chain> {
 protected:
  std::string convert(std::vector<std::string> extra) {
    const Chain& c = GetParam();
    std::string dir = scratch();
    std::string mods = dir + "/mods";
    std::filesystem::create_directory(mods);
    for (const char* p : {c.reader, "cpagein", "tokv4"})
      std::filesystem::create_symlink(binDir() + "/" + p, mods + "/" + p);
    std::filesystem::copy_file(std::string(KV_TEST_DATA) + "/" + c.doc, dir + "/" + c.doc);
    std::vector<std::string> args = {"-p", mods, "-im", c.reader};
    args.insert(args.end(), extra.begin(), extra.end());
    args.insert(args.end(), {"-om", "tokv4", c.doc});
    KitRun r = runKit("convdriver", args, dir);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(readPath(dir + "/" + c.doc + ".doc"), 0) << info.errorText;
    return dir;
  }
};

class OldReadBack : public ChainRead {};

TEST_P(OldReadBack, FlowEqualsWpd2textAndNotesHoldTheirTexts) {
  const Chain& c = GetParam();
  std::string dir = convert({});
  ASSERT_FALSE(HasFailure());
  KitRun tool = runProgram("/usr/bin/wpd2text", {c.doc}, dir);
  ASSERT_EQ(tool.status, 0) << tool.err;
  std::vector<std::string> lines;
  std::istringstream in(tool.out);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  std::vector<std::string> nested;
  for (const Paras& body : c.notes) nested.insert(nested.end(), body.begin(), body.end());
  Paras flow = textOf(wp, wp->flowStart + 1, wp->flowEnd - 1);
  flow.erase(std::remove(flow.begin(), flow.end(), std::string()), flow.end());
  EXPECT_EQ(flow, wp6t::wpdFlow(lines, nested));
  EXPECT_EQ(bodies(wp, ED_FOOTNOTE_START, ED_FOOTNOTE_END), c.notes);
}

INSTANTIATE_TEST_SUITE_P(Documents, OldReadBack,
                         ::testing::Values(Chain{"fromwp5", "letter.wp5", {{"The note text."}}},
                                           Chain{"fromwp5", "v50.wp5", {}}, Chain{"fromwp5", "styles.wp5", {}},
                                           Chain{"fromwp", "memo.wp", {}}),
                         [](const ::testing::TestParamInfo<Chain>& p) {
                           std::string n = p.param.doc;
                           return n.substr(0, n.find('.'));
                         });

// Notes of the DOS readers stand in their notes of the Dedir document: Samna's
// stored footnotes inserted at their references, OfficeWriter's read from the
// note area, Exec's running to their line end. A Samna line ends in a soft
// return with its blank, the last one of a note too.
class DosReadBack : public ChainRead {};

TEST_P(DosReadBack, NotesHoldTheirTexts) {
  const Chain& c = GetParam();
  convert({"-ic", "437"});
  ASSERT_FALSE(HasFailure());
  EXPECT_EQ(bodies(wp, ED_FOOTNOTE_START, ED_FOOTNOTE_END), c.notes);
}

INSTANTIATE_TEST_SUITE_P(Documents, DosReadBack,
                         ::testing::Values(Chain{"fromsam", "memo.sam", {{"First note. "}, {"Second note. "}}},
                                           Chain{"fromow", "report.ow", {{"The note text."}}},
                                           Chain{"fromex", "letter.ex", {{"The note."}}}),
                         [](const ::testing::TestParamInfo<Chain>& p) {
                           std::string n = p.param.doc;
                           return n.substr(n.find('.') + 1);
                         });

// Every document of the tests is read by wp2latex too (4.2 with its -force-WP4.x)
// without an error.
TEST(OldDocuments, Wp2latexReadsEveryInput) {
  ScratchDir d;
  for (const char* doc : {"letter.wp5", "v50.wp5", "spaces.wp5", "chars.wp5", "numbers.wp5", "notes.wp5",
                          "styles.wp5", "just.wp5", "tables.wp5", "boxes.wp5", "memo.wp", "codes.wp", "date.wp"}) {
    std::vector<std::string> args;
    if (std::string(doc).find(".wp5") == std::string::npos) args.push_back("-force-WP4.x");
    args.insert(args.end(), {std::string(KV_TEST_DATA) + "/" + doc, "-o", d.file("out.tex")});
    KitRun r = runProgram("/usr/bin/wp2latex", args, d.path);
    EXPECT_EQ(r.status, 0) << doc << r.out << r.err;
    EXPECT_EQ((r.out + r.err).find("Error"), std::string::npos) << doc << r.out << r.err;
  }
}

}  // namespace
