// gfxdown: the revision filter that writes a graphics document of revision 4.20 as
// revision 4.00, for older readers. It is installed in the suite's filters directory
// under the name the revision machinery forms for that step ("gr420400") and run as a
// KEL service: command 1 carries [input, output, temporary directory, suite
// directory, separator, host socket]. The codec reads the document; the converter's
// 4.00 writer writes it.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "agwrite.h"
#include "cvtstate.h"
#include "fontlayer.h"
#include "gedoc.h"
#include "kgwrite.h"
#include "kvclient.h"
#include "kvstart.h"
#include "kvsvcmain.h"
#include "kvusage.h"
#include "mlread.h"
#include "ofruntime.h"
#include "revfilt.h"
#include "xlt.h"

namespace {

constexpr const char* kName = "gfxdown";

struct Request {
  std::string in, out, temp, suite, slash, socket;
};
Request request;

// A document and its reading and writing states, released whatever happens.
struct Conversion {
  GE ge{};
  CvtState in{}, out{};
  Conversion() {
    ResetGEstate(&ge);
    mlInit(&ge, &in);
    mlInit(&ge, &out);
    in.fileName[0] = out.fileName[0] = 0;
  }
  ~Conversion() {
    mlCleanupCvt(&ge, &in);
    mlCleanupCvt(&ge, &out);
    mlFreeDocument(&ge);
  }
};

void Gr420Init() {
  int flag = -1;
  if (kvtInitFonts(&flag) != 1) KvError(1, XLT("Unable to initialize font cache"), kName);
}

void Gr420DoIt() {
  Conversion c;
  c.in.fileName = c.in.nameBuf;
  std::snprintf(c.in.fileName, sizeof c.in.nameBuf, "%s", request.in.c_str());
  if (const int status = grRead(&c.ge, &c.in, nullptr, 0))
    KvError(status, XLT("Error reading graphics document"), request.in.c_str());
  c.out.fileName = c.out.nameBuf;
  std::snprintf(c.out.fileName, sizeof c.out.nameBuf, "%s", request.out.c_str());
  if (ag400Write(&c.ge, &c.out, nullptr, nullptr)) KvError(1, XLT("Error writing output file"), request.out.c_str());
}

void RunMyProgram(KelData data) {
  if (KvArraySize(data) < 6) KvError(1, XLT("Bad arguments to filter"), kName);
  request = {KvStrFromArray(data, 0), KvStrFromArray(data, 1), KvStrFromArray(data, 2),
             KvStrFromArray(data, 3), KvStrFromArray(data, 4), KvStrFromArray(data, 5)};
  if (request.slash.empty()) request.slash.push_back('/');
  // The codec's look-ups of the suite and its temporary files.
  RuveTempDir = request.temp.data();
  RuveCorvexDir = request.suite.data();
  DirSlash = request.slash.c_str();
  KvSocketName = request.socket;
  Gr420Init();
  Gr420DoIt();
}

int failedCode = 0;
std::string failedText, failedSource;

// KvError turned into an exception, so that the document is released and a
// partial output never left before the error reply.
bool RunRequest(KelData data) {
  KvErrorCatcher catcher;
  try {
    RunMyProgram(data);
    return true;
  } catch (const KvException& e) {
    failedCode = e.code;
    failedText = e.message;
    failedSource = e.source;
    return false;
  }
}

KelData Dispatch(int code, KelData data, int*) {
  if (code < 0) return KvDfltDispatch(code, data);
  if (code == 1 && !RunRequest(data)) {
    KvError(failedCode, failedText.c_str(), failedSource.c_str());
    std::exit(-1);
  }
  return KV_NULL;
}

}  // namespace

int main(int argc, char** argv) {
  KvProgramStart();
  KvHelpExit(argc, argv, "usage: gfxdown (run as a KEL service by the revision machinery, installed as filters/gr420400)\n"
               "  command 1: [input, output, temporary directory, suite directory, separator, host socket]\n"
               "  writes the revision-4.20 graphics document input as revision 4.00 to output\n");
  KvDispatch = Dispatch;
  kelmain(argc, argv);
}
