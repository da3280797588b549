// The names among a program's undefined dynamic symbols (the output of
// "nm -D --undefined-only") that belong to the toolkit, Xlib or GLib: a converter
// must bind none of them at start-up.
#pragma once

#include <cctype>
#include <sstream>
#include <string>
#include <vector>

inline std::vector<std::string> DisplayLibraryCalls(const std::string& undefinedSymbols) {
  std::vector<std::string> calls;
  std::istringstream lines(undefinedSymbols);
  for (std::string line; std::getline(lines, line);) {
    const std::string name = line.substr(line.find_last_of(' ') + 1);
    const bool xlib = name.size() > 1 && name[0] == 'X' && std::isupper(static_cast<unsigned char>(name[1]));
    const bool toolkit = name.starts_with("gdk_") || name.starts_with("gtk_") || name.starts_with("pango_") ||
                         name.starts_with("cairo_") || name.starts_with("g_") || name.starts_with("gsf_");
    if (xlib || toolkit) calls.push_back(name);
  }
  return calls;
}
