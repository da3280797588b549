// Pictures for the reader and reduction tests: netpbm rasters read and written,
// pictures made by peer programs in a scratch folder, and the RGB pixels of an
// IMAGE thing looked up through its colour map.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cmaps.h"
#include "cvtcmap.h"
#include "cvtimage.h"
#include "docfixture.h"

struct Rgb {
  int width = 0, height = 0;
  std::vector<uint8_t> px;  // R, G, B
};

inline std::string readWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A P5, P6 or P7 (GRAYSCALE, RGB, RGB_ALPHA) raster of maxval 255 as RGB.
inline Rgb parsePnm(const std::string& data) {
  Rgb out;
  std::istringstream in(data);
  std::string magic;
  in >> magic;
  if (!in) return out;
  int maxval = 255, depth = 3;
  if (magic == "P7") {
    std::string key;
    while (in >> key && key != "ENDHDR") {
      if (key == "WIDTH") in >> out.width;
      if (key == "HEIGHT") in >> out.height;
      if (key == "DEPTH") in >> depth;
      if (key == "MAXVAL") in >> maxval;
      if (key == "TUPLTYPE") in >> key;
    }
  } else if (magic == "P4") {
    in >> out.width >> out.height;
    in.get();
    if (in.tellg() < 0) return Rgb{};
    const std::string body = data.substr(size_t(in.tellg()));
    const size_t rowBytes = (size_t(out.width) + 7) / 8;
    if (body.size() < rowBytes * size_t(out.height)) return Rgb{};
    for (int y = 0; y < out.height; y++)
      for (int x = 0; x < out.width; x++) {
        const uint8_t v = (uint8_t(body[size_t(y) * rowBytes + size_t(x / 8)]) & (0x80 >> (x % 8))) ? 0 : 255;
        out.px.insert(out.px.end(), {v, v, v});
      }
    return out;
  } else {
    in >> out.width >> out.height >> maxval;
    depth = magic == "P5" ? 1 : 3;
  }
  in.get();
  if (in.tellg() < 0) return Rgb{};
  const size_t n = size_t(out.width) * size_t(out.height);
  std::string body = data.substr(size_t(in.tellg()));
  if (maxval != 255 || body.size() < n * size_t(depth)) return Rgb{};
  out.px.resize(3 * n);
  for (size_t i = 0; i < n; i++)
    for (int k = 0; k < 3; k++) out.px[3 * i + size_t(k)] = uint8_t(body[i * size_t(depth) + size_t(depth >= 3 ? k : 0)]);
  return out;
}

inline std::string ppmText(const Rgb& p) {
  std::string s = "P6\n" + std::to_string(p.width) + " " + std::to_string(p.height) + "\n255\n";
  s.append(reinterpret_cast<const char*>(p.px.data()), p.px.size());
  return s;
}

// A scratch folder for peer-made pictures, removed with the fixture.
class PictureTest : public DocTest {
 protected:
  void SetUp() override {
    DocTest::SetUp();
    char tmpl[] = "/tmp/imgtestXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override {
    std::system(("rm -rf '" + dir + "'").c_str());
    DocTest::TearDown();
  }
  std::string at(const std::string& name) const { return dir + "/" + name; }
  // Runs a shell command in the scratch folder; its exit status.
  int run(const std::string& command) const { return std::system(("cd '" + dir + "' && " + command).c_str()); }
  void writeFile(const std::string& name, const std::string& bytes) const {
    std::ofstream(at(name), std::ios::binary) << bytes;
  }
  // A peer's picture output as RGB.
  Rgb peer(const std::string& command) const { return parsePnm(CommandOutput("cd '" + dir + "' && " + command)); }

  // A new IMAGE thing of the depth and size, appended to the page.
  ImageData* makeImage(int depth, int width, int height) {
    st->imgWidth = width;
    st->imgHeight = height;
    thing* t = CvtMakeThing(&ge, st, depth);
    EXPECT_NE(t, nullptr);
    return t ? static_cast<ImageData*>(t->data) : nullptr;
  }
  // The RGB pixels of an IMAGE thing: 24-bit as stored, 8-bit through its map,
  // 1-bit in black (set) and white.
  Rgb pixelsOf(const thing* t) {
    Rgb out;
    const auto* im = static_cast<const ImageData*>(t->data);
    out.width = im->width;
    out.height = im->height;
    out.px.resize(3 * size_t(im->width) * size_t(im->height));
    for (int y = 0; y < im->height; y++)
      for (int x = 0; x < im->width; x++) {
        const uint8_t* row = im->pixels + size_t(y) * size_t(im->rowBytes);
        uint8_t* o = &out.px[3 * (size_t(y) * size_t(im->width) + size_t(x))];
        if (im->depth == 24) {
          for (int k = 0; k < 3; k++) o[k] = row[3 * x + k];
        } else if (im->depth == 8) {
          int r = 0, g = 0, b = 0;
          ExtractRGBCmapEntry(&ge, nullptr, im->cmapNumber, row[x], &r, &g, &b);
          o[0] = uint8_t(r);
          o[1] = uint8_t(g);
          o[2] = uint8_t(b);
        } else {
          // Set bits in the fill colour, clear ones in the fill background.
          const bool set = row[x / 8] & (0x80 >> (x % 8));
          int r = 0, g = 0, b = 0;
          ExtractRGBCmapEntry(&ge, nullptr, 0, t->attr.w[set ? TA_FILL_FG : TA_FILL_BG], &r, &g, &b);
          o[0] = uint8_t(r);
          o[1] = uint8_t(g);
          o[2] = uint8_t(b);
        }
      }
    return out;
  }
  // Reads the file named in the scratch folder with a file entry.
  int readFile(int (*reader)(GE*, CvtState*), const std::string& name) {
    std::snprintf(st->nameBuf, sizeof st->nameBuf, "%s", at(name).c_str());
    st->fileName = st->nameBuf;
    return reader(&ge, st);
  }
  // The members of the GROUP read last, and their number by kind.
  std::vector<thing*> things() {
    if (!st->curPart || st->curPart->kind != GROUP) return {};
    const auto* g = static_cast<const GroupData*>(st->curPart->data);
    return std::vector<thing*>(g->members, g->members + g->count);
  }
  std::map<int, int> kinds() {
    std::map<int, int> n;
    for (thing* t : things()) n[t->kind]++;
    return n;
  }
  std::string dir;
};

// Little-endian fields for hand-built files.
inline void le16(std::string& s, int v) {
  s.push_back(char(v & 0xFF));
  s.push_back(char((v >> 8) & 0xFF));
}
inline void le32(std::string& s, uint32_t v) {
  le16(s, int(v & 0xFFFF));
  le16(s, int(v >> 16));
}

// Pixels that differ, white (which a map holds as 254) counted equal to 254.
inline int differingPixels(const Rgb& a, const Rgb& b) {
  if (a.width != b.width || a.height != b.height || a.px.size() != b.px.size()) return -1;
  int n = 0;
  for (size_t i = 0; i < a.px.size(); i += 3) {
    bool same = true;
    for (int k = 0; k < 3; k++) {
      const int u = a.px[i + size_t(k)] == 255 ? 254 : a.px[i + size_t(k)];
      const int v = b.px[i + size_t(k)] == 255 ? 254 : b.px[i + size_t(k)];
      if (u != v) same = false;
    }
    n += !same;
  }
  return n;
}

// The mean absolute difference of the components of two pictures of one size.
inline double meanError(const Rgb& a, const Rgb& b) {
  double sum = 0;
  for (size_t i = 0; i < a.px.size(); i++) sum += std::abs(int(a.px[i]) - int(b.px[i]));
  return a.px.empty() ? 0 : sum / double(a.px.size());
}

// A 40-byte DIB information header.
inline std::string dibHeader(int width, int height, int bits, int compression, uint32_t imageSize) {
  std::string info;
  for (uint32_t v : {40u, uint32_t(width), uint32_t(height)}) le32(info, v);
  le16(info, 1);
  le16(info, bits);
  for (uint32_t v : {uint32_t(compression), imageSize, 0u, 0u, 0u, 0u}) le32(info, v);
  return info;
}

// A bottom-up DIB (header, grey colour table, the rows as given).
inline std::string dibBytes(int width, int height, int bits, const std::string& rows) {
  std::string b = dibHeader(width, height, bits, 0, 0);
  for (int i = 0; i < (1 << bits); i++) {
    const char v = char(i * 255 / ((1 << bits) - 1));
    b += std::string{v, v, v, 0};
  }
  return b + rows;
}
