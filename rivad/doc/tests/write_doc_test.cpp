// Saving whole documents: a document holding every kind of material against a
// hand-written file, older revisions, the keyword table, and the safe replacement
// of the document's file when a write fails part-way.
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

#include "wpnotice.h"
#include "docfixture.h"
#include "kvhostsvc.h"
#include "revfilt.h"
#include "wpcompare.h"
#include "wpkeywords.h"
#include "wpmarks.h"
#include "wpnames.h"
#include "wpnav.h"
#include "wpput.h"
#include "wpread.h"
#include "wpsavevars.h"
#include "wpstyle.h"
#include "wphost.h"
#include "wpundo.h"
#include "wpvars.h"
#include "wpwrite.h"
#include "writefixture.h"

namespace {

// Writes documents to memory or to a scratch file and checks the bytes, the file's mode and what
// is left in the document. Tests build beads in place, save, and search the result for the
// statements they expect. The fixture keeps the file description that goes to the writer, and a
// subclass adds a directory of its own for saves that go through the file system. Some writer
// settings are globals, such as the save version and the cipher hooks, so a changed one has to be
// put back or later tests would write differently.
class WriteDoc : public DocTest {
protected:
  WpDocFile file;

  // Returns the written text even when the write fails: the check is an EXPECT, because an ASSERT
  // cannot stand in a function with a result and would leave before WpSaveVersion is put back.
  // Version 0 gives the current form, a number such as 311 an older one.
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

  // Value and mask go together. The size is stored in either case, so a caller that wants it to
  // count adds WP_TM_SIZE to the mask, as the "Title" text does with 12.
  EdTextBead* styled(const char* s, uint16_t flags, uint16_t mask, int16_t size = 0) {
    EdTextBead* t = text(s);
    t->attrs->text.v.textFlags = flags;
    t->attrs->text.v.size = size;
    t->attrs->text.textMask = mask;
    return t;
  }

  template <class B>
  B* named(int cls, const char* name) {
    // The cast is unchecked, so B has to be the struct that belongs to cls. A name too long for
    // the field is cut, and the last byte is left alone, which means it must already be zero to
    // end such a name.
    auto* b = static_cast<B*>(bead(cls));
    std::strncpy(b->name, name, sizeof b->name - 1);
    return b;
  }

  // Styles, a series, a colour, a glossary; a paragraph of merged text, a table,
  // a field with its value, a footnote, a header, an equation, an object with
  // binary data, a picture and variables.
  void buildRichDoc() {
    // A read top style starts from the safe defaults with every attribute set;
    // giving it those makes this a document that a read can give back.
    WpStyleRec* normal = WpBead<EdStyleBead>(wp, WpGetTopStyleBead(wp))->attrs;
    // The name is held across the call and put back after it, so the record is still the same
    // named style whatever the defaults do to that field.
    const char* normalName = normal->styleName;
    WpLoadSaneStyleDefaults(wp, normal);
    normal->styleName = normalName;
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
    // Two neighbouring texts without attributes of their own can merge. The second holds a quote,
    // which would end a quoted string, and a byte above 127, which a 7-bit file cannot hold, so
    // both need a special spelling.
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
    wpEqnDefaultSettings(eq);
    eq->fullSize = 14;
    // The tokens lie directly behind the struct, so the block grows by five of them. The realloc
    // may move it, which is why eq is assigned again and why this happens before the bead is
    // inserted: the document would otherwise keep the old address.
    eq = static_cast<EdEquationBead*>(TaskRealloc(0, eq, sizeof *eq + 5 * sizeof(EqnToken)));
    eq->numToks = 5;
    EqnToken* t = EdEqnTokens(eq);
    // The memory gained by the realloc is not initialised, and the lines below set just a few
    // fields of each token.
    std::memset(t, 0, 5 * sizeof(EqnToken));
    t[0].kind = 0;
    // Tokens 1 to 3 get the letters x, y and z, as "xyz"[k - 1] is "x" for k = 1. Tokens 0 and 4
    // frame them with kinds of their own, which makes up the numToks of 5.
    for (int k = 1; k <= 3; ++k) {
      t[k].kind = 2;
      t[k].type = 1;
      t[k].text[0] = "xyz"[k - 1];
    }
    t[4].kind = 1;
    at = insert(at, {eq, bead(ED_PARAGRAPH)});

    // The bytes start with a zero and hold more of them, so the writer must go by the length of 40
    // and not by a terminator.
    std::string data(40, '\0');
    data[1] = '\x01';
    data[2] = '\xAB';
    data[3] = '\xFF';
    EdObjectBead* obj = objectBead(wp, "Obj1", data, true);
    obj->docType = 2;
    auto* pic = static_cast<EdBitmapBead*>(bead(ED_BITMAP));
    pic->name = WpTagName(wp, "Logo");
    pic->xScale = 0.5;
    pic->yScale = 1.0;
    pic->width = 1440;
    pic->height = 720;
    insert(at, {obj, pic, bead(ED_PARAGRAPH)});

    // Read again at this point, since the insertions above have moved the end of the flow.
    // Footnote and header bodies stand behind it, outside the main text.
    int flowEnd = wp->flowEnd + 1;
    auto* fn = named<EdNamedStartBead>(ED_FOOTNOTE_START, "fn1");
    flowEnd = insert(flowEnd, {fn, text("A note."), bead(ED_PARAGRAPH), bead(ED_FOOTNOTE_END)});
    auto* hdr = named<EdNamedStartBead>(ED_HDRFTR_START, "Header1");
    insert(flowEnd, {hdr, text("Page head"), bead(ED_PARAGRAPH), bead(ED_HDRFTR_END)});

    // The section bead is the last one before the end of the flow. Its index is worked out after
    // the insertions for the same reason as above.
    auto* sec = WpBead<EdSectionBead>(wp, wp->flowEnd - 1);
    sec->breakKind = 2;
    sec->columns = 1;
    sec->pageWidth = 12240;
    sec->pageHeight = 15840;
    sec->leftMargin = sec->rightMargin = sec->topMargin = sec->bottomMargin = 1440;
    sec->sectNumFmt = sec->pageNumFmt = -1;
    sec->hdrFtrMode[WP_HF_ODD_HEADER] = 1;
    // The name ties this slot to the header flow inserted above and has to match it exactly. The
    // even slot below is given a mode but no name here.
    std::strcpy(sec->hdrFtrName[WP_HF_ODD_HEADER], "Header1");
    sec->hdrFtrMode[WP_HF_EVEN_HEADER] = 1;

    KelData arr = KvMakeArray(0);
    // The array handle is taken from the result of each add, so the old one must not be used
    // again.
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
  // Checked before the write, so that a mistake in the builder shows as a structure problem and
  // not as a long difference between two files.
  ASSERT_EQ(structureProblems(), "");
  EXPECT_EQ(save(), readFile(KV_TEST_DATA "/rich.kw"));
}

// Binary data in a variable is a data block wherever it stands, in an array too,
// and reads back as the bytes it was.
TEST_F(WriteDoc, BinaryVariableValuesReadBackWhole) {
  EdSetSectionDefaults(WpBead<EdSectionBead>(wp, wp->flowEnd - 1), nullptr);
  // The first byte is zero, so the length 6 is passed wherever the bytes go. In the file they
  // become pairs of hex digits: "<" is 3C and ">" is 3E, which gives 0001ABFF3C3E.
  const char bytes[] = "\0\x01\xab\xff<>";
  KelData list = KvMakeArray(0);
  list = KvAddIntToArray(list, 0, 1);
  list = KvAddBinaryToArray(list, 1, 6, bytes);
  list = KvAddStrToArray(list, 2, "after");
  WpSetDocVar(wp, "List", list);
  KelData blob = KvMakeBinaryData(6, bytes);
  WpSetDocVar(wp, "Blob", blob);
  std::string text;
  ASSERT_EQ(WpWriteDocToBuffer(wp, &file, &text, false), 0);
  EXPECT_NE(text.find("<variable \"List\" < 1<start_data binary>\n0001ABFF3C3E\n<end_data>\n \"after\">>\n"),
            std::string::npos) << text;
  EXPECT_NE(text.find("<variable \"Blob\"<start_data binary>\n0001ABFF3C3E\n<end_data>\n>\n"), std::string::npos)
      << text;
  // A second instance takes the text back, so the values compared below come from the written text
  // and not from the document that was saved.
  WPX* copy = WpAllocGlobalStuct(0, 0);
  WpReadInfo info;
  ASSERT_EQ(WpReadDocBuffer(copy, &info, text.c_str()), 0) << info.errorText;
  for (auto [name, value] : {std::pair{"List", list}, std::pair{"Blob", blob}}) {
    KelData back = WpGetDocVar(copy, name);
    // A variable that did not survive may come back as null, so that is tested before the
    // comparison.
    EXPECT_TRUE(back && KvDataEqual(back, value)) << name;
    WpFreeDocVar(copy, back);
  }
  // The contents go first, while the struct still leads to them, and then the struct itself. list
  // and blob belong to the test and are freed after their last comparison.
  WpCleanDocStruct(copy);
  TaskFree(0, copy);
  KvFreeData(list);
  KvFreeData(blob);
}

TEST(WriteKeywords, EveryKeywordHasItsSpellingAndCode) {
  // The keywords in the format's order, codes from 3.
  const std::string all =
    "< > : text para row_start cell_end leftCellMargin rightCellMargin topCellMargin "
    "bottomCellMargin center bottom justified lastCellInRow width height minHeight maxHeight "
    "justifyLeft justifyRight justifyCenter justifyFull start_field field_value end_field bold "
    "no-underline underline double-underline word-underline double-word-underline "
    "underline-no-tabs double-underline-no-tabs italic style firstIndent leftIndent "
    "rightIndent lineSpacing lineSpacing2 lineSpacingCountHeight lineSpacingMode "
    "lineSpacingMode2 lineSpacingSep preParaSpacing postParaSpacing no-bold no-italic "
    "strikethru no-strikethru hidden no-hidden capitals no-caps lowercase size face position "
    "var columns next_page odd_page even_page next_column noTab leftTab rightTab centerTab "
    "decimalTab start_frame end_frame section start_styles end_styles end_document parent xpos "
    "ypos jumpOver background gutterWidth column_break page_break graphics landscape pageWidth "
    "pageHeight leftMargin rightMargin topMargin bottomMargin bindingMargin noFrame "
    "xposTypeCenter xposTypeRight xposTypeOutside xposTypeInside xposMarginRelative "
    "xposColumnRelative yposTypeCenter yposTypeBottom yposMarginRelative yposParaRelative "
    "frameMargin leftFrameMargin rightFrameMargin topFrameMargin bottomFrameMargin "
    "$$$inTOC:obsolete$$$ $$$no-inTOC:obsolete$$$ indentToLevel no-indentToLevel spellcheck "
    "no-spellcheck level Globals levelIndent language printIndex printTOC series number sep0 "
    "sep1 sep2 sep3 sep4 sep5 sep6 sep7 sep8 sep9 from0 from1 from2 from3 from4 from5 from6 "
    "from7 from8 from9 leader trailer start_glossary end_glossary multiLevel Inherit Normal "
    "None UseGlossary oddHeader evenHeader firstHeader oddFooter evenFooter firstFooter "
    "start_hdrftr end_hdrftr facingPages headerMargin footerMargin start_flow end_flow "
    "start_footnote_ref end_footnote_ref start_footnote end_footnote endDoc botPage date "
    "start_field_method end_field_method start_field_value end_field_value start_colors "
    "end_colors ignoreLastPilcro ignoreLastSection changeBarPos hyphenate no-hyphenate "
    "hyphMethod hyphZone hyphMinFrag topRowMargin bottomRowMargin scaleX scaleY editable "
    "equation allowWidowOrphan Corvex Dedir leftBorder rightBorder topBorder bottomBorder "
    "horizontalBorder verticalBorder shading horizontalMargin verticalMargin dropShadow "
    "glossary Changes Added Deleted Changed color tag variable start_vars end_vars picture "
    "start_data end_data local spreadsheet sep from asc @(#)% lastHeader lastFooter footnote "
    "object docType appType bitmap clipMode xScale yScale xOffset yOffset proportional binary "
    "pic ascii srcWidth srcHeight allowUnreferenced @(#) start_eval_value end_eval_value "
    "outDated cvtMacro appMacro nextStyle live null pageBreak no-pageBreak keepWith "
    "no-keepWith block no-block sectNumFmt sectNumCtl sectNumVal sectPageSep pageNumFmt "
    "pageNumCtl pageNumVal noop localTabs Equations eqn_begin eqn_end tmpl lineSpace "
    "matrixRowSpace matrixColSpace subscriptDepth superscriptHeight limitHeight pileAlign "
    "matrixRowAlign matrixColAlign equalColWidths equalRowHeights leftAlign rightAlign "
    "centerAlign equalsAlign markerAlign topAlign bottomAlign baselineAlign eqn_style xnudge "
    "ynudge symbol char greekSymbol space function paren ltparen rtparen brace ltbrace rtbrace "
    "bracket ltbracket rtbracket vert ltvert rtvert dblvert dblltvert dblrtvert overbar "
    "dbloverbar underbar dblunderbar over divide slash by vertslash sqrt nroot curvysqrt "
    "curvynroot curvyover sub sup subsup ltsup ltsub ltsubsup up down updown sum sumup sumdn "
    "sumupdn sumsup sumsub sumsubsup int intup intdn intupdn intsup intsub intsubsup tint "
    "tintup tintdn tintupdn tintsup tintsub tintsubsup thint thintup thintdn thintupdn "
    "thintsup thintsub thintsubsup oint ointup ointdn ointupdn ointsup ointsub ointsubsup prod "
    "produp proddn produpdn prodsup prodsub prodsubsup cup cupup cupdn cupupdn cupsup cupsub "
    "cupsubsup cap capup capdn capupdn capsup capsub capsubsup ltarrow ltarrowup ltarrowdn "
    "rtarrow rtarrowup rtarrowdn ltrtarrow ltrtarrowup ltrtarrowdn matrix matrixRows "
    "matrixCols eqn_break script scriptup scriptdn scriptupdn scriptsup scriptsub scriptsubsup "
    "alignMarker decimalAlign relSymbol symbolSize subSymbolSize fullSize subSize subSubSize "
    "floor ltfloor rtfloor ceil ltceil rtceil ltltbracket rtrtbracket oppBracket bracketParen "
    "parenBracket padded marker deletable rangeExclude doubleClickMacro enterMacro exitMacro "
    "id locked heading nextId # dfltUnitsPerInch builtIn WP400 leaders leaders0 leaders1 "
    "leaders2 leaders3 leaders4 leaders5 leaders6 leaders7 leaders8 leaders9 trailers "
    "trailers0 trailers1 trailers2 trailers3 trailers4 trailers5 trailers6 trailers7 trailers8 "
    "trailers9 . typingMacro maxChars case nextIfFull promptText paperSize printSourceTray "
    "printDestTray duplex fieldType appId picSource picOrigXoffset picOrigYoffset picOrigWidth "
    "picOrigHeight customerEntity printerResource $indexed$ $mandatory$ ";

  std::vector<std::string> expected;
  // Cuts the text at each blank: the first round takes "<" from 0 to 1 and goes on at 2. A word
  // counts only when a blank follows it, so the text above has to end in one or the last keyword
  // is lost.
  for (size_t at = 0, blank; (blank = all.find(' ', at)) != std::string::npos; at = blank + 1)
    expected.push_back(all.substr(at, blank - at));
  ASSERT_EQ(expected.size(), size_t(WP_NUM_TOKS));
  // Every code once, in 3 to 495, and none of those the classification gives to
  // tokens that are no keyword: 171 and 375 the revision-2 words, 205 a float, and
  // 387 the older "Pelluma".
  std::set<int> codes;
  // Ties position, spelling and code together. The range 3 to 495 has 493 numbers and four are
  // ruled out, so at most 489 codes are to be had. The set refuses a code it already holds, and
  // the two look-ups must lead from spelling to code and back.
  for (int i = 0; i < WP_NUM_TOKS; ++i) {
    EXPECT_EQ(Toks[i].keyword, expected[size_t(i)]) << i;
    int code = Toks[i].code;
    EXPECT_TRUE(code >= 3 && code <= 495 && code != 171 && code != 205 && code != 375 && code != 387)
        << Toks[i].keyword << " " << code;
    EXPECT_TRUE(codes.insert(code).second) << Toks[i].keyword << " " << code;
    EXPECT_EQ(WpTokCode(Toks[i].keyword), code) << Toks[i].keyword;
    EXPECT_STREQ(WpTokKeyword(code), Toks[i].keyword);
  }
  for (int reserved : {0, 1, 2, 171, 205, 375, 387}) EXPECT_EQ(WpTokKeyword(reserved), nullptr) << reserved;
  // An entry with a null keyword and code 0 closes the table, one place behind the last counted
  // one.
  EXPECT_EQ(Toks[WP_NUM_TOKS].keyword, nullptr);
  EXPECT_EQ(Toks[WP_NUM_TOKS].code, 0);

  const char* pairs[][2] = {{"text", "T"}, {"para", "P"}, {"start_glossary", "S_G"}, {"end_glossary", "E_G"},
      {"start_field", "S_F"}, {"field_value", "FV"}, {"end_field", "E_F"}, {"variable", "V"},
      {"row_start", "RS"}, {"cell_end", "CE"}, {"leftCellMargin", "lm"}, {"rightCellMargin", "rm"},
      {"topCellMargin", "tm"}, {"bottomCellMargin", "bm"}, {"lastCellInRow", "last"}, {"leftTab", "lT"},
      {"rightTab", "rT"}, {"centerTab", "cT"}, {"decimalTab", "dT"}, {"leftBorder", "lB"},
      {"rightBorder", "rB"}, {"topBorder", "tB"}, {"bottomBorder", "bB"}, {"horizontalBorder", "hB"},
      {"verticalBorder", "vB"}, {"lineSpacingMode2", "LSM2"}, {"lineSpacingCountHeight", "LSH"},
      {"lineSpacingSep", "LSS"}};
  ASSERT_EQ(std::size(pairs), size_t(WP_NUM_TERSE_TOKS));
  // The list has 28 pairs in the order of the terse table. For 0 to 24 the writer's look-up gives
  // the short form; for 25 to 27, the line spacing words from "LSM2" on, it gives the long word
  // back although the table still holds the short one with the right code.
  for (size_t i = 0; i < std::size(pairs); ++i) {
    EXPECT_STREQ(terseToks[i].keyword, pairs[i][1]);
    EXPECT_EQ(terseToks[i].code, WpTokCode(pairs[i][0])) << pairs[i][1];
    // The writer never uses the last three.
    EXPECT_STREQ(WpTerseFor(pairs[i][0]), i < std::size(pairs) - 3 ? pairs[i][1] : pairs[i][0]);
  }
  EXPECT_EQ(terseToks[WP_NUM_TERSE_TOKS].keyword, nullptr);
  // A keyword without a short form comes back as it was given.
  EXPECT_STREQ(WpTerseFor("lineSpacing"), "lineSpacing");
}

TEST_F(WriteDoc, OlderRevisionsGetTheirHeaderAndStatements) {
  auto* series = named<EdSeriesBead>(ED_SERIES, "S");
  std::strcpy(series->leaders[0], "x");
  auto* gloss = named<EdGlossaryStartBead>(ED_GLOSSARY_START, "EndnoteBar@");
  gloss->customerEntity = 1;
  addStyleBeads({series, gloss, bead(ED_GLOSSARY_END)});
  // The same beads are written twice, so the differences below come from the version alone. At 311
  // the header says START, the series loses its leader text, and the glossary gets another name
  // and loses its customerEntity word.
  std::string v3 = save(311), now = save(0);
  EXPECT_EQ(v3.substr(0, v3.find('\n')), "*START RIVAD VERSION=311/300/500 ENCODING=7BIT");
  EXPECT_EQ(v3.find("WP400"), std::string::npos);
  EXPECT_NE(v3.find("<series \"S\" 0 0 0 0 0 0 0 0 0 0>\n<start_glossary \"footnoteBarEndDoc\">\n<end_glossary>"),
            std::string::npos) << v3;
  EXPECT_NE(now.find("<series \"S\" 0 0 0 0 0 0 0 0 0 0 leaders0:\"x\">\n"
                     "<start_glossary \"EndnoteBar@\" customerEntity>"), std::string::npos) << now;
}

TEST_F(WriteDoc, EmptyStyleSectionAndIdentification) {
  // The style section of a new document holds one bead, the top style, and it stands right before
  // the section's end. Without it the section has to be written empty and not left out.
  edDeleteSomeBeads(wp, styleEnd() - 1, 1);
  file.docIdText = "id";
  std::string s = save();
  EXPECT_NE(s.find("<start_styles>\n<end_styles>\n"), std::string::npos);
  // Covers a user name that is null or empty. The next line keeps the part before the first blank;
  // without a blank find gives npos, and substr then keeps the whole name.
  std::string user = Agetuser() && *Agetuser() ? Agetuser() : "???";
  user = user.substr(0, user.find(' '));
  EXPECT_NE(s.find("<asc @(#)% " + user + " id" + std::string(17, ' ') + "\n>\n"), std::string::npos) << s;
}

// A cipher for the tests: every byte complemented, counting the bytes it saw.
int gCiphered = -1;
// The first function gives the context that the other two receive, and the counter's address
// serves because it is not null. Complementing undoes itself, so a test can read a byte back with
// ~. The count is overwritten by each call, not added to, so it equals the body's length only if
// the body comes in one call.
const WpSaveCipherHooks kFlipCipher = {
    [](WPX*) -> void* { return &gCiphered; },
    [](void*, char* bytes, int n) {
      for (int i = 0; i < n; ++i) bytes[i] = char(~bytes[i]);
      gCiphered = n;
      return 0;
    },
    [](void*) {}};

// Gives each test a directory of its own, so that its listing shows whether a save left anything
// behind besides the document.
class SaveFile : public WriteDoc {
protected:
  std::string dir;
  std::string path;
  void SetUp() override {
    WriteDoc::SetUp();
    // An array and not a pointer to a literal, because mkdtemp writes the name it chose over the
    // six X characters.
    char tmpl[] = "/tmp/wpwriteXXXXXX";
    dir = mkdtemp(tmpl);
    path = dir + "/doc.kw";
    file.filePath = path;
    addParagraph(wp->flowStart + 1, "new content");
  }
  // The base class comes last: the line table hangs on wp and has to be dealt with while wp still
  // exists. The cipher is a global and would otherwise stay on for the next test.
  void TearDown() override {
    std::filesystem::remove_all(dir);
    WpSaveCipher = nullptr;
    WpInitialBeadOfLine(wp, false);
    WriteDoc::TearDown();
  }
  void writeOriginal(const std::string& bytes, mode_t mode) {
    // The stream is a temporary, so the file is written and closed at the end of this statement,
    // before the mode is set. The mode needs its own call because a new file's mode depends on the
    // umask.
    std::ofstream(path, std::ios::binary) << bytes;
    chmod(path.c_str(), mode);
  }
  // The order of a directory listing is not fixed, so comparing the result with a list is sound
  // for a single name, as the tests do with "doc.kw".
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    return names;
  }
};

TEST_F(SaveFile, SaveReplacesTheFileKeepingItsPermissions) {
  writeOriginal("old", 0640);
  wp->modified = true;
  std::string message;
  ASSERT_EQ(WpWriteDoc(wp, &file, 0, false, false, &message), 0) << message;
  std::string saved = readFile(path);
  // 43 is the length of the expected header line with its newline, so this compares the whole
  // first line.
  EXPECT_EQ(saved.substr(0, 43), "*BEGIN RIVAD VERSION=500/320 ENCODING=7BIT\n");
  EXPECT_NE(saved.find("<text \"new content\">"), std::string::npos);
  EXPECT_NE(saved.find("<variable \"Creator$\" \"Corvex Dedir\">"), std::string::npos);
  EXPECT_FALSE(wp->modified);
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // Whatever the save wrote on the way to the new file must be gone, or a second name would show
  // here.
  EXPECT_EQ(entries(), std::vector<std::string>{"doc.kw"});
  // The save held the file's lock only while it ran; a lock the document held
  // before stays.
  EXPECT_FALSE(AFTaskHasLock(path.c_str()));
  ASSERT_EQ(AFTaskLockFile(path.c_str()), 0);
  ASSERT_EQ(WpWriteDoc(wp, &file, 0, false, false, &message), 0) << message;
  EXPECT_TRUE(AFTaskHasLock(path.c_str()));
  AFTaskUnlockFile(path.c_str());

  // Saved through a link, the link stays and its file is replaced.
  std::string link = dir + "/link.kw";
  // The link lies in the same directory and points at the document. If the save replaced the name
  // it was given, the link would become a plain file and path would keep the old text.
  std::filesystem::create_symlink(path, link);
  file.filePath = link;
  addParagraph(wp->flowStart + 1, "second save");
  ASSERT_EQ(WpWriteDoc(wp, &file, 0, false, false, &message), 0) << message;
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_NE(readFile(path).find("second save"), std::string::npos);
}

TEST_F(SaveFile, AFailedWriteLeavesTheOriginalByteForByte) {
  // Far longer than the limit of 200 bytes set below, so a file that was cut short or partly
  // overwritten could not pass for the original.
  std::string original(4096, 'o');
  writeOriginal(original, 0644);
  wp->modified = true;
  std::string message;
  // A file-size limit well below the document's size.
  signal(SIGXFSZ, SIG_IGN);
  // With the signal ignored, a write past the limit returns an error to the writer; by default
  // SIGXFSZ ends the process.
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  // Starts from the old limits so that the hard one stays as it is. Lowering that as well would
  // keep an ordinary process from raising the soft limit again.
  rlimit small = old;
  small.rlim_cur = 200;
  setrlimit(RLIMIT_FSIZE, &small);
  int status = WpWriteDoc(wp, &file, 0, false, false, &message);
  // Put back at once, since the limit holds for the whole process and would also hit a test log
  // that goes to a file.
  setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_NE(status, 0);
  EXPECT_NE(message.find("cannot write"), std::string::npos) << message;
  EXPECT_EQ(readFile(path), original);
  EXPECT_TRUE(wp->modified);
  EXPECT_EQ(entries(), std::vector<std::string>{"doc.kw"});
}

TEST_F(SaveFile, AFullFileSystemLeavesTheOriginalByteForByte) {
  std::string mnt = dir + "/full";
  std::filesystem::create_directory(mnt);
  // Mounting needs rights that an ordinary user lacks, so the test is skipped where it fails. The
  // small size makes the file system itself refuse the data, which the limit on a single file
  // above does not do.
  if (std::system(("mount -t tmpfs -o size=8k tmpfs " + mnt + " 2>/dev/null").c_str()) != 0)
    GTEST_SKIP() << "no tmpfs can be mounted here";
  file.filePath = mnt + "/doc.kw";
  std::ofstream(file.filePath) << "small";
  // Each text has 39 characters and at least 9 more for its statement, so 200 of them come to 9600
  // bytes, more than the 8192 that the mount can hold.
  for (int i = 0; i < 200; ++i) addParagraph(wp->flowStart + 1, "padding padding padding padding padding");
  std::string message;
  int status = WpWriteDoc(wp, &file, 0, false, false, &message);
  // The file and the listing are read before the umount, because they vanish with it. The checks
  // wait until after it, and TearDown needs the mount gone, as it cannot remove a directory that
  // is still mounted on.
  std::string after = readFile(file.filePath);
  size_t files = 0;
  for (auto& e : std::filesystem::directory_iterator(mnt)) files += e.is_regular_file();
  EXPECT_EQ(std::system(("umount " + mnt).c_str()), 0);
  EXPECT_NE(status, 0);
  EXPECT_FALSE(message.empty());
  EXPECT_EQ(after, "small");
  EXPECT_EQ(files, 1u);
}

TEST_F(SaveFile, EncipheredSavesNeedACipherAndPadTheBody) {
  writeOriginal("old", 0644);
  std::string message;
  EXPECT_NE(WpWriteDoc(wp, &file, 0, false, true, &message), 0);
  EXPECT_EQ(message, "cannot save enciphered: no cipher is configured");
  // A refused save must not touch the file, so the lack of a cipher has to come out before the
  // original is replaced.
  EXPECT_EQ(readFile(path), "old");
  // Writing to a path always asks for enciphering.
  message.clear();
  EXPECT_NE(WpWriteWpDoc(wp, &file, path.c_str(), &message), 0);
  EXPECT_EQ(message, "cannot save enciphered: no cipher is configured");
  EXPECT_EQ(readFile(path), "old");

  WpSaveCipher = &kFlipCipher;
  ASSERT_EQ(WpWriteDoc(wp, &file, 0, false, true, &message), 0) << message;
  std::string saved = readFile(path);
  size_t header = saved.find('\n');
  EXPECT_NE(saved.substr(0, header).find("ENCRYPTED=ON"), std::string::npos);
  // The count runs from the header's newline to the end of the file, so both newlines around the
  // body are in it. If it is 128, the cipher saw 126 bytes, which is what the subtraction of 2
  // below stands for.
  EXPECT_EQ((saved.size() - header) % 64, 0u);
  // Everything after the header's newline but the final newline is enciphered.
  EXPECT_EQ(size_t(gCiphered), saved.size() - header - 2);
  EXPECT_EQ(saved.back(), '\n');
  EXPECT_EQ(char(~saved[header + 1]), '<');
  ASSERT_EQ(WpWriteWpDoc(wp, &file, path.c_str(), &message), 0) << message;
  EXPECT_NE(readFile(path).substr(0, header).find("ENCRYPTED=ON"), std::string::npos);
}

// Before writing, a save hands the pending action items to the application and
// has the display load the pictures it has not shown; after a file save the file's
// other users hear of it, never after a buffer save or a failed one.
TEST_F(SaveFile, SavesRunPendingItemsFetchPicturesAndNotifyLinkedUsers) {
  auto* shown = static_cast<EdBitmapBead*>(bead(ED_BITMAP));
  shown->bitmapFlags |= ED_BM_SHOWN;
  insert(wp->flowStart + 1, {shown, bead(ED_BITMAP), bead(ED_BITMAP)});
  std::string message, buffer;
  // A reference and not a copy, so the counts read further down are those of the moment.
  const WpEditEffects& fx = WpEditEffectsOf(wp);
  // The variables a save sets queue their own items; one more queued item is one
  // more item run.
  auto itemsRunBySave = [&] {
    int before = fx.actionItemsRun;
    EXPECT_EQ(WpWriteDoc(wp, &file, 0, false, false, &message), 0) << message;
    EXPECT_TRUE(WpPendingActionItems(wp).empty());
    return fx.actionItemsRun - before;
  };
  // The undo menu texts live in the session variables "UndoStr$" and "RedoStr$";
  // the first time a step names them (a save's step too) they are new and queue
  // items of their own. An instance that has been edited has them already.
  WpSetUndoMenuTexts(wp, "Undo", "Redo");
  WpClearActionItems(wp);
  // The first save may still create variables and queue items for them, so its count is dropped by
  // the comma and the second one's is kept as the steady number.
  int bySaveAlone = (itemsRunBySave(), itemsRunBySave());
  WpAddActionListItem(wp, {WP_ACT_INSET, "a.wp", 0, wp->flowStart + 1});
  EXPECT_EQ(itemsRunBySave(), bySaveAlone + 1);
  // Three saves have run by now, two for the count and one with the extra item. Each fetched the
  // two pictures not marked as shown, which makes 6, and each told the linked users once, which
  // makes 3.
  EXPECT_EQ(fx.picturesFetched, 6);
  EXPECT_EQ(fx.linkedUserNotices, 3);

  ASSERT_EQ(WpWriteDocBuffer(wp, &file, 0, false, &buffer), 0);
  // The buffer save fetches the two pictures again, so 6 becomes 8, but it sends no notice.
  EXPECT_EQ(fx.picturesFetched, 8);
  EXPECT_EQ(fx.linkedUserNotices, 3);
  EXPECT_NE(WpWriteDoc(wp, &file, 0, false, true, &message), 0);
  EXPECT_EQ(fx.linkedUserNotices, 3);
}

// A save writes what the document holds: fields are brought up to date by the
// caller before it saves, and an instance without a window keeps the window size
// and zoom the document was read with.
TEST_F(SaveFile, SavesLeaveFieldsAndTheStoredWindowAsTheyAre) {
  auto* hook = EdEvaluateFieldHook;
  EdEvaluateFieldHook = nullptr;  // this build's own: no field evaluator
  int at = wp->flowStart + 1;
  insert(at, {field(29), bead(ED_FIELD_SPLIT), text("old value"), bead(ED_FIELD_END)});
  // A plain assignment drops whatever flags the insertion left on the field, and the next line
  // does the same for the document. The test starts with nothing marked as outdated, so a mark
  // found after the save was set by the save.
  WpBead<EdFieldStartBead>(wp, at)->fieldFlags = ED_FLD_UPDATE_ON_SAVE;
  wp->fieldsNeedEval = false;
  KelData size = KvMakeArray(0);
  size = KvAddIntToArray(size, 0, 600);
  size = KvAddIntToArray(size, 1, 400);
  WpSetDocVar(wp, "DocWindowSize$", size);
  KvFreeData(size);
  KelData zoom = KvMakeIntData(150);
  WpSetDocVar(wp, "DocZoom@", zoom);
  KvFreeData(zoom);
  std::string message;
  ASSERT_EQ(WpWriteDoc(wp, &file, 0, false, false, &message), 0) << message;
  EdEvaluateFieldHook = hook;
  EXPECT_FALSE(WpBead<EdFieldStartBead>(wp, at)->fieldFlags & ED_FLD_OUTDATED);
  EXPECT_FALSE(wp->fieldsNeedEval);
  std::string saved = readFile(path);
  EXPECT_NE(saved.find("<start_field fieldType:29>\n<field_value>\n<text \"old value\">\n<end_field>\n"),
            std::string::npos) << saved;
  EXPECT_NE(saved.find("<variable \"DocWindowSize$\" < 600 400>>\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("<variable \"DocZoom@\" 150>\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("<variable \"DocWindowAttrType@\" 1>\n"), std::string::npos) << saved;
}

// A change-bars write marks changes itself: no statement carries its change mark.
TEST_F(SaveFile, ChangeMarksAreLeftOutOfChangeBarWrites) {
  EdTextBead* marked = text("marked");
  // Puts 1 into the change bits of the bead's flags, which an ordinary write spells as
  // "Changes:Added".
  marked->flags |= 1u << ED_CHANGE_SHIFT;
  insert(wp->flowStart + 1, {marked});
  std::string message;
  ASSERT_EQ(WpWritePassedDoc(wp, wp->beads, wp->numBeads, &file, path.c_str(), &message), 0) << message;
  EXPECT_NE(readFile(path).find("<text \"marked\" Changes:Added>\n"), std::string::npos);
  for (int mode : {1, 2}) {
    ASSERT_EQ(WpWritePassedDocChangeBars(wp, wp->beads, wp->numBeads, &file, path.c_str(), mode, false, &message), 0)
        << message;
    std::string saved = readFile(path);
    // The search leaves out the closing quote, because "new content" follows in the same paragraph
    // and this kind of write may join both into one phrase.
    EXPECT_NE(saved.find("<text \"marked"), std::string::npos) << mode;
    EXPECT_EQ(saved.find("Changes"), std::string::npos) << mode;
  }
}

// A change-bars write compares text only, phrase by phrase, and maps every line
// it writes back to the bead whose statement began there.
TEST_F(SaveFile, ChangeBarWritesMergePhrasesAndMapLinesToBeads) {
  int at = wp->flowStart + 1;
  // Four beads give two phrases. Bold does not split "Hello world. ", since attributes do not
  // count here, while the full stop ends it. The first phrase starts at bead at, the second at at
  // + 2, and the text from SetUp follows at at + 4.
  insert(at, {styled("Hello ", WP_TF_BOLD, WP_TM_BOLD), text("world. "), text("Next"), text(" one.")});
  std::string message;
  ASSERT_EQ(WpWritePassedDocChangeBars(wp, wp->beads, wp->numBeads, &file, path.c_str(), 2, false, &message), 0)
      << message;
  std::vector<std::string> lines{""};  // lines count from 1
  std::string saved = readFile(path);
  // Collects the text before each newline. With the empty entry in front, lines[1] is the first
  // line of the file, so the same number serves for lines and for the map.
  for (size_t from = 0, nl; (nl = saved.find('\n', from)) != std::string::npos; from = nl + 1)
    lines.push_back(saved.substr(from, nl - from));
  const WpLineBeadTable* map = wp->lineBeadTable;
  ASSERT_NE(map, nullptr);
  const int written = int(lines.size()) - 1;
  EXPECT_EQ(map->lastLine, written);
  std::vector<std::pair<std::string, int>> mapped;
  for (size_t l = 1; l < lines.size(); ++l)
    if (lines[l].rfind("<text", 0) == 0) mapped.push_back({lines[l], map->lines[l]});
  EXPECT_EQ(mapped, (std::vector<std::pair<std::string, int>>{
                        {"<text \"Hello world. \">", at}, {"<text \"Next one.\">", at + 2},
                        {"<text \"new content\">", at + 4}}));
  // Lines before the first statement of a bead belong to the bead written next.
  size_t styles = size_t(std::find(lines.begin(), lines.end(), "<start_styles>") - lines.begin());
  ASSERT_LT(styles, lines.size());
  // The header has no bead of its own, so its line and the one that opens the styles must lead to
  // the same bead.
  EXPECT_EQ(map->lines[1], map->lines[styles]);

  // A comparison that keeps its map goes on numbering lines after the last.
  ASSERT_EQ(WpWritePassedDocChangeBars(wp, wp->beads, wp->numBeads, &file, path.c_str(), 2, true, &message), 0);
  EXPECT_EQ(wp->lineBeadTable, map);
  // The document has not changed, so the second write has as many lines as the first and the
  // numbering ends at twice that count.
  EXPECT_EQ(map->lastLine, 2 * written);
}

TEST_F(SaveFile, EmbeddedDocumentsAreSavedAtTheDocumentsVersion) {
  namespace fs = std::filesystem;
  fs::create_directories(dir + "/suite/filters");
  fs::create_directories(dir + "/tmp");
  std::string suite = dir + "/suite", tmp = dir + "/tmp";
  // The globals point into strings of this function, so they are set back to null at the end,
  // before those strings go.
  RuveCorvexDir = suite.data();
  RuveTempDir = tmp.data();
  const char embedded[] = "*BEGIN GRAPHICS VERSION=500/320 ENCODING=7BIT\nnew\n*END GRAPHICS\n";
  insert(wp->flowStart + 1, {graphicsBead(wp, "G", embedded)});
  // The first case has a filter that would fail with 9, so its success shows that no filter runs
  // when the versions agree. In the third the script writes its result to the file named by its
  // second argument, and that text takes the place of the block.
  struct Case {
    const char* what;
    int version;
    const char* filter;  // script body, none for no filter
    bool ok;
    const char* block;
  } cases[] = {
      {"same version", 500, "exit 9", true, embedded},
      {"no filter", 311, nullptr, true, embedded},
      {"converted", 311, "printf 'old\\n' > \"$2\"", true, "old\n"},
      {"filter fails", 311, "exit 3", false, nullptr},
  };
  for (const Case& c : cases) {
    std::string filter = suite + "/filters/gr500311";
    // Removed for each case, or the second one, which has no filter, would find the script service
    // of the first.
    fs::remove(filter);
    if (c.filter) {
      // The filter is a service that runs the script beside it.
      fs::copy_file(KV_SCRIPT_FILTER, filter);
      std::ofstream(filter + ".sh") << c.filter << "\n";
    }
    writeOriginal("old file", 0644);
    std::string message;
    int status = WpWriteWpDoc2(wp, &file, path.c_str(), c.version, false, &message);
    std::string saved = readFile(path);
    EXPECT_EQ(status == 0, c.ok) << c.what << ": " << message;
    if (c.ok) {
      EXPECT_NE(saved.find(std::string("<start_data Corvex>\n") + c.block + "<end_data>\n"), std::string::npos)
          << c.what << "\n" << saved;
    } else {
      EXPECT_NE(message.find("Revision filter failed"), std::string::npos) << message;
      // A filter that fails stops the whole save, and the file keeps the text written just before
      // the call.
      EXPECT_EQ(saved, "old file");
    }
    // Holds for the failing case too: the files made for the filter must be gone however it ended.
    EXPECT_TRUE(fs::is_empty(tmp)) << c.what;
  }
  RuveCorvexDir = nullptr;
  RuveTempDir = nullptr;
}

TEST_F(SaveFile, EquationDocumentsHoldOneEquation) {
  std::string message;
  ASSERT_EQ(WpWritePassedEqnDoc(wp, wp->beads, wp->numBeads, &file, path.c_str(), &message), 0) << message;
  // The document has no equation bead, so the one equation written is empty, its end right behind
  // its beginning.
  EXPECT_EQ(readFile(path), "*BEGIN EQUATIONS VERSION=500/320 ENCODING=7BIT\n<Corvex Equations>\n"
                            "<eqn_begin >\n<eqn_end>\n<end_document>\n*END EQUATIONS\n");
}

TEST_F(SaveFile, PlainTextSaveWritesTheMainFlow) {
  file.docFormat = 2;
  // The byte a0 is a no-break space, and plain text gets an ordinary blank for it.
  addParagraph(wp->flowStart + 1, "first\xa0line");
  std::string message;
  ASSERT_EQ(WpWriteDoc(wp, &file, 0, false, false, &message), 0) << message;
  EXPECT_EQ(readFile(path), "first line\nnew content\n\n");
}

}  // namespace

namespace {

// A host segment receives the same document that a file would, embedded data
// included, and keeps no line map.
TEST_F(SaveFile, SegmentsReceiveTheDocumentAFileWould) {
  buildRichDoc();
  const char embedded[] = "*BEGIN GRAPHICS VERSION=500/320 ENCODING=7BIT\nbody\n*END GRAPHICS\n";
  insert(wp->flowStart + 1, {graphicsBead(wp, "G", embedded)});
  std::string message;
  ASSERT_EQ(WpWritePassedDoc(wp, wp->beads, wp->numBeads, &file, path.c_str(), &message), 0) << message;
  // Starts the line map afresh after the file write, so that the 0 expected below shows that the
  // segment write added no lines.
  WpInitialBeadOfLine(wp, true);
  KvDocSeg segment;
  // Bytes already in the segment have to stay in front, so the document is appended and does not
  // replace them.
  segment.bytes = "kept ";
  ASSERT_EQ(WpWritePassedSegDoc(wp, &segment, wp->beads, wp->numBeads, &file, &message), 0) << message;
  EXPECT_EQ(segment.bytes, "kept " + readFile(path));
  EXPECT_NE(segment.bytes.find(embedded), std::string::npos);
  EXPECT_EQ(wp->lineBeadTable->lastLine, 0);
  // Positions inside and past the end of a segment.
  KvDocSeg small;
  small.bytes = "abc";
  // Writing at 1 replaces "bc" and gives "aXY". The next write goes to 5, past the length of 3, so
  // bytes 3 and 4 are filled with zeros and the segment grows to 6. The result is the number of
  // bytes written, and -1 for a negative length and position.
  EXPECT_EQ(DocSegWrite(&small, "XY", 2, 1), 2);
  EXPECT_EQ(DocSegWrite(&small, "Z", 1, 5), 1);
  EXPECT_EQ(small.bytes, std::string("aXY\0\0Z", 6));
  EXPECT_EQ(DocSegWrite(&small, "Z", -1, -1), -1);
}

}  // namespace

namespace {

// Before it writes, a save deletes footnote bodies and header or footer flows
// that nothing names, and leaves out the embedded documents that nothing names;
// whatever is named anywhere (a field's saved value, the clipboard, a slot whose
// mode is None, an object that allows it) stays, unless only lost material names it.
TEST_F(SaveFile, SavesDropLostMaterialAndLeaveOutUnreferencedObjects) {
  auto ref = [&](const char* name) {
    EdFieldStartBead* f = field(4);
    std::strcpy(f->footnoteName, name);
    return f;
  };
  auto picture = [&](const char* name) {
    auto* p = static_cast<EdBitmapBead*>(bead(ED_BITMAP));
    p->name = WpTagName(wp, name);
    return p;
  };
  // An inset field naming "Inset", whose saved value shows the picture "InValue".
  EdFieldStartBead* inset = field(7);
  {
    // Two arguments, each closed by a zero: "local_inset" takes bytes 0 to 11 and "Inset" 12 to
    // 17. That gives the offset 12 and the length 18, which must be passed because a plain literal
    // would stop at the first zero.
    std::string args("local_inset\0Inset\0", 18);
    inset->numArgs = 2;
    inset->argOffsets[1] = 12;
    inset->bufLen = int32_t(args.size());
    // Has to follow the setting of bufLen and precede the copy, as the bead needs room for the
    // bytes. The result may be another address, so inset is assigned again before it is used or
    // inserted.
    inset = edNormalizeFieldBeadSize(wp, inset);
    std::memcpy(EdBeadData(inset), args.data(), args.size());
    // Two zeroed slots for one picture, so the second stays null. The picture is held by the field
    // alone and is no bead of the flow, which makes it a reference that a walk over the document's
    // beads would miss.
    inset->savedValue = static_cast<EdBead**>(TaskCalloc(0, 2, sizeof(EdBead*)));
    inset->savedValue[0] = picture("InValue");
  }
  int at = insert(wp->flowStart + 1, {ref("fn1"), bead(ED_FIELD_END), picture("Shown"), picture("G1"), inset,
                                      bead(ED_FIELD_SPLIT), bead(ED_FIELD_END), bead(ED_PARAGRAPH)});
  (void)at;
  auto* sec = WpBead<EdSectionBead>(wp, wp->flowEnd - 1);
  sec->hdrFtrMode[WP_HF_ODD_HEADER] = 1;
  std::strcpy(sec->hdrFtrName[WP_HF_ODD_HEADER], "_KV_HF_1");
  sec->hdrFtrMode[WP_HF_EVEN_FOOTER] = 3;  // None, but still named
  std::strcpy(sec->hdrFtrName[WP_HF_EVEN_FOOTER], "_KV_HF_2");

  // Taken after the main text is in place. The helper below moves it on past each flow, so that
  // the flows stand one behind the other, and it finds the closing bead's class as the opening one
  // plus 1.
  int after = wp->flowEnd + 1;
  auto flow = [&](int cls, const char* name, const char* body) {
    auto* s = named<EdNamedStartBead>(cls, name);
    after = insert(after, {s, text(body), bead(ED_PARAGRAPH), bead(cls + 1)});
  };
  flow(ED_FOOTNOTE_START, "fn1", "kept note");
  // The only reference to "fn4" stands in the lost "fn2": both go.
  after = insert(after, {named<EdNamedStartBead>(ED_FOOTNOTE_START, "fn2"), text("lost note"), ref("fn4"),
                         bead(ED_FIELD_END), bead(ED_PARAGRAPH), bead(ED_FOOTNOTE_END)});
  // "fn4" has a reference, but that one stands in "fn2", which nothing names. Deleting "fn2" takes
  // the reference away, so a single look at the references before any deletion would wrongly keep
  // this body.
  flow(ED_FOOTNOTE_START, "fn4", "chained note");
  flow(ED_FOOTNOTE_START, "fn3", "clipped note");
  flow(ED_HDRFTR_START, "_KV_HF_1", "kept head");
  flow(ED_HDRFTR_START, "_KV_HF_2", "named foot");
  flow(ED_HDRFTR_START, "_KV_HF_3", "lost head");
  EdObjectBead* free = objectBead(wp, "Free", "f", false);
  free->allowUnreferenced = 1;
  insert(after, {objectBead(wp, "Shown", "s", false), objectBead(wp, "Inset", "i", false),
                 objectBead(wp, "InValue", "v", false), free, objectBead(wp, "Orphan", "o", false),
                 graphicsBead(wp, "G1", "*BEGIN\n*END\n"), graphicsBead(wp, "G2", "*BEGIN\n*END\n")});
  // The clipboard holds the reference to "fn3".
  wp->clipBeads = static_cast<EdBead**>(TaskCalloc(0, 2, sizeof(EdBead*)));
  // Slot 0 stays null and the bead goes into slot 1, so the count of 2 includes the empty slot.
  wp->clipBeads[1] = ref("fn3");
  wp->numClipBeads = 2;
  ASSERT_EQ(structureProblems(), "");
  // Inserting the object its field shows put the field up for evaluation, which
  // this build has no evaluator for.
  wp->fieldsNeedEval = false;

  // Recording is switched on for the save alone, so that the log shows which steps the save
  // opened.
  wp->undoRecording = true;
  std::string message;
  ASSERT_EQ(WpWriteDoc(wp, &file, 0, true, false, &message), 0) << message;
  wp->undoRecording = false;
  std::string saved = readFile(path);
  for (const char* kept : {"kept note", "clipped note", "kept head", "named foot", "<object \"Shown\"",
                           "<object \"Inset\"", "<object \"InValue\"", "<object \"Free\"", "<graphics \"G1\""})
    EXPECT_NE(saved.find(kept), std::string::npos) << kept;
  for (const char* left : {"lost note", "chained note", "lost head", "\"Orphan\"", "\"G2\""})
    EXPECT_EQ(saved.find(left), std::string::npos) << left;
  EXPECT_EQ(structureProblems(), "");
  // The lost flows are gone from the document; the objects left out stay, their
  // marks cleared by the write.
  EXPECT_EQ(EdFindFootnoteByName(wp, "fn2"), 0);
  // The look-ups give 0 when nothing has the name, so 0 is no bead a flow could start at.
  EXPECT_EQ(EdFindFootnoteByName(wp, "fn4"), 0);
  EXPECT_EQ(WpFindHdrFtrByName(wp, "_KV_HF_3"), 0);
  EXPECT_NE(EdFindFootnoteByName(wp, "fn3"), 0);
  int orphan = WpObjectBeadFromMbName(wp, "Orphan");
  ASSERT_NE(orphan, 0);
  EXPECT_FALSE(wp->beads[orphan]->flags & ED_FLAG13);
  // A save also sets variables, and these open steps of their own, so steps with that label are
  // left out of the comparison.
  std::vector<std::string> steps;
  for (const UndoEntry& r : undoEntries(wp))
    if (r.kind == WP_UNDO_STEP_START && r.label != "Set Variable") steps.push_back(r.label);
  EXPECT_EQ(steps, (std::vector<std::string>{"Delete lost material", "Mark unreferenced objects"}));

  // Nothing lost: a second save opens no deletion step.
  WpUndoClear(wp);
  // The log was emptied just before, so the steps found now come from the second save. Marking
  // objects still opens its step, since "Orphan" and "G2" are left in the document.
  wp->undoRecording = true;
  ASSERT_EQ(WpWriteDoc(wp, &file, 0, true, false, &message), 0) << message;
  wp->undoRecording = false;
  steps.clear();
  for (const UndoEntry& r : undoEntries(wp))
    if (r.kind == WP_UNDO_STEP_START && r.label != "Set Variable") steps.push_back(r.label);
  EXPECT_EQ(steps, (std::vector<std::string>{"Mark unreferenced objects"}));
  // A save that fails before it writes leaves no object marked for the next write.
  EXPECT_NE(WpWriteDoc(wp, &file, 0, true, true, &message), 0);
  // The save above failed for want of a cipher. This writer skips an object that still carries the
  // mark, so finding "Orphan" in the buffer shows that the mark was taken back.
  std::string buffer;
  ASSERT_EQ(WpWriteDocToBuffer(wp, &file, &buffer, false), 0);
  EXPECT_NE(buffer.find("<object \"Orphan\""), std::string::npos);
  // The test made the clipboard array and its bead, so it frees both, and then clears pointer and
  // count so that nothing later walks the freed memory.
  EdFreeBead(wp, wp->clipBeads[1]);
  TaskFree(0, wp->clipBeads);
  wp->clipBeads = nullptr;
  wp->numClipBeads = 0;
}

}  // namespace

namespace {

TEST_F(SaveFile, BackupCopiesAFileWhole) {
  // The 12 bytes are "line" with its newline, a zero and "binary". The older copy is longer, so
  // leftovers would show if it were not cut, and its mode differs from the source's, so the 0640
  // checked below is the copy's own.
  writeOriginal(std::string("line\n\0binary", 12), 0600);
  std::string copy = dir + "/copy.kw", message;
  std::ofstream(copy) << "older and longer content";
  chmod(copy.c_str(), 0640);
  ASSERT_EQ(WpBackupFile(path.c_str(), copy.c_str(), &message), 0) << message;
  EXPECT_EQ(readFile(copy), std::string("line\n\0binary", 12));
  struct stat st;
  ASSERT_EQ(stat(copy.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // An error from the system comes back as its errno added to WP_ERRNO_BASE. The missing source
  // must be noticed before the copy is opened for writing, as its contents are checked once more
  // at the end.
  EXPECT_EQ(WpBackupFile((dir + "/missing").c_str(), copy.c_str(), &message), WP_ERRNO_BASE + ENOENT);
  EXPECT_EQ(WpBackupFile(path.c_str(), (dir + "/no/such/dir/x").c_str(), &message) - WP_ERRNO_BASE, ENOENT);
  EXPECT_EQ(readFile(copy), std::string("line\n\0binary", 12));
}

}  // namespace

namespace {

TEST_F(SaveFile, AFootnoteReferenceWithoutANameKeepsEveryBody) {
  insert(wp->flowStart + 1, {field(4), bead(ED_FIELD_END), bead(ED_PARAGRAPH)});
  auto* body = named<EdNamedStartBead>(ED_FOOTNOTE_START, "fn9");
  // Nothing names "fn9", so it would normally be dropped as lost. The reference above has no name
  // and might mean this body or another, so the save may not delete it.
  insert(wp->flowEnd + 1, {body, text("which note?"), bead(ED_PARAGRAPH), bead(ED_FOOTNOTE_END)});
  std::string message;
  ASSERT_EQ(WpWriteDoc(wp, &file, 0, false, false, &message), 0) << message;
  EXPECT_NE(readFile(path).find("which note?"), std::string::npos);
  EXPECT_NE(EdFindFootnoteByName(wp, "fn9"), 0);
}

}  // namespace
