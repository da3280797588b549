// File notices: a task tells the others that it opened (18) or closed (6) a
// document file. The stand-in host counts them per code and, with KV_HOST_LOG set,
// logs each on standard error.
#pragma once

void FSPokeAll(const char* path, int code);
// The notices sent so far with the code, and the path of the last one.
int KvFileNoticeCount(int code);
const char* KvLastFileNoticePath();
