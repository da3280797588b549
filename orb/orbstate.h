// The broker's process-wide state shared between requests and the callback side:
// the connection cache and the release of endpoints and callback objects.
#pragma once

#include <cstdint>

class kvsocket;
class corba_object;

kvsocket* kvorb_find_cached(uint16_t port, const char* host);
void kvorb_cache(kvsocket* endpoint);
void kvorb_uncache(kvsocket* endpoint);
// Drops one reference; the last one closes, uncaches and deletes the endpoint (and
// ends listening when it is the callback listener).
void kvorb_release_endpoint(kvsocket* endpoint);
void kvorb_forget_callback(corba_object* object);
