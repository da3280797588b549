// Saving whole documents: a document holding every kind of material against a
// hand-written file, older revisions, the keyword table, and the safe replacement
// of the document's file when a write fails part-way.
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "docfixture.h"
#include "wpkeywords.h"
#include "wpnames.h"
#include "wpnav.h"
#include "wpput.h"
#include "wpvars.h"
#include "wpwrite.h"

namespace {

class WriteDoc : public DocTest {
protected:
  WpDocFile file;

  std::string save(int version = 0) {
    int saved = WpSaveVersion;
    WpSaveVersion = version;
    std::string out;
    EXPECT_EQ(WpWriteDocToBuffer(wp, &file, &out, false), 0);
    WpSaveVersion = saved;
    return out;
  }

  // Inserts into the style section, before STYLE_END.
  void addStyleBeads(std::vector<EdBead*> beads) { insert(styleEnd(), beads); }

  EdTextBead* styled(const char* s, uint16_t flags, uint16_t mask, int16_t size = 0) {
    EdTextBead* t = text(s);
    t->attrs->text.v.textFlags = flags;
    t->attrs->text.v.size = size;
    t->attrs->text.textMask = mask;
    return t;
  }

  template <class B>
  B* named(int cls, const char* name) {
    auto* b = static_cast<B*>(bead(cls));
    std::strncpy(b->name, name, sizeof b->name - 1);
    return b;
  }

  // Styles, a series, a colour, a glossary; a paragraph of merged text, a table,
  // a field with its value, a footnote, a header, an equation, an object with
  // binary data, a picture and variables.
  void buildRichDoc() {
    EdStyleBead* heading = style("Heading", "Normal");
    heading->attrs->nextStyleName = WpStyleName(wp, "Normal");
    heading->attrs->text.v.textFlags = WP_TF_BOLD;
    heading->attrs->text.v.size = 14;
    heading->attrs->text.textMask = WP_TM_BOLD | WP_TM_SIZE;
    heading->attrs->para.v.paraFlags = 2u << 3;  // centred
    heading->attrs->para.paraMask = WP_PM_JUSTIFY | WP_PM_PRESPACING;
    heading->attrs->para.v.preParaSpacing = 240;
    auto* series = named<EdSeriesBead>(ED_SERIES, "Figure");
    series->formats[0] = 1;
    std::strcpy(series->trailer, ".");
    std::strcpy(series->leaders[1], "(");
    auto* red = static_cast<EdColorBead*>(bead(ED_COLOR));
    red->def = {WpColorName(wp, "Red"), 0, 255, 255, 0};
    auto* gloss = named<EdGlossaryStartBead>(ED_GLOSSARY_START, "Sig");
    gloss->live = 1;
    addStyleBeads({heading, series, red, gloss, text("Yours"), bead(ED_PARAGRAPH), bead(ED_GLOSSARY_END)});

    int at = wp->flowStart + 1;
    at = insert(at, {text("Hello, "), text("world \"quoted\" ^ caret caf\xe9"), bead(ED_PARAGRAPH)});
    auto* title = static_cast<EdParagraphBead*>(bead(ED_PARAGRAPH));
    title->attrs->styleName = WpStyleName(wp, "Heading");
    at = insert(at, {styled("Title", WP_TF_BOLD, WP_TM_BOLD | WP_TM_SIZE, 12), title});
    at = insert(at, row({"a1", "b1"}));
    EdFieldStartBead* f = field(1);
    f->fieldFlags |= ED_FLD_EDITABLE;
    at = insert(at, {f, text("PAGE"), bead(ED_FIELD_SPLIT), text("3"), bead(ED_FIELD_END), bead(ED_PARAGRAPH)});
    EdFieldStartBead* ref = field(4);
    std::strcpy(ref->footnoteName, "fn1");
    at = insert(at, {ref, bead(ED_FIELD_END), bead(ED_PARAGRAPH)});

    auto* eq = static_cast<EdEquationBead*>(bead(ED_EQUATION));
    const int32_t defaults[11] = {12, 8, 6, 24, 18, -150, -150, -100, -40, -20, -20};
    std::memcpy(eq->settings, defaults, sizeof defaults);
    eq->settings[0] = 14;
    eq = static_cast<EdEquationBead*>(TaskRealloc(0, eq, sizeof *eq + 5 * sizeof(EqnToken)));
    eq->numTokens = 5;
    EqnToken* t = EdEqnTokens(eq);
    std::memset(t, 0, 5 * sizeof(EqnToken));
    t[0].eqnTokKind = 0;
    for (int k = 1; k <= 3; ++k) {
      t[k].eqnTokKind = 2;
      t[k].tmplKind = 1;
      t[k].charData[0] = uint8_t("xyz"[k - 1]);
    }
    t[4].eqnTokKind = 1;
    at = insert(at, {eq, bead(ED_PARAGRAPH)});

    const unsigned char data[40] = {0x00, 0x01, 0xAB, 0xFF};
    auto* obj = static_cast<EdObjectBead*>(bead(ED_OBJECT));
    std::strcpy(obj->name, "Obj1");
    obj->docType = 2;
    obj->isBinary = 1;
    obj->dataLen = sizeof data;
    obj = edNormalizeObjectBeadSize(wp, obj);
    std::memcpy(EdBeadData(obj), data, sizeof data);
    auto* pic = static_cast<EdBitmapBead*>(bead(ED_BITMAP));
    pic->name = WpTagName(wp, "Logo");
    pic->xScale = 0.5;
    pic->yScale = 1.0;
    pic->width = 1440;
    pic->height = 720;
    insert(at, {obj, pic, bead(ED_PARAGRAPH)});

    int flowEnd = wp->flowEnd + 1;
    auto* fn = named<EdNamedStartBead>(ED_FOOTNOTE_START, "fn1");
    flowEnd = insert(flowEnd, {fn, text("A note."), bead(ED_PARAGRAPH), bead(ED_FOOTNOTE_END)});
    auto* hdr = named<EdNamedStartBead>(ED_HDRFTR_START, "Header1");
    insert(flowEnd, {hdr, text("Page head"), bead(ED_PARAGRAPH), bead(ED_HDRFTR_END)});

    auto* sec = WpBead<EdSectionBead>(wp, wp->flowEnd - 1);
    sec->breakKind = 2;
    sec->columns = 1;
    sec->pageWidth = 12240;
    sec->pageHeight = 15840;
    sec->leftMargin = sec->rightMargin = sec->topMargin = sec->bottomMargin = 1440;
    sec->sectNumFmt = sec->pageNumFmt = -1;
    sec->hdrFtrMode[WP_HF_ODD_HEADER] = 1;
    std::strcpy(sec->hdrFtrName[WP_HF_ODD_HEADER], "Header1");
    sec->hdrFtrMode[WP_HF_EVEN_HEADER] = 1;

    KelData arr = KvMakeArray(0);
    arr = KvAddIntToArray(arr, 0, 1);
    arr = KvAddFloatToArray(arr, 1, 2.5);
    arr = KvAddStrToArray(arr, 2, "say \"hi\"");
    WpSetDocVar(wp, "Mixed", arr);
    KvFreeData(arr);
    KelData s = KvMakeStrData(5, "Alice");
    WpSetDocVar(wp, "Author$", s);
    KvFreeData(s);
  }
};

TEST_F(WriteDoc, RichDocumentMatchesTheHandWrittenFile) {
  buildRichDoc();
  file.commentLines = {"** kept comment\n"};
  file.hookTable = {{"open", "OnOpen"}};
  ASSERT_EQ(structureProblems(), "");
  EXPECT_EQ(save(), readFile(KV_TEST_DATA "/rich.kw"));
}

}  // namespace
