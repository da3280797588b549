// Fuzz target of field evaluation: every document the reader accepts and the
// structure check passes has every field compiled and evaluated, with the date
// clock taken from the input, then every field evaluated again. An evaluation may
// end with an internal error, as its command would; a document that was legal
// must stay legal, and nothing may crash.
// Built as a libFuzzer target with KV_FUZZ, and otherwise linked with the replay
// program over the reader's fixtures.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "wpapp.h"
#include "wpassert.h"
#include "wpcompile.h"
#include "wpevaluators.h"
#include "wpfield.h"
#include "wpinstance.h"

namespace {

std::time_t clockValue = 0;
std::time_t inputClock() { return clockValue; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  KvServeHostTempFiles();
  clockValue = 0;
  for (size_t i = 0; i < size && i < 4; ++i) clockValue = clockValue * 251 + data[i];
  WpFieldClockHook = inputClock;
  WPX* wp = WpAllocGlobalStuct(0, 0);
  WpReadInfo info;
  if (WpReadDocBuffer(wp, &info, std::string(reinterpret_cast<const char*>(data), size).c_str()) == 0) {
    wp->undoRecording = true;
    bool legal = WpVerifyDocumentStructure(wp, true) == 0 && WpFuzzLegalityReport(wp).empty();
    if (legal) {
      try {
        WpCompileAllFields(wp);
        WpEvalAllFields(wp);
        WpEvalAllFields(wp);
      } catch (const WpAssertion&) {
        legal = false;  // the command ended part way, as it would in the task
      }
      std::string after = WpFuzzLegalityReport(wp);
      if (legal && !after.empty()) {
        std::fprintf(stderr, "a legal document is no longer legal after evaluating its fields:\n%s", after.c_str());
        std::abort();
      }
    }
  }
  WpFieldClockHook = nullptr;
  WpFuzzFreeInstance(wp);
  return 0;
}
