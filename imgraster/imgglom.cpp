// The pattern file is opened on first use and closed after each bulk load or single
// lookup; its index lives exactly as long as the file is open. A bad file makes the
// raster fail with a status rather than ending the process, since the rasteriser
// runs inside the host's filters.
#include "imgglom.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "cvtstate.h"
#include "cvtstream.h"
#include "kvbytes.h"
#include "ofruntime.h"
#include "ofutil.h"

// Row order matters: load_bit_patterns copies row i into raster->patterns[i], while
// GetBuiltInPatternFromID scans for an id and stops at the null name. kBuiltInPatternCount has to
// equal the rows before that null row. Ids 0 and 1 share one data entry.
const BuiltInPattern built_in_patterns[] = {
    {"gp_fffa.im", 0},   {"gp_fffa.im", 1},   {"gp_fffrm.im", 13}, {"gp_fffb.im", 2},   {"gp_fffrk.im", 11},
    {"gp_fffc.im", 3},   {"gp_fffrv.im", 22}, {"gp_fffd.im", 4},   {"gp_fffrn.im", 14}, {"gp_fffe.im", 5},
    {"gp_fffrf.im", 6},  {"gp_fffrg.im", 7},  {"gp_fffrh.im", 8},  {"gp_fffri.im", 9},  {"gp_fffrj.im", 10},
    {"gp_fffru.im", 21}, {"gp_fffrl.im", 12}, {"gp_fffrs.im", 19}, {"gp_fffrt.im", 20}, {"gp_fffrw.im", 23},
    {"gp_fffrx.im", 24}, {"gp_fffro.im", 15}, {"gp_fffrp.im", 16}, {"gp_fffrr.im", 18}, {"gp_fffrq.im", 17},
    {"gp_fffry.im", 25}, {"gp_fffrz.im", 26}, {nullptr, 0},
};

// load_bit_patterns stops at style -1 and ends each list at its first zero, so style 0 becomes a
// record with no dashes and style 3 becomes 4 lengths totalling 24.
const BuiltInLine built_in_lines[] = {
    {0, {0}}, {1, {8, 4}}, {2, {4, 6}}, {3, {8, 6, 4, 6}}, {4, {2, 2}}, {5, {8, 2, 2, 2, 2, 2}}, {6, {8, 2, 8}},
    {-1, {0}},
};

// Reverses the bit order by swapping nibbles, then pairs, then neighbouring bits: 0x01 becomes
// 0x10, 0x40, then 0x80. Applying it twice gives the original byte back.
uint8_t flip_bits(uint8_t b) {
  b = uint8_t((b & 0xF0) >> 4 | (b & 0x0F) << 4);
  b = uint8_t((b & 0xCC) >> 2 | (b & 0x33) << 2);
  return uint8_t((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

void glomFilePath(const CvtState* cvt, char* out, size_t size) {
  const char* dir = cvt->dataDir ? cvt->dataDir : "";
  char lang[8];
  getLangSuffixFromPath(dir, lang);
  // An unset directory is the working folder, not the root.
  const char* slash = *dir ? DirSlash : "";
  // Just the first three characters of the suffix decide, and snprintf cuts a path that does not
  // fit in size.
  if (std::strncmp(lang, "eng", 3) != 0) std::snprintf(out, size, "%s%sdatafile.%s", dir, slash, lang);
  else std::snprintf(out, size, "%s%sdatafile.dat", dir, slash);
}

namespace {

// A decimal number at p (up to the end), or -1 when there is none; large values
// saturate.
int64_t parseSize(const char* p, const char* end) {
  // An empty range counts as no number. Characters after the digits are ignored, so "12x" gives
  // 12.
  if (p >= end || *p < '0' || *p > '9') return -1;
  int64_t v = 0;
  // Once v reaches 2^40 further digits are skipped, so neither the multiplication nor the later
  // sum of entry sizes can overflow 64 bits.
  for (; p < end && *p >= '0' && *p <= '9'; p++) v = v < (int64_t(1) << 40) ? v * 10 + (*p - '0') : v;
  return v;
}

// The format needs exactly one %s, for the path. Returning the status lets callers report and
// leave in one statement.
int glomFail(const char* format, const char* path) {
  std::fprintf(stderr, format, path);
  return kGlomFailed;
}

}  // namespace

// Parses the header into a temporary vector and publishes the index in cvt->glom as the very last
// step. A failure therefore leaves the context without an index, and each failing exit after the
// open closes f itself.
int open_glom_file(GE* ge, CvtState* cvt) {
  if (cvt->glom) return 0;
  char path[4096];
  glomFilePath(cvt, path, sizeof path);
  FILE* f = cvtGetFP(ge, path, "r");
  if (!f) return glomFail("Could not open fill pattern glomfile: %s\n", path);
  std::vector<char> buf(kGlomHeaderLimit);
  const size_t n = std::fread(buf.data(), 1, buf.size(), f);
  const char* const end = buf.data() + n;
  const char* line = buf.data();
  const char* lf = static_cast<const char*>(std::memchr(line, '\n', n));
  const int64_t declared = lf ? parseSize(line, lf) : -1;
  if (declared < 0) {
    std::fclose(f);
    return glomFail(n == buf.size() ? "Fill pattern glomfile too large: %s\n"
                                    : "Fill pattern glomfile has no entry count: %s\n",
                    path);
  }
  // Offsets are first counted from the start of the data, because the header's length is known
  // only after its last line has been read.
  std::vector<ImgGlomEntry> entries;
  line = lf + 1;
  int64_t offset = 0;
  for (int64_t i = 0; i < declared; i++) {
    lf = line < end ? static_cast<const char*>(std::memchr(line, '\n', size_t(end - line))) : nullptr;
    if (!lf) {
      // The header runs past what was read: too large when the buffer is full,
      // else the count promised more lines than the file has.
      if (n == buf.size()) {
        std::fclose(f);
        return glomFail("Fill pattern glomfile too large: %s\n", path);
      }
      // A count that promises too much is tolerated: the entries read so far form the index, and
      // the data is taken to start after the last complete line.
      break;
    }
    // The zeroed record together with the 15-character copy limit keeps the name terminated, which
    // strcmp in find_in_glom relies on.
    ImgGlomEntry e{};
    const char* space = static_cast<const char*>(std::memchr(line, ' ', size_t(lf - line)));
    const char* nameEnd = space ? space : lf;
    std::memcpy(e.name, line, std::min<size_t>(size_t(nameEnd - line), kGlomNameSize - 1));
    // A missing or malformed size counts as 0, so the entry stays in the index but adds nothing to
    // the offsets after it.
    e.size = space ? std::max<int64_t>(parseSize(space + 1, lf), 0) : 0;
    e.offset = offset;
    offset += e.size;
    entries.push_back(e);
    line = lf + 1;
  }
  const int64_t dataStart = line - buf.data();
  auto* index = static_cast<ImgGlom*>(std::calloc(1, sizeof(ImgGlom)));
  // The extra element keeps the request above zero bytes, since malloc(0) may return null and an
  // empty index would then look like a failed allocation.
  auto* table = static_cast<ImgGlomEntry*>(std::malloc(sizeof(ImgGlomEntry) * (entries.size() + 1)));
  if (!index || !table) {
    std::free(index);
    std::free(table);
    std::fclose(f);
    return 1;
  }
  // Turns the relative offsets into file positions. With a 30-byte header and sizes 134 and 70,
  // offsets 0 and 134 become 30 and 164.
  for (size_t i = 0; i < entries.size(); i++) {
    table[i] = entries[i];
    table[i].offset += dataStart;
  }
  *index = ImgGlom{f, int32_t(entries.size()), table};
  cvt->glom = index;
  return 0;
}

// Clearing cvt->glom makes a second call harmless and makes the next lookup read the header again.
// A FILE* obtained from find_in_glom is invalid afterwards.
void close_glom_file(GE*, CvtState* cvt) {
  if (!cvt->glom) return;
  if (cvt->glom->file) std::fclose(cvt->glom->file);
  std::free(cvt->glom->entries);
  std::free(cvt->glom);
  cvt->glom = nullptr;
}

// The returned stream belongs to the index, so callers must leave closing to close_glom_file. The
// next lookup moves its position. With duplicate names the first entry wins.
FILE* find_in_glom(GE* ge, CvtState* cvt, const char* name, int64_t* size) {
  if (!name || open_glom_file(ge, cvt) != 0) return nullptr;
  const ImgGlom* g = cvt->glom;
  for (int i = 0; i < g->count; i++)
    if (std::strcmp(g->entries[i].name, name) == 0) {
      if (fseeko(g->file, off_t(g->entries[i].offset), SEEK_SET) != 0) return nullptr;
      if (size) *size = g->entries[i].size;
      return g->file;
    }
  return nullptr;
}

namespace {

// Fills the record from the named entry; a missing or malformed entry leaves the
// name only. kGlomFailed when the file itself cannot be used.
int readPatternEntry(GE* ge, CvtState* cvt, const BuiltInPattern& table, BitPattern* p) {
  *p = BitPattern{};
  p->name = table.name;
  // Opening here first separates an unusable file, which gives a status, from an unknown name;
  // find_in_glom returns null for both.
  if (int status = open_glom_file(ge, cvt)) return status;
  int64_t size = 0;
  FILE* f = find_in_glom(ge, cvt, table.name, &size);
  uint8_t h[6];
  if (!f || size < 6 || std::fread(h, 1, 6, f) != 6 || h[0] != 0 || h[1] != 0) return 0;
  const KvByteReader head(h, sizeof h);
  const int width = head.le16At(2), height = head.le16At(4);
  // Rows are rounded up to whole bytes, so a width of 10 takes 2.
  const int rowBytes = (width + 7) >> 3;
  const int64_t bytes = int64_t(height) * rowBytes;
  // The 6 header bytes count towards the entry's size: a 32 by 32 pattern has 128 bytes of bits
  // and needs a size of at least 134.
  if (bytes > size - 6) return 0;  // the bits would run past the entry
  p->id = table.id;
  p->width = width;
  p->height = height;
  p->rowBytes = rowBytes;
  // An empty pattern keeps its id and dimensions but has null bits.
  if (width == 0 || height == 0) return 0;
  auto* bits = static_cast<uint8_t*>(std::malloc(size_t(bytes)));
  if (!bits || std::fread(bits, 1, size_t(bytes), f) != size_t(bytes)) {
    std::free(bits);
    *p = BitPattern{0, table.name, 0, 0, 0, nullptr};
    return 0;
  }
  // The file stores the leftmost pixel in the lowest bit; after the flip it is in the highest.
  for (int64_t i = 0; i < bytes; i++) bits[i] = flip_bits(bits[i]);
  p->bits = bits;
  return 0;
}

}  // namespace

int load_bit_patterns(GE* ge, CvtState* cvt, bmap* raster) {
  for (int i = 0; i < raster->patternCount; i++) std::free(raster->patterns[i].bits);
  auto* table = static_cast<BitPattern*>(std::realloc(raster->patterns, sizeof(BitPattern) * kBuiltInPatternCount));
  if (!table) return 1;
  raster->patterns = table;
  raster->patternCount = kBuiltInPatternCount;
  // Zeroing the whole table lets the failure path free the bits of every slot, including those the
  // loop did not reach.
  std::memset(table, 0, sizeof(BitPattern) * kBuiltInPatternCount);
  int status = 0;
  for (int i = 0; i < kBuiltInPatternCount && status == 0; i++)
    status = readPatternEntry(ge, cvt, built_in_patterns[i], &table[i]);
  // Closing before the status is checked releases the file on both paths.
  close_glom_file(ge, cvt);
  if (status) {
    // A file that cannot be used leaves the raster without patterns.
    for (int i = 0; i < kBuiltInPatternCount; i++) std::free(table[i].bits);
    std::free(table);
    raster->patterns = nullptr;
    raster->patternCount = 0;
    return status;
  }
  raster->lineStyleCount = 0;
  for (int s = 0; built_in_lines[s].style != -1 && s < kImgDashStyles; s++) {
    DashStyle& d = raster->lineStyles[s];
    // Resetting the record keeps count and total from adding up when the raster is loaded again.
    d = DashStyle{};
    for (int j = 0; j < kImgMaxDashes && built_in_lines[s].lengths[j] != 0; j++) {
      d.lengths[j] = built_in_lines[s].lengths[j];
      d.count++;
      d.total += d.lengths[j];
    }
    raster->lineStyleCount++;
  }
  return 0;
}

// The caller owns the result and releases it with freeBitPattern. If the record cannot be
// allocated the result is null while *status is 0, so a null pointer has to be tested separately
// from the status.
BitPattern* GetBuiltInPatternFromID(GE* ge, CvtState* cvt, int id, int* status) {
  auto* p = static_cast<BitPattern*>(std::calloc(1, sizeof(BitPattern)));
  int result = 0;
  for (int i = 0; p && built_in_patterns[i].name; i++)
    if (built_in_patterns[i].id == id) {
      result = readPatternEntry(ge, cvt, built_in_patterns[i], p);
      break;
    }
  close_glom_file(ge, cvt);
  if (status) *status = result;
  if (result) {
    freeBitPattern(p);
    return nullptr;
  }
  return p;
}

int percentPatternId(int percent) {
  struct Step {
    int from, id;
  };
  // Thresholds descend and the first one not above percent wins: 700 passes 1000, 875 and 750 and
  // stops at 625, giving id 22. Values below 125 fall through to id 1.
  static constexpr Step ladder[] = {{1000, 5}, {875, 14}, {750, 4}, {625, 22}, {500, 3},
                                    {375, 11}, {250, 2},  {125, 13}};
  for (const Step& s : ladder)
    if (percent >= s.from) return s.id;
  return 1;
}

BitPattern* GetPercentPatternFromID(GE* ge, CvtState* cvt, int percent, int* status) {
  return GetBuiltInPatternFromID(ge, cvt, percentPatternId(percent), status);
}

// Meant for records allocated singly. Elements of raster->patterns lie inside one block and must
// not be passed here.
void freeBitPattern(BitPattern* p) {
  if (!p) return;
  std::free(p->bits);
  std::free(p);
}
