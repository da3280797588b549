// Drops on the work area: the first line of 8-bit data, file names without their
// "file:" prefix, and the message the task receives.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "gedrop.h"
#include "geloop.h"

namespace {

TEST(Drops, TheFirstLineOfEightBitData) {
  const struct {
    const char* data;
    int format;
    bool taken;
    const char* text;
  } cases[] = {
      {"/tmp/pic1", 8, true, "/tmp/pic1"},
      {"/tmp/pic1\n/tmp/pic2\n", 8, true, "/tmp/pic1"},
      {"/tmp/pic1\r\n/tmp/pic2", 8, true, "/tmp/pic1"},
      {"", 8, true, ""},
      {"wide text", 16, false, ""},
      {"words", 32, false, ""},
  };
  for (const auto& c : cases) {
    std::string text;
    EXPECT_EQ(geDropText(reinterpret_cast<const guchar*>(c.data), int(std::strlen(c.data)), c.format, &text), c.taken)
        << c.data;
    EXPECT_EQ(text, c.text) << c.data;
  }
  std::string text;
  EXPECT_FALSE(geDropText(nullptr, 4, 8, &text));
  EXPECT_FALSE(geDropText(reinterpret_cast<const guchar*>("x"), -1, 8, &text));
}

TEST(Drops, TheMessageBody) {
  const std::string body = geDropBody("some text", false);
  ASSERT_EQ(body.size(), 1148u);
  GeSysEvent e{};
  std::memcpy(&e, body.data(), sizeof e);
  EXPECT_EQ(e.event, 5);
  EXPECT_EQ(e.dropFlag, -1);
  EXPECT_STREQ(e.text, "some text");
  // A text longer than the message holds is cut at its end, still terminated.
  const std::string longText(3000, 'z');
  std::memcpy(&e, geDropBody(longText.c_str(), true).data(), sizeof e);
  EXPECT_EQ(e.dropFlag, 0);
  EXPECT_EQ(std::strlen(e.text), sizeof e.text - 1);
}

}  // namespace
