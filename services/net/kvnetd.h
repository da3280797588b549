// The service daemon's request handling: the registry of service names and their
// socket paths, fresh socket paths, relays to services and to other hosts, starting
// service programs (detached or on the client's connection), signals to the
// processes it started, and ODBC ini files. The kvnet program hands it to kelmain.
#pragma once

#include "kvvalue.h"

// Request codes of the daemon protocol.
enum : int {
  KVNET_FIND_SERVICE = 1,
  KVNET_DROP_SOCKET = 2,
  KVNET_LIST_SERVICES = 3,
  KVNET_GET_SOCKET = 4,
  KVNET_REGISTER = 5,
  KVNET_UNREGISTER = 6,
  KVNET_PROC = 7,
  KVNET_PROC_SLAVE = 8,
  KVNET_SIGNAL_PROCESS = 9,
  KVNET_READ_ODBC_INI = 17,
};

// Environment setting that lets TCP peers start programs and open relays: the
// text "1". Without it those requests, and every request that names a user (a TCP
// peer's user cannot be established), are refused from TCP peers.
constexpr const char* KVNET_TCP_START_SETTING = "KVNET_ALLOW_TCP_START";

// Environment setting: the seconds within which a client must send each request
// whole, a positive decimal number (KVNET_DEFAULT_REQUEST_WAIT when unset or not such
// a number). A client that sends nothing, or stops inside a request, is closed then;
// the other connections are served meanwhile.
constexpr const char* KVNET_REQUEST_WAIT_SETTING = "KVNET_REQUEST_WAIT";
constexpr int KVNET_DEFAULT_REQUEST_WAIT = 5;

// Longest command line that PROC builds.
constexpr int KVNET_MAX_COMMAND_LINE = 4900;
// Size of the table of programs started under a configured user id.
constexpr int KVNET_SPAWN_SLOTS = 64;

// The daemon's dispatcher (the SDK's KvDispatchFn).
KelData KvNetDispatch(int code, KelData data, int* status);

// The platform signal of a portable signal number (10001 to 10031), or 0 when the
// number is illegal.
int KvNetPortableSignal(int portable);

// printf-style line to the log "/tmp/kvnetlog" while logging is on.
void KvNetLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
