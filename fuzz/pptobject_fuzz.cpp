// Fuzz target of the presentation filter's picture and object path. The first
// byte picks what the rest is:
//   0: the body of a blip record of each picture type and instance, whose picture
//      data are located within the body;
//   1: the body of an object storage record as it stands (stated size, deflated
//      bytes), inflated within its bound;
//   other: a compound file, deflated here into a storage record whose stated size
//      is right or (byte odd) far too large, inflated, written to a temporary file
//      and read as the chart program's storage into a document.
// Nothing is read outside a body, and no temporary file is left behind.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <zlib.h>

#include "cvtstate.h"
#include "gedoc.h"
#include "pptchart.h"
#include "pptstate.h"
#include "stg.h"

namespace {

void quietReport(int, const char*) {}
void quietStgError(int, const char*, const char*) {}
void quietLog(const char*) {}

struct Document {
  pptInfo info;
  Document() {
    info.geState = new GE{};
    info.cvtState = new CvtState{};
    ResetGEstate(info.geState);
    mlInit(info.geState, info.cvtState);
    info.OleReportError = quietReport;
    info.OleReportStgError = quietStgError;
    info.OleLogString = quietLog;
    info.StgOpenStorage = StgOpenStorage;
    ppt = &info;
  }
  ~Document() {
    mlCleanupCvt(info.geState, info.cvtState);
    mlFreeDocument(info.geState);
    delete info.cvtState;
    delete info.geState;
    ppt = nullptr;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  const uint8_t mode = data[0];
  const std::vector<char> body(data + 1, data + size);
  const int n = int(body.size());
  Document doc;
  GE* ge = doc.info.geState;
  if (mode == 0) {
    for (uint32_t type = 61466; type <= 61471; ++type)
      for (uint32_t instance : {0x3D4u, 0x216u, 0x46Au, 0x6E0u, 0x6E1u, 0x7A8u}) {
        const PptBlipData d = pptBlipData(type, instance, body.data(), n);
        if (d.offset >= 0 && (d.offset > n || d.length < 0 || d.offset + d.length > n)) std::abort();
      }
    return 0;
  }
  if (mode == 1) {
    size_t inflated = 0;
    if (uint8_t* bytes = doExOleObjStg(ge, body.data(), n, &inflated)) gfree(ge, bytes);
    return 0;
  }
  uLongf packedSize = compressBound(uLong(n));
  std::string record(4 + packedSize, '\0');
  if (compress(reinterpret_cast<Bytef*>(record.data() + 4), &packedSize, reinterpret_cast<const Bytef*>(body.data()),
               uLong(n)) != Z_OK)
    return 0;
  record.resize(4 + packedSize);
  const uint32_t stated = mode % 2 ? 0x7FFFFFF0u : uint32_t(n);
  std::memcpy(record.data(), &stated, 4);
  size_t inflated = 0;
  uint8_t* bytes = doExOleObjStg(ge, record.data(), int(record.size()), &inflated);
  if (!bytes) return 0;
  const std::string path = get_tmp_name();
  if (!path.empty()) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f) {
      std::fwrite(bytes, 1, inflated, f);
      std::fclose(f);
      ppt_read_book_stream97(ge, doc.info.cvtState, path);
    }
    unlink(path.c_str());
  }
  gfree(ge, bytes);
  return 0;
}
