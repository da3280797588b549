// KEL data files: the item writer and its process-wide write buffer, the 6-bit line
// encoding of binaries, access codes and file modes, and the one item reader behind
// both the SDK's reader and the host's. Readers trust nothing: what they allocate
// follows the text actually read, never a count alone.
#include "kvdatafile.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

KelClassChainFn KelObjectClassChain = nullptr;

// ---- the write buffer --------------------------------------------------------------

namespace {

char* writeBuf = nullptr;
size_t writeLen = 0;
size_t writeCap = 0;

void Put(const char* p, size_t n) {
  size_t need = writeLen + n + 1;  // keep room for the terminator
  if (need > writeCap) {
    size_t cap = writeCap == 0 && need <= 2000 ? 2000 : 2 * need;
    writeBuf = static_cast<char*>(KvRealloc(writeBuf, cap));
    writeCap = cap;
  }
  std::memcpy(writeBuf + writeLen, p, n);
  writeLen += n;
  writeBuf[writeLen] = '\0';
}

void Put(std::string_view s) { Put(s.data(), s.size()); }

void PutTagged(char tag, long long n) {
  char line[32];
  int len = std::snprintf(line, sizeof line, "%c%lld\n", tag, n);
  Put(line, size_t(len));
}

void PutString(const char* text) {
  const char* newline = std::strchr(text, '\n');
  if (!newline) {
    Put("\"", 1);
    Put(text, std::strlen(text));
    Put("\n", 1);
    return;
  }
  // Newlines travel as backslash-n, so the backslash itself must be doubled.
  Put("'", 1);
  const char* run = text;
  for (const char* p = text; *p; ++p) {
    if (*p != '\n' && *p != '\\') continue;
    Put(run, size_t(p - run));
    Put(*p == '\n' ? "\\n" : "\\\\", 2);
    run = p + 1;
  }
  Put(run, std::strlen(run));
  Put("\n", 1);
}

void PutBinary(const KelBinaryRec* rec) {
  PutTagged('%', rec->count);
  char line[KV_HEX6_CHARS + 1];
  line[KV_HEX6_CHARS] = '\n';
  for (size_t off = 0; off < size_t(rec->count); off += KV_HEX6_BYTES) {
    KvHex6EncodeLine(rec->bytes + off, std::min(KV_HEX6_BYTES, size_t(rec->count) - off), line);
    Put(line, sizeof line);
  }
}

void WriteItem(KelData d, int depth) {
  if (KvIsNullWord(d)) return Put("-\n", 2);
  if (KvIsImmediate(d)) return PutTagged('#', KvImmediateValue(d));
  const KelRecord* rec = KvRecordOf(d);
  switch (KvTypeCode(d)) {
    case KV_TYPE_NUMBER: {
      char line[40];
      int len = std::snprintf(line, sizeof line, ".%.16g\n",
                              reinterpret_cast<const KelNumberRec*>(rec)->value);
      return Put(line, size_t(len));
    }
    case KV_TYPE_STRING:
      return PutString(reinterpret_cast<const KelStringRec*>(rec)->text);
    case KV_TYPE_ARRAY: {
      // The readers refuse deeper values; refusing them here keeps every file readable.
      if (depth >= KV_MAX_DEPTH) KvError(KV_ERR_MISUSE, "KEL value nested too deeply to write", "");
      const KelArrayRec* a = reinterpret_cast<const KelArrayRec*>(rec);
      PutTagged('@', a->count);
      for (int32_t i = 0; i < a->count; ++i) WriteItem(a->slots[i], depth + 1);
      return;
    }
    case KV_TYPE_ENTRY:
      Put("!", 1);
      Put(reinterpret_cast<const KelEntryRec*>(rec)->name);
      return Put("\n", 1);
    case KV_TYPE_OBJECT: {
      std::vector<std::string> chain;
      if (KelObjectClassChain) chain = KelObjectClassChain(d);
      PutTagged('&', (long long)chain.size());
      for (const std::string& name : chain) {
        Put("'", 1);
        Put(name);
        Put("\n", 1);
      }
      return;
    }
    case KV_TYPE_BINARY:
      return PutBinary(reinterpret_cast<const KelBinaryRec*>(rec));
    default:
      return Put("-\n", 2);
  }
}

}  // namespace

void KelWriteOneDatum(KelData d) { WriteItem(d, 0); }

void KelWriteDataToBuf(KelData d, char** text, int* length) {
  writeLen = 0;
  Put("", 0);  // a value of nothing still hands out an allocated, terminated text
  WriteItem(d, 0);
  if (writeLen > size_t(INT_MAX)) {
    KelDestroyDataBuf();
    KvError(KV_ERR_MISUSE, "KEL data text longer than 2 GB", "");
  }
  *text = writeBuf;
  *length = int(writeLen);
}

void KelDestroyDataBuf() {
  KvFree(writeBuf);
  writeBuf = nullptr;
  writeLen = writeCap = 0;
}

// ---- hex6 --------------------------------------------------------------------------

void KvHex6EncodeLine(const unsigned char* bytes, size_t n, char* line) {
  unsigned char b[KV_HEX6_BYTES] = {};
  std::memcpy(b, bytes, std::min(n, KV_HEX6_BYTES));
  for (size_t i = 0; i < KV_HEX6_BYTES; ++i) line[i] = char(32 + (b[i] & 63));
  for (size_t g = 0; g < KV_HEX6_BYTES / 3; ++g) {
    const unsigned char* t = b + 3 * g;
    line[KV_HEX6_BYTES + g] = char(32 + (t[0] >> 6) * 16 + (t[1] >> 6) * 4 + (t[2] >> 6));
  }
}

bool KvHex6DecodeLine(std::string_view line, unsigned char* bytes) {
  if (line.size() != KV_HEX6_CHARS) return false;
  for (char c : line)
    if (c < 32 || c > 95) return false;
  for (size_t g = 0; g < KV_HEX6_BYTES / 3; ++g) {
    int top = line[KV_HEX6_BYTES + g] - 32;
    for (int k = 0; k < 3; ++k) {
      size_t i = 3 * g + size_t(k);
      int high = (top >> (4 - 2 * k)) & 3;
      bytes[i] = (unsigned char)(((line[i] - 32) & 63) | high << 6);
    }
  }
  return true;
}

// ---- access codes --------------------------------------------------------------------

mode_t KvChmodValueFromCodes(const char* path, int groupCode, int othersCode) {
  mode_t mode = groupCode == 1 ? 0640 : groupCode == 2 ? 0660 : 0600;
  if (othersCode == 1) mode |= 0004;
  if (othersCode == 2) mode |= 0006;
  struct stat st;
  if (path && stat(path, &st) == 0) mode |= st.st_mode & 0111;
  return mode;
}

KelData KvFilePermissions(KelData path) {
  const char* text = KvStrPtrFromDataPtr(path);
  struct stat st;
  mode_t mode;
  if (*text && stat(text, &st) == 0) {
    mode = st.st_mode;
  } else {
    mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  auto code = [](mode_t bits, mode_t read, mode_t write) {
    return (bits & (read | write)) == (read | write) ? 2 : bits & read ? 1 : 0;
  };
  KelData codes = KvMakeArray(2);
  KvArrayDataAddr(codes)[0] = KvImmediate(code(mode, S_IRGRP, S_IWGRP));
  KvArrayDataAddr(codes)[1] = KvImmediate(code(mode, S_IROTH, S_IWOTH));
  return codes;
}

// ---- reading -------------------------------------------------------------------------

bool KvLineReader::next(std::string_view& line) {
  if (pos_ >= size_) return false;
  const char* start = text_ + pos_;
  const char* nl = static_cast<const char*>(std::memchr(start, '\n', size_ - pos_));
  size_t len = nl ? size_t(nl - start) : size_ - pos_;
  terminated_ = nl != nullptr;
  pos_ += len + (nl ? 1 : 0);
  if (stripCR_ && len > 0 && start[len - 1] == '\r') --len;
  line = std::string_view(start, len);
  return true;
}

namespace {

// Decimal like atoi: optional sign, digits, anything after them ignored; saturates
// instead of overflowing.
long long ParseDecimal(std::string_view s) {
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  long long v = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    if (v > (LLONG_MAX - 9) / 10) return negative ? LLONG_MIN : LLONG_MAX;
    v = v * 10 + (s[i] - '0');
  }
  return negative ? -v : v;
}

KelData MakeInteger(std::string_view payload) {
  long long v = ParseDecimal(payload);
  if (v >= INT_MIN && v <= INT_MAX) return KvMakeIntData(int(v));
  return KvMakeFloatData(double(v));
}

KelData MakeNumber(std::string_view payload) {
  std::string text(payload);
  return KvMakeFloatData(std::strtod(text.c_str(), nullptr));
}

KelData MakeEscapedString(std::string_view payload) {
  std::string text;
  text.reserve(payload.size());
  for (size_t i = 0; i < payload.size(); ++i) {
    if (payload[i] != '\\') {
      text += payload[i];
    } else if (i + 1 < payload.size()) {
      ++i;
      text += payload[i] == 'n' ? '\n' : payload[i];
    }
  }
  return KvMakeStrData(int(text.size()), text.c_str());
}

class ItemReader {
public:
  ItemReader(KvLineReader& in, const KelReadRules& rules) : in_(in), rules_(rules) {}

  // False for malformed input under strict rules and for refused counts and depths;
  // otherwise a malformed item is null.
  bool item(KelData* out, int depth) {
    *out = KV_NULL;
    std::string_view line;
    for (;;) {
      if (!nextLine(line) || line.empty()) return malformed();
      std::string_view payload = line.substr(1);
      switch (line[0]) {
        case '*':
          if (rules_.comments && !payload.empty() && payload[0] == '*')
            rules_.comments->emplace_back(payload.substr(1));
          continue;
        case ':':
          continue;
        case '-':
          return true;
        case '#':
          *out = MakeInteger(payload);
          return true;
        case '.':
          *out = MakeNumber(payload);
          return true;
        case '"':
          // The copy stops after the payload's length, so no terminator is needed.
          *out = KvMakeStrData(int(payload.size()), payload.data());
          return true;
        case '\'':
          *out = MakeEscapedString(payload);
          return true;
        case '@':
          return array(payload, out, depth);
        case '%':
          return binary(payload, out);
        case '!':
          if (!rules_.makeEntry) return malformed();
          *out = rules_.makeEntry(payload);
          return true;
        case '&':
          if (!rules_.makeObject) return malformed();
          return object(payload, out);
        default:
          return malformed();
      }
    }
  }

private:
  bool nextLine(std::string_view& line) {
    if (!in_.next(line)) return false;
    return in_.terminated() || rules_.unterminatedLastLine;
  }

  bool malformed() const { return !rules_.strict; }
  // Counts no writer makes and nesting beyond the limit end the whole read under any
  // rules: no reader can have meant them.
  static bool refused() { return false; }

  // A count of items, each at least one character and a newline (the last perhaps
  // without its newline), must fit in what remains.
  bool countFits(long long n, size_t minChars) const {
    return n >= 0 && n <= INT_MAX && (unsigned long long)n <= (in_.remaining() + 1) / minChars;
  }

  // The array grows with the items actually read, so its memory follows the text. A
  // text that ends early leaves the remaining items null under the lax rules (the
  // strict rules fail at the first missing item); those nulls are not backed by any
  // text, so one read fills at most KV_MAX_MISSING_ITEMS of them and is refused beyond.
  bool array(std::string_view payload, KelData* out, int depth) {
    long long n = ParseDecimal(payload);
    if (depth >= KV_MAX_DEPTH || n < 0 || n > INT_MAX) return refused();
    KelData a = KvMakeArray(0);
    int i = 0;
    for (; i < n && (in_.remaining() > 0 || rules_.strict); ++i) {
      KelData element;
      if (!item(&element, depth + 1)) {
        KvFreeData(a);
        return false;
      }
      a = KvWriteArray(a, i, element);
    }
    if (i < n) {
      if (n - i > missingLeft_) {
        KvFreeData(a);
        return refused();
      }
      missingLeft_ -= n - i;
      a = KvWriteArray(a, int(n - 1), KV_NULL);
    }
    *out = a;
    return true;
  }

  // A binary whose lines the text cannot hold is not allocated: its lines are read
  // up to the one that is missing, which makes it malformed like any binary cut short.
  bool binary(std::string_view payload, KelData* out) {
    long long n = ParseDecimal(payload);
    if (n < 0 || n > INT_MAX) return refused();
    long long lines = (n + KV_HEX6_BYTES - 1) / KV_HEX6_BYTES;
    KelData b = countFits(lines, KV_HEX6_CHARS + 1) ? KvMakeBinaryData(int(n), nullptr) : KV_NULL;
    unsigned char decoded[KV_HEX6_BYTES];
    std::string_view line;
    for (long long off = 0; off < n; off += KV_HEX6_BYTES) {
      if (!nextLine(line) || !KvHex6DecodeLine(line, decoded)) {
        KvFreeData(b);
        return malformed();
      }
      if (b) std::memcpy(KvBinaryBytesPtr(b) + off, decoded, size_t(std::min<long long>(KV_HEX6_BYTES, n - off)));
    }
    if (!b) return malformed();
    *out = b;
    return true;
  }

  bool object(std::string_view payload, KelData* out) {
    long long n = ParseDecimal(payload);
    if (!countFits(n, 2)) return refused();
    std::vector<std::string> names(static_cast<size_t>(n));
    std::string_view line;
    for (long long i = 0; i < n; ++i) {
      if (!nextLine(line) || line.empty() || line[0] != '\'') return malformed();
      names[i == 0 ? 0 : size_t(n - i)] = std::string(line.substr(1));
    }
    *out = rules_.makeObject(names);
    return true;
  }

  KvLineReader& in_;
  const KelReadRules& rules_;
  long long missingLeft_ = KV_MAX_MISSING_ITEMS;
};

}  // namespace

bool KelReadItem(KvLineReader& in, const KelReadRules& rules, KelData* out) {
  return ItemReader(in, rules).item(out, 0);
}

KelData KvReadKelDatumFromBuf(char* text) {
  size_t size = std::strlen(text);
  // A carriage return ending the first line means every line ends with one.
  KvLineReader in(text, size);
  std::string_view first;
  bool cr = in.next(first) && !first.empty() && first.back() == '\r';
  in = KvLineReader(text, size);
  in.stripCR(cr);
  KelData d;
  KelReadItem(in, KelReadRules{}, &d);
  return d;
}

KelData KvReadKelFile(const char* path) {
  FILE* f = std::fopen(path, "rb");
  if (!f) return KV_NULL;
  std::string text;
  char chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) text.append(chunk, n);
  bool whole = !std::ferror(f);
  std::fclose(f);
  if (!whole) return KV_NULL;
  return KvReadKelDatumFromBuf(text.data());
}
