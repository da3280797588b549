// Small helpers the native macros of the graphics packages share: their arguments,
// calls of other macros and built-ins by name, the unknown-function answer and
// owner-only temporary files that go away on every path.
#pragma once

#include <string>
#include <vector>

#include "kvmodules.h"
#include "kvvalue.h"

namespace grpkg {

// The macro's argument i: whether it is given (not null), as text, as a number.
bool given(KelData args, int i);
std::string text(KelData args, int i);
double number(KelData args, int i, double fallback);
// A macro boolean: a non-zero number (true is -1) or a non-empty text other than "0".
bool truth(KelData args, int i);
// A number as the converter's command line writes it: whole numbers without a point.
std::string numberText(double v);

// Calls a host built-in or an installed package macro by name with the arguments
// (taken): its result, or the callee's macro error raised as the caller's.
KelData callNamed(const char* name, KelData args);
// A new array of the values (taken).
KelData makeArray(std::initializer_list<KelData> items);
KelData makeText(const std::string& s);

// The answer of a name that has no native macro: the unknown-function error.
int unknownMacro(KelData args, const void* context);

// A temporary file made owner-only in the directory, removed when it goes out of
// scope (also when a macro error leaves the macro).
class TempFile {
 public:
  explicit TempFile(const std::string& dir, const char* suffix = "");
  ~TempFile();
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The host's temporary directory.
std::string tempDir();

// A package's rows: the native macros by name.
struct NativeRow {
  const char* name;
  KelPackageFn fn;
  const void* context;
};

// The rows a package file builds, their names kept beside them.
class NativeRows {
 public:
  void add(const std::string& name, KelPackageFn fn, const void* context) {
    names_.push_back(name);
    rows_.push_back({nullptr, fn, context});
  }
  // The rows with their names set (valid while this lives).
  std::vector<NativeRow> rows() {
    for (size_t i = 0; i < rows_.size(); i++) rows_[i].name = names_[i].c_str();
    return rows_;
  }
  const std::vector<std::string>& names() const { return names_; }
  const NativeRow& row(size_t i) const { return rows_[i]; }

 private:
  std::vector<std::string> names_;
  std::vector<NativeRow> rows_;
};

}  // namespace grpkg
