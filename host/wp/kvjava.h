// The remote display client's channel as this host has it: notices a module sends
// to the client are kept in order in the process (the client reads them from here),
// each with its number and macro value; unqueued notices are marked as such.
#pragma once

#include <vector>

#include "kvvalue.h"

struct KvJavaNotice {
  void* wpx;
  int number;
  KelData value;  // owned by the list
  bool unqueued;
};

// Each takes the value over.
void KvJavaNotifier(void* wpx, int number, KelData value);
void KvJavaUnQueuedNotifier(void* wpx, int number, KelData value);
const std::vector<KvJavaNotice>& KvJavaNotices();
// Frees the values and empties the list.
void KvJavaClearNotices();
