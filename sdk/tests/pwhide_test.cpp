// Password hiding: hide -> recover round trips, the shape of the hidden form, a
// text hidden by an earlier build that must still read back, and stored texts that
// were cut or edited.
#include "pwhide.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>
#include <unistd.h>

namespace {

std::string Hide(const std::string& password) {
  char out[KV_HIDDEN_PASSWORD_LENGTH + 1];
  std::memset(out, 0x7F, sizeof out);
  EncryptPassword(password.c_str(), out);
  return std::string(out, KV_HIDDEN_PASSWORD_LENGTH + 1);
}

std::string Recover(const char* hidden) {
  char out[KV_MAX_PASSWORD_LENGTH + 1];
  std::memset(out, 'X', sizeof out);
  GetClearPassword(hidden, out);
  return out;
}

TEST(PasswordHiding, RoundTrips) {
  struct Case {
    std::string password;
    std::string recovered;
  } cases[] = {
      {"", ""},
      {"a", "a"},
      {"secret", "secret"},
      {"with blanks and \"quotes\"", "with blanks and \"quotes\""},
      {"\x01\x7F\x80\xE9\xFF", "\x01\x7F\x80\xE9\xFF"},
      {std::string(25, 'z'), std::string(25, 'z')},
      {"abcdefghijklmnopqrstuvwxyz0123", "abcdefghijklmnopqrstuvwxy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.recovered.size());
    const std::string hidden = Hide(c.password);
    EXPECT_EQ(Recover(hidden.c_str()), c.recovered);
  }
}

// The selector is a lowercase letter naming the place of the length letter; the
// text has no NUL before its terminator, so it can be stored as a string setting.
TEST(PasswordHiding, HiddenFormIsATextOf200Characters) {
  for (const std::string password : {"", "pw", "0123456789abcdefghijklmno"}) {
    const std::string hidden = Hide(password);
    ASSERT_EQ(hidden[KV_HIDDEN_PASSWORD_LENGTH], '\0');
    EXPECT_EQ(std::strlen(hidden.c_str()), KV_HIDDEN_PASSWORD_LENGTH);
    ASSERT_GE(hidden[0], 'a');
    ASSERT_LE(hidden[0], 'z');
    EXPECT_EQ(hidden[size_t(hidden[0] - 96)], char('a' + password.size()));
  }
  // Control characters have no high bits: over filler whose low bits are 0 they
  // must not leave a NUL inside the text. One in fifteen filler characters is such,
  // so 25 positions meet one in most seconds.
  for (int c = 1; c < 0x10; ++c) {
    const std::string hidden = Hide(std::string(25, char(c)));
    EXPECT_EQ(std::strlen(hidden.c_str()), KV_HIDDEN_PASSWORD_LENGTH) << c;
    EXPECT_EQ(Recover(hidden.c_str()), std::string(25, char(c)));
  }
  // Without a password every character but the length letter is filler.
  const std::string empty = Hide("");
  for (size_t i = 1; i < KV_HIDDEN_PASSWORD_LENGTH; ++i) {
    if (i == size_t(empty[0] - 96)) continue;
    EXPECT_GE(empty[i], '0') << i;
    EXPECT_LE(empty[i], 'z') << i;
  }
}

// Hidden once by this layout and stored: it must read back for as long as settings
// written with it exist.
TEST(PasswordHiding, StoredTextStillReadsBack) {
  const char stored[] = R"HID(d14TpXyW]grS@<cBDupJ2]4rWH?&PFKmT>H<ViG_a1HLTFDbPQM<TY?R4fI83Wqlv=HjdW'`X08gFd>4nY1guvZmAiFkaTlfs?lxHzcm5U=QO59Ntbgee5Yu^A[J\QKPyAw2g8PV<DkzkR\W9mT~@^\Txem`W4pzSN[ljBQPg|WM>X_W7R^9o`8upa>yk;qAW AbxY)HID";
  EXPECT_EQ(Recover(stored), "Gold~en pass 7!");
}

// The filler comes from the C library generator seeded with the current second.
TEST(PasswordHiding, FillerChangesWithTheSecond) {
  std::string first, second;
  time_t before, after;
  do {
    before = std::time(nullptr);
    first = Hide("same");
    second = Hide("same");
    after = std::time(nullptr);
  } while (before != after);
  EXPECT_EQ(first, second);
  while (std::time(nullptr) == after) usleep(50 * 1000);
  const std::string later = Hide("same");
  EXPECT_NE(later, first);
  EXPECT_EQ(Recover(later.c_str()), "same");
}

TEST(PasswordHiding, TextsNotMadeByHidingGiveTheEmptyPassword) {
  std::string valid = Hide("pw");
  std::string badSelector = valid;
  badSelector[0] = 'A';
  std::string badLength = valid;
  badLength[size_t(valid[0] - 96)] = '0';
  const std::string cut = valid.substr(0, 150);
  struct Case {
    const char* name;
    const char* hidden;
  } cases[] = {
      {"null", nullptr},
      {"empty", ""},
      {"cut short", cut.c_str()},
      {"selector not a lowercase letter", badSelector.c_str()},
      {"length letter below a", badLength.c_str()},
  };
  for (const Case& c : cases) EXPECT_EQ(Recover(c.hidden), "") << c.name;
}

// A length letter beyond the longest password reads at most 25 characters.
TEST(PasswordHiding, LengthIsCappedAt25) {
  std::string hidden = Hide(std::string(25, 'q'));
  hidden[size_t(hidden[0] - 96)] = 'z';
  EXPECT_EQ(Recover(hidden.c_str()), std::string(25, 'q'));
}

}  // namespace
