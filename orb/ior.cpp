// Object references. Only the Internet profile (tag 0) is kept; every other
// profile, and whatever follows the fields we read inside an Internet profile
// (the components of later IIOP versions), is skipped by its length.
#include "ior.h"

#include <arpa/inet.h>
#include <cstdlib>
#include <cstring>
#include <netdb.h>
#include <unistd.h>

#include "kvhostsvc.h"
#include "kvorbexc.h"
#include "rpcserver.h"
#include "xlt.h"

namespace {

constexpr uint32_t TAG_INTERNET_IOP = 0;

[[noreturn]] void MacroError(const char* text) { KelStrAbort(99, XLT(text), ""); }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

ior::ior(const char* text, IOR_MODE) { parseIORString(text, &main_); }

ior::ior(cdr* stream, IOR_MODE) { parseIORBinary(stream, &main_); }

ior::ior(const void* key, int keyLen, uint16_t port, const char* host) {
  main_.hasProfile = true;
  main_.host = host ? host : "";
  main_.port = port;
  main_.typeId = "IDL:CORBA/Object:1.0";
  auto* k = static_cast<const unsigned char*>(key);
  main_.objectKey.assign(k, k + (keyLen > 0 ? keyLen : 0));
}

ior::ior(const void* key, int keyLen, uint16_t port)
    : ior(key, keyLen, port ? port : kDefaultIiopPort, kvorb_callback_address().c_str()) {
  main_.typeId = "IDL:kv_call_back:1.0";
}

void ior::parseIORBinary(cdr* stream, IORStruct* record) {
  char* typeId = stream->read_string();
  record->typeId = typeId;
  std::free(typeId);
  int32_t n = stream->read_long();
  if (n < 0) MacroError("Invalid or nil object referece encountered.");
  for (int32_t i = 0; i < n; i++) {
    uint32_t tag = stream->read_ulong();
    if (tag != TAG_INTERNET_IOP) {
      stream->skip_octets(stream->read_ulong());
      continue;
    }
    stream->read_encapsulation();
    record->profileId = TAG_INTERNET_IOP;
    record->major = stream->read_octet();
    record->minor = stream->read_octet();
    char* host = stream->read_string();
    record->host = host;
    std::free(host);
    record->port = stream->read_ushort();
    record->objectKey = stream->read_octet_sequence();
    stream->end_encapsulation();
    record->hasProfile = true;
  }
}

void ior::parseIORString(const char* text, IORStruct* record) {
  if (!text || std::strncmp(text, "IOR:", 4) != 0) MacroError("Invalid IOR in string_to_object.");
  const char* digits = text + 4;
  size_t n = std::strlen(digits) / 2;
  std::vector<char> octets(n);
  for (size_t i = 0; i < n; i++) {
    int high = HexDigit(digits[2 * i]);
    int low = HexDigit(digits[2 * i + 1]);
    if (high < 0 || low < 0) MacroError("Invalid IOR in string_to_object.");
    octets[i] = char(high << 4 | low);
  }
  // The octets are an encapsulation: its first octet gives the byte order.
  cdr reader(octets.data(), uint32_t(n));
  reader.init_reader(0, 0);
  reader.set_mode(reader.read_octet() ? 1 : 0);
  parseIORBinary(&reader, record);
}

void ior::writeIOR(cdr* stream) const {
  const IORStruct& r = current();
  stream->write_string(r.typeId.c_str());
  if (!r.hasProfile) {
    stream->write_ulong(0);
    return;
  }
  stream->write_ulong(1);
  stream->write_ulong(r.profileId);
  stream->write_encapsulation(IIOP_BIG_ENDIAN, 1);
  stream->write_octet(r.major);
  stream->write_octet(r.minor);
  stream->write_string(r.host.c_str());
  stream->write_ushort(r.port);
  stream->write_ulong(uint32_t(r.objectKey.size()));
  stream->write_octets(r.objectKey.data(), uint32_t(r.objectKey.size()));
  stream->write_encapsulation(IIOP_BIG_ENDIAN, 0);
}

void ior::forwardedTo(cdr* stream) {
  auto record = std::make_unique<IORStruct>();
  parseIORBinary(stream, record.get());
  forwarded_ = std::move(record);
}

std::string ior::getMyIPAddress() {
  char name[101] = {};
  gethostname(name, 100);
  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo* found = nullptr;
  if (getaddrinfo(name, nullptr, &hints, &found) != 0 || !found) return name;
  char dotted[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr, dotted, sizeof dotted);
  freeaddrinfo(found);
  return dotted;
}

std::string kvorb_callback_address() { return KvTcpListenAny ? ior::getMyIPAddress() : "127.0.0.1"; }
