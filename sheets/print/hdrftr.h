// Headers and footers on a printed page: the set a page uses, the codes of a part's
// text expanded for the page, the heights of the lines and the placing of a line's
// left, centre and right parts.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "ssx.h"

// The document's records: 0 normal, 1 even, 2 odd, 3 first page, 4 last page row.
enum { HF_NORMAL = 0, HF_EVEN = 1, HF_ODD = 2, HF_FIRST = 3, HF_LAST = 4 };
// The document's flag bits (as its file keeps them).
enum : uint8_t { HF_FIRST_DIFFERS = 1 << 0, HF_LAST_DIFFERS = 1 << 1, HF_ODD_EVEN = 1 << 2 };

// The record a page uses.
int ssHdrFtrSetFor(const SSHdrsFtrs& hf, int pageNumber, bool isLastRow);

// What the codes of a text stand for on one page.
struct HdrFtrPageInfo {
  const char* docPath;
  const char* docName;
  int pageNumber, pageRows, across, pageCount;
  const char* viewText;
  const char* sheetName;
  time_t now;       // the current time, 0: taken when first needed
};
// The page text: the number followed by the across letters ("1", "1A", "3AA").
std::string ssPageText(int pageNumber, int across);
// Expands the codes of one part's text; at most 800 characters.
std::string expandHdrftrText(SSX* ctx, const char* text, const HdrFtrPageInfo& info);
// A date or time text of code 7, 8 or 9 in a style; 0 and an empty text for others.
int getDateTimeStr(SSX* ctx, const HdrFtrPageInfo& info, int code, int style, std::string* out);

// A line's height in mils: the tallest of its parts with text; the descents of the parts.
int32_t SSHdrFtrLineHeight(SSX* ctx, const SSHfPart* line, int32_t descents[3]);
// The header and footer heights of a record: its margin and its lines.
void getPageHdrAndFtrHeight(SSX* ctx, const SSHfPage& page, int32_t* header, int32_t* footer);

// The headers and footers as the macro built-ins give and take them: an array of
// 8 (the three flags, the page set (odd with odd and even pages, else normal), even,
// odd, first-page and last-page sets); a set is margins in inches and the lines, a
// line three parts, a part its text, typeface name, size, colour name, bold, italic,
// strike-through, underline kind and words-only underline. The record keeps at most
// HF_LINES lines of each kind.
int SSSetHdrsFtrs(SSX* ctx, uintptr_t array, SSHdrsFtrs* hf, SSPageSetup* setup);
uintptr_t SSGetHdrsFtrs(SSX* ctx, const SSHdrsFtrs& hf);

// The largest header and footer heights over the sets in use (first, last, even and
// odd, else normal).
void getMaxHdrFtrHeight(SSX* ctx, const SSHdrsFtrs& hf, int32_t* header, int32_t* footer);
// Frees the lines and texts of every set.
void freeHdrsFtrs(SSX* ctx, SSHdrsFtrs* hf);
// Frees the sets in use, clears the flags and sets every margin to 500.
void InitHdrFtrs(SSX* ctx, SSHdrsFtrs* hf);
// The point size of an older font-size number.
int get21ZytFontSize(SSX* ctx, int n);

// Where the three parts of a line go: the left edges of the texts of widths w[3]
// between x0 and right.
void ssPlaceHdrFtrParts(int32_t x0, int32_t right, const int32_t w[3], int32_t x[3]);

// Draws the header and footer lines of one page (at 100%, whatever the print scale).
void DrawHdrsFtrs(SSX* ctx, const SSHdrsFtrs& hf, const SSPageSetup& setup, int pageNumber, int pageRows,
                  int32_t paperWidth, int32_t paperHeight, bool isLastRow, int across, const char* viewText,
                  const char* sheetName, int pageCount);
