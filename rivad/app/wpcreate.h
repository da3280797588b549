// The module's instances as tasks and macros hold them: look-ups by unique id,
// creation of a task's main instance and of secondary ones, and the callbacks the
// host runs for a task's instance.
#pragma once

#include <cstdint>

#include "kvvalue.h"
#include "wpdoc.h"

struct WpStartInfo;

// The slot of the id, or -1.
int WpRetrieveSlotIndex(int32_t uid);
// 0 with the slot and the instance, or -1 when no entry has the id, the entry is
// null or the instance is being freed (slot and pointer still stored when found).
int WpRetrieveWPX(int32_t uid, int* slot, WPX** wp);
// Takes the instance out of the table and frees it.
void WpFreeWPX(WPX* wp, int slot);
void wpFreeWPXObj(WPX* wp);
int WpFreeWPXbyUID(int32_t uid);
// Frees every instance a task owns that is not being freed (last first).
extern "C" void KvFreeWPXbyPID(int pid);
// The host's callbacks for a task's instance.
void KvFreeWPX(WPX* wp);
int WpGetWPInstancePid(WPX* wp);
// 0 when the calling task's top task is a Dedir task whose instance is wp (a task's
// own instance is never destroyed by macros), else 1.
int isDeletableWPX(WPX* wp);
// The instance a macro value names, or (null value) the calling task's: 0 or -1.
int extractWPXFromDataPtr(KelData data, WPX** wp);
KelData KvMakeWPXData(WPX* wp);
WPX* KvWPXFromArray(KelData array, int i);
KelData KvAddWPXToArray(KelData array, int i, WPX* wp);
// Whether a task is a Dedir task (its application is the word processor).
bool KvIsWPTask(int pid);

// Creation in a mode: the new instance's id (added to the table).
int32_t WPCreateWPX(int task, int isTask, WpStartInfo* info);
int32_t MECreateWPX(int task, int isTask, WpStartInfo* info);
int32_t EQCreateWPX(int task, int isTask, WpStartInfo* info);
int32_t HTMLCreateWPX(int task, int isTask, WpStartInfo* info);
// The calling task's main instance: 0 with the instance, else the creation's status.
int WPCreateMainWPX(WPX** wp, WpStartInfo* info);
int MECreateMainWPX(WPX** wp, WpStartInfo* info);
int EQCreateMainWPX(WPX** wp, WpStartInfo* info);
int HTMLCreateMainWPX(WPX** wp, WpStartInfo* info);
// A word-processor instance owned by the task, not its main one; 0.
int WpCreateSecondaryWPX(int task, WPX** wp);
