// Drops on the work area: the first line of 8-bit data, file names without their
// "file:" prefix, and the message the task receives.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "gedoc.h"
#include "gedrop.h"
#include "geloop.h"
#include "kvregistry.h"
#include "toolsfixture.h"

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

// The owner of dropped files as a test: it takes any file but "refused", sized 600
// by 300.
int dropOwner(const char* name, uintptr_t* result, uintptr_t args) {
  const std::string n = name;
  if (n == "gr_insert_inset$") {
    const char* path = KvStrFromArray(args, 1);
    if (std::string(path).find("refused") != std::string::npos) {
      *result = KvAddStrToArray(KvMakeArray(1), 0, "no owner");
      return 1;
    }
    KelData out = KvMakeArray(3);
    out = KvAddArrayToArray(out, 0, KvAddIntToArray(KvMakeArray(1), 0, 1));
    out = KvAddIntToArray(out, 1, 205);
    *result = KvAddIntToArray(out, 2, 0);
  } else if (n == "gr_get_ins_size$") {
    *result = KvAddIntToArray(KvAddIntToArray(KvMakeArray(2), 0, 600), 1, 300);
  }
  return 0;
}

class DropOnPage : public ToolsTest {
 protected:
  void SetUp() override {
    ToolsTest::SetUp();
    previous = KelSetInterpreter(dropOwner);
    ge->pageOriginX = 60250, ge->pageOriginY = 58500;
  }
  void TearDown() override {
    KelSetInterpreter(previous);
    ToolsTest::TearDown();
  }
  void drop(const char* text, bool file) {
    GeSysEvent e{};
    std::memcpy(&e, geDropBody(text, file).data(), sizeof e);
    doSysDrop(ge, &e);
  }
  KelInterpreter previous = nullptr;
};

// A dropped file becomes a linked inset at the printable area's origin; one its
// owner refuses adds nothing.
TEST_F(DropOnPage, AFileBecomesALinkedInsetAtThePrintableOrigin) {
  drop("/tmp/refused.kc", true);
  EXPECT_EQ(ge->linkCount, 0);
  drop("/tmp/sheet.kc", true);
  ASSERT_EQ(ge->linkCount, 1);
  EXPECT_STREQ(ge->links[0].name, "/tmp/sheet.kc");
  const GroupData* g = geMembers(ge->paintList);
  ASSERT_EQ(g->count, 1);
  thing* t = g->members[0];
  ASSERT_EQ(t->kind, INSET);
  const auto* d = static_cast<InsetData*>(t->data);
  EXPECT_EQ((d->flags >> 6) & 7, 1);
  EXPECT_EQ(d->area.left, 60250);
  EXPECT_EQ(d->area.top, 58500);
  EXPECT_EQ(d->area.right, 60250 + 599);
  EXPECT_EQ(d->area.bottom, 58500 + 299);
}

// Losing the primary selection takes the marks down; a message of another kind only
// ends path editing.
TEST_F(DropOnPage, TransferMessagesGiveUpTheSelection) {
  thing* t = onPage(box(RECTANGLE, 100, 100, 900, 900));
  t->flags[0] |= F0_SELECTED;
  uint8_t body[kGeMesBody] = {};
  int32_t kind = 3, notReal = 1;
  std::memcpy(body, &kind, 4);
  std::memcpy(body + 1040, &notReal, 4);
  doGeWinXferMesaage(ge, body, sizeof body);
  EXPECT_TRUE(t->flags[0] & F0_SELECTED) << "not a real loss";
  notReal = 0;
  std::memcpy(body + 1040, &notReal, 4);
  doGeWinXferMesaage(ge, body, sizeof body);
  EXPECT_FALSE(t->flags[0] & F0_SELECTED);
  ge->modeFlags |= kGeModePath;
  kind = 0;
  std::memcpy(body, &kind, 4);
  doGeWinXferMesaage(ge, body, sizeof body);
  EXPECT_FALSE(ge->modeFlags & kGeModePath);
}

}  // namespace
