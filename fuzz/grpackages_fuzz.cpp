// Fuzz target of the graphics packages: with the first byte even, the rest is a
// converter's error file that becomes a failed export's message; with it odd, the
// rest is KEL data text handed as its values to one of the dialogs' acceptances
// (the first byte picks which) and, as coefficients, to the trend-line texts. Each
// ends in an answer, a message or a macro error.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "cvtutl2.h"
#include "gedoc.h"
#include "grdialogs.h"
#include "grfiltlib.h"
#include "grgfx.h"
#include "kelguarded.h"
#include "kvdatafile.h"
#include "kvhostsvc.h"
#include "kvmodules.h"
#include "kvtaskmem.h"
#include "kvvalue.h"

namespace {

constexpr int kTask = 83;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 16)) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] % 2 == 0) {
    char name[] = "/tmp/grpkgfuzzXXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) return 0;
    if (write(fd, text.data(), text.size()) != ssize_t(text.size())) {
      close(fd);
      unlink(name);
      return 0;
    }
    close(fd);
    const std::string message = grExportMessage("out.png", name);
    unlink(name);
    if (message.compare(0, 22, "out.png: Export Failed") != 0) __builtin_trap();
    return 0;
  }
  GE* ge = nullptr;
  if (GrCreateSecondaryGFX(kTask, &ge) != 0) return 0;
  reInitGe(ge);
  tAddToPaintList(ge, makeThing(ge, TEXT, &ge->defAttr), -1, 0);
  KelData value = KV_NULL;
  std::string copy = text;
  KelGuarded([&] { value = KvReadKelDatumFromBuf(copy.data()); });
  const auto& acceptances = grDialogAcceptances();
  const GrDialogAcceptance& d = acceptances[(data[0] / 2) % acceptances.size()];
  KelGuarded([&] {
    GrAcceptance a = d.accept(ge, value);
    KvFreeData(a.values);
  });
  std::vector<double> coefficients;
  if (KvIsArray(value))
    for (int i = 0; i < KvArraySize(value) && i < 12; i++) {
      const KelData v = KvArrayElement(value, i);
      coefficients.push_back(KvIsInt(v) ? KvIntFromDataPtr(v) : KvIsFloat(v) ? KvFloatFromDataPtr(v) : 0);
    }
  for (const char* kind : {"linear", "log10", "power", "exponential", "polynomial", "moving avg"})
    KelGuarded([&] { grTrendDisplayStrings(kind, coefficients, value); });
  KvFreeData(value);
  KvFreeGFX(ge);
  KvTaskFreeMemory(kTask);
  return 0;
}
