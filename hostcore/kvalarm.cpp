#include "kvalarm.h"

#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
bool armed = false;
Clock::time_point due;
KvSleepHook sleepHook = nullptr;

}  // namespace

void KvSetAlarm(int on, int milliseconds) {
  armed = on != 0;
  if (armed) due = Clock::now() + std::chrono::milliseconds(milliseconds < 0 ? 0 : milliseconds);
}

int KvAlarmFired() { return armed && Clock::now() >= due ? 1 : 0; }

void KvSleepMilliseconds(int milliseconds) {
  if (sleepHook) sleepHook();
  if (milliseconds > 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  else
    std::this_thread::yield();
}

KvSleepHook KvSetSleepHook(KvSleepHook hook) {
  KvSleepHook old = sleepHook;
  sleepHook = hook;
  return old;
}
