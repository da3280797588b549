// Round trip through the kit: a document the suite's document library saved is
// converted by fromkv4 into a stream and by tokv4 back into a Dedir document,
// and the library reads both: paragraph texts with their style names, fields,
// table cells and their widths, footnotes, headers and footers are equal.
#include <filesystem>

#include "../../framework/tests/prog_util.h"
#include "readback_util.h"
#include "readfixture.h"

namespace {

// What a round trip keeps of a document, as the document library reads it.
struct View {
  std::vector<std::pair<std::string, std::string>> paras;  // style name, text
  std::vector<std::vector<std::string>> table;
  std::vector<int32_t> widths;
  std::map<std::string, Paras> footnotes, hdrftr;
  std::vector<int32_t> columns;  // of each section
};

View viewOf(WPX* wp) {
  View v;
  Paras texts = parasOf(wp, wp->flowStart + 1, wp->flowEnd - 1);
  size_t n = 0;
  for (int i = wp->flowStart + 1; i < wp->flowEnd; ++i) {
    const EdBead* b = wp->beads[i];
    if (!b) continue;
    if (b->beadClass == ED_SECTION) v.columns.push_back(static_cast<const EdSectionBead*>(b)->columns);
    if (b->beadClass == ED_CELL_END) {
      const auto* c = static_cast<const EdCellEndBead*>(b);
      v.widths.push_back(c->attrs ? c->attrs->width : 0);
    }
    if (b->beadClass != ED_PARAGRAPH || n >= texts.size()) continue;
    const auto* p = static_cast<const EdParagraphBead*>(b);
    const std::string& text = texts[n++];
    // The paragraph end that closes a converted table is an empty paragraph of
    // its own: empty paragraphs are left out of the comparison.
    if (text.empty()) continue;
    v.paras.push_back({p->attrs && p->attrs->styleName ? p->attrs->styleName : "", text});
  }
  v.table = tableCells(wp);
  v.footnotes = containers(wp, ED_FOOTNOTE_START, ED_FOOTNOTE_END);
  v.hdrftr = headersOfSections(wp);
  return v;
}

class Fromkv4RoundTrip : public ReadTest {
protected:
  // Reads the document, saves it with the library's writer, converts the saved
  // form through fromkv4 and tokv4 and reads the result: both views.
  std::pair<View, View> roundTrip(const std::string& text) {
    EXPECT_EQ(readText(text), 0) << info.errorText;
    View before = viewOf(wp);
    std::string dir = scratch();
    writeFile(dir + "/saved.kw", write());
    KitRun in = runKit("fromkv4", {"saved.kw", "mid.vif"}, dir);
    EXPECT_EQ(in.status, 0) << in.err;
    KitRun out = runKit("tokv4", {"mid.vif", "back.kw"}, dir);
    EXPECT_EQ(out.status, 0) << out.err;
    // A fresh instance for the result (the scratch folder goes with the old one).
    std::string back = readFile(dir + "/back.kw");
    TearDown();
    SetUp();
    EXPECT_EQ(readText(back), 0) << info.errorText;
    return {before, viewOf(wp)};
  }
};

const char* const kDocHead =
    "*BEGIN RIVAD VERSION=500/320 ENCODING=7BIT\n<Corvex Dedir>\n<Globals levelIndent:0 hyphMethod:0>\n"
    "<start_styles>\n<style \"Normal\" face:\"Times\" size:12 justifyLeft>\n"
    "<style \"Heading\" parent \"Normal\" bold size:16>\n<style \"Sub\" parent \"Heading\" italic>\n"
    "<series \"Steps\" 1 trailer:\".\">\n<end_styles>\n<start_flow>\n";

TEST_F(Fromkv4RoundTrip, StylesFootnotesHeadersAndTables) {
  std::string doc = std::string(kDocHead) +
                    "<text \"Title\">\n<para \"Heading\">\n<text \"Chapter\">\n<para \"Sub\">\n"
                    "<text \"Body with a note\">\n<start_field fieldType:4 botPage footnote \"1\">\n"
                    "<text \"footnote\">\n<field_value>\n<text \"1\">\n<end_field>\n<text \" and more.\">\n"
                    "<para \"Normal\" leftIndent:500 firstIndent:500>\n"
                    "<row_start topRowMargin:115>\n<text \"A1\">\n<para \"Normal\">\n<cell_end width:2000>\n"
                    "<text \"B1\">\n<para \"Normal\">\n<cell_end width:1500 lastCellInRow>\n"
                    "<row_start bottomRowMargin:115>\n<text \"A2 spans both\">\n<para \"Normal\">\n"
                    "<cell_end width:3500 lastCellInRow>\n<text \"After\">\n<para \"Normal\">\n"
                    "<section pageWidth:8500 pageHeight:11000 leftMargin:750 rightMargin:750 "
                    "oddHeader:Normal \"Head\" oddFooter:Normal \"Foot\">\n<end_flow>\n"
                    "<start_hdrftr \"Head\">\n<text \"Header text\">\n<para \"Normal\">\n<end_hdrftr>\n"
                    "<start_hdrftr \"Foot\">\n<text \"Footer text\">\n<para \"Normal\">\n<end_hdrftr>\n"
                    "<start_footnote \"1\">\n<start_field>\n<text \"footnote_body\">\n<field_value>\n<text \"1\">\n"
                    "<end_field>\n<text \"The note.\">\n<para \"Normal\">\n<end_footnote>\n<end_document>\n*END RIVAD\n";
  auto [before, after] = roundTrip(doc);
  ASSERT_FALSE(before.paras.empty());
  EXPECT_EQ(after.paras, before.paras);
  EXPECT_EQ(after.table, before.table);
  EXPECT_EQ(after.widths, before.widths);
  EXPECT_EQ(after.footnotes, before.footnotes);
  // An odd-page header or footer alone serves every page: the result names it for
  // the even pages too.
  for (const auto& [slot, paras] : before.hdrftr) EXPECT_EQ(after.hdrftr[slot], paras) << slot;
  EXPECT_EQ(after.hdrftr["evenHeader"], before.hdrftr.at("oddHeader"));
  EXPECT_EQ(after.hdrftr["evenFooter"], before.hdrftr.at("oddFooter"));
  EXPECT_EQ(before.table, (std::vector<std::vector<std::string>>{{"A1", "B1"}, {"A2 spans both"}}));
  EXPECT_EQ(before.hdrftr.at("oddHeader"), Paras{"Header text"});
}

// The text with the field marks taken out.
std::string unmarked(std::string s) {
  std::erase(s, '{');
  std::erase(s, '}');
  return s;
}

// A cross-reference and a hyperlink keep their values; tokv4 writes a hyperlink's
// text after its field and a reference to a target as plain text.
TEST_F(Fromkv4RoundTrip, FieldsKeepTheirValues) {
  std::string doc = std::string(kDocHead) +
                    "<text \"See \">\n<start_field>\n<text \"xref \\\"target\\\"\">\n<field_value>\n"
                    "<text \"the target\">\n<end_field>\n<text \" and \">\n<start_field fieldType:16>\n"
                    "<text \"macro \\\"WP_HYPERLINK@\\\" -pass \\\"\\\" -pass \\\"http://x/\\\"\">\n<field_value>\n"
                    "<text \"a link\">\n<end_field>\n<text \".\">\n<para \"Normal\">\n"
                    "<section pageWidth:8500 pageHeight:11000 leftMargin:750 rightMargin:750>\n<end_flow>\n"
                    "<end_document>\n*END RIVAD\n";
  auto [before, after] = roundTrip(doc);
  ASSERT_EQ(before.paras.size(), 1u);
  EXPECT_EQ(before.paras[0].second, "See {the target} and {a link}.");
  ASSERT_EQ(after.paras.size(), 1u);
  EXPECT_EQ(unmarked(after.paras[0].second), unmarked(before.paras[0].second));
  EXPECT_NE(after.paras[0].second.find('{'), std::string::npos) << after.paras[0].second;
}

// Sections with columns and the fields that number, date and index: the columns and
// the text around the fields come back, each field still a field. Their values are
// the fields' own again (a series number in its series' format, the page number left
// to the layout, the date of the conversion), so they are not compared.
std::string fieldsOut(const std::string& s) {
  std::string out;
  int depth = 0;
  for (char c : s) {
    if (c == '{') out += depth++ ? "" : "{}";
    else if (c == '}') --depth;
    else if (!depth) out += c;
  }
  return out;
}

TEST_F(Fromkv4RoundTrip, SectionColumnsAndNumberingFields) {
  std::string doc = std::string(kDocHead) +
                    "<text \"Step \">\n<start_field fieldType:3>\n<text \"series \\\"Steps\\\"\">\n<field_value>\n"
                    "<text \"A.\">\n<end_field>\n<text \" on page \">\n<start_field fieldType:19>\n"
                    "<text \"page_number\">\n<field_value>\n<text \"3\">\n<end_field>\n<text \", dated \">\n"
                    "<start_field fieldType:1>\n<text \"date\">\n<field_value>\n<text \"1 May 2026\">\n<end_field>\n"
                    "<start_field fieldType:12>\n<text \"index \\\"entry\\\"\">\n<field_value>\n<end_field>\n"
                    "<text \".\">\n<para \"Normal\">\n<text \"Second column\">\n<para \"Normal\">\n"
                    "<section pageWidth:8500 pageHeight:11000 leftMargin:750 rightMargin:750 columns:2 gutter:500>\n"
                    "<end_flow>\n<end_document>\n*END RIVAD\n";
  auto [before, after] = roundTrip(doc);
  ASSERT_EQ(before.paras.size(), 2u);
  EXPECT_EQ(fieldsOut(before.paras[0].second), "Step {} on page {}, dated {}{}.");
  ASSERT_EQ(after.paras.size(), before.paras.size());
  EXPECT_EQ(after.paras[0].first, before.paras[0].first);
  EXPECT_EQ(fieldsOut(after.paras[0].second), fieldsOut(before.paras[0].second)) << after.paras[0].second;
  EXPECT_EQ(after.paras[1], before.paras[1]);
  EXPECT_EQ(after.columns, before.columns);
  EXPECT_EQ(before.columns, (std::vector<int32_t>{2}));
}
}  // namespace
