// A task of the graphics editor's kind that runs while a test does, with its window's
// graphic: a null handle in the test's macros addresses that graphic.
#pragma once

#include "gedoc.h"
#include "grgfx.h"
#include "kvtasks.h"

struct WindowTask {
  int task = 0, running = 0, made = -1;
  GE* graphic = nullptr;
  WindowTask() {
    KvTask window;
    window.appKind = KV_APP_GE;
    task = KvTaskStart(window, 0);
    if (task == 0) task = KvTaskStart(window, 0);  // slot 0 stands for the host itself
    running = kvRunningTask;
    kvRunningTask = task;
    made = GrCreateMainGFX(&graphic);
  }
  // The task ends, and its window's graphic with it.
  void end() {
    if (!task) return;
    kvRunningTask = running;
    KvTaskEnd(task);
    task = 0;
  }
  ~WindowTask() { end(); }
  WindowTask(const WindowTask&) = delete;
  WindowTask& operator=(const WindowTask&) = delete;
};
