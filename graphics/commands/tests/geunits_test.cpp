// Lengths in user units, and the controls a view mode suppresses.
#include <gtest/gtest.h>

#include "gecmds.h"
#include "gedoc.h"
#include "gesel.h"
#include "geview.h"
#include "toolsfixture.h"

namespace {

// Converts between user units and dots on a bare GE, then checks on the full fixture how controls
// are suppressed and view modes switched. Halves round upward, also below zero: at one decimal
// place 1.25 becomes 1.3, or 1300 dots, but -1.25 becomes -1.2, or -1200.
TEST(Units, RoundHalfUpToTheUnitsPlaces) {
  GE ge{};
  struct Case {
    int digits, unit;
    double value;
    int32_t dots;
  } toDots[] = {{1, 1000, 1.25, 1300}, {1, 1000, 1.24, 1200}, {0, 1000, 0.5, 1000}, {2, 394, 1.0, 394},
                {1, 1000, -1.25, -1200}};
  for (const Case& c : toDots) {
    ge.cvt.unitDigits = c.digits, ge.cvt.unitSize = c.unit;
    EXPECT_EQ(grUnitsToDots(&ge, c.value), c.dots) << c.value;
  }
  struct Back {
    int digits;
    int32_t dots;
    double units;
  } toUnits[] = {{2, 1234, 1.23}, {2, 1235, 1.24}, {0, 1499, 1.0}, {0, 1500, 2.0}};
  for (const Back& c : toUnits) {
    ge.cvt.unitDigits = c.digits, ge.cvt.unitSize = 1000;
    EXPECT_DOUBLE_EQ(grDotsToUnits(&ge, c.dots), c.units) << c.dots;
  }
  EXPECT_EQ(grExp10(0), 1);
  // A negative exponent gives 1, as zero does, not a fraction.
  EXPECT_EQ(grExp10(-2), 1);
  EXPECT_EQ(grExp10(3), 1000);
}

using ViewControls = ToolsTest;

TEST_F(ViewControls, SuppressedControlsHideAndComeBackAndIgnoreToggles) {
  ge->controlsShown = ge->controlsOnScreen = kGeShowRulers | kGeShowTools;  // colour palette not shown
  grSuppressPalettes(ge, 1, 1, 1, 1);
  EXPECT_EQ(ge->controlsOnScreen, 0);  // the colour palette was not shown: it stays hidden
  // These toggles are dropped, not saved up: a remembered one would change the set that returns
  // when suppression ends.
  grToggleRulers(ge);
  grTogglePalette(ge);
  grToggleColorpal(ge);
  EXPECT_EQ(ge->controlsOnScreen, 0);
  grSuppressPalettes(ge, 0, 0, 0, 0);
  EXPECT_EQ(ge->controlsOnScreen, kGeShowRulers | kGeShowTools);
  grToggleRulers(ge);
  EXPECT_EQ(ge->controlsOnScreen, kGeShowTools);
}

TEST_F(ViewControls, AModeOutOfRangeOnlyRestoresTheSavedAttributes) {
  ThingAttr saved = ge->curAttr;
  saved.w[TA_SIZE] = 4321;
  ge->savedAttr = static_cast<ThingAttr*>(gloc(ge, sizeof(ThingAttr)));
  *ge->savedAttr = saved;
  const int view = ge->presView;
  // Even a refused mode copies savedAttr into curAttr and clears the pointer, so the saved
  // attributes are used once.
  grSwitchPresentationMode(ge, 9);
  EXPECT_EQ(ge->curAttr.w[TA_SIZE], 4321);
  EXPECT_EQ(ge->savedAttr, nullptr);
  EXPECT_EQ(ge->presView, view);
  grSwitchPresentationMode(ge, 1);  // a drawing has no Template: nothing happens
  EXPECT_EQ(ge->presView, view);
}

}  // namespace
