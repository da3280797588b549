// Reading TypeCodes kind by kind. Complex kinds are encapsulations, read item by
// item and then left by their length. Indirections are not followed. Nesting is
// bounded so that hostile input cannot exhaust the stack.
#include "typecode.h"

#include <cstdio>
#include <cstdlib>

#include "kvorbexc.h"

namespace {

// The outermost TypeCode has depth 0 and depth 64 is still accepted; depth 65 throws. The same
// number caps the walk along aliases in LabelKind.
constexpr int kMaxDepth = 64;

// Steps over a union label of a kind that keeps no value.
void SkipLabel(TCKind kind, cdr* stream) {
  // Long and unsigned long labels are left out because any::fill reads and keeps them; skipping
  // them here as well would consume the next item.
  switch (kind) {
    case tk_short:
    case tk_ushort: stream->read_ushort(); break;
    case tk_boolean:
    case tk_char:
    case tk_octet: stream->read_octet(); break;
    case tk_enum: stream->read_enum(); break;
    default: break;
  }
}

// The kind a union's labels are written in: aliases give their aliased kind.
TCKind LabelKind(const TypeCode* discriminator) {
  // An alias has its name at parameter 0 and the aliased type at 1.
  for (int i = 0; discriminator && discriminator->kind() == tk_alias && i < kMaxDepth; i++) {
    any* aliased = discriminator->parameter(1);
    discriminator = aliased ? static_cast<TypeCode*>(aliased->value()) : nullptr;
  }
  return discriminator ? discriminator->kind() : tk_null;
}

}  // namespace

TypeCode::TypeCode(TCKind kind) : kind_(kind) {}

TypeCode::TypeCode(cdr* stream) : TypeCode(stream, 0) {}

TypeCode::TypeCode(cdr* stream, int depth) : kind_(tk_null) {
  try {
    read(stream, depth);
  } catch (...) {
    // The destructor does not run when a constructor throws, so the parameters read so far are
    // freed here.
    clear();
    throw;
  }
}

TypeCode::~TypeCode() { clear(); }

// The list holds plain pointers, so the any objects are deleted before their entries are unlinked.
void TypeCode::clear() {
  for (int32_t i = 0; i < params_.number_of_elements(); i++) delete static_cast<any*>(params_.element(i));
  while (params_.number_of_elements()) params_.unlink(nullptr, 0);
  std::free(extraName_);
  extraName_ = nullptr;
}

any* TypeCode::parameter(long i) const {
  // paramCount_ is set after a kind's parameters have been read, so until then this gives null for
  // every index. That is why read() goes to params_ directly for the union's discriminator.
  if (i < 0 || i >= paramCount_) return nullptr;
  return static_cast<any*>(params_.element(int32_t(i)));
}

void TypeCode::add_string(cdr* stream) { add(new any(tk_string, stream)); }
void TypeCode::add_ulong(cdr* stream) { add(new any(tk_ulong, stream)); }
// Nesting is counted here: the nested TypeCode is read one level deeper than its parent.
void TypeCode::add_typecode(cdr* stream, int depth) { add(new any(tk_TypeCode, stream, depth + 1)); }

void TypeCode::read(cdr* stream, int depth) {
  if (depth > kMaxDepth) kvorb_throw_translated("CDR Exception: TypeCode nested too deeply.");
  // The signed conversion turns FFFFFFFF into -1, tk_indirect.
  kind_ = TCKind(int32_t(stream->read_enum()));
  switch (kind_) {
    case tk_objref:
      stream->read_encapsulation();
      add_string(stream);
      extraName_ = stream->read_string();
      stream->end_encapsulation();
      paramCount_ = 1;
      break;
    case tk_struct:
    case tk_except: {
      stream->read_encapsulation();
      // The id has to be read to reach the name, and the returned string is the caller's to free.
      std::free(stream->read_string());  // repository id
      add_string(stream);
      uint32_t n = stream->read_ulong();
      for (uint32_t i = 0; i < n; i++) {
        add_string(stream);
        add_typecode(stream, depth);
      }
      stream->end_encapsulation();
      paramCount_ = int32_t(2 * n + 1);
      break;
    }
    case tk_union: {
      stream->read_encapsulation();
      std::free(stream->read_string());
      add_string(stream);
      add_typecode(stream, depth);
      // Parameter 1 is the discriminator type, already complete, so LabelKind can use its counted
      // parameters.
      TCKind labels = LabelKind(static_cast<TypeCode*>(static_cast<any*>(params_.element(1))->value()));
      any* defaultIndex = new any(tk_long, stream);
      add(defaultIndex);
      int32_t defaulted = *static_cast<int32_t*>(defaultIndex->value());
      uint32_t n = stream->read_ulong();
      for (uint32_t i = 0; i < n; i++) {
        // The default member's label is a zero octet whatever the discriminator.
        TCKind kind = int32_t(i) == defaulted ? tk_octet : labels;
        // The empty any joins the list before anything is read, so clear() frees it if reading the
        // label throws. SkipLabel and fill then share the work: a short label is stepped over and
        // gets just a type, while a long is left for fill to store.
        any* label = new any();
        add(label);
        SkipLabel(kind, stream);
        label->fill(kind, stream, depth);
        add_string(stream);
        add_typecode(stream, depth);
      }
      stream->end_encapsulation();
      // Member i has its label at 3 + 3 * i, then its name and type; two members give 9
      // parameters.
      paramCount_ = int32_t(3 * n + 3);
      break;
    }
    case tk_enum: {
      stream->read_encapsulation();
      std::free(stream->read_string());
      add_string(stream);
      uint32_t n = stream->read_ulong();
      for (uint32_t i = 0; i < n; i++) add_string(stream);
      stream->end_encapsulation();
      paramCount_ = int32_t(n + 1);
      break;
    }
    case tk_string:
      extraNumber_ = stream->read_ulong();
      break;
    case tk_sequence:
    case tk_array:
      stream->read_encapsulation();
      add_typecode(stream, depth);
      add_ulong(stream);
      stream->end_encapsulation();
      paramCount_ = 2;
      break;
    case tk_alias:
      stream->read_encapsulation();
      std::free(stream->read_string());
      add_string(stream);
      add_typecode(stream, depth);
      stream->end_encapsulation();
      paramCount_ = 2;
      break;
    case tk_indirect:
      // The offset is consumed and kept, but the stream does not move to it.
      extraNumber_ = uint32_t(stream->read_long());
      std::printf("encountered indirection in Typecode creation\n");
      break;
    default:
      break;
  }
}

// ---- any ----------------------------------------------------------------------------------

any::any(cdr* stream) {
  type_ = new TypeCode(stream);
  try {
    fill(type_->kind(), stream, 0);
  } catch (...) {
    // The destructor will not run for this object, so the type is freed by hand; value_ is still
    // null, as fill sets it after a successful read.
    delete type_;
    type_ = nullptr;
    throw;
  }
}

any::any(TCKind kind, cdr* stream) : any(kind, stream, 0) {}

any::any(TCKind kind, cdr* stream, int depth) : type_(new TypeCode(kind)) {
  try {
    fill(kind, stream, depth);
  } catch (...) {
    delete type_;
    type_ = nullptr;
    throw;
  }
}

any::any(any& other) : type_(other.type_), value_(other.value_) {
  other.type_ = nullptr;
  other.value_ = nullptr;
}

any& any::operator=(any& other) {
  // Without this test, self-assignment would free the parts and then take them over.
  if (this == &other) return *this;
  // The value must go before the type, because delete_data asks the type how to free it.
  delete_data();
  delete type_;
  type_ = other.type_;
  value_ = other.value_;
  other.type_ = nullptr;
  other.value_ = nullptr;
  return *this;
}

any::~any() {
  delete_data();
  delete type_;
}

void any::delete_data() {
  if (!value_) return;
  // A TypeCode value comes from new and needs its destructor; the blocks and strings from the
  // stream are released with free.
  if (type_ && type_->kind() == tk_TypeCode) delete static_cast<TypeCode*>(value_);
  else std::free(value_);
  value_ = nullptr;
}

void any::fill_any_info(TCKind kind, cdr* stream) { fill(kind, stream, 0); }

void any::fill(TCKind kind, cdr* stream, int depth) {
  delete_data();
  if (!type_) type_ = new TypeCode(kind);
  switch (kind) {
    case tk_long: value_ = stream->buffer(CDR_LONG); break;
    case tk_ulong: value_ = stream->buffer(CDR_ULONG); break;
    // The depth is passed on unchanged, since add_typecode has already added the level.
    case tk_TypeCode: value_ = new TypeCode(stream, depth); break;
    case tk_string: value_ = stream->read_string(); break;
    default: break;
  }
}
