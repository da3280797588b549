// The menus' command status on documents read from their text, the context menu's
// items, the key of a greyed command, the module's export table, and the host's menu
// bar built on a window of the test's own.
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "layoutfixture.h"

#include "dsmain.h"
#include "kvgewidgets.h"
#include "kvlinkmacros.h"
#include "kvmenubar.h"
#include "kvprompts.h"
#include "kvregistry.h"
#include "kvsched.h"
#include "kvsymbols.h"
#include "kvtaskcall.h"
#include "kvtasks.h"
#include "suitedirs.h"
#include "kvwindow.h"
#include "wpapp.h"
#include "wpbltn.h"
#include "wpcompile.h"
#include "wpmain.h"
#include "wpmenu.h"
#include "wpnotice.h"
#include "wptop.h"
#include "wpundo.h"
#include "wputils.h"
#include "wpvars.h"

namespace {

// Turns a command's number within the module into its index in the whole symbol table, so the
// tests can use fixed numbers wherever the module's block begins.
int symbolOf(int n) { return KelGetModuleStartInd("wp_syms") + n; }

// Selects from the first text bead's start to the offset in the bead at index.
void selectRange(WPX* wp, int bead, int offset) {
  // The ends are in reverse document order, selEnd at the start of the text and selStart at the
  // far end, so the status rules are also tried with a selection that runs backwards.
  wp->selEnd = {wp->flowStart + 1, 0};
  wp->selStart = {bead, offset};
}
void typeText(WPX* wp, const char* text) { WpInsertWTextAtCursor(wp, text, false, true); }

// The fixture for command states. Its SetUp loads no text: a test calls document() with the flow
// it needs and then asks state() about commands by their number in the module.
class MenuTest : public LayoutTest {
 protected:
  void SetUp() override { LayoutTest::SetUp(); }
  void TearDown() override {
    // Some tests register their instance as the task's own. The entry is cleared here so that it
    // does not outlast the document.
    KvSetTaskWPXData(THIMpid(), nullptr, nullptr, nullptr);
    LayoutTest::TearDown();
  }
  // A document of the paragraphs, undo on, the cursor in the first paragraph's text.
  void document(const std::string& flow) {
    // Undo is turned on after the flow has been read, and the tests count on an untouched document
    // having nothing to undo. DsState is called for its effect, its result being dropped.
    readFlow(flow);
    DsState(wp);
    WpUndoActivate(wp, true);
    WpSetUnaryCursor(wp, wp->flowStart + 1, 2, false);
  }
  int state(int n) {
    // The flag starts at 7 so that the check below can tell a written 0 from an untouched
    // variable. The command is given both by name and by index, the two derived from the same
    // number.
    int flag = 7;
    char text[KV_CMD_TEXT_SIZE] = "";
    const int s = WpCmdStatus(wp, KelSymbolName(symbolOf(n)), 0, &flag, symbolOf(n), text);
    EXPECT_EQ(flag, 0);
    return s;
  }
  void selectTo(int bead, int offset) { selectRange(wp, bead, offset); }
  void type(const char* text) { typeText(wp, text); }
};

TEST_F(MenuTest, UndoFollowsTypingAndCutAndCopyNeedASelection) {
  document(para("Some text"));
  // 32 to 36 are Undo, Redo, Cut, Copy and Paste; a state of 1 is greyed and 0 is available.
  EXPECT_EQ(state(32), 1);  // nothing to undo
  EXPECT_EQ(state(33), 1);
  EXPECT_EQ(state(34), 1);
  EXPECT_EQ(state(35), 1);
  EXPECT_EQ(state(36), 0);
  type("abc");
  EXPECT_EQ(state(32), 0);
  selectTo(wp->flowStart + 1, 4);
  EXPECT_EQ(state(34), 0);
  EXPECT_EQ(state(35), 0);
  // An undo step left open greys Undo.
  WpUndoStart(wp, "Attributes");
  EXPECT_EQ(state(32), 1);
  // The step is closed under the name it was opened with.
  WpUndoEnd(wp, "Attributes");
}

// The rules' edge cases, each on a fresh document set up by its case.
TEST_F(MenuTest, EdgeCasesOfTheRules) {
  // The beads run text, paragraph, text, paragraph, so the centred text stands at flowStart + 3,
  // the index the cases below use.
  const std::string twoParas = para("Left one") + "<text \"Centred one\">\n<para \"Normal\" justifyCenter>\n";
  struct Case {
    const char* what;
    std::string flow;
    std::function<void(WPX*)> setUp;
    // The functions take the instance as an argument because a new one is set up for each case; a
    // pointer captured when the table is built would be out of date.
    std::vector<std::pair<int, int>> states;  // command number, state
  };
  // Makes a selection first, so that Cut is greyed by the read-only state and not for want of
  // something to cut, and Copy stays available.
  const auto readOnly = [](WPX* w) {
    selectRange(w, w->flowStart + 1, 3);
    w->viewOnly = true;
  };
  // Typing and selecting would make Undo and Cut available; the held button alone has to grey
  // them.
  const auto dragging = [](WPX* w) {
    typeText(w, "abc");
    selectRange(w, w->flowStart + 1, 3);
    WpAppOf(w).loop.buttonHeld = true;
  };
  // Builds a history of a position and three entries. The position is captured by value, as the
  // returned function runs after this call has ended. Position 0 has nothing on one side, so 51 is
  // greyed and 50 available; position 2, the last of the three, turns that round.
  const auto history = [](int position) {
    return [position](WPX* w) {
      KelData entries = KvMakeArray(0);
      for (int i = 0; i < 3; ++i) entries = KvAddStrToArray(entries, i, "doc.kw");
      KelData h = KvAddDataToArray(KvAddIntToArray(KvMakeArray(0), 0, position), 1, entries);
      WpSetSessionVar(w, "LinkHistory$", h);
      KvFreeData(h);
    };
  };
  // 2 is an item that is on and 3 one that is off. 252 to 255 show this for alignment: with the
  // cursor in the centred paragraph 253 answers 2 and the others 3, but a selection over a left
  // and a centred paragraph has no common alignment, so all four answer 3.
  const Case cases[] = {
      {"read-only greys the read-only group, Cut and Paste, not Copy", para("Some text"), readOnly,
       {{8, 1}, {110, 1}, {497, 1}, {34, 1}, {36, 1}, {35, 0}, {1, 0}, {249, 1}, {252, 1}}},
      {"a drag greys Undo, Redo, Cut and Paste", para("Some text"), dragging,
       {{32, 1}, {33, 1}, {34, 1}, {36, 1}, {35, 0}, {40, 1}}},
      {"zoom 100% in text mode 1", para("Some text"),
       [](WPX* w) {
         DsState(w)->zoom = 100;
         DsState(w)->imageText = 1;
       },
       {{82, 5}, {81, 4}, {75, 5}, {76, 4}, {84, 5}, {83, 4}, {95, 5}}},
      {"two paragraphs, left and centred", twoParas,
       [](WPX* w) { selectRange(w, w->flowStart + 3, 2); }, {{252, 3}, {253, 3}, {254, 3}, {255, 3}}},
      {"one centred paragraph", twoParas,
       [](WPX* w) { WpSetUnaryCursor(w, w->flowStart + 3, 2, false); },
       {{252, 3}, {253, 2}, {254, 3}, {255, 3}}},
      {"no link history", para("Some text"), [](WPX*) {}, {{50, 1}, {51, 1}}},
      {"link history at 0 of three", para("Some text"), history(0), {{51, 1}, {50, 0}}},
      {"link history at its end", para("Some text"), history(2), {{51, 0}, {50, 1}}},
      {"view settings", para("Some text"),
       [](WPX* w) {
         DsState(w)->rulersShown = true;
         w->formMode = true;
       },
       {{64, 2}, {99, 2}, {65, 3}, {71, 2}, {210, 2}}},
      {"a child document", para("Some text"), [](WPX* w) { w->childLink = true; },
       {{6, 1}, {28, 1}, {15, 1}, {19, 0}}},
      {"no status macro", para("Some text"), [](WPX*) {}, {{3, 0}, {499, 0}, {435, 1}, {109, 6}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The first TearDown undoes the SetUp that the framework ran, and the framework's own TearDown
    // at the end matches the last SetUp made here. The calls stay paired, and no setting on the
    // instance reaches the next case.
    TearDown();
    SetUp();
    document(c.flow);
    c.setUp(wp);
    for (const auto& [n, expected] : c.states) EXPECT_EQ(state(n), expected) << n;
  }
}

// The status macro of the test: it takes the command's name from its first argument and answers -2
// for WP_BAD$ and 5 for other names, or when it gets no arguments.
KelData statusAnswer(KelData args) {
  const char* name = KvIsArray(args) && KvArraySize(args) > 0 ? KvStrPtrFromArray(args, 0) : "";
  return KvMakeIntData(std::strcmp(name, "WP_BAD$") == 0 ? -2 : 5);
}
const KelBuiltin kStatusMacro[] = {{"TEST_CMD_STATUS@", statusAnswer}};

TEST_F(MenuTest, CommandsLeftToTheStatusMacroAskItByName) {
  KelRegisterBuiltins(kStatusMacro);
  document(para("Some text"));
  // The macro is set by name, so it must be in the registry before a command's state is asked for.
  WpAppOf(wp).cmdStatusMacro = "TEST_CMD_STATUS@";
  int flag = 1;
  // The text buffer may be null, since these commands write no text into it. The next two calls
  // show that a number further into the block, and a symbol of 0, lead to the macro as well.
  EXPECT_EQ(WpCmdStatus(wp, "WP_ANY$", 0, &flag, symbolOf(302), nullptr), 5);
  EXPECT_EQ(WpCmdStatus(wp, "WP_ANY$", 0, &flag, symbolOf(600), nullptr), 5);
  EXPECT_EQ(WpCmdStatus(wp, "WP_ANY$", 0, &flag, 0, nullptr), 5);
  // A negative answer, and a macro that is not there, leave the command available.
  EXPECT_EQ(WpCmdStatus(wp, "WP_BAD$", 0, &flag, symbolOf(302), nullptr), 0);
  WpAppOf(wp).cmdStatusMacro = "NO_SUCH_MACRO@";
  EXPECT_EQ(WpCmdStatus(wp, "WP_ANY$", 0, &flag, symbolOf(302), nullptr), 0);
  // Symbols below the block are nobody's.
  EXPECT_EQ(WpCmdStatus(wp, "WP_ANY$", 0, &flag, 5, nullptr), 0);
}

TEST_F(MenuTest, CombosWriteTheirText) {
  document(para("Some text"));
  DsState(wp)->zoom = 120;
  struct Case {
    const char* name;
    int state;
    const char* text;
  };
  const Case cases[] = {
      {"@EQ_MENU_COMBO_MATRIX@", 8, "d_matrix"}, {"@EQ_MENU_COMBO_SPACER@", 8, "d_spacer"},
      {"WP_Zoom_Combo", 8, "120%"},             {"@WP_MENU_COMBO_STYLE@", 8, "Normal"},
      {"NO_SUCH_COMBO", 0, "unchanged"},
  };
  for (const Case& c : cases) {
    // The buffer starts with a known word, so that an unknown combo can be seen to leave it alone.
    // A combo is found by its name, the symbol being -1, and a state of 8 goes with a text that
    // was written: a zoom of 120 gives "120%".
    char text[KV_CMD_TEXT_SIZE] = "unchanged";
    int flag = 1;
    EXPECT_EQ(WpCmdStatus(wp, c.name, 0, &flag, -1, text), c.state) << c.name;
    EXPECT_STREQ(text, c.text) << c.name;
  }
  // The equation window's entry finds the calling task's instance.
  KvSetTaskWPXData(THIMpid(), wp, nullptr, nullptr);
  char text[KV_CMD_TEXT_SIZE] = "";
  int flag = 1;
  EXPECT_EQ(EQCmdStatus("@EQ_MENU_COMBO_MATRIX@", 0, &flag, -1, text), 8);
  EXPECT_STREQ(text, "d_matrix");
  EXPECT_EQ(flag, 0);
}

TEST_F(MenuTest, TableHeadingState) {
  // Ends a cell and its row together, so the three rows have one cell each: a heading h1, then b1
  // and c1.
  const std::string row = "<cell_end width:2000 lastCellInRow>\n";
  document(para("Before.") + "<row_start heading:1>\n" + para("h1") + row + "<row_start>\n" + para("b1") + row +
           "<row_start>\n" + para("c1") + row + para("After."));
  // Puts the cursor at the start of the text bead that holds exactly this text and returns its
  // index, or 0 when there is none, which the first use checks.
  const auto cursorIn = [&](const char* text) {
    for (int i = wp->flowStart; i < wp->numBeads; ++i)
      if (wp->beads[i]->beadClass == ED_TEXT &&
          std::strcmp(EdBeadText(static_cast<EdTextBead*>(wp->beads[i])), text) == 0)
      {
        WpSetUnaryCursor(wp, i, 0, false);
        return i;
      }
    return 0;
  };
  ASSERT_NE(cursorIn("h1"), 0);
  // 2 is a heading row and 3 a row that may become one, as b1 can directly under the heading; 1 is
  // greyed.
  EXPECT_EQ(WpTableHeadingMenuState(wp), 2);
  cursorIn("b1");
  EXPECT_EQ(WpTableHeadingMenuState(wp), 3);
  // A row under a row that is no heading cannot become one.
  cursorIn("c1");
  EXPECT_EQ(WpTableHeadingMenuState(wp), 1);
  // Rows that differ.
  const int h1 = cursorIn("h1");
  // Looking up b1 moves the cursor, which sets the selection, so both ends have to be written
  // after the last look-up. The selection then runs from b1 back to h1, a heading and a plain row.
  wp->selStart = {cursorIn("b1"), 1};
  wp->selEnd = {h1, 0};
  EXPECT_EQ(WpTableHeadingMenuState(wp), 3);
  cursorIn("After.");
  EXPECT_EQ(WpTableHeadingMenuState(wp), 1);
}

TEST_F(MenuTest, AChoiceListMakesOneItemForEachNonEmptyString) {
  document("<start_field fieldType:26>\n<text \"entry answer\">\n<field_value>\n<text \"x\">\n<end_field>\n" +
           para("Some text"));
  int field = 0;
  // Stops at the first field. The index that the compiling returns is the one used from here on.
  for (int i = wp->flowStart; i < wp->numBeads && !field; ++i)
    if (wp->beads[i]->beadClass == ED_FIELD_START) field = EdCompileField(wp, i);
  ASSERT_NE(field, 0);
  KelData choices = KvMakeArray(0);
  // The array's size is the next free index, so the strings are appended. The empty one takes
  // index 1 and "No" index 2, yet "No" must become the second item of the menu.
  for (const char* s : {"Yes", "", "No"}) choices = KvAddStrToArray(choices, KvArraySize(choices), s);
  WpSetDocVar(wp, "answer", choices);
  KvFreeData(choices);
  wp->formMode = true;
  // Counted from the field's start: its instruction text is at 1, the value marker at 2 and the
  // value's text at 3.
  const int value = field + 3;  // the text of the field's value
  ASSERT_EQ(wp->beads[value]->beadClass, ED_TEXT);
  const std::vector<WpRmItem> items = WpBuildRmMenu(wp, value);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].label, "\"Yes\"");
  EXPECT_EQ(items[1].label, "\"No\"");
  EXPECT_EQ(items[1].macro, "WP_RUN_MACRO$");
  // The number in the arguments is the index of the field's start, not of the value the menu was
  // asked for.
  EXPECT_EQ(items[1].args, "WP_PUT_TEXT_IN_CELL@ " + std::to_string(field) + " \"No\"");
  EXPECT_EQ(items[1].enabled, 1);
  // Outside the field the editing items come.
  EXPECT_EQ(WpBuildRmMenu(wp, wp->numBeads - 2).back().macro, "WP_PASTER@");
}

// A choice's text is one word of the command, whatever quotes, escapes and spaces it
// holds.
TEST(WpChoiceArgument, AStringCannotAddArguments) {
  // The choice is quoted and then split again as a command. The fifth string would close the
  // quotes early and add words of its own if its quotes were not escaped, and the empty one must
  // still count as a word, or the split would give two instead of three.
  for (const char* s : {"plain", "two words", "a \"quoted\" one", "back\\slash\\", "\" extra words \"", ""}) {
    const std::vector<std::string> words = KvSplitMacroCommand(WpChoiceArgument(12, s).c_str());
    ASSERT_EQ(words.size(), 3u) << s;
    EXPECT_EQ(words[0], "WP_PUT_TEXT_IN_CELL@");
    EXPECT_EQ(words[1], "12");
    EXPECT_EQ(words[2], s);
  }
}

TEST_F(MenuTest, TheContextMenuOffersTheEditingItemsWithTheirStates) {
  document(para("Some text"));
  WPKelInstall();
  // The call that fills the menu is given no instance, so the document has to be registered as the
  // task's first.
  KvSetTaskWPXData(THIMpid(), wp, nullptr, nullptr);
  type("abc");
  // Ends the typing edit, so that it is a finished step for the first item to name.
  edUndoEndTypingEdit(wp);
  ASSERT_EQ(WpSetRmInfo(nullptr), 0);
  ASSERT_EQ(KvRmInfoCount(), 5);
  EXPECT_STREQ(KvRmInfoLabel(0), "Undo Typing");
  EXPECT_STREQ(KvRmInfoMacro(0), "WP_UNDO@");
  EXPECT_EQ(KvRmInfoEnabled(0), 1);
  EXPECT_STREQ(KvRmInfoLabel(1), "Redo");
  EXPECT_EQ(KvRmInfoEnabled(1), 0);
  const char* const macros[] = {"WP_CUT@", "WP_COPY@", "WP_PASTER@"};
  // Here 1 means available, the opposite of a command's state, where 1 is greyed. Cut and Copy are
  // off because nothing is selected.
  const int enabled[] = {0, 0, 1};
  for (int i = 0; i < 3; ++i) {
    EXPECT_STREQ(KvRmInfoMacro(2 + i), macros[i]);
    EXPECT_EQ(KvRmInfoEnabled(2 + i), enabled[i]) << macros[i];
  }
  // The debugger's commands replace them in debug mode.
  WpAppOf(wp).debugMode = true;
  // The list is built anew and not added to: the count becomes 6, not 5 more than before. Undo and
  // Redo keep the first two places, so the debugger's commands start at index 2.
  WpSetRmInfo(nullptr);
  ASSERT_EQ(KvRmInfoCount(), 6);
  EXPECT_STREQ(KvRmInfoMacro(2), "ME_DEBUG_CLEAR_ALL$");
}

TEST_F(MenuTest, AKeyOfAGreyedUndoOrRedoSaysWhy) {
  document(para("Some text"));
  // Bells are counted from here, so that any rung during set-up do not matter.
  const int bells = WpUiNotesOf(wp).bells;
  // The name matches in lower case too. The answer is the command's symbol when there is a reason
  // to show.
  EXPECT_EQ(WpInactiveKeyError(wp, "wp_undo@"), symbolOf(32));
  EXPECT_EQ(WpUiNotesOf(wp).statusLine, "Nothing to Undo");
  EXPECT_EQ(WpInactiveKeyError(wp, "WP_REDO@"), symbolOf(33));
  EXPECT_EQ(WpUiNotesOf(wp).statusLine, "Nothing to Redo");
  EXPECT_EQ(WpUiNotesOf(wp).bells, bells + 2);
  // Cut is greyed as well but has no message of its own: the answer is the block's first symbol
  // and no bell rings.
  EXPECT_EQ(WpInactiveKeyError(wp, "WP_CUT@"), symbolOf(0));
  EXPECT_EQ(WpUiNotesOf(wp).bells, bells + 2);
  // A key's command runs only when its menu item would be available.
  EXPECT_FALSE(WpIsCommandAvailable(wp, "WP_UNDO@"));
  // A name that no menu holds counts as available, so a key bound to some other macro still works.
  EXPECT_TRUE(WpIsCommandAvailable(wp, "WP_SAVE$"));
  EXPECT_TRUE(WpIsCommandAvailable(wp, "NOT_A_MENU_COMMAND$"));
  typeText(wp, "abc");
  EXPECT_TRUE(WpIsCommandAvailable(wp, "WP_UNDO@"));
}

// The host's menu bar on a window of the test's own, with the module's status.
class MenuBarTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    // The cast only satisfies the variable's type; the text is a constant and must not be written
    // through it.
    RuveCorvexDir = const_cast<char*>(KV_TEXTFONTS_SUITE);
    // Without a display the test is skipped, or fails where the environment demands one. Both
    // leave SetUp early and the body is not run, but TearDown still is.
    if (!std::getenv("DISPLAY") || !KvDisplayOpen()) {
      if (std::getenv("KV_REQUIRE_DISPLAY")) FAIL() << "no display";
      GTEST_SKIP() << "no display";
    }
  }
  void TearDown() override {
    // The shell is null when SetUp stopped early or the test made none. It goes before the
    // document, since its status callback was given the instance.
    if (shell) gtk_widget_destroy(shell);
    MenuTest::TearDown();
  }
  GtkWidget* shell = nullptr;
  // The states are brought up to date first, as a change in the document does not reach the items
  // by itself here. A missing item is reported and counts as insensitive.
  bool sensitive(const char* menu, const char* item) {
    KvUpdateMenuStates(shell, menu);
    GtkWidget* w = KvMenuBarItem(shell, menu, item);
    EXPECT_NE(w, nullptr) << item;
    return w && GTK_WIDGET_SENSITIVE(w);
  }
  // A missing item, or one that is no check item, gives a plain false without a report.
  bool active(const char* menu, const char* item) {
    KvUpdateMenuStates(shell, menu);
    GtkWidget* w = KvMenuBarItem(shell, menu, item);
    return w && GTK_IS_CHECK_MENU_ITEM(w) && gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(w));
  }
};

TEST_F(MenuBarTest, TheBarsItemsShowTheDocumentsState) {
  document(para("Some text"));
  shell = KVtAppCreateShell("Menus", "Dedir");
  // Ties the shell to the instance: from here on the items take their states from the module's
  // status function for this document.
  KvSetShellCmdStatus(shell, 0, wp, KvWPCmdStatus);
  GtkWidget* bar = CreateOrChangeMenuBar(shell);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(KvShellMenuBar(shell), bar);
  // GTK hands over a new list whose cells the caller frees; the menus in it still belong to the
  // bar.
  GList* menus = gtk_container_get_children(GTK_CONTAINER(bar));
  EXPECT_EQ(g_list_length(menus), 5u);
  g_list_free(menus);
  EXPECT_FALSE(sensitive("Edit", "Undo"));
  EXPECT_FALSE(sensitive("Edit", "Cut"));
  EXPECT_TRUE(sensitive("Edit", "Paste"));
  EXPECT_TRUE(sensitive("File", "Save"));
  type("abc");
  EXPECT_TRUE(sensitive("Edit", "Undo"));
  EXPECT_TRUE(active("View", "100%"));
  EXPECT_FALSE(active("View", "Ruler"));
  DsState(wp)->rulersShown = true;
  EXPECT_TRUE(active("View", "Ruler"));
  // Built again, the bar keeps its place and its items.
  EXPECT_EQ(CreateOrChangeMenuBar(shell), bar);
  EXPECT_TRUE(active("View", "Ruler"));
  // Nothing is inserted into a document that may only be viewed.
  EXPECT_TRUE(sensitive("Insert", "Table..."));
  EXPECT_TRUE(sensitive("Insert", "Page Break"));
  // Both items were available just before, so the change is due to this flag.
  wp->viewOnly = true;
  EXPECT_FALSE(sensitive("Insert", "Table..."));
  EXPECT_FALSE(sensitive("Insert", "Page Break"));
  wp->viewOnly = false;
}

// A bar's menu gets its items when it is first selected, as the pointer, its
// mnemonic or the keyboard select it: they are there, with their states, before it
// opens, and a second selection adds none.
TEST_F(MenuBarTest, AMenuSelectedFirstHasItsItemsWithTheirStates) {
  document(para("Some text"));
  shell = KVtAppCreateShell("Menus", "Dedir");
  KvSetShellCmdStatus(shell, 0, wp, KvWPCmdStatus);
  GtkWidget* bar = CreateOrChangeMenuBar(shell);
  ASSERT_NE(bar, nullptr);
  GList* tops = gtk_container_get_children(GTK_CONTAINER(bar));
  ASSERT_GE(g_list_length(tops), 2u);
  // The second menu of the bar is Edit. The pointer stays good after the list is freed, as the bar
  // holds the widget.
  GtkWidget* edit = GTK_WIDGET(g_list_nth_data(tops, 1));
  g_list_free(tops);
  GtkWidget* menu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(edit));
  ASSERT_NE(menu, nullptr);
  // Reads the children afresh at each call, because selecting the menu is what fills it.
  auto items = [&] {
    GList* all = gtk_container_get_children(GTK_CONTAINER(menu));
    std::vector<GtkWidget*> v;
    for (GList* c = all; c; c = c->next) v.push_back(GTK_WIDGET(c->data));
    g_list_free(all);
    return v;
  };
  for (int round = 0; round < 2; ++round) {
    // Selects the item on the bar as the pointer would, with no need to open the menu. If the
    // second round filled it again there would be 12 items and not 6.
    gtk_menu_shell_select_item(GTK_MENU_SHELL(bar), edit);
    const std::vector<GtkWidget*> now = items();
    ASSERT_EQ(now.size(), 6u) << round;  // Undo, Redo, a separator, Cut, Copy, Paste
    EXPECT_EQ(std::string(gtk_widget_get_name(now[0])), "Undo");
    EXPECT_FALSE(GTK_WIDGET_SENSITIVE(now[0]));  // nothing to undo yet
    EXPECT_TRUE(GTK_WIDGET_SENSITIVE(now[5]));   // Paste
    EXPECT_TRUE(GTK_WIDGET_VISIBLE(now[5]));
    // Needed for the second round: selecting an item that is still the active one would not be a
    // new selection.
    gtk_menu_shell_deselect(GTK_MENU_SHELL(bar));
  }
  EXPECT_EQ(KvMenuBarItem(shell, "Edit", "Paste"), items()[5]);
}

// The question waits for its answer in a dialog.
TEST_F(MenuBarTest, YesOrNoIsAskedInADialog) {
  for (const int answer : {GTK_RESPONSE_YES, GTK_RESPONSE_NO}) {
    // Static because the timeout takes a plain function, whose lambda can capture nothing. The
    // value is assigned separately, as a static's initialiser would run in the first round only.
    static int given;
    given = answer;
    // The prompt does not return until it is answered, so the answer has to come from a timer that
    // runs while it waits. The timer looks every 50 ms: TRUE keeps it going until the dialog is
    // there, and FALSE removes it once the response is sent.
    g_timeout_add(50, [](gpointer) -> gboolean {
      if (GtkWidget* d = KvOpenPromptDialog()) {
        gtk_dialog_response(GTK_DIALOG(d), given);
        return FALSE;
      }
      return TRUE;
    }, nullptr);
    EXPECT_EQ(KvYesNoPrompt("Leave the debugger?", "Debugger"), answer == GTK_RESPONSE_YES ? 1 : 0);
  }
  // An answered prompt leaves no dialog open, so a later search cannot find an old one.
  EXPECT_EQ(KvOpenPromptDialog(), nullptr);
  EXPECT_TRUE(KelRegistryHas("HELP_FROM_C$"));
  uintptr_t result = KV_NULL;
  KelData args = KvMakeArray(0);
  // Being in the registry and being callable are checked apart: the name is known, yet calling it
  // reports that there is no such function.
  EXPECT_EQ(KelCallByNameKelArgArray("HELP_FROM_C$", &result, args), KEL_NO_SUCH_FUNCTION);
  KvFreeData(args);
}

}  // namespace
