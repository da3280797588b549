// The display the font layer measures with: the host's display name and suite
// directory, and whether this call opened it. The filters' states hold one; the
// display library (cvtdisplay.h) opens and closes it.
#pragma once

#include <string>

struct CvtDisplay {
  std::string displayName, suiteDir;
  bool haveDisplayName = false;
  bool open = false;
  bool fontCache = false;
};
