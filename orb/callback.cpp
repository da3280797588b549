// Callback objects: macro objects of this process that servers call. The first
// callback object opens the one listening endpoint; its reference names the
// loopback address (or this machine's when every address is served), the
// listening port and a key holding the macro object's dex and uid. An incoming
// Request reaches the host only when its key names a registered callback object;
// a two-way Request gets an empty Reply, so that the calling server goes on.
#include <algorithm>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "corbaobj.h"
#include "kvclient.h"
#include "kvhostsvc.h"
#include "kvorbexc.h"
#include "kvorbhost.h"
#include "kvsockchan.h"
#include "orbstate.h"
#include "xlt.h"

corba_object* (*bldrExtObjFromKelObjHook)(KelData value) = nullptr;


namespace {

constexpr uint32_t kCallbackKeyLength = 15;

corba_request* callbackRequest = nullptr;
kvsocket* callbackSocket = nullptr;
uint16_t callbackPort = 0;
// The callback objects alive, by (dex, uid).
std::multimap<std::pair<int, int>, corba_object*> callbackObjects;

void CallbackKey(int dex, int uid, unsigned char key[kCallbackKeyLength]) {
  std::memset(key, 0, kCallbackKeyLength);
  for (int i = 0; i < 4; i++) {
    key[i] = static_cast<unsigned char>(uint32_t(dex) >> (24 - 8 * i));
    key[4 + i] = static_cast<unsigned char>(uint32_t(uid) >> (24 - 8 * i));
  }
}

bool IsRegisteredKey(const msgreq& request) {
  const std::vector<unsigned char>& key = request.object_key();
  unsigned char expected[kCallbackKeyLength];
  CallbackKey(request.object_dex(), request.object_uid(), expected);
  return key.size() == kCallbackKeyLength && std::memcmp(key.data(), expected, kCallbackKeyLength) == 0 &&
         callbackObjects.count({request.object_dex(), request.object_uid()});
}

// The receiver lists that hold the endpoint lose it (a connection that failed).
void DropReceiver(kvsocket* endpoint) {
  for (auto& [id, object] : callbackObjects) {
    list* receivers = object->recvr_list();
    for (int32_t i = 0; i < receivers->number_of_elements(); i++) {
      if (receivers->element(i) != endpoint) continue;
      receivers->unlink(nullptr, i);
      kvorb_release_endpoint(endpoint);
      return;
    }
  }
  // A connection that no object keeps.
  if (endpoint == callbackSocket) endpoint->drop_accepted();
  else endpoint->close();
}

}  // namespace

void kvorb_forget_callback(corba_object* object) {
  for (auto it = callbackObjects.begin(); it != callbackObjects.end(); ++it) {
    if (it->second != object) continue;
    callbackObjects.erase(it);
    return;
  }
}

void kvorb_release_endpoint(kvsocket* endpoint) {
  if (endpoint->dec_reference() > 0) return;
  kvorb_uncache(endpoint);
  if (endpoint == callbackSocket) {
    delete callbackRequest;
    callbackRequest = nullptr;
    callbackSocket = nullptr;
    callbackPort = 0;
  }
  delete endpoint;
}

corba_object::corba_object(int dex, int uid, corba_object*) : reference_(nullptr) {
  try {
    make_callback(dex, uid);
  } catch (const kvorb_exception& e) {
    app_terminated();
    delete reference_;
    KelStrAbort(99, e.message.c_str(), "");
  }
}

void corba_object::make_callback(int dex, int uid) {
  unsigned char key[kCallbackKeyLength];
  CallbackKey(dex, uid, key);
  callback_ = true;
  dex_ = dex;
  uid_ = uid;
  if (!callbackRequest) {
    auto* listener = new kvsocket();
    listener->inc_reference();
    kvorb_cache(listener);
    connector_ = listener;
    callbackSocket = listener;
    callbackPort = listener->callback_init();
    reference_ = new ior(key, kCallbackKeyLength, callbackPort);
    listener->register_me(corba_request::iiopListener);
    callbackRequest = new corba_request(this);
  } else {
    reference_ = new ior(key, kCallbackKeyLength, callbackPort);
    iiop_connector();
  }
  callbackObjects.insert({{dex, uid}, this});
}

list* corba_object::recvr_list() {
  if (!receivers_) receivers_ = new list([](void*, void*) { return -1; });
  return receivers_;
}

kvsocket* corba_object::iiop_listener(uint16_t port, const char* host) {
  list* receivers = recvr_list();
  for (int32_t i = 0; i < receivers->number_of_elements(); i++) {
    auto* r = static_cast<kvsocket*>(receivers->element(i));
    if (r->port() == port && std::strcmp(r->host(), host) == 0) return r;
  }
  return nullptr;
}

kvsocket* corba_object::iiop_connector(uint16_t port, const char* host, kvsocket* listener) {
  // Accepted connections are cached like outgoing ones, by peer port and host text.
  kvsocket* found = kvorb_find_cached(port, host);
  if (!found) {
    found = new kvsocket(listener);
    kvorb_cache(found);
  }
  found->inc_reference();
  return found;
}

void corba_object::add_listener(kvsocket* endpoint) {
  if (iiop_listener(endpoint->listener_port(), endpoint->listener_host())) return;
  kvsocket* receiver = iiop_connector(endpoint->listener_port(), endpoint->listener_host(), endpoint);
  recvr_list()->add(receiver);
  receiver->register_listener(corba_request::process_callback);
}

// ---- incoming requests ----------------------------------------------------------------------

void corba_request::iiopListener(int channel) {
  if (!callbackRequest) return;
  try {
    callbackRequest->to_builder(channel);
  } catch (const std::exception&) {
    // The message and its connection are dropped; the listener goes on.
  }
  if (callbackRequest) callbackRequest->release_buffers();
  if (callbackSocket) KvSockReadUp(channel);
}

void corba_request::process_callback(int channel) {
  corba_request request(nullptr);
  try {
    request.read_and_process_request(channel);
  } catch (const std::exception&) {
    auto* endpoint = static_cast<kvsocket*>(KvSocketGetCallBackInfo(channel));
    if (endpoint) DropReceiver(endpoint);
  }
}

void corba_request::to_builder(int channel) {
  auto* listener = static_cast<kvsocket*>(KvSocketGetCallBackInfo(channel));
  listener->accept_connection(channel);
  try {
    read_and_process_request(channel);
  } catch (...) {
    DropReceiver(listener);
    throw;
  }
}

void corba_request::read_and_process_request(int channel) {
  auto* endpoint = static_cast<kvsocket*>(KvSocketGetCallBackInfo(channel));
  if (!endpoint) return;
  read_message(endpoint, 1, Request);
  endpoint->register_listener(nullptr);
  msgreq incoming(recvBuf_, &reader_);
  incoming.read_header(&reader_);
  if (!IsRegisteredKey(incoming)) kvorb_throw_translated("Protocol Error: Unknown object key.");

  KelData result = kelCallMethodOnObject(incoming.object_dex(), incoming.object_uid(), incoming.operation_name(), 0);

  if (incoming.response_expected()) {
    char reply[24];
    cdr out(reply, sizeof reply);
    out.init_writer(0, 0);
    msgreply answer(reply, &out);
    uint32_t end = answer.write_header(incoming.request_id(), NO_EXCEPTION, IIOP_BIG_ENDIAN);
    out.msg_len(8, end - kGiopHeaderSize);
    endpoint->write(reply, int(end), 1);
  }

  corba_object* keeper = result && bldrExtObjFromKelObjHook ? bldrExtObjFromKelObjHook(result) : nullptr;
  KvFreeData(result);
  if (keeper) keeper->add_listener(endpoint);
  else if (endpoint == callbackSocket) DropReceiver(endpoint);
}
