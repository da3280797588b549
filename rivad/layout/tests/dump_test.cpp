// Layout dumps against committed fixtures (addresses masked) and the layout check
// on hand-broken records.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "fmdump.h"
#include "fmutils.h"
#include "layoutfixture.h"

namespace {

// Addresses: "0x%lx" anywhere, and the "%8x " that opens a urect's or line's one-line form.
std::string masked(const std::string& s) {
  static const std::regex hex("0x[0-9a-f]+");
  static const std::regex field("((?:Urect: (?:Mark |Hdg |Row |    )?)| line [0-9]+: )[ 0-9a-f]{7}[0-9a-f] ");
  return std::regex_replace(std::regex_replace(s, hex, "ADDR"), field, "$1ADDR ");
}

std::string fixture(const std::string& name) {
  std::ifstream in(std::string(KV_TEST_DATA) + "/" + name);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Writes the fixture when KV_WRITE_FIXTURES is set (to make it once), else compares.
void matchesFixture(const std::string& name, const std::string& got) {
  if (std::getenv("KV_WRITE_FIXTURES")) std::ofstream(std::string(KV_TEST_DATA) + "/" + name) << got;
  EXPECT_EQ(got, fixture(name)) << name;
}

}  // namespace

class DumpTest : public LayoutTest {
protected:
  FmURect* u = nullptr;
  void SetUp() override {
    LayoutTest::SetUp();
    readFlow(para("Lines of Courier that break at spaces, with a tab~here and more words after it to fill a second line.",
                  "face:\"Courier\" size:12") +
             para("Times at ten points, bold, a short paragraph.", "face:\"Times\" size:10 bold") + "<para \"Normal\">\n");
    tabsFor('~');
    u = layOut(4000, 2000000);
  }
};

TEST_F(DumpTest, CoordinatesSummaryAndUrectMatchTheirFixtures) {
  matchesFixture("coords.txt", masked(dumped(wp, [] { FmDumpDocCoords(); })));
  matchesFixture("summary.txt", masked(dumped(wp, [] { FmSummarizeDoc(); })));
  matchesFixture("urect.txt", masked(dumped(wp, [&] { FmDumpUrectFull(u); })));
}

TEST_F(DumpTest, ArgumentChecksAndPageRange) {
  EXPECT_EQ(dumped(wp, [] { FmDumpPagen(1); }), "Page number 1 not between 0 and max. page number 0.\n");
  EXPECT_EQ(dumped(wp, [] { FmDumpUrect(nullptr); }), "*** FmDumpUrect: argument (urectP) is NULL! ***\n");
  const std::string small = dumped(wp, [] { FmDumpPageInfo(reinterpret_cast<const FmPage*>(3)); });
  EXPECT_NE(small.find("Did you mean to call FmDumpPagen?"), std::string::npos);
  EXPECT_EQ(dumped(nullptr, [] {}), "");
}

TEST_F(DumpTest, TheCheckReportsBrokenRecordsUnderTheirHeadings) {
  ASSERT_GE(u->numLines, 3);
  const std::string clean = dumped(wp, [] { EXPECT_EQ(FmTestDoc(), 0); });
  EXPECT_EQ(clean,
            " Zero starts, ends:\n Gaps, overlaps:\n Empty, backwards locations:\n Urect height discrepancies:\n"
            " Empty pages, rects, urects:\n");
  u->lines[0].start.bead = 0;                        // zero start (also a backwards check skip)
  u->lines[2].start.offset += 1;                     // a gap after line 1
  u->lines[1].end = u->lines[1].start;               // empty location: backwards
  u->heightUsed += 7;                                // height discrepancy
  FmDestroyGobs(wp, &u->lines[2], 0, u->lines[2].numGobs);  // a line without gobs
  int n = 0;
  const std::string report = dumped(wp, [&] { n = FmTestDoc(); });
  matchesFixture("testdoc.txt", report);
  EXPECT_GE(n, 5);
}
