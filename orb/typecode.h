// TypeCodes as read from CDR (the kind and an ordered list of parameters) and any
// values (a TypeCode and, for the few kinds the broker keeps, a value). The
// builder layer walks them to describe interfaces and converts values by kind.
#pragma once

#include <cstdint>

#include "cdr.h"
#include "kvlist.h"

enum TCKind : int32_t {
  tk_indirect = -1,
  tk_null = 0,
  tk_void = 1,
  tk_short = 2,
  tk_long = 3,
  tk_ushort = 4,
  tk_ulong = 5,
  tk_float = 6,
  tk_double = 7,
  tk_boolean = 8,
  tk_char = 9,
  tk_octet = 10,
  tk_any = 11,
  tk_TypeCode = 12,
  tk_Principal = 13,
  tk_objref = 14,
  tk_struct = 15,
  tk_union = 16,
  tk_enum = 17,
  tk_string = 18,
  tk_sequence = 19,
  tk_array = 20,
  tk_alias = 21,
  tk_except = 22,
};

class any;

class TypeCode {
public:
  explicit TypeCode(TCKind kind);
  explicit TypeCode(cdr* stream);
  ~TypeCode();
  TypeCode(const TypeCode&) = delete;
  TypeCode& operator=(const TypeCode&) = delete;

  TCKind kind() const { return kind_; }
  int32_t param_count() const { return paramCount_; }
  // The i-th parameter, or null at or beyond param_count.
  any* parameter(long i) const;
  // Parameters read but not counted: an objref's name, a string's bound, an
  // indirection's offset.
  const char* extra_name() const { return extraName_; }
  uint32_t extra_number() const { return extraNumber_; }

private:
  void read(cdr* stream, int depth);
  void clear();
  void add(any* parameter) { params_.add(parameter); }
  void add_string(cdr* stream);
  void add_ulong(cdr* stream);
  void add_typecode(cdr* stream, int depth);
  friend class any;
  TypeCode(cdr* stream, int depth);

  TCKind kind_;
  int32_t paramCount_ = 0;
  list params_;
  char* extraName_ = nullptr;
  uint32_t extraNumber_ = 0;
};

// Copying or assigning moves the type and value: the source is left empty, so
// destroying both frees them once.
class any {
public:
  any() = default;
  explicit any(cdr* stream);
  any(TCKind kind, cdr* stream);
  any(any& other);
  any& operator=(any& other);
  ~any();

  // Reads the value of the kind: long and unsigned long as a 4-octet block in host
  // order, a TypeCode, a string; other kinds read nothing and keep no value.
  void fill_any_info(TCKind kind, cdr* stream);
  void* value() const { return value_; }
  TypeCode* type() const { return type_; }
  void delete_data();

private:
  friend class TypeCode;
  any(TCKind kind, cdr* stream, int depth);
  void fill(TCKind kind, cdr* stream, int depth);

  TypeCode* type_ = nullptr;
  void* value_ = nullptr;
};
