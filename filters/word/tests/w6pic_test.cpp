// PIC headers, the blip records of a Word 97 picture and the picture buffer, on
// hand-made bytes.
#include "w6pic.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "escherrec.h"
#include "w6global.h"

namespace {

void put16(std::vector<uint8_t>& b, size_t at, unsigned v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int k = 0; k < 4; ++k) b[at + static_cast<size_t>(k)] = static_cast<uint8_t>(v >> (8 * k));
}

// A PIC header of the version's size.
std::vector<uint8_t> header(uint16_t cbHeader, uint32_t lcb, uint16_t mm, bool word97) {
  std::vector<uint8_t> b(word97 ? 68 : 58, 0);
  put32(b, 0, lcb);
  put16(b, 4, cbHeader);
  put16(b, 6, mm);
  put16(b, 28, 1440);
  put16(b, 30, 720);
  put16(b, 32, 1000);
  put16(b, 34, 1000);
  return b;
}

// A record: header word (instance, type), length, then the body.
std::vector<uint8_t> record(uint32_t type, uint32_t instance, const std::vector<uint8_t>& body) {
  std::vector<uint8_t> r(8 + body.size());
  put32(r, 0, type << 16 | instance << 4);
  put32(r, 4, static_cast<uint32_t>(body.size()));
  std::copy(body.begin(), body.end(), r.begin() + 8);
  return r;
}

}  // namespace

TEST(Pictures, HeadersByVersion) {
  PIC pic;
  EXPECT_TRUE(ParsePicHeader(header(68, 100, 100, true).data(), 68, true, &pic));
  EXPECT_EQ(100, pic.mm);
  EXPECT_EQ(1440, pic.dxaGoal);
  EXPECT_EQ(720, pic.dyaGoal);
  EXPECT_EQ(1000, pic.mx);
  // A Word 6 header of 68 bytes, a Word 97 one of 58, and too few bytes are refused.
  EXPECT_FALSE(ParsePicHeader(header(68, 100, 100, true).data(), 68, false, &pic));
  EXPECT_FALSE(ParsePicHeader(header(58, 100, 100, false).data(), 58, true, &pic));
  EXPECT_FALSE(ParsePicHeader(header(68, 100, 100, true).data(), 40, true, &pic));
  // The four borders of a Word 6 picture set the four mask bits; Word 97 borders
  // carry width, type and colour in two words.
  std::vector<uint8_t> w6 = header(58, 100, 8, false);
  for (size_t at : {46u, 48u, 50u, 52u}) put16(w6, at, 0x0049);
  ASSERT_TRUE(ParsePicHeader(w6.data(), w6.size(), false, &pic));
  EXPECT_EQ(15, pic.borderMask);
  EXPECT_EQ(1, pic.brcRight.width);
  EXPECT_EQ(1, pic.brcRight.type);
  EXPECT_EQ(1, pic.brcRight.ico);
  std::vector<uint8_t> w8 = header(68, 100, 8, true);
  put16(w8, 54, 0x0306);  // bottom: width 6, type 3
  put16(w8, 56, 0x2105);  // colour 5, space 1, shadow
  ASSERT_TRUE(ParsePicHeader(w8.data(), w8.size(), true, &pic));
  EXPECT_EQ(8, pic.borderMask);
  EXPECT_EQ((std::vector<int>{6, 3, 5, 1, 1}), (std::vector<int>{pic.brcBottom.width, pic.brcBottom.type,
                                                                  pic.brcBottom.ico, pic.brcBottom.space,
                                                                  pic.brcBottom.shadow}));
}

// The record header: type the upper half of the first word, instance its bits 4
// to 15; a record that passes its bytes is refused.
TEST(Pictures, RecordHeaders) {
  std::vector<uint8_t> r = record(0xF01B, 0x217, std::vector<uint8_t>(3, 0));
  r[0] |= 0x0F;  // the version bits are no part of the instance
  EscherRecordHeader h;
  ASSERT_TRUE(EscherReadHeader(r.data(), r.size(), 0, &h));
  EXPECT_EQ(0xF01Bu, h.type);
  EXPECT_EQ(0x217u, h.instance);
  EXPECT_EQ(3u, h.length);
  EXPECT_FALSE(EscherReadHeader(r.data(), r.size() - 1, 0, &h));
  EXPECT_FALSE(EscherReadHeader(r.data(), r.size(), 4, &h));
  EXPECT_FALSE(EscherReadHeader(nullptr, 0, 0, &h));
}

// Where a blip's data begins, by kind and by the count of identifiers; a blip
// record too short for its fixed fields is dropped.
TEST(Pictures, BlipData) {
  struct {
    uint32_t type, instance;
    size_t fixed;
  } const cases[] = {{kBlipWmf, 0x216, 50}, {kBlipWmf, 0x217, 66}, {kBlipEmf, 0x3D5, 66},
                     {kBlipJpeg, 0x46A, 17}, {kBlipPng, 0x6E1, 33}, {kBlipDib, 0x7A8, 17}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.instance);
    std::vector<uint8_t> body(c.fixed + 5, 0);
    if (c.fixed >= 50) {
      const size_t ids = c.fixed - 34;
      put32(body, ids, 4000);           // uncompressed size
      put32(body, ids + 28, 5);         // saved size
      body[ids + 32] = 254;             // not compressed
    }
    std::vector<uint8_t> bytes = record(0xF004, 0, record(0xF00A, 1, std::vector<uint8_t>(8, 0)));
    std::vector<uint8_t> bse(36, 0);
    const std::vector<uint8_t> blip = record(c.type, c.instance, body);
    bse.insert(bse.end(), blip.begin(), blip.end());
    const std::vector<uint8_t> store = record(0xF007, 6, bse);
    bytes.insert(bytes.end(), store.begin(), store.end());
    W8Blip b;
    ASSERT_TRUE(ReadEscherBlipInfo(bytes.data(), bytes.size(), &b));
    EXPECT_EQ(c.type, b.kind);
    EXPECT_TRUE(b.haveBse);
    EXPECT_EQ(5u, b.length);
    EXPECT_EQ(bytes.size() - 5, b.offset);
    if (c.fixed >= 50) {
      EXPECT_EQ(4000u, b.uncompressedSize);
      EXPECT_FALSE(b.compressed);
    }
    // Four bytes fewer than the fixed fields: no blip.
    const std::vector<uint8_t> shortBlip = record(c.type, c.instance, std::vector<uint8_t>(c.fixed - 4, 0));
    EXPECT_FALSE(ReadEscherBlipInfo(shortBlip.data(), shortBlip.size(), &b));
  }
  // A store entry shorter than its 36 bytes, and a record passing its bytes.
  const std::vector<uint8_t> bse = record(0xF007, 6, std::vector<uint8_t>(20, 0));
  W8Blip b;
  EXPECT_FALSE(ReadEscherBlipInfo(bse.data(), bse.size(), &b));
  std::vector<uint8_t> over = record(kBlipPng, 0x6E0, std::vector<uint8_t>(30, 0));
  put32(over, 4, 1000);
  EXPECT_FALSE(ReadEscherBlipInfo(over.data(), over.size(), &b));
}

TEST(Pictures, TheImageBufferHandsOutItsBytesThenZero) {
  const uint8_t two[] = {7, 200};
  ASSERT_EQ(1, set_image_buffer_from(two, 2));
  EXPECT_EQ(7, WReadImageBuff());
  EXPECT_EQ(200, WReadImageBuff());
  EXPECT_EQ(0, WReadImageBuff());
  EXPECT_EQ(0, WReadImageBuff());
  free_image_buffer();
  EXPECT_EQ(0, WReadImageBuff());
  EXPECT_EQ(0, set_image_buffer_from(two, 0));
}

// A "Data" stream read as a plain file: the store keeps its Word 97 pictures only;
// a picture past the scan's reach is read where the text points; the Word 6
// header checks.
TEST(Pictures, ThePictureStore) {
  std::vector<uint8_t> data = header(58, 80, 8, false);
  data.resize(80, 0);
  std::vector<uint8_t> second = header(68, 100, 8, true);
  second.resize(100, 0xAB);
  data.insert(data.end(), second.begin(), second.end());
  data.resize(data.size() + 4, 0);  // a gap: the next picture is aligned
  std::vector<uint8_t> third = header(68, 90, 98, true);
  third.resize(90, 'n');
  data.insert(data.end(), third.begin(), third.end());
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("w6pic" + std::to_string(getpid()) + ".bin");
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), data.size());
  FilterGlobal* g = nullptr;
  FilterGlobalConstructor(&g);
  g->plainFile = std::fopen(path.c_str(), "rb");
  g->plainSize = static_cast<uint32_t>(data.size());
  ReadBlipTable(g);
  ASSERT_EQ(1u, g->blips.size());
  EXPECT_EQ(80u, g->blips[0].offset);
  EXPECT_EQ(32u, g->blips[0].pic.data.size());
  EXPECT_EQ(&g->blips[0], get_pic_from_blip_table(g, 80));
  EXPECT_EQ(nullptr, get_pic_from_blip_table(g, 7));  // no data stream to look in

  // Word 6: a 68-byte header and a length of 0 or past the stream are refused.
  PIC pic;
  EXPECT_EQ(1, W6ReadPicHeader(g, 0, &pic));
  EXPECT_EQ(8, pic.mm);
  EXPECT_EQ(-1, W6ReadPicHeader(g, 80, &pic));
  data[0] = data[1] = data[2] = data[3] = 0;
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), data.size());
  std::fclose(g->plainFile);
  g->plainFile = std::fopen(path.c_str(), "rb");
  EXPECT_EQ(-1, W6ReadPicHeader(g, 0, &pic));
  EXPECT_EQ(-1, W6ReadPicHeader(g, g->plainSize - 10, &pic));
  FilterGlobalDestructor(g);
  std::filesystem::remove(path);
}
