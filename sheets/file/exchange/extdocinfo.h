// What another spreadsheet document holds, read from the header part of its file
// without loading it: its range names (with their link targets), its views and its
// pictures and charts; and quick tests on files: whether a file holds links, whether
// it is a revision-2 document, whether a path names a spreadsheet file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ssx.h"

struct ExtDocObject {
  int16_t kind;        // 1 Graphics, 2 Chart
  std::string name;
  std::string path;
  uint32_t flags;      // bit 0: a path is present
};
struct ExtDocName {
  std::string name;    // for a link the local alias
  std::string coordinate;
  std::string path;    // the linked document
  std::string source;  // the name in the linked document (with a path only)
  uint32_t flags;      // bit 0: a path is present
};
struct ExtDocInfo {
  std::vector<std::string> views;
  std::vector<ExtDocObject> objects;
  std::vector<ExtDocName> names;
};

// What to collect, and whether only the links count is wanted.
enum : uint32_t { EXTINFO_NAMES = 1 << 0, EXTINFO_VIEWS = 1 << 1, EXTINFO_OBJECTS = 1 << 2 };
struct ExtDocRequest {
  uint32_t what;
  uint32_t countOnly;
};

// 1 when the header part was read to its end, its first cell line or the count line;
// 0 when the file cannot be read or is no spreadsheet document. Only native
// spreadsheet files (type 203) are read. The context may be null.
int SSGetExtDocInfo(SSX* ctx, const char* path, ExtDocInfo* info, const ExtDocRequest* request,
                    const char* source, int docType, int* linkCount);
// The same of the open document: its range names with their full range texts (and
// link targets), its views, and its pictures and charts (with the path of a linked one).
void ssGetExtDocInfoFromCurrent(SSX* ctx, const ExtDocRequest* request, ExtDocInfo* info);
void ssExtDocInfoAddName(ExtDocInfo* info, const char* name, const char* coordinate, const char* path,
                         const char* source);
void ssExtDocInfoAddGrObj(ExtDocInfo* info, int kind, const char* name, const char* path);
void ssExtDocInfoAddView(ExtDocInfo* info, const char* name);
void ssExtDocInfoFree(ExtDocInfo* info);
// 1 when the document at the path has a range name equal to the name.
int extNameExists(SSX* ctx, const char* path, const char* name);
// 1 when the spreadsheet file's count line shows a link.
int SSFileHasLinks(const char* path);
int FileContainsISRs(SSX* ctx, const char* path, int unused, int docType);
// A revision-2 document's first line: the 19-digit mark, a second word beginning
// "0000" or "1000" (else *flag is set), a third word beginning with "2".
int docIsRev2(SSX* ctx, const char* line, int* flag);
int DocIsRev2(SSX* ctx, const char* path, int* flag);
// 1 when the path ends in "." and the spreadsheet file suffix.
int ssQuickDocIsSS(SSX* ctx, const char* path);
