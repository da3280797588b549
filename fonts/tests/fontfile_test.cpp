// Local font files named by their own bytes: the system's TrueType and Type 1
// fonts against what python3-fonttools, t1disasm and mkfontscale read from them,
// and hand-made Speedo headers and metric files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fmgconfig.h"
#include "localfont.h"
#include "fontstesting.h"

namespace fs = std::filesystem;
using fontstesting::Output;
using fontstesting::ReadFile;

namespace {

// Splits an XLFD at its dashes, starting after the leading one, so a well-formed name gives 14
// fields: 0 foundry, 1 family, 2 weight, 3 slant, 4 setwidth, 10 spacing, 12 and 13 the character
// set. "--dejavu sans-medium" starts with an empty foundry. An empty name gives no fields at all,
// so a caller must not index the result then.
std::vector<std::string> Fields(const std::string& xlfd) {
  std::vector<std::string> f;
  std::string cur;
  for (size_t i = 1; i <= xlfd.size(); ++i) {
    // The step at the string's end closes the last field, which has no dash after it; an empty
    // last field is kept too.
    if (i == xlfd.size() || xlfd[i] == '-') {
      f.push_back(cur);
      cur.clear();
    } else {
      cur += xlfd[i];
    }
  }
  return f;
}

std::string Lower(std::string s) {
  // tolower is undefined for negative values, which a plain char above 127 can be, hence the cast.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The fields mkfontscale gives the files of a folder: the first name of each.
std::map<std::string, std::vector<std::string>> MkfontscaleNames(const fs::path& dir) {
  std::map<std::string, std::vector<std::string>> names;
  // The tool writes fonts.scale into the folder itself. When it cannot run the map is empty, and
  // the callers' checks on its size then fail instead of comparing nothing.
  if (std::system(("cd " + dir.string() + " && mkfontscale . 2>/dev/null").c_str()) != 0) return names;
  std::istringstream in(ReadFile(dir / "fonts.scale"));
  std::string line;
  // The first line of fonts.scale is the number of entries, not a font.
  std::getline(in, line);
  while (std::getline(in, line)) {
    const size_t sp = line.find(' ');
    const std::string file = line.substr(0, sp);
    // A file has a line for each encoding it supports; those lines differ in the character set,
    // which the callers do not compare, so the first is enough.
    if (!names.count(file)) names[file] = Fields(line.substr(sp + 1));
  }
  return names;
}

const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/";

// The raw values of the tables that name a TrueType font, as fonttools reads them.
struct TtValues {
  std::string vendor, family;
  int weight_class = 0, width_class = 0, selection = 0, proportion = 0, mac_style = 0;
};

TtValues ReadWithFonttools(const std::string& path) {
  // The script prints one value on each line in the order the reads below expect, so both must
  // change together. It holds single quotes only, because the shell command wraps it in double
  // quotes. The name asked for is the family (1) of the Windows platform (3) in US English
  // (0x409).
  const std::string script =
      "import sys\nfrom fontTools.ttLib import TTFont\nf=TTFont(sys.argv[1])\no=f['OS/2']\n"
      "n=f['name'].getName(1,3,1,0x409)\n"
      "print(o.achVendID)\nprint(o.usWeightClass)\nprint(o.usWidthClass)\nprint(o.fsSelection)\n"
      "print(o.panose.bProportion)\nprint(f['head'].macStyle)\nprint(n.toUnicode() if n else '')\n";
  std::istringstream in(Output("/usr/bin/python3 -c \"" + script + "\" " + path));
  TtValues v;
  std::string line;
  std::getline(in, v.vendor);
  in >> v.weight_class >> v.width_class >> v.selection >> v.proportion >> v.mac_style;
  // The numeric reads leave the newline of the last number behind; this takes it, or the family
  // would read as empty.
  std::getline(in, line);
  std::getline(in, v.family);
  return v;
}

std::vector<unsigned char> Bytes(const std::string& path) {
  const std::string s = ReadFile(path);
  return std::vector<unsigned char>(s.begin(), s.end());
}

class FontFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("fmgff" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  // The options belong to the library and not to the test, so they are cleared here even when a
  // failed assertion ended the test between setting and clearing one.
  void TearDown() override {
    option_set(1, false);
    option_set(2, false);
    fs::remove_all(dir_);
  }
  fs::path dir_;
};

TEST_F(FontFileTest, TrueTypeNamesFollowTheirTables) {
  if (std::system("/usr/bin/python3 -c 'import fontTools' 2>/dev/null") != 0) GTEST_SKIP() << "no fonttools";
  const char* fonts[] = {"DejaVuSans.ttf", "DejaVuSans-BoldOblique.ttf", "DejaVuSansMono.ttf",
                         "DejaVuSerifCondensed-Italic.ttf", "DejaVuSans-ExtraLight.ttf"};
  // Indexed by the weight class in hundreds less one: 400 and 500 both give "medium", 700 gives
  // index 6, "bold". The setwidth table works the same way from the width class, where 5 is
  // "normal".
  const char* weights[] = {"thin", "extralight", "light", "medium", "medium", "semibold", "bold", "extrabold", "black"};
  const char* widths[] = {"ultracondensed", "extracondensed", "condensed",     "semicondensed", "normal",
                          "semiexpanded",   "expanded",       "extraexpanded", "ultraexpanded"};
  for (const char* name : fonts) {
    const std::string path = std::string(kDejaVu) + name;
    if (!fs::exists(path)) continue;
    // The copies gather in the private folder because mkfontscale names a whole folder at once,
    // after this loop.
    fs::copy_file(path, dir_ / name);
    const TtValues v = ReadWithFonttools(path);
    const std::vector<unsigned char> data = Bytes(path);
    std::string reg, enc;
    // The encoding is read first because the name is built from it: get_tt_xlfn puts the registry
    // and encoding it is given into the last two fields.
    tt_encoding(data.data(), data.size(), &reg, &enc);
    EXPECT_EQ(reg + "-" + enc, "iso10646-microsoftugl");
    const std::vector<std::string> f = Fields(Lower(get_tt_xlfn(data.data(), data.size(), reg, enc)));
    ASSERT_EQ(f.size(), 14u) << name;
    // Classes from 100 up are divided, while smaller ones already count in hundreds: 200 and 2
    // both become 2, "extralight".
    const int wc = v.weight_class >= 100 ? v.weight_class / 100 : v.weight_class;
    // Bit 0 of the OS/2 selection marks an italic, and a PANOSE proportion of 9 marks a monospaced
    // face. The four zeros are pixel size, point size and the two resolutions, which are 0 for a
    // scalable font, as is the average width after the spacing.
    const std::vector<std::string> want = {"",  // DejaVu's vendor code is in no table
                                           Lower(v.family),
                                           weights[wc - 1],
                                           v.selection & 1 ? "i" : "r",
                                           widths[v.width_class - 1],
                                           "", "0", "0", "0", "0",
                                           v.proportion == 9 ? "m" : "p",
                                           "0", "iso10646", "microsoftugl"};
    EXPECT_EQ(f, want) << name << " vendor " << v.vendor;
    // With option bit 2 the weight and slant come from the head table.
    option_set(2, true);
    const std::vector<std::string> g = Fields(Lower(get_tt_xlfn(data.data(), data.size(), reg, enc)));
    option_set(2, false);
    // In the head table's style bit 0 is bold and bit 1 italic, so the weight can only be bold or
    // medium here, even for the extra light face.
    EXPECT_EQ(g[2], v.mac_style & 1 ? "bold" : "medium") << name;
    EXPECT_EQ(g[3], v.mac_style & 2 ? "i" : "r") << name;
    EXPECT_EQ(g[4], "normal") << name;  // the family came from the Macintosh record
    // Option bit 1 concerns the metric files of Type 1 fonts; the family of a TrueType font must
    // stay the same.
    option_set(1, true);
    EXPECT_EQ(Fields(Lower(get_tt_xlfn(data.data(), data.size(), reg, enc)))[1], Lower(v.family));
    option_set(1, false);
  }
  // Family, setwidth and spacing as mkfontscale gives them; mkfontscale tells an
  // oblique from an italic by the style name, which these names never read.
  const auto tt_names = MkfontscaleNames(dir_);
  // Fonts that are not installed were skipped above, so this makes sure that enough names are left
  // to compare.
  EXPECT_GE(tt_names.size(), 4u);
  for (const auto& [file, m] : tt_names) {
    const std::vector<unsigned char> data = Bytes((dir_ / file).string());
    // The registry and encoding may be arbitrary here, since the fields compared are family,
    // slant, setwidth and spacing.
    const std::vector<std::string> f = Fields(Lower(get_tt_xlfn(data.data(), data.size(), "a", "b")));
    EXPECT_EQ(f[1], m[1]) << file;
    EXPECT_EQ(f[3] == "r", m[3] == "r") << file;
    EXPECT_EQ(f[4], m[4]) << file;
    // mkfontscale writes "c" for fixed-width faces where these names use "m".
    EXPECT_EQ(f[10], m[10] == "c" ? "m" : m[10]) << file;
  }
}

TEST_F(FontFileTest, TrueTypeFamilyFromThePostScriptName) {
  if (std::system("/usr/bin/python3 -c 'import fontTools' 2>/dev/null") != 0) GTEST_SKIP() << "no fonttools";
  const std::string out = (dir_ / "arial.ttf").string();
  // The script drops the family records (name ID 1) and sets the PostScript name (ID 6), encoded
  // as UTF-16 for the Windows platform and Latin-1 for the others. The family then has to come
  // from the part before the dash, "Arial" of "Arial-BoldItalic".
  const std::string script =
      "import sys\nfrom fontTools.ttLib import TTFont\nf=TTFont(sys.argv[1])\nt=f['name']\n"
      "t.names=[n for n in t.names if n.nameID!=1]\n"
      "[n.__setattr__('string','Arial-BoldItalic'.encode('utf_16_be' if n.platformID==3 else 'latin1'))"
      " for n in t.names if n.nameID==6]\nf.save(sys.argv[2])\n";
  ASSERT_EQ(std::system(("/usr/bin/python3 -c \"" + script + "\" " + kDejaVu + "DejaVuSans.ttf " + out).c_str()), 0);
  const std::vector<unsigned char> data = Bytes(out);
  // No Lower() is applied, so the lower case is the function's own doing.
  EXPECT_EQ(Fields(get_tt_xlfn(data.data(), data.size(), "r", "e"))[1], "arial");
}

// Big-endian n-byte value v at a position of a font's bytes.
void PutBigEndian(std::vector<unsigned char>* font, size_t at, uint32_t v, int n) {
  for (int i = n - 1; i >= 0; --i, v >>= 8) (*font)[at + size_t(i)] = static_cast<unsigned char>(v);
}

// The position of a table's entry in a TrueType file's directory (0 when none).
size_t EntryOf(const std::vector<unsigned char>& font, const char* tag) {
  for (size_t at = 12; at + 16 <= font.size(); at += 16)
    if (std::memcmp(&font[at], tag, 4) == 0) return at;
  return 0;
}

// A TrueType file damaged in the tables that name it is reported as a bad font,
// not named from what is left of it ("unknown tt", a weight from the wrong table).
// Each damage is one the rasterizer takes in its stride, so the file opens.
TEST_F(FontFileTest, TrueTypeTablesCutShortAreReportedAsABadFont) {
  const std::vector<unsigned char> intact = Bytes(std::string(kDejaVu) + "DejaVuSans.ttf");
  TtTable name, os2;
  ASSERT_TRUE(tt_get_table(intact.data(), intact.size(), "name", &name));
  ASSERT_TRUE(tt_get_table(intact.data(), intact.size(), "OS/2", &os2));
  // The table's data points into the bytes passed in, so the difference is its offset in the file,
  // which holds for each copy of the intact font as well.
  const size_t name_at = size_t(name.data - intact.data()), name_entry = EntryOf(intact, "name");
  ASSERT_GT(name_entry, 0u);
  const std::string unknown = "File has an unknown format: ";
  using Damage = std::function<void(std::vector<unsigned char>*)>;
  // Most damages shorten a table's recorded length and leave the bytes in place. 6 + 12 keeps the
  // name table's header and one record; bytes 4 and 5 of that table give the start of its strings,
  // so that length keeps the records and loses the strings; 4 + 8 keeps the character map's header
  // and one record. The first two cuts shorten the file itself.
  struct Case {
    const char* what;
    Damage damage;
    std::string error;  // of fmg_get_xlfd, before the file's path or name
  } cases[] = {
      {"intact", [](std::vector<unsigned char>*) {}, ""},
      {"cut inside the names", [&](auto* f) { f->resize(name_at + name.size / 2); }, unknown},
      {"cut at the names", [&](auto* f) { f->resize(name_at); }, unknown},
      {"name records past their table",
       [&](auto* f) { PutBigEndian(f, name_entry + 12, 6 + 12, 4); }, unknown},
      {"name strings past their table",
       [&](auto* f) { PutBigEndian(f, name_entry + 12, (*f)[name_at + 4] << 8 | (*f)[name_at + 5], 4); }, unknown},
      {"OS/2 too short for its fields", [&](auto* f) { PutBigEndian(f, EntryOf(*f, "OS/2") + 12, 60, 4); }, unknown},
      {"character map records past their table",
       [&](auto* f) { PutBigEndian(f, EntryOf(*f, "cmap") + 12, 4 + 8, 4); },
       "Could not load TrueType file: "},
  };
  for (const Case& c : cases) {
    std::vector<unsigned char> font = intact;
    c.damage(&font);
    const fs::path path = dir_ / "damaged.ttf";
    // The stream is a temporary and closes at the end of this statement, so the whole file is on
    // disk before it is opened below.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(font.data()), long(font.size()));
    int type = 0;
    char xlfd[512] = "";
    const char* error = fmg_get_xlfd(path.c_str(), &type, xlfd, sizeof xlfd);
    if (c.error.empty()) {
      // The error text is streamed only when the check fails, and then it is not null.
      EXPECT_EQ(error, nullptr) << c.what << ": " << error;
      EXPECT_STREQ(xlfd, "--dejavu sans-medium-r-normal--0-0-0-0-p-0-iso10646-microsoftugl");
      continue;
    }
    // The message for an unknown format ends with the whole path, the rasterizer's with the file
    // name alone.
    const std::string subject = c.error == unknown ? path.string() : "damaged.ttf";
    EXPECT_STREQ(error, (c.error + subject).c_str()) << c.what;
    // For these damages the naming function has to refuse by itself, with an empty name; the
    // character map's damage is caught when the font is loaded.
    if (c.error == unknown) {
      EXPECT_EQ(get_tt_xlfn(font.data(), font.size(), "r", "e"), "") << c.what;
    }
  }
  // Bytes too few for a table directory name nothing either.
  for (size_t cut : {size_t{0}, size_t{11}, size_t{100}})
    EXPECT_EQ(get_tt_xlfn(intact.data(), cut, "r", "e"), "") << cut;
  std::string registry, encoding;
  // 100 bytes end inside the table directory. The call reports failure but still fills both
  // strings, so a caller who ignores the result gets "unknown" and not leftovers.
  EXPECT_FALSE(tt_encoding(intact.data(), 100, &registry, &encoding));
  EXPECT_EQ(registry + "-" + encoding, "unknown-unknown");
}

TEST_F(FontFileTest, Type1NamesFollowTheirKeys) {
  const std::string urw = "/usr/share/fonts/type1/urw-base35/";
  const char* fonts[] = {"NimbusSans-Italic", "NimbusMonoPS-Bold", "NimbusRoman-Regular", "URWGothic-BookOblique"};
  for (const char* name : fonts) {
    const std::string path = urw + name + ".t1";
    if (!fs::exists(path)) continue;
    fs::copy_file(path, dir_ / (std::string(name) + ".pfa"));
    const std::vector<unsigned char> data = Bytes(path);
    std::string reg, enc;
    t1_encoding(data.data(), data.size(), &reg, &enc);
    const std::vector<std::string> f = Fields(get_type1_xlfn(path.c_str(), data.data(), data.size(), reg, enc));
    ASSERT_EQ(f.size(), 14u);
    // The comparison with the decoded program is made only where t1disasm is installed; the one
    // with mkfontscale follows in either case.
    if (std::system("command -v t1disasm >/dev/null") == 0) {
      const std::string program = Output("t1disasm " + path);
      // Finds the first place where the key is followed by a blank and returns its value: the text
      // inside parentheses, or else the characters up to the next blank or line end. "/Weight
      // (Bold) def" gives Bold and "/isFixedPitch false def" gives false; a missing key gives an
      // empty string.
      auto key = [&](const std::string& k) {
        const size_t at = program.find(k + " ");
        if (at == std::string::npos) return std::string();
        size_t p = at + k.size() + 1;
        if (program[p] == '(') return program.substr(p + 1, program.find(')', p) - p - 1);
        return program.substr(p, program.find_first_of(" \n", p) - p);
      };
      EXPECT_EQ(f[1], key("/FamilyName")) << name;
      const std::string weight = Lower(key("/Weight"));
      // "Regular", "normal" and "roman" are all written as medium; other weights pass through in
      // lower case.
      EXPECT_EQ(f[2], weight == "regular" || weight == "normal" || weight == "roman" ? "medium" : weight) << name;
      // atoi cuts an angle such as -0.5 to 0, so the sign is looked at too before the font counts
      // as upright. A slanted font is "o" if its name holds "oblique" and "i" otherwise.
      const std::string slant = std::atoi(key("/ItalicAngle").c_str()) == 0 && key("/ItalicAngle")[0] != '-'
                                    ? "r"
                                    : (Lower(key("/FontName")).find("oblique") != std::string::npos ? "o" : "i");
      EXPECT_EQ(f[3], slant) << name;
      EXPECT_EQ(f[10], key("/isFixedPitch") == "false" ? "p" : "m") << name;
    }
  }
  const auto t1_names = MkfontscaleNames(dir_);
  // The loop above passes over a missing font, but here all four have to be present.
  EXPECT_EQ(t1_names.size(), 4u);
  for (const auto& [file, m] : t1_names) {
    const std::vector<unsigned char> data = Bytes((dir_ / file).string());
    const std::vector<std::string> f = Fields(Lower(get_type1_xlfn("", data.data(), data.size(), "a", "b")));
    EXPECT_EQ(f[1], m[1]) << file;
    // Unlike the TrueType names, these tell oblique from italic, so the slant is compared as it
    // stands.
    EXPECT_EQ(f[3], m[3]) << file;
    EXPECT_EQ(f[4], m[4]) << file;
    EXPECT_EQ(f[10], m[10] == "c" ? "m" : m[10]) << file;
  }
}

TEST_F(FontFileTest, Type1SlantAndMetricFaceName) {
  const std::string font = "%!PS-AdobeFont-1.0: Helvetica-Oblique\n/FontName /Helvetica-Oblique def\n"
                           "/FamilyName (Helvetica) readonly def\n/Weight (Medium) def\n/ItalicAngle -12 def\n"
                           "/isFixedPitch false def\ncurrentfile eexec\n";
  const auto* d = reinterpret_cast<const unsigned char*>(font.data());
  EXPECT_EQ(get_type1_xlfn("", d, font.size(), "adobe", "standard"),
            "--Helvetica-medium-o-normal--0-0-0-0-p-0-adobe-standard");
  std::string upright = font;
  // Three characters, "-12", become the single "0". The font name still says Oblique, so the
  // upright result shows that the angle decides first and the name only chooses between "o" and
  // "i".
  upright.replace(upright.find("-12"), 3, 1, '0');
  EXPECT_EQ(Fields(get_type1_xlfn("", reinterpret_cast<const unsigned char*>(upright.data()), upright.size(), "a",
                                  "b"))[3],
            "r");
  // In the binary form the keys are those of the first segment; a segment header
  // or text the file cuts short names nothing, where the keys before the cut
  // would name the font in silence.
  std::string pfb = {'\x80', '\x01'};
  // The segment's length takes four bytes, lowest first: 300 would be 2C 01 00 00. The two bytes
  // added after the text mark the end of the file.
  for (int i = 0; i < 4; ++i) pfb += static_cast<char>(font.size() >> (8 * i) & 0xff);
  pfb += font + "\x80\x03";
  // 4 bytes end inside the 6-byte segment header. The last cut takes the 2-byte end mark and the
  // 18 characters of "currentfile eexec" with its newline, so every key is still there and the
  // name must be refused for the segment's length alone.
  for (const auto& [cut, name] : std::vector<std::pair<size_t, std::string>>{
           {pfb.size(), "--Helvetica-medium-o-normal--0-0-0-0-p-0-adobe-standard"}, {4, ""}, {pfb.size() - 20, ""}}) {
    const auto* b = reinterpret_cast<const unsigned char*>(pfb.data());
    EXPECT_EQ(get_type1_xlfn("", b, cut, "adobe", "standard"), name) << cut;
    EXPECT_EQ(t1_get_key(b, cut, "/FamilyName"), name.empty() ? "" : "Helvetica") << cut;
  }
  // Option bit 1 takes the face name of the metric file beside the font.
  std::string pfm(110, '\0');
  // The face name's offset is stored at 105, lowest byte first; 110 points just behind the header,
  // where the name is appended.
  pfm[105] = 110;
  pfm += "Helvetica Face";
  pfm += '\0';
  std::ofstream(dir_ / "hv.PFM", std::ios::binary) << pfm;
  std::ofstream(dir_ / "hv.pfa", std::ios::binary) << font;
  const std::string path = (dir_ / "hv.pfa").string();
  // The metric file is found by the font's path with another extension, here in upper case, and
  // can be read without the option; the option decides whether the XLFD uses it.
  EXPECT_EQ(get_type1_pfm_face(path.c_str()), "Helvetica Face");
  option_set(1, true);
  EXPECT_EQ(Fields(get_type1_xlfn(path.c_str(), d, font.size(), "a", "b"))[1], "Helvetica Face");
  // Without a metric file the information file's menu name serves.
  fs::remove(dir_ / "hv.PFM");
  // The information file gives its menu name, not its FontName, and it is asked after the metric
  // file.
  std::ofstream(dir_ / "hv.inf") << "FontName (Helvetica-Oblique)\nMSMenuName (Helv Menu)\n";
  EXPECT_EQ(Fields(get_type1_xlfn(path.c_str(), d, font.size(), "a", "b"))[1], "Helv Menu");
  // A stored offset outside the file, or a file too short, gives no face.
  std::string bad(110, '\0');
  bad[105] = 'x';
  // The letter x is 120, which lies beyond the 110 bytes given. With 60 bytes not even the field
  // that holds the offset at 105 is inside the file.
  EXPECT_EQ(pfm_face_name(reinterpret_cast<const unsigned char*>(bad.data()), bad.size()), "");
  EXPECT_EQ(pfm_face_name(reinterpret_cast<const unsigned char*>(bad.data()), 60), "");
  // A face name the end of the file cuts before its NUL is refused as well, and
  // the font's own family serves.
  std::ofstream(dir_ / "hv.PFM", std::ios::binary) << pfm.substr(0, pfm.size() - 4);
  // The four bytes cut are "ace" and the NUL, so the file ends at "Helvetica F", which must not
  // pass as a name.
  EXPECT_EQ(get_type1_pfm_face(path.c_str()), "");
  // With the information file gone too, the family key of the font is the last source left,
  // although the option is still set.
  fs::remove(dir_ / "hv.inf");
  EXPECT_EQ(Fields(get_type1_xlfn(path.c_str(), d, font.size(), "a", "b"))[1], "Helvetica");
}

TEST_F(FontFileTest, SpeedoHeader) {
  std::string h(320, '\0');
  h.replace(0, 4, "D1.0");
  h.replace(172, 2, "01");
  h[263] = 3;                  // italic, monospaced
  h[264] = 1;                  // serif
  h[265] = static_cast<char>(0xA8);  // bold, normal
  h.replace(298, 7, "Charter");
  std::ofstream(dir_ / "bx000003.spd", std::ios::binary) << h;
  char ext[8];
  // The kind comes with the extension in the caller's buffer, dot included, so the buffer needs
  // room for five bytes.
  EXPECT_EQ(lf_type((dir_ / "bx000003.spd").c_str(), ext), 3);
  EXPECT_STREQ(ext, ".spd");
  const auto* d = reinterpret_cast<const unsigned char*>(h.data());
  std::string reg, enc;
  speedo_encoding((dir_ / "bx000003.spd").c_str(), d, h.size(), &reg, &enc);
  EXPECT_EQ(get_speedo_xlfn(d, h.size(), reg, enc), "-bitstream-Charter-bold-i-normal-serif-0-0-0-0-m-0-bics-01");
  // Opened as a local font, the same header gives the name in lower case.
  int type = 0;
  char xlfd[200] = "";
  // The header alone is enough to open this kind for its name: the file holds nothing after its
  // 320 bytes.
  ASSERT_EQ(fmg_get_xlfd((dir_ / "bx000003.spd").c_str(), &type, xlfd, sizeof xlfd), nullptr);
  EXPECT_EQ(type, 3);
  EXPECT_STREQ(xlfd, "-bitstream-charter-bold-i-normal-serif-0-0-0-0-m-0-bics-01");
  // Without digits at 172 the file's name gives the encoding.
  h[172] = 'x';
  speedo_encoding((dir_ / "bx000003.spd").c_str(), d, h.size(), &reg, &enc);
  EXPECT_EQ(enc, "00");
  // A file name without digits leaves the encoding empty, and the value of the call before must
  // not remain.
  speedo_encoding("/x/ab.spd", d, h.size(), &reg, &enc);
  EXPECT_EQ(enc, "");
  // The family name starts at 298, so 300 bytes hold two of its letters; the header is refused
  // rather than named "Ch".
  EXPECT_EQ(get_speedo_xlfn(d, 300, reg, enc), "");
}

TEST_F(FontFileTest, KindsByTheirFirstBytes) {
  // The byte strings that hold a NUL are built with their length, since a plain literal would end
  // at the first one and the TrueType case would be an empty file.
  struct Case {
    std::string bytes;
    int type;
    const char* ext;
  } cases[] = {{std::string("\x80\x01", 2), 2, ".pfb"}, {"%!PS-AdobeFont", 2, ".pfa"},
               {"D1.0", 3, ".spd"},  {std::string("\0\1\0\0", 4), 1, ".ttf"},
               {"OTTO", 0, ""},      {"", 0, ""}};
  for (const Case& c : cases) {
    // Each case overwrites the same file, whose name has no extension, so the kind can come from
    // the bytes alone.
    std::ofstream(dir_ / "f", std::ios::binary) << c.bytes;
    // The buffer starts as "?" so that an unknown kind is seen to clear it, not just to leave it
    // alone.
    char ext[8] = "?";
    EXPECT_EQ(lf_type((dir_ / "f").c_str(), ext), c.type) << c.bytes;
    EXPECT_STREQ(ext, c.ext);
  }
  // A file that cannot be opened is of unknown kind, and the extension may be left out with a
  // null.
  EXPECT_EQ(lf_type((dir_ / "none").c_str(), nullptr), 0);
}

// Medium and regular weights, an upright slant and a normal setwidth are left out of the display
// name. The number is the pixel size, 12 of "12-120", not the point size in tenths. A slant code
// that is not known reads "Polymorphic".
TEST(FmgFontName, DisplayNames) {
  struct Case {
    const char* xlfd;
    const char* name;
    bool sized;
  } cases[] = {
      {"-adobe-times-bold-i-normal--0-0-0-0-p-0-iso8859-1", "Times Bold Italic", false},
      {"-adobe-courier-medium-r-normal--12-120-75-75-m-70-iso8859-1", "Courier (12)", true},
      {"-misc-fixed-regular-o-semicondensed--13-120-75-75-c-60-iso8859-1", "Fixed Semicondensed Oblique (13)", true},
      {"-x-y-light-ri-normal--0-0-0-0-p-0-a-b", "Y Light ReverseItalic", false},
      {"-x-y-medium-zz-normal--0-0-0-0-p-0-a-b", "Y Polymorphic", false},
  };
  for (const Case& c : cases) {
    char out[256];
    // The result is non-null only for a name with a size; the display name is written to the
    // buffer in either case.
    EXPECT_EQ(fmg_font_name(c.xlfd, out, sizeof out) != nullptr, c.sized) << c.xlfd;
    EXPECT_STREQ(out, c.name);
  }
}

}  // namespace

namespace {

TEST(FmgGetXlfd, FilesAndTheirFailures) {
  char xlfd[512];
  int type = 0;
  ASSERT_EQ(fmg_get_xlfd("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", &type, xlfd, sizeof xlfd), nullptr);
  EXPECT_EQ(type, 1);
  // The foundry is empty, hence the two dashes, and the whole name comes out in lower case.
  EXPECT_STREQ(xlfd, "--dejavu sans-bold-r-normal--0-0-0-0-p-0-iso10646-microsoftugl");
  ASSERT_EQ(fmg_get_xlfd("/usr/share/fonts/type1/urw-base35/NimbusMonoPS-Bold.t1", &type, xlfd, sizeof xlfd),
            nullptr);
  EXPECT_EQ(type, 2);
  EXPECT_STREQ(xlfd, "--nimbus mono ps-bold-r-normal--0-0-0-0-m-0-adobe-standard");
  EXPECT_STREQ(fmg_get_xlfd("", &type, xlfd, sizeof xlfd), "Internal error in fmg_get_xlfd.");
  EXPECT_STREQ(fmg_get_xlfd("/no/such.ttf", &type, xlfd, sizeof xlfd), "Could not open the file:\n/no/such.ttf");
  // A readable file that is no font gets its own message, apart from the one for a file that
  // cannot be opened.
  EXPECT_STREQ(fmg_get_xlfd(KV_TEST_DATA "/fontfm.cfg", &type, xlfd, sizeof xlfd),
               "Internal error: Cannot generate XLFD name.");
  // While the font generator is taken for samples a name cannot be made, even for a font that
  // worked above. It has to be given back at the end, or later tests would meet the same error.
  ASSERT_TRUE(sample_request_lf(true));
  EXPECT_STREQ(fmg_get_xlfd("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", &type, xlfd, sizeof xlfd),
               "Internal error: Cannot access font generator.");
  EXPECT_TRUE(sample_request_lf(false));
}

}  // namespace

TEST(PcfFontName, TheTextAfterTheLastFontProperty) {
  const std::string font = Output("gzip -dc /usr/share/fonts/X11/misc/6x13-ISO8859-1.pcf.gz");
  const std::string gz = ReadFile("/usr/share/fonts/X11/misc/6x13-ISO8859-1.pcf.gz");
  // The length 5 makes the NUL part of the key, so a "FONT" inside a longer word does not match.
  // The last match is taken, and the name starts right behind that NUL.
  const size_t key = font.rfind(std::string("FONT\0", 5));
  ASSERT_NE(key, std::string::npos);
  const size_t name = key + 5;
  // pcf2bdf prints the same name on a line starting with "FONT "; the expected text is that line
  // without its first five characters and the final newline, six in all.
  const std::string bdf = Output("gzip -dc /usr/share/fonts/X11/misc/6x13-ISO8859-1.pcf.gz | pcf2bdf | grep '^FONT '");
  // A name the end of the file cuts before its NUL is a damaged font: no name
  // (it was the part before the cut).
  const struct {
    std::string bytes;
    std::string want;
  } cases[] = {{font, bdf.substr(5, bdf.size() - 6)},
               {font.substr(0, name + 8), ""},
               {font.substr(0, name), ""},
               {font.substr(0, name - 1), ""},
               {gz, ""}};
  // The cuts fall eight bytes into the name, right behind the key's NUL, and before that NUL, so
  // that the key itself no longer matches. The compressed bytes come last and must give no name,
  // as the function does not unpack them.
  for (const auto& c : cases)
    EXPECT_EQ(pcf_font_name(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size()), c.want)
        << c.bytes.size();
}
