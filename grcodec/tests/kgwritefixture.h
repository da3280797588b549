// A constructed document written whole to memory by the document writer, with the
// look-up of one section of the text and the document's memory for its records.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "docfixture.h"
#include "gedoc.h"
#include "kgwrite.h"

class KgWriteTest : public DocTest {
 protected:
  // The document as written, from a state holding the defaults again.
  std::string toMemory() {
    cvtInitAttrs(&ge, &st->curAttrs);
    st->curLayer = 0;
    gfree(&ge, st->outStart);
    st->outStart = nullptr;
    uint8_t* buffer = nullptr;
    int length = -1;
    EXPECT_EQ(grWrite(&ge, st, &buffer, &length), 0);
    std::string text(reinterpret_cast<const char*>(buffer), size_t(length));
    st->outStart = buffer;  // released with the fixture
    return text;
  }
  // A text of the older form read into a fresh document, with no diagnostics, and
  // written again in that form.
  std::string readAndWrite21(const std::string& first) {
    std::string errors;
    EXPECT_EQ(readFresh(first, errors), 0);
    EXPECT_EQ(errors, "");
    freshWriter(3, 1);
    cvtSet(st, kRev21Form);
    return toMemory();
  }
  // A copy of a text, and n zeroed records, from the document's memory.
  char* text(const char* s) {
    auto* c = static_cast<char*>(gloc(&ge, std::strlen(s) + 1));
    std::strcpy(c, s);
    return c;
  }
  template <typename T>
  T* cleared(int n = 1) {
    auto* p = static_cast<T*>(gloc(&ge, sizeof(T) * size_t(n)));
    std::memset(static_cast<void*>(p), 0, sizeof(T) * size_t(n));
    return p;
  }
  // The first line starting with keyword up to its "END" line, both included; empty
  // when the text has none.
  static std::string section(const std::string& text, const std::string& keyword) {
    size_t at = text.rfind(keyword, 0) == 0 ? 0 : text.find("\n" + keyword);
    if (at == std::string::npos) return "";
    if (at != 0) at++;
    const std::string end = "END " + keyword + "\n";
    const size_t stop = text.find(end, at);
    if (stop == std::string::npos) return "";
    return text.substr(at, stop + end.size() - at);
  }
};
