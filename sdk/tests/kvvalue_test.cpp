// The KEL value layer: canonical numbers, reading numbers and texts out of values,
// predicates, array editing, deep copy and free (also of very deep values), and the
// error report's printed forms, exit statuses, jump buffers and catcher.
#include "kvvalue.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <limits>
#include <string>

#include "kvdatatext.h"
#include "kvtesting.h"

namespace {

TEST(KelValue, NumbersTakeTheCanonicalForm) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    KelData value;
    bool immediate;
    double number;
  } cases[] = {
      {KvMakeFloatData(3.0), true, 3},
      {KvMakeFloatData(3.5), false, 3.5},
      {KvMakeFloatData(-0.0), true, 0},
      {KvMakeFloatData(536870911.0), true, 536870911},
      {KvMakeFloatData(536870912.0), false, 536870912},
      {KvMakeFloatData(1e20), false, 1e20},
      {KvMakeFloatData(nan), false, nan},
      {KvMakeIntData(536870912), false, 536870912},
      {KvMakeIntData(-536870912), true, -536870912},
      {KvMakeIntData(-536870913), false, -536870913},
      {KvMakeIntData(INT_MIN), false, INT_MIN},
      {KvMakeBoolData(7), true, -1},
      {KvMakeBoolData(0), true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(KvIsInt(c.value), c.immediate);
    EXPECT_EQ(KvIsFloat(c.value), !c.immediate);
    EXPECT_TRUE(KvIsNumber(c.value));
    double v = KvFloatFromDataPtr(c.value);
    EXPECT_TRUE(v == c.number || (std::isnan(v) && std::isnan(c.number)));
    KvFreeData(c.value);
  }
}

TEST(KelValue, ReadsIntegersRoundingHalfAwayFromZero) {
  struct Case {
    KelData value;
    int expected;
  } cases[] = {
      {RawNumber(-2.5), -3},
      {RawNumber(2.5), 3},
      {RawNumber(2.4999), 2},
      {RawNumber(-0.4), 0},
      {Str(" 7 "), 7},
      {Str("1,5"), 2},
      {Str(""), 0},
      {KV_NULL, 0},
      {1, 0},  // null with the mark
      {KvMakeIntData(-536870912), -536870912},
      {RawNumber(2147483647.0), INT_MAX},
      {RawNumber(1e20), INT_MIN},  // beyond an int: the processor's conversion result
      {RawNumber(std::nan("")), INT_MIN},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KvIntFromDataPtr(c.value), c.expected) << KvFloatFromDataPtr(c.value);
    KvFreeData(c.value);
  }
  Owned number{RawNumber(4.5)};
  EXPECT_EQ(KvIntFromDataPtr(Marked(number.d)), 5);
  Owned array{Arr({KvMakeIntData(0), KvMakeFloatData(0.7), Str("x")})};
  EXPECT_EQ(KvBoolFromArray(array.d, 0), 0);
  EXPECT_EQ(KvBoolFromArray(array.d, 1), 1);
  EXPECT_EQ(KvBoolFromArray(array.d, 9), 0);
  EXPECT_EQ(ErrorOf([&] { KvBoolFromArray(array.d, 2); }).code, KV_ERR_NOT_NUMBER);
}

TEST(KelValue, ReadsDoublesFromTextWithPointOrComma) {
  struct Case {
    const char* text;
    double expected;  // NaN: error 4113
  } cases[] = {
      {"1,5", 1.5},   {"", 0.0},      {" 2.5\t\n", 2.5}, {"-3e2 ", -300}, {"   ", 0.0},
      {"7a", NAN},    {"abc", NAN},   {"1,5,", NAN},     {"1.5 x", NAN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Owned s{Str(c.text)};
    CaughtError e = ErrorOf([&] {
      double v = KvFloatFromDataPtr(s.d);
      EXPECT_EQ(v, c.expected);
    });
    EXPECT_EQ(e.code, std::isnan(c.expected) ? KV_ERR_NOT_NUMBER : 0);
    EXPECT_EQ(KvIsFloatable(s.d), !std::isnan(c.expected));
    if (e.code) {
      EXPECT_EQ(e.message, "KvFloatFromDataPtr cannot convert value");
    }
  }
  Owned array{KvMakeArray(0)};
  EXPECT_EQ(ErrorOf([&] { KvFloatFromDataPtr(array.d); }).code, KV_ERR_NOT_NUMBER);
  EXPECT_EQ(ErrorOf([&] { KvIntFromDataPtr(array.d); }).code, KV_ERR_NOT_NUMBER);
}

TEST(KelValue, AstrtodMapsTheEndBackIntoTheText) {
  struct Case {
    std::string text;
    double value;
    size_t used;
  } cases[] = {
      {"2.5x", 2.5, 3},
      {"1,25;", 1.25, 4},
      {"x", 0, 0},
      {"1,5" + std::string(97, ' '), 0, 0},  // 100 characters with a comma: not read
      {"1,5" + std::string(96, ' '), 1.5, 3},
      {"1.5" + std::string(200, ' '), 1.5, 3},  // no comma: any length
  };
  for (const Case& c : cases) {
    char* end = nullptr;
    EXPECT_EQ(Astrtod(c.text.c_str(), &end), c.value) << c.text;
    EXPECT_EQ(size_t(end - c.text.c_str()), c.used) << c.text;
  }
}

TEST(KelValue, TextsOfValues) {
  struct Case {
    KelData value;
    const char* text;
  } cases[] = {
      {RawNumber(2.0), "2"},
      {RawNumber(0.1), "0.1"},
      {RawNumber(-2147483648.0), "-2147483648"},
      {RawNumber(2147483648.0), "2147483648"},
      {RawNumber(1e20), "1e+20"},
      {RawNumber(1.0 / 3), "0.333333333333333"},
      {RawNumber(-1.23456789012345e-308), "-1.23456789012345e-308"},
      {KvMakeIntData(-536870912), "-536870912"},
      {KV_NULL, ""},
      {Str("abc"), "abc"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(KvStrPtrFromDataPtr(c.value), c.text);
    EXPECT_STREQ(KvStrPtrFromDataPtr(Marked(c.value)), c.text);
    EXPECT_STREQ(KvStrFromDataPtr(c.value), c.text);
    EXPECT_TRUE(KvCanBeString(c.value));
    KvFreeData(c.value);
  }
  KvFreeTempData();

  Owned values{Arr({KvMakeIntData(12), RawNumber(0.5), KvMakeBinaryData(1, nullptr)})};
  // KvStrPtrFromDataPtr shares one buffer; KvStrFromDataPtr's texts last until freed.
  const char* first = KvStrFromArray(values.d, 0);
  const char* second = KvStrFromArray(values.d, 1);
  EXPECT_STREQ(KvStrPtrFromArray(values.d, 0), "12");
  EXPECT_STREQ(KvStrPtrFromArray(values.d, 1), "0.5");
  EXPECT_STREQ(first, "12");
  EXPECT_STREQ(second, "0.5");
  KvFreeTempData();
  CaughtError e = ErrorOf([&] { KvStrPtrFromArray(values.d, 2); });
  EXPECT_EQ(e.code, KV_ERR_NOT_TEXT);
  EXPECT_EQ(e.message, "KvStrFromDataPtr cannot convert value");
  EXPECT_EQ(ErrorOf([&] { KvStrFromArray(values.d, 2); }).code, KV_ERR_NOT_TEXT);
}

TEST(KelValue, PredicatesTellTheKinds) {
  Owned number{RawNumber(0.5)}, text{Str("1")}, word{Str("one")}, array{KvMakeArray(1)},
      binary{KvMakeBinaryData(2, "ab")}, object{KvMakeObjectData(5, 6)};
  // Columns: int, number, float, string, array, binary, object, can be string, floatable.
  struct Case {
    const char* name;
    KelData value;
    bool kinds[9];
  } cases[] = {
      {"null", KV_NULL, {0, 0, 0, 0, 0, 0, 0, 1, 1}},
      {"marked null", 1, {0, 0, 0, 0, 0, 0, 0, 1, 1}},
      {"immediate", KvMakeIntData(-5), {1, 1, 0, 0, 0, 0, 0, 1, 1}},
      {"number", number.d, {0, 1, 1, 0, 0, 0, 0, 1, 1}},
      {"numeric text", text.d, {0, 0, 0, 1, 0, 0, 0, 1, 1}},
      {"text", word.d, {0, 0, 0, 1, 0, 0, 0, 1, 0}},
      {"array", array.d, {0, 0, 0, 0, 1, 0, 0, 0, 0}},
      {"binary", binary.d, {0, 0, 0, 0, 0, 1, 0, 0, 0}},
      {"object", object.d, {0, 0, 0, 0, 0, 0, 1, 0, 0}},
      // Only KvIsFloatable looks through the mark.
      {"marked number", Marked(number.d), {0, 0, 0, 0, 0, 0, 0, 0, 1}},
      {"marked text", Marked(text.d), {0, 0, 0, 0, 0, 0, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KelData d = c.value;
    bool got[9] = {KvIsInt(d),   KvIsNumber(d), KvIsFloat(d),      KvIsString(d),   KvIsArray(d),
                   KvIsBinary(d), KvIsObject(d), KvCanBeString(d), KvIsFloatable(d)};
    for (int k = 0; k < 9; ++k) EXPECT_EQ(got[k], c.kinds[k]) << "column " << k;
  }
  EXPECT_EQ(KvTypeCode(Marked(binary.d)), KV_TYPE_BINARY);
}

TEST(KelValue, StringsWithExplicitLengthsHaveThatRoom) {
  Owned shortSource{KvMakeStrData(6, "ab")};
  EXPECT_STREQ(KvStrPtrFromDataPtr(shortSource.d), "ab");
  Owned cut{KvMakeStrData(2, "abcdef")};
  EXPECT_STREQ(KvStrPtrFromDataPtr(cut.d), "ab");
  Owned none{KvMakeStrData(3, nullptr)}, whole{KvMakeStrData(-1, "whole")}, wide{KvMakeWideStrData(3, "wide")};
  EXPECT_STREQ(KvStrPtrFromDataPtr(none.d), "");
  EXPECT_STREQ(KvStrPtrFromDataPtr(whole.d), "whole");
  EXPECT_STREQ(KvStrPtrFromDataPtr(wide.d), "wid");
  // The room is the caller's to fill, as the readers do.
  char* room = const_cast<char*>(KvStrPtrFromDataPtr(none.d));
  std::memcpy(room, "xyz", 3);
  EXPECT_STREQ(KvStrPtrFromDataPtr(none.d), "xyz");
}

TEST(KelValue, ArrayAccessOutsideTheCountGivesNull) {
  Owned a{Arr({KvMakeIntData(1), KvMakeIntData(2)})};
  EXPECT_EQ(KvArrayElement(a.d, -1), KV_NULL);
  EXPECT_EQ(KvArrayElement(a.d, 2), KV_NULL);
  EXPECT_EQ(KvArrayElement(a.d, INT_MIN), KV_NULL);
  EXPECT_EQ(KvIntFromArray(a.d, 1), 2);
  EXPECT_EQ(KvArraySize(KV_NULL), 0);
  EXPECT_EQ(KvArrayElement(KV_NULL, 0), KV_NULL);
  EXPECT_EQ(KvArrayDataAddr(KV_NULL), nullptr);

  Owned s{Str("not an array")};
  struct Case {
    void (*op)(KelData);
    const char* message;
  } cases[] = {
      {[](KelData d) { KvArraySize(d); }, "KvArraySize arg is not an array"},
      {[](KelData d) { KvArrayElement(d, 0); }, "KvArrayElement arg is not an array"},
      {[](KelData d) { KvArrayDataAddr(d); }, "KvArrayElement arg is not an array"},
      {[](KelData d) { KvWriteArray(d, 0, KV_NULL); }, "KvWriteArray arg is not an array"},
      {[](KelData d) { KvAddIntToArray(d, 0, 1); }, "KvWriteArray arg is not an array"},
      {[](KelData d) { KvOverwriteArray(d, 0, KV_NULL); }, "KvWriteArray arg is not an array"},
      {[](KelData d) { KvAppendArray(d, d); }, "KvAppendArray arg is not an array"},
      {[](KelData) { KvAppendArray(KV_NULL, KV_NULL); }, "KvAppendArray arg is not an array"},
  };
  for (const Case& c : cases) {
    CaughtError e = ErrorOf([&] { c.op(s.d); });
    EXPECT_EQ(e.code, KV_ERR_NOT_ARRAY) << c.message;
    EXPECT_EQ(e.message, c.message);
  }
}

TEST(KelValue, WritingBeyondTheEndGrowsTheArray) {
  KelData a = KvWriteArray(KvMakeArray(0), 5, KvMakeIntData(9));
  ASSERT_EQ(KvArraySize(a), 6);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(KvArrayElement(a, i), KV_NULL);
  EXPECT_EQ(KvIntFromArray(a, 5), 9);

  // Overwritten slots are freed (the sanitizer build checks), storing a slot's own
  // value back keeps it.
  a = KvAddStrToArray(a, 0, "first");
  a = KvAddStrToArray(a, 0, "second");
  a = KvWriteArray(a, 0, KvArrayElement(a, 0));
  EXPECT_STREQ(KvStrPtrFromArray(a, 0), "second");

  for (int i = 6; i < 200000; ++i) a = KvAddIntToArray(a, i, i);
  ASSERT_EQ(KvArraySize(a), 200000);
  EXPECT_EQ(KvIntFromArray(a, 199999), 199999);
  a = KvAddFloatToArray(a, 1, 0.25);
  a = KvAddBoolToArray(a, 2, 1);
  a = KvAddBinaryToArray(a, 3, 3, "xyz");
  a = KvAddArrayToArray(a, 4, KvMakeArray(2));
  a = KvAddWideStrToArray(a, 6, "w");
  EXPECT_EQ(KvFloatFromArray(a, 1), 0.25);
  EXPECT_EQ(KvIntFromArray(a, 2), -1);
  unsigned char* bytes = nullptr;
  EXPECT_EQ(KvBinaryFromArray(a, 3, &bytes), 3);
  EXPECT_EQ(std::memcmp(bytes, "xyz", 3), 0);
  EXPECT_EQ(KvArraySize(KvArrayFromArray(a, 4)), 2);
  EXPECT_STREQ(KvStrPtrFromArray(a, 6), "w");

  EXPECT_EQ(ErrorOf([&] { KvAddIntToArray(a, -1, 0); }).code, KV_ERR_MISUSE);
  EXPECT_EQ(ErrorOf([&] { KvOverwriteArray(a, 200000, KV_NULL); }).code, KV_ERR_MISUSE);
  KelData old = KvArrayElement(a, 5);
  EXPECT_EQ(KvOverwriteArray(a, 5, KvMakeIntData(3)), KvMakeIntData(3));
  EXPECT_EQ(old, KvMakeIntData(9));
  KvFreeData(a);
}

TEST(KelValue, TruncationKeepsTheFirstElements) {
  KelData a = Arr({Str("a"), Str("b"), Arr({Str("c")}), KvMakeIntData(4)});
  EXPECT_EQ(KvTruncArray(a, 4), a);
  EXPECT_EQ(KvTruncArray(a, 99), a);
  CaughtError e = ErrorOf([&] { KvTruncArray(a, -1); });
  EXPECT_EQ(e.code, KV_ERR_MISUSE);
  EXPECT_EQ(e.message, "KvTruncArray passed a negative number");
  a = KvTruncArray(a, 1);
  ASSERT_EQ(KvArraySize(a), 1);
  EXPECT_STREQ(KvStrPtrFromArray(a, 0), "a");
  a = KvAddIntToArray(a, 3, 8);  // grows again after shrinking
  EXPECT_EQ(KvArraySize(a), 4);
  EXPECT_EQ(KvTruncArray(KV_NULL, 0), KV_NULL);
  a = KvTruncArray(a, 0);
  EXPECT_EQ(KvArraySize(a), 0);
  KvFreeData(a);
}

TEST(KelValue, AppendingSharesTheElements) {
  KelData a = Arr({Str("a")}), b = Arr({Str("b"), KvMakeIntData(2)});
  KelData joined = KvAppendArray(a, b);
  ASSERT_EQ(KvArraySize(joined), 3);
  EXPECT_EQ(KvArrayElement(joined, 0), KvArrayElement(a, 0));
  EXPECT_EQ(KvArrayElement(joined, 1), KvArrayElement(b, 0));
  KelData fromNull = KvAppendArray(KV_NULL, b);
  EXPECT_EQ(KvArraySize(fromNull), 2);
  KvFreeArrayButNotContents(a);
  KvFreeArrayButNotContents(b);
  KvFreeArrayButNotContents(fromNull);
  KvFreeArrayButNotContents(KV_NULL);
  KvFreeArrayButNotContents(Marked(joined));  // not owned: left alone
  KvFreeData(joined);
}

TEST(KelValue, CopyIsDeepAndUnmarked) {
  Owned original{Arr({Str("text"), RawNumber(0.5), KvMakeBinaryData(3, "abc"), KV_NULL, KvMakeIntData(-7),
                      Arr({Str("inner"), Arr({})})})};
  Owned copy{KvCopyData(Marked(original.d))};
  EXPECT_EQ(copy.d & 3, 0u);
  EXPECT_NE(copy.d, original.d);
  EXPECT_TRUE(KvDataEqual(copy.d, original.d));
  EXPECT_NE(KvArrayElement(copy.d, 0), KvArrayElement(original.d, 0));
  EXPECT_EQ(KvCopyData(1), KV_NULL);
  EXPECT_EQ(KvCopyData(KvMakeIntData(5)), KvMakeIntData(5));

  // A marked address belongs to someone else: freeing it frees nothing.
  KvFreeData(Marked(original.d));
  EXPECT_STREQ(KvStrPtrFromArray(original.d, 0), "text");
}

TEST(KelValue, CopyAndFreeRefuseWhatTheyCannotHandle) {
  auto* entry = static_cast<KelRecord*>(KvMalloc(sizeof(KelRecord)));
  entry->type = KV_TYPE_ENTRY;
  KelData entryWord = reinterpret_cast<KelData>(entry);
  Owned object{KvMakeObjectData(1, 2)};
  Owned holder{Arr({Str("x"), object.d})};
  struct Case {
    KelData value;
    bool copy;
    const char* message;
  } cases[] = {
      {object.d, true, "KvTaskCopyData of non-Kel data"},
      {holder.d, true, "KvTaskCopyData of non-Kel data"},
      {entryWord, true, "Attempted to KvTaskCopyData an entry block"},
      {entryWord, false, "Attempted to KvTaskFreeData an entry block"},
  };
  for (const Case& c : cases) {
    CaughtError e = ErrorOf([&] { c.copy ? KvFreeData(KvCopyData(c.value)) : KvFreeData(c.value); });
    EXPECT_EQ(e.code, KV_ERR_MISUSE);
    EXPECT_EQ(e.message, c.message);
  }
  KvArrayDataAddr(holder.d)[1] = KV_NULL;
  KvFree(entry);
}

TEST(KelValue, DeepValuesCopyCompareAndFreeWithoutRecursion) {
  KelData deep = KV_NULL;
  for (int i = 0; i < 200000; ++i) deep = Arr({deep, KvMakeIntData(i)});
  KelData copy = KvCopyData(deep);
  EXPECT_TRUE(KvDataEqual(deep, copy));
  KvArrayDataAddr(copy)[1] = KvMakeIntData(-1);
  EXPECT_FALSE(KvDataEqual(deep, copy));
  KvFreeData(copy);
  KvFreeData(deep);
}

TEST(KelValue, BinaryAccessors) {
  Owned b{KvMakeBinaryData(4, nullptr)};
  EXPECT_EQ(KvBinarySize(b.d), 4);
  EXPECT_EQ(std::memcmp(KvBinaryBytesPtr(b.d), "\0\0\0\0", 4), 0);
  unsigned char* bytes = KvBinaryBytesPtr(b.d);
  EXPECT_EQ(KvBinaryFromDataPtr(KV_NULL, &bytes), 0);
  EXPECT_EQ(bytes, nullptr);
  EXPECT_EQ(KvBinarySize(KV_NULL), 0);
  Owned s{Str("abc")};
  CaughtError e = ErrorOf([&] { KvBinarySize(s.d); });
  EXPECT_EQ(e.code, KV_ERR_MISUSE);
  EXPECT_EQ(e.message, "KvBinarySize not passed a binary object");
  EXPECT_EQ(ErrorOf([&] { KvBinaryBytesPtr(s.d); }).code, KV_ERR_MISUSE);
}

// ---- the error report ----------------------------------------------------------

TEST(KelValueDeathTest, ErrorsPrintTheirFormAndExitWithTheCode) {
  struct Case {
    int code;
    const char* message;
    const char* source;
    const char* printed;
    int status;
  } cases[] = {
      {4116, "KvArraySize arg is not an array", "", "^KvError: KvArraySize arg is not an array\n\n$", 20},
      {4135, "bad", "KvRPCRead", "^KvError: KvRPCRead: bad\n\n$", 4135 & 0xFF},
      {4113, "", "Obj", "^KvError: Obj: Error 4113\n\n$", 4113 & 0xFF},
      {4114, nullptr, nullptr, "^KvError: Error 4114\n\n$", 4114 & 0xFF},
      // Low 8 bits 0 would read as success: the status is 1.
      {4096, "m", "", "^KvError: m\n\n$", 1},
      {0, "zero", "", "^KvError: zero\n\n$", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EXIT(KvError(c.code, c.message, c.source), testing::ExitedWithCode(c.status), c.printed);
  }
}

int RaiseWithHandler(int code, const char* message, const char* source) {
  if (setjmp(kvErrorHandler)) {
    std::memset(kvErrorHandler, 0, sizeof(jmp_buf));
    return kvErrorCode;
  }
  KvError(code, message, source);
}

TEST(KelValue, ErrorsJumpToAnInstalledHandler) {
  EXPECT_EQ(RaiseWithHandler(4116, "first", nullptr), 4116);
  EXPECT_STREQ(kvErrorString, "first");
  EXPECT_STREQ(kvErrorObject, "");
  // The globals may be passed back in.
  EXPECT_EQ(RaiseWithHandler(4113, kvErrorString, "src"), 4113);
  EXPECT_STREQ(kvErrorString, "first");
  EXPECT_STREQ(kvErrorObject, "src");
}

TEST(KelValue, CatcherTurnsErrorsIntoExceptions) {
  try {
    KvErrorCatcher catcher;
    KvError(4135, "message", "source");
  } catch (const KvException& e) {
    EXPECT_EQ(e.code, 4135);
    EXPECT_EQ(e.message, "message");
    EXPECT_EQ(e.source, "source");
    EXPECT_STREQ(e.what(), "source: message");
  }
  EXPECT_EQ(kvErrorCode, 4135);
  EXPECT_EXIT(KvError(4116, "after", ""), testing::ExitedWithCode(20), "KvError: after");
}

// The sanitizer's allocator refuses such requests itself instead of returning null.
#if !defined(__SANITIZE_ADDRESS__)
constexpr size_t impossible = size_t(1) << 62;

TEST(KelValueDeathTest, OutOfMemoryIsAFailureStatus) {
  EXPECT_EXIT(KvMalloc(impossible), testing::ExitedWithCode(1), "^KvError: Out of memory in KvMalloc\n\n$");
  void* block = nullptr;
  EXPECT_EXIT(KvRealloc(block, impossible), testing::ExitedWithCode(1), "Out of memory in KvRealloc");
}

TEST(KelValue, OutOfMemoryJumpsToTheAborter) {
  jmp_buf handler;
  if (setjmp(handler) == 0) {
    KvMallocAborter(handler);
    KvMalloc(impossible);
    ADD_FAILURE() << "KvMalloc returned";
  }
  EXPECT_EQ(kvHaveMallocHandler, 1);
  kvHaveMallocHandler = 0;
}
#endif

}  // namespace
