/*
 * Lists the names, views and graphic objects of a spreadsheet, either by scanning a saved file's
 * text dump or by walking the document in memory, with both ways filling the same ExtDocInfo. The
 * scan checks the header line, then matches line after line against the known forms, steps over
 * embedded documents and stops at the first cell line. extNameExists and FileContainsISRs are
 * questions put to that scan, one searching the names and the other wanting only the link count.
 */
#include "extdocinfo.h"

#include <cstdio>
#include <cstring>
#include <fstream>

#include "afileinfo.h"
#include "dumpline.h"
#include "names.h"
#include "objlist.h"
#include "objtable.h"
#include "refparse.h"
#include "refstr.h"
#include "shared.h"
#include "ssobj.h"
#include "zarray.h"
#include "ofruntime.h"
#include "entrysvc.h"
#include "isrlinks.h"
#include "kvlinks.h"
#include "sshost.h"

#include <cctype>
#include <unistd.h>

namespace {

constexpr int kFirstLineMax = 4090;

int headerStatus(const std::string& line, AFileInfo* info) {
  *info = AFileInfo{};
  return AFileInfoFromHeader(line.c_str(), info);
}

// A header marked as newer is read like a current one; any other non-zero status is refused.
bool acceptedHeader(int status) { return status == 0 || status == A_HDR_NEWER; }

// A cell line: after its prefixes one of "!", ".", ":" or ";" within 7 characters.
bool isCellLine(const std::string& line) {
  // Traced on "P(2)A1:5": P goes, then "(2)", and the head "A1:5" holds a colon, so it is a cell
  // line. "Named Range, Name: ." gives the head "Named R" and is not. The limit of 7 matters,
  // because the other line forms have their colon further on.
  size_t p = 0;
  for (;;) {
    // A P followed by r is left in place, so a line starting with a word such as "Print" is not
    // stripped as if it had a prefix.
    if (p < line.size() && line[p] == 'P' && (p + 1 >= line.size() || line[p + 1] != 'r')) ++p;
    else if (p < line.size() && (line[p] == 'I' || line[p] == ' ')) ++p;
    else if (p < line.size() && line[p] == '(') {
      const size_t close = line.find(')', p);
      if (close == std::string::npos) break;
      p = close + 1;
    } else {
      break;
    }
  }
  const std::string head = line.substr(p, 7);
  return head.find_first_of("!.:;") != std::string::npos;
}

// Reads over an embedded document up to its matching end line; false at the file's end.
bool skipEmbedded(SSDumpText* text) {
  std::string line;
  // The depth starts at 1 because the caller has already read the opening line. A nested document
  // raises it to 2, its end line brings it back to 1, and the next end line returns true. A begin
  // line without an accepted header does not count.
  int depth = 1;
  while (ssNextDumpLine(text, line) == 1) {
    if (line.rfind("*END", 0) == 0 && --depth == 0) return true;
    AFileInfo info;
    if (line.rfind("*BEGIN", 0) == 0 && acceptedHeader(headerStatus(line, &info))) ++depth;
  }
  return false;
}

struct FileCloser {
  FILE* f;
  ~FileCloser() {
    if (f) std::fclose(f);
  }
};

}  // namespace

void ssExtDocInfoAddName(ExtDocInfo* info, const char* name, const char* coordinate, const char* path,
                         const char* source) {
  // The path alone decides whether a name is linked; a source given without a path is dropped.
  const bool linked = path != nullptr;
  info->names.push_back(ExtDocName{name, coordinate, linked ? path : "", linked && source ? source : "",
                                   linked ? 1u : 0u});
}

void ssExtDocInfoAddGrObj(ExtDocInfo* info, int kind, const char* name, const char* path) {
  // The callers pass kind 2 for a chart and 1 for graphics. A null path marks the object as not
  // linked.
  info->objects.push_back(ExtDocObject{int16_t(kind), name, path ? path : "", path ? 1u : 0u});
}

void ssExtDocInfoAddView(ExtDocInfo* info, const char* name) { info->views.emplace_back(name); }

void ssExtDocInfoFree(ExtDocInfo* info) { *info = ExtDocInfo{}; }

int SSGetExtDocInfo(SSX* ctx, const char* path, ExtDocInfo* info, const ExtDocRequest* request, const char* source,
                    int docType, int* linkCount) {
  // The result is emptied first, so a caller that ignores the return value finds no entries left
  // from an earlier call.
  ssExtDocInfoFree(info);
  if (linkCount) *linkCount = 0;
  if (!path) return 0;
  // A foreign document is read through a native copy, deleted at the end.
  struct Copy {
    std::string path;
    ~Copy() {
      if (!path.empty()) unlink(path.c_str());
    }
  } copy;
  char converted[4096] = "";
  if (docType != A_DOC_SPREADSHEETS) {
    // source is required for a foreign document, since it goes to the converter and into the error
    // message.
    if (!source) return 0;
    const int status = ConvertToKv(ctx, path, converted, sizeof converted, docType, source);
    // The name is taken over before the status is checked, so a half-written copy is deleted too.
    // It stays empty, and nothing is unlinked, when the converter gave no name.
    copy.path = converted;
    if (status != 0) {
      if (ctx) SSBellMsg(ctx, 0, source, nullptr);
      else KvErrorMessage(0, 0, source, nullptr);
      return 0;
    }
    path = converted;
  }
  FILE* file = std::fopen(path, "rb");
  // Declared after copy, so it is destroyed first: the file is closed before the converted copy is
  // unlinked.
  FileCloser closer{file};
  if (!file) return 0;
  // Lines come folded at the file's line length and with their 8-bit characters
  // escaped; the dump's line reader gives them back whole.
  SSDumpText text;
  text.stream = file;
  std::string line;
  if (ssNextDumpLine(&text, line) != 1) return 0;
  AFileInfo header;
  const int status = headerStatus(line, &header);
  if (!acceptedHeader(status) || header.docType != A_DOC_SPREADSHEETS) return 0;
  // The encoding is known only from the header line, so it has to be set before any further line
  // is read.
  text.encoding = header.encoding;
  const uint32_t what = request ? request->what : 0;
  const bool countOnly = request && request->countOnly;
  std::string objName, objPath;
  int objKind = 0;
  while (ssNextDumpLine(&text, line) == 1) {
    int lineLength = 0;
    // The reader needs this length to join the folded lines that follow.
    if (std::sscanf(line.c_str(), "Spreadsheet Dump Rev %*s Line Length %d", &lineLength) == 1 && lineLength > 1) {
      text.lineLength = lineLength;
      continue;
    }
    if (line.rfind("*END", 0) == 0) return 1;
    // Has to come before the test for a single star, which would match these lines too.
    if (line.rfind("**", 0) == 0) continue;
    if (!line.empty() && line[0] == '*') {
      AFileInfo inner;
      // An embedded document is skipped whole, so its names and objects are not taken for those of
      // the outer one. If its end line never comes, the result is 0, though entries found so far
      // stay in info.
      if (acceptedHeader(headerStatus(line, &inner)) && !skipEmbedded(&text)) return 0;
      continue;
    }
    if (isCellLine(line)) return 1;
    const char* l = line.c_str();
    int count = 0;
    // From here to the end of the loop body, text is this character buffer and hides the line
    // reader of the same name. Each width in the formats below leaves room for the NUL, such as
    // %60 for alias[61].
    char name[1025], alias[61], coord[21], sheetPath[1025], kind[16], gpath[1025], prop[17], macro[33],
        range[1025], text[257];
    long x = 0, y = 0, w = 0, h = 0;
    double sx = 0, sy = 0;
    int docId = 0, useAttrs = 0;
    // A count-only request ends at this line, so the rest of the file is not read.
    if (countOnly && std::sscanf(l, "Num ExtLinks: %d", &count) == 1) {
      if (linkCount) *linkCount = count;
      return 1;
    }
    if (what & EXTINFO_NAMES) {
      // For example, "Named Range, Name: .SALES. Coordinate: A1" gives the name SALES at A1,
      // without a path.
      if (std::sscanf(l, "Named Range, Name: .%60[^.]. Coordinate: %20s", name, coord) == 2) {
        ssExtDocInfoAddName(info, name, coord, nullptr, nullptr);
        continue;
      }
      if (std::sscanf(l,
                      "Shadow Name, Spreadsheet: ~%1024[^~]~ DocId: %d Name: .%60[^.]. Alias: .%60[^.]. "
                      "Coordinate: %20s UseExtAttrs: %d",
                      sheetPath, &docId, name, alias, coord, &useAttrs) == 6) {
        // The entry is listed under its alias, the name used in this document; the name in the
        // other document becomes its source.
        ssExtDocInfoAddName(info, alias, coord, sheetPath, name);
        continue;
      }
    }
    if (what & EXTINFO_VIEWS) {
      if (std::sscanf(l, "View Start, Name: ~%30[^~]~", name) == 1) {
        ssExtDocInfoAddView(info, name);
        continue;
      }
      // The scan needs at least one character between the tildes, so a view with an empty name is
      // not listed.
      if (std::sscanf(l, "View, Name: ~%30[^~]~", name) == 1) {
        if (std::strcmp(name, "Current") != 0) ssExtDocInfoAddView(info, name);
        continue;
      }
    }
    if (what & EXTINFO_OBJECTS) {
      // Six matches reach as far as the first size number. An empty field ends the scan, so an
      // empty Property gives 7 and is still accepted, while an empty Path gives 2 and is not.
      if (std::sscanf(l,
                      "Graphic Object:.%15[^.]. Name:~%64[^~]~ Path:~%1024[^~]~ Origin:(%ld %ld) Size:(%ld %ld) "
                      "Property:~%16[^~]~ Macro:~%32[^~]~ Range:%1024s (%lf,%lf)",
                      kind, name, gpath, &x, &y, &w, &h, prop, macro, range, &sx, &sy) >= 6) {
        const bool chart = std::strcmp(kind, "Chart") == 0;
        if (chart || std::strcmp(kind, "Graphics") == 0)
          ssExtDocInfoAddGrObj(info, chart ? 2 : 1, name, chart || std::strcmp(gpath, "Embedded") == 0 ? nullptr : gpath);
        continue;
      }
      // This longer form spreads an object over several lines. Name, kind and path are kept
      // between them, and the entry is added at the end line.
      if (std::sscanf(l, "Graphic Obj Start: ~%256[^~]~", text) == 1) {
        objName = text;
        continue;
      }
      if (std::sscanf(l, "Object Type: %15s", kind) == 1) {
        objKind = std::strcmp(kind, "Chart") == 0 ? 2 : 1;
        continue;
      }
      if (std::sscanf(l, "Object Path: %1024s", gpath) == 1) {
        objPath = gpath;
        continue;
      }
      if (std::sscanf(l, "Graphic Obj End: ~%256[^~]~", text) == 1) {
        ssExtDocInfoAddGrObj(info, objKind == 2 ? 2 : 1, objName.c_str(),
                             objKind == 2 || objPath.empty() ? nullptr : objPath.c_str());
        // Cleared so that a following object without a path line does not inherit this one.
        objPath.clear();
        continue;
      }
    }
  }
  return 1;
}

void ssGetExtDocInfoFromCurrent(SSX* ctx, const ExtDocRequest* request, ExtDocInfo* info) {
  ssExtDocInfoFree(info);
  const uint32_t what = request ? request->what : 0;
  SSDoc* doc = ctx->doc;
  if (what & EXTINFO_OBJECTS)
    for (int s = 0; s < doc->nPlates; ++s) {
      SSObj** list = ssGetObjList(ctx, s);
      for (int i = 0, n = ssGetNumObjs(ctx, s); i < n; ++i) {
        const SSObj* o = list[i];
        if (o->type != SSOBJ_GRAPHICS && o->type != SSOBJ_CHART) continue;
        const bool linked = (o->flags[3] & OBJ_F4_LINKED) && o->path;
        ssExtDocInfoAddGrObj(info, o->type == SSOBJ_CHART ? 2 : 1, o->name, linked ? o->path : nullptr);
      }
    }
  if (what & EXTINFO_NAMES) {
    // Names are resolved against the window's open cell, or against the zero cell when there is no
    // window. Expression names and names that give no range are left out.
    const Coord base = ctx->curWin ? ctx->curWin->openCell : Coord{0, 0, 0};
    for (int i = 0, n = zSizeArray(ctx, doc->names); i < n; ++i) {
      const NameObj* nm = NamePtr(ctx, zReadArray(ctx, doc->names, nullptr, i, nullptr));
      Rng r{};
      if (!nm || nm->exprForm || !getRngFromNameP(ctx, nm, &r, &base)) continue;
      char range[96];
      getfullrngstr(ctx, range, &r);
      const char* path = StrText(ctx, nm->linkPath);
      ssExtDocInfoAddName(info, nm->text, range, path, StrText(ctx, nm->linkSource));
    }
  }
  if (what & EXTINFO_VIEWS)
    for (int i = 0, n = zSizeArray(ctx, doc->views); i < n; ++i) {
      const uint32_t id = zReadArray(ctx, doc->views, nullptr, i, nullptr);
      // The type is checked before the cast, so an id of another type is skipped.
      const auto* v = ObjType(ctx, id) == SS_TYPE_VIEW ? static_cast<const ViewObj*>(ObjPtr(ctx, id)) : nullptr;
      const char* name = v ? StrText(ctx, v->name) : nullptr;
      if (name && *name) ssExtDocInfoAddView(info, name);   // a sheet's own view has no name
    }
}

int extNameExists(SSX* ctx, const char* path, const char* name) {
  ExtDocInfo info;
  const ExtDocRequest request{EXTINFO_NAMES, 0};
  const int type = RecognizeFile(path);
  if (type < 0) return 0;
  // The result can be ignored, because a failed scan leaves info with only what it found. The name
  // also serves as source, without which a foreign file would not be converted.
  SSGetExtDocInfo(ctx, path, &info, &request, name, type, nullptr);
  // Lotus files keep their names in upper case.
  const bool lotus = type == KV_TYPE_LOTUS_WKS || type == KV_TYPE_LOTUS_WK1 || type == KV_TYPE_LOTUS_WK3;
  std::string wanted = name;
  if (lotus)
    for (char& c : wanted) c = char(std::toupper(static_cast<unsigned char>(c)));
  for (const ExtDocName& n : info.names)
    if (n.name == wanted) return 1;
  return 0;
}

// A null context will do, since for a spreadsheet SSGetExtDocInfo does not use it.
int SSFileHasLinks(const char* path) { return FileContainsISRs(nullptr, path, 0, A_DOC_SPREADSHEETS); }

int FileContainsISRs(SSX* ctx, const char* path, int, int docType) {
  ExtDocInfo info;
  // Asks for no entries, only the count. With no source passed, a foreign document type returns at
  // once and gives 0.
  const ExtDocRequest request{0, 1};
  int count = 0;
  SSGetExtDocInfo(ctx, path, &info, &request, nullptr, docType, &count);
  return count > 0 ? 1 : 0;
}

int docIsRev2(SSX*, const char* line, int* flag) {
  char w1[64] = "", w2[64] = "", w3[64] = "";
  if (std::sscanf(line, "%63s %63s %63s", w1, w2, w3) < 3) return 0;
  if (std::strncmp(w1, "2278791755874641370", 19) != 0) return 0;
  // flag is only ever set, never cleared, so the caller must initialize it. With a matching first
  // word, "0100" and "2.1" set it to 1 and return 1; with "0000" it is left alone.
  if (std::strncmp(w2, "0000", 4) != 0 && std::strncmp(w2, "1000", 4) != 0) *flag = 1;
  return w3[0] == '2' ? 1 : 0;
}

int DocIsRev2(SSX* ctx, const char* path, int* flag) {
  FILE* f = std::fopen(path, "r");
  if (!f) return 0;
  // A longer first line is cut at the buffer, and an empty file gives 0.
  char line[kFirstLineMax + 1] = "";
  const bool got = std::fgets(line, sizeof line, f) != nullptr;
  std::fclose(f);
  return got ? docIsRev2(ctx, line, flag) : 0;
}

int ssQuickDocIsSS(SSX*, const char* path) {
  const size_t n = std::strlen(path);
  // Judges by the name alone, without opening the file. At least one character must come before
  // the ending: "a.ks" gives 1, ".ks" gives 0.
  return n > 3 && std::strcmp(path + n - 3, ".ks") == 0 ? 1 : 0;
}
