// The KEL value: the one data type that the macro language, the services, the
// extension programs and the SDK exchange, with its constructors, predicates,
// accessors, array editing, copy and free, the SDK allocator and its error report,
// and the two wire encodings (unpacked and packed) of a value in a socket message.
//
// A value is one word. Low bits 11: an immediate integer (word >> 2, arithmetic);
// 0: null; low bits 00: the address of a record the value owns; low bit 1 with bit 1
// clear: a marked address of a record owned by someone else. The immediate range is
// -2^29 .. 2^29-1 on every machine, so every process writes the same bytes.
#pragma once

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

using KelData = uintptr_t;

constexpr KelData KV_NULL = 0;
constexpr int32_t KV_IMMEDIATE_MIN = -536870912;
constexpr int32_t KV_IMMEDIATE_MAX = 536870911;

// Record type codes (the first 16 bits of every record).
enum : uint16_t {
  KV_TYPE_NUMBER = 1,
  KV_TYPE_STRING = 2,
  KV_TYPE_ARRAY = 8,
  KV_TYPE_ENTRY = 20,   // the host interpreter's entry block; never made by the SDK
  KV_TYPE_OBJECT = 21,
  KV_TYPE_BINARY = 22,
};

// Error codes of the value layer.
enum : int {
  KV_ERR_NOT_NUMBER = 4113,
  KV_ERR_NOT_TEXT = 4114,
  KV_ERR_NOT_ARRAY = 4116,
  KV_ERR_MISUSE = 4135,
};

// Record layouts in memory. Only the type code's position is shared with other
// processes' views; every byte that leaves the process goes through an encoder.
struct KelRecord {
  uint16_t type;
};
struct KelNumberRec {
  uint16_t type;
  double value;
};
struct KelStringRec {
  uint16_t type;
  char text[];
};
struct KelArrayRec {
  uint16_t type;
  int32_t count;
  int32_t capacity;  // slots allocated; lets appends grow geometrically
  KelData slots[];
};
struct KelObjectRec {
  uint16_t type;
  KelData handle;
  KelData datum;
  KelData reserved[5];  // a word set to 0, then four more zero words
};
struct KelBinaryRec {
  uint16_t type;
  int32_t count;
  unsigned char bytes[];
};

// ---- word-level helpers ------------------------------------------------------

inline bool KvIsImmediate(KelData d) { return (d & 3) == 3; }
inline bool KvIsNullWord(KelData d) { return d == 0 || d == 1; }
inline int32_t KvImmediateValue(KelData d) { return int32_t(intptr_t(d) >> 2); }
inline KelData KvImmediate(int32_t v) { return KelData(intptr_t(v) * 4) | 3; }
inline const KelRecord* KvRecordOf(KelData d) {
  return (d & 3) == 0 || (d & 3) == 1 ? reinterpret_cast<const KelRecord*>(d & ~KelData(1)) : nullptr;
}
// Type code of a record value (marked or not); 0 for null and immediates.
uint16_t KvTypeCode(KelData d);

// ---- process-wide error state -------------------------------------------------

extern int kvErrorCode;
extern char* kvErrorString;
extern char* kvErrorObject;
extern jmp_buf kvErrorHandler;
extern int kvHaveMallocHandler;
extern jmp_buf kvMallocHandler;

// Raised by KvError while a KvErrorCatcher is alive: the way C++ code of this system
// catches value errors without long-jumping over destructors.
class KvException : public std::runtime_error {
public:
  KvException(int code, const std::string& message, const std::string& source);
  int code;
  std::string message;
  std::string source;
};

// While one of these lives, KvError throws KvException instead of jumping or exiting.
class KvErrorCatcher {
public:
  KvErrorCatcher();
  ~KvErrorCatcher();
  KvErrorCatcher(const KvErrorCatcher&) = delete;
  KvErrorCatcher& operator=(const KvErrorCatcher&) = delete;
};

[[noreturn]] void KvError(int code, const char* message, const char* source);

void* KvMalloc(size_t n);
void* KvRealloc(void* block, size_t n);
void KvFree(void* block);
void KvMallocAborter(jmp_buf handler);

// ---- constructors -------------------------------------------------------------

KelData KvMakeArray(int n);
KelData KvTaskMakeArray(int task, int n);
KelData KvMakeStrData(int length, const char* text);
KelData KvTaskMakeStrData(int task, int length, const char* text);
KelData KvMakeWideStrData(int length, const char* wide);
KelData KvTaskMakeWideStrData(int task, int length, const char* wide);
KelData KvMakeBinaryData(int n, const void* bytes);
KelData KvMakeFloatData(double v);
KelData KvTaskMakeFloatData(int task, double v);
KelData KvMakeIntData(int v);
KelData KvTaskMakeIntData(int task, int v);
KelData KvMakeBoolData(int flag);
KelData KvMakeObjectData(KelData handle, KelData datum);
KelData KvTaskMakeObjectData(int task, KelData handle, KelData datum);

// ---- predicates ---------------------------------------------------------------

bool KvIsInt(KelData d);
bool KvIsNumber(KelData d);
bool KvIsFloat(KelData d);
bool KvIsString(KelData d);
bool KvIsArray(KelData d);
bool KvIsBinary(KelData d);
bool KvIsObject(KelData d);
bool KvCanBeString(KelData d);
bool KvIsFloatable(KelData d);

// ---- accessors ----------------------------------------------------------------

int KvArraySize(KelData d);
KelData KvArrayElement(KelData array, int i);
KelData KvArrayFromArray(KelData array, int i);
KelData* KvArrayDataAddr(KelData array);
int KvIntFromDataPtr(KelData d);
int KvIntFromArray(KelData array, int i);
int KvBoolFromDataPtr(KelData d);
int KvBoolFromArray(KelData array, int i);
double KvFloatFromDataPtr(KelData d);
double KvFloatFromArray(KelData array, int i);
const char* KvStrPtrFromDataPtr(KelData d);
const char* KvStrPtrFromArray(KelData array, int i);
const char* KvStrFromDataPtr(KelData d);
const char* KvStrFromArray(KelData array, int i);
int KvBinarySize(KelData d);
unsigned char* KvBinaryBytesPtr(KelData d);
int KvBinaryFromDataPtr(KelData d, unsigned char** bytes);
int KvBinaryFromArray(KelData array, int i, unsigned char** bytes);

// Decimal-comma-tolerant strtod.
double Astrtod(const char* text, char** end);

// Frees the temporary texts made by KvStrFromDataPtr.
void KvFreeTempData();

// ---- array editing ------------------------------------------------------------

KelData KvWriteArray(KelData array, int i, KelData value);
KelData KvTaskWriteArray(int task, KelData array, int i, KelData value);
KelData KvOverwriteArray(KelData array, int i, KelData value);
KelData KvTruncArray(KelData array, int n);
KelData KvTaskTruncArray(int task, KelData array, int n);
KelData KvAppendArray(KelData a, KelData b);
KelData KvTaskAppendArray(int task, KelData a, KelData b);

KelData KvAddStrToArray(KelData array, int i, const char* text);
KelData KvTaskAddStrToArray(int task, KelData array, int i, const char* text);
KelData KvAddWideStrToArray(KelData array, int i, const char* wide);
KelData KvTaskAddWideStrToArray(int task, KelData array, int i, const char* wide);
KelData KvAddBinaryToArray(KelData array, int i, int n, const void* bytes);
KelData KvTaskAddBinaryToArray(int task, KelData array, int i, int n, const void* bytes);
KelData KvAddIntToArray(KelData array, int i, int v);
KelData KvTaskAddIntToArray(int task, KelData array, int i, int v);
KelData KvAddBoolToArray(KelData array, int i, int flag);
KelData KvTaskAddBoolToArray(int task, KelData array, int i, int flag);
KelData KvAddFloatToArray(KelData array, int i, double v);
KelData KvTaskAddFloatToArray(int task, KelData array, int i, double v);
KelData KvAddArrayToArray(KelData array, int i, KelData value);
KelData KvTaskAddArrayToArray(int task, KelData array, int i, KelData value);
KelData KvAddDataToArray(KelData array, int i, KelData value);
KelData KvTaskAddDataToArray(int task, KelData array, int i, KelData value);

// ---- copy and free ------------------------------------------------------------

KelData KvCopyData(KelData d);
KelData KvTaskCopyData(int task, KelData d);
void KvFreeData(KelData d);
void KvTaskFreeData(int task, KelData d);
void KvFreeArrayButNotContents(KelData array);
void KvTaskFreeArrayButNotContents(int task, KelData array);

// Structural equality (numbers compared by value, NaN equal to NaN); for tests and
// callers that compare decoded values.
bool KvDataEqual(KelData a, KelData b);

// ---- wire encoding --------------------------------------------------------------

// Deepest nesting of arrays in a value that the encoders and decoders accept.
constexpr int KV_MAX_DEPTH = 1000;

// Encodes a value as a message (4-byte big-endian length word at headerOffset, then
// the body); returns the total length and hands out a buffer freed with KvFree.
int KvMemWritePacked(KelData d, int headerOffset, char** out, int packed);
int KvMemWrite(KelData d, int headerOffset, char** out);

// Decodes a whole message (length word first); the buffer must hold the length word
// and the body it announces. A malformed message raises KvError 4135.
KelData KvMemRead(const void* message);
// Decodes a body of the given length; a malformed body raises KvError 4135.
KelData KvRPCRead(const void* body, int32_t length);
// The same without raising: 0 and the value in *out, or 4135 with *out null.
int KvRPCReadChecked(const void* body, size_t length, KelData* out);

// Messages: a request [code, value], a reply [0, value] or [1, [code, text,
// source]], with the channel layer's sequence number as a third element. The
// envelope's own array does not count against KV_MAX_DEPTH, so that every value the
// encoders accept travels in a message. Encodes a message like KvMemWritePacked with
// header offset 0; a value nested too deeply raises KvError 4135.
int KvMemWriteMessage(KelData message, int packed, char** out);
// Decodes a message body: 0 and the message in *out, or 4135 with *out null;
// *tooDeep (when given) is set when the refusal was for a value nested beyond
// KV_MAX_DEPTH, which leaves the framing of the stream intact.
int KvReadMessageChecked(const void* body, size_t length, KelData* out, bool* tooDeep);
// How a value nested beyond KV_MAX_DEPTH that came in a message is reported.
constexpr const char* KV_TOO_DEEP_TEXT = "KEL value nested too deeply";

// Whether a body whose first bytes are given can have the announced length.
int KvDataTypeIsSane(int32_t bodyLength, int available, const unsigned char* first);
