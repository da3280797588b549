// A sound of an inset or a slide build. The document names the file; the name goes
// quoted into the argument text of the "ge_play_audio$" macro when one is installed,
// so a name that could end the quotes or add arguments is never played. Without the
// macro an installed player is started on the file as one argument, never through
// a shell.
#include "geaudio.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "kvregistry.h"
#include "kvtaskcall.h"
#include "kvtasks.h"

extern char** environ;

namespace {

constexpr const char* kPlayMacro = "ge_play_audio$";
// Players tried in order: each takes the file as its last argument.
const std::vector<std::vector<std::string>> kPlayers = {
    {"paplay"}, {"aplay", "-q"}, {"play", "-q"}, {"ffplay", "-nodisp", "-autoexit", "-loglevel", "quiet"}};

std::vector<pid_t>& players() {
  static std::vector<pid_t> running;
  return running;
}

// Players that have ended are reaped, so none is left as a zombie.
void reap() {
  auto& running = players();
  for (size_t i = 0; i < running.size();) {
    int status = 0;
    if (waitpid(running[i], &status, WNOHANG) == running[i]) running.erase(running.begin() + long(i));
    else i++;
  }
}

bool onPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    const size_t end = dirs.find(':', start);
    const std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return false;
}

}  // namespace

bool geAudioNamePlayable(const char* file) {
  if (!file || !*file) return false;
  for (const char* c = file; *c; c++) {
    const unsigned char u = static_cast<unsigned char>(*c);
    if (u == '"' || u == '\\' || u < 0x20 || u == 0x7f) return false;
  }
  return true;
}

std::string geAudioArguments(const char* file, int volume) {
  char number[16];
  std::snprintf(number, sizeof number, "%d ", volume);
  std::string arguments(1, '"');
  arguments += file;
  arguments += "\" ";
  arguments += number;
  return arguments;
}

int insetPlayAudio(int task, const char* file, int volume, std::string* message) {
  if (message) message->clear();
  if (!geAudioNamePlayable(file)) {
    if (message) *message = "The sound's file name cannot be played: it is empty or holds a quote, a backslash or a control character.";
    return 1;
  }
  if (KelRegistryHas(kPlayMacro)) {
    const std::string text = geAudioArguments(file, volume);
    KelData args = KvMakeArray(1);
    KvAddStrToArray(args, 0, text.c_str());
    const int saved = THIMpid();
    const int code = KelbNewTask(kPlayMacro, args);
    VfyContext(saved);
    KvFreeData(args);
    (void)task;
    return code;
  }
  reap();
  for (const std::vector<std::string>& player : kPlayers) {
    if (!onPath(player[0])) continue;
    std::vector<std::string> argv = player;
    argv.push_back(file);
    std::vector<char*> raw;
    for (std::string& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, raw[0], nullptr, nullptr, raw.data(), environ) != 0) continue;
    players().push_back(pid);
    return 0;
  }
  if (message) *message = "No sound is played: install a \"ge_play_audio$\" macro or one of the players paplay, aplay, play or ffplay.";
  return 2;
}
