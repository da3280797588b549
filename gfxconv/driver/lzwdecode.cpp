#include "lzwdecode.h"

#include <cstring>

#include "gedoc.h"

int lzw_create_buffers(GE* ge, CvtState* st, LzwDecoder* d, int32_t inputSize) {
  *d = LzwDecoder{};
  d->inputSize = inputSize;
  d->input = static_cast<uint8_t*>(gloc(ge, size_t(inputSize > 0 ? inputSize : 1)));
  d->stack = static_cast<int32_t*>(gloc(ge, sizeof(int32_t) * kLzwStackSize));
  d->prefix = static_cast<int32_t*>(gloc(ge, sizeof(int32_t) * kLzwTableSize));
  d->suffix = static_cast<int32_t*>(gloc(ge, sizeof(int32_t) * kLzwTableSize));
  if (!d->input || !d->stack || !d->prefix || !d->suffix) {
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

void outputByte(LzwDecoder* d, int32_t value) {
  const uint8_t b = uint8_t(value);
  if (d->row < d->rows) d->rowStart[d->column] = b;
  if (d->used) d->used[b] = 1;
  if (++d->column >= d->rowLength) {
    const int mode = (d->flags >> 1) & 3;
    if (mode == 1 && d->row < d->rows && d->samplesPerPixel >= 1)
      for (int i = d->samplesPerPixel; i < d->rowLength; i++)
        d->rowStart[i] = uint8_t(d->rowStart[i] + d->rowStart[i - d->samplesPerPixel]);
    nextRow(d);
    d->column = 0;
    d->rowStart = d->base + int64_t(d->row) * d->rowStride;
  }
}

}  // namespace

int lzw_decompress(GE* ge, CvtState* st, LzwDecoder* d) {
  if (d->rows <= 0 || d->rowLength <= 0) return 0;
  d->rowStart = d->base + int64_t(d->row) * d->rowStride;
  for (;;) {
    int32_t code = d->readCode(ge, st, d);
    d->lastCode = code;
    if (code == d->endCode) return 0;
    if (code == d->clearCode) {
      d->nextFree = d->firstFree;
      d->width = d->initialWidth;
      lzw_set_max_code(d);
      d->codeMask = (1 << d->width) - 1;
      code = d->readCode(ge, st, d);
      if (code == d->endCode) return 0;
      d->previous = d->expanding = code;
      d->firstChar = code & d->maxLiteral;
      outputByte(d, d->firstChar);
      if (d->row >= d->rows) return 0;
      continue;
    }
    d->justRead = code;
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
    while (d->stackCount > 0) {
      outputByte(d, d->stack[--d->stackCount]);
      if (d->row >= d->rows) return 0;
    }
    if (d->nextFree < kLzwTableSize) {
      d->prefix[d->nextFree] = d->previous;
      d->suffix[d->nextFree] = d->firstChar;
    }
    d->nextFree++;
    if (d->nextFree >= d->threshold && d->width < 12) {
      d->width++;
      lzw_set_max_code(d);
      d->codeMask = (1 << d->width) - 1;
    }
    d->previous = d->justRead;
  }
}
