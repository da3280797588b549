// Shapes of the Word 97 drawing layer in the converted document.
#pragma once

#include <cstdint>

struct FilterGlobal;
struct FSPA;
struct W8ShapeEntry;
struct W6ConvertedPicture;
struct W6Papx;
struct WpBorderGroup;
struct GE;
struct CvtState;
struct CHP;
struct ThingAttr;
struct thing;

// The shape anchored at cp: 0 a text box (its index in the story's text-box
// table through textBox), 2 a drawing, -1 not found; the anchor and the shape's
// entry through the out pointers.
int WhichOfficeArtObj(FilterGlobal* g, int32_t cp, const FSPA** shape, const W8ShapeEntry** entry, int* textBox);
// Converts the shape entry, drawn width x height mils, into a graphics document;
// a shape that shows a picture of the store gives its line as the frame's border.
bool W8ConvertShape(FilterGlobal* g, const W8ShapeEntry& entry, int32_t width, int32_t height,
                    W6ConvertedPicture* out, WpBorderGroup* border);
// The border and shading a text box's shape gives its frame: its line, and its
// fill when filled.
void ReadEscherForTextbox(FilterGlobal* g, const W8ShapeEntry& entry, WpBorderGroup* border);
// A paragraph bead with the anchor's frame: size, position, references, wrap and
// the border when given, over the paragraph properties of the holder when given.
// With the anchor's position in the main text (cp), a shape that Word wraps on one
// side only keeps the text off the other.
void AddFramePara(FilterGlobal* g, const FSPA& shape, const W6ConvertedPicture* picture, const W6Papx* holder,
                  const WpBorderGroup* border, int32_t cp = -1);
// Writes the text of the shape's text box (its index in the story's table) as
// paragraphs each followed by a frame paragraph; 1 when the text is not in the
// file's pieces. The shape's entry, when found, gives the frames' border; cp is
// the anchor's position.
int doTextBox(FilterGlobal* g, bool header, const FSPA& shape, int index, const W8ShapeEntry* entry, int32_t cp = -1);
// The text-box story's text from cpStart to cpEnd (a header box's positions
// after the main boxes') as a new graphics text box of the conversion: a text run
// per character run in its attributes, the first paragraph's justification the
// box's; null when the range is not in the file's pieces.
thing* W8CreateGraphicTextbox(FilterGlobal* g, GE* ge, CvtState* st, bool header, int32_t cpStart, int32_t cpEnd);
// A run's character properties as graphic text attributes over attr: size in
// whole points, the first font it names, its colour of the colour table (black
// when none), bold, italic, single or double underline, strike-through, and
// embossed or else shadowed.
void add_text_attrs_to_graphic(FilterGlobal* g, GE* ge, CvtState* st, const CHP& chp, ThingAttr* attr);
// Writes the shape anchored at cp: a framed picture of the drawing (no frame
// inside a table), or a placeholder.
int InsertOfficeArt(FilterGlobal* g, int32_t cp);
