// Copies of the Word 97 fixture with its WordDocument stream (and, when asked, its
// table stream) patched and streams left out, written through the compound-file kit.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "stg.h"

namespace wordvariant {

// A stream that cannot be opened gives an empty vector, the same as an empty stream.
// STATFLAG_NONAME keeps Stat from allocating a name that would have to be freed.
inline std::vector<uint8_t> readStream(IStorage* from, const char16_t* name) {
  IStream* s = nullptr;
  if (from->OpenStream(name, nullptr, STGM_READ, 0, &s) != S_OK) return {};
  STATSTG st{};
  s->Stat(&st, STATFLAG_NONAME);
  std::vector<uint8_t> bytes(st.cbSize);
  s->Read(bytes.data(), static_cast<uint32_t>(bytes.size()), nullptr);
  s->Release();
  return bytes;
}

inline void writeStream(IStorage* to, const char16_t* name, const std::vector<uint8_t>& bytes) {
  IStream* s = nullptr;
  to->CreateStream(name, STGM_READWRITE, 0, 0, &s);
  s->Write(bytes.data(), static_cast<uint32_t>(bytes.size()), nullptr);
  s->Release();
}

}  // namespace wordvariant

// The copy's path. patch gets the WordDocument stream; patchTable, when given, the
// WordDocument and the table stream the FIB names, both to change.
inline std::string WordVariant(const std::string& name, void (*patch)(std::vector<uint8_t>&),
                               std::u16string drop = u"",
                               void (*patchTable)(std::vector<uint8_t>& word, std::vector<uint8_t>& table) = nullptr,
                               const std::string& in = KV_TEST_DATA "/textflow.doc") {
  namespace fs = std::filesystem;
  // The process id keeps test processes running side by side out of each other's copies.
  fs::path dir = fs::temp_directory_path() / ("w6refuse" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::string out = (dir / (name + ".doc")).string();
  std::u16string win(in.begin(), in.end()), wout(out.begin(), out.end());
  IStorage* from = nullptr;
  IStorage* to = nullptr;
  // The path comes back on failure too, so a returned path does not prove that a copy was written.
  if (StgOpenStorage(win.c_str(), nullptr, STGM_READ, nullptr, 0, &from) != S_OK) return out;
  if (StgCreateDocfile(wout.c_str(), STGM_CREATE | STGM_READWRITE, 0, &to) != S_OK) {
    from->Release();
    return out;
  }
  std::vector<uint8_t> bytes = wordvariant::readStream(from, u"WordDocument");
  // Bit 0x02 of byte 0x0B selects the table stream: 0x12 gives 1Table, 0x10 gives 0Table, and so
  // does a stream too short to hold the byte.
  const std::u16string tableName = bytes.size() > 0x0B && (bytes[0x0B] & 0x02) ? u"1Table" : u"0Table";
  std::vector<std::u16string> left = {u"WordDocument"};
  if (!drop.empty()) left.push_back(drop);
  if (patchTable) left.push_back(tableName);
  // These pointers lead into the strings of left, so left must be complete before this point and
  // outlive CopyTo. The null added last ends the list.
  std::vector<char16_t*> skip;
  for (std::u16string& n : left) skip.push_back(n.data());
  skip.push_back(nullptr);
  from->CopyTo(0, nullptr, skip.data(), to);
  // Runs before patchTable, which therefore sees the patched bytes. The table's name is already
  // chosen, so changing the selecting bit here does not change which table is read.
  if (patch) patch(bytes);
  if (patchTable) {
    std::vector<uint8_t> t = wordvariant::readStream(from, tableName.c_str());
    patchTable(bytes, t);
    wordvariant::writeStream(to, tableName.c_str(), t);
  }
  // Written last because patchTable may still change these bytes.
  wordvariant::writeStream(to, u"WordDocument", bytes);
  to->Commit(0);
  to->Release();
  from->Release();
  return out;
}
