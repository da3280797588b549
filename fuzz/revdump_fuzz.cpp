// Fuzz target of the revision filter's dump reader: any bytes after a header line
// are read as a spreadsheet dump (joined lines, star lines, embedded documents,
// object, attribute and row lines) and rewritten to /dev/null; a malformed line is
// copied or refused with an error, never a fault.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "kvvalue.h"
#include "revfilt.h"
#include "ssrevdump.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RuveCorvexDir = nullptr;   // embedded graphics stay as they are
  RevFilterState s;
  s.progName = "ss400311";
  s.convVersion = 311;
  s.tempDir = "/tmp";  // pictures get fresh names there and are removed once read
  s.dirSlash.assign(1, '/');
  std::string text = "*BEGIN SPREADSHEETS VERSION=400 ENCODING=7BIT\n";
  text.append(reinterpret_cast<const char*>(data), size);
  s.in = fmemopen(text.data(), text.size(), "r");
  s.out = std::fopen("/dev/null", "w");
  if (s.in && s.out) {
    KvErrorCatcher catcher;
    try {
      RewriteDump(s);
    } catch (const KvException&) {
    }
  }
  ResetFilterState(s);
  return 0;
}
