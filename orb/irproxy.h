// Client proxies of the Interface Repository: each proxy call is one synchronous
// request whose reply is decoded into plain records (interface, operation,
// parameter, attribute, exception, constant and type descriptions). The proxies
// share one corba_object along the repository's interface inheritance.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "corbaobj.h"
#include "kvlist.h"
#include "typecode.h"

// A sequence read from a reply: the count read first and the items in wire order.
// The sequence owns its items.
template <class T>
class IRSequence {
public:
  explicit IRSequence(cdr* stream) {
    count = stream->read_ulong();
    try {
      for (uint32_t i = 0; i < count; i++) items.add(new T(stream));
    } catch (...) {
      clear();
      throw;
    }
  }
  ~IRSequence() { clear(); }
  IRSequence(const IRSequence&) = delete;
  IRSequence& operator=(const IRSequence&) = delete;
  T* item(int32_t i) const { return static_cast<T*>(items.element(i)); }

  uint32_t count = 0;
  list items;

private:
  void clear() {
    for (int32_t i = 0; i < items.number_of_elements(); i++) delete static_cast<T*>(items.element(i));
    while (items.number_of_elements()) items.unlink(nullptr, 0);
  }
};

// The four texts that open most descriptions.
struct IRNames {
  explicit IRNames(cdr* stream);
  std::string name, id, defined_in, version;
};

struct ParameterDescription {
  explicit ParameterDescription(cdr* stream);
  std::string name;
  std::unique_ptr<TypeCode> type;
  std::unique_ptr<ior> type_def;
  uint32_t mode;  // 0 in, 1 out, 2 inout
};

struct ExceptionDescription : IRNames {
  explicit ExceptionDescription(cdr* stream);
  std::unique_ptr<TypeCode> type;
};

struct RepositoryId {
  explicit RepositoryId(cdr* stream);
  std::string id;
};

using ParameterDescriptionSeq = IRSequence<ParameterDescription>;
using ExceptionDescriptionSeq = IRSequence<ExceptionDescription>;
using RepositoryIdSeq = IRSequence<RepositoryId>;

struct OperationDescription : IRNames {
  explicit OperationDescription(cdr* stream);
  std::unique_ptr<TypeCode> result;
  uint32_t mode;  // 0 normal, 1 one-way
  std::unique_ptr<ParameterDescriptionSeq> parameters;
  std::unique_ptr<ExceptionDescriptionSeq> exceptions;
};

struct AttributeDescription : IRNames {
  explicit AttributeDescription(cdr* stream);
  std::unique_ptr<TypeCode> type;
  uint32_t mode;  // 0 normal, 1 read-only
};

using OperationDescriptionSeq = IRSequence<OperationDescription>;
using AttributeDescriptionSeq = IRSequence<AttributeDescription>;

struct FullInterfaceDescription : IRNames {
  explicit FullInterfaceDescription(cdr* stream);
  std::unique_ptr<OperationDescriptionSeq> operations;
  std::unique_ptr<AttributeDescriptionSeq> attributes;
  std::unique_ptr<RepositoryIdSeq> base_interfaces;
};

struct ConstantDescription : IRNames {
  explicit ConstantDescription(cdr* stream);
  std::unique_ptr<TypeCode> type;
  // A long or unsigned long, string or TypeCode constant keeps its value here;
  // constants of other kinds have none.
  any value;
};

struct TypeDescription : IRNames {
  explicit TypeDescription(cdr* stream);
  std::unique_ptr<TypeCode> type;
};

class Repository;
class ContainedSeqItem;

class Contained : public virtual corba_object {
public:
  explicit Contained(ior* reference) : corba_object(reference) {}
  ior* defined_in();
  Repository* containing_repository();
  // Reads a Contained description (kind and any) into the proxy; returns 1.
  int contained_description(cdr* stream);
  uint32_t description_kind() const { return kind_; }
  any* description_value() { return &value_; }

protected:
  Contained() : corba_object(static_cast<ior*>(nullptr)) {}

private:
  uint32_t kind_ = 0;
  any value_;
};

using ContainedSeq = IRSequence<ContainedSeqItem>;

class Container : public virtual corba_object {
public:
  explicit Container(ior* reference) : corba_object(reference) {}
  ContainedSeq* contents(int32_t limit_type, CORBA_BOOL exclude_inherited);

protected:
  Container() : corba_object(static_cast<ior*>(nullptr)) {}
};

class InterfaceDef : public Contained, public Container {
public:
  explicit InterfaceDef(ior* reference) : corba_object(reference) {}
  // A new text (free with free()).
  char* name();
  FullInterfaceDescription* describe_interface();
};

class ConstantDef : public Contained {
public:
  explicit ConstantDef(ior* reference) : corba_object(reference) {}
  ConstantDescription* describe();
};

class TypeDef : public Contained {
public:
  explicit TypeDef(ior* reference) : corba_object(reference) {}
  TypeDescription* describe();
};

class Repository : public Container {
public:
  explicit Repository(ior* reference) : corba_object(reference) {}
  Contained* lookup_id(const char* search_id);
};

// A ContainedSeq item: a Contained proxy on the reference read.
class ContainedSeqItem {
public:
  explicit ContainedSeqItem(cdr* stream) : proxy(new Contained(new ior(stream, IOR_BINARY))) {}
  std::unique_ptr<Contained> proxy;
};
