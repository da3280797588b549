// KEL data files: one KEL value as 7-bit-safe text, one item per line. This holds
// the item writer and its write buffer, the 6-bit line encoding of binaries, the
// file-mode rules of the access codes, and the item reader shared by the SDK's own
// reader (no host, never raises) and the host's full reader.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

#include "kvvalue.h"

// ---- kinds only the host makes -------------------------------------------------

// The host interpreter's entry block as the writer reads it: type code 20, then the
// entry's name. The SDK never makes one.
struct KelEntryRec {
  uint16_t type;
  char name[];
};

// The class chain of an object, outermost ancestor first. Classes belong to the
// host, which installs this at start; without it an object is written with an empty
// chain.
using KelClassChainFn = std::vector<std::string> (*)(KelData object);
extern KelClassChainFn KelObjectClassChain;

// ---- writing ---------------------------------------------------------------------

// Appends the item lines of a value to the process's write buffer (made on first use).
// A value nested deeper than KV_MAX_DEPTH arrays raises KvError 4135.
void KelWriteOneDatum(KelData d);
// Empties the write buffer, writes the value's items into it and hands out the text
// (NUL-terminated) and its length; the text stays valid until KelDestroyDataBuf.
void KelWriteDataToBuf(KelData d, char** text, int* length);
void KelDestroyDataBuf();

// One encoded line holds this many bytes in this many characters.
constexpr size_t KV_HEX6_BYTES = 60;
constexpr size_t KV_HEX6_CHARS = 80;

// Encodes up to 60 bytes into one 80-character line (no newline); bytes beyond n are
// encoded as zero.
void KvHex6EncodeLine(const unsigned char* bytes, size_t n, char* line);
// Decodes one line into 60 bytes; false when the line is not exactly 80 characters
// of the range 32 to 95.
bool KvHex6DecodeLine(std::string_view line, unsigned char* bytes);

// ---- access codes and file modes ---------------------------------------------------

// Access codes: 0 no access, 1 read, 2 read and write; one for the group, one for
// others. The owner always reads and writes; an existing file keeps its execute bits.
mode_t KvChmodValueFromCodes(const char* path, int groupCode, int othersCode);
// [group code, others code] of an existing file, or of a new one under the umask.
KelData KvFilePermissions(KelData path);

// ---- reading ---------------------------------------------------------------------

// Lines of a text held in memory. A line is handed out without its newline (and,
// once stripCR is set, without a carriage return before it).
class KvLineReader {
public:
  KvLineReader(const char* text, size_t size) : text_(text), size_(size) {}
  // The next line; false at the end of the text.
  bool next(std::string_view& line);
  // Whether the last line handed out ended with a newline.
  bool terminated() const { return terminated_; }
  size_t remaining() const { return size_ - pos_; }
  void stripCR(bool on) { stripCR_ = on; }

private:
  const char* text_;
  size_t size_;
  size_t pos_ = 0;
  bool terminated_ = false;
  bool stripCR_ = false;
};

// What tells the two readers apart.
struct KelReadRules {
  // Host: a malformed item fails the whole read. SDK: the item reads as null.
  bool strict = false;
  // Host: the last line of the text counts without a newline. SDK: it gives null.
  bool unterminatedLastLine = false;
  // Host: "-" is null, "!" an entry block and "&" an object made by these; without
  // them those tags (and every unknown tag) read as null in the lax reader.
  KelData (*makeEntry)(std::string_view name) = nullptr;
  // Object from its name array: element 0 the first name line, the later lines from
  // the last element down to element 1.
  KelData (*makeObject)(const std::vector<std::string>& names) = nullptr;
  // Where "**" lines are collected (the text after the two asterisks), or null.
  std::vector<std::string>* comments = nullptr;
};

// Null items one read adds at most for a text that ends inside arrays: they are
// backed by no text, so their number is bounded on its own.
constexpr long long KV_MAX_MISSING_ITEMS = 1 << 22;

// Reads one item (arrays recursively, at most KV_MAX_DEPTH deep). What is allocated
// follows the text read: an array grows with its items, and a binary is made only
// when the text can hold its lines. When the text ends inside arrays, the lax rules
// read the missing items as null, at most KV_MAX_MISSING_ITEMS in one read. False for
// malformed input under strict rules, and under any rules for a negative or
// overlong count, for more missing items than that, or for nesting beyond the
// limit; *out is then null and nothing leaks.
bool KelReadItem(KvLineReader& in, const KelReadRules& rules, KelData* out);

// SDK reader: item lines of a NUL-terminated text; null for anything malformed.
KelData KvReadKelDatumFromBuf(char* text);
// Reads a whole file with KvReadKelDatumFromBuf; null when it cannot be read whole.
KelData KvReadKelFile(const char* path);
