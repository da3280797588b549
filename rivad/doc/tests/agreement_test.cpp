// What the selection shows: paragraph attributes agreed over the selected
// paragraphs, the style name they share, and the text attributes set locally on
// every bead of a range.
#include <vector>

#include "docfixture.h"
#include "wpnames.h"
#include "wpresolve.h"

namespace {

// The value alone doesn't count as set: paraMask says which attributes the paragraph sets itself.
// With inToc false both the flag and its mask bit are left untouched, so the two paragraphs of the
// test below differ in the mask too.
EdParagraphBead* indented(WPX* wp, int leftIndent, bool inToc) {
  auto* p = static_cast<EdParagraphBead*>(EDBeadAlloc(wp, ED_PARAGRAPH));
  p->attrs->para.v.leftIndent = leftIndent;
  p->attrs->para.paraMask = WP_PM_LEFTINDENT;
  if (inToc) {
    p->attrs->para.v.paraFlags = WP_PF_INTOC;
    p->attrs->para.paraMask |= WP_PM_INTOC;
  }
  return p;
}

}  // namespace

TEST_F(DocTest, SelectedParagraphsAgreeOnAllButWhatDiffers) {
  int a = wp->flowStart + 1;
  insert(a, {text("one"), indented(wp, 100, true), text("two"), indented(wp, 200, false)});
  // The beads go in as text, paragraph, text, paragraph from a on, so a + 2 is the text "two" and
  // its paragraph bead is a + 3.
  int b = a + 2;
  struct Case {
    const char* what;
    WpLoc end;
    uint32_t plainAgree, flaggedAgree;
  } cases[] = {
      // inToc differs as well but is never compared.
      {"both paragraphs", {b, 1}, WP_PARA_RESOLVED_FLAGS & ~WP_PM_LEFTINDENT,
       WP_PARA_RESOLVED_FLAGS & ~WP_PM_LEFTINDENT},
      // At offset 0 of the second paragraph's text the flagged walk stops in the
      // first paragraph; the plain one still takes the second.
      {"to the start of the second", {b, 0}, WP_PARA_RESOLVED_FLAGS & ~WP_PM_LEFTINDENT,
       WP_PARA_RESOLVED_FLAGS},
  };
  for (const Case& c : cases) {
    wp->selStart = {a, 0};
    wp->selEnd = c.end;
    uint32_t agree = 0, inherited = 0;
    WpParaAttrs out{};
    WpResolveSelectedParaAttrs(wp, &agree, &out);
    EXPECT_EQ(agree, c.plainAgree) << c.what;
    // The indents 100 and 200 disagree, which only clears the bit in agree; out keeps the first
    // paragraph's value. This is checked before the next call writes to the same out.
    EXPECT_EQ(out.leftIndent, 100) << c.what;
    WpResolveSelectedFlaggedParaAttrs(wp, &agree, &inherited, &out);
    EXPECT_EQ(agree, c.flaggedAgree) << c.what;
    EXPECT_EQ(inherited & (WP_PM_LEFTINDENT | WP_PM_INTOC), 0u) << c.what;
    // indented() never sets a right indent, so that one must be reported as inherited, while the
    // left indent, set by both paragraphs, must not.
    EXPECT_NE(inherited & WP_PM_RIGHTINDENT, 0u) << c.what;
  }
}

TEST_F(DocTest, TheCurrentStyleNameIsTheOneAllSelectedParagraphsShare) {
  insert(styleEnd(), {style("Body", "Normal")});
  const char* normal = WpStyleName(wp, "Normal");
  const char* body = WpStyleName(wp, "Body");
  struct Case {
    const char* what;
    std::vector<const char*> styles;
    const char* shared;
  } cases[] = {
      {"one without a name, one naming the top style", {nullptr, "Normal"}, normal},
      {"two of one style", {"Body", "Body"}, body},
      {"two styles", {"Body", "Normal"}, nullptr},
  };
  for (const Case& c : cases) {
    // A fresh document for each case keeps the paragraphs of the case before out of it; the Body
    // style has to be inserted again as well.
    TearDown();
    SetUp();
    insert(styleEnd(), {style("Body", "Normal")});
    int at = wp->flowStart + 1, first = at;
    for (const char* s : c.styles) at = addParagraph(at, "p", s);
    wp->selStart = {first, 0};
    // at now stands past the last paragraph, so at - 2 is its text bead and offset 1 lies after
    // its single letter.
    wp->selEnd = {at - 2, 1};
    // EXPECT_EQ on two char pointers compares addresses, not the text.
    EXPECT_EQ(WpResolveCurrentStyleName(wp), c.shared) << c.what;
  }
  // Bead 0 stands for no location, so no paragraph is selected and no name is shared.
  wp->selStart = {0, 0};
  EXPECT_EQ(WpResolveCurrentStyleName(wp), nullptr);
}

TEST_F(DocTest, LocalAttributesAreThoseEveryBeadSetsAlike) {
  // The size is stored even when the mask leaves out its bit: the third bead below holds 12 like
  // the others, yet must count as inheriting its size.
  auto local = [this](const char* s, uint16_t mask, int16_t size) {
    EdTextBead* t = text(s);
    t->attrs->text.v.textFlags = WP_TF_BOLD;
    t->attrs->text.v.size = size;
    t->attrs->text.textMask = mask;
    return t;
  };
  int a = wp->flowStart + 1;
  insert(a, {local("a", WP_TM_BOLD | WP_TM_SIZE, 12), local("b", WP_TM_BOLD | WP_TM_SIZE, 12),
             local("c", WP_TM_BOLD, 12)});
  struct Case {
    const char* what;
    WpRange range;
    uint32_t flags;
  } cases[] = {
      {"two alike", {{a, 0}, {a + 1, 1}}, WP_TM_BOLD | WP_TM_SIZE},
      {"ending at offset 0 of the third", {{a, 0}, {a + 2, 0}}, WP_TM_BOLD | WP_TM_SIZE},
      {"into the third, which leaves size inherited", {{a, 0}, {a + 2, 1}}, WP_TM_BOLD},
  };
  for (const Case& c : cases) {
    WpTextAttrs out{};
    uint32_t flags = 0;
    WpGetLocalTextAttrs(wp, c.range, &out, &flags);
    EXPECT_EQ(flags, c.flags) << c.what;
    EXPECT_EQ(out.textFlags, WP_TF_BOLD) << c.what;
  }
  // The array ends with a null and may skip beads: the first and third agree on bold only.
  EdBead* array[] = {wp->beads[a], wp->beads[a + 2], nullptr};
  WpTextAttrs out{};
  uint32_t flags = 0;
  WpGetLocalTextAttrsInBeadArray(wp, array, &out, &flags);
  EXPECT_EQ(flags, WP_TM_BOLD);
  // flags still holds the bold bit from the call before, so the zeros expected next show that a
  // null array resets the results.
  WpGetLocalTextAttrsInBeadArray(wp, nullptr, &out, &flags);
  EXPECT_EQ(flags, 0u);
  EXPECT_EQ(out.size, 0);
}
