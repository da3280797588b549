// Builder objects: small integer handles for remote objects kept by the per-user
// builder service. One KEL service connection is opened per distinct host and
// object type and shared by every handle of that pair; each method call goes over
// it as one request, and the connection is closed when the object is terminated.
#pragma once

#include <cstddef>
#include <string>

#include "kvlist.h"
#include "kvvalue.h"

extern const char BldrServiceName[];     // "bldr_corba_service"
extern const char BldrCorbaSrvcMacro[];  // "service_corba_request$"
extern const char BldrTerminateMethod[]; // "terminate_object"

// One remote object. Lookup keys made from an id alone carry no host.
struct BldrObjectRecord {
  int32_t id;
  int connection;
  char* host;
  char* type;
};

// The table of live builder objects; its comparison is CompareObjectListTypes.
extern list BldrObjectsList;

// 0 when the records match: by host and object type when both carry a host, else by id.
int CompareObjectListTypes(void* searched, void* stored);

// The per-user name of the builder service, "<user>:bldr_corba_service", the user
// being $USER (or the name of this process's user when it is unset). Empty when it
// does not fit the historic 300 bytes.
std::string BldrUserServiceName();

// The object's id (one per host and object type; the host is "" for this machine),
// or -1 with the error text set.
int KvInitializeBuilderObject(const char* objectType, const char* host, const char** errText);
// Sends [method, object type, data] to the object's service (the data is consumed
// in every case); the reply, owned by the caller, or null with the error set
// (-1 and "Invalid Object Id" for an unknown id).
KelData KvCallBuilderObjectMethod(int id, const char* method, KelData data, int* errCode, const char** errText);
// Calls "terminate_object", forgets the object and closes its connection: 0, or -1
// for an unknown id.
int KvTerminateBuilderObject(int id);
