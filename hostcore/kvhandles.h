// Handles of records that one task lends to another in the same process: a task
// registers a record under a kind and hands the number on (a command line carries
// it); the receiver looks the number up and gets the record only while it is
// registered, of that kind, by a running task. A handle never names a memory
// address, and none is reused. The handles of a task go when it ends.
#pragma once

#include <cstdint>

// A new handle (from 1) for the running task's record; 0 for a null record.
int32_t KvRegisterTaskHandle(void* record, int kind);
// The record of the handle; null for a handle that is not registered, of another
// kind, or whose task has ended.
void* KvLookupTaskHandle(int32_t handle, int kind);
void KvUnregisterTaskHandle(int32_t handle);
