// Session variables: values an instance keeps beside its document for macros,
// menus and the fields that watch them; and the names of the document's
// variables. Kept apart from the other editing services so that whatever sets
// a session variable (the undo log naming its step) pulls in nothing more.

#include <cstring>
#include <vector>

#include "ofruntime.h"
#include "wpsession.h"
#include "wpattrs.h"
#include "wpbead.h"
#include "wpmarks.h"
#include "wpnames.h"
#include "wpnav.h"
#include "wpput.h"


// Keeps an instance's named values in a chained hash table that hangs off wp->sessionVars and is
// made on first use. The table owns its names and values: setting copies in, getting copies out,
// and replacing or deleting frees what was held. Creating a variable, or setting one that is
// watched, adds an action list item. WpGetDicts reads its inputs through the same variables and
// caches the built list in the table, so WpDeleteAllSessionVars releases both together.
struct WpSessionEntry {
  WpSessionEntry* next;
  char* name;
  KelData value;
  bool watch;
};

// Allocated zero-filled, so a new table starts with empty chains and no dictionary list. The
// bucket count must stay equal to kBuckets, which bucketOf uses for its remainder.
struct WpSessionTable {
  WpSessionEntry* buckets[1010];
  char** dicts;  // the dictionary list last built, null-terminated
};

namespace {

constexpr int kBuckets = 1010;

// Even a lookup through find creates the table, which is why the name listing and the final
// cleanup test wp->sessionVars directly.
WpSessionTable* table(WPX* wp) {
  if (!wp->sessionVars)
    wp->sessionVars = static_cast<WpSessionTable*>(TaskCalloc(wp->task, 1, sizeof(WpSessionTable)));
  return wp->sessionVars;
}

WpSessionEntry** bucketOf(WPX* wp, const char* name) {
  // The cast comes before the remainder so that a negative hash still lands in 0 to 1009: with
  // 32-bit unsigned, -1 becomes 4294967295 and gives bucket 875.
  unsigned h = unsigned(WpStrHashVal(wp, name)) % kBuckets;
  return &table(wp)->buckets[h];
}

WpSessionEntry* find(WPX* wp, const char* name) {
  for (WpSessionEntry* e = *bucketOf(wp, name); e; e = e->next)
    if (std::strcmp(e->name, name) == 0) return e;
  return nullptr;
}

// The caller must have unlinked the entry first, since its next pointer goes with it.
void freeEntry(WPX* wp, WpSessionEntry* e) {
  TaskFree(wp->task, e->name);
  KvTaskFreeData(wp->task, e->value);
  TaskFree(wp->task, e);
}

char* copyText(WPX* wp, const char* s) {
  size_t n = std::strlen(s);
  auto* c = static_cast<char*>(TaskAlloc(wp->task, n + 1));
  std::memcpy(c, s, n + 1);
  return c;
}

// With hideAssignments, "x=" is hidden and "x" is not; the length test keeps an empty name from
// being read before its start.
bool hidden(const char* name, bool hideAssignments) {
  size_t n = std::strlen(name);
  return hideAssignments && n && name[n - 1] == '=';
}

const char** nameList(WPX* wp, const std::vector<const char*>& names) {
  // The extra zeroed slot is the terminator, so no names gives a one-slot list rather than null.
  auto** out = static_cast<const char**>(TaskCalloc(wp->task, names.size() + 1, sizeof(char*)));
  for (size_t k = 0; k < names.size(); ++k) out[k] = copyText(wp, names[k]);
  return out;
}

}  // namespace

void WpSetSessionVar(WPX* wp, const char* name, KelData value) {
  if (!name) return;
  WpSessionEntry* e = find(wp, name);
  bool fresh = !e;
  if (e) {
    KvTaskFreeData(wp->task, e->value);
  } else {
    e = static_cast<WpSessionEntry*>(TaskCalloc(wp->task, 1, sizeof(WpSessionEntry)));
    e->name = copyText(wp, name);
    WpSessionEntry** b = bucketOf(wp, name);
    e->next = *b;
    *b = e;
  }
  e->value = KvTaskCopyData(wp->task, value);
  // The first set of a name is announced; later ones are only while its watch flag is on.
  if (fresh || e->watch) WpAddActionListItem(wp, {WP_ACT_DOCVAR, name, 0, 0});
}

KelData WpGetSessionVar(WPX* wp, const char* name) {
  WpSessionEntry* e = name ? find(wp, name) : nullptr;
  return e ? KvTaskCopyData(wp->task, e->value) : KV_NULL;
}

void WpFreeSessionVar(WPX* wp, KelData value) { KvTaskFreeData(wp->task, value); }

bool WpDeleteSessionVar(WPX* wp, const char* name) {
  if (!name) return false;
  // Walking the links instead of the entries lets the head of a chain and an inner entry be
  // unlinked the same way.
  for (WpSessionEntry** p = bucketOf(wp, name); *p; p = &(*p)->next) {
    if (std::strcmp((*p)->name, name) != 0) continue;
    WpSessionEntry* e = *p;
    *p = e->next;
    freeEntry(wp, e);
    return true;
  }
  return false;
}

// A name not yet set is ignored, and the flag dies with its entry: a variable deleted and set
// again starts unwatched.
void WpSetSessionVarField(WPX* wp, const char* name, bool watch) {
  if (WpSessionEntry* e = name ? find(wp, name) : nullptr) e->watch = watch;
}

const char** WpGetSessionVarNames(WPX* wp, bool hideAssignments) {
  if (!wp->sessionVars) return nullptr;
  std::vector<const char*> names;
  for (WpSessionEntry* b : wp->sessionVars->buckets)
    for (WpSessionEntry* e = b; e; e = e->next)
      if (!hidden(e->name, hideAssignments)) names.push_back(e->name);
  return nameList(wp, names);
}

const char** WpGetDocVarNames(WPX* wp, bool hideAssignments) {
  std::vector<const char*> names;
  int start = EdTrySearchBackForBeadType(wp, wp->numBeads - 1, ED_DOCVARS_START, wp->flowEnd);
  // A start of 0 counts as no variables section; the loop then begins at numBeads, does nothing,
  // and the result is an empty list.
  for (int i = start ? start + 1 : wp->numBeads; i < wp->numBeads && WpClassOf(wp, i) != ED_DOCVARS_END; ++i) {
    if (WpClassOf(wp, i) != ED_DOCVAR) continue;
    const char* n = WpBead<EdDocVarBead>(wp, i)->name;
    if (n && !hidden(n, hideAssignments)) names.push_back(n);
  }
  return nameList(wp, names);
}

void WpFreeNameList(WPX* wp, const char** names) {
  if (!names) return;
  for (const char** n = names; *n; ++n) TaskFree(wp->task, const_cast<char*>(*n));
  TaskFree(wp->task, names);
}

namespace {

void freeDicts(WPX* wp, char** dicts) {
  for (char** d = dicts; d && *d; ++d) TaskFree(wp->task, *d);
  TaskFree(wp->task, dicts);
}

char* dictCopy(WPX* wp, const char* name) {
  const size_t n = std::strlen(name);
  char* copy = static_cast<char*>(TaskAlloc(wp->task, n + 1));
  std::memcpy(copy, name, n + 1);
  return copy;
}

// The list the session variables name: the custom dictionaries in order, then the
// default and the skip dictionary, empty names left out.
char** wpGetDicts(WPX* wp) {
  KelData custom = WpGetSessionVar(wp, "CustomDicts@");
  const int customCount = custom && KvIsArray(custom) ? KvArraySize(custom) : 0;
  // Three more slots than custom names: default, skip and terminator. Two custom names give five
  // slots; n advances only on a stored name, so omitted ones leave no gap.
  char** list = static_cast<char**>(TaskCalloc(wp->task, size_t(customCount + 3), sizeof(char*)));
  int n = 0;
  for (int i = 0; i < customCount; ++i)
    if (KvIsString(KvArrayElement(custom, i)) && *KvStrPtrFromArray(custom, i))
      list[n++] = dictCopy(wp, KvStrPtrFromArray(custom, i));
  if (custom) WpFreeSessionVar(wp, custom);
  for (const char* name : {"DefaultDict@", "SkipDict@"}) {
    KelData v = WpGetSessionVar(wp, name);
    if (v && KvIsString(v) && *KvStrPtrFromDataPtr(v)) list[n++] = dictCopy(wp, KvStrPtrFromDataPtr(v));
    if (v) WpFreeSessionVar(wp, v);
  }
  return list;
}

}  // namespace

const char* const* WpGetDicts(WPX* wp) {
  WpSessionTable* t = table(wp);
  KelData flag = WpGetSessionVar(wp, "NewDicts@");
  const bool rebuild = !flag || !KvIsNumber(flag) || KvIntFromDataPtr(flag) != 0;
  if (flag) WpFreeSessionVar(wp, flag);
  if (rebuild) {
    // A rebuild frees the list handed out earlier, so callers must not keep that pointer across
    // calls.
    freeDicts(wp, t->dicts);
    t->dicts = wpGetDicts(wp);
    KelData zero = KvMakeIntData(0);
    WpSetSessionVar(wp, "NewDicts@", zero);
    KvFreeData(zero);
  } else if (!t->dicts) {
    // Reached when "NewDicts@" was set to 0 before a list was ever built.
    t->dicts = static_cast<char**>(TaskCalloc(wp->task, 1, sizeof(char*)));
  }
  return t->dicts;
}

void WpDeleteAllSessionVars(WPX* wp) {
  if (!wp->sessionVars) return;
  // The bucket is taken by reference so that its head moves on before each entry is freed.
  for (WpSessionEntry*& b : wp->sessionVars->buckets)
    while (WpSessionEntry* e = b) {
      b = e->next;
      freeEntry(wp, e);
    }
  freeDicts(wp, wp->sessionVars->dicts);
  TaskFree(wp->task, wp->sessionVars);
  wp->sessionVars = nullptr;
}

