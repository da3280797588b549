// The glyph names of the WordPerfect 6 character sets that have names.
#pragma once

struct Wp6CharSet {
  int set;
  const char* const* names;
  int count;
};
extern const Wp6CharSet kWp6CharSets[];
extern const int kWp6CharSetCount;
