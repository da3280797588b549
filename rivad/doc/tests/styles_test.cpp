// Styles inserted, renamed, deleted and applied on documents built through the
// model, then saved and read back.
#include <gtest/gtest.h>

#include <cstring>

#include "wpapp.h"
#include "editfixture.h"
#include "wpbead.h"
#include "wpnames.h"
#include "wpnav.h"
#include "wpput.h"
#include "wpread.h"
#include "wpstyles.h"
#include "wpmarks.h"
#include "wppara.h"
#include "wpundo.h"
#include "wpwrite.h"

namespace {

// Edits styles through the model and checks the outcome in the beads themselves. The helpers read
// the document behind wp: styleIndex finds a style's bead, styleCopy duplicates it for a change or
// a rename, and styleNames gives the order of the style section. Style beads lie ahead of the
// flow, so inserting or deleting one shifts the indexes behind it; positions are therefore taken
// from flowStart after such a step or looked up again. The tests cover order and renaming,
// deletion, applying, inheriting and glossary fields, and the last one writes a restyled document
// and reads it back.
class StylesTest : public EditTest {
protected:
  // The names of the style section, in order.
  std::string styleNames() {
    std::string out;
    // The walk ends at the ED_STYLE_END bead, so style names used by paragraphs in the flow are
    // not picked up.
    for (int i = 1; i < wp->numBeads && WpClassOf(wp, i) != ED_STYLE_END; ++i)
      if (WpClassOf(wp, i) == ED_STYLE) out += std::string(out.empty() ? "" : " ") + WpBead<EdStyleBead>(wp, i)->attrs->styleName;
    return out;
  }
  const char* paraStyle(int para) { return WpBead<EdParagraphBead>(wp, para)->attrs->styleName; }
  // Answers 0 for an unknown name, which the deletion test relies on; bead 0 is therefore no valid
  // style position.
  int styleIndex(const char* name) { return EdSeeIfStyleExists(wp, name); }
  // The name must exist, or bead 0 is copied. The copy belongs to the caller until it is handed to
  // WpInsertStyle or edReplaceBead; a copy kept as the previous style for an apply call is freed
  // by the test.
  EdStyleBead* styleCopy(const char* name) {
    return static_cast<EdStyleBead*>(edCopyBead(wp, wp->beads[styleIndex(name)]));
  }
};

TEST_F(StylesTest, StylesAreKeptInByteOrderAfterTheTopStyle) {
  wp->undoRecording = true;
  // With a null second argument the style goes in under its own name. Byte order puts capitals
  // first: B is 0x42 and a is 0x61, so B, inserted last, lands before a.
  for (const char* n : {"b", "a", "c", "B"}) WpInsertStyle(wp, style(n, "Normal"), nullptr, false, false);
  EXPECT_EQ(styleNames(), "Normal B a b c");
  EXPECT_EQ(undoSteps(), (std::vector<std::string>{"insert style", "insert style", "insert style", "insert style"}));
  // The top style stays first whatever its name.
  WpInsertStyle(wp, styleCopy("Normal"), "zz", false, false);
  EXPECT_EQ(styleNames(), "zz B a b c");
  // A renamed style moves to its place; its children and followers follow the name.
  auto* c = styleCopy("c");
  // Makes c refer to b by name, so that the rename below has a follower to rewrite as well as a
  // parent.
  c->attrs->nextStyleName = WpStyleName(wp, "b");
  edReplaceBead(wp, styleIndex("c"), c);
  WpInsertStyle(wp, style("child", "b"), nullptr, false, false);
  // The copy still carries the name b while the argument gives A, which makes this a rename. A
  // (0x41) sorts before B (0x42), so the style moves from behind a to the place right after the
  // top style.
  WpInsertStyle(wp, styleCopy("b"), "A", false, false);
  EXPECT_EQ(styleNames(), "zz A B a c child");
  EXPECT_STREQ(WpBead<EdStyleBead>(wp, styleIndex("child"))->attrs->parentName, "A");
  EXPECT_STREQ(WpBead<EdStyleBead>(wp, styleIndex("c"))->attrs->nextStyleName, "A");
  EXPECT_EQ(structureProblems(), "");
}

// The chain is Normal, Parent, Gone, Child. Deleting Gone hands its paragraph and its child to
// Parent when useParent is true, and to Normal when it is false.
TEST_F(StylesTest, DeletingAStyleMovesItsParagraphsAndChildren) {
  for (bool useParent : {true, false}) {
    SCOPED_TRACE(useParent);
    WpInsertStyle(wp, style("Parent", "Normal"), nullptr, false, false);
    WpInsertStyle(wp, style("Gone", "Parent"), nullptr, false, false);
    auto* child = style("Child", "Gone");
    child->attrs->nextStyleName = WpStyleName(wp, "Gone");
    WpInsertStyle(wp, child, nullptr, false, false);
    addParagraph(wp->flowStart + 1, "text", "Gone");
    WpDeleteStyle(wp, "Gone", useParent, false);
    // Looked up after the deletion, because the style bead that went lay ahead of the flow.
    const int para = WpFindParaBeadOfPara(wp, wp->flowStart + 1);
    const char* repl = useParent ? "Parent" : "Normal";
    EXPECT_EQ(styleIndex("Gone"), 0);
    EXPECT_STREQ(paraStyle(para), repl);
    EXPECT_STREQ(WpBead<EdStyleBead>(wp, styleIndex("Child"))->attrs->parentName, repl);
    // A follower reference to the deleted style does not take the replacement's name: Child now
    // names itself as its next style.
    EXPECT_STREQ(WpBead<EdStyleBead>(wp, styleIndex("Child"))->attrs->nextStyleName, "Child");
    // No mark of this name may be left in the document once the deletion is done.
    EXPECT_EQ(WpGetNamedMark(wp, "$$DeleteStylePara$$"), nullptr);
    EXPECT_EQ(structureProblems(), "");
    // Clears the styles and the paragraph's two beads, text and mark, so that the second pass can
    // insert the same names into the same document. Child goes before Parent, so Parent has no
    // child left to move.
    WpDeleteStyle(wp, "Child", false, false);
    WpDeleteStyle(wp, "Parent", false, false);
    edDeleteSomeBeads(wp, wp->flowStart + 1, 2);
    WpDeleteStyle(wp, "NoSuchStyle", false, false);  // nothing
  }
}

TEST_F(StylesTest, ApplyingAStyleDropsLocalAttributesThatEqualIt) {
  auto* big = style("Big", "Normal");
  big->attrs->text.v.size = 12;
  // The size takes part only through its mask bit; setting the value alone would leave it
  // inherited from Normal.
  big->attrs->text.textMask = WP_TM_SIZE;
  WpInsertStyle(wp, big, nullptr, false, false);
  const int at = wp->flowStart + 1;
  struct Case {
    int16_t size;
    uint16_t expectedMask;
  } cases[] = {{12, 0}, {14, WP_TM_SIZE}};
  for (const Case& c : cases) {
    auto* t = text("x");
    t->attrs->text.v.size = c.size;
    t->attrs->text.v.textFlags = WP_TF_BOLD;
    // Both values are marked local. Big sets a size of 12 but no bold, so 12 loses its size bit,
    // 14 keeps it, and the bold bit must survive in both cases.
    t->attrs->text.textMask = WP_TM_SIZE | WP_TM_BOLD;
    insert(at, {t, bead(ED_PARAGRAPH)});
    // Recording is on just around the apply call, so the inserts and deletions of the loop add no
    // steps to the two expected at the end.
    wp->undoRecording = true;
    WpApplyStyleToPara(wp, at + 1, styleIndex("Big"), WpBead<EdStyleBead>(wp, styleIndex("Normal")), false, 0);
    wp->undoRecording = false;
    EXPECT_EQ(WpBead<EdTextBead>(wp, at)->attrs->text.textMask, c.expectedMask | WP_TM_BOLD) << c.size;
    EXPECT_EQ(WpBead<EdTextBead>(wp, at)->attrs->text.v.size, c.size);  // values stay
    EXPECT_STREQ(paraStyle(at + 1), "Big");
    edDeleteSomeBeads(wp, at, 2);
  }
  EXPECT_EQ(undoSteps(), (std::vector<std::string>{"Apply Style to Para", "Apply Style to Para"}));
}

TEST_F(StylesTest, InheritingAllKeepsASymbolFace) {
  const int at = wp->flowStart + 1;
  auto* sym = text("s");
  sym->attrs->text.v.face = WpFontName(wp, "Symbol");
  sym->attrs->text.v.size = 9;
  sym->attrs->text.textMask = WP_TM_FACE | WP_TM_SIZE;
  auto* helv = text("h");
  helv->attrs->text.v.face = WpFontName(wp, "Helvetica");
  helv->attrs->text.textMask = WP_TM_FACE;
  auto* p = static_cast<EdParagraphBead*>(bead(ED_PARAGRAPH));
  p->attrs->frame.frameType = 2;
  p->attrs->border.borderMask = 1;
  insert(at, {sym, helv, p});
  // Local text attributes are dropped by clearing mask bits. The symbol run loses its size but
  // keeps its face, since its characters would read as other letters in an inherited text face;
  // the Helvetica run loses its face too.
  WpInheritAllAttrs(wp, at, at + 2, 1);
  EXPECT_EQ(WpBead<EdTextBead>(wp, at)->attrs->text.textMask, WP_TM_FACE);
  EXPECT_STREQ(WpBead<EdTextBead>(wp, at)->attrs->text.v.face, "Symbol");
  EXPECT_EQ(WpBead<EdTextBead>(wp, at + 1)->attrs->text.textMask, 0);
  EXPECT_EQ(WpBead<EdParagraphBead>(wp, at + 2)->attrs->frame.frameType, 2);  // kept frame
  EXPECT_EQ(WpBead<EdParagraphBead>(wp, at + 2)->attrs->border.borderMask, 0u);
  // Runs on the same beads, where the first form has left the frame. This form resets the frame as
  // well, yet still keeps the symbol face.
  WpNewInheritAllAttrs(wp, at, at + 2);
  EXPECT_EQ(WpBead<EdParagraphBead>(wp, at + 2)->attrs->frame.frameType, 0);
  EXPECT_EQ(WpBead<EdTextBead>(wp, at)->attrs->text.textMask, WP_TM_FACE);
}

TEST_F(StylesTest, GlossaryFieldsOfStylesInBothForms) {
  auto* a = style("WithSig", "Normal");
  a->attrs->glossaryName = WpGlossaryName(wp, "Sig");
  WpInsertStyle(wp, a, nullptr, false, false);
  auto* b = style("AlsoSig", "Normal");
  // Two styles share one glossary name, so that changing from one to the other leaves the wanted
  // field the same.
  b->attrs->glossaryName = WpGlossaryName(wp, "Sig");
  WpInsertStyle(wp, b, nullptr, false, false);
  const int at = wp->flowStart + 1;
  // addParagraph returns the position after the new paragraph, so one less is its mark.
  int para = addParagraph(at, "body") - 1;
  auto normal = [&] { return WpBead<EdStyleBead>(wp, styleIndex("Normal")); };
  WpApplyStyleToPara(wp, para, styleIndex("WithSig"), normal(), false, 0);
  // The field's beads were put in front of the body text, which moved the paragraph mark; the old
  // index is stale.
  para = WpFindParaBeadOfPara(wp, at);
  const int field = WpFindStyleGlossInPara(wp, para, nullptr);
  ASSERT_EQ(field, at);
  EXPECT_EQ(WpBead<EdFieldStartBead>(wp, field)->fieldType, 9);
  EXPECT_STREQ(EdFieldArg(WpBead<EdFieldStartBead>(wp, field), 1), "Sig");
  // The parts are the field's method, its value and the paragraph's own text. The error text is
  // the expected value here.
  EXPECT_EQ(texts(at, para), "glossary \"Sig\"|Sig: Error 19464|body");
  // The bead number tells whether the field is still the same bead: an unchanged number means it
  // was left alone, a new one that it was replaced, even where the texts are equal.
  const uint32_t number = wp->beads[field]->beadNum;

  // The first form leaves a field of the same glossary alone.
  auto* prev = styleCopy("WithSig");
  WpApplyStyleToPara(wp, para, styleIndex("AlsoSig"), prev, false, 0);
  EXPECT_EQ(wp->beads[at]->beadNum, number);
  // The second form replaces it.
  WpNewApplyStyleToPara(wp, WpFindParaBeadOfPara(wp, at), styleIndex("WithSig"), prev);
  para = WpFindParaBeadOfPara(wp, at);
  EXPECT_NE(wp->beads[at]->beadNum, number);
  EXPECT_EQ(texts(at, para), "glossary \"Sig\"|Sig: Error 19464|body");
  EdFreeBead(wp, prev);
  // Back to a style without glossary: the field goes.
  prev = styleCopy("WithSig");
  WpApplyStyleToPara(wp, para, styleIndex("Normal"), prev, false, 0);
  EdFreeBead(wp, prev);
  EXPECT_EQ(texts(at, WpFindParaBeadOfPara(wp, at)), "body");
  // With no field left to remove, the call returns the paragraph's first bead.
  EXPECT_EQ(WpDeleteStyleGlossInPara(wp, WpFindParaBeadOfPara(wp, at), nullptr), at);
  EXPECT_EQ(structureProblems(), "");
}

TEST_F(StylesTest, RestyledDocumentSavesAndReadsBack) {
  WpInsertStyle(wp, style("Heading", "Normal"), nullptr, false, false);
  WpInsertStyle(wp, style("Body", "Normal"), nullptr, false, false);
  const int at = wp->flowStart + 1;
  // The inner call's result is the position behind the first paragraph, so the second one follows
  // it directly.
  addParagraph(addParagraph(at, "Title", "Heading"), "Text", "Heading");
  // Renaming with reapply moves the paragraphs to the new name.
  WpInsertStyle(wp, styleCopy("Heading"), "Chapter", false, true);
  WpDeleteStyle(wp, "Body", false, false);
  EXPECT_EQ(styleNames(), "Normal Chapter");
  // The index was taken before Body's bead went, so it now points further into the first
  // paragraph; the search for the mark still ends at the same one.
  EXPECT_STREQ(paraStyle(WpFindParaBeadOfPara(wp, at)), "Chapter");
  auto* sec = WpBead<EdSectionBead>(wp, wp->flowEnd - 1);
  // Gives the section fixed columns and page size, which must agree with the stored file compared
  // below.
  sec->columns = 1;
  sec->pageWidth = 12240;
  sec->pageHeight = 15840;
  WpDocFile file;
  std::string saved;
  ASSERT_EQ(WpWriteDocToBuffer(wp, &file, &saved, false), 0);
  // Compares the whole output, so a change in what the writer emits fails here even if the
  // document still reads back correctly.
  EXPECT_EQ(saved, readFile(std::string(KV_TEST_DATA) + "/restyled.dedir"));

  // A second, separate document, so that the checks below see what was read and not what is still
  // in wp. The fixture's helpers work on wp, hence the loops written out here.
  WPX* back = WpAllocGlobalStuct(0, 0);
  WpReadInfo info;
  ASSERT_EQ(WpReadDocBuffer(back, &info, saved.c_str()), 0) << info.errorText;
  std::string names;
  for (int i = 1; i < back->numBeads && WpClassOf(back, i) != ED_STYLE_END; ++i)
    if (WpClassOf(back, i) == ED_STYLE) names += std::string(names.empty() ? "" : " ") + WpBead<EdStyleBead>(back, i)->attrs->styleName;
  EXPECT_EQ(names, "Normal Chapter");
  std::string paras;
  for (int i = back->flowStart; i < back->flowEnd; ++i)
    if (WpClassOf(back, i) == ED_PARAGRAPH && WpBead<EdParagraphBead>(back, i)->attrs->styleName)
      paras += std::string(WpBead<EdParagraphBead>(back, i)->attrs->styleName) + ";";
  // The third entry is the empty paragraph the fixture's document starts with; it has no words, so
  // the list below holds two.
  EXPECT_EQ(paras, "Chapter;Chapter;Normal;");
  std::string words;
  for (int i = back->flowStart; i < back->flowEnd; ++i)
    if (WpClassOf(back, i) == ED_TEXT) words += std::string(EdBeadText(WpBead<EdTextBead>(back, i))) + ";";
  EXPECT_EQ(words, "Title;Text;");
  WpFreeGlobalStruct(back);
}

}  // namespace
