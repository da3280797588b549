/*
 * Turns bytes of a caller's block into integers and doubles and back, building each value byte by
 * byte so that the machine's own order does not matter. A cursor call such as read_uint4() gets
 * its address from cursor(), passes it to the addressed overload and then steps index by the size
 * of the type. The addressed overloads check the range themselves through inside() and take the
 * byte order from mode, where non-zero means little-endian. Doubles are first arranged with the
 * sign byte last, the form the two static IEEE functions work on.
 */
#include "pptiobuf.h"

#include <cmath>
#include <cstring>

// Indexed by PPT_BASE_TYPE, so the entries must keep the order of that enum: PPT_INT4 is 5 and
// entry 5 is 4 bytes.
const int32_t ppt_iobuf::PPT_BASE_SIZES[9] = {1, 1, 1, 2, 2, 4, 4, 8, 0};

// A negative size becomes 0, so every access that needs a byte then fails its range check.
ppt_iobuf::ppt_iobuf(char* d, int n) : index(0), size(n < 0 ? 0 : n), mode(1), data(d) {}

// The index is stored unchecked; a negative or too large one is caught by cursor() at the next
// access.
void ppt_iobuf::init_reader(int m, int i) {
  mode = m;
  index = i;
}
void ppt_iobuf::init_writer(int m, int i) { init_reader(m, i); }
void ppt_iobuf::set_mode(int m) { mode = m; }
void ppt_iobuf::advance_index(PPT_BASE_TYPE t) { index += PPT_BASE_SIZES[t]; }
void ppt_iobuf::rewind_index(PPT_BASE_TYPE t) { index -= PPT_BASE_SIZES[t]; }

// The sum is made in 64 bits, so a large n cannot wrap round and pass the test.
bool ppt_iobuf::inside(const char* at, int n) const {
  if (!data || !at || n < 0 || at < data) return false;
  const auto offset = static_cast<int64_t>(at - data);
  return offset + n <= size;
}
const char* ppt_iobuf::cursor(int n) const {
  if (!data || index < 0 || static_cast<int64_t>(index) + n > size) return nullptr;
  return data + index;
}

// Does no range check, so callers must have checked two bytes first. The order is a parameter
// rather than mode so that read_sint2(int) can ask for the opposite one. Unsigned bytes keep 0x80
// and above from being sign-extended into the other half.
uint16_t ppt_iobuf::get16(const char* at, bool littleEndian) const {
  const auto* p = reinterpret_cast<const unsigned char*>(at);
  return littleEndian ? uint16_t(p[0] | p[1] << 8) : uint16_t(p[0] << 8 | p[1]);
}
void ppt_iobuf::put16(char* at, uint16_t v) const {
  auto* p = reinterpret_cast<unsigned char*>(at);
  if (mode) {
    p[0] = uint8_t(v), p[1] = uint8_t(v >> 8);
  } else {
    p[0] = uint8_t(v >> 8), p[1] = uint8_t(v);
  }
}

// Addressed reads.
void ppt_iobuf::read_ubyte(const char* at, unsigned char* out) const {
  *out = inside(at, 1) ? static_cast<unsigned char>(*at) : 0;
}
void ppt_iobuf::read_bool(const char* at, unsigned char* out) const { read_ubyte(at, out); }
// Characters are seven bits wide here: 0xC1 reads as 0x41.
void ppt_iobuf::read_char(const char* at, char* out) const { *out = inside(at, 1) ? char(*at & 0x7F) : 0; }
void ppt_iobuf::read_ubytes(const char* at, int n, char* out) const {
  if (n <= 0) return;
  // Zeroing first makes the copy all or nothing: a range that is partly outside gives n zeros, not
  // the bytes that were available.
  std::memset(out, 0, size_t(n));
  if (inside(at, n)) std::memcpy(out, at, size_t(n));
}
void ppt_iobuf::read_uint2(const char* at, uint16_t* out) const { *out = inside(at, 2) ? get16(at, mode != 0) : 0; }
void ppt_iobuf::read_sint2(const char* at, int16_t* out) const {
  uint16_t v = 0;
  read_uint2(at, &v);
  *out = static_cast<int16_t>(v);
}
void ppt_iobuf::read_uint4(const char* at, uint32_t* out) const {
  if (!inside(at, 4)) {
    *out = 0;
    return;
  }
  // The halves are 32 bits wide so that the shift by 16 stays unsigned. Bytes 78 56 34 12 give
  // 0x5678 and 0x1234 in little-endian mode, joined as 0x12345678; otherwise 0x7856 and 0x3412,
  // joined as 0x78563412.
  const uint32_t first = get16(at, mode != 0), second = get16(at + 2, mode != 0);
  *out = mode ? (second << 16 | first) : (first << 16 | second);
}
void ppt_iobuf::read_sint4(const char* at, int32_t* out) const {
  uint32_t v = 0;
  read_uint4(at, &v);
  *out = static_cast<int32_t>(v);
}
void ppt_iobuf::read_double(const char* at, double* out) const {
  if (!inside(at, 8)) {
    *out = 0;
    return;
  }
  unsigned char bytes[8];
  // Reverses big-endian input so that the sign byte lands in bytes[7] in either mode.
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(at[mode ? i : 7 - i]);
  *out = Read8ByteIeee(bytes, 8);
}

// Addressed writes.
void ppt_iobuf::write_ubyte(char* at, unsigned char v) {
  if (inside(at, 1)) *at = static_cast<char>(v);
}
void ppt_iobuf::write_char(char* at, char v) {
  if (inside(at, 1)) *at = char(v & 0x7F);
}
void ppt_iobuf::write_uint2(char* at, uint16_t v) {
  if (inside(at, 2)) put16(at, v);
}
void ppt_iobuf::write_sint2(char* at, int16_t v) { write_uint2(at, static_cast<uint16_t>(v)); }
void ppt_iobuf::write_uint4(char* at, uint32_t v) {
  if (!inside(at, 4)) return;
  // Both the order of the halves and, in put16(), the order within each half follow mode; changing
  // just one would give a mixed layout.
  put16(at, uint16_t(mode ? v : v >> 16));
  put16(at + 2, uint16_t(mode ? v >> 16 : v));
}
void ppt_iobuf::write_sint4(char* at, int32_t v) { write_uint4(at, static_cast<uint32_t>(v)); }
void ppt_iobuf::write_double(char* at, double v) {
  if (!inside(at, 8)) return;
  unsigned char bytes[8];
  Write8ByteIeee(bytes, v);
  for (int i = 0; i < 8; ++i) at[mode ? i : 7 - i] = static_cast<char>(bytes[i]);
}
void ppt_iobuf::msg_len(char* at, uint32_t n) { write_uint4(at, n); }
int ppt_iobuf::print_buf(int start, int) const { return start; }

// Cursor reads: decode through the addressed form, then move, only when the
// bytes are there.
uint8_t ppt_iobuf::read_ubyte() {
  const char* at = cursor(1);
  if (!at) return 0;
  unsigned char v = 0;
  read_ubyte(at, &v);
  advance_index(PPT_UBYTE);
  return v;
}
uint8_t ppt_iobuf::read_bool() { return read_ubyte(); }
char ppt_iobuf::read_char() {
  const char* at = cursor(1);
  if (!at) return 0;
  char v = 0;
  read_char(at, &v);
  advance_index(PPT_CHAR);
  return v;
}
char* ppt_iobuf::read_ubytes(int n, char* out) {
  if (n <= 0) return out;
  const char* at = cursor(n);
  if (!at) {
    std::memset(out, 0, size_t(n));
    return out;
  }
  read_ubytes(at, n, out);
  // Steps by n directly, because a run of bytes has no entry in the size table.
  index += n;
  return out;
}
uint16_t ppt_iobuf::read_uint2() {
  const char* at = cursor(2);
  if (!at) return 0;
  uint16_t v = 0;
  read_uint2(at, &v);
  advance_index(PPT_UINT2);
  return v;
}
int16_t ppt_iobuf::read_sint2() { return static_cast<int16_t>(read_uint2()); }
int16_t ppt_iobuf::read_sint2(int flag) {
  if (!flag) return 0;
  const char* at = cursor(2);
  if (!at) return 0;
  advance_index(PPT_SINT2);
  // Passing mode == 0 inverts the order for this one value and leaves mode itself alone.
  return static_cast<int16_t>(get16(at, mode == 0));
}
uint32_t ppt_iobuf::read_uint4() {
  const char* at = cursor(4);
  if (!at) return 0;
  uint32_t v = 0;
  read_uint4(at, &v);
  advance_index(PPT_INT4);
  return v;
}
int32_t ppt_iobuf::read_sint4() { return static_cast<int32_t>(read_uint4()); }
double ppt_iobuf::read_double() {
  const char* at = cursor(8);
  if (!at) return 0;
  double v = 0;
  read_double(at, &v);
  advance_index(PPT_DOUBLE);
  return v;
}
uint16_t ppt_iobuf::read_uint2_and_rewind() {
  const char* at = cursor(2);
  if (!at) return 0;
  uint16_t v = 0;
  read_uint2(at, &v);
  return v;
}

// Cursor writes.
void ppt_iobuf::write_char(char v) {
  // The cast only drops the const that cursor() adds; data itself points to writable characters.
  if (char* at = const_cast<char*>(cursor(1))) {
    write_char(at, v);
    advance_index(PPT_CHAR);
  }
}
void ppt_iobuf::write_bool(char v) { write_char(v); }
void ppt_iobuf::write_ubyte(const unsigned char* v) {
  if (char* at = const_cast<char*>(cursor(1))) {
    write_ubyte(at, *v);
    advance_index(PPT_UBYTE);
  }
}
void ppt_iobuf::write_uint2(uint16_t v) {
  if (char* at = const_cast<char*>(cursor(2))) {
    write_uint2(at, v);
    advance_index(PPT_UINT2);
  }
}
void ppt_iobuf::write_sint2(int16_t v) { write_uint2(static_cast<uint16_t>(v)); }
void ppt_iobuf::write_uint4(uint32_t v) {
  if (char* at = const_cast<char*>(cursor(4))) {
    write_uint4(at, v);
    advance_index(PPT_INT4);
  }
}
void ppt_iobuf::write_sint4(int32_t v) { write_uint4(static_cast<uint32_t>(v)); }
void ppt_iobuf::write_double(double v) {
  if (char* at = const_cast<char*>(cursor(8))) {
    write_double(at, v);
    advance_index(PPT_DOUBLE);
  }
}

// Splits the value into sign (bit 63), exponent (bits 52 to 62) and fraction (bits 0 to 51, the
// top one worth 0.5). Bytes F0 3F at the end give exponent 0x3F0 | 0xF = 1023 and fraction 0,
// hence 1.0. Exponent 2047, infinity or not-a-number, matches neither branch and yields zero with
// its sign kept. Any n but 8 returns 0.
double ppt_iobuf::Read8ByteIeee(const unsigned char* b, int n) {
  if (n != 8) return 0;
  const bool negative = (b[7] & 0x80) != 0;
  const int e = (b[7] & 0x7F) << 4 | b[6] >> 4;
  double f = 0;
  double weight = 0.5;
  for (int bit = 51; bit >= 0; --bit, weight /= 2)
    if (b[bit / 8] >> (bit % 8) & 1) f += weight;
  double v = 0;
  if (e == 0)
    v = std::ldexp(f, -1022);
  else if (e < 2047)
    v = std::ldexp(1 + f, e - 1023);
  return negative ? -v : v;
}

// Bits are numbered from the lowest bit of bytes[0], and last is included. The value goes in
// lowest bit first; zeros clear their bit, and bits outside the range stay as they were.
void ppt_iobuf::WriteBits(unsigned first, unsigned last, unsigned value, unsigned char* bytes) {
  for (unsigned k = first; k <= last; ++k, value >>= 1) {
    const auto mask = static_cast<unsigned char>(1u << (k % 8));
    if (value & 1)
      bytes[k / 8] = static_cast<unsigned char>(bytes[k / 8] | mask);
    else
      bytes[k / 8] = static_cast<unsigned char>(bytes[k / 8] & ~mask);
  }
}

// Zero of either sign, infinity and not-a-number are all stored as eight zero bytes. For 2.0,
// frexp gives m = 0.5 and e = 2, so the biased exponent is 1024 and the fraction 0: only bit 62 is
// set, making bytes[7] 0x40.
void ppt_iobuf::Write8ByteIeee(unsigned char* bytes, double v) {
  std::memset(bytes, 0, 8);
  if (v == 0 || !std::isfinite(v)) return;
  if (v < 0) {
    bytes[7] |= 0x80;
    v = -v;
  }
  int e = 0;
  double m = std::frexp(v, &e);  // v = m * 2^e, m in [0.5, 1)
  int biased = e - 1 + 1023;
  double fraction = m * 2 - 1;  // 1.f form
  if (biased <= 0) {            // subnormal: 0.f x 2^-1022
    // Scaled from v, not m, because a subnormal has no implied leading 1: 2^-1074 becomes 2^-52,
    // which sets just bit 0.
    fraction = std::ldexp(v, 1022);
    biased = 0;
  } else if (biased >= 2047) {
    return;
  }
  WriteBits(52, 62, unsigned(biased), bytes);
  // Doubling moves the next fraction bit into the units place. Doubling and subtracting 1 are
  // exact, so no rounding creeps in.
  for (int bit = 51; bit >= 0; --bit) {
    fraction *= 2;
    if (fraction >= 1) {
      WriteBits(unsigned(bit), unsigned(bit), 1, bytes);
      fraction -= 1;
    }
  }
}
