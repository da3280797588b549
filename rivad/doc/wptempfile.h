// A new, empty temporary file, created exclusively and readable and writable by its
// owner only, and removed when its holder goes, whatever path the holder leaves by.
#pragma once

#include <string>

struct WpTempFile {
  std::string path;  // empty when the file could not be made
  // In dir, or in the temporary directory for none.
  explicit WpTempFile(const std::string& dir = "");
  ~WpTempFile();
  // Writes the bytes from the start; false unless every byte was written and the
  // file closed.
  bool write(const void* bytes, size_t n);
  WpTempFile(const WpTempFile&) = delete;
  WpTempFile& operator=(const WpTempFile&) = delete;

 private:
  int fd = -1;
};
