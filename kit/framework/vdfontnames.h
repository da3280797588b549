// Names other programs give the ten font families the kit's writers know
// (Times, Helvetica, Courier, AvantGarde, Bookman, NewCenturySchlbk, Palatino,
// ZapfChancery, ZapfDingbats, Symbol, in that order), looked up whole.
#pragma once

// The family index of a font name, or -1 for a name not in the table.
int VdFontNameFamily(const char* name);
