// Opening the trace files of the gateways, which are named in shared places or by
// a client: never through a symbolic link, and only a regular file of this user, so
// that a trace cannot be turned against another file.
#pragma once

#include <string>

// Opens the file for appending with the extra flags (O_RDWR for reading too),
// creating it owner-only. The descriptor, or -1 with errno set: ELOOP for a
// symbolic link, EPERM for a file of another user or one that is not a regular file.
int KvOpenTraceFile(const std::string& path, int flags = 0);
