// The connection of a task to its remote display client (kvhost run --remote). The
// host reaches the client through the remote-client gateway of this machine, whose
// port the service daemon gives; it connects to loopback only. Both directions are
// messages of the SDK's socket protocol (a 4-byte big-endian length, then one value
// in the unpacked encoding):
// - to the client, a notice is [remote window id, notice code, value]; the answer to
//   a request that has a result (the spreadsheet's commands, Dedir's built-ins 2510
//   and 2511) is the SDK's reply, [0, result] or [1, [error code, error text, error
//   source]];
// - from the client, a request is [command code, data]: Dedir's other requests and
//   the graphics built-ins go to the task as its macro messages, in order with its
//   other input; a request with a result runs at once through the module's macro
//   entry, the data being the array of its arguments, and is answered.
// When the client closes the connection the task ends: nobody is left to see it.
#pragma once

#include <cstdint>
#include <string>

#include "kvvalue.h"

// Connects the task (its number) to the client; 0, or -1 with the reason in *error.
// appKind is the module's (KV_APP_WP, KV_APP_SS, KV_APP_GE): it decides the route of
// the requests.
int KvRemoteConnect(int task, int32_t appKind, std::string* error);
bool KvRemoteConnected();
// Sends a notice (the value borrowed); false when no client is connected or the write
// failed (the connection is then closed).
bool KvRemoteSend(int32_t window, int code, KelData value);
