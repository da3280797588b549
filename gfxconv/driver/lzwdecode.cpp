#include "lzwdecode.h"

#include <cstring>
#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "gedoc.h"

namespace {

// A string this long or shorter is copied as one block of this many bytes, the
// bytes past its end landing where later strings of the row go: every string is
// read from memory with this much after it (the blocks below have it spare, a
// string in the rows is followed by the row being filled).
constexpr int32_t kShortString = 16;

}  // namespace

// The strings of the codes, so that a code's output is one copy instead of a walk
// down its prefixes. A string is its prefix's string and one byte: where the two
// were written side by side into rows that nothing changes later, it is read from
// there; otherwise it is copied into the arena, whose blocks never move. An entry
// made from an unknown prefix (a damaged stream) stays unknown and is spelled by
// the prefix walk instead. Made once a decoder, as a TIFF of one row a strip starts
// the table thousands of times.
struct LzwStrings {
  static constexpr size_t kBlock = size_t(1) << 16;
  std::vector<std::unique_ptr<uint8_t[]>> blocks;
  size_t block = 0, used = 256, blockSize = kBlock;  // the block being filled
  const uint8_t* ptr[kLzwTableSize] = {};
  int32_t length[kLzwTableSize] = {};  // 0: no string of its own (unknown)
  int32_t maxLiteral = 255, firstFree = 256, limit = 256;  // entries below limit are this table's

  LzwStrings() {
    blocks.emplace_back(new uint8_t[kBlock + kShortString]);
    for (int i = 0; i < 256; i++) blocks[0][size_t(i)] = uint8_t(i), ptr[i] = &blocks[0][size_t(i)], length[i] = 1;
  }
  // The entries of the table before go with the blocks that held them: the codes it
  // made are unknown again, and those below 256 (a smaller code size's entries, and
  // literals of a larger one) their own bytes.
  void reset(const LzwDecoder* d) {
    for (int32_t c = firstFree; c < limit; c++) {
      ptr[c] = c < 256 ? &blocks[0][size_t(c)] : nullptr;
      length[c] = c < 256 ? 1 : 0;
    }
    blocks.resize(1);
    block = 0, used = 256, blockSize = kBlock;
    maxLiteral = std::min<int32_t>(d->maxLiteral, 255);
    firstFree = d->firstFree;
    limit = firstFree;
  }
  // The table of a decoder whose entries were made before this call.
  void rebuild(const LzwDecoder* d) {
    reset(d);
    for (int32_t c = d->firstFree; c < d->nextFree && c < kLzwTableSize; c++) add(c, d->prefix[c], uint8_t(d->suffix[c]));
  }
  bool known(int32_t code) const {
    return code >= 0 && (code <= maxLiteral || (code >= firstFree && code < limit && length[code] > 0));
  }
  const uint8_t* string(int32_t code) const { return ptr[code]; }
  // The entry's n bytes where they already are.
  void addAt(int32_t code, const uint8_t* at, int32_t n) {
    if (code < firstFree || code >= kLzwTableSize) return;
    limit = std::max(limit, code + 1);
    ptr[code] = at;
    length[code] = n;
  }
  void add(int32_t code, int32_t prefix, uint8_t last) {
    if (code < firstFree || code >= kLzwTableSize) return;
    limit = std::max(limit, code + 1);
    if (!known(prefix)) {
      length[code] = 0;
      return;
    }
    const size_t n = size_t(length[prefix]);
    if (used + n + 1 > blockSize) {
      blockSize = std::max(kBlock, n + 1);
      blocks.emplace_back(new uint8_t[blockSize + kShortString]);
      block = blocks.size() - 1, used = 0;
    }
    uint8_t* to = &blocks[block][used];
    const uint8_t* from = ptr[prefix];
    for (size_t i = 0; i < n; i++) to[i] = from[i];
    to[n] = last;
    ptr[code] = to;
    length[code] = int32_t(n + 1);
    used += n + 1;
  }
};

int lzw_create_buffers(GE* ge, CvtState* st, LzwDecoder* d, int32_t inputSize) {
  *d = LzwDecoder{};
  d->inputSize = inputSize;
  d->input = static_cast<uint8_t*>(gloc(ge, size_t(inputSize > 0 ? inputSize : 1)));
  d->stack = static_cast<int32_t*>(gloc(ge, sizeof(int32_t) * kLzwStackSize));
  d->prefix = static_cast<int32_t*>(gloc(ge, sizeof(int32_t) * kLzwTableSize));
  d->suffix = static_cast<int32_t*>(gloc(ge, sizeof(int32_t) * kLzwTableSize));
  d->strings = new (std::nothrow) LzwStrings;
  if (!d->input || !d->stack || !d->prefix || !d->suffix || !d->strings) {
    lzw_destroy_buffers(ge, st, d);
    return 25609;
  }
  std::memset(d->input, 0, size_t(inputSize > 0 ? inputSize : 1));
  std::memset(d->stack, 0, sizeof(int32_t) * kLzwStackSize);
  std::memset(d->prefix, 0, sizeof(int32_t) * kLzwTableSize);
  std::memset(d->suffix, 0, sizeof(int32_t) * kLzwTableSize);
  for (int i = 0; i < 256; i++) d->suffix[i] = i;
  return 0;
}

void lzw_destroy_buffers(GE* ge, CvtState*, LzwDecoder* d) {
  delete d->strings;
  d->strings = nullptr;
  for (void** p : {reinterpret_cast<void**>(&d->input), reinterpret_cast<void**>(&d->stack),
                   reinterpret_cast<void**>(&d->prefix), reinterpret_cast<void**>(&d->suffix)})
    if (*p) {
      gfree(ge, *p);
      *p = nullptr;
    }
}

void lzw_set_max_code(LzwDecoder* d) {
  d->threshold = (1 << d->width) - ((d->flags & kLzwLateChange) ? 0 : 1);
}

namespace {

// The next code, most significant bit first (TIFF's order).
[[gnu::always_inline]] inline int32_t msbCode(LzwDecoder* d) {
  if (int64_t(d->bitPos) + d->width > int64_t(d->inputBytes) * 8) return d->endCode;
  const int32_t byte = d->bitPos / 8;
  auto at = [&](int32_t i) -> uint32_t { return i < d->inputBytes ? d->input[i] : 0; };
  const uint8_t* in = d->input + byte;
  const uint32_t v = byte + 2 < d->inputBytes ? uint32_t(in[0]) << 16 | uint32_t(in[1]) << 8 | in[2]
                                              : at(byte) << 16 | at(byte + 1) << 8 | at(byte + 2);
  const int shift = 24 - (d->bitPos % 8) - d->width;
  d->bitPos += d->width;
  return int32_t((v >> shift) & uint32_t(d->codeMask));
}

}  // namespace

int32_t ReadCodeTif(GE*, CvtState*, LzwDecoder* d) { return msbCode(d); }

int32_t ReadCodeGif(GE*, CvtState*, LzwDecoder* d) {
  const int64_t end = int64_t(d->inputBytes) * 8;
  if (int64_t(d->bitPos) + d->width > end) return d->endCode;
  const int32_t byte = d->bitPos / 8;
  auto at = [&](int32_t i) -> uint32_t { return i < d->inputBytes ? d->input[i] : 0; };
  uint32_t v = at(byte) | at(byte + 1) << 8;
  if (d->width >= 8) v |= at(byte + 2) << 16;
  d->bitPos += d->width;
  return int32_t((v >> ((d->bitPos - d->width) % 8)) & uint32_t(d->codeMask));
}

namespace {

int32_t suffixOf(const LzwDecoder* d, int32_t code) { return code >= 0 && code < kLzwTableSize ? d->suffix[code] : 0; }
int32_t prefixOf(const LzwDecoder* d, int32_t code) { return code >= 0 && code < kLzwTableSize ? d->prefix[code] : 0; }

bool push(LzwDecoder* d, int32_t v) {
  if (d->stackCount >= kLzwStackSize) return false;
  d->stack[d->stackCount++] = v;
  return true;
}

void nextRow(LzwDecoder* d) {
  if (d->row < d->rows) d->rowsDone++;
  if (!(d->flags & kLzwInterlaced)) {
    d->row++;
    return;
  }
  static const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
  d->row += step[d->pass];
  while (d->row >= d->rows && d->pass < 3) {
    d->pass++;
    d->row = start[d->pass];
  }
}

bool differenced(const LzwDecoder* d) { return ((d->flags >> 1) & 3) == 1 && d->samplesPerPixel >= 1; }

// Each sample of a filled row made from its difference to the sample before it:
// one channel at a time, its running sum held aside, as a sum read back from the
// row it was just stored in costs a store and a load a byte.
void undoDifferences(const LzwDecoder* d, uint8_t* row) {
  const int step = d->samplesPerPixel;
  for (int c = 0; c < step && c < d->rowLength; c++) {
    uint8_t sum = row[c];
    for (int i = c + step; i < d->rowLength; i += step) row[i] = sum = uint8_t(sum + row[i]);
  }
}

// Differenced rows are undone as they fill only when interlaced: otherwise the
// decoder undoes them once it stops, so that the rows hold the codes' strings
// unchanged while it runs.
bool undoAtRowEnd(const LzwDecoder* d) { return differenced(d) && (d->flags & kLzwInterlaced); }

// A row filled: its horizontal differences undone where that is done row by row,
// the next row begun.
void endRow(LzwDecoder* d) {
  if (undoAtRowEnd(d) && d->row < d->rows) undoDifferences(d, d->rowStart);
  nextRow(d);
  d->column = 0;
  d->rowStart = d->base + int64_t(d->row) * d->rowStride;
}

void outputByte(LzwDecoder* d, int32_t value) {
  const uint8_t b = uint8_t(value);
  if (d->row < d->rows) d->rowStart[d->column] = b;
  if (d->used) d->used[b] = 1;
  if (++d->column >= d->rowLength) endRow(d);
}

// n bytes into the rows: in one copy while they fit in the current row, byte by
// byte across a row's end. False once the last row is filled.
// *at: where the bytes went when they went in one piece, else null.
[[gnu::always_inline]] inline bool outputString(LzwDecoder* d, const uint8_t* s, int32_t n, uint8_t** at) {
  *at = nullptr;
  if (d->row < d->rows && d->column + n < d->rowLength) {
    uint8_t* out = d->rowStart + d->column;
    if (n <= kShortString && d->column + kShortString <= d->rowLength) {
      // Loaded whole before it is stored: the bytes read past the string's end may
      // be the ones being written.
      uint8_t block[kShortString];
      std::memcpy(block, s, kShortString);
      std::memcpy(out, block, kShortString);
    } else {
      for (int32_t i = 0; i < n; i++) out[i] = s[i];
    }
    if (d->used)
      for (int32_t i = 0; i < n; i++) d->used[s[i]] = 1;
    d->column += n;
    *at = out;
    return true;
  }
  for (int32_t i = 0; i < n; i++) {
    outputByte(d, s[i]);
    if (d->row >= d->rows) return false;
  }
  return true;
}

// The stacked string, last byte first, into the rows.
bool outputStack(LzwDecoder* d, uint8_t** at) {
  uint8_t bytes[kLzwStackSize] = {};
  const int32_t n = d->stackCount;
  for (int32_t i = 0; i < n; i++) bytes[i] = uint8_t(d->stack[n - 1 - i]);
  d->stackCount = 0;
  return outputString(d, bytes, n, at);
}

// The next entry, the previous string and the first byte of this one, and the code
// width it may need. Into the string table too unless it holds it already: read in
// place when the previous string (n bytes at previousAt) lies just before this one
// (at), else copied.
void addEntry(LzwDecoder* d, LzwStrings* table, const uint8_t* previousAt = nullptr, int32_t n = 0,
              const uint8_t* at = nullptr) {
  if (d->nextFree < kLzwTableSize) {
    d->prefix[d->nextFree] = d->previous;
    d->suffix[d->nextFree] = d->firstChar;
    if (table && previousAt && at == previousAt + n) table->addAt(d->nextFree, previousAt, n + 1);
    else if (table) table->add(d->nextFree, d->previous, uint8_t(d->firstChar));
  }
  d->nextFree++;
  if (d->nextFree >= d->threshold && d->width < 12) {
    d->width++;
    lzw_set_max_code(d);
    d->codeMask = (1 << d->width) - 1;
  }
  d->previous = d->justRead;
}

}  // namespace

namespace {

int decode(GE* ge, CvtState* st, LzwDecoder* d);

}  // namespace

int lzw_decompress(GE* ge, CvtState* st, LzwDecoder* d) {
  if (d->rows <= 0 || d->rowLength <= 0) return 0;
  const int32_t first = d->row;
  const int status = decode(ge, st, d);
  if (differenced(d) && !undoAtRowEnd(d))
    for (int32_t y = std::max(first, 0); y < std::min(d->row, d->rows); y++)
      undoDifferences(d, d->base + int64_t(y) * d->rowStride);
  return status;
}

namespace {

int decode(GE* ge, CvtState* st, LzwDecoder* d) {
  d->rowStart = d->base + int64_t(d->row) * d->rowStride;
  std::unique_ptr<LzwStrings> own;
  if (!d->strings) own = std::make_unique<LzwStrings>();
  LzwStrings* table = d->strings ? d->strings : own.get();
  table->rebuild(d);
  // TIFF's reader is taken inline: a call a code is a tenth of the time.
  const bool msb = d->readCode == ReadCodeTif;
  auto nextCode = [&] { return msb ? msbCode(d) : d->readCode(ge, st, d); };
  // Rows that nothing changes while decoding (no interlacing, whose rows' differences
  // are undone as they fill) may hold the strings of later entries.
  const bool stable = !(d->flags & kLzwInterlaced);
  const uint8_t* previousAt = nullptr;  // where the previous code's string went
  int32_t previousLength = 0;
  uint8_t* at = nullptr;
  for (;;) {
    int32_t code = nextCode();
    d->lastCode = code;
    if (code == d->endCode) return 0;
    if (code == d->clearCode) {
      d->nextFree = d->firstFree;
      d->width = d->initialWidth;
      lzw_set_max_code(d);
      d->codeMask = (1 << d->width) - 1;
      table->reset(d);
      code = nextCode();
      if (code == d->endCode) return 0;
      d->previous = d->expanding = code;
      d->firstChar = code & d->maxLiteral;
      outputByte(d, d->firstChar);
      if (d->row >= d->rows) return 0;
      previousAt = nullptr;
      continue;
    }
    d->justRead = code;
    // A known string, or the one the next entry will hold (its prefix's string and
    // that string's first byte): copied whole.
    const bool next = code == d->nextFree && d->nextFree < kLzwTableSize && table->known(d->previous);
    if (next || (code < d->nextFree && table->known(code))) {
      if (next) table->add(code, d->previous, table->string(d->previous)[0]);
      const uint8_t* string = table->string(code);
      const int32_t n = table->length[code];
      d->firstChar = string[0];
      if (!outputString(d, string, n, &at)) return 0;
      if (next) addEntry(d, nullptr);
      else if (stable) addEntry(d, table, previousAt, previousLength, at);
      else addEntry(d, table);
      previousAt = stable ? at : nullptr, previousLength = n;
      continue;
    }
    d->expanding = code;
    if (code >= d->nextFree) {
      push(d, d->firstChar);
      d->expanding = d->previous;
    }
    while (d->expanding > d->maxLiteral) {
      if (!push(d, suffixOf(d, d->expanding))) {
        d->expanding = 0;
        break;
      }
      d->expanding = prefixOf(d, d->expanding);
    }
    d->firstChar = suffixOf(d, d->expanding);
    push(d, d->firstChar);
    const int32_t n = d->stackCount;
    if (!outputStack(d, &at)) return 0;
    addEntry(d, table);
    previousAt = stable ? at : nullptr, previousLength = n;
  }
}

}  // namespace
