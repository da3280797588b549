// The colour table: adding, redefining, deleting and renaming colours and what
// happens to the attributes that name them; the macro forms; brightness.
#include <string>
#include <vector>

#include "docfixture.h"
#include "ofruntime.h"
#include "wpcolor.h"
#include "wpnames.h"
#include "wpnav.h"
#include "wpput.h"
#include "wpundo.h"

namespace {

// Drives the colour calls on a document that already defines Red and reads the outcome back as
// strings of a name and four values, taken either from the COLOR beads or from the array the macro
// calls return. Some tests also place beads that name Red in the text and follow them through
// deletion and renaming. Names are compared as pointers, since the document interns them. Bead
// indexes go stale when a colour bead comes or goes, so positions are looked up again after such
// an operation.
KelData kelColor(const char* name, int c, int m, int y, int k) {
  KelData a = KvMakeArray(5);
  a = KvAddStrToArray(a, 0, name);
  int v[] = {c, m, y, k};
  for (int i = 0; i < 4; ++i) a = KvAddIntToArray(a, i + 1, v[i]);
  return a;
}

}  // namespace

class ColorDoc : public DocTest {
protected:
  // The interned name, taken before the colour itself is defined. EXPECT_EQ on it compares
  // addresses, so a bead passes only if it holds this very pointer and not merely the same
  // letters.
  const char* red = nullptr;
  void SetUp() override {
    DocTest::SetUp();
    red = WpColorName(wp, "Red");
    WpColorDef def{"Red", 0, 255, 255, 0};
    WpAddColor(wp, &def);
  }
  // "Name c m y k" for every COLOR bead, in bead order.
  std::vector<std::string> colorBeads() {
    std::vector<std::string> out;
    for (int i = 2; i < styleEnd(); ++i)
      if (WpClassOf(wp, i) == ED_COLOR) {
        const WpColorDef& d = WpBead<EdColorBead>(wp, i)->def;
        out.push_back(std::string(d.name) + " " + std::to_string(d.c) + " " + std::to_string(d.m) +
                      " " + std::to_string(d.y) + " " + std::to_string(d.k));
      }
    return out;
  }
  // Takes ownership of colors: the rows are copied into strings before the array is freed, so the
  // result of WpKelGetColorTable can be passed in directly.
  std::vector<std::string> table(KelData colors) {
    std::vector<std::string> out;
    for (int i = 0; i < KvArraySize(colors); ++i) {
      KelData c = KvArrayElement(colors, i);
      out.push_back(std::string(KvStrPtrFromArray(c, 0)) + " " + std::to_string(KvIntFromArray(c, 1)) +
                    " " + std::to_string(KvIntFromArray(c, 2)) + " " + std::to_string(KvIntFromArray(c, 3)) +
                    " " + std::to_string(KvIntFromArray(c, 4)));
    }
    KvFreeData(colors);
    return out;
  }
  // A red text, a paragraph with a red top line and red shading, a cell with a
  // red left line, and a text whose colour field names red without its flag.
  int users(int at) {
    auto* t = text("red");
    t->attrs->text.v.color = red;
    t->attrs->text.textMask = WP_TM_COLOR;
    // Without WP_TM_COLOR in its mask the colour field does not count as set, so this bead must
    // come through deletion and renaming unchanged.
    auto* unflagged = text("plain");
    unflagged->attrs->text.v.color = red;
    auto* p = static_cast<EdParagraphBead*>(bead(ED_PARAGRAPH));
    p->attrs->border.v.lines[WP_BORDER_TOP].color = red;
    p->attrs->border.v.fgColor = p->attrs->border.v.bgColor = red;
    // The shift binds tighter than the |, so the mask covers the top line and the shading; fgColor
    // and bgColor both depend on the one shading bit.
    p->attrs->border.borderMask = 1u << WP_BORDER_TOP | WP_BM_SHADING;
    std::vector<EdBead*> r = row({"cell"});
    auto* ce = static_cast<EdCellEndBead*>(r[2]);
    ce->attrs->border.v.lines[WP_BORDER_LEFT].color = red;
    ce->attrs->border.borderMask = 1u << WP_BORDER_LEFT;
    // Callers count on this order: the red text at at, the unflagged text at at + 1, the paragraph
    // at at + 2, then the row.
    std::vector<EdBead*> all{t, unflagged, p};
    all.insert(all.end(), r.begin(), r.end());
    insert(at, all);
    return at;
  }
  // The red text of users(), wherever colour operations have moved it.
  int firstText() { return EdSearchForBeadType(wp, wp->flowStart, ED_TEXT); }
};

TEST_F(ColorDoc, AddingRedefinesInPlaceOrAppendsToTheStyleSection) {
  EXPECT_EQ(WpClassOf(wp, styleEnd() - 1), ED_COLOR);
  WpColorDef again{"Red", 1, 2, 3, 4}, blue{"Blue", 255, 255, 0, 0};
  wp->undoRecording = true;
  WpAddColor(wp, &again);
  // Still one bead: the second definition overwrote 0 255 255 0 instead of adding a duplicate
  // name.
  EXPECT_EQ(colorBeads(), (std::vector<std::string>{"Red 1 2 3 4"}));
  EXPECT_EQ(lastUndoLabel(wp), "Add Color");
  EXPECT_EQ(undoEntries(wp).back().kind, WP_UNDO_STEP_END);
  WpAddColor(wp, &blue);
  EXPECT_EQ(colorBeads(), (std::vector<std::string>{"Red 1 2 3 4", "Blue 255 255 0 0"}));
  EXPECT_EQ(WpClassOf(wp, styleEnd() - 1), ED_COLOR);
  EXPECT_EQ(blue.name, WpColorName(wp, "Blue"));  // interned into the definition
  EXPECT_EQ(structureProblems(), "");

  // Missing or empty names do nothing.
  WpColorDef unnamed{"", 1, 1, 1, 1};
  WpAddColor(wp, &unnamed);
  WpAddColor(wp, nullptr);
  EXPECT_EQ(colorBeads().size(), 2u);
}

TEST_F(ColorDoc, DeletingKeepsTheNameInItsUsersAndLaysThemOutAgain) {
  int at = users(wp->flowStart + 1);
  // Bead numbers serve as identity here: a real user of the colour must come back with a new
  // number, while a bead left alone keeps its old one.
  uint32_t textNum = WpBead(wp, at)->beadNum, plainNum = WpBead(wp, at + 1)->beadNum;
  // Zeroed so that the range checked below comes from the deletion, which marks everything from
  // bead 1 to the last bead.
  wp->dirtyFirst = wp->dirtyLast = 0;
  WpDeleteColor(wp, "Red");
  EXPECT_TRUE(colorBeads().empty());
  at = firstText();
  EXPECT_EQ(WpBead<EdTextBead>(wp, at)->attrs->text.v.color, red);
  EXPECT_NE(WpBead(wp, at)->beadNum, textNum);
  EXPECT_EQ(WpBead(wp, at + 1)->beadNum, plainNum);  // names red only without its flag
  EXPECT_EQ(wp->dirtyFirst, 1);
  EXPECT_EQ(wp->dirtyLast, wp->numBeads - 1);
  EXPECT_EQ(structureProblems(), "");
  WpDeleteColor(wp, "Red");  // no longer defined: nothing happens
  WpDeleteColor(wp, nullptr);
}

TEST_F(ColorDoc, ModifyingUnderANewNameRenamesEveryUser) {
  int at = users(wp->flowStart + 1);
  WpColorDef crimson{"Crimson", 0, 220, 200, 20};
  WpModifyColor(wp, "Red", &crimson);
  at = firstText();
  const char* c = WpColorName(wp, "Crimson");
  // Red stays defined with its old values; the new name is appended, and the flagged users now
  // point to it.
  EXPECT_EQ(colorBeads(), (std::vector<std::string>{"Red 0 255 255 0", "Crimson 0 220 200 20"}));
  EXPECT_EQ(WpBead<EdTextBead>(wp, at)->attrs->text.v.color, c);
  EXPECT_EQ(WpBead<EdTextBead>(wp, at + 1)->attrs->text.v.color, red);  // flag clear
  const WpBorderAttrs& pb = WpBead<EdParagraphBead>(wp, at + 2)->attrs->border.v;
  EXPECT_EQ(pb.lines[WP_BORDER_TOP].color, c);
  EXPECT_EQ(pb.fgColor, c);
  EXPECT_EQ(pb.bgColor, c);
  int cell = EdSearchForBeadType(wp, at, ED_CELL_END);
  EXPECT_EQ(WpBead<EdCellEndBead>(wp, cell)->attrs->border.v.lines[WP_BORDER_LEFT].color, c);
  EXPECT_EQ(structureProblems(), "");

  // An undefined old name or an empty new name does nothing.
  WpColorDef other{"Other", 1, 1, 1, 1}, empty{"", 1, 1, 1, 1};
  WpModifyColor(wp, "Nowhere", &other);
  WpModifyColor(wp, "Red", &empty);
  EXPECT_EQ(colorBeads().size(), 2u);
}

TEST_F(ColorDoc, TheMacroFormsCheckValuesExceptWhenTheTableIsReplaced) {
  // 256 is one past the largest value the checked calls accept.
  KelData bad = kelColor("Hot", 0, 0, 256, 0);
  WpKelAddColor(wp, bad);
  EXPECT_EQ(table(WpKelGetColorTable(wp)), (std::vector<std::string>{"Red 0 255 255 0"}));
  KelData good = kelColor("Teal", 255, 0, 128, 0);
  WpKelAddColor(wp, good);
  KelData name = KvMakeStrData(-1, "Teal");
  KelData renamed = kelColor("Sea", 255, 0, 100, 0);
  WpKelModifyColor(wp, name, bad);  // out of range: nothing
  WpKelModifyColor(wp, name, renamed);
  EXPECT_EQ(table(WpKelGetColorTable(wp)),
            (std::vector<std::string>{"Red 0 255 255 0", "Teal 255 0 128 0", "Sea 255 0 100 0"}));
  WpKelDeleteColor(wp, name);
  KelData all = KvMakeArray(0);
  // Copies go into the outer array, since bad and good are freed on their own at the end.
  all = KvAddArrayToArray(all, 0, KvCopyData(bad));
  all = KvAddArrayToArray(all, 1, KvCopyData(good));
  WpKelSetColorTable(wp, all);
  // Red and Sea are gone because the new table replaces the old one whole, and the 256 refused
  // earlier is now stored as given.
  EXPECT_EQ(table(WpKelGetColorTable(wp)), (std::vector<std::string>{"Hot 0 0 256 0", "Teal 255 0 128 0"}));
  EXPECT_EQ(colorBeads().size(), 2u);
  EXPECT_EQ(structureProblems(), "");
  for (KelData d : {bad, good, name, renamed, all}) KvFreeData(d);
}

TEST_F(ColorDoc, ACollectedTableKeepsItsOrderUntilTheFirstOperation) {
  wp->colorTable = static_cast<WpColorDef*>(TaskCalloc(0, 2, sizeof(WpColorDef)));
  wp->colorTable[0] = {WpColorName(wp, "Zeta"), 1, 2, 3, 4};
  wp->colorTable[1] = {red, 9, 9, 9, 9};
  wp->numColors = 2;
  EXPECT_EQ(table(WpKelGetColorTable(wp)), (std::vector<std::string>{"Zeta 1 2 3 4", "Red 9 9 9 9"}));
  // While colorTable is set it takes precedence over the beads: SetUp defined Red with c = 0, yet
  // the lookup gives the table's 9.
  EXPECT_EQ(WpGetColorFromName(wp, "Red")->c, 9);
  WpColorDef alpha{"Alpha", 0, 0, 0, 0};
  WpAddColor(wp, &alpha);
  EXPECT_EQ(wp->colorTable, nullptr);
  EXPECT_EQ(wp->numColors, 0);
  // The table is moved into the beads before the new colour is added: Red's existing bead takes 9
  // 9 9 9 in place, Zeta has no bead and is appended, and Alpha follows. That is why Red now comes
  // before Zeta.
  EXPECT_EQ(colorBeads(), (std::vector<std::string>{"Red 9 9 9 9", "Zeta 1 2 3 4", "Alpha 0 0 0 0"}));
}

// The expected numbers come from adding black to each channel, capping the sum at 255 and
// subtracting the smallest sum from 255. In the first row the sums are 50, 150 and 250, so the
// result is 255 - 50 = 205. In the third they are 300, 350 and 355, all capped, which leaves 0.
TEST(ColorBrightness, TheBrightestChannelAfterBlack) {
  struct Case {
    WpColorDef def;
    int brightness;
  } cases[] = {
      {{"x", 0, 100, 200, 50}, 205},
      {{"x", 0, 0, 0, 255}, 0},
      {{"x", 200, 250, 255, 100}, 0},  // every channel past 255 with black
      {{"x", 255, 255, 0, 0}, 255},
  };
  for (const Case& c : cases) EXPECT_EQ(WpBrightnessFromColor(nullptr, &c.def), c.brightness);
  EXPECT_EQ(WpBrightnessFromColor(nullptr, nullptr), 0);
}
