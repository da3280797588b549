// Fuzz target of field evaluation: every document the reader accepts and the
// structure check passes has every field compiled and evaluated, with the date
// clock taken from the input and every macro the fields call answered (or failed)
// with values made from the input's bytes, then every field evaluated again. An evaluation may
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
#include "wpnotice.h"

namespace {

std::time_t clockValue = 0;
std::time_t inputClock() { return clockValue; }

// The input's bytes, read round and round, as the macros' answers.
const uint8_t* answerBytes = nullptr;
size_t answerSize = 0, answerAt = 0;
int nextByte() { return answerSize ? answerBytes[answerAt++ % answerSize] : 0; }

// A macro value: an integer, a text cut from the input, a truth, or an array of
// such values (beads in their macro-array form among them by chance).
KelData makeValue(int depth) {
  const int kind = nextByte() % (depth < 3 ? 5 : 3);
  if (kind == 0) return KvMakeIntData(nextByte() % 40 - 2);
  if (kind == 1) {
    std::string t;
    for (int n = nextByte() % 12; n > 0; --n) t += char(nextByte());
    return KvMakeStrData(int(t.size()), t.c_str());
  }
  if (kind == 2) return KvMakeBoolData(nextByte() & 1);
  KelData a = KvMakeArray(0);
  for (int i = 0, n = nextByte() % 8; i < n; ++i) a = KvAddDataToArray(a, i, makeValue(depth + 1));
  return a;
}

int inputInterpreter(WPX*, const char*, const KelData*, int, KelData* result) {
  *result = makeValue(0);
  return nextByte() % 5 == 0 ? 5 : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  KvServeHostTempFiles();
  clockValue = 0;
  for (size_t i = 0; i < size && i < 4; ++i) clockValue = clockValue * 251 + data[i];
  WpFieldClockHook = inputClock;
  answerBytes = data;
  answerSize = size;
  answerAt = 4;
  WpFieldMacroHook = inputInterpreter;
  WpMacroSecurityForbiddenHook = [](const char*) { return nextByte() % 7 == 0 ? 1 : 0; };
  WPX* wp = WpAllocGlobalStuct(0, 0);
  WpReadInfo info;
  if (WpReadDocBuffer(wp, &info, std::string(reinterpret_cast<const char*>(data), size).c_str()) == 0) {
    wp->undoRecording = true;
    wp->htmlMode = nextByte() % 3;
    wp->viewHtmlTags = nextByte() & 1;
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
  WpFieldMacroHook = nullptr;
  WpMacroSecurityForbiddenHook = nullptr;
  WpFuzzFreeInstance(wp);
  return 0;
}
