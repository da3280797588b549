// The errno -> suite code mapping: the classic block, the named codes, and the
// catch-all code for everything else.
#include "errcodes.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

int CodeFor(int err) {
  errno = err;
  return ErrnoErr();
}

TEST(ErrnoErr, ClassicErrorsAreOffsetFromTheBase) {
  for (int err = 0; err <= ERANGE; ++err) EXPECT_EQ(CodeFor(err), 10252 + err) << "errno " << err;
}

TEST(ErrnoErr, NamedErrorsHaveTheirCodes) {
  struct Case {
    int err;
    int code;
  } cases[] = {
      {ENOENT, 10254},       {EACCES, 10265},       {EDEADLK, 10330},     {ENAMETOOLONG, 10315},
      {ENOTEMPTY, 10318},    {EPROTO, 10334},       {ENOTSOCK, 10290},    {EADDRINUSE, 10300},
      {ECONNRESET, 10306},   {ETIMEDOUT, 10312},    {ECONNREFUSED, 10313}, {EHOSTUNREACH, 10317},
      {EALREADY, 10289},     {EINPROGRESS, 10288},  {ESTALE, 10322},      {EDQUOT, 10321},
  };
  for (const Case& c : cases) EXPECT_EQ(CodeFor(c.err), c.code) << "errno " << c.err;
}

TEST(ErrnoErr, UnlistedErrorsShareOneCode) {
  // 38 (ENOSYS) lies between listed names; 123 is the first one above the table.
  for (int err : {-1, -100, 38, 41, 44, 61, 123, 133, 100000})
    EXPECT_EQ(CodeFor(err), KV_ERR_SYSTEM_OTHER) << "errno " << err;
  EXPECT_EQ(KV_ERR_SYSTEM_OTHER, 10333);
}

}  // namespace
