// The tests' private X server ends with the program that started it, however the
// program ends, and keeps none of its output open: a test runner reading a test's
// output would otherwise wait on a server left running after a crash.
#include "xserver.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

namespace {

bool socketOf(const std::string& display) {
  struct stat st{};
  return stat(("/tmp/.X11-unix/X" + display.substr(1)).c_str(), &st) == 0;
}

TEST(PrivateXServer, EndsWithAProgramThatAborts) {
  if (system("command -v Xvfb >/dev/null") != 0) GTEST_SKIP() << "no Xvfb";
  int name[2], output[2];
  ASSERT_EQ(pipe(name), 0);
  ASSERT_EQ(pipe(output), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(name[0]);
    close(output[0]);
    dup2(output[1], STDOUT_FILENO);
    dup2(output[1], STDERR_FILENO);
    auto* server = new kvtesting::PrivateXServer();
    const std::string d = server->display() + "\n";
    if (write(name[1], d.data(), d.size()) < 0) _exit(2);
    abort();
  }
  close(name[1]);
  close(output[1]);
  std::string display;
  char c;
  while (read(name[0], &c, 1) == 1 && c != '\n') display += c;
  close(name[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status));
  ASSERT_FALSE(display.empty());
  // The program's output ends once the program has: no server keeps it open.
  bool ended = false;
  for (int i = 0; i < 100 && !ended; ++i) {
    pollfd p{output[0], POLLIN, 0};
    if (poll(&p, 1, 100) != 1) continue;
    char buffer[256];
    ended = read(output[0], buffer, sizeof buffer) <= 0;
  }
  close(output[0]);
  EXPECT_TRUE(ended) << "the output stays open";
  // And the server is gone, its socket with it.
  for (int i = 0; i < 100 && socketOf(display); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(socketOf(display)) << display;
}

}  // namespace
