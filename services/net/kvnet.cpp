// kvnet: the service daemon, a service program on the SDK's service main. Its
// requests are handled in kvnetd.cpp.
#include "kvclient.h"
#include "kvnetd.h"
#include "kvsvcmain.h"

int main(int argc, char** argv) {
  KvDispatch = KvNetDispatch;
  kelmain(argc, argv);
}
