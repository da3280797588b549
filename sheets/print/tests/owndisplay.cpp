// Every test of this program shows its windows on an X server of the program's own,
// chosen before the first test runs: on a shared display another program's window may
// lie over a grabbed one or take the pointer's events; and the toolkit stays connected
// to the display it opened first (the font set-up, a chart, a preview), while the peers
// that grab and drive the windows (xwd, xdotool) reach the one DISPLAY names, so the
// two must be the same server for the whole run. The screen holds the preview's area
// at actual size.
#include <gtest/gtest.h>

#include "xserver.h"

namespace {

struct OwnDisplay : ::testing::Environment {
  void SetUp() override { kvtesting::UseOwnDisplay("1280x1024x24"); }
};
[[maybe_unused]] const ::testing::Environment* const ownDisplay = ::testing::AddGlobalTestEnvironment(new OwnDisplay);

}  // namespace
