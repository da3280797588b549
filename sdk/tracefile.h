// Opening trace and log files, which are named in shared places or by a client
// (the gateways' traces, the service daemon's log): never through a symbolic link,
// and only a regular file of this user, so that a trace cannot be turned against
// another file or read by another user who made it first.
#pragma once

#include <string>

// Opens the file for appending with the extra flags (O_RDWR for reading too),
// creating it owner-only. The descriptor, or -1 with errno set: ELOOP for a
// symbolic link, EPERM for a file of another user or one that is not a regular file.
// Safe to call from a signal handler (the daemon logs its signals).
int KvOpenTraceFile(const char* path, int flags = 0);
inline int KvOpenTraceFile(const std::string& path, int flags = 0) { return KvOpenTraceFile(path.c_str(), flags); }
