// Wildcard patterns of database criteria, the find commands and MATCH: "?" one
// character, "*" any run, "[...]" a class of characters and ranges ("^" or "!" first
// negates it), "\" takes the next pattern character literally.
#pragma once

#include <cstdint>

#include "ssx.h"

// One wildcard comparison.
struct GlobMatchRec {
  const char* text;
  const char* pattern;
  int32_t ignoreCase;   // characters, escapes and class members compare in upper case
  int32_t prefixOnly;   // the pattern needs to match only a beginning of the text
  int32_t matched;      // out: the length of the text that matched
};

// 1 when the text holds "*" or "?", a "]" after a "[", or a backslash followed by
// any character (the scan stops at the first backslash).
int hasGlobChars(SSX* ctx, const char* text);
// 1 when the text matches the pattern.
int SSGlobStrCmp(SSX* ctx, GlobMatchRec* rec);
