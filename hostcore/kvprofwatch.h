// The profile keys a task wants change messages for (type 125, the key's catalogue
// text at byte 24 of the body).
#pragma once

// Registers the running task's interest in the keys, a list ended by 0.
void KvProfileInterest(const int* keys);
// Whether the task asked for changes of the key.
bool KvProfileWatched(int task, int key);
