// The information object of the CORBA external object: one interface as the
// macro language sees it, filled from the Interface Repository or from a live
// object's own interface, and the flattened type lists that steer the encoding of
// a call's arguments and the decoding of its reply.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bldrext.h"
#include "kvhostsvc.h"
#include "kvorbexc.h"
#include "xlt.h"

namespace {

const char* const TypeStr[] = {"tk_null",   "tk_void",      "tk_short",     "tk_long",   "tk_ushort", "tk_ulong",
                               "tk_float",  "tk_double",    "tk_boolean",   "tk_char",   "tk_octet",  "tk_any",
                               "tk_TypeCode", "tk_Principal", "tk_objref",  "tk_struct", "tk_union",  "tk_enum",
                               "tk_string", "tk_sequence",  "tk_array",     "tk_alias",  "tk_except"};
const char* const ModeStr[] = {"", "oneway"};
const char* const PModeStr[] = {"in", "out", "inout"};

const char* KindName(int kind) { return kind >= 0 && kind <= 22 ? TypeStr[kind] : "tk_null"; }

TypeCode* TypeParam(const TypeCode* type, long i) {
  any* a = type ? type->parameter(i) : nullptr;
  return a ? static_cast<TypeCode*>(a->value()) : nullptr;
}

const char* StringParam(const TypeCode* type, long i) {
  any* a = type ? type->parameter(i) : nullptr;
  const char* text = a ? static_cast<const char*>(a->value()) : nullptr;
  return text ? text : "";
}

int32_t LongParam(const TypeCode* type, long i) {
  any* a = type ? type->parameter(i) : nullptr;
  return a && a->value() ? *static_cast<int32_t*>(a->value()) : 0;
}

// The name a help text gives a type: a structure's or an alias's own name.
std::string TypeName(const TypeCode* type) {
  if (!type) return "tk_null";
  if (type->kind() == tk_struct || type->kind() == tk_alias) return StringParam(type, 0);
  return KindName(type->kind());
}

// Equal when every character, the terminating one included, is equal in lower case.
bool strcmpi(const char* a, const char* b) {
  for (;; a++, b++) {
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
    if (!*a) return true;
  }
}

template <class Proxy>
std::unique_ptr<Proxy> ProxyOn(Contained* item) {
  return std::make_unique<Proxy>(bldrCopyIor(item->_get_ior()));
}

std::string Format(const char* format, const char* a, long n) {
  char line[1024];
  std::snprintf(line, sizeof line, format, a, n);
  return line;
}

data_any AddLine(data_any array, const std::string& line) {
  return KvAddStrToArray(array, KvArraySize(array), line.c_str());
}

// The typedef listing of one type code: macro-language text lines.
data_any UnravelTypecode(const TypeCode* type) {
  data_any lines = KvMakeArray(0);
  long count = type->param_count();
  bool structure = type->kind() == tk_struct;
  const TypeCode* next = TypeParam(type, 1);
  if (structure || (next && next->kind() == tk_struct)) lines = AddLine(lines, std::string("format ") + StringParam(type, 0));
  else lines = AddLine(lines, std::string("' ") + StringParam(type, 0) + " ");
  int members = structure ? int(count - 1) / 2 : 0;
  std::string pending;
  bool hasPending = false;
  for (long i = 1; i < count; i++) {
    if (structure && i % 2 == 1) {
      pending = StringParam(type, i);
      if ((i - 1) / 2 + 1 < members) pending += ",";
      hasPending = true;
      continue;
    }
    const TypeCode* member = TypeParam(type, i);
    if (!member) continue;
    std::string memberLine, comment;
    switch (member->kind()) {
      case tk_struct:
        memberLine = std::string("\tformat  \t ") + StringParam(member, 0) + "\t" + pending;
        comment = Format(XLT("' of type format %s"), StringParam(member, 0), 0);
        break;
      case tk_alias:
        memberLine = std::string("\t ") + StringParam(member, 0) + "\t" + pending;
        comment = Format(XLT(" ' of type %s \t"), StringParam(member, 0), 0);
        break;
      case tk_array:
      case tk_sequence: {
        std::string dims;
        const TypeCode* element = member;
        while (element && (element->kind() == tk_array || element->kind() == tk_sequence)) {
          dims += '[';
          dims += std::to_string(LongParam(element, 1));
          dims += ']';
          element = TypeParam(element, 0);
        }
        memberLine = dims + " \t" + pending;
        comment = std::string(member->kind() == tk_array ? "' array of " : "' sequence of ") + dims + "of " +
                  KindName(element ? element->kind() : 0);
        break;
      }
      default:
        memberLine = " \t" + pending;
        comment = std::string("' of ") + KindName(member->kind());
        break;
    }
    if (hasPending) lines = AddLine(lines, memberLine);
    lines = AddLine(lines, comment);
    hasPending = false;
  }
  return AddLine(lines, " ");
}

}  // namespace

bldrkvorbinfo::~bldrkvorbinfo() { delete repository_; }

// ---- methods ---------------------------------------------------------------------------------

int bldrkvorbinfo::number_of_methods(data_any) {
  int n = 0;
  for (auto& d : interfaces_) {
    n += int(d->operations->count);
    for (uint32_t i = 0; i < d->attributes->count; i++) n += d->attributes->item(int32_t(i))->mode == 1 ? 1 : 2;
  }
  return n;
}

const char* bldrkvorbinfo::method_name(int index, data_any) {
  if (index < 0) return nullptr;
  for (auto& d : interfaces_) {
    if (uint32_t(index) < d->operations->count) return d->operations->item(index)->name.c_str();
    index -= int(d->operations->count);
    for (uint32_t i = 0; i < d->attributes->count; i++) {
      AttributeDescription* a = d->attributes->item(int32_t(i));
      int slots = a->mode == 1 ? 1 : 2;
      if (index < slots) return a->name.c_str();
      index -= slots;
    }
  }
  return nullptr;
}

OperationDescription* bldrkvorbinfo::find_method_desc(const char* name) const {
  if (!name) return nullptr;
  for (auto& d : interfaces_)
    for (uint32_t i = 0; i < d->operations->count; i++)
      if (strcmpi(d->operations->item(int32_t(i))->name.c_str(), name)) return d->operations->item(int32_t(i));
  return nullptr;
}

AttributeDescription* bldrkvorbinfo::find_attribute_desc(const char* name) const {
  if (!name) return nullptr;
  for (auto& d : interfaces_)
    for (uint32_t i = 0; i < d->attributes->count; i++)
      if (strcmpi(d->attributes->item(int32_t(i))->name.c_str(), name)) return d->attributes->item(int32_t(i));
  return nullptr;
}

data_any bldrkvorbinfo::helpOnMethod(const char* name, data_any) {
  std::string help;
  if (OperationDescription* op = find_method_desc(name)) {
    if (op->mode == 1) help = std::string(ModeStr[1]) + " ";
    help += TypeName(op->result.get()) + " " + op->name + "( ";
    for (uint32_t i = 0; i < op->parameters->count; i++) {
      ParameterDescription* p = op->parameters->item(int32_t(i));
      if (i) help += ", ";
      help += std::string(PModeStr[p->mode <= 2 ? p->mode : 0]) + " " + TypeName(p->type.get()) + " " + p->name;
    }
    help += " )";
  } else if (AttributeDescription* a = find_attribute_desc(name)) {
    std::string type = KindName(a->type->kind());
    help = type + " " + a->name + "( )";
    if (a->mode != 1) help += " / tk_null " + a->name + "(" + TypeName(a->type.get()) + ")";
  } else {
    return KV_NULL;
  }
  // The help areas hold 1023 characters.
  if (help.size() > 1023) help.resize(1023);
  return KvMakeStrData(-1, help.c_str());
}

int bldrkvorbinfo::methodExists(const char* name, data_any) {
  return find_method_desc(name) || find_attribute_desc(name);
}

int bldrkvorbinfo::method_has_return(const char* name, data_any) { return return_type(name, 0) > 1; }

char* bldrkvorbinfo::corba_method_name(const char* name, int argc) const {
  if (OperationDescription* op = find_method_desc(name)) return strdup(op->name.c_str());
  if (AttributeDescription* a = find_attribute_desc(name))
    return strdup(((a->mode == 1 || argc < 1 ? "_get_" : "_set_") + a->name).c_str());
  return nullptr;
}

int bldrkvorbinfo::return_type(const char* name, int argc) const {
  if (OperationDescription* op = find_method_desc(name)) return op->result ? op->result->kind() : 0;
  if (AttributeDescription* a = find_attribute_desc(name)) return argc == 0 ? a->type->kind() : 0;
  return 0;
}

// ---- type lists ------------------------------------------------------------------------------

void bldrkvorbinfo::reset_types() {
  types_.clear();
  cursor_ = 0;
}

void bldrkvorbinfo::dispatch_arg_list_creation(const TypeCode* type) {
  if (!type) {
    types_.push_back(tk_null);
    return;
  }
  switch (type->kind()) {
    case tk_struct: {
      int m = (type->param_count() - 1) / 2;
      types_.push_back(tk_struct);
      types_.push_back(m);
      for (int i = 0; i < m; i++) dispatch_arg_list_creation(TypeParam(type, 2 + 2 * i));
      break;
    }
    case tk_union: {
      int m = type->param_count() / 3 - 1;
      const TypeCode* discriminator = TypeParam(type, 1);
      types_.push_back(tk_union);
      types_.push_back(discriminator ? discriminator->kind() : tk_null);
      types_.push_back(m);
      for (int i = 0; i < m; i++) dispatch_arg_list_creation(TypeParam(type, 5 + 3 * i));
      break;
    }
    case tk_sequence:
    case tk_array: {
      types_.push_back(type->kind());
      types_.push_back(LongParam(type, 1));
      size_t start = types_.size();
      dispatch_arg_list_creation(TypeParam(type, 0));
      types_.push_back(int(types_.size() - start));
      break;
    }
    case tk_alias: dispatch_arg_list_creation(TypeParam(type, 1)); break;
    default: types_.push_back(type->kind()); break;
  }
}

void bldrkvorbinfo::arg_types_list(const char* name, int argc) {
  reset_types();
  if (OperationDescription* op = find_method_desc(name)) {
    for (uint32_t i = 0; i < op->parameters->count; i++) {
      ParameterDescription* p = op->parameters->item(int32_t(i));
      if (p->mode == 1) types_.push_back(-1);
      else dispatch_arg_list_creation(p->type.get());
    }
  } else if (AttributeDescription* a = find_attribute_desc(name)) {
    if (argc) dispatch_arg_list_creation(a->type.get());
    else types_.push_back(0);
  } else {
    types_.push_back(0);
  }
}

void bldrkvorbinfo::ret_type_list(const char* name, int argc) {
  reset_types();
  if (OperationDescription* op = find_method_desc(name)) dispatch_arg_list_creation(op->result.get());
  else if (AttributeDescription* a = find_attribute_desc(name); a && argc == 0) dispatch_arg_list_creation(a->type.get());
  else types_.push_back(0);
}

int bldrkvorbinfo::out_param_list(const char* name, int) {
  reset_types();
  OperationDescription* op = find_method_desc(name);
  if (!op) return 0;
  int k = 0;
  for (uint32_t i = 0; i < op->parameters->count; i++) {
    ParameterDescription* p = op->parameters->item(int32_t(i));
    if (p->mode == 0) continue;
    dispatch_arg_list_creation(p->type.get());
    k++;
  }
  return k;
}

int bldrkvorbinfo::next_ret_type() {
  int at = cursor_++;
  return at >= 0 && size_t(at) < types_.size() ? types_[size_t(at)] : tk_void;
}

int bldrkvorbinfo::peek_next_ret_type() const {
  return cursor_ >= 0 && size_t(cursor_) < types_.size() ? types_[size_t(cursor_)] : tk_void;
}

void bldrkvorbinfo::rewind(int k) {
  cursor_ -= k;
  if (cursor_ < 0) cursor_ = 0;
}

void bldrkvorbinfo::skip_description() {
  switch (next_ret_type()) {
    case tk_struct:
      for (int m = next_ret_type(); m > 0; m--) skip_description();
      break;
    case tk_union:
      next_ret_type();
      for (int m = next_ret_type(); m > 0; m--) skip_description();
      break;
    case tk_sequence:
    case tk_array:
      next_ret_type();
      skip_description();
      next_ret_type();
      break;
    default: break;
  }
}

// ---- listings ---------------------------------------------------------------------------------

data_any bldrkvorbinfo::additionalInfo(data_any) {
  data_any typedefs = KvMakeArray(int(typedefs_.size()));
  for (size_t i = 0; i < typedefs_.size(); i++)
    typedefs = KvAddDataToArray(typedefs, int(i), UnravelTypecode(typedefs_[i]->type.get()));
  data_any constants = KvMakeArray(int(constants_.size()));
  for (size_t i = 0; i < constants_.size(); i++) {
    ConstantDescription* c = constants_[i].get();
    int kind = c->type ? c->type->kind() : 0;
    void* value = c->value.value();
    char line[1024];
    switch (kind) {
      case tk_short:
      case tk_long:
      case tk_ushort:
      case tk_ulong:
        std::snprintf(line, sizeof line, "%s %s %d", TypeStr[kind], c->name.c_str(), value ? *static_cast<int32_t*>(value) : 0);
        break;
      case tk_float:
      case tk_double:
        // The broker keeps no value for these kinds.
        std::snprintf(line, sizeof line, "%s %s %g", TypeStr[kind], c->name.c_str(), 0.0);
        break;
      case tk_string:
        std::snprintf(line, sizeof line, "%s %s %s", TypeStr[kind], c->name.c_str(), value ? static_cast<char*>(value) : "");
        break;
      default: std::snprintf(line, sizeof line, XLT("Unsupported Constant type encountered : %d"), kind); break;
    }
    constants = KvAddStrToArray(constants, int(i), line);
  }
  data_any result = KvMakeArray(6);
  result = KvAddStrToArray(result, 0, XLT("'Typedefines..., Structs..."));
  result = KvAddDataToArray(result, 1, typedefs);
  result = KvAddStrToArray(result, 2, XLT("'Constants..."));
  result = KvAddDataToArray(result, 3, constants);
  result = KvAddStrToArray(result, 4, XLT("'Exceptions..."));
  return KvAddDataToArray(result, 5, KvMakeArray(int(exceptionCount_)));
}

data_any bldrkvorbinfo::structsAsFormats(data_any, data_any) {
  data_any lines = KvMakeArray(1);
  lines = KvAddStrToArray(lines, 0, XLT("' CORBA Structs As KEL Formats"));
  for (auto& t : typedefs_) {
    const TypeCode* type = t->type.get();
    switch (type->kind()) {
      case tk_struct: {
        lines = AddLine(lines, std::string("format ") + StringParam(type, 0));
        int m = (type->param_count() - 1) / 2;
        for (int i = 0; i < m; i++) {
          const TypeCode* member = TypeParam(type, 2 + 2 * i);
          std::string part = member && member->kind() == tk_struct ? std::string("format ") + StringParam(member, 0) : " ";
          lines = AddLine(lines, "\t" + part + " " + StringParam(type, 1 + 2 * i) + (i + 1 < m ? "," : ""));
        }
        break;
      }
      case tk_enum:
        lines = AddLine(lines, Format(XLT("'' mapping for enum %s"), StringParam(type, 0), 0));
        for (long i = 1; i < type->param_count(); i++)
          lines = AddLine(lines, Format("\tDEFINE %s %ld", StringParam(type, i), i - 1));
        lines = KvAddDataToArray(lines, KvArraySize(lines), KV_NULL);
        break;
      case tk_sequence: {
        const TypeCode* element = TypeParam(type, 0);
        int32_t bound = LongParam(type, 1);
        const char* kind = KindName(element ? element->kind() : 0);
        lines = AddLine(lines, bound ? Format(XLT("'' bound sequence of %s, max-len = %d"), kind, bound)
                                     : Format(XLT("'' unbound sequence of %s"), kind, 0));
        break;
      }
      default: break;
    }
  }
  if (KvArraySize(lines) > 1) return lines;
  KvFreeData(lines);
  return KvMakeArray(0);
}

// ---- filling from the repository ------------------------------------------------------------

Repository* bldrkvorbinfo::irHandle(const char* text) {
  if (!repository_) {
    repository_ = new Repository(new ior(text, IOR_STRING));
    repositoryUses_ = 0;
  }
  repositoryUses_++;
  return repository_;
}

void bldrkvorbinfo::irHandleRelease() {
  if (--repositoryUses_ > 0) return;
  delete repository_;
  repository_ = nullptr;
}

void bldrkvorbinfo::collect_definitions(Container* container) {
  std::unique_ptr<ContainedSeq> constants(container->contents(3, 1));
  for (uint32_t i = 0; i < constants->count; i++)
    constants_.emplace_back(ProxyOn<ConstantDef>(constants->item(int32_t(i))->proxy.get())->describe());
  for (int32_t kind : {9, 10}) {
    std::unique_ptr<ContainedSeq> types(container->contents(kind, 1));
    for (uint32_t i = 0; i < types->count; i++)
      typedefs_.emplace_back(ProxyOn<TypeDef>(types->item(int32_t(i))->proxy.get())->describe());
  }
}

bldrkvorbinfo* bldrkvorbinfo::update_interface_list(InterfaceDef* interface, bldrkvorbinfo* target, const char* prefix) {
  char* own = interface->name();
  std::string name = std::string(prefix ? prefix : "") + own;
  std::free(own);
  if (bldrkvorbinfo* known = bldrExtInfoFromList(name.c_str())) return known;
  std::unique_ptr<bldrkvorbinfo> made(target ? nullptr : new bldrkvorbinfo());
  bldrkvorbinfo* info = target ? target : made.get();
  info->object_name(name.c_str());
  std::unique_ptr<FullInterfaceDescription> description(interface->describe_interface());
  std::unique_ptr<Repository> containing(interface->containing_repository());
  for (uint32_t i = 0; i < description->base_interfaces->count; i++) {
    std::unique_ptr<Contained> base(containing->lookup_id(description->base_interfaces->item(int32_t(i))->id.c_str()));
    if (!base->_get_ior()->has_profile()) continue;
    info->interfaces_.emplace_back(ProxyOn<InterfaceDef>(base.get())->describe_interface());
  }
  info->interfaces_.push_back(std::move(description));
  // Definitions of an enclosing container that is not the repository come first.
  std::unique_ptr<ior> container(interface->defined_in());
  const char* repositoryType = repository_ ? repository_->_get_ior()->typeId() : "IDL:omg.org/CORBA/Repository:1.0";
  if (container->has_profile() && std::strcmp(container->typeId(), repositoryType) != 0) {
    Container outer(container.release());
    info->collect_definitions(&outer);
  }
  info->collect_definitions(interface);
  made.release();
  return bldrAddExtInfoToList(info);
}

void bldrkvorbinfo::update_module_info(Contained* module, data_any* names) {
  InterfaceDef moduleDef(bldrCopyIor(module->_get_ior()));
  char* moduleName = moduleDef.name();
  std::string prefix = std::string(moduleName) + ":";
  std::free(moduleName);
  std::unique_ptr<ContainedSeq> interfaces(moduleDef.contents(5, 1));
  for (uint32_t i = 0; i < interfaces->count; i++) {
    std::unique_ptr<InterfaceDef> def = ProxyOn<InterfaceDef>(interfaces->item(int32_t(i))->proxy.get());
    char* name = def->name();
    *names = KvAddStrToArray(*names, KvArraySize(*names), (prefix + name).c_str());
    std::free(name);
    update_interface_list(def.get(), nullptr, prefix.c_str());
  }
}

data_any bldrkvorbinfo::query_repository(data_any repository, data_any name, data_any) {
  std::string wanted = KvStrFromDataPtr(name);
  data_any names = KvMakeArray(0);
  try {
    Repository* handle = irHandle(KvStrFromDataPtr(repository));
    std::unique_ptr<ContainedSeq> modules(handle->contents(6, 1));
    for (uint32_t i = 0; i < modules->count; i++) update_module_info(modules->item(int32_t(i))->proxy.get(), &names);
    std::unique_ptr<ContainedSeq> interfaces(handle->contents(5, 1));
    for (uint32_t i = 0; i < interfaces->count; i++) {
      std::unique_ptr<InterfaceDef> def = ProxyOn<InterfaceDef>(interfaces->item(int32_t(i))->proxy.get());
      char* own = def->name();
      std::string interfaceName = own;
      std::free(own);
      if (!wanted.empty() && interfaceName != wanted) continue;
      names = KvAddStrToArray(names, KvArraySize(names), interfaceName.c_str());
      update_interface_list(def.get(), nullptr, nullptr);
      if (!wanted.empty()) break;
    }
  } catch (const kvorb_exception& e) {
    KvFreeData(names);
    irHandleRelease();
    KelStrAbort(99, e.message.c_str(), "");
  }
  irHandleRelease();
  return names;
}

data_any bldrkvorbinfo::interfaceNameFromObject(corba_object* reference, int*) {
  if (object_name()) return KvMakeStrData(-1, object_name());
  std::unique_ptr<InterfaceDef> def(reference->get_interface());
  char* own = def->name();
  std::string name = own;
  std::free(own);
  update_interface_list(def.get(), bldrExtInfoFromList(name.c_str()) ? nullptr : this, nullptr);
  data_any result = KvMakeArray(2);
  result = KvAddStrToArray(result, 0, name.c_str());
  return KvAddStrToArray(result, 1, "");
}
