// Stand-in of the per-user builder service that the SDK's builder objects talk to,
// together with the one daemon answer they need to find it. The real service runs
// in the host program and bridges to CORBA objects; this one answers every method
// with what it was asked, so that callers can see the requests that reached it.
#pragma once

#include <string>

// The two listeners of a stand-in: the daemon's lookup socket (the path the SDK
// finds through KVNETPIPE) and the builder service's own socket.
struct BldrHost {
  int lookupFd = -1;
  int serviceFd = -1;
  std::string servicePath;
  int logFd = -1;  // each request is written here as one line; -1: none
};

// Opens both listeners (owner-only Unix sockets, as every SDK server's); a failure
// ends the process as KvOpenServer does.
void BldrHostOpen(BldrHost& host, const char* lookupPath, const char* servicePath, int logFd);

// Serves both listeners, any number of connections at once, until the process ends.
// Command 1 with [name, flag] is logged as "<connection> lookup <name>" and answered
// with the service's path for the name BldrUserServiceName() gives (in this
// process's environment) and with 0 for any other name. A
// request [BldrCorbaSrvcMacro, [method, type, data]] is logged as
// "<connection> <method> <type>" and answered with [connection, method, type, data],
// the connections numbered from 1 in the order they came; a method beginning with
// "fail" is answered with the error [77, "method failed", type] instead.
[[noreturn]] void BldrHostServe(BldrHost& host);
