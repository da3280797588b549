// A stand-in graphics module for the lazy-import tests: an export table with the
// memory imports the spreadsheet binds, and a count of the calls that reached it.
#include <cstddef>
#include <cstdlib>

struct Entry {
  const char* name;
  void* function;
};

extern "C" {
int fakeGeCalls = 0;
}

namespace {

void* fakeGloc(void*, size_t size) {
  ++fakeGeCalls;
  return std::malloc(size);
}
void fakeGfree(void*, void* block) {
  ++fakeGeCalls;
  std::free(block);
}
int fakeIsPie(void*, const char*) {
  ++fakeGeCalls;
  return 7;
}

const Entry kTable[] = {
    {"GEIsPieChart", reinterpret_cast<void*>(fakeIsPie)},
    {"gfree", reinterpret_cast<void*>(fakeGfree)},
    {"gloc", reinterpret_cast<void*>(fakeGloc)},
    {nullptr, nullptr},
};

}  // namespace

extern "C" const Entry* GEGetExportTable() { return kTable; }
