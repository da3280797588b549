/*
 * Gives open, read, write, seek and close calls over the streams and storages of compound files,
 * working on the IStorage and IStream objects that the caller's callbacks or a program's own
 * functions return. A handle is an index into a table, and elements opened from a handle take
 * further entries of the same table. An entry owns one reference to its stream and one to its
 * storage, and the table is deleted with its last used entry. Streams being read have a position
 * and a window kept in the entry, while streams being written leave the position to the stream
 * itself.
 */
#include "oleaccess.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "kvbytes.h"

// Runs over all handles and counts the bytes asked for, not those delivered; readBody passes it on
// as the progress figure.
uint32_t __bytesRead = 0;

namespace {

constexpr uint32_t kModeRead = STGM_READ | STGM_SHARE_EXCLUSIVE;       // 16
constexpr uint32_t kModeWrite = STGM_READWRITE | STGM_SHARE_EXCLUSIVE;  // 18
constexpr uint32_t kModeReadDenyWrite = STGM_READ | STGM_SHARE_DENY_WRITE;

// Used only where the matching callback of the caller is absent. convertName also takes a set
// programOpen as leave to widen names itself.
OleOpenRootFunc programOpen = nullptr;
OleCreateRootFunc programCreate = nullptr;

// The class identifiers of the first streams that name a format.
constexpr CLSID kPowerPointClass = {{0x10, 0x8D, 0x81, 0x64, 0x9B, 0x4F, 0xCF, 0x11, 0x86, 0xEA, 0x00, 0xAA, 0x00,
                                     0xB9, 0x29, 0xE8}};
constexpr CLSID kBookClass = {{0x10, 0x08, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00,
                               0x00, 0x46}};

// CreateOle asks this only when it was given no identifier; on nullptr it does not call SetClass
// at all.
const CLSID* classForStream(const char* stream) {
  if (!stream) return nullptr;
  if (std::strcmp(stream, "PowerPoint Document") == 0) return &kPowerPointClass;
  if (std::strcmp(stream, "Book") == 0) return &kBookClass;
  return nullptr;  // "Word6Doc" and the rest keep the all-zero identifier
}

// Widens a byte name with the caller's sbstowcs into a buffer of OLE_NAME_UNITS;
// false when the callback is missing, the name is too long for the buffer or the
// conversion gave no units.
bool convertName(const char* name, char16_t (&out)[OLE_NAME_UNITS]) {
  if (!name) return false;
  size_t n = std::strlen(name);
  // A name of exactly OLE_NAME_UNITS bytes is refused too, since the terminator needs the last
  // unit.
  if (n >= OLE_NAME_UNITS) return false;
  if (!OFEXPORT_sbstowcs) {
    // The program path: names are bytes, widened one to one.
    if (!programOpen || n == 0) return false;
    // The cast keeps bytes from 0x80 up from being sign-extended: 0xE9 becomes 0x00E9, not 0xFFE9.
    // The loop runs to n inclusive so that the terminator is copied as well.
    for (size_t i = 0; i <= n; ++i) out[i] = static_cast<unsigned char>(name[i]);
    return true;
  }
  int k = reinterpret_cast<SbstowcsFunc>(OFEXPORT_sbstowcs)(out, name, static_cast<int>(n));
  // The callback's count is checked again because out[k] is written next, and k equal to
  // OLE_NAME_UNITS would be one unit past the buffer.
  if (k <= 0 || k >= OLE_NAME_UNITS) return false;
  out[k] = 0;
  return true;
}

// The common check behind the public calls: nullptr for a null handle, an index out of range or an
// entry not in use. It reads the handle record, so a handle that CloseFileID has deleted must not
// be passed in.
oleInterfaceEntry* entryOf(OleHandle* h) {
  if (!h || !h->table || h->index < 0 || h->index >= OLE_MAX_STREAMS) return nullptr;
  oleInterfaceEntry* e = &h->table->entries[h->index];
  return e->inUse ? e : nullptr;
}

bool IsValidFileID(OleHandle* h) { return entryOf(h) != nullptr; }
bool IsStreamOpen(OleHandle* h) { return IsValidFileID(h) && entryOf(h)->stream; }
// Neither this nor GetRootP checks the handle, so callers test it first with IsStreamOpen or
// IsValidFileID.
IStream* GetIStream(OleHandle* h) { return entryOf(h)->stream; }
IStorage* GetRootP(OleHandle* h) { return entryOf(h)->storage; }

// Takes the first free entry of the table; the handle is a new record.
OleHandle* GetFreeFileID(oleInterfaceParams* table) {
  for (int i = 0; i < OLE_MAX_STREAMS; ++i) {
    if (table->entries[i].inUse) continue;
    // The record is allocated before the entry is marked, so a failed allocation leaves the table
    // as it was.
    auto* h = new (std::nothrow) OleHandle{table, i};
    if (!h) return nullptr;
    table->entries[i] = oleInterfaceEntry{};
    table->entries[i].inUse = 1;
    return h;
  }
  return nullptr;
}

// Fills the entry from the stream (read whole when it is one to read) and the
// storage; the entry takes over one reference of each.
void InitInterfaceStruct(OleHandle* h, IStream* stream, IStorage* storage, bool writing) {
  oleInterfaceEntry& e = h->table->entries[h->index];
  // The size stays 0 for a stream being written, and when Stat or Seek fails; readBody then
  // returns -1 for the handle. The Seek to 0 also makes the streamAt of 0 set below true.
  e.size = 0;
  if (stream && !writing) {
    STATSTG st{};
    uint64_t at = 0;
    if (stream->Stat(&st, STATFLAG_NONAME) == S_OK && stream->Seek(0, STREAM_SEEK_SET, &at) == S_OK)
      e.size = static_cast<uint32_t>(std::min<uint64_t>(st.cbSize, UINT32_MAX));
  }
  e.stream = stream;
  e.storage = storage;
  e.position = 0;
  e.streamAt = 0;
  e.window = nullptr;
  e.windowStart = e.windowLength = 0;
  e.writing = writing;
}

bool tableEmpty(const oleInterfaceParams* t) {
  for (const auto& e : t->entries)
    if (e.inUse) return false;
  return true;
}

// Frees the entry (releasing what it holds) and the handle record; the table goes
// with its last entry.
void CloseFileID(OleHandle* h) {
  oleInterfaceEntry& e = h->table->entries[h->index];
  std::free(e.window);
  if (e.stream) e.stream->Release();
  if (e.storage) e.storage->Release();
  e = oleInterfaceEntry{};
  // The table pointer is saved because the handle that holds it is deleted before the table is
  // tested.
  oleInterfaceParams* t = h->table;
  delete h;
  if (tableEmpty(t)) delete t;
}

uint32_t GetValidBytes(const oleInterfaceEntry& e) {
  // SeekOle can put the position past the size, where a plain subtraction would wrap: size 100 and
  // position 101 give 0 here, not 4294967295.
  return e.position < e.size ? e.size - e.position : 0;
}

// Bytes of a stream read at a time for the many short reads of record readers.
constexpr uint32_t kOleWindow = 64 * 1024;

// Returns the bytes delivered, which may be fewer than count, or -1 at the end, on failure or
// without a stream. The position moves only after a successful read.
int readBody(OleHandle* h, uint32_t count, void* dst, bool report) {
  oleInterfaceEntry* e = entryOf(h);
  if (!e || !e->stream) return -1;
  uint32_t n = count;
  if (n > GetValidBytes(*e)) n = GetValidBytes(*e);
  if (n == 0) return -1;
  // The sums are taken in 64 bits because a position near 4 GiB plus n would wrap in 32 and could
  // seem to lie inside the window.
  const bool inWindow = e->window && e->position >= e->windowStart &&
                        uint64_t{e->position} + n <= uint64_t{e->windowStart} + e->windowLength;
  // A read longer than a window goes straight to the caller; a shorter one that
  // the window does not hold fills the window from the position.
  const bool direct = !inWindow && n >= kOleWindow;
  if (!inWindow) {
    if (!direct && !e->window && !(e->window = static_cast<uint8_t*>(std::malloc(kOleWindow)))) return -1;
    // The stream's own place differs from the logical position after a seek, a window fill or
    // XlsVersion; the Seek is saved when they agree.
    if (e->streamAt != e->position) {
      if (e->stream->Seek(e->position, STREAM_SEEK_SET, nullptr) != S_OK) return -1;
      e->streamAt = e->position;
    }
    // A window fill stops at the stream's end: with size 100000 and position 65530 it asks for
    // 34470 bytes, not 65536.
    const uint32_t want = direct ? n : std::min(kOleWindow, e->size - e->position);
    uint32_t done = 0;
    if (e->stream->Read(direct ? dst : e->window, want, &done) != S_OK || done == 0) return -1;
    e->streamAt += done;
    // Bytes the stream did not give are never served: a short read is the end.
    if (done < want) e->size = e->position + done;
    if (!direct) e->windowStart = e->position, e->windowLength = done;
    n = std::min(n, done);
  }
  if (!direct) std::memcpy(dst, e->window + (e->position - e->windowStart), n);
  e->position += n;
  __bytesRead += count;
  // Short reads report only when the running total is a multiple of 128: from a total of 0, reads
  // of 32 bytes report at every fourth one.
  if (report && (count > 128 || __bytesRead % 128 == 0)) W6ReportStatus(static_cast<int>(__bytesRead), 0, nullptr);
  return static_cast<int>(n);
}

// A further element of an open handle's storage.
template <class Open>
OleHandle* openIn(OleHandle* h, const char* name, Open open) {
  if (!IsValidFileID(h) || !GetRootP(h)) return nullptr;
  char16_t wname[OLE_NAME_UNITS];
  if (!convertName(name, wname)) return nullptr;
  return open(GetRootP(h), wname);
}

// Takes over the caller's references in either outcome: the new entry holds them, or they are
// released here when no entry can be had. Callers must not release them afterwards.
OleHandle* takeEntry(oleInterfaceParams* table, IStream* stream, IStorage* storage, bool writing) {
  OleHandle* n = GetFreeFileID(table);
  if (!n) {
    if (stream) stream->Release();
    if (storage) storage->Release();
    return nullptr;
  }
  InitInterfaceStruct(n, stream, storage, writing);
  return n;
}

OleHandle* newTable(IStorage* root, IStream* stream, bool writing = false) {
  OleHandle* h = OleGlobalConstructor();
  if (!h) {
    if (stream) stream->Release();
    root->Release();
    return nullptr;
  }
  oleInterfaceParams* t = h->table;
  // The constructor's handle only carries the table here; takeEntry makes the handle that is
  // returned, for an entry marked in use.
  delete h;
  return takeEntry(t, stream, root, writing);
}

}  // namespace

// The handle names entry 0 without taking it, so entryOf gives nullptr for it and the other calls
// refuse it.
OleHandle* OleGlobalConstructor() {
  auto* t = new (std::nothrow) oleInterfaceParams{};
  if (!t) return nullptr;
  auto* h = new (std::nothrow) OleHandle{t, 0};
  if (!h) delete t;
  return h;
}

// Also the way to close a handle that has a storage but no stream, which CloseStream refuses. A
// handle whose entry is free while others of its table are in use is left alone.
void OleGlobalDestructor(OleHandle* h) {
  if (IsValidFileID(h)) {
    CloseFileID(h);
  } else if (h && h->table && tableEmpty(h->table)) {  // a table no entry was taken of
    delete h->table;
    delete h;
  }
}

void OleSetProgramKit(OleOpenRootFunc open, OleCreateRootFunc create) {
  programOpen = open;
  programCreate = create;
}

OleHandle* OpenOle(const char* path, int mode, const char* stream) {
  char16_t wname[OLE_NAME_UNITS];
  IStorage* root = nullptr;
  uint32_t m = mode == 1 ? kModeWrite : kModeRead;
  if (OFEXPORT_StgOpenStorage) {
    if (!convertName(path, wname) ||
        reinterpret_cast<StgOpenStorageFunc>(OFEXPORT_StgOpenStorage)(wname, nullptr, m, nullptr, 0, &root) != S_OK)
      return nullptr;
  } else if (programOpen && path) {
    root = programOpen(path, mode == 1 ? kModeWrite : kModeReadDenyWrite);
    m = kModeRead;  // the stream itself is read in both modes
  }
  if (!root) return nullptr;
  IStream* s = nullptr;
  // Both the storage and the named stream must open. If the stream does not, the storage is
  // released here, since no entry owns it yet.
  if (!convertName(stream, wname) || root->OpenStream(wname, nullptr, m, 0, &s) != S_OK || !s) {
    root->Release();
    return nullptr;
  }
  return newTable(root, s);
}

OleHandle* CreateOle(const char* path, const char* stream, const CLSID* clsid) {
  char16_t wname[OLE_NAME_UNITS];
  if (!convertName(path, wname)) return nullptr;
  IStorage* root = nullptr;
  if (OFEXPORT_StgCreateDocfile) {
    if (reinterpret_cast<StgCreateDocfileFunc>(OFEXPORT_StgCreateDocfile)(wname, kModeWrite | STGM_CREATE, 0,
                                                                          &root) != S_OK)
      return nullptr;
  } else if (programCreate) {
    root = programCreate(wname, kModeWrite | STGM_CREATE);
  }
  if (!root) return nullptr;
  if (!clsid) clsid = classForStream(stream);
  IStream* s = nullptr;
  if ((clsid && root->SetClass(*clsid) != S_OK) || !convertName(stream, wname) ||
      root->CreateStream(wname, kModeWrite | STGM_CREATE, 0, 0, &s) != S_OK || !s) {
    root->Release();
    return nullptr;
  }
  // Marked as writing, so the entry's size stays 0, reads return -1 and SeekOle and TellOle ask
  // the stream.
  return newTable(root, s, true);
}

OleHandle* OpenOleStorage(OleHandle* h, const char* name) {
  return openIn(h, name, [h](IStorage* g, const char16_t* w) -> OleHandle* {
    IStorage* sub = nullptr;
    if (g->OpenStorage(w, nullptr, kModeRead, nullptr, 0, &sub) != S_OK || !sub) return nullptr;
    // The entry has a storage and no stream: it serves as the parent for OpenOleStream, but
    // ReadOle returns -1 on it.
    return takeEntry(h->table, nullptr, sub, false);
  });
}

OleHandle* OpenOleStream(OleHandle* h, const char* name) {
  return openIn(h, name, [h](IStorage* g, const char16_t* w) -> OleHandle* {
    IStream* s = nullptr;
    if (g->OpenStream(w, nullptr, kModeRead, 0, &s) != S_OK || !s) return nullptr;
    // The new entry shares the parent's storage, and CloseFileID releases the storage of each
    // entry. Without this extra reference, closing both handles would release it once too often.
    g->AddRef();
    return takeEntry(h->table, s, g, false);
  });
}

OleHandle* CreateOleStream(OleHandle* h, const char* name) {
  return openIn(h, name, [h](IStorage* g, const char16_t* w) -> OleHandle* {
    IStream* s = nullptr;
    if (g->CreateStream(w, kModeWrite | STGM_CREATE, 0, 0, &s) != S_OK || !s) return nullptr;
    g->AddRef();
    return takeEntry(h->table, s, g, true);
  });
}

int CloseStream(OleHandle* h) {
  if (!IsStreamOpen(h)) return -1;
  // The stream is committed before the storage that contains it, and both before CloseFileID drops
  // the references. The handle is deleted there and must not be used again.
  GetIStream(h)->Commit(0);
  if (GetRootP(h)) GetRootP(h)->Commit(0);
  CloseFileID(h);
  return 1;
}

OleHandle* CreateOleStgTemp() {
  if (!OFEXPORT_StgCreateDocfile) return nullptr;
  IStorage* root = nullptr;
  if (reinterpret_cast<StgCreateDocfileFunc>(OFEXPORT_StgCreateDocfile)(nullptr, kModeWrite, 0, &root) != S_OK ||
      !root)
    return nullptr;
  return newTable(root, nullptr);
}

void CloseOleStgTemp(OleHandle* h) {
  oleInterfaceEntry* e = entryOf(h);
  if (!e || !e->storage) return;
  e->storage->Release();
  // Cleared so that CloseFileID does not release it a second time; the entry and the handle stay
  // in use until OleGlobalDestructor.
  e->storage = nullptr;
}

int CopyOleToStg(OleHandle* from, OleHandle* to) {
  oleInterfaceEntry* a = entryOf(from);
  oleInterfaceEntry* b = entryOf(to);
  if (!a || !b || !a->storage || !b->storage) return 1;
  return a->storage->CopyTo(0, nullptr, nullptr, b->storage);
}

int ReadOle(OleHandle* h, uint32_t count, void* dst) { return readBody(h, count, dst, true); }
int ReadOle_NR(OleHandle* h, uint32_t count, void* dst) { return readBody(h, count, dst, false); }

int WriteOle(OleHandle* h, uint32_t count, const void* src) {
  if (!IsStreamOpen(h)) return -1;
  uint32_t done = 0;
  // Writes at the stream's own place and leaves the entry's position and size alone. A failed
  // write gives 0, a handle without a stream -1.
  if (GetIStream(h)->Write(src, count, &done) != S_OK) return 0;
  return static_cast<int>(done);
}

long SeekOle(OleHandle* h, long offset, int whence) {
  oleInterfaceEntry* e = entryOf(h);
  if (!e || !e->stream) return -1;
  if (e->writing) {
    uint64_t pos = 0;
    if (whence < 0 || whence > 2 || e->stream->Seek(offset, static_cast<uint32_t>(whence), &pos) != S_OK)
      return -1;
    return static_cast<long>(pos);
  }
  // Reading handles only move the number in the entry; the stream follows at the next read that
  // needs it.
  switch (whence) {
    case 0: e->position = static_cast<uint32_t>(offset); break;
    // Negative offsets work through 32-bit wraparound: position 100 and offset -20 add 4294967276
    // and give 80.
    case 1: e->position += static_cast<uint32_t>(offset); break;
    // The offset is not used: a stream of 100 bytes gives 101, where a read returns -1.
    case 2: e->position = e->size + 1; break;
    default: break;
  }
  return e->position;
}

long TellOle(OleHandle* h) {
  oleInterfaceEntry* e = entryOf(h);
  if (!e || !e->stream) return -1;
  if (e->writing) return SeekOle(h, 0, 1);
  return e->position;
}

uint32_t OleGetStreamSize(OleHandle* h) {
  oleInterfaceEntry* e = entryOf(h);
  // This is 0 for streams being written and for storages, and it shrinks when a read comes up
  // short.
  return e ? e->size : 0;
}

void GetOleFileName(OleHandle* h, char16_t** name) {
  *name = nullptr;
  oleInterfaceEntry* e = entryOf(h);
  if (!e || !e->storage) return;
  STATSTG st{};
  // The string that Stat hands out is not freed here; it passes to the caller.
  if (e->storage->Stat(&st, STATFLAG_DEFAULT) == S_OK) *name = st.pwcsName;
}

int XlsVersion(OleHandle* h) {
  oleInterfaceEntry* e = entryOf(h);
  if (!e || !e->stream || e->writing) return 0;
  // Steps of 4 bytes from the position: a record type and length; bodies are not
  // skipped. The stream is read a block at a time, each with the 6 bytes a step at
  // its end may look at.
  constexpr uint32_t kBlock = 65536;
  std::vector<uint8_t> block(kBlock + 6);
  // The size test comes first because size - 4 would wrap for a stream under 4 bytes. The entry's
  // position is not changed, so later reads go on from where they were.
  for (uint32_t at = e->position; e->size >= 4 && at <= e->size - 4; at += kBlock) {
    // The step at k = 65532 looks at its version in bytes 65536 and 65537, which lie in the next
    // block; the 6 extra bytes cover them.
    const uint32_t want = std::min<uint32_t>(kBlock + 6, e->size - at);
    uint32_t got = 0;
    if (e->stream->Seek(at, STREAM_SEEK_SET, nullptr) != S_OK) break;
    const bool read = e->stream->Read(block.data(), want, &got) == S_OK;
    // The scan moves the stream behind readBody's back; recording the place makes the next read
    // seek if it has to.
    e->streamAt = at + got;
    if (!read || got < 4) break;
    const KvByteReader r(block.data(), got);
    for (uint32_t k = 0; k < kBlock && k + 4 <= got; k += 4) {
      switch (r.le16At(k)) {
        case 0x0009: return 2;
        case 0x0209: return 3;
        case 0x0409: return 4;
        case 0x0809:
          if (k + 6 > got) return 0;
          // The word after type and length decides: the bytes 09 08 10 00 00 06 give type 0x0809
          // and version 0x0600, so 8.
          return r.le16At(k + 4) == 0x0600 ? 8 : 5;
        default: break;
      }
    }
  }
  return 0;
}

int OleFilterStorage(OleHandle* h, const char* storage, const char* object, char** tempPath,
                     int* kind) {
  oleInterfaceEntry* e = entryOf(h);
  if (!e || !OFEXPORT_OleFilterEmbeddedStg) return -1;
  return reinterpret_cast<OleFilterEmbeddedStgFunc>(OFEXPORT_OleFilterEmbeddedStg)(e->storage, storage, object,
                                                                                   tempPath, kind);
}

int GetOleFuncs(const ofShlibFuncInfo* table, OleGenericFunc** out) {
  static OleGenericFunc* block = nullptr;
  // One block serves all calls and is refilled each time, so a pointer handed out earlier sees the
  // functions of the latest table. Slot 7 is not assigned and keeps the null from calloc.
  if (!block) block = static_cast<OleGenericFunc*>(std::calloc(9, sizeof(OleGenericFunc)));
  if (!block) return -1;
  block[0] = table[0].func;
  block[1] = table[1].func;
  // Shifted by one because the table's third function goes to slot 8: slot 2 takes table[3] and
  // slot 6 takes table[7], so the table needs at least 8 entries.
  for (int i = 2; i <= 6; ++i) block[i] = table[i + 1].func;  // entries 4 to 8
  block[8] = table[2].func;
  *out = block;
  return 0;
}

// Does nothing when the caller gave no status callback, so readers can call it unconditionally.
void W6ReportStatus(int done, int perMille, const char* text) {
  if (OFEXPORT_OleReportStatus)
    reinterpret_cast<OleReportStatusFunc>(OFEXPORT_OleReportStatus)(done, perMille, text);
}
