// The host's side of a macro call that one task makes into another: which task the
// interpreter runs in, switching the current task context, the deadlock test of a
// wait, copying a result into the caller's heap, the start index of a module's
// macro symbols, the yields a waiting call makes, and a task's idle moment.
#pragma once

#include <cstdint>

#include "kvtasks.h"
#include "kvvalue.h"

// The task the interpreter runs in: the running task, or 0 when the host itself runs
// (a macro started from the menu bar).
int KvInTask();
// Makes the task current (its heap, its data); the running task of THIMpid.
void VfyContext(int pid);
// The number of the running task with that unique id, -1 for none.
int RuvePidFromUID(int32_t uid);
// Whether waiting for task1 would never end because task1 itself waits for task2:
// they are the same task, task2 works for task1, or (with follow set) works for a
// task that, through the tasks they work for, works for task1.
int ACTask1PendedOnTask2(int task1, int task2, int follow);
// The running task tells the host that it takes the call; the stand-in has nothing
// to do. A call also lets the host reschedule the task afterwards.
void ACImOk();
void KvAllowReschedule(int pid);
// A copy of the value in the task's heap (an object value becomes a new object of its
// two words), and freeing a task's value.
KelData KvTaskCopyKelData(int pid, KelData value);
void KvTaskFreeKelData(int pid, KelData value);
// A result of another task handed to the task: what KvTaskCopyKelData followed by
// KvTaskFreeKelData of the original gives, without the copy when the value owns all
// it holds (it is given over as it is); a value holding a marked record anywhere is
// copied and the original freed.
KelData KvTaskTakeKelData(int pid, int from, KelData value);
// The start index of a module's block of macro symbols, given on the first asking
// (blocks of 10000 from 10000, in the order modules ask); never 0 for a name.
int KelGetModuleStartInd(const char* module);
// The yields of a waiting call: each runs the sleep hook (kvalarm.h) first.
void KvDelay(int milliseconds);
void KvSleepSeconds(int seconds);
// Whether the task has messages waiting, and whether the display may still send
// exposures (never without a display).
int KvTaskHasMessagesQueued(int pid);
int RuveExposuresMayBeComing();
// The busy bit, the task worked for and the macro window of a task's slot; a free
// slot reads 0 and ignores a change.
void KvSetTaskBusy(int pid, int busy);
void KvSetTaskWorkingFor(int pid, int32_t forPid);
int32_t KvTaskWorkingFor(int pid);
// A window number of 0 takes the window bit away.
void KvSetTaskKelWindow(int pid, int window);

// The name of the macro the interpreter runs ("" for none); the stand-in's call form
// sets it to the name it calls.
const char* KelGetCurMacroName();
void KelSetCurMacroName(const char* name);

// A task that has no window to wait in hands the host its idle moment once its
// document is loaded; the host serves what it has for the task (the stand-in's call
// form runs its macro calls there) and the task then ends.
using KvTaskIdleHook = void (*)(int pid);
KvTaskIdleHook KvSetTaskIdleHook(KvTaskIdleHook hook);
void KvTaskIdle(int pid);
