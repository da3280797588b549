// Macro values written as the arguments of a request, in the order and kinds of
// the operation's flattened type list: structures as arrays of their members,
// unions as [discriminator, member], sequences and arrays as arrays of their
// elements, and object references as macro objects that wrap external objects.
#include "bldrext.h"
#include "kvorbexc.h"

data_any flatten_array(data_any value, data_any accumulator) {
  if (!accumulator) accumulator = KvMakeArray(0);
  if (!KvIsArray(value)) return KvAddDataToArray(accumulator, KvArraySize(accumulator), KvCopyData(value));
  for (int i = 0; i < KvArraySize(value); i++) accumulator = flatten_array(KvArrayElement(value, i), accumulator);
  return accumulator;
}

void kvorb_args::add_arg(corba_request* request, bldrkvorbinfo* info, data_any value, int kind) {
  if (kind == -1) kind = info->next_arg_type();
  switch (kind) {
    case tk_short:
    case tk_long:
    case tk_ushort:
    case tk_ulong:
    case tk_float:
    case tk_double:
    case tk_boolean:
    case tk_char:
    case tk_octet:
    case tk_enum:
    case tk_string: request->add_arg(value, TCKind(kind)); break;
    case tk_objref: add_object_ref(request, value); break;
    case tk_struct: add_struct_arg(request, info, value); break;
    case tk_union: add_union_arg(request, info, value); break;
    case tk_sequence: add_sequence_arg(request, info, value); break;
    case tk_array: add_array_arg(request, info, value); break;
    default: break;  // any, TypeCode, Principal, out parameters: nothing
  }
}

void kvorb_args::add_struct_arg(corba_request* request, bldrkvorbinfo* info, data_any value) {
  int m = info->next_arg_type();
  for (int i = 0; i < m; i++) add_arg(request, info, KvArrayElement(value, i), -1);
}

void kvorb_args::add_union_arg(corba_request* request, bldrkvorbinfo* info, data_any value) {
  int d = KvIntFromArray(value, 0);
  request->add_arg(KvArrayElement(value, 0), tk_long);
  info->next_arg_type();  // the discriminator's own kind
  int m = info->next_arg_type();
  if (d < 0 || d >= m) {
    // No member has that place: none is written, and the cursor passes them all.
    for (int i = 0; i < m; i++) info->skip_description();
    return;
  }
  info->rewind(-d);
  add_arg(request, info, KvArrayElement(value, 1), -1);
  info->rewind(-(m - d - 1));
}

void kvorb_args::add_array_arg(corba_request* request, bldrkvorbinfo* info, data_any value) {
  int n = info->next_arg_type();
  int start = info->position();
  for (int i = 0; i < n; i++) {
    info->seek(start);
    add_arg(request, info, KvArrayElement(value, i), -1);
  }
  info->seek(start);
  info->skip_description();
  info->next_arg_type();  // the element description's length
}

void kvorb_args::add_sequence_arg(corba_request* request, bldrkvorbinfo* info, data_any value) {
  info->next_arg_type();  // the bound
  int n = KvArraySize(value);
  data_any length = KvMakeIntData(n);
  request->add_arg(length, tk_long);
  KvFreeData(length);
  int start = info->position();
  if (info->peek_next_ret_type() == tk_struct) {
    for (int i = 0; i < n; i++) {
      info->seek(start + 1);
      data_any flat = flatten_array(KvArrayElement(value, i), KV_NULL);
      add_struct_arg(request, info, flat);
      KvFreeData(flat);
    }
  } else {
    data_any flat = flatten_array(value, KV_NULL);
    for (int i = 0; i < n; i++) {
      info->seek(start);
      add_arg(request, info, KvArrayElement(flat, i), -1);
    }
    KvFreeData(flat);
  }
  info->seek(start);
  info->skip_description();
  info->next_arg_type();
}

void kvorb_args::add_object_ref(corba_request* request, data_any value) {
  corba_object* object = bldrExtObjFromKelObj(value);
  if (!object) kvorb_throw_translated("Invalid or nil object referece encountered.");
  request->add_objref(object);
}
