// The object interface for extension code: through CKvInterface, code that knows
// nothing of a concrete class can create an object, list the members it offers
// (each with a help text) and call one of them by its index.
#pragma once

#include "kvvalue.h"

class CKvInterface;

// A member of a class derived from CKvInterface (or of another base of it),
// converted to this type with static_cast; it may be virtual.
using KvMemberFunc = KelData (CKvInterface::*)(KelData);

// One row of a member table; the table ends with a row whose name is null.
struct KvMemberEntry {
  const char* name;
  KvMemberFunc member;
  const char* help;
};

class CKvInterface {
public:
  virtual ~CKvInterface() = default;
  virtual KelData CreateObject() = 0;
  virtual const KvMemberEntry* GetMemberTable() = 0;

  // Set by KvQueryCppInterface; null until then.
  const KvMemberEntry* memberTable = nullptr;
};

KelData KvCreateCppObject(CKvInterface* iface);
// Destroys the object through its virtual destructor and frees it; null does nothing.
void KvDestroyCppObject(CKvInterface* iface);

// Fetches the member table into the interface and returns a new zero-filled array
// of the members' names followed by a null pointer; the caller frees it with free().
const char** KvQueryCppInterface(CKvInterface& iface);
// The same with the help texts; the last pointer is the terminating row's help.
const char** KvQueryCppInterfaceHelpStrs(CKvInterface& iface);

// Calls member `index` of the table fetched into iface on the object with the
// argument and returns its result. Null when no table was fetched, when the index
// is outside the table, or when the row has no member.
KelData KvCallCppMemberFunc(const CKvInterface* iface, CKvInterface& object, int index, KelData argument);
