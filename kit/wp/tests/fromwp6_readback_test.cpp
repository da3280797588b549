// WordPerfect 6 documents converted by the chain fromwp6 -> tokv4 and read back
// with the suite's own document reader: the main flow's paragraphs equal
// libwpd's wpd2text of the same file line for line, and note, header and
// footer texts stand in their containers.
#include <filesystem>
#include <map>
#include <sstream>

#include "prog_util.h"
#include "beadtext.h"
#include "readfixture.h"
#include "wpnav.h"
#include "wp6build.h"

namespace {

using namespace wp6t;
using Paras = std::vector<std::string>;

// A failing tool run is reported but does not stop the caller. std::getline drops the line ends,
// so blank lines come back as empty strings and still count in the comparison.
Paras toolLines(const std::string& dir, const std::string& file) {
  KitRun r = runProgram("/usr/bin/wpd2text", {file}, dir);
  EXPECT_EQ(r.status, 0) << r.err;
  Paras out;
  std::istringstream in(r.out);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// One input document with the texts its containers must hold, one Paras for each container. The
// order matters, since the test compares whole vectors.
struct Fixture {
  const char* name;
  Doc doc;
  std::vector<Paras> notes, hdrftr;
};

// A subdoc or font must be added before the body is written, because the body's functions refer to
// it by the ID that the call returns.
std::vector<Fixture> fixtures() {
  std::vector<Fixture> out;
  Doc paras;
  // The return between "Second one," and "folded." is a soft one. The comparison sees text alone,
  // so the attribute codes 12 and 8 must neither split a line nor leave characters in it.
  paras.body = text("First paragraph.") + kHardReturn + text("Second one,") + kSoftReturn + text("folded.") +
               kHardReturn + on(12) + text("Bold") + off(12) + text(" and ") + on(8) + text("italic") + off(8) +
               kHardReturn;
  out.push_back({"paragraphs", paras, {}, {}});
  Doc notes;
  int n1 = notes.subdoc(text("The note.") + kHardReturn);
  // The note's functions stand between "Text" and " goes on." with no hard return, so the flow has
  // to resume after the container.
  notes.body = text("Text") + fn(0xD7, 0x00, std::string(1, '\0'), {n1}) + fn(0xD7, 0x01, "") + text(" goes on.") +
               kHardReturn;
  out.push_back({"footnote", notes, {{"The note."}}, {}});
  Doc hof;
  int h = hof.subdoc(text("Odd header") + kHardReturn);
  int f = hof.subdoc(text("Footer") + kHardReturn);
  hof.body = fn(0xD6, 0x00, bytes({3}), {h}) + fn(0xD6, 0x02, bytes({3}), {f}) + text("Body text.") + kHardReturn;
  out.push_back({"headers", hof, {}, {{"Odd header"}, {"Footer"}}});
  Doc fonts;
  int arial = fonts.font("Arial"), courier = fonts.font("Courier New");
  // The faces change inside one line, and "Next." follows the hard return with no font function of
  // its own.
  fonts.body = text("Default face, ") + fn(0xD4, 0x1A, std::string(4, '\0'), {arial}) + text("Arial, ") +
               fn(0xD4, 0x1A, std::string(4, '\0'), {courier}) + text("Courier.") + kHardReturn + text("Next.") +
               kHardReturn;
  out.push_back({"fonts", fonts, {}, {}});
  Doc pages;
  // No hard return stands between the pages, just the 0xD0 function; wpd2text's lines decide how
  // the two texts must be divided.
  pages.body = text("Page one.") + fn(0xD0, 0x09, std::string(2, '\0')) + text("Page two.") + kHardReturn;
  out.push_back({"pages", pages, {}, {}});
  return out;
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in Fixture's namespace;
// otherwise a failure would print the parameter as raw bytes.
void PrintTo(const Fixture& f, std::ostream* os) { *os << f.name; }

// ReadTest already brings the ::testing::Test base, hence WithParamInterface and not
// TestWithParam, which would add a second one.
class Wp6ReadBack : public ReadTest, public ::testing::WithParamInterface<Fixture> {};

TEST_P(Wp6ReadBack, FlowEqualsWpd2textAndContainersHoldTheirTexts) {
  const Fixture& fx = GetParam();
  std::string dir = scratch();
  std::string mods = dir + "/mods";
  std::filesystem::create_directory(mods);
  for (const char* p : {"fromwp6", "tokv4"}) std::filesystem::create_symlink(binDir() + "/" + p, mods + "/" + p);
  writeFile(dir + "/doc.wpd", fx.doc.build());
  KitRun r = runKit("convdriver", {"-p", mods, "-im", "fromwp6", "-om", "tokv4", "doc.wpd"}, dir);
  // The assertions end the test here because the following steps need the converted file and then
  // the wp that readPath opens.
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(readPath(dir + "/doc.wpd.doc"), 0) << info.errorText;
  Paras flow = textOf(wp, wp->flowStart + 1, wp->flowEnd - 1);
  // Flattened by kind, notes first: the headers fixture gives {"Odd header", "Footer"}.
  std::vector<std::string> nested;
  for (const auto& list : {fx.notes, fx.hdrftr})
    for (const Paras& body : list) nested.insert(nested.end(), body.begin(), body.end());
  EXPECT_EQ(flow, wpdFlow(toolLines(dir, "doc.wpd"), nested));
  // Containers are checked against the fixture's literals, not the tool. Where a fixture expects
  // none, the list is empty, so a stray container fails too.
  EXPECT_EQ(bodies(wp, ED_FOOTNOTE_START, ED_FOOTNOTE_END), fx.notes);
  EXPECT_EQ(bodies(wp, ED_HDRFTR_START, ED_HDRFTR_END), fx.hdrftr);
}

// The fixture's name becomes part of the test name, so it must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Documents, Wp6ReadBack, ::testing::ValuesIn(fixtures()),
                         [](const ::testing::TestParamInfo<Fixture>& p) { return std::string(p.param.name); });

// A table through the chain: the document's rows and cells, read back, hold
// the rows and cell texts that wpd2html shows for the same file.
class Wp6TableReadBack : public ReadTest {};

// The cell texts of the flow's tables, row by row.
std::vector<Paras> rowsOf(WPX* wp) {
  // Text gathers in cur until a cell ends. A row start clears it, which drops text standing before
  // the table: "Before", row start, "A1", cell end gives {"A1"}. A cell without text yields an
  // empty string, and rows of several tables follow each other without a mark between them.
  std::vector<Paras> rows;
  std::string cur;
  for (int i = wp->flowStart + 1; i < wp->flowEnd; ++i) {
    const EdBead* b = wp->beads[i];
    if (!b) continue;
    if (b->beadClass == ED_ROW_START) {
      rows.emplace_back();
      cur.clear();
    }
    // The class test is what makes the static_cast valid.
    if (b->beadClass == ED_TEXT) cur += EdBeadText(static_cast<const EdTextBead*>(b));
    // A cell end met before any row is ignored, since rows.back() needs a row to exist.
    if (b->beadClass == ED_CELL_END && !rows.empty()) {
      rows.back().push_back(cur);
      cur.clear();
    }
  }
  return rows;
}

// A stream's table and paragraphs written by towp6, read by fromwp6 and
// written by tokv4: the document library finds the source's cells and text.
TEST_F(Wp6TableReadBack, Towp6DocumentComesBackThroughTheReader) {
  std::string dir = scratch();
  std::string mods = dir + "/mods";
  std::filesystem::create_directory(mods);
  for (const char* p : {"fromvif", "towp6", "fromwp6", "tokv4"})
    std::filesystem::create_symlink(binDir() + "/" + p, mods + "/" + p);
  std::filesystem::copy_file(std::string(KV_RIVAD_DATA) + "/table.vif", dir + "/table.vif");
  KitRun r = runKit("convdriver", {"-p", mods, "-im", "fromvif", "-om", "towp6", "table.vif"}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  // The driver appends .doc to the input's name whatever the output format, so towp6's result is
  // renamed before it becomes the second run's input.
  std::filesystem::rename(dir + "/table.vif.doc", dir + "/t.wpd");
  r = runKit("convdriver", {"-p", mods, "-im", "fromwp6", "-om", "tokv4", "t.wpd"}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(readPath(dir + "/t.wpd.doc"), 0) << info.errorText;
  EXPECT_EQ(rowsOf(wp), (std::vector<Paras>{{"A1", "B1"}, {"A2", "B2"}}));
  Paras flow = textOf(wp, wp->flowStart + 1, wp->flowEnd - 1);
  EXPECT_EQ(flow.front(), "Before");
  EXPECT_EQ(flow.back(), "After");
}

TEST_F(Wp6TableReadBack, RowsAndCellTextsEqualWpd2html) {
  auto column = [](int width) {
    return fn(0xD4, 0x2C, bytes({0}) + le16(width) + le16(100) + le16(100) + le16(0) + le16(0) + bytes({0}));
  };
  // Sub-function 0x0B opens a row together with its first cell, and 0x0A opens each further cell.
  // Cells have no end code: one lasts until the next such function or the table end, 0xD0 0x11.
  auto cell = [](int sub) { return fn(0xD0, sub, le16(0)); };
  Doc d;
  // The definition comes first: 0x2A, one 0x2C per column, then 0x2B before the rows. In the last
  // row two 0x0A functions stand side by side, which makes the middle cell empty: {"Bo", "", "7"}.
  d.body = text("before") + kHardReturn +
           fn(0xD4, 0x2A, bytes({0, 0}) + le16(0) + bytes({0, 0, 0, 0}) + le16(0) + le16(0)) + column(1200) +
           column(2400) + column(1200) + fn(0xD4, 0x2B, le16(0)) + cell(0x0B) + text("Name") + cell(0x0A) +
           text("Place") + cell(0x0A) + text("Age") + cell(0x0B) + text("Ann") + cell(0x0A) + text("Oslo") +
           cell(0x0A) + text("41") + cell(0x0B) + text("Bo") + cell(0x0A) + cell(0x0A) + text("7") +
           fn(0xD0, 0x11, le16(0)) + text("after") + kHardReturn;
  std::string dir = scratch();
  std::string mods = dir + "/mods";
  std::filesystem::create_directory(mods);
  for (const char* p : {"fromwp6", "tokv4"}) std::filesystem::create_symlink(binDir() + "/" + p, mods + "/" + p);
  writeFile(dir + "/doc.wpd", d.build());
  KitRun r = runKit("convdriver", {"-p", mods, "-im", "fromwp6", "-om", "tokv4", "doc.wpd"}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(readPath(dir + "/doc.wpd.doc"), 0) << info.errorText;
  std::vector<Paras> ours = rowsOf(wp);
  KitRun html = runProgram("/usr/bin/wpd2html", {"doc.wpd"}, dir);
  ASSERT_EQ(html.status, 0) << html.err;
  std::vector<Paras> theirs;
  for (size_t at = html.out.find("<tr"); at != std::string::npos; at = html.out.find("<tr", at + 1)) {
    theirs.emplace_back();
    size_t rowEnd = html.out.find("</tr>", at);
    // npos is the largest size_t, so a search that finds no further cell ends the loop as well as
    // one that lands past the row.
    for (size_t td = html.out.find("<td", at); td < rowEnd; td = html.out.find("<td", td + 1)) {
      std::string c = html.out.substr(td, html.out.find("</td>", td) - td), t;
      // The slice begins at the cell's own tag, so in drops that tag along with those inside:
      // <td><p>Ann</p> leaves "Ann". Entities are not decoded; the texts used here contain none.
      for (size_t k = 0, in = 0; k < c.size(); k++) {
        if (c[k] == '<') in = 1;
        else if (c[k] == '>') in = 0;
        else if (!in && c[k] != '\n') t += c[k];
      }
      theirs.back().push_back(t);
    }
  }
  EXPECT_EQ(ours, theirs);
  // The literal grid is needed besides the comparison with the tool, which two equally empty or
  // equally wrong results would also pass.
  EXPECT_EQ(ours, (std::vector<Paras>{{"Name", "Place", "Age"}, {"Ann", "Oslo", "41"}, {"Bo", "", "7"}}));
}

}  // namespace
