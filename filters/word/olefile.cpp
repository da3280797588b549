/*
 * Backs the compound-file kit with an ordinary stdio file. OleUseProgramKit passes on openRoot and
 * createRoot as hooks: the first wraps the path in a CFileILB for the storage kit to read through,
 * the second leaves the file work to StgCreateDocfile. A CFileILB counts its references and closes
 * its file, removing a scratch one, when the last goes.
 */
#include "olefile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "macheader.h"
#include "oleaccess.h"

namespace {

int scratchCounter = 0;

IStorage* openRoot(const char* path, uint32_t mode) {
  auto* bytes = new CFileILB(path, (mode & STGM_READWRITE) != 0);
  if (!bytes->ok()) {
    bytes->Release();
    return nullptr;
  }
  IStorage* root = nullptr;
  const HRESULT r = StgOpenStorageOnILockBytes(bytes, nullptr, mode, nullptr, 0, &root);
  // Drops this function's own reference: an opened root keeps the byte source alive through its
  // own, and after a failure this closes the file.
  bytes->Release();
  return r == S_OK ? root : nullptr;
}

// A created file is written beside its path at commit and renamed over it.
IStorage* createRoot(const char16_t* path, uint32_t mode) {
  IStorage* root = nullptr;
  return StgCreateDocfile(path, mode, 0, &root) == S_OK ? root : nullptr;
}

}  // namespace

CFileILB::CFileILB(const char* name, bool forUpdate) {
  if (name) {
    // The terminator needs a place too, so 260 characters fit the 261-byte field.
    if (std::strlen(name) >= sizeof name_) return;  // longer than the name field holds
    std::strcpy(name_, name);
    file_ = std::fopen(name_, forUpdate ? "r+b" : "rb");
  } else {
    char* made = GetTempFileName();
    if (!made) return;
    if (std::strlen(made) < sizeof name_) {
      std::strcpy(name_, made);
      scratch_ = 1;
      file_ = std::fopen(name_, "w+b");
    }
    // mkstemp has already created the file, and scratch_ is still 0 when the name did not fit, so
    // the destructor would leave it behind.
    if (!file_) unlink(made);
    std::free(made);
  }
  if (file_ && SkipMacHeader(file_)) base_ = std::ftell(file_);
}

CFileILB::~CFileILB() {
  if (file_) std::fclose(file_);
  if (scratch_) unlink(name_);
}

uint32_t CFileILB::AddRef() { return ++refs_; }

uint32_t CFileILB::Release() {
  const uint32_t left = --refs_;
  if (!left) delete this;
  return left;
}

HRESULT CFileILB::ReadAt(uint64_t offset, void* buffer, uint32_t count, uint32_t* done) {
  if (done) *done = 0;
  if (!file_) return STG_E_READFAULT;
  // With a base of 128, offset 512 is read from byte 640.
  if (std::fseek(file_, long(offset) + base_, SEEK_SET) != 0) return STG_E_READFAULT;
  const size_t n = std::fread(buffer, 1, count, file_);
  if (done) *done = uint32_t(n);
  // A short read at the end of the file succeeds: asking 512 with 100 left gives S_OK and 100 in
  // done.
  return n == count || std::feof(file_) ? S_OK : STG_E_READFAULT;
}

HRESULT CFileILB::WriteAt(uint64_t offset, const void* buffer, uint32_t count, uint32_t* done) {
  if (done) *done = 0;
  if (!file_ || std::fseek(file_, long(offset), SEEK_SET) != 0) return STG_E_WRITEFAULT;
  const size_t n = std::fwrite(buffer, 1, count, file_);
  if (done) *done = uint32_t(n);
  return n == count ? S_OK : STG_E_WRITEFAULT;
}

HRESULT CFileILB::Flush() { return file_ && std::fflush(file_) == 0 ? S_OK : STG_E_WRITEFAULT; }

HRESULT CFileILB::SetSize(uint64_t size) {
  // Bytes still buffered would otherwise be written after the cut and could lengthen the file
  // again.
  if (!file_ || std::fflush(file_) != 0) return STG_E_WRITEFAULT;
  return ftruncate(fileno(file_), off_t(size)) == 0 ? S_OK : STG_E_WRITEFAULT;
}

HRESULT CFileILB::LockRegion(uint64_t, uint64_t, uint32_t) { return file_ ? S_OK : STG_E_INVALIDFUNCTION; }
HRESULT CFileILB::UnlockRegion(uint64_t, uint64_t, uint32_t) { return file_ ? S_OK : STG_E_INVALIDFUNCTION; }

HRESULT CFileILB::Stat(STATSTG* stat, uint32_t) {
  if (!stat) return STG_E_INVALIDPOINTER;
  *stat = STATSTG{};
  struct stat sb {};
  if (!file_ || std::fflush(file_) != 0 || fstat(fileno(file_), &sb) != 0) return STG_E_ACCESSDENIED;
  stat->type = STGTY_STREAM;
  // Counted from the base, as reads are: 1128 bytes with a base of 128 give 1000.
  stat->cbSize = uint64_t(sb.st_size > base_ ? sb.st_size - base_ : 0);
  return S_OK;
}

char* GetTempFileName() {
  const char* dir = std::getenv("TMPDIR");
  std::string tmpl = std::string(dir && *dir ? dir : "/tmp") + "/dft" + std::to_string(scratchCounter++) + "XXXXXX";
  const int fd = mkstemp(tmpl.data());
  if (fd < 0) return nullptr;
  // Only the name is handed on; the empty file stays and keeps it taken.
  close(fd);
  return strdup(tmpl.c_str());
}

void OleUseProgramKit() { OleSetProgramKit(&openRoot, &createRoot); }
