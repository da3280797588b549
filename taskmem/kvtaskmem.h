// The host's task heap. Every block is a C-library block; the host remembers which
// task owns it in a table keyed by the block's address, so that a block can be
// asked for its owner, handed to another task in place, copied into another task,
// and freed with the rest of its task when the task ends. Task 0 in a call means
// the task that is running; blocks of the host itself (task 0 running) have no
// owner and are not remembered. Task numbers are below 65536.
#pragma once

#include <cstddef>

// The number of the task that is running; the host's own slot 0 outside any task.
extern int kvRunningTask;

void* TaskAlloc(int task, size_t size);
void* TaskCalloc(int task, size_t count, size_t size);
// Resizes a block; it keeps its owner (a block the host does not know takes the task).
void* TaskRealloc(int task, void* block, size_t size);
// A copy of a block of any task, owned by the task; the block copied stays its
// owner's. Null for a null block.
void* TaskCopy(int task, const void* block);
// Frees a block of any task (or of none); nothing for null.
void TaskFree(int task, void* block);

// Frees a block that the task (0: the running task) or no task owns, in one look-up; 0 (and the block
// stays) when another task owns it.
int KvFreeUnlessOwnedByAnother(int task, void* block);

// The task that owns a block; 0 when no task does.
int KvOwnerOfThisMemory(const void* block);
// Makes the task the block's owner without moving it (task 0: the block is let go).
void KvReallocToAnotherTask(void* block, int task);
// Frees every block the task owns (the task ended).
void KvTaskFreeMemory(int task);
// How many blocks the task owns.
size_t KvTaskBlockCount(int task);

// The heap check. With guards on, every block made or resized afterwards carries a
// few bytes past the size asked for, filled with a known pattern; a block whose
// pattern was written over was written past its end. Blocks made while guards were
// off are not checked.
void KvSetTaskMemGuards(bool on);
// Whether guards are on; set only through KvSetTaskMemGuards. Inline, since the
// layout asks for every line and text it keeps or gives back.
extern bool kvTaskMemGuardsOn;
inline bool KvTaskMemGuards() { return kvTaskMemGuardsOn; }
// Checks the guards of the task's blocks (0: of every task): the number of damaged
// blocks. Each damaged block is reported once on standard error.
int KvTaskMemCheck(int task);
// The check of the whole task heap.
int RuveMemCheck();
