// The object interface: creating and destroying objects through CKvInterface, the
// lists of member names and help texts, and calls of members by index.
#include "objtalk.h"

#include <cstdlib>

namespace {

int RowCount(const KvMemberEntry* table) {
  int n = 0;
  while (table[n].name) ++n;
  return n;
}

// count + 1 pointers, zero-filled like the suite's TrueCalloc (the same heap), so
// the caller frees the list with free(). field picks the name or the help text.
const char** MemberTexts(CKvInterface& iface, const char* KvMemberEntry::*field) {
  iface.memberTable = iface.GetMemberTable();
  const int n = iface.memberTable ? RowCount(iface.memberTable) : 0;
  auto** texts = static_cast<const char**>(std::calloc(size_t(n) + 1, sizeof(const char*)));
  if (!texts) KvError(0, "Out of memory in KvQueryCppInterface", "");
  for (int i = 0; i < n; ++i) texts[i] = iface.memberTable[i].*field;
  if (iface.memberTable) texts[n] = iface.memberTable[n].*field;
  return texts;
}

}  // namespace

KelData KvCreateCppObject(CKvInterface* iface) { return iface->CreateObject(); }

void KvDestroyCppObject(CKvInterface* iface) { delete iface; }

const char** KvQueryCppInterface(CKvInterface& iface) { return MemberTexts(iface, &KvMemberEntry::name); }

const char** KvQueryCppInterfaceHelpStrs(CKvInterface& iface) { return MemberTexts(iface, &KvMemberEntry::help); }

// The index often comes from a macro's argument, so it is checked against the
// table before a row is read. The vptr sanitizer checks a call through a member
// pointer as if `this` were still the interface part, though the member pointer
// has moved it to the class that declares the member (as the language defines), so
// that check is left out here.
__attribute__((no_sanitize("vptr"))) KelData KvCallCppMemberFunc(const CKvInterface* iface, CKvInterface& object, int index, KelData argument) {
  if (!iface || !iface->memberTable || index < 0 || index >= RowCount(iface->memberTable)) return KV_NULL;
  const KvMemberFunc member = iface->memberTable[index].member;
  return member ? (object.*member)(argument) : KV_NULL;
}
