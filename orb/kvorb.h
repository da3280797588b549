// The broker's entry object: turns a stringified reference into an object, and
// asks a bootstrap service at a host and port for an initial reference.
#pragma once

#include <cstdint>
#include <string>

#include "corbaobj.h"

class kvorb {
public:
  kvorb() = default;
  void init(int port, const char* host);
  corba_object* string_to_object(const char* text);
  corba_object* resolve_initial_references(const char* name);

  uint16_t port() const { return port_; }
  const char* host() const { return hasHost_ ? host_.c_str() : nullptr; }

private:
  uint16_t port_ = 0;
  std::string host_;
  bool hasHost_ = false;
};

// The external-object model the builder layer serves, read once from ORB_TO_USE:
// 1 for "ORBPLUS", else 0.
int kvorb_model();
