// The palette state taken from attributes and the command texts of the palette's
// choices.
#include <gtest/gtest.h>

#include <string>

#include "gedoc.h"
#include "gepalette.h"
#include "grmacro.h"
#include "toolsfixture.h"

namespace {

// Checks both directions of the palette: createPaletAttr turns a thing's attributes into button
// ids, and the press and choice calls turn a button into command text. The first test works on
// local values only. In the second, the calls that take ge depend on what earlier calls left
// there, so their order matters.
class Palette : public ToolsTest {
 protected:
  // Palette state is looked up by ge, so it is dropped before the base fixture's teardown.
  void TearDown() override {
    geForgetPalette(ge);
    ToolsTest::TearDown();
  }
};

TEST_F(Palette, WidthsPatternsAndPercentagesOfTheAttributes) {
  // A thickness of 30 matches none of the other rows and gives 27, the button whose choice below
  // opens the width dialog.
  const struct {
    int thickness, button;
  } widths[] = {{0, 22}, {1, 23}, {28, 24}, {42, 25}, {56, 26}, {30, 27}};
  for (const auto& w : widths) {
    ThingAttr a{};
    taSet(a, TA_THICKNESS, w.thickness);
    GePaletteState s;
    createPaletAttr(ge, &s, &a);
    EXPECT_EQ(gePaletteWidthButton(s.lineWidth), w.button) << w.thickness;
    EXPECT_EQ(s.lineStyle, -1) << "not set";
  }
  const struct {
    int kind, pattern, id;
  } fills[] = {{0, 7, 7}, {2, 0, 26}, {4, 0, 28}, {5, 600, 22}, {5, 500, 3}, {5, 0, 1}, {1, 3, 29}, {6, 0, 29}};
  for (const auto& f : fills) {
    ThingAttr a{};
    taSet(a, TA_FILL_TYPE, f.kind), taSet(a, TA_FILL_PAT, f.pattern);
    GePaletteState s;
    createPaletAttr(ge, &s, &a);
    EXPECT_EQ(s.fillPattern, f.id) << f.kind << " " << f.pattern;
  }
}

TEST_F(Palette, TheCommandTextsOfTheChoices) {
  // A null tool string falls back to the number, since std::string cannot be built from null.
  const std::string rect = createToolString(4) ? createToolString(4) : "4";
  // A second press within 250 ms is a double press; later it is a single one again.
  EXPECT_EQ(gePaletteToolPress(ge, 7, 4, 1000, false), "7 GR_TOOL_PICK@ " + rect);
  EXPECT_EQ(gePaletteToolPress(ge, 7, 4, 1200, false), "7 GR_TOOL_LOCK@ " + rect);
  EXPECT_EQ(gePaletteToolPress(ge, 7, 4, 1500, false), "7 GR_TOOL_PICK@ " + rect);
  // Only 100 ms after the last press, yet still a pick: the flag rules out the lock.
  EXPECT_EQ(gePaletteToolPress(ge, 7, 4, 1600, true), "7 GR_TOOL_PICK@ " + rect) << "locking profile";
  EXPECT_EQ(gePaletteState(ge).tool, 4);
  EXPECT_EQ(gePaletteToolPress(ge, 7, 40, 9000, false).find("7 GR_TOOL_PICK@ "), 0u);
  EXPECT_EQ(gePaletteState(ge).tool, 20004);
  EXPECT_EQ(gePalettePatternChoice(ge, 7, 5, false), "7 GR_SET_PERCENT_FILL@ 500 ");
  // The same choice twice sends nothing the second time, but 29 opens its dialog each time.
  EXPECT_EQ(gePalettePatternChoice(ge, 7, 5, false), "") << "the pattern it has";
  EXPECT_EQ(gePalettePatternChoice(ge, 7, 29, false), "7 GR_BITFILL_DLG@");
  EXPECT_EQ(gePalettePatternChoice(ge, 7, 29, false), "7 GR_BITFILL_DLG@");
  EXPECT_EQ(gePalettePatternChoice(ge, 7, 16, true), "7 GR_SET_LINE_FILL@ 12 ");
  EXPECT_EQ(gePalettePatternChoice(ge, 7, 27, true), "7 GE_PROCESS_LINE_GRAD_FOR_PAL 1");
  EXPECT_EQ(gePaletteWidthChoice(7, 24), "7 GE_PAL_SET_LINE_WIDTH$ 2 ");
  EXPECT_EQ(gePaletteWidthChoice(7, 27), "7 GR_LINE_WIDTH_DLG@");
  EXPECT_EQ(gePaletteLineChoice(ge, 7, 1, 3), "7 GE_PAL_SET_LINE_END1$ 3 ");
  EXPECT_EQ(gePaletteLineChoice(ge, 7, 1, 3), "");
  EXPECT_EQ(gePaletteColourChoice(7, 12, 2), "7 GR_SET_COLOR_BY_CMAP_INDEX@ 12 2");
  EXPECT_EQ(gePalettePartChoice(7, 2), "7 GR_TOOL_PICK@ 16");
}

}  // namespace
