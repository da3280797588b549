// Interface Repository proxies: one request per call, decoded field by field in
// wire order. The description TypeCodes are read whole; the trailing TypeCode of
// a full interface description is not read.
#include "irproxy.h"

#include <cstdlib>

namespace {

std::string Text(cdr* stream) {
  char* text = stream->read_string();
  std::string s = text;
  std::free(text);
  return s;
}

std::unique_ptr<TypeCode> ReadType(cdr* stream) { return std::make_unique<TypeCode>(stream); }

using Call = std::unique_ptr<corba_request>;

// Sends the request on the object and leaves its reader at the results.
Call Invoke(corba_object* object, const char* operation) {
  Call request(object->create_request(operation));
  request->invoke();
  return request;
}

}  // namespace

IRNames::IRNames(cdr* stream)
    : name(Text(stream)), id(Text(stream)), defined_in(Text(stream)), version(Text(stream)) {}

ParameterDescription::ParameterDescription(cdr* stream)
    : name(Text(stream)), type(ReadType(stream)), type_def(new ior(stream, IOR_BINARY)), mode(stream->read_enum()) {}

ExceptionDescription::ExceptionDescription(cdr* stream) : IRNames(stream), type(ReadType(stream)) {}

RepositoryId::RepositoryId(cdr* stream) : id(Text(stream)) {}

OperationDescription::OperationDescription(cdr* stream) : IRNames(stream), result(ReadType(stream)) {
  mode = stream->read_enum();
  // The context names are read past.
  uint32_t contexts = stream->read_ulong();
  for (uint32_t i = 0; i < contexts; i++) std::free(stream->read_string());
  parameters = std::make_unique<ParameterDescriptionSeq>(stream);
  exceptions = std::make_unique<ExceptionDescriptionSeq>(stream);
}

AttributeDescription::AttributeDescription(cdr* stream)
    : IRNames(stream), type(ReadType(stream)), mode(stream->read_enum()) {}

FullInterfaceDescription::FullInterfaceDescription(cdr* stream) : IRNames(stream) {
  operations = std::make_unique<OperationDescriptionSeq>(stream);
  attributes = std::make_unique<AttributeDescriptionSeq>(stream);
  base_interfaces = std::make_unique<RepositoryIdSeq>(stream);
}

ConstantDescription::ConstantDescription(cdr* stream) : IRNames(stream), type(ReadType(stream)) {
  any read(stream);
  value = read;
}

TypeDescription::TypeDescription(cdr* stream) : IRNames(stream), type(ReadType(stream)) {}

// ---- proxies ------------------------------------------------------------------------------

ior* Contained::defined_in() { return Invoke(this, "_get_defined_in")->object_reference(); }

Repository* Contained::containing_repository() {
  return new Repository(Invoke(this, "_get_containing_repository")->object_reference());
}

int Contained::contained_description(cdr* stream) {
  kind_ = stream->read_enum();
  any read(stream);
  value_ = read;
  return 1;
}

ContainedSeq* Container::contents(int32_t limit_type, CORBA_BOOL exclude_inherited) {
  Call request(create_request("contents"));
  request->writer()->write_long(limit_type);
  request->writer()->write_boolean(exclude_inherited);
  request->invoke();
  return new ContainedSeq(request->reader());
}

char* InterfaceDef::name() { return Invoke(this, "_get_name")->reader()->read_string(); }

FullInterfaceDescription* InterfaceDef::describe_interface() {
  return new FullInterfaceDescription(Invoke(this, "describe_interface")->reader());
}

ConstantDescription* ConstantDef::describe() {
  Call request = Invoke(this, "describe");
  contained_description(request->reader());
  return new ConstantDescription(request->reader());
}

TypeDescription* TypeDef::describe() {
  Call request = Invoke(this, "describe");
  contained_description(request->reader());
  return new TypeDescription(request->reader());
}

Contained* Repository::lookup_id(const char* search_id) {
  Call request(create_request("lookup_id"));
  request->writer()->write_string(search_id);
  request->invoke();
  return new Contained(request->object_reference());
}

InterfaceDef* corba_object::get_interface() { return new InterfaceDef(Invoke(this, "_interface")->object_reference()); }
