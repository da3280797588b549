// The records the host's document-links dialog exchanges with the spreadsheet: the
// document's links (range names linked to other documents and linked objects) and
// its embedded objects, their retargeting and their localizing (the links become
// local data), and reading a linked object's file into its buffer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ssobj.h"
#include "ssx.h"

// A link of the document (5,348 bytes; texts end in a NUL).
struct DocLinkRecord {
  char path[2052];          // the linked file, the document's directory merged in (1,025 characters used)
  int32_t docType;          // 203 for a spreadsheet link, else the object's document type
  int32_t progCode;         // 112 for a spreadsheet link, else the object's application type
  char filterMacro[101];
  char startMacro[101];     // "ss_start_inset@" for a spreadsheet link
  char source[1026];        // the name in the linked document; empty for objects
  char name[1028];
  int32_t hostValue;        // the host's value for the entry
  char newPath[1028];       // when not empty, the path handed to the host for a linked object
};
// An embedded object of the document (2,372 bytes).
struct DocObjectRecord {
  char unused[2052];
  int32_t docType;
  int32_t appType;
  char filterMacro[101];
  char macro[101];
  char name[106];           // 100 characters used
  int32_t hostValue;
};
static_assert(sizeof(DocLinkRecord) == 5348 && offsetof(DocLinkRecord, docType) == 2052 &&
                  offsetof(DocLinkRecord, filterMacro) == 2060 && offsetof(DocLinkRecord, startMacro) == 2161 &&
                  offsetof(DocLinkRecord, source) == 2262 && offsetof(DocLinkRecord, name) == 3288 &&
                  offsetof(DocLinkRecord, hostValue) == 4316 && offsetof(DocLinkRecord, newPath) == 4320,
              "the links dialog reads these offsets");
static_assert(sizeof(DocObjectRecord) == 2372 && offsetof(DocObjectRecord, docType) == 2052 &&
                  offsetof(DocObjectRecord, filterMacro) == 2060 && offsetof(DocObjectRecord, macro) == 2161 &&
                  offsetof(DocObjectRecord, name) == 2262 && offsetof(DocObjectRecord, hostValue) == 2368,
              "the links dialog reads these offsets");

struct DocLinksList {
  int32_t linkCount;
  int32_t objectCount;
  DocLinkRecord* links;       // linkCount entries, from calloc
  DocObjectRecord* objects;   // objectCount entries, from calloc
};

// Fills the list with the document's links and embedded objects; 1.
int SSGetLinks(SSX* ctx, int unused, DocLinksList* list);
// Frees what SSGetLinks allocated and zeroes the list.
void SSFreeLinksList(DocLinksList* list);
// Applies the dialog's changes: new paths of links and of linked objects, and the
// links inside embedded objects.
void SSChangeLinks(SSX* ctx, const DocLinksList* list);
// Turns every link into local data: names keep their ranges and data, objects their
// documents with the links inside made local. 0.
int SSLocalizeLinks(SSX* ctx, const char* directory);
// Reads the object's file into its buffer: 0, or -1 when it is missing or empty.
int ssWriteGraphicFileToBuf(SSX* ctx, SSObj* obj);
