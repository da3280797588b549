// Printing and databases through the host program: "kvhost call -m libsheet" on
// dumps that sheetimp made from SYLK files ssconvert wrote. The PostScript is read
// back with Ghostscript and poppler; an extract, exported as CSV by sheetexp, is
// compared with csvsql's answer to the same question over the same CSV.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <cstdlib>
#include <string>
#include <vector>

#include "kvcalltool.h"

namespace {

using namespace kvcalltool;

bool have(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0; }

KelData num(double v) { return KvMakeFloatData(v); }
KelData txt(const char* t) { return KvMakeStrData(-1, t); }
KelData arr(std::initializer_list<KelData> items) {
  KelData r = KvMakeArray(0);
  int i = 0;
  for (KelData v : items) r = KvWriteArray(r, i++, v);
  return r;
}

class PrintCall : public CallTest {
protected:
  void SetUp() override {
    CallTest::SetUp();
    if (IsSkipped()) return;
    for (const char* t : {"ps2pdf", "pdfinfo", "gs", "csvsql"})
      if (!have(t)) GTEST_SKIP() << t << " is not installed";
    // The program measures its pages with the suite's print fonts.
    setenv("KVHOME", KV_TEXTFONTS_SUITE, 1);
  }
  int pages(const std::string& ps) {
    const std::string pdf = dir / "out.pdf";
    std::system(("ps2pdf " + quote(ps) + " " + quote(pdf) + " >/dev/null 2>&1").c_str());
    const std::string info = CommandOutput("pdfinfo " + quote(pdf) + " 2>/dev/null");
    const size_t at = info.find("Pages:");
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
  }
  std::string pageText(const std::string& ps, int page) {
    const std::string p = std::to_string(page);
    return CommandOutput("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=txtwrite -dFirstPage=" + p + " -dLastPage=" + p +
                         " -sOutputFile=- " + quote(ps) + " 2>/dev/null");
  }
};

// A print array: the output file, colour, all pages, the device kind.
KelData printJob(const std::string& file) {
  KelData job = arr({txt(file.c_str()), num(1), num(0), num(0), num(1)});
  return KvAddStrToArray(job, 14, "PS");
}

TEST_F(PrintCall, PageSetupFootersAndPagesThroughTheProgram) {
  std::string csv;
  constexpr int kRows = 150;
  for (int r = 1; r <= kRows; ++r) csv += "row" + std::to_string(r) + "," + std::to_string(r * 3) + "\n";
  const std::string book = dumpOf(dir, csv);
  // Letter paper, half-inch margins, no row and column headings.
  auto letter = [] {
    return arr({num(8.5), num(11), num(0.5), num(0.5), num(0.5), num(0.5), num(0), num(0), num(0), num(0), num(0),
                num(0), KV_NULL, KV_NULL, num(0), num(0), num(0)});
  };
  KelData footerPart = arr({txt("Page #p of #c"), txt("Helvetica"), num(10), txt("Black")});
  KelData footer = arr({arr({arr({txt("")}), arr({txt("")}), footerPart})});
  KelData hf = arr({num(0), num(0), num(0), arr({num(0.25), num(0.25), KV_NULL, footer})});
  const std::string ps = dir / "out.ps";
  CallRun r = kvcall("-v " + quote(book) + " " +
                     calls({{"SS_SET_PAGE_SETUP@", letter()},
                            {"SS_SET_HDRFTR@", hf},
                            {"SS_GET_ROW_HEIGHT@", texts({"A1"})},
                            {"PRINT_SS@", printJob(ps)}}));
  ASSERT_EQ(r.status, 0) << r.out;
  std::vector<KelData> res = results(r.out);
  ASSERT_EQ(res.size(), 4u) << r.out;
  // The pages as the layout cuts them: rows of their height in points turned into
  // mils (rounded up) with 39 mils of padding, in 10,000 mils less the 19-mil inset.
  const int points = KvIntFromArray(res[2], 0);
  ASSERT_GT(points, 0);
  const int rowHeight = int(std::ceil(points * 1000.0 / 72)) + 39;
  const int perPage = (10000 - 19) / rowHeight;
  const int want = (kRows + perPage - 1) / perPage;
  ASSERT_GT(want, 1);
  EXPECT_EQ(pages(ps), want);
  const std::string last = pageText(ps, want);
  EXPECT_NE(last.find("Page " + std::to_string(want) + " of " + std::to_string(want)), std::string::npos) << last;
  EXPECT_NE(last.find("row" + std::to_string(kRows)), std::string::npos) << last;
  const std::string first = pageText(ps, 1);
  EXPECT_NE(first.find("Page 1 of " + std::to_string(want)), std::string::npos) << first;
  EXPECT_NE(first.find("row" + std::to_string(perPage)), std::string::npos) << first;
  EXPECT_EQ(first.find("row" + std::to_string(perPage + 1) + " "), std::string::npos) << first;
  for (KelData d : res) KvFreeData(d);

  // The page setup is saved with the document and read back.
  const std::string saved = dir / "saved.ks";
  CallRun s = kvcall("-v " + quote(book) + " -save " + quote(saved) + " " + calls({{"SS_SET_PAGE_SETUP@", letter()}}));
  ASSERT_EQ(s.status, 0) << s.out;
  CallRun g = kvcall("-v " + quote(saved) + " SS_GET_PAGE_SETUP@");
  ASSERT_EQ(g.status, 0) << g.out;
  std::vector<KelData> back = results(g.out);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(KvFloatFromArray(back[0], 0), 8.5);
  EXPECT_EQ(KvArrayElement(back[0], 12), KV_NULL);
  for (KelData d : back) KvFreeData(d);
}

TEST_F(PrintCall, ARangeAndAFormulaListingThroughTheProgram) {
  const std::string book = dumpOf(dir, "2,=A1*10\n3,=A2+B1\n");
  const std::string ps = dir / "range.ps", listing = dir / "formulas.txt";
  KelData range = arr({txt("A1..B1"), printJob(ps)});
  KelData formulas = arr({printJob(""), txt(listing.c_str())});
  CallRun r = kvcall("-v " + quote(book) + " " + calls({{"SS_PRINT_RANGE@", range}, {"SS_PRINT_FORMULAS@", formulas}}));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(pages(ps), 1);
  const std::string page = pageText(ps, 1);
  EXPECT_NE(page.find("20"), std::string::npos) << page;
  EXPECT_EQ(page.find("23"), std::string::npos) << page;  // B2 lies outside the range
  const std::string text = readAll(listing);
  EXPECT_NE(text.find("A:B2:"), std::string::npos) << text;
  EXPECT_NE(text.find("A2+B1"), std::string::npos) << text;
  // A failing job names its reason and status.
  CallRun bad = kvcall("-v " + quote(book) + " " + calls({{"PRINT_SS@", printJob("/nonexistent-dir/x.ps")}}));
  EXPECT_NE(bad.status, 0);
  EXPECT_NE(bad.out.find("Print failed"), std::string::npos) << bad.out;
}

// The records, a criteria text for csvsql's WHERE and the same criterion as the
// database's criteria cell.
TEST_F(PrintCall, AnExtractEqualsCsvsqlOnTheSameRecords) {
  std::string csv = "item,qty,city\n";
  const char* cities[] = {"Oslo", "Rome", "Bonn", "Riga", "Lima"};
  for (int i = 1; i <= 60; ++i)
    csv += "item" + std::to_string(i) + "," + std::to_string((i * 37) % 50) + "," + cities[i % 5] + "\n";
  const std::string records = dir / "records.csv";
  {
    std::ofstream(records) << csv;
  }
  const struct {
    const char* field;
    const char* criterion;
    const char* where;
  } cases[] = {
      {"qty", ">=25", "qty >= 25"},
      {"city", "<>Oslo", "city <> 'Oslo'"},
      {"city", "R*", "city LIKE 'R%'"},
  };
  for (const auto& c : cases) {
    // The criteria in E1..E2, the output headings in G1..H1: the dump holds them too.
    std::string book_csv;
    std::stringstream lines(csv);
    std::string line;
    for (int row = 0; std::getline(lines, line); ++row) {
      book_csv += line;
      if (row == 0) book_csv += std::string(",,") + c.field + ",,item,qty";
      if (row == 1) book_csv += std::string(",,") + c.criterion;
      book_csv += "\n";
    }
    TempDir sub;
    const std::string book = dumpOf(sub, book_csv);
    const std::string out = sub / "out.ks";
    KelData def = texts({"", "stock", "A1..C61", "E1..E2", "G1..H1"});
    KelData ex = arr({txt("stock"), num(0), num(0), txt("")});
    CallRun r = kvcall("-v " + quote(book) + " -save " + quote(out) + " " +
                       calls({{"SS_SET_DATABASE@", def}, {"SS_DB_EXTRACT@", ex}}));
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string bin = KV_BIN_DIR;
    ASSERT_EQ(std::system((bin + "/sheetexp -X" + bin + "/sheets.strfl -a" + quote(out) + " -V" + quote(sub / "ours.csv") +
                           " >/dev/null 2>&1").c_str()), 0);
    // Our output columns G and H, below their headings, against csvsql's rows.
    std::vector<std::string> ours;
    {
      std::ifstream in(sub / "ours.csv");
      for (int row = 0; std::getline(in, line); ++row) {
        if (row == 0) continue;
        std::vector<std::string> f;
        std::stringstream fields(line);
        for (std::string x; std::getline(fields, x, ',');) f.push_back(x);
        if (f.size() < 8 || f[6].empty()) continue;
        std::string item = f[6];
        if (item.size() > 1 && item.front() == '"') item = item.substr(1, item.size() - 2);
        ours.push_back(item + "," + f[7]);
      }
    }
    const std::string theirs = CommandOutput("csvsql --query \"select item, cast(qty as integer) from records where " +
                                             std::string(c.where) + "\" --tables records " + quote(records) +
                                             " 2>/dev/null");
    std::vector<std::string> want;
    std::stringstream tl(theirs);
    for (int row = 0; std::getline(tl, line); ++row)
      if (row > 0 && !line.empty()) want.push_back(line);
    EXPECT_EQ(ours, want) << c.criterion << "\n" << theirs;
    EXPECT_FALSE(want.empty());
  }
}

}  // namespace
