// The older Interleaf reader: the file check of the versions before 8.0 and the
// stream head with this program's number and units; the text, frames and tables
// go through the Interleaf module's reader.
#include "fromil.h"

#include <cctype>
#include <initializer_list>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "il5.h"
#include "vdio.h"
#include "vdkit.h"
#include "vifrec.h"

namespace {

constexpr int kOldProgNum = 21;

const char* sourceName() { return InFileName && *InFileName ? InFileName : "standard input"; }

int refuse(const char* format) {
  snprintf(vdErrMsg, sizeof vdErrMsg, format, sourceName());
  CreateErrMsgFile(VD_ERR_TYPE, vdErrMsg, InFileName);
  if (ErrType == 0) ReportError(VD_ERR_TYPE);
  return ErrType;
}

void initRead() {
  PutBControl(IPROGNUM, kOldProgNum);
  PutThouUnits();
  for (int v : {8, 2, 0}) PutXBControl(SUPPORT, v);
  PutBControl(FIRSTPG, 1);
  PutIControl(FONTSIZE, 1000);
  if (Display >= 2) printf("Initialized.\n");
}

// A reference: to the page ("Page #" first) or to the autonumber of its tag.
void autoRef() {
  static const char* const kProps[] = {"Tag", "Value"};
  Iil5GetName();
  PutBControl(ANUMREF, strcmp(NameBuf, "Page #") == 0 ? 2 : 1);
  Iil5SkipComma();
  Iil5GetPropName();
  while (ErrType == 0) {
    if (!NameBuf[0] && (Il5Peek() == '>' || Il5Peek() < 0)) break;
    switch (Iil5CheckName(kProps, 2)) {
      case 0:
        Iil5GetName();
        PutSControl(ANUMTAG, NameBuf);
        break;
      case 1:
        PutBControl(ANUMVAL, 1);
        Iil5GetAutoVal(nullptr);
        PutBControl(ANUMVAL, 0);
        break;
      default: break;
    }
    if (Iil5ClearProp()) break;
    Iil5GetPropName();
  }
  PutBControl(ANUMREF, 0);
}

Il5Edition kOlder = {kOldProgNum, IilOldCheckFileID, initRead, "There were %d problems with graphic data.\n",
                           autoRef};

}  // namespace

int IilOldCheckFileID() {
  if (Display >= 2) printf("Reading input. . .\n");
  // A header without a version is read without a check.
  int head = Il5ReadHeadToVersion();
  if (head < 0) return ReportError(VD_ERR_TYPE);
  if (head == 0) return 0;
  if (head == 2) {
    ReportCutSource("inside its header");
    return 0;
  }
  OPSver = 0;
  char version[4] = {};
  if (Il5Peek() >= 0 && !isdigit(Il5Peek())) Il5Get();  // one other character may come first
  if (isdigit(Il5Peek())) {
    for (int i = 0; i < 3 && Il5Peek() >= 0; ++i) version[i] = char(Il5Get());
    bool form = isdigit(uint8_t(version[0])) && version[1] == '.' && isdigit(uint8_t(version[2]));
    if (!form) return refuse("!OPS Version of %s is unknown.\n");
    if (version[0] >= '8')
      return refuse("!OPS Version of %s is beyond scope of this\n\tfilter. Try higher Interleaf source format.\n");
    OPSver = (version[0] - '0') * 10 + (version[2] - '0');
    if (Display >= 2) printf("OPS version is %d.%d.\n", OPSver / 10, OPSver % 10);
  }
  int c;
  while ((c = Il5Get()) >= 0 && c != '>') {
  }
  if (c < 0) ReportCutSource("inside its header");
  Il5SkipWhite();
  if (Display >= 2) printf("Initializing. . .\n");
  return 0;
}

int IilOldReadInput() {
  kOlder.graphOutput = ArgC > 4 && ArgV[4] ? atoi(ArgV[4]) : 0;
  il5Edition = &kOlder;
  return Iil5ReadInput();
}
