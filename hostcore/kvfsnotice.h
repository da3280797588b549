// File notices: a task tells the others that it opened (18), wrote (4) or closed (6)
// a document file. Each other running document task gets the notice as an
// application message (KV_MES_APP: the code as a 32-bit word, then the path); the
// host counts them per code and, with KV_HOST_LOG set, logs each on standard error.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int32_t KV_MES_APP = 101;

void FSPokeAll(const char* path, int code);
// Reads an application message: 1 with its code and the path (pointing into data,
// room for one is the whole message), 0 for a message too short.
int ACgetEvent(const void* data, size_t length, int32_t* kind, const char** fileName);
// The notices sent so far with the code, and the path of the last one.
int KvFileNoticeCount(int code);
const char* KvLastFileNoticePath();
