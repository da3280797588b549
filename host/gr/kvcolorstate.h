// The host's colour state for chart faces: 0, or 1 when the profile's
// "kvColorState" is "1" (3-D faces are then shaded with 375 in place of 500).
#pragma once

int KelbColorState();
