// What the spreadsheet entry's fuzz targets share: the input read as a macro value
// and as a text, sent to a fresh context of the call tasks' spreadsheet task while
// task exits unwind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "calltasks.h"
#include "kelfuzzvalue.h"
#include "kvtasks.h"
#include "ssxinit.h"

struct SSFuzzInput {
  const SSCallTasks& tasks;
  KelData value = KV_NULL;   // the bytes as a macro value, null when they are none
  KelData text = KV_NULL;    // the bytes as a text
  int32_t uid = 0;           // the context the calls go to

  SSFuzzInput(const SSCallTasks& t, const uint8_t* data, size_t size) : tasks(t) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (!KelFuzzValue(data, size, &value)) value = KV_NULL;
    text = KvMakeStrData(int(bytes.size()), bytes.c_str());
    ++kvTaskExitUnwinds;
    uid = SSCreateSSX(t.sheet, 0);
  }
  ~SSFuzzInput() {
    SSFreeSSXbyUID(uid);
    --kvTaskExitUnwinds;
    KvFreeData(value);
    KvFreeData(text);
  }
  SSFuzzInput(const SSFuzzInput&) = delete;
  SSFuzzInput& operator=(const SSFuzzInput&) = delete;

  // The entry called with [context, task, code, first, second]; a value the macro
  // language cannot copy (an entry block) is never an argument, and nothing is sent.
  void call(int code, KelData first, KelData second) const {
    KelData a = KvMakeArray(5);
    a = KvAddIntToArray(a, 0, uid);
    a = KvAddIntToArray(a, 1, TaskInfo(tasks.sheet)->uid);
    a = KvAddIntToArray(a, 2, code);
    try {
      if (first != KV_NULL) a = KvAddDataToArray(a, 3, KvCopyData(first));
      if (second != KV_NULL) a = KvAddDataToArray(a, 4, KvCopyData(second));
    } catch (const KvException&) {
      KvFreeData(a);
      return;
    }
    tasks.send(a);
  }
};
