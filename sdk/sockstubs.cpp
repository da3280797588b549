// The non-blocking socket layer's entry points, as linked into this SDK: reaching
// one means a program set KvRPCNonBlockingIO without providing the layer. They
// abort without printing, as standard output may be the program's message channel.
#include "sockstubs.h"

#include <cstdlib>

int KvFdTimedReadBytes(int, char*, int, int, int) { std::abort(); }
int KvFdSocketWriter(int, const char*, int) { std::abort(); }
int KvSockMakeChannelNonBlocking(int) { std::abort(); }
int KvSockUidFromFd(int) { std::abort(); }
