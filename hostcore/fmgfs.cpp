// The font-service calls that the X font service client library lacks. A server
// that has none of these requests has no font path of its own to list and cannot
// be told to reconfigure: these answer as such a server does.
#include "fmgfs.h"

extern "C" {

char** FSListFPEs(FSServer*, int* count) {
  if (count) *count = 0;
  return nullptr;
}

int FSFreeFPEList(char**) { return 0; }

int FSReconfigureServer(FSServer*) { return 0; }

}
