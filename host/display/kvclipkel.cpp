/*
 * Carries macro data values to and from a clipboard request's file bytes. Writing goes through a
 * temporary data file that is read back into the request; reading parses the bytes directly. The
 * inset reader builds on the plain reader, checks the value's shape and puts an embedded document
 * into a temporary file of its own.
 */
#include "kvclipkel.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

#include "errcodes.h"
#include "kelbdata.h"
#include "kvhostsvc.h"

namespace {

// The result when the data lacks the expected shape, or when a macro error carries no code.
constexpr int kNotKelData = 4135;

// A new empty file in the temporary directory, mode 0600; empty when none can be made.
std::string tempFile() {
  const char* dir = std::getenv("TMPDIR");
  std::string path = std::string(dir && *dir ? dir : "/tmp") + "/kvclipXXXXXX.kd";
  // The 3 is the length of ".kd", which mkstemps leaves alone while it replaces the X's in place.
  const int fd = mkstemps(path.data(), 3);
  if (fd < 0) return std::string();
  close(fd);
  return path;
}

}  // namespace

int KvWriteKelDataToClipboard(KvXferRequest* request, KelData value) {
  const std::string path = tempFile();
  if (path.empty()) return ErrnoErr();
  KelData file = KvMakeStrData(-1, path.c_str());
  int status = KvKelbWriteDataFile(file, value, 0, 1);
  KvFreeData(file);
  // Read back only after a successful write; the temporary file is removed either way.
  if (status == 0) status = FSReadFileIntoFileObj(path.c_str(), &request->file);
  unlink(path.c_str());
  return status;
}

int KvKelDataFromClipboard(KvXferRequest* request, KelData* value) {
  *value = 0;
  const std::string& bytes = request->file.data;
  auto* text = static_cast<char*>(std::malloc(bytes.size() + 1));
  if (!text) {
    errno = ENOMEM;
    return ErrnoErr();
  }
  std::memcpy(text, bytes.data(), bytes.size());
  text[bytes.size()] = '\0';
  try {
    *value = KelReadDataFromBuffer(0, text, int(bytes.size()));
  } catch (const KelMacroError& e) {
    // A code of 0 would look like success to the caller.
    return e.code ? e.code : kNotKelData;
  }
  return 0;
}

// On success the caller owns the value, and path names the file holding an embedded document, or
// is empty for a linked one. On failure *value stays 0 and path stays empty.
int KvInsetKelDataFromClipboard(KvXferRequest* request, KelData* value, char* path, size_t size) {
  *value = 0;
  if (size) path[0] = '\0';
  KelData inset = 0;
  if (const int code = KvKelDataFromClipboard(request, &inset)) return code;
  // The kind is element 0 and the document element 11, so at least 12 elements are needed.
  const bool described = KvIsArray(inset) && KvArraySize(inset) > 11 && KvIsString(KvArrayElement(inset, 0));
  const char* kind = described ? KvStrPtrFromArray(inset, 0) : nullptr;
  const KelData document = kind ? KvArrayElement(inset, 11) : 0;
  if (!kind || !document || (std::strcmp(kind, "linked") == 0 && !KvIsString(document))) {
    KvFreeData(inset);
    return kNotKelData;
  }
  if (std::strcmp(kind, "linked") != 0) {
    const bool binary = KvIsBinary(document);
    if (!binary && !KvIsString(document)) {
      KvFreeData(inset);
      return kNotKelData;
    }
    const std::string file = tempFile();
    // The path needs room for its terminator: a size of 30 takes at most 29 characters.
    if (file.empty() || file.size() >= size) {
      if (!file.empty()) unlink(file.c_str());
      // Set after unlink, which could change errno. When no file could be made, errno is left as
      // tempFile had it.
      if (!file.empty()) errno = ENAMETOOLONG;
      const int code = ErrnoErr();
      KvFreeData(inset);
      return code;
    }
    KvFileObj contents;
    if (binary) {
      contents.data.assign(reinterpret_cast<const char*>(KvBinaryBytesPtr(document)), size_t(KvBinarySize(document)));
    } else {
      contents.data = KvStrPtrFromDataPtr(document);
    }
    if (const int code = FSWriteFileObjAsFile(&contents, file.c_str(), 0600)) {
      unlink(file.c_str());
      KvFreeData(inset);
      return code;
    }
    // Copied only once the file is written, terminator included.
    std::memcpy(path, file.c_str(), file.size() + 1);
  }
  *value = inset;
  return 0;
}
