// Requests and their replies. The connection cache shares one endpoint among all
// objects naming the same host text and port; the deferred list holds requests
// sent without waiting, whose replies the host's event loop delivers. A reply's
// size is checked against the message bound before anything is allocated.
#include "corbaobj.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kvclient.h"
#include "kvhostsvc.h"
#include "kvorbexc.h"
#include "kvsockchan.h"
#include "orbstate.h"

namespace {

// Carries a request from its marshalled arguments to its decoded reply. A corba_request writes
// header and arguments into its own send buffer, on_wire sends it over the endpoint its target
// supplies, and get_result reads replies until process_reply has settled one. Requests on one
// endpoint share its stream, so a reply may belong to another request; it is matched by request id
// and handed to its owner in deferredList. A forwarded request is rebuilt for the new address and
// sent again. Arguments must be added before sending, and results read after the reply.
constexpr uint32_t kInitialSendBuffer = 384;
constexpr uint32_t kSendBufferStep = 128;

// Raised before use, so the first id is 1. Replies are matched to requests by this number across
// all connections.
uint32_t requestCounter = 0;
// The cache counts no reference of its own; the objects using an endpoint do, through
// iiop_connector.
std::vector<kvsocket*> connectionCache;
// Holds plain pointers that it does not own: the request's destructor takes the request out.
std::vector<corba_request*> deferredList;

}  // namespace

kvsocket* kvorb_find_cached(uint16_t port, const char* host) {
  for (kvsocket* s : connectionCache)
    if (s->is_same_port_host(port, host) == 0) return s;
  return nullptr;
}

namespace {

void ForgetDeferred(corba_request* request) {
  // Does nothing when the request is not listed, so callers need not check.
  deferredList.erase(std::remove(deferredList.begin(), deferredList.end(), request), deferredList.end());
}

// Sets *type only when it returns true; kinds without a CDR base type give false, which the
// callers turn into an exception.
bool tk_to_cdr(TCKind kind, CDR_BASE_TYPE* type) {
  switch (kind) {
    case tk_short: *type = CDR_SHORT; return true;
    case tk_long: *type = CDR_LONG; return true;
    case tk_ushort: *type = CDR_USHORT; return true;
    case tk_ulong: *type = CDR_ULONG; return true;
    case tk_float: *type = CDR_FLOAT; return true;
    case tk_double: *type = CDR_DOUBLE; return true;
    case tk_boolean: *type = CDR_BOOLEAN; return true;
    case tk_char: *type = CDR_CHAR; return true;
    case tk_octet: *type = CDR_OCTET; return true;
    case tk_enum: *type = CDR_ENUM; return true;
    case tk_string: *type = CDR_STRING; return true;
    default: return false;
  }
}

}  // namespace

int kvorb_cached_connections() { return int(connectionCache.size()); }
int kvorb_deferred_requests() { return int(deferredList.size()); }

void kvorb_uncache(kvsocket* endpoint) {
  // Only takes the endpoint out of the list; it is neither closed nor deleted here.
  connectionCache.erase(std::remove(connectionCache.begin(), connectionCache.end(), endpoint), connectionCache.end());
}

void kvorb_cache(kvsocket* endpoint) { connectionCache.push_back(endpoint); }

// ---- corba_object -------------------------------------------------------------------------

corba_object::corba_object(ior* reference) : reference_(reference) {}

// The object owns its reference however it was built, and the destructor deletes it.
corba_object::corba_object(const char* text) : reference_(new ior(text, IOR_STRING)) {}

corba_object::~corba_object() {
  // Has to run before the delete, since it still uses reference_.
  app_terminated();
  delete reference_;
}

corba_request* corba_object::create_request(const char* operation) { return new corba_request(this, operation); }

// Finds the endpoint on first use and then keeps it in connector_. An endpoint already cached for
// the same host and port is shared; otherwise a new one is made and cached. Either way one
// reference is counted, which release_connection gives back.
kvsocket* corba_object::iiop_connector() {
  if (connector_) return connector_;
  if (!reference_->has_profile()) kvorb_throw_translated("Invalid or nil object referece encountered.");
  kvsocket* s = kvorb_find_cached(port(), host());
  if (!s) {
    s = new kvsocket(port(), host());
    connectionCache.push_back(s);
  }
  s->inc_reference();
  connector_ = s;
  return s;
}

void corba_object::release_connection() {
  if (!connector_) return;
  kvsocket* s = connector_;
  // Cleared before the release, so a second call finds nothing and the reference is given back
  // only once.
  connector_ = nullptr;
  kvorb_release_endpoint(s);
}

void corba_object::forwardedTo(cdr* stream) {
  reference_->forwardedTo(stream);
  // The old endpoint belongs to the former address. Dropping it makes the next iiop_connector look
  // up the new host and port.
  release_connection();
}

// Detaches the object from everything that could still reach it: the callback, the deferred
// requests and the endpoints. The fields it releases are set to null, so the destructor can call
// it again after an explicit call.
void corba_object::app_terminated() {
  if (callback_) kvorb_forget_callback(this);
  if (reference_) reference_->app_terminated();
  // Requests still waiting for replies to this object are forgotten with it.
  for (size_t i = 0; i < deferredList.size();) {
    // Erasing moves the next request into slot i, so i advances only when the entry stays. The
    // requests themselves are not deleted.
    if (deferredList[i]->target() == this) deferredList.erase(deferredList.begin() + long(i));
    else i++;
  }
  release_connection();
  if (receivers_) {
    while (receivers_->number_of_elements()) {
      auto* r = static_cast<kvsocket*>(receivers_->element(0));
      receivers_->unlink(nullptr, 0);
      kvorb_release_endpoint(r);
    }
    delete receivers_;
    receivers_ = nullptr;
  }
}

// ---- corba_request: building ------------------------------------------------------------------

corba_request::corba_request(corba_object* target, const char* operation)
    : writer_(nullptr, 0, sendBufMemAlloc, this), reader_(nullptr, 0), operation_(operation ? operation : ""),
      target_(target) {
  // Zeroed because alignment gaps in the message are never written. The writer gets its buffer
  // only here, and its grow function holds this request's address, so the request must not be
  // moved.
  sendBuf_ = static_cast<char*>(std::calloc(1, kInitialSendBuffer));
  sendBufSize_ = kInitialSendBuffer;
  writer_.set_buffer(sendBuf_, sendBufSize_);
  requestId_ = ++requestCounter;
  msgreq header(sendBuf_, &writer_);
  // headerEnd_ marks where the arguments begin; locationForward needs it to lift them out of the
  // buffer.
  headerEnd_ = header.write_header(requestId_, IIOP_BIG_ENDIAN, target->objectKey(), target->objectKeyLen(),
                                   operation_.c_str());
}

corba_request::corba_request(corba_object* target)
    : writer_(nullptr, 0), reader_(nullptr, 0), target_(target) {
  // Borrows the endpoint the target already has, which may be null, and opens none. This form has
  // no send buffer.
  if (target) connector_ = target->connector_;
}

corba_request::~corba_request() {
  // Comes first, so the event loop cannot find a request whose buffers are gone. The endpoint is
  // not released here, because its reference is counted for the target.
  ForgetDeferred(this);
  release_buffers();
}

void corba_request::release_buffers() {
  std::free(sendBuf_);
  std::free(recvBuf_);
  // With the pointers null and both streams detached, a later call, such as the destructor's,
  // frees nothing twice.
  sendBuf_ = recvBuf_ = nullptr;
  sendBufSize_ = 0;
  writer_.set_buffer(nullptr, 0);
  reader_.set_buffer(nullptr, 0);
}

// The writer's grow function: it finds the request through the argument and passes back the
// buffer's new address, so that writer_ and sendBuf_ keep pointing at the same block.
int64_t corba_request::sendBufMemAlloc(char** buffer, void* request) {
  auto* self = static_cast<corba_request*>(request);
  int64_t size = self->increase_buffer();
  *buffer = self->sendBuf_;
  return size;
}

int64_t corba_request::increase_buffer() {
  void* grown = THIMpid_realloc(sendBuf_, sendBufSize_ + kSendBufferStep);
  // sendBuf_ and its size stay as they were, and the writer turns the -1 into an exception.
  if (!grown) return -1;
  sendBuf_ = static_cast<char*>(grown);
  // realloc leaves the added octets undefined, and alignment gaps would send them. Growing from
  // 384 to 512 clears octets 384 to 511.
  std::memset(sendBuf_ + sendBufSize_, 0, kSendBufferStep);
  sendBufSize_ += kSendBufferStep;
  return sendBufSize_;
}

void corba_request::throw_exception(const char* text) { throw kvorb_exception(text, 1); }

void corba_request::add_arg(data_any value, CDR_BASE_TYPE type) { writer_.encode(value, type); }

void corba_request::add_arg(data_any value, TCKind kind) {
  CDR_BASE_TYPE type;
  if (!tk_to_cdr(kind, &type)) kvorb_throw_translated("CDR Exception: Unknown CORBA type encountered.");
  add_arg(value, type);
}

// Takes the next result from the reply, so values must be asked for in the order and with the
// types they were sent.
data_any corba_request::get_val(CDR_BASE_TYPE type) { return reader_.decode(type); }

data_any corba_request::get_val(TCKind kind) {
  CDR_BASE_TYPE type;
  if (!tk_to_cdr(kind, &type)) kvorb_throw_translated("CDR Exception: Unknown CORBA type encountered.");
  return get_val(type);
}

void corba_request::add_objref(corba_object* object) { object->write_ior(&writer_); }

ior* corba_request::object_reference() { return new ior(&reader_, IOR_BINARY); }

// ---- corba_request: sending and receiving ------------------------------------------------------

void corba_request::on_wire() {
  // Asked for on every send, because a forward gives the target another endpoint.
  connector_ = target_->iiop_connector();
  if (!connector_) kvorb_throw_translated("Socket Error: Unable to create socket");
  connector_->connect(0, nullptr);
  // The GIOP size field at offset 8 does not count the header itself: with a header of 12 octets,
  // a message of 100 octets stores 88. It can be filled in only now that all arguments are
  // written.
  writer_.msg_len(8, writer_.index() - kGiopHeaderSize);
  try {
    connector_->write(sendBuf_, int(writer_.index()), 0);
  } catch (const kvorb_exception& e) {
    // A request cut off part way would run into the next one: the connection is
    // dropped and made again by the next call.
    drop_connection(e.what());
    throw;
  }
}

void corba_request::drop_connection(const char* error) {
  if (!connector_) return;
  connector_->close();
  for (size_t i = 0; i < deferredList.size();) {
    corba_request* waiting = deferredList[i];
    // Every deferred request on this endpoint loses its reply with the connection, so each is
    // marked replied with the error and leaves the list. Requests on other endpoints stay.
    if (waiting->connector_ != connector_) {
      i++;
      continue;
    }
    waiting->replied_ = true;
    waiting->deferredError_ = error;
    deferredList.erase(deferredList.begin() + long(i));
  }
}

int corba_request::invoke() {
  on_wire();
  return get_result(true);
}

void corba_request::send_oneway() {
  // on_wire takes the message length from the writer's position, so the position is put back to
  // the end after the header has been changed.
  uint32_t end = writer_.index();
  msgreq header(sendBuf_, &writer_);
  header.make_request_oneway();
  writer_.set_index(end);
  on_wire();
}

int corba_request::send_deferred() {
  // Sent before anything is registered, so a failed send leaves no request waiting for a reply.
  on_wire();
  // A request sent again after a forward was already marked replied, and has to count as waiting
  // once more.
  replied_ = false;
  deferredError_.clear();
  connector_->register_me(iiopReadCB);
  // Listed once even when sent repeatedly; a duplicate would remain after its reply had been
  // taken.
  if (std::find(deferredList.begin(), deferredList.end(), this) == deferredList.end()) deferredList.push_back(this);
  return 1;
}

void corba_request::clearCallBacks() {
  if (connector_) connector_->unregister_me();
}

namespace {

// Checks a GIOP header of the expected type; returns its message size and byte order.
uint32_t CheckedMessageSize(char* header, MsgTypes expected, int* order) {
  // A separate stream over the header alone, so a header can be judged before the caller replaces
  // its receive buffer.
  cdr peek(header, kGiopHeaderSize);
  peek.init_reader(0, 0);
  msgbase probe(header, &peek);
  if (!probe.read_giop_header()) kvorb_throw_translated("Protocol Error: Received message not in IIOP format.");
  if (probe.msgType() != expected) kvorb_throw_translated("Protocol Error: Incorrect message type received.");
  if (probe.msgSize() > uint32_t(KvMaxMessageBody)) kvorb_throw_translated("Protocol Error: Message too large.");
  *order = probe.msgByteOrder();
  return probe.msgSize();
}

}  // namespace

int corba_request::read_message(kvsocket* endpoint, int direct, MsgTypes expected) {
  // The whole message, not each read of it, comes within the reply wait.
  const auto deadline = kvsocket::wait_deadline();
  char header[kGiopHeaderSize];
  if (endpoint->read(header, int(kGiopHeaderSize), direct, deadline) < int(kGiopHeaderSize))
    kvorb_throw_translated("Communication Error: in read");
  int order = 0;
  uint32_t size = CheckedMessageSize(header, expected, &order);
  // The previous message is freed only once the new header has been accepted.
  std::free(recvBuf_);
  // The header is kept in front of the body, because CDR alignment counts from the start of the
  // message.
  recvBuf_ = static_cast<char*>(std::malloc(size + kGiopHeaderSize));
  std::memcpy(recvBuf_, header, kGiopHeaderSize);
  if (endpoint->read(recvBuf_ + kGiopHeaderSize, int(size), direct, deadline) < int(size))
    kvorb_throw_translated("Communication Error: in read");
  // A new stream replaces the old one, so no encapsulation of an earlier message stays open.
  // Reading starts right after the header.
  reader_ = cdr(recvBuf_, size + kGiopHeaderSize);
  reader_.init_reader(order, kGiopHeaderSize);
  return order;
}

int corba_request::process_reply_message(const char* bytes, uint32_t n) {
  if (n < kGiopHeaderSize) kvorb_throw_translated("Communication Error: in read");
  char header[kGiopHeaderSize];
  std::memcpy(header, bytes, kGiopHeaderSize);
  int order = 0;
  uint32_t size = CheckedMessageSize(header, Reply, &order);
  // n is at least the header size here, so the subtraction cannot wrap. Octets beyond the stated
  // size are ignored.
  if (size > n - kGiopHeaderSize) kvorb_throw_translated("Communication Error: in read");
  std::free(recvBuf_);
  recvBuf_ = static_cast<char*>(std::malloc(size + kGiopHeaderSize));
  std::memcpy(recvBuf_, bytes, size + kGiopHeaderSize);
  reader_ = cdr(recvBuf_, size + kGiopHeaderSize);
  reader_.init_reader(order, kGiopHeaderSize);
  msgreply reply(recvBuf_, &reader_);
  reply.read_giop_header();
  int result = process_reply(&reply, false);
  return result == 2 ? 1 : result;
}

void corba_request::read_reply(msgreply* reply) {
  read_message(connector_, 0, Reply);
  *reply = msgreply(recvBuf_, &reader_);
  reply->read_giop_header();
}

int corba_request::get_result(bool untilOwnReply) {
  for (;;) {
    msgreply reply(nullptr, &reader_);
    try {
      read_reply(&reply);
    } catch (const kvorb_exception& e) {
      // The rest of the stream cannot be trusted: the connection is dropped and
      // made again by the next call.
      drop_connection(e.what());
      throw;
    }
    // Outside the try block: an exception that the server reports came in a complete message, so
    // it does not drop the connection.
    int result = process_reply(&reply, untilOwnReply);
    if (result != 2) return result;
    // The object moved: the request goes again to the forwarded address.
    on_wire();
  }
}

// 1 for this request's results, -1 for a reply it does not take, 2 when it has been
// forwarded and must be sent again.
int corba_request::process_reply(msgreply* reply, bool untilOwnReply) {
  for (;;) {
    // The reply is read again from just after the GIOP header, in the byte order that header
    // declared.
    reader_.set_mode(reply->msgByteOrder());
    reader_.set_index(kGiopHeaderSize);
    reply->read_header(&reader_);
    // While request 7 waits in invoke, the reply to deferred request 5 may come first. It goes to
    // request 5, and the loop reads on until the reply to 7 arrives.
    if (reply->request_id() == requestId_) break;
    // Another request's reply: a deferred request takes it over.
    auto found = std::find_if(deferredList.begin(), deferredList.end(),
                              [&](corba_request* r) { return r->requestId_ == reply->request_id(); });
    if (found != deferredList.end()) {
      corba_request* owner = *found;
      // Erased before the owner handles its reply, because a forwarded owner is sent again and
      // puts itself back on the list.
      deferredList.erase(found);
      if (deferredList.empty()) owner->clearCallBacks();
      owner->readDeferredResponse(recvBuf_, reader_.size());
      // The owner now holds the buffer and will free it. Left set, the next read_message would
      // free it a second time.
      recvBuf_ = nullptr;
      reader_.set_buffer(nullptr, 0);
    }
    // The event loop's call ends after one foreign reply instead of waiting for its own.
    if (!untilOwnReply) return -1;
    read_reply(reply);
  }
  switch (reply->reply_status()) {
    case LOCATION_FORWARD:
      locationForward();
      return 2;
    case USER_EXCEPTION: {
      // A user exception's body is its repository id followed by its members.
      char* id = reader_.read_string();
      std::string message = id;
      std::free(id);
      throw kvorb_exception(message, 1);
    }
    case SYSTEM_EXCEPTION: {
      char* id = reader_.read_string();
      std::string message = id;
      std::free(id);
      uint32_t minor = reader_.read_ulong();
      throw kvorb_exception(message + " :" + std::to_string(minor), minor);
    }
    case NO_EXCEPTION:
      // The reader is left after the reply header, where get_val finds the first result.
      return 1;
    default:
      return -1;
  }
}

void corba_request::readDeferredResponse(char* buffer, uint32_t size) {
  std::free(recvBuf_);
  // Takes over the buffer, which must come from malloc, since it is released with free.
  recvBuf_ = buffer;
  reader_ = cdr(recvBuf_, size);
  msgreply reply(recvBuf_, &reader_);
  reply.read_giop_header();
  // Set before the reply is processed, because send_deferred clears it again when the request was
  // forwarded.
  replied_ = true;
  try {
    if (process_reply(&reply, false) == 2) send_deferred();
  } catch (const std::exception& e) {
    // The error is this request's: it does not reach the call that read the reply.
    deferredError_ = e.what();
  }
}

// The arguments are kept aside, the header is written again for the forwarded
// object key with the same request id, and the arguments follow it unchanged.
void corba_request::locationForward() {
  // The count is kept across resends of this request; without it, servers forwarding to each other
  // would keep the request going round without end.
  if (++forwards_ > KVORB_MAX_FORWARDS)
    throw kvorb_exception("IDL:omg.org/CORBA/TRANSIENT:1.0 :0", 0);
  // A copy is needed because the new header overwrites the same buffer and may also move it as it
  // grows.
  std::vector<char> arguments(sendBuf_ + headerEnd_, sendBuf_ + writer_.index());
  // The target releases this endpoint in the next call; on_wire fetches the new one.
  connector_ = nullptr;
  target_->forwardedTo(&reader_);
  writer_.init_writer(0, 0);
  msgreq header(sendBuf_, &writer_);
  headerEnd_ = header.write_header(requestId_, IIOP_BIG_ENDIAN, target_->objectKey(), target_->objectKeyLen(),
                                   operation_.c_str());
  writer_.write_octets(arguments.data(), uint32_t(arguments.size()));
}

void corba_request::iiopReadCB(int channel) {
  auto* endpoint = static_cast<kvsocket*>(KvSocketGetCallBackInfo(channel));
  if (deferredList.empty() || !endpoint) return;
  // Any request waiting on the endpoint will do to read the message: process_reply hands the reply
  // to its real owner.
  auto found = std::find_if(deferredList.begin(), deferredList.end(),
                            [&](corba_request* r) { return r->connector_ == endpoint; });
  // Nothing waits on this endpoint any more, so the channel's callback is removed.
  if (found == deferredList.end()) {
    KvSocketSetReadCallBack(channel, nullptr);
    KvSocketSetCallBackInfo(channel, nullptr);
    KvSockNoReadUp(channel);
    return;
  }
  // The pointer is copied out because get_result may change the list, which would invalidate the
  // iterator.
  corba_request* request = *found;
  try {
    KvSockReadUp(channel);
    // A result of -1 means the message did not settle this request, so it stays listed and waits
    // on.
    if (request->get_result(false) != -1) {
      request->replied_ = true;
      ForgetDeferred(request);
    }
  } catch (const std::exception& e) {
    // A connection the failure dropped has ended the other requests waiting on it.
    request->replied_ = true;
    // The event loop has no caller to catch the error, so it is kept with the request.
    request->deferredError_ = e.what();
    ForgetDeferred(request);
  }
}
