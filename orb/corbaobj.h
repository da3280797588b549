// Client-side object references and requests: a corba_object is an ior and a
// connection shared through the process-wide connection cache; a corba_request
// writes one GIOP Request with its arguments, sends it synchronously, one-way or
// deferred, and reads and interprets the Reply. Callback objects (objects of this
// process that servers call) are corba_objects too, served by one listening
// endpoint of the process.
#pragma once

#include <cstdint>
#include <string>

#include "cdr.h"
#include "giopmsg.h"
#include "ior.h"
#include "kvlist.h"
#include "kvsocket.h"
#include "typecode.h"

class corba_request;
class InterfaceDef;

class corba_object {
public:
  explicit corba_object(ior* reference);
  explicit corba_object(const char* text);
  // A callback object for the macro object (dex, uid); other does not change what
  // is built.
  corba_object(int dex, int uid, corba_object* other);
  virtual ~corba_object();
  corba_object(const corba_object&) = delete;
  corba_object& operator=(const corba_object&) = delete;

  corba_request* create_request(const char* operation);
  // The object's interface in the Interface Repository ("_interface").
  InterfaceDef* get_interface();

  const char* host() const { return reference_->host(); }
  uint16_t port() const { return reference_->port(); }
  const unsigned char* objectKey() const { return reference_->objectKey(); }
  uint32_t objectKeyLen() const { return reference_->objectKeyLen(); }
  ior* _get_ior() const { return reference_; }
  void write_ior(cdr* stream) const { reference_->writeIOR(stream); }

  // The object's connection, found in the cache or made (unconnected) and cached.
  kvsocket* iiop_connector();
  void forwardedTo(cdr* stream);
  void app_terminated();

  // Callback side: accepted connections that deliver requests for this object.
  void add_listener(kvsocket* endpoint);
  kvsocket* iiop_listener(uint16_t port, const char* host);
  list* recvr_list();
  static kvsocket* iiop_connector(uint16_t port, const char* host, kvsocket* listener);
  bool is_callback_object() const { return callback_; }

private:
  friend class corba_request;
  void release_connection();
  void make_callback(int dex, int uid);

  ior* reference_;
  kvsocket* connector_ = nullptr;
  list* receivers_ = nullptr;
  bool callback_ = false;
  int dex_ = 0;
  int uid_ = 0;
};

class corba_request {
public:
  corba_request(corba_object* target, const char* operation);
  // An empty request for the callback side: no buffers, request id all ones.
  explicit corba_request(corba_object* target);
  ~corba_request();
  corba_request(const corba_request&) = delete;
  corba_request& operator=(const corba_request&) = delete;

  void add_arg(data_any value, CDR_BASE_TYPE type);
  void add_arg(data_any value, TCKind kind);
  data_any get_val(CDR_BASE_TYPE type);
  data_any get_val(TCKind kind);
  void add_objref(corba_object* object);
  // A new ior read from the reply.
  ior* object_reference();

  corba_request& operator>>(int16_t& v) { v = reader_.read_short(); return *this; }
  corba_request& operator>>(uint16_t& v) { v = reader_.read_ushort(); return *this; }
  corba_request& operator>>(int32_t& v) { v = reader_.read_long(); return *this; }
  corba_request& operator>>(uint32_t& v) { v = reader_.read_ulong(); return *this; }
  corba_request& operator>>(float& v) { v = reader_.read_float(); return *this; }
  corba_request& operator>>(double& v) { v = reader_.read_double(); return *this; }
  corba_request& operator>>(char& v) { v = reader_.read_char(); return *this; }
  // A new text (free with free()).
  corba_request& operator>>(char*& v) { v = reader_.read_string(); return *this; }

  cdr* writer() { return &writer_; }
  cdr* reader() { return &reader_; }
  uint32_t request_id() const { return requestId_; }
  uint32_t send_buffer_size() const { return sendBufSize_; }

  // Sends and waits for this request's reply: 1 with the reader at the results,
  // -1 for a reply status the broker does not know; exceptions throw.
  int invoke();
  void send_oneway();
  int send_deferred();
  // For a deferred request: whether its reply has been read, and the error it
  // reported (empty when none).
  bool replied() const { return replied_; }
  const std::string& deferred_error() const { return deferredError_; }

  // Interprets one Reply message held in memory as a reply read from the
  // connection: 1 with the reader at the results (a forward is only recorded),
  // -1 for another request's reply or an unknown status; exceptions throw.
  int process_reply_message(const char* bytes, uint32_t n);

  [[noreturn]] void throw_exception(const char* text);
  int is_same_server(void* connection) const { return connection == connector_; }
  void clearCallBacks();

  // Host channel callbacks.
  static void iiopReadCB(int channel);
  static void iiopListener(int channel);
  static void process_callback(int channel);
  void to_builder(int channel);
  void read_and_process_request(int channel);

  corba_object* target() const { return target_; }

private:
  friend class corba_object;
  static int64_t sendBufMemAlloc(char** buffer, void* request);
  int64_t increase_buffer();
  void on_wire();
  // Closes this request's connection after a failure that leaves its stream
  // unusable; every deferred request waiting on it ends with the error, as no reply
  // will come for it.
  void drop_connection(const char* error);
  // Reads one whole message of the expected type into the receive buffer and sets
  // the reader after its header; returns its byte order.
  int read_message(kvsocket* endpoint, int direct, MsgTypes expected);
  // Reads one reply from the connection into the receive buffer.
  void read_reply(msgreply* reply);
  int get_result(bool untilOwnReply);
  int process_reply(msgreply* reply, bool untilOwnReply);
  void locationForward();
  void readDeferredResponse(char* buffer, uint32_t size);
  void release_buffers();

  cdr writer_;
  cdr reader_;
  char* sendBuf_ = nullptr;
  char* recvBuf_ = nullptr;
  std::string operation_;
  kvsocket* connector_ = nullptr;
  uint32_t headerEnd_ = 0;
  uint32_t sendBufSize_ = 0;
  uint32_t requestId_ = 0xFFFFFFFFu;
  corba_object* target_;
  bool replied_ = false;
  std::string deferredError_;
  // LOCATION_FORWARD replies this request has followed.
  int forwards_ = 0;
};

// The most LOCATION_FORWARD replies one request follows; past them (a reference
// that forwards back to itself, or a chain that never ends) the call fails with a
// TRANSIENT system exception.
constexpr int KVORB_MAX_FORWARDS = 16;

// The builder layer's corba_object for a macro value that a callback method
// returned; until the builder sets it, callbacks keep no connection.
extern corba_object* (*bldrExtObjFromKelObjHook)(KelData value);

// Counts of process-wide broker state, for the tests: cached connections and
// deferred requests.
int kvorb_cached_connections();
int kvorb_deferred_requests();
