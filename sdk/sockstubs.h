// Entry points of the non-blocking socket layer. This SDK links no such layer:
// the calls are reached only while KvRPCNonBlockingIO is set, and each of them
// aborts the process.
#pragma once

// Would read up to count bytes within the time-out; returns the count read.
int KvFdTimedReadBytes(int fd, char* buffer, int count, int timeout, int flag);
// Would write length bytes; returns the count written.
int KvFdSocketWriter(int fd, const char* buffer, int length);
// Would make the descriptor non-blocking; non-zero on success.
int KvSockMakeChannelNonBlocking(int fd);
// Would close a socket handle of the layer.
void KvSocketClose(int handle);
// Would give the layer's handle for a descriptor, or 0.
int KvSockUidFromFd(int fd);
