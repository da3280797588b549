// The object library reaches the editor's operations only once the editor has installed
// them: before, releasing an inset's data frees it without a macro layer; after, the
// owner's macro is asked first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cvtedit.h"
#include "cvtutl2.h"
#include "gedoc.h"
#include "gehooks.h"
#include "cmaps.h"
#include "geribbon.h"
#include "geshell.h"
#include "kvgrsvc.h"
#include "kvvalue.h"
#include "ofruntime.h"
#include "sshost.h"

namespace {
// A running total that is not reset between the two halves of the hook test, so the expected
// values 0 and then 1 belong to one sequence.
int kills = 0;
// Takes the interpreter's place and answers every macro with result 0 and return 0. Only the
// inset-kill macro is counted, so other calls cannot disturb the total.
int countKills(const char* name, uintptr_t* result, uintptr_t) {
  if (std::string(name) == "gr_kill_ins$") kills++;
  *result = 0;
  return 0;
}
}  // namespace

// The first half relies on no editor hooks being installed on entry, since the test does not set
// that state itself.
TEST(EditorHooks, InsetDataGoesToTheMacroLayerOnlyOnceTheEditorIsInstalled) {
  // The interpreter is global to the process; the previous one is kept so that the last line can
  // put it back for later tests.
  const KelInterpreter old = KelSetInterpreter(countKills);
  GE ge{};
  Link link{};
  link.insetData = reinterpret_cast<void*>(KvMakeArray(0));
  disposeLink(&ge, &link);  // no editor: freed, no macro called
  EXPECT_EQ(kills, 0);
  EXPECT_EQ(link.insetData, nullptr);

  geInstallEditorHooks();
  EXPECT_EQ(geHooks().loadColormapIntoRibbon, &loadColormapIntoRibbon);
  // The first release left the field null, so a new array is needed for the second one to have
  // anything to hand to the macro.
  link.insetData = reinterpret_cast<void*>(KvMakeArray(0));
  disposeLink(&ge, &link);
  EXPECT_EQ(kills, 1);

  // Taking the hooks out again keeps the editor from leaking into tests that run later. The
  // changed function pointer shows that the whole set was replaced.
  geInstallHooks(geNoEditorHooks());
  EXPECT_NE(geHooks().loadColormapIntoRibbon, &loadColormapIntoRibbon);
  KelSetInterpreter(old);
}

// The editor draws at the document's zoom and finds a placeholder's text in its page;
// a program without it does neither.
TEST(EditorHooks, LineWidthsAndPlaceholdersAreTheEditorsOnceInstalled) {
  GE ge{};
  // Read per thousand, 2000 doubles a width: 41 would become 82. The 80 expected below is exactly
  // 6 pixels of 40/3 units, whereas 82 is no whole number of pixels.
  ge.cvt.rezX = 2000;
  GroupData members{};
  thing page{};
  page.kind = GROUP;
  page.data = &members;
  ge.paintList = &page;
  TextboxData boxData{};
  thing box{};
  box.kind = TEXTBOX;
  box.data = &boxData;
  box.flags[1] |= F1_TEMPLATED;
  TemplateData placeholderData{};
  // This is the only link between the two things: the placeholder points at the box, and the box
  // has no pointer back. Finding the placeholder therefore means going through the page's members.
  placeholderData.part = &box;
  thing placeholder{};
  placeholder.kind = TEMPLATE;
  placeholder.data = &placeholderData;
  // The member list lives on the stack and is only lent to the group, so it has to outlive the
  // lookups and must not be freed through the graphic.
  thing* list[] = {&placeholder};
  members.members = list;
  members.count = 1;

  // Whatever hooks were installed on entry are restored at the end, so this test does not depend
  // on its place in the run or alter it for others.
  const GeEditorHooks before = geHooks();
  geInstallHooks(geNoEditorHooks());
  EXPECT_EQ(rez_line(&ge, 41), 41);
  EXPECT_EQ(tGetTextTemplate(&ge, &box), nullptr);
  geInstallEditorHooks();
  EXPECT_EQ(rez_line(&ge, 41), 80);
  EXPECT_EQ(tGetTextTemplate(&ge, &box), &placeholder);
  geInstallHooks(before);
}

// The ratio 40 to 3 gives 13.33 units a pixel, and the pixel size expected is that rounded up, 14.
// The handle's 70 is five times 14, while the cell step of 160 is exactly 12 pixels at the
// unrounded ratio.
TEST(StartUp, DeviceFiguresOfTheStandInScreen) {
  GE* ge = grMainInit(41, 0, 1);
  grDeviceInit(ge);
  EXPECT_EQ(std::vector<int>(ge->deviceRatio, ge->deviceRatio + 4), (std::vector<int>{40, 40, 3, 3}));
  EXPECT_EQ(ge->pixelSizeX, 14);
  EXPECT_EQ(ge->pixelSizeY, 14);
  EXPECT_EQ(ge->handleSizeX, 70);
  EXPECT_EQ(ge->cellStepX, 160);
  grFreeGraphic(ge);
}

// The main graphic's task answers an aborted macro with the abort's error.
TEST(StartUp, AnAbortedMacroReturnsItsError) {
  GE* ge = grMainInit(41, 1, 1);
  // A reply left by earlier code is cleared first, so the kind and code read below can only come
  // from this abort.
  KvClearKelReply();
  KvKelAbort(4124);
  EXPECT_EQ(KvLastKelReply().kind, KvKelReply::kError);
  EXPECT_EQ(KvLastKelReply().code, 4124);
  KvClearKelReply();
  grFreeGraphic(ge);
}

// Each row is parsed into a new graphic and all its fields are compared, so a row also proves
// which fields an option leaves alone. Menu bar values 0 and -3 leave the default 2, while 1 and 5
// are taken. The stored figure for -E and -P is one above the digit given: -E3 gives 4 and -P2
// gives 3.
TEST(StartUp, OptionsOfTheCommandLine) {
  struct Case {
    std::vector<const char*> words;
    uint8_t flags, startFlags;
    int docKind, menuBar, optE, viewRectGiven, help;
    const char* path;
    const char* name;
  } cases[] = {
      {{"-L", "-D", "-T"}, 0x1A, 0, 0, 2, 0, 0, 0, nullptr, nullptr},
      {{"-S", "-W0"}, 0x04, 0, 0, 2, 0, 0, 33, nullptr, nullptr},
      {{"-W", "5"}, 0, 0, 0, 5, 0, 0, 0, nullptr, nullptr},
      {{"-Qa.gr"}, 0x60, 0, 0, 2, 0, 0, 0, "a.gr", nullptr},
      {{"-q", "-z"}, 0x40, 0, 0, 2, 0, 0, 0, nullptr, nullptr},
      {{"-v", "b.gr", "-Nshown", "-E3"}, 0, 0, 0, 2, 4, 0, 0, "b.gr", "shown"},
      {{"-c", "-a"}, 0, kGeStartFitDrawing, 2, 2, 0, 0, 0, "-a", nullptr},  // the value is looked at again
      {{"-n", "-X", "words", "-r7"}, 0, kGeStartNoWindow | kGeStartOptionX, 0, 2, 0, 0, 0, nullptr, nullptr},
      {{"-P2", "-n"}, 0, 0, 0, 2, 0, 3, 0, nullptr, nullptr},  // a paste source keeps the window off
      {{"-R"}, 0, 0, 1, 2, 0, 0, 9, nullptr, nullptr},
      {{"-W-3"}, 0, 0, 0, 2, 0, 0, 0, nullptr, nullptr},
      {{"-W1"}, 0, 0, 0, 1, 0, 0, 0, nullptr, nullptr},
      {{"-N", "word"}, 0, 0, 0, 2, 0, 0, 0, nullptr, "word"},
      {{"-n", "-P2"}, 0, 0, 0, 2, 0, 3, 0, nullptr, nullptr},  // the paste source clears no-window again
  };
  for (const Case& c : cases) {
    GE* ge = grMainInit(42, 0, 1);
    // The parser gets a program name first, as from a real command line. The words are string
    // literals with their const cast away, so the parser must not write into them.
    std::vector<char*> argv{const_cast<char*>("ge")};
    for (const char* w : c.words) argv.push_back(const_cast<char*>(w));
    grParseArgs(ge, int(argv.size()), argv.data());
    // Only the first word labels a failure, and two rows start with -n, so that label alone does
    // not tell which of them failed.
    const std::string what = c.words[0];
    EXPECT_EQ(ge->fileRec.flags, c.flags) << what;
    EXPECT_EQ(ge->startFlags, c.startFlags) << what;
    EXPECT_EQ(ge->docKind, c.docKind) << what;
    EXPECT_EQ(ge->menuBar, c.menuBar) << what;
    EXPECT_EQ(ge->fileRec.optE, c.optE) << what;
    EXPECT_EQ(ge->viewRectGiven, c.viewRectGiven) << what;
    EXPECT_EQ(ge->helpContext, c.help) << what;
    // The string comparison accepts two null pointers as equal but tells null from an empty
    // string, so a null in the table demands that no path was set.
    EXPECT_STREQ(ge->fileRec.path, c.path) << what;
    EXPECT_STREQ(ge->fileRec.displayName, c.name) << what;
    EXPECT_EQ(bool(ge->fileRec.modFlags & kGeKnownByName), c.name != nullptr) << what;
    grFreeGraphic(ge);
  }
}

// Height, width and depth count only in that order. A width without a height before it leaves 10
// by 10, and so do a height of 1 and a width of 0.
TEST(StartUp, ANewPixelImageTakesItsSizeAndDepth) {
  struct Case {
    std::vector<const char*> words;
    int rows, columns, deep;
  } cases[] = {
      {{"-I", "-Ih", "20", "-Iw", "30", "-Id", "8"}, 20, 30, 1},
      {{"-I", "-Iw", "30"}, 10, 10, 0},  // out of order: not taken
      {{"-I", "-Ih", "1", "-Iw", "0"}, 10, 10, 0},
  };
  for (const Case& c : cases) {
    GE* ge = grMainInit(43, 0, 1);
    std::vector<char*> argv{const_cast<char*>("ge")};
    for (const char* w : c.words) argv.push_back(const_cast<char*>(w));
    grParseArgs(ge, int(argv.size()), argv.data());
    EXPECT_EQ(ge->docKind, 1);
    EXPECT_EQ(ge->newImageRows, c.rows);
    EXPECT_EQ(ge->newImageColumns, c.columns);
    EXPECT_EQ(ge->newImageDeep, c.deep);
    grFreeGraphic(ge);
  }
}

// Profile values outlive a graphic, so each key is set before the graphic that reads it and
// cleared with null afterwards; a key left set would change the defaults checked later.
TEST(StartUp, TheProfileAtStartAndAsAChange) {
  const struct {
    const char* value;
    // The numeric rows fit a doubling held between 3 and 199: 1 gives 2, raised to 3; 50 gives
    // 100; 150 gives 300, cut to 199.
    int pick;
  } picks[] = {{"1", 3}, {"50", 100}, {"150", 199}, {"", 90}};
  for (const auto& p : picks) {
    UPSetByName("5262", p.value);
    GE* ge = grMainInit(42, 0, 1);
    EXPECT_EQ(ge->pickAperture, p.pick) << p.value;
    grFreeGraphic(ge);
  }
  UPSetByName("5262", nullptr);
  // "1" is not -1: off at start-up, but on when it comes as a change.
  UPSetByName("5264", "1");
  GE* ge = grMainInit(42, 0, 1);
  EXPECT_FALSE(ge->displayFlags & kGeDispR);
  GEFetchProfile(ge, "5264");
  EXPECT_TRUE(ge->displayFlags & kGeDispR);
  UPSetByName("5264", "0");
  GEFetchProfile(ge, "5264");
  EXPECT_FALSE(ge->displayFlags & kGeDispR);
  UPSetByName("5264", nullptr);
  // Unset keys: display flag R, view preferences 4 to 7 on; zoom to fit off.
  grFreeGraphic(ge);
  // A new graphic is needed to see the defaults, because the changes fetched above stay in the old
  // one.
  ge = grMainInit(42, 0, 1);
  EXPECT_TRUE(ge->displayFlags & kGeDispR);
  EXPECT_EQ(ge->viewPrefs, 0xF0);
  EXPECT_FALSE(ge->zoomToFit);
  // The tool lock turned on by a change keeps tools; a margin of "9" on paper 8.5
  // inches wide is ignored, "0" is stored.
  UPSetByName("5265", "-1");
  GEFetchProfile(ge, "5265");
  EXPECT_TRUE(ge->toolLock);
  UPSetByName("5265", nullptr);
  grFreeGraphic(ge);
  for (const char* margin : {"9", "0"}) {
    UPSetByName("5304", margin);
    ge = grMainInit(42, 0, 1);
    // The rejected margin leaves the default of 500, while 0 is a real value and must not be
    // mistaken for an unset key.
    EXPECT_EQ(ge->printInfo.margins[0], margin[0] == '9' ? 500 : 0) << margin;
    grFreeGraphic(ge);
  }
  UPSetByName("5304", nullptr);
  // A graphic that never locked its file unlocks nothing.
  ge = grMainInit(42, 0, 1);
  grUnlockFile(ge, "/nonexistent/never-locked.kg", 0);
  EXPECT_FALSE(ge->fileRec.modFlags & kGeLockHeld);
  grFreeGraphic(ge);
}

TEST(Ribbon, PackedColoursNamesAndGrids) {
  NamedColor c{};
  c.cyan = 200, c.black = 100, c.magenta = 10, c.yellow = 0;
  // Each component is 255 less its ink and less black, held at 0: red 255-200-100 falls below
  // zero, green is 255-10-100 = 145 (0x91), blue 255-0-100 = 155 (0x9B). Blue is packed above
  // green and red is the lowest byte.
  EXPECT_EQ(gePackColor(c), 0x019B9100u);  // red 0, green 145, blue 155
  c.key = 0x80000000u;
  // With the top bit of the key set the inks no longer matter, although they are unchanged from
  // the line above.
  EXPECT_EQ(gePackColor(c), 0u);
  // The index counts from zero but the name from one, padded to two digits.
  EXPECT_EQ(geCustomSchemeName(4), "Custom05");
  const struct {
    // For 31 items the square grid is 6 by 6, as 5 by 5 holds only 25; the other shape is 7 rows
    // of 5, holding 35. An exact square such as 49 gets no spare row.
    int count, square, rows, columns;
  } grids[] = {{31, 1, 6, 6}, {31, 0, 7, 5}, {1, 1, 1, 1}, {49, 1, 7, 7}};
  for (const auto& g : grids) {
    int rows = 0, columns = 0;
    geGridShape(g.count, g.square, &rows, &columns);
    EXPECT_EQ(rows, g.rows) << g.count << " " << g.square;
    EXPECT_EQ(columns, g.columns) << g.count << " " << g.square;
  }
  GE* ge = grMainInit(42, 0, 1);
  initGE(ge, 1);
  const std::vector<GeColorItem> items = geColorList(ge);
  ASSERT_GE(items.size(), 2u);
  EXPECT_EQ(items.back().icon, "gpudfill");
  // The list holds one item for each entry of map 0 and a closing one for the undefined colour,
  // which is why the index equal to the count is named Undefined below.
  EXPECT_EQ(items.size(), size_t(ge->cmaps[0].count) + 1);
  EXPECT_EQ(geRibbonName(ge, ge->cmaps[0].count), "Undefined");
  EXPECT_EQ(geRibbonName(ge, -1), "Undefined");
  EXPECT_EQ(geRibbonName(ge, 0), ge->cmaps[0].entries[0].name);
  grFreeGraphic(ge);
}
