// The code-page filters checked against the C library's own code-page tables
// (the iconv program): every character that both know goes to the same byte with
// cpageout and comes back as the same name with cpagein; and the special cases of
// names without a byte, subscripts and the control range.
#include <map>

#include "prog_util.h"
#include "vdchars.h"
#include "vif.h"

namespace {

constexpr int kPages[] = {437, 850, 860, 863, 865};
const std::string kSep = vifByte(PARSTART, 1);  // copied unchanged by both filters

// The characters of bytes 80 to FF of a code page, as iconv decodes them.
std::map<int, char32_t> iconvTable(const ScratchDir& d, int page) {
  std::string bytes;
  for (int b = 0x80; b <= 0xFF; b++) bytes += char(b);
  writeFile(d.file("cp.bin"), bytes);
  KitRun r = runProgram("/usr/bin/iconv", {"-f", "IBM" + std::to_string(page), "-t", "UTF-32LE", "cp.bin"}, d.path);
  EXPECT_EQ(r.status, 0) << r.err;
  std::map<int, char32_t> table;
  for (size_t i = 0; i + 3 < r.out.size() && i / 4 < 128; i += 4)
    table[0x80 + int(i / 4)] = char32_t(uint8_t(r.out[i]) | uint8_t(r.out[i + 1]) << 8 |
                                        uint8_t(r.out[i + 2]) << 16 | uint32_t(uint8_t(r.out[i + 3])) << 24);
  EXPECT_EQ(table.size(), 128u);
  return table;
}

// Runs a filter over pieces separated by kSep; returns what each piece became.
std::vector<std::string> filterPieces(const ScratchDir& d, const char* prog, int page,
                                      const std::vector<std::string>& pieces) {
  std::string in = vifHead();
  for (const std::string& p : pieces) in += p + kSep;
  writeFile(d.file("in.vif"), in);
  KitRun r = runKit(prog, {"in.vif", "out.vif", "0", std::to_string(page)}, d.path);
  EXPECT_EQ(r.status, 0) << r.err;
  std::string out = readFile(d.file("out.vif"));
  std::vector<std::string> result;
  size_t at = vifHead().size(), next;
  while ((next = out.find(kSep, at)) != std::string::npos) {
    result.push_back(out.substr(at, next - at));
    at = next + kSep.size();
  }
  EXPECT_EQ(result.size(), pieces.size());
  result.resize(pieces.size());
  return result;
}

// The vocabulary's names that stand for one character only, by that character: a
// name shared by several characters (Delta, Omega, dotmath ...) names none of them
// exactly, so the kit cannot be said to represent it.
std::map<char32_t, std::string> uniqueNames() {
  std::map<std::string, int> uses;
  std::map<char32_t, std::string> byChar;
  for (char32_t u = 0x21; u < 0x10000; u++) {
    const VdUniEntry& e = VdUniLookup(unsigned(u));
    if (!e.name || !e.name[0]) continue;
    uses[e.name]++;
    byChar[u] = e.name;
  }
  std::erase_if(byChar, [&](const auto& kv) { return uses[kv.second] > 1; });
  return byChar;
}

TEST(CodePageFilters, AgreeWithIconvOnEveryCharacterBothKnow) {
  const std::map<char32_t, std::string> names = uniqueNames();
  for (int page : kPages) {
    SCOPED_TRACE(page);
    ScratchDir d;
    std::map<int, char32_t> table = iconvTable(d, page);  // byte -> character
    std::map<char32_t, int> encode;                         // character -> byte
    for (auto [b, u] : table) encode[u] = b;
    for (int c = 0x21; c <= 0x7E; c++) encode[char32_t(c)] = c;

    // Forward: each named character that iconv can write, through cpageout; the
    // byte the kit writes is then read back by cpagein.
    std::vector<std::pair<char32_t, const std::string*>> chars;
    std::vector<std::string> pieces;
    for (const auto& [u, n] : names)
      if (encode.count(u)) {
        chars.push_back({u, &n});
        pieces.push_back(vifString(SPECIALC, n));
      }
    std::vector<std::string> out = filterPieces(d, "cpageout", page, pieces);
    std::vector<std::string> bytes;
    for (const std::string& o : out) bytes.push_back(o.size() == 1 ? o : std::string("A"));
    std::vector<std::string> back = filterPieces(d, "cpagein", page, bytes);
    int compared = 0;
    for (size_t i = 0; i < chars.size(); i++) {
      auto [u, n] = chars[i];
      if (out[i].size() != 1) continue;  // a record or a stand-in text: no byte of the page
      int k = uint8_t(out[i][0]);
      // A byte that does not read back as the name is a stand-in (x for multiply).
      bool exact = k < 0x80 ? u < 0x80 : back[i] == vifString(SPECIALC, *n);
      if (!exact) continue;
      EXPECT_EQ(k, encode[u]) << *n;
      compared++;
    }
    EXPECT_GT(compared, 100);

    // Reverse: every byte cpagein names is the byte iconv writes for that name.
    std::vector<std::string> raw;
    for (int b = 0x80; b <= 0xFF; b++) raw.push_back(std::string(1, char(b)));
    std::vector<std::string> named = filterPieces(d, "cpagein", page, raw);
    for (int b = 0x80; b <= 0xFF; b++) {
      const std::string& r = named[size_t(b - 0x80)];
      if (r.size() < 4 || r[1] != char(SPECIALC)) continue;
      std::string n = r.substr(3);
      if (n.size() == 2 && n[1] == 0) n.resize(1);
      for (const auto& [u, un] : names) {
        if (un == n && encode.count(u)) {
          EXPECT_EQ(encode[u], b) << n;
        }
      }
    }
  }
}

struct OutCase {
  int page;
  const char* name;
  std::string expected;
};

TEST(CodePageFilters, NamesWithoutAByteOfTheirOwn) {
  const std::string sup = vifByte(SUPERSUB, 2), sub = vifByte(SUPERSUB, 3), normal = vifByte(SUPERSUB, 0);
  const OutCase cases[] = {
      {437, "eacute", "\x82"},
      {437, "alpha", "\xE0"},
      {437, "bullet", vifByte(SPECIALC, 0x07)},  // below 32: a record with the byte
      {850, "Ntilde", "\xA5"},
      {850, "sup2", "\xFD"},                      // the control-range list has it
      {850, "supn", sup + "n" + normal},          // 437 has it, 850 not
      {437, "sub1", sub + "1" + normal},
      {437, "subscript", vifString(SPECIALC, "subscript")},  // too long for a subscript
      {437, "ffi", "ffi"},
      {437, "copyrightsans", "(c)"},
      {437, "emdash", "\x0C"},
      {850, "cent", "\xBD"},
      {865, "cent", "c\x08/"},
      {437, "frac13", "1/3"},
      {437, "nosuchname", vifString(SPECIALC, "nosuchname")},
      {852, "alpha", "\xE0"},  // any other page is 437
  };
  for (const OutCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.page));
    ScratchDir d;
    EXPECT_EQ(filterPieces(d, "cpageout", c.page, {vifString(SPECIALC, c.name)})[0], c.expected);
  }
}

TEST(CodePageFilters, BytesAndControlRecordsToNames) {
  struct InCase {
    std::string piece, expected;
  };
  const InCase cases[] = {
      {"\xE0", vifString(SPECIALC, "alpha")},     // not Alpha or proportional
      {"\x7F", vifString(SPECIALC, "house")},
      {"A", "A"},
      {vifByte(SPECIALC, 0x07), vifString(SPECIALC, "bullet")},
      {vifByte(SPECIALC, 0x14), vifString(SPECIALC, "paragraph")},  // not space
      {vifByte(SPECIALC, 0x41), vifByte(SPECIALC, 0x41)},
      {vifString(SPECIALC, "eacute"), vifString(SPECIALC, "eacute")},
      // A Unicode run is passed on whole, its bytes are no code-page text.
      {vifByte(VDUNICOD, 1) + std::string("\xE0\x00\x00\x00", 4), vifByte(VDUNICOD, 1) + std::string("\xE0\x00\x00\x00", 4)},
  };
  ScratchDir d;
  std::vector<std::string> pieces;
  for (const InCase& c : cases) pieces.push_back(c.piece);
  std::vector<std::string> out = filterPieces(d, "cpagein", 437, pieces);
  for (size_t i = 0; i < pieces.size(); i++) EXPECT_EQ(out[i], cases[i].expected) << i;
}

}  // namespace
