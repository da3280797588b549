// The spreadsheet dump writer: a whole document to its native text, built in the
// write buffer and then either kept for the caller or saved to a file that is only
// replaced once the new text is completely on disk.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "dumpline.h"
#include "ssx.h"

// Write modes of the cell lines.
enum : int {
  SS_DUMP_EXPORT = 0,      // every formula in full, no "Formula:" lines
  SS_DUMP_NORMAL = 1,
  SS_DUMP_DISPLAYED = 2,   // values as displayed
  SS_DUMP_LOCAL_DECIMAL = 3,
};

// Module-wide state of the one write that can run at a time.
struct SSDumpWriter {
  SSWriteBuf buffer;        // the exact file bytes
  bool keepBuffer = false;  // set before DumpPellum: no file, the buffer stays
  bool dumping = false;     // set while a write runs
  int lineLength = 70;      // MaxDumpLen
  AFileInfo info{};
  int headerLength = 0;
  std::string* attrStrings = nullptr;   // per attribute index, its file text
  int attrCount = 0;
  std::unordered_set<uint32_t> writtenForms;   // formula ids already written in full
  const char* realName = nullptr;       // when set, the real name in place of the path
  // Set by the save and document-as-text paths: the comments "Revisor", "Last
  // Modified" and "Last Modified Version" name this write's user, time and version
  // in place of the stored ones.
  bool stampRevision = false;
  // While a write runs the document's separators are the English ones; its own
  // record stays here for the lines that carry the document's decimal character.
  NumberSymbols* docSymbols = nullptr;
};
SSDumpWriter& ssDumpWriter();

// Formats one piece of text (at most 4,103 characters) and adds it to the write
// buffer, converted and folded; a failure unwinds the write under way.
void fdump(SSX* ctx, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Adds bytes to the write buffer as they are, neither converted nor folded.
void ssDumpRawBytes(SSX* ctx, const char* bytes, size_t count);

// Writes the document; 0 or an error number. With the keep-buffer flag the text
// stays in ssDumpWriter().buffer for the caller (free it with ssFreeWriteBuf).
int DumpPellum(SSX* ctx, double revision, const char* path, int mode, int lineLength, int encrypt);
// The row and column formats and the cells of a range, in the given mode; the
// write buffer and the write attribute table must exist.
void SSDumpRange(SSX* ctx, const Rng* range, int mode);
// Writes the clipboard form of the range (a header, the tables, a "ClipBoard File"
// line and the range) to a new temporary file. With contents, the text is also
// copied there and the file deleted; otherwise its path goes to the name buffer and
// the file is left to the caller. 0 or an error number.
int SSWriteToClipBoard(SSX* ctx, std::string* contents, char* nameBuffer, size_t nameSize, const Rng* range);
// The save and the document-as-text paths: the whole text, its revision comments
// stamped, is built in the kept write buffer and then saved to path or copied into
// text, unless the environment variable SS_NO_WRITE_TO_BUFFER is set, when the
// writer writes the file itself (for text, a temporary file that is read back and
// deleted). 0 or an error number.
int ssDumpDocument(SSX* ctx, const char* path, int mode, std::string* text);
// The document's text as a plain write to path gives it (nothing stamped), into
// text by the same two ways; path is only named in the text. 0 or an error number.
int ssDumpDocumentText(SSX* ctx, const char* path, std::string* text);
// One cell line.
void DumpOne(SSX* ctx, uint32_t cellId, int mode);
// Builds the write attribute table; with write, the attribute table section too.
void DumpAttrTable(SSX* ctx, bool write);
void freeDumpAttrTable(SSX* ctx);
// The attribute string of one attribute index as the file writes it.
void ssGetDumpAttrStr(SSX* ctx, std::string& out, int index);
