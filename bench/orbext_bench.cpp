// Calls of a remote add(long, long) through the CORBA module's entry point, as a
// macro makes them (argument conversion from macro values, the type lists of the
// interface information, the reply converted back), beside the same calls made
// with the broker's requests directly, in the same run against the omniORB test
// server on loopback, the two taking turns in blocks of 500. Prints both times
// and their ratio.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "benchargs.h"
#include "corbaobj.h"
#include "kvcorbahost.h"
#include "peers.h"

const char kUsage[] =
    "usage: orbext_bench [calls]\n"
    "  Calls of a remote add(long, long) through the CORBA module's entry point, as a\n"
    "  macro makes them (argument conversion from macro values, the type lists of the\n"
    "  interface information, the reply converted back), beside the same calls made\n"
    "  with the broker's requests directly, in the same run against the omniORB test\n"
    "  server on loopback, the two taking turns in blocks of 500.\n";

int main(int argc, char** argv) {
  BenchArguments(argc, argv, kUsage, 1);
  const int calls = argc > 1 ? std::atoi(argv[1]) : 10000;
  IrServer ir(true);
  const std::string repository = ir.repository;
  EchoServer server("", repository);
  if (server.echo.empty() || repository.empty()) {
    std::fprintf(stderr, "orbext_bench: the test servers did not start\n");
    return 1;
  }
  std::string error;
  if (KelLoadCorbaModule(KV_LIB_DIR "/liborbext.so", &error) != 0) {
    std::fprintf(stderr, "orbext_bench: %s\n", error.c_str());
    return 1;
  }
  auto setup = reinterpret_cast<void (*)(void**, void**, KelData)>(KelCorbaEntry("bldrSetupClassAndObjectExtP"));
  auto invoke = reinterpret_cast<KelData (*)(void*, const char*, KelData, int*)>(KelCorbaEntry("bldrInvokeMethodOnExtObj"));
  KelData designated = KvMakeArray(2);
  KelData reference = KvMakeArray(3);
  reference = KvAddIntToArray(reference, 0, 1);
  reference = KvAddStrToArray(reference, 2, server.echo.c_str());
  KelData classDesignation = KvMakeArray(3);
  classDesignation = KvAddIntToArray(classDesignation, 0, 0);
  classDesignation = KvAddStrToArray(classDesignation, 2, "Echo");
  designated = KvAddDataToArray(designated, 0, reference);
  designated = KvAddDataToArray(designated, 1, classDesignation);
  void* cls = nullptr;
  void* object = nullptr;
  setup(&cls, &object, designated);
  KvFreeData(designated);

  int32_t sum = 0;
  int flag = 0;
  auto macroCall = [&](int i) {
    KelData args = KvMakeArray(2);
    args = KvAddIntToArray(args, 0, i);
    args = KvAddIntToArray(args, 1, 1);
    KelData result = invoke(object, "add", args, &flag);
    sum += KvIntFromDataPtr(result) - i;
    KvFreeData(result);
    KvFreeData(args);
  };
  corba_object echo(server.echo.c_str());
  auto directCall = [&](int i) {
    std::unique_ptr<corba_request> r(echo.create_request("add"));
    r->writer()->write_long(i);
    r->writer()->write_long(1);
    r->invoke();
    int32_t result = 0;
    *r >> result;
    sum += result - i;
  };
  // One call of each first, so that both time calls on an open connection.
  macroCall(0);
  directCall(0);
  sum = 0;
  // The two kinds take turns in blocks, so that both see the same load on a
  // shared machine.
  using Clock = std::chrono::steady_clock;
  std::chrono::duration<double> module{0}, direct{0};
  const int block = 500;
  for (int done = 0; done < calls; done += block) {
    int n = std::min(block, calls - done);
    auto start = Clock::now();
    for (int i = done; i < done + n; i++) macroCall(i);
    module += Clock::now() - start;
    start = Clock::now();
    for (int i = done; i < done + n; i++) directCall(i);
    direct += Clock::now() - start;
  }
  if (sum != 2 * calls) std::fprintf(stderr, "orbext_bench: wrong results\n");
  std::printf("module entry:    %d calls in %.3f s\n", calls, module.count());
  std::printf("broker requests: %d calls in %.3f s\n", calls, direct.count());
  std::printf("ratio (module / direct): %.2f\n", module.count() / direct.count());
  return 0;
}
