// The graphics task's outside input: option words, profile values and a profile
// change, and drop bodies. The first byte picks the input; the rest is its text,
// split at newlines into words (options) or into a key and a value (profile).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "gedoc.h"
#include "geloop.h"
#include "geshell.h"
#include "ofruntime.h"

namespace {

std::vector<std::string> lines(const uint8_t* data, size_t size) {
  std::vector<std::string> out(1);
  for (size_t i = 0; i < size; i++) {
    if (data[i] == '\n') out.emplace_back();
    else out.back() += char(data[i]);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int kind = data[0] % 3;
  const std::vector<std::string> words = lines(data + 1, size - 1);
  static const int kKeys[] = {5262, 5263, 5264, 5265, 5319, 5318, 5360, 5361, 5266, 5234, 5239, 5362,
                              5364, 5231, 5365, 5232, 5363, 5300, 5301, 5302, 5303, 5304, 5305, 5306,
                              5307, 5238, 5242, 5196, 5366};
  std::vector<std::string> keys;
  if (kind == 1)
    for (size_t i = 0; i < words.size(); i++) {
      keys.push_back(std::to_string(kKeys[i % (sizeof kKeys / sizeof *kKeys)]));
      UPSetByName(keys.back().c_str(), words[i].c_str());
    }
  GE* ge = grMainInit(77, 0, 1);
  if (!ge) return 0;
  if (kind == 0) {
    std::vector<char*> argv{const_cast<char*>("ge")};
    for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
    grParseArgs(ge, int(argv.size()), argv.data());
  } else if (kind == 1) {
    for (const std::string& k : keys) GEFetchProfile(ge, k.c_str());
    GEFetchProfile(ge, words[0].c_str());
  } else {
    GeSysEvent drop{};
    std::memcpy(&drop, data + 1, std::min(size - 1, sizeof drop));
    drop.event = 5;
    doSysDrop(ge, &drop);
  }
  grFreeGraphic(ge);
  for (const std::string& k : keys) UPSetByName(k.c_str(), nullptr);
  return 0;
}
