// kvnet: the service daemon, a service program on the SDK's service main. Its
// requests are handled in kvnetd.cpp, one at a time, while every connection is read
// side by side: a client that is slow to send holds up nobody else.
#include "kvclient.h"
#include "kvnetd.h"
#include "kvstart.h"
#include "kvsvcmain.h"
#include "rpcserver.h"

int main(int argc, char** argv) {
  KvProgramStart();
  KvDispatch = KvNetDispatch;
  KvServeSideBySide = 1;
  kelmain(argc, argv);
}
