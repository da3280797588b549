// An Interface Repository for the broker's tests, on omniORB, serving the
// descriptions of KvTest::Echo (some of its operations and its attribute), the
// constant KvTest::Limit and the type KvTest::Count, built from the TypeCodes
// that omniidl generates. Serves on 127.0.0.1 only:
//   irserver <port> [-all]
// (with -all, Echo is described with every operation, and the repository and
// the interface answer contents by definition kind) prints "REPOSITORY <IOR>" and "READY" and serves until killed.
// The repository types of the client IR support.
#define ENABLE_CLIENT_IR_SUPPORT
#include <omniORB4/CORBA.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

#include "kvtest.hh"

namespace {

// Set once in main before the POA manager is activated, and only read after that by Ref and by the
// servants as they answer requests. Ref needs ins and invoke needs orb, so neither works before
// main has filled them.
CORBA::ORB_var orb;
PortableServer::POA_var ins;
bool describeAll = false;

// Builds the reference from the POA's table of active objects, so the key must be one that main
// has activated; id_to_reference raises an exception for any other. The caller owns the result and
// should hold it in an Object_var.
CORBA::Object_ptr Ref(const char* key) {
  PortableServer::ObjectId_var id = PortableServer::string_to_ObjectId(key);
  return ins->id_to_reference(id);
}

CORBA::ParameterDescription Parameter(const char* name, CORBA::TypeCode_ptr type, CORBA::ParameterMode mode) {
  CORBA::ParameterDescription p;
  p.name = name;
  // A TypeCode_ptr assigned to a struct member is taken over by it, so the member gets a duplicate
  // and the caller's pointer stays valid. The shared _tc_ constants would otherwise be released
  // along with each description.
  p.type = CORBA::TypeCode::_duplicate(type);
  p.type_def = CORBA::IDLType::_nil();
  p.mode = mode;
  return p;
}

CORBA::OperationDescription Operation(const char* name, CORBA::TypeCode_ptr result, CORBA::OperationMode mode) {
  CORBA::OperationDescription o;
  o.name = name;
  // "add" becomes "IDL:KvTest/Echo/add:1.0". c_str() gives a const char*, which the string member
  // copies, so the temporary std::string may die at the end of the statement.
  o.id = (std::string("IDL:KvTest/Echo/") + name + ":1.0").c_str();
  o.defined_in = "IDL:KvTest/Echo:1.0";
  o.version = "1.0";
  o.result = CORBA::TypeCode::_duplicate(result);
  o.mode = mode;
  return o;
}

// Borrows its pointers: a Param lives only for the AddOperation call it is written in, and
// Parameter makes the lasting copies.
struct Param {
  const char* name;
  CORBA::TypeCode_ptr type;
  CORBA::ParameterMode mode;
};

void AddOperation(CORBA::InterfaceDef::FullInterfaceDescription& d, const char* name, CORBA::TypeCode_ptr result,
                  std::initializer_list<Param> params, CORBA::OperationMode mode = CORBA::OP_NORMAL) {
  // The old length is the new element's index: after the three operations that EchoDescription
  // sets, "add" lands at index 3. Growing the sequence keeps its elements but may move them, so
  // references to elements taken earlier must not be used afterwards.
  CORBA::ULong at = d.operations.length();
  d.operations.length(at + 1);
  d.operations[at] = Operation(name, result, mode);
  d.operations[at].parameters.length(CORBA::ULong(params.size()));
  CORBA::ULong i = 0;
  for (const Param& p : params) d.operations[at].parameters[i++] = Parameter(p.name, p.type, p.mode);
}

// Appends to what d already holds, so it has to run after the fixed operations are in place. The
// list order of the parameters is the order in which a client reads them.
void AddEveryOperation(CORBA::InterfaceDef::FullInterfaceDescription& d) {
  CORBA::TypeCode_ptr l = CORBA::_tc_long;
  AddOperation(d, "add", l, {{"a", l, CORBA::PARAM_IN}, {"b", l, CORBA::PARAM_IN}});
  AddOperation(d, "concat", CORBA::_tc_string, {{"a", CORBA::_tc_string, CORBA::PARAM_IN}, {"b", CORBA::_tc_string, CORBA::PARAM_IN}});
  AddOperation(d, "half", CORBA::_tc_double, {{"x", CORBA::_tc_double, CORBA::PARAM_IN}});
  AddOperation(d, "negate", CORBA::_tc_boolean, {{"b", CORBA::_tc_boolean, CORBA::PARAM_IN}});
  AddOperation(d, "next_octet", CORBA::_tc_octet, {{"o", CORBA::_tc_octet, CORBA::PARAM_IN}});
  AddOperation(d, "count", KvTest::_tc_LongSeq, {{"n", l, CORBA::PARAM_IN}});
  AddOperation(d, "split", CORBA::_tc_void,
               {{"n", l, CORBA::PARAM_IN}, {"high", l, CORBA::PARAM_OUT}, {"text", CORBA::_tc_string, CORBA::PARAM_INOUT}});
  AddOperation(d, "notes", l, {});
  AddOperation(d, "fail_system", CORBA::_tc_void, {});
  AddOperation(d, "self", KvTest::_tc_Echo, {});
  AddOperation(d, "sleep_ms", CORBA::_tc_void, {{"ms", l, CORBA::PARAM_IN}});
  AddOperation(d, "sum_point", l, {{"p", KvTest::_tc_Point, CORBA::PARAM_IN}});
  AddOperation(d, "number_value", CORBA::_tc_double, {{"v", KvTest::_tc_Number, CORBA::PARAM_IN}});
  AddOperation(d, "make_number", KvTest::_tc_Number, {{"which", l, CORBA::PARAM_IN}});
  AddOperation(d, "total", l, {{"s", KvTest::_tc_LongSeq, CORBA::PARAM_IN}});
  AddOperation(d, "first", KvTest::_tc_Ten, {{"n", l, CORBA::PARAM_IN}});
  AddOperation(d, "take", l, {{"x", l, CORBA::PARAM_OUT}});
  AddOperation(d, "tag", KvTest::_tc_Tagged, {{"x", l, CORBA::PARAM_OUT}});
  AddOperation(d, "hold", KvTest::_tc_Holder, {{"n", l, CORBA::PARAM_IN}});
  // A oneway operation must have a void result and only in parameters, since no reply carries
  // anything back.
  AddOperation(d, "call_back", CORBA::_tc_void, {{"cb", KvTest::_tc_Callback, CORBA::PARAM_IN}, {"times", l, CORBA::PARAM_IN}},
               CORBA::OP_ONEWAY);
}

CORBA::InterfaceDef::FullInterfaceDescription EchoDescription() {
  CORBA::InterfaceDef::FullInterfaceDescription d;
  d.name = "Echo";
  d.id = "IDL:KvTest/Echo:1.0";
  d.defined_in = "IDL:KvTest:1.0";
  d.version = "1.0";
  // A sequence must be given its length before its elements are indexed; the same holds for the
  // parameters, contexts, exceptions and attributes below.
  d.operations.length(3);
  d.operations[0] = Operation("make_pair", KvTest::_tc_Pair, CORBA::OP_NORMAL);
  d.operations[0].parameters.length(2);
  d.operations[0].parameters[0] = Parameter("n", CORBA::_tc_long, CORBA::PARAM_IN);
  d.operations[0].parameters[1] = Parameter("s", CORBA::_tc_string, CORBA::PARAM_IN);
  d.operations[0].contexts.length(2);
  d.operations[0].contexts[0] = "user";
  d.operations[0].contexts[1] = "site";
  d.operations[1] = Operation("note", CORBA::_tc_void, CORBA::OP_ONEWAY);
  d.operations[1].parameters.length(1);
  d.operations[1].parameters[0] = Parameter("text", CORBA::_tc_string, CORBA::PARAM_IN);
  d.operations[2] = Operation("refuse", CORBA::_tc_void, CORBA::OP_NORMAL);
  d.operations[2].parameters.length(1);
  d.operations[2].parameters[0] = Parameter("reason", CORBA::_tc_string, CORBA::PARAM_IN);
  d.operations[2].exceptions.length(1);
  // Refers into d.operations, so it is valid only until AddEveryOperation grows that sequence;
  // finish filling the exception before that call.
  CORBA::ExceptionDescription& e = d.operations[2].exceptions[0];
  e.name = "Refused";
  e.id = "IDL:KvTest/Refused:1.0";
  e.defined_in = "IDL:KvTest:1.0";
  e.version = "1.0";
  e.type = CORBA::TypeCode::_duplicate(KvTest::_tc_Refused);
  if (describeAll) AddEveryOperation(d);
  d.attributes.length(1);
  CORBA::AttributeDescription& a = d.attributes[0];
  a.name = "level";
  a.id = "IDL:KvTest/Echo/level:1.0";
  a.defined_in = "IDL:KvTest/Echo:1.0";
  a.version = "1.0";
  a.type = CORBA::TypeCode::_duplicate(CORBA::_tc_long);
  a.mode = CORBA::ATTR_NORMAL;
  d.base_interfaces.length(1);
  d.base_interfaces[0] = "IDL:omg.org/CORBA/Object:1.0";
  d.type = CORBA::TypeCode::_duplicate(KvTest::_tc_Echo);
  return d;
}

// One definition of the repository, answering by operation name.
class Definition : public PortableServer::DynamicImplementation {
public:
  // The key is the object id and also decides which definition this servant plays; every answer
  // below depends on it.
  explicit Definition(std::string key) : key_(std::move(key)) {}

  // Each branch hands args to request->arguments(), which takes over the list, before a result is
  // set or an exception thrown. The ORB requires that order, so a new branch must keep it.
  void invoke(CORBA::ServerRequest_ptr request) override {
    std::string op = request->operation();
    CORBA::NVList_ptr args;
    orb->create_list(0, args);
    CORBA::Any result;
    if (op == "lookup_id") {
      CORBA::Any a;
      // Inserted for its type: the ORB decodes the incoming argument by the TypeCode of the Any in
      // the list, then replaces the value.
      a <<= "";
      args->add_value("search_id", a, CORBA::ARG_IN);
      request->arguments(args);
      // Points into the Any held by the list, so it must not be freed.
      const char* id = nullptr;
      *args->item(0)->value() >>= id;
      // Only Echo can be looked up by id; "IDL:KvTest/Limit:1.0", for one, gets nil although Limit
      // is served.
      CORBA::Object_var found = std::strcmp(id, "IDL:KvTest/Echo:1.0") == 0 ? Ref("Echo") : CORBA::Object::_nil();
      if (CORBA::is_nil(found)) {
        // A nil reference does not go into an Any by insertion: it is unmarshalled
        // into one that already has the type.
        cdrMemoryStream nil;
        CORBA::Object::_marshalObjRef(CORBA::Object::_nil(), nil);
        CORBA::Object_var typed = Ref("Echo");
        // Echo's reference serves only to give the Any the type Contained; the next line
        // overwrites it with the nil from the stream.
        result <<= CORBA::Contained::_unchecked_narrow(typed);
        result.NP_unmarshalDataOnly(nil);
      } else {
        result <<= CORBA::Contained::_unchecked_narrow(found);
      }
    } else if (op == "contents") {
      CORBA::Any kind, exclude;
      kind <<= CORBA::dk_all;
      // CORBA::Boolean is not a distinct C++ type for overloading, so it needs the from_boolean
      // wrapper. The argument must be listed for decoding, but its value is not used.
      exclude <<= CORBA::Any::from_boolean(0);
      args->add_value("limit_type", kind, CORBA::ARG_IN);
      args->add_value("exclude_inherited", exclude, CORBA::ARG_IN);
      request->arguments(args);
      CORBA::DefinitionKind limit = CORBA::dk_all;
      *args->item(0)->value() >>= limit;
      CORBA::ContainedSeq seq;
      // With -all, a specific kind gives at most one entry: Echo asked for dk_Alias returns Count,
      // and asked for dk_Interface returns an empty sequence. Without -all the limit is ignored,
      // and the repository returns its three entries for any kind.
      if (describeAll && limit != CORBA::dk_all) {
        // The interfaces live in the repository; the constant and types in Echo.
        const char* key = nullptr;
        if (key_ == "Repository" && limit == CORBA::dk_Interface) key = "Echo";
        if (key_ == "Echo" && limit == CORBA::dk_Constant) key = "Limit";
        if (key_ == "Echo" && limit == CORBA::dk_Alias) key = "Count";
        if (key_ == "Echo" && limit == CORBA::dk_Struct) key = "Point";
        if (key) {
          seq.length(1);
          CORBA::Object_var o = Ref(key);
          // The element takes over the narrowed reference, while o releases the one from Ref.
          // Unchecked narrowing does not ask the object for its type, so the keys must name
          // definitions that really are Contained.
          seq[0] = CORBA::Contained::_unchecked_narrow(o);
        }
      } else if (key_ == "Repository") {
        seq.length(3);
        const char* keys[] = {"Echo", "Limit", "Count"};
        for (CORBA::ULong i = 0; i < 3; i++) {
          CORBA::Object_var o = Ref(keys[i]);
          seq[i] = CORBA::Contained::_unchecked_narrow(o);
        }
      }
      result <<= seq;
    } else {
      // The operations answered here take no arguments, but the empty list must still be handed
      // over.
      request->arguments(args);
      if (op == "_get_name") {
        result <<= key_.c_str();
      } else if (op == "describe_interface") {
        result <<= EchoDescription();
      } else if (op == "_get_defined_in" || op == "_get_containing_repository") {
        CORBA::Object_var o = Ref("Repository");
        // Both operations return the same object, but the type in the Any must match the result
        // type each one declares: Container for one, Repository for the other.
        if (op == "_get_defined_in") result <<= CORBA::Container::_unchecked_narrow(o);
        else result <<= CORBA::Repository::_unchecked_narrow(o);
      } else if (op == "describe" && key_ == "Limit") {
        CORBA::ConstantDescription c;
        c.name = "Limit";
        c.id = "IDL:KvTest/Limit:1.0";
        c.defined_in = "IDL:KvTest:1.0";
        c.version = "1.0";
        c.type = CORBA::TypeCode::_duplicate(CORBA::_tc_long);
        c.value <<= KvTest::Limit;
        CORBA::Contained::Description d;
        // The kind tells the client which description struct to extract from value, so the two
        // must be changed together.
        d.kind = CORBA::dk_Constant;
        d.value <<= c;
        result <<= d;
      } else if (op == "describe" && (key_ == "Count" || key_ == "Point")) {
        bool point = key_ == "Point";
        CORBA::TypeDescription t;
        t.name = key_.c_str();
        t.id = point ? "IDL:KvTest/Point:1.0" : "IDL:KvTest/Count:1.0";
        t.defined_in = "IDL:KvTest:1.0";
        t.version = "1.0";
        t.type = CORBA::TypeCode::_duplicate(point ? KvTest::_tc_Point : KvTest::_tc_Count);
        CORBA::Contained::Description d;
        d.kind = point ? CORBA::dk_Struct : CORBA::dk_Alias;
        d.value <<= t;
        result <<= d;
      } else {
        // Also reached by "describe" on Repository or Echo. The ORB sends the exception back to
        // the caller as the reply.
        throw CORBA::BAD_OPERATION(0, CORBA::COMPLETED_NO);
      }
    }
    request->set_result(result);
  }
  // Supplies the interface id that the POA puts into references to this object. The caller frees
  // the string, hence string_dup. Count takes the last return, as would any new key without a line
  // of its own.
  char* _primary_interface(const PortableServer::ObjectId&, PortableServer::POA_ptr) override {
    if (key_ == "Repository") return CORBA::string_dup("IDL:omg.org/CORBA/Repository:1.0");
    if (key_ == "Echo") return CORBA::string_dup("IDL:omg.org/CORBA/InterfaceDef:1.0");
    if (key_ == "Limit") return CORBA::string_dup("IDL:omg.org/CORBA/ConstantDef:1.0");
    if (key_ == "Point") return CORBA::string_dup("IDL:omg.org/CORBA/StructDef:1.0");
    return CORBA::string_dup("IDL:omg.org/CORBA/AliasDef:1.0");
  }

private:
  std::string key_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: irserver <port> [-all]\n");
    return 2;
  }
  describeAll = argc > 2 && std::strcmp(argv[2], "-all") == 0;
  std::string endpoint = std::string("giop:tcp:127.0.0.1:") + argv[1];
  const char* options[][2] = {{"endPoint", endpoint.c_str()}, {nullptr, nullptr}};
  // A count of 1 shows the ORB only the program name, so it does not try to parse the port or
  // -all.
  int orbArgc = 1;
  orb = CORBA::ORB_init(orbArgc, argv, "omniORB4", options);
  // This omniORB POA accepts ids chosen by the program and uses them unchanged as object keys,
  // which activate_object_with_id relies on.
  CORBA::Object_var object = orb->resolve_initial_references("omniINSPOA");
  ins = PortableServer::POA::_narrow(object);
  for (const char* key : {"Repository", "Echo", "Limit", "Count", "Point"}) {
    PortableServer::ObjectId_var id = PortableServer::string_to_ObjectId(key);
    ins->activate_object_with_id(id, new Definition(key));
  }
  // A POA manager starts out holding requests; they are dispatched only after this call, so it
  // comes before READY is printed.
  ins->the_POAManager()->activate();
  CORBA::Object_var repository = Ref("Repository");
  CORBA::String_var text = orb->object_to_string(repository);
  // ReadUntilReady stops at READY, so anything the tests need must be printed before it.
  std::printf("REPOSITORY %s\nREADY\n", static_cast<const char*>(text));
  // Output to a pipe is buffered and run() blocks, so without the flush the waiting test would see
  // no READY, time out and start the server again on another port.
  std::fflush(stdout);
  orb->run();
  return 0;
}
