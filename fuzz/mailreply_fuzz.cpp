// The mail service's reply reader over any bytes: the first byte picks the shape
// and where the input is split into reads.
#include <cstddef>
#include <cstdint>

#include "mailtalk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const ReplyShape shapes[] = {ReplyShape::kSingle, ReplyShape::kMulti, ReplyShape::kListing, ReplyShape::kSmtp};
  ReplyShape shape = shapes[data[0] % 4];
  size_t step = 1 + data[0] / 4 % 16;
  const char* bytes = reinterpret_cast<const char*>(data + 1);
  size_t n = size - 1;
  MailReplyReader reader(data[0] & 0x80 ? "RETR" : "DATA", shape, 4096);
  for (size_t at = 0; at < n; at += step) {
    size_t piece = at + step < n ? step : n - at, used = 0;
    MailReplyReader::Result r = reader.Feed(bytes + at, piece, &used);
    if (used > piece) __builtin_trap();
    if (r != MailReplyReader::kMore) break;
  }
  return 0;
}
