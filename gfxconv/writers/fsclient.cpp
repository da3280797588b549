// The font-server client's configuration and catalogue: the configuration file's
// catalogue directories, their fonts.dir lines, the family names the fonts get, the
// catalogue keys, the milliem factor and the TrueType kind of a catalogue file.
#include "fsclient.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

#include "fontlayer.h"
#include "kvbytes.h"

namespace {

// The directory and server name are set by kvFsvSetServer; the catalogue is the one table that
// fsfonts.cpp fills and looks fonts up in.
std::string ferriteDir, serverName;
FsvCatalogue catalogue;

// Separators both end configuration tokens and start a new word for capitalised.
bool isSeparator(char c) { return c == ' ' || c == '\t' || c == '\n' || c == ',' || c == '=' || c == '#'; }

// The XLFD's fields after each "-" (field 1 is the foundry).
std::vector<std::string> fields(const std::string& xlfd) {
  std::vector<std::string> out;
  size_t at = xlfd.find('-');
  while (at != std::string::npos) {
    const size_t next = xlfd.find('-', at + 1);
    // An empty field is kept as "", so the field numbers hold: "-x-times--r" gives x, times, ""
    // and r. Text before the first "-" is dropped.
    out.push_back(xlfd.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1));
    at = next;
  }
  return out;
}

int weightNumber(const std::string& w) {
  static const std::pair<const char*, int> words[] = {{"delicate", 0}, {"light", 0}, {"book", 1}, {"medium", 2},
                                                        {"demi", 3},     {"bold", 4},  {"black", 5}};
  // The first word that starts the weight decides, so "demibold" is 3, not 4. An unknown or empty
  // weight counts as medium. Above 2 a font counts as bold when it has no family of four.
  for (auto [word, n] : words)
    if (w.compare(0, std::strlen(word), word) == 0) return n;
  return 2;
}

std::string capitalised(std::string s) {
  bool up = true;
  for (char& c : s) {
    if (up) c = char(std::toupper(static_cast<unsigned char>(c)));
    up = isSeparator(c);
  }
  return s;
}

std::string faceName(const std::vector<std::string>& f) {
  // Fields: 0 foundry, 1 family, 2 weight, 3 slant, 4 setwidth.
  std::string name = f.size() > 1 ? f[1] : "";
  if (f.size() > 2 && !f[2].empty()) name += " " + f[2];
  // Only the slant's first letter is looked at; an upright slant adds nothing to the name.
  if (f.size() > 3 && !f[3].empty() && f[3][0] == 'i') name += " Italic";
  else if (f.size() > 3 && !f[3].empty() && f[3][0] == 'o') name += " Oblique";
  if (f.size() > 4 && f[4] != "normal" && !f[4].empty()) name += " " + f[4];
  return capitalised(name);
}

std::string readWhole(const std::string& path, bool* ok) {
  std::ifstream in(path, std::ios::binary);
  *ok = bool(in);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

void kvFsvSetServer(const std::string& dir, const std::string& name) {
  ferriteDir = dir;
  serverName = name;
}

std::string kvFsvGetFerriteDir() {
  // A directory that was set wins over the font metrics path. When neither gives one the result is
  // empty, and the configuration path becomes "/fs/config".
  if (!ferriteDir.empty()) return ferriteDir;
  char* p = kvFontmetricsPathname("ferrite");
  std::string out = p ? p : "";
  std::free(p);
  return out;
}

std::string kvFsvGetConfigPath() { return kvFsvGetFerriteDir() + "/fs/config"; }

// The pointer is into serverName and lasts until the next kvFsvSetServer. Null means no server was
// named, and kvfsvInitClient then does nothing more than set its environment variable.
const char* kvFsvGetServerName() { return serverName.empty() ? nullptr : serverName.c_str(); }

std::string kvfsvReadConfig(const std::string& text, std::vector<std::string>* dirs) {
  std::vector<std::string> tokens;
  std::string token;
  bool inToken = false, quoted = false;
  for (size_t i = 0; i < text.size(); i++) {
    const char c = text[i];
    // A backslash keeps the next character from acting as a separator, quote or comment sign; an
    // escaped newline adds no character.
    if (c == '\\' && i + 1 < text.size()) {
      const char n = text[++i];
      if (n != '\n') token.push_back(n);
      inToken = true;
      continue;
    }
    // The quotes are dropped, but a pair with nothing between them still makes an empty token,
    // because inToken is set.
    if (c == '"') {
      quoted = !quoted;
      inToken = true;
      continue;
    }
    // A comment ends the token before it and runs to the end of the line. Inside quotes "#" is an
    // ordinary character.
    if (!quoted && c == '#') {
      while (i < text.size() && text[i] != '\n') i++;
      if (inToken) tokens.push_back(token), token.clear(), inToken = false;
      continue;
    }
    if (!quoted && isSeparator(c)) {
      if (inToken) tokens.push_back(token), token.clear(), inToken = false;
      continue;
    }
    if (c != '\n') token.push_back(c);
    inToken = true;
  }
  if (inToken) tokens.push_back(token);
  bool inList = false;
  // "=" and "," are separators, so "catalogue = /a,/b" arrives here as the tokens catalogue, /a
  // and /b. The list lasts as long as the tokens look like paths.
  for (const std::string& t : tokens) {
    if (!inList) {
      if (t.compare(0, 9, "catalogue") == 0) inList = true;
      continue;
    }
    if (t.empty() || (t[0] != '/' && t[0] != '$')) {
      inList = false;
      continue;
    }
    std::string dir;
    for (size_t i = 0; i < t.size(); i++) {
      // "$VAR/fonts" with VAR set to /u becomes "/u/fonts"; an unset variable adds nothing. A "$"
      // at the end or before "/" stays as it is.
      if (t[i] == '$' && i + 1 < t.size() && t[i + 1] != '/') {
        const size_t end = t.find('/', i + 1);
        const std::string var = t.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
        if (const char* v = std::getenv(var.c_str())) dir += v;
        // Stops one short of the "/", since the loop's own step then lands on it and copies it.
        i = end == std::string::npos ? t.size() : end - 1;
        continue;
      }
      dir.push_back(t[i]);
    }
    dirs->push_back(dir);
  }
  return "";
}

std::string kvfsvCatalogueKey(const std::string& xlfd) {
  // Fields after the 7th to 10th and the 12th "-": pixel size, point size, the
  // two resolutions and the average width.
  std::string out;
  int dash = 0;
  for (size_t i = 0; i < xlfd.size(); i++) {
    out.push_back(xlfd[i]);
    if (xlfd[i] != '-') continue;
    dash++;
    // "-x-times-medium-r-normal--12-120-75-75-p-64-iso8859-1" becomes
    // "-x-times-medium-r-normal--0-0-0-0-p-0-iso8859-1", so a font asked for at any size finds its
    // one entry.
    if ((dash >= 7 && dash <= 10) || dash == 12) {
      out.push_back('0');
      while (i + 1 < xlfd.size() && xlfd[i + 1] != '-') i++;
    }
  }
  return out;
}

void kvfsvReadFontsDir(const std::string& text, const std::string& dir, FsvCatalogue* cat) {
  std::istringstream in(text);
  std::string line;
  if (!std::getline(in, line)) return;
  int count = 0;
  if (std::sscanf(line.c_str(), "%d", &count) != 1) return;
  // The count on the first line limits how many lines are read, and lines skipped below use it up
  // too. A file with fewer lines simply ends the loop.
  for (int n = 0; n < count && std::getline(in, line); n++) {
    if (line.size() > 2047) line.resize(2047);
    const size_t dot = line.find('.');
    if (dot == std::string::npos) continue;
    // The file name runs to three characters past its first dot: "times.ttf 20 -x-..." gives
    // "times.ttf".
    const std::string file = line.substr(0, std::min(line.size(), dot + 4));
    // The search starts behind the file name, so a "-" within that name is not taken for the start
    // of the XLFD.
    const size_t dash = line.find('-', file.size());
    if (dash == std::string::npos) continue;
    std::string xlfd = line.substr(dash);
    while (!xlfd.empty() && (isSeparator(xlfd.back()) || xlfd.back() == '\r')) xlfd.pop_back();
    // Fonts whose foundry starts with "corvex" stay out of the catalogue. Position 1 exists
    // because the trimming above cannot remove the leading "-".
    if (xlfd.compare(1, 6, "corvex") == 0) continue;
    FsvCatalogueEntry e;
    e.xlfd = xlfd;
    e.dir = dir;
    e.file = file;
    const std::string ext = file.size() >= 4 ? file.substr(file.size() - 4) : "";
    e.encoding = ext == ".ttf" ? "latin1.enc" : ext == ".spd" ? "bics.enc" : (ext == ".pfb" || ext == ".pfa") ? "tmr.afm" : "";
    // A later line with the same key replaces the earlier one, also across directories.
    cat->entries[kvfsvCatalogueKey(xlfd)] = e;
  }
}

void kvfsvNameFamilies(FsvCatalogue* cat) {
  // Points into the catalogue's map, whose nodes stay in place as long as no entry is erased.
  struct Member {
    FsvCatalogueEntry* entry;
    int weight;
    bool slanted;
  };
  std::map<std::string, std::vector<Member>> groups;
  for (auto& [key, e] : cat->entries) {
    const auto f = fields(e.xlfd);
    // A full XLFD has 14 fields. An entry with fewer gets no face name, and loadCatalogueRecords
    // passes over it for that reason.
    if (f.size() < 14) continue;
    // The family key: family, setwidth, registry and encoding, each with its "-".
    const std::string group = "-" + f[1] + "-" + f[4] + "-" + f[12] + "-" + f[13];
    groups[group].push_back({&e, weightNumber(f[2]), !f[3].empty() && (f[3][0] == 'i' || f[3][0] == 'o')});
  }
  for (auto& [key, members] : groups) {
    // Makes a font a family of its own: the family name is the full face name, so it cannot share
    // a family with the group's other styles.
    auto own = [](Member& m) {
      const auto f = fields(m.entry->xlfd);
      m.entry->faceName = faceName(f);
      m.entry->familyName = m.entry->faceName;
      m.entry->bold = m.weight > 2;
      m.entry->italic = m.slanted;
    };
    // A font alone in its group can take the plain family name, as no other member competes for
    // it.
    if (members.size() == 1) {
      const auto f = fields(members[0].entry->xlfd);
      members[0].entry->faceName = faceName(f);
      members[0].entry->familyName = capitalised(f[1]);
      members[0].entry->bold = members[0].weight > 2;
      members[0].entry->italic = members[0].slanted;
      continue;
    }
    // A stable exchange sort by weight.
    for (size_t i = 0; i + 1 < members.size(); i++)
      for (size_t j = 0; j + 1 < members.size() - i; j++)
        if (members[j].weight > members[j + 1].weight) std::swap(members[j], members[j + 1]);
    size_t i = 0;
    for (; i + 4 <= members.size();) {
      Member* m = &members[i];
      // Four neighbours form one family when they have exactly two weights and each pair differs
      // in slant, as medium, medium italic, bold and bold italic do after the sort.
      const std::set<int> weights{m[0].weight, m[1].weight, m[2].weight, m[3].weight};
      int slanted = 0;
      for (int k = 0; k < 4; k++) slanted += m[k].slanted;
      if (weights.size() == 2 && slanted > 0 && slanted < 4 && m[0].slanted != m[1].slanted &&
          m[2].slanted != m[3].slanted) {
        const std::string family = capitalised(fields(m[0].entry->xlfd)[1]);
        // Bold is relative here: in a family of light and medium, the medium faces are the bold
        // ones.
        const int top = std::max({m[0].weight, m[1].weight, m[2].weight, m[3].weight});
        for (int k = 0; k < 4; k++) {
          m[k].entry->faceName = faceName(fields(m[k].entry->xlfd));
          m[k].entry->familyName = family;
          m[k].entry->bold = m[k].weight == top;
          m[k].entry->italic = m[k].slanted;
        }
        i += 4;
      } else {
        // No family starts at this member, so it stands alone and the window moves on by one.
        own(*m);
        i++;
      }
    }
    for (; i < members.size(); i++) own(members[i]);
  }
}

std::string kvfsvReadFonts(const std::string& configPath, FsvCatalogue* cat) {
  bool ok = false;
  const std::string text = readWhole(configPath, &ok);
  if (!ok) return "NoConfig";
  std::vector<std::string> dirs;
  std::string error = kvfsvReadConfig(text, &dirs);
  if (!error.empty()) return error;
  for (const std::string& d : dirs) {
    // A directory without a readable fonts.dir is passed over; the other directories still count.
    const std::string fontsDir = readWhole(d + "/fonts.dir", &ok);
    if (ok) kvfsvReadFontsDir(fontsDir, d, cat);
  }
  // Naming waits until all directories are read, because the styles of one family may be spread
  // over several of them.
  kvfsvNameFamilies(cat);
  for (auto& [key, e] : cat->entries) {
    if (e.file.size() >= 4 && e.file.compare(e.file.size() - 4, 4, ".ttf") == 0) {
      int kind = 0;
      // A symbol-like TrueType font is marked as having no known encoding, so its codes are not
      // translated. When the file cannot be examined, the encoding chosen by extension stays.
      if (kvttFontEncoding(e.dir + "/" + e.file, &kind) >= 0 && kind == 2) e.encoding = "unspecified";
    }
  }
  return "";
}

float kvfsvGetMilliemFactor() {
  // An em at the target size is KvFSVTargetPointSize x kFsvDisplayResolution / 72 pixels, and 1000
  // divided by that is this factor. It fits only fonts opened at exactly that size and resolution.
  return float(72000.0L / (long double)(KvFSVTargetPointSize * kFsvDisplayResolution));
}

// With a factor of 0.72, 5 pixels would give 3 and -5 would give -3.
int kvfsvScaleMetric(int pixels) { return int(double(pixels) * double(kvfsvGetMilliemFactor())); }

int kvttFontEncoding(const std::string& path, int* kind) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return -5;
  // What the file holds of n bytes from offset at: fewer where it ends first.
  std::vector<uint8_t> held;
  // Each call reuses the one buffer, so a reader made on it must be finished before the next call.
  // A short read is no failure here; the reader throws when it runs past the end.
  auto bytesFrom = [&](long at, size_t n) {
    held.resize(n);
    if (std::fseek(f, at, SEEK_SET) != 0) return false;
    held.resize(std::fread(held.data(), 1, n, f));
    return true;
  };
  int result = 0;
  // The first encoding seen for platforms 2 and 3, or -1 for none. A font is text when it has
  // platform 2 or when its first platform 3 entry is encoding 1 (Unicode); anything else, a
  // missing cmap included, is symbol-like.
  int platform2 = -1, platform3 = -1;
  try {
    bytesFrom(0, 12);
    KvByteReader head(held.data(), held.size());
    head.skip(4);  // version
    const uint32_t tables = head.be16();
    head.skip(6);  // the search fields
    bytesFrom(12, 16 * size_t(tables));
    KvByteReader dir(held.data(), held.size());
    uint32_t cmapOffset = 0;
    for (uint32_t i = 0; i < tables; i++) {
      const uint8_t* tag = dir.bytes(4);
      dir.skip(4);  // checksum
      const uint32_t offset = dir.be32();
      dir.skip(4);  // length
      if (std::memcmp(tag, "cmap", 4) == 0) {
        cmapOffset = offset;
        break;
      }
    }
    // Room for the 4-byte header and 256 records of 8 bytes, the most the loop below looks at.
    if (cmapOffset && !bytesFrom(long(cmapOffset), 4 + 8 * 256)) {
      result = -2;
    } else if (cmapOffset) {
      KvByteReader cmap(held.data(), held.size());
      cmap.skip(2);  // version
      const uint32_t count = cmap.be16();
      for (uint32_t i = 0; i < count && i < 256; i++) {
        const uint32_t platform = cmap.be16(), encoding = cmap.be16();
        cmap.skip(4);  // offset
        if (platform == 2 && platform2 < 0) platform2 = int(encoding);
        if (platform == 3 && platform3 < 0) platform3 = int(encoding);
      }
    }
  } catch (const KvByteError&) {
    result = -4;  // a table cut short
  }
  std::fclose(f);
  // On failure the caller's kind is left untouched.
  if (result) return result;
  *kind = platform2 < 0 && platform3 != 1 ? 2 : 1;
  return 0;
}

FsvCatalogue* kvfsvCatalogue() { return &catalogue; }
