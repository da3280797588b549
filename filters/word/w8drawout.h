// Shapes of the Word 97 drawing layer in the converted document.
#pragma once

#include <cstdint>

struct FilterGlobal;
struct FSPA;
struct W8ShapeEntry;
struct W6ConvertedPicture;
struct W6Papx;

// The shape anchored at cp: 0 a text box (its index in the story's text-box
// table through textBox), 2 a drawing, -1 not found; the anchor and the shape's
// entry through the out pointers.
int WhichOfficeArtObj(FilterGlobal* g, int32_t cp, const FSPA** shape, const W8ShapeEntry** entry, int* textBox);
// Converts the shape entry, drawn width x height mils, into a graphics document.
bool W8ConvertShape(FilterGlobal* g, const W8ShapeEntry& entry, int32_t width, int32_t height,
                    W6ConvertedPicture* out);
// A paragraph bead with the anchor's frame: size, position, references and wrap,
// over the paragraph properties of the holder when given.
void AddFramePara(FilterGlobal* g, const FSPA& shape, const W6ConvertedPicture* picture, const W6Papx* holder);
// Writes the text of the shape's text box (its index in the story's table) as
// paragraphs each followed by a frame paragraph; 1 when the text is not in the
// file's pieces.
int doTextBox(FilterGlobal* g, bool header, const FSPA& shape, int index);
// Writes the shape anchored at cp: a framed picture of the drawing (no frame
// inside a table), or a placeholder.
int InsertOfficeArt(FilterGlobal* g, int32_t cp);
