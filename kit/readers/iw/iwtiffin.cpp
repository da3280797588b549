// TIFF pictures of PageScript documents into Sun raster side files: the first
// directory of a baseline TIFF (1 or 8 bits, one sample, uncompressed or
// PackBits) is read with every offset, count and run checked against the file
// and the strip, and the rows are written 16-bit aligned.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "fromiw.h"
#include "ilnumbers.h"
#include "iwbytes.h"
#include "vdio.h"
#include "vdkit.h"

namespace fromiw {

namespace {

constexpr uint64_t kMaxImage = uint64_t(1) << 28;  // bytes of one decoded image

struct Tiff {
  uint32_t width = 0, height = 0, bits = 1, samples = 1, compression = 1, photometric = 0, planar = 1;
  uint32_t rowsPerStrip = 0xFFFFFFFFu;
  std::vector<uint32_t> offsets, counts;
  uint8_t map[768] = {};
  bool haveMap = false;
};

int typeSize(int type) {
  switch (type) {
    case 1:
    case 2: return 1;
    case 3: return 2;
    case 4: return 4;
    case 5: return 8;
    default: return 0;
  }
}

// The values of a strip table: in the entry itself when they fit in 4 bytes.
bool readList(const KvByteReader& r, iw::ByteOrder o, int type, uint32_t count, size_t valueAt,
              std::vector<uint32_t>& out) {
  int size = typeSize(type);
  if (size != 2 && size != 4) return false;
  if (count == 0 || count > r.size() / size_t(size)) return false;
  size_t at = valueAt;
  if (uint64_t(count) * uint64_t(size) > 4) {
    at = o.u32At(r, valueAt);
    if (!r.fits(at, size_t(count) * size_t(size))) return false;
  }
  KvByteReader v = r;
  v.seek(at);
  out.resize(count);
  for (uint32_t& x : out) x = size == 2 ? o.u16(v) : o.u32(v);
  return true;
}

int processTag(KvByteReader& r, iw::ByteOrder o, Tiff& t) {
  int tag = o.u16(r), type = o.u16(r);
  uint32_t count = o.u32(r);
  size_t valueAt = r.tell();
  uint32_t value = type == 3 ? o.u16At(r, valueAt) : o.u32At(r, valueAt);
  r.skip(4);
  switch (tag) {
    case 256: t.width = value; break;
    case 257: t.height = value; break;
    case 258:
      if (count != 1) return 4;
      if (value != 1 && value != 8) return 5;
      t.bits = value;
      break;
    case 259:
      if (value != 1 && value != 32773) return 6;
      t.compression = value;
      break;
    case 262:
      if (value == 4) return 10;  // a transparency mask is no picture
      t.photometric = value;
      break;
    case 273:
      if (!readList(r, o, type, count, valueAt, t.offsets)) return 3;
      break;
    case 277:
      if (value != 1) return 4;
      break;
    case 278: t.rowsPerStrip = value; break;
    case 279:
      if (!readList(r, o, type, count, valueAt, t.counts)) return 3;
      break;
    case 284:
      if (value != 1) return 8;
      break;
    case 320: {
      if (count % 3 != 0) return 11;
      uint32_t each = count / 3;
      size_t at = o.u32At(r, valueAt);
      if (type != 3 || each > 256 || !r.fits(at, size_t(count) * 2)) return 11;
      KvByteReader v = r;
      v.seek(at);
      for (int plane = 0; plane < 3; ++plane)
        for (uint32_t i = 0; i < each; ++i) t.map[plane * 256 + int(i)] = uint8_t(o.u16(v) >> 8);
      t.haveMap = true;
      break;
    }
    default: break;
  }
  return 0;
}

// PackBits: a control byte n of 0 to 127 copies n + 1 bytes, -1 to -127
// repeats the next byte 1 - n times, -128 does nothing. Every run is checked
// against the strip's bytes and the room left in the image.
bool unpackBits(const uint8_t* in, size_t n, std::vector<uint8_t>& out, size_t limit) {
  size_t i = 0;
  while (i < n && out.size() < limit) {
    int c = int8_t(in[i++]);
    if (c >= 0) {
      size_t len = size_t(c) + 1;
      if (len > n - i || len > limit - out.size()) return false;
      out.insert(out.end(), in + i, in + i + len);
      i += len;
    } else if (c != -128) {
      size_t len = size_t(1 - c);
      if (i >= n || len > limit - out.size()) return false;
      out.insert(out.end(), len, in[i++]);
    }
  }
  return true;
}

}  // namespace

int ConvertTiff(const uint8_t* data, size_t n, const std::string& side, int32_t* width, int32_t* height,
                int32_t* depthOut, int32_t* dataLength) {
  KvByteReader r(data, n);
  iw::ByteOrder o;
  int order = r.be16AtOr(0, 0);
  if (order == 0x4949)
    o.big = false;
  else if (order != 0x4D4D)
    return 1;
  if (!r.fits(2, 2) || o.u16At(r, 2) != 42) return 2;
  Tiff t;
  try {
    uint32_t dir = o.u32At(r, 4);
    if (dir < 8 || dir > n - 2) return 3;
    r.seek(dir);
    int entries = o.u16(r);
    if (uint64_t(entries) * 12 > r.remaining()) return 3;
    for (int i = 0; i < entries; ++i)
      if (int e = processTag(r, o, t)) return e;
  } catch (const KvByteError&) {
    return 3;  // a directory cut short
  }
  const uint32_t depth = t.bits * t.samples;
  if (t.width == 0 || t.height == 0 || t.width > 65535 || t.height > 65535) return 7;
  if (depth == 8 && !t.haveMap) return 11;
  if (t.offsets.empty() || t.offsets.size() != t.counts.size()) return 3;
  const uint64_t rowLength = (uint64_t(t.width) * depth + 7) / 8;
  const uint64_t imageBytes = rowLength * t.height;
  if (imageBytes > kMaxImage) return 7;
  uint64_t rps = t.rowsPerStrip == 0 || t.rowsPerStrip > t.height ? t.height : t.rowsPerStrip;
  // Strips that hold eight times the rows their entry states, as older
  // writers made them for 8-bit pictures: the first strip's byte count tells.
  if (depth == 8 && t.compression == 1 && rps == 8192 / (uint64_t(t.width) * 8) && rps &&
      t.counts[0] == 8 * rps * rowLength)
    rps *= 8;
  for (size_t s = 0; s < t.offsets.size(); ++s)
    if (t.offsets[s] > n || t.counts[s] > n - t.offsets[s]) return 3;

  std::vector<uint8_t> image;
  image.reserve(size_t(imageBytes));
  for (size_t s = 0; s < t.offsets.size() && image.size() < imageBytes; ++s) {
    const uint8_t* strip = data + t.offsets[s];
    if (t.compression == 32773) {
      if (!unpackBits(strip, t.counts[s], image, size_t(imageBytes))) return 3;
    } else {
      uint64_t want = std::min<uint64_t>(rps * rowLength, imageBytes - image.size());
      if (t.counts[s] < want) return 3;
      image.insert(image.end(), strip, strip + want);
    }
  }
  if (image.size() < imageBytes) return 3;
  if (t.photometric == 1 && depth == 1)
    for (uint8_t& b : image) b = uint8_t(~b);

  // A name that is taken gives 9 (the caller tries the next); a side file that
  // cannot be made or written is the run's failure, named with the reason.
  FILE* f = VdCreateNewFile(side.c_str());
  if (!f && errno == EEXIST) return VdNoteFileOfError("", 0), 9;
  if (!f) return ReportError(VD_ERR_OPEN_DST), 10;
  const uint32_t sunRow = uint32_t(rowLength + (rowLength & 1));
  const uint32_t length = t.height * sunRow;
  bool ok = true;
  for (uint32_t v : {0x59A66A95u, t.width, t.height, depth, length, 1u, depth > 1 ? 1u : 0u, depth > 1 ? 768u : 0u})
    ok = PutImageHeadVal(f, v) && ok;
  if (depth > 1) {
    uint8_t ramp[768];
    for (int i = 0; i < 768; ++i) ramp[i] = uint8_t(i & 0xFF);
    ok = fwrite(t.haveMap ? t.map : ramp, 1, 768, f) == 768 && ok;
  }
  std::vector<uint8_t> row(sunRow, 0);
  for (uint32_t y = 0; y < t.height && ok; ++y) {
    std::copy(image.begin() + long(y * rowLength), image.begin() + long((y + 1) * rowLength), row.begin());
    ok = fwrite(row.data(), 1, sunRow, f) == sunRow;
  }
  int err = errno;
  if (fclose(f) != 0) {
    if (ok) err = errno;
    ok = false;
  }
  if (!ok) {
    VdDropNewFile(side.c_str(), err);
    return 10;
  }
  *width = int32_t(t.width), *height = int32_t(t.height), *depthOut = int32_t(depth), *dataLength = int32_t(length);
  return 0;
}

}  // namespace fromiw
