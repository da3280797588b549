// GIOP 1.0 message headers over a cdr stream: the 12-octet message header, the
// Request header (written for calls, read for callbacks) and the Reply header
// (read for calls, written to answer a two-way callback).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cdr.h"

enum MsgTypes { Request = 0, Reply = 1, CancelRequest = 2, LocateRequest = 3, LocateReply = 4, CloseConnection = 5,
                MessageError = 6 };

enum ReplyStatus { NO_EXCEPTION = 0, USER_EXCEPTION = 1, SYSTEM_EXCEPTION = 2, LOCATION_FORWARD = 3 };

constexpr uint32_t kGiopHeaderSize = 12;

class msgbase {
public:
  msgbase(char* buffer, cdr* stream) : buffer_(buffer), stream_(stream) {}
  virtual ~msgbase() = default;

  // 0 when the message does not begin with the magic "GIOP"; otherwise records the
  // byte order, the type and the size, and returns 1.
  virtual int read_giop_header();
  virtual void write_giop_header(unsigned char byteOrder, MsgTypes type);
  virtual int msgType() const { return type_; }
  virtual uint32_t msgSize() const { return size_; }
  virtual int msgByteOrder() const { return byteOrder_; }

protected:
  char* buffer_;
  cdr* stream_;
  int byteOrder_ = 0;
  int type_ = 0;
  uint32_t size_ = 0;
};

class msgreq : public msgbase {
public:
  using msgbase::msgbase;

  // Writes the message header and the Request header; returns the index where the
  // arguments begin.
  uint32_t write_header(uint32_t requestId, IIOP_BYTE_ORDER order, const void* key, uint32_t keyLen,
                        const char* operation);
  void make_request_oneway();
  // Reads an incoming Request header; returns the octets consumed.
  uint32_t read_header(cdr* stream);

  const char* operation_name() const { return operation_.c_str(); }
  uint32_t request_id() const { return requestId_; }
  int response_expected() const { return responseExpected_; }
  const std::vector<unsigned char>& object_key() const { return objectKey_; }
  // The two big-endian longs at the start of the object key (0 for a shorter key).
  int32_t object_dex() const { return dex_; }
  int32_t object_uid() const { return uid_; }

private:
  uint32_t requestId_ = 0;
  int responseExpected_ = 1;
  std::vector<unsigned char> objectKey_;
  std::string operation_;
  std::string principal_;
  int32_t dex_ = 0;
  int32_t uid_ = 0;
};

class msgreply : public virtual msgbase {
public:
  msgreply(char* buffer, cdr* stream) : msgbase(buffer, stream) {}

  // Reads a Reply header; returns the octets consumed.
  uint32_t read_header(cdr* stream);
  // Writes the message header and a Reply header with no service contexts; returns
  // the index where the reply body begins.
  uint32_t write_header(uint32_t requestId, ReplyStatus status, IIOP_BYTE_ORDER order);
  uint32_t request_id() const { return requestId_; }
  int reply_status() const { return status_; }

private:
  uint32_t requestId_ = 0;
  int status_ = 0;
};

// Steps over a service context list.
void skip_service_contexts(cdr* stream);
