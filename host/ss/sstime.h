// The host's reader of a typed time of day: "H:MM", "H:MM:SS", seconds with a
// decimal fraction, each optionally followed by the day-half text (AM or PM).
#pragma once

#include "datefuncs.h"

// Reads the whole text (blanks around it allowed) with the separator, the decimal
// character and the two day-half texts (compared without regard to case). Returns 1
// with the time and, in *withSeconds and *withDayHalf, what the text gave; 0 when
// the text is no time (hours 0..23, or 1..12 with a day half; minutes and seconds
// 0..59).
int ss_parsetime(const char* text, char separator, char decimal, const char* am, const char* pm, KvTimeRec* out,
                 int* withSeconds, int* withDayHalf);
