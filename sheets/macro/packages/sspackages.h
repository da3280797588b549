// The spreadsheet's compiled macro packages, in the order they are installed.
#pragma once

#include "kvmodules.h"

constexpr int SS_KEL_PACKAGE_COUNT = 15;
extern const KelModulePackage ss_kel_packages[SS_KEL_PACKAGE_COUNT];

// Hands the packages to the host's installer; its result.
extern "C" int SSKelInstall();
