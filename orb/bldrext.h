// The application builder's external objects of the CORBA module: the abstract
// external object and information object the builder drives, their CORBA kinds
// (bldrkvorb, one remote object a macro holds, and bldrkvorbinfo, the methods,
// help texts, constants and types of one interface), the argument conversion of
// macro values, the naming-service proxies, and the two registries that live as
// long as the module: the class-information list and the name map.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "corbaobj.h"
#include "irproxy.h"
#include "kvlist.h"
#include "kvorb.h"

class bldrextinfobase;
class bldrkvorbinfo;

class BuilderExternalObjectRoot {
public:
  virtual ~BuilderExternalObjectRoot() = default;
  virtual int createObject(data_any creation, int* error, data_any datum) = 0;
  virtual data_any invokeMethod(const char* name, data_any args, int* error, data_any datum) = 0;
  virtual data_any listOfObjects(data_any repository, data_any name, data_any datum) = 0;
  virtual bldrextinfobase* infoObject() = 0;
  virtual void infoObject(bldrextinfobase* info) = 0;
  virtual bldrextinfobase* newInfoObject() = 0;
  virtual corba_object* objectPtr() = 0;
  virtual void objectPtr(corba_object* reference) = 0;
  virtual void registerForCallbacks(int dex, int uid, BuilderExternalObjectRoot* other) = 0;
  virtual void app_terminated() = 0;
};

class BuilderCorba : public BuilderExternalObjectRoot {
public:
  int createObject(data_any creation, int* error, data_any datum) override;
  virtual data_any getInterfaceName(data_any object, data_any method, int* error);
  virtual void setModeOfInvocation(int mode, data_any datum) = 0;
  virtual int getModeOfInvocation(data_any datum) = 0;
  virtual data_any deferredInvocationResult(data_any id, int* error, data_any datum) = 0;
  virtual void _createUsingSOR(data_any what, int* error, data_any datum) = 0;
  virtual void _createUsingNamingService(data_any what, int* error, data_any datum) = 0;
  virtual void _createUsingInitialReference(data_any what, int* error, data_any datum) = 0;
  virtual void _createUsingUserInfo(data_any what, int* error, data_any datum) = 0;
  virtual corba_object* _objectFromString(data_any what) = 0;
  virtual corba_object* _objectFromNamingService(data_any what) = 0;
  virtual corba_object* _objectFromInitialReference(data_any what) = 0;
  virtual void releaseObject(corba_object* reference) = 0;
};

// Information objects are only ever destroyed as bldrkvorbinfo.
class bldrextinfobase {
public:
  virtual const char* object_name() = 0;
  virtual int number_of_methods(data_any datum) = 0;
  virtual const char* method_name(int index, data_any datum) = 0;
  virtual data_any helpOnMethod(const char* name, data_any datum) = 0;
  virtual data_any additionalInfo(data_any datum) = 0;
  virtual int method_has_return(const char* name, data_any datum) = 0;
  virtual void update_class_info(data_any info) = 0;
  virtual data_any structsAsFormats(data_any a, data_any b) = 0;
  virtual int methodExists(const char* name, data_any datum);
  virtual data_any methodList(data_any datum);
  virtual data_any helpOnMethodList(data_any names, data_any datum);
  virtual data_any helpOnAllMethods(data_any datum);

protected:
  ~bldrextinfobase() = default;
};

class bldrcorbainfo : public bldrextinfobase {
public:
  virtual ~bldrcorbainfo() = default;
  const char* object_name() override { return Text(0); }
  void update_class_info(data_any info) override;
  virtual data_any interfaceNameFromObject(corba_object* reference, int* error) = 0;
  virtual void object_name(const char* name);
  virtual const char* server_name() { return Text(2); }
  virtual const char* host_name() { return Text(1); }
  virtual const char* impl() { return Text(2); }
  virtual const char* host() { return Text(1); }
  virtual const char* marker() { return Text(3); }
  virtual const char* intf_impl() { return Text(5); }
  virtual const char* intf_host() { return Text(4); }
  virtual const char* intf_marker() { return Text(6); }
  virtual void host(const char* text);

private:
  const char* Text(int i) const { return set_[i] ? fields_[i].c_str() : nullptr; }
  void Set(int i, const char* text);
  // Object name, host, server, marker, interface host, interface server, marker.
  std::string fields_[7];
  bool set_[7] = {};
};

struct CorbaConstant {
  std::unique_ptr<ConstantDescription> description;
};

class bldrkvorbinfo : public bldrcorbainfo {
public:
  bldrkvorbinfo() = default;
  ~bldrkvorbinfo() override;
  bldrkvorbinfo(const bldrkvorbinfo&) = delete;
  bldrkvorbinfo& operator=(const bldrkvorbinfo&) = delete;

  int number_of_methods(data_any datum) override;
  const char* method_name(int index, data_any datum) override;
  data_any helpOnMethod(const char* name, data_any datum) override;
  data_any additionalInfo(data_any datum) override;
  int method_has_return(const char* name, data_any datum) override;
  data_any structsAsFormats(data_any a, data_any b) override;
  int methodExists(const char* name, data_any datum) override;
  data_any interfaceNameFromObject(corba_object* reference, int* error) override;

  OperationDescription* find_method_desc(const char* name) const;
  AttributeDescription* find_attribute_desc(const char* name) const;
  // A new text (free with free()), or null.
  char* corba_method_name(const char* name, int argc) const;
  int return_type(const char* name, int argc) const;
  void arg_types_list(const char* name, int argc);
  void ret_type_list(const char* name, int argc);
  int out_param_list(const char* name, int argc);
  int next_arg_type() { return next_ret_type(); }
  int next_ret_type();
  int peek_next_ret_type() const;
  void rewind(int k);
  int position() const { return cursor_; }
  void seek(int at) { rewind(cursor_ - at); }
  // Moves the cursor past one whole type description.
  void skip_description();
  const std::vector<int>& type_list() const { return types_; }

  data_any query_repository(data_any repository, data_any name, data_any datum);
  bldrkvorbinfo* update_interface_list(InterfaceDef* interface, bldrkvorbinfo* target, const char* prefix);

  // External objects share information objects: the last holder of one that is
  // not registered destroys it.
  int holders = 0;

protected:
  void dispatch_arg_list_creation(const TypeCode* type);
  void reset_types();

private:
  void collect_definitions(Container* container);
  Repository* irHandle(const char* text);
  void irHandleRelease();
  void update_module_info(Contained* module, data_any* names);

  Repository* repository_ = nullptr;
  int repositoryUses_ = -1;
  std::vector<std::unique_ptr<FullInterfaceDescription>> interfaces_;
  std::vector<std::unique_ptr<ConstantDescription>> constants_;
  std::vector<std::unique_ptr<TypeDescription>> typedefs_;
  size_t exceptionCount_ = 0;  // nothing adds exceptions
  std::vector<int> types_;
  int cursor_ = 0;
};

// Takes and gives up a hold on an information object; the last hold on one that
// is not registered destroys it.
void bldrInfoHold(bldrextinfobase* info);
void bldrInfoDrop(bldrextinfobase* info);

struct DeferredRecord {
  std::string method;
  corba_request* request = nullptr;
  int argc = 0;
};

class bldrkvorb : public BuilderCorba {
public:
  bldrkvorb() = default;
  ~bldrkvorb() override;
  bldrkvorb(const bldrkvorb&) = delete;
  bldrkvorb& operator=(const bldrkvorb&) = delete;

  data_any invokeMethod(const char* name, data_any args, int* error, data_any datum) override;
  data_any listOfObjects(data_any repository, data_any name, data_any datum) override;
  bldrextinfobase* infoObject() override;
  void infoObject(bldrextinfobase* info) override;
  bldrextinfobase* newInfoObject() override { return new bldrkvorbinfo(); }
  corba_object* objectPtr() override { return reference_; }
  void objectPtr(corba_object* reference) override;
  void registerForCallbacks(int dex, int uid, BuilderExternalObjectRoot* other) override;
  void app_terminated() override;
  void setModeOfInvocation(int mode, data_any) override { mode_ = mode; }
  int getModeOfInvocation(data_any) override { return mode_; }
  data_any deferredInvocationResult(data_any id, int* error, data_any datum) override;
  void _createUsingSOR(data_any what, int* error, data_any datum) override;
  void _createUsingNamingService(data_any what, int* error, data_any datum) override;
  void _createUsingInitialReference(data_any, int*, data_any) override {}
  void _createUsingUserInfo(data_any, int*, data_any) override {}
  corba_object* _objectFromString(data_any what) override;
  corba_object* _objectFromNamingService(data_any what) override;
  corba_object* _objectFromInitialReference(data_any) override { return nullptr; }
  void releaseObject(corba_object* reference) override { delete reference; }

  // The information object held, without making one.
  bldrextinfobase* currentInfo() const { return info_; }

protected:
  data_any corba_data_to_kel(corba_request* request, int kind, int* error);

private:
  bldrkvorbinfo* info() { return static_cast<bldrkvorbinfo*>(infoObject()); }
  data_any return_value(corba_request* request, const char* name, int argc, int* error);
  data_any union_to_kel_array(corba_request* request, int* error);
  data_any object_to_kel_object(corba_request* request);
  // Set when a reply can no longer be read in step with its type list.
  bool stopped_ = false;

  bldrextinfobase* info_ = nullptr;
  corba_object* reference_ = nullptr;
  int mode_ = 1;
  std::vector<DeferredRecord> deferred_;
};

bldrkvorb* newExtCorbaObject();
int IsKvCorbaLib();

// Writes macro values into a request, kind by kind, steered by the information
// object's type list.
class kvorb_args {
public:
  void add_arg(corba_request* request, bldrkvorbinfo* info, data_any value, int kind);
  void add_struct_arg(corba_request* request, bldrkvorbinfo* info, data_any value);
  void add_union_arg(corba_request* request, bldrkvorbinfo* info, data_any value);
  void add_sequence_arg(corba_request* request, bldrkvorbinfo* info, data_any value);
  void add_array_arg(corba_request* request, bldrkvorbinfo* info, data_any value);
  void add_object_ref(corba_request* request, data_any value);
};
// The accumulator (a new array when null) with every non-array element of value
// appended, depth first.
data_any flatten_array(data_any value, data_any accumulator);

// ---- registries -------------------------------------------------------------------------

struct bldrNameMapElement {
  std::string name;
  corba_object* reference;
};

list* bldrExtInfoList();
list* bldrNameMapList();
bldrkvorbinfo* bldrExtInfoFromList(const char* name);
bldrkvorbinfo* bldrAddExtInfoToList(bldrkvorbinfo* info);
bldrNameMapElement* bldrNameMapElementFromList(const char* path);
// False when a record of that name exists (the new record is then not stored).
bool bldrAddNameMapElementToList(bldrNameMapElement* record);
corba_object* bldrExtObjFromKelObj(data_any macroObject);
// A new copy of a reference.
ior* bldrCopyIor(const ior* reference);

// ---- naming service ------------------------------------------------------------------------

namespace CosNaming {

struct NameComponent {
  std::string id;
  std::string kind;
};
using Name = std::vector<NameComponent>;
struct Binding {
  Name binding_name;
  uint32_t binding_type;  // 0 object, 1 context
};
using BindingList = std::vector<Binding>;

class BindingIterator : public virtual corba_object {
public:
  explicit BindingIterator(ior* reference) : corba_object(reference) {}
  void next_one();
  void next_n(uint32_t how_many);
};

class NamingContext : public virtual corba_object {
public:
  explicit NamingContext(ior* reference) : corba_object(reference) {}
  corba_object* resolve(const Name& name);
  void list(uint32_t how_many, BindingList* bindings, BindingIterator** iterator);
};

}  // namespace CosNaming

// The first line of a text file, read through the host into its result value
// KelRetData (which keeps the text).
const char* bldrReadFirstLine(const char* path);
corba_object* bldrGetCorbaObjectReference(data_any designation);
corba_object* bldrGetCorbaObjectFromNS(data_any designation);
data_any bldrGetNSObjectList(data_any where, data_any port);
void browseContext(CosNaming::NamingContext* context, data_any* result, const std::string& path, data_any pathArray,
                   std::vector<std::string>* visited);
