// Fuzz target of a Dedir task's command line: any bytes, split at newlines into an
// argument vector, go through WpReadCommandLine and a batch start-up of the word
// processor's task main in a task of the host, which must end with a status and
// never crash. Every argument that could name a file is put inside a scratch folder
// first, so the run writes nowhere else.
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "kvtasks.h"
#include "suitedirs.h"
#include "wphost.h"
#include "wpmain.h"

namespace {

// The folder lives as long as the process and is removed at its exit.
const std::string& scratch() {
  static const std::string* dir = [] {
    auto* d = new std::string((std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                              std::string("/wpoptions_fuzz.") + std::to_string(getpid()));
    mkdir(d->c_str(), 0700);
    std::atexit([] { std::filesystem::remove_all(*dir); });
    return d;
  }();
  return *dir;
}

// An option keeps its letter and any digits attached (-w12000); its attached name is
// dropped. A sub-option of print or links is kept when it is one of theirs; any other
// word becomes a name in the scratch folder.
std::string tame(const std::string& arg) {
  static const char* const kSubs[] = {"-printer", "-file", "-merge", "-setup", "-copies", "-banner", "-color",
                                      "-change", "-all", "-first", "-last", "-hasLinks", "-getLinks",
                                      "-changeLinks", "-localizeLinks", "-saveFile"};
  for (const char* s : kSubs)
    if (arg == s) return arg;
  if (arg.size() >= 2 && arg[0] == '-') {
    std::string out = arg.substr(0, 2);
    for (size_t i = 2; i < arg.size() && i < 8 && (std::isdigit((unsigned char)arg[i]) || arg[i] == 'x'); ++i) out += arg[i];
    return out;
  }
  std::string name;
  for (char c : arg)
    if (std::isalnum((unsigned char)c) && name.size() < 16) name += c;
  return scratch() + "/" + (name.empty() ? "f" : name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool started = false;
  if (!started) {
    RuveCorvexDir = const_cast<char*>(KV_TEXTFONTS_SUITE);
    KvServeHostTempFiles();
    KvTask host;
    host.name = "host";
    KvTaskStart(host, -1);
    started = true;
  }
  std::vector<std::string> args{"WPthimble", "-B"};
  std::string word;
  for (size_t i = 0; i < size && args.size() < 40; ++i) {
    if (data[i] == '\n') {
      args.push_back(tame(word));
      word.clear();
    } else {
      word += char(data[i]);
    }
  }
  if (!word.empty()) args.push_back(tame(word));
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  KvTask t;
  t.appKind = KV_APP_WP;
  t.name = "WPthimble";
  const int pid = KvTaskStart(t, 0);
  KvRunTaskMain(pid, WPthimble, int(argv.size() - 1), argv.data());
  KvTaskEnd(pid);
  return 0;
}
