// GIOP headers. The version octets are written as 1.0 and not checked when read.
#include "giopmsg.h"

#include <cstdlib>
#include <cstring>

#include "kvbytes.h"
#include "kvorbhost.h"

int msgbase::read_giop_header() {
  KvByteReader header(buffer_, buffer_ ? stream_->size() : 0);
  if (!header.fits(0, kGiopHeaderSize) || std::memcmp(header.bytesAt(0, 4), "GIOP", 4) != 0) return 0;
  byteOrder_ = header.u8At(6) ? 1 : 0;
  type_ = header.u8At(7);
  size_ = byteOrder_ ? header.le32At(8) : header.be32At(8);
  stream_->set_mode(byteOrder_);
  stream_->set_index(kGiopHeaderSize);
  return 1;
}

void msgbase::write_giop_header(unsigned char byteOrder, MsgTypes type) {
  stream_->chk_buf_size(kGiopHeaderSize);
  buffer_ = stream_->buffer();
  std::memcpy(buffer_, "GIOP", 4);
  buffer_[4] = 1;
  buffer_[5] = 0;
  buffer_[6] = char(byteOrder);
  buffer_[7] = char(type == Request ? 0 : 1);
  std::memset(buffer_ + 8, 0, 4);
}

void skip_service_contexts(cdr* stream) {
  uint32_t n = stream->read_ulong();
  for (uint32_t i = 0; i < n; i++) {
    stream->read_ulong();
    stream->skip_octets(stream->read_ulong());
  }
}

uint32_t msgreq::write_header(uint32_t requestId, IIOP_BYTE_ORDER order, const void* key, uint32_t keyLen,
                              const char* operation) {
  KelData user = KvfUserName();
  std::string principal = user ? KvStrFromDataPtr(user) : "";
  KvFreeData(user);
  write_giop_header(order, Request);
  stream_->set_mode(order);
  stream_->set_index(12);
  stream_->write_long(0);
  stream_->write_ulong(requestId);
  stream_->write_boolean(1);
  stream_->write_ulong(keyLen);
  stream_->write_octets(key, keyLen);
  stream_->write_string(operation);
  stream_->write_string(principal.c_str());
  return stream_->index();
}

// The octet stands at offset 20 because the broker's requests carry no service
// contexts.
void msgreq::make_request_oneway() {
  stream_->set_mode(0);
  stream_->write_octet_at(20, 0);
}

uint32_t msgreq::read_header(cdr* stream) {
  uint32_t start = stream->index();
  skip_service_contexts(stream);
  requestId_ = stream->read_ulong();
  responseExpected_ = stream->read_octet() ? 1 : 0;
  objectKey_ = stream->read_octet_sequence();
  char* text = stream->read_string();
  operation_ = text;
  std::free(text);
  text = stream->read_string();
  principal_ = text;
  std::free(text);
  KvByteReader key(objectKey_.data(), objectKey_.size());
  try {
    dex_ = key.sbe32();
    uid_ = key.sbe32();
  } catch (const KvByteError&) {
    cdr_read_past_end();
  }
  return stream->index() - start;
}

uint32_t msgreply::read_header(cdr* stream) {
  uint32_t start = stream->index();
  skip_service_contexts(stream);
  requestId_ = stream->read_ulong();
  status_ = int(stream->read_enum());
  return stream->index() - start;
}

uint32_t msgreply::write_header(uint32_t requestId, ReplyStatus status, IIOP_BYTE_ORDER order) {
  write_giop_header(order, Reply);
  stream_->set_mode(order);
  stream_->set_index(12);
  stream_->write_ulong(0);
  stream_->write_ulong(requestId);
  stream_->write_ulong(status);
  return stream_->index();
}
