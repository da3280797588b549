// fromvif: the input module for a source that already is an intermediate stream.
// It checks the stream head and copies the source to the target unchanged, block
// by block, so that memory stays the same whatever the size.
#include "vdio.h"
#include "vdkit.h"
#include "vdstream.h"

// Built as an output module: it reads a stream, like the modules that consume one.
void InitTran() { TransType = 'O'; }

int ReadInput() {
  InitInBuf(1024);
  InitOutBuf(1024);
  if (!VdStreamHeadOk()) return ReportError(VD_ERR_TYPE);
  VdCopyFiles();
  return ErrType;
}
