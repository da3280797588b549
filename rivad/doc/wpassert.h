// Structural assertions and checks of the document model. A broken invariant (a
// field without its FIELD_END, a paragraph without its PARAGRAPH bead) ends the
// current operation: WPAsserter raises WpAssertion with the formatted, translated
// message, and the operation's entry turns it into the end of the task command.
#pragma once

#include <stdexcept>

class WpAssertion : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

[[noreturn]] void WPAsserter(const char* file, int line);
void WPCheck(const char* file, int line);

// Source names passed by the queries and by the edit primitives.
inline constexpr const char* WP_GET_FILE = "pgms/wp/wpget";
inline constexpr const char* WP_PUT_FILE = "pgms/wp/wpput";
inline constexpr const char* WP_TABLE_FILE = "pgms/wp/wptable";
