// Embedded objects of a presentation. The object list names each object's program;
// its storage is a compressed compound file in the document stream. A chart of the
// presentation's own chart program is read here as chart records; any other object
// the host has a filter for is converted by that filter (possibly this library,
// nested) into a temporary document that becomes an inset of the page.
//
// Every temporary file is made by mkstemp in the temporary folder and removed on
// every path.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "afileinfo.h"
#include "cvtprim.h"
#include "cvttable.h"
#include "imgpng.h"
#include "kvbytes.h"
#include "ofutil.h"
#include "pptchart.h"
#include "pptstate.h"

namespace {

// The order matters: ppt_handle_object treats the first two names as charts and hands the other
// four to a host filter. A program that matches none of them exactly is left out without an error.
constexpr const char* kInsetStrs[] = {"MSGraph.Chart.8", "MSGraph.Chart.5", "PowerPoint.Show.8",
                                      "Excel.Chart.8",   "Excel.Sheet.8",   "Word.Document.8"};
constexpr uint32_t kOpenMode = 0x10;

// The two pointers are filled by the call. A null entry afterwards means that no filter was found
// for the file.
typedef void (*LoadFilterFn)(const char16_t* path, void** handle, void** entry, int flag);
typedef int (*FilterEntryFn)(const char16_t* in, const char16_t* out, const ofShlibFuncInfo* table);

// The page index counts from zero, so curPage 0 gives "Slide 1".
std::string pageText(GE* ge) {
  char text[48];
  std::snprintf(text, sizeof text, "Slide %d", ge->curPage + 1);
  return text;
}

void logLine(const std::string& line) {
  if (ppt->OleLogString) ppt->OleLogString(line.c_str());
}

std::u16string widen(const std::string& s) {
  std::u16string w(s.size() + 1, u'\0');
  int n = 0;
  if (ppt->MultiByteToWideChar) n = ppt->MultiByteToWideChar(0, 0, s.c_str(), int(s.size()), w.data(), 1024);
  else
    for (char c : s) w[size_t(n++)] = char16_t(static_cast<unsigned char>(c));
  // A conversion that reports zero or a negative count gives an empty string, and the cut also
  // drops the spare element added above.
  w.resize(size_t(n > 0 ? n : 0));
  return w;
}

// A file holding the bytes, or empty when none could be made.
std::string writeTemp(const uint8_t* bytes, size_t n) {
  // On success the file belongs to the caller, who must unlink it; on failure it is already gone
  // when the empty path is returned.
  std::string path = get_tmp_name();
  if (path.empty()) return path;
  FILE* f = std::fopen(path.c_str(), "wb");
  const bool ok = f && std::fwrite(bytes, 1, n, f) == n;
  // Buffered bytes may reach the disk only at the close, so a failed close counts as a failed
  // write even when fwrite took everything.
  if (f && std::fclose(f) != 0) return unlink(path.c_str()), std::string();
  if (!ok) {
    unlink(path.c_str());
    return {};
  }
  return path;
}

// The whole of a stream, or empty.
std::vector<char> readStream(IStorage* stg, const char16_t* name) {
  std::vector<char> bytes;
  IStream* s = nullptr;
  if (stg->OpenStream(name, nullptr, kOpenMode, 0, &s) != S_OK || !s) return bytes;
  STATSTG info{};
  // Flag 1 asks for no name, so there is none to free. Streams of 256 MiB or more are refused
  // before the buffer is allocated and read as empty.
  if (s->Stat(&info, 1) == S_OK && info.cbSize > 0 && info.cbSize < (uint64_t(256) << 20)) {
    bytes.resize(size_t(info.cbSize));
    uint32_t got = 0;
    if (s->Read(bytes.data(), uint32_t(bytes.size()), &got) != S_OK) got = 0;
    // A short read keeps just the bytes that arrived, and a failed one leaves nothing.
    bytes.resize(got);
  }
  s->Release();
  return bytes;
}

bool contains(const std::u16string& name, const char16_t* part) { return name.find(part) != std::u16string::npos; }

// The names of a storage's streams, in the order its enumeration gives them.
std::vector<std::u16string> streamNames(IStorage* stg) {
  std::vector<std::u16string> names;
  IEnumSTATSTG* en = nullptr;
  if (stg->EnumElements(0, nullptr, 0, &en) != S_OK || !en) return names;
  STATSTG e{};
  uint32_t got = 0;
  while (en->Next(1, &e, &got) == S_OK && got == 1) {
    // Nested storages are passed over. The name is copied before the enumerator's own string is
    // freed, which happens for elements of either sort.
    if (e.type == STGTY_STREAM) names.push_back(e.pwcsName ? e.pwcsName : u"");
    std::free(e.pwcsName);
  }
  en->Release();
  return names;
}

}  // namespace

std::string get_tmp_name() {
  // mkstemp writes the chosen letters over the X's in place. The empty file stays after the
  // descriptor is closed, which keeps the name taken until the caller opens it by path and later
  // unlinks it.
  std::string path = std::string(AtempDir()) + "/stgXXXXXX";
  const int fd = mkstemp(path.data());
  if (fd < 0) return {};
  close(fd);
  return path;
}

// The reference is just noted here; the object is read when the enclosing client data container
// ends, which also clears the pending mark.
void doExObjRefAtom(GE*, CvtState*, uint32_t reference) {
  pptScratch& s = ppt->scratch;
  s.oleReference = reference;
  s.oleReferencePending = true;
}

// The index is set as soon as the identifier matches, even if the entry has fewer than three
// strings and null is returned. Without a match it is left alone. The returned text belongs to the
// list entry and lasts no longer than it.
const char* pptGetCvtCurrObjInsetInfo(GE*, CvtState*, uint32_t objectId, int* index) {
  const std::vector<PptOleObject>& list = ppt->scratch.oleObjects;
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].words[2] != objectId) continue;
    *index = int(i);
    return list[i].strings.size() >= 3 ? list[i].strings[1].c_str() : nullptr;
  }
  return nullptr;
}

// The body starts with the inflated size as four little-endian bytes, and the zlib data follows: a
// count of 104 means 100 compressed bytes. The caller frees the result with gfree.
uint8_t* doExOleObjStg(GE* ge, const char* bytes, int count, size_t* size) {
  if (count < 4) return nullptr;
  *size = KvByteReader(bytes, size_t(count)).le32();
  return do_zlib_uncompress(ge, reinterpret_cast<const uint8_t*>(bytes + 4), size_t(count - 4), size);
}

// The storage atom of the object: the one its persist reference names, else the
// one at the object's place in the list.
static pptAtom* storageAtom(int index) {
  const PptOleObject& o = ppt->scratch.oleObjects[size_t(index)];
  // A negative position means the reference could not be resolved; the search is then skipped and
  // the list index picks the atom. The two storage vectors run in parallel, so an offset found at
  // i belongs to object i.
  const int32_t at = getPersistObjStreamPos(ppt, o.words[4]);
  for (size_t i = 0; at >= 0 && i < ppt->storageOffsets.size() && i < ppt->storageObjects.size(); ++i)
    if (ppt->storageOffsets[i] == uint64_t(at)) return ppt->storageObjects[i];
  return index < int(ppt->storageObjects.size()) ? ppt->storageObjects[size_t(index)] : nullptr;
}

// Returns 0 both when the object was read and when there was nothing to read, such as an unlisted
// program or a missing storage; 1 or a reader's own code means failure.
int ppt_handle_object(GE* ge, CvtState* st, uint32_t reference) {
  pptScratch& s = ppt->scratch;
  int index = -1;
  const char* program = pptGetCvtCurrObjInsetInfo(ge, st, reference, &index);
  s.graphObject = 0;
  if (!program) return 0;
  int kind = -1;
  for (int i = 0; i < int(std::size(kInsetStrs)); ++i)
    if (std::strcmp(program, kInsetStrs[i]) == 0) kind = i;
  if (kind < 0) return 0;
  // This flag is how pptReadEmbedObject learns whether to read chart records or call a filter, so
  // it must be set before that call. It is cleared again at the end.
  s.graphObject = kind < 2;
  pptAtom* atom = index >= 0 ? storageAtom(index) : nullptr;
  int result = 0;
  if (atom && atom->data) {
    std::string line = XLT("Reading information for : %s on %s");
    const std::string page = pageText(ge);
    // Each replacement takes the first remaining mark, so the program has to go in before the
    // page.
    if (size_t at = line.find("%s"); at != std::string::npos) line.replace(at, 2, program);
    if (size_t at = line.find("%s"); at != std::string::npos) line.replace(at, 2, page);
    logLine(line);
    size_t size = 0;
    uint8_t* inflated = doExOleObjStg(ge, atom->data, atom->length, &size);
    if (!inflated) {
      pptReportError(0, (std::string(XLT("Unable to import")) + " " + program + " (" + page + ")").c_str());
      result = 1;
    } else {
      const std::string path = writeTemp(inflated, size);
      gfree(ge, inflated);
      if (path.empty()) {
        result = 1;
      } else {
        result = pptReadEmbedObject(ge, st, path);
        unlink(path.c_str());
      }
    }
  }
  s.graphObject = 0;
  return result;
}

int ppt_read_book_stream97(GE* ge, CvtState*, const std::string& path) {
  IStorage* stg = nullptr;
  const std::u16string wide = widen(path);
  const HRESULT r = ppt->StgOpenStorage ? ppt->StgOpenStorage(wide.c_str(), nullptr, kOpenMode, nullptr, 0, &stg) : -1;
  if (r != S_OK || !stg) {
    if (ppt->OleReportStgError) ppt->OleReportStgError(r, path.c_str(), nullptr);
    return 1;
  }
  bool workbook = false, book = false;
  // The comparison respects case, so a stream named "Workbook" does not also count as "Book". When
  // both exist, "Workbook" is read.
  for (const std::u16string& element : streamNames(stg)) {
    workbook = workbook || contains(element, u"Workbook");
    book = book || contains(element, u"Book");
  }
  int result = 0;
  if (workbook || book) {
    const std::vector<char> bytes = readStream(stg, workbook ? u"Workbook" : u"Book");
    bool made = false;
    if (!bytes.empty()) result = pptReadChartBlock(ge, bytes.data(), int32_t(bytes.size()), &made);
    // The index is set only when records were read without error and a chart really came out of
    // them.
    if (result == 0 && made) pptSetChartIndex(ge, ppt->cvtState);
  }
  stg->Release();
  ppt->scratch.shapePending = false;
  return result;
}

// Returns the index of the new embed, or -1 when the file is empty, its header is not recognised
// or no record could be added.
int pptCreateEmbeddedFromFile(GE* ge, CvtState*, const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (text.empty()) return -1;
  AFileInfo info{};
  // The header is the first line, cut at 80 characters; a text without a newline gives its first
  // 80.
  const std::string header = text.substr(0, std::min<size_t>(80, text.find('\n')));
  if (AFileInfoFromHeader(header.c_str(), &info) != 0) return -1;
  if (text.back() != '\n') text.push_back('\n');
  Embed* e = cvtAppendRecord(ge, ge->embeds, ge->embedCount);
  if (!e) return -1;
  // The stored length includes the terminating null: a text of 500 characters is recorded as 501.
  e->words[1] = int32_t(text.size() + 1);
  e->link.name = cvtCopyText(ge, text.c_str());
  return ge->embedCount - 1;
}

int pptCreateInsetThing(GE* ge, CvtState* st) {
  thing* t = makeThing(ge, INSET, &st->curAttrs);
  if (!t) return -1;
  auto* d = static_cast<InsetData*>(t->data);
  pptScratch& s = ppt->scratch;
  Extent r;
  if (s.placeholder) {
    // A placeholder's extent is used as it stands, while a shape's anchor still needs the page
    // origin added.
    r = s.placeholder->extent;
  } else {
    const Extent& a = st->escher.anchor;
    r = {a.left + ge->pageOriginX, a.top + ge->pageOriginY, a.right + ge->pageOriginX, a.bottom + ge->pageOriginY};
  }
  if (d) {
    d->area = r;
    d->flags = 2 << 6;
    // The inset points at the last embed, so this must run directly after
    // pptCreateEmbeddedFromFile, before another embed is appended.
    d->index = ge->embedCount - 1;
    d->spare[0] = d->spare[1] = 1000;
  }
  t->extent = t->bounds = r;
  s.shapePending = false;
  auto* slot = s.placeholder ? static_cast<TemplateData*>(s.placeholder->data) : nullptr;
  // An empty placeholder of kind 0 takes the inset as its part, and the inset then stays off the
  // paint list. An occupied one, or another kind, sends it to the list.
  if (slot && slot->placeholderKind == 0 && !slot->part) {
    slot->part = t;
    return 0;
  }
  if (!ge->paintList || !cvtAddToPaintList(ge, t, -1)) {
    // Nothing holds the inset if the list did not take it, so it is disposed of here.
    disposeThing(ge, t, 1);
    return -1;
  }
  return 0;
}

int pptReadEmbedObject(GE* ge, CvtState* st, const std::string& path) {
  if (ppt->scratch.graphObject) return ppt_read_book_stream97(ge, st, path);
  auto load = reinterpret_cast<LoadFilterFn>(OFEXPORT_OleLoadFilterLibrary);
  if (!load) return 0;
  void* handle = nullptr;
  void* entry = nullptr;
  const std::u16string in = widen(path);
  load(in.c_str(), &handle, &entry, 0);
  // Having no filter for the file is not an error: the object is simply left out.
  if (!entry) return 0;
  const std::string out = get_tmp_name();
  if (out.empty()) return 1;
  // The nested filter reports no progress of its own: it runs with the status
  // callback cleared in a copy of the table.
  ofShlibFuncInfo table[OF_HOST_CALLBACK_COUNT];
  const ofShlibFuncInfo* outer = ppt->funcInfo;
  for (int i = 0; i < OF_HOST_CALLBACK_COUNT; ++i) table[i] = outer ? outer[i] : ofShlibFuncInfo{nullptr, nullptr};
  table[1].func = nullptr;
  const std::u16string wout = widen(out);
  pptInfo* self = ppt;
  int result = reinterpret_cast<FilterEntryFn>(entry)(in.c_str(), wout.c_str(), table);
  // The nested filter may be this library and change the global state, so the pointer and then the
  // outer callbacks are put back before anything below uses them.
  ppt = self;
  if (outer) LoadOleExportFuncs(outer);
  if (result == 0) {
    result = pptCreateEmbeddedFromFile(ge, st, out) < 0 ? 1 : pptCreateInsetThing(ge, st);
    // Only a failure to take in the filter's output is reported here; a filter's own error code is
    // just returned.
    if (result != 0) pptReportError(0, (std::string(XLT("Unable to import")) + " " + pageText(ge)).c_str());
  }
  unlink(out.c_str());
  return result;
}

// PowerPoint 95 charts: the chart program's storage inside the presentation's own
// compound file, named by the embedded object's first counted string. Its
// CompObj stream must be there; the chart records are the workbook stream ("Book"
// or "Workbook"), else the stream the enumeration gives after CompObj.
int ppt_handle_chart_object(GE* ge, CvtState*, const std::string& storageName, const std::string&) {
  IStorage* sub = nullptr;
  const std::u16string name = widen(storageName);
  const HRESULT r = ppt->storage ? ppt->storage->OpenStorage(name.c_str(), nullptr, kOpenMode, nullptr, 0, &sub) : -1;
  if (r != S_OK || !sub) {
    pptReportError(int(r), XLT("MS OLE Error detected... Invalid Chart"));
    return 1;
  }
  std::u16string chartStream;
  bool compObj = false, afterCompObj = false;
  for (const std::u16string& element : streamNames(sub)) {
    if (contains(element, u"CompObj")) {
      compObj = !readStream(sub, element.c_str()).empty();
      afterCompObj = true;
      continue;
    }
    // An exact workbook name wins wherever it stands: with CompObj, Other, Book the loop first
    // takes Other and then replaces it by Book. With Book, CompObj, Other it keeps Book.
    if (element == u"Workbook" || element == u"Book") chartStream = element;
    else if (afterCompObj && chartStream.empty()) chartStream = element;
    afterCompObj = false;
  }
  int result = 0;
  if (compObj && !chartStream.empty()) {
    const std::vector<char> bytes = readStream(sub, chartStream.c_str());
    bool made = false;
    if (!bytes.empty()) result = pptReadChartBlock(ge, bytes.data(), int32_t(bytes.size()), &made) != 0 ? 1 : 0;
    // Here a stream that yields no chart is a failure, unlike in ppt_read_book_stream97, because
    // the caller sets the chart index whenever 0 comes back.
    if (!made && result == 0) result = 1;
  } else {
    result = 1;
  }
  sub->Release();
  return result;
}

void pptEndExEmbed(GE* ge, CvtState* st) {
  pptScratch& s = ppt->scratch;
  if (ppt->version == 7 && s.placeholderStrings.size() >= 2 && s.placeholderId == 21 &&
      ppt_handle_chart_object(ge, st, s.placeholderStrings[0], s.placeholderStrings[1]) == 0)
    pptSetChartIndex(ge, st);
  // The strings are dropped whether or not a chart was read, so that the next object starts with
  // its own.
  s.placeholderStrings.clear();
}
