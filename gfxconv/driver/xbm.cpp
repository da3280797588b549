// The X bitmap reader and writer: C text of a width, a height and the rows' bytes,
// the leftmost pixel in each byte's least significant bit.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cvtimage.h"
#include "cvtstream.h"
#include "cvtutl2.h"
#include "gedoc.h"
#include "gfxconv.h"
#include "setpxval.h"

namespace {

// Turns X bitmap text into a 1-bit image and back. The reader takes the size from the #define
// lines, gathers the hex bytes between the braces, and makes the image only once their count
// matches the size, so malformed text leaves no image behind. The writer takes the last thing in
// the document and prints it in the same form. Both pass each byte through BitSpin, since the text
// and the image order their bits oppositely.
constexpr int kXbmNotOpened = 6, kXbmShort = 8, kXbmNoMemory = 9, kXbmBadSize = 14, kXbmBadCount = 54;

// The value of the "#define" whose name ends in the suffix, or -1.
long defineValue(const std::string& text, const char* suffix) {
  for (size_t at = text.find("#define"); at != std::string::npos; at = text.find("#define", at + 7)) {
    // Only a "#define" at the very start of the text or right after a newline counts; the first
    // matching one wins.
    if (at > 0 && text[at - 1] != '\n') continue;
    char name[256] = {};
    long value = -1;
    if (std::sscanf(text.c_str() + at, "#define %255s %ld", name, &value) != 2) continue;
    const size_t n = std::strlen(name), s = std::strlen(suffix);
    if (n >= s && std::strcmp(name + n - s, suffix) == 0) return value;
  }
  return -1;
}

}  // namespace

int xbmRead(GE* ge, GfxState* in) {
  CvtState* st = &in->cvt;
  std::vector<uint8_t> bytes;
  if (!gfxReadInput(ge, in, &bytes)) return kXbmNotOpened;
  const std::string text(bytes.begin(), bytes.end());
  const long width = defineValue(text, "_width"), height = defineValue(text, "_height");
  if (width < 0 || height < 0) return kXbmShort;
  if (width == 0 || height == 0) return kXbmBadSize;
  if (!gfxImageFits(width, height, 1)) return kXbmNoMemory;
  const size_t open = text.find('{');
  if (open == std::string::npos) return kXbmShort;
  // The numbers up to the closing brace.
  std::vector<uint8_t> data;
  size_t at = open + 1;
  // Rows are padded to whole bytes: 10 by 3 pixels gives 2 * 3 = 6.
  const size_t want = size_t((width + 7) / 8) * size_t(height);
  for (;;) {
    at = text.find_first_of("0}", at);
    if (at == std::string::npos) return kXbmShort;
    if (text[at] == '}') break;
    if (at + 1 < text.size() && (text[at + 1] == 'x' || text[at + 1] == 'X')) {
      char* end = nullptr;
      const unsigned long v = std::strtoul(text.c_str() + at + 2, &end, 16);
      if (end == text.c_str() + at + 2) return kXbmShort;
      // Storage stops at one byte over the expected count, enough for the check after the loop to
      // see a surplus without keeping it all.
      if (data.size() <= want) data.push_back(BitSpin(uint8_t(v)));
      // Resuming after the last digit keeps zeros inside a number, as in 0x00, from being taken
      // for a new one.
      at = size_t(end - text.c_str());
    } else {
      at++;
    }
  }
  if (data.size() != want) return kXbmBadCount;
  st->xRes = st->yRes = 75;
  st->imgWidth = int(width);
  st->imgHeight = int(height);
  thing* t = CvtMakeThing(ge, st, 1);
  auto* im = t ? static_cast<ImageData*>(t->data) : nullptr;
  if (!im) return kXbmNoMemory;
  in->depth = 1;
  // The text's rows are packed, while the image's may have a different stride, so each row is
  // copied separately.
  const size_t rowBytes = size_t(width + 7) / 8;
  for (long y = 0; y < height; y++)
    std::memcpy(im->pixels + size_t(y) * size_t(im->rowBytes), &data[size_t(y) * rowBytes], rowBytes);
  return 0;
}

int xbmWrite(GE* ge, GfxState* out) {
  thing* t = gfxLastThing(ge);
  auto* im = t && t->kind == IMAGE ? static_cast<ImageData*>(t->data) : nullptr;
  if (!im || !im->pixels || im->depth != 1) return 1;
  out->cvt.curPart = t;
  // The name: the output's file name without its folder and from its first ".".
  std::string name = out->fileName;
  // The folder goes first so that a dot in it cannot cut the name: "a.b/c.d.xbm" becomes "c".
  if (const size_t slash = name.rfind('/'); slash != std::string::npos) name.erase(0, slash + 1);
  if (const size_t dot = name.find('.'); dot != std::string::npos) name.erase(dot);
  FILE* f = cvtGetFP(ge, out->fileName, "w+");
  if (!f) return 1;
  std::fprintf(f, "#define %s_width %d\n#define %s_height %d\nstatic char %s_bits[] = {\n   ", name.c_str(),
               im->width, name.c_str(), im->height, name.c_str());
  // The bytes are reversed on their way out; the image keeps its own.
  const size_t rowBytes = size_t(im->width + 7) / 8, total = rowBytes * size_t(im->height);
  size_t written = 0;
  for (int y = 0; y < im->height; y++)
    for (size_t x = 0; x < rowBytes; x++) {
      const uint8_t v = BitSpin(im->pixels[size_t(y) * size_t(im->rowBytes) + x]);
      // The last byte closes the brace in place of a comma; otherwise the line breaks after every
      // twelfth.
      if (++written == total) std::fprintf(f, "0x%02x};\n", v);
      else std::fprintf(f, written % 12 == 0 ? "0x%02x, \n   " : "0x%02x, ", v);
    }
  bool ok = !std::ferror(f);
  // stdout is flushed but left open. The call stands before "&& ok" so that the file is closed
  // even after a write error.
  if (f == stdout) ok = std::fflush(f) == 0 && ok;
  else ok = std::fclose(f) == 0 && ok;
  return ok ? 0 : 1;
}
