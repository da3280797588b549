// Fuzz target of the Word readers' picture reader: any bytes taken as a PIC
// record and its picture end in graphic records, a refusal or error 4, never in
// a fault or a read outside the bytes.
#include <cstddef>
#include <cstdint>

#include "kitrun.h"
#include "wwpic.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  KitRunOver(data, size, [&] {
    InitTran();
    ww::PicPlace place;
    place.isChar = (size & 1) != 0;
    place.pcHorz = place.pcVert = int(size % 4);
    ww::ConvertPicture(data, size, place);
  });
  return 0;
}
