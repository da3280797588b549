// Initial references: a Request "_get" with the name as its one argument, sent to
// the object key "INIT" of the bootstrap service, answered by an object reference.
#include "kvorb.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "kvhostsvc.h"
#include "xlt.h"

void kvorb::init(int port, const char* host) {
  port_ = uint16_t(port);
  host_ = host ? host : "";
  hasHost_ = host != nullptr;
}

corba_object* kvorb::string_to_object(const char* text) {
  if (!text || std::strncmp(text, "IOR:", 4) != 0) KelStrAbort(99, XLT("Invalid IOR in string_to_object."), "");
  return new corba_object(text);
}

corba_object* kvorb::resolve_initial_references(const char* name) {
  corba_object bootstrap(new ior("INIT", 4, port_, host()));
  std::unique_ptr<corba_request> request(bootstrap.create_request("_get"));
  request->writer()->write_string(name);
  request->invoke();
  return new corba_object(request->object_reference());
}

int kvorb_model() {
  static int model = -1;
  if (model < 0) {
    const char* v = std::getenv("ORB_TO_USE");
    model = v && std::strcmp(v, "ORBPLUS") == 0 ? 1 : 0;
  }
  return model;
}
