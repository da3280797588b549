// An old graphic held in memory converted into the current graphics text: the
// graphics module's codec reads it into a blank graphics state and writes that state
// again. Only ssgrcvt.cpp sees the graphics module's records.
#pragma once

// 1 with the new text in *out (*outLength bytes, the calling task's memory, which the
// caller frees with TaskFree), else 0 with *out null. The first argument is not used.
extern "C" int SSCvtRev2Graphic(void*, const char* buffer, int length, char** out, int* outLength);
