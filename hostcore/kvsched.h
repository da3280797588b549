// Cooperative tasks on the host's one thread: each task runs on a stack of its own
// (1 MB behind a guard page) and keeps running until it waits or ends; then the
// host's scheduler switches to the next task that is ready. A task's heap is the
// task heap of its number (kvtaskmem.h), freed with the task.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct KvTask;

constexpr size_t KV_TASK_STACK = 1u << 20;

// Gives the started task (KvTaskStart) a stack and the main it runs; the task first
// runs when the scheduler reaches it. 0, or -1 for a task that is not running, one
// that has a main already, or no memory for the stack.
int KvTaskSpawn(int pid, void (*main)(int, char**), int argc, char** argv);
// Starts a task beside the running ones without waiting for it: a free slot
// (KvTaskStart with the parent), the main and the task's own copy of the arguments;
// it first runs when the running task waits. When its main has ended the host ends
// the task (KvTaskEnd) and calls ended, when given, with the task's number, its
// status and the data, on the host's own stack. The task's number, or -1.
using KvTaskEndedFn = void (*)(int pid, int status, void* data);
int KvStartTaskBeside(const KvTask& task, int parent, void (*main)(int, char**), const std::vector<std::string>& args,
                      KvTaskEndedFn ended, void* data);
// Runs the spawned tasks in turn until the task has ended; the status it ended with
// (0 when its main returned, THIMexit's status otherwise). -1 for a task that was
// never spawned. An exception other than the end of a task is thrown on here.
int KvRunTasks(int pid);
// Inside a task: gives the other ready tasks their turn and comes back. Outside any
// task it does nothing.
void KvTaskYield();
// Whether the code runs on a task's own stack, and how many tasks are spawned and
// have not ended.
bool KvInTaskContext();
int KvReadyTaskCount();
// The running task's stack, for the checks that it runs on its own: its lowest and
// one past its highest address; both null outside a task.
void KvTaskStackBounds(const char** low, const char** high);

// The document instance a module registers for a task: the host calls free when the
// task ends (before its heap goes) and pidOf answers which task owns it.
using KvTaskWPXFree = void (*)(void* data);
using KvTaskWPXPid = int (*)(void* data);
void KvSetTaskWPXData(int pid, void* data, KvTaskWPXFree free, KvTaskWPXPid pidOf);
void* KvGetTaskWPXData(int pid);

// The waits in which a task lets the others run.
void TaskRecycle();
