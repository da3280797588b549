// Copy, cut and paste: copies that carry what they refer to, pasted into the same
// or another document, and the clipboard as another X client (xclip) sees and
// fills it on a private X server.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "editfixture.h"
#include "kelbdata.h"
#include "kvdatafile.h"
#include "kvlinks.h"
#include "kvselection.h"
#include "wpclip.h"
#include "wpcopy.h"
#include "wpfield.h"
#include "wpnames.h"
#include "wpnav.h"
#include "wpinset.h"
#include "wpnotice.h"
#include "wppaste.h"
#include "wppara.h"
#include "wpput.h"
#include "wpstyles.h"
#include "wpvars.h"
#include "wpwrite.h"
#include "wpbead.h"
#include "xclip.h"
#include "xserver.h"

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libgtk-x11\nleak:libgdk-x11\nleak:libfontconfig\nleak:libglib\nleak:libgobject\nleak:libX11\n"
         "leak:libpango\nleak:libcairo\n";
}

namespace {

namespace fs = std::filesystem;

bool display() {
  static kvtesting::PrivateXServer server;
  static const bool set = !server.display().empty() && setenv("DISPLAY", server.display().c_str(), 1) == 0;
  return set && KvSelectionInit() == 1;
}

class Clip : public EditDirTest {
protected:
  void TearDown() override {
    // The selections offered go with the document.
    if (display()) {
      KvClearSelection(WpSelectionWindow(wp), 1);
      KvClearSelection(WpSelectionWindow(wp), 0);
    }
    WpClearCopyBuffer(wp, WP_COPY_CLIPBOARD);
    WpClearCopyBuffer(wp, WP_COPY_PRIMARY);
    EditDirTest::TearDown();
  }
  // Two paragraphs, the second holding a field whose method is "M" and value "V".
  void twoParagraphs() {
    int at = addParagraph(wp->flowStart + 1, "alpha beta");
    auto* fs = field(1);
    auto* end = bead(ED_FIELD_END);
    EdSetFieldLevel(end, 1);
    EdTextBead* method = text("M");
    EdSetFieldLevel(method, 1);
    EdTextBead* value = text("V");
    EdSetFieldLevel(value, 1);
    auto* split = bead(ED_FIELD_SPLIT);
    EdSetFieldLevel(split, 1);
    insert(at, {text("gamma "), fs, method, split, value, end});
  }
  // The clipboard copy, taken over from the instance.
  EdBead** takeCopy(int* count) {
    EdBead** copy = wp->clipBeads;
    *count = wp->numClipBeads;
    wp->clipBeads = nullptr;
    wp->numClipBeads = 0;
    return copy;
  }
  void freeCopy(EdBead** copy, int count) {
    for (int i = 1; i < count; ++i) EdFreeBead(wp, copy[i]);
    TaskFree(wp->task, copy);
  }
  // The copy of the whole main flow, taken over, with a second document set up in
  // wp; backToFirst frees the second document and the copy.
  struct Copied {
    EdBead** beads;
    int count;
    WPX* first;
  };
  Copied copyFlowIntoSecond() {
    selectFlow();
    WpDoCopy(wp, WP_COPY_CLIPBOARD);
    Copied c{nullptr, 0, wp};
    c.beads = takeCopy(&c.count);
    SetUpSecond();
    return c;
  }
  void backToFirst(const Copied& c) {
    TearDownSecond();
    wp = c.first;
    freeCopy(c.beads, c.count);
  }
  // Another program (xclip) offers the data in the target; the paste command
  // takes it while that program serves it.
  void pasteFromXclip(const std::string& target, const std::string& data) {
    const pid_t owner = serveWithXclip("clipboard", target, data);
    WpPaste(wp);
    kill(owner, SIGTERM);
    waitpid(owner, nullptr, 0);
  }
  // xclip takes the selection and serves the data in the target until it is
  // killed; returns once it serves them.
  pid_t serveWithXclip(const char* selection, const std::string& target, const std::string& data) {
    const fs::path in = dir / "in.data";
    std::ofstream(in, std::ios::binary) << data;
    const pid_t owner = fork();
    if (owner == 0) {
      if (!freopen(in.c_str(), "r", stdin) || !freopen("/dev/null", "w", stdout) ||
          !freopen("/dev/null", "w", stderr))
        _exit(126);
      execlp("xclip", "xclip", "-quiet", "-t", target.c_str(), "-i", "-selection", selection,
             static_cast<char*>(nullptr));
      _exit(127);
    }
    std::string seen;
    for (int k = 0; k < 2000 && seen != data; ++k)
      seen = kvtesting::XclipRun({"-o", "-selection", selection, "-t", target}, dir, KvPumpSelections);
    EXPECT_EQ(seen, data);
    return owner;
  }
  // A second document in wp, freed by TearDownSecond.
  void SetUpSecond() { DocTest::SetUp(); }
  void TearDownSecond() { EditTest::TearDown(); }
  // Frees the second document as the application does: its offers forget it.
  void FreeSecond() {
    if (WpForgetSelectionsHook) WpForgetSelectionsHook(wp);
    TearDownSecond();
  }
  void selectFlow() {
    wp->selStart = {wp->flowStart + 1, 0};
    wp->selEnd = {wp->flowEnd - 1, 0};
  }
  std::string saved(const char* name) {
    std::string path = (dir / name).string(), message;
    WpDocFile file;
    EXPECT_EQ(WpWritePassedDoc(wp, wp->beads, wp->numBeads, &file, path.c_str(), &message), 0) << message;
    return readFile(path);
  }
  std::string classes(int first, int last) {
    std::string out;
    for (int i = first; i <= last; ++i) out += std::to_string(wp->beads[i]->beadClass) + " ";
    return out;
  }
};

// The copy is a document: skeleton, the style its paragraphs use, the copied
// material in the main flow, never the flow's last section.
TEST_F(Clip, CopyCarriesStylesAndLeavesTheLastSection) {
  WpInsertStyle(wp, style("Quote", "Normal"), nullptr, true, false);
  WpInsertStyle(wp, style("Unused", "Normal"), nullptr, true, false);
  addParagraph(wp->flowStart + 1, "quoted", "Quote");
  const std::string before = saved("before.wp");
  selectFlow();
  wp->modified = false;
  WpDoCopy(wp, WP_COPY_CLIPBOARD);
  EXPECT_EQ(saved("after.wp"), before) << "copying changes nothing";
  EXPECT_FALSE(wp->modified);
  std::vector<int> cls;
  std::vector<std::string> styles;
  for (int i = 1; i < wp->numClipBeads; ++i) {
    cls.push_back(wp->clipBeads[i]->beadClass);
    if (cls.back() == ED_STYLE) styles.push_back(static_cast<EdStyleBead*>(wp->clipBeads[i])->attrs->styleName);
  }
  EXPECT_EQ(styles, (std::vector<std::string>{"Normal", "Quote"}));
  EXPECT_EQ(std::count(cls.begin(), cls.end(), ED_SECTION), 0);
  EXPECT_EQ(cls.front(), ED_DOCUMENT_START);
  EXPECT_EQ(cls.back(), ED_DOCUMENT_END);
  EXPECT_EQ(WpCopyPlainText(wp, wp->clipBeads, wp->numClipBeads), "quoted\n\n");
}

// Part of a text bead: only the selected characters; a field gives its value.
TEST_F(Clip, PlainTextOfPartsAndFields) {
  twoParagraphs();
  wp->selStart = {wp->flowStart + 1, 6};
  wp->selEnd = {wp->flowEnd - 1, 0};
  WpDoCopy(wp, WP_COPY_PRIMARY);
  EXPECT_EQ(WpCopyPlainText(wp, wp->primBeads, wp->numPrimBeads), "beta\ngamma V\n");
}

// A cell selection of two columns whose second row has one selected cell: the
// row is padded with an empty cell of width 250, padded and last in its row.
TEST_F(Clip, ShortRowsArePadded) {
  int at = insert(wp->flowStart + 1, row({"a", "b"}));
  insert(at, row({"c"}));
  for (int i = wp->flowStart + 1; i < at + 4; ++i)
    if (wp->beads[i]->beadClass != ED_ROW_START) wp->beads[i]->flags |= ED_IN_TABLE;
  wp->selStart = {wp->flowStart + 2, 0};
  wp->selEnd = {at + 2, 0};
  wp->selColumns = 2;
  WpDoCopy(wp, WP_COPY_CLIPBOARD);
  int padded = 0;
  for (int i = 1; i < wp->numClipBeads; ++i) {
    if (wp->clipBeads[i]->beadClass != ED_CELL_END) continue;
    auto* c = static_cast<EdCellEndBead*>(wp->clipBeads[i]);
    if (!(c->cellFlags & ED_CELL_PADDED)) continue;
    ++padded;
    EXPECT_EQ(c->attrs->width, 250);
    EXPECT_TRUE(c->cellFlags & ED_CELL_LASTINROW);
  }
  EXPECT_EQ(padded, 1);
  wp->selColumns = 0;
}

// Pasting into another document: its own styles stay unless the overwrite list
// names them; footnotes get new numbers and their references follow.
TEST_F(Clip, PasteIntoAnotherDocumentMergesNames) {
  WPX* a = wp;
  auto* quote = style("Quote", "Missing");
  quote->attrs->nextStyleName = WpStyleName(wp, "Normal");
  WpInsertStyle(wp, quote, nullptr, true, false);
  addParagraph(wp->flowStart + 1, "from a", "Quote");
  selectFlow();
  WpDoCopy(wp, WP_COPY_CLIPBOARD);
  int count = 0;
  EdBead** copy = takeCopy(&count);
  // The second document, with a Quote style of its own.
  for (const char* overwrite : {static_cast<const char*>(nullptr), "Quote\0"}) {
    SetUpSecond();
    WpInsertStyle(wp, style("Quote", "Normal"), nullptr, true, false);
    wp->selStart = wp->selEnd = {wp->flowStart + 1, 0};
    if (overwrite) {
      wp->styleOverwriteList = static_cast<char*>(TaskCalloc(wp->task, 8, 1));
      std::memcpy(wp->styleOverwriteList, overwrite, 6);
    }
    WpDoPaste(wp, copy, count);
    EXPECT_EQ(flowTexts(), "from a");
    int q = EdFindStyleByName(wp, WpStyleName(wp, "Quote"));
    ASSERT_GT(q, 0);
    const bool replaced = WpBead<EdStyleBead>(wp, q)->attrs->nextStyleName != nullptr;
    EXPECT_EQ(replaced, overwrite != nullptr);
    if (overwrite) {
      EXPECT_STREQ(WpBead<EdStyleBead>(wp, q)->attrs->parentName, "Normal") << "a parent nowhere defined";
    }
    EXPECT_EQ(structureProblems(), "");
    TearDownSecond();
  }
  wp = a;
  freeCopy(copy, count);
}

// A footnote pasted twice gets two new numbers above the document's, and the
// reference in each pasted range names its own body.
TEST_F(Clip, PastedFootnotesAreRenumbered) {
  const int t = wp->flowStart + 1;
  addParagraph(t, "body text");
  wp->selStart = wp->selEnd = {t, 4};
  WpInsertFootnote(wp, "footnote");
  const Copied copied = copyFlowIntoSecond();
  EdBead** copy = copied.beads;
  const int count = copied.count;
  wp->lastFootnoteNum = 3;
  for (int k = 0; k < 2; ++k) {
    wp->selStart = wp->selEnd = {wp->flowStart + 1, 0};
    WpDoPaste(wp, copy, count);
  }
  std::vector<std::string> refs, bodies;
  for (int i = 1; i < wp->numBeads; ++i) {
    if (wp->beads[i]->beadClass == ED_FIELD_START && WpBead<EdFieldStartBead>(wp, i)->fieldType == 4 && i < wp->flowEnd)
      refs.push_back(WpBead<EdFieldStartBead>(wp, i)->footnoteName);
    if (wp->beads[i]->beadClass == ED_FOOTNOTE_START) bodies.push_back(WpBead<EdNamedStartBead>(wp, i)->name);
  }
  std::sort(refs.begin(), refs.end());
  std::sort(bodies.begin(), bodies.end());
  EXPECT_EQ(refs, (std::vector<std::string>{"4", "5"}));
  EXPECT_EQ(bodies, refs);
  EXPECT_EQ(structureProblems(), "");
  backToFirst(copied);
}

// A user-defined series comes along with its definition: pasted where another
// definition holds its number it takes the next one, and its series follows;
// pasted again it finds its definition there and adds none.
TEST_F(Clip, PastedUserSeriesKeepTheirDefinitions) {
  auto definition = [](const char* macro) {
    return KvAddStrToArray(KvAddStrToArray(KvMakeArray(2), 0, "user"), 1, macro);
  };
  KelData words = definition("Words");
  WpSetDocVar(wp, "UserSeries3", words);
  KvFreeData(words);
  auto* series = static_cast<EdSeriesBead*>(bead(ED_SERIES));
  std::strcpy(series->name, "Mine");
  series->formats[0] = 1003;
  insert(styleEnd(), {series});
  const int t = addParagraph(wp->flowStart + 1, " items");
  auto* number = field(3);
  std::strcpy(number->seriesName, "Mine");
  auto* end = bead(ED_FIELD_END);
  EdSetFieldLevel(end, 1);
  insert(t - 2, {number, end});
  const Copied copied = copyFlowIntoSecond();
  KelData other = definition("Other");
  WpSetDocVar(wp, "UserSeries1", other);
  KvFreeData(other);
  auto userVars = [&] {
    std::vector<std::string> out;
    for (int i = 1; i < wp->numBeads; ++i)
      if (wp->beads[i]->beadClass == ED_DOCVAR) {
        KelData v = WpDocVarBeadValue(WpBead<EdDocVarBead>(wp, i));
        out.push_back(std::string(WpBead<EdDocVarBead>(wp, i)->name) + " " + KvStrPtrFromArray(v, 1));
        KvFreeData(v);
      }
    return out;
  };
  for (int k = 0; k < 2; ++k) {
    wp->selStart = wp->selEnd = {wp->flowStart + 1, 0};
    WpDoPaste(wp, copied.beads, copied.count);
    EXPECT_EQ(userVars(), (std::vector<std::string>{"UserSeries1 Other", "UserSeries2 Words"})) << "paste " << k;
  }
  const int mine = WpTypeBeadFromMbName(wp, "Mine", ED_SERIES);
  ASSERT_GT(mine, 0);
  EXPECT_EQ(WpBead<EdSeriesBead>(wp, mine)->formats[0], 1002);
  EXPECT_EQ(structureProblems(), "");
  backToFirst(copied);
}

// An object named object3 pasted into a document whose object counter is 7
// becomes object8, and the inset field and the picture that named it follow.
TEST_F(Clip, PastedObjectsAreRenamedWithTheirReferences) {
  const int t = addParagraph(wp->flowStart + 1, "see ");
  EdFieldStartBead* inset = fieldWith(7, {"local_inset", "object3"});
  auto* split = bead(ED_FIELD_SPLIT);
  auto* picture = static_cast<EdBitmapBead*>(bead(ED_BITMAP));
  picture->name = WpLinkName(wp, "object3");
  auto* end = bead(ED_FIELD_END);
  for (EdBead* b : std::vector<EdBead*>{split, picture, end}) EdSetFieldLevel(b, 1);
  insert(t - 1, {inset, split, picture, end});
  auto* object = static_cast<EdObjectBead*>(bead(ED_OBJECT));
  std::strcpy(object->name, "object3");
  insert(wp->flowEnd + 1, {object});
  const Copied copied = copyFlowIntoSecond();
  EdBead** copy = copied.beads;
  const int count = copied.count;
  wp->objectNameCounter = 7;
  wp->selStart = wp->selEnd = {wp->flowStart + 1, 0};
  WpDoPaste(wp, copy, count);
  std::vector<std::string> names;
  for (int i = 1; i < wp->numBeads; ++i) {
    const EdBead* b = wp->beads[i];
    if (b->beadClass == ED_OBJECT) names.push_back(std::string("object ") + static_cast<const EdObjectBead*>(b)->name);
    if (b->beadClass == ED_BITMAP) names.push_back(std::string("picture ") + static_cast<const EdBitmapBead*>(b)->name);
    if (b->beadClass == ED_FIELD_START && static_cast<const EdFieldStartBead*>(b)->fieldType == 7)
      names.push_back(std::string("field ") + EdFieldArg(static_cast<const EdFieldStartBead*>(b), 1));
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"field object8", "object object8", "picture object8"}));
  backToFirst(copied);
}

// Table material over a block of selected cells: a block of 2 columns by 3 rows
// takes material of 3 rows by 2 cells cell by cell; material of 2 rows gives the
// shape message and changes nothing; plain text is refused.
TEST_F(Clip, CellBlocksTakeMaterialOfTheirShape) {
  // Three rows of two cells, each cell a text and its paragraph mark.
  std::vector<EdBead*> table;
  for (int r = 0; r < 3; ++r) {
    table.push_back(bead(ED_ROW_START));
    for (int c = 0; c < 2; ++c) {
      for (EdBead* b : std::vector<EdBead*>{text(std::string(1, char('a' + 2 * r + c)).c_str()), bead(ED_PARAGRAPH)})
        table.push_back(b);
      auto* end = static_cast<EdCellEndBead*>(bead(ED_CELL_END));
      if (c == 1) end->cellFlags |= ED_CELL_LASTINROW;
      table.push_back(end);
    }
  }
  const int first = wp->flowStart + 1;
  insert(first, table);
  auto material = [&](int rows) {
    std::vector<EdBead*> m{nullptr, bead(ED_DOCUMENT_START), bead(ED_FLOW_START)};
    for (int r = 0; r < rows; ++r) {
      m.push_back(bead(ED_ROW_START));
      for (int c = 0; c < 2; ++c) {
        m.push_back(text(std::string(1, 'N').append(std::to_string(2 * r + c)).c_str()));
        m.push_back(bead(ED_PARAGRAPH));
        auto* end = static_cast<EdCellEndBead*>(bead(ED_CELL_END));
        if (c == 1) end->cellFlags |= ED_CELL_LASTINROW;
        m.push_back(end);
      }
    }
    m.push_back(bead(ED_FLOW_END));
    m.push_back(bead(ED_DOCUMENT_END));
    return m;
  };
  auto selectBlock = [&] {
    wp->selStart = {first + 1, 0};
    wp->selEnd = {EdSearchBackForBeadType(wp, wp->flowEnd, ED_CELL_END) - 2, 0};
    wp->selColumns = 2;
  };
  std::vector<EdBead*> two = material(2), three = material(3);
  selectBlock();
  WpDoPaste(wp, two.data(), int(two.size()));
  ASSERT_EQ(WpUiNotesOf(wp).errorBoxes.size(), 1u);
  EXPECT_EQ(WpUiNotesOf(wp).errorBoxes[0],
            "Shape of copy is 2 row(s) by 2 column(s).\nTo replace selection, selection shape must match this.");
  EXPECT_EQ(flowTexts(), "a|b|c|d|e|f");
  selectBlock();
  wpPasteAscii(wp, "text");
  EXPECT_EQ(WpUiNotesOf(wp).errorBoxes.back(), "Selection is too complex for simple Paste");
  selectBlock();
  WpDoPaste(wp, three.data(), int(three.size()));
  EXPECT_EQ(flowTexts(), "N0|N1|N2|N3|N4|N5");
  EXPECT_EQ(WpUiNotesOf(wp).errorBoxes.size(), 2u);
  wp->selColumns = 0;
  for (auto* m : {&two, &three})
    for (size_t i = 1; i < m->size(); ++i) EdFreeBead(wp, (*m)[i]);
}

// Table material pasted with the cursor in a cell: the user is asked (a macro task
// that pastes again with the paste mode it chose), and nothing else happens; in
// mode 2 the material's rows go in as cells beside the cursor's column, row by
// row, what the table has no rows for as rows after it; with nobody to ask the
// material goes in as rows in front of the cursor's row. Each paste is recorded.
TEST_F(Clip, TableMaterialIntoACell) {
  auto table = [&](std::vector<std::vector<std::string>> rows) {
    std::vector<EdBead*> out;
    for (const auto& r : rows) {
      out.push_back(bead(ED_ROW_START));
      for (size_t c = 0; c < r.size(); ++c) {
        out.push_back(text(r[c].c_str()));
        out.push_back(bead(ED_PARAGRAPH));
        auto* end = static_cast<EdCellEndBead*>(bead(ED_CELL_END));
        if (c + 1 == r.size()) end->cellFlags |= ED_CELL_LASTINROW;
        out.push_back(end);
      }
    }
    return out;
  };
  std::vector<EdBead*> m{nullptr, bead(ED_DOCUMENT_START), bead(ED_FLOW_START)};
  for (EdBead* b : table({{"N0"}, {"N1"}, {"N2"}})) m.push_back(b);
  m.push_back(bead(ED_FLOW_END));
  m.push_back(bead(ED_DOCUMENT_END));
  static std::vector<std::string> asked;
  static std::vector<int> recorded;
  asked.clear();
  recorded.clear();
  WpNewMacroTaskHook = [](WPX*, const char* macro, const char*) {
    asked.push_back(macro);
    return 1;
  };
  WpKelRecordHook = [](int code, int value) { recorded.push_back(code * 100 + value); };
  auto reset = [&] {
    TearDownSecond();
    SetUpSecond();
    insert(wp->flowStart + 1, table({{"a", "b"}, {"c", "d"}}));
    wp->selStart = wp->selEnd = {wp->flowStart + 2, 0};  // in cell a
  };
  reset();
  WpDoPaste(wp, m.data(), int(m.size()));
  EXPECT_EQ(asked, std::vector<std::string>{"WP_CELL_PASTE_NEW_TASK$"});
  EXPECT_EQ(flowTexts(), "a|b|c|d") << "nothing pasted before the answer";
  wp->pasteMode = 2;
  WpDoPaste(wp, m.data(), int(m.size()));
  EXPECT_EQ(flowTexts(), "N0|a|b|N1|c|d|N2");
  EXPECT_EQ(wp->pasteMode, 0);
  EXPECT_EQ(structureProblems(), "");
  WpNewMacroTaskHook = nullptr;
  reset();
  wp->selStart = wp->selEnd = {EdSearchForBeadType(wp, wp->flowStart + 1, ED_CELL_END) + 1, 0};  // in cell b
  WpDoPaste(wp, m.data(), int(m.size()));
  EXPECT_EQ(flowTexts(), "N0|N1|N2|a|b|c|d") << "rows in front of the cursor's row";
  EXPECT_EQ(structureProblems(), "");
  EXPECT_EQ(recorded, (std::vector<int>{538, 537}));
  WpKelRecordHook = nullptr;
  for (size_t i = 1; i < m.size(); ++i) EdFreeBead(wp, m[i]);
}

// Pasted paragraphs take the frame of the framed paragraph they go into when
// they agree; a framed paragraph pasted into a table cell loses its frame. A
// single selected cell's content is what text pasted over it replaces.
TEST_F(Clip, PastedParagraphsFitTheirPlace) {
  auto framedPara = [&](int32_t width) {
    auto* p = static_cast<EdParagraphBead*>(bead(ED_PARAGRAPH));
    p->attrs->frame.frameType = 2;
    p->attrs->frame.v.width = width;
    return p;
  };
  const int first = wp->flowStart + 1;
  insert(first, {text("framed"), framedPara(3000)});
  std::vector<EdBead*> m{nullptr,      bead(ED_DOCUMENT_START), bead(ED_FLOW_START), text("one"),
                         bead(ED_PARAGRAPH), text("two"), bead(ED_PARAGRAPH), bead(ED_FLOW_END),
                         bead(ED_DOCUMENT_END)};
  wp->selStart = wp->selEnd = {first, 0};
  WpDoPaste(wp, m.data(), int(m.size()));
  int framed = 0;
  for (int i = wp->flowStart + 1; i < wp->flowEnd; ++i) {
    WpFrameAttrs f{};
    if (WpClassOf(wp, i) == ED_PARAGRAPH && WpResolveFrameAttrs(wp, &f, i) && f.width == 3000) ++framed;
  }
  EXPECT_EQ(framed, 3) << "both pasted paragraphs and the receiving one";
  for (size_t i = 1; i < m.size(); ++i) EdFreeBead(wp, m[i]);

  TearDownSecond();
  SetUpSecond();
  auto* last = static_cast<EdCellEndBead*>(bead(ED_CELL_END));
  last->cellFlags |= ED_CELL_LASTINROW;
  insert(wp->flowStart + 1, {bead(ED_ROW_START), text("cell"), bead(ED_PARAGRAPH), bead(ED_CELL_END), text("next"),
                             bead(ED_PARAGRAPH), last});
  std::vector<EdBead*> f{nullptr, bead(ED_DOCUMENT_START), bead(ED_FLOW_START), text("boxed"), framedPara(2000),
                         bead(ED_FLOW_END), bead(ED_DOCUMENT_END)};
  // The first cell selected whole: its text goes, the pasted paragraph stays in it.
  const int cellText = wp->flowStart + 2;
  wp->selStart = {cellText, 0};
  wp->selEnd = {cellText + 2, 0};
  wp->selColumns = 1;
  WpDoPaste(wp, f.data(), int(f.size()));
  EXPECT_EQ(flowTexts(), "boxed|next");
  for (int i = wp->flowStart + 1; i < wp->flowEnd; ++i) {
    WpFrameAttrs fa{};
    if (WpClassOf(wp, i) == ED_PARAGRAPH) {
      EXPECT_EQ(WpResolveFrameAttrs(wp, &fa, i), 0) << "no frame in a cell";
    }
  }
  EXPECT_EQ(structureProblems(), "");
  for (size_t i = 1; i < f.size(); ++i) EdFreeBead(wp, f[i]);
}

// Material with a section is refused inside a footnote and nothing changes.
TEST_F(Clip, IllegalMaterialIsRefused) {
  const int t = wp->flowStart + 1;
  addParagraph(t, "body text");
  wp->selStart = wp->selEnd = {t, 4};
  WpInsertFootnote(wp, "footnote");
  const int body = EdSearchForBeadType(wp, wp->flowEnd, ED_FOOTNOTE_START);
  const int para = EdSearchForBeadType(wp, body, ED_PARAGRAPH);
  const std::string before = saved("before.wp");
  std::vector<EdBead*> material{nullptr, bead(ED_DOCUMENT_START), bead(ED_FLOW_START), text("x"),
                                bead(ED_PARAGRAPH), bead(ED_SECTION), bead(ED_FLOW_END), bead(ED_DOCUMENT_END)};
  wp->selStart = wp->selEnd = {para, 0};
  WpDoPaste(wp, material.data(), int(material.size()));
  EXPECT_EQ(saved("after.wp"), before);
  for (size_t i = 1; i < material.size(); ++i) EdFreeBead(wp, material[i]);
}

TEST_F(Clip, CutThenPasteInPlaceGivesTheSameDocument) {
  if (!display()) GTEST_SKIP() << "no X server";
  twoParagraphs();
  const std::string before = saved("before.wp");
  wp->selStart = {wp->flowStart + 1, 3};
  wp->selEnd = {wp->flowStart + 3, 3};
  WpCut(wp);
  EXPECT_NE(saved("cut.wp"), before);
  WpPaste(wp);
  EXPECT_EQ(saved("after.wp"), before);
}

// Another client reads the copy: plain text with paragraph ends as newlines and
// field values; the primary selection is the selection at the time of asking.
TEST_F(Clip, XclipReadsTheCopy) {
  if (!display()) GTEST_SKIP() << "no X server";
  twoParagraphs();
  selectFlow();
  WpCopy(wp);
  auto xclip = [&](std::vector<std::string> args) { return kvtesting::XclipRun(args, dir, KvPumpSelections); };
  EXPECT_EQ(xclip({"-o", "-selection", "clipboard", "-t", "STRING"}), "alpha beta\ngamma V\n");
  const std::string targets = xclip({"-o", "-selection", "clipboard", "-t", "TARGETS"});
  for (const char* t : {"_KV_WP_FILE", "STRING", "LENGTH"}) EXPECT_NE(targets.find(t), std::string::npos) << t;
  EXPECT_NE(xclip({"-o", "-selection", "clipboard", "-t", "_KV_WP_FILE"}).find("gamma"), std::string::npos);
  wp->selStart = {wp->flowStart + 1, 0};
  wp->selEnd = {wp->flowStart + 1, 5};
  WpRegisterSelection(wp, 0);
  EXPECT_EQ(xclip({"-o", "-selection", "primary", "-t", "STRING"}), "alpha");
  wp->selEnd = {wp->flowStart + 1, 2};
  EXPECT_EQ(xclip({"-o", "-selection", "primary", "-t", "STRING"}), "al");
}

// A document whose selection another client takes drops its copy (a lost primary
// selection also collapses); the offer of a freed document answers nothing.
TEST_F(Clip, LostSelectionsAndFreedOwners) {
  if (!display()) GTEST_SKIP() << "no X server";
  twoParagraphs();
  selectFlow();
  WpCopy(wp);
  WpRegisterSelection(wp, 0);
  auto xclip = [&](std::vector<std::string> args) { return kvtesting::XclipRun(args, dir, KvPumpSelections); };
  ASSERT_EQ(xclip({"-o", "-selection", "primary", "-t", "STRING"}), "alpha beta\ngamma V\n");
  ASSERT_GT(wp->numClipBeads, 0);
  ASSERT_GT(wp->numPrimBeads, 0) << "the primary copy made for the request";
  for (const char* selection : {"clipboard", "primary"}) {
    const pid_t owner = serveWithXclip(selection, "STRING", "other");
    for (int k = 0; k < 200 && (std::strcmp(selection, "clipboard") == 0 ? wp->numClipBeads : wp->numPrimBeads); ++k)
      KvPumpSelections();
    kill(owner, SIGTERM);
    waitpid(owner, nullptr, 0);
  }
  EXPECT_EQ(wp->numClipBeads, 0);
  EXPECT_EQ(wp->numPrimBeads, 0);
  EXPECT_TRUE(WpLocEqualToLoc(wp, wp->selStart, wp->selEnd)) << "the primary selection collapsed";

  WPX* first = wp;
  SetUpSecond();
  addParagraph(wp->flowStart + 1, "second");
  selectFlow();
  WpRegisterSelection(wp, 0);
  EXPECT_EQ(xclip({"-o", "-selection", "primary", "-t", "STRING"}), "second\n\n");
  FreeSecond();
  wp = first;
  EXPECT_EQ(xclip({"-o", "-selection", "primary", "-t", "STRING"}), "");
}

// The copy as macro data: its paragraphs' texts and each table row's cells, also as
// a one-element table; macro data another client offers are pasted as their texts,
// bytes that are no macro data are reported and nothing is pasted.
TEST_F(Clip, MacroDataOutAndIn) {
  if (!display()) GTEST_SKIP() << "no X server";
  twoParagraphs();
  std::vector<EdBead*> cells = row({"c1", "c2"});
  insert(wp->flowEnd - 1, cells);
  selectFlow();
  WpCopy(wp);
  auto xclip = [&](std::vector<std::string> args) { return kvtesting::XclipRun(args, dir, KvPumpSelections); };
  const std::string targets = xclip({"-o", "-selection", "clipboard", "-t", "TARGETS"});
  for (const char* t : {"_KV_KEL_DATA", "_KV_KEL_TABLE"}) EXPECT_NE(targets.find(t), std::string::npos) << t;
  EXPECT_EQ(targets.find("_KV_INSET"), std::string::npos) << "not an inset";
  auto read = [&](const std::string& target) {
    std::string bytes = xclip({"-o", "-selection", "clipboard", "-t", target});
    auto* text = static_cast<char*>(std::malloc(bytes.size() + 1));
    std::memcpy(text, bytes.data(), bytes.size() + 1);
    return KelReadDataFromBuffer(0, text, int(bytes.size()));
  };
  auto texts = [](KelData array) {
    std::vector<std::string> out;
    for (int i = 0; i < KvArraySize(array); ++i) {
      KelData e = KvArrayElement(array, i);
      if (KvIsArray(e))
        for (int k = 0; k < KvArraySize(e); ++k) out.push_back("cell " + std::string(KvStrPtrFromArray(e, k)));
      else out.push_back(KvStrPtrFromDataPtr(e));
    }
    return out;
  };
  KelData data = read("_KV_KEL_DATA");
  EXPECT_EQ(texts(data), (std::vector<std::string>{"alpha beta\n", "gamma V\n", "cell c1", "cell c2"}));
  KvFreeData(data);
  KelData table = read("_KV_KEL_TABLE");
  ASSERT_EQ(KvArraySize(table), 1);
  EXPECT_EQ(texts(KvArrayElement(table, 0)).size(), 4u);
  KvFreeData(table);

  // In: the texts of an array pasted at the cursor.
  WpClearCopyBuffer(wp, WP_COPY_CLIPBOARD);
  KelData given = KvMakeArray(2);
  given = KvWriteArray(given, 0, KvMakeStrData(-1, "from"));
  given = KvWriteArray(given, 1, KvMakeStrData(-1, "macro"));
  char* itemText = nullptr;
  int length = 0;
  KelWriteDataToBuf(given, &itemText, &length);
  const std::string items(itemText, size_t(length));
  KvFreeData(given);
  wp->selStart = wp->selEnd = {wp->flowStart + 1, 0};
  pasteFromXclip("_KV_KEL_DATA", items);
  EXPECT_NE(flowTexts().find("from"), std::string::npos) << flowTexts();
  EXPECT_NE(flowTexts().find("macro"), std::string::npos) << flowTexts();
  const std::string before = flowTexts();
  WpUiNotesOf(wp).errorBoxes.clear();
  pasteFromXclip("_KV_KEL_DATA", "no macro data here\n");
  EXPECT_EQ(flowTexts(), before);
  ASSERT_EQ(WpUiNotesOf(wp).errorBoxes.size(), 1u);
  EXPECT_NE(WpUiNotesOf(wp).errorBoxes[0].find("Clipboard error"), std::string::npos);
}

// A selection of exactly one embedded object offers its description: kind, types,
// scales and the object's document; anything more is no inset.
TEST_F(Clip, AnInsetAloneOffersItsDescription) {
  if (!display()) GTEST_SKIP() << "no X server";
  const int t = addParagraph(wp->flowStart + 1, "see ");
  EdFieldStartBead* inset = fieldWith(7, {"local_inset", "object3"});
  WpInsetDocType(inset) = 201;
  WpInsetAppType(inset) = 2;
  inset->inset.xScale = inset->inset.yScale = 0.5;
  auto* split = bead(ED_FIELD_SPLIT);
  auto* end = bead(ED_FIELD_END);
  for (EdBead* b : std::vector<EdBead*>{split, end}) EdSetFieldLevel(b, 1);
  insert(t - 1, {inset, split, end});
  auto* object = static_cast<EdObjectBead*>(bead(ED_OBJECT));
  std::strcpy(object->name, "object3");
  object->docType = 201;
  const std::string content = "graphics bytes";
  object->dataLen = uint32_t(content.size());
  object = edNormalizeObjectBeadSize(wp, object);
  std::memcpy(EdBeadData(object), content.data(), content.size());
  insert(wp->flowEnd + 1, {object});
  wp->selStart = {t - 1, 0};
  wp->selEnd = {t + 1, 1};
  EXPECT_EQ(WpSelectedOnlyInset(wp, 0), 1);
  WpCopy(wp);
  EXPECT_EQ(WpSelectedOnlyInset(wp, 1), 1);
  auto xclip = [&](std::vector<std::string> args) { return kvtesting::XclipRun(args, dir, KvPumpSelections); };
  EXPECT_NE(xclip({"-o", "-selection", "clipboard", "-t", "TARGETS"}).find("_KV_INSET"), std::string::npos);
  std::string bytes = xclip({"-o", "-selection", "clipboard", "-t", "_KV_INSET"});
  auto* text = static_cast<char*>(std::malloc(bytes.size() + 1));
  std::memcpy(text, bytes.data(), bytes.size() + 1);
  KelData d = KelReadDataFromBuffer(0, text, int(bytes.size()));
  ASSERT_TRUE(KvIsArray(d));
  EXPECT_STREQ(KvStrPtrFromArray(d, 0), "embedded");
  EXPECT_EQ(KvIntFromArray(d, 1), 201);
  EXPECT_EQ(KvIntFromArray(d, 2), 2);
  EXPECT_DOUBLE_EQ(KvFloatFromArray(d, 6), 50.0);
  EXPECT_STREQ(KvStrPtrFromArray(d, 11), "graphics bytes");
  KvFreeData(d);
  // The field and the text before it: no inset alone.
  wp->selStart = {wp->flowStart + 1, 0};
  EXPECT_EQ(WpSelectedOnlyInset(wp, 0), 0);
}

// A document held in memory written out as its plain text; named styles put on the
// clipboard alone.
TEST_F(Clip, PlainTextOfADocumentAndNamedStylesOnTheClipboard) {
  const std::string doc =
      "*BEGIN RIVAD VERSION=500/320 ENCODING=7BIT\n<Corvex Dedir>\n<start_styles>\n<style \"Normal\" >\n"
      "<style \"Quote\" parent \"Normal\">\n<end_styles>\n<start_flow>\n<text \"first line\">\n"
      "<para \"Quote\">\n<text \"second\">\n<para \"Normal\">\n<end_flow>\n<end_document>\n*END RIVAD\n";
  EXPECT_EQ(WpDocToAscii(wp, doc.c_str(), path("plain.txt").c_str()), 0);
  EXPECT_EQ(readFile(path("plain.txt")), "first line\nsecond\n");
  EXPECT_NE(WpDocToAscii(wp, doc.c_str(), path("missing/plain.txt").c_str()), 0) << "an unwritable path";
  // A write that fails part way (past the file-size limit) leaves the older text.
  const std::string older = path("older.txt");
  std::ofstream(older) << "older text\n";
  const pid_t child = fork();
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit small{4, 4};
    setrlimit(RLIMIT_FSIZE, &small);
    _exit(WpDocToAscii(wp, doc.c_str(), older.c_str()) != 0 ? 0 : 1);
  }
  int status = -1;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(readFile(older), "older text\n");

  auto* quote = static_cast<EdStyleBead*>(bead(ED_STYLE));
  quote->attrs->styleName = WpStyleName(wp, "Quote");
  insert(styleEnd(), {quote});
  const char* names[] = {"Quote", "Missing", nullptr};
  WpCopyNamedEntities(wp, ED_STYLE, names);
  int styles = 0;
  for (int i = 1; i < wp->numClipBeads; ++i)
    if (wp->clipBeads[i]->beadClass == ED_STYLE &&
        static_cast<EdStyleBead*>(wp->clipBeads[i])->attrs->styleName == WpStyleName(wp, "Quote"))
      ++styles;
  EXPECT_EQ(styles, 1);
}

// The graphics target runs the host's conversion process over the copy written
// as a Dedir document; its temporary files go afterwards. Without the process the
// request fails with its message.
TEST_F(Clip, GraphicsTargetRunsTheConversionProcess) {
  if (!display()) GTEST_SKIP() << "no X server";
  const std::string script = path("convert.sh"), args = path("args");
  std::ofstream(script) << "#!/bin/sh\nfor a; do echo \"$a\"; done > " << args
                        << "\nin=${1#-v}\nout=${2#-q}\nprintf GRAPHICS: > \"$out\"\nhead -c 5 \"$in\" >> \"$out\"\n";
  fs::permissions(script, fs::perms::owner_all);
  twoParagraphs();
  selectFlow();
  WpCopy(wp);
  KvSetProgramPath(105, script.c_str());
  const std::string out = kvtesting::XclipRun({"-o", "-selection", "clipboard", "-t", "_KV_GR_FILE"}, dir, KvPumpSelections);
  EXPECT_EQ(out, "GRAPHICS:*BEGI");
  std::ifstream given(args);
  std::vector<std::string> argv;
  for (std::string a; std::getline(given, a);) argv.push_back(a);
  ASSERT_EQ(argv.size(), 4u);
  EXPECT_EQ(argv[0].substr(0, 2), "-v");
  EXPECT_EQ(argv[2], "-O" + argv[0].substr(2));
  for (const std::string& a : {argv[0], argv[1]}) EXPECT_FALSE(fs::exists(a.substr(2))) << a;
  KvSetProgramPath(105, (dir / "missing").c_str());
  WpUiNotesOf(wp).errorBoxes.clear();
  kvtesting::XclipRun({"-o", "-selection", "clipboard", "-t", "_KV_GR_FILE"}, dir, KvPumpSelections);
  ASSERT_EQ(WpUiNotesOf(wp).errorBoxes.size(), 1u);
  EXPECT_EQ(WpUiNotesOf(wp).errorBoxes[0], "Error copying Graphics from WP (2)");
}

// Text another client puts on the clipboard: two lines, only the first ended,
// give TEXT, PARAGRAPH, TEXT, the second joining the paragraph at the cursor.
TEST_F(Clip, XclipTextIsPasted) {
  if (!display()) GTEST_SKIP() << "no X server";
  const int first = wp->flowStart + 1;
  pasteFromXclip("STRING", "one\ntwo");
  EXPECT_EQ(classes(first, first + 3), "1 2 1 2 ");
  EXPECT_EQ(flowTexts(), "one|two");
}

// A Dedir document another program offers goes through the reader: a sound one is
// pasted with its style, one the reader refuses is reported and nothing pasted.
TEST_F(Clip, XclipDocumentsArePastedOrRefused) {
  if (!display()) GTEST_SKIP() << "no X server";
  const std::string doc =
      "*BEGIN RIVAD VERSION=500/320 ENCODING=7BIT\n<Corvex Dedir>\n<start_styles>\n<style \"Normal\" >\n"
      "<style \"Quote\" parent \"Normal\">\n<end_styles>\n<start_flow>\n<text \"from outside\">\n"
      "<para \"Quote\">\n<end_flow>\n<end_document>\n*END RIVAD\n";
  pasteFromXclip("_KV_WP_FILE", doc);
  EXPECT_EQ(flowTexts(), "from outside");
  EXPECT_GT(EdFindStyleByName(wp, WpStyleName(wp, "Quote")), 0);
  EXPECT_TRUE(WpUiNotesOf(wp).errorBoxes.empty());
  pasteFromXclip("_KV_WP_FILE", "*BEGIN RIVAD VERSION=500/320\n<start_flow>\n<text \"broken");
  EXPECT_EQ(flowTexts(), "from outside");
  ASSERT_EQ(WpUiNotesOf(wp).errorBoxes.size(), 1u);
  EXPECT_NE(WpUiNotesOf(wp).errorBoxes[0].find("Clipboard error"), std::string::npos);
}

}  // namespace
