// Hiding a password among random filler and reading it back. The layout (selector,
// length letter, nibble pairs at fixed positions) is what stored settings hold, so
// it must never change: texts hidden by earlier builds still have to read back.
#include "pwhide.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

// Where the password's characters go, one pair of filler characters per password
// character: the high four bits at p, the low four bits at p + 1. Every pair lies
// within 27..199, after the selector (0) and every place the length letter can take
// (1..26), and no two pairs share a character.
constexpr int16_t enc_pos[KV_MAX_PASSWORD_LENGTH] = {
    131, 58, 170, 94, 33, 117, 187, 72, 149, 41, 103, 161, 27,
    84, 195, 124, 65, 177, 50, 139, 110, 88, 156, 36, 183,
};

constexpr bool PositionsAreSound() {
  for (size_t i = 0; i < KV_MAX_PASSWORD_LENGTH; ++i) {
    if (enc_pos[i] < 27 || enc_pos[i] + 1 > 199) return false;
    for (size_t j = 0; j < i; ++j) {
      int gap = enc_pos[i] - enc_pos[j];
      if (gap > -2 && gap < 2) return false;
    }
  }
  return true;
}
static_assert(PositionsAreSound(), "password positions overlap or leave their range");

// The selector at index 0 names the place of the length letter: "a" is 1, "z" 26.
int LengthIndex(char selector) { return static_cast<unsigned char>(selector) - 96; }

}  // namespace

void GenerateRandomBuffer(char* buffer) {
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  size_t kept = 0;
  while (kept < KV_HIDDEN_PASSWORD_LENGTH) {
    int c = std::rand() % 127;
    bool fits = kept == 0 ? (c >= 'a' && c <= 'z') : (c >= '0' && c <= 'z');
    if (fits) buffer[kept++] = static_cast<char>(c);
  }
}

void EncryptPassword(const char* password, char* out) {
  const size_t n = password ? strnlen(password, KV_MAX_PASSWORD_LENGTH) : 0;
  GenerateRandomBuffer(out);
  out[KV_HIDDEN_PASSWORD_LENGTH] = '\0';
  out[LengthIndex(out[0])] = static_cast<char>('a' + n);
  for (size_t i = 0; i < n; ++i) {
    const auto c = static_cast<unsigned char>(password[i]);
    auto& high = reinterpret_cast<unsigned char&>(out[enc_pos[i]]);
    auto& low = reinterpret_cast<unsigned char&>(out[enc_pos[i] + 1]);
    high = static_cast<unsigned char>((high & 0x0F) | (c & 0xF0));
    low = static_cast<unsigned char>((low & 0xF0) | (c & 0x0F));
    // A character below 0x10 over filler whose low bits are 0 ("0", "@", "P", "`",
    // "p") would put a NUL inside the text and cut it where it is stored. The low
    // bits at p are filler that no reader looks at, so any other value keeps the
    // hidden form readable everywhere.
    if (high == 0) high = 1;
  }
}

// A stored text may be cut or edited by hand: only a full-length text with a
// selector from "a" to "z" is read, so no position can fall outside it.
void GetClearPassword(const char* hidden, char* out) {
  out[0] = '\0';
  if (!hidden || strnlen(hidden, KV_HIDDEN_PASSWORD_LENGTH) < KV_HIDDEN_PASSWORD_LENGTH) return;
  if (hidden[0] < 'a' || hidden[0] > 'z') return;
  int n = static_cast<unsigned char>(hidden[LengthIndex(hidden[0])]) - 97;
  if (n < 0) return;
  if (n > int(KV_MAX_PASSWORD_LENGTH)) n = int(KV_MAX_PASSWORD_LENGTH);
  for (int i = 0; i < n; ++i) {
    const auto high = static_cast<unsigned char>(hidden[enc_pos[i]]);
    const auto low = static_cast<unsigned char>(hidden[enc_pos[i] + 1]);
    out[i] = static_cast<char>((high & 0xF0) | (low & 0x0F));
  }
  out[n] = '\0';
}
