// Reading the daemon's settings file into its table of per-program entries.
#include "kvnetcnf.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <sys/stat.h>

#include "kvvalue.h"

std::string kvnetConfigFile;
KvNetConfig* kvnetConfig = nullptr;

namespace {

// The buffer the file was read with holds 999 characters and the NUL.
constexpr size_t kLineChars = 999;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

void ParseLine(const std::string& line, KvNetConfig& table) {
  size_t p = 0;
  while (p < line.size() && IsBlank(line[p])) ++p;
  size_t keyEnd = p;
  while (keyEnd < line.size() && !IsBlank(line[keyEnd])) ++keyEnd;
  if (keyEnd == p || line[p] == '#') return;
  std::string keyword = line.substr(p, keyEnd - p);
  const KvNetConfigKeyword* known = nullptr;
  for (const KvNetConfigKeyword& k : kKvNetConfigKeywords)
    if (keyword == k.keyword) known = &k;
  if (!known) return;
  KvNetConfigEntry entry;
  entry.kind = known->kind;
  p = keyEnd;
  while (p < line.size() && IsBlank(line[p])) ++p;
  size_t nameEnd = p;
  while (nameEnd < line.size() && !IsBlank(line[nameEnd])) ++nameEnd;
  if (nameEnd > p) {
    entry.hasName = true;
    entry.name = line.substr(p, nameEnd - p);
    // The value starts right after the one blank or tab that ends the name.
    if (nameEnd < line.size()) {
      entry.hasValue = true;
      entry.value = line.substr(nameEnd + 1);
    }
  }
  table.entries.push_back(std::move(entry));
}

}  // namespace

KvNetConfig KvNetParseConfig(const std::string& text) {
  KvNetConfig table;
  size_t start = 0;
  while (start < text.size()) {
    size_t nl = text.find('\n', start);
    size_t end = nl == std::string::npos ? text.size() : nl;
    // A line longer than the buffer is read as several lines.
    size_t piece = start;
    do {
      ParseLine(text.substr(piece, std::min(kLineChars, end - piece)), table);
      piece += kLineChars;
    } while (piece < end);
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return table;
}

std::string KvNetConfigPath(const std::string& argv0) {
  size_t slash = argv0.rfind('/');
  std::string dir = slash == std::string::npos ? std::string(".") : argv0.substr(0, slash);
  return dir + "/kvnet.cnf";
}

void kvnetGetConfig(const std::string& argv0) {
  if (kvnetConfigFile.empty()) kvnetConfigFile = KvNetConfigPath(argv0);
  auto raise = [](int err) { KvError(err, std::strerror(err), kvnetConfigFile.c_str()); };
  struct stat st;
  if (stat(kvnetConfigFile.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return;
    raise(errno);
  }
  // Nanoseconds count too, so that a file rewritten within the second is read again.
  int64_t modified = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  if (kvnetConfig && kvnetConfig->modified == modified) return;
  std::ifstream in(kvnetConfigFile, std::ios::binary);
  if (!in) {
    int err = errno ? errno : EACCES;
    if (err == ENOENT || err == ENOTDIR) return;
    raise(err);
  }
  std::ostringstream text;
  text << in.rdbuf();
  auto table = std::make_unique<KvNetConfig>(KvNetParseConfig(text.str()));
  table->modified = modified;
  delete kvnetConfig;
  kvnetConfig = table.release();
}
