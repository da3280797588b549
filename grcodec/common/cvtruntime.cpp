// The run-time services a conversion library brings along into programs that run
// without the suite's host: plain allocation, the environment, and the abort and
// signal handlers. Every abort ends the program with a non-zero status, so that a
// calling script never takes a failed conversion for a finished one.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cvtstate.h"

void* CVTrealloc(void* block, size_t size) { return block ? std::realloc(block, size) : std::malloc(size); }

void* TrueMalloc(size_t size) { return std::malloc(size); }

void TrueFree(void* block) { std::free(block); }

char* THIMgetenv(const char* name) { return std::getenv(name); }

void* KvSetDrawableOfWidget(void*, void* drawable) { return drawable; }

void filtabort(const char* name) {
  std::fprintf(stderr, "%s called\n", name);
  std::exit(1);
}

void badAssert() { filtabort("badAssert"); }
void getFlags() { filtabort("getFlags"); }
void mlInMatrix() { filtabort("mlInMatrix"); }
void mlOutMatrix() { filtabort("mlOutMatrix"); }

void GECVT_assert(int condition, CvtState* st) {
  if (condition) return;
  if (st && st->file) std::fclose(st->file);
  std::exit(1);
}

void HardErrhandler(int status, const char* message) {
  std::fprintf(stderr, "%s\n", message);
  std::exit(status);
}

namespace {

// A signal handler may only write and leave: no stdio, no exit handlers.
[[noreturn]] void signalExit(int status, const char* message) {
  const size_t n = std::strlen(message);
  ssize_t r = write(2, message, n);
  r = write(2, "\n", 1);
  (void)r;
  _exit(status);
}

}  // namespace

void Segvhandler(int) { signalExit(11, "Segmentation Violation"); }
void Bushandler(int) { signalExit(7, "Bus Error"); }
void Traphandler(int) { signalExit(5, "Trace/BPT trap"); }
