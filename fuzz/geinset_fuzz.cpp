// Fuzz target of the inset descriptions: any bytes read as macro data text and handed
// to the reader of the macro description, to the host's record reader and to the
// paste of an inset, and the bytes themselves as a binary value (cut or padded to
// the record's length as well).
// A reader answers with its result; nothing faults and nothing leaks.
#include <cstddef>
#include <cstdint>
#include <string>

#include "gedoc.h"
#include "geinset.h"
#include "gexfer.h"
#include "geshell.h"
#include "kvdatafile.h"
#include "kvinset.h"
#include "kvvalue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  std::string text(reinterpret_cast<const char*>(data), size);
  const KelData value = KvReadKelDatumFromBuf(text.data());
  GE* ge = grMainInit(79, 0, 1);
  if (!ge) {
    KvFreeData(value);
    return 0;
  }
  initGE(ge, 1);
  KvErrorCatcher catcher;
  InsetOptions o;
  HostInsetData h;
  try {
    extractInsetFromKEL(ge, value, &o);
    geInsetOptionsToHost(ge, &o, &h);
    KvExtractInsetFromKEL(value, &h);
    grCreateInsetFromPaste(value, ge);
  } catch (const KvException&) {
  }
  KvFreeData(value);
  std::string record(reinterpret_cast<const char*>(data), size);
  for (size_t length : {size, size_t(kInsetDataSize)}) {
    record.resize(length, '\0');
    const KelData bytes = KvMakeBinaryData(int(record.size()), record.data());
    if (KvExtractInsetFromKEL(bytes, &h) == 0) {
      // What was read is written again.
      const KelData again = KvMakeInsetData(&h);
      KvFreeData(again);
    }
    KvFreeData(bytes);
  }
  grFreeGraphic(ge);
  return 0;
}
