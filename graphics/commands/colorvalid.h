// Keeping colour indices valid when the document's colour map shrinks or is
// replaced: validation clamps every index at or beyond the map's end to its last
// entry; compression renumbers every index through a table of old to new indices.
// Both walk the attribute records, charts, user-defined objects, pages with their
// schemes, the Template and the headers and footers, and repaint.
#pragma once

#include <cstdint>

struct GE;
struct thing;
struct Page;
struct ColorScheme;
struct HdrFtr;
struct HdrFtrPage;

void geValidateColors(GE* ge);
// table holds count entries; an index beyond the table is clamped into the new map.
void compress_color_index(GE* ge, const int32_t* table, int count);
void validateColorScheme(GE* ge, ColorScheme* scheme);
void compressColorScheme(GE* ge, ColorScheme* scheme, const int32_t* table, int count);
void tValidateColors(GE* ge, thing* t);
void tCompressColor_index(GE* ge, thing* t, const int32_t* table, int count);
void validatePageColors(GE* ge, Page* page);
void geCompressColorPage(GE* ge, Page* page, const int32_t* table, int count);
void validateHdrFtrIndex(GE* ge, HdrFtr* h);
void geCompressHdrFtrIndex(GE* ge, HdrFtr* h, const int32_t* table, int count);
