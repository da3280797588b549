// Synchronous calls per second through the broker, beside omniORB's own C++
// client making the same calls in the same run: 10,000 calls of an operation with
// a long and a string argument and a long result, to the omniORB test server on
// loopback. Prints both rates and their ratio.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "benchargs.h"
#include "corbaobj.h"
#include "peers.h"

const char kUsage[] =
    "usage: orbcalls_bench [calls]\n"
    "  Synchronous calls per second through the broker, beside omniORB's own C++ client\n"
    "  making the same calls in the same run: 10,000 calls of an operation with a long\n"
    "  and a string argument and a long result, to the omniORB test server on loopback.\n";

int main(int argc, char** argv) {
  BenchArguments(argc, argv, kUsage, 1);
  const int calls = argc > 1 ? std::atoi(argv[1]) : 10000;
  EchoServer server;
  if (server.echo.empty()) {
    std::fprintf(stderr, "orbcalls_bench: the test server did not start\n");
    return 1;
  }
  corba_object echo(server.echo.c_str());
  // One call first, so that both sides time calls on an open connection.
  {
    std::unique_ptr<corba_request> r(echo.create_request("both"));
    r->writer()->write_long(0);
    r->writer()->write_string("argument");
    r->invoke();
  }
  auto start = std::chrono::steady_clock::now();
  int32_t sum = 0;
  for (int i = 0; i < calls; i++) {
    std::unique_ptr<corba_request> r(echo.create_request("both"));
    r->writer()->write_long(i);
    r->writer()->write_string("argument");
    r->invoke();
    int32_t result = 0;
    *r >> result;
    sum += result - i;
  }
  std::chrono::duration<double> ours = std::chrono::steady_clock::now() - start;
  if (sum != 8 * calls) std::fprintf(stderr, "orbcalls_bench: wrong results\n");

  PeerProcess client({PeerPath("orb_echoclient"), "bench", server.echo, std::to_string(calls)});
  double theirs = std::atof(client.line().c_str());
  if (theirs <= 0) {
    std::fprintf(stderr, "orbcalls_bench: the omniORB client failed\n");
    return 1;
  }
  std::printf("broker:        %d calls in %.3f s, %.0f calls/s\n", calls, ours.count(), calls / ours.count());
  std::printf("omniORB client: %d calls in %.3f s, %.0f calls/s\n", calls, theirs, calls / theirs);
  std::printf("ratio (broker / omniORB): %.2f\n", theirs / ours.count());
  return 0;
}
