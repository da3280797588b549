// Runs a piece of a fuzz input's work, taking a macro error or a value error as its
// end, and frees what it left in the result variable.
#pragma once

#include "kvhostsvc.h"
#include "kvmodules.h"
#include "kvvalue.h"

template <typename F>
void KelGuarded(F f) {
  try {
    KvErrorCatcher catcher;
    f();
  } catch (const KelMacroError&) {
  } catch (const KvException&) {
  }
  KvFreeData(KelRetData);
  KelRetData = KV_NULL;
}
