// The Encapsulated PostScript reader: one image thing that shows the file's preview
// (its EPSI or image-comment preview, the TIFF section of a DOS EPS file, or a grey
// stipple of the bounding box's size) and carries the PostScript text, so that
// writers pass it on unchanged. The "image" text format of 8-bit grey pictures in
// hexadecimal is read too.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cvtcmap.h"
#include "cvtimage.h"
#include "cvtpage.h"
#include "cvtprim.h"
#include "cvtstream.h"
#include "cvtutl2.h"
#include "gedoc.h"
#include "gfxconv.h"
#include "kvbytes.h"

namespace {

constexpr int kEpsNoPreviewEnd = 25620, kEpsNotEps = 25621, kEpsBadPreview = 25622, kEpsBadDepth = 25623;
constexpr size_t kLineMax = 1023;

struct Preview {
  int llx = 0, lly = 0, urx = 0, ury = 0;  // the bounding box in whole points
  int width = 0, height = 0, depth = 1, lines = 0;
};

// The file's lines: each up to a line feed or carriage return (one line end for a
// CR LF pair), at most 1023 characters, the rest of a longer one the next line.
struct Lines {
  const std::vector<uint8_t>& bytes;
  size_t at = 0;
  bool eps_read_line(std::string* line) {
    line->clear();
    if (at >= bytes.size()) return false;
    while (at < bytes.size() && line->size() < kLineMax) {
      const char c = char(bytes[at]);
      if (c == '\n' || c == '\r') {
        at++;
        if (c == '\r' && at < bytes.size() && bytes[at] == '\n') at++;
        return true;
      }
      *line += c;
      at++;
    }
    return true;
  }
};

// The text after a comment's "%" and the characters that are no letter or digit;
// null when the line is no comment.
const char* eps_comment_keyword(const std::string& line) {
  if (line.empty() || line[0] != '%') return nullptr;
  const char* p = line.c_str() + 1;
  while (*p && !std::isalnum(static_cast<unsigned char>(*p))) p++;
  return p;
}

// Whether the text begins with the keyword, case aside, a blank in the keyword
// matching any run of white space; *after gets where the match ends.
bool eps_match_keyword(const char* text, const char* keyword, const char** after = nullptr) {
  const char* p = text;
  for (const char* k = keyword; *k; k++) {
    if (*k == ' ') {
      if (!std::isspace(static_cast<unsigned char>(*p))) return false;
      while (std::isspace(static_cast<unsigned char>(*p))) p++;
      continue;
    }
    if (std::toupper(static_cast<unsigned char>(*p)) != *k) return false;
    p++;
  }
  if (after) *after = p;
  return true;
}

// A comment line that begins with the keyword: what follows it; else null.
const char* keywordArgs(const std::string& line, const char* keyword) {
  const char* k = eps_comment_keyword(line);
  const char* after = nullptr;
  return k && eps_match_keyword(k, keyword, &after) ? after : nullptr;
}

// The text the image carries: line ends one line feed each, zero bytes blanks, a
// final line feed.
void eps_store_text(GE* ge, ImageData* im, const uint8_t* data, size_t n) {
  std::string text;
  text.reserve(n + 1);
  for (size_t i = 0; i < n; i++) {
    const char c = char(data[i]);
    if (c == '\r') {
      text += '\n';
      if (i + 1 < n && data[i + 1] == '\n') i++;
    } else {
      text += c ? c : ' ';
    }
  }
  if (text.empty() || text.back() != '\n') text += '\n';
  gfree(ge, im->epsText);
  im->epsText = static_cast<char*>(gloc(ge, text.size() + 1));
  if (!im->epsText) {
    im->epsLength = 0;
    return;
  }
  std::memcpy(im->epsText, text.c_str(), text.size() + 1);
  im->epsLength = int32_t(text.size());
}

int eps_check_preview(const Preview& pv) {
  if ((pv.llx == 0 && pv.lly == 0 && pv.urx == 0 && pv.ury == 0) || pv.width <= 0 || pv.height <= 0)
    return kEpsBadPreview;
  if (pv.depth != 1) return kEpsBadDepth;
  if (!gfxImageFits(pv.width, pv.height, 1)) return kGfxNoMemory;
  return 0;
}

// A 1-bit image thing of the preview's size, at the resolution that makes it cover
// the bounding box.
ImageData* makePreview(GE* ge, CvtState* st, const Preview& pv) {
  const int64_t w = std::max<int64_t>(int64_t(pv.urx) - pv.llx, 1), h = std::max<int64_t>(int64_t(pv.ury) - pv.lly, 1);
  st->xRes = int(std::clamp<int64_t>(int64_t(pv.width) * 72 / w, 1, INT32_MAX));
  st->yRes = int(std::clamp<int64_t>(int64_t(pv.height) * 72 / h, 1, INT32_MAX));
  st->imgWidth = pv.width;
  st->imgHeight = pv.height;
  thing* t = CvtMakeThing(ge, st, 1);
  return t && t->kind == IMAGE ? static_cast<ImageData*>(t->data) : nullptr;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = char(std::toupper(static_cast<unsigned char>(c)));
  return c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}

// The hexadecimal rows of a preview up to its end keyword, each row of (width + 7)
// / 8 bytes into the next image row; a set bit is black. The image is made once the
// end is found.
int eps_read_hex_preview(GE* ge, CvtState* st, Lines& in, Preview pv, const char* endKeyword, ImageData** made) {
  if (const int bad = eps_check_preview(pv)) return bad;
  const size_t rowBytes = (size_t(pv.width) + 7) / 8;
  // Two hexadecimal digits a byte: rows the rest of the file cannot hold make no
  // picture, as a preview without its end makes none.
  if (rowBytes * size_t(pv.height) > (in.bytes.size() - in.at) / 2) return kEpsNoPreviewEnd;
  std::vector<uint8_t> rows(rowBytes * size_t(pv.height), 0);
  size_t filled = 0;
  int high = -1;
  int count = pv.lines;
  std::string line;
  while (in.eps_read_line(&line)) {
    const char* k = eps_comment_keyword(line);
    if (!k) continue;
    if (eps_match_keyword(k, endKeyword)) {
      ImageData* im = makePreview(ge, st, pv);
      if (!im) return kGfxNoMemory;
      for (int y = 0; y < pv.height; y++)
        std::memcpy(im->pixels + size_t(y) * size_t(im->rowBytes), rows.data() + size_t(y) * rowBytes, rowBytes);
      *made = im;
      return 0;
    }
    // Rows past the count the preview gives are passed over (a count of its own
    // far below zero too).
    if (count <= 0) continue;
    count--;
    for (const char* p = line.c_str() + 1; *p; p++) {
      const int v = hexDigit(*p);
      if (v < 0) continue;
      if (high < 0) {
        high = v;
        continue;
      }
      if (filled < rows.size()) rows[filled++] = uint8_t(high << 4 | v);
      high = -1;
    }
  }
  return kEpsNoPreviewEnd;
}

// The image comments' preview: its size and depth, then the data after "BEGINIMAGE:".
int eps_read_image_comments(GE* ge, CvtState* st, Lines& in, Preview pv, ImageData** made) {
  std::string line;
  while (in.eps_read_line(&line)) {
    if (const char* a = keywordArgs(line, "IMAGEWIDTH:")) pv.width = std::atoi(a);
    else if (const char* a2 = keywordArgs(line, "IMAGEHEIGHT:")) pv.height = std::atoi(a2);
    else if (const char* a3 = keywordArgs(line, "IMAGEDEPTH:")) pv.depth = std::atoi(a3);
    else if (const char* a4 = keywordArgs(line, "BEGINIMAGE:")) {
      pv.lines = std::atoi(a4);
      return eps_read_hex_preview(ge, st, in, pv, "ENDIMAGE", made);
    }
  }
  return kEpsNoPreviewEnd;
}

// The placeholder: the bounding box at 75 dots per inch, a 50 per cent stipple.
int eps_blank_preview(GE* ge, CvtState* st, Preview pv, ImageData** made) {
  const auto at75 = [](int64_t points) { return int(std::clamp<int64_t>((points * 1000 + 36) / 72 * 75 / 1000, -1, INT32_MAX)); };
  pv.width = at75(int64_t(pv.urx) - pv.llx);
  pv.height = at75(int64_t(pv.ury) - pv.lly);
  pv.depth = 1;
  if (const int bad = eps_check_preview(pv)) return bad;
  ImageData* im = makePreview(ge, st, pv);
  if (!im) return kGfxNoMemory;
  std::memset(im->pixels, 0x55, size_t(im->rowBytes) * size_t(im->height));
  *made = im;
  return 0;
}

// The comments of PostScript text: its bounding box and its preview, or the
// placeholder when it has none. A preview the file ends in (its sizes cut, no end
// keyword, or rows the rest cannot hold) sets previewCut: the placeholder stands
// for it.
int eps_read_postscript(GE* ge, CvtState* st, const std::vector<uint8_t>& bytes, ImageData** made,
                        bool* previewCut) {
  Lines in{bytes};
  Preview pv;
  int result = kEpsNoPreviewEnd;
  std::string line;
  while (result == kEpsNoPreviewEnd && in.eps_read_line(&line)) {
    if (const char* a = keywordArgs(line, "BOUNDINGBOX:")) {
      double v[4];
      if (std::sscanf(a, "%lf %lf %lf %lf", &v[0], &v[1], &v[2], &v[3]) == 4) {
        // Whole points, no further than a 32-bit number reaches.
        const auto point = [](double x) {
          return std::isnan(x) ? 0 : int(std::clamp(std::round(x), -2147483647.0, 2147483647.0));
        };
        pv.llx = point(v[0]);
        pv.lly = point(v[1]);
        pv.urx = point(v[2]);
        pv.ury = point(v[3]);
      }
    } else if (const char* b = keywordArgs(line, "BEGINPREVIEW")) {
      if (*b == ':') {
        if (std::sscanf(b + 1, "%d %d %d %d", &pv.width, &pv.height, &pv.depth, &pv.lines) != 4) {
          *previewCut = true;
          continue;
        }
        result = eps_read_hex_preview(ge, st, in, pv, "ENDPREVIEW", made);
      } else {
        result = eps_read_image_comments(ge, st, in, pv, made);
      }
      // A preview of more bits a pixel than the image shows (today's converters write
      // 8) is left for the placeholder, as one without its end is: the file's text
      // is what matters, and refusing the file would lose it.
      if (result == kEpsNoPreviewEnd) *previewCut = true;
      if (result == kEpsBadDepth) result = kEpsNoPreviewEnd;
      if (result == kEpsNoPreviewEnd) break;
    }
  }
  if (result == kEpsNoPreviewEnd) result = eps_blank_preview(ge, st, pv, made);
  return result;
}

// The picture format: "image", then width, height and depth, then the width and
// height in points, then two hexadecimal digits a pixel.
int eps_read_hex_image(GE* ge, GfxState* in, const std::vector<uint8_t>& bytes) {
  CvtState* st = &in->cvt;
  Lines lines{bytes};
  std::string first, sizes, points;
  lines.eps_read_line(&first);
  lines.eps_read_line(&sizes);
  lines.eps_read_line(&points);
  int w = 0, h = 0, depth = 0, wpt = 0, hpt = 0;
  if (std::sscanf(sizes.c_str(), "%d %d %d", &w, &h, &depth) != 3 || std::sscanf(points.c_str(), "%d %d", &wpt, &hpt) != 2 ||
      w <= 0 || h <= 0 || depth != 8)
    return kGfxBadStructure;
  if (!gfxImageFits(w, h, 8)) return kGfxNoMemory;
  // Below an inch the resolution is 75 dots per inch.
  st->xRes = wpt >= 72 ? std::max(1, w / (wpt / 72)) : 75;
  st->yRes = hpt >= 72 ? std::max(1, h / (hpt / 72)) : 75;
  st->imgWidth = w;
  st->imgHeight = h;
  thing* t = CvtMakeThing(ge, st, 8);
  auto* im = t && t->kind == IMAGE ? static_cast<ImageData*>(t->data) : nullptr;
  if (!im) return kGfxNoMemory;
  // The image's own map holds the 256 greys, black first.
  for (int i = 0; i < 256; i++) {
    char name[24];
    std::snprintf(name, sizeof name, "Color%d", i);
    LoadRGBCmapEntry(ge, st, im->cmapNumber, 0, i, i, i, 0, name);
  }
  size_t pixel = 0;
  int high = -1;
  for (size_t i = lines.at; i < bytes.size() && pixel < size_t(w) * size_t(h); i++) {
    const int v = hexDigit(char(bytes[i]));
    if (v < 0) continue;
    if (high < 0) {
      high = v;
      continue;
    }
    im->pixels[pixel / size_t(w) * size_t(im->rowBytes) + pixel % size_t(w)] = uint8_t(high << 4 | v);
    high = -1;
    pixel++;
  }
  in->depth = 8;
  return 0;
}

}  // namespace

int epsRead(GE* ge, GfxState* in) {
  CvtState* st = &in->cvt;
  std::vector<uint8_t> bytes;
  if (!gfxReadInput(ge, in, &bytes)) return kGfxCannotOpen;
  if (bytes.empty()) return kGfxShortRead;
  // eps_classify: a PostScript file, a DOS EPS file, or the picture format.
  std::string first;
  Lines lines{bytes};
  lines.eps_read_line(&first);
  ImageData* im = nullptr;
  bool previewCut = false;
  int status;
  if (keywordArgs(first, "PS-ADOBE-")) {
    status = eps_read_postscript(ge, st, bytes, &im, &previewCut);
    if (!status && im) eps_store_text(ge, im, bytes.data(), bytes.size());
  } else if (bytes.size() >= 30 && bytes[0] == 0xC5 && bytes[1] == 0xD0 && bytes[2] == 0xD3 && bytes[3] == 0xC6) {
    // eps_read_dos: the TIFF section is the preview, the PostScript section the text.
    KvByteReader head(bytes.data(), bytes.size());
    head.skip(4);
    const uint32_t psAt = head.le32(), psLength = head.le32();
    head.skip(8);  // the metafile section
    const uint32_t tiffAt = head.le32(), tiffLength = head.le32();
    if (uint64_t(psAt) + psLength > bytes.size() || (tiffAt && uint64_t(tiffAt) + tiffLength > bytes.size()))
      return kGfxShortRead;
    const std::vector<uint8_t> ps(bytes.begin() + psAt, bytes.begin() + psAt + psLength);
    if (tiffAt) {
      FILE* f = cvtGetFP(ge, in->fileName, "r");
      if (!f) return kGfxCannotOpen;
      if (std::fseek(f, long(tiffAt), SEEK_SET) != 0) {
        std::fclose(f);
        return kGfxShortRead;
      }
      st->file = f;
      status = tifRead(ge, in);
      if (status) return status;
      thing* t = gfxLastThing(ge);
      im = t && t->kind == IMAGE ? static_cast<ImageData*>(t->data) : nullptr;
    } else {
      // Without a preview the PostScript's bounding box gives the placeholder.
      status = eps_read_postscript(ge, st, ps, &im, &previewCut);
      if (status) return status;
    }
    if (im) eps_store_text(ge, im, ps.data(), ps.size());
  } else if (first.compare(0, 5, "image") == 0) {
    return eps_read_hex_image(ge, in, bytes);
  } else {
    return kEpsNotEps;
  }
  if (!status) in->depth = im && im->depth == 1 ? 1 : 8;
  // The file ends inside its preview: its PostScript is cut with it.
  if (!status && previewCut) {
    std::fprintf(stderr, "Error: %s ends inside its preview; the bounding box's placeholder is written.\n",
                 in->fileName);
    in->cutShort = true;
  }
  return status;
}
