// The byte cursor through which the presentation and workbook filters decode
// binary record bodies: typed reads and writes of bytes, 16-bit and 32-bit
// integers and 8-byte IEEE doubles in a chosen byte order (little-endian unless
// set otherwise). The block belongs to the caller.
//
// Every access is bounded by the size given at construction: a read whose bytes
// lie outside the block yields 0 and leaves the cursor where it was; such a write
// stores nothing and does not move. The addressed forms take an address inside
// the block and check it the same way.
#pragma once

#include <cstdint>

enum PPT_BASE_TYPE {
  PPT_NONE = 0,
  PPT_CHAR = 1,
  PPT_UBYTE = 2,
  PPT_SINT2 = 3,
  PPT_UINT2 = 4,
  PPT_INT4 = 5,
  PPT_FLOAT = 6,
  PPT_DOUBLE = 7,
  PPT_EMPTY = 8,
};

class ppt_iobuf {
 public:
  static const int32_t PPT_BASE_SIZES[9];

  ppt_iobuf(char* data, int size);

  void init_reader(int mode, int index);
  void init_writer(int mode, int index);
  void set_mode(int mode);
  void advance_index(PPT_BASE_TYPE t);
  void rewind_index(PPT_BASE_TYPE t);

  // Cursor reads.
  uint8_t read_bool();
  char read_char();
  uint8_t read_ubyte();
  char* read_ubytes(int n, char* out);
  uint16_t read_uint2();
  int16_t read_sint2();
  // Non-zero flag: the value in the opposite byte order; zero: 0, cursor left.
  int16_t read_sint2(int flag);
  uint32_t read_uint4();
  int32_t read_sint4();
  double read_double();
  uint16_t read_uint2_and_rewind();

  // Cursor writes.
  void write_bool(char v);
  void write_char(char v);
  void write_ubyte(const unsigned char* v);
  void write_uint2(uint16_t v);
  void write_sint2(int16_t v);
  void write_uint4(uint32_t v);
  void write_sint4(int32_t v);
  void write_double(double v);

  // Addressed forms: at an address inside the block, cursor untouched. A read
  // outside the block gives 0.
  void read_bool(const char* at, unsigned char* out) const;
  void read_char(const char* at, char* out) const;
  void read_ubyte(const char* at, unsigned char* out) const;
  void read_ubytes(const char* at, int n, char* out) const;
  void read_uint2(const char* at, uint16_t* out) const;
  void read_sint2(const char* at, int16_t* out) const;
  void read_uint4(const char* at, uint32_t* out) const;
  void read_sint4(const char* at, int32_t* out) const;
  void read_double(const char* at, double* out) const;
  void write_ubyte(char* at, unsigned char v);
  void write_char(char* at, char v);
  void write_uint2(char* at, uint16_t v);
  void write_sint2(char* at, int16_t v);
  void write_uint4(char* at, uint32_t v);
  void write_sint4(char* at, int32_t v);
  void write_double(char* at, double v);

  // Writes n as a 32-bit value at `at`; the cursor stays.
  void msg_len(char* at, uint32_t n);
  int print_buf(int start, int count) const;

  // The binary64 decoder and encoder of the double operations, independent of the
  // machine's own layout; bytes[7] holds the sign.
  static double Read8ByteIeee(const unsigned char* bytes, int n);
  static void Write8ByteIeee(unsigned char* bytes, double v);
  static void WriteBits(unsigned first, unsigned last, unsigned value, unsigned char* bytes);

  int32_t index;
  int32_t size;
  int32_t mode;
  char* data;

 private:
  // Whether n bytes at `at` lie inside the block.
  bool inside(const char* at, int n) const;
  // The cursor's address when n bytes there lie inside the block, else null.
  const char* cursor(int n) const;
  uint16_t get16(const char* at, bool littleEndian) const;
  void put16(char* at, uint16_t v) const;
};
