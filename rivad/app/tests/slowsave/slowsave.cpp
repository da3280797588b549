// Loaded before the C library into a program under test: each fsync waits the
// milliseconds KV_TEST_SLOW_FSYNC_MS gives before it runs, so that a save lasts
// long enough for a test to see what the window shows while it saves.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>

extern "C" int fsync(int fd) {
  using Fsync = int (*)(int);
  static const Fsync real = reinterpret_cast<Fsync>(dlsym(RTLD_NEXT, "fsync"));
  if (const char* ms = std::getenv("KV_TEST_SLOW_FSYNC_MS")) usleep(useconds_t(std::atoi(ms)) * 1000);
  return real ? real(fd) : 0;
}
