// The module's entry points, reached by the host through the export table: the
// builder's calls on external objects and their information, the control object
// that serves requests tied to no object, and the building of a class and an
// object from one combined designation. No broker exception leaves the
// module: each entry point turns one into the macro error 99 with its message.
#include <cstring>

#include "bldrext.h"
#include "kvhostsvc.h"
#include "kvorbexc.h"

namespace {

int IamInited = 0;
BuilderCorba* BldrOrbix = nullptr;
BuilderCorba* BldrOrbPlus = nullptr;

template <class F>
auto Guarded(F body) -> decltype(body()) {
  try {
    return body();
  } catch (const kvorb_exception& e) {
    KelStrAbort(99, e.message.c_str(), "");
  }
}

BuilderCorba* Ext(void* object) { return static_cast<BuilderCorba*>(static_cast<BuilderExternalObjectRoot*>(object)); }

bldrextinfobase* HeldInfo(void* object) { return static_cast<bldrkvorb*>(Ext(object))->currentInfo(); }

BuilderCorba* bldrControlForType() {
  if (kvorb_model() == 1) {
    if (!BldrOrbPlus) BldrOrbPlus = newExtCorbaObject();
    return BldrOrbPlus;
  }
  delete BldrOrbix;
  BldrOrbix = newExtCorbaObject();
  return BldrOrbix;
}

bldrkvorbinfo* InfoNamed(data_any name) {
  bldrkvorbinfo* info = bldrExtInfoFromList(KvStrFromDataPtr(name));
  if (!info) KelStrAbort(99, "No information on object.", KvStrFromDataPtr(name));
  return info;
}

// The information a repository query registered under the name, when the query
// found anything.
bldrextinfobase* FromRepository(bldrkvorbinfo* info, data_any reference, data_any name) {
  data_any names = info->query_repository(reference, name, KV_NULL);
  bool found = KvArraySize(names) > 0;
  KvFreeData(names);
  return found ? bldrExtInfoFromList(KvStrFromDataPtr(name)) : nullptr;
}

bldrextinfobase* bldrCreateExtClassInfoObject(data_any designation, BuilderCorba* object) {
  data_any name = KvArrayElement(designation, 2);
  if (bldrkvorbinfo* known = bldrExtInfoFromList(KvStrFromDataPtr(name))) return known;
  std::unique_ptr<bldrkvorbinfo> info(static_cast<bldrkvorbinfo*>(object->newInfoObject()));
  data_any where = KvArrayElement(designation, 1);
  switch (KvIntFromArray(designation, 0)) {
    case 0: {
      if (!object->objectPtr()) return info.release();
      data_any names = info->interfaceNameFromObject(object->objectPtr(), nullptr);
      // When the interface was known already, its registered information serves.
      bldrkvorbinfo* registered = bldrExtInfoFromList(KvStrFromArray(names, 0));
      KvFreeData(names);
      if (registered == info.get()) return info.release();
      return registered ? static_cast<bldrextinfobase*>(registered) : info.release();
    }
    case 1: return FromRepository(info.get(), KvArrayElement(where, 2), name);
    case 2: {
      data_any reference = KvMakeStrData(-1, bldrReadFirstLine(KvStrFromArray(where, 3)));
      bldrextinfobase* found = FromRepository(info.get(), reference, name);
      KvFreeData(reference);
      return found;
    }
    default: return info.release();
  }
}

}  // namespace

data_any bldrExtGetInvocationMode(void* object, data_any datum) {
  return KvMakeIntData(Ext(object)->getModeOfInvocation(datum));
}

void bldrUpdateClassInfo(void* object, data_any array) { Ext(object)->infoObject()->update_class_info(array); }

// ---- entry points ---------------------------------------------------------------------------

static data_any bldrDeferredInvocationResult(void* object, data_any id, int* error, data_any datum) {
  return Guarded([&] { return Ext(object)->deferredInvocationResult(id, error, datum); });
}

static data_any bldrDummyCallToLoadLibrary() { return KvMakeIntData(1); }

static data_any bldrExtAdditionalInfo(data_any name, data_any datum) {
  return Guarded([&] { return InfoNamed(name)->additionalInfo(datum); });
}

static void bldrExtAppTerminated(void* object) {
  Guarded([&] { Ext(object)->app_terminated(); });
}

static void* bldrExtCreateClassObj(data_any name, data_any creation, data_any classData, int* error) {
  return Guarded([&] {
    std::unique_ptr<BuilderCorba> object(newExtCorbaObject());
    if (bldrkvorbinfo* info = bldrExtInfoFromList(KvStrFromDataPtr(name))) {
      object->infoObject(info);
    } else {
      KvFreeData(object->getInterfaceName(creation, KvArrayElement(creation, 1), error));
    }
    if (KvIsArray(classData)) object->infoObject()->update_class_info(classData);
    return static_cast<void*>(static_cast<BuilderExternalObjectRoot*>(object.release()));
  });
}

static void* bldrExtCreateObject(data_any creation, void* classObject, int* error, data_any datum) {
  return Guarded([&]() -> void* {
    std::unique_ptr<BuilderCorba> object(newExtCorbaObject());
    if (classObject) object->infoObject(Ext(classObject)->infoObject());
    if (!object->createObject(creation, error, datum)) return nullptr;
    return static_cast<BuilderExternalObjectRoot*>(object.release());
  });
}

static void bldrExtDeleteObject(void* object) {
  Guarded([&] { delete static_cast<BuilderExternalObjectRoot*>(object); });
}

static data_any bldrExtHelpOnAllMethods(data_any name) {
  return Guarded([&] { return InfoNamed(name)->helpOnAllMethods(KV_NULL); });
}

static data_any bldrExtHelpOnMethod(void* object, data_any names, data_any datum) {
  return Guarded([&] { return Ext(object)->infoObject()->helpOnMethodList(names, datum); });
}

static data_any bldrExtListOfObjects(data_any repository, data_any name, data_any datum) {
  return Guarded([&] { return bldrControlForType()->listOfObjects(repository, name, datum); });
}

static int bldrExtMethodExists(void* object, const char* name) {
  return Guarded([&] {
    bldrextinfobase* info = HeldInfo(object);
    return info ? info->methodExists(name, KV_NULL) : 0;
  });
}

static data_any bldrExtObjMethodList(void* object, data_any datum) {
  return Guarded([&]() -> data_any {
    if (!object) return KV_NULL;
    return Ext(object)->infoObject()->methodList(datum);
  });
}

static void* bldrExtRegisterCallBack(int dex, int uid, void* other) {
  return Guarded([&] {
    std::unique_ptr<BuilderCorba> object(newExtCorbaObject());
    object->registerForCallbacks(dex, uid, static_cast<BuilderExternalObjectRoot*>(other));
    return static_cast<void*>(static_cast<BuilderExternalObjectRoot*>(object.release()));
  });
}

static void bldrExtSetInvocationMode(void* object, int mode, data_any datum) {
  Guarded([&] { Ext(object)->setModeOfInvocation(mode, datum); });
}

static data_any bldrExtStructsAsFormats(void* object, data_any, data_any datum) {
  return Guarded([&] { return Ext(object)->infoObject()->additionalInfo(datum); });
}

static data_any bldrGetInterfaceName(data_any object, data_any method, int* error) {
  return Guarded([&] { return bldrControlForType()->getInterfaceName(object, method, error); });
}

static data_any bldrGetNSObjectListEntry(data_any where, data_any port) {
  return Guarded([&] { return bldrGetNSObjectList(where, port); });
}

static data_any bldrInvokeMethodOnExtObj(void* object, const char* name, data_any args, int* error) {
  return Guarded([&] { return Ext(object)->invokeMethod(name, args, error, KV_NULL); });
}

static void bldrSetExtInheritance(void* object, void* other) {
  Guarded([&] { Ext(object)->infoObject(Ext(other)->infoObject()); });
}

static void bldrSetupClassAndObjectExtP(void** classSlot, void** objectSlot, data_any designation) {
  Guarded([&] {
    std::unique_ptr<BuilderCorba> object(newExtCorbaObject());
    std::unique_ptr<BuilderCorba> candidate(newExtCorbaObject());
    if (corba_object* reference = bldrGetCorbaObjectReference(KvArrayElement(designation, 0)))
      object->objectPtr(reference);
    bldrextinfobase* info = nullptr;
    if (!*classSlot) {
      info = bldrCreateExtClassInfoObject(KvArrayElement(designation, 1), object.get());
      candidate->infoObject(info);
      *classSlot = static_cast<BuilderExternalObjectRoot*>(candidate.release());
    }
    object->infoObject(info);
    *objectSlot = static_cast<BuilderExternalObjectRoot*>(object.release());
  });
}

static data_any bldrUseKvORB() { return KvMakeIntData(IsKvCorbaLib()); }

namespace {

struct CORBAexp_entry {
  const char* name;
  void* fn;
};

template <class F>
void* Address(F* fn) {
  return reinterpret_cast<void*>(fn);
}

const CORBAexp_entry CORBAexp_fntable[] = {
    {"bldrDeferredInvocationResult", Address(bldrDeferredInvocationResult)},
    {"bldrDummyCallToLoadLibrary", Address(bldrDummyCallToLoadLibrary)},
    {"bldrExtAdditionalInfo", Address(bldrExtAdditionalInfo)},
    {"bldrExtAppTerminated", Address(bldrExtAppTerminated)},
    {"bldrExtCreateClassObj", Address(bldrExtCreateClassObj)},
    {"bldrExtCreateObject", Address(bldrExtCreateObject)},
    {"bldrExtDeleteObject", Address(bldrExtDeleteObject)},
    {"bldrExtHelpOnAllMethods", Address(bldrExtHelpOnAllMethods)},
    {"bldrExtHelpOnMethod", Address(bldrExtHelpOnMethod)},
    {"bldrExtListOfObjects", Address(bldrExtListOfObjects)},
    {"bldrExtMethodExists", Address(bldrExtMethodExists)},
    {"bldrExtObjMethodList", Address(bldrExtObjMethodList)},
    {"bldrExtRegisterCallBack", Address(bldrExtRegisterCallBack)},
    {"bldrExtSetInvocationMode", Address(bldrExtSetInvocationMode)},
    {"bldrExtStructsAsFormats", Address(bldrExtStructsAsFormats)},
    {"bldrGetInterfaceName", Address(bldrGetInterfaceName)},
    {"bldrGetNSObjectList", Address(bldrGetNSObjectListEntry)},
    {"bldrInvokeMethodOnExtObj", Address(bldrInvokeMethodOnExtObj)},
    {"bldrSetExtInheritance", Address(bldrSetExtInheritance)},
    {"bldrSetupClassAndObjectExtP", Address(bldrSetupClassAndObjectExtP)},
    {"bldrUseKvORB", Address(bldrUseKvORB)},
    {nullptr, nullptr},
};

// The module imports nothing through pointers: the host's routines are linked.
void InitShlibImportFuncPtrs() {}

}  // namespace

extern "C" const void* CORBAGetExportTable() {
  if (!IamInited) {
    InitShlibImportFuncPtrs();
    bldrExtObjFromKelObjHook = bldrExtObjFromKelObj;
    IamInited = 1;
  }
  return CORBAexp_fntable;
}
