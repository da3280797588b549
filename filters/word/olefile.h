// The compound-file kit for programs that bind no host callback table: the byte
// source over an ordinary file (which skips a Macintosh header in front of the
// compound file), scratch file names, and the hook that lets OpenOle and CreateOle
// reach the kit directly.
#pragma once

#include <cstdint>
#include <cstdio>

#include "stg.h"

// The kit's byte source over a file. Reads are made at the data fork's offset plus
// the kit's; writes at the kit's offsets as they are. With no name the file is a
// scratch file of its own, removed when the object goes.
class CFileILB final : public ILockBytes {
 public:
  // forUpdate: open an existing file "r+b"; otherwise "rb". Neither creates a file:
  // ok() is false when the file cannot be opened.
  explicit CFileILB(const char* name, bool forUpdate = false);
  CFileILB(const CFileILB&) = delete;
  CFileILB& operator=(const CFileILB&) = delete;
  bool ok() const { return file_ != nullptr; }
  long baseOffset() const { return base_; }
  const char* name() const { return name_; }

  uint32_t AddRef() override;
  uint32_t Release() override;
  HRESULT ReadAt(uint64_t offset, void* buffer, uint32_t count, uint32_t* done) override;
  HRESULT WriteAt(uint64_t offset, const void* buffer, uint32_t count, uint32_t* done) override;
  HRESULT Flush() override;
  HRESULT SetSize(uint64_t size) override;
  HRESULT LockRegion(uint64_t offset, uint64_t count, uint32_t kind);
  HRESULT UnlockRegion(uint64_t offset, uint64_t count, uint32_t kind);
  HRESULT Stat(STATSTG* stat, uint32_t flag) override;

 private:
  ~CFileILB();
  FILE* file_ = nullptr;
  uint32_t refs_ = 1;
  char name_[261] = {};
  int16_t scratch_ = 0;
  long base_ = 0;
};

// A new scratch file in the temporary directory (TMPDIR, else /tmp), made with
// mkstemp and named "dft<n>" and six more characters, n counting up in the
// process; the caller frees the name (malloc) and removes the file. Null when no
// file can be made.
char* GetTempFileName();

// Lets OpenOle open compound files over CFileILB and CreateOle create them
// through the kit, when the caller bound no host callback table.
void OleUseProgramKit();
