// The CORBA external object: one remote object a macro holds. It is found from a
// stringified reference or a path of the name map, called synchronously, one-way
// or deferred with macro values as arguments, and its replies are turned back
// into macro values; it can also become a callback target for a remote peer.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bldrext.h"
#include "kvcorbahost.h"
#include "kvhostsvc.h"
#include "kvorbexc.h"
#include "kvsockchan.h"
#include "xlt.h"

namespace {

// Carries a macro's call to a remote object and converts the reply. A call first has the
// information object prepare a list of type codes, then writes or reads values while a cursor
// moves along that list, so the order of reads must match the list exactly. Sending and converting
// share that one list and cursor, which is why the list is prepared anew for arguments, return
// value and out parameters. Deferred calls park their request in a table whose index is the id
// handed to the macro, and the reply is converted when that id is asked for.
struct FreeText {
  void operator()(char* p) const { std::free(p); }
};

}  // namespace

bldrkvorb* newExtCorbaObject() { return new bldrkvorb(); }

int IsKvCorbaLib() { return -1; }

bldrkvorb::~bldrkvorb() {
  // Entries whose result was collected hold a null request, so only calls still outstanding are
  // freed here.
  for (DeferredRecord& r : deferred_) delete r.request;
  delete reference_;
  bldrInfoDrop(info_);
}

bldrextinfobase* bldrkvorb::infoObject() {
  if (!info_) infoObject(new bldrkvorbinfo());
  return info_;
}

void bldrkvorb::infoObject(bldrextinfobase* info) {
  if (info == info_) return;
  // Null is accepted on both sides; after a null is set, the next infoObject() call makes a fresh
  // object.
  bldrInfoHold(info);
  bldrInfoDrop(info_);
  info_ = info;
}

// Takes ownership of the reference and deletes the one held before, unless it is the same pointer.
void bldrkvorb::objectPtr(corba_object* reference) {
  if (reference != reference_) delete reference_;
  reference_ = reference;
}

void bldrkvorb::registerForCallbacks(int dex, int uid, BuilderExternalObjectRoot* other) {
  delete reference_;
  // Cleared before the constructor's arguments are evaluated: if `other` is this very object, its
  // objectPtr() yields null and not the deleted reference.
  reference_ = nullptr;
  reference_ = new corba_object(dex, uid, other ? other->objectPtr() : nullptr);
}

void bldrkvorb::app_terminated() {
  if (reference_) reference_->app_terminated();
}

data_any bldrkvorb::listOfObjects(data_any repository, data_any name, data_any) {
  return info()->query_repository(repository, name, KV_NULL);
}

void bldrkvorb::_createUsingSOR(data_any what, int*, data_any) { objectPtr(_objectFromString(what)); }

void bldrkvorb::_createUsingNamingService(data_any what, int*, data_any) {
  // The name map keeps its own reference; this object gets one of its own.
  corba_object* mapped = _objectFromNamingService(what);
  // An unknown path clears the reference, which createObject then reports as 0.
  objectPtr(mapped ? new corba_object(bldrCopyIor(mapped->_get_ior())) : nullptr);
}

// The result belongs to the caller, unlike that of _objectFromNamingService, which stays with the
// name map's record.
corba_object* bldrkvorb::_objectFromString(data_any what) {
  if (KvIsArray(what)) what = KvArrayElement(what, 0);
  kvorb orb;
  return orb.string_to_object(KvStrFromDataPtr(what));
}

corba_object* bldrkvorb::_objectFromNamingService(data_any what) {
  bldrNameMapElement* record = bldrNameMapElementFromList(KvStrFromDataPtr(what));
  return record ? record->reference : nullptr;
}

// ---- invocation ---------------------------------------------------------------------------

data_any bldrkvorb::invokeMethod(const char* name, data_any args, int* error, data_any) {
  int n = KvArraySize(args);
  bldrkvorbinfo* information = info();
  // A name the interface does not know goes to the server as it stands, which
  // answers it with its own exception.
  std::unique_ptr<char, FreeText> operation(information->corba_method_name(name, n));
  // strdup matches the free() in FreeText; the text must not come from new.
  if (!operation) operation.reset(strdup(name ? name : ""));
  std::unique_ptr<corba_request> request;
  data_any result = KV_NULL;
  try {
    if (!reference_) kvorb_throw_translated("Invalid or nil object referece encountered.");
    request.reset(reference_->create_request(operation.get()));
    // Must run before the first add_arg, which is steered by this list; the -1 passed as kind
    // leaves the type to be taken from it.
    information->arg_types_list(name, n);
    kvorb_args writer;
    for (int i = 0; i < n; i++) writer.add_arg(request.get(), information, KvArrayElement(args, i), -1);
    switch (mode_) {
      case 1:
        if (request->invoke() == 1) result = return_value(request.get(), name, n, error);
        break;
      case 2: request->send_oneway(); break;
      case 3:
        request->send_deferred();
        // The table owns the request from here on. Entries are emptied but not erased, so the
        // index returned as the id stays valid: the first deferred call gets 0, the second 1.
        deferred_.push_back({name ? name : "", request.release(), n});
        result = KvMakeIntData(int(deferred_.size() - 1));
        break;
      default: break;  // built, never sent
    }
  } catch (const kvorb_exception& e) {
    // Both are freed by hand so that nothing depends on KelStrAbort returning.
    request.reset();
    operation.reset();
    KelStrAbort(99, e.message.c_str(), name ? name : "");
  }
  return result;
}

// Gives the bare return value when there are no out parameters, else an array with the return
// value first: two out parameters make three slots.
data_any bldrkvorb::return_value(corba_request* request, const char* name, int argc, int* error) {
  bldrkvorbinfo* information = info();
  stopped_ = false;
  information->ret_type_list(name, argc);
  data_any value = corba_data_to_kel(request, -1, error);
  int k = 0;
  try {
    // Called only once the return value is converted, because it prepares the same list and cursor
    // that conversion was reading.
    k = information->out_param_list(name, argc);
  } catch (...) {
    KvFreeData(value);
    throw;
  }
  if (k == 0) return value;
  data_any result = KvMakeArray(k + 1);
  result = KvAddDataToArray(result, 0, value);
  try {
    for (int j = 0; j < k; j++) result = KvAddDataToArray(result, j + 1, corba_data_to_kel(request, -1, error));
  } catch (...) {
    KvFreeData(result);
    throw;
  }
  return result;
}

data_any bldrkvorb::corba_data_to_kel(corba_request* request, int kind, int* error) {
  bldrkvorbinfo* information = info();
  // A kind of -1 means the next code in the list says what to read.
  if (kind == -1) kind = information->next_ret_type();
  if (stopped_) return KV_NULL;
  switch (kind) {
    case tk_null:
    case tk_void: return KV_NULL;
    case tk_short:
    case tk_long:
    case tk_ushort:
    case tk_ulong:
    case tk_float:
    case tk_double:
    case tk_char:
    case tk_enum:
    case tk_string: return request->get_val(TCKind(kind));
    case tk_boolean: {
      data_any read = request->get_val(tk_boolean);
      int flag = KvIntFromDataPtr(read);
      KvFreeData(read);
      // Macro values get -1 for true; a flag other than 1 becomes 0.
      return KvMakeIntData(flag == 1 ? -1 : 0);
    }
    case tk_objref: return object_to_kel_object(request);
    case tk_struct: {
      // The list gives the member count, then each member's description: a struct of a long and a
      // string reads as tk_struct, 2, tk_long, tk_string.
      int m = information->next_ret_type();
      data_any result = KvMakeArray(m > 0 ? m : 0);
      try {
        for (int i = 0; i < m; i++) result = KvAddDataToArray(result, i, corba_data_to_kel(request, -1, error));
      } catch (...) {
        KvFreeData(result);
        throw;
      }
      return result;
    }
    case tk_union: return union_to_kel_array(request, error);
    case tk_sequence:
    case tk_array: {
      int size = information->next_ret_type();
      uint32_t left = request->reader()->size() - request->reader()->index();
      // A negative size turns into a huge count here, so for an array the check against the octets
      // left rejects it.
      uint32_t count = uint32_t(size);
      if (kind == tk_sequence) {
        // A sequence carries its own length, so the size from the list only dimensions the result:
        // bound 10 and length 3 give three reads. The octets left are taken again because reading
        // the length moved the reader.
        count = request->reader()->read_ulong();
        left = request->reader()->size() - request->reader()->index();
        // A bound the reply could never fill sizes nothing.
        if (size < 0 || uint32_t(size) > left) size = 0;
      }
      // Each element takes at least one octet of the reply.
      if (count > left) kvorb_throw_translated("Communication Error: in read");
      data_any result = KvMakeArray(size > 0 ? size : 0);
      int start = information->position();
      try {
        for (uint32_t i = 0; i < count; i++) {
          // The element type is described once, so the cursor goes back to it for each element.
          information->seek(start);
          result = KvAddDataToArray(result, int(i), corba_data_to_kel(request, -1, error));
        }
      } catch (...) {
        KvFreeData(result);
        throw;
      }
      // Done apart from the loop so that an empty sequence, too, leaves the cursor past the
      // element description and the one entry after it, ready for the next value.
      information->seek(start);
      information->skip_description();
      information->next_ret_type();
      return result;
    }
    default: return KvMakeStrData(-1, XLT("Unsupported type encountered"));
  }
}

data_any bldrkvorb::union_to_kel_array(corba_request* request, int* error) {
  bldrkvorbinfo* information = info();
  int discriminator = information->next_ret_type();
  int m = information->next_ret_type();
  data_any result = KvMakeArray(2);
  if (discriminator != tk_short && discriminator != tk_long && discriminator != tk_ushort && discriminator != tk_ulong) {
    // The member's type cannot be found: nothing more of the reply is read.
    stopped_ = true;
    return KvAddStrToArray(result, 0, XLT("Unsupported discriminator type encountered"));
  }
  data_any label = request->get_val(TCKind(discriminator));
  // The label doubles as the member's position, counted from 0.
  int d = KvIntFromDataPtr(label);
  result = KvAddDataToArray(result, 0, label);
  if (d < 0 || d >= m) {
    // No member has that place: its value cannot be found in the reply.
    stopped_ = true;
    return result;
  }
  // A negative argument moves the cursor forward. With m = 3 and d = 1, one entry is passed before
  // the member is read and m - d - 1 = 1 after it.
  information->rewind(-d);
  try {
    result = KvAddDataToArray(result, 1, corba_data_to_kel(request, -1, error));
  } catch (...) {
    KvFreeData(result);
    throw;
  }
  information->rewind(-(m - d - 1));
  return result;
}

data_any bldrkvorb::object_to_kel_object(corba_request* request) {
  std::unique_ptr<bldrkvorb> object(newExtCorbaObject());
  object->objectPtr(new corba_object(request->object_reference()));
  auto* fresh = static_cast<bldrkvorbinfo*>(object->infoObject());
  data_any names = fresh->interfaceNameFromObject(object->objectPtr(), nullptr);
  // Objects of a known interface share its registered information; the switch drops the only hold
  // on the fresh one, destroying it unless it is registered itself.
  if (bldrkvorbinfo* registered = bldrExtInfoFromList(KvStrFromArray(names, 0))) object->infoObject(registered);
  // The macro object takes over the external object here; until then the unique_ptr frees it if a
  // step throws.
  data_any result = bldrExtKelObjectFromExtObj(names, object.release());
  KvFreeData(names);
  return result;
}

// ---- deferred results ---------------------------------------------------------------------------

data_any bldrkvorb::deferredInvocationResult(data_any id, int* error, data_any) {
  int n = KvIntFromDataPtr(id);
  if (n < 0 || size_t(n) >= deferred_.size() || !deferred_[size_t(n)].request) {
    char where[32];
    std::snprintf(where, sizeof where, "%d :", n);
    KelStrAbort(99, XLT("Invalid deferred request id."), where);
  }
  DeferredRecord& record = deferred_[size_t(n)];
  std::unique_ptr<corba_request> request(record.request);
  std::string method = std::move(record.method);
  int argc = record.argc;
  // Emptying the entry makes each id good for one collection and keeps the destructor from
  // deleting the request again. Everything needed was moved out first, since `record` points into
  // a vector that a new deferred call may reallocate during the wait.
  record = DeferredRecord{};
  // A reply not read yet is waited for in the event loop, which reads it, for as long
  // as any reply is.
  const auto until = kvsocket::wait_deadline();
  while (!request->replied() && std::chrono::steady_clock::now() < until) KvSockRunEvents(100);
  data_any result = KV_NULL;
  try {
    if (!request->replied()) kvorb_throw_translated("Communication Error: in read");
    // Thrown inside the try so that an error noted while waiting ends in the same abort as a
    // timeout or a failed conversion.
    if (!request->deferred_error().empty()) throw kvorb_exception(request->deferred_error(), 1);
    result = return_value(request.get(), method.c_str(), argc, error);
  } catch (const kvorb_exception& e) {
    request.reset();
    KelStrAbort(99, e.message.c_str(), method.c_str());
  }
  return result;
}
