// Files wrapped in a Macintosh AppleSingle or AppleDouble header: the check that
// finds the data fork and stands the stream on it, and the big-endian byte readers
// on the stream it last checked.
#pragma once

#include <cstdio>

// 1 when the stream starts with a Macintosh header that has a data-fork entry, the
// stream then standing at the data fork; otherwise 0 with the stream rewound.
int SkipMacHeader(FILE* stream);

// Readers on the stream SkipMacHeader last checked; EOF past its end.
int GetC();
int read_1_byte();
unsigned read_2_uword();
unsigned read_2_word();
unsigned long read_4_long();
