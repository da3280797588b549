// The host's active task: the one the user works with now, which the menus, the
// dialogs and the windows' buttons address. A task makes itself active when it
// takes the user's input; a window's button makes its window's task active.
#pragma once

// 0 (the host itself) until a task is made active, and again once it has ended.
int KvActiveTask();
// A running task becomes active; a free or illegal number changes nothing.
void KvSetActiveTask(int pid);
// The running task (THIMpid) becomes active.
void KvSetMeAsActiveTask();
