// CDR streams: alignment is counted from the start of the buffer, or from the start
// of the encapsulation being read or written, so that an encapsulation decodes the
// same wherever it is embedded. Reads never pass the end of the buffer or of the
// innermost encapsulation; writes grow the buffer through the owner's function.
#include "cdr.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "kvorbexc.h"
#include "xlt.h"

namespace {

// Moves typed values between a byte buffer and the program, using one position, index_, for both
// reading and writing. Numbers at the position go through put and get, which align, check the
// bounds, move the octets and advance. The typed methods convert to and from the raw bits, and
// encode and decode choose among them by type number. mode_ (byte order) and base_ (alignment
// origin) decide how octets are laid out: opening an encapsulation saves both, closing it restores
// them, and init_writer and init_reader reset them. Failed checks leave as exceptions.
constexpr uint32_t kTypeSize[] = {1, 1, 1, 2, 2, 4, 4, 4, 4, 4, 8};

// The number of width octets at the offset, in the byte order of the mode (1
// little-endian); octets the reader does not hold are a read past the end.
uint64_t NumberAt(const KvByteReader& bytes, size_t at, int width, int mode) {
  try {
    switch (width) {
      case 1: return bytes.u8At(at);
      case 2: return mode ? bytes.le16At(at) : bytes.be16At(at);
      case 4: return mode ? bytes.le32At(at) : bytes.be32At(at);
      default: {
        // Eight octets are put together from two 32-bit halves. Big-endian has the high half
        // first, little-endian has it four octets later.
        uint64_t high = mode ? bytes.le32At(at + 4) : bytes.be32At(at);
        uint64_t low = mode ? bytes.le32At(at) : bytes.be32At(at + 4);
        return high << 32 | low;
      }
    }
  } catch (const KvByteError&) {
    cdr_read_past_end();
  }
}

}  // namespace

void kvorb_throw_translated(const char* text) { throw kvorb_exception(XLT(text), 1); }

void cdr_read_past_end() { kvorb_throw_translated("CDR Exception: Read past the end of the message."); }

// The enum value indexes kTypeSize, so the two must keep the same order: CDR_STRING (9) gives 4,
// the size of its length word, and CDR_DOUBLE (10) gives 8. The unsigned cast turns a negative
// number into a large one, so it gives 0 like other unknown types.
uint32_t cdr_type_size(CDR_BASE_TYPE type) { return unsigned(type) <= CDR_DOUBLE ? kTypeSize[type] : 0; }

cdr::cdr(char* buffer, uint32_t size, cdr_grow_fn grow, void* growArgument)
    : size_(size), buffer_(buffer), grow_(grow), growArgument_(growArgument) {}

// Leaves the buffer, its size and the grow function alone, so a writer can start again in the same
// buffer and still grow. Any encapsulation left open is forgotten.
void cdr::init_writer(int mode, uint32_t index) {
  mode_ = mode;
  index_ = index;
  base_ = 0;
  readEncaps_.clear();
  writeEncapStart_ = -1;
}

void cdr::init_reader(int mode, uint32_t index) {
  init_writer(mode, index);
  // Without a grow function, chk_buf_size throws as soon as more than the present size is needed.
  grow_ = nullptr;
  growArgument_ = nullptr;
}

void cdr::set_index(uint32_t index) {
  // An index equal to the size is accepted: it is the position after the last octet. The check is
  // against the whole buffer, not the innermost encapsulation.
  if (index > size_) cdr_read_past_end();
  index_ = index;
}

// ---- room and bounds ----------------------------------------------------------------

void cdr::chk_buf_size(uint64_t needed) {
  // One call of the owner's function may add too little, so it is repeated: with steps of 128, a
  // need of 700 from 384 goes through 512 and 640 to 768. A result that is not larger than the
  // present size ends in an exception, as otherwise the loop would not finish. The function may
  // move buffer_, so pointers into it must be taken after this call.
  while (needed > size_) {
    int64_t grown = grow_ ? grow_(&buffer_, growArgument_) : -1;
    if (grown <= int64_t(size_)) kvorb_throw_translated("Memory Exception: in cdr alloc_mem_fn");
    size_ = uint32_t(grown);
  }
}

KvByteReader cdr::readable() const {
  // The smaller end counts, because set_buffer can install a shorter buffer while an encapsulation
  // is still open.
  uint32_t end = readEncaps_.empty() ? size_ : std::min(readEncaps_.back().end, size_);
  return KvByteReader(buffer_, end);
}

void cdr::need(uint32_t n) const {
  if (!readable().fits(index_, n)) cdr_read_past_end();
}

void cdr::align(uint32_t size) {
  // Rounds the distance from base_, not the index itself. With base_ 18, index_ 19 and size 4, the
  // distance 1 becomes 4 and index_ becomes 22, although 22 is no multiple of 4. index_ must not
  // lie before base_, or the unsigned difference wraps.
  uint32_t rel = index_ - base_;
  uint32_t aligned = (rel + size - 1) / size * size;
  index_ = base_ + aligned;
}

void cdr::align_index(CDR_BASE_TYPE type) {
  uint32_t size = cdr_type_size(type);
  // Size 0 has to return here, since align divides by it.
  if (!size) return;
  align(size);
  if (grow_) chk_buf_size(uint64_t(index_) + size);
}

// Makes no bounds check; the next read or write at the position does.
void cdr::advance_index(CDR_BASE_TYPE type) { index_ += cdr_type_size(type); }

// ---- primitives in the stream's byte order --------------------------------------------

void cdr::put_at(uint32_t at, uint64_t value, int width) {
  if (uint64_t(at) + width > size_) chk_buf_size(uint64_t(at) + width);
  // Taken after the growth above, which may have moved the buffer.
  auto* p = reinterpret_cast<unsigned char*>(buffer_) + at;
  for (int i = 0; i < width; i++) {
    // Shifting makes the result independent of the host's byte order: 0x0102 in two octets is
    // written 01 02 in mode 0 and 02 01 in mode 1.
    int shift = mode_ ? 8 * i : 8 * (width - 1 - i);
    p[i] = static_cast<unsigned char>(value >> shift);
  }
}

void cdr::put(uint64_t value, int width) {
  // Octets skipped by the alignment are not written and keep what the buffer held.
  align(width);
  chk_buf_size(uint64_t(index_) + width);
  put_at(index_, value, width);
  index_ += width;
}

uint64_t cdr::get(int width) {
  align(width);
  // If this throws, index_ is already aligned but not advanced past the value.
  uint64_t value = NumberAt(readable(), index_, width, mode_);
  index_ += width;
  return value;
}

void cdr::write_boolean(CORBA_BOOL value) { write_char(value ? 1 : 0); }
// A char is 7-bit on the wire.
void cdr::write_char(char value) { put(uint8_t(value) & 0x7F, 1); }
void cdr::write_octet(unsigned char value) { put(value, 1); }
void cdr::write_short(int16_t value) { put(uint16_t(value), 2); }
void cdr::write_ushort(uint16_t value) { put(value, 2); }
void cdr::write_long(int32_t value) { put(uint32_t(value), 4); }
void cdr::write_ulong(uint32_t value) { put(value, 4); }

void cdr::write_float(float value) {
  uint32_t bits;
  // Copies the bit pattern so that put can order its octets like those of an integer.
  std::memcpy(&bits, &value, 4);
  put(bits, 4);
}

void cdr::write_double(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, 8);
  put(bits, 8);
}

void cdr::write_string(const char* text) {
  if (!text) text = "";
  // The length on the wire counts the closing zero: "abc" is written as 4 and four octets, and a
  // null or empty text as 1 and a single zero.
  size_t n = std::strlen(text) + 1;
  write_ulong(uint32_t(n));
  write_octets(text, uint32_t(n));
}

void cdr::write_octets(const void* bytes, uint32_t n) {
  chk_buf_size(uint64_t(index_) + n);
  // The source must lie outside this buffer, which the growth above may have moved. An empty run
  // may come with a null pointer, so memcpy is skipped for it.
  if (n) std::memcpy(buffer_ + index_, bytes, n);
  index_ += n;
}

char cdr::read_char() { return char(get(1) & 0x7F); }
unsigned char cdr::read_octet() { return static_cast<unsigned char>(get(1)); }
int16_t cdr::read_short() { return int16_t(get(2)); }
uint16_t cdr::read_ushort() { return uint16_t(get(2)); }
int32_t cdr::read_long() { return int32_t(uint32_t(get(4))); }
uint32_t cdr::read_ulong() { return uint32_t(get(4)); }
uint32_t cdr::read_enum() { return uint32_t(get(4)); }

float cdr::read_float() {
  uint32_t bits = uint32_t(get(4));
  float value;
  std::memcpy(&value, &bits, 4);
  return value;
}

double cdr::read_double() {
  uint64_t bits = get(8);
  double value;
  std::memcpy(&value, &bits, 8);
  return value;
}

char* cdr::read_string() {
  uint32_t length = read_ulong();
  // Checked before the text is touched, so a length beyond the readable octets throws without
  // allocating.
  need(length);
  const char* start = buffer_ + index_;
  // The text ends at the first zero, or after length octets if there is none. The position still
  // advances by the whole length, which keeps the following items in place. Length 0 gives an
  // empty text.
  size_t n = strnlen(start, length);
  char* text = static_cast<char*>(std::malloc(n + 1));
  std::memcpy(text, start, n);
  text[n] = 0;
  index_ += length;
  return text;
}

unsigned char* cdr::read_octets(int32_t n, uint32_t* count) {
  uint32_t take;
  if (n == -1) {
    // Keeps the subtraction below from wrapping when the position lies past the end.
    if (index_ > size_) cdr_read_past_end();
    take = size_ - index_;
  } else {
    if (n < 0) cdr_read_past_end();
    take = uint32_t(n);
  }
  need(take);
  // At least one octet is requested, because malloc(0) may return null.
  auto* block = static_cast<unsigned char*>(std::malloc(take ? take : 1));
  if (take) std::memcpy(block, buffer_ + index_, take);
  index_ += take;
  if (count) *count = take;
  return block;
}

std::vector<unsigned char> cdr::read_octet_sequence() {
  uint32_t n = read_ulong();
  need(n);
  const auto* start = reinterpret_cast<const unsigned char*>(buffer_) + index_;
  index_ += n;
  return std::vector<unsigned char>(start, start + n);
}

void cdr::skip_octets(uint32_t n) {
  need(n);
  index_ += n;
}

void cdr::write_octet_at(uint32_t at, unsigned char value) { put_at(at, value, 1); }
void cdr::write_long_at(uint32_t at, int32_t value) { put_at(at, uint32_t(value), 4); }
unsigned char cdr::read_octet_at(uint32_t at) const {
  // Checked against the whole buffer, so an offset outside the encapsulation being read is
  // allowed.
  return static_cast<unsigned char>(NumberAt(KvByteReader(buffer_, size_), at, 1, mode_));
}
int32_t cdr::read_long_at(uint32_t at) const {
  return int32_t(uint32_t(NumberAt(KvByteReader(buffer_, size_), at, 4, mode_)));
}

// ---- macro-language values ---------------------------------------------------------------

void cdr::encode(data_any value, CDR_BASE_TYPE type) {
  switch (type) {
    case CDR_CHAR: write_char(KvStrPtrFromDataPtr(value)[0]); break;
    case CDR_OCTET: write_octet(static_cast<unsigned char>(KvStrPtrFromDataPtr(value)[0])); break;
    case CDR_BOOLEAN: write_boolean(KvIntFromDataPtr(value) != 0); break;
    case CDR_SHORT: write_short(int16_t(KvIntFromDataPtr(value))); break;
    case CDR_USHORT: write_ushort(uint16_t(KvIntFromDataPtr(value))); break;
    case CDR_LONG:
    case CDR_ULONG:
    case CDR_ENUM: {
      // An unsigned value above the integer range arrives as a number.
      double d = KvFloatFromDataPtr(value);
      // 3000000000 takes the first branch and keeps its value; -1 takes the second and is written
      // as 0xFFFFFFFF.
      write_ulong(d >= 2147483648.0 && d < 4294967296.0 ? uint32_t(d) : uint32_t(KvIntFromDataPtr(value)));
      break;
    }
    case CDR_FLOAT: write_float(float(KvFloatFromDataPtr(value))); break;
    case CDR_DOUBLE: write_double(KvFloatFromDataPtr(value)); break;
    case CDR_STRING: write_string(KvStrFromDataPtr(value)); break;
  }
}

data_any cdr::decode(CDR_BASE_TYPE type) {
  switch (type) {
    case CDR_CHAR: {
      char c = read_char();
      return KvMakeStrData(1, &c);
    }
    case CDR_OCTET: {
      char c = char(read_octet());
      return KvMakeStrData(1, &c);
    }
    case CDR_BOOLEAN: return KvMakeIntData(read_octet());
    case CDR_SHORT: return KvMakeIntData(read_short());
    case CDR_USHORT: return KvMakeIntData(read_ushort());
    case CDR_LONG: return KvMakeIntData(read_long());
    case CDR_ULONG:
    case CDR_ENUM: {
      uint32_t u = read_ulong();
      // A value above the signed range is returned as a floating number: 3000000000 becomes
      // 3000000000.0 rather than a negative integer.
      return u > 2147483647u ? KvMakeFloatData(double(u)) : KvMakeIntData(int(u));
    }
    case CDR_FLOAT: return KvMakeFloatData(read_float());
    case CDR_DOUBLE: return KvMakeFloatData(read_double());
    case CDR_STRING: {
      char* text = read_string();
      data_any v = KvMakeStrData(-1, text);
      std::free(text);
      return v;
    }
  }
  return 0;
}

// ---- encapsulations ----------------------------------------------------------------------

void cdr::write_encapsulation(IIOP_BYTE_ORDER order, int begin) {
  if (begin) {
    write_long(0);
    // Taken after write_long, which may have aligned first. From index 13 the length word goes to
    // 16, the contents start at 20 and base_ becomes 20.
    writeEncapStart_ = index_ - 4;
    writeEncapBase_ = base_;
    writeEncapMode_ = mode_;
    base_ = index_;
    // The contents are written in the order the octet declares.
    mode_ = order ? 1 : 0;
    write_octet(uint8_t(mode_));
    return;
  }
  if (writeEncapStart_ < 0) return;
  uint32_t start = uint32_t(writeEncapStart_) + 4;
  // Restored before the length is filled in, because the length word belongs to the enclosing byte
  // order. In the example above, closing at index 28 stores 8, which includes the byte-order
  // octet.
  mode_ = writeEncapMode_;
  write_long_at(uint32_t(writeEncapStart_), int32_t(index_ - start));
  base_ = writeEncapBase_;
  writeEncapStart_ = -1;
}

uint32_t cdr::read_encapsulation() {
  uint32_t length = read_ulong();
  need(length);
  // Even an empty encapsulation holds its byte-order octet, so length 0 is refused.
  if (length == 0) cdr_read_past_end();
  // The enclosing state is saved before base_ and mode_ change, and the end is in force before the
  // octet is read. Nested encapsulations stack here.
  readEncaps_.push_back({index_ + length, mode_, base_});
  encapLength_ = length;
  base_ = index_;
  mode_ = read_octet() ? 1 : 0;
  return length;
}

void cdr::end_encapsulation() {
  if (readEncaps_.empty()) return;
  Encapsulation e = readEncaps_.back();
  readEncaps_.pop_back();
  // Jumps to the recorded end however much was read, so members the caller did not read are
  // skipped.
  index_ = e.end;
  mode_ = e.mode;
  base_ = e.base;
}

void* cdr::buffer(CDR_BASE_TYPE type) {
  uint32_t size = cdr_type_size(type);
  if (!size) return nullptr;
  if (type == CDR_LONG || type == CDR_ULONG) {
    uint32_t v = read_ulong();
    void* block = std::malloc(4);
    std::memcpy(block, &v, 4);
    return block;
  }
  // For the other types nothing is read: the position is aligned but not advanced, and the block
  // is zeroed.
  align(size);
  return std::calloc(1, size);
}
