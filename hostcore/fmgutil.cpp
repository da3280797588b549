/*
 * Gives the font manager library C-callable helpers for memory, text, paths, font names, host
 * addresses and directory listings. Functions that can refuse a result for its length build it in
 * a std::string, compare it with the buffer size and only then copy it through fmu_strlcpy, so a
 * failure leaves the caller's buffer as it was. Path splitting and joining, and the fields of a
 * parsed XLFD, are cut to fit instead. fmu_xlfd_parse decides what a well-formed name is for both
 * the formatter and the check. State kept between calls is the temporary-name counter, the cached
 * local address and the count of InitFontInfo calls, none of it locked.
 */
#include "fmgutil.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fnmatch.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <unistd.h>

#include <vector>

extern "C" {

void fmu_memory_error(const char* file, int line, const char* text) {
  std::fprintf(stderr, "%s(%d) ... %s\n", file, line, text);
}

void* fmu_realloc(void* ptr, size_t size, const char* file, int line) {
  // Size 0 returns null without a report, so null alone does not mean failure. When a resize does
  // fail, the old block is still valid and still the caller's.
  if (size == 0) {
    std::free(ptr);
    return nullptr;
  }
  void* p = std::realloc(ptr, size);
  if (!p) fmu_memory_error(file, line, ptr ? "REALLOC failed." : "MALLOC failed.");
  return p;
}

char* fmu_strdup(const char* text) {
  // A null text yields an empty string, not null.
  char* p = strdup(text ? text : "");
  if (!p) fmu_memory_error(__FILE__, __LINE__, "MALLOC failed.");
  return p;
}

int fmu_strcasecmp(const char* a, const char* b) { return strcasecmp(a, b); }
int fmu_strncasecmp(const char* a, const char* b, size_t n) { return strncasecmp(a, b, n); }

void fmu_strlcpy(char* to, const char* from, size_t size) {
  if (!size) return;
  // The source must be terminated even when it is longer than the buffer. With size 4, "abcdef"
  // becomes "abc". memmove allows source and target to overlap.
  size_t n = std::strlen(from);
  if (n > size - 1) n = size - 1;
  std::memmove(to, from, n);
  to[n] = '\0';
}

void fmu_lower(char* text) {
  // The cast matters: tolower is undefined for the negative values a plain char can hold.
  for (; *text; ++text) *text = static_cast<char>(std::tolower(static_cast<unsigned char>(*text)));
}

const char* fmu_strstr(const char* text, const char* needle) { return std::strstr(text, needle); }

void fmu_path_split(const char* path, char* dir, char* base, char* ext, size_t size) {
  const std::string p = path;
  const size_t slash = p.rfind('/');
  const size_t name_at = slash == std::string::npos ? 0 : slash + 1;
  size_t dot = p.rfind('.');
  // A dot in the directory part starts no extension: "/a.b/c" has none. The last dot counts, so
  // "/f/x.tar.gz" splits into "/f/", "x.tar" and ".gz", while ".rc" has an empty base name and the
  // extension ".rc".
  if (dot == std::string::npos || dot < name_at) dot = p.size();
  if (dir) fmu_strlcpy(dir, p.substr(0, name_at).c_str(), size);
  if (base) fmu_strlcpy(base, p.substr(name_at, dot - name_at).c_str(), size);
  if (ext) fmu_strlcpy(ext, p.substr(dot).c_str(), size);
}

void fmu_path_join(char* out, size_t size, const char* dir, const char* name, const char* ext) {
  std::string p = dir ? dir : "";
  // Without a name no slash is added, so the extension follows the directory text directly.
  if (!p.empty() && p.back() != '/' && name && *name) p += '/';
  if (name) p += name;
  if (ext) p += ext;
  fmu_strlcpy(out, p.c_str(), size);
}

bool fmu_expand(char* path, size_t size) {
  const std::string in = path;
  std::string out;
  size_t i = 0;
  // Only the caller's own home is expanded; "~user/x" keeps its tilde as plain text.
  if (!in.empty() && in[0] == '~' && (in.size() == 1 || in[1] == '/')) {
    const char* home = std::getenv("HOME");
    if (!home) return false;
    out = home;
    i = 1;
  }
  while (i < in.size()) {
    if (in[i] != '$') {
      out += in[i++];
      continue;
    }
    size_t start = i + 1, end;
    if (start < in.size() && in[start] == '{') {
      end = in.find('}', start);
      if (end == std::string::npos) return false;
      const char* v = std::getenv(in.substr(start + 1, end - start - 1).c_str());
      if (!v) return false;
      out += v;
      i = end + 1;
    } else {
      // A bare name ends at the first character that is no letter, digit or underscore, so
      // "$HOME/x" looks up HOME. Substituted text goes to out and is not scanned for further
      // variables.
      end = start;
      while (end < in.size() && (std::isalnum(static_cast<unsigned char>(in[end])) || in[end] == '_')) ++end;
      const char* v = std::getenv(in.substr(start, end - start).c_str());
      if (!v) return false;
      out += v;
      i = end;
    }
  }
  if (out.empty() || out.size() >= size) return false;
  fmu_strlcpy(path, out.c_str(), size);
  return true;
}

size_t fmu_find_in_path(const char* name, char* out, size_t size) {
  const char* env = std::getenv("PATH");
  if (!env) return 0;
  const std::string dirs = env;
  // The bound includes the end of the text so that a trailing empty entry is seen: for "/bin:" the
  // second round starts at 5, equal to the size, and searches the current directory.
  for (size_t at = 0; at <= dirs.size();) {
    size_t end = dirs.find(':', at);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(at, end - at);
    if (dir.empty()) dir.assign(1, '.');
    const std::string full = dir + "/" + name;
    // The test is for a readable file, not an executable one. A match too long for the buffer is
    // passed over and the search goes on.
    if (access(full.c_str(), R_OK) == 0 && full.size() < size) {
      fmu_strlcpy(out, full.c_str(), size);
      return full.size();
    }
    at = end + 1;
  }
  return 0;
}

bool fmu_xlfd_parse(const char* name, char* const* fields, size_t size) {
  if (!name || name[0] != '-') return false;
  std::string parts[14];
  int n = 0;
  // 14 fields: 13 separators after the leading one.
  for (const char* p = name + 1; *p; ++p) {
    if (*p == '-') {
      // n is both the separator count and the index of the current field; leaving here keeps it
      // within parts. Fields may be empty, so 14 hyphens in a row are a well-formed name.
      if (++n > 13) return false;
      continue;
    }
    parts[n] += *p;
  }
  if (n != 13) return false;
  for (int i = 0; i < 14; ++i)
    if (fields && fields[i]) fmu_strlcpy(fields[i], parts[i].c_str(), size);
  return true;
}

namespace {

struct Spelling {
  const char* word;
  const char* standard;
};

const char* LookUpSpelling(const Spelling* table, size_t n, const char* word) {
  if (!word) return nullptr;
  for (size_t i = 0; i < n; ++i)
    if (strcasecmp(table[i].word, word) == 0) return table[i].standard;
  return nullptr;
}

}  // namespace

const char* fmu_std_weight(const char* word) {
  static const Spelling table[] = {
      {"thin", "thin"},         {"extralight", "extralight"}, {"ultralight", "extralight"},
      {"light", "light"},       {"book", "book"},             {"normal", "medium"},
      {"regular", "medium"},    {"roman", "medium"},          {"medium", "medium"},
      {"demi", "demibold"},     {"demibold", "demibold"},     {"semibold", "semibold"},
      {"bold", "bold"},         {"extrabold", "extrabold"},   {"ultrabold", "extrabold"},
      {"heavy", "heavy"},       {"black", "black"},
  };
  return LookUpSpelling(table, sizeof table / sizeof table[0], word);
}

// "normal", "medium" and "regular" all give "normal" here, whereas fmu_std_weight turns the same
// words into "medium"; the two tables are not interchangeable.
const char* fmu_std_setwidth(const char* word) {
  static const Spelling table[] = {
      {"ultracondensed", "ultracondensed"}, {"extracondensed", "extracondensed"},
      {"condensed", "condensed"},           {"narrow", "condensed"},
      {"semicondensed", "semicondensed"},   {"normal", "normal"},
      {"medium", "normal"},                 {"regular", "normal"},
      {"semiexpanded", "semiexpanded"},     {"expanded", "expanded"},
      {"extraexpanded", "extraexpanded"},   {"ultraexpanded", "ultraexpanded"},
  };
  return LookUpSpelling(table, sizeof table / sizeof table[0], word);
}

bool fmu_xlfd_format(char* out, size_t size, const char* base, const char* const* fields) {
  char f[14][256];
  char* outs[14];
  // Every field starts out empty, which is what a null base leaves in place.
  for (int i = 0; i < 14; ++i) outs[i] = f[i], f[i][0] = '\0';
  if (base && !fmu_xlfd_parse(base, outs, sizeof f[0])) return false;
  std::string name;
  for (int i = 0; i < 14; ++i) {
    const char* v = fields && fields[i] ? fields[i] : f[i];
    // A hyphen inside a value would be read back as a separator and shift the fields after it.
    if (std::strchr(v, '-')) return false;
    name += '-';
    name += v;
  }
  if (name.size() >= size) return false;
  fmu_strlcpy(out, name.c_str(), size);
  return true;
}

bool fmu_xlfd_check(const char* name, int mode) {
  const bool well_formed = fmu_xlfd_parse(name, nullptr, 0);
  return mode == 1 ? !well_formed : well_formed;
}

bool fmu_temp_name(char* buf, size_t size) {
  std::string dir = buf;
  if (!dir.empty() && dir.back() != '/') dir += '/';
  // The counter lives across calls, so two calls in one process get different names even if the
  // first file has not been created yet; the process id keeps processes apart.
  static unsigned counter = 0;
  for (int tries = 0; tries < 1000; ++tries) {
    const std::string path = dir + "fmg" + std::to_string(getpid()) + "_" + std::to_string(++counter) + ".tmp";
    if (access(path.c_str(), F_OK) != 0 && path.size() < size) {
      fmu_strlcpy(buf, path.c_str(), size);
      return true;
    }
  }
  return false;
}

namespace {

// The numeric address of a host name; empty when it cannot be resolved.
std::string Resolve(const std::string& host) {
  addrinfo hints{};
  // Restricting the lookup to IPv4 is what makes the sockaddr_in cast below valid. Only the first
  // address found is used.
  hints.ai_family = AF_INET;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return "";
  char text[INET_ADDRSTRLEN] = "";
  inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr, text, sizeof text);
  freeaddrinfo(found);
  return text;
}

// This machine's address: its host name's, or the loopback address when the
// name does not resolve.
const std::string& LocalAddress() {
  // Worked out once, on first use; a later change of host name or address is not noticed.
  static const std::string local = [] {
    char name[256] = "";
    gethostname(name, sizeof name - 1);
    std::string address = *name ? Resolve(name) : "";
    return address.empty() ? std::string("127.0.0.1") : address;
  }();
  return local;
}

int initFontInfoCalls = 0;

}  // namespace

bool fmu_inet_address(const char* name, char* out, size_t size) {
  std::string text = name ? name : "";
  if (strncasecmp(text.c_str(), "tcp/", 4) == 0) text.erase(0, 4);
  // The last colon splits the name: "tcp/host:7100" gives "host" and ":7100", and "host::0" gives
  // "host:" and ":0", the spare colon being dropped next.
  const size_t colon = text.rfind(':');
  std::string host = colon == std::string::npos ? text : text.substr(0, colon);
  // "host::0" names a DECnet node; only the host part matters here.
  while (!host.empty() && host.back() == ':') host.pop_back();
  const std::string rest = colon == std::string::npos ? "" : text.substr(colon);
  std::string address;
  if (host.empty() || host == "unix") {
    address = LocalAddress();
  } else {
    address = Resolve(host);
    if (address.empty()) return false;
    // Loopback is replaced so that "localhost:0" and ":0" come out as the same text.
    if (address.compare(0, 4, "127.") == 0) address = LocalAddress();
  }
  address += rest;
  if (address.size() >= size) return false;
  fmu_strlcpy(out, address.c_str(), size);
  return true;
}

char** fmu_list_files(const char* dir, const char* pattern, bool names_only) {
  DIR* d = opendir(dir);
  if (!d) return nullptr;
  std::vector<std::string> names;
  while (dirent* e = readdir(d)) {
    if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
    // With no flags, "*" also matches names that begin with a dot. The entry type is not looked
    // at, so subdirectories are listed too.
    if (!pattern || fnmatch(pattern, e->d_name, 0) == 0) names.push_back(e->d_name);
  }
  closedir(d);
  std::sort(names.begin(), names.end());
  std::string prefix = dir;
  if (!prefix.empty() && prefix.back() != '/') prefix += '/';
  // The extra zeroed slot is the null that ends the list.
  auto** list = static_cast<char**>(std::calloc(names.size() + 1, sizeof(char*)));
  if (!list) return nullptr;
  for (size_t i = 0; i < names.size(); ++i) list[i] = strdup((names_only ? names[i] : prefix + names[i]).c_str());
  return list;
}

void fmu_free_list(char** list) {
  if (!list) return;
  for (char** p = list; *p; ++p) std::free(*p);
  std::free(list);
}

void InitFontInfo(void) { ++initFontInfoCalls; }
int fmu_init_font_info_calls(void) { return initFontInfoCalls; }

}
