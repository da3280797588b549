// Fuzz target of the Dedir document reader and writer: any bytes, read into a
// fresh instance from memory, must end the read cleanly: a document, or a
// line-numbered message. A document read is saved; what is saved must read back,
// and settle to the same bytes from its second save on.
// Built as a libFuzzer target with KV_FUZZ, and otherwise linked with the replay
// program over the reader's fixtures.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ofruntime.h"
#include "wpapp.h"
#include "wpmarks.h"
#include "wpput.h"
#include "wpread.h"
#include "wpundo.h"
#include "wpwrite.h"

namespace {

// Reads text into a fresh instance and, when it reads, saves it into *saved.
// Returns the read's status (0 for a document), or -1 when the save failed.
int readAndSave(const std::string& text, std::string* saved) {
  WPX* wp = WpAllocGlobalStuct(0, 0);
  WpReadInfo info;
  int status = WpReadDocBuffer(wp, &info, text.c_str());
  if (status == 0 && WpWriteDocToBuffer(wp, &info.file, saved, false) != 0) status = -1;
  // Freed beads that held field values leave those to the undo log, which goes
  // with the instance.
  WpFreeGlobalStruct(wp);
  return status;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A model built by the program rather than read (a minimal document's style
  // with attribute groups left unset) takes the read defaults at its first
  // save; from the second save on the bytes stay the same.
  std::string saves[3];
  if (readAndSave(std::string(reinterpret_cast<const char*>(data), size), &saves[0]) != 0) return 0;
  for (int i = 1; i < 3; ++i) {
    int status = readAndSave(saves[i - 1], &saves[i]);
    if (status != 0) {
      std::fprintf(stderr, "saved document does not read back (status %d):\n%s\n", status, saves[i - 1].c_str());
      std::abort();
    }
  }
  if (saves[2] != saves[1]) {
    std::fprintf(stderr, "saved document changes at its next save:\n%s\n----\n%s\n", saves[1].c_str(),
                 saves[2].c_str());
    std::abort();
  }
  return 0;
}
