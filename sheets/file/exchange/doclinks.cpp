/*
 * Copies a document's linked names, linked objects and embedded objects into flat records for a
 * dialog, puts the dialog's answers back, and turns links into local data. linkNames and
 * dialogObjects pick the entries for all three jobs, and answers are matched by name, not by
 * position. The links inside an object live in its document bytes, so those bytes go out to a
 * temporary file, the host works on that file, and readObjectFile takes the result back into buf.
 */
#include "doclinks.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "formatrange.h"
#include "isrlinks.h"
#include "kvlinks.h"
#include "names.h"
#include "objlist.h"
#include "ofruntime.h"
#include "refparse.h"
#include "shared.h"
#include "zarray.h"

namespace {

constexpr int kSpreadsheetType = 203;
constexpr int kSpreadsheetProgram = 112;
constexpr size_t kPathChars = 1025;
constexpr size_t kTextChars = 100;

// The text, cut at most characters and at the field, NUL-terminated.
void put(char* field, size_t room, const char* text, size_t most) {
  // A null text counts as empty. The room - 1 keeps a byte for the NUL, so room must be at least
  // 1. A 130-character source in its 1,026-byte field stops at 100 because of most.
  const size_t n = text ? std::min(std::strlen(text), std::min(room - 1, most)) : 0;
  if (n) std::memcpy(field, text, n);
  field[n] = '\0';
}

const char* text(SSX* ctx, uint32_t id) {
  const char* t = id ? StrText(ctx, id) : nullptr;
  return t ? t : "";
}

// The range names that carry a link, in the document's order.
std::vector<uint32_t> linkNames(SSX* ctx) {
  // Ids are returned instead of NameObj pointers, because callers look a name up again with
  // NamePtr after calls that allocate or free strings.
  std::vector<uint32_t> out;
  for (int i = 0, n = zSizeArray(ctx, ctx->doc->names); i < n; ++i) {
    const uint32_t id = zReadArray(ctx, ctx->doc->names, nullptr, i, nullptr);
    const NameObj* nm = NamePtr(ctx, id);
    if (nm && nm->linkDoc && *text(ctx, nm->linkPath)) out.push_back(id);
  }
  return out;
}

// The objects the dialog deals with: every object but the charts a macro set up.
std::vector<SSObj*> dialogObjects(SSX* ctx) {
  // Null slots are dropped here, so callers can use each pointer directly. The objects stay owned
  // by the document.
  std::vector<SSObj*> out;
  for (int s = 0; s < ctx->doc->nPlates; ++s) {
    SSObj** list = ssGetObjList(ctx, s);
    for (int i = 0, n = ssGetNumObjs(ctx, s); i < n; ++i)
      if (list[i] && !list[i]->macroInitChart) out.push_back(list[i]);
  }
  return out;
}

// Both the flag and a non-empty path are needed. An object with the flag but no path is handled as
// embedded, through its buffer.
bool isLinked(const SSObj* o) { return (o->flags[3] & OBJ_F4_LINKED) && o->path && *o->path; }

void setObjPath(SSX* ctx, SSObj* o, const char* path) {
  // The old path is freed before the new one is copied, so path must not point into o->path. A
  // null path, or a failed allocation, leaves the object without one.
  TaskFree(ctx->om.heap, o->path);
  o->path = nullptr;
  if (!path) return;
  const size_t n = std::min(std::strlen(path), kPathChars);
  o->path = static_cast<char*>(TaskAlloc(ctx->om.heap, n + 1));
  if (!o->path) return;
  std::memcpy(o->path, path, n);
  o->path[n] = '\0';
}

// The object's document into a new temporary file for its kind; empty when none.
std::string writeObjectFile(SSX* ctx, const SSObj* o) {
  char path[4096];
  if (!SSGenObjTempFile(ctx, o->type, path, sizeof path)) return std::string();
  FILE* f = std::fopen(path, "wb");
  // A document of length 0 still gives a valid, empty file.
  const bool ok = f && (o->bufLen == 0 || std::fwrite(o->buf, 1, size_t(o->bufLen), f) == size_t(o->bufLen));
  // Buffered bytes may fail to reach the disk only at the close, so its result counts as much as
  // that of fwrite. On success the caller has to unlink the file.
  if (f && std::fclose(f) != 0) return unlink(path), std::string();
  if (!ok) {
    unlink(path);
    return std::string();
  }
  return path;
}

// The file's bytes become the object's document; false when it cannot be read.
bool readObjectFile(SSX* ctx, SSObj* o, const char* path) {
  const int fd = open(path, O_RDONLY);
  if (fd < 0) return false;
  struct stat st;
  if (fstat(fd, &st) != 0 || st.st_size <= 0) {
    close(fd);
    return false;
  }
  const size_t size = size_t(st.st_size);
  // bufLen is an int32_t, and one more byte is allocated for the closing NUL, so sizes from
  // INT32_MAX up are refused.
  if (size >= size_t(INT32_MAX)) {
    close(fd);
    return false;
  }
  auto* bytes = static_cast<unsigned char*>(TaskAlloc(ctx->om.heap, size + 1));
  size_t got = 0;
  // A read may return fewer bytes than asked for, so it repeats until the whole size is in. An
  // error or an early end leaves got short and is refused below.
  while (bytes && got < size) {
    const ssize_t n = read(fd, bytes + got, size - got);
    if (n <= 0) break;
    got += size_t(n);
  }
  close(fd);
  if (!bytes || got != size) {
    TaskFree(ctx->om.heap, bytes);
    return false;
  }
  bytes[size] = 0;
  // The old document is freed only once the new one is complete, so every failure above leaves the
  // object as it was. The closing NUL is not counted in bufLen.
  TaskFree(ctx->om.heap, o->buf);
  o->buf = bytes;
  o->bufLen = int32_t(size);
  return true;
}

}  // namespace

int SSGetLinks(SSX* ctx, int, DocLinksList* list) {
  *list = DocLinksList{};
  // numLinks sets the capacity. Names take the first records and linked objects the rest, so with
  // numLinks 3, two names and two linked objects, the second object gets no record.
  const int n = std::max<int>(ctx->doc->numLinks, 0);
  list->linkCount = n;
  list->links = n ? static_cast<DocLinkRecord*>(std::calloc(size_t(n), sizeof(DocLinkRecord))) : nullptr;
  if (n && !list->links) list->linkCount = 0;
  int next = 0;
  for (const uint32_t id : linkNames(ctx)) {
    if (next >= list->linkCount) break;
    const NameObj* nm = NamePtr(ctx, id);
    DocLinkRecord& e = list->links[next++];
    const std::string full = ssMergedLinkPath(ctx, text(ctx, nm->linkPath));
    put(e.path, sizeof e.path, full.c_str(), kPathChars);
    put(e.source, sizeof e.source, text(ctx, nm->linkSource), kTextChars);
    put(e.name, sizeof e.name, nm->text, kTextChars);
    e.docType = kSpreadsheetType;
    e.progCode = kSpreadsheetProgram;
    put(e.startMacro, sizeof e.startMacro, "ss_start_inset@", 100);
    e.hostValue = KvGetDocLinksInfo(e.path, e.docType);
  }
  std::vector<SSObj*> embedded;
  for (SSObj* o : dialogObjects(ctx)) {
    // Embedded objects are gathered first, because their number must be known before their array
    // is allocated.
    if (!isLinked(o)) {
      embedded.push_back(o);
      continue;
    }
    // Continues instead of breaking when the records are used up, so that embedded objects later
    // in the walk are still gathered.
    if (next >= list->linkCount) continue;
    DocLinkRecord& e = list->links[next++];
    const std::string full = ssMergedLinkPath(ctx, o->path);
    put(e.path, sizeof e.path, full.c_str(), kPathChars);
    put(e.name, sizeof e.name, o->name, kTextChars);
    e.docType = o->docType;
    e.progCode = o->appType;
    put(e.startMacro, sizeof e.startMacro, o->macro, 100);
    put(e.filterMacro, sizeof e.filterMacro, o->filterMacro, 100);
    e.hostValue = KvGetDocLinksInfo(e.path, e.docType);
  }
  if (!embedded.empty()) {
    list->objects = static_cast<DocObjectRecord*>(std::calloc(embedded.size(), sizeof(DocObjectRecord)));
    list->objectCount = list->objects ? int32_t(embedded.size()) : 0;
  }
  for (int i = 0; i < list->objectCount; ++i) {
    const SSObj* o = embedded[size_t(i)];
    DocObjectRecord& e = list->objects[i];
    e.docType = o->docType;
    e.appType = o->appType;
    put(e.macro, sizeof e.macro, o->macro, 100);
    put(e.filterMacro, sizeof e.filterMacro, o->filterMacro, 100);
    put(e.name, sizeof e.name, o->name, kTextChars);
    e.hostValue = KvGetDocLinksInfo(o->path, e.docType);
  }
  return 1;
}

void SSFreeLinksList(DocLinksList* list) {
  std::free(list->links);
  std::free(list->objects);
  *list = DocLinksList{};
}

void SSChangeLinks(SSX* ctx, const DocLinksList* list) {
  // Returns the first record with the name, or null, in which case the name or object is left
  // unchanged.
  auto linkEntry = [&](const char* name) -> const DocLinkRecord* {
    for (int i = 0; i < list->linkCount; ++i)
      if (std::strncmp(list->links[i].name, name, sizeof list->links[i].name) == 0) return &list->links[i];
    return nullptr;
  };
  for (const uint32_t id : linkNames(ctx)) {
    const DocLinkRecord* e = linkEntry(NamePtr(ctx, id)->text);
    if (!e) continue;
    const std::string path(e->path, strnlen(e->path, sizeof e->path));
    // The new string is made before the old one is freed, and NamePtr is called again after each
    // step instead of keeping a pointer across it.
    const uint32_t now = strcopy(ctx, mkshared(ctx, path.c_str()));
    NameObj* nm = NamePtr(ctx, id);
    if (nm->linkPath) strfree(ctx, nm->linkPath);
    NamePtr(ctx, id)->linkPath = now;
  }
  for (SSObj* o : dialogObjects(ctx)) {
    if (isLinked(o)) {
      const DocLinkRecord* e = linkEntry(o->name);
      if (!e) continue;
      const std::string path(e->path, strnlen(e->path, sizeof e->path));
      setObjPath(ctx, o, path.c_str());
      const std::string second(e->newPath, strnlen(e->newPath, sizeof e->newPath));
      // The object stores the path as the dialog gave it, while the host gets newPath, or the
      // merged path when newPath is empty.
      const std::string target = second.empty() ? ssMergedLinkPath(ctx, path.c_str()) : second;
      KvChangeDocLinksInfo(target.c_str(), nullptr, e->hostValue);
      continue;
    }
    const DocObjectRecord* e = nullptr;
    for (int i = 0; i < list->objectCount && !e; ++i)
      if (std::strncmp(list->objects[i].name, o->name, sizeof list->objects[i].name) == 0) e = &list->objects[i];
    if (!e) continue;
    // An embedded object has no file of its own, so the host changes a temporary copy. If that
    // cannot be read back, the old document stays.
    const std::string file = writeObjectFile(ctx, o);
    if (file.empty()) continue;
    KvChangeDocLinksInfo(file.c_str(), nullptr, e->hostValue);
    readObjectFile(ctx, o, file.c_str());
    unlink(file.c_str());
    setObjPath(ctx, o, nullptr);
  }
}

int SSLocalizeLinks(SSX* ctx, const char* directory) {
  const Coord base = ctx->curWin ? ctx->curWin->openCell : Coord{0, 0, 0};
  for (const uint32_t id : linkNames(ctx)) {
    Rng r{};
    if (getRngFromNameP(ctx, NamePtr(ctx, id), &r, &base)) Protect(ctx, &r, 0);
    NameObj* nm = NamePtr(ctx, id);
    const uint32_t path = nm->linkPath, source = nm->linkSource;
    // The fields are zeroed before their strings are freed, so the name never holds the id of a
    // freed string. Without linkDoc and linkPath, linkNames no longer picks it.
    nm->linkPath = nm->linkSource = nm->linkDoc = nm->linkTime = 0;
    if (path) strfree(ctx, path);
    if (source) strfree(ctx, source);
  }
  for (SSObj* o : dialogObjects(ctx)) {
    const bool linked = isLinked(o);
    std::string file;
    if (linked) {
      char from[2052], temp[4096];
      // The object's path is merged with the caller's directory here, not through ssMergedLinkPath
      // as elsewhere.
      KvMergePaths(directory, o->path, from, sizeof from);
      if (SSGenObjTempFile(ctx, o->type, temp, sizeof temp)) {
        file = temp;
        if (KvLocalizeDocLinks(from, temp, 0) == 0) readObjectFile(ctx, o, temp);
      }
      // The flag is cleared even when no file was read; the object then keeps the bytes already in
      // buf.
      o->flags[3] &= uint8_t(~OBJ_F4_LINKED);
    } else {
      file = writeObjectFile(ctx, o);
      // Source and target are the same file, so the links inside the document are made local in
      // place.
      if (!file.empty() && KvLocalizeDocLinks(file.c_str(), file.c_str(), 0) == 0) readObjectFile(ctx, o, file.c_str());
    }
    if (!file.empty()) unlink(file.c_str());
    setObjPath(ctx, o, nullptr);
  }
  // With the count at 0, a later SSGetLinks returns no link records.
  ctx->doc->numLinks = 0;
  return 0;
}

int ssWriteGraphicFileToBuf(SSX* ctx, SSObj* obj) {
  // On -1 the object's present buffer is untouched, since readObjectFile replaces it only after a
  // full read.
  if (!obj || !obj->path) return -1;
  const std::string full = ssMergedLinkPath(ctx, obj->path);
  return readObjectFile(ctx, obj, full.c_str()) ? 0 : -1;
}
