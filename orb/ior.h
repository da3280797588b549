// Interoperable object references: the repository id and the one Internet (IIOP)
// profile through which the broker reaches an object, read from CDR or from the
// "IOR:" text form and written into CDR, plus the profile of the last
// LOCATION_FORWARD, which every accessor answers from while it is set.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cdr.h"

enum IOR_MODE { IOR_STRING = 0, IOR_BINARY = 1 };

// The port a reference names when it is built with port 0.
constexpr uint16_t kDefaultIiopPort = 1717;

struct IORStruct {
  bool hasProfile = false;  // an Internet profile was read or built
  unsigned char major = 1;
  unsigned char minor = 0;
  uint32_t profileId = 0;
  std::string host;
  uint16_t port = 0;
  std::string typeId;
  std::vector<unsigned char> objectKey;
};

class ior {
public:
  ior(const char* text, IOR_MODE mode);
  ior(cdr* stream, IOR_MODE mode);
  // A reference to a bootstrap service at host and port.
  ior(const void* key, int keyLen, uint16_t port, const char* host);
  // A reference to an object served by this process on port (1717 when 0).
  ior(const void* key, int keyLen, uint16_t port);

  void writeIOR(cdr* stream) const;
  void forwardedTo(cdr* stream);
  void app_terminated() { forwarded_.reset(); }

  // Whether there is an Internet profile to connect through.
  bool has_profile() const { return current().hasProfile; }
  uint32_t profileId() const { return current().profileId; }
  unsigned char major_version() const { return current().major; }
  unsigned char minor_version() const { return current().minor; }
  // Null when the reference had no Internet profile.
  const char* host() const { return current().hasProfile ? current().host.c_str() : nullptr; }
  uint16_t port() const { return current().port; }
  const char* typeId() const { return current().typeId.c_str(); }
  const unsigned char* objectKey() const { return current().objectKey.data(); }
  uint32_t objectKeyLen() const { return uint32_t(current().objectKey.size()); }

  // This machine's address in dotted form, or its host name when it does not resolve.
  static std::string getMyIPAddress();

private:
  const IORStruct& current() const { return forwarded_ ? *forwarded_ : main_; }
  static void parseIORBinary(cdr* stream, IORStruct* record);
  static void parseIORString(const char* text, IORStruct* record);

  IORStruct main_;
  std::unique_ptr<IORStruct> forwarded_;
};

// The address that callback references name and the callback listener binds:
// the loopback address, or this machine's when KvTcpListenAny is set.
std::string kvorb_callback_address();
