// The LZW codec of image data: the compressor and decompressor of the Unix compress
// program, reading and writing through the conversion state's text codec. One
// stream at a time: the codec's variables are process-wide, and maxbits and the
// block flag outlive a call on purpose (a document rewritten after reading keeps
// the code width it was read with).
#include "cvtlzw.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "gedoc.h"

namespace {

constexpr int kInitBits = 9;
constexpr int kMaxBits = 16;
constexpr int kHashSize = 69001;
constexpr int kClear = 256;
constexpr int kCheckGap = 10000;
constexpr int kColumnLimit = 64;
constexpr int kMaxCodes = 1 << kMaxBits;

constexpr uint8_t lmask[9] = {0xff, 0xfe, 0xfc, 0xf8, 0xf0, 0xe0, 0xc0, 0x80, 0x00};
constexpr uint8_t rmask[9] = {0x00, 0x01, 0x03, 0x07, 0x0f, 0x1f, 0x3f, 0x7f, 0xff};

inline int maxCodeOf(int bits) { return (1 << bits) - 1; }

struct LzwCodec {
  // Kept from one call to the next.
  int maxbits = kMaxBits;
  int block_compress = 0x80;
  // Per call.
  int maxmaxcode = 1 << kMaxBits;
  int hsize = kHashSize;
  int n_bits = kInitBits, maxcode = maxCodeOf(kInitBits);
  int free_ent = 0;
  int clear_flg = 0;
  int offset = 0;
  int64_t bytes_out = 0, in_count = 0, out_count = 0;
  int64_t ratio = 0, checkpoint = kCheckGap;
  bool decompressing = false;
  CvtTextCodec io{};
  bool ended = false;  // FS_fread met the row end marker
  uint8_t outBuf[kMaxBits];
  uint8_t inBuf[kMaxBits];
  int inOffset = 0, inSize = 0;  // read position and usable bits of inBuf
  const uint8_t* readEnd = nullptr;
  uint8_t* writeEnd = nullptr;
  int32_t* htab = nullptr;
  uint16_t* codetab = nullptr;
};

LzwCodec codec;

// --- Byte level ---------------------------------------------------------------------

void FS_putc(GE* ge, CvtState* st, int byte) {
  if (codec.decompressing) {
    // Bytes that a damaged stream decodes beyond the bitmap are dropped.
    if (st->lzwPos < codec.writeEnd) *st->lzwPos++ = uint8_t(byte);
    return;
  }
  st->lineNumber += codec.io.encode(ge, byte & 0xFF, st->lineNumber, st);
  if (st->lineNumber > kColumnLimit) {
    cputc(ge, st, '\n');
    cputc(ge, st, ' ');
    st->lineNumber = 0;
  }
}

int FS_getc(GE* ge, CvtState* st) {
  if (!codec.decompressing) return *st->lzwPos++;
  return codec.io.decode(ge, st);
}

int FS_fread(GE* ge, CvtState* st, uint8_t* buffer, int size, int count) {
  if (!buffer) {
    codec.ended = false;
    return 0;
  }
  if (codec.ended) return -1;
  const int want = size * count;
  for (int i = 0; i < want; i++) {
    const int c = FS_getc(ge, st);
    if (c == -1) {
      codec.ended = true;
      return i > 0 ? i : -1;
    }
    buffer[i] = uint8_t(c);
  }
  return count;
}

int FS_fwrite(GE* ge, CvtState* st, const uint8_t* buffer, int size, int count) {
  for (int i = 0; i < size * count; i++) FS_putc(ge, st, buffer[i]);
  return count;
}

// --- Compressing --------------------------------------------------------------------

void cl_hash(GE*, int size) {
  for (int i = 0; i < size; i++) codec.htab[i] = -1;
}

void cvtlzw_output(GE* ge, CvtState* st, int code) {
  LzwCodec& z = codec;
  if (code >= 0) {
    int r_off = z.offset;
    int bits = z.n_bits;
    uint8_t* bp = z.outBuf + (r_off >> 3);
    r_off &= 7;
    *bp = uint8_t((*bp & rmask[r_off]) | ((code << r_off) & lmask[r_off]));
    bp++;
    bits -= 8 - r_off;
    code >>= 8 - r_off;
    if (bits >= 8) {
      *bp++ = uint8_t(code);
      code >>= 8;
      bits -= 8;
    }
    if (bits) *bp = uint8_t(code);
    z.offset += z.n_bits;
    if (z.offset == z.n_bits << 3) {
      FS_fwrite(ge, st, z.outBuf, 1, z.n_bits);
      z.bytes_out += z.n_bits;
      z.offset = 0;
    }
    // A new width or a clear starts on a group boundary: the partial group is
    // written whole, as the decoder reads it whole.
    if (z.free_ent > z.maxcode || z.clear_flg > 0) {
      if (z.offset > 0) {
        FS_fwrite(ge, st, z.outBuf, 1, z.n_bits);
        z.bytes_out += z.n_bits;
      }
      z.offset = 0;
      if (z.clear_flg) {
        z.n_bits = kInitBits;
        z.maxcode = maxCodeOf(kInitBits);
        z.clear_flg = 0;
      } else {
        z.n_bits++;
        z.maxcode = z.n_bits == z.maxbits ? z.maxmaxcode : maxCodeOf(z.n_bits);
      }
    }
  } else {
    if (z.offset > 0) {
      const int n = (z.offset + 7) / 8;
      FS_fwrite(ge, st, z.outBuf, 1, n);
      z.bytes_out += n;
    }
    z.offset = 0;
  }
}

void cl_block(GE* ge, CvtState* st) {
  LzwCodec& z = codec;
  z.checkpoint = z.in_count + kCheckGap;
  int64_t rat;
  if (z.in_count >= (int64_t(1) << 23)) {
    rat = z.bytes_out >> 8;
    rat = rat == 0 ? INT_MAX : z.in_count / rat;
  } else {
    rat = (z.in_count << 8) / z.bytes_out;
  }
  if (rat > z.ratio) {
    z.ratio = rat;
  } else {
    z.ratio = 0;
    cl_hash(ge, z.hsize);
    z.free_ent = 257;
    z.clear_flg = 1;
    cvtlzw_output(ge, st, kClear);
  }
}

int imgcompress(GE* ge, CvtState* st, int64_t count) {
  LzwCodec& z = codec;
  const uint8_t header[3] = {0x1F, 0x9D, uint8_t(z.maxbits | z.block_compress)};
  FS_fwrite(ge, st, header, 1, 3);
  z.offset = 0;
  z.bytes_out = 3;
  z.out_count = 0;
  z.clear_flg = 0;
  z.ratio = 0;
  z.in_count = 1;
  z.checkpoint = kCheckGap;
  z.n_bits = kInitBits;
  z.maxcode = maxCodeOf(kInitBits);
  z.free_ent = z.block_compress ? 257 : 256;
  std::memset(z.outBuf, 0, sizeof z.outBuf);

  int hshift = 0;
  for (int64_t fcode = z.hsize; fcode < 65536; fcode *= 2) hshift++;
  hshift = 8 - hshift;
  cl_hash(ge, z.hsize);

  const int hsize = z.hsize;
  const int maxbits = z.maxbits;
  int32_t* const htab = z.htab;
  uint16_t* const codetab = z.codetab;
  // The bitmap is read here directly, as FS_getc would read it.
  const uint8_t* in = st->lzwPos;
  const uint8_t* const end = in + count;
  int ent = *in++;
  while (in < end) {
    const int c = *in++;
    z.in_count++;
    const int32_t fcode = int32_t((int32_t(c) << maxbits) + ent);
    int i = (c << hshift) ^ ent;
    // A first slot past a small table (long codes) is folded into it, so that every
    // probe stays inside the table.
    if (i >= hsize) i %= hsize;
    if (htab[i] == fcode) {
      ent = codetab[i];
      continue;
    }
    if (htab[i] >= 0) {
      const int disp = i == 0 ? 1 : hsize - i;
      bool hit = false;
      do {
        if ((i -= disp) < 0) i += hsize;
        if (htab[i] == fcode) {
          hit = true;
          break;
        }
      } while (htab[i] > 0);
      if (hit) {
        ent = codetab[i];
        continue;
      }
    }
    cvtlzw_output(ge, st, ent);
    z.out_count++;
    ent = c;
    if (z.free_ent < z.maxmaxcode) {
      codetab[i] = uint16_t(z.free_ent++);
      htab[i] = fcode;
    } else if (z.in_count >= z.checkpoint && z.block_compress) {
      cl_block(ge, st);
    }
  }
  st->lzwPos = const_cast<uint8_t*>(in);
  cvtlzw_output(ge, st, ent);
  z.out_count++;
  cvtlzw_output(ge, st, -1);
  // The row end marker never follows a blank.
  z.io.encode(ge, -1, 10, st);
  return z.bytes_out > z.in_count ? kLzwExpanded : kLzwOk;
}

// --- Decompressing ------------------------------------------------------------------

int getcode(GE* ge, CvtState* st) {
  LzwCodec& z = codec;
  if (z.clear_flg > 0 || z.inOffset >= z.inSize || z.free_ent > z.maxcode) {
    if (z.free_ent > z.maxcode) {
      z.n_bits++;
      z.maxcode = z.n_bits == z.maxbits ? z.maxmaxcode : maxCodeOf(z.n_bits);
    }
    if (z.clear_flg > 0) {
      z.n_bits = kInitBits;
      z.maxcode = maxCodeOf(kInitBits);
      z.clear_flg = 0;
    }
    const int got = FS_fread(ge, st, z.inBuf, 1, z.n_bits);
    if (got < 1) return -1;
    std::memset(z.inBuf + got, 0, size_t(kMaxBits - got));
    z.inOffset = 0;
    z.inSize = (got << 3) - (z.n_bits - 1);
    if (z.inSize <= 0) return -1;
  }
  int r_off = z.inOffset;
  int bits = z.n_bits;
  const uint8_t* bp = z.inBuf + (r_off >> 3);
  r_off &= 7;
  int code = *bp++ >> r_off;
  bits -= 8 - r_off;
  r_off = 8 - r_off;
  if (bits >= 8) {
    code |= *bp++ << r_off;
    r_off += 8;
    bits -= 8;
  }
  code |= (*bp & rmask[bits]) << r_off;
  z.inOffset += z.n_bits;
  return code;
}

int imgdecompress(GE* ge, CvtState* st) {
  LzwCodec& z = codec;
  // Prefixes and suffixes in their own arrays, and a bounded stack: every prefix is
  // a smaller code, so a chain is at most the table long.
  std::vector<uint16_t> prefix(kMaxCodes, 0);
  std::vector<uint8_t> suffix(kMaxCodes, 0);
  std::vector<uint8_t> stack(kMaxCodes + 1);
  // The length of each code's string, so that a string whose room is known goes
  // straight into the bitmap, written from its end.
  std::vector<int32_t> length(kMaxCodes, 1);
  for (int code = 0; code < 256; code++) suffix[code] = uint8_t(code);
  z.n_bits = kInitBits;
  z.maxcode = maxCodeOf(kInitBits);
  z.free_ent = z.block_compress ? 257 : 256;
  z.clear_flg = 0;
  z.inOffset = z.inSize = 0;

  int oldcode = getcode(ge, st);
  if (oldcode == -1) return kLzwFailed;
  if (oldcode > 255) return kLzwFailed;
  int finchar = oldcode;
  FS_putc(ge, st, finchar);
  for (;;) {
    int code = getcode(ge, st);
    if (code == -1) break;
    if (code == kClear && z.block_compress) {
      std::fill(prefix.begin(), prefix.begin() + 256, 0);
      z.clear_flg = 1;
      z.free_ent = 256;
      code = getcode(ge, st);
      if (code == -1) break;
    }
    // Only the next free code may be used before it is defined.
    if (code > z.free_ent) return kLzwFailed;
    const int incode = code;
    const bool pending = code >= z.free_ent;  // the code defined by this very string
    const int32_t n = pending ? length[size_t(oldcode)] + 1 : length[size_t(code)];
    if (n <= z.writeEnd - st->lzwPos) {
      uint8_t* const out = st->lzwPos;
      uint8_t* p = out + (pending ? n - 1 : n);
      if (pending) {
        out[n - 1] = uint8_t(finchar);
        code = oldcode;
      }
      while (code >= 256) {
        if (p == out) return kLzwFailed;
        *--p = suffix[size_t(code)];
        code = prefix[size_t(code)];
      }
      if (p != out + 1) return kLzwFailed;
      finchar = code;
      *out = uint8_t(finchar);
      st->lzwPos += n;
    } else {
      // Near the bitmap's end: through the stack, dropping what does not fit.
      size_t sp = 0;
      if (pending) {
        stack[sp++] = uint8_t(finchar);
        code = oldcode;
      }
      while (code >= 256) {
        if (sp >= stack.size() - 1) return kLzwFailed;
        stack[sp++] = suffix[size_t(code)];
        code = prefix[size_t(code)];
      }
      finchar = suffix[size_t(code)];
      stack[sp++] = uint8_t(finchar);
      for (size_t k = sp; k > 0; k--) FS_putc(ge, st, stack[k - 1]);
    }
    if (z.free_ent < z.maxmaxcode) {
      prefix[size_t(z.free_ent)] = uint16_t(oldcode);
      suffix[size_t(z.free_ent)] = uint8_t(finchar);
      length[size_t(z.free_ent)] = std::min(length[size_t(oldcode)] + 1, kMaxCodes + 1);
      z.free_ent++;
    }
    oldcode = incode;
  }
  return kLzwOk;
}

int hashSizeFor(int64_t n) {
  if (n < 4096) return 5003;
  if (n < 8192) return 9001;
  if (n < 16384) return 18013;
  if (n < 32768) return 35023;
  if (n < 47000) return 50021;
  return kHashSize;
}

}  // namespace

int ReadWriteLZW(GE* ge, CvtState* st, int column, int rows, int rowBytes, uint8_t* bitmap, CvtTextCodec io,
                 int decompress) {
  LzwCodec& z = codec;
  const int64_t n = rows > 0 && rowBytes > 0 ? int64_t(rows) * rowBytes : 0;
  st->lineNumber = column;
  st->lzwPos = bitmap;
  z.decompressing = decompress != 0;
  z.io = io;
  FS_fread(ge, st, nullptr, 0, 0);
  if (z.maxbits < kInitBits) z.maxbits = kInitBits;
  if (z.maxbits > kMaxBits) z.maxbits = kMaxBits;
  z.maxmaxcode = 1 << z.maxbits;

  if (decompress) {
    z.writeEnd = bitmap + n;
    uint8_t header[3];
    if (FS_fread(ge, st, header, 1, 3) != 3) return kLzwFailed;
    if (header[0] != 0x1F || header[1] != 0x9D) return kLzwFailed;
    const int bits = header[2] & 0x1F;
    if (bits > kMaxBits) return kLzwFailed;
    z.block_compress = header[2] & 0x80;
    z.maxbits = bits;
    z.maxmaxcode = 1 << z.maxbits;
    const int result = imgdecompress(ge, st);
    // An empty bitmap is written as a stream without codes.
    return result == kLzwFailed && n == 0 ? kLzwOk : result;
  }

  if (n == 0) {
    const uint8_t header[3] = {0x1F, 0x9D, uint8_t(z.maxbits | z.block_compress)};
    FS_fwrite(ge, st, header, 1, 3);
    z.io.encode(ge, -1, 10, st);
    return kLzwOk;
  }
  z.htab = static_cast<int32_t*>(gloc(ge, sizeof(int32_t) * kHashSize));
  z.codetab = static_cast<uint16_t*>(gloc(ge, sizeof(uint16_t) * kHashSize));
  int result = kLzwFailed;
  if (z.htab && z.codetab) {
    z.hsize = hashSizeFor(n);
    result = imgcompress(ge, st, n);
  }
  gfree(ge, z.htab);
  gfree(ge, z.codetab);
  z.htab = nullptr;
  z.codetab = nullptr;
  return result;
}
