/*
 * Recognises local font files by their leading bytes, reads names and style fields out of
 * TrueType, Type 1, Speedo and bitmap font data, and splits XLFD names into words for display. The
 * parsing helpers in the unnamed namespace throw KvByteError on damaged data, and the exported
 * functions that call them turn it into an empty string or false. Each name function gathers
 * family, weight, slant and spacing and leaves the joining to FormXlfd; the registry and encoding
 * are worked out separately and passed in by the caller. The TrueType and Type 1 names also depend
 * on option_get, so one file can get different names under different options.
 */
#include "fontfile.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fmgconfig.h"
#include "fmgutil.h"
#include "kvbytes.h"

namespace {

// The first of path's directory and base name with each extension that opens.
bool ReadBeside(const char* font_path, std::initializer_list<const char*> exts, std::vector<unsigned char>* data) {
  // Both buffers have the same size because fmu_path_split takes a single size for its outputs.
  // The candidate buffer below holds two full parts with room left for a separator and an
  // extension.
  char dir[4096], base[4096];
  fmu_path_split(font_path, dir, base, nullptr, sizeof dir);
  for (const char* ext : exts) {
    char candidate[8400];
    fmu_path_join(candidate, sizeof candidate, dir, base, ext);
    // The order of the list decides: with both x.pfm and x.PFM present, the one listed first is
    // read and the other is not looked at.
    if (fmg_read_file(candidate, data)) return true;
  }
  return false;
}

// The cast to unsigned char is needed because tolower is undefined for negative values, which
// plain char can give for bytes from 0x80 up.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Indexed by the OS/2 weight class in hundreds, less one: class 700 gives index 6, "bold", and
// class 400 gives index 3, "normal". tt_widths is indexed by the width class less one, so 5 gives
// "normal". Both need exactly nine entries, since get_tt_xlfn admits 1 to 9.
const char* const tt_weights[] = {"thin",     "extralight", "light",     "normal", "medium",
                                  "semibold", "bold",       "extrabold", "black"};
const char* const tt_widths[] = {"ultracondensed", "extracondensed", "condensed",     "semicondensed", "normal",
                                 "semiexpanded",   "expanded",       "extraexpanded", "ultraexpanded"};
// Indexed by the upper four bits of a header byte, so there must be sixteen entries; the empty
// ones at both ends keep every possible index inside the array.
const char* const sp_weights[] = {"",         "thin",     "ultralight", "extralight", "light", "book",
                                  "normal",   "medium",   "semibold",   "demibold",   "bold",  "extrabold",
                                  "ultrabold", "heavy",   "black",      ""};
// Seven entries for the styles 0 to 6; get_speedo_xlfn brings larger style bytes down to 6 before
// indexing.
const char* const sp_addstyles[] = {"", "serif", "sansserif", "", "script", "decorative", ""};

// A vendor is compared as exactly four bytes, with case counting, so shorter tags must be padded
// with spaces, as in "HP  ". A vendor that is not in the table leaves the foundry field of the
// name empty.
struct Foundry {
  const char* vendor;
  const char* name;
};
const Foundry tt_foundries[] = {
    {"AGFA", "agfa"},     {"Adbe", "adobe"},     {"Appl", "apple"},         {"Alts", "altsys"},
    {"B&H ", "b&h"},      {"Bert", "berthold"},  {"Bits", "bitstream"},     {"DTC ", "digital typeface"},
    {"HP  ", "hp"},       {"IBM ", "ibm"},       {"KATF", "kinglsey/atf"},  {"Lans", "lanston"},
    {"LETR", "letraset"}, {"Lino", "linotype"},  {"Mono", "monotype"},      {"Mlgc", "micrologic"},
    {"MS  ", "microsoft"}, {"QMSI", "qms/imagen"}, {"SWFT", "swfte"},       {"URW ", "urw"},
    {"ZSFT", "zsoft"},
};

// The code is the lower four bits of the byte whose upper four bits select the weight. A code that
// is not listed gives an empty text.
const char* SpWidth(int code) {
  switch (code) {
    case 4: return "condensed";
    case 6: return "semicondensed";
    case 8: return "normal";
    case 10: return "semiexpanded";
    case 12: return "expanded";
    default: return "";
  }
}

// Joins the fields in XLFD order; weight and setwidth take their standard spelling.
std::string FormXlfd(const std::string& foundry, const std::string& family, const std::string& weight,
                     const std::string& slant, const std::string& setwidth, const std::string& addstyle,
                     const std::string& spacing, const std::string& registry, const std::string& encoding) {
  // A null result means that there is no standard spelling; the text then goes into the name as it
  // was given. The four zeros after the added style are the pixel size, point size and two
  // resolutions, and the zero after the spacing is the average width, which together mark a
  // scalable name.
  const char* w = fmu_std_weight(weight.c_str());
  const char* s = fmu_std_setwidth(setwidth.c_str());
  return "-" + foundry + "-" + family + "-" + (w ? w : weight) + "-" + slant + "-" + (s ? s : setwidth) + "-" +
         addstyle + "-0-0-0-0-" + spacing + "-0-" + registry + "-" + encoding;
}

// The clear text of a Type 1 font: its first segment, or the text before eexec.
// A binary font whose first segment header or text the data cuts short throws
// KvByteError: its keys would be read from part of the text.
std::string ClearText(const unsigned char* data, size_t size) {
  KvByteReader font(data, size);
  // A binary font opens with the marker 0x80, a type byte and a little-endian length, so the bytes
  // 06 00 00 00 announce six bytes of text. Taking exactly that many keeps the encrypted part out
  // of the key search. Empty data falls through to the text branch.
  if (font.u8AtOr(0, 0) == 0x80) {
    font.skip(2);  // the marker and the segment type
    const uint32_t n = font.le32();
    return std::string(reinterpret_cast<const char*>(font.bytes(n)), n);
  }
  std::string text(reinterpret_cast<const char*>(data), size);
  const size_t eexec = text.find("eexec");
  return eexec == std::string::npos ? text : text.substr(0, eexec);
}

// The value of a key in a Type 1 font's clear text (see t1_get_key).
std::string KeyIn(const std::string& text, const char* key) {
  const size_t n = std::strlen(key);
  // A match that is only the beginning of a longer name does not end the search, which goes on one
  // character further.
  for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
    size_t p = at + n;
    // The whole name: /FontName is not /FontNameX.
    if (p < text.size() && (std::isalnum(static_cast<unsigned char>(text[p])) || text[p] == '_')) continue;
    while (p < text.size() && (text[p] == ' ' || text[p] == '\t')) ++p;
    // Only blanks and tabs are skipped before the value. A key at the very end of the text has
    // none, and one whose value starts on the next line yields an empty text.
    if (p >= text.size()) return "";
    if (text[p] == '(') {
      // Type 1 strings may nest balanced parentheses, so the depth finds the right closing one:
      // (a(b)c) gives a(b)c. A backslash hides the character after it from the count, but both
      // stay in the result. A string that is never closed yields the rest of the text.
      int depth = 0;
      size_t q = p;
      for (; q < text.size(); ++q) {
        if (text[q] == '\\') {
          ++q;
          continue;
        }
        if (text[q] == '(') ++depth;
        if (text[q] == ')' && --depth == 0) break;
      }
      return text.substr(p + 1, q - p - 1);
    }
    // Any other value ends at white space or at an opening brace or bracket: "/isFixedPitch false
    // def" gives "false", and a value that itself starts with a brace gives an empty text.
    size_t q = p;
    while (q < text.size() && !std::isspace(static_cast<unsigned char>(text[q])) && text[q] != '{' &&
           text[q] != '[')
      ++q;
    return text.substr(p, q - p);
  }
  return "";
}

// The TrueType tables are read through the bounded reader. A table that is not in
// the directory is absent; a directory the data cuts short, a sought table that
// does not lie inside the data, and a table too short for the fields read from it
// throw KvByteError: the font is damaged, and naming it from what is left would
// hide that.
bool FindTable(const KvByteReader& font, const char* tag, TtTable* out) {
  // Entries of 16 bytes follow the 12-byte header, so entry 1 starts at 28. Each holds the tag, a
  // checksum, the offset at 8 and the length at 12. The result points into the font's data, which
  // must outlive it, and is written only once the whole range has been checked.
  font.bytesAt(0, 12);  // the directory's header
  const size_t count = font.be16At(4);
  for (size_t i = 0; i < count; ++i) {
    const size_t at = 12 + 16 * i;
    if (std::memcmp(font.bytesAt(at, 16), tag, 4) != 0) continue;
    const uint32_t offset = font.be32At(at + 8), length = font.be32At(at + 12);
    out->data = font.bytesAt(offset, length);
    out->size = length;
    return true;
  }
  return false;
}

// Walks the 12-byte records behind the 6-byte header and returns the first one that fits and has
// text. A fitting record with empty text does not end the search. Offsets count from the start of
// the string storage, not from the start of the table.
std::string NameIn(const KvByteReader& font, int platform, int id, bool english) {
  TtTable table;
  if (!FindTable(font, "name", &table)) return "";
  const KvByteReader name(table.data, table.size);
  const size_t count = name.be16At(2), strings = name.be16At(4);
  for (size_t i = 0; i < count; ++i) {
    const size_t r = 6 + 12 * i;
    name.bytesAt(r, 12);  // the whole record, whichever fields decide
    const int plat = name.be16At(r), lang = name.be16At(r + 4), nid = name.be16At(r + 6);
    const size_t length = name.be16At(r + 8), offset = name.be16At(r + 10);
    if (nid != id || (platform >= 0 && plat != platform)) continue;
    // The low ten bits of a Windows language are the primary language, so 0x0409 and 0x0809 both
    // pass as 9, English. On the Macintosh platform English is 0. Records of other platforms pass
    // whatever their language.
    if (english && ((plat == 3 && (lang & 0x3ff) != 0x09) || (plat == 1 && lang != 0))) continue;
    const KvByteReader text(name.bytesAt(strings + offset, length), length);
    std::string out;
    // Windows and Unicode names are UTF-16 big-endian; others are bytes.
    if (plat == 3 || plat == 0) {
      // Characters from 0x80 up become a question mark, one per 16-bit unit, so a surrogate pair
      // gives two. The loop bound drops the odd last byte of a text of uneven length.
      for (size_t k = 0; k + 1 < length; k += 2) {
        const unsigned c = text.be16At(k);
        out += c < 0x80 ? static_cast<char>(c) : '?';
      }
    } else {
      out.assign(reinterpret_cast<const char*>(text.bytesAt(0, length)), length);
    }
    // Cuts the text at its first NUL, so that the length agrees with what C string functions will
    // see.
    out.resize(std::strlen(out.c_str()));
    if (out.size() > 100) out.resize(100);
    if (!out.empty()) return out;
  }
  return "";
}

std::string Capitalized(std::string s) {
  s = Lower(s);
  if (!s.empty()) s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
  return s;
}

// The NUL-terminated text at pos; a text that the end of the data cuts before its
// NUL is a read past the end (KvByteError), as is a pos outside the data.
std::string TextToNul(const KvByteReader& data, size_t pos) {
  // A position outside the data gets length 0 here so that the subtraction cannot wrap round; the
  // bytesAt call below then does the throwing.
  const size_t left = data.fits(pos, 0) ? data.size() - pos : 0;
  const char* text = reinterpret_cast<const char*>(data.bytesAt(pos, left));
  const void* nul = std::memchr(text, '\0', left);
  if (!nul) throw KvByteError("text without its NUL");
  return std::string(text, static_cast<const char*>(nul) - text);
}

}  // namespace

// When the file cannot be opened, ext is left as it was, so a caller that reads it must fill it
// beforehand. A file shorter than four bytes is still tested, against as many bytes as were read.
int lf_type(const char* path, char* ext) {
  FILE* f = std::fopen(path, "rb");
  if (!f) return 0;
  unsigned char b[4];
  const KvByteReader first(b, std::fread(b, 1, 4, f));
  std::fclose(f);
  int type = 0;
  const char* e = "";
  if (first.be32AtOr(0, 0) == 0x00010000) {
    type = 1, e = ".ttf";
  } else if (first.be16AtOr(0, 0) == ('%' << 8 | '!')) {
    type = 2, e = ".pfa";
  } else if (first.u8AtOr(0, 0) == 0x80) {
    type = 2, e = ".pfb";
  } else if (first.fits(0, 4) && std::memcmp(first.bytesAt(0, 4), "D1.0", 4) == 0) {
    type = 3, e = ".spd";
  }
  if (ext) std::strcpy(ext, e);
  return type;
}

// On false, out keeps what it held before. A true result refers to the caller's font bytes and
// lasts no longer than they do.
bool tt_get_table(const unsigned char* font, size_t size, const char* tag, TtTable* out) {
  try {
    return FindTable(KvByteReader(font, size), tag, out);
  } catch (const KvByteError&) {
    return false;
  }
}

std::string tt_get_name(const unsigned char* font, size_t size, int platform, int id, bool english) {
  try {
    return NameIn(KvByteReader(font, size), platform, id, english);
  } catch (const KvByteError&) {
    return "";
  }
}

bool tt_encoding(const unsigned char* font, size_t size, std::string* registry, std::string* encoding) {
  // The flags are gathered over all records before one is chosen, so the order of the records does
  // not matter: Unicode goes before symbol, and symbol before Roman. A font without a cmap table
  // also returns true, with "unknown" for both texts.
  bool unicode = false, symbol = false, roman = false;
  try {
    TtTable table;
    if (FindTable(KvByteReader(font, size), "cmap", &table)) {
      const KvByteReader cmap(table.data, table.size);
      const size_t count = cmap.be16At(2);
      for (size_t i = 0; i < count; ++i) {
        const size_t at = 4 + 8 * i;
        cmap.bytesAt(at, 8);  // the whole encoding record
        const int plat = cmap.be16At(at), enc = cmap.be16At(at + 2);
        if (plat == 3 && (enc == 1 || enc == 10)) unicode = true;
        if (plat == 3 && enc == 0) symbol = true;
        if (plat == 1 && enc == 0) roman = true;
      }
    }
  } catch (const KvByteError&) {
    *registry = "unknown", *encoding = "unknown";
    return false;
  }
  if (unicode)
    *registry = "iso10646", *encoding = "microsoftugl";
  else if (symbol)
    *registry = "microsoft", *encoding = "symbol";
  else if (roman)
    *registry = "mcintosh", *encoding = "roman";
  else
    *registry = "unknown", *encoding = "unknown";
  return true;
}

std::string get_tt_xlfn(const unsigned char* data, size_t size, const std::string& registry,
                        const std::string& encoding) {
  try {
    const KvByteReader font(data, size);
    TtTable os2_table, head_table;
    const bool has_os2 = FindTable(font, "OS/2", &os2_table);
    const bool has_head = FindTable(font, "head", &head_table);
    // An absent table gives a reader over no bytes, so each read from it must stay behind has_os2
    // or has_head.
    const KvByteReader os2(os2_table.data, os2_table.size), head(head_table.data, head_table.size);
    const int head_style = has_head ? head.be16At(44) : 0;
    // Every OS/2 field that names the font is read, whichever the options use, so
    // that a table too short for them is damaged whatever the options.
    int weight_class = 0, width_class = 0, proportion = 0, selection = 0;
    std::string foundry;
    if (has_os2) {
      weight_class = os2.be16At(4);
      width_class = os2.be16At(6);
      proportion = os2.u8At(35);
      const uint8_t* vendor = os2.bytesAt(58, 4);
      selection = os2.be16At(62);
      for (const Foundry& f : tt_foundries)
        if (std::memcmp(vendor, f.vendor, 4) == 0) foundry = f.name;
    }

    std::string family;
    bool from_option = false;
    // Option 1 asks for the Windows family name and option 2 for the Macintosh one; with both set,
    // option 1 decides. If the chosen platform has no such name, any platform's English name is
    // taken, and then the PostScript name.
    if (option_get(1))
      family = NameIn(font, 3, 1, true);
    else if (option_get(2))
      family = NameIn(font, 1, 1, true);
    // Must be noted before the fallbacks fill family, because the width class is applied further
    // down only if the name did not come from an option.
    from_option = !family.empty();
    if (family.empty()) family = NameIn(font, -1, 1, true);
    if (family.empty()) {
      // A PostScript name often carries its style after the last dash: "Foo-BoldItalic" is lowered
      // to "foo-bolditalic" and cut to "foo". A tail without one of the three style words stays
      // part of the family.
      family = Lower(NameIn(font, -1, 6, false));
      const size_t dash = family.rfind('-');
      if (dash != std::string::npos) {
        const std::string tail = family.substr(dash);
        if (tail.find("bold") != std::string::npos || tail.find("italic") != std::string::npos ||
            tail.find("oblique") != std::string::npos)
          family.resize(dash);
      }
    }
    if (family.empty()) family = "unknown tt";

    std::string weight = "medium", slant = "r", setwidth = "normal";
    // With option 2 the Macintosh style bits of the head table win over OS/2; otherwise they serve
    // only when OS/2 is absent. Bit 0 means bold and bit 1 italic.
    if (option_get(2) && has_head) {
      weight = head_style & 1 ? "bold" : "medium";
      slant.assign(1, head_style & 2 ? 'i' : 'r');
    } else if (has_os2) {
      // Weight classes come as 100 to 900 or as 1 to 9: both 700 and 7 end up as 7, "bold". Values
      // outside, such as 50 or 1000, give "medium".
      const int cls = weight_class >= 100 ? weight_class / 100 : weight_class;
      weight = cls >= 1 && cls <= 9 ? tt_weights[cls - 1] : "medium";
      slant.assign(1, selection & 1 ? 'i' : 'r');
    } else if (has_head) {
      weight = head_style & 1 ? "bold" : "medium";
      slant.assign(1, head_style & 2 ? 'i' : 'r');
    }
    if (has_os2 && !from_option)
      setwidth = width_class >= 1 && width_class <= 9 ? tt_widths[width_class - 1] : "normal";
    const std::string spacing = has_os2 && proportion == 9 ? "m" : "p";
    return FormXlfd(foundry, family, weight, slant, setwidth, "", spacing, registry, encoding);
  } catch (const KvByteError&) {
    return "";  // a damaged font has no name; the caller reports it as it does a bad font
  }
}

std::string t1_get_key(const unsigned char* data, size_t size, const char* key) {
  try {
    return KeyIn(ClearText(data, size), key);
  } catch (const KvByteError&) {
    return "";
  }
}

// A font whose clear text is damaged yields an empty key, and so counts as "fontspecific" like one
// with an encoding of its own.
void t1_encoding(const unsigned char* data, size_t size, std::string* registry, std::string* encoding) {
  *registry = "adobe";
  *encoding = t1_get_key(data, size, "/Encoding") == "StandardEncoding" ? "standard" : "fontspecific";
}

std::string pfm_face_name(const unsigned char* data, size_t size) {
  const KvByteReader pfm(data, size);
  // The four bytes at 105 hold the little-endian file offset of the face name, so a file shorter
  // than 109 bytes has none.
  if (!pfm.fits(105, 4)) return "";
  const uint32_t offset = pfm.le32At(105);
  // A face name outside the file, or cut by its end before its NUL, is refused.
  try {
    return TextToNul(pfm, offset);
  } catch (const KvByteError&) {
    return "";
  }
}

std::string pcf_font_name(const unsigned char* data, size_t size) {
  static const unsigned char key[] = {'F', 'O', 'N', 'T', '\0'};
  const KvByteReader pcf(data, size);
  // The last place counts, so the scan starts from the end.
  for (size_t after = size; after >= sizeof key; --after) {
    if (std::memcmp(pcf.bytesAt(after - sizeof key, sizeof key), key, sizeof key) != 0) continue;
    try {
      return TextToNul(pcf, after);
    } catch (const KvByteError&) {
      return "";  // a name the file cuts short is no name: the font is damaged
    }
  }
  return "";
}

std::string get_type1_pfm_face(const char* font_path) {
  std::vector<unsigned char> pfm;
  if (!ReadBeside(font_path, {".pfm", ".PFM", ".pfm;1", ".PFM;1"}, &pfm)) return "";
  return pfm_face_name(pfm.data(), pfm.size());
}

std::string get_type1_inf_field(const char* font_path, const char* key) {
  std::vector<unsigned char> inf;
  if (!ReadBeside(font_path, {".inf", ".INF", ".inf;1", ".INF;1"}, &inf)) return "";
  return t1_get_key(inf.data(), inf.size(), key);
}

std::string get_type1_xlfn(const char* path, const unsigned char* data, size_t size, const std::string& registry,
                           const std::string& encoding) {
  // The clear text is cut out once and searched for several keys, instead of going through
  // t1_get_key for each of them.
  std::string text;
  try {
    text = ClearText(data, size);
  } catch (const KvByteError&) {
    return "";  // a damaged font has no name; the caller reports it as it does a bad font
  }
  std::string family;
  // With option 1 the metric file's face name comes first, then MSMenuName from the information
  // file; option 2 alone starts with the latter. The font's own /FamilyName is used when these
  // give nothing.
  if (option_get(1)) family = get_type1_pfm_face(path);
  if (family.empty() && (option_get(1) || option_get(2))) family = get_type1_inf_field(path, "MSMenuName");
  if (family.empty()) family = KeyIn(text, "/FamilyName");
  const std::string weight = KeyIn(text, "/Weight");
  const std::string angle = KeyIn(text, "/ItalicAngle");
  char* end = nullptr;
  const long a = std::strtol(angle.c_str(), &end, 10);
  std::string slant = "r";
  // An angle of -12 makes the font slanted, and the word "oblique" in /FontName, in any case,
  // decides between o and i. An angle of 0 keeps r.
  if (angle.empty() || a != 0 || end == angle.c_str())
    slant.assign(1, Lower(KeyIn(text, "/FontName")).find("oblique") != std::string::npos ? 'o' : 'i');
  const std::string spacing = fmu_strcasecmp(KeyIn(text, "/isFixedPitch").c_str(), "false") == 0 ? "p" : "m";
  return FormXlfd("", family, weight, slant, "normal", "", spacing, registry, encoding);
}

void speedo_encoding(const char* path, const unsigned char* data, size_t size, std::string* registry,
                     std::string* encoding) {
  *registry = "bics";
  encoding->clear();
  auto digits = [](const unsigned char* p) { return std::isdigit(p[0]) && std::isdigit(p[1]); };
  // A header too short for the encoding field leaves the file's name to give it.
  const KvByteReader header(data, size);
  // Two digits in the header win. Otherwise the third and fourth characters of the file's base
  // name are tried, so "ab12cd" gives "12"; when these are not digits either, the encoding stays
  // empty.
  if (header.fits(172, 2) && digits(header.bytesAt(172, 2))) {
    encoding->assign(reinterpret_cast<const char*>(header.bytesAt(172, 2)), 2);
    return;
  }
  char base[4096];
  fmu_path_split(path, nullptr, base, nullptr, sizeof base);
  if (std::strlen(base) >= 4 && digits(reinterpret_cast<const unsigned char*>(base) + 2)) encoding->assign(base + 2, 2);
}

std::string get_speedo_xlfn(const unsigned char* data, size_t size, const std::string& registry,
                            const std::string& encoding) {
  const KvByteReader header(data, size);
  // 314 is the end of the last field read, 16 bytes from 298, so this one test covers every header
  // read below.
  if (!header.fits(0, 314)) return "";
  // The name field has a fixed width and may lack a NUL. Copying it into a string first gives
  // strlen an end to stop at, and trailing blanks are then taken off.
  std::string family(reinterpret_cast<const char*>(header.bytesAt(298, 16)), 16);
  family.resize(std::strlen(family.c_str()));
  while (!family.empty() && family.back() == ' ') family.pop_back();
  // One byte carries two codes: 0xA8 splits into 10, "bold", and 8, "normal".
  const int ww = header.u8At(265), style = header.u8At(264) > 6 ? 6 : header.u8At(264), flags = header.u8At(263);
  return FormXlfd("bitstream", family, sp_weights[ww >> 4], flags & 1 ? "i" : "r", SpWidth(ww & 15),
                  sp_addstyles[style], flags & 2 ? "m" : "p", registry, encoding);
}

void fmg_name_components(const char* xlfd, char* family, char* setwidth, char* weight, char* slant, char* sz,
                         size_t size) {
  char f[14][256];
  char* fields[14];
  // The fields start out empty, so one that the parser does not fill is read below as empty text
  // and not as stray bytes.
  for (int i = 0; i < 14; ++i) fields[i] = f[i], f[i][0] = '\0';
  fmu_xlfd_parse(xlfd, fields, sizeof f[0]);
  auto put = [size](char* out, const std::string& value) {
    if (out) fmu_strlcpy(out, value.c_str(), size);
  };
  put(family, Capitalized(f[1]));
  // Values that mean nothing special, a normal width, a medium weight and an upright slant, become
  // empty so that the display name leaves them out. A slant that is not listed shows as
  // "Polymorphic".
  const char* sw = fmu_std_setwidth(f[4]);
  put(setwidth, sw && std::strcmp(sw, "normal") == 0 ? "" : Capitalized(f[4]));
  const char* w = fmu_std_weight(f[2]);
  put(weight, w && std::strcmp(w, "medium") == 0 ? "" : Capitalized(f[2]));
  const std::string s = Lower(f[3]);
  put(slant, s == "r"    ? ""
             : s == "i"  ? "Italic"
             : s == "o"  ? "Oblique"
             : s == "ri" ? "ReverseItalic"
             : s == "ro" ? "ReverseOblique"
             : s == "ot" ? "Other"
                         : "Polymorphic");
  put(sz, std::strcmp(f[6], "0") == 0 ? "" : std::string("(") + f[6] + ")");
}

char* fmg_font_name(const char* xlfd, char* out, size_t size) {
  char parts[5][300];
  fmg_name_components(xlfd, parts[0], parts[1], parts[2], parts[3], parts[4], sizeof parts[0]);
  std::string name = parts[0];
  // Empty parts are skipped together with their blank. A bold italic Times of pixel size 12
  // becomes "Times Bold Italic (12)" and out is returned; with pixel size 0 the last part is empty
  // and the result is null.
  for (int i = 1; i < 5; ++i)
    if (parts[i][0]) name += std::string(" ") + parts[i];
  fmu_strlcpy(out, name.c_str(), size);
  return parts[4][0] ? out : nullptr;
}
