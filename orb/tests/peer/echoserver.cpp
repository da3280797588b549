// The broker's omniORB test server. Serves on 127.0.0.1 only:
//   echoserver <port> [-forward IOR] [-ir IOR] [-ns IOR] [-iorfile PATH]
// writes the Echo reference as the first line of the -iorfile file, prints "ECHO <IOR>" (the Echo object), "MOVED <IOR>" (an object of a servant
// locator that forwards every request to the -forward reference) and "READY",
// and serves until killed. The key "INIT" answers "_get" with the Echo object
// for the name "Echo"; the name
// "InterfaceRepository" gives the -ir reference when one is given; other names
// the name "NameService" the -ns reference; other names raise BAD_PARAM with
// minor code 7.
#include <omniORB4/CORBA.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "kvtest.hh"

namespace {

// State that outlives a call is held in notes_ and level_; the other operations work from their
// arguments or fixed values. Structs, unions and sequences are returned as heap objects that the
// ORB deletes once the reply is marshalled, so a method must not keep a pointer to what it
// returned.
class EchoImpl : public POA_KvTest::Echo {
public:
  CORBA::Long add(CORBA::Long a, CORBA::Long b) override { return a + b; }
  // The ORB frees the result with string_free, so it must come from string_dup; the std::string
  // behind c_str() is gone when the statement ends.
  char* concat(const char* a, const char* b) override { return CORBA::string_dup((std::string(a) + b).c_str()); }
  CORBA::Double half(CORBA::Double x) override { return x / 2; }
  CORBA::Boolean negate(CORBA::Boolean b) override { return !b; }
  CORBA::Short neg_short(CORBA::Short s) override { return CORBA::Short(-s); }
  CORBA::UShort next_ushort(CORBA::UShort u) override { return CORBA::UShort(u + 1); }
  CORBA::ULong big(CORBA::ULong u) override { return u + 1; }
  CORBA::Float twice(CORBA::Float f) override { return f * 2; }
  CORBA::Char next_char(CORBA::Char c) override { return CORBA::Char(c + 1); }
  CORBA::Octet next_octet(CORBA::Octet o) override { return CORBA::Octet(o + 1); }
  // Wraps around within three values: 0 gives 1, 1 gives 2, and 2 gives (2 + 1) % 3 = 0.
  KvTest::Colour next_colour(KvTest::Colour c) override { return KvTest::Colour((int(c) + 1) % 3); }
  KvTest::Pair* make_pair(CORBA::Long n, const char* s) override {
    auto* p = new KvTest::Pair;
    p->n = n;
    p->s = s;
    return p;
  }
  // Counts from one: n = 3 gives 1, 2, 3, and n = 0 gives an empty sequence.
  KvTest::LongSeq* count(CORBA::Long n) override {
    auto* seq = new KvTest::LongSeq;
    seq->length(CORBA::ULong(n));
    for (CORBA::Long i = 0; i < n; i++) (*seq)[CORBA::ULong(i)] = i + 1;
    return seq;
  }
  KvTest::Choice* choose(CORBA::Long which) override {
    auto* c = new KvTest::Choice;
    // Setting a union member also sets the discriminator, so no separate _d() call is needed. 1
    // selects the number, any other argument the text.
    if (which == 1) c->number(42);
    else c->text("forty-two");
    return c;
  }
  void split(CORBA::Long n, CORBA::Long& high, char*& text) override {
    high = n >> 16;
    // text is an inout string: the servant owns the incoming value and must replace it with one
    // the ORB can free. The new text is built before string_free, because it is copied from the
    // old one. With n = 196613 (3 * 65536 + 5) and "ab", high becomes 3 and text "ab!".
    std::string t = std::string(text) + "!";
    CORBA::string_free(text);
    text = CORBA::string_dup(t.c_str());
  }
  CORBA::Long length(const char* text) override { return CORBA::Long(std::strlen(text)); }
  void refuse(const char* reason) override { throw KvTest::Refused(reason, 3); }
  void refuse_empty() override { throw KvTest::Empty(); }
  void fail_system() override { throw CORBA::BAD_PARAM(5, CORBA::COMPLETED_NO); }
  void note(const char*) override { notes_++; }
  CORBA::Long notes() override { return notes_; }
  CORBA::Long level() override { return level_; }
  void level(CORBA::Long l) override { level_ = l; }
  // main has already activated this servant, so the result refers to that same object; the caller
  // of _this() receives its own reference to release.
  KvTest::Echo_ptr self() override { return _this(); }
  CORBA::Long both(CORBA::Long n, const char* s) override { return n + CORBA::Long(std::strlen(s)); }
  void sleep_ms(CORBA::Long ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
  CORBA::Long sum_point(const KvTest::Point& p) override { return p.x + p.y; }
  // The discriminator is tested first because only the active member of a union may be read; the
  // whole number is widened to a double.
  CORBA::Double number_value(const KvTest::Number& v) override { return v._d() == 1 ? v.real() : v.whole(); }
  KvTest::Number make_number(CORBA::Long which) override {
    KvTest::Number n;
    if (which == 1) n.real(2.5);
    else n.whole(7);
    return n;
  }
  CORBA::Long total(const KvTest::LongSeq& s) override {
    CORBA::Long sum = 0;
    for (CORBA::ULong i = 0; i < s.length(); i++) sum += s[i];
    return sum;
  }
  KvTest::Ten* first(CORBA::Long n) override {
    auto* seq = new KvTest::Ten;
    seq->length(CORBA::ULong(n));
    for (CORBA::Long i = 0; i < n; i++) (*seq)[CORBA::ULong(i)] = i + 1;
    return seq;
  }
  // The first exception from poke ends the loop and goes to stderr only, so the caller of
  // call_back still gets a normal reply. cb is borrowed for the call and must not be released
  // here.
  void call_back(KvTest::Callback_ptr cb, CORBA::Long times) override {
    try {
      for (CORBA::Long i = 0; i < times; i++) cb->poke();
    } catch (const CORBA::Exception& e) {
      std::fprintf(stderr, "call_back: %s\n", e._name());
    }
  }
  KvTest::Tagged* tag(CORBA::Long& x) override {
    auto* t = new KvTest::Tagged;
    t->r(5);
    x = 9;
    return t;
  }
  // Items count from zero here: n = 3 gives 0, 1, 2, followed by 77. The member after the
  // variable-length sequence is read correctly only if the receiver consumed exactly n items.
  KvTest::Holder* hold(CORBA::Long n) override {
    auto* h = new KvTest::Holder;
    h->items.length(CORBA::ULong(n));
    for (CORBA::Long i = 0; i < n; i++) h->items[CORBA::ULong(i)] = i;
    h->after = 77;
    return h;
  }
  // The result 7 and the out value 8 differ, so a caller that swaps them gets visibly wrong
  // numbers.
  CORBA::Long take(CORBA::Long& x) override {
    x = 8;
    return 7;
  }

private:
  std::atomic<CORBA::Long> notes_{0};  // oneway notes may arrive on several threads at once
  CORBA::Long level_ = 0;
};

// Forwards every request on its POA to one reference.
class Forwarder : public PortableServer::ServantLocator {
public:
  // target_ releases its reference on destruction, so it takes a duplicate and the caller keeps
  // its own.
  explicit Forwarder(CORBA::Object_ptr target) : target_(CORBA::Object::_duplicate(target)) {}
  PortableServer::Servant preinvoke(const PortableServer::ObjectId&, PortableServer::POA_ptr, const char*,
                                    PortableServer::ServantLocator::Cookie&) override {
    // The ORB turns this exception into a location-forward reply, and the client repeats its
    // request at target_. No servant is ever returned, so no operation runs in this process.
    throw PortableServer::ForwardRequest(target_);
  }
  void postinvoke(const PortableServer::ObjectId&, PortableServer::POA_ptr, const char*,
                  PortableServer::ServantLocator::Cookie, PortableServer::Servant) override {}

private:
  CORBA::Object_var target_;
};

// The bootstrap object: "_get" with a name gives a reference.
class InitImpl : public PortableServer::DynamicImplementation {
public:
  // ir and names may be nil when their options were not given; duplicating nil gives nil, which
  // answer() checks for.
  InitImpl(CORBA::ORB_ptr orb, CORBA::Object_ptr echo, CORBA::Object_ptr ir, CORBA::Object_ptr names)
      : orb_(CORBA::ORB::_duplicate(orb)), echo_(CORBA::Object::_duplicate(echo)), ir_(CORBA::Object::_duplicate(ir)),
        names_(CORBA::Object::_duplicate(names)) {}
  // Logs a failure and rethrows it, so that the ORB still sends the client an exception reply.
  void invoke(CORBA::ServerRequest_ptr request) override {
    try {
      answer(request);
    } catch (const CORBA::Exception& e) {
      std::fprintf(stderr, "INIT: %s\n", e._name());
      throw;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "INIT: %s\n", e.what());
      throw;
    }
  }
  void answer(CORBA::ServerRequest_ptr request) {
    if (std::strcmp(request->operation(), "_get") != 0) throw CORBA::BAD_OPERATION(0, CORBA::COMPLETED_NO);
    CORBA::NVList_ptr args;
    orb_->create_list(0, args);
    CORBA::Any argument;
    // The inserted string gives the parameter its type, which the ORB needs to decode the request;
    // arguments() then overwrites the value.
    argument <<= "";
    args->add_value("name", argument, CORBA::ARG_IN);
    // The request takes over the list here, so args is not released in this method. name below
    // points into that list and is valid only as long as the request.
    request->arguments(args);
    const char* name = nullptr;
    *args->item(0)->value() >>= name;
    // A borrowed pointer: the members keep ownership, and inserting it into the Any makes the copy
    // that is sent.
    CORBA::Object_ptr found = CORBA::Object::_nil();
    if (std::strcmp(name, "Echo") == 0) found = echo_;
    else if (std::strcmp(name, "InterfaceRepository") == 0) found = ir_;
    else if (std::strcmp(name, "NameService") == 0) found = names_;
    // Reached for an unknown name and also for a known one whose reference was not configured.
    if (CORBA::is_nil(found)) throw CORBA::BAD_PARAM(7, CORBA::COMPLETED_NO);
    CORBA::Any result;
    result <<= found;
    request->set_result(result);
  }
  char* _primary_interface(const PortableServer::ObjectId&, PortableServer::POA_ptr) override {
    return CORBA::string_dup("IDL:KvTest/Init:1.0");
  }

private:
  CORBA::ORB_var orb_;
  CORBA::Object_var echo_;
  CORBA::Object_var ir_;
  CORBA::Object_var names_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: echoserver <port> [-forward IOR] [-ir IOR] [-ns IOR]\n");
    return 2;
  }
  std::string endpoint = std::string("giop:tcp:127.0.0.1:") + argv[1];
  const char* forward = nullptr;
  const char* irText = nullptr;
  const char* nsText = nullptr;
  const char* iorFile = nullptr;
  // Options come in pairs after the port, so a last option without a value is ignored, as is an
  // unknown pair.
  for (int i = 2; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "-forward") == 0) forward = argv[i + 1];
    if (std::strcmp(argv[i], "-ir") == 0) irText = argv[i + 1];
    if (std::strcmp(argv[i], "-ns") == 0) nsText = argv[i + 1];
    if (std::strcmp(argv[i], "-iorfile") == 0) iorFile = argv[i + 1];
  }
  // omniORB's own "_interface" asks the InterfaceRepository initial reference.
  std::string initRef = std::string("InterfaceRepository=") + (irText ? irText : "");
  // Calls back into the broker go without a LocateRequest first: it answers
  // Requests only.
  const char* options[][2] = {{"endPoint", endpoint.c_str()},
                              {"verifyObjectExistsAndType", "0"},
                              {irText ? "InitRef" : nullptr, initRef.c_str()},
                              {nullptr, nullptr}};
  // With a count of 1 the ORB sees only the program name and not this program's own options.
  // Without -ir, the null name in the InitRef row already ends the option table.
  int orbArgc = 1;
  CORBA::ORB_var orb = CORBA::ORB_init(orbArgc, argv, "omniORB4", options);
  CORBA::Object_var object = orb->resolve_initial_references("RootPOA");
  PortableServer::POA_var root = PortableServer::POA::_narrow(object);
  PortableServer::POAManager_var manager = root->the_POAManager();

  auto* echo = new EchoImpl;
  // The root POA assigns the object id, so the reference can be made only after activation. Calls
  // to it are held until manager->activate() below.
  PortableServer::ObjectId_var echoId = root->activate_object(echo);
  CORBA::Object_var echoRef = root->id_to_reference(echoId);
  CORBA::String_var text = orb->object_to_string(echoRef);
  std::printf("ECHO %s\n", static_cast<const char*>(text));
  if (iorFile) {
    if (FILE* f = std::fopen(iorFile, "w")) {
      std::fprintf(f, "%s\nnot a reference\n", static_cast<const char*>(text));
      std::fclose(f);
    }
  }

  CORBA::Object_var irRef = irText ? orb->string_to_object(irText) : CORBA::Object::_nil();
  CORBA::Object_var nsRef = nsText ? orb->string_to_object(nsText) : CORBA::Object::_nil();
  if (nsText) {
    // The name service's root as a stringified reference, for the tests to bind in.
    CORBA::String_var root = orb->object_to_string(nsRef);
    std::printf("NAMES %s\n", static_cast<const char*>(root));
  }
  // Objects in this POA use their id as the complete object key, so clients can address "INIT"
  // directly without having its IOR.
  object = orb->resolve_initial_references("omniINSPOA");
  PortableServer::POA_var ins = PortableServer::POA::_narrow(object);
  PortableServer::ObjectId_var initId = PortableServer::string_to_ObjectId("INIT");
  ins->activate_object_with_id(initId, new InitImpl(orb, echoRef, irRef, nsRef));
  // This POA is not governed by the manager variable, so it is activated separately, once the
  // references InitImpl hands out exist.
  ins->the_POAManager()->activate();

  if (forward) {
    CORBA::Object_var target = orb->string_to_object(forward);
    // The two policies belong together: with NON_RETAIN the POA remembers no servants and asks a
    // ServantLocator on every request, which is what Forwarder is.
    CORBA::PolicyList policies;
    policies.length(2);
    policies[0] = root->create_request_processing_policy(PortableServer::USE_SERVANT_MANAGER);
    policies[1] = root->create_servant_retention_policy(PortableServer::NON_RETAIN);
    // Sharing the root POA's manager means the single activate() below starts both.
    PortableServer::POA_var moved = root->create_POA("moved", manager, policies);
    moved->set_servant_manager(new Forwarder(target));
    // Makes a reference without any servant behind it; the interface id only types it for clients.
    CORBA::Object_var ref = moved->create_reference("IDL:KvTest/Echo:1.0");
    text = orb->object_to_string(ref);
    std::printf("MOVED %s\n", static_cast<const char*>(text));
  }
  manager->activate();
  std::printf("READY\n");
  // Output to a pipe or file is buffered and run() does not return while serving, so without the
  // flush a waiting parent process might never see the lines above.
  std::fflush(stdout);
  orb->run();
  return 0;
}
