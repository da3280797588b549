// cpagein: the filter after the input modules of DOS word processors. It turns the
// bytes of the DOS code page given as its parameter (437, 850, 860, 863 or 865)
// into named characters (SPECIALC records), and the one-byte SPECIALC records of
// the control range into their names.
#include <cstdlib>

#include "vdcpage.h"
#include "vdio.h"
#include "vdkit.h"
#include "vdstream.h"

namespace {

// Streams whose input modules write named characters already: copied unchanged.
constexpr int kNamedPrograms[] = {1, 2, 21, 22, 24, 26};

const VdCpEntry* gList = nullptr;  // the list of the chosen code page

void translateByte(int c) {
  const char* name = nullptr;
  if (c >= 127 && !(name = VdCpNameOf(DOSchars, uint8_t(c)))) name = VdCpNameOf(gList, uint8_t(c));
  if (name)
    PutSControl(SPECIALC, name);
  else
    PutOut(c);
}

void translateRecord() {
  const char* name = nullptr;
  if (CCode1 == SPECIALC && VifArgLength() == 1 && BControl < 32) name = VdCpNameOf(DOSchars, BControl);
  if (name)
    PutSControl(SPECIALC, name);
  else
    VdPutRecord();
}

}  // namespace

void InitTran() { VdInitFilter(); }

int ReadInput() {
  InitInBuf(1024);
  InitOutBuf(1024);
  if (!VdStreamHeadOk()) return ReportError(VD_ERR_TYPE);
  int program = VdStreamProgram();
  for (int p : kNamedPrograms)
    if (p == program) {
      VdCopyFiles();
      return ErrType;
    }
  const char* param = VdFilterParam();
  if (!param) return ReportError(VD_ERR_ARGS);
  gList = VdCpList(atoi(param));
  VdFilterStream(translateByte, translateRecord);
  return ErrType;
}
