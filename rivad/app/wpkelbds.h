// The handlers of the WpInstance macro object type and the inset services of the
// export table: macros hold an instance by its unique id; other modules package,
// measure and draw a Dedir document embedded in theirs.
#pragma once

#include "kvvalue.h"

// Each takes the macro argument array, sets KelRetData and returns 0, or raises
// macro error 4135 (then KelRetData is null).
extern "C" {
int KelbCreateWpInstance(KelData args);
int KelbDestroyWpInstance(KelData args);
int KelbAssignWpInstance(KelData args);
int KelbLoadWpInstance(KelData args);
int KelbGetWpInstance(KelData args);
int KelbReadWpInstanceBuffer(KelData args);
int KelbReadWpInstanceFile(KelData args);
int KelbWriteWpInstanceBuffer(KelData args);
int KelbWriteWpInstanceFile(KelData args);

KelData wpPackageInsetObject(KelData instance, KelData view, KelData extra);
KelData htmlPackageInsetObject(KelData instance, KelData view, KelData extra);
int wpMeasureInsetObjectCoords(KelData object, KelData* units, KelData* coords);
int wpMeasureInsetObject(KelData object, KelData* units, KelData* size);
int KvfMeasureWpInsetObjectCoords(KelData args);
}
