// The table building, errors, date check and number gathering that the add-in
// libraries share.
#include "ssaddin.h"

#include <cstdio>

#include "kvdump.h"
#include "kvhostsvc.h"
#include "xlt.h"

namespace ssaddin {

// Translates both category labels once, then fills one entry per function and closes the table
// with an empty entry, so count must leave a slot free for it.
SSAddinFuncEntry* buildTable(const SSAddinFunc* funcs, int count, const char* const categories[2],
                             int split, int flag) {
  const char* category[2] = {XLT2("SS Function Category", categories[0]),
                             XLT2("SS Function Category", categories[1])};
  auto* table = static_cast<SSAddinFuncEntry*>(TrueCalloc(SS_ADDIN_TABLE_ENTRIES, sizeof(SSAddinFuncEntry)));
  for (int i = 0; i < count; ++i) {
    const char* help = XLT2("SS function", funcs[i].help);
    const char* local = XLT2("SS function", funcs[i].name);
    // The translated name and the plain one both go in. With split 58 and count 58, each index is
    // below split and takes category 0.
    addEntryToFuncTable(table, i, category[i < split ? 0 : 1], funcs[i].handler, local, funcs[i].name,
                        help, flag);
  }
  addEntryToFuncTable(table, count, nullptr, nullptr, nullptr, nullptr, nullptr, 0);
  return table;
}

void raise(const char* text, const char* source) { KvError(1, XLT(text), source); }

void checkDate(double date, const char* text) {
  // A NaN fails both comparisons, so it is raised like a date outside the range.
  if (date >= SS_FIRST_DATE && date <= SS_LAST_DATE) return;
  char source[2048];
  std::snprintf(source, sizeof source, "%lf", date);
  raise(text, source);
}

double* collectNumbers(KelData value, void* (*allocate)(size_t, size_t)) {
  // The walker calls pass no handle, so finish this walk before starting another.
  int n = KvListWalkerInit(value);
  if (n == 0) return nullptr;
  auto* list = static_cast<double*>(allocate(size_t(n) + 1, sizeof(double)));
  int k = 0;
  for (int i = 0; i < n; ++i) {
    KelData d = KvListWalkerNext();
    // Incrementing first keeps slot 0 free for the count: 3, a text and 5 give 2, 3, 5, 0.
    if (KvIsNumber(d)) list[++k] = KvFloatFromDataPtr(d);
  }
  list[0] = k;
  return list;
}

KelData finish(double result, const char* calcError) {
  if (result == SS_ERROR_NUMBER) raise(calcError);
  return KvMakeFloatData(result);
}

bool given(KelData args, int i) { return KvArrayElement(args, i) != KV_NULL; }

}  // namespace ssaddin
