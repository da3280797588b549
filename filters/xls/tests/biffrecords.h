// BIFF records built byte by byte, for the tests that make workbook streams.
#pragma once

#include <initializer_list>
#include <string>

// One BIFF record: number, length, body.
inline std::string Rec(int number, const std::string& body) {
  return std::string{char(number & 0xFF), char(number >> 8), char(body.size() & 0xFF), char(body.size() >> 8)} + body;
}
inline std::string W(std::initializer_list<int> words) {
  std::string out;
  for (int w : words) out += std::string{char(w & 0xFF), char((w >> 8) & 0xFF)};
  return out;
}
inline std::string Bof(int version, int type) { return Rec(0x0809, W({version, type, 0, 0})); }
inline std::string Eof() { return Rec(0x000A, ""); }
inline std::string Number(int row, int col, double v) {
  std::string b = W({row, col, 0});
  b.append(reinterpret_cast<const char*>(&v), 8);
  return Rec(0x0203, b);
}
inline std::string BoundSheet(const std::string& name, int type) {
  return Rec(0x0085, W({0, 0}) + std::string{0, char(type), char(name.size()), 0} + name);
}
