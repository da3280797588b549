// The host's data files: round trips through both readers, the full reader's header,
// comments, line ends and errors on malformed text, the safe writer on real files,
// reading for editing through the revision filter, and the value built-ins.
#include "kelbdata.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "hostfiles.h"
#include "kelgen.h"
#include "kvbuiltins.h"
#include "kvdatafile.h"
#include "kvdatatext.h"
#include "kvhostsvc.h"
#include "revfilt.h"

namespace fs = std::filesystem;

namespace {

char* HeapCopy(const std::string& s) {
  // One byte more than the text, for the terminator. HostRead still passes text.size() as the
  // length, so the terminator is not part of what it announces to the reader.
  char* p = static_cast<char*>(THIMalloc(s.size() + 1));
  std::memcpy(p, s.c_str(), s.size() + 1);
  return p;
}

// The host reader on a text; a macro error comes back as its code.
KelData HostRead(const std::string& text, int* error = nullptr, KelData* info = nullptr,
                 KelData* comments = nullptr) {
  // Cleared first, so callers may pass an uninitialized int. Since KV_NULL can also be a value
  // that was read, the code and not the returned data tells whether the read failed.
  if (error) *error = 0;
  try {
    KvErrorCatcher catcher;
    return KelReadDataAndInfoFromBuffer(0, HeapCopy(text), int(text.size()), info, comments);
  } catch (const KelMacroError& e) {
    if (error) *error = e.code;
    // Without an error pointer the caller expects success, so a macro error fails the test here
    // and the read counts as KV_NULL.
    if (!error) ADD_FAILURE() << "error " << e.code << " reading " << text.substr(0, 60);
  }
  return KV_NULL;
}

// Calls a built-in; the macro error's code, or 0 with *result set.
int Call(const char* name, KelData args, KelData* result) {
  const KelBuiltin* b = KelFindBuiltin(name);
  EXPECT_NE(b, nullptr) << name;
  KelCallError error;
  bool ok = KelCallBuiltin(*b, args, result, &error);
  // The arguments are freed whether the call succeeded or not, so tests pass a freshly built array
  // and must not use it afterwards. The result stays with the caller to free.
  KvFreeData(args);
  return ok ? 0 : error.code;
}

class TempDir : public ::testing::Test {
protected:
  void SetUp() override {
    // mkdtemp writes the name it chose over the X's, so the template has to be a writable array
    // and not a pointer to a literal.
    char tmpl[] = "/tmp/kelbdataXXXXXX";
    dir_ = mkdtemp(tmpl);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const char* name) const { return dir_ + "/" + name; }
  // Counts direct entries, with a subdirectory as one. The writer tests use it to notice temporary
  // files left beside the target.
  size_t Files() const { return size_t(std::distance(fs::directory_iterator(dir_), fs::directory_iterator())); }
  std::string dir_;
};

// ---- round trips --------------------------------------------------------------------------

TEST(KelDataRoundTrip, GeneratedValuesThroughBothReaders) {
  // Two passes, each with its own fixed seed. Values generated with hostKinds set go through the
  // host reader alone; the others must read back the same through the SDK's reader too.
  for (bool hostKinds : {false, true}) {
    KelGen gen(hostKinds ? 77 : 12345, hostKinds);
    for (int round = 0; round < 300; ++round) {
      KelData value = KvMakeArray(8);
      for (int i = 0; i < 8; ++i) KvArrayDataAddr(value)[i] = gen.value();
      std::string text = Written(value);
      KelData host = HostRead(text);
      EXPECT_TRUE(KelSame(host, value)) << text;
      if (!hostKinds) {
        // HostRead worked on a heap copy, so the text is still whole here and the second reader
        // can be given the string's own buffer.
        KelData sdk = KvReadKelDatumFromBuf(text.data());
        EXPECT_TRUE(KelSame(sdk, value)) << text;
        KvFreeData(sdk);
      }
      KvFreeData(host);
      KvFreeData(value);
      // Stops at the first round that differs, after its values are freed, so that one fault does
      // not repeat itself through the rest of the 300 rounds.
      if (HasFailure()) return;
    }
  }
}

// ---- the full reader ---------------------------------------------------------------------------

TEST(KelHostReader, HeaderGivesInformationAndComments) {
  KelData info, comments;
  KelData v = HostRead("*BEGIN KELARRAY VERSION=500/320/450 ENCODING=7BIT\n** first\n**second\n#7\n"
                       "*END KELARRAY\n",
                       nullptr, &info, &comments);
  EXPECT_EQ(KvIntFromDataPtr(v), 7);
  // The three versions of the header do not keep their order: 500 lands at index 1, the second,
  // 320, at index 4 and the third, 450, at index 3. A sixth element is there even with nothing to
  // say, as null.
  KelData expectInfo = Arr({KvMakeIntData(1), KvMakeIntData(500), KvMakeIntData(210), KvMakeIntData(450),
                            KvMakeIntData(320), KV_NULL});
  // A comment is what follows the two stars, unchanged: "** first" keeps its leading blank and
  // "**second" has none to keep.
  KelData expectComments = Arr({Str(" first"), Str("second")});
  EXPECT_TRUE(KvDataEqual(info, expectInfo));
  EXPECT_TRUE(KvDataEqual(comments, expectComments));
  for (KelData d : {v, info, comments, expectInfo, expectComments}) KvFreeData(d);
}

TEST(KelHostReader, CommentsWithoutHeaderAreSkipped) {
  // Both start as something other than KV_NULL, so the checks below prove that the reader set them
  // and did not merely leave them alone.
  KelData info = 1, comments = 1;
  KelData v = HostRead("** note\n@1\n** inside\n\"x\n", nullptr, &info, &comments);
  // The comment between "@1" and its element must not count as the element, or the array would
  // come back without "x".
  KelData expected = Arr({Str("x")});
  EXPECT_TRUE(KvDataEqual(v, expected));
  EXPECT_EQ(info, KV_NULL);
  EXPECT_EQ(comments, KV_NULL);
  KvFreeData(v);
  KvFreeData(expected);
}

TEST(KelHostReader, CarriageReturnLineEndsReadAsNewlines) {
  KelData value = Arr({KvMakeIntData(1), Str("a b"), KvMakeBinaryData(61, nullptr), Str("x\ny"), KV_NULL});
  for (bool header : {false, true}) {
    // The header goes in without a closing END line, and the read must still give the value. A
    // header followed by no value at all is an error, as the malformed cases show.
    std::string text = (header ? "*BEGIN KELARRAY VERSION=500/320 ENCODING=7BIT\n" : "") + Written(value);
    std::string crlf;
    // Each newline of the written text gets a carriage return before it, including any that belong
    // to the string "x\ny". That string must come back with its plain newline, since cr is
    // compared with the original value.
    for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    KelData lf = HostRead(text), cr = HostRead(crlf);
    EXPECT_TRUE(KvDataEqual(lf, value));
    EXPECT_TRUE(KvDataEqual(cr, value));
    KvFreeData(lf);
    KvFreeData(cr);
  }
  KvFreeData(value);
}

TEST(KelHostReader, EntryBlocksAndObjects) {
  KelData v = HostRead("@4\n!run$\n!run$\n&3\n'Root\n'Box\n'Shape\n&1\n'Root\n");
  ASSERT_EQ(KvArraySize(v), 4);
  EXPECT_EQ(KvTypeCode(KvArrayElement(v, 0)), KV_TYPE_ENTRY);
  // Compares the two elements themselves, not their contents, so two equal but separate blocks
  // would fail.
  EXPECT_EQ(KvArrayElement(v, 0), KvArrayElement(v, 1));  // one entry block per name
  // The class chain, outermost ancestor first, the object's own class last.
  EXPECT_EQ(KelHostClassChain(KvArrayElement(v, 2)), (std::vector<std::string>{"Root", "Box", "Shape"}));
  EXPECT_EQ(KelHostClassChain(KvArrayElement(v, 3)), (std::vector<std::string>{"Root"}));
  // Writing the object gives back the lines it was read from, so the chain keeps its length and
  // order through a read and a write.
  EXPECT_EQ(Written(KvArrayElement(v, 2)), "&3\n'Root\n'Box\n'Shape\n");
  KvFreeData(v);
}

TEST(KelHostReader, LastLineMayLackItsNewline) {
  KelData v = HostRead("@2\n#1\n\"end");
  KelData expected = Arr({KvMakeIntData(1), Str("end")});
  EXPECT_TRUE(KvDataEqual(v, expected));
  KvFreeData(v);
  KvFreeData(expected);
}

TEST(KelHostReader, MalformedTextIsNotKelData) {
  std::string deep;
  // The counts are in order here: 100000 arrays of one element, one inside the other, around "#1".
  // It is the depth that the reader must refuse with an error, where recursing once per level
  // could exhaust the stack.
  for (int i = 0; i < 100000; ++i) deep += "@1\n";
  std::string line80(80, ' ');
  // Several cases promise more than they hold: "@2" has one element after it, "&2" one name, and
  // the headers no value. The huge counts must end in the same error, not in an attempt to build
  // an array or object of that size.
  const std::string cases[] = {
      "", "\n", "?tag\n", "@2\n#1\n", "@2147483647\n#1\n", "@-3\n", "%2000000000\n" + line80 + "\n",
      "%61\n" + line80 + "\n", "%3\n" + line80.substr(1) + "\n", "%3\n" + line80.substr(1) + "`\n",
      "&2\n'A\n", "&1\nA\n", "&2147483647\n'A\n", deep + "#1\n",
      "*BEGIN KELARRAY VERSION=500 ENCODING=7BIT\n", "*BEGIN KELARRAY VERSION=500 ENCODING=7BIT\n** only\n",
  };
  for (const std::string& text : cases) {
    int error;
    EXPECT_EQ(HostRead(text, &error), KV_NULL);
    EXPECT_EQ(error, 4135) << text.substr(0, 40);
  }
}

TEST(KelHostReader, EveryTruncationFailsCleanly) {
  KelGen gen(99, true);
  KelData value = KvMakeArray(12);
  for (int i = 0; i < 12; ++i) KvArrayDataAddr(value)[i] = gen.value();
  std::string text = "*BEGIN KELARRAY VERSION=500/320 ENCODING=7BIT\n** c\n" + Written(value);
  KvFreeData(value);
  // Cut after every line, and before every newline but the last (a last line may
  // lack its newline).
  for (size_t cut = 0; cut + 1 < text.size(); ++cut) {
    // Keeps a cut that stands on a newline or right behind one. For "@1\n#2\n" that is 2, giving
    // "@1", and 3, giving "@1\n"; 5 is already past the bound. In each the value still lacks at
    // least its last line.
    if (text[cut] != '\n' && (cut == 0 || text[cut - 1] != '\n')) continue;
    int error;
    KelData d = HostRead(text.substr(0, cut), &error);
    EXPECT_EQ(error, 4135) << cut;
    // Normally KV_NULL; this frees the value if a cut text was read after all.
    KvFreeData(d);
  }
}

// ---- the safe writer -----------------------------------------------------------------------------

class KelWriter : public TempDir {};

TEST_F(KelWriter, OptionsGiveHeaderCommentsAndMode) {
  std::string path = Path("data.kd");
  KelData p = Str(path.c_str());
  KelData value = Arr({KvMakeIntData(1), Str("a"), KV_NULL, KvMakeFloatData(2.5)});
  KelData info = Arr({KvMakeIntData(1), KvMakeIntData(500), KvMakeIntData(210), KvMakeIntData(450),
                      KvMakeIntData(320)});
  // The options are, by index, the comments, two integers and the file information. The
  // information is in the order the reader gives it, so 450 stands before 320 here while the
  // header expected below has 320 before 450.
  KelData options = Arr({Arr({Str("first"), Str("two\nlines")}), KvMakeIntData(1), KvMakeIntData(0), info});
  // The last argument, 1, makes a failure come back as the return value; with 0 it is raised as a
  // macro error, as ErrorsAreReturnedOrRaised shows.
  ASSERT_EQ(KvKelbWriteDataFile(p, value, options, 1), 0);
  EXPECT_EQ(ReadAll(path),
            "*BEGIN KELARRAY VERSION=500/320/450 ENCODING=7BIT\n** first\n** two\n** lines\n"
            "@4\n#1\n\"a\n-\n.2.5\n*END KELARRAY\n");
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // The mask removes the file type, which st_mode holds together with the permission bits.
  EXPECT_EQ(st.st_mode & 07777, mode_t(0640));
  EXPECT_EQ(Files(), 1u);  // no temporary file left behind

  // Read back for editing: the options come back as they were given.
  KelData result;
  ASSERT_EQ(Call("KvfReadKelFile", Arr({Str(path.c_str()), KV_NULL}), &result), 0);
  // What comes back is not quite the array that was written. The writer puts a blank after the
  // stars and splits "two\nlines", so two comments return as three with leading blanks, and the
  // information gains a null sixth element.
  KelData expectOptions = Arr({Arr({Str(" first"), Str(" two"), Str(" lines")}), KvMakeIntData(1),
                               KvMakeIntData(0),
                               Arr({KvMakeIntData(1), KvMakeIntData(500), KvMakeIntData(210),
                                    KvMakeIntData(450), KvMakeIntData(320), KV_NULL})});
  EXPECT_TRUE(KvDataEqual(KvArrayElement(result, 0), expectOptions));
  EXPECT_TRUE(KvDataEqual(KvArrayElement(result, 1), value));
  for (KelData d : {p, value, options, result, expectOptions}) KvFreeData(d);
}

TEST_F(KelWriter, WithoutOptionsKeepsTheFilesCodesAndExecuteBits) {
  std::string path = Path("plain.kd");
  std::ofstream(path) << "old content\n";
  // The mode a stream creates a file with depends on the umask; chmod sets it outright, so 0754 is
  // certain before the write.
  chmod(path.c_str(), 0754);
  KelData p = Str(path.c_str()), value = Str("new");
  ASSERT_EQ(KvKelbWriteDataFile(p, value, KV_NULL, 1), 0);
  // With KV_NULL as options there is no header and no END line, just the value, and nothing of the
  // old content remains.
  EXPECT_EQ(ReadAll(path), "\"new\n");
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, mode_t(0754));
  KvFreeData(p);
  KvFreeData(value);
}

TEST_F(KelWriter, WritesThroughASymbolicLink) {
  std::string target = Path("target.kd"), link = Path("link.kd");
  std::ofstream(target) << "#1\n";
  fs::create_symlink(target, link);
  KelData p = Str(link.c_str()), value = KvMakeIntData(2);
  ASSERT_EQ(KvKelbWriteDataFile(p, value, KV_NULL, 1), 0);
  // A writer that renamed its new file over the path it was given would put a plain file in the
  // link's place and leave the target at "#1".
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadAll(target), "#2\n");
  KvFreeData(p);

  // A dangling link gets the file it names.
  std::string dangling = Path("dangling.kd");
  // The link's text is relative, so it is resolved from the directory of the link and not from the
  // working directory. The new file must therefore appear in the test's directory.
  fs::create_symlink("made.kd", dangling);
  p = Str(dangling.c_str());
  ASSERT_EQ(KvKelbWriteDataFile(p, value, KV_NULL, 1), 0);
  EXPECT_TRUE(fs::is_symlink(dangling));
  EXPECT_EQ(ReadAll(Path("made.kd")), "#2\n");
  KvFreeData(p);
}

TEST_F(KelWriter, ErrorsAreReturnedOrRaised) {
  KelData value = KvMakeIntData(1);
  // The first three paths name no file to write and give EINVAL; the last fails on its missing
  // directory with ENOENT. Each runs in both modes, which must agree on the code, and the raised
  // error must also carry the path as it was passed.
  struct Case {
    std::string path;
    int code;
  } cases[] = {
      {"", SuiteCode(EINVAL)},
      {dir_ + "/", SuiteCode(EINVAL)},
      {dir_ + "/..", SuiteCode(EINVAL)},
      {dir_ + "/no/such/dir/file", SuiteCode(ENOENT)},
  };
  for (const Case& c : cases) {
    KelData p = Str(c.path.c_str());
    EXPECT_EQ(KvKelbWriteDataFile(p, value, KV_NULL, 1), c.code) << c.path;
    try {
      KvKelbWriteDataFile(p, value, KV_NULL, 0);
      ADD_FAILURE() << "no macro error for " << c.path;
    } catch (const KelMacroError& e) {
      EXPECT_EQ(e.code, c.code);
      EXPECT_EQ(e.path, c.path);
    }
    KvFreeData(p);
  }
  // None of the eight failed writes may leave a file behind, temporary or not.
  EXPECT_EQ(Files(), 0u);
}

// ---- reading files ---------------------------------------------------------------------------------

TEST_F(KelWriter, ReadFailuresRaiseTheSystemErrorWithThePath) {
  std::string missing = Path("missing.kd");
  for (const char* name : {"KelbReadDataFile", "KelbReadFile", "KvfReadKelFile"}) {
    KelData result;
    KelCallError error;
    // Uses KelCallBuiltin directly because Call returns the code alone and the path is wanted too.
    // That leaves the arguments to be freed here.
    KelData args = Arr({Str(missing.c_str())});
    ASSERT_FALSE(KelCallBuiltin(*KelFindBuiltin(name), args, &result, &error)) << name;
    EXPECT_EQ(error.code, SuiteCode(ENOENT)) << name;
    EXPECT_EQ(error.path, missing) << name;
    KvFreeData(args);
  }
}

TEST_F(KelWriter, ReadFileGivesItsLines) {
  std::string path = Path("lines.txt");
  std::ofstream(path) << "first\n\nthird line\nno newline";
  KelData result;
  ASSERT_EQ(Call("KelbReadFile", Arr({Str(path.c_str())}), &result), 0);
  // An empty line is an element of its own, and the text after the last newline counts as a line:
  // three newlines, four elements.
  KelData expected = Arr({Str("first"), Str(""), Str("third line"), Str("no newline")});
  EXPECT_TRUE(KvDataEqual(result, expected));
  KvFreeData(result);
  KvFreeData(expected);
}

TEST_F(KelWriter, EditingReadRunsTheRevisionFilterAndDeletesItsOutput) {
  fs::create_directories(Path("suite/filters"));
  fs::create_directories(Path("tmp"));
  std::string filter = Path("suite/filters/xx400500");
  // The filter is a service that runs the script beside it.
  fs::copy_file(KV_SCRIPT_FILTER, filter);
  fs::copy_file(std::string(KV_TEST_DATA) + "/upgrade-filter", filter + ".sh");
  std::string suite = Path("suite"), temp = Path("tmp");
  // These globals point into the two local strings, which must stay alive and unchanged until the
  // pointers are cleared at the end of the test.
  RuveCorvexDir = suite.data();
  RuveTempDir = temp.data();
  std::string path = Path("old.kd");
  // The file holds version 400 and the value 1. The value 2 or version 500 in a result can
  // therefore come only from the filter.
  std::ofstream(path) << "*BEGIN KELARRAY VERSION=400 ENCODING=7BIT\n#1\n*END KELARRAY\n";

  KelData result;
  ASSERT_EQ(Call("KvfReadKelFile", Arr({Str(path.c_str()), KV_NULL}), &result), 0);
  // The filter marks what it converted; the raw read sees the file as it is.
  EXPECT_EQ(KvIntFromDataPtr(KvArrayElement(result, 1)), 2);
  // The first element of the result is the options, whose element 3 is the file information, with
  // the version at index 1.
  EXPECT_EQ(KvIntFromArray(KvArrayElement(KvArrayElement(result, 0), 3), 1), 500);
  EXPECT_TRUE(fs::is_empty(temp));
  KvFreeData(result);
  // A second argument of 1 asks for the raw read, so the same file now shows its own value and
  // version 400.
  ASSERT_EQ(Call("KvfReadKelFile", Arr({Str(path.c_str()), KvMakeIntData(1)}), &result), 0);
  EXPECT_EQ(KvIntFromDataPtr(KvArrayElement(result, 1)), 1);
  EXPECT_EQ(KvIntFromArray(KvArrayElement(KvArrayElement(result, 0), 3), 1), 400);
  KvFreeData(result);
  RuveCorvexDir = RuveTempDir = nullptr;
}

// ---- value built-ins and array helpers --------------------------------------------------------------

// One value of each kind: null, integer, number, string, array, binary, object, entry.
KelData KindValue(int kind) {
  // The numbering is shared with the answer columns of PredicatesAnswerMacroBooleans; a kind added
  // or moved here needs the same change there. Each call builds a new value, which Call frees with
  // the arguments.
  switch (kind) {
    case 0: return KV_NULL;
    case 1: return KvMakeIntData(3);
    case 2: return KvMakeFloatData(0.5);
    case 3: return Str("s");
    case 4: return KvMakeArray(0);
    case 5: return KvMakeBinaryData(2, nullptr);
    case 6: return KelHostMakeObject({"Root"});
    default: return KelHostEntry("e$");
  }
}

TEST(KelValueBuiltins, PredicatesAnswerMacroBooleans) {
  // Each predicate's answer for the kinds of KindValue, in order.
  struct Row {
    // True is -1 and false 0. KelbIsNumber is the one row with two true answers, as it accepts
    // both the integer of column 1 and the float of column 2.
    const char* name;
    int answers[8];
  } rows[] = {
      {"KelbIsNull", {-1, 0, 0, 0, 0, 0, 0, 0}},   {"KelbIsNumber", {0, -1, -1, 0, 0, 0, 0, 0}},
      {"KelbIsString", {0, 0, 0, -1, 0, 0, 0, 0}}, {"KelbIsArray", {0, 0, 0, 0, -1, 0, 0, 0}},
      {"KelbIsBinary", {0, 0, 0, 0, 0, -1, 0, 0}}, {"KelbIsObject", {0, 0, 0, 0, 0, 0, -1, 0}},
      {"KelbIsEntry", {0, 0, 0, 0, 0, 0, 0, -1}},
  };
  for (const Row& row : rows)
    for (int kind = 0; kind < 8; ++kind) {
      KelData result;
      ASSERT_EQ(Call(row.name, Arr({KindValue(kind)}), &result), 0);
      EXPECT_EQ(KvIntFromDataPtr(result), row.answers[kind]) << row.name << " " << kind;
    }
}

TEST(KelValueBuiltins, SizesAndTheirErrors) {
  // Null counts as size 0 and not as an error, while a value of the wrong kind gives a code that
  // differs between the two built-ins. Call frees each arg, so a row can be run just once.
  struct Case {
    const char* name;
    KelData arg;
    int code, size;
  } cases[] = {
      {"KelbArraySize", KV_NULL, 0, 0},          {"KelbArraySize", KvMakeArray(5), 0, 5},
      {"KelbArraySize", Str("x"), 4116, 0},      {"KelbBinarySize", KV_NULL, 0, 0},
      {"KelbBinarySize", KvMakeBinaryData(9, nullptr), 0, 9}, {"KelbBinarySize", KvMakeArray(1), 4135, 0},
  };
  for (const Case& c : cases) {
    KelData result;
    EXPECT_EQ(Call(c.name, Arr({c.arg}), &result), c.code) << c.name;
    // After an error the result may never have been set, so it is read for code 0 alone.
    if (c.code == 0) {
      EXPECT_EQ(KvIntFromDataPtr(result), c.size);
    }
  }
}

TEST(KelValueBuiltins, ElementsOfArrays) {
  KelData a = KvMakeArray(0);
  // The array grows from no elements to five, and each call's return value replaces the handle, so
  // later calls work on the array as it then is.
  a = KelAddNumToArray(a, 0, 42);
  a = KelAddDblToArray(a, 1, 2.75);
  a = KelAddStrToArray(a, 2, "text");
  a = KelAddBinaryToArray(a, 3, 3, "abc");
  a = KelAddBinaryToArray(a, 4, 2, nullptr);
  EXPECT_EQ(LongFromArray(a, 0), 42);
  EXPECT_EQ(IntFromArray(a, 1), 3);  // rounded half away from zero
  EXPECT_EQ(DblFromArray(a, 1), 2.75);
  EXPECT_STREQ(StrFromArray(a, 2), "text");
  EXPECT_EQ(KvBinarySize(AnyFromArray(a, 4)), 2);
  // Given a size but a null pointer for the bytes, the element still has its two bytes, and the
  // last of them reads as zero.
  EXPECT_EQ(KvBinaryBytesPtr(AnyFromArray(a, 4))[1], 0);
  // The array has five elements, so 5 is the first index past the end. Outside the range each
  // reader gives its empty value, which for strings is "" and not a null pointer.
  for (int index : {-1, 5, 1000}) {
    EXPECT_EQ(LongFromArray(a, index), 0);
    EXPECT_EQ(DblFromArray(a, index), 0.0);
    EXPECT_EQ(AnyFromArray(a, index), KV_NULL);
    EXPECT_STREQ(StrFromArray(a, index), "");
  }
  // A null array reads like an empty one. A value of another kind is an error instead, 4116, the
  // same code KelbArraySize gives.
  EXPECT_EQ(IntFromArray(KV_NULL, 0), 0);
  EXPECT_STREQ(StrFromArray(KV_NULL, 0), "");
  KelData notArray = Str("x");
  try {
    IntFromArray(notArray, 0);
    ADD_FAILURE() << "no macro error";
  } catch (const KelMacroError& e) {
    EXPECT_EQ(e.code, 4116);
  }
  KvFreeData(notArray);
  KvFreeData(a);
}

TEST(KelBuiltinTable, IsSortedAndEveryNameIsFound) {
  auto table = KelBuiltinTable();
  ASSERT_FALSE(table.empty());
  for (size_t i = 0; i < table.size(); ++i) {
    EXPECT_NE(table[i].fn, nullptr);
    if (i > 0) {
      // Strictly less, so a name that occurs twice fails as well. The string_views make this a
      // comparison of the characters; the bare pointers would compare addresses.
      EXPECT_LT(std::string_view(table[i - 1].name), std::string_view(table[i].name));
    }
    // The lookup must return this very slot of the table, not just an entry with the same name.
    EXPECT_EQ(KelFindBuiltin(table[i].name), &table[i]);
  }
  EXPECT_EQ(KelFindBuiltin("KelbNoSuchThing"), nullptr);
  EXPECT_EQ(KelFindBuiltin(""), nullptr);
}

}  // namespace

namespace {

// A host built-in by name: its result, or its error's code and text.
struct Answer {
  // Set when ok is true, and then the caller's to free; otherwise it stays KV_NULL unless the
  // built-in wrote to it, and error tells what went wrong.
  KelData value = KV_NULL;
  KelCallError error;
  bool ok = false;
};
Answer callBuiltin(const char* name, std::initializer_list<const char*> words) {
  // Made at its full size, so each word below fills a slot that already exists.
  KelData args = KvMakeArray(int(words.size()));
  int i = 0;
  for (const char* w : words) KvAddStrToArray(args, i++, w);
  Answer a;
  const KelBuiltin* b = KelFindBuiltin(name);
  EXPECT_NE(b, nullptr) << name;
  if (b) a.ok = KelCallBuiltin(*b, args, &a.value, &a.error);
  KvFreeData(args);
  return a;
}

TEST(DocumentMacros, ALocationBecomesALocalPathAndOnlySuiteDocumentsOpen) {
  const struct {
    const char* location;
    const char* path;
  } paths[] = {{"/tmp/a b.kg", "/tmp/a b.kg"}, {"file:///tmp/x.gif", "/tmp/x.gif"},
               {"file://localhost/tmp/y.gif", "/tmp/y.gif"}, {"rel/z.png", "rel/z.png"}};
  for (const auto& p : paths) {
    Answer a = callBuiltin("URL_TO_PATHNAME@", {p.location});
    ASSERT_TRUE(a.ok) << p.location << ": " << a.error.text;
    // Both file forms, with and without a host name, lose everything before the path. A plain path
    // comes back as it was, be it relative or with a blank in it.
    EXPECT_STREQ(KvStrPtrFromDataPtr(a.value), p.path);
    KvFreeData(a.value);
  }
  // A fetch that fails raises its system error for the URL.
  Answer refused = callBuiltin("URL_TO_PATHNAME@", {"http://127.0.0.1:1/none.gif"});
  EXPECT_FALSE(refused.ok);
  EXPECT_GT(refused.error.code, 10252);
  EXPECT_EQ(refused.error.path, "http://127.0.0.1:1/none.gif");
  // Only a suite document has an editor to open it in.
  char dir[] = "/tmp/kvopendocXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string plain = std::string(dir) + "/notes.txt";
  std::ofstream(plain) << "just some words\n";
  Answer text = callBuiltin("OPEN_DOC@", {plain.c_str()});
  EXPECT_FALSE(text.ok);
  EXPECT_EQ(text.error.text, "No editor opens this document");
  EXPECT_EQ(text.error.path, plain);
  // The temporary string lives until the end of this whole statement, so its characters are valid
  // throughout the call.
  Answer missing = callBuiltin("OPEN_DOC@", {(std::string(dir) + "/none.kg").c_str()});
  EXPECT_FALSE(missing.ok);
  // A graphics document opens in a task of its own on a copy the task's keeper
  // removes when the task ends (here at once: it has no display to show it on).
  const std::string drawing = std::string(dir) + "/it's a \"drawing\".kg";
  // The name has a blank and both kinds of quote, which would split or cut short a path placed
  // unquoted in a command line.
  std::ofstream(drawing) << "*BEGIN GRAPHICS VERSION=500/420 ENCODING=7BIT\n\nPICTURE\nEND PICTURE\n\n*END GRAPHICS\n";
  const std::string copies = std::string(dir) + "/tmp";
  std::filesystem::create_directory(copies);
  const char* tmpdir = std::getenv("TMPDIR");
  const char* display = std::getenv("DISPLAY");
  // Copied before the environment changes, because setenv and unsetenv may invalidate the pointers
  // getenv returned.
  const std::string keptTmp = tmpdir ? tmpdir : "", keptDisplay = display ? display : "";
  // Sends the task's copy to an empty directory of this test, so that looking whether it is empty
  // shows when the copy comes and goes.
  setenv("TMPDIR", copies.c_str(), 1);
  unsetenv("DISPLAY");
  Answer opened = callBuiltin("OPEN_DOC@", {drawing.c_str(), "/home/someone/picture.gif"});
  // The environment is put back before the first ASSERT, which would leave the test at once and
  // pass the changed variables on to later tests. DISPLAY was removed above, so it needs setting
  // again just if it existed.
  if (tmpdir) setenv("TMPDIR", keptTmp.c_str(), 1);
  else unsetenv("TMPDIR");
  if (display) setenv("DISPLAY", keptDisplay.c_str(), 1);
  ASSERT_TRUE(opened.ok) << opened.error.text;
  EXPECT_GT(KvIntFromDataPtr(opened.value), 0);
  // The task has its copy while it starts (loading its module takes far longer than
  // this look).
  EXPECT_FALSE(std::filesystem::is_empty(copies));
  std::filesystem::remove(drawing);  // the caller's file may go at once
  bool gone = false;
  // Looks up to 300 times, 50 ms apart, so a copy that is never removed fails the test after about
  // 15 seconds instead of hanging it.
  for (int i = 0; i < 300 && !gone; i++) {
    gone = std::filesystem::is_empty(copies);
    if (!gone) usleep(50000);
  }
  EXPECT_TRUE(gone);
  Answer unsupported = callBuiltin("GE_UNSUPPORTED_MACRO@", {});
  EXPECT_FALSE(unsupported.ok);
  EXPECT_EQ(unsupported.error.code, 4142);
  std::filesystem::remove_all(dir);
}

}  // namespace
