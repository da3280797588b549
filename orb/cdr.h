// The Common Data Representation of GIOP 1.0 over a byte buffer that the stream
// does not own: primitives aligned to their size, strings, octet runs and
// encapsulations in either byte order, and the conversion between macro-language
// values and the CDR base types. Every GIOP message, object reference and TypeCode
// of the broker passes through a cdr. Every read is checked against the end of the
// buffer and every write against its capacity; a read past the end throws.
#pragma once

#include <cstdint>
#include <vector>

#include "kvbytes.h"
#include "kvvalue.h"

using data_any = KelData;

enum CDR_BASE_TYPE {
  CDR_CHAR = 0,
  CDR_OCTET = 1,
  CDR_BOOLEAN = 2,
  CDR_SHORT = 3,
  CDR_USHORT = 4,
  CDR_LONG = 5,
  CDR_ULONG = 6,
  CDR_ENUM = 7,
  CDR_FLOAT = 8,
  CDR_STRING = 9,
  CDR_DOUBLE = 10,
};

// The value of the byte-order octet of GIOP headers and encapsulations.
enum IIOP_BYTE_ORDER { IIOP_BIG_ENDIAN = 0, IIOP_LITTLE_ENDIAN = 1 };

using CORBA_BOOL = unsigned char;

// Called when a write needs more room: may move the buffer (stored through the
// first argument) and returns the new capacity, or -1 when it cannot grow.
using cdr_grow_fn = int64_t (*)(char** buffer, void* argument);

class cdr {
public:
  cdr(char* buffer, uint32_t size, cdr_grow_fn grow = nullptr, void* growArgument = nullptr);

  void init_writer(int mode, uint32_t index);
  void init_reader(int mode, uint32_t index);
  void set_mode(int mode) { mode_ = mode; }
  int mode() const { return mode_; }
  uint32_t index() const { return index_; }
  void set_index(uint32_t index);
  uint32_t size() const { return size_; }
  char* buffer() const { return buffer_; }
  // Points the stream at another buffer (a reply just read); the position is kept.
  void set_buffer(char* buffer, uint32_t size) { buffer_ = buffer; size_ = size; }

  // Writers at the current position: align (except octet runs), write, advance.
  void write_boolean(CORBA_BOOL value);
  void write_char(char value);
  void write_octet(unsigned char value);
  void write_short(int16_t value);
  void write_ushort(uint16_t value);
  void write_long(int32_t value);
  void write_ulong(uint32_t value);
  void write_float(float value);
  void write_double(double value);
  void write_string(const char* text);
  void write_octets(const void* bytes, uint32_t n);

  // Readers at the current position: align (except octet runs), read, advance.
  char read_char();
  unsigned char read_octet();
  int16_t read_short();
  uint16_t read_ushort();
  int32_t read_long();
  uint32_t read_ulong();
  uint32_t read_enum();
  float read_float();
  double read_double();
  // A new text (free with free()).
  char* read_string();
  // A new block of n octets (free with free()); n = -1 takes the rest of the buffer.
  unsigned char* read_octets(int32_t n, uint32_t* count);
  // A sequence of octets: its unsigned long length and that many octets.
  std::vector<unsigned char> read_octet_sequence();
  // Steps over n octets.
  void skip_octets(uint32_t n);

  // At a given offset of the buffer, in the stream's byte order, without aligning
  // or advancing.
  void write_octet_at(uint32_t at, unsigned char value);
  void write_long_at(uint32_t at, int32_t value);
  unsigned char read_octet_at(uint32_t at) const;
  int32_t read_long_at(uint32_t at) const;
  // Fills in a GIOP message size at the offset.
  void msg_len(uint32_t at, uint32_t length) { write_long_at(at, int32_t(length)); }

  // Macro-language values to and from CDR; type numbers outside the table do nothing
  // (encode) or give null (decode).
  void encode(data_any value, CDR_BASE_TYPE type);
  data_any decode(CDR_BASE_TYPE type);

  // begin non-zero opens an encapsulation (length placeholder and the byte-order
  // octet); begin 0 closes the open one, filling in its length. One at a time.
  void write_encapsulation(IIOP_BYTE_ORDER order, int begin);
  // Reads an encapsulation's length and byte-order octet; its contents follow,
  // aligned relative to its start and in its byte order, until end_encapsulation.
  uint32_t read_encapsulation();
  // Leaves the innermost encapsulation being read: the position moves to its end
  // and the enclosing byte order and alignment apply again.
  void end_encapsulation();
  uint32_t encapsulation_length() const { return encapLength_; }

  // A new block of the type's size (free with free()), aligned for the type; for
  // long and unsigned long it holds the value read, in host order.
  void* buffer(CDR_BASE_TYPE type);

  void align_index(CDR_BASE_TYPE type);
  void advance_index(CDR_BASE_TYPE type);
  void chk_buf_size(uint64_t needed);

private:
  struct Encapsulation {
    uint32_t end;
    int mode;
    uint32_t base;
  };
  void align(uint32_t size);
  // The octets a read at the current position may take: up to the end of the
  // innermost encapsulation being read, or of the buffer.
  KvByteReader readable() const;
  void need(uint32_t n) const;
  void put(uint64_t value, int width);
  uint64_t get(int width);
  void put_at(uint32_t at, uint64_t value, int width);

  uint32_t index_ = 0;
  uint32_t size_ = 0;
  int mode_ = 0;
  // Items align relative to this offset: 0, or the start of the encapsulation read
  // or written.
  uint32_t base_ = 0;
  uint32_t encapLength_ = 0;
  // Where the open written encapsulation's length word is, or -1.
  int64_t writeEncapStart_ = -1;
  uint32_t writeEncapBase_ = 0;
  int writeEncapMode_ = 0;
  std::vector<Encapsulation> readEncaps_;
  char* buffer_;
  cdr_grow_fn grow_;
  void* growArgument_;
};

// Throws the stream's error for a read past the end of the message.
[[noreturn]] void cdr_read_past_end();

// Size in octets (and alignment) of each base type.
uint32_t cdr_type_size(CDR_BASE_TYPE type);
