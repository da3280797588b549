// The daemon's settings file kvnet.cnf, beside its program: per-program lines that
// add environment settings, arguments, library directories, a program path or a
// user id to the programs the daemon starts. Read lazily and again whenever the
// file's modification time changes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Entry kinds, as stored.
enum KvNetConfigKind : int32_t {
  KVNET_SETENV_FOR = 1,
  KVNET_ARG_FOR = 2,
  KVNET_LIB_FOR = 3,
  KVNET_PATH_FOR = 4,
  KVNET_UID_FOR = 5,
};

struct KvNetConfigEntry {
  int32_t kind;
  bool hasName = false;   // a line with the keyword alone has neither name nor value
  std::string name;
  bool hasValue = false;
  std::string value;
};

struct KvNetConfig {
  int64_t modified = 0;  // the file's modification time (ns) when it was read
  std::vector<KvNetConfigEntry> entries;  // in file order
};

// The keywords of the file, in the order of their kinds.
struct KvNetConfigKeyword {
  const char* keyword;
  KvNetConfigKind kind;
};
constexpr KvNetConfigKeyword kKvNetConfigKeywords[] = {
    {"setenvFor", KVNET_SETENV_FOR}, {"argFor", KVNET_ARG_FOR}, {"libFor", KVNET_LIB_FOR},
    {"pathFor", KVNET_PATH_FOR},     {"uidFor", KVNET_UID_FOR},
};

// Parses the text of a settings file (lines of at most 999 characters; a longer
// line is taken as several).
KvNetConfig KvNetParseConfig(const std::string& text);

// The settings file's path for the daemon's argv[0]: its directory (or ".") and
// "/kvnet.cnf".
std::string KvNetConfigPath(const std::string& argv0);

// The loaded table (empty until read) and its file's path.
extern std::string kvnetConfigFile;
extern KvNetConfig* kvnetConfig;

// Brings kvnetConfig up to date with the file: an absent file keeps the table in
// force, an unchanged one is not read again. Another failure raises KvError with
// errno, its text and the path.
void kvnetGetConfig(const std::string& argv0);
