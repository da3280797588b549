// The omniORB client of the broker's tests and bench:
//   echoclient callback <IOR> <oneway|twoway> [count]   calls the Callback
//       operations on the reference (two-way calls with a 5-second time-out) and
//       prints "OK" or the exception;
//   echoclient bench <IOR> <count>    makes count calls of Echo::both and prints
//       the seconds taken.
#include <omniORB4/CORBA.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kvtest.hh"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: echoclient callback|bench IOR ...\n");
    return 2;
  }
  // The broker answers Requests only, so the client sends no LocateRequest
  // before its first call.
  const char* options[][2] = {{"verifyObjectExistsAndType", "0"}, {nullptr, nullptr}};
  int orbArgc = 1;
  CORBA::ORB_var orb = CORBA::ORB_init(orbArgc, argv, "omniORB4", options);
  try {
    CORBA::Object_var object = orb->string_to_object(argv[2]);
    if (std::strcmp(argv[1], "bench") == 0) {
      KvTest::Echo_var echo = KvTest::Echo::_narrow(object);
      long n = std::atol(argv[3]);
      auto start = std::chrono::steady_clock::now();
      for (long i = 0; i < n; i++) echo->both(CORBA::Long(i), "argument");
      std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
      std::printf("%.6f\n", took.count());
    } else {
      omniORB::setClientCallTimeout(5000);
      KvTest::Callback_var callback = KvTest::Callback::_unchecked_narrow(object);
      int count = argc > 4 ? std::atoi(argv[4]) : 1;
      for (int i = 0; i < count; i++) {
        if (std::strcmp(argv[3], "oneway") == 0) callback->ping();
        else callback->poke();
      }
      std::printf("OK\n");
    }
  } catch (const CORBA::Exception& e) {
    std::printf("EXCEPTION %s\n", e._name());
    orb->destroy();
    return 1;
  }
  orb->destroy();
  return 0;
}
