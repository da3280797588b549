// The writer of the graphics text document: its output primitives (indentation,
// line ends, strings) and its attribute statements.
//
// The writer keeps its line column in the state (st->column, 0 at the start of a
// line) and the last written attribute values in st->curAttrs; an attribute
// statement is written only when the value differs from the remembered one.
#pragma once

#include <cstdint>
#include <string>

#include "cvtstate.h"
#include "cvtstream.h"
#include "kgvocab.h"

struct HdrFtr;
struct Page;

// The revision-2.1 form is written when asked for, unless the revision-4.00 form
// is (whose writer reads the 2.1 flag as its own version-1.1 switch).
inline bool kgForm21(const CvtState* st) { return cvtTest(st, kRev21Form) && !cvtTest(st, kRev400Form); }
inline bool kgForm400(const CvtState* st) { return cvtTest(st, kRev400Form); }

// Lines are ended once they run past this column.
constexpr int kKgLineLimit = 64;
// A string's line is folded once this many of its characters are on it.
constexpr int kKgStringLimit = 63;
// Nesting deeper than this is indented as this.
constexpr int kKgMaxIndent = 9;

// Ends a pending line, then writes the indentation of the nesting level; its length.
int mlOutIndent(GE* ge, CvtState* st);
// Ends the line when it has run past the limit.
void mlOutNewline(GE* ge, CvtState* st);
// Before a statement that shares its line: a blank, or at a line's start the
// indentation; the column counts it.
void cvt_attr_indent(GE* ge, CvtState* st);
// Ends a pending line with a line feed.
void mlOutEndLine(GE* ge, CvtState* st);

// Backslash, double quote, line feed and tab escaped with a backslash; out has room
// for twice the text's length plus 1.
int CvtOutSpecialChars(const uint16_t* text, uint16_t* out);
// A text as a string: escaped, turned into 7-bit text, folded after 63 characters,
// closing quote last. quoteWritten: the caller wrote the opening quote. Returns the
// count of characters on the last line written.
int mlOutString(GE* ge, CvtState* st, const uint16_t* text, int quoteWritten);

// Text as it stands.
void kgPut(GE* ge, CvtState* st, const std::string& text);
// A statement on a line of its own, indented for the nesting level.
void kgOwnLine(GE* ge, CvtState* st, const std::string& text);
// A statement sharing the current line; the line ends once it runs past the limit.
void kgShared(GE* ge, CvtState* st, const std::string& text);
// "<v1 v2 ...>" and "(x,y)". Coordinates stored use the whole 32-bit range, so a
// coordinate counted from an origin takes 64 bits (the reader's sums wrap back).
std::string kgGroup(const int32_t* values, int n);
std::string kgGroup(const int64_t* values, int n);
std::string kgPoint(int64_t x, int64_t y);
// A point and the four sides of a box counted from the page zero point.
std::string kgPagePoint(GE* ge, const Point& p);
std::string kgPageBox(GE* ge, const Extent& box);
// A string from 8-bit text, each byte widened to a character.
int mlOutString8(GE* ge, CvtState* st, const char* text, int quoteWritten = 0);

// Whether an attribute group differs from the remembered one.
int cvt_need_fill_attrs(const ThingAttr* a, const ThingAttr* remembered);
int cvt_need_line_attrs(const ThingAttr* a, const ThingAttr* remembered);
int cvt_need_shad_attrs(const ThingAttr* a, const ThingAttr* remembered);
int cvt_need_para_attrs(const ThingAttr* a, const ThingAttr* remembered);
int cvt_need_spacing_attrs(const ThingAttr* a, const ThingAttr* remembered);

// The attribute statements of an object that differ from the remembered ones;
// cmap other than 0 writes "COLORMAP" too. The remembered block takes the written
// values.
void mlOutAttrs(GE* ge, CvtState* st, const ThingAttr* a, int cmap);
// The same for a child object ("C" statements); text attributes only when asked.
void mlOutCAttrs(GE* ge, CvtState* st, const ThingAttr* a, int textAttrs);

// Objects. mlOutPart writes one object block (indent: whether the kind word is
// indented); kinds outside 1 to 12 leave nothing, a missing object is ".VOID".
void mlOutPart(GE* ge, CvtState* st, thing* t, int indent);
void mlOutObjComment(GE* ge, CvtState* st, const thing* t);
void mlOutPath(GE* ge, CvtState* st, const thing* t);
// A point list: keyword (or none) and the points relative to the object origin,
// continued on lines of `continuation` blanks and the indentation.
void mlOutPointList(GE* ge, CvtState* st, const char* keyword, const Point* pts, int n, int continuation);
// An image's PostScript text, when it has one.
void mlOutEps(GE* ge, CvtState* st, const ImageData* img);
// Packs one row in runs and literals (headers 0..127 literal, 129..255 run) into
// out, room for twice the row; the row length it packed, and in *packedLength the
// bytes it wrote.
int packRUN(const uint8_t* row, int length, uint8_t* out, int* packedLength);
// An image's rows after their lead text (the column starts at its length), in the
// state's compression (1 RAW, 2 RUN, any other LZW) and encoding (0 HEX, else BIT6).
void mlOutImageRows(GE* ge, CvtState* st, const char* lead, int rows, int rowBytes, uint8_t* data);
int WriteRAW(GE* ge, CvtState* st, int column, int rows, int rowBytes, const uint8_t* data, CvtEncodeFn encode);
int WriteRUN(GE* ge, CvtState* st, int column, int rows, int rowBytes, const uint8_t* data, CvtEncodeFn encode);

// The revision-2.1 form: attributes, text boxes, polylines, ellipses and images in
// their older shapes; the revision-2 colour nearest to a CMYK colour; an 8-bit
// image's pixels in the 125-colour palette, into out (rows x bytes per row).
void mlOutAttrs21(GE* ge, CvtState* st, const ThingAttr* a);
void mlOutText21(GE* ge, CvtState* st, const thing* t);
void mlOutPoly21(GE* ge, CvtState* st, const thing* t);
void mlOutEll21(GE* ge, CvtState* st, const thing* t);
void mlOutImage21(GE* ge, CvtState* st, const thing* t);
int mlEllIsRect21(GE* ge, const thing* t);
int mlGetClosest21Color(int c, int m, int y, int k);
void mlMapTo125(GE* ge, const ImageData* img, uint8_t* out);
// Whether a block differs from the remembered one in a word the revision-2.1 form
// states.
bool mlAttrsDiffer21(const ThingAttr* a, const ThingAttr* r);

// The document: grWrite writes the GE to memory (buffer given: it receives the
// buffer, owned by the caller, and *length its byte count) or to the state's
// fileName ("stdout": standard output). A file is replaced safely: when writing
// fails the old file keeps its bytes and no partial file is left.
constexpr int kGrWriteNoFile = 25604;   // the file could not be opened or made
constexpr int kGrWriteFailed = 25605;   // writing or closing the output failed
int grWrite(GE* ge, CvtState* st, uint8_t** buffer, int* length);
// The same output handling for any body writer: memory when buffer is given, else
// the state's fileName, replaced safely. Results as grWrite's.
int kgWriteOut(GE* ge, CvtState* st, uint8_t** buffer, int* length, void (*body)(GE*, CvtState*, void*), void* context);

// The sections of the document, in the order written.
int mlOutHeader(GE* ge, CvtState* st);
void mlOutColormap(GE* ge, CvtState* st);
void mlOutFaces(GE* ge, CvtState* st);
void mlOutCallbacks(GE* ge, CvtState* st);
void mlOutNamedFills(GE* ge, CvtState* st);
void mlOutNamedGrads(GE* ge, CvtState* st);
// The document's header and footer set and those of the notes, handout and outline
// masters; a set is written when one of its pages in use has lines.
void mlOutHdrsFtrs(GE* ge, CvtState* st);
int mlNeedHdrsFtrs(GE* ge, const HdrFtr* set);
// One set under its keyword; textKeyword heads each part's text (".STR"; the
// revision-3.11 form's "TEXT", which writes the opening quote with it:
// quoteWithKeyword).
void mlOutHdrFtrSet(GE* ge, CvtState* st, const char* keyword, const HdrFtr& set, const char* textKeyword,
                    int quoteWithKeyword);
void mlOutSessionInfo(GE* ge, CvtState* st);
// "LAYERS" n of an object or of the session, when it is not the remembered layer.
void mlOutLayer(GE* ge, CvtState* st, int layer);
void mlOutTemplateInfo(GE* ge, CvtState* st);
void mlOutPalet(GE* ge, CvtState* st);
void mlOutPages(GE* ge, CvtState* st);
// A page's own header and footer, slide settings, layers and sound.
void mlOutPageHdrFtrInfo(GE* ge, CvtState* st, const Page* page);
void mlOutSlideInfo(GE* ge, CvtState* st, const Page& page);
void mlOutLayers(GE* ge, CvtState* st, const Page* page);
void mlOutAudioInfo(GE* ge, CvtState* st, const Page* page);
// A build record: whether a page writes it (flag: the page asks for it anyway), its
// statement, and the statement on its own line.
int mlNeedBuildInfo(GE* ge, const BuildInfo* build, int flag);
std::string mlBuildInfoText(const BuildInfo* build, int flag);
void mlOutBuildInfo(GE* ge, CvtState* st, const BuildInfo* build, int flag);
void mlOutEnder(GE* ge, CvtState* st, long headerEnd);
