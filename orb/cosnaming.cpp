// The naming-service client: resolving names and listing contexts, the
// object-reference designations that macros give (a naming-service path, a
// stringified reference, a file holding one), and the browsing of a whole naming
// tree into a list of paths and the name map.
#include <cstdlib>
#include <set>

#include "bldrext.h"
#include "kelbdata.h"
#include "kvhostsvc.h"
#include "kvmodules.h"
#include "kvorbexc.h"

namespace CosNaming {

corba_object* NamingContext::resolve(const Name& name) {
  std::unique_ptr<corba_request> request(create_request("resolve"));
  cdr* out = request->writer();
  out->write_long(int32_t(name.size()));
  for (const NameComponent& c : name) {
    out->write_string(c.id.c_str());
    out->write_string(c.kind.c_str());
  }
  request->invoke();
  return new corba_object(request->object_reference());
}

void NamingContext::list(uint32_t how_many, BindingList* bindings, BindingIterator** iterator) {
  std::unique_ptr<corba_request> request(create_request("list"));
  request->writer()->write_ulong(how_many);
  request->invoke();
  cdr* in = request->reader();
  uint32_t count = in->read_ulong();
  for (uint32_t i = 0; i < count; i++) {
    Binding b;
    uint32_t components = in->read_ulong();
    for (uint32_t j = 0; j < components; j++) {
      NameComponent c;
      char* text = in->read_string();
      c.id = text;
      std::free(text);
      text = in->read_string();
      c.kind = text;
      std::free(text);
      b.binding_name.push_back(std::move(c));
    }
    b.binding_type = in->read_enum();
    bindings->push_back(std::move(b));
  }
  std::unique_ptr<ior> rest(request->object_reference());
  *iterator = rest->host() ? new BindingIterator(rest.release()) : nullptr;
}

void BindingIterator::next_one() {
  std::unique_ptr<corba_request> request(create_request("next_one"));
  request->invoke();
}

void BindingIterator::next_n(uint32_t how_many) {
  std::unique_ptr<corba_request> request(create_request("next_n"));
  request->writer()->write_ulong(how_many);
  request->invoke();
}

}  // namespace CosNaming

const char* bldrReadFirstLine(const char* path) {
  data_any args = KvMakeArray(1);
  args = KvAddStrToArray(args, 0, path);
  data_any lines = KV_NULL;
  try {
    lines = KelbReadFile(args);
  } catch (...) {
    KvFreeData(args);
    throw;
  }
  KvFreeData(args);
  KvFreeData(KelRetData);
  KelRetData = lines;
  return KvStrFromArray(KelRetData, 0);
}

corba_object* bldrGetCorbaObjectReference(data_any designation) {
  kvorb orb;
  switch (KvIntFromArray(designation, 0)) {
    case 0: return bldrGetCorbaObjectFromNS(KvArrayElement(designation, 1));
    case 1: return orb.string_to_object(KvStrFromArray(designation, 2));
    case 2: return orb.string_to_object(bldrReadFirstLine(KvStrFromArray(designation, 3)));
    default: return nullptr;
  }
}

corba_object* bldrGetCorbaObjectFromNS(data_any designation) {
  corba_object* current = bldrGetCorbaObjectReference(KvArrayElement(designation, 0));
  data_any components = KvArrayElement(designation, 1);
  try {
    for (int i = 0; current && i < KvArraySize(components); i++) {
      data_any c = KvArrayElement(components, i);
      CosNaming::NamingContext context(bldrCopyIor(current->_get_ior()));
      corba_object* next = context.resolve({{KvStrFromArray(c, 0), KvStrFromArray(c, 1)}});
      delete current;
      current = next;
    }
  } catch (...) {
    delete current;
    throw;
  }
  return current;
}

namespace {

// A context is known by its address and object key.
std::string ContextKey(const corba_object& context) {
  return std::string(context.host() ? context.host() : "") + ":" + std::to_string(context.port()) + ":" +
         std::string(reinterpret_cast<const char*>(context.objectKey()), context.objectKeyLen());
}

}  // namespace

void browseContext(CosNaming::NamingContext* context, data_any* result, const std::string& path, data_any pathArray,
                   std::vector<std::string>* visited) {
  // A context bound below itself, or any other cycle, is walked once.
  std::string key = ContextKey(*context);
  for (const std::string& v : *visited)
    if (v == key) return;
  visited->push_back(key);
  CosNaming::BindingList bindings;
  CosNaming::BindingIterator* rest = nullptr;
  context->list(100, &bindings, &rest);
  delete rest;
  for (const CosNaming::Binding& b : bindings) {
    if (b.binding_name.empty()) continue;
    std::unique_ptr<corba_object> resolved(context->resolve(b.binding_name));
    const CosNaming::NameComponent& c = b.binding_name.front();
    std::string level = "/" + c.id + (c.kind.empty() ? "" : "." + c.kind);
    data_any levelArray = KvMakeArray(c.kind.empty() ? 1 : 2);
    levelArray = KvAddStrToArray(levelArray, 0, c.id.c_str());
    if (!c.kind.empty()) levelArray = KvAddStrToArray(levelArray, 1, c.kind.c_str());
    data_any below = KvCopyData(pathArray);
    below = KvAddDataToArray(below, KvArraySize(below), levelArray);
    if (b.binding_type == 1) {
      CosNaming::NamingContext sub(bldrCopyIor(resolved->_get_ior()));
      try {
        browseContext(&sub, result, path + level, below, visited);
      } catch (...) {
        KvFreeData(below);
        throw;
      }
      KvFreeData(below);
    } else {
      *result = KvAddDataToArray(*result, KvArraySize(*result), below);
      auto* record = new bldrNameMapElement{path + level, resolved.get()};
      if (bldrAddNameMapElementToList(record)) resolved.release();
      else delete record;
    }
  }
}

data_any bldrGetNSObjectList(data_any where, data_any port) {
  data_any result = KvMakeArray(0);
  data_any path = KvMakeArray(0);
  try {
    kvorb orb;
    std::unique_ptr<corba_object> root;
    if (port != KV_NULL) {
      orb.init(KvIntFromDataPtr(port), KvStrFromDataPtr(where));
      root.reset(orb.resolve_initial_references("NameService"));
    } else {
      root.reset(orb.string_to_object(KvStrFromDataPtr(where)));
    }
    CosNaming::NamingContext context(bldrCopyIor(root->_get_ior()));
    std::vector<std::string> visited;
    browseContext(&context, &result, "", path, &visited);
  } catch (const kvorb_exception& e) {
    KvFreeData(result);
    KvFreeData(path);
    KelStrAbort(99, e.message.c_str(), "");
  } catch (...) {
    KvFreeData(result);
    KvFreeData(path);
    throw;
  }
  KvFreeData(path);
  return result;
}
