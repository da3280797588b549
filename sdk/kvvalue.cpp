// The KEL value: constructors, predicates, accessors, array editing, copy and free,
// the SDK allocator and its error report, the temporary texts of KvStrFromDataPtr,
// and the two wire encodings of a value (unpacked and packed) with their reader and
// the plausibility test a receiver applies before it trusts a length word.
#include "kvvalue.h"

#include "kvbytes.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

// ---- process-wide error state ---------------------------------------------------

namespace {
// The error texts start out as this shared empty text, which is never freed.
char noText[1] = "";
int liveCatchers = 0;
}  // namespace

int kvErrorCode = 0;
char* kvErrorString = noText;
char* kvErrorObject = noText;
jmp_buf kvErrorHandler;
int kvHaveMallocHandler = 0;
jmp_buf kvMallocHandler;

namespace {

std::string ErrorText(int code, const std::string& message, const std::string& source) {
  if (!message.empty() && !source.empty()) return source + ": " + message;
  if (!message.empty()) return message;
  if (!source.empty()) return source + ": Error " + std::to_string(code);
  return "Error " + std::to_string(code);
}

// Copies first and frees after, so that a caller may pass the current text back in.
void ReplaceText(char** slot, const char* text) {
  const char* from = text ? text : "";
  char* copy = static_cast<char*>(std::malloc(std::strlen(from) + 1));
  if (copy) std::strcpy(copy, from);
  if (*slot != noText) std::free(*slot);
  *slot = copy ? copy : noText;
}

bool AnyByteSet(const jmp_buf& buffer) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(&buffer);
  return std::any_of(p, p + sizeof(jmp_buf), [](unsigned char b) { return b != 0; });
}

// An exit status whose low 8 bits are 0 would tell the parent that all went well.
[[noreturn]] void PrintAndExit(int code) {
  std::fprintf(stderr, "KvError: %s\n\n", ErrorText(code, kvErrorString, kvErrorObject).c_str());
  std::exit((code & 0xFF) == 0 ? 1 : code);
}

[[noreturn]] void OutOfMemory(const char* message) {
  if (kvHaveMallocHandler) longjmp(kvMallocHandler, 1);
  KvError(0, message, "");
}

}  // namespace

KvException::KvException(int code, const std::string& message, const std::string& source)
    : std::runtime_error(ErrorText(code, message, source)), code(code), message(message), source(source) {}

KvErrorCatcher::KvErrorCatcher() { ++liveCatchers; }
KvErrorCatcher::~KvErrorCatcher() { --liveCatchers; }

// No object with a destructor may be alive in this frame when it jumps.
void KvError(int code, const char* message, const char* source) {
  kvErrorCode = code;
  ReplaceText(&kvErrorString, message);
  ReplaceText(&kvErrorObject, source);
  if (liveCatchers > 0) throw KvException(code, kvErrorString, kvErrorObject);
  if (AnyByteSet(kvErrorHandler)) longjmp(kvErrorHandler, 1);
  PrintAndExit(code);
}

void* KvMalloc(size_t n) {
  void* p = std::malloc(n ? n : 1);
  if (!p) OutOfMemory("Out of memory in KvMalloc");
  return p;
}

void* KvRealloc(void* block, size_t n) {
  void* p = std::realloc(block, n ? n : 1);
  if (!p) OutOfMemory("Out of memory in KvRealloc");
  return p;
}

void KvFree(void* block) { std::free(block); }

void KvMallocAborter(jmp_buf handler) {
  std::memcpy(kvMallocHandler, handler, sizeof(jmp_buf));
  kvHaveMallocHandler = 1;
}

// ---- records ----------------------------------------------------------------------

namespace {

// Record builders take their allocator: the public constructors use KvMalloc, while
// the decoder and the copier use one that throws, so that they can free what they
// built before the failure is reported from a frame without destructors.
using Allocator = void* (*)(size_t);

void* ThrowingAlloc(size_t n) {
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  return p;
}

KelData Word(const void* record) { return reinterpret_cast<KelData>(record); }

template <class Rec>
Rec* RecordAs(KelData d) {
  return reinterpret_cast<Rec*>(d & ~KelData(1));
}

// Type code of an unmarked record value; 0 for null, immediates and marked words.
uint16_t OwnType(KelData d) { return d != 0 && (d & 3) == 0 ? KvRecordOf(d)->type : 0; }

// Clears the mark of a record address; immediates keep their low bits.
KelData Unmark(KelData d) { return KvIsImmediate(d) ? d : d & ~KelData(1); }

KelData NewNumber(double v, Allocator alloc) {
  if (v >= KV_IMMEDIATE_MIN && v <= KV_IMMEDIATE_MAX && v == std::trunc(v)) return KvImmediate(int32_t(v));
  auto* rec = static_cast<KelNumberRec*>(alloc(sizeof(KelNumberRec)));
  rec->type = KV_TYPE_NUMBER;
  rec->value = v;
  return Word(rec);
}

// A string record with room for n characters and a NUL after them.
KelStringRec* NewString(size_t n, Allocator alloc) {
  auto* rec = static_cast<KelStringRec*>(alloc(sizeof(KelStringRec) + n + 1));
  rec->type = KV_TYPE_STRING;
  rec->text[n] = '\0';
  return rec;
}

KelData NewText(const void* chars, size_t n, Allocator alloc) {
  KelStringRec* rec = NewString(n, alloc);
  std::memcpy(rec->text, chars, n);
  return Word(rec);
}

KelArrayRec* NewArray(int32_t n, Allocator alloc) {
  auto* rec = static_cast<KelArrayRec*>(alloc(sizeof(KelArrayRec) + size_t(n) * sizeof(KelData)));
  rec->type = KV_TYPE_ARRAY;
  rec->count = n;
  rec->capacity = n;
  std::fill_n(rec->slots, n, KV_NULL);
  return rec;
}

KelBinaryRec* NewBinary(int32_t n, Allocator alloc) {
  auto* rec = static_cast<KelBinaryRec*>(alloc(sizeof(KelBinaryRec) + size_t(n)));
  rec->type = KV_TYPE_BINARY;
  rec->count = n;
  return rec;
}

// A failure found by a walker, raised by its entry once the walker has returned.
struct Fault {
  int code = 0;  // 0: none; -1: out of memory
  const char* message = "";
};
constexpr Fault outOfMemory{-1, ""};

[[noreturn]] void Raise(const Fault& fault) {
  if (fault.code == outOfMemory.code) OutOfMemory("Out of memory in KvMalloc");
  KvError(fault.code, fault.message, "");
}

// Frees a value and everything it owns, in slot order, without recursion, so that
// values nested deeper than the stack allows can still be freed.
Fault FreeValue(KelData value) {
  // Most values freed are a record or an array of records and immediates: those go
  // without the walk's list.
  if (OwnType(value) == KV_TYPE_ARRAY) {
    auto* a = RecordAs<KelArrayRec>(value);
    const KelData* begin = a->slots;
    const KelData* end = begin + a->count;
    const bool flat = std::none_of(begin, end, [](KelData v) {
      const uint16_t t = OwnType(v);
      return t == KV_TYPE_ARRAY || t == KV_TYPE_ENTRY;
    });
    if (flat) {
      for (const KelData* v = begin; v < end; ++v)
        if (OwnType(*v) != 0) KvFree(RecordAs<KelRecord>(*v));
      KvFree(a);
      return {};
    }
  } else if (OwnType(value) != KV_TYPE_ENTRY) {
    if (OwnType(value) != 0) KvFree(RecordAs<KelRecord>(value));
    return {};
  }
  struct Frame {
    KelArrayRec* array;
    int32_t next;
  };
  std::vector<Frame> stack;
  try {
    for (KelData v = value;;) {
      if (OwnType(v) == KV_TYPE_ENTRY) return {KV_ERR_MISUSE, "Attempted to KvTaskFreeData an entry block"};
      if (OwnType(v) == KV_TYPE_ARRAY) stack.push_back({RecordAs<KelArrayRec>(v), 0});
      else if (OwnType(v) != 0) KvFree(RecordAs<KelRecord>(v));
      v = KV_NULL;
      while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next < top.array->count) {
          v = top.array->slots[top.next++];
          break;
        }
        KvFree(top.array);
        stack.pop_back();
      }
      if (stack.empty() && v == KV_NULL) return {};
    }
  } catch (const std::bad_alloc&) {
    return outOfMemory;
  }
}

// Deep copy without recursion; on a failure the partial copy is freed.
Fault CopyValue(KelData value, KelData* out) {
  struct Frame {
    const KelArrayRec* from;
    KelArrayRec* to;
    int32_t next;
  };
  std::vector<Frame> stack;
  Fault fault;
  *out = KV_NULL;
  try {
    KelData* dest = out;
    for (KelData v = value;;) {
      const KelRecord* rec = KvRecordOf(v);  // clears the mark
      if (KvIsImmediate(v)) {
        *dest = v;
      } else if (rec == nullptr) {
        if (!KvIsNullWord(v)) fault = {KV_ERR_MISUSE, "KvTaskCopyData of non-Kel data"};
      } else if (rec->type == KV_TYPE_NUMBER) {
        *dest = NewNumber(reinterpret_cast<const KelNumberRec*>(rec)->value, ThrowingAlloc);
      } else if (rec->type == KV_TYPE_STRING) {
        const char* text = reinterpret_cast<const KelStringRec*>(rec)->text;
        *dest = NewText(text, std::strlen(text), ThrowingAlloc);
      } else if (rec->type == KV_TYPE_BINARY) {
        auto* from = reinterpret_cast<const KelBinaryRec*>(rec);
        KelBinaryRec* to = NewBinary(from->count, ThrowingAlloc);
        std::memcpy(to->bytes, from->bytes, size_t(from->count));
        *dest = Word(to);
      } else if (rec->type == KV_TYPE_ARRAY) {
        auto* from = reinterpret_cast<const KelArrayRec*>(rec);
        KelArrayRec* to = NewArray(from->count, ThrowingAlloc);
        *dest = Word(to);
        stack.push_back({from, to, 0});
      } else if (rec->type == KV_TYPE_ENTRY) {
        fault = {KV_ERR_MISUSE, "Attempted to KvTaskCopyData an entry block"};
      } else {
        fault = {KV_ERR_MISUSE, "KvTaskCopyData of non-Kel data"};
      }
      if (fault.code) break;
      while (!stack.empty() && stack.back().next == stack.back().from->count) stack.pop_back();
      if (stack.empty()) return {};
      Frame& top = stack.back();
      v = top.from->slots[top.next];
      dest = &top.to->slots[top.next];
      ++top.next;
    }
  } catch (const std::bad_alloc&) {
    fault = outOfMemory;
  }
  FreeValue(*out);
  *out = KV_NULL;
  return fault;
}

}  // namespace

uint16_t KvTypeCode(KelData d) {
  const KelRecord* rec = KvRecordOf(d);
  return rec ? rec->type : 0;
}

// ---- constructors -------------------------------------------------------------

KelData KvTaskMakeArray(int, int n) {
  if (n < 0) KvError(KV_ERR_MISUSE, "KvMakeArray passed a negative number", "");
  return Word(NewArray(n, KvMalloc));
}
KelData KvMakeArray(int n) { return KvTaskMakeArray(0, n); }

// With an explicit length the record has room for that many characters; what the
// source does not fill is zeroed, so the text always ends where the source ended.
// A negative length other than -1 is taken as -1: it cannot size a record.
KelData KvTaskMakeStrData(int, int length, const char* text) {
  if (!text) text = "";
  if (length < 0) return NewText(text, std::strlen(text), KvMalloc);
  KelStringRec* rec = NewString(size_t(length), KvMalloc);
  size_t copied = strnlen(text, size_t(length));
  std::memcpy(rec->text, text, copied);
  std::memset(rec->text + copied, 0, size_t(length) - copied);
  return Word(rec);
}
KelData KvMakeStrData(int length, const char* text) { return KvTaskMakeStrData(0, length, text); }

// Wide text of this build is the same 8-bit text.
KelData KvTaskMakeWideStrData(int task, int length, const char* wide) {
  return KvTaskMakeStrData(task, length, wide);
}
KelData KvMakeWideStrData(int length, const char* wide) { return KvTaskMakeWideStrData(0, length, wide); }

KelData KvMakeBinaryData(int n, const void* bytes) {
  if (n < 0) KvError(KV_ERR_MISUSE, "KvMakeBinaryData passed a negative number", "");
  KelBinaryRec* rec = NewBinary(n, KvMalloc);
  if (bytes) std::memcpy(rec->bytes, bytes, size_t(n));
  else std::memset(rec->bytes, 0, size_t(n));
  return Word(rec);
}

KelData KvTaskMakeFloatData(int, double v) { return NewNumber(v, KvMalloc); }
KelData KvMakeFloatData(double v) { return KvTaskMakeFloatData(0, v); }
KelData KvTaskMakeIntData(int, int v) { return NewNumber(v, KvMalloc); }
KelData KvMakeIntData(int v) { return KvTaskMakeIntData(0, v); }
KelData KvMakeBoolData(int flag) { return KvImmediate(flag ? -1 : 0); }

KelData KvTaskMakeObjectData(int, KelData handle, KelData datum) {
  auto* rec = static_cast<KelObjectRec*>(KvMalloc(sizeof(KelObjectRec)));
  rec->type = KV_TYPE_OBJECT;
  rec->handle = handle;
  rec->datum = datum;
  std::fill(std::begin(rec->reserved), std::end(rec->reserved), KelData(0));
  return Word(rec);
}
KelData KvMakeObjectData(KelData handle, KelData datum) { return KvTaskMakeObjectData(0, handle, datum); }

// ---- predicates ---------------------------------------------------------------

namespace {

double NumberValue(KelData unmarked) {
  return KvIsImmediate(unmarked) ? KvImmediateValue(unmarked) : RecordAs<KelNumberRec>(unmarked)->value;
}

bool IsNumberWord(KelData unmarked) { return KvIsImmediate(unmarked) || OwnType(unmarked) == KV_TYPE_NUMBER; }

// A text reads as a number when only white space follows what Astrtod takes; the
// empty text is 0.
bool ReadNumberText(const char* text, double* out) {
  *out = 0.0;
  if (*text == '\0') return true;
  char* end = nullptr;
  double v = Astrtod(text, &end);
  while (std::isspace(static_cast<unsigned char>(*end))) ++end;
  if (*end != '\0') return false;
  *out = v;
  return true;
}

}  // namespace

bool KvIsInt(KelData d) { return KvIsImmediate(d); }
bool KvIsNumber(KelData d) { return IsNumberWord(d); }
bool KvIsFloat(KelData d) { return OwnType(d) == KV_TYPE_NUMBER; }
bool KvIsString(KelData d) { return OwnType(d) == KV_TYPE_STRING; }
bool KvIsArray(KelData d) { return OwnType(d) == KV_TYPE_ARRAY; }
bool KvIsBinary(KelData d) { return OwnType(d) == KV_TYPE_BINARY; }
bool KvIsObject(KelData d) { return OwnType(d) == KV_TYPE_OBJECT; }
bool KvCanBeString(KelData d) { return KvIsNullWord(d) || IsNumberWord(d) || OwnType(d) == KV_TYPE_STRING; }

bool KvIsFloatable(KelData d) {
  KelData u = Unmark(d);
  if (u == KV_NULL || IsNumberWord(u)) return true;
  double ignored;
  return OwnType(u) == KV_TYPE_STRING && ReadNumberText(RecordAs<KelStringRec>(u)->text, &ignored);
}

// ---- accessors ----------------------------------------------------------------

namespace {

KelArrayRec* ArrayOf(KelData array, const char* message) {
  if (!KvIsArray(array)) KvError(KV_ERR_NOT_ARRAY, message, "");
  return RecordAs<KelArrayRec>(array);
}

KelBinaryRec* BinaryOf(KelData d) {
  if (!KvIsBinary(d)) KvError(KV_ERR_MISUSE, "KvBinarySize not passed a binary object", "");
  return RecordAs<KelBinaryRec>(d);
}

// A double that does not fit an int converts to INT_MIN, as the processor's own
// conversion gives, instead of being undefined.
int DoubleToInt(double v) { return v > -2147483649.0 && v < 2147483648.0 ? int(v) : INT_MIN; }

// Prints a number word (unmarked): integral values that fit an int as "%d", others
// with 15 significant digits. The longest result is 23 characters with its NUL.
constexpr size_t numberTextSize = 24;
void PrintNumber(KelData unmarked, char* buffer) {
  double v = NumberValue(unmarked);
  if (v > -2147483649.0 && v < 2147483648.0 && v == int(v))
    std::snprintf(buffer, numberTextSize, "%d", int(v));
  else
    std::snprintf(buffer, numberTextSize, "%.15g", v);
}

// The one buffer of KvStrPtrFromDataPtr, overwritten by the next call.
char numberText[30];

// Texts of numbers from KvStrFromDataPtr, freed together by KvFreeTempData.
struct TempText {
  TempText* next;
  char text[numberTextSize];
};
TempText* kvTempStrs = nullptr;

char* StaticPlace() { return numberText; }
char* TempPlace() {
  auto* t = static_cast<TempText*>(KvMalloc(sizeof(TempText)));
  t->next = kvTempStrs;
  kvTempStrs = t;
  return t->text;
}

// Text of a value; a number is printed where place() says.
const char* TextOf(KelData d, char* (*place)()) {
  if (KvIsNullWord(d)) return "";
  KelData u = Unmark(d);
  if (OwnType(u) == KV_TYPE_STRING) return RecordAs<KelStringRec>(u)->text;
  if (!IsNumberWord(u)) KvError(KV_ERR_NOT_TEXT, "KvStrFromDataPtr cannot convert value", "");
  char* buffer = place();
  PrintNumber(u, buffer);
  return buffer;
}

}  // namespace

int KvArraySize(KelData d) {
  if (KvIsNullWord(d)) return 0;
  return ArrayOf(d, "KvArraySize arg is not an array")->count;
}

KelData KvArrayElement(KelData array, int i) {
  if (KvIsNullWord(array)) return KV_NULL;
  const KelArrayRec* a = ArrayOf(array, "KvArrayElement arg is not an array");
  return uint32_t(i) < uint32_t(a->count) ? a->slots[i] : KV_NULL;
}
KelData KvArrayFromArray(KelData array, int i) { return KvArrayElement(array, i); }

KelData* KvArrayDataAddr(KelData array) {
  if (KvIsNullWord(array)) return nullptr;
  return ArrayOf(array, "KvArrayElement arg is not an array")->slots;
}

double KvFloatFromDataPtr(KelData d) {
  KelData u = Unmark(d);
  if (u == KV_NULL) return 0.0;
  if (IsNumberWord(u)) return NumberValue(u);
  double v;
  if (OwnType(u) != KV_TYPE_STRING || !ReadNumberText(RecordAs<KelStringRec>(u)->text, &v))
    KvError(KV_ERR_NOT_NUMBER, "KvFloatFromDataPtr cannot convert value", "");
  return v;
}
double KvFloatFromArray(KelData array, int i) { return KvFloatFromDataPtr(KvArrayElement(array, i)); }

// Half away from zero: 2.5 gives 3, -2.5 gives -3.
int KvIntFromDataPtr(KelData d) {
  if (KvIsImmediate(d)) return KvImmediateValue(d);
  if (KvIsNullWord(d)) return 0;
  double v = KvFloatFromDataPtr(d);
  return DoubleToInt(v >= 0 ? v + 0.5 : v - 0.5);
}
int KvIntFromArray(KelData array, int i) { return KvIntFromDataPtr(KvArrayElement(array, i)); }

int KvBoolFromDataPtr(KelData d) { return KvIntFromDataPtr(d) != 0; }
int KvBoolFromArray(KelData array, int i) { return KvBoolFromDataPtr(KvArrayElement(array, i)); }

const char* KvStrPtrFromDataPtr(KelData d) { return TextOf(d, StaticPlace); }
const char* KvStrPtrFromArray(KelData array, int i) { return KvStrPtrFromDataPtr(KvArrayElement(array, i)); }
const char* KvStrFromDataPtr(KelData d) { return TextOf(d, TempPlace); }
const char* KvStrFromArray(KelData array, int i) { return KvStrFromDataPtr(KvArrayElement(array, i)); }

void KvFreeTempData() {
  while (kvTempStrs) {
    TempText* next = kvTempStrs->next;
    KvFree(kvTempStrs);
    kvTempStrs = next;
  }
}

int KvBinarySize(KelData d) { return KvIsNullWord(d) ? 0 : BinaryOf(d)->count; }
unsigned char* KvBinaryBytesPtr(KelData d) { return KvIsNullWord(d) ? nullptr : BinaryOf(d)->bytes; }

// For null the count is 0 and the bytes pointer is set to null.
int KvBinaryFromDataPtr(KelData d, unsigned char** bytes) {
  *bytes = KvBinaryBytesPtr(d);
  return KvBinarySize(d);
}
int KvBinaryFromArray(KelData array, int i, unsigned char** bytes) {
  return KvBinaryFromDataPtr(KvArrayElement(array, i), bytes);
}

// A comma in a text stands for the decimal point; such texts are read from a copy
// of at most 99 characters.
double Astrtod(const char* text, char** end) {
  if (!std::strchr(text, ',')) return std::strtod(text, end);
  size_t n = std::strlen(text);
  if (n >= 100) {
    if (end) *end = const_cast<char*>(text);
    return 0.0;
  }
  char copy[100];
  std::memcpy(copy, text, n + 1);
  std::replace(copy, copy + n, ',', '.');
  char* copyEnd = nullptr;
  double v = std::strtod(copy, &copyEnd);
  if (end) *end = const_cast<char*>(text) + (copyEnd - copy);
  return v;
}

// ---- array editing ------------------------------------------------------------

namespace {

constexpr const char* writeArrayMessage = "KvWriteArray arg is not an array";

// A slot index must be a valid count minus one; checked before any value is made.
KelArrayRec* WritableSlot(KelData array, int i) {
  KelArrayRec* a = ArrayOf(array, writeArrayMessage);
  if (i < 0 || i == INT32_MAX) KvError(KV_ERR_MISUSE, "KvWriteArray passed a bad index", "");
  return a;
}

}  // namespace

// Growth doubles the capacity, so that appending slot after slot stays linear; an
// array built by appending starts with room for a few slots, since most stay short.
KelData KvTaskWriteArray(int, KelData array, int i, KelData value) {
  KelArrayRec* a = WritableSlot(array, i);
  if (i >= a->count) {
    if (i >= a->capacity) {
      int64_t capacity =
          std::min<int64_t>(INT32_MAX, std::max({int64_t(i) + 1, int64_t(a->capacity) * 2, int64_t(8)}));
      a = static_cast<KelArrayRec*>(KvRealloc(a, sizeof(KelArrayRec) + size_t(capacity) * sizeof(KelData)));
      a->capacity = int32_t(capacity);
    }
    std::fill(a->slots + a->count, a->slots + i + 1, KV_NULL);
    a->count = i + 1;
  }
  // Storing a slot's own value back must not free it.
  KelData old = a->slots[i];
  a->slots[i] = value;
  if (old != value) KvFreeData(old);
  return Word(a);
}
KelData KvWriteArray(KelData array, int i, KelData value) { return KvTaskWriteArray(0, array, i, value); }

KelData KvOverwriteArray(KelData array, int i, KelData value) {
  KelArrayRec* a = ArrayOf(array, writeArrayMessage);
  if (uint32_t(i) >= uint32_t(a->count)) KvError(KV_ERR_MISUSE, "KvOverwriteArray index beyond the array", "");
  a->slots[i] = value;
  return value;
}

KelData KvTaskTruncArray(int, KelData array, int n) {
  if (n < 0) KvError(KV_ERR_MISUSE, "KvTruncArray passed a negative number", "");
  if (KvIsNullWord(array)) return array;
  KelArrayRec* a = ArrayOf(array, "KvTruncArray arg is not an array");
  if (n >= a->count) return array;
  while (a->count > n) {
    KelData v = a->slots[--a->count];
    KvFreeData(v);
  }
  a = static_cast<KelArrayRec*>(KvRealloc(a, sizeof(KelArrayRec) + size_t(n) * sizeof(KelData)));
  a->capacity = n;
  return Word(a);
}
KelData KvTruncArray(KelData array, int n) { return KvTaskTruncArray(0, array, n); }

KelData KvTaskAppendArray(int, KelData a, KelData b) {
  if ((!KvIsNullWord(a) && !KvIsArray(a)) || !KvIsArray(b))
    KvError(KV_ERR_NOT_ARRAY, "KvAppendArray arg is not an array", "");
  int64_t na = KvArraySize(a), nb = KvArraySize(b);
  if (na + nb > INT32_MAX) KvError(KV_ERR_MISUSE, "KvAppendArray result too large", "");
  KelArrayRec* r = NewArray(int32_t(na + nb), KvMalloc);
  if (na) std::copy_n(KvArrayDataAddr(a), na, r->slots);
  std::copy_n(KvArrayDataAddr(b), nb, r->slots + na);
  return Word(r);
}
KelData KvAppendArray(KelData a, KelData b) { return KvTaskAppendArray(0, a, b); }

KelData KvTaskAddStrToArray(int task, KelData array, int i, const char* text) {
  WritableSlot(array, i);
  return KvTaskWriteArray(task, array, i, KvTaskMakeStrData(task, -1, text));
}
KelData KvAddStrToArray(KelData array, int i, const char* text) { return KvTaskAddStrToArray(0, array, i, text); }

KelData KvTaskAddWideStrToArray(int task, KelData array, int i, const char* wide) {
  WritableSlot(array, i);
  return KvTaskWriteArray(task, array, i, KvTaskMakeWideStrData(task, -1, wide));
}
KelData KvAddWideStrToArray(KelData array, int i, const char* wide) {
  return KvTaskAddWideStrToArray(0, array, i, wide);
}

KelData KvTaskAddBinaryToArray(int task, KelData array, int i, int n, const void* bytes) {
  WritableSlot(array, i);
  return KvTaskWriteArray(task, array, i, KvMakeBinaryData(n, bytes));
}
KelData KvAddBinaryToArray(KelData array, int i, int n, const void* bytes) {
  return KvTaskAddBinaryToArray(0, array, i, n, bytes);
}

KelData KvTaskAddIntToArray(int task, KelData array, int i, int v) {
  WritableSlot(array, i);
  return KvTaskWriteArray(task, array, i, KvTaskMakeIntData(task, v));
}
KelData KvAddIntToArray(KelData array, int i, int v) { return KvTaskAddIntToArray(0, array, i, v); }

KelData KvTaskAddBoolToArray(int task, KelData array, int i, int flag) {
  return KvTaskWriteArray(task, array, i, KvMakeBoolData(flag));
}
KelData KvAddBoolToArray(KelData array, int i, int flag) { return KvTaskAddBoolToArray(0, array, i, flag); }

KelData KvTaskAddFloatToArray(int task, KelData array, int i, double v) {
  WritableSlot(array, i);
  return KvTaskWriteArray(task, array, i, KvTaskMakeFloatData(task, v));
}
KelData KvAddFloatToArray(KelData array, int i, double v) { return KvTaskAddFloatToArray(0, array, i, v); }

KelData KvTaskAddArrayToArray(int task, KelData array, int i, KelData value) {
  return KvTaskWriteArray(task, array, i, value);
}
KelData KvAddArrayToArray(KelData array, int i, KelData value) { return KvTaskAddArrayToArray(0, array, i, value); }

KelData KvTaskAddDataToArray(int task, KelData array, int i, KelData value) {
  return KvTaskWriteArray(task, array, i, value);
}
KelData KvAddDataToArray(KelData array, int i, KelData value) { return KvTaskAddDataToArray(0, array, i, value); }

// ---- copy and free ------------------------------------------------------------

KelData KvTaskCopyData(int, KelData d) {
  if (KvIsImmediate(d) || KvIsNullWord(d)) return KvIsImmediate(d) ? d : KV_NULL;
  KelData copy;
  Fault fault = CopyValue(d, &copy);
  if (fault.code) Raise(fault);
  return copy;
}
KelData KvCopyData(KelData d) { return KvTaskCopyData(0, d); }

// Null, immediates and marked addresses (bit 0 set) are not owned: left alone.
void KvTaskFreeData(int, KelData d) {
  if (OwnType(d) == 0) return;
  Fault fault = FreeValue(d);
  if (fault.code) Raise(fault);
}
void KvFreeData(KelData d) { KvTaskFreeData(0, d); }

void KvTaskFreeArrayButNotContents(int, KelData array) {
  if (OwnType(array) != 0) KvFree(RecordAs<KelRecord>(array));
}
void KvFreeArrayButNotContents(KelData array) { KvTaskFreeArrayButNotContents(0, array); }

bool KvDataEqual(KelData a, KelData b) {
  std::vector<std::pair<KelData, KelData>> pending{{a, b}};
  while (!pending.empty()) {
    auto [x, y] = pending.back();
    pending.pop_back();
    x = Unmark(x);
    y = Unmark(y);
    if (x == y) continue;
    if (IsNumberWord(x) || IsNumberWord(y)) {
      if (!IsNumberWord(x) || !IsNumberWord(y)) return false;
      double vx = NumberValue(x), vy = NumberValue(y);
      if (!(vx == vy || (std::isnan(vx) && std::isnan(vy)))) return false;
      continue;
    }
    uint16_t type = OwnType(x);
    if (type == 0 || type != OwnType(y)) return false;
    if (type == KV_TYPE_STRING) {
      if (std::strcmp(RecordAs<KelStringRec>(x)->text, RecordAs<KelStringRec>(y)->text) != 0) return false;
    } else if (type == KV_TYPE_BINARY) {
      auto *bx = RecordAs<KelBinaryRec>(x), *by = RecordAs<KelBinaryRec>(y);
      if (bx->count != by->count || std::memcmp(bx->bytes, by->bytes, size_t(bx->count)) != 0) return false;
    } else if (type == KV_TYPE_ARRAY) {
      auto *ax = RecordAs<KelArrayRec>(x), *ay = RecordAs<KelArrayRec>(y);
      if (ax->count != ay->count) return false;
      for (int32_t i = 0; i < ax->count; ++i) pending.emplace_back(ax->slots[i], ay->slots[i]);
    } else if (type == KV_TYPE_OBJECT) {
      auto *ox = RecordAs<KelObjectRec>(x), *oy = RecordAs<KelObjectRec>(y);
      if (ox->handle != oy->handle || ox->datum != oy->datum) return false;
    } else {
      return false;  // entry blocks and unknown kinds are equal only to themselves
    }
  }
  return true;
}

// ---- wire encoding: writer --------------------------------------------------------

namespace {

// Packed tags and unpacked codes.
enum : uint8_t {
  TAG_INT = 1,
  TAG_STRING = 2,
  TAG_BINARY = 3,
  TAG_ARRAY = 4,
  TAG_NUMBER = 5,
  TAG_NULL = 6,
  TAG_SMALL = 8,  // 8 to 23: the integers 0 to 15
  TAG_MINUS_ONE = 24,
  TAG_127 = 25,
  TAG_128 = 26,
  TAG_256 = 27,
  TAG_255 = 28,
  TAG_INT8 = 29,
  TAG_INT16 = 30,
  TAG_EMPTY = 31,
  TAG_BLANK = 32,
  TAG_ARRAY8 = 33,
  TAG_STRING8 = 34,
  TAG_CHAR = 35,
  TAG_NUMBER8 = 36,
  TAG_TINY_ARRAY = 37,  // 37 to 41: arrays of 0 to 4 elements
  TAG_NULL_RUN = 42,
  TAG_RLE_BINARY = 43,
  TAG_WIDE = 44,
  TAG_WIDE8 = 45,
};

// Integers with a tag of their own, tag order.
constexpr std::pair<int32_t, uint8_t> namedIntegers[] = {
    {-1, TAG_MINUS_ONE}, {127, TAG_127}, {128, TAG_128}, {256, TAG_256}, {255, TAG_255}};

constexpr int maxRun = 127;        // nulls per run item, bytes per run-length pair
constexpr size_t maxMessage = INT32_MAX;  // the total length must fit the int result

// Writer state. Once a fault is set nothing more is written.
struct KvWriter {
  size_t capacity;
  size_t length;
  unsigned char* buffer;
  const char* fault;
};

bool Reserve(KvWriter& w, size_t n) {
  if (w.fault) return false;
  if (n > maxMessage - w.length) {
    w.fault = "KEL message too long";
    return false;
  }
  if (w.length + n > w.capacity) {
    size_t capacity = w.capacity;
    while (capacity < w.length + n) capacity *= 2;
    w.buffer = static_cast<unsigned char*>(KvRealloc(w.buffer, capacity));
    w.capacity = capacity;
  }
  return true;
}

void StoreBE32(unsigned char* p, uint32_t v) {
  p[0] = uint8_t(v >> 24);
  p[1] = uint8_t(v >> 16);
  p[2] = uint8_t(v >> 8);
  p[3] = uint8_t(v);
}

void PutByte(KvWriter& w, unsigned v) {
  if (Reserve(w, 1)) w.buffer[w.length++] = uint8_t(v);
}
void PutInt(KvWriter& w, int64_t v) {
  if (!Reserve(w, 4)) return;
  StoreBE32(w.buffer + w.length, uint32_t(v));
  w.length += 4;
}
void PutBytes(KvWriter& w, const void* p, size_t n) {
  if (!Reserve(w, n)) return;
  if (n) std::memcpy(w.buffer + w.length, p, n);
  w.length += n;
}
void PutCode(KvWriter& w, uint8_t code, int packed) {
  if (packed) PutByte(w, code);
  else PutInt(w, code);
}
// A text with a 4-byte length counting its NUL, then the characters and the NUL.
void PutText4(KvWriter& w, const char* text, size_t n) {
  PutInt(w, int64_t(n) + 1);
  PutBytes(w, text, n + 1);
}
// A text with a 1-byte length and no NUL.
void PutText1(KvWriter& w, const char* text, size_t n) {
  PutByte(w, unsigned(n));
  PutBytes(w, text, n);
}

// One reservation for the longest form, then the bytes in place.
void PutInteger(KvWriter& w, int32_t v, int packed) {
  if (!Reserve(w, 8)) return;
  unsigned char* p = w.buffer + w.length;
  if (!packed) {
    StoreBE32(p, TAG_INT);
    StoreBE32(p + 4, uint32_t(v));
    w.length += 8;
    return;
  }
  size_t n = 1;
  if (v >= 0 && v <= 15) {
    p[0] = uint8_t(TAG_SMALL + v);
  } else if (const auto* named = std::find_if(std::begin(namedIntegers), std::end(namedIntegers),
                                              [v](const auto& e) { return e.first == v; });
             named != std::end(namedIntegers)) {
    p[0] = named->second;
  } else if (v >= -128 && v <= 127) {
    p[0] = TAG_INT8;
    p[1] = uint8_t(v);
    n = 2;
  } else if (v >= -32768 && v <= 32767) {
    p[0] = TAG_INT16;
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v);
    n = 3;
  } else {
    p[0] = TAG_INT;
    StoreBE32(p + 1, uint32_t(v));
    n = 5;
  }
  w.length += n;
}

// Whether a word goes on the wire as null: null itself, marked addresses (values to
// be sent must not be marked) and the kinds that have no encoding (objects, entry
// blocks). Writing them as null keeps the rest of the message decodable.
bool EncodesAsNull(KelData d) {
  if (KvIsImmediate(d)) return false;
  uint16_t t = OwnType(d);
  return t != KV_TYPE_NUMBER && t != KV_TYPE_STRING && t != KV_TYPE_ARRAY && t != KV_TYPE_BINARY;
}

// A run of nulls: 3 or more as run items of up to 127 each, fewer one by one.
void PutNullRun(KvWriter& w, int32_t run) {
  if (run < 3) {
    while (run-- > 0) PutByte(w, TAG_NULL);
    return;
  }
  for (; run > maxRun; run -= maxRun) {
    PutByte(w, TAG_NULL_RUN);
    PutByte(w, maxRun);
  }
  PutByte(w, TAG_NULL_RUN);
  PutByte(w, unsigned(run));
}

// Packed, a binary goes run-length encoded unless that is longer than its bytes.
bool PutRunLengthBinary(KvWriter& w, const unsigned char* bytes, size_t n) {
  // Every change of byte starts a run: a quick count refuses most plain data early.
  size_t changes = 0;
  for (size_t i = 1; i < n; ++i) changes += bytes[i] != bytes[i - 1];
  if (n && 2 * (changes + 1) > n) return false;
  size_t start = w.length;
  if (!Reserve(w, 9 + n)) return false;
  unsigned char* pairs = w.buffer + start + 9;
  size_t m = 0;
  for (size_t i = 0; i < n;) {
    if (m + 2 > n) return false;
    size_t j = i + 1;
    while (j < n && j - i < size_t(maxRun) && bytes[j] == bytes[i]) ++j;
    pairs[m++] = uint8_t(j - i);
    pairs[m++] = bytes[i];
    i = j;
  }
  w.buffer[start] = TAG_RLE_BINARY;
  StoreBE32(w.buffer + start + 1, uint32_t(n));
  StoreBE32(w.buffer + start + 5, uint32_t(m));
  w.length = start + 9 + m;
  return true;
}

void KvAddSome(KvWriter& w, KelData d, int packed, int depth);

void PutArray(KvWriter& w, const KelArrayRec* a, int packed, int depth) {
  if (depth >= KV_MAX_DEPTH) {
    w.fault = "KEL value nested too deeply to encode";
    return;
  }
  int32_t n = a->count;
  bool runs = packed && n > 4;
  if (!packed || n > 255) {
    PutCode(w, TAG_ARRAY, packed);
    PutInt(w, n);
  } else if (n <= 4) {
    PutByte(w, TAG_TINY_ARRAY + unsigned(n));
  } else {
    PutByte(w, TAG_ARRAY8);
    PutByte(w, unsigned(n));
  }
  for (int32_t i = 0; i < n && !w.fault;) {
    if (runs && EncodesAsNull(a->slots[i])) {
      int32_t j = i;
      while (j < n && EncodesAsNull(a->slots[j])) ++j;
      PutNullRun(w, j - i);
      i = j;
    } else {
      KelData d = a->slots[i++];
      if (KvIsImmediate(d)) PutInteger(w, KvImmediateValue(d), packed);
      else KvAddSome(w, d, packed, depth + 1);
    }
  }
}

void KvAddSome(KvWriter& w, KelData d, int packed, int depth) {
  if (KvIsImmediate(d)) return PutInteger(w, KvImmediateValue(d), packed);
  switch (EncodesAsNull(d) ? 0 : OwnType(d)) {
    case KV_TYPE_NUMBER: {
      char text[100];
      int n = std::snprintf(text, sizeof text, "%.15g", RecordAs<KelNumberRec>(d)->value);
      PutCode(w, packed ? TAG_NUMBER8 : TAG_NUMBER, packed);
      if (packed) PutText1(w, text, size_t(n));
      else PutText4(w, text, size_t(n));
      return;
    }
    case KV_TYPE_STRING: {
      const char* text = RecordAs<KelStringRec>(d)->text;
      size_t c = std::strlen(text);
      if (!packed || c > 255) {
        PutCode(w, TAG_STRING, packed);
        PutText4(w, text, c);
      } else if (c == 0) {
        PutByte(w, TAG_EMPTY);
      } else if (c == 1) {
        if (text[0] == ' ') PutByte(w, TAG_BLANK);
        else {
          PutByte(w, TAG_CHAR);
          PutByte(w, uint8_t(text[0]));
        }
      } else {
        PutByte(w, TAG_STRING8);
        PutText1(w, text, c);
      }
      return;
    }
    case KV_TYPE_ARRAY:
      return PutArray(w, RecordAs<KelArrayRec>(d), packed, depth);
    case KV_TYPE_BINARY: {
      const KelBinaryRec* b = RecordAs<KelBinaryRec>(d);
      if (packed && PutRunLengthBinary(w, b->bytes, size_t(b->count))) return;
      PutInt(w, TAG_BINARY);
      PutInt(w, b->count);
      PutBytes(w, b->bytes, size_t(b->count));
      return;
    }
    default:
      return PutCode(w, TAG_NULL, packed);
  }
}

// The length word holds the buffer's total length less 4 (the body length when the
// header offset is 0); the header offset's bytes before it are zeroed. The nesting
// bound counts from the given depth: -1 leaves a message's envelope uncounted.
int EncodeMessage(KelData d, int headerOffset, char** out, int packed, int depth, const char* source) {
  if (headerOffset < 0) KvError(KV_ERR_MISUSE, "KvMemWritePacked passed a negative header offset", "");
  KvWriter w{1000, 0, static_cast<unsigned char*>(KvMalloc(1000)), nullptr};
  if (Reserve(w, size_t(headerOffset) + 4)) {
    std::memset(w.buffer, 0, size_t(headerOffset) + 4);
    w.length = size_t(headerOffset) + 4;
  }
  KvAddSome(w, d, packed, depth);
  if (w.fault) {
    KvFree(w.buffer);
    KvError(KV_ERR_MISUSE, w.fault, source);
  }
  StoreBE32(w.buffer + headerOffset, uint32_t(w.length - 4));
  *out = reinterpret_cast<char*>(w.buffer);
  return int(w.length);
}

}  // namespace

int KvMemWritePacked(KelData d, int headerOffset, char** out, int packed) {
  return EncodeMessage(d, headerOffset, out, packed, 0, "KvMemWritePacked");
}

int KvMemWriteMessage(KelData message, int packed, char** out) {
  return EncodeMessage(message, 0, out, packed, -1, "KvMemWriteMessage");
}

int KvMemWrite(KelData d, int headerOffset, char** out) { return KvMemWritePacked(d, headerOffset, out, 0); }

// ---- wire encoding: reader --------------------------------------------------------

namespace {

// Thrown inside the reader; its entry frees what was built and reports 4135.
struct Malformed {
  const char* reason;
  bool tooDeep = false;
};

void Check(bool ok, const char* reason) {
  if (!ok) throw Malformed{reason};
}

// An item's code: one tag byte, or 0 and three more bytes of which the last is the
// code (the unpacked form).
int ReadCode(KvByteReader& in) {
  uint8_t b = in.u8();
  if (b != 0) return b;
  in.skip(2);
  return in.u8();
}

int32_t ReadCount(KvByteReader& in) {
  int32_t n = in.sbe32();
  Check(n >= 0, "negative count");
  return n;
}

// At most 98 characters of a number's text are read, up to its NUL.
KelData ReadNumber(KvByteReader& in, size_t n) {
  const uint8_t* p = in.bytes(n);
  char text[99];
  size_t used = std::min<size_t>(n, 98);
  std::memcpy(text, p, used);
  text[used] = '\0';
  return NewNumber(std::strtod(text, nullptr), ThrowingAlloc);
}

// 16-bit characters, big-endian; each becomes its low byte.
KelData ReadWide(KvByteReader& in, size_t n) {
  Check(n <= in.remaining() / 2, "string length beyond the message");
  const uint8_t* p = in.bytes(2 * n);
  KelStringRec* rec = NewString(n, ThrowingAlloc);
  for (size_t i = 0; i < n; ++i) rec->text[i] = char(p[2 * i + 1]);
  return Word(rec);
}

void ReadRunLengthBinary(KvByteReader& in, KelData* dest) {
  int32_t n = ReadCount(in);
  int32_t m = ReadCount(in);
  Check(m % 2 == 0, "odd run-length data");
  const uint8_t* pairs = in.bytes(size_t(m));
  Check(uint64_t(n) <= uint64_t(m / 2) * maxRun, "binary size beyond its runs");
  KelBinaryRec* b = NewBinary(n, ThrowingAlloc);
  *dest = Word(b);
  int32_t filled = 0;
  for (int32_t k = 0; k < m; k += 2) {
    int run = pairs[k];
    Check(run >= 1 && run <= maxRun, "bad run length");
    Check(run <= n - filled, "runs beyond the binary size");
    std::memset(b->bytes + filled, pairs[k + 1], size_t(run));
    filled += run;
  }
  Check(filled == n, "runs short of the binary size");
}

void ReadSomeKelData(KvByteReader& in, int code, KelData* dest, int depth);

// The array is stored in its slot before its elements are read, so that the
// value's root always owns everything built so far.
void ReadArray(KvByteReader& in, int32_t n, bool runs, KelData* dest, int depth) {
  if (depth >= KV_MAX_DEPTH) throw Malformed{"nested too deeply", true};
  // Every element takes a byte at least; with runs, two bytes give up to 127 nulls.
  uint64_t left = in.remaining();
  uint64_t most = runs ? left / 2 * maxRun + left % 2 : left;
  Check(uint64_t(n) <= most, "array count beyond the message");
  KelArrayRec* a = NewArray(n, ThrowingAlloc);
  *dest = Word(a);
  for (int32_t i = 0; i < n;) {
    int code = ReadCode(in);
    if (runs && code == TAG_NULL_RUN) {
      int run = in.u8();
      Check(run >= 1 && run <= maxRun, "bad run of nulls");
      Check(run <= n - i, "run of nulls beyond the array");
      i += run;
    } else {
      ReadSomeKelData(in, code, &a->slots[i++], depth + 1);
    }
  }
}

void ReadSomeKelData(KvByteReader& in, int code, KelData* dest, int depth) {
  switch (code) {
    case TAG_INT:
      *dest = NewNumber(in.sbe32(), ThrowingAlloc);
      return;
    case TAG_STRING: {
      int32_t n = in.sbe32();
      Check(n >= 1, "string length below 1");
      const uint8_t* p = in.bytes(size_t(n));
      Check(p[n - 1] == 0, "string without its NUL");
      *dest = NewText(p, size_t(n) - 1, ThrowingAlloc);
      return;
    }
    case TAG_BINARY: {
      int32_t n = ReadCount(in);
      const uint8_t* p = in.bytes(size_t(n));
      KelBinaryRec* b = NewBinary(n, ThrowingAlloc);
      std::memcpy(b->bytes, p, size_t(n));
      *dest = Word(b);
      return;
    }
    case TAG_ARRAY:
      return ReadArray(in, ReadCount(in), true, dest, depth);
    case TAG_NUMBER:
      *dest = ReadNumber(in, size_t(ReadCount(in)));
      return;
    case TAG_MINUS_ONE:
    case TAG_127:
    case TAG_128:
    case TAG_256:
    case TAG_255:
      *dest = KvImmediate(namedIntegers[code - TAG_MINUS_ONE].first);
      return;
    case TAG_INT8:
      *dest = KvImmediate(int8_t(in.u8()));
      return;
    case TAG_INT16:
      *dest = KvImmediate(int16_t(in.be16()));
      return;
    case TAG_EMPTY:
      *dest = NewText("", 0, ThrowingAlloc);
      return;
    case TAG_BLANK:
      *dest = NewText(" ", 1, ThrowingAlloc);
      return;
    case TAG_ARRAY8:
      return ReadArray(in, in.u8(), true, dest, depth);
    case TAG_STRING8: {
      size_t n = in.u8();
      *dest = NewText(in.bytes(n), n, ThrowingAlloc);
      return;
    }
    case TAG_CHAR:
      *dest = NewText(in.bytes(1), 1, ThrowingAlloc);
      return;
    case TAG_NUMBER8:
      *dest = ReadNumber(in, in.u8());
      return;
    case TAG_NULL_RUN:
      throw Malformed{"run of nulls outside an array that allows runs"};
    case TAG_RLE_BINARY:
      return ReadRunLengthBinary(in, dest);
    case TAG_WIDE:
      *dest = ReadWide(in, size_t(ReadCount(in)));
      return;
    case TAG_WIDE8:
      *dest = ReadWide(in, in.u8());
      return;
    default:
      if (code >= TAG_SMALL && code < TAG_SMALL + 16) *dest = KvImmediate(code - TAG_SMALL);
      else if (code >= TAG_TINY_ARRAY && code < TAG_TINY_ARRAY + 5)
        ReadArray(in, code - TAG_TINY_ARRAY, false, dest, depth);
      // Any other code (6, 7, 0, above 45) is null and carries nothing.
      return;
  }
}

// Decodes exactly one value filling the body, counting nesting from the given
// depth: 0 with the value, 4135 with a reason, or -1 when memory ran out. Whatever
// was built is freed on failure.
int DecodeBody(const void* body, size_t length, int depth, KelData* out, const char** reason,
               bool* tooDeep = nullptr) {
  KelData root = KV_NULL;
  *out = KV_NULL;
  try {
    KvByteReader in(body, length);
    ReadSomeKelData(in, ReadCode(in), &root, depth);
    Check(in.atEnd(), "bytes after the value");
    *out = root;
    return 0;
  } catch (const Malformed& m) {
    *reason = m.reason;
    if (tooDeep) *tooDeep = m.tooDeep;
  } catch (const KvByteError&) {
    *reason = "message ends inside a value";
  } catch (const std::bad_alloc&) {
    FreeValue(root);
    return -1;
  }
  FreeValue(root);
  return KV_ERR_MISUSE;
}

[[noreturn]] void RaiseMalformed(const char* source, const char* reason) {
  char message[120];
  std::snprintf(message, sizeof message, "Malformed KEL message: %s", reason);
  KvError(KV_ERR_MISUSE, message, source);
}

int32_t LengthWord(const void* message) {
  KvByteReader in(message, 4);
  return in.sbe32();
}

}  // namespace

int KvRPCReadChecked(const void* body, size_t length, KelData* out) {
  const char* reason = "";
  int status = DecodeBody(body, length, 0, out, &reason);
  if (status < 0) OutOfMemory("Out of memory in KvMalloc");
  return status;
}

int KvReadMessageChecked(const void* body, size_t length, KelData* out, bool* tooDeep) {
  const char* reason = "";
  bool deep = false;
  int status = DecodeBody(body, length, -1, out, &reason, &deep);
  if (status < 0) OutOfMemory("Out of memory in KvMalloc");
  if (tooDeep) *tooDeep = status != 0 && deep;
  return status;
}

KelData KvRPCRead(const void* body, int32_t length) {
  if (length < 0) RaiseMalformed("KvRPCRead", "negative length");
  const char* reason = "";
  KelData value;
  int status = DecodeBody(body, size_t(length), 0, &value, &reason);
  if (status < 0) OutOfMemory("Out of memory in KvMalloc");
  if (status) RaiseMalformed("KvRPCRead", reason);
  return value;
}

KelData KvMemRead(const void* message) {
  int32_t length = LengthWord(message);
  if (length < 0) RaiseMalformed("KvMemRead", "negative length");
  const char* reason = "";
  KelData value;
  int status = DecodeBody(static_cast<const char*>(message) + 4, size_t(length), 0, &value, &reason);
  if (status < 0) OutOfMemory("Out of memory in KvMalloc");
  if (status) RaiseMalformed("KvMemRead", reason);
  return value;
}

int KvDataTypeIsSane(int32_t bodyLength, int available, const unsigned char* first) {
  if (bodyLength <= 0 || available < 1) return 0;
  int h = 1;
  int code = first[0];
  if (code == 0) {
    if (bodyLength < 4 || available < 4) return 0;
    h = 4;
    code = first[3];
  }
  int64_t r = int64_t(bodyLength) - h;
  switch (code) {
    case TAG_INT:
      return r == 4;
    case TAG_NUMBER:
    case TAG_NUMBER8:
      return r <= 102;
    case TAG_INT8:
    case TAG_CHAR:
      return r == 1;
    case TAG_INT16:
      return r <= 2;
    case TAG_STRING8:
      return r <= 256;
    case TAG_STRING:
    case TAG_BINARY:
    case TAG_ARRAY:
    case TAG_NULL:
    case TAG_ARRAY8:
      return 1;
    case TAG_EMPTY:
    case TAG_BLANK:
      return r == 0;
    default:
      if (code >= TAG_SMALL && code <= TAG_255) return r == 0;
      return code >= TAG_TINY_ARRAY && code <= TAG_WIDE8;
  }
}
