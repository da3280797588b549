// libvercheck: compares the version of an installed shared library with a
// required one. "libvercheck FILE VERSION" follows FILE's chain of symbolic links to
// the library's real name and prints (and exits with) -1, 0 or 1 as its version
// is lower than, equal to or higher than VERSION.
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "kvstart.h"
#include "kvusage.h"

namespace {

// Links followed before the chain is taken for a cycle.
constexpr int kMaxLinks = 40;
// Numbers compared per name.
constexpr size_t kMaxNumbers = 10;

// The tokens of a name split at "." that begin with a digit, in order.
std::vector<long> VersionNumbers(const std::string& name) {
  std::vector<long> numbers;
  size_t start = 0;
  while (start <= name.size() && numbers.size() < kMaxNumbers) {
    size_t dot = name.find('.', start);
    std::string token = name.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    if (!token.empty() && std::isdigit((unsigned char)token[0])) numbers.push_back(std::strtol(token.c_str(), nullptr, 10));
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  return numbers;
}

int CompareVersions(const std::string& library, const std::string& wanted) {
  std::vector<long> have = VersionNumbers(library);
  std::vector<long> want = VersionNumbers(wanted);
  for (size_t i = 0; i < want.size(); ++i) {
    if (i >= have.size() || have[i] < want[i]) return -1;
    if (have[i] > want[i]) return 1;
  }
  return have.size() > want.size() ? 1 : 0;
}

}  // namespace

constexpr char kUsage[] = "Usage: libvercheck filename specname\n";

int main(int argc, char** argv) {
  KvProgramStart();
  KvHelpExit(argc, argv, kUsage);
  if (argc < 3) {
    std::fputs(kUsage, stdout);
    return 3;
  }
  std::string file = argv[1];
  size_t slash = file.rfind('/');
  std::string directory = slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
  std::string path = file;
  std::string name;
  for (int links = 0;; ++links) {
    std::vector<char> buffer(4096);
    ssize_t n = readlink(path.c_str(), buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINVAL) break;
      std::perror("Error in readlink");
      return 3;
    }
    if (links == kMaxLinks) {
      errno = ELOOP;
      std::perror("Error in readlink");
      return 3;
    }
    name.assign(buffer.data(), size_t(n));
    path = name.find('/') != std::string::npos ? name : directory + name;
  }
  // A file that is no link at all carries its version in its own name.
  if (name.empty()) name = file.substr(slash == std::string::npos ? 0 : slash + 1);
  int result = CompareVersions(name, argv[2]);
  std::printf("%d\n", result);
  return result;
}
