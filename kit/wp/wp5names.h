// The WordPerfect 5 character-set names that the WordPerfect 5 writer and reader
// share: character c of sets 1, 3, 4, 5, 6, 7 and 8 (Europe, line drawing,
// typographic, icons, math, math extension, Greek).
#pragma once

// The name of character c in WordPerfect 5 set `set`, or null when the set has no
// names or c lies beyond them.
const char* Wp5CharName(int set, int c);
