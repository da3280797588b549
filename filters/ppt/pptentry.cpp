// The filter's entry and the document walk: the call stack of states, the host
// callbacks, the streams opened by name, the version told from the storage, the
// Current User record, the pictures, the user-edit chain and persist
// directories, the walks of PowerPoint 97 and PowerPoint 95 document streams, and
// the write of the graphics document.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cerrno>
#include <cstring>
#include <new>
#include <set>
#include <string>

#include "kvbytes.h"
#include "kvsafefile.h"
#include "ofruntime.h"
#include "pptstate.h"

pptInfo* ppt = nullptr;
std::vector<pptInfo*> pptStack;
int32_t pptLevel = -1;

namespace {

constexpr const char* kStreamNames[5] = {"", "PowerPoint Document", "Pictures", "Current User", "Header"};
constexpr uint32_t kOpenMode = 0x10;
constexpr const char* kDamagedStream =
    "The presentation's document stream is cut short or damaged; the part read is written.";

template <class F>
F bound(OleGenericFunc f) {
  return reinterpret_cast<F>(f);
}

// The callbacks by position, as every filter binds them.
void bindCallbacks(pptInfo* p) {
  p->OleReportError = bound<PptReportErrorFn>(OFEXPORT_OleReportError);
  p->OleReportStatus = bound<PptReportStatusFn>(OFEXPORT_OleReportStatus);
  p->OleLogString = bound<PptLogStringFn>(OFEXPORT_OleLogString);
  p->StgOpenStorage = bound<PptStgOpenStorageFn>(OFEXPORT_StgOpenStorage);
  p->sbstowcs = bound<PptSbstowcsFn>(OFEXPORT_sbstowcs);
  p->wcstosbs = bound<PptWcstosbsFn>(OFEXPORT_wcstosbs);
  p->wcslen = bound<PptWcslenFn>(OFEXPORT_wcslen);
  p->wcscpy = bound<PptWcscpyFn>(OFEXPORT_wcscpy);
  p->OleGetUnknownFont = bound<PptGetUnknownFontFn>(OFEXPORT_OleGetUnknownFont);
  p->OleGetSystemDir = bound<PptGetDirFn>(OFEXPORT_OleGetSystemDir);
  p->OleGetDisplayName = bound<PptGetDirFn>(OFEXPORT_OleGetDisplayName);
  p->OleGetNumSlides = bound<PptGetNumSlidesFn>(OFEXPORT_OleGetNumSlides);
  p->OleReportStgError = bound<PptReportStgErrorFn>(OFEXPORT_OleReportStgError);
  p->MultiByteToWideChar = bound<PptMultiByteToWideCharFn>(OFEXPORT_MultiByteToWideChar);
}

void logLine(const char* text) {
  if (ppt && ppt->OleLogString) ppt->OleLogString(text);
}

void stgError(int code, const char* text) {
  if (ppt && ppt->OleReportStgError) ppt->OleReportStgError(code, ppt->inputPath.c_str(), XLT(text));
}

// A name as the storage wants it, widened through the host.
std::u16string wide(const char* name) {
  const int n = int(std::strlen(name));
  std::u16string w(size_t(n) + 2, u'\0');
  const int k = ppt && ppt->sbstowcs ? ppt->sbstowcs(w.data(), name, n + 2) : 0;
  w.resize(size_t(k > 0 && k <= n ? k : 0));
  return w;
}

// A wide path as bytes, copied within its own length.
std::string narrow(const char16_t* path) {
  if (!path || !ppt->wcslen || !ppt->wcstosbs) return "";
  const int n = ppt->wcslen(path);
  if (n <= 0 || n > 4096) return "";
  std::string bytes(size_t(n) + 1, '\0');
  const int k = ppt->wcstosbs(bytes.data(), path, n);
  bytes.resize(size_t(k > 0 && k <= n ? k : 0));
  return bytes;
}

IStream* KvOpenPptOleStream(IStorage* storage, int kind) {
  if (!storage || kind < 1 || kind > 4) return nullptr;
  const std::u16string name = wide(kStreamNames[kind]);
  IStream* s = nullptr;
  if (name.empty() || storage->OpenStream(name.c_str(), nullptr, kOpenMode, 0, &s) != 0) return nullptr;
  STATSTG stat{};
  const HRESULT r = s->Stat(&stat, STATFLAG_NONAME);
  if (r != 0)
    pptReportError(r, XLT("MS OLE Error detected... Unable To Stat On Storage"));
  else
    ppt->streamSize = stat.cbSize;
  return s;
}

// The stream position, and a seek from the start; false when the stream refuses.
uint64_t tell() {
  uint64_t at = 0;
  if (ppt->curStream) ppt->curStream->Seek(0, STREAM_SEEK_CUR, &at);
  return at;
}
bool seekTo(uint64_t at) { return ppt->curStream && ppt->curStream->Seek(int64_t(at), STREAM_SEEK_SET, nullptr) == 0; }

// The next header of the current stream, the stream left at its start: the
// version field, -2 at the end or when the header is cut short.
int GetRecordType(pptRecHdr* out = nullptr) {
  pptRecord r;
  const uint64_t at = tell();
  const int got = r.ReadRecordHdr();
  seekTo(at);
  if (got != 1) return -2;
  if (out) *out = *r.header;
  return int(r.header->recVer);
}

bool isContainerField(const pptRecHdr& h) {
  return h.recVer == 15 || h.recVer == 255 || (ppt->version == 7 && h.recVer == 3);
}

void skipRecord(const pptRecHdr& h) {
  const int n = ppt->version == 7 ? 16 : 8;
  seekTo(tell() + uint64_t(n) + h.recLen);
}

void processTopContainer(pptContainer& c) {
  c.processStartContainer();
  c.processContainer();
  c.processEndContainer();
  c.setPrevType();
}

void ppt_read_current_user_stream(pptInfo* p) {
  pptRecHdr h;
  if (GetRecordType(&h) == -2) return;
  if (isContainerField(h)) {
    pptReportError(0, XLT("MS OLE Error detected... Current User Stream holds no user record"));
    return;
  }
  pptAtom atom;
  if (!atom.header || !atom.data) return;
  p->bytesDone += atom.header->recLen;
  // A field the record cuts short reads as 0: a missing token is refused below,
  // a missing edit offset leads to no document.
  const KvByteReader in(atom.data, size_t(atom.length));
  auto* u = new PptCurrentUser;
  u->size = in.le32AtOr(0, 0);
  u->headerToken = in.le32AtOr(4, 0);
  u->currentEditOffset = in.le32AtOr(8, 0);
  u->userNameLength = in.le16AtOr(12, 0);
  u->fileVersion = in.le16AtOr(14, 0);
  u->majorVersion = in.u8AtOr(16, 0);
  u->minorVersion = in.u8AtOr(17, 0);
  p->currentUser = u;
  if (u->headerToken != kPptCurrentUserToken || u->userNameLength > 255)
    pptReportError(0, XLT("MS OLE Error detected. Not A PowerPoint Document"));
  pptReportStatus(XLT("Processing Current User Stream ..."));
}

void ppt_read_picture_stream(pptInfo* p) {
  pptReportStatus(XLT("Processing Picture Stream ..."));
  pptRecHdr h;
  while (GetRecordType(&h) != -2) {
    if (isContainerField(h)) {
      std::string m = std::string(XLT("MS OLE Error detected... Picture Stream: ")) +
                      XLT("Something other than a picture was ") + XLT("encountered .. skipping....");
      pptReportError(0, m.c_str());
      skipRecord(h);
      continue;
    }
    auto* atom = new pptAtom;
    if (!atom->data && atom->header && atom->header->recLen) {
      delete atom;  // a body the stream does not hold ends the pictures
      break;
    }
    p->pictureRecords.push_back(atom);
    ++p->pictureCount;
    p->bytesDone += atom->header ? atom->header->recLen : 0;
    pptReportStatus(nullptr);
  }
}

// Top-level ExOleObjStg records, in stream order.
void ppt_read_stg_obj_list(pptInfo* p) {
  seekTo(0);
  pptRecHdr h;
  while (tell() < p->streamSize && GetRecordType(&h) != -2) {
    if (!isContainerField(h) && h.recType == kPptExOleObjStg) {
      const uint64_t at = tell();
      auto* atom = new pptAtom;
      if (atom->data) {
        p->storageObjects.push_back(atom);
        p->storageOffsets.push_back(at);
      } else {
        delete atom;
      }
      seekTo(at);
    }
    skipRecord(h);
  }
}

// Whether a main master carries a colour scheme: the first one found is the one
// in use (its colours are the colour-scheme conversion's).
void ppt_read_cscheme_inuse(pptInfo* p) {
  seekTo(0);
  pptRecHdr h;
  while (!p->schemeFound && GetRecordType(&h) != -2) {
    if (!isContainerField(h) || h.recType != kPptMainMaster) {
      skipRecord(h);
      continue;
    }
    pptContainer c;
    if (!c.data) break;
    for (int32_t at = 0; at + 8 <= c.length;) {
      pptRecHdr child;
      pptRecord r;
      if (!r.ReadRecordHdr(c.data + at, c.length - at)) break;
      child = *r.header;
      if (child.recLen > uint32_t(c.length - at - 8)) break;
      if (child.recType == kPptColorSchemeAtom && child.recLen >= 32) {
        KvByteReader in(c.data + at + 8, 32);
        for (uint32_t& rgb : p->schemeInUse) rgb = in.le32() & 0xFFFFFF;
        p->schemeFound = 1;
        break;
      }
      at += 8 + int32_t(child.recLen);
    }
  }
}

// The persist directories of the user-edit chain, newest first. An edit offset
// met twice ends the chain.
void ppt_build_persist_atom_list(pptInfo* p) {
  if (!p->currentUser) return;
  std::set<uint32_t> seen;
  uint32_t offset = p->currentUser->currentEditOffset;
  bool first = true;
  while (offset > 0 && offset < p->streamSize && seen.insert(offset).second) {
    if (!seekTo(offset)) break;
    pptAtom edit;
    if (!edit.header || !edit.data || edit.header->recType != kPptUserEditAtom) {
      p->damaged = true;
      break;
    }
    // The edit's offsets to the one before it and to its persist directory, and
    // the document's persist id; an edit too short for them ends the chain.
    const KvByteReader in(edit.data, size_t(edit.length));
    if (!in.fits(8, 12)) {
      p->damaged = true;
      break;
    }
    const uint32_t previous = in.le32At(8);
    const uint32_t directory = in.le32At(12);
    const uint32_t documentId = in.le32At(16);
    if (first) p->documentPersistId = int32_t(documentId);
    first = false;
    if (directory < p->streamSize && seekTo(directory)) {
      auto* dir = new pptAtom;
      if (dir->data) p->persistDirectory.push_back(dir);
      else delete dir;
    }
    offset = previous;
  }
}

// The persist references of the SlidePersistAtoms of a container body, in order,
// and the master ids of the masters' list (the slide list of instance 1).
void pptParseSlideLists(pptInfo* p, const char* body, int32_t length, int depth, bool masters = false) {
  for (int32_t at = 0; at + 8 <= length;) {
    pptRecord r;
    if (!r.ReadRecordHdr(body + at, length - at)) break;
    const pptRecHdr h = *r.header;
    if (h.recLen > uint32_t(length - at - 8)) break;
    const char* childBody = body + at + 8;
    if (isContainerField(h)) {
      if (depth < kPptMaxDepth)
        pptParseSlideLists(p, childBody, int32_t(h.recLen), depth + 1,
                           masters || (h.recType == kPptSlideListWithText && h.recInstance / 16 == 1));
    } else if (h.recType == kPptSlidePersistAtom && h.recLen >= 4) {
      const KvByteReader in(childBody, h.recLen);
      p->slideRefs.push_back(in.le32At(0));
      if (masters && h.recLen >= 16) p->masterIds[in.le32At(0)] = in.le32At(12);
    }
    at += 8 + int32_t(h.recLen);
  }
}

// Reads and converts the container at a stream offset.
// Reads and converts the container at a stream offset; an offset that holds no
// whole container marks the stream damaged.
void processAt(int32_t offset) {
  pptRecHdr h;
  if (offset < 0 || uint64_t(offset) >= ppt->streamSize || !seekTo(uint64_t(offset)) || GetRecordType(&h) == -2 ||
      !isContainerField(h)) {
    ppt->damaged = true;
    return;
  }
  pptContainer c;
  if (!c.data && c.header && c.header->recLen) {
    ppt->damaged = true;
    return;
  }
  processTopContainer(c);
}

int pptFindNextSlide(int32_t* offset) {
  while (ppt->nextSlideIndex < int32_t(ppt->slideRefs.size())) {
    const uint32_t ref = ppt->slideRefs[size_t(ppt->nextSlideIndex++)];
    ppt->currentRef = ref;
    *offset = getPersistObjStreamPos(ppt, ref);
    if (*offset >= 0) return 1;
    ppt->damaged = true;  // a slide the persist directories do not place
  }
  return 0;
}

void pptRead97Doc(pptInfo* p) {
  ppt_read_stg_obj_list(p);
  ppt_read_cscheme_inuse(p);
  ppt_build_persist_atom_list(p);
  const int32_t document = p->documentPersistId >= 0 ? getPersistObjStreamPos(p, uint32_t(p->documentPersistId)) : -1;
  if (document < 0) {
    p->damaged = true;
    return;
  }
  processAt(document);
  p->documentRead = 1;
  if (seekTo(uint64_t(document))) {
    pptContainer c;
    if (c.data) pptParseSlideLists(p, c.data, c.length, 0);
  }
  int32_t offset = 0;
  while (pptFindNextSlide(&offset)) processAt(offset);
}

void pptRead95Doc(pptInfo* p) {
  seekTo(0);
  pptRecHdr h;
  while (GetRecordType(&h) != -2) {
    const uint64_t at = tell();
    p->bytesDone = uint32_t(at);
    if (p->fileSize && uint64_t(p->bytesDone) * 1000 / p->fileSize > 0) pptReportStatus(nullptr);
    // No record has the type 0: bytes that were zeroed or never written.
    if (h.recType == 0) break;
    if (isContainerField(h)) {
      if (h.recType == kPptDocument && p->documentRead) {
        skipRecord(h);
        continue;
      }
      pptContainer c;
      if (!c.data && c.header && c.header->recLen) break;  // the stream ends inside it
      processTopContainer(c);
    } else {
      pptAtom atom;
      if (!atom.data && atom.header && atom.header->recLen) break;
      atom.processAtom();
      atom.setPrevType();
    }
    if (tell() <= at) break;
  }
  // Every way out of the walk before the stream's end is a stream that broke off.
  if (tell() < p->streamSize) p->damaged = true;
}

// The version: a "PP97_DUALSTORAGE" sub-storage is read as 97; else a "Header"
// stream says 95.
void ppt_get_version_information(pptInfo* p, IStorage* root) {
  IEnumSTATSTG* e = nullptr;
  if (root->EnumElements(0, nullptr, 0, &e) == 0 && e) {
    STATSTG s{};
    uint32_t fetched = 0;
    while (e->Next(1, &s, &fetched) == 0 && fetched == 1) {
      bool dual = false;
      if (s.type == STGTY_STORAGE && s.pwcsName) {
        char name[18] = {};
        int n = 0;
        while (n < 17 && s.pwcsName[n] && s.pwcsName[n] < 256) {
          name[n] = char(s.pwcsName[n]);
          ++n;
        }
        dual = s.pwcsName[n] == 0 && std::strcmp(name, "PP97_DUALSTORAGE") == 0;
      }
      IStorage* sub = nullptr;
      if (dual && root->OpenStorage(s.pwcsName, nullptr, kOpenMode, nullptr, 0, &sub) == 0 && sub) {
        std::free(s.pwcsName);
        p->version = 97;
        p->dualStorage = 1;
        p->storage = sub;
        break;
      }
      std::free(s.pwcsName);
      s = STATSTG{};
    }
    e->Release();
  }
  if (!p->dualStorage) {
    p->headerStream = KvOpenPptOleStream(root, 4);
    p->version = p->headerStream ? 7 : 97;
  }
}

void log_version_info() {
  std::string line = std::string(XLT("MS PowerPoint filter")) + " 5.0 build 1416005";
  logLine(line.c_str());
#ifdef KVPPT_BUILD_MACHINE
  line = std::string(XLT("MS PowerPoint filter")) + " " KVPPT_BUILD_MACHINE;
  logLine(line.c_str());
#endif
}

pptInfo* InitPPT(const ofShlibFuncInfo* table) {
  auto* p = new pptInfo;
  p->funcInfo = table;
  LoadOleExportFuncs(table);
  bindCallbacks(p);
  return p;
}

void release(IStream*& s) {
  if (s) s->Release();
  s = nullptr;
}

void pptCleanupPPT(pptInfo* p) {
  pptCleanup(p);
  delete p->currentUser;
  for (pptAtom* a : p->pictureRecords) delete a;
  for (pptAtom* a : p->persistDirectory) delete a;
  for (pptContainer* c : p->deferredContainers) delete c;
  for (pptAtom* a : p->storageObjects) delete a;
  release(p->picturesStream);
  release(p->documentStream);
  release(p->currentUserStream);
  release(p->headerStream);
  delete p;
}

void pop() {
  pptStack.pop_back();
  pptLevel = int32_t(pptStack.size()) - 1;
  ppt = pptLevel >= 0 ? pptStack.back() : nullptr;
  // The outer call's callbacks are bound again.
  if (ppt) LoadOleExportFuncs(ppt->funcInfo);
}

int convert(pptInfo* p, const char16_t* input, const char16_t* output) {
  ofXLTInit();
  log_version_info();
  p->inputPath = narrow(input);
  p->outputPath = narrow(output);
  if (p->inputPath.empty() || p->outputPath.empty()) {
    pptReportError(0, XLT("MS OLE Error detected... a path cannot be converted"));
    return 1;
  }
  // An input that cannot be read is said with the system's reason, where the
  // compound-file layer would give only its code.
  // A compound file is read at places of its own: a pipe is refused too.
  if (const int err = KvInputRefusal(p->inputPath.c_str(), true)) {
    pptReportError(0, (p->inputPath + ": " + XLT(KvRefusalText(err))).c_str());
    return 1;
  }
  IStorage* root = nullptr;
  const HRESULT r = p->StgOpenStorage ? p->StgOpenStorage(input, nullptr, kOpenMode, nullptr, 0, &root) : -1;
  if (r != 0 || !root) {
    if (p->OleReportStgError) p->OleReportStgError(r, p->inputPath.c_str(), nullptr);
    return 1;
  }
  struct stat info {};
  if (::stat(p->inputPath.c_str(), &info) == 0) p->fileSize = uint32_t(info.st_size);
  p->storage = root;
  ppt_get_version_information(p, root);
  // Without a display no text can be measured, and every text would stand a line
  // above its frame: the run ends with the display's status, as gfxconv's does,
  // and writes no drawing.
  if (const int display = pptResetGEstate(p); display != 0) {
    if (p->dualStorage && p->storage) p->storage->Release();
    root->Release();
    p->storage = nullptr;
    return display;
  }
  logLine(p->version == 97 ? XLT("MS Powerpoint Version 97/2000 Document") : XLT("MS Powerpoint Version 7 Document"));
  int result = 0;
  p->currentUserStream = KvOpenPptOleStream(p->storage, 3);
  if (p->currentUserStream) {
    p->curStream = p->currentUserStream;
    if (p->version == 97) ppt_read_current_user_stream(p);
  } else {
    stgError(0, "MS OLE Error detected... Current User Stream does not exist");
  }
  p->picturesStream = KvOpenPptOleStream(p->storage, 2);
  if (p->picturesStream) {
    p->curStream = p->picturesStream;
    ppt_read_picture_stream(p);
  }
  p->documentStream = KvOpenPptOleStream(p->storage, 1);
  if (p->documentStream) {
    p->curStream = p->documentStream;
    if (p->version == 97) pptRead97Doc(p);
    else pptRead95Doc(p);
  } else {
    stgError(0, "MS OLE Error detected... No Document Stream Found");
    result = 1;
  }
  if (p->damaged && result == 0)
    pptReportError(0, XLT(kDamagedStream));
  if (p->OleReportStatus) p->OleReportStatus(int(p->fileSize), 1000, p->damaged ? nullptr : XLT("Done"));
  if (result == 0) {
    // A drawing that could not be written (a missing or read-only folder, a full
    // disk) names the file and the system's reason.
    errno = 0;
    result = pptgrWrite(p->geState, p->writeState, p->outputPath.c_str());
    if (result != 0)
      pptReportError(0, (p->outputPath + ": " + (errno ? std::strerror(errno) : XLT("the drawing could not be written")))
                            .c_str());
  }
  if (result == 0 && p->damaged) result = 1;
  if (p->dualStorage && p->storage) p->storage->Release();
  root->Release();
  p->storage = nullptr;
  return result;
}

}  // namespace

int getVersion() { return ppt ? ppt->version : 97; }

void pptReportStatus(const char* text) {
  if (!ppt || !ppt->OleReportStatus) return;
  const int permille = ppt->fileSize ? int(double(ppt->bytesDone) / ppt->fileSize * 1000.0) : 0;
  ppt->OleReportStatus(int(ppt->bytesDone), permille, text);
}

void pptReportStatusf(const char* format, int number) {
  char text[256];
  std::snprintf(text, sizeof text, format, number);
  pptReportStatus(text);
}

void pptReportError(int code, const char* text) {
  if (ppt && ppt->OleReportError) ppt->OleReportError(code, text);
}

int32_t pptPersistLookup(const char* body, int length, uint32_t persistId) {
  KvByteReader in(body, size_t(std::max(length, 0)));
  while (in.remaining() >= 4) {
    const uint32_t head = in.le32();
    const uint32_t first = head & 0xFFFFF, n = head >> 20;
    // The block's offsets must lie within the body.
    if (uint64_t(n) * 4 > in.remaining()) return -1;
    if (persistId >= first && persistId < first + n) {
      in.skip(size_t(persistId - first) * 4);
      return int32_t(in.le32() & 0x7FFFFFFF);
    }
    in.skip(size_t(n) * 4);
  }
  return -1;
}

int32_t getPersistObjStreamPos(pptInfo* info, uint32_t persistId) {
  for (pptAtom* dir : info->persistDirectory) {
    const int32_t at = pptPersistLookup(dir->data, dir->length, persistId);
    if (at >= 0) return at;
  }
  return -1;
}

extern "C" __attribute__((visibility("default"))) int kvppt_main(const char16_t* input, const char16_t* output,
                                                                  const ofShlibFuncInfo* table) {
  if (int32_t(pptStack.size()) >= kPptMaxNesting) {
    if (ppt) pptReportError(0, XLT("An embedded presentation nested too deep was skipped"));
    return 1;
  }
  pptInfo* p = nullptr;
  int result = 1;
  try {
    p = InitPPT(table);
    pptStack.push_back(p);
    pptLevel = int32_t(pptStack.size()) - 1;
    ppt = p;
    result = convert(p, input, output);
  } catch (const std::bad_alloc&) {
    pptReportError(0, XLT("Out of memory"));
    result = 1;
  } catch (const KvByteError&) {
    // Each record's fields are read within their record, which is passed over
    // when they do not fit; a read that escapes still ends as a damaged stream.
    pptReportError(0, XLT(kDamagedStream));
    result = 1;
  }
  if (p) {
    pptCleanupPPT(p);
    pop();
  }
  return result;
}
