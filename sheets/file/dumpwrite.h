// The spreadsheet dump writer: a whole document to its native text, built in the
// write buffer and then either kept for the caller or saved to a file that is only
// replaced once the new text is completely on disk.
#pragma once

#include <cstdint>
#include <string>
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
  std::vector<uint32_t> writtenForms;   // formula ids already written in full
};
SSDumpWriter& ssDumpWriter();

// Writes the document; 0 or an error number. With the keep-buffer flag the text
// stays in ssDumpWriter().buffer for the caller (free it with ssFreeWriteBuf).
int DumpPellum(SSX* ctx, double revision, const char* path, int mode, int lineLength, int encrypt);
// One cell line.
void DumpOne(SSX* ctx, uint32_t cellId, int mode);
// Builds the write attribute table; with write, the attribute table section too.
void DumpAttrTable(SSX* ctx, bool write);
void freeDumpAttrTable(SSX* ctx);
// The attribute string of one attribute index as the file writes it.
void ssGetDumpAttrStr(SSX* ctx, std::string& out, int index);
