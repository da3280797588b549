// The glyph names that PageScript text streams carry directly as stream
// commands, and the table the writer and the reader look them up in.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace iw {

inline constexpr const char* kStreamSymbols[] = {
    "Alpha", "Beta", "Chi", "Delta", "Epsilon", "Eta", "Gamma", "Iota", 
    "Kappa", "Lambda", "Mu", "Nu", "Omega", "Omicron", "Phi", "Pi", 
    "Psi", "Rho", "Sigma", "Tau", "Theta", "Upsilon", "Upsilon1", "Xi", 
    "Zeta", "alpha", "beta", "chi", "delta", "epsilon", "eta", "gamma", 
    "iota", "kappa", "lambda", "mu", "nu", "omega", "omega1", "omicron", 
    "phi", "phi1", "pi", "psi", "rho", "sigma", "sigma1", "tau", 
    "theta", "theta1", "upsilon", "xi", "zeta", "aleph", "ampersand", "angle", 
    "angleleft", "angleright", "approxequal", "arrowleft", "arrowright", "arrowup", "arrowdown", "arrowboth", 
    "arrowdblleft", "arrowdblright", "arrowdblup", "arrowdbldown", "arrowdblboth", "arrowhorizex", "arrowvertex", "asteriskmath", 
    "bar", "braceex", "braceleft", "braceleftbt", "braceleftmid", "bracelefttp", "braceright", "bracerightbt", 
    "bracerightmid", "bracerighttp", "bracketleft", "bracketleftbt", "bracketleftex", "bracketlefttp", "bracketright", "bracketrightbt", 
    "bracketrightex", "bracketrighttp", "bullet", "carriagereturn", "cent", "circlemultiply", "circleplus", "club", 
    "colon", "comma", "congruent", "copyright", "copyrightsans", "copyrightserif", "currency", "dagger", 
    "daggerdbl", "degree", "diamond", "divide", "dotmath", "element", "ellipses", "emptyset", 
    "equal", "equivalence", "exclam", "exclamdown", "existential", "florin", "fraction", "gradient", 
    "greater", "greaterequal", "heart", "infinity", "integral", "integralbt", "integralex", "integraltp", 
    "intersection", "less", "lessequal", "logicaland", "logicalor", "logicalnot", "lozenge", "minus", 
    "minute", "multiply", "notelement", "notequal", "notsubset", "numbersign", "ordfeminine", "ordmasculine", 
    "paragraph", "parenleft", "parenleftbt", "parenleftex", "parenlefttp", "parenright", "parenrightbt", "parenrightex", 
    "parenrighttp", "partialdiff", "percent", "period", "periodcentered", "perpendicular", "perthousand", "plus", 
    "plusminus", "product", "propersubset", "propersuperset", "proportional", "question", "questiondown", "quotedblleft", 
    "quotedblright", "quotesingle", "quotedblbase", "quotesinglbase", "radical", "radicalex", "reflexsubset", "reflexsuperset", 
    "register", "registersans", "registerserif", "second", "section", "semicolon", "similar", "slash", 
    "space", "spade", "sterling", "suchthat", "summation", "therefore", "trademark", "trademarksans", 
    "trademarkserif", "underscore", "union", "universal", "weierstrass", "yen", "Ifraktur", "Rfraktur", 
    "ifraktur", "rfraktur", "AE", "OE", "ae", "oe", "fi", "fl", 
    "Aacute", "Acircumflex", "Adieresis", "Agrave", "Aring", "Atilde", "Ccedilla", "Eacute", 
    "Ecircumflex", "Edieresis", "Egrave", "Lslash", "Ntilde", "Iacute", "Icircumflex", "Idieresis", 
    "Igrave", "Oacute", "Ocircumflex", "Odieresis", "Ograve", "Oslash", "Otilde", "Scaron", 
    "Uacute", "Ucircumflex", "Udieresis", "Ugrave", "Ydieresis", "Zcaron", "aacute", "acircumflex", 
    "adieresis", "agrave", "aring", "atilde", "ccedilla", "eacute", "ecircumflex", "edieresis", 
    "egrave", "lslash", "ntilde", "iacute", "icircumflex", "idieresis", "igrave", "oacute", 
    "ocircumflex", "odieresis", "ograve", "oslash", "otilde", "scaron", "uacute", "ucircumflex", 
    "udieresis", "ugrave", "ydieresis", "zcaron", "acute", "breve", "caron", "cedilla", 
    "circumflex", "dieresis", "dotaccent", "dotlessi", "germandbls", "grave", "guillemotleft", "guillemotright", 
    "guilsinglleft", "guilsinglright", "hungarumlaut", "macron", "ring", "tilde", "ogonek"
};

// Names to values, by open addressing on a cheap hash of a name's length and
// three of its bytes: built once from a fixed list, asked for every word that
// may be one of its names. The first of equal names counts.
template <class V, size_t Slots>
class NameTable {
  static_assert((Slots & (Slots - 1)) == 0, "a power of two");

 public:
  // The table is built from fixed lists: one that outgrows it is a fault of the
  // build, and a free slot must stay for a look-up to end at.
  void add(std::string_view name, V value) {
    size_t i = slotOf(name);
    for (; slots_[i].used; i = (i + 1) & (Slots - 1))
      if (slots_[i].name == name) return;
    if (++count_ >= Slots / 2) std::abort();
    slots_[i] = Slot{name, value, true};
  }
  const V* find(std::string_view name) const {
    for (size_t i = slotOf(name); slots_[i].used; i = (i + 1) & (Slots - 1))
      if (slots_[i].name.size() == name.size() && memcmp(slots_[i].name.data(), name.data(), name.size()) == 0)
        return &slots_[i].value;
    return nullptr;
  }

 private:
  struct Slot {
    std::string_view name;
    V value{};
    bool used = false;
  };
  static size_t slotOf(std::string_view n) {
    if (n.empty()) return 0;
    const size_t len = n.size();
    uint32_t h = uint32_t(len) * 0x45D9F3Bu ^ uint8_t(n[0]) * 0x9E3779B1u ^ uint8_t(n[len - 1]) * 0x85EBCA6Bu ^
                 uint8_t(n[len / 2]) * 0xC2B2AE35u;
    h ^= h >> 15;
    return h & (Slots - 1);
  }
  std::array<Slot, Slots> slots_{};
  size_t count_ = 0;
};

// Whether a word names one of the glyphs above.
inline bool IsStreamSymbol(std::string_view w) {
  static const NameTable<bool, 1024> names = [] {
    NameTable<bool, 1024> t;
    for (const char* n : kStreamSymbols) t.add(n, true);
    return t;
  }();
  return names.find(w) != nullptr;
}

}  // namespace iw
