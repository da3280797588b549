// Pictures for the Word readers' tests: metafiles written record by record
// (each record's parameters as the metafile format stores them), Word 6 PIC
// records around them, and documents that hold them.
#pragma once

#include <regex>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "kit_test_util.h"
#include "prog_util.h"
#include "wwbuild.h"
#include "wwcompound.h"
#include "wwrun.h"

namespace wwpic {

using wwb::add16;
using wwb::add32;
using wwb::Bytes;

// A metafile: records of a function and its 16-bit parameters.
struct Wmf {
  Bytes records;
  int maxWords = 3;
  // A record of parameters already laid out (padded to whole words).
  Wmf& raw(int func, Bytes params) {
    if (params.size() & 1) params += '\0';
    int words = 3 + int(params.size() / 2);
    add32(records, uint32_t(words));
    add16(records, uint32_t(func));
    records += params;
    maxWords = std::max(maxWords, words);
    return *this;
  }
  Wmf& rec(int func, std::initializer_list<int> params) {
    int words = 3 + int(params.size());
    add32(records, uint32_t(words));
    add16(records, uint32_t(func));
    for (int p : params) add16(records, uint32_t(p & 0xFFFF));
    maxWords = std::max(maxWords, words);
    return *this;
  }
  Bytes build(int version = 0x300) const {
    Bytes eof;
    add32(eof, 3);
    add16(eof, 0);
    Bytes m;
    add16(m, 1);
    add16(m, 9);
    add16(m, uint32_t(version));
    add32(m, uint32_t((18 + records.size() + eof.size()) / 2));
    add16(m, 8);
    add32(m, uint32_t(maxWords));
    add16(m, 0);
    return m + records + eof;
  }
};

struct PicOpts {
  int mm = 8;
  int goalW = 1440, goalH = 720;
  int scaleX = 1000, scaleY = 1000;
  int cropL = 0, cropT = 0, cropR = 0, cropB = 0;
  uint16_t brc[4] = {0, 0, 0, 0};  // top, left, bottom, right
  int originX = 0, originY = 0;
};

// A Word 6 PIC record (58 bytes) followed by its data.
inline Bytes pic(const Bytes& data, const PicOpts& o = {}) {
  Bytes p;
  add32(p, uint32_t(58 + data.size()));
  add16(p, 58);
  add16(p, uint32_t(o.mm));
  add16(p, uint32_t(o.goalW));
  add16(p, uint32_t(o.goalH));
  add16(p, 0);
  for (int k = 0; k < 4; k++) add16(p, 0);  // the metafile rectangle
  p += Bytes(6, '\0');
  for (int v : {o.goalW, o.goalH, o.scaleX, o.scaleY, o.cropL, o.cropT, o.cropR, o.cropB, 0})
    add16(p, uint32_t(v & 0xFFFF));
  for (uint16_t b : o.brc) add16(p, b);
  add16(p, uint32_t(o.originX));
  add16(p, uint32_t(o.originY));
  return p + data;
}

// A linked picture's name after its PIC header.
inline Bytes linkName(const std::string& name) { return std::string(1, char(name.size())) + name; }

inline wwb::Doc withPicture(const Bytes& p, const std::string& after = "after", bool word2 = false) {
  wwb::Doc d;
  d.ofWord2(word2);
  d.para();
  d.text("before ");
  d.picture(p);
  d.text(" " + after);
  d.end();
  return d;
}

inline std::string pt(long x, long y) { return "{GRPOINT  = X:" + std::to_string(x) + ", Y:" + std::to_string(y) + "}"; }

inline std::string listOf(const Bytes& p) {
  Result r = listing(withPicture(p).build());
  EXPECT_EQ(r.status, 0) << r.err;
  return r.listing;
}

// fromww6 alone in a folder of its own, as the driver starts it; the side files
// land beside the target.
struct Direct {
  ScratchDir d;
  int run(const wwb::Doc& doc) {
    EXPECT_TRUE(wwb::WriteCompound(d.file("in.doc"), doc.build()));
    return runKit("fromww6", {"in.doc", "out.vif", "0"}, d.path).status;
  }
  std::string listing() {
    runKit("tocode", {"out.vif", "out.txt"}, d.path);
    return readFile(d.file("out.txt"));
  }
};

// LibreOffice's ODT of the document in r holds `count` pictures, each at the size
// of our frame in the listing (within 2 thousandths of an inch).
inline void ExpectFramesAsLibreOfficeReadsThem(Direct& r, const std::string& listing, size_t count) {
  KitRun lo = runProgram("/usr/bin/soffice", {"-env:UserInstallation=file://" + r.d.file("profile"), "--headless",
                                              "--convert-to", "odt", "in.doc"}, r.d.path);
  ASSERT_EQ(lo.status, 0) << lo.err;
  runProgram("/usr/bin/unzip", {"-o", "in.odt", "content.xml"}, r.d.path);
  std::string content = readFile(r.d.file("content.xml"));
  std::regex frame(R"re(<draw:frame[^>]*svg:width="([\d.]+)in" svg:height="([\d.]+)in")re");
  std::regex size(R"re(\{FRAMETYP = "W Metafile"\}[^]*?\{GRSIZE   = X:(\d+), Y:(\d+)\})re");
  std::vector<std::pair<double, double>> theirs, ours;
  for (std::sregex_iterator it(content.begin(), content.end(), frame), end; it != end; ++it)
    theirs.emplace_back(std::stod((*it)[1]) * 1000, std::stod((*it)[2]) * 1000);
  for (std::sregex_iterator it(listing.begin(), listing.end(), size), end; it != end; ++it)
    ours.emplace_back(std::stod((*it)[1]), std::stod((*it)[2]));
  ASSERT_EQ(theirs.size(), count) << content;
  ASSERT_EQ(ours.size(), count) << listing;
  for (size_t k = 0; k < count; k++) {
    EXPECT_NEAR(ours[k].first, theirs[k].first, 2) << k;
    EXPECT_NEAR(ours[k].second, theirs[k].second, 2) << k;
  }
}

}  // namespace wwpic
