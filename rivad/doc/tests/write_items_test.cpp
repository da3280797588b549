// The pieces of the Dedir writer: the output layer's escaping and folding, the
// attribute groups, body statements of single beads and the equation statement,
// each checked as the text it writes.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>

#include "editfixture.h"
#include "kgdrawing.h"
#include "ofruntime.h"
#include "wpnames.h"
#include "wpnav.h"
#include "wpput.h"
#include "wplink.h"
#include "wpvars.h"
#include "wphost.h"
#include "wpgr31.h"
#include "wpwrite.h"
#include "writefixture.h"

namespace {

// Runs the document writer against a string in memory and compares the exact bytes it puts out.
// Each test builds beads or attribute structs by hand, has a wpWrite or wpputs call send them
// through out into text_, then empties text_ with take(), unfolded() or body(). The line column,
// terse switch, save version and file info are globals that the writer reads, so a test that
// changes one affects the writes after it. Beads put into the document are addressed by index,
// while those written directly are freed by the test.
class WriteItems : public EditTest {
protected:
  std::string text_;
  WpOutput out{2, nullptr, &text_};

  void SetUp() override {
    EditTest::SetUp();
    AGetDefaultFileInfo(&wpFileInfo);
    outLineLength = 0;
    WpTerseFile = 0;
  }
  // Terse mode is a global and some tests end with it set to 1, so it is cleared here as well as
  // in SetUp.
  void TearDown() override {
    WpTerseFile = 0;
    EditTest::TearDown();
  }
  // Resets the column along with the text. Folding depends on outLineLength, so without this the
  // next piece would fold early, as if it continued the previous line.
  std::string take() {
    std::string s = text_;
    text_.clear();
    outLineLength = 0;
    return s;
  }
  // The output with its line folds joined again, as a reader sees it.
  std::string unfolded() {
    std::string s = take(), joined;
    for (size_t i = 0; i < s.size(); ++i) {
      // A fold is three characters: backslash, newline, blank. Adding 2 here and 1 in the loop
      // step skips all of them, while a newline without the backslash before it is kept.
      if (s.compare(i, 3, "\\\n ") == 0) { i += 2; continue; }
      joined += s[i];
    }
    return joined;
  }
  // The body statements of the document's beads first..last, unfolded.
  std::string body(int first, int last) {
    // The range is inclusive at both ends, and the final true lets neighbouring text beads merge
    // into one statement. Tests that check the folds themselves must use take() instead.
    wpWriteBodyMaterial(wp, &out, wp->beads, wp->numBeads, first, last, true);
    return unfolded();
  }
  // Index where tests insert beads. Inserting here again puts the new beads ahead of those
  // inserted earlier, which move up by the number added.
  int flow() const { return wp->flowStart + 1; }
};

TEST_F(WriteItems, LongPiecesFoldAt80ColumnsAndEscapesAreNeverCut) {
  std::string line(200, 'x');
  // The first line holds 79 characters and the backslash, 80 columns in all. A continued line
  // spends one column on its leading blank, leaving 78, so 200 splits into 79 + 78 + 43.
  wpputs(wp, &out, line.c_str());
  EXPECT_EQ(take(), std::string(79, 'x') + "\\\n " + std::string(78, 'x') + "\\\n " + std::string(43, 'x'));

  // A newline inside a piece restarts the column count, so the column ends at 2 for "cd" and not
  // at 5.
  wpputs(wp, &out, "ab\ncd");
  EXPECT_EQ(outLineLength, 2);
  EXPECT_EQ(take(), "ab\ncd");

  // 500 bytes that all need escaping come out whole, 1500 characters, folded.
  std::string high(500, '\xe9');
  wpputs(wp, &out, high.c_str());
  // Copied before unfolded() empties text_, because the line lengths below must be measured with
  // the folds still in place.
  std::string s = text_;
  std::string joined = unfolded();
  EXPECT_EQ(joined.size(), 1500u);
  EXPECT_EQ(joined.substr(0, 6), "^oj^oj");
  for (size_t at = 0, nl; (nl = s.find('\n', at)) != std::string::npos; at = nl + 1)
    EXPECT_LE(nl - at, 80u);
}

// A stream that gathers its text in memory has its pieces escaped and folded
// straight into what it gathers, and text and paragraph statements built there: it
// writes what the general output writes, escapes cut by the line at every column,
// a NUL ending its piece, lines of every length, with escapes and without.
TEST_F(WriteItems, AGatheredStreamWritesWhatTheGeneralOutputWrites) {
  // The fixed seed yields the same sequence on every run, so a mismatch can be reproduced.
  std::mt19937 random(18);
  // The length is given because the last byte is a NUL, which would otherwise end the literal. The
  // order matters too: randomText draws from the first 4, the first 8 or all 9 of these bytes.
  const std::string awkward("\"\\\n\x7f^\xe9\x01\t\0", 9);
  // Texts of letters and blanks with awkward bytes among them; the first four of
  // those only, which the output takes as they stand once quoted, when it is to
  // escape none.
  auto randomText = [&](size_t most, bool withNul, bool noEscapes = false) {
    std::string t(random() % (most + 1), 'a');
    size_t kinds = noEscapes ? 4 : awkward.size() - (withNul ? 0 : 1);
    for (char& c : t) {
      // About one character in five comes from the awkward set; afterwards one in seven of all
      // positions is overwritten with a blank. The length may be 0, so empty texts occur too.
      c = random() % 5 ? char('a' + random() % 26) : awkward[random() % kinds];
      if (random() % 7 == 0) c = ' ';
    }
    return t;
  };
  // What write puts out through a memory buffer and through a gathered stream,
  // each from column 0, with the column and count after it.
  struct Written {
    std::string bytes;
    int column;
    long count;
  };
  // Calls write twice, so the callback must produce the same output each time and leave its input
  // unchanged. The byte count is a running total, hence the difference taken around each run.
  auto both = [&](const std::function<void(WpOutput*)>& write) {
    Written general, gathered;
    outLineLength = 0;
    long before = TotalOutputByteCount;
    write(&out);
    general = {text_, outLineLength, TotalOutputByteCount - before};
    // Besides emptying text_, this puts the column back to 0, so the second run starts folding
    // from the same place as the first.
    take();
    char* streamed = nullptr;
    size_t size = 0;
    FILE* stream = open_memstream(&streamed, &size);
    std::string kept;
    WpOutput g{0, stream, &kept};
    before = TotalOutputByteCount;
    write(&g);
    // The order matters: the flush passes on what is still gathered before the stream closes, and
    // open_memstream guarantees the buffer pointer and size only after a flush or close. The
    // buffer then belongs to the caller, who frees it.
    wpFlushOutput(&g);
    fclose(stream);
    gathered = {std::string(streamed, size), outLineLength, TotalOutputByteCount - before};
    free(streamed);
    outLineLength = 0;
    EXPECT_EQ(gathered.bytes, general.bytes);
    EXPECT_EQ(gathered.column, general.column);
    EXPECT_EQ(gathered.count, general.count);
    return general.bytes;
  };
  for (int32_t encoding : {1, 0}) {
    wpFileInfo.encoding = encoding;
    std::vector<std::string> pieces;
    // Every third piece may reach 300 characters and so span several output lines; the others stay
    // within 40, so that pieces also start and end at many different columns.
    for (int k = 0; k < 600; ++k) pieces.push_back(randomText(k % 3 ? 40 : 300, true));
    std::string written = both([&](WpOutput* o) {
      for (const std::string& p : pieces) wpputs(wp, o, p.data(), p.size());
    });
    // Makes sure the comparison covered folding at all; two outputs without a fold could agree and
    // prove nothing about it.
    EXPECT_NE(written.find("\\\n "), std::string::npos);
    // With encoding 1 the byte e9 must appear only in escaped form; with encoding 0 it must pass
    // through unchanged.
    EXPECT_EQ(written.find('\xe9') == std::string::npos, encoding != 0);
  }
  wpFileInfo.encoding = 1;
  int at = flow();
  std::vector<EdBead*> beads;
  // Beads take C strings, so no NUL is drawn here. Two of every three texts are limited to the
  // first four awkward bytes, and the rest may hold bytes that need escaping.
  for (int k = 0; k < 300; ++k) beads.push_back(text(randomText(k % 2 ? 30 : 200, false, k % 3 != 0).c_str()));
  insert(at, beads);
  for (int terse : {0, 1}) {
    WpTerseFile = terse;
    for (bool merge : {true, false})
      both([&](WpOutput* o) { wpWriteBodyMaterial(wp, o, wp->beads, wp->numBeads, at, wp->flowEnd, merge); });
  }
}

TEST_F(WriteItems, TextGroupsWriteOnlyFlaggedAttributes) {
  // The flags choose which attributes are written and textFlags gives their values, so a flagged
  // but clear bold bit gives no-bold. No flags give an empty string, whereas flagged values
  // without a keyword, such as 3 at bit 4 and 7 at bit 6, still leave the single blank that opens
  // the group.
  struct Case {
    uint32_t flags;
    uint16_t textFlags;
    int16_t size;
    const char* color;
    const char* expected;
  } cases[] = {
      {0, WP_TF_BOLD, 12, nullptr, ""},
      {WP_TM_BOLD | WP_TM_SIZE, 0, 12, nullptr, " no-bold size:12 "},
      {WP_TM_CAPS | WP_TM_UNDERLINE, 3u << 4 | 7u << 6, 0, nullptr, " "},
      {WP_TM_CAPS | WP_TM_UNDERLINE, 1u << 4 | 2u << 6, 0, nullptr, " capitals double-underline "},
      {WP_TM_COLOR | WP_TM_TAG, 0, 0, nullptr, " color:\"\" tag:\"\" "},
      {WP_TM_COLOR | WP_TM_HYPHENATE | WP_TM_ITALIC, WP_TF_HYPHENATE, 0, "Red", " no-italic hyphenate color:\"Red\" "},
  };
  for (const Case& c : cases) {
    WpTextAttrs a{};
    a.textFlags = c.textFlags;
    a.size = c.size;
    a.color = c.color ? WpColorName(wp, c.color) : nullptr;
    wpWriteTextAtts(wp, &out, c.flags, &a);
    EXPECT_EQ(unfolded(), c.expected) << c.expected;
  }
}

TEST_F(WriteItems, ParagraphGroupsFollowTheLineSpacingModes) {
  // Mode 5 repeats the count height as lineSpacing2, and mode 4 does not. Modes 7 and 1 are both
  // written as mode 6 with a count height of 1000 in place of the given 1200, and only mode 1
  // keeps its lineSpacing of 240.
  struct Case {
    int mode;
    int32_t countHeight;
    int32_t lineSpacing;
    const char* expected;
  } cases[] = {
      {5, 1200, 0,
       " lineSpacingMode2:5 lineSpacingMode:1 lineSpacingCountHeight:1200 lineSpacing2:1200 lineSpacingSep:30 "},
      {4, 900, 0, " lineSpacingMode2:4 lineSpacingMode:2 lineSpacingCountHeight:900 lineSpacingSep:30 "},
      {7, 1200, 240, " lineSpacingMode2:6 lineSpacingMode:0 lineSpacingCountHeight:1000 lineSpacingSep:30 "},
      {1, 1200, 240,
       " lineSpacing:240 lineSpacingMode2:6 lineSpacingMode:0 lineSpacingCountHeight:1000 lineSpacingSep:30 "},
  };
  for (const Case& c : cases) {
    auto* p = static_cast<EdParagraphBead*>(bead(ED_PARAGRAPH));
    p->ownFlags = 1;
    // Marks the paragraph as having no measured spacing, so that the attributes alone decide what
    // is written.
    p->ownLineSpacing = WP_NO_LINE_SPACING;
    WpParaAttrs a{};
    a.lineSpacingMode2 = uint8_t(c.mode);
    a.lineSpacingCountHeight = c.countHeight;
    a.lineSpacing = c.lineSpacing;
    a.lineSpacingSep = 30;
    wpWriteParaAtts(wp, &out, WP_PM_LINEGROUP, &a, p);
    EXPECT_EQ(unfolded(), c.expected) << c.mode;
    EdFreeBead(wp, p);
  }
  // The measured spacing wins in modes 4 to 6; the no-spell bit reads inverted.
  auto* p = static_cast<EdParagraphBead*>(bead(ED_PARAGRAPH));
  p->ownFlags = 1;
  // This 288 is what must appear as lineSpacing, not the 240 set in the attributes below.
  p->ownLineSpacing = 288;
  WpParaAttrs a{};
  a.lineSpacingMode2 = 6;
  a.lineSpacing = 240;
  a.lineSpacingCountHeight = 1000;
  // The value 3 at bit 3 is full justification. Keywords come out in the writer's own order, with
  // justification and spelling before the line spacing and level last, whatever the order of the
  // mask.
  a.paraFlags = WP_PF_NOSPELL | 3u << 3;
  a.level = -2;
  wpWriteParaAtts(wp, &out, WP_PM_LINEGROUP | WP_PM_NOSPELL | WP_PM_JUSTIFY | WP_PM_LEVEL, &a, p);
  EXPECT_EQ(unfolded(), " justifyFull no-spellcheck lineSpacing:288 lineSpacingMode2:6 lineSpacingMode:0 "
                    "lineSpacingCountHeight:1000 lineSpacingSep:0 level:-2 ");
  EdFreeBead(wp, p);
}

TEST_F(WriteItems, BorderTabAndFrameGroups) {
  WpBorderAttrs b{};
  b.lines[WP_BORDER_TOP] = {15, 1, 0, WpColorName(wp, "Blue")};
  // Only the foreground colour is set, and the two names left null must still hold their places as
  // empty quotes.
  b.shadingStyle = 22;
  b.fgColor = WpColorName(wp, "Red");
  b.dropShadow = 40;
  wpWriteBorderAtts(wp, &out, 1u << WP_BORDER_TOP | WP_BM_SHADING | WP_BM_DROPSHADOW, &b);
  EXPECT_EQ(take(), " topBorder:15:1:\"Blue\" shading:22:\"Red\":\"\":\"\" dropShadow:40 ");

  WpTabStop tabs[3] = {};
  // The leader may be the single character in the second field or the text in the last one; both
  // come out quoted after the position. The third stop has type 5, which has no keyword, and is
  // left out.
  tabs[0] = {3, '.', {}, 2880, {}};
  tabs[1] = {0, 0, {}, 720, {'.', '.'}};
  tabs[2] = {5, 0, {}, 100, {}};
  wpWriteTabs(wp, &out, 1, 3, tabs);
  EXPECT_EQ(take(), " localTabs decimalTab:2880:\".\" leftTab:720:\"..\" ");
  // A first argument of 0 writes nothing, whereas 1 with no stops still writes the bare localTabs
  // keyword. The one take() below covers both calls.
  wpWriteTabs(wp, &out, 0, 3, tabs);
  wpWriteTabs(wp, &out, 1, 0, tabs);
  EXPECT_EQ(take(), " localTabs ");

  // Type 0 writes nothing and type 1 noFrame. Four equal margins shrink to one frameMargin, a
  // single different one brings out all four, and four zeros write none. Width 7 and height 8
  // appear only in the case whose bits ask for them.
  struct Case {
    int type;
    uint32_t bits;
    int32_t margins[4];
    const char* expected;
  } cases[] = {
      {0, 0, {}, ""},
      {1, 0, {}, " noFrame "},
      {2, 0, {100, 100, 100, 100}, " xpos:5 ypos:6 frameMargin:100 "},
      {2, 0, {100, 100, 100, 0},
       " xpos:5 ypos:6 leftFrameMargin:100 rightFrameMargin:100 topFrameMargin:100 bottomFrameMargin:0 "},
      {2, 1u | 3u << 2 | 2u << 5 | 1u << 7 | 2u << 9 | 1u << 11 | 2u << 12, {},
       " jumpOver xposTypeOutside xposColumnRelative xpos:5 yposTypeCenter yposParaRelative ypos:6 width:7 "
       "minHeight:8 "},
  };
  for (const Case& c : cases) {
    WpFrameAttrs f{c.bits, 5, 6, 7, 8, c.margins[0], c.margins[1], c.margins[2], c.margins[3]};
    wpWriteFrameAttrs(wp, &out, c.type, &f);
    EXPECT_EQ(unfolded(), c.expected) << c.expected;
  }
}

TEST_F(WriteItems, TextBeadsMergeWhileAttributesAgreeAndUpTo2047Characters) {
  int at = flow();
  // The different colour is what stops this bead from joining the two before it, which merge into
  // "aa".
  auto* red = text("b");
  red->attrs->text.v.color = WpColorName(wp, "Red");
  red->attrs->text.textMask = WP_TM_COLOR;
  insert(at, {text("a"), text("a"), red});
  EXPECT_EQ(body(at, at + 2), "<text \"aa\">\n<text \"b\" color:\"Red\" >\n");

  int start = flow();
  std::string k(1000, 'k');
  // Two beads make 2000 characters, and a third would make 3000, beyond the limit of 2047. It
  // starts a statement of its own whole; beads are not split to fill the first one up.
  insert(start, {text(k.c_str()), text(k.c_str()), text(k.c_str())});
  EXPECT_EQ(body(start, start + 2),
            "<text \"" + k + k + "\">\n<text \"" + k + "\">\n");

  // Terse output shortens the listed keywords only.
  WpTerseFile = 1;
  // The insertion above moved the earlier beads up by three, so start + 3 is the first "a". A
  // range of one bead keeps it from merging with the next.
  int para = EdSearchForBeadType(wp, start, ED_PARAGRAPH);
  EXPECT_EQ(body(start + 3, start + 3), "<T \"a\">\n");
  EXPECT_EQ(body(para, para), "<P \"Normal\">\n");
}

TEST_F(WriteItems, BreaksMarkersSectionsAndRowsByTheirFields) {
  auto* odd = static_cast<EdPageBreakBead*>(bead(ED_PAGE_BREAK));
  odd->kind = 1;
  auto* kept = static_cast<EdMarkerBead*>(bead(ED_MARKER));
  // The persistent flag decides whether a marker is written at all; the marker named "gone" lacks
  // it and leaves no trace in the output.
  kept->persistent = kept->deletable = 1;
  std::strcpy(kept->name, "here");
  auto* lost = static_cast<EdMarkerBead*>(bead(ED_MARKER));
  std::strcpy(lost->name, "gone");
  int at = flow();
  insert(at, {bead(ED_PAGE_BREAK), odd, bead(ED_COLUMN_BREAK), kept, lost});
  EXPECT_EQ(body(at, at + 4), "<page_break>\n<page_break odd_page>\n<column_break>\n<marker \"here\" deletable>\n");
  // At save version 311 even the persistent marker is dropped. The version is a global, so it goes
  // back to 0 before the section is written.
  WpSaveVersion = 311;
  EXPECT_EQ(body(at + 3, at + 3), "");
  WpSaveVersion = 0;

  int secAt = wp->flowEnd - 1;
  auto* sec = WpBead<EdSectionBead>(wp, secAt);
  sec->columns = 2;
  sec->gutterWidth = 360;
  sec->sectNumFmt = 1;
  sec->sectNumCtl = 2;
  sec->sectNumVal = 4;
  // A format of -1 is itself written, but the pageNumCtl of 3 set next does not appear in the
  // statement.
  sec->pageNumFmt = -1;
  sec->pageNumCtl = 3;
  sec->hdrFtrMode[WP_HF_ODD_FOOTER] = 2;
  // Mode 4 writes UseGlossary followed by the name, and mode 2 writes None. Headers and footers
  // left at mode 0 are omitted.
  sec->hdrFtrMode[WP_HF_FIRST_HEADER] = 4;
  std::strcpy(sec->hdrFtrName[WP_HF_FIRST_HEADER], "G");
  std::strcpy(sec->sectPageSep, "-");
  EXPECT_EQ(body(secAt, secAt),
            "<section  pageWidth:0 pageHeight:0 leftMargin:0 rightMargin:0 topMargin:0 bottomMargin:0 "
            "bindingMargin:0 columns:2 gutterWidth:360 firstHeader:UseGlossary \"G\" oddFooter:None sectNumFmt:1 sectNumCtl:2 sectNumVal:4 sectPageSep:\"-\" pageNumFmt:-1>\n");

  // The helper returns the row start, the text and the cell end in that order, which is what the
  // indexes 0 and 2 below rely on.
  std::vector<EdBead*> cells = row({"x"});
  auto* r = static_cast<EdRowStartBead*>(cells[0]);
  r->heading = 1;
  r->justify = 2;
  r->heightMode = 2;
  r->height = 300;
  auto* ce = static_cast<EdCellEndBead*>(cells[2]);
  ce->attrs->width = 1440;
  ce->attrs->cellAlign = 1;
  ce->attrs->border.borderMask = WP_BM_HMARGIN;
  ce->attrs->border.v.horizontalMargin = 20;
  ce->cellFlags |= ED_CELL_LOCKED | (2u << ED_CELL_CASE_SHIFT);
  ce->promptText = "Say \"x\"";
  int rowAt = flow();
  insert(rowAt, cells);
  EXPECT_EQ(body(rowAt, rowAt + 2),
            "<row_start heading justifyRight minHeight:300>\n<text \"x\">\n"
            "<cell_end center width:1440 lastCellInRow locked case:2  promptText:\"Say \\\"x\\\"\" horizontalMargin:20 >\n");
}

TEST_F(WriteItems, FieldValuesAreOmittedOrKeptByTheDecision) {
  // A value is dropped only for the inset that is neither editable nor saved in the background.
  // The index field, type 21, keeps its value even though it is marked outDated, and a background
  // save writes the value without that mark.
  struct Case {
    const char* what;
    int type;
    bool editable;
    bool background;
    const char* expected;
  } cases[] = {
      {"inset, not editable", 7, false, false,
       "<start_field fieldType:7 docType:0 appType:0 outDated>\n<text \"m\">\n<field_value>\n<end_field>\n"},
      {"inset, editable", 7, true, false,
       "<start_field fieldType:7 docType:0 appType:0 editable>\n<text \"m\">\n<field_value>\n<text \"v\">\n"
       "<end_field>\n"},
      {"index", 21, false, false, "<start_field fieldType:21 outDated>\n<text \"m\">\n<field_value>\n<text \"v\">\n"
                                  "<end_field>\n"},
      {"background save", 7, false, true,
       "<start_field fieldType:7 docType:0 appType:0>\n<text \"m\">\n<field_value>\n<text \"v\">\n<end_field>\n"},
  };
  for (const Case& c : cases) {
    KelData flag = KvMakeBoolData(c.background);
    WpSetDocVar(wp, "BackgroundSave$", flag);
    KvFreeData(flag);
    EdFieldStartBead* f = field(c.type);
    if (c.editable) f->fieldFlags |= ED_FLD_EDITABLE;
    int at = flow();
    insert(at, {f, text("m"), bead(ED_FIELD_SPLIT), text("v"), bead(ED_FIELD_END)});
    EXPECT_EQ(body(at, at + 4), c.expected) << c.what;
    // Removes all five beads again, so that each case starts from the same document.
    edDeleteSomeBeads(wp, at, 5);
  }
}

// A link field names its file on a line of its own after the field statement;
// a blank name, another field type or a name that would break the line gives none.
TEST_F(WriteItems, LinkFieldsNameTheirFileOnALinkLine) {
  struct Case {
    int type;
    std::vector<std::string> args;
    const char* line;
    int isUrl;
  } cases[] = {
      {6, {"link", "report.wp"}, "*LINK report.wp\n", 0},
      {6, {"link", "HTTP://host/a b.wp", "-picture"}, "*LINK HTTP://host/a b.wp\n", 1},
      {6, {"link", " \t "}, "", 0},
      {6, {"link"}, "", 0},
      {6, {"link", "a\n<end_document>"}, "", 0},
      {7, {"local_inset", "report.wp"}, "", 0},
  };
  for (const Case& c : cases) {
    EdFieldStartBead* f = fieldWith(c.type, c.args);
    // Both start at -1, a value no case expects, so a call that left either one unset would be
    // noticed.
    int isUrl = -1, code = -1;
    char* name = WpEvalLinkFileFieldName(wp, f, &isUrl, &code);
    EXPECT_EQ(isUrl, c.isUrl) << c.args.back();
    EXPECT_EQ(code, 0);
    TaskFree(wp->task, name);
    int at = flow();
    insert(at, {f, bead(ED_FIELD_SPLIT), bead(ED_FIELD_END)});
    std::string s = body(at, at + 2);
    // If there were no newline, npos + 1 would wrap to 0 and leave firstLine empty, which the
    // prefix check below then reports.
    std::string firstLine = s.substr(0, s.find('\n') + 1);
    std::string after = s.substr(firstLine.size());
    EXPECT_EQ(firstLine.rfind("<start_field fieldType:", 0), 0u) << s;
    EXPECT_EQ(after, std::string(c.line) + "<field_value>\n<end_field>\n") << c.args.back();
    edDeleteSomeBeads(wp, at, 3);
  }
}

TEST_F(WriteItems, DataBlocksAndVariables) {
  unsigned char bytes[100];
  for (int i = 0; i < 100; ++i) bytes[i] = uint8_t(i);
  KelData bin = KvMakeBinaryData(100, bytes);
  WpSetDocVar(wp, "Blob", bin);
  KvFreeData(bin);
  int v = EdFindDocVar(wp, "Blob");
  // Uses take() and not body(), because the lengths of the raw lines are what is checked. Each
  // byte becomes two characters, so 100 bytes give 200, split as 72 + 72 + 56.
  wpWriteBodyMaterial(wp, &out, wp->beads, wp->numBeads, v, v, true);
  std::string s = take();
  std::vector<size_t> lengths;
  for (size_t at = s.find('\n') + 1, nl; (nl = s.find('\n', at)) != std::string::npos; at = nl + 1)
    lengths.push_back(nl - at);
  EXPECT_EQ(s.substr(0, 36), "<variable \"Blob\"<start_data binary>\n");
  EXPECT_EQ(lengths, (std::vector<size_t>{72, 72, 56, 10, 1}));  // ... "<end_data>", ">"

  KelData arr = KvMakeArray(0);
  // Each add returns the array to carry on with, so arr must be assigned from every call. The data
  // value 0 added last is written as null.
  arr = KvAddIntToArray(arr, 0, 1);
  arr = KvAddFloatToArray(arr, 1, 2.5);
  arr = KvAddStrToArray(arr, 2, "a\"b\\c\nd");
  arr = KvAddDataToArray(arr, 3, 0);
  WpSetDocVar(wp, "List", arr);
  KvFreeData(arr);
  v = EdFindDocVar(wp, "List");
  EXPECT_EQ(body(v, v), "<variable \"List\" < 1 2.5 \"a\\\"b\\\\c\\nd\" null>>\n");

  // Graphics text is copied as it stands, including the control byte, while the object's ascii
  // data has its angle brackets, asterisk, tab and newline escaped.
  const char graphics[] = "*BEGIN GRAPHICS VERSION=500/320 ENCODING=7BIT\n\x01raw\n*END GRAPHICS\n";
  int at = flow();
  insert(at, {graphicsBead(wp, "Pic", graphics), objectBead(wp, "Note", "a<b>\t*\n", false)});
  EXPECT_EQ(body(at, at + 1), std::string("<graphics \"Pic\">\n<start_data Corvex>\n") + graphics +
                                  "<end_data>\n<object \"Note\" docType:0 appType:0>\n<start_data ascii>\n"
                                  "a\\<b\\>\\t\\*\\n\n<end_data>\n");
  WpSaveVersion = 311;
  EXPECT_EQ(body(at + 1, at + 1), "<object \"Note\" docType:0 appType:0>\n<start_data ascii>\n"
                                  "a\\<b\\>\\t\\*\\n\n<end_data>\n");
  WpSaveVersion = 0;
}

// Saved below revision 400, an embedded graphics document is written in the 3.11
// form that older readers know; one the codec cannot read keeps its bytes.
TEST_F(WriteItems, GraphicsOfOldRevisionsInThe311Form) {
  const std::string drawing =
      kgDrawingText([](GE* ge, CvtState* st) { CvtRoundRect(ge, st, 100, 200, 900, 700, 40, 40); });
  // Cut off before the word PICTURE, the text is no longer a complete drawing, which makes it the
  // case the codec cannot read.
  const std::string cut = drawing.substr(0, drawing.find("PICTURE"));

  WpInstallGraphics31();
  int at = flow();
  insert(at, {graphicsBead(wp, "Pic", drawing), graphicsBead(wp, "Cut", cut)});
  // The hook is already installed here, yet at save version 0 the drawing is written byte for
  // byte. The conversion depends on the version as well as the hook.
  EXPECT_EQ(body(at, at), "<graphics \"Pic\">\n<start_data Corvex>\n" + drawing + "<end_data>\n");
  WpSaveVersion = 311;
  // Both outputs are taken before the version and hook are put back, and the checks follow after
  // that, so no later test sees either global changed.
  const std::string old = body(at, at);
  const std::string kept = body(at + 1, at + 1);
  WpSaveVersion = 0;
  WpGraphicsTo31Hook = nullptr;
  EXPECT_EQ(old.rfind("<graphics \"Pic\">\n<start_data Corvex>\n*START GRAPHICS VERSION=311 ENCODING=7BIT\n", 0), 0u)
      << old;
  EXPECT_NE(old.find("\nRECTANGLE \n ORIGIN (100,200) CORNER (900,700)\n XYRAD 40 40\n OUTLINE\n"), std::string::npos)
      << old;
  EXPECT_NE(old.find("*END GRAPHICS\n<end_data>\n"), std::string::npos) << old;
  EXPECT_NE(kept.find(cut), std::string::npos) << kept;
  EXPECT_EQ(kept.find("VERSION=311"), std::string::npos) << kept;
}

TEST_F(WriteItems, PicturesWriteTheirSourceBoxAndOriginalSize) {
  auto* pic = static_cast<EdBitmapBead*>(bead(ED_BITMAP));
  pic->appId = 2;
  pic->bitmapFlags2 = ED_BM2_BUILTIN;
  pic->bitmapFlags = 0;
  pic->xScale = pic->yScale = 1.0;
  KelData box = KvMakeArray(0);
  // The box holds 10, 20 and 30, which come out as xOffset, yOffset and srcWidth. There is no
  // fourth item, so no source height is written.
  for (int k = 0; k < 3; ++k) box = KvAddIntToArray(box, k, (k + 1) * 10);
  KelData source = KvMakeArray(0);
  source = KvAddArrayToArray(source, 0, box);  // the array takes the box
  pic->source = source;
  pic->flags |= ED_FLAG15;
  pic->picOrigWidth = 500;
  // Only the width is marked as known, so picOrigWidth is written and no original height follows
  // it.
  pic->picOrigWidthKnown = 1;
  pic->flags |= 1u << ED_CHANGE_SHIFT;
  int at = flow();
  insert(at, {pic});
  EXPECT_EQ(body(at, at), "<picture \"\" builtIn appId:2 clipMode:0 width:0 height:0 "
                          "picSource:\"@1\\n@3\\n#10\\n#20\\n#30\\n\" xOffset:10 yOffset:20 "
                          "srcWidth:30 picOrigXoffset:0 picOrigYoffset:0 picOrigWidth:500 Changes:Added>\n");
}

// The source text is the host's: whatever a source holds comes back from it whole.
TEST_F(WriteItems, PictureSourcesComeBackFromTheirText) {
  KelData v = KvMakeArray(0);
  v = KvAddStrToArray(v, 0, "a \"quoted\"\r\nline\\");
  v = KvAddFloatToArray(v, 1, -2.25);
  // The length of 5 is passed explicitly because the data begins with a NUL byte.
  v = KvAddBinaryToArray(v, 2, 5, "\0\x01\xff<>");
  v = KvAddIntToArray(v, 3, -7);
  std::string text = KvKelDataToInsetStr(v);
  ASSERT_FALSE(text.empty());
  KelData back = KvInsetStrToKelData(text.c_str());
  EXPECT_TRUE(KvDataEqual(back, v)) << text;
  KvFreeData(back);
  KvFreeData(v);
  EXPECT_EQ(KvInsetStrToKelData(""), KV_NULL);
  // An array cut short keeps its count; the missing items are null.
  back = KvInsetStrToKelData("@9\n#1\n");
  EXPECT_EQ(KvArraySize(back), 9);
  EXPECT_EQ(KvArrayElement(back, 0), KvMakeIntData(1));
  EXPECT_EQ(KvArrayElement(back, 8), KV_NULL);
  KvFreeData(back);
  // A picture without a source writes no source items.
  int at = flow();
  insert(at, {bead(ED_BITMAP)});
  EXPECT_EQ(body(at, at).find("picSource"), std::string::npos);
}

TEST_F(WriteItems, EquationTokensMergeLettersAndNameAlignments) {
  auto* eq = static_cast<EdEquationBead*>(bead(ED_EQUATION));
  wpEqnDefaultSettings(eq);
  eq->styles[0].name = EqnHashName(wp, "Math");
  // Math is flagged bold but its bold text bit is not set here, and no style statement is expected
  // for it. Vector has both and gets one.
  eq->styles[0].attrFlags = WP_TM_BOLD;
  eq->styles[1].name = EqnHashName(wp, "Vector");
  eq->styles[1].attrFlags = WP_TM_BOLD;
  eq->styles[1].attrs.textFlags = WP_TF_BOLD;
  constexpr int n = 9;
  // The tokens sit directly behind the bead in the same block. The block may move when it grows,
  // so eq is reassigned and the token pointer is fetched only afterwards; the added room is
  // uninitialised until the memset.
  eq = static_cast<EdEquationBead*>(TaskRealloc(0, eq, sizeof *eq + n * sizeof(EqnToken)));
  eq->numToks = n;
  EqnToken* t = EdEqnTokens(eq);
  std::memset(t, 0, n * sizeof(EqnToken));
  t[0] = {};
  t[0].type = 3;  // pile alignment: equals
  t[0].subtype = 3;   // matrix rows: baseline
  // Four one-letter symbol tokens. The first three agree in their attributes and merge into "abc";
  // the italic flag set on the fourth below gives "d" a statement of its own.
  for (int k = 1; k <= 4; ++k) {
    t[k].kind = 2;
    t[k].type = 1;
    t[k].text[0] = "abcd"[k - 1];
  }
  t[4].attrFlags = WP_TM_ITALIC;
  t[5].kind = 2;
  t[5].type = 1;
  t[5].subtype = 4;  // a space of amount 0
  t[6].kind = 2;
  t[6].type = 9;
  // For a matrix token the first two text entries are numbers, 2 rows and 3 columns, not
  // characters.
  t[6].text[0] = 2;
  t[6].text[1] = 3;
  t[7].kind = 5;
  t[8].kind = 1;
  // The token of kind 5 is reported on standard output and not in the document text, so that
  // stream is captured too. Writing goes on after it and still reaches eqn_end.
  testing::internal::CaptureStdout();
  wpWriteEquationBead(wp, &out, eq);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "unknown equation token type\n");
  EXPECT_EQ(take(), "<style \"Vector\" bold >\n"
                    "<eqn_begin pileAlign:equalsAlign matrixRowAlign:baselineAlign >\n"
                    "<tmpl symbol \"abc\" >\n<tmpl symbol \"d\"  no-italic >\n<tmpl symbol alignMarker >\n"
                    "<tmpl matrix matrixRows:2 matrixCols:3 >\n<>\n<eqn_end>\n");
  EdFreeBead(wp, eq);
}

}  // namespace
