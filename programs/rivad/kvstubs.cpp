// The stand-alone layer of the Dedir conversion programs.
#include "kvstubs.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "ofruntime.h"
#include "wpapp.h"
#include "wpattrs.h"
#include "wpmarks.h"
#include "wpput.h"
#include "wpundo.h"

namespace {
int rev2Stop(WPX*, WpReadInfo*, const char*, std::string*) { KvStubCalled("WpConvertRev2File"); }
}  // namespace

void KvInstallStandaloneStubs() {
  WpRev2Converter = rev2Stop;
  // The programs' profile: the "key: value" file that KV_STANDALONE_PROFILE names.
  if (const char* path = std::getenv(kStandaloneProfileVariable); path && *path) standaloneReadProfile(path);
  UPbyNameFromStandaloneProfile(true);
}

WPX* KvStandaloneInstance() {
  WPX* wp = WpAllocGlobalStuct(0, 0);
  EdInitPooledAttrs(wp);
  return wp;
}

void KvFreeStandaloneInstance(WPX* wp) {
  WpFreeGlobalStruct(wp);
}

int KvExitStatus(int status) { return status >= 1 && status <= 255 ? status : status ? 1 : 0; }
