// The second built-in switch, code by code.
#include <gtest/gtest.h>

#include <fstream>
#include "editfixture.h"
#include "kvhostsvc.h"
#include "kvvalue.h"
#include "wpcompare.h"
#include "wpkel2.h"
#include "wpput.h"
#include "wpresolve.h"

namespace {

class Kel2 : public EditDirTest {
protected:
  // The built-in's result; the arguments are freed afterwards, as the caller does.
  KelData run(int code, KelData a1 = KV_NULL, KelData a2 = KV_NULL, KelData a3 = KV_NULL, KelData a4 = KV_NULL) {
    struct Args {
      KelData a[4];
      ~Args() {
        for (KelData d : a) KvFreeData(d);
      }
    } args{{a1, a2, a3, a4}};
    return WpKelDoIt2(wp, code, a1, a2, a3, a4, KV_NULL);
  }
  static KelData str(const std::string& s) { return KvMakeStrData(int(s.size()), s.c_str()); }
  void TearDown() override {
    WpInitialBeadOfLine(wp, false);
    EditDirTest::TearDown();
  }
};

TEST_F(Kel2, SmallCodes) {
  KelData r = run(2356, KvMakeIntData(41));
  EXPECT_EQ(KvIntFromDataPtr(r), 42);
  KvFreeData(r);
  EXPECT_EQ(run(9999), KV_NULL);
  // 2523: a, b, two spaces, c, d, a tab, then one paragraph mark.
  insert(wp->flowStart + 1, {text("ab  cd\t")});
  wp->selStart = {wp->flowStart + 1, 0};
  wp->selEnd = {wp->flowStart + 2, 1};
  r = run(2523);
  std::vector<int> counts;
  for (int i = 0; i < 5; ++i) counts.push_back(KvIntFromArray(r, i));
  KvFreeData(r);
  EXPECT_EQ(counts, (std::vector<int>{4, 2, 2, 1, 1}));
}

// 2459 sets the tab stops its arrays give on the selected paragraphs, null none;
// 2387 changes the decimal character unless its text is empty; 2461 and 2464 ask
// about cells and frames that a plain paragraph does not have.
TEST_F(Kel2, TabStopsDecimalCharacterAndQueries) {
  const int at = addParagraph(wp->flowStart + 1, "tabbed");
  wp->selStart = wp->selEnd = {wp->flowStart + 1, 2};
  auto tab = [](int kind, bool deleted, int position, const std::string& leader, const std::string& decimal) {
    KelData t = KvMakeArray(5);
    t = KvWriteArray(t, 0, KvMakeIntData(kind));
    t = KvWriteArray(t, 1, KvMakeBoolData(deleted));
    t = KvWriteArray(t, 2, KvMakeIntData(position));
    t = KvWriteArray(t, 3, str(leader));
    return KvWriteArray(t, 4, str(decimal));
  };
  KelData tabs = KvMakeArray(2);
  tabs = KvWriteArray(tabs, 0, tab(3 | 8, false, 1440, "........leader", ","));
  tabs = KvWriteArray(tabs, 1, tab(1, true, 2880, "", ""));
  EXPECT_EQ(run(2459, tabs), KV_NULL);
  const WpParaRec* rec = WpBead<EdParagraphBead>(wp, at - 1)->attrs;
  ASSERT_EQ(rec->numTabs, 2);
  EXPECT_NE(rec->localTabs, 0);
  const WpTabStop* stops = WpRecTabs(rec);
  EXPECT_EQ(stops[0].tabKind, 3);
  EXPECT_EQ(stops[0].position, 1440);
  EXPECT_STREQ(stops[0].leader, ".......");
  EXPECT_EQ(stops[0].decimalChar, ',');
  EXPECT_EQ(stops[1].tabKind, 1) << "the deleted mark is not kept by a setting";
  EXPECT_EQ(stops[1].position, 2880);
  run(2459);
  EXPECT_EQ(WpBead<EdParagraphBead>(wp, at - 1)->attrs->numTabs, 0);

  run(2387, str(","));
  EXPECT_EQ(wp->decimalChar, ',');
  run(2387, str(""));
  EXPECT_EQ(wp->decimalChar, ',');

  KelData r = run(2461, KvMakeIntData(at - 1));
  EXPECT_EQ(KvIntFromDataPtr(r), 0);
  KvFreeData(r);
  EXPECT_EQ(run(2464), KV_NULL);
}

// 2361 moves the left indent and keeps the first line's difference from it.
TEST_F(Kel2, LeftIndentKeepsTheFirstLineDifference) {
  int at = addParagraph(wp->flowStart + 1, "indented");
  auto* p = static_cast<EdParagraphBead*>(edCopyBead(wp, wp->beads[at - 1]));
  p->attrs->para.v.leftIndent = 100;
  p->attrs->para.v.firstIndent = 300;
  p->attrs->para.paraMask |= WP_PM_LEFTINDENT | WP_PM_FIRSTINDENT;
  edReplaceBead(wp, at - 1, p);
  wp->selStart = wp->selEnd = {wp->flowStart + 1, 2};
  run(2361, KvMakeIntData(500));
  WpParaAttrs a;
  WpResolveParaAttrs(wp, &a, at - 1);
  EXPECT_EQ(a.leftIndent, 500);
  EXPECT_EQ(a.firstIndent, 700);
}

// 2363 over a selection spanning two sections changes both.
TEST_F(Kel2, SectionMarginsOfEverySectionInTheSelection) {
  int at = addParagraph(wp->flowStart + 1, "first");
  insert(at, {bead(ED_SECTION)});
  addParagraph(at + 1, "second");
  wp->selStart = {wp->flowStart + 1, 0};
  wp->selEnd = {at + 1, 1};
  run(2363, KvMakeIntData(250));
  int changed = 0;
  for (int i = wp->flowStart; i < wp->flowEnd; ++i)
    if (wp->beads[i]->beadClass == ED_SECTION) changed += WpBead<EdSectionBead>(wp, i)->gutterWidth == 250;
  EXPECT_EQ(changed, 2);
}

// 2220, 2221 and 2222 over a listing; 2221 without its listing is a macro error.
TEST_F(Kel2, ChangeBarCodes) {
  addParagraph(wp->flowStart + 1, "One. Two.");
  run(2220, str(path("doc.wp")), KvMakeIntData(2));
  const WpLineBeadTable* map = wp->lineBeadTable;
  ASSERT_NE(map, nullptr);
  int line = 0;
  for (int l = 1; l <= map->lastLine && !line; ++l)
    if (map->lines[l] && wp->beads[map->lines[l]]->beadClass == ED_TEXT) line = l;
  ASSERT_GT(line, 0);
  const int bead = map->lines[line];
  std::ofstream(path("listing")) << "0a" << line << "\n";
  run(2221, str(path("listing")), KvMakeIntData(1));
  EXPECT_EQ((wp->beads[bead]->flags & ED_CHANGE_MASK) >> ED_CHANGE_SHIFT, WP_CHANGE_INSERTED);
  run(2222);
  EXPECT_EQ(wp->beads[bead]->flags & ED_CHANGE_MASK, 0);
  run(2220, str(path("doc.wp")), KvMakeIntData(2));
  try {
    run(2221, str(path("missing")), KvMakeIntData(1));
    ADD_FAILURE() << "no macro error";
  } catch (const KelMacroError& e) {
    EXPECT_NE(e.code, 0);
  }
}

// 2224: the error count and the report lines.
TEST_F(Kel2, LegalityCheck) {
  insert(wp->flowStart + 1, {text("")});
  KelData r = run(2224, KvMakeIntData(0), KvMakeIntData(0), KvMakeIntData(0));
  EXPECT_EQ(KvIntFromArray(r, 0), 1);
  EXPECT_NE(std::string(KvStrPtrFromDataPtr(KvArrayElement(KvArrayElement(r, 1), 0))).find("Empty text"),
            std::string::npos);
  KvFreeData(r);
}

}  // namespace
