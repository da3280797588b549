// The task's one-shot alarm and its sleep: a long synchronous command arms the alarm,
// polls it between pieces of work and, once it has fired, lets the other tasks run
// for a moment before arming it again.
#pragma once

// Arms (on non-zero) the alarm to fire after the milliseconds, or cancels it (on 0).
void KvSetAlarm(int on, int milliseconds);
// 1 once an armed alarm's time has passed.
int KvAlarmFired();
// Sleeps for the milliseconds; 0 only yields to the other tasks. The hook, when one is
// installed, runs first: it stands for the tasks that run meanwhile.
void KvSleepMilliseconds(int milliseconds);
using KvSleepHook = void (*)();
KvSleepHook KvSetSleepHook(KvSleepHook hook);
