// Streams and Sun rasters for the tests of toiw and toiff.
#pragma once

#include <string>

#include "prog_util.h"
#include "rasterpixels.h"

namespace iwtest {

inline std::string le16(int v) { return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)}; }
inline std::string rec16(int code, int v) { return vifRecord(code, le16(v)); }
inline std::string para(const std::string& text) { return vifByte(0xD6, 0) + text + "\r"; }

// A frame holding one raster object whose side file is `file`.
inline std::string rasterFrame(const std::string& file) {
  return vifByte(0x50, 1) + vifByte(0x5E, 2) + rec16(0x52, 1) + vifString(0x5F, file) + rec16(0x52, 0) +
         vifByte(0x50, 0);
}

// A Sun raster written field by field: big-endian unless `little`; rows are
// padded to 16 bits; a colour map of `map` bytes (768 or none).
inline std::string sunRaster(int w, int h, int depth, const std::string& rows, const std::string& map = "",
                             bool little = false, int type = 1) {
  auto u32 = [little](uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[size_t(little ? i : 3 - i)] = char((v >> (8 * i)) & 0xFF);
    return s;
  };
  uint32_t rowBytes = ((uint32_t(w) * uint32_t(depth) + 15) / 16) * 2;
  return u32(0x59A66A95) + u32(uint32_t(w)) + u32(uint32_t(h)) + u32(uint32_t(depth)) + u32(rowBytes * uint32_t(h)) +
         u32(uint32_t(type)) + u32(map.empty() ? 0 : 1) + u32(uint32_t(map.size())) + map + rows;
}

// Rows of a test pattern for a raster of the size, padded as Sun rows are.
inline std::string patternRows(int w, int h, int depth) {
  std::string rows;
  uint32_t len = (uint32_t(w) * uint32_t(depth) + 7) / 8, padded = ((uint32_t(w) * uint32_t(depth) + 15) / 16) * 2;
  for (int y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < len; ++x) rows += char((x * 7 + uint32_t(y) * 13) & 0xFF);
    rows += std::string(padded - len, '\0');
  }
  return rows;
}

// Whether the text holds the pieces in this order, anywhere in its lines.
inline ::testing::AssertionResult piecesInOrder(const std::string& text, const std::vector<std::string>& want) {
  size_t at = 0;
  for (const std::string& w : want) {
    size_t found = text.find(w, at);
    if (found == std::string::npos) return ::testing::AssertionFailure() << "missing in order: " << w << "\n" << text;
    at = found + w.size();
  }
  return ::testing::AssertionSuccess();
}

// The output of a pipeline of netpbm programs run in dir, kept as the file name.
inline std::string makeFile(const std::string& dir, const std::string& name, const std::string& pipeline) {
  std::string bytes = tool(pipeline, dir);
  writeFile(dir + "/" + name, bytes);
  return bytes;
}

// Whether libtiff's tools accept the file and tifftopnm shows the pixels that
// rasttopnm shows for the raster.
inline ::testing::AssertionResult tiffShowsRaster(const std::string& dir, const std::string& tif,
                                                  const std::string& ras) {
  if (std::system(("cd " + dir + " && tiffinfo " + tif + " >/dev/null 2>tiffinfo.err").c_str()) != 0 ||
      !readFile(dir + "/tiffinfo.err").empty())
    return ::testing::AssertionFailure() << "tiffinfo refuses " << tif << ": " << readFile(dir + "/tiffinfo.err");
  if (std::system(("cd " + dir + " && tiffdump " + tif + " >/dev/null 2>&1").c_str()) != 0)
    return ::testing::AssertionFailure() << "tiffdump refuses " << tif;
  Pixels a = pnmPixels(tool("tifftopnm " + tif, dir)), b = pnmPixels(tool("rasttopnm " + ras, dir));
  if (a.empty() || a != b) return ::testing::AssertionFailure() << tif << " does not show the pixels of " << ras;
  return ::testing::AssertionSuccess();
}

}  // namespace iwtest
