// A kit program for the skeleton's tests: its kind and its body are chosen through
// the environment (KIT_KIND: I, O or C; KIT_ACTION: what ReadInput does).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "vdio.h"
#include "vdkit.h"

void InitTran() {
  const char* kind = getenv("KIT_KIND");
  TransType = kind && *kind ? kind[0] : 'O';
  if (TransType == 'I') {
    InFileName = "TESTFILE.IN";
    OutFileName = "TESTFILE.BRM";
  }
}

int ReadInput() {
  const char* action = getenv("KIT_ACTION");
  if (!action) action = "copy";
  InitInBuf(256);
  InitOutBuf(260);
  if (strncmp(action, "error ", 6) == 0) return ReportError(atoi(action + 6));
  if (strcmp(action, "args") == 0) {
    for (int i = 0; i < ArgC; i++) {
      PutString(ArgV[i]);
      PutOut('\n');
    }
    PutDigit(unsigned(Display));
    PutOut(' ');
    PutDigit(unsigned(ErrLock));
    PutOut(' ');
    PutString(VdTempDir);
    PutOut('\n');
    return ErrType;
  }
  // Side files as the writers make them: one made new, a chain picture moved to a
  // name of the writer's and another taken in; then KIT_ERR, if given, fails the run.
  if (strcmp(action, "side") == 0) {
    if (FILE* f = VdCreateNewFile("made.side")) {
      fputs("side", f);
      fclose(f);
    } else {
      return ReportError(VD_ERR_OPEN_DST);
    }
    if (!VdMoveSideFile("vdimage.1", "moved.1")) return ReportError(VD_ERR_WRITE);
    VdConsumeSideFile("vdimage.2");
    if (const char* err = getenv("KIT_ERR")) return ReportError(atoi(err));
  }
  const char* src = InFileName ? InFileName : "";
  if (strncmp(action, "report ", 7) == 0) CreateErrMsgFile(strtoul(action + 7, nullptr, 10), getenv("KIT_TEXT"), src);
  while (!Done && ErrType == 0) {
    int c = GetIn();
    if (Done && c == 26) break;
    PutOut(c);
  }
  if (strcmp(action, "report 0") == 0 && getenv("KIT_TEXT2"))
    CreateErrMsgFile(7, getenv("KIT_TEXT2"), src);
  return ErrType;
}
