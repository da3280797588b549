// The registries of the builder layer, the behaviour every information object
// shares, and what the CORBA kind of external object does for every remote
// object: creating it from a creation datum and naming its interface.
#include <cstring>

#include "bldrext.h"
#include "kvcorbahost.h"
#include "kvorbexc.h"
#include "xlt.h"

namespace {

// Looks up information objects and mapped references by name in two lists made on first use, and
// counts holders so that the last one to let go of an unregistered information object destroys it.
// Creation and interface lookup read a macro's array and reach the remote object through virtual
// functions of the derived class. The method list and help functions likewise build on the derived
// class's method names and help values.
int InfoCmp(void* key, void* stored) {
  const char* name = static_cast<bldrkvorbinfo*>(stored)->object_name();
  // strcmp cannot take null, so an object that has no name yet gives 1, the result for a mismatch.
  return name ? std::strcmp(static_cast<const char*>(key), name) : 1;
}

int NameMapCmp(void* key, void* stored) {
  return std::strcmp(static_cast<const char*>(key), static_cast<bldrNameMapElement*>(stored)->name.c_str());
}

data_any ErrorPair(const char* text) {
  data_any result = KvMakeArray(2);
  result = KvAddStrToArray(result, 0, "ErrorOccured");
  return KvAddStrToArray(result, 1, text);
}

}  // namespace

list* bldrExtInfoList() {
  static list* infos = new list(InfoCmp);
  return infos;
}

list* bldrNameMapList() {
  static list* names = new list(NameMapCmp);
  return names;
}

bldrkvorbinfo* bldrExtInfoFromList(const char* name) {
  if (!name) return nullptr;
  return static_cast<bldrkvorbinfo*>(bldrExtInfoList()->find(const_cast<char*>(name)));
}

// Callers go on with the returned object: when the name is taken it is the earlier one, and `info`
// is neither stored nor freed. An object without a name skips the duplicate test, since a null
// name finds nothing.
bldrkvorbinfo* bldrAddExtInfoToList(bldrkvorbinfo* info) {
  if (bldrkvorbinfo* known = bldrExtInfoFromList(info->object_name())) return known;
  bldrExtInfoList()->add(info);
  return info;
}

bldrNameMapElement* bldrNameMapElementFromList(const char* path) {
  if (!path) return nullptr;
  return static_cast<bldrNameMapElement*>(bldrNameMapList()->find(const_cast<char*>(path)));
}

bool bldrAddNameMapElementToList(bldrNameMapElement* record) {
  if (bldrNameMapElementFromList(record->name.c_str())) return false;
  bldrNameMapList()->add(record);
  return true;
}

corba_object* bldrExtObjFromKelObj(data_any macroObject) {
  auto* external = static_cast<BuilderExternalObjectRoot*>(KvCorbaObjectId(macroObject));
  return external ? external->objectPtr() : nullptr;
}

ior* bldrCopyIor(const ior* reference) {
  std::vector<char> bytes(8192);
  cdr out(bytes.data(), uint32_t(bytes.size()));
  out.init_writer(0, 0);
  reference->writeIOR(&out);
  cdr in(bytes.data(), out.index());
  in.init_reader(0, 0);
  return new ior(&in, IOR_BINARY);
}

void bldrInfoHold(bldrextinfobase* info) {
  if (info) static_cast<bldrkvorbinfo*>(info)->holders++;
}

void bldrInfoDrop(bldrextinfobase* info) {
  auto* kv = static_cast<bldrkvorbinfo*>(info);
  // With two holders the first drop leaves 1 and returns; the second leaves 0 and goes on to the
  // registry test. That test compares pointers, so an unregistered object that merely shares a
  // registered name is still deleted.
  if (!kv || --kv->holders > 0) return;
  // Registered information belongs to the list.
  if (bldrExtInfoFromList(kv->object_name()) == kv) return;
  delete kv;
}

// ---- BuilderCorba -------------------------------------------------------------------------

int BuilderCorba::createObject(data_any creation, int* error, data_any datum) {
  data_any what = KvArrayElement(creation, 0);
  // Slot 0 says what to look for, slot 1 how: 1 for a stringified reference, 2 for the naming
  // service.
  switch (KvIntFromArray(creation, 1)) {
    case 1: _createUsingSOR(what, error, datum); break;
    case 2: _createUsingNamingService(what, error, datum); break;
    default:
      if (error) *error = -1;
      return 0;
  }
  return objectPtr() ? 1 : 0;
}

data_any BuilderCorba::getInterfaceName(data_any object, data_any method, int* error) {
  if (KvIsArray(object)) object = KvArrayElement(object, 0);
  int how = KvIsArray(method) ? KvIntFromArray(method, 0) : KvIntFromDataPtr(method);
  const char* known = KvIsArray(method) ? KvStrPtrFromArray(method, 1) : nullptr;
  corba_object* reference = how == 1 ? _objectFromString(object) : how == 2 ? _objectFromNamingService(object) : nullptr;
  if (!reference) return ErrorPair(XLT("Couldnt find the object."));
  data_any result;
  try {
    // A registered name spares the query to the object, but the reference was resolved first, so
    // an object that cannot be found is reported either way.
    if (known && *known && bldrExtInfoFromList(known)) {
      result = KvMakeArray(1);
      result = KvAddStrToArray(result, 0, known);
    } else {
      result = static_cast<bldrcorbainfo*>(infoObject())->interfaceNameFromObject(reference, error);
    }
  } catch (const kvorb_exception& e) {
    result = ErrorPair(e.message.c_str());
  }
  reference->app_terminated();
  // Only the string lookup made a reference for this call; one from the name map stays with its
  // record.
  if (how == 1) releaseObject(reference);
  return result;
}

// ---- shared behaviour of information objects ------------------------------------------------

int bldrextinfobase::methodExists(const char* name, data_any) {
  data_any help = helpOnMethod(name, KV_NULL);
  // Anything but KV_NULL as help means the method exists; the value was fetched just for this test
  // and is freed here.
  bool found = help != KV_NULL;
  KvFreeData(help);
  return found;
}

data_any bldrextinfobase::methodList(data_any) {
  int n = number_of_methods(KV_NULL);
  if (n < 1) return KV_NULL;
  data_any result = KvMakeArray(n);
  for (int i = 0; i < n; i++) {
    const char* name = method_name(i, KV_NULL);
    // The mark tells whether a value comes back: `?total` for a method with a return, `!reset` for
    // one without.
    std::string text(1, method_has_return(name, KV_NULL) ? '?' : '!');
    text += name ? name : "";
    result = KvAddStrToArray(result, i, text.c_str());
  }
  return result;
}

data_any bldrextinfobase::helpOnMethodList(data_any names, data_any datum) {
  if (!KvIsArray(names)) return helpOnMethod(KvStrFromDataPtr(names), datum);
  int n = KvArraySize(names);
  data_any result = KvMakeArray(n);
  for (int i = 0; i < n; i++) result = KvAddDataToArray(result, i, helpOnMethod(KvStrFromArray(names, i), datum));
  return result;
}

data_any bldrextinfobase::helpOnAllMethods(data_any datum) {
  int n = number_of_methods(KV_NULL);
  data_any result = KvMakeArray(n > 0 ? n : 0);
  for (int i = 0; i < n; i++) result = KvAddDataToArray(result, i, helpOnMethod(method_name(i, datum), datum));
  return result;
}

// ---- bldrcorbainfo ----------------------------------------------------------------------------

void bldrcorbainfo::Set(int i, const char* text) {
  set_[i] = text != nullptr;
  fields_[i] = text ? text : "";
}

// Slot 0 of the array is not taken, so the object name stays; a null entry in slots 1 to 6 unsets
// that field.
void bldrcorbainfo::update_class_info(data_any info) {
  for (int i = 1; i <= 6; i++) Set(i, KvStrFromArray(info, i));
}

// Null leaves the old name. The registry compares with the current name, so renaming a registered
// object changes the key it is found under.
void bldrcorbainfo::object_name(const char* name) {
  if (name) Set(0, name);
}

void bldrcorbainfo::host(const char* text) { Set(1, text); }
