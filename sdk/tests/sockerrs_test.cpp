// The fatal reporters, run to their end in a child process: the line they print
// on standard output and the way the process ends.
#include "sockerrs.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// Standard output goes to standard error in the child, where the death test
// matcher sees it.
void StdoutToStderr() { dup2(2, 1); }

TEST(KvErrnoError, PrintsTheSystemTextAndExitsWithErrno) {
  struct Case {
    int err;
    const char* text;
    std::string line;
    int status;
  } cases[] = {
      {EACCES, "socket", std::string("socket: ") + std::strerror(EACCES) + "\n", 13},
      {ENOENT, "/tmp/x", std::string("/tmp/x: ") + std::strerror(ENOENT) + "\n", ENOENT},
      {ECONNREFUSED, "bind", std::string("bind: ") + std::strerror(ECONNREFUSED) + "\n", ECONNREFUSED},
      {-1, "io", "io: Error number -1\n", 255},
      {200, "io", "io: Error number 200\n", 200},
  };
  for (const Case& c : cases) {
    EXPECT_EXIT(
        {
          StdoutToStderr();
          errno = c.err;
          KvErrnoError(c.text);
        },
        testing::ExitedWithCode(c.status), testing::Eq(c.line))
        << "errno " << c.err;
  }
}

TEST(KvIntErrAbort, PrintsTheTextThenAborts) {
  EXPECT_EXIT(
      {
        StdoutToStderr();
        KvIntErrAbort("bad channel 7");
      },
      testing::KilledBySignal(SIGABRT), testing::Eq("bad channel 7\n"));
}

}  // namespace
