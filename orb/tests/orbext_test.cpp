// The CORBA module as the host loads it: its export table, objects made from
// references, files and name-service paths, calls with macro values against the
// omniORB test server, interface information from the omniORB repository,
// callbacks into macro objects, and the macro errors of failures.
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fstream>
#include <sstream>
#include <gtest/gtest.h>
#include <unistd.h>

#include "kvcorbahost.h"
#include "kvlist.h"
#include "kvhostsvc.h"
#include "kvorbhost.h"
#include "peers.h"

namespace {

// ---- macro values ---------------------------------------------------------------------------

struct Value {
  // Owns one macro value and frees it at the end of its scope. Copying is deleted because two
  // owners would free the same value twice; a moved-from Value is left with KV_NULL.
  explicit Value(KelData d = KV_NULL) : d(d) {}
  ~Value() { KvFreeData(d); }
  Value(const Value&) = delete;
  Value& operator=(const Value&) = delete;
  Value(Value&& o) noexcept : d(o.d) { o.d = KV_NULL; }
  KelData d;
};

KelData Str(const std::string& s) { return KvMakeStrData(int(s.size()), s.c_str()); }
KelData Int(int v) { return KvMakeIntData(v); }
// Builds a macro array from values that the callers then treat as given away: they free only the
// array, and pass KvCopyData of anything they go on using. The array is reassigned on each step
// because the adding call returns the one to use.
KelData Arr(std::initializer_list<KelData> items) {
  KelData a = KvMakeArray(int(items.size()));
  int i = 0;
  for (KelData item : items) a = KvAddDataToArray(a, i++, item);
  return a;
}

// A readable form of a value: numbers, "text", [a, b], null, <object Name>.
std::string Show(KelData d) {
  if (d == KV_NULL) return "null";
  if (KvIsObject(d)) {
    auto* record = reinterpret_cast<const KelObjectRec*>(KvRecordOf(d));
    return "<object " + std::string(KvStrFromArray(record->datum, 0)) + ">";
  }
  if (KvIsArray(d)) {
    std::string out = "[";
    // Nested arrays are shown by recursion, so a whole result can be compared as a single text.
    for (int i = 0; i < KvArraySize(d); i++) out += (i ? ", " : "") + Show(KvArrayElement(d, i));
    return out + "]";
  }
  if (KvIsString(d)) return std::string("\"") + KvStrPtrFromDataPtr(d) + "\"";
  char n[64];
  // Whole numbers print without a decimal point, so an integer 5 and a float 5.0 both show as 5.
  // Strings keep their quotes, which sets "5" apart from 5.
  std::snprintf(n, sizeof n, "%.15g", KvFloatFromDataPtr(d));
  return n;
}

// ---- the module's entry points ---------------------------------------------------------------

using Datum = KelData;
// Function pointers to the module's entry points, filled by position from kNames. The members must
// keep the order of that list, and nothing but pointers may be added: a member out of place would
// call another function with the wrong arguments.
struct Module {
  Datum (*deferredResult)(void*, Datum, int*, Datum);
  Datum (*dummy)();
  Datum (*additionalInfo)(Datum, Datum);
  void (*appTerminated)(void*);
  void* (*createClassObj)(Datum, Datum, Datum, int*);
  void* (*createObject)(Datum, void*, int*, Datum);
  void (*deleteObject)(void*);
  Datum (*helpOnAll)(Datum);
  Datum (*helpOnMethod)(void*, Datum, Datum);
  Datum (*listOfObjects)(Datum, Datum, Datum);
  int (*methodExists)(void*, const char*);
  Datum (*methodList)(void*, Datum);
  void* (*registerCallBack)(int, int, void*);
  void (*setMode)(void*, int, Datum);
  Datum (*structsAsFormats)(void*, Datum, Datum);
  Datum (*interfaceName)(Datum, Datum, int*);
  Datum (*nsObjectList)(Datum, Datum);
  Datum (*invoke)(void*, const char*, Datum, int*);
  void (*setInheritance)(void*, void*);
  void (*setup)(void**, void**, Datum);
  Datum (*useKvORB)();
};

// The names stand in byte order, which the export table test relies on, and in the order of the
// members of Module, which Load() relies on. Adding an entry means changing both places and the
// index 21 in that test.
const char* const kNames[] = {
    "bldrDeferredInvocationResult", "bldrDummyCallToLoadLibrary", "bldrExtAdditionalInfo", "bldrExtAppTerminated",
    "bldrExtCreateClassObj",        "bldrExtCreateObject",        "bldrExtDeleteObject",   "bldrExtHelpOnAllMethods",
    "bldrExtHelpOnMethod",          "bldrExtListOfObjects",       "bldrExtMethodExists",   "bldrExtObjMethodList",
    "bldrExtRegisterCallBack",      "bldrExtSetInvocationMode",   "bldrExtStructsAsFormats", "bldrGetInterfaceName",
    "bldrGetNSObjectList",          "bldrInvokeMethodOnExtObj",   "bldrSetExtInheritance", "bldrSetupClassAndObjectExtP",
    "bldrUseKvORB"};

// Loads the module at the first call and returns the same table afterwards. A failed load is
// reported as a test failure and leaves the pointers null; the next call tries again.
Module& Load() {
  static Module m;
  static bool loaded = false;
  if (loaded) return m;
  std::string error;
  if (KelLoadCorbaModule(KV_LIB_DIR "/liborbext.so", &error) != 0) {
    ADD_FAILURE() << error;
    return m;
  }
  void** slots = reinterpret_cast<void**>(&m);
  for (size_t i = 0; i < std::size(kNames); i++) slots[i] = KelCorbaEntry(kNames[i]);
  loaded = true;
  return m;
}

// The macro error a call raises, or -1 when it returns.
template <class F>
std::pair<int, std::string> MacroError(F call) {
  // Other exception types pass through and fail the test. The call's own result is dropped, so
  // this suits calls that are expected to raise.
  try {
    call();
  } catch (const KelMacroError& e) {
    return {e.code, e.text};
  }
  return {-1, ""};
}

// ---- peers ------------------------------------------------------------------------------------

std::string Shell(const std::string& command) {
  // Returns standard output only, or empty text when the command cannot be started. The exit
  // status is not reported, so callers judge by the output.
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buffer[512];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
  pclose(p);
  return out;
}

// Drives the loaded module against a name server, an interface repository and an echo server
// shared by the suite. Bindings and their listings are set up once, before the first test. Each
// test makes its own objects and deletes them, while class objects put into made are deleted in
// TearDown, after the objects that came with them. State left in the shared echo server, such as
// its count of notes, is seen by later tests.
class Module_ : public testing::Test {
protected:
  static void SetUpTestSuite() {
    char templ[] = "/tmp/kvorbextXXXXXX";
    dir = mkdtemp(templ);
    names = new NameServer(dir);
    nsPort = names->port;
    ir = new IrServer(true);
    iorFile = dir + "/echo.ior";
    // The echo server takes the repository's reference and the name service's address, so both
    // must be running. It also gets the path of the reference file that a later test reads.
    echo = new EchoServer("", ir->repository, names->corbaloc(), iorFile);
    echoPort = echo->port;
    echoIor = echo->echo;
    root = echo->root;
    // The name service says nothing when it is ready: bind until it answers.
    std::string clt = "/usr/bin/nameclt -advanced -ior " + root + " ";
    // The first successful bind creates the name "a". Error output is merged in because Shell()
    // returns standard output only, and "rror" matches the word with either a capital or a small
    // first letter. A hundred tries with 50 ms between them allow at least five seconds.
    for (int i = 0; i < 100 && Shell(clt + "bind a " + echoIor + " 2>&1").find("rror") != std::string::npos; i++)
      usleep(50000);
    Shell(clt + "bind b.x " + echoIor);
    // The command prints the new context's reference. Its line end is cut off below so that the
    // text can be the last argument of another command.
    std::string s = Shell(clt + "bind_new_context s");
    s.erase(s.find_last_not_of("\n") + 1);
    Shell(clt + "bind s/c " + echoIor);
    // A context bound below itself.
    Shell(clt + "bind_context s/again " + s);
    // Both listings are taken after the last binding. The browsing test builds its expected result
    // from them, so its order follows the service and is not fixed in the test.
    rootList = Shell(clt + "list");
    sList = Shell(clt + "list s");
  }
  static void TearDownTestSuite() {
    // The peers stop in the reverse order of their start, and the directory is removed last
    // because the name server was given it to work in.
    delete echo;
    delete ir;
    delete names;
    Shell("rm -rf " + dir);
  }
  void SetUp() override {
    m = &Load();
    KelMethodCalls.clear();
  }
  // An Echo object with the class information asked of the object itself.
  void* EchoObject() {
    void* cls = nullptr;
    void* obj = nullptr;
    // The first row gives the object by its reference text, the second names the class. The class
    // slot starts empty, so set-up also makes a class object, which is kept in made; the returned
    // object is for the test to delete.
    Value designated(Arr({Arr({Int(1), KV_NULL, Str(echoIor)}), Arr({Int(0), KV_NULL, Str("Echo")})}));
    m->setup(&cls, &obj, designated.d);
    made.push_back(cls);
    return obj;
  }
  void TearDown() override {
    for (void* o : made) m->deleteObject(o);
  }
  // Class objects made along the way.
  std::vector<void*> made;
  // Takes ownership of args and frees them after the call, so a value passed here must not be used
  // again. The error number is ignored; macro errors pass through to the caller.
  std::string Call(void* obj, const char* method, KelData args) {
    Value a(args);
    int error = 0;
    Value r(m->invoke(obj, method, a.d, &error));
    return Show(r.d);
  }

  Module* m = nullptr;
  static std::string dir, iorFile, echoIor, root, rootList, sList;
  static int nsPort, echoPort;
  static NameServer* names;
  static EchoServer* echo;
  static IrServer* ir;
};
std::string Module_::dir, Module_::iorFile, Module_::echoIor, Module_::root, Module_::rootList, Module_::sList;
int Module_::nsPort = 0;
int Module_::echoPort = 0;
NameServer* Module_::names = nullptr;
EchoServer* Module_::echo = nullptr;
IrServer* Module_::ir = nullptr;

}  // namespace

TEST(ExportTable, TwentyOneNamesInByteOrderThenTheNullPair) {
  Module& m = Load();
  const CorbaExportEntry* t = KelCorbaExportTable();
  ASSERT_NE(t, nullptr);
  for (size_t i = 0; i < std::size(kNames); i++) {
    EXPECT_STREQ(t[i].name, kNames[i]);
    EXPECT_NE(t[i].fn, nullptr);
    // The first entry has no predecessor. The strict comparison also rules out a name listed
    // twice.
    if (i) {
      EXPECT_LT(std::strcmp(t[i - 1].name, t[i].name), 0);
    }
  }
  // With 21 names at 0 to 20, the pair of nulls at 21 ends the table.
  EXPECT_EQ(t[21].name, nullptr);
  EXPECT_EQ(t[21].fn, nullptr);
  Value kv(m.useKvORB());
  EXPECT_EQ(Show(kv.d), "-1");
  Value one(m.dummy());
  EXPECT_EQ(Show(one.d), "1");
  // A null object has no method list.
  EXPECT_EQ(m.methodList(nullptr, KV_NULL), KV_NULL);
}

TEST_F(Module_, ObjectsFromAReferenceAFileAndANamePath) {
  void* fromText = EchoObject();
  EXPECT_EQ(Call(fromText, "add", Arr({Int(2), Int(3)})), "5");

  // Only the file's first line is read.
  void* cls = nullptr;
  void* fromFile = nullptr;
  // This row has the form 2, with the file's path in the fourth place where the form 1 has the
  // text in the third.
  Value fileSpec(Arr({Arr({Int(2), KV_NULL, KV_NULL, Str(iorFile)}), Arr({Int(0), KV_NULL, Str("Echo")})}));
  m->setup(&cls, &fromFile, fileSpec.d);
  made.push_back(cls);
  EXPECT_EQ(Call(fromFile, "add", Arr({Int(4), Int(5)})), "9");

  Value rootSpec(Arr({Int(1), KV_NULL, Str(root)}));
  // An already filled class slot is kept by set-up. Without this reset the same class object would
  // be pushed into made twice, and TearDown would delete it twice.
  cls = nullptr;
  void* fromNames = nullptr;
  // The path is a list of pairs of id and kind, here s then c, resolved from the context that
  // rootSpec describes. The specification is copied because it is used in three arrays while
  // rootSpec still frees its own value.
  Value nameSpec(Arr({Arr({Int(0), Arr({KvCopyData(rootSpec.d), Arr({Arr({Str("s"), Str("")}), Arr({Str("c"), Str("")})})})}),
                      Arr({Int(0), KV_NULL, Str("Echo")})}));
  m->setup(&cls, &fromNames, nameSpec.d);
  made.push_back(cls);
  EXPECT_EQ(Call(fromNames, "add", Arr({Int(1), Int(1)})), "2");
  cls = nullptr;

  // An empty path gives the root context itself, which answers.
  void* rootObject = nullptr;
  Value rootOnly(Arr({Arr({Int(0), Arr({KvCopyData(rootSpec.d), KvMakeArray(0)})}), Arr({Int(9), KV_NULL, Str("")})}));
  m->setup(&cls, &rootObject, rootOnly.d);
  made.push_back(cls);
  EXPECT_EQ(Call(rootObject, "_non_existent", KvMakeArray(0)), "null");

  // A name the service does not know.
  cls = nullptr;
  void* unknown = nullptr;
  Value badPath(Arr({Arr({Int(0), Arr({KvCopyData(rootSpec.d), Arr({Arr({Str("nobody"), Str("")})})})}),
                     Arr({Int(0), KV_NULL, Str("Echo")})}));
  // Only part of the text is compared: it must name the service's NotFound error.
  auto [code, text] = MacroError([&] { m->setup(&cls, &unknown, badPath.d); });
  EXPECT_EQ(code, 99);
  EXPECT_NE(text.find("NotFound"), std::string::npos) << text;
  // Class objects are not in this list, as TearDown deletes those in made afterwards.
  for (void* o : {fromText, fromFile, fromNames, rootObject}) m->deleteObject(o);
}

TEST_F(Module_, BrowsingAgreesWithTheNameClient) {
  // The browse lists the service's bindings in the order the name client sees
  // them; the context bound below itself is walked once.
  std::string expected = "[";
  std::istringstream rootLines(rootList);
  for (std::string line; std::getline(rootLines, line);) {
    // The slash marks a context, so its own listing is walked in its place: c becomes the two-step
    // path s, c, and the only other line allowed is the context bound below itself.
    if (line == "s/") {
      std::istringstream sLines(sList);
      for (std::string inner; std::getline(sLines, inner);)
        if (inner == "c") expected += std::string(expected.size() > 1 ? ", " : "") + "[[\"s\"], [\"c\"]]";
        else EXPECT_EQ(inner, "again/");
    } else if (line == "b.x") {
      // Name b and kind x are split into two strings, whereas a name without a kind gives an array
      // of one.
      expected += std::string(expected.size() > 1 ? ", " : "") + "[[\"b\", \"x\"]]";
    } else {
      expected += std::string(expected.size() > 1 ? ", " : "") + "[[\"" + line + "\"]]";
    }
  }
  expected += "]";
  // The mangled name of bldrNameMapList(), which is not among the exported entries. The lookup
  // goes through the global symbol scope, so it depends on the module's symbols being visible
  // there.
  auto* nameMap = reinterpret_cast<list* (*)()>(dlsym(RTLD_DEFAULT, "_Z15bldrNameMapListv"));
  ASSERT_NE(nameMap, nullptr);

  Value where(Str(root));
  Value paths(m->nsObjectList(where.d, KV_NULL));
  EXPECT_EQ(Show(paths.d), expected);
  // Guards the expected text itself: three paths have the same total length in any order, so a
  // missing binding or an empty listing is noticed even if the browse agrees with it.
  EXPECT_EQ(expected.size(), std::string("[[[\"a\"]], [[\"b\", \"x\"]], [[\"s\"], [\"c\"]]]").size());
  EXPECT_EQ(nameMap()->number_of_elements(), 3);

  // From host and port, through the test server's bootstrap object.
  Value host(Str("127.0.0.1"));
  Value port(Int(echoPort));
  Value again(m->nsObjectList(host.d, port.d));
  EXPECT_EQ(Show(again.d), Show(paths.d));
  // Still three, not six: browsing the same service again adds no second copy of its paths.
  EXPECT_EQ(nameMap()->number_of_elements(), 3);

  // Objects made from the listed paths.
  int error = 0;
  // Method 2 takes a path as the earlier browse listed it, with a slash before each step and a dot
  // before the kind. The browse has to come first.
  Value creation(Arr({Str("/b.x"), Int(2)}));
  // The temporary Values live until the end of the full statement, so the arguments remain valid
  // throughout the call.
  void* cls = m->createClassObj(Value(Str("Echo")).d, Value(Arr({Str(echoIor), Int(1)})).d, KV_NULL, &error);
  void* obj = m->createObject(creation.d, cls, &error, KV_NULL);
  ASSERT_NE(obj, nullptr);
  EXPECT_EQ(Call(obj, "add", Arr({Int(20), Int(22)})), "42");
  Value unlisted(Arr({Str("/nowhere"), Int(2)}));
  EXPECT_EQ(m->createObject(unlisted.d, cls, &error, KV_NULL), nullptr);
  // Unlike the failed creation, which returns null, a failed name lookup returns an array of a
  // marker and a message.
  Value found(m->interfaceName(Value(Str("/nowhere")).d, Value(Int(2)).d, &error));
  EXPECT_EQ(Show(found.d), "[\"ErrorOccured\", \"Couldnt find the object.\"]");
  m->deleteObject(obj);
  m->deleteObject(cls);
}

TEST_F(Module_, CallsWithMacroValues) {
  void* obj = EchoObject();
  // The arguments are built with the table and freed by Call(), so each row can run once only.
  // Rows run in order, and the last one reads the level that the row before it set.
  struct Case {
    const char* method;
    KelData args;
    const char* result;
  } cases[] = {
      {"add", Arr({Int(2), Int(3)}), "5"},
      {"ADD", Arr({Int(2), Int(3)}), "5"},
      {"concat", Arr({Str("ab"), Str("cd")}), "\"abcd\""},
      {"half", Arr({KvMakeFloatData(3.0)}), "1.5"},
      {"sum_point", Arr({Arr({Int(3), Int(4)})}), "7"},
      {"number_value", Arr({Arr({Int(1), KvMakeFloatData(3.5)})}), "3.5"},
      {"number_value", Arr({Arr({Int(0), Int(6)})}), "6"},
      // The sequence's length is the macro array's; its elements are flattened.
      {"total", Arr({Arr({Int(1), Arr({Int(2), Arr({Int(3)})}), Int(4)})}), "6"},
      {"total", Arr({Arr({Int(1), Int(2), Int(3)})}), "6"},
      {"make_pair", Arr({Int(5), Str("five")}), "[5, \"five\"]"},
      {"count", Arr({Int(3)}), "[1, 2, 3]"},
      {"count", Arr({Int(0)}), "[]"},
      {"make_number", Arr({Int(1)}), "[1, 2.5]"},
      {"make_number", Arr({Int(0)}), "[0, 7]"},
      {"take", Arr({KV_NULL}), "[7, 8]"},
      {"split", Arr({Int(0x30000), KV_NULL, Str("hi")}), "[null, 3, \"hi!\"]"},
      {"negate", Arr({Int(0)}), "-1"},
      {"negate", Arr({Int(-1)}), "0"},
      {"next_octet", Arr({Int(1)}), "\"Unsupported type encountered\""},
      {"first", Arr({Int(3)}), "[1, 2, 3, null, null, null, null, null, null, null]"},
      // A discriminator of another kind leaves the rest of the reply unread.
      {"tag", Arr({KV_NULL}), "[[\"Unsupported discriminator type encountered\", null], null]"},
      // An empty sequence in a structure leaves the later members in step.
      {"hold", Arr({Int(0)}), "[[], 77]"},
      {"hold", Arr({Int(2)}), "[[0, 1], 77]"},
      {"level", Arr({Int(9)}), "null"},
      {"level", KvMakeArray(0), "9"},
  };
  // Out parameters hold a place in the arguments, as the KV_NULL for split shows. Its result lists
  // the void return first, then the out and inout values: 0x30000 has 3 in its high half, and "hi"
  // comes back as "hi!". For total, the array 1, [2, [3]], 4 has length 3, so the flattened values
  // 1, 2 and 3 are sent and the 4 is left out, giving 6.
  for (Case& c : cases) EXPECT_EQ(Call(obj, c.method, c.args), c.result) << c.method;

  // The object in the reply is a new macro object with its own external object.
  Value args(KvMakeArray(0));
  int error = 0;
  Value self(m->invoke(obj, "self", args.d, &error));
  void* other = KvCorbaObjectId(self.d);
  ASSERT_NE(other, nullptr);
  // The reply refers to the same server object, yet it gets an external object of its own. That
  // one is deleted separately below, as freeing the macro value is not relied on to do it.
  EXPECT_NE(other, obj);
  EXPECT_EQ(Show(self.d), "<object Echo>");
  EXPECT_EQ(Call(other, "add", Arr({Int(1), Int(2)})), "3");
  m->deleteObject(other);
  m->deleteObject(obj);
}

TEST_F(Module_, OnewayDeferredAndUnsentCalls) {
  void* obj = EchoObject();
  // Mode 2 sends one-way, so even an operation that sleeps for three seconds gives null.
  m->setMode(obj, 2, KV_NULL);
  EXPECT_EQ(Call(obj, "sleep_ms", Arr({Int(3000)})), "null");
  EXPECT_EQ(Call(obj, "note", Arr({Str("x")})), "null");
  m->setMode(obj, 3, KV_NULL);
  // In mode 3 a call returns the id of its request instead of a result, counting from 0 for each
  // new object.
  EXPECT_EQ(Call(obj, "add", Arr({Int(1), Int(2)})), "0");
  EXPECT_EQ(Call(obj, "add", Arr({Int(3), Int(4)})), "1");
  int error = 0;
  // Results may be fetched in any order: id 1 gives 3 + 4 = 7 before id 0 gives 1 + 2 = 3.
  Value one(m->deferredResult(obj, Value(Int(1)).d, &error, KV_NULL));
  EXPECT_EQ(Show(one.d), "7");
  Value zero(m->deferredResult(obj, Value(Int(0)).d, &error, KV_NULL));
  EXPECT_EQ(Show(zero.d), "3");
  // A result can be taken once. Asking for id 1 again is an error, just like asking for an id
  // never given out, as 3 is below.
  auto [code, text] = MacroError([&] { m->deferredResult(obj, Value(Int(1)).d, &error, KV_NULL); });
  EXPECT_EQ(code, 99);
  EXPECT_EQ(text, "Invalid deferred request id.");
  // A result fetched before its reply came waits for it.
  EXPECT_EQ(Call(obj, "sleep_ms", Arr({Int(200)})), "2");
  // The id was 2 although 0 and 1 had been taken, so numbers are not reused. The null is the
  // result of an operation that returns nothing.
  Value slept(m->deferredResult(obj, Value(Int(2)).d, &error, KV_NULL));
  EXPECT_EQ(Show(slept.d), "null");
  std::tie(code, text) = MacroError([&] { m->deferredResult(obj, Value(Int(3)).d, &error, KV_NULL); });
  EXPECT_EQ(code, 99);
  // Another mode builds the request and sends nothing.
  m->setMode(obj, 7, KV_NULL);
  EXPECT_EQ(Call(obj, "note", Arr({Str("y")})), "null");
  // Mode 1 waits for the reply, which the count needs. One note is expected: "x" was sent and "y"
  // was not. The count lives in the shared server, so a note sent by another test would break this
  // line.
  m->setMode(obj, 1, KV_NULL);
  EXPECT_EQ(Call(obj, "notes", KvMakeArray(0)), "1");
  m->deleteObject(obj);
}

// A result fetched before its reply came waits for it no longer than the reply wait.
TEST_F(Module_, ADeferredResultWaitsOnlyTheReplyWait) {
  void* obj = EchoObject();
  // The wait must run out well before the operation's 3000 ms do. The setting belongs to the
  // process, so it is removed again below to keep it from the later tests.
  setenv("KV_ORB_REPLY_WAIT", "1", 1);
  m->setMode(obj, 3, KV_NULL);
  EXPECT_EQ(Call(obj, "sleep_ms", Arr({Int(3000)})), "0");
  int error = 0;
  auto [code, text] = MacroError([&] { m->deferredResult(obj, Value(Int(0)).d, &error, KV_NULL); });
  EXPECT_EQ(code, 99);
  EXPECT_EQ(text, "Communication Error: in read");
  unsetenv("KV_ORB_REPLY_WAIT");
  m->deleteObject(obj);
}

TEST_F(Module_, InterfaceInformation) {
  int error = 0;
  Value repository(Str(ir->repository));
  // An empty name lists all objects, a known name lists just that one, and an unknown name gives
  // an empty array rather than an error.
  Value all(m->listOfObjects(repository.d, Value(Str("")).d, KV_NULL));
  EXPECT_EQ(Show(all.d), "[\"Echo\"]");
  Value named(m->listOfObjects(repository.d, Value(Str("Echo")).d, KV_NULL));
  EXPECT_EQ(Show(named.d), "[\"Echo\"]");
  Value none(m->listOfObjects(repository.d, Value(Str("Nothing")).d, KV_NULL));
  EXPECT_EQ(Show(none.d), "[]");

  // Only the name is passed, with no reference or repository. The repository was named in the
  // listing calls above, so keep those first.
  void* cls = m->createClassObj(Value(Str("Echo")).d, KV_NULL, KV_NULL, &error);
  Value methods(m->methodList(cls, KV_NULL));
  std::string listed = Show(methods.d);
  // The mark shows whether an operation returns something: add yields a tk_long and has a question
  // mark, note is void and has an exclamation mark. The attribute level appears twice, for reading
  // and for setting.
  EXPECT_NE(listed.find("\"?make_pair\", \"!note\", \"!refuse\", \"?add\""), std::string::npos) << listed;
  EXPECT_NE(listed.find("\"?level\", \"?level\"]"), std::string::npos) << listed;
  // An array of names gives an array of texts in the same order, with null for an unknown name. A
  // single string, as for split below, gives a single text.
  Value helps(m->helpOnMethod(cls, Value(Arr({Str("add"), Str("level"), Str("note"), Str("nothing")})).d, KV_NULL));
  EXPECT_EQ(Show(helps.d),
            "[\"tk_long add( in tk_long a, in tk_long b )\", \"tk_long level( ) / tk_null level(tk_long)\", "
            "\"oneway tk_void note( in tk_string text )\", null]");
  Value split(m->helpOnMethod(cls, Value(Str("split")).d, KV_NULL));
  EXPECT_EQ(Show(split.d), "\"tk_void split( in tk_long n, out tk_long high, inout tk_string text )\"");
  Value allHelp(m->helpOnAll(Value(Str("Echo")).d));
  EXPECT_EQ(KvArraySize(allHelp.d), KvArraySize(methods.d));
  EXPECT_EQ(m->methodExists(cls, "ADD"), 1);
  EXPECT_EQ(m->methodExists(cls, "nothing"), 0);

  // Headings alternate with their lists: types, constants, exceptions. The empty last list shows
  // that a heading stays even when nothing follows it. Spaces and tabs are part of the expected
  // text.
  const char* info =
      "[\"'Typedefines..., Structs...\", [[\"' Count \", \"' of tk_long\", \" \"], "
      "[\"format Point\", \" \tx,\", \"' of tk_long\", \" \ty\", \"' of tk_long\", \" \"]], "
      "\"'Constants...\", [\"tk_long Limit 10\"], \"'Exceptions...\", []]";
  Value additional(m->additionalInfo(Value(Str("Echo")).d, KV_NULL));
  EXPECT_EQ(Show(additional.d), info);
  Value formats(m->structsAsFormats(cls, KV_NULL, KV_NULL));
  EXPECT_EQ(Show(formats.d), info);
  // Object names are matched with their case, so "echo" is unknown, while method names are not, as
  // "ADD" above shows.
  auto [code, text] = MacroError([&] { m->additionalInfo(Value(Str("echo")).d, KV_NULL); });
  EXPECT_EQ(code, 99);
  EXPECT_EQ(text, "No information on object.");

  // Creation method 3 finds nothing.
  Value creation(Arr({Str(echoIor), Int(3)}));
  // Cleared so that the -1 checked below can only come from this call.
  error = 0;
  EXPECT_EQ(m->createObject(creation.d, cls, &error, KV_NULL), nullptr);
  EXPECT_EQ(error, -1);
  m->deleteObject(cls);
}

TEST_F(Module_, CombinedSetUpWithEmptyAndFilledClassSlots) {
  void* cls = nullptr;
  void* obj = nullptr;
  std::string irFile = dir + "/ir.ior";
  // The unnamed stream is closed at the end of this statement, so the file is complete before
  // set-up reads it.
  std::ofstream(irFile) << ir->repository << "\n";
  Value designated(Arr({Arr({Int(1), KV_NULL, Str(echoIor)}),
                  Arr({Int(2), Arr({KV_NULL, KV_NULL, KV_NULL, Str(irFile)}), Str("Echo")})}));
  // With an empty class slot, set-up makes the class from the repository named in the file, and
  // both the class and the object know its methods.
  m->setup(&cls, &obj, designated.d);
  ASSERT_NE(cls, nullptr);
  EXPECT_EQ(m->methodExists(obj, "add"), 1);
  EXPECT_EQ(m->methodExists(cls, "add"), 1);
  m->deleteObject(obj);

  void* before = cls;
  // Now the slot is filled: the class object is kept as it is, and the new object gets no method
  // information until setInheritance hands it the class's.
  m->setup(&cls, &obj, designated.d);
  EXPECT_EQ(cls, before);
  EXPECT_EQ(m->methodExists(obj, "add"), 0);
  // Inheritance gives the object the class's information.
  m->setInheritance(obj, cls);
  EXPECT_EQ(Call(obj, "add", Arr({Int(2), Int(2)})), "4");
  // The object goes before the class whose information it was given. This class was not put into
  // made, so the test deletes it itself.
  m->deleteObject(obj);
  m->deleteObject(cls);
}

// The choice of control object is read once per process: each choice runs in a
// fresh process of this program. A kept control object answers with the name it
// learnt.
TEST(OrbChoiceChild, DISABLED_TwoInterfaceNames) {
  Module& m = Load();
  const char* reference = std::getenv("KV_TEST_ECHO_IOR");
  // Without the reference the test skips itself, so it does no harm when disabled tests are run by
  // hand.
  if (!reference) GTEST_SKIP();
  int error = 0;
  Value ref(Str(reference));
  Value how(Int(1));
  // The same question is put twice because the second answer shows whether the control object was
  // kept.
  Value first(m.interfaceName(ref.d, how.d, &error));
  Value second(m.interfaceName(ref.d, how.d, &error));
  // The parent test looks for this line by its "NAMES " prefix and compares the rest, so the
  // format must stay the same in both places.
  std::printf("NAMES %s|%s\n", Show(first.d).c_str(), Show(second.d).c_str());
}

TEST_F(Module_, ControlObjectByOrbChoice) {
  struct Choice {
    // A null value stands for an unset variable. The lower-case row expects the same as unset, so
    // the choice is compared with its case.
    const char* value;
    const char* second;
  } choices[] = {{"ORBPLUS", "\"Echo\""}, {nullptr, "[\"Echo\", \"\"]"}, {"orbplus", "[\"Echo\", \"\"]"}};
  // The child reads the reference from its environment, so it must be set before the child starts.
  setenv("KV_TEST_ECHO_IOR", echoIor.c_str(), 1);
  for (const Choice& c : choices) {
    if (c.value) setenv("ORB_TO_USE", c.value, 1);
    else unsetenv("ORB_TO_USE");
    // Runs this same program again, limited to the one disabled test.
    PeerProcess child({"/proc/self/exe", "--gtest_filter=OrbChoiceChild.DISABLED_TwoInterfaceNames",
                       "--gtest_also_run_disabled_tests"});
    std::string names;
    // Until the line, or the end of the child's output.
    for (std::string l = child.line(); names.empty() && !l.empty(); l = child.line())
      if (l.rfind("NAMES ", 0) == 0) names = l.substr(6);
    // The first answer is the same for each choice; only the second differs. A kept control object
    // answers with the plain name, the others with the array again.
    EXPECT_EQ(names, std::string("[\"Echo\", \"\"]|") + c.second) << (c.value ? c.value : "unset");
  }
  unsetenv("ORB_TO_USE");
  unsetenv("KV_TEST_ECHO_IOR");
}

TEST_F(Module_, CallbacksReachTheMacroObject) {
  void* obj = EchoObject();
  // The numbers 3 and 4 are the dex and uid that each arriving call must carry.
  void* callback = m->registerCallBack(3, 4, nullptr);
  ASSERT_NE(callback, nullptr);
  Value names(Arr({Str("Callback"), Str("")}));
  // Wraps the callback in a macro object, the form in which it can be passed as an argument and
  // returned as an answer.
  Value macroObject(bldrExtKelObjectFromExtObj(names.d, callback));
  // The answer names the callback object: its connection stays a receiver, so
  // the server's later calls on it arrive too.
  KelMethodCallResult = KvCopyMacroObject(macroObject.d);
  // One-way, so that the server's calls back find this process free to answer.
  m->setMode(obj, 2, KV_NULL);
  EXPECT_EQ(Call(obj, "call_back", Arr({KvCopyMacroObject(macroObject.d), Int(3)})), "null");
  // Callbacks are served only while events are run here. The loop ends at the third call, or after
  // a thousand rounds of up to 10 ms, about ten seconds.
  for (int i = 0; i < 1000 && KelMethodCalls.size() < 3; i++) KvSockRunEvents(10);
  ASSERT_EQ(KelMethodCalls.size(), 3u);
  for (const KelMethodCall& c : KelMethodCalls) {
    EXPECT_EQ(c.dex, 3);
    EXPECT_EQ(c.uid, 4);
    EXPECT_EQ(c.operation, "poke");
  }
  // SetUp clears the recorded calls but not this global answer, so it is freed and reset here for
  // the tests that follow.
  KvFreeData(KelMethodCallResult);
  KelMethodCallResult = KV_NULL;
  m->deleteObject(obj);
  m->deleteObject(callback);
}

TEST_F(Module_, FailuresAreMacroErrors) {
  void* obj = EchoObject();
  // An exception declared in the IDL gives its repository id as the text, while a system exception
  // below adds a number after its id.
  auto [code, text] = MacroError([&] { Call(obj, "refuse", Arr({Str("no")})); });
  EXPECT_EQ(code, 99);
  EXPECT_EQ(text, "IDL:KvTest/Refused:1.0");
  std::tie(code, text) = MacroError([&] { Call(obj, "fail_system", KvMakeArray(0)); });
  EXPECT_EQ(code, 99);
  EXPECT_EQ(text, "IDL:omg.org/CORBA/BAD_PARAM:1.0 :5");
  void* cls = nullptr;
  void* bad = nullptr;
  // Right prefix with wrong digits here, no prefix at all in notIor; both must end as code 99.
  Value garbage(Arr({Arr({Int(1), KV_NULL, Str("IOR:zz")}), Arr({Int(9), KV_NULL, Str("")})}));
  std::tie(code, text) = MacroError([&] { m->setup(&cls, &bad, garbage.d); });
  EXPECT_EQ(code, 99);
  Value notIor(Arr({Arr({Int(1), KV_NULL, Str("garbage")}), Arr({Int(9), KV_NULL, Str("")})}));
  std::tie(code, text) = MacroError([&] { m->setup(&cls, &bad, notIor.d); });
  EXPECT_EQ(code, 99);
  m->deleteObject(obj);
}

TEST_F(Module_, AStoppedServerIsAMacroError) {
  // A server of its own, stopped after the object was made.
  auto* own = new EchoServer("", ir->repository);
  std::string text = own->echo;
  void* cls = nullptr;
  void* obj = nullptr;
  Value designated(Arr({Arr({Int(1), KV_NULL, Str(text)}), Arr({Int(0), KV_NULL, Str("Echo")})}));
  m->setup(&cls, &obj, designated.d);
  // Shows that the object worked while the server ran, so the later error comes from the stop.
  EXPECT_EQ(Call(obj, "add", Arr({Int(1), Int(1)})), "2");
  delete own;
  auto [code, message] = MacroError([&] { Call(obj, "add", Arr({Int(1), Int(1)})); });
  EXPECT_EQ(code, 99);
  // The wording is left open; the macro just has to receive some message with the code.
  EXPECT_FALSE(message.empty());
  m->deleteObject(obj);
  m->deleteObject(cls);
}
