// The event loop's decisions on the test clock, in the process: the wait of a turn,
// keystroke pacing, double clicks, the wheel, autosave and link polling, drops, and
// the key bindings' look-up.
#include <gtest/gtest.h>

#include "layoutfixture.h"

#include <gdk/gdkkeysyms.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "dsmain.h"
#include "fmmain.h"
#include "fmquick.h"
#include "kvfsnotice.h"
#include "kvkeys.h"
#include "kvpoke.h"
#include "kvsched.h"
#include "kvtasks.h"
#include "kvwindow.h"
#include "ofruntime.h"
#include "ofutil.h"
#include "wpaction.h"
#include "wpbead.h"
#include "wpcall.h"
#include "wpcopy.h"
#include "wpapp.h"
#include "wpevent.h"
#include "wpidle.h"
#include "wpstatus.h"
#include "wpmain.h"
#include "wpmarks.h"
#include "wpnotice.h"
#include "wpnames.h"
#include "wpvars.h"

namespace {

// Gives a test a laid-out document of one paragraph, its path in a scratch directory, and clocks
// that stand still until the test sets them. Times are therefore exact: a test moves a clock to
// the base reading plus an offset and compares the answer to the millisecond.
class LoopTest : public LayoutTest {
 protected:
  void SetUp() override {
    LayoutTest::SetUp();
    WpInstallActionList();
    // The two clocks start at the same instant, 100000 s and 100000000 ms, but are set separately:
    // moving one leaves the other where it was. The autosave and polling tests move the seconds,
    // the auto-scroll test the milliseconds.
    KvSetTimeVal(100000);
    KvSetTimeOfDayMs(100000000);
    readFlow(para("Some text"));
    // Laid out for a display of its own size, so that typing is quick-formatted.
    DsInitWpInstance(wp, 0, 0, 8500, 11000);
    FmInit(wp);
    FmFormatDoc(wp);
    WpSetUnaryCursor(wp, wp->flowStart + 1, 2, false);
    WpAppOf(wp).path = dir + "/doc.kw";
  }
  void TearDown() override {
    // The hook, both clocks and the profile key are set without naming an instance, so they would
    // carry over into the next test if they were not put back here.
    WpHaveIncomingMessageHook = nullptr;
    KvSetTimeVal(0);
    KvSetTimeOfDayMs(0);
    UPSetByName("kvMouseWheelScroll", nullptr);
    std::filesystem::remove_all(dir);
    LayoutTest::TearDown();
  }
  WpLoopState& loop() { return WpAppOf(wp).loop; }
  // Runs when the fixture object is built, before SetUp puts the document's path under the
  // directory. The process id in the name keeps test runs going on at the same time out of each
  // other's files, which matters because TearDown removes the whole directory.
  const std::string dir = [] {
    const std::string d = ::testing::TempDir() + "wploop_" + std::to_string(getpid());
    std::filesystem::create_directories(d);
    return d;
  }();
};

KvXEvent press(int button, uint32_t time, int x, int y, int state = 0) {
  KvXEvent e{};
  e.type = KV_EV_BUTTON_PRESS;
  e.button = button;
  e.time = time;
  e.x = x;
  e.y = y;
  e.state = state;
  return e;
}

// With no timed job the wait is 100000000 ms. That is a length and not a clock reading: at the end
// the clock stands at 100000400 and the answer is still 100000000.
TEST_F(LoopTest, TheWaitIsTheLeastOfTheTimedJobs) {
  EXPECT_EQ(WpLoopTimeout(wp), 100000000);
  loop().cursorRedraw = true;
  EXPECT_EQ(WpLoopTimeout(wp), 200);
  loop().cursorRedraw = false;
  WpSetAutoScrollState(wp);
  // The scroll state was set at the base reading. With 100 ms gone 50 are left, which puts the
  // scroll 150 ms after its start; at 400 ms it is overdue.
  KvSetTimeOfDayMs(100000000 + 100);
  EXPECT_EQ(WpLoopTimeout(wp), 50);
  KvSetTimeOfDayMs(100000000 + 400);
  EXPECT_TRUE(WpNeedAutoScroll(wp));
  WpResetAutoScrollState(wp);
  EXPECT_EQ(WpLoopTimeout(wp), 100000000);
}

TEST_F(LoopTest, AKeystrokeThatQuickFormatsDelaysBackgroundWork) {
  loop().idleDelay = 7;
  WpPaceKeystroke(wp, wp->changeCount, true, false);  // nothing changed: left as it was
  EXPECT_EQ(loop().idleDelay, 7);
  EXPECT_TRUE(loop().quickFormatDone);
  // The count has to be read before typing, since the pacing tells an edit by the count having
  // moved on from the one it is given. Both calls below pass this same old count, so both are
  // edits and only the last argument differs: true gives a delay of 450, false gives 0.
  const uint32_t before = wp->changeCount;
  WpPseudoKeystrokes(wp, "x");
  ASSERT_NE(wp->changeCount, before);
  WpPaceKeystroke(wp, before, false, true);
  EXPECT_EQ(loop().idleDelay, 450);
  // An edit without a quick format leaves no delay.
  WpPaceKeystroke(wp, before, false, false);
  EXPECT_EQ(loop().idleDelay, 0);
}

TEST_F(LoopTest, DoubleClicksWithinFiveHundredMillisecondsAndTheDistance) {
  struct Case {
    uint32_t gap;
    int dx;
    int want;
  };
  // The cases sit on both sides of the limits: 499 ms still pairs and 500 does not, 3 pixels still
  // pair and 4 do not.
  for (const Case& c : {Case{499, 0, 1}, Case{500, 0, 0}, Case{100, 3, 1}, Case{100, 4, 0}}) {
    // Forgets the second press of the case before; otherwise this case's first press could be
    // measured against it instead of starting a new pair.
    loop().pressSeen = false;
    KvXEvent first = press(1, 1000, 10, 10), second = press(1, 1000 + c.gap, 10 + c.dx, 10);
    EXPECT_EQ(WpIsDoubleClick(wp, &first), 0);
    EXPECT_EQ(WpIsDoubleClick(wp, &second), c.want) << c.gap << " ms, " << c.dx << " px";
  }
}

TEST_F(LoopTest, TheWheelScrollsOnlyWithTheProfileKey) {
  struct Case {
    int button, state, action;
  };
  // As in X, the wheel comes as presses of button 4 and button 5, and state 1 is the Shift bit.
  // Button 5 gives action 1, or 3 with Shift; button 4 gives 2, or 4 with Shift.
  const Case cases[] = {{5, 0, 1}, {5, 1, 3}, {4, 0, 2}, {4, 1, 4}};
  for (const Case& c : cases) {
    KvXEvent e = press(c.button, 1, 5, 5, c.state);
    WpXEvent(wp, &e);
  }
  // The same four events went through with the key unset and must have left no note, so what is
  // found below comes from the key. Setting it takes effect on the same instance, with no new
  // set-up in between.
  EXPECT_TRUE(WpUiNotesOf(wp).wheelScrolls.empty());
  UPSetByName("kvMouseWheelScroll", "1");
  for (const Case& c : cases) {
    KvXEvent e = press(c.button, 1, 5, 5, c.state);
    WpXEvent(wp, &e);
    // Must stop the test when the list is empty, because back() of an empty vector is undefined.
    ASSERT_FALSE(WpUiNotesOf(wp).wheelScrolls.empty());
    EXPECT_EQ(WpUiNotesOf(wp).wheelScrolls.back(), c.action) << c.button << " " << c.state;
  }
}

TEST_F(LoopTest, AutosaveFiveMinutesAfterTheLastSaveAndNeverUnchanged) {
  WpAppOf(wp).autosaveSeconds = 300;
  WpAutoSave(wp, 1);
  int32_t ms = -1;
  KvSetTimeVal(100000 + 600);
  EXPECT_FALSE(WpNeedAutoSave(wp, &ms));  // unchanged: never due
  WpAutoSave(wp, 0);
  EXPECT_FALSE(std::filesystem::exists(dir + "/doc.kw.bak"));

  // The clock goes back from 600 s after the base to 60. The last save is put at the base by hand,
  // so that the sums below do not depend on what the calls above did to it: 300 - 60 leaves 240 s,
  // or 240000 ms, which is also the loop's wait while no other job is nearer.
  KvSetTimeVal(100000 + 60);
  WpAppOf(wp).loop.lastSaveTime = 100000;
  WpPseudoKeystrokes(wp, "y");
  ASSERT_TRUE(WpNeedAutoSave(wp, &ms));
  EXPECT_EQ(ms, 240000);
  EXPECT_EQ(WpLoopTimeout(wp), 240000);
  WpAutoSave(wp, 0);  // not yet
  EXPECT_FALSE(std::filesystem::exists(dir + "/doc.kw.bak"));
  // Exactly 300 s after the last save already counts as due. The backup goes beside the document,
  // under its full name with .bak added.
  KvSetTimeVal(100000 + 300);
  WpAutoSave(wp, 0);
  EXPECT_TRUE(std::filesystem::exists(dir + "/doc.kw.bak"));
  EXPECT_FALSE(WpNeedAutoSave(wp, &ms));
  // More than one status line is posted during the test, so the last one is compared, the one left
  // standing after the backup.
  const auto& status = WpUiNotesOf(wp).tempStatus;
  ASSERT_GE(status.size(), 2u);
  EXPECT_EQ(status.back(), "Backup complete; file saved.");
}

TEST_F(LoopTest, AFailingBackupSaysSoAndStaysDue) {
  // The directories in this path do not exist, so the backup file cannot be created.
  WpAppOf(wp).path = dir + "/missing/dir/doc.kw";
  WpAppOf(wp).autosaveSeconds = 300;
  WpAutoSave(wp, 1);
  WpPseudoKeystrokes(wp, "z");
  KvSetTimeVal(100000 + 301);
  WpAutoSave(wp, 0);
  ASSERT_FALSE(WpUiNotesOf(wp).errorBoxes.empty());
  // The message has text before this line break, hence a search and not a comparison of the whole.
  EXPECT_NE(WpUiNotesOf(wp).errorBoxes.back().find("\nfailure to write backup file"), std::string::npos)
      << WpUiNotesOf(wp).errorBoxes.back();
  // The need must outlast the failure. Were it cleared as after a good backup, the changes would
  // go without one until a later edit.
  int32_t ms = -1;
  EXPECT_TRUE(WpNeedAutoSave(wp, &ms));
}

TEST_F(LoopTest, LinkPollingQueuesRefreshesAndStopsWhenNoLinksAreLeft) {
  WpAppOf(wp).linkPollSeconds = 30;
  wp->pollLinks = true;
  // With the last poll at the base and a period of 30 s, the wait is 30000 ms, and the poll is due
  // once the clock reads 30 s more.
  WpAppOf(wp).loop.lastPollTime = 100000;
  int32_t ms = -1;
  ASSERT_TRUE(WpGetLinkPollTimeout(wp, &ms));
  EXPECT_EQ(ms, 30000);
  KvSetTimeVal(100000 + 30);
  EXPECT_TRUE(WpNeedLinkPoll(wp));
  // Finding no links also ends the timing: the next question about the timeout is answered false,
  // so polling no longer shortens the loop's wait.
  WpPollLinks(wp);  // the document has no linked files
  EXPECT_FALSE(WpActionItemsExist(wp, WP_ACT_LINK));
  EXPECT_FALSE(WpGetLinkPollTimeout(wp, &ms));
  // A refresh still queued keeps a poll from queuing more.
  WpAddNamedMark(wp, "$$Poll_x$$", wp->flowStart + 1, 0);
  // The item refers to its place in the document by the name of the mark just added.
  WpActionItem link{};
  link.kind = WP_ACT_LINK;
  link.name = "$$Poll_x$$";
  WpAddActionListItem(wp, link);
  // Set by hand, because the poll above found no links and the document still has none. That the
  // flag stays true shows that the poll left the links alone while an item was waiting.
  WpAppOf(wp).loop.linksExist = true;
  WpPollLinks(wp);
  EXPECT_TRUE(WpAppOf(wp).loop.linksExist);
}

TEST_F(LoopTest, ADropOfAnInvalidTypeRunsNoMacro) {
  // The event is five 32-bit words followed by the path, which therefore starts at byte 20. The
  // rest of the array is zero, and the full 160 bytes are passed as the size.
  int32_t event[40] = {5, 0, 0, 0, 1};
  std::strcpy(reinterpret_cast<char*>(event + 5), "/tmp/picture.xyz");
  WpSysEvent(wp, event, sizeof event);
  ASSERT_EQ(WpUiNotesOf(wp).errorBoxes.size(), 1u);
  EXPECT_EQ(WpUiNotesOf(wp).errorBoxes[0], "/tmp/picture.xyz: Drop of invalid file type");
}

TEST_F(LoopTest, TheCloseButtonKeepsADocumentWithUnsavedChanges) {
  WpPseudoKeystrokes(wp, "unsaved");
  ASSERT_TRUE(wp->modified);
  // Handling the event must return to the caller: had the close been carried out, the checks below
  // would not be reached. The request is remembered in closeAsked and the user gets one message.
  KvXEvent close{};
  close.type = KV_EV_DELETE;
  WpXEvent(wp, &close);  // the task goes on
  EXPECT_TRUE(loop().closeAsked);
  ASSERT_EQ(WpUiNotesOf(wp).errorBoxes.size(), 1u);
  EXPECT_NE(WpUiNotesOf(wp).errorBoxes[0].find("unsaved changes"), std::string::npos);
}

// What the dialogs listening on the instance heard: codes and values.
struct Heard {
  std::vector<int> codes;
  std::vector<int> sizes;  // of an array value, -1 for another value
};
// Adds to both lists at once, so that one index describes one poke. Of the data only the size is
// noted. arg is the Heard given at registration, which has to live until the listener is removed.
void hear(int code, KelData data, void* arg) {
  auto* h = static_cast<Heard*>(arg);
  h->codes.push_back(code);
  h->sizes.push_back(KvIsArray(data) ? KvArraySize(data) : -1);
}

TEST_F(LoopTest, DialogsHearTheSelectionAndAttributesOnlyWhenTheyChange) {
  // The listener with an empty list of codes hears the selection's 10102 without having asked for
  // it; the one that names 10117 hears that code alone.
  Heard all, attrs;
  const int a = TmAddPokeListener(wp, 0, {}, hear, &all);
  const int b = TmAddPokeListener(wp, 0, {10117}, hear, &attrs);
  WpSendNecessaryPokes(wp);
  // The selection, then the values of the notices somebody listens for.
  ASSERT_GE(all.codes.size(), 2u);
  EXPECT_EQ(all.codes[0], 10102);
  ASSERT_EQ(attrs.codes, std::vector<int>{10117});
  EXPECT_EQ(attrs.sizes[0], 3);  // both flag sets and the attributes
  // Also the index of the next poke to come, which is how the check after the cursor's move finds
  // it.
  const size_t heard = all.codes.size();
  WpSendNecessaryPokes(wp);  // nothing changed
  EXPECT_EQ(all.codes.size(), heard);
  // Another place in the same text: the selection moved, its attributes did not.
  WpSetUnaryCursor(wp, wp->flowStart + 1, 4, false);
  WpSendNecessaryPokes(wp);
  EXPECT_EQ(all.codes[heard], 10102);
  EXPECT_EQ(attrs.codes.size(), 1u);
  // While a button is held the selection is not sent.
  loop().buttonHeld = true;
  WpSetUnaryCursor(wp, wp->flowStart + 1, 1, false);
  const size_t held = all.codes.size();
  WpSendNecessaryPokes(wp);
  EXPECT_EQ(all.codes.size(), held);
  // Both listeners hold pointers to this function's locals, so they must go before it returns.
  TmRemovePokeListener(a);
  TmRemovePokeListener(b);
  EXPECT_EQ(WpUiNotesOf(wp).dialogPokes.front(), 10102);
}

// The window's tool bar follows what the dialogs were told, and only then.
TEST_F(LoopTest, TheToolBarIsRefreshedWhenSomethingWasPoked) {
  int refreshes = 0;
  // A lambda without captures converts to a plain function pointer, so the counter has to travel
  // through the pointer argument.
  const int bar = TmAddToolBar(wp, 0, [](const void*, void* n) { ++*static_cast<int*>(n); }, &refreshes);
  WpSendNecessaryPokes(wp);
  EXPECT_EQ(refreshes, 1);
  WpSendNecessaryPokes(wp);  // nothing changed
  EXPECT_EQ(refreshes, 1);
  WpSetUnaryCursor(wp, wp->flowStart + 1, 5, false);
  WpSendNecessaryPokes(wp);
  EXPECT_EQ(refreshes, 2);
  // Another document's refresh is not this bar's.
  EXPECT_EQ(TmUpdateToolBar(&refreshes), 0);
  TmRemoveToolBar(bar);
}

// The zoom button tells the dialogs of the window the zoom it set.
TEST_F(LoopTest, TheZoomButtonPokesTheDialogsWithTheZoom) {
  std::vector<int> zooms;
  // A value that is no integer is noted as -1, so a poke of the wrong type fails the comparison
  // with the display's zoom.
  const int l = TmAddPokeListener(wp, 0, {10128}, [](int, KelData v, void* z) {
    static_cast<std::vector<int>*>(z)->push_back(KvIsInt(v) ? KvIntFromDataPtr(v) : -1);
  }, &zooms);
  // The zoom has to change, or a poke of the old value would pass as well.
  const int before = wp->display->zoom;
  WpRespondToZoomButton(wp);
  ASSERT_FALSE(zooms.empty());
  EXPECT_EQ(zooms.back(), wp->display->zoom);
  EXPECT_NE(wp->display->zoom, before);
  TmRemovePokeListener(l);
}

// Declared ahead because the next test uses both helpers before their definitions.
int workingObject(WPX* wp, const std::string& file);
std::string objectData(WPX* wp);

// While another task's file notice refreshes a child's insets, the parent names
// the child its active one only when it names none, and never afterwards.
TEST_F(LoopTest, AFileNoticeLeavesTheParentsActiveChildAsItWas) {
  // The test process may have no entry in the task table yet, and the test needs one to give
  // itself a parent.
  if (!TaskInfo(THIMpid())) KvTaskStart(KvTask{0, "kvhost"}, -1);
  KvTask* self = KvTaskSlot(THIMpid());
  ASSERT_TRUE(self);
  const int parent = KvTaskStart(KvTask{KV_APP_WP, "parent"}, -1), other = KvTaskStart(KvTask{KV_APP_WP, "other"}, -1);
  ASSERT_GE(other, 0);
  const int32_t wasParent = self->parentUid;
  // A task names its parent by uid, while activeChild holds a task number, with -1 for none.
  self->parentUid = TaskInfo(parent)->uid;
  const std::string work = dir + "/work.gr";
  workingObject(wp, work);
  // The message is a 32-bit kind and then the path with its terminating null, which the appended
  // character makes part of the size.
  std::string m(sizeof(int32_t), '\0');
  const int32_t kind = 4;
  std::memcpy(m.data(), &kind, sizeof kind);
  m += work + '\0';
  uint32_t changes = 0;
  bool quick = false;
  // One round for a parent that names no child and one for a parent that names a different task;
  // both values must be the same after the notice.
  for (int named : {-1, other}) {
    KvTaskSlot(parent)->activeChild = named;
    WpEventRoutine(wp, KV_MES_APP, m.data(), m.size(), &changes, &quick);
    EXPECT_EQ(KvTaskSlot(parent)->activeChild, named);
  }
  // Shows that the refresh took place, so the parent was not left alone merely because the notice
  // was ignored.
  EXPECT_EQ(objectData(wp), "new bytes");
  self->parentUid = wasParent;
  KvTaskEnd(other);
  KvTaskEnd(parent);
}

// An object whose application keeps its data in a working file.
int workingObject(WPX* wp, const std::string& file) {
  const int o = WpCreateNewObjectBead(wp, "object1", 201, 2, 3, "abc");
  auto* object = WpBead<EdObjectBead>(wp, o);
  std::snprintf(object->workingFile, sizeof object->workingFile, "%s", file.c_str());
  // Differs from the time of the file written next, so the file counts as changed at the first
  // look.
  object->workingFileTime = -1;
  // The unnamed stream closes at the end of the statement, so the bytes are in the file before the
  // caller goes on.
  std::ofstream(file) << "new bytes";
  return o;
}
std::string objectData(WPX* wp) {
  // The bead is looked up by name at each call, so no pointer is held across a refresh. The data
  // is taken by its length, 3 bytes before a refresh and 9 after.
  auto* object = WpBead<EdObjectBead>(wp, WpObjectBeadFromWideName(wp, "object1"));
  return std::string(reinterpret_cast<const char*>(EdBeadData(object)), object->dataLen);
}

TEST_F(LoopTest, LinkPollingRefreshesAnObjectFromItsWorkingFile) {
  workingObject(wp, dir + "/work.gr");
  WpAppOf(wp).linkPollSeconds = 30;
  wp->pollLinks = true;
  // The poll puts the refresh in the queue; running the queue brings in the file's bytes and
  // leaves no link item behind.
  WpPollLinks(wp);
  EXPECT_TRUE(loop().linksExist);
  ASSERT_TRUE(WpActionItemsExist(wp, WP_ACT_LINK));
  WpProcessAllActionItems(wp);
  EXPECT_EQ(objectData(wp), "new bytes");
  EXPECT_FALSE(WpActionItemsExist(wp, WP_ACT_LINK));
}

TEST_F(LoopTest, AnotherTasksFileNoticeRefreshesWhatLinksToTheFile) {
  const std::string work = dir + "/work.gr";
  workingObject(wp, work);
  // The null is added inside the string so that size() counts it. Cutting such a message to 8
  // bytes leaves the 4 of the kind and 4 characters of path with no end, one of the forms that
  // must change nothing.
  auto message = [](int32_t kind, const std::string& path) {
    std::string m(sizeof kind, '\0');
    std::memcpy(m.data(), &kind, sizeof kind);
    return m + path + '\0';
  };
  uint32_t changes = 0;
  bool quick = false;
  // About the document's own file, a message too short, an unterminated path: nothing.
  for (const std::string& m : {message(4, WpAppOf(wp).path), std::string("\4\0", 2), message(4, work).substr(0, 8)})
    WpEventRoutine(wp, KV_MES_APP, m.data(), m.size(), &changes, &quick);
  EXPECT_EQ(objectData(wp), "abc");
  // The same notice in full does refresh the object, so the ones before it were turned away for
  // their form or their path.
  const std::string written = message(4, work);
  WpEventRoutine(wp, KV_MES_APP, written.data(), written.size(), &changes, &quick);
  EXPECT_EQ(objectData(wp), "new bytes");
}

TEST_F(LoopTest, ATransferMessageEmptiesTheBufferItNames) {
  wp->selStart = {wp->flowStart + 1, 0};
  wp->selEnd = {wp->flowStart + 1, 4};
  WpDoCopy(wp, WP_COPY_PRIMARY);
  WpDoCopy(wp, WP_COPY_CLIPBOARD);
  ASSERT_GT(wp->numPrimBeads, 0);
  ASSERT_GT(wp->numClipBeads, 0);
  uint32_t changes = 0;
  bool quick = false;
  // The second field names the buffer to empty; 9 names neither of the two that were filled.
  const WpXferMessage clip{3, WP_COPY_CLIPBOARD, nullptr}, prim{3, WP_COPY_PRIMARY, nullptr}, bad{3, 9, nullptr};
  WpEventRoutine(wp, 184, &bad, sizeof bad, &changes, &quick);
  // The clipboard's message has to come before the primary one, because emptying the primary
  // buffer also drops the selection that the check after this message looks for.
  WpEventRoutine(wp, 184, &clip, sizeof clip, &changes, &quick);
  EXPECT_EQ(wp->numClipBeads, 0);
  EXPECT_TRUE(WpHaveSelection(wp));  // the clipboard is no selection
  WpEventRoutine(wp, 184, &prim, sizeof prim, &changes, &quick);
  EXPECT_EQ(wp->numPrimBeads, 0);
  EXPECT_FALSE(WpHaveSelection(wp));
}

TEST_F(LoopTest, TheMemoryReportNamesTheTasksInstance) {
  // The block stands for the instance structure itself, one of sizeof(WPX) bytes, and must point
  // to the instance registered for this task.
  const WpMemBlock* block = WpMemBlockInfo();
  EXPECT_EQ(block->wpx, static_cast<WPX*>(KvGetTaskWPXData(THIMpid())));
  EXPECT_EQ(block->size, sizeof(WPX));
  EXPECT_EQ(block->count, 1);
}

TEST(KeyBindings, TextCommandsAndTheBell) {
  KvKeyTable table;
  // Of the four lines two give bindings: a comment line and a line with an unknown key are passed
  // over without spoiling the rest. The comment after F5's command must be cut off too, since the
  // command is compared exactly below.
  KvParseKeyFile("# comment\nCtrl+s  WP_SAVE$\nF5 WP_GOTO$ # trailing\nNoSuchKey X$\n", &table);
  ASSERT_EQ(table.keys.size(), 2u);
  // result is 1 when the key gives text or a command. A key that gives neither rings, except a
  // modifier pressed alone, which is silent.
  struct Case {
    uint32_t keyval, state;
    int result, isText, ring;
    const char *text, *command;
  };
  // State bits are 1 for Shift, 4 for Ctrl and 8 for Alt. Ctrl+Shift+S, state 5, does not match
  // the binding for Ctrl+s and rings. A keyval from 0x1000000 up is that number plus a Unicode
  // code point, so 0x10020AC is U+20AC, the euro sign, and gives the same text as the named key.
  const Case cases[] = {
      {GDK_a, 0, 1, 1, 0, "a", ""},      {GDK_A, 1, 1, 1, 0, "A", ""},
      {GDK_s, 4, 1, 0, 0, "", "WP_SAVE$"}, {GDK_S, 5, 0, 0, 1, "", ""},
      {GDK_F5, 0, 1, 0, 0, "", "WP_GOTO$"}, {GDK_F6, 0, 0, 0, 1, "", ""},
      {GDK_Shift_L, 1, 0, 0, 0, "", ""}, {GDK_eacute, 0, 1, 1, 0, "\xe9", ""},
      {GDK_a, 8, 0, 0, 1, "", ""},
      // Characters beyond Latin-1 type their form in the suite's set, a named key or
      // one of Unicode's; one with no form there, or a control, rings.
      {GDK_EuroSign, 0, 1, 1, 0, "\x80", ""}, {GDK_emdash, 0, 1, 1, 0, "--", ""},
      {GDK_leftdoublequotemark, 0, 1, 1, 0, "``", ""}, {GDK_rightsinglequotemark, 0, 1, 1, 0, "'", ""},
      {0x1002026, 0, 1, 1, 0, "...", ""},       {0x10020AC, 1, 1, 1, 0, "\x80", ""},
      {0x100263A, 0, 0, 0, 1, "", ""},          {0x1000085, 0, 0, 0, 1, "", ""},
      {GDK_EuroSign, 4, 0, 0, 1, "", ""},
      // The trade mark and the bullet take the suite's own characters, as imported text does.
      {GDK_trademark, 0, 1, 1, 0, "\x99", ""}, {0x1002022, 0, 1, 1, 0, "\xb7", ""},
  };
  for (const Case& c : cases) {
    KvXEvent e{};
    e.type = KV_EV_KEY_PRESS;
    e.keyval = int32_t(c.keyval);
    e.state = int32_t(c.state);
    // Both start at -1, a value no case expects, so an output left unwritten fails the comparison.
    int isText = -1, ring = -1;
    std::string text, command;
    EXPECT_EQ(ProcessKeyEvent(&table, &e, &isText, &text, &command, &ring), c.result) << c.keyval;
    EXPECT_EQ(isText, c.isText) << c.keyval;
    EXPECT_EQ(ring, c.ring) << c.keyval;
    EXPECT_EQ(text, c.text) << c.keyval;
    EXPECT_EQ(command, c.command) << c.keyval;
  }
}

}  // namespace
