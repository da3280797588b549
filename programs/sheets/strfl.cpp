// Reading and building the binary message file of the spreadsheet programs. The
// reader keeps the whole file in memory and checks every position it takes from the
// file against the file's size, so a damaged file reads as missing messages.
#include "strfl.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "kvbytes.h"

std::string KvStrflName;
bool KvStrflOptional = false;

namespace {

constexpr int kBlock = 512;
constexpr int kBlocks = 30;
constexpr int kBlockSlot = 226;  // slot of block 0's position; block b is in slot 226 + b

std::vector<unsigned char> fileBytes;
bool loaded = false;

// The text of the message by its block and index, through the block's table and
// the message's entry in it; null for one the file does not hold.
const unsigned char* messageText(int block, int index, size_t* length) {
  try {
    KvByteReader r(fileBytes.data(), fileBytes.size());
    r.seek(2 * size_t(kBlockSlot + block));
    const size_t where = r.be16();
    if (where == 0xFFFF) return nullptr;
    r.seek(where * kBlock + 2 + size_t(index) * 2);
    const size_t entry = r.be16();
    if (entry == 0) return nullptr;
    const size_t position = entry * 4;
    r.seek(position / kBlock * kBlock + 2 + position % kBlock);
    // The length byte counts itself.
    const size_t count = r.u8();
    if (count == 0) return nullptr;
    *length = count - 1;
    return r.bytes(*length);
  } catch (const KvByteError&) {
    return nullptr;
  }
}

void missing(int code, char* out, int size) {
  if (size > 0) std::snprintf(out, size_t(size), "...code %d...", code);
}

void put16(std::string& bytes, size_t at, int value) {
  bytes[at] = char((value >> 8) & 0xFF);
  bytes[at + 1] = char(value & 0xFF);
}

}  // namespace

int getStrOpen() {
  if (loaded) return 0;
  if (KvStrflName.empty()) {
    std::fprintf(stderr, "No kvstrfl (Corvexstrfl) specified\n");
    if (!KvStrflOptional) std::exit(1);
    loaded = true;
    return 0;
  }
  std::ifstream in(KvStrflName, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "getStrOpen: Could not open %s\n", KvStrflName.c_str());
    if (!KvStrflOptional) std::exit(1);
    loaded = true;
    return 0;
  }
  fileBytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) {
    std::fprintf(stderr, "Not enough memory to initialize\n");
    std::exit(1);
  }
  loaded = true;
  return 0;
}

int getStr(int code, char* out, int size) {
  getStrOpen();
  const int block = code / 1024, index = code % 1024;
  size_t length = 0;
  const unsigned char* text =
      code < 0 || block >= kBlocks || index > (block == 0 ? 224 : 254) ? nullptr : messageText(block, index, &length);
  if (!text) {
    missing(code, out, size);
    return STRFL_MISSING;
  }
  if (size <= 0) return 0;
  if (length > size_t(size - 1)) length = size_t(size - 1);
  std::memcpy(out, text, length);
  out[length] = 0;
  return 0;
}

const char* QuickGetStr(int code) {
  static char buffer[300];
  getStr(code, buffer, sizeof buffer);
  return buffer;
}

const char* strfl::KvGetStr(int code) {
  static char buffer[300];
  if (getStr(code, buffer, sizeof buffer) != 0) std::strcpy(buffer, "***");
  return buffer;
}

void getStrClose() {}
void getStrCache() {}
int KelrtGetStrfl() { return 0; }

void getStrReset() {
  fileBytes.clear();
  loaded = false;
}

std::string MakeStrfl(const std::map<int, std::string>& messages, std::string* error) {
  error->clear();
  bool used[kBlocks] = {true};
  for (const auto& [code, text] : messages) {
    const int block = code / 1024, index = code % 1024;
    if (code < 0 || block >= kBlocks || index > (block == 0 ? 224 : 254) || text.size() > 254) {
      *error = "message " + std::to_string(code) + " cannot be placed";
      return {};
    }
    used[block] = true;
  }
  // Message blocks first (block 0 at 0), then the data blocks.
  int position[kBlocks];
  int next = 0;
  for (int b = 0; b < kBlocks; ++b) position[b] = used[b] ? next++ : -1;
  std::string bytes(size_t(next) * kBlock, '\0');
  for (int b = 0; b < kBlocks; ++b) {
    if (position[b] >= 0) put16(bytes, size_t(position[b]) * kBlock, b);
    put16(bytes, size_t(2 * (kBlockSlot + b)), position[b]);
  }
  size_t dataBlock = size_t(next), offset = 0;  // offset within the data block's payload
  bytes.resize((dataBlock + 1) * kBlock, '\0');
  put16(bytes, dataBlock * kBlock, int(dataBlock));
  for (const auto& [code, text] : messages) {
    const size_t record = text.size() + 1;
    // A record never crosses into the next block, and starts at a multiple of 4.
    if (offset + record > kBlock - 2) {
      ++dataBlock;
      offset = 0;
      bytes.resize((dataBlock + 1) * kBlock, '\0');
      put16(bytes, dataBlock * kBlock, int(dataBlock));
    }
    const size_t entry = (dataBlock * kBlock + offset) / 4;
    if (entry > 0xFFFF) {
      *error = "too many messages";
      return {};
    }
    const size_t at = dataBlock * kBlock + 2 + offset;
    bytes[at] = char(record);
    std::memcpy(&bytes[at + 1], text.data(), text.size());
    const int block = code / 1024, index = code % 1024;
    put16(bytes, size_t(position[block]) * kBlock + 2 + size_t(index) * 2, int(entry));
    offset = (offset + record + 3) / 4 * 4;
  }
  return bytes;
}
