// A reader of the SE drawing stream written for the tests alone (big-endian words at
// even offsets, ints of two words, little-endian raw blocks), sharing nothing with
// the writer: the stream tests and the text engine's tests read records with it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "imgse.h"

// Reads the stream as the print service does.
struct SeReader {
  std::string b;
  size_t at = 0;
  bool bad = false;
  explicit SeReader(std::string bytes) : b(std::move(bytes)) {}
  int byte() {
    if (at >= b.size()) {
      bad = true;
      return 0;
    }
    return uint8_t(b[at++]);
  }
  void pad() {
    if (at & 1) {
      EXPECT_EQ(byte(), 0) << "pad at " << at;
    }
  }
  int word() {
    pad();
    const int hi = byte();
    return int16_t(hi << 8 | byte());
  }
  int uword() { return word() & 0xFFFF; }
  int32_t integer() {
    const uint32_t hi = uint32_t(uword());
    return int32_t(hi << 16 | uint32_t(uword()));
  }
  std::string raw(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; i++) s.push_back(char(byte()));
    return s;
  }
  std::vector<int32_t> rect() {
    std::vector<int32_t> r;
    for (int i = 0; i < 4; i++) {
      uint32_t v = 0;
      for (int k = 0; k < 4; k++) v |= uint32_t(byte()) << (8 * k);
      r.push_back(int32_t(v));
    }
    return r;
  }
  std::string counted() { return raw(size_t(integer())); }
  void end() { EXPECT_EQ(word(), -1) << "end word at " << at; }
  // The END record, the last bytes of the stream.
  void streamEnd() {
    EXPECT_EQ(word(), kSeEnd);
    end();
    EXPECT_EQ(at, b.size());
    EXPECT_FALSE(bad);
  }
  std::vector<std::vector<int32_t>> paths() {
    std::vector<std::vector<int32_t>> out;
    const int n = uword();
    for (int i = 0; i < n; i++) {
      std::vector<int32_t> p;
      for (int part = 0; part < 2; part++) {
        const int m = uword();
        p.push_back(m);
        for (int k = 0; k < 2 * m; k++) p.push_back(integer());
      }
      out.push_back(p);
    }
    return out;
  }
  // The path attribute block as its words (tiles and maps in their own lists).
  std::vector<int> attrs(std::vector<std::string>* tiles = nullptr) {
    std::vector<int> w;
    auto words = [&](int n) {
      for (int i = 0; i < n; i++) w.push_back(word());
    };
    auto tile = [&]() {
      const int h = w[w.size() - 3], wd = w[w.size() - 2], d = w[w.size() - 1];
      std::string bits = raw(size_t((wd * d + 15) / 16 * 2 * h));
      pad();
      const int n = uword();
      std::string map = raw(size_t(12 * n));
      pad();
      if (tiles) {
        tiles->push_back(bits);
        tiles->push_back(map);
      }
    };
    words(1 + 5 + 3 + 3);
    tile();
    words(3 + 1 + 5 + 3);
    tile();
    words(25 + 1 + 2 + 2 + 1 + 3 + 1);
    return w;
  }
};

// A text record (after its code word): the pass, the field properties, the clip and
// the runs, each with its attribute block and pieces.
struct SeTextPiece {
  int32_t x, y, width;
  std::vector<int> chars;
  std::vector<int32_t> ruling;  // start x, y, end x, y, when the run has rulings
};
struct SeTextRun {
  std::string attrFace;          // the TextAttr's face name
  std::vector<int32_t> attrInts;  // bold, italic, size, underline, strike, offsets, spacings
  int codePair[2];
  std::vector<int32_t> attrColours;  // angle, scales, shear, then the four colours
  bool hasFill = false;
  std::vector<int> fill;  // its path attribute words
  std::string face;
  int32_t metric1, metric2, strike;
  std::vector<SeTextPiece> pieces;
};
struct SeTextRecord {
  int32_t pass;
  int32_t field[9];  // angle, scale x, scale y, shear, zoom x, zoom y, bits 3, 5, 4
  std::vector<int32_t> clip;
  std::vector<SeTextRun> runs;
};
inline SeTextRecord readTextRecord(SeReader& r) {
  SeTextRecord t{};
  t.pass = r.integer();
  for (int32_t& v : t.field) v = r.integer();
  t.clip = r.rect();
  const int runs = r.integer();
  for (int i = 0; i < runs && !r.bad; i++) {
    SeTextRun run{};
    const int pieces = r.integer();
    if (pieces > 0) {
      run.attrFace = r.counted();
      for (int k = 0; k < 9; k++) run.attrInts.push_back(r.integer());
      run.codePair[0] = r.word();
      run.codePair[1] = r.word();
      for (int k = 0; k < 8; k++) run.attrColours.push_back(r.integer());
      run.hasFill = r.integer() == 1;
      if (run.hasFill) run.fill = r.attrs();
      run.face = r.counted();
      run.metric1 = r.integer();
      run.metric2 = r.integer();
      run.strike = r.integer();
      const bool rulings = run.attrInts[3] != 0 || run.attrInts[4] != 0;
      for (int p = 0; p < pieces && !r.bad; p++) {
        SeTextPiece piece{};
        piece.x = r.integer();
        piece.y = r.integer();
        piece.width = r.integer();
        const int n = r.integer();
        for (int k = 0; k < n && !r.bad; k++) piece.chars.push_back(r.uword());
        if (rulings)
          for (int k = 0; k < 4; k++) piece.ruling.push_back(r.integer());
        run.pieces.push_back(piece);
      }
    }
    t.runs.push_back(run);
  }
  r.end();
  return t;
}
