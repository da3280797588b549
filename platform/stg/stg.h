// Compound files (structured storage) for the filters and converters: storages,
// streams and element enumerators in the interface form their callers expect, over
// libgsf. A stream opened for reading is read whole when it is opened; a storage
// opened or created for writing is a tree in memory that Commit writes out in full
// (to a temporary name beside the file, then renamed over it).
#pragma once

#include <cstdint>

typedef int32_t HRESULT;

// Results: 0, S_FALSE from an enumerator that ran out, else one of these.
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT STG_E_INVALIDFUNCTION = static_cast<HRESULT>(0x80030001);
constexpr HRESULT STG_E_FILENOTFOUND = static_cast<HRESULT>(0x80030002);
constexpr HRESULT STG_E_PATHNOTFOUND = static_cast<HRESULT>(0x80030003);
constexpr HRESULT STG_E_ACCESSDENIED = static_cast<HRESULT>(0x80030005);
constexpr HRESULT STG_E_INSUFFICIENTMEMORY = static_cast<HRESULT>(0x80030008);
constexpr HRESULT STG_E_INVALIDPOINTER = static_cast<HRESULT>(0x80030009);
constexpr HRESULT STG_E_WRITEFAULT = static_cast<HRESULT>(0x8003001D);
constexpr HRESULT STG_E_READFAULT = static_cast<HRESULT>(0x8003001E);
constexpr HRESULT STG_E_FILEALREADYEXISTS = static_cast<HRESULT>(0x80030050);
constexpr HRESULT STG_E_INVALIDPARAMETER = static_cast<HRESULT>(0x80030057);
constexpr HRESULT STG_E_INVALIDHEADER = static_cast<HRESULT>(0x800300FB);
constexpr HRESULT STG_E_INVALIDNAME = static_cast<HRESULT>(0x800300FC);
constexpr HRESULT STG_E_INVALIDFLAG = static_cast<HRESULT>(0x800300FF);
constexpr HRESULT STG_E_DOCFILETOOLARGE = static_cast<HRESULT>(0x80030111);

// Access modes.
constexpr uint32_t STGM_READ = 0x0;
constexpr uint32_t STGM_WRITE = 0x1;
constexpr uint32_t STGM_READWRITE = 0x2;
constexpr uint32_t STGM_SHARE_EXCLUSIVE = 0x10;
constexpr uint32_t STGM_SHARE_DENY_WRITE = 0x20;
constexpr uint32_t STGM_CREATE = 0x1000;

// Element kinds, Stat flags and seek origins.
constexpr uint32_t STGTY_STORAGE = 1;
constexpr uint32_t STGTY_STREAM = 2;
constexpr uint32_t STATFLAG_DEFAULT = 0;
constexpr uint32_t STATFLAG_NONAME = 1;
constexpr uint32_t STREAM_SEEK_SET = 0;
constexpr uint32_t STREAM_SEEK_CUR = 1;
constexpr uint32_t STREAM_SEEK_END = 2;

struct CLSID {
  uint8_t bytes[16];
};

// What Stat and the enumerator tell of an element. pwcsName is allocated with
// malloc and becomes the caller's (null with STATFLAG_NONAME). For a root storage
// the name is the file's path.
struct STATSTG {
  char16_t* pwcsName;
  uint32_t type;
  uint64_t cbSize;
  uint32_t grfMode;
  CLSID clsid;
};

// Names of elements to leave out of a copy: a null-terminated array of names.
typedef char16_t** SNB;

struct IUnknownLike {
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;

 protected:
  ~IUnknownLike() = default;
};

struct IStream : IUnknownLike {
  virtual HRESULT Read(void* buffer, uint32_t count, uint32_t* done) = 0;
  virtual HRESULT Write(const void* buffer, uint32_t count, uint32_t* done) = 0;
  virtual HRESULT Seek(int64_t offset, uint32_t origin, uint64_t* position) = 0;
  virtual HRESULT Stat(STATSTG* stat, uint32_t flag) = 0;
  virtual HRESULT Commit(uint32_t flags) = 0;

 protected:
  ~IStream() = default;
};

struct IEnumSTATSTG : IUnknownLike {
  // Fills up to count entries; S_FALSE when fewer were left.
  virtual HRESULT Next(uint32_t count, STATSTG* out, uint32_t* fetched) = 0;

 protected:
  ~IEnumSTATSTG() = default;
};

struct IStorage : IUnknownLike {
  virtual HRESULT CreateStream(const char16_t* name, uint32_t mode, uint32_t reserved1,
                               uint32_t reserved2, IStream** out) = 0;
  virtual HRESULT OpenStream(const char16_t* name, void* reserved1, uint32_t mode,
                             uint32_t reserved2, IStream** out) = 0;
  virtual HRESULT CreateStorage(const char16_t* name, uint32_t mode, uint32_t reserved1,
                                uint32_t reserved2, IStorage** out) = 0;
  virtual HRESULT OpenStorage(const char16_t* name, IStorage* priority, uint32_t mode,
                              SNB exclude, uint32_t reserved, IStorage** out) = 0;
  // Copies every element (less the excluded names) into the destination.
  virtual HRESULT CopyTo(uint32_t excludeCount, const void* excludeIids, SNB exclude,
                         IStorage* destination) = 0;
  virtual HRESULT Commit(uint32_t flags) = 0;
  virtual HRESULT EnumElements(uint32_t reserved1, void* reserved2, uint32_t reserved3,
                               IEnumSTATSTG** out) = 0;
  virtual HRESULT SetClass(const CLSID& clsid) = 0;
  virtual HRESULT Stat(STATSTG* stat, uint32_t flag) = 0;

 protected:
  ~IStorage() = default;
};

// The bytes under a compound file that lives somewhere else than a file of its own.
// The kit reads it whole when a storage is opened on it and writes it whole when
// such a storage is committed.
struct ILockBytes : IUnknownLike {
  virtual HRESULT ReadAt(uint64_t offset, void* buffer, uint32_t count, uint32_t* done) = 0;
  virtual HRESULT WriteAt(uint64_t offset, const void* buffer, uint32_t count,
                          uint32_t* done) = 0;
  virtual HRESULT Flush() = 0;
  virtual HRESULT SetSize(uint64_t size) = 0;
  virtual HRESULT Stat(STATSTG* stat, uint32_t flag) = 0;

 protected:
  ~ILockBytes() = default;
};

// Opens an existing compound file. Writing modes load the whole tree so that
// Commit can write it back.
HRESULT StgOpenStorage(const char16_t* name, IStorage* priority, uint32_t mode, SNB exclude,
                       uint32_t reserved, IStorage** out);
// Creates a compound file; a null name makes a temporary file (mkstemp in the
// temporary directory) that is removed when the storage is released. An existing
// file is refused unless STGM_CREATE is given.
HRESULT StgCreateDocfile(const char16_t* name, uint32_t mode, uint32_t reserved, IStorage** out);
HRESULT StgOpenStorageOnILockBytes(ILockBytes* bytes, IStorage* priority, uint32_t mode,
                                   SNB exclude, uint32_t reserved, IStorage** out);
HRESULT StgCreateDocfileOnILockBytes(ILockBytes* bytes, uint32_t mode, uint32_t reserved,
                                     IStorage** out);
