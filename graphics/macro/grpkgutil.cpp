/*
 * Reads the loosely typed arguments of package macros as C++ values, calls macros and built-ins by
 * name, and makes temporary files. The readers text, number and truth start with given, so a
 * missing or null argument yields a default and no error. Failures of a call or of making a file
 * are raised through KelStrAbort instead, so callers get no status to test.
 */
#include "grpkgutil.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kvbuiltins.h"
#include "kvhostsvc.h"
#include "kvmsgcat.h"
#include "kvregistry.h"
#include "suitedirs.h"

namespace grpkg {

bool given(KelData args, int i) {
  return KvIsArray(args) && i < KvArraySize(args) && !KvIsNullWord(KvArrayElement(args, i));
}

std::string text(KelData args, int i) {
  if (!given(args, i)) return "";
  const KelData v = KvArrayElement(args, i);
  if (KvIsString(v)) {
    const char* s = KvStrPtrFromDataPtr(v);
    return s ? s : "";
  }
  // Numbers go through numberText, so 3.0 reads as "3".
  if (KvIsNumber(v)) return numberText(KvIsInt(v) ? KvIntFromDataPtr(v) : KvFloatFromDataPtr(v));
  return "";
}

double number(KelData args, int i, double fallback) {
  if (!given(args, i)) return fallback;
  const KelData v = KvArrayElement(args, i);
  if (KvIsInt(v)) return KvIntFromDataPtr(v);
  if (KvIsFloat(v)) return KvFloatFromDataPtr(v);
  if (KvIsString(v)) {
    const char* s = KvStrPtrFromDataPtr(v);
    char* end = nullptr;
    const double d = s ? std::strtod(s, &end) : 0;
    // A leading number is enough: "12abc" gives 12. When strtod reads nothing, end stays at s and
    // the fallback is used, as it is for "inf".
    if (s && end != s && std::isfinite(d)) return d;
  }
  return fallback;
}

bool truth(KelData args, int i) {
  if (!given(args, i)) return false;
  const KelData v = KvArrayElement(args, i);
  if (KvIsNumber(v)) return number(args, i, 0) != 0;
  // Text is not parsed as a number here, so "0.0" counts as true.
  const std::string s = text(args, i);
  return !s.empty() && s != "0";
}

std::string numberText(double v) {
  char buf[64];
  // Below 1e15 a whole double is exact and fits a long long. So 3.0 prints as "3", and 2.5 takes
  // the %g branch.
  if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15)
    std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(v));
  else
    std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

KelData makeText(const std::string& s) { return KvMakeStrData(int(s.size()), s.c_str()); }

KelData makeArray(std::initializer_list<KelData> items) {
  KelData a = KvMakeArray(int(items.size()));
  int i = 0;
  for (KelData v : items) KvAddDataToArray(a, i++, v);
  return a;
}

KelData callNamed(const char* name, KelData args) {
  // Frees the arguments on each way out, also when an error is raised below.
  struct Freed {
    KelData v;
    ~Freed() { KvFreeData(v); }
  } freed{args};
  KelData result = KV_NULL;
  KelCallError error;
  bool ok;
  // Built-ins are looked up first, so one hides a package macro of the same name.
  if (const KelBuiltin* b = KelFindBuiltin(name)) {
    ok = KelCallBuiltin(*b, args, &result, &error);
  } else if (const KelPackageMacro* m = KelFindPackageMacro(name)) {
    ok = KelCallPackageMacro(*m, args, &result, &error);
  } else {
    KelStrAbort(KEL_NO_SUCH_FUNCTION, "no such function", name);
  }
  if (!ok) KelStrAbort(error.code ? error.code : 4135, error.text.c_str(), error.path.empty() ? nullptr : error.path.c_str());
  return result;
}

int unknownMacro(KelData, const void* context) {
  // The context is the macro's own name: the answer names what was asked for.
  KelStrAbort(KEL_NO_SUCH_FUNCTION, "no such function", static_cast<const char*>(context));
}

std::string tempDir() {
  // A RuveTempDir that is set but empty leads to /tmp, not to TMPDIR.
  const char* dir = RuveTempDir ? RuveTempDir : std::getenv("TMPDIR");
  return dir && *dir ? dir : "/tmp";
}

TempFile::TempFile(const std::string& dir, const char* suffix) {
  std::string pattern = dir + "/grtmpXXXXXX" + suffix;
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back(0);
  // The umask belongs to the whole process, so it is put back right after the file is made.
  const mode_t before = umask(077);
  // mkstemps writes the chosen name over the X's, hence the writable, zero-ended copy.
  const int fd = mkstemps(name.data(), int(std::strlen(suffix)));
  umask(before);
  if (fd < 0) KelStrAbort(4135, KvGetStr(23582), dir.c_str());
  fchmod(fd, 0600);
  close(fd);
  path_ = name.data();
}

TempFile::~TempFile() {
  if (!path_.empty()) unlink(path_.c_str());
}

}  // namespace grpkg
