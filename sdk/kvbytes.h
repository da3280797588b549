// Bounded reading and writing of bytes: the one reader that every decoder of a file
// or a socket message uses. Every read checks the bytes that remain; a record can be
// confined with pushLimit/popLimit so that its parser can never read into the next
// record or past the end. A failed check throws KvByteError, which each format turns
// into its own error code at the entry of the operation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

class KvByteError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class KvByteReader {
public:
  KvByteReader(const void* data, size_t size)
      : base_(static_cast<const uint8_t*>(data)), size_(size), end_(size) {}

  size_t tell() const { return pos_; }
  size_t size() const { return size_; }
  // Bytes left before the current limit.
  size_t remaining() const { return end_ - pos_; }
  bool atEnd() const { return pos_ == end_; }

  void need(size_t n) const {
    if (n > remaining()) throw KvByteError("unexpected end of data");
  }
  void seek(size_t pos) {
    if (pos > end_) throw KvByteError("seek beyond the end of data");
    pos_ = pos;
  }
  void skip(size_t n) { need(n); pos_ += n; }

  uint8_t u8() { need(1); return base_[pos_++]; }
  uint8_t peek() const { need(1); return base_[pos_]; }
  uint16_t be16() { need(2); uint16_t v = uint16_t(base_[pos_] << 8 | base_[pos_ + 1]); pos_ += 2; return v; }
  uint16_t le16() { need(2); uint16_t v = uint16_t(base_[pos_ + 1] << 8 | base_[pos_]); pos_ += 2; return v; }
  uint32_t be32() {
    need(4);
    const uint8_t* p = base_ + pos_;
    pos_ += 4;
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
  }
  uint32_t le32() {
    need(4);
    const uint8_t* p = base_ + pos_;
    pos_ += 4;
    return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
  }
  int16_t sle16() { return int16_t(le16()); }
  int32_t sbe32() { return int32_t(be32()); }
  int32_t sle32() { return int32_t(le32()); }

  // Values at a position counted from the start of the data, for records laid out
  // at fixed offsets; the cursor stays. The bytes must lie before the current limit.
  uint8_t u8At(size_t pos) const { return base_[at(pos, 1)]; }
  uint16_t le16At(size_t pos) const {
    const uint8_t* p = base_ + at(pos, 2);
    return uint16_t(p[1] << 8 | p[0]);
  }
  uint32_t le32At(size_t pos) const {
    const uint8_t* p = base_ + at(pos, 4);
    return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
  }
  uint16_t be16At(size_t pos) const { return uint16_t(bigEndianAt(pos, 2)); }
  uint32_t be32At(size_t pos) const { return bigEndianAt(pos, 4); }
  // The same for fields a record may cut short, where the format reads a missing
  // field as a default: the value, or fallback when its bytes do not all lie
  // before the limit. Nothing is thrown.
  uint8_t u8AtOr(size_t pos, uint8_t fallback) const noexcept { return fits(pos, 1) ? base_[pos] : fallback; }
  uint16_t le16AtOr(size_t pos, uint16_t fallback) const noexcept { return fits(pos, 2) ? le16At(pos) : fallback; }
  uint32_t le32AtOr(size_t pos, uint32_t fallback) const noexcept { return fits(pos, 4) ? le32At(pos) : fallback; }
  uint16_t be16AtOr(size_t pos, uint16_t fallback) const noexcept { return fits(pos, 2) ? be16At(pos) : fallback; }
  uint32_t be32AtOr(size_t pos, uint32_t fallback) const noexcept { return fits(pos, 4) ? be32At(pos) : fallback; }
  // The n bytes at a position, in place, for fields read as a block (a number, a
  // name); the same bounds as above.
  const uint8_t* bytesAt(size_t pos, size_t n) const { return base_ + at(pos, n); }
  // Whether the n bytes at a position lie before the current limit, for formats in
  // which a field's presence decides what the record says.
  bool fits(size_t pos, size_t n) const noexcept { return pos <= end_ && n <= end_ - pos; }

  // The next n bytes, in place; the pointer stays valid as long as the data does.
  const uint8_t* bytes(size_t n) { need(n); const uint8_t* p = base_ + pos_; pos_ += n; return p; }
  void read(void* out, size_t n) { std::memcpy(out, bytes(n), n); }

  // Confines reading to the next n bytes until the matching popLimit.
  void pushLimit(size_t n) {
    need(n);
    limits_.push_back(end_);
    end_ = pos_ + n;
  }
  void popLimit() {
    if (limits_.empty()) throw KvByteError("popLimit without pushLimit");
    end_ = limits_.back();
    limits_.pop_back();
  }

private:
  size_t at(size_t pos, size_t n) const {
    if (!fits(pos, n)) throw KvByteError("unexpected end of data");
    return pos;
  }
  uint32_t bigEndianAt(size_t pos, size_t n) const {
    const uint8_t* p = base_ + at(pos, n);
    uint32_t v = 0;
    for (size_t i = 0; i < n; i++) v = v << 8 | p[i];
    return v;
  }

  const uint8_t* base_;
  size_t size_;
  size_t end_;
  size_t pos_ = 0;
  std::vector<size_t> limits_;
};

// A growing output buffer with explicit byte order.
class KvByteWriter {
public:
  void u8(uint8_t v) { buf_.push_back(v); }
  void be16(uint16_t v) { u8(uint8_t(v >> 8)); u8(uint8_t(v)); }
  void le16(uint16_t v) { u8(uint8_t(v)); u8(uint8_t(v >> 8)); }
  void be32(uint32_t v) { u8(uint8_t(v >> 24)); u8(uint8_t(v >> 16)); u8(uint8_t(v >> 8)); u8(uint8_t(v)); }
  void le32(uint32_t v) { u8(uint8_t(v)); u8(uint8_t(v >> 8)); u8(uint8_t(v >> 16)); u8(uint8_t(v >> 24)); }
  void bytes(const void* p, size_t n) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    buf_.insert(buf_.end(), b, b + n);
  }
  void text(const std::string& s) { bytes(s.data(), s.size()); }
  size_t size() const { return buf_.size(); }
  std::vector<uint8_t>& data() { return buf_; }

private:
  std::vector<uint8_t> buf_;
};
