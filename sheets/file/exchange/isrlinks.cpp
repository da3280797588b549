/*
 * Keeps external links current: each link is a named range carrying a source path, a source text
 * and the file time of its last load. CrtISR writes those fields into a name and loads it;
 * UpdtISRs and ssLinksUpdated collect the link names as path-sorted records, cut them into groups
 * that share a source, and hand each group to ISRLoad. ISRLoad clears the old cells, brings the
 * source into a loadable form, reads it, and fits each name's range to what arrived. Before a full
 * update CheckAllISR walks the tree of linked documents, noting visited paths in one process-wide
 * set that it empties afterwards, and may start background tasks for documents that are out of
 * date.
 */
#include "isrlinks.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

#include <sys/stat.h>
#include <unistd.h>

#include "afileinfo.h"
#include "clipboard.h"
#include "copypaste.h"
#include "errcodes.h"
#include "extdocinfo.h"
#include "formatrange.h"
#include "kvlinks.h"
#include "kvvalue.h"
#include "names.h"
#include "rangegrid.h"
#include "refparse.h"
#include "rowheight.h"
#include "shared.h"
#include "sshost.h"
#include "ssmacro.h"
#include "textimport.h"
#include "undo.h"
#include "uisvc.h"
#include "entrysvc.h"
#include "zarray.h"

int16_t SSRecursiveUpdateExtLink = 1;
int32_t SSReadingForLink = 0;

namespace {

// Numbers of the messages shown by SSBellMsg and infomsg; docIsValid and ConvertToKv also return
// kMsgUnreadable and kMsgNotLinkable as their status, with 0 for success.
constexpr int kMsgNoNameObject = 20508;
constexpr int kMsgLoadingLink = 20556;
constexpr int kMsgNameDefined = 20558;
constexpr int kMsgUnreadable = 20561;
constexpr int kMsgNotLinkable = 20562;
constexpr int kMsgUnreadableSource = 27716;
constexpr int kMsgOwnDocument = 27902;
constexpr int kUndoCreateLink = 23;
constexpr int kUndoNameObject = 6;

// Gives an empty string for id 0 or an id without text, so callers can compare or copy the result
// without a null test. The pointer leads to the document's own strings, so copy it before anything
// that may move them.
const char* text(SSX* ctx, uint32_t id) {
  const char* t = id ? StrText(ctx, id) : nullptr;
  return t ? t : "";
}

// The text held by the name under a new reference; the old one is released.
void replaceText(SSX* ctx, uint32_t* field, const char* value) {
  // The new text is stored before the old one is released, so value may point at the text the
  // field holds now. A null value is stored as an empty string.
  const uint32_t now = strcopy(ctx, mkshared(ctx, value ? value : ""));
  if (*field) strfree(ctx, *field);
  *field = now;
}

// A path whose link runs a macro instead of reading a file ("!" and the macro's name).
bool isMacroPath(const char* path) { return path && path[0] == '!'; }

// The first corner is raised to 0 before the second is limited, because the second is held at or
// after it: rows -3 to -1 become 0 to 0.
void clampRange(Rng* r) {
  r->row1 = std::max(r->row1, 0);
  r->col1 = std::max<int16_t>(r->col1, 0);
  r->sheet1 = std::max<int16_t>(r->sheet1, 0);
  r->col2 = std::max(std::min<int16_t>(r->col2, SS_LAST_COL), r->col1);
  r->row2 = std::max(std::min(r->row2, SS_LAST_ROW), r->row1);
  r->sheet2 = std::max(std::min<int16_t>(r->sheet2, SS_SHEET_TABLE - 1), r->sheet1);
}

// Points an existing name at r. The reference is made absolute so that it doesn't depend on the
// current cell. The id must belong to a name, since the pointer is used without a test.
void setNameRange(SSX* ctx, uint32_t id, const Rng& r) {
  RRng rr{};
  RngToRRng(ctx, &r, &rr);
  absolutifyRRng(ctx, &rr);
  NameObj* nm = NamePtr(ctx, id);
  // The source formats flag is read before RedefName and put back afterwards, so the user's choice
  // lasts whatever the redefinition does to the flags. The name is looked up again because the
  // call may replace the object.
  const uint32_t flags = nm->flags;
  RedefName(ctx, id, &rr);
  nm = NamePtr(ctx, id);
  nm->flags = (nm->flags & ~NAME_F_SOURCE_FORMATS) | (flags & NAME_F_SOURCE_FORMATS);
}

// Removes a temporary file when its scope ends, which covers each early return of ISRLoad. An
// empty path removes nothing.
struct TempCopy {
  std::string path;
  ~TempCopy() {
    if (!path.empty()) unlink(path.c_str());
  }
};

// Documents already seen in the current chain check, as canonical paths. The set is shared by the
// whole process and lasts between calls, so CheckAllISR has to empty it.
std::set<std::string>& visitedDocs() {
  static std::set<std::string> paths;
  return paths;
}

// Resolves symbolic links and relative parts so that two spellings of one file compare equal. A
// path that can't be resolved, such as one to a file that doesn't exist, is returned as given and
// then matches by spelling only.
std::string canonical(const std::string& path) {
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

void trace(SSX* ctx, const char* format, const char* other) {
  if (KVTrace) KVTracer(format, ctx->doc->filePath, other, "");
}

}  // namespace

void SSSetDocPath(SSX* ctx, const char* path) {
  std::snprintf(ctx->doc->filePath, sizeof ctx->doc->filePath, "%s", path ? path : "");
}

// A document without a file has no directory and gives an empty string.
void ssDocDirectory(SSX* ctx, char* out, size_t size) {
  if (!ctx->doc->filePath[0]) {
    std::snprintf(out, size, "%s", "");
    return;
  }
  KvDirOfPath(ctx->doc->filePath, out, size);
}

std::string ssMergedLinkPath(SSX* ctx, const char* path) {
  char dir[1026], full[2052];
  ssDocDirectory(ctx, dir, sizeof dir);
  KvMergePaths(dir, path, full, sizeof full);
  return full;
}

// Both paths are resolved first, so a symbolic link to the open file counts as the document
// itself. An unsaved document matches nothing.
int IsMyDoc(SSX* ctx, const char* path) {
  if (!ctx->doc->filePath[0] || !path) return 0;
  return canonical(path) == canonical(ctx->doc->filePath) ? 1 : 0;
}

// path and sourceName point into the document's strings and last only as long as those stay put;
// ssSortLinks replaces them with copies for that reason. An unknown name gives a blank record, and
// a name that yields no range keeps the blank local range.
void rngToLink(SSX* ctx, uint32_t nameId, ISRLink* out) {
  *out = ISRLink{};
  const NameObj* nm = NamePtr(ctx, nameId);
  if (!nm) return;
  out->nameId = nameId;
  out->path = StrText(ctx, nm->linkPath);
  out->sourceName = StrText(ctx, nm->linkSource);
  out->useSourceAttrs = (nm->flags & NAME_F_SOURCE_FORMATS) ? 1 : 0;
  // Relative references in the name are resolved from the open cell, or from the first cell of the
  // first sheet when there is no window.
  const Coord base = ctx->curWin ? ctx->curWin->openCell : Coord{0, 0, 0};
  Rng r{};
  if (getRngFromNameP(ctx, nm, &r, &base)) out->local = r;
}

int docTypeIsValidKv(SSX*, int type) {
  return type == 110 || type == A_DOC_SPREADSHEETS || type == KV_TYPE_UNLINKABLE || type == KV_TYPE_MACRO_DATA ||
                 type == KV_TYPE_QUERY
             ? 1
             : 0;
}

// Readability is tested before the file's type. An unreadable or unrecognised file leaves *type
// untouched, while a recognised type that can't be linked is stored in *type and still refused.
int docIsValid(SSX*, const char* path, int* type) {
  const int t = access(path, R_OK) == 0 ? RecognizeFile(path) : -1;
  if (t < 0) return kMsgUnreadable;
  *type = t;
  switch (t) {
    case KV_TYPE_DATA_FILE: case KV_TYPE_LOTUS_WKS: case KV_TYPE_SYLK: case KV_TYPE_DIF: case KV_TYPE_EXCEL:
    case KV_TYPE_EXCEL_BOOK: case KV_TYPE_LOTUS_WK1: case KV_TYPE_LOTUS_WK3: case A_DOC_SPREADSHEETS:
    case KV_TYPE_UNLINKABLE: case KV_TYPE_MACRO_DATA: case KV_TYPE_QUERY:
      return 0;
    default:
      return kMsgNotLinkable;
  }
}

// The caller owns the file named in out and must remove it. An unsupported type returns before a
// file is created, leaving out unchanged.
int ConvertToKv(SSX*, const char* source, char* out, size_t size, int type, const char* sourceText) {
  const char* letter = nullptr;
  switch (type) {
    case KV_TYPE_LOTUS_WKS: case KV_TYPE_LOTUS_WK1: case KV_TYPE_LOTUS_WK3: letter = "l"; break;
    case KV_TYPE_EXCEL: case KV_TYPE_EXCEL_BOOK: letter = "x"; break;
    case KV_TYPE_SYLK: letter = "s"; break;
    case KV_TYPE_DIF: letter = "d"; break;
    case KV_TYPE_QUERY: letter = ""; break;
    default: return kMsgNotLinkable;
  }
  char name[] = "/tmp/XXXXXXXX.ks";
  // The 3 is the length of ".ks", which mkstemps keeps behind the random part. The created file
  // reserves the name; the descriptor is closed because the macro receives the name.
  const int fd = mkstemps(name, 3);   // mode 0600
  if (fd < 0) return kMsgNotLinkable;
  close(fd);
  // The name is handed over before the conversion runs, so the caller can remove the file even
  // when the conversion fails.
  std::snprintf(out, size, "%s", name);
  KelData args[4] = {KvMakeStrData(-1, name), KvMakeStrData(-1, letter), KvMakeStrData(-1, source),
                     type == KV_TYPE_DIF ? KvMakeStrData(-1, sourceText ? sourceText : "") : KvMakeIntData(0)};
  uintptr_t result = 0;
  const int status = KelCallByName("SS_IMPORT_BY_EXT_LINK$", &result, 4, args[0], args[1], args[2], args[3]);
  // A failed call counts as -1 and an immediate result is the macro's own code, where 0 is
  // success. A result that is not immediate also counts as success.
  const int code = status != 0 ? -1 : KvIsImmediate(result) ? KvImmediateValue(result) : 0;
  for (KelData a : args) KvFreeData(a);
  KvFreeData(result);
  return code != 0 ? kMsgNotLinkable : 0;
}

// Without an out path the table goes to *value and the caller must free it. With an out path, or
// after a failed call, *value stays 0 and the result is freed here.
int QueryDocToSS(SSX*, const char* path, const char* outPath, KelData* value, int force) {
  *value = 0;
  uintptr_t result = 0;
  KelData args[3] = {KvMakeStrData(-1, path), KvMakeIntData(force), outPath ? KvMakeStrData(-1, outPath) : 0};
  const int status = outPath ? KelCallByName("dbase_ss_from_data$", &result, 3, args[0], args[1], args[2])
                             : KelCallByName("dbase_get_data_from_file@", &result, 2, args[0], args[1]);
  for (KelData a : args) KvFreeData(a);
  if (status != 0) {
    KvFreeData(result);
    return status;
  }
  if (outPath) KvFreeData(result);
  else *value = result;
  return 0;
}

int link_compare(const ISRLink& a, const ISRLink& b) {
  return std::strcmp(a.path ? a.path : "", b.path ? b.path : "");
}

// The records point into out->texts, so out must outlive them and any copies made of them. Sorting
// brings equal paths together, which getLinksWithSamePath relies on because it compares neighbours
// only.
int ssSortLinks(SSX* ctx, uint32_t names, LinkRecords* out) {
  out->records.clear();
  out->texts.clear();
  for (int i = 0, n = zSizeArray(ctx, names); i < n; ++i) {
    const uint32_t id = zReadArray(ctx, names, nullptr, i, nullptr);
    const NameObj* nm = NamePtr(ctx, id);
    // Ordinary names are passed over: a link needs both a link id and a path that isn't empty.
    if (!nm || !nm->linkDoc || !*text(ctx, nm->linkPath)) continue;
    ISRLink rec{};
    rngToLink(ctx, id, &rec);
    // A deque doesn't move its elements when it grows at the end, so pointers taken from earlier
    // texts stay valid. In a vector, short strings would move and leave the records dangling.
    rec.path = out->texts.emplace_back(text(ctx, nm->linkPath)).c_str();
    rec.sourceName = out->texts.emplace_back(text(ctx, nm->linkSource)).c_str();
    // source and found are results that the native load fills in, so they start out cleared.
    rec.source = Rng{};
    rec.found = 0;
    out->records.push_back(rec);
  }
  // The stable sort keeps links with the same path in the order of the name table.
  std::stable_sort(out->records.begin(), out->records.end(),
                   [](const ISRLink& a, const ISRLink& b) { return link_compare(a, b) < 0; });
  return int(out->records.size());
}

// Only native spreadsheets are grouped, as one load can serve several names; other sources give
// groups of one. With native paths a.ks, a.ks, b.ks, a start at 0 ends at 1 and the next start at
// 2 ends at 2.
void getLinksWithSamePath(SSX* ctx, const ISRLink* records, int count, int* first, int* last) {
  int i = *first;
  while (i + 1 < count && RecognizeFile(ssMergedLinkPath(ctx, records[i].path).c_str()) == A_DOC_SPREADSHEETS &&
         std::strcmp(records[i].path, records[i + 1].path) == 0)
    ++i;
  *last = i;
}

// Returns 0 for a refused or failed load and also for a source that hasn't changed, so 0 alone
// doesn't mean an error. The records must share one path: the source is taken from the first name,
// and the local ranges are updated in place.
int ISRLoad(SSX* ctx, ISRLink* links, int count, int creating, int, int force, int onLoad) {
  if (count <= 0) return 0;
  const uint32_t firstId = links[0].nameId;
  if (!NamePtr(ctx, firstId)) {
    SSBellMsg(ctx, kMsgNoNameObject, nullptr, nullptr);
    return 0;
  }
  const std::string linkPath = text(ctx, NamePtr(ctx, firstId)->linkPath);
  const std::string nameText = NamePtr(ctx, firstId)->text;
  if (linkPath.empty()) return 0;
  std::string full = ssMergedLinkPath(ctx, linkPath.c_str());
  TempCopy fetched;
  std::string readPath = full;
  // A URL is fetched to a local file that is read in its place and removed on return. Messages
  // keep showing full, the address the user knows.
  if (KvIsURL(full.c_str())) {
    char local[4096];
    if (KvFetchURL(full.c_str(), local, sizeof local) != 0) {
      SSBellMsg(ctx, ErrnoErr(), full.c_str(), nullptr);
      return 0;
    }
    readPath = fetched.path = local;
  }
  if (access(readPath.c_str(), R_OK) != 0) {
    SSBellMsg(ctx, ErrnoErr(), full.c_str(), nullptr);
    return 0;
  }
  const uint32_t sourceTime = getDocTime(ctx, readPath.c_str());
  // Only a plain update may skip the load: with a stored time of 500 a source time of 500 returns
  // here, while 501 goes on. Creating, forcing or opening the document loads regardless of the
  // times.
  if (!creating && !force && !onLoad && NamePtr(ctx, firstId)->linkTime >= sourceTime) return 0;
  int type = 0;
  if (const int refused = docIsValid(ctx, readPath.c_str(), &type)) {
    SSBellMsg(ctx, refused == kMsgUnreadable ? kMsgUnreadableSource : refused, full.c_str(), nullptr);
    return 0;
  }
  // The records' texts are the caller's; the load may move the document's strings.
  std::vector<std::string> sources(count);
  // The caller's pointers are kept so that they can be put back, since the replacements set below
  // belong to this call.
  std::vector<const char*> savedSources(count), savedPaths(count);
  for (int i = 0; i < count; ++i) {
    savedSources[i] = links[i].sourceName;
    savedPaths[i] = links[i].path;
    sources[i] = links[i].sourceName ? links[i].sourceName : "";
    links[i].sourceName = sources[i].c_str();
    links[i].path = linkPath.c_str();
  }
  // Its destructor runs on each return and puts the caller's pointers back. It is declared after
  // the vectors it refers to, so it is destroyed before them.
  struct Restore {
    ISRLink* links;
    int count;
    std::vector<const char*>& sources;
    std::vector<const char*>& paths;
    ~Restore() {
      for (int i = 0; i < count; ++i) {
        links[i].sourceName = sources[i];
        links[i].path = paths[i];
      }
    }
  } restore{links, count, savedSources, savedPaths};

  // Returns above this point leave the old cells in place; from here on they are gone, even if the
  // conversion or load then fails. An undefined name has no earlier result to clear.
  if (!(NamePtr(ctx, firstId)->flags & NAME_F_UNDEFINED))
    for (int i = 0; i < count; ++i) {
      const NameObj* nm = NamePtr(ctx, links[i].nameId);
      const bool withFormats = nm && (nm->flags & NAME_F_SOURCE_FORMATS);
      // A finished load leaves its range protected, so the protection is lifted before the cells
      // are deleted.
      Protect(ctx, &links[i].local, 0);
      RangeDelete(ctx, &links[i].local, withFormats ? 999 : 997, withFormats ? 1 : 0);
    }

  // A delimited file fills one range and needs only the first record, which fits the groups of one
  // made for sources that aren't native.
  if (type == KV_TYPE_DATA_FILE) {
    Rng r = links[0].local;
    // The flag is put back to its earlier value rather than to 0, so a read started inside another
    // one doesn't end the outer state.
    const int32_t saved = SSReadingForLink;
    SSReadingForLink = 1;
    // The range is passed by address, and what it holds after the read becomes the name's range.
    SSReadDataFile(ctx, readPath.c_str(), 11, &r);
    SSReadingForLink = saved;
    clampRange(&r);
    setNameRange(ctx, firstId, r);
    NamePtr(ctx, firstId)->linkTime = sourceTime;
    ProtectRange(ctx, &r, 1);
    BksName(ctx, firstId);
    ctx->doc->modified = 1;
    return 1;
  }
  TempCopy converted;
  std::string loadPath = readPath;
  KelData table = 0;
  if (type == KV_TYPE_QUERY) {
    if (const int status = QueryDocToSS(ctx, readPath.c_str(), nullptr, &table, force)) {
      SSBellMsg(ctx, status, full.c_str(), nullptr);
      return 0;
    }
  } else if (type == KV_TYPE_MACRO_DATA) {
    if (!(table = ssGetKelData(ctx, readPath.c_str()))) {
      SSBellMsg(ctx, kMsgNotLinkable, full.c_str(), nullptr);
      return 0;
    }
  } else if (type != A_DOC_SPREADSHEETS) {
    char copy[4096] = "";
    const int status = ConvertToKv(ctx, readPath.c_str(), copy, sizeof copy, type, sources[0].c_str());
    // The path is stored before the status is tested, so the temporary copy is removed after a
    // failed conversion too.
    converted.path = copy;
    if (status != 0) {
      SSBellMsg(ctx, status, full.c_str(), nullptr);
      return 0;
    }
    loadPath = copy;
  }
  if (ctx->curWin) infomsg(ctx, kMsgLoadingLink, nameText.c_str());
  // While a link is being created, the name is noted for undo before its time stamp and range
  // change below.
  if (ctx->doc->undoState == kUndoCreateLink)
    NoteObject(ctx, kUndoNameObject, firstId, NamePtr(ctx, firstId), int(sizeof(NameObj)));
  // The stamp is set before the cells are read. If the load below fails, the periodic poll tries
  // this source again only once its file time has moved on.
  for (int i = 0; i < count; ++i)
    if (NameObj* nm = NamePtr(ctx, links[i].nameId)) nm->linkTime = sourceTime;
  const int32_t savedMode = SSLoadingLinks;
  SSLoadingLinks = 1;
  // Cleared so that a value found after a failure comes from the load itself: the message then
  // names the file, and otherwise it names the source text that was asked for.
  errno = 0;
  if (table) {
    // A KEL table goes to the group's last name's range, which becomes the cells written.
    Rng r = links[count - 1].local;
    const int failed = type == KV_TYPE_QUERY ? SSLoadQueryData(ctx, sources[0].c_str(), &r, table)
                                             : SSLoadKelData(ctx, &r, table);
    KvFreeData(table);
    SSLoadingLinks = savedMode;
    if (failed) {
      SSBellMsg(ctx, failed, errno ? full.c_str() : sources[0].c_str(), nullptr);
      return 0;
    }
    clampRange(&r);
    links[0].local = r;
    setNameRange(ctx, firstId, r);
    ProtectRange(ctx, &r, 1);
    BksName(ctx, firstId);
    ctx->doc->modified = 1;
    if (ctx->curWin) SSStatusMessage(ctx, "");
    return 1;
  }
  // Fills found and source in each record; the loop below derives the new local ranges from them.
  const int status = SplLoadPellum(ctx, loadPath, links, count, 0, 1);
  if (status != 0) {
    SSBellMsg(ctx, status, errno ? full.c_str() : sources[0].c_str(), nullptr);
    SSLoadingLinks = savedMode;
    return 0;
  }
  for (int i = 0; i < count; ++i) {
    ISRLink& l = links[i];
    Rng r = l.local;
    // The first corner stays and the size comes from the source: source rows 1 to 3 and columns 1
    // to 2 loaded at row 10, column 0 give rows 10 to 12 and columns 0 to 1. A source that wasn't
    // found shrinks the range to its first cell.
    if (l.found) {
      r.row2 = r.row1 + (l.source.row2 - l.source.row1);
      r.col2 = int16_t(r.col1 + (l.source.col2 - l.source.col1));
      r.sheet2 = int16_t(r.sheet1 + (l.source.sheet2 - l.source.sheet1));
    } else {
      r.row2 = r.row1;
      r.col2 = r.col1;
      r.sheet2 = r.sheet1;
    }
    clampRange(&r);
    l.local = r;
    if (NamePtr(ctx, l.nameId)) setNameRange(ctx, l.nameId, r);
    ProtectRange(ctx, &r, 1);
  }
  SSLoadingLinks = savedMode;
  BksName(ctx, firstId);
  ctx->doc->modified = 1;
  if (SSAutoResizeRows) AutoResizeRows(ctx, &links[0].local);
  if (ctx->curWin) SSStatusMessage(ctx, "");
  return 1;
}

// Each refusal comes before the name is created or changed. If only the load fails, the name keeps
// its new link and 0 is returned.
int CrtISR(SSX* ctx, const char* source, const char* path, const char* name, int replace, const Coord* cell,
           int useFormats) {
  uint32_t id = NameGen(ctx, name, 0);
  // A name that exists but is still undefined can be taken without replace.
  if (id && !(NamePtr(ctx, id)->flags & NAME_F_UNDEFINED) && !replace) {
    SSBellMsg(ctx, kMsgNameDefined, name, nullptr);
    return 0;
  }
  const uint32_t docId = uint32_t(++ctx->doc->nextLinkId);
  if (IsMyDoc(ctx, ssMergedLinkPath(ctx, path).c_str())) {
    SSBellMsg(ctx, kMsgOwnDocument, nullptr, nullptr);
    return 0;
  }
  if (!id) id = NameGen(ctx, name, 1);
  if (!id) return 0;
  // Rng lists row1, row2, col1, sheet1, col2, sheet2. The link starts as this single cell, and
  // ISRLoad then stretches it to the size of the source.
  const Rng at{cell->row, cell->row, cell->col, cell->sheet, cell->col, cell->sheet};
  setNameRange(ctx, id, at);
  NameObj* nm = NamePtr(ctx, id);
  replaceText(ctx, &nm->linkPath, path);
  nm = NamePtr(ctx, id);
  replaceText(ctx, &nm->linkSource, source);
  nm = NamePtr(ctx, id);
  nm->linkDoc = docId;
  // Clearing the undefined mark makes the name a defined one, so ISRLoad also clears the target
  // cell before loading.
  nm->flags = (nm->flags & ~(NAME_F_SOURCE_FORMATS | NAME_F_UNDEFINED)) | (useFormats ? uint32_t(NAME_F_SOURCE_FORMATS) : 0u);
  ++ctx->doc->numLinks;
  ISRLink rec{};
  rngToLink(ctx, id, &rec);
  return ISRLoad(ctx, &rec, 1, 1, 0, 0, 0);
}

// Returns 1 when at least one group was loaded. A background task reports 0 even after loading,
// unless the document is opening and links of linked documents aren't followed.
int UpdtISRs(SSX* ctx, int force, int onLoad) {
  const Coord saved = ctx->curWin ? ctx->curWin->openCell : Coord{0, 0, 0};
  if (!onLoad || SSRecursiveUpdateExtLink) {
    // A forced update is asked for by the user: it loads whatever the chain says.
    if (!ctx->backgroundTask && !CheckAllISR(ctx, force, onLoad) && !force) return 0;
  }
  LinkRecords links;
  const int count = ssSortLinks(ctx, ctx->doc->names, &links);
  int loaded = 0;
  for (int first = 0, last = 0; first < count; first = last + 1) {
    getLinksWithSamePath(ctx, links.records.data(), count, &first, &last);
    const char* path = links.records[size_t(first)].path;
    // While the document opens, links that run macros wait for the user's update.
    if (onLoad && !force && !SSRunActiveContentOnLoad && isMacroPath(path)) continue;
    trace(ctx, "Spreadsheet <%s>:Start updating external link <%s>\n", path);
    if (ISRLoad(ctx, &links.records[size_t(first)], last - first + 1, 0, 0, force, onLoad)) loaded = 1;
    trace(ctx, "Spreadsheet <%s>:End updating external link <%s>\n", path);
  }
  // The open cell is put back where it was before the chain check and the loads.
  if (ctx->curWin) ctx->curWin->openCell = saved;
  return ctx->backgroundTask && (!onLoad || SSRecursiveUpdateExtLink) ? 0 : loaded;
}

int ssLinksUpdated(SSX* ctx) {
  LinkRecords links;
  const int count = ssSortLinks(ctx, ctx->doc->names, &links);
  // These are copies of records whose texts still belong to links, so links has to live until the
  // reloads are done. Picking from a sorted list keeps them sorted for the grouping.
  std::vector<ISRLink> stale;
  for (int i = 0; i < count; ++i) {
    const ISRLink& rec = links.records[size_t(i)];
    const std::string full = ssMergedLinkPath(ctx, rec.path);
    // The poll neither fetches URLs nor reports unreadable files, so it passes over both without a
    // message.
    if (KvIsURL(full.c_str()) || access(full.c_str(), R_OK) != 0) continue;
    const NameObj* nm = NamePtr(ctx, rec.nameId);
    if (nm && nm->linkTime < getDocTime(ctx, full.c_str())) stale.push_back(rec);
  }
  int reloaded = 0;
  const int n = int(stale.size());
  for (int first = 0, last = 0; first < n; first = last + 1) {
    getLinksWithSamePath(ctx, stale.data(), n, &first, &last);
    const char* path = stale[size_t(first)].path;
    trace(ctx, "Spreadsheet <%s>:Start updating external link <%s>\n", path);
    if (ISRLoad(ctx, &stale[size_t(first)], last - first + 1, 0, 0, 0, 0)) ++reloaded;
    trace(ctx, "Spreadsheet <%s>:End updating external link <%s>\n", path);
  }
  return reloaded;
}

// insert reports whether the path was new, so the first visit gives 0 and later ones give 1.
int addDocToList(const char* path) { return visitedDocs().insert(canonical(path)).second ? 0 : 1; }

// Two documents that link to each other would recurse without end; the visited set stops this by
// giving an empty list on a second visit. A document reached by two routes is therefore expanded
// only once.
std::vector<DocLinkEntry> newGetLinksInSS(SSX* ctx, const char* path) {
  std::vector<DocLinkEntry> list;
  if (addDocToList(path)) return list;
  ExtDocInfo info;
  const ExtDocRequest request{EXTINFO_NAMES | EXTINFO_OBJECTS, 0};
  char dir[1026];
  // The open document is read from memory, so links not yet saved are seen. A document without a
  // file can't be compared by path and is treated as the open one.
  const bool own = IsMyDoc(ctx, path) || !ctx->doc->filePath[0];
  if (own) ssGetExtDocInfoFromCurrent(ctx, &request, &info);
  else if (!SSGetExtDocInfo(ctx, path, &info, &request, nullptr, A_DOC_SPREADSHEETS, nullptr)) return list;
  KvDirOfPath(path, dir, sizeof dir);
  for (const ExtDocName& n : info.names) {
    DocLinkEntry e;
    if (n.flags & 1) {
      char full[2052];
      KvMergePaths(own ? nullptr : dir, n.path.c_str(), full, sizeof full);
      // A relative path starts at the directory of the document that holds the link: the open
      // document's own, or that of the file being read.
      e.path = own ? ssMergedLinkPath(ctx, n.path.c_str()) : full;
      // The suffix is tried first, and only other files are examined for their type. A file that
      // can't be recognised gets type 0.
      e.type = ssQuickDocIsSS(ctx, e.path.c_str()) ? A_DOC_SPREADSHEETS : std::max(RecognizeFile(e.path.c_str()), 0);
      if (SSRecursiveUpdateExtLink && e.type == A_DOC_SPREADSHEETS) e.links = newGetLinksInSS(ctx, e.path.c_str());
    }
    list.push_back(std::move(e));
  }
  return list;
}

int ssDataDocHasSavedData(SSX*, const char* path) {
  KelData arg = KvMakeStrData(-1, path);
  uintptr_t result = 0;
  const int status = KelCallByName("sql_file_has_saved_data$", &result, 1, arg);
  KvFreeData(arg);
  // A failed call or a result that isn't immediate counts as having saved data, so it doesn't
  // cause an update by itself.
  const int has = status != 0 ? 1 : KvIsImmediate(result) ? KvImmediateValue(result) : 1;
  KvFreeData(result);
  return has;
}

// Returns 1 when this document's links need loading and 0 otherwise. What the nested calls answer
// isn't passed up.
int ssUpdateLinks(SSX* ctx, const char* path, int type, const std::vector<DocLinkEntry>* list, int force,
                  int onLoad) {
  if (!list || type != A_DOC_SPREADSHEETS) return 0;
  // Deeper documents are handled first, so their background tasks are started before that of the
  // document depending on them.
  for (const DocLinkEntry& e : *list)
    if (!e.links.empty()) ssUpdateLinks(ctx, e.path.c_str(), e.type, &e.links, force, onLoad);
  const bool own = IsMyDoc(ctx, path) || !ctx->doc->filePath[0];
  const uint32_t docTime = getDocTime(ctx, path);
  bool need = false;
  for (const DocLinkEntry& e : *list) {
    if (e.path.empty()) continue;
    // A document is out of date when a source is newer: file time 100 against a source at 120
    // needs an update. A forced query needs one at any time, as does a source without saved data
    // while the open document is loading.
    if ((e.type == KV_TYPE_QUERY && force) || getDocTime(ctx, e.path.c_str()) > docTime ||
        (onLoad && own && !ssDataDocHasSavedData(ctx, e.path.c_str())))
      need = true;
  }
  if (!need) return 0;
  // The document of this task is open here, whatever the host's table says.
  if (own || KelbIsFileOpen(path) || access(path, W_OK) != 0) return 1;
  // Only a closed, writable document gets here. It is updated by a separate spreadsheet task, and
  // this call doesn't wait for the result.
  const std::string file = std::string("-f") + path;
  const char* const argv[] = {"-d1", file.c_str(), nullptr};
  ACpproc(112, argv);
  trace(ctx, "Spreadsheet <%s>:Starting SpreadSheet <%s> in background to update external links \n", path);
  return 1;
}

int CheckAllISR(SSX* ctx, int force, int onLoad) {
  const std::string own = ctx->doc->filePath;
  const std::vector<DocLinkEntry> list = newGetLinksInSS(ctx, own.c_str());
  const int result = ssUpdateLinks(ctx, own.c_str(), A_DOC_SPREADSHEETS, &list, force, onLoad);
  // Without this the next check would find the document's own path already visited, get an empty
  // list and answer that no update is needed.
  visitedDocs().clear();
  return result;
}

// Marks the links as current without loading them, by storing the present time of each source.
// Names without a link get 0, and the result counts all entries of the name table, not just links.
int UpdateLinkTimeStamps(SSX* ctx) {
  const int n = zSizeArray(ctx, ctx->doc->names);
  for (int i = 0; i < n; ++i) {
    NameObj* nm = NamePtr(ctx, zReadArray(ctx, ctx->doc->names, nullptr, i, nullptr));
    if (!nm) continue;
    const char* p = StrText(ctx, nm->linkPath);
    nm->linkTime = p && *p ? getDocTime(ctx, ssMergedLinkPath(ctx, p).c_str()) : 0;
  }
  return n;
}

namespace {
// The journal's replay re-creates deleted and renamed links through here.
[[maybe_unused]] const bool kLinkReplayInstalled = (SSUndoRecreateLink = CrtISR, true);
}  // namespace
