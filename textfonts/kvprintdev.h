// The printer kind the host prints to: 1 PostScript (3 would be PCL).
#pragma once

inline int kvPrintDevice() { return 1; }
