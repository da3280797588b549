// Sounds of insets and builds: names that could add arguments are not played, the
// play macro gets the quoted name and volume, and without it an installed player
// gets the file as one argument.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "geaudio.h"
#include "kvbuiltins.h"
#include "kvsched.h"
#include "kvtasks.h"

namespace fs = std::filesystem;

namespace {

// Drives insetPlayAudio down its three ways: refusing a name, starting a player found on PATH, and
// calling the play macro. A shell script named paplay and a built-in registered as the macro stand
// in for real sound, and both note what they were given. The built-in is a lambda without
// captures, so it leaves its argument in this global. Nothing here unregisters it, so the macro
// test comes after the one that needs the macro missing.
std::string gHeard;

TEST(InsetAudio, NamesThatCouldAddArgumentsAreNotPlayed) {
  for (const char* bad : {"", "a\"b.wav", "a\\b.wav", "line\nfeed.wav", "tab\t.wav"}) {
    std::string message;
    EXPECT_NE(insetPlayAudio(0, bad, 50, &message), 0) << bad;
    EXPECT_NE(message.find("cannot be played"), std::string::npos) << message;
  }
  // A space is allowed, since the quotes keep the name one argument; the volume and a closing
  // space follow.
  EXPECT_EQ(geAudioArguments("/s/a b.wav", 80), "\"/s/a b.wav\" 80 ");
}

TEST(InsetAudio, APlayerGetsTheFileAsOneArgumentOrTheMissingOnesAreNamed) {
  const fs::path dir = fs::temp_directory_path() / ("geaudio." + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path heard = dir / "heard.txt";
  // Writes each argument on a line of its own, so a name split at its spaces would show as several
  // lines.
  std::ofstream(dir / "paplay") << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" << heard.string()
                                << "\"\n";
  fs::permissions(dir / "paplay", fs::perms::owner_all);
  const char* old = std::getenv("PATH");
  const std::string kept = old ? old : "";
  setenv("PATH", (dir.string() + ":/usr/bin:/bin").c_str(), 1);
  // The quote, dollar sign and backquotes would come out changed if a shell read the name
  // unquoted.
  const std::string odd = "/sounds/it's $HOME `x`.wav";
  ASSERT_EQ(insetPlayAudio(0, odd.c_str(), 50), 0);
  // The player may still be running when the call returns, so this polls for up to 2 seconds (100
  // times 20 ms). The shell creates the file before the loop prints, hence the further 50 ms.
  for (int i = 0; i < 100 && !fs::exists(heard); i++) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::ifstream in(heard);
  std::string line, all;
  int lines = 0;
  while (std::getline(in, line)) all = line, lines++;
  EXPECT_EQ(lines, 1);
  EXPECT_EQ(all, odd);
  // No player at all: the answer says what is missing.
  setenv("PATH", (dir / "none").c_str(), 1);
  std::string message;
  EXPECT_NE(insetPlayAudio(0, "/sounds/a.wav", 50, &message), 0);
  EXPECT_NE(message.find("ge_play_audio$"), std::string::npos) << message;
  EXPECT_NE(message.find("paplay"), std::string::npos) << message;
  setenv("PATH", kept.c_str(), 1);
  fs::remove_all(dir);
}

TEST(InsetAudio, ThePlayMacroGetsTheQuotedNameAndVolume) {
  static const KelBuiltin play[] = {{"ge_play_audio$", [](KelData args) -> KelData {
                                       gHeard = KvStrPtrFromDataPtr(KvArrayElement(args, 0));
                                       return KV_NULL;
                                     }}};
  KelRegisterBuiltins(play);
  KvTask host;
  // Starts a task only when task 0 has none yet.
  if (!TaskInfo(0)) KvTaskStart(host, -1);
  EXPECT_EQ(insetPlayAudio(0, "/sounds/a b.wav", 70), 0);
  EXPECT_EQ(gHeard, "\"/sounds/a b.wav\" 70 ");
}

}  // namespace
