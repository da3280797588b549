#include "fmgconfig.h"

#include <X11/Xlib.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fmgutil.h"
#include "kvsafefile.h"

namespace {

char* config_data = nullptr;    // "\n" + system file + NUL
char* u_config_data = nullptr;  // "\n" + user file (ending in "\n") + NUL
size_t u_config_len = 0;
size_t u_config_size = 0;
std::string u_config_path;
uint32_t fmg_options = 0;
Display* x_display = nullptr;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
const char* SkipBlanks(const char* p) {
  while (IsBlank(*p)) ++p;
  return p;
}

// After the section name and its separator on an entry line, or null when the
// line is not of the section.
const char* AfterSection(const char* line, const char* section) {
  const size_t n = std::strlen(section);
  if (fmu_strncasecmp(line, section, n) != 0) return nullptr;
  const char* p = SkipBlanks(line + n);
  return *p == '.' || *p == '*' ? p + 1 : nullptr;
}

// The value of the entry line at line (after the ":" and blanks), or null when the
// line does not give the key.
const char* AfterKey(const char* line, const char* section, const char* key) {
  const char* p = AfterSection(line, section);
  if (!p) return nullptr;
  p = SkipBlanks(p);
  const size_t n = std::strlen(key);
  if (fmu_strncasecmp(p, key, n) != 0) return nullptr;
  p = SkipBlanks(p + n);
  return *p == ':' ? p + 1 : nullptr;
}

// Reads a whole file into "\n" + contents (+ "\n" when asked and missing) + NUL.
char* LoadText(FILE* f, size_t extra, bool end_newline, size_t* length, size_t* capacity) {
  std::string text = "\n";
  char chunk[4096];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) text.append(chunk, n);
  // A NUL inside the file ends its text, as it ends every lookup.
  text.resize(std::strlen(text.c_str()));
  if (end_newline && text.back() != '\n') text += '\n';
  const size_t cap = text.size() + extra;
  char* p = static_cast<char*>(fmu_realloc(nullptr, cap + 1, __FILE__, __LINE__));
  if (!p) return nullptr;
  std::memcpy(p, text.c_str(), text.size() + 1);
  if (length) *length = text.size();
  if (capacity) *capacity = cap;
  return p;
}

void LoadUserText() {
  const char* home = std::getenv("HOME");
  if (!home) return;
  const size_t n = std::strlen(home);
  u_config_path = std::string(home) + (n && home[n - 1] == '/' ? "." : "/.") + kFmgConfigName;
  if (FILE* f = std::fopen(u_config_path.c_str(), "r")) {
    u_config_data = LoadText(f, 300, true, &u_config_len, &u_config_size);
    std::fclose(f);
  }
  if (!u_config_data) {
    u_config_size = 300;
    u_config_data = static_cast<char*>(fmu_realloc(nullptr, u_config_size + 1, __FILE__, __LINE__));
    if (!u_config_data) return;
    std::strcpy(u_config_data, "\n");
    u_config_len = 1;
  }
}

FILE* FindSystemFile(std::string* path) {
  if (const char* dir = std::getenv(kFmgConfigHomeVar)) {
    const size_t n = std::strlen(dir);
    *path = std::string(dir) + (n && dir[n - 1] == '/' ? "" : "/") + kFmgConfigName;
    if (FILE* f = std::fopen(path->c_str(), "r")) return f;
  }
  char found[4096];
  if (fmu_find_in_path(kFmgConfigName, found, sizeof found) > 0) {
    *path = found;
    if (FILE* f = std::fopen(path->c_str(), "r")) return f;
  }
  *path = std::string(kFmgConfigDefaultDir) + "/" + kFmgConfigName;
  return std::fopen(path->c_str(), "r");
}

// Appends the key names of the section in text to out (NUL after each).
void ListKeys(const char* text, const char* section, std::string* out) {
  for (const char* line = config_find_section(text, section, nullptr); line;
       line = config_find_section(line, section, nullptr)) {
    const char* p = SkipBlanks(AfterSection(line, section));
    const char* end = p;
    while (*end && !IsBlank(*end) && *end != ':' && *end != '\n') ++end;
    if (*SkipBlanks(end) == ':' && end > p) {
      out->append(p, end - p);
      out->push_back('\0');
    }
  }
}

// Stores a NUL-separated list with its closing NUL, never over limit characters.
size_t StoreList(const std::string& keys, char* buf, size_t limit) {
  std::string list = keys + '\0';
  if (!buf) return list.size();
  if (list.size() > limit) {
    list.resize(limit);
    // The list ends with two NULs however it is cut.
    if (limit >= 1) list[limit - 1] = '\0';
    if (limit >= 2) list[limit - 2] = '\0';
  }
  std::memcpy(buf, list.data(), list.size());
  buf[list.size()] = '\0';
  return list.size();
}

bool ListHas(const std::string& list, const char* key) {
  for (size_t at = 0; at < list.size(); at = list.find('\0', at) + 1)
    if (fmu_strcasecmp(list.c_str() + at, key) == 0) return true;
  return false;
}

}  // namespace

const char* config_find_section(const char* text, const char* section, const char* key) {
  if (!text || !section) return nullptr;
  for (const char* nl = std::strchr(text, '\n'); nl; nl = std::strchr(nl + 1, '\n')) {
    const char* line = nl + 1;
    if (key ? AfterKey(line, section, key) != nullptr : AfterSection(line, section) != nullptr) return line;
  }
  return nullptr;
}

size_t config_file_read(const char* text, const char* section, const char* key, char* buf, size_t size) {
  if (!key) {
    std::string keys;
    if (text) ListKeys(text, section, &keys);
    return StoreList(keys, buf, size ? size - 1 : 0);
  }
  if (buf && size) buf[0] = '\0';
  const char* line = config_find_section(text, section, key);
  if (!line) return 0;
  const char* value = SkipBlanks(AfterKey(line, section, key));
  size_t n = std::strcspn(value, "\n");
  if (!buf) return n;
  if (!size) return 0;
  if (n > size - 1) n = size - 1;
  std::memcpy(buf, value, n);
  buf[n] = '\0';
  return n;
}

bool config_open(const char* path) {
  if (config_data) return true;
  std::string where;
  FILE* f = nullptr;
  if (path && *path) {
    where = path;
    f = std::fopen(path, "r");
    if (!f) {
      std::fprintf(stderr, "Could not open configuration file:\n%s\n", path);
      return false;
    }
  } else {
    f = FindSystemFile(&where);
    if (!f) {
      std::fprintf(stderr,
                   "Could not find confguration file: %s\nEither define %s to the directory where\n"
                   "it resides (by default %s) or\nensure the file is in your search PATH.\n",
                   kFmgConfigName, kFmgConfigHomeVar, kFmgConfigDefaultDir);
      return false;
    }
  }
  config_data = LoadText(f, 0, false, nullptr, nullptr);
  std::fclose(f);
  if (!config_data) return false;
  if (config_file_read(config_data, "RuziZizeve", "Version", nullptr, 0) == 0) {
    std::free(config_data);
    config_data = nullptr;
    std::fprintf(stderr, "The configuration file found appears invalid:\n %s\n", where.c_str());
    return false;
  }
  LoadUserText();
  return true;
}

void config_close() {
  std::free(config_data);
  std::free(u_config_data);
  config_data = u_config_data = nullptr;
  u_config_len = u_config_size = 0;
  u_config_path.clear();
}

size_t config_read(const char* section, const char* key, const char* dflt, char* buf, size_t size) {
  if (!config_data && !config_open(nullptr)) return 0;
  if (key) {
    if (u_config_data && config_file_read(u_config_data, section, key, nullptr, 0) > 0)
      return config_file_read(u_config_data, section, key, buf, size);
    if (config_file_read(config_data, section, key, nullptr, 0) > 0)
      return config_file_read(config_data, section, key, buf, size);
    const char* d = dflt ? dflt : "";
    if (!buf) return std::strlen(d);
    if (!size) return 0;
    fmu_strlcpy(buf, d, size);
    return std::strlen(buf);
  }
  std::string sys, user, keys;
  ListKeys(config_data, section, &sys);
  if (u_config_data) ListKeys(u_config_data, section, &user);
  for (size_t at = 0; at < sys.size(); at = sys.find('\0', at) + 1) {
    const char* k = sys.c_str() + at;
    if (!ListHas(user, k)) keys.append(k).push_back('\0');
  }
  keys += user;
  return StoreList(keys, buf, size >= 2 ? size - 2 : 0);
}

bool config_write(const char* section, const char* key, const char* value) {
  if (!config_data && !config_open(nullptr)) return false;
  if (!u_config_data) return !section || !*section;  // no HOME: nothing to keep
  if (!section || !*section) {
    if (u_config_len <= 1) return true;
    // The user's settings are replaced whole, or kept as they were.
    return KvSafeReplaceFileBytes(u_config_path, KvTargetMode(u_config_path), u_config_data + 1, u_config_len - 1)
               .stage == KV_REPLACE_OK;
  }
  if (!key || !*key) {
    std::string keys;
    ListKeys(u_config_data, section, &keys);
    bool ok = true;
    for (size_t at = 0; at < keys.size(); at = keys.find('\0', at) + 1)
      ok = config_write(section, keys.c_str() + at, nullptr) && ok;
    return ok;
  }
  std::string line;
  if (value && *value) line = std::string("\n") + section + "." + key + ":\t" + value;
  const char* old = config_find_section(u_config_data, section, key);
  size_t from, to;
  if (old) {
    from = static_cast<size_t>(old - u_config_data) - 1;
    to = from + 1 + std::strcspn(old, "\n");
  } else {
    if (line.empty()) return true;
    from = to = u_config_len - 1;
  }
  const size_t new_len = u_config_len - (to - from) + line.size();
  if (new_len >= u_config_size) {
    const size_t grown = u_config_size + 300 + (new_len - u_config_len);
    char* p = static_cast<char*>(fmu_realloc(u_config_data, grown + 1, __FILE__, __LINE__));
    if (!p) return false;
    u_config_data = p;
    u_config_size = grown;
  }
  std::memmove(u_config_data + from + line.size(), u_config_data + to, u_config_len - to + 1);
  std::memcpy(u_config_data + from, line.data(), line.size());
  u_config_len = new_len;
  return true;
}

bool option_get(int bit) { return bit >= 0 && bit < 32 && (fmg_options >> bit & 1u); }

bool option_set(int bit, bool on) {
  if (bit < 0 || bit >= 32) return false;
  const bool was = option_get(bit);
  if (on)
    fmg_options |= 1u << bit;
  else
    fmg_options &= ~(1u << bit);
  return was;
}

Display* fmg_display() {
  if (!x_display) x_display = XOpenDisplay(nullptr);
  return x_display;
}

void fmg_problem(const char* format, ...) {
  std::fputs("FMG: ", stderr);
  va_list ap;
  va_start(ap, format);
  std::vfprintf(stderr, format, ap);
  va_end(ap);
}

bool fmg_read_file(const char* path, std::vector<unsigned char>* data) {
  FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  unsigned char chunk[65536];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) data->insert(data->end(), chunk, chunk + n);
  const bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

char* fmg_compress(char* path, size_t max) {
  if (std::strlen(path) <= max) return nullptr;
  const char* rest = path;
  while (std::strlen(rest) + 4 > max) {
    const char* next = std::strchr(rest + 1, '/');
    if (!next) break;
    rest = next;
  }
  const std::string shortened = std::string("/...") + rest;
  // A path whose last component alone is too long would only grow.
  if (shortened.size() > std::strlen(path)) return path;
  std::memcpy(path, shortened.c_str(), shortened.size() + 1);
  return path;
}
