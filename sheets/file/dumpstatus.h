// The status block of the spreadsheet dump: the document's settings, its views and
// windows, the sheet table, row and column formats, names and named expressions,
// print set-up and the headers-and-footers section, written from the document and
// read back into it. The writer side writes through fdump (dumpwrite.h); the reader
// side takes the keyword lines the body reader hands it.
#pragma once

#include <string>

#include "colortab.h"
#include "dbrows.h"
#include "refparse.h"
#include "ssx.h"

// A named database of the document as the dump reads and writes it.
using SSDbRecord = DbEntry;

// Writes the status block, from "Date Numbers Standard" to the page set-up.
void DumpStatus(SSX* ctx);
// Writes the real-time values section when the document's links wait to be started.
void DumpRtStuff(SSX* ctx);
// Writes the headers-and-footers section.
void DumpHdrftrs(SSX* ctx);
// Writes the "Format Col" lines of the columns and the "Format Row" and "Row List"
// lines of the rows of sheets first..last, or of the whole sheets with a null range.
void DumpRowColFormats(SSX* ctx, const Rng* range);

// Row and column formats as the dump loads them. The sheet and column letters read
// "A".."ZZ" as 0..701 (the first letter as an upper-case letter, the second in either
// case; a single letter 0..25, further letters unread); a column above 701, a row
// (counted from 1) outside 1..32767 or sheet letters that name no sheet load nothing
// (null). The sheet is created; a new entry gets the attribute index of the
// AttrString and its place is reported in *position; an existing entry is returned
// unchanged.
struct RowColPosition {
  int key = -1;    // row or column, from 0
  int sheet = -1;
  struct RowColFormat* entry = nullptr;
};
struct RowColFormat* LoadColFormat(SSX* ctx, const char* sheetLetters, const char* colLetters, const char* attrString,
                                   RowColPosition* position);
struct RowColFormat* LoadRowFormat(SSX* ctx, const char* sheetLetters, int row, const char* attrString,
                                   RowColPosition* position);

// Starts the status state of a load.
void ssStatusLoadStart(SSX* ctx);
// One keyword line of the status block; false when the line is none of its lines.
bool ssLoadStatusLine(SSX* ctx, const std::string& line);
// Section loaders of the document's status (1 at the section's end line, 0 at the
// end of the text): "SHEETS TABLE" names the sheets; "CUSTOM STYLES" appends each
// line as it stands to the document's custom styles; "Range Hyperlink Table Start"
// links its ranges, and a line that is not a range is noted and ends the section (0).
int loadPlatesTable(SSX* ctx);
int loadCustomStyles(SSX* ctx);
int loadRngHyperlinkTable(SSX* ctx);
// The fix-ups after the body: the remembered window cells (only when the load noted
// no errors), the first window record, window and view cells on sheets that do not
// exist, the flags that older revisions or missing lines leave to be derived.
void ssStatusLoadEnd(SSX* ctx, bool errorsNoted);

// Adds one "COLORMAP" entry to the table; an entry not of the section's form is
// passed over.
void ssLoadColorDef(SSX* ctx, SSColorTable* table, const std::string& entry);

// The keyword of a file callback line (FCB_* order) and the document's slot for its
// macro name.
extern const char* const ssFileCallbackKeys[FCB_COUNT];
char** ssFileCallbackSlot(SSDoc* d, int which);
// Appends a hook; false when no memory is left. Both texts are cut at SS_HOOK_TEXT.
bool SSAddHook(SSX* ctx, const char* event, const char* macro);

// Creates a range name from a file's text: the text is cleaned and, when still no
// valid range name, repaired. Returns the name's id, 0 when none could be made.
uint32_t ssCreateName(SSX* ctx, const char* text, const RRng* range);
// The repair of a name that is still not valid after cleaning.
void FixName(SSX* ctx, const char* name, std::string& out);
