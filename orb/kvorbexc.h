// The one exception of the broker: every error below the builder layer is thrown
// as a kvorb_exception carrying its message and a code (1 for the broker's own
// errors, the minor code of an exception a server reported). The message is the
// exception's own copy, so a message formatted on the stack may be thrown.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

class kvorb_exception : public std::exception {
public:
  kvorb_exception(std::string text, uint32_t errorCode) : message(std::move(text)), code(errorCode) {}
  const char* what() const noexcept override { return message.c_str(); }

  std::string message;
  uint32_t code;
};

// Throws the broker's own error (code 1) with the text translated for the user.
[[noreturn]] void kvorb_throw_translated(const char* text);
