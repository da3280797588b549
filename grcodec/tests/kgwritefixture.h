// A constructed document written whole to memory by the document writer, with the
// look-up of one section of the text.
#pragma once

#include <gtest/gtest.h>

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
