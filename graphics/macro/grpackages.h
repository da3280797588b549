// The graphics module's eight macro packages, installed together in this order:
// gelib (the macro interface of the built-ins), gelib2, gelib3, gechart, gechart2,
// dialogs, filtlib and prchart. They are replacement packages: each macro is native
// code under the macro's name, and every name a package defines is installed; one
// whose macro is not native code (a dialog box among them) answers the
// unknown-function error.
#pragma once

#include "kvmodules.h"

constexpr int kGePackageCount = 8;
// The table as the installer takes it, in installation order.
extern const KelModulePackage ge_kel_packages[kGePackageCount];

extern "C" {
extern const KelModulePackage KEL_BIN_gelib, KEL_BIN_gelib2, KEL_BIN_gelib3, KEL_BIN_gechart, KEL_BIN_gechart2,
    KEL_BIN_dialogs, KEL_BIN_filtlib, KEL_BIN_prchart;
}

struct GE;
// The slide show is the window's: the shell installs what starts it (null, or the
// text of why it cannot start) when its first window opens. GR_SLIDESHOW_DLG@ and
// GR_SLIDESHOW_MAIN@ start it on the calling window's graphic; without a runner
// they answer that the command is not available.
using GrSlideShowRunner = const char* (*)(GE* ge);
void grSetSlideShowRunner(GrSlideShowRunner runner);
