// docrtf's RTF writer: vocabulary, line buffer, the walk of the document into the
// model, the attribute conversions and the writer of the model.
#include "rtfwrite.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "cvtdisplay.h"
#include "cvtstate.h"
#include "gedoc.h"
#include "kvsafefile.h"
#include "kvstubs.h"
#include "kvtext.h"
#include "kvunicode.h"
#include "kvusage.h"
#include "mfcore.h"
#include "mfwrite.h"
#include "mlread.h"
#include "ofruntime.h"
#include "wpattrs.h"
#include "wpbead.h"
#include "wpcodepage.h"
#include "wpcompile.h"
#include "wpnames.h"
#include "wpnav.h"
#include "wpnumber.h"
#include "wppara.h"
#include "wpread.h"
#include "wpresolve.h"
#include "wptable.h"

// ---------------------------------------------------------------------------
// Ending the program.

void FtrTerminate(int status) { std::exit(status & 255); }

// Called with the message before it is printed and the process ends; null by default, so FtrError
// then only prints. A hook that leaves by an exception skips both the print and the exit.
void (*FtrErrorHook)(const std::string& text) = nullptr;

// Ends the process with status 255, since FtrTerminate keeps the low eight bits of -1. The callers
// count on it not returning: after a failed bead search they go on to use the index with no
// further test, so a hook may not make this function return.
void FtrError(const std::string& text) {
  if (FtrErrorHook) FtrErrorHook(text);
  std::fprintf(stderr, "%s\n", text.c_str());
  FtrTerminate(-1);
}

// Converts thousandths of an inch to twips, 1440 to the inch, rounding halves away from zero: 500
// gives 720, and 1 gives 1 (from 1.44). The arithmetic is in double, so large lengths do not
// overflow before the limit is applied.
int FtrTwips(double mils) {
  // A sum of lengths may pass what a control word's number holds: it stops there.
  const double twips = std::round(mils * 20.0 * 72.0 / 1000.0);
  // The range is tested before the cast because converting a double outside the range of int is
  // undefined.
  return twips >= INT_MAX ? INT_MAX : twips <= INT_MIN ? INT_MIN : static_cast<int>(twips);
}

// ---------------------------------------------------------------------------
// The control-word vocabulary.

namespace {

// The position in each of these tables is the word's index, and the writers below pass those
// indexes as plain numbers, such as 18 for field and 36 for doccomm. The null entries hold places
// open. Inserting or removing a word shifts the later ones and silently changes the output.
const char* const kGroup3[] = {"pict", "NeXtGraphic", "footnote", "header", "headerl", "headerr", "headerf",
                               "footer", "footerl", "footerr", "footerf", "ftnsep", "ftnsepc", "ftncn", "info",
                               "stylesheet", "fonttbl", "colortbl", "field", "fldinst", "fldrslt", "xe", "bxe",
                               "ixe", "txe", "rxe", "tc", "bkmkstart", "bkmkend", "title", "subject", "author",
                               "operator", "keywords", "comment", "version", "doccomm", nullptr, nullptr, nullptr,
                               nullptr, nullptr, "annotation", "atnid"};
const char* const kGroup4[] = {"fnil", "froman", "fswiss", "fmodern", "fscript", "fdecor", "ftech"};
const char* const kGroup5[] = {"red", "green", "blue"};
// The symbols and special characters. charToken takes line (10) and tab (13) from here, and the
// paragraph, cell, row and section writers take their closing words: par 11, sect 12, cell 14, row
// 15.
const char* const kGroup6[] = {"chpgn", "chftn", "chpict", "chdate", "chtime", "|", "~", "-", "_", "page", "line",
                               "par", "sect", "tab", "cell", "row", nullptr, "endash", "chatn", "chftnsep",
                               "chftnsepc", "column", "*", "vern", "creatim", "revtim", "printim", "buptim",
                               "edmins", "yr", "mo", "dy", "hr", "min", "nofpages", "nofwords", "nofchars", "id",
                               "bullet", "lquote", "emdash", "rquote", "ldblquote", "rdblquote"};
const char* const kGroup7[] = {"sbasedon", "snext", "keycode"};
const char* const kGroup8[] = {"paperw", "paperh", "margl", "margr", "margt", "margb", "facingp", "gutter",
                               "deftab", "widowctrl", "hyphhotz", "endnotes", "enddoc", "ftntj", "ftnbj",
                               "ftnstart", "ftnrestart", "pgnstart", "linestart", "landscape", "fracwidth",
                               "nextfile", "template", "makeback", "defformat", "revisions", "margmirror",
                               "revprop", "revbar", "fet", "aendnotes", "aenddoc"};
const char* const kGroup9[] = {"sectd", "sbknone", "sbkcol", "sbkpage", "sbkeven", "sbkodd", "pgnstarts",
                               "pgncont", "pgnrestart", "pgndec", "pgnucrm", "pgnlcrm", "pgnucltr", "pgnlcltr",
                               "pgnx", "pgny", "headery", "footery", "linemod", "linex", "linestarts",
                               "linerestart", "lineppage", "linecont", "vertalt", "vertalb", "vertalc", "vertalj",
                               "cols", "colsx", "linebetcol", "endnhere", "titlepg", "pgwsxn", "pghsxn",
                               "marglsxn", "margrsxn", "margtsxn", "margbsxn", "guttersxn", "facpgsxn",
                               "lndscpsxn"};
const char* const kGroup10[] = {"trowd", "trql", "trqr", "trqc", "trgaph", "trrh", "trleft",
                                "cellx", "clmgf", "clmrg", "clvertalt", "clvertalc", "clvertalb", "trhdr"};
const char* const kGroup11[] = {"pard", "s", "ql", "qr", "qj", "qc", "fi", "li", "ri", "sb",
                                "sa", "sl", "intbl", "keep", "keepn", "sbys", "pagebb", "noline", "tx", "tqr",
                                "tqc", "tqdec", "tb", "tldot", "tlhyph", "tlul", "tlth", "tleq", "ftnalt", "slmult"};
const char* const kGroup12[] = {"plain", "b", "i", "strike", "outl", "shad", "scaps", "caps", "v", "f",
                                "fs", "expnd", "ul", "ulw", "uld", "uldb", "ulnone", "up", "dn", "revised",
                                "cf", "cb", "gray", "lang", nullptr, nullptr, nullptr, nullptr, nullptr,
                                "fcharset"};
const char* const kGroup13[] = {"macpict", "wmetafile", "wbitmap", "picw", "pich", "picwgoal",
                                "pichgoal", "picscalex", "picscaley", "picscaled", "piccropt", "piccropb",
                                "piccropl", "piccropr", "wbmbitspixel", "wbmplanes", "wbmwidthbytes", "bin"};
const char* const kGroup14[] = {"width", "height"};
const char* const kGroup15[] = {"flddirty", "fldedit", "fldlock", "fldpriv"};
const char* const kGroup16[] = {"tcf", "tcl"};
const char* const kGroup17[] = {"posx", "posxc", "posxi", "posxl", "posxo", "posxr", "posy", "posyil", "posyt",
                                "posyc", "posyb", "absw", "absh", "pvmrg", "pvpg", "pvpara", "phmrg", "phpg",
                                "phcol", "nowrap", "dxfrtext", "dfrmtxtx", "dfrmtxty", nullptr, "overlay"};
// Paragraph and cell borders and shading share this table. The shading patterns 17 to 28 are kept
// in the model as indexes into it, so convertShading and writeShading both depend on this order.
const char* const kGroup20[] = {"brdrt", "brdrb", "brdrl", "brdrr", "box", "bar", "brdrbtw", "brdrs", "brdrth",
                                "brdrsh", "brdrdb", "brdrdot", "brdrhair", "brsp", "brdrw", "brdrcf", "shading",
                                "bghoriz", "bgvert", "bgfdiag", "bgbdiag", "bgcross", "bgdcross", "bgdkhoriz",
                                "bgdkvert", "bgdkfdiag", "bgdkbdiag", "bgdkcross", "bgdkdcross", "cfpat", "cbpat",
                                "clbrdrb", "clbrdrt", "clbrdrl", "clbrdrr", "clshdng", "clbghoriz", "clbgvert",
                                "clbgfdiag", "clbgbdiag", "clbgcross", "clbgdcross", "clbgdkhor", "clbgdkvert",
                                "clbgdkfdiag", "clbgdkbdiag", "clbgdkcross", "clbgdkdcross", "clcfpat", "clcbpat"};

// Deduces the table's length from its type, so a new word needs no count to be updated. An index
// outside the table gives null, the same as one of the empty places.
template <size_t N>
const char* pick(const char* const (&words)[N], int index) {
  return index >= 0 && static_cast<size_t>(index) < N ? words[index] : nullptr;
}

// Control-word groups by name, as the writers below use them.
enum Group { G_RTF = 0, G_DEFF = 1, G_CHARSET = 2, G_DEST = 3, G_FAMILY = 4, G_RGB = 5, G_SPECIAL = 6,
             G_STYLE = 7, G_DOC = 8, G_SECT = 9, G_TABLE = 10, G_PARA = 11, G_CHAR = 12, G_PICT = 13,
             G_FRAME = 17, G_DEFLANG = 18, G_BORDER = 20 };

}  // namespace

// Looks up a word by group and index, null when there is none. With no buffer the result lies in a
// static array that the next such call overwrites, so it must be used or copied first. A caller's
// own buffer needs room for the longest word and its ending zero, as the copy is not bounded.
const char* FtrControlWord(int group, int index, char* buffer) {
  static char own[32];
  const char* w = nullptr;
  switch (group) {
    case 0: w = "rtf"; break;
    case 1: w = "deff"; break;
    case 2: w = index == 1 ? "mac" : index == 2 ? "pc" : index == 3 ? "pca" : "ansi"; break;
    case 3: w = pick(kGroup3, index); break;
    // A family outside 1 to 6 falls back to fnil instead of null, so a font entry still gets a
    // family word.
    case 4: w = index >= 1 && index <= 6 ? kGroup4[index] : kGroup4[0]; break;
    case 5: w = pick(kGroup5, index); break;
    case 6: w = pick(kGroup6, index); break;
    case 7: w = pick(kGroup7, index); break;
    case 8: w = pick(kGroup8, index); break;
    case 9: w = pick(kGroup9, index); break;
    case 10: w = pick(kGroup10, index); break;
    case 11: w = pick(kGroup11, index); break;
    case 12: w = pick(kGroup12, index); break;
    case 13: w = pick(kGroup13, index); break;
    case 14: w = pick(kGroup14, index); break;
    case 15: w = pick(kGroup15, index); break;
    case 16: w = pick(kGroup16, index); break;
    case 17: w = pick(kGroup17, index); break;
    case 18: w = "deflang"; break;
    case 20: w = pick(kGroup20, index); break;
    case 29: w = "charset"; break;
    default: break;
  }
  if (!w) return nullptr;
  char* out = buffer ? buffer : own;
  std::strcpy(out, w);
  return out;
}

namespace {

constexpr int kSuiteEuro = 128;

// The text of one document byte.
std::string charToken(unsigned c) {
  // Braces and the backslash are RTF's own syntax, so in text they are written with a backslash
  // before them: an opening brace becomes \{ and does not start a group.
  if (c >= 32 && c <= 127) {
    if (c == '{' || c == '}' || c == '\\') return std::string("\\") + char(c);
    return std::string(1, char(c));
  }
  // A raw line feed means nothing to an RTF reader, so a line feed in the text becomes the word
  // \line, and a tab becomes \tab.
  if (c == 10) return std::string("\\") + FtrControlWord(G_SPECIAL, 10);
  if (c == 9) return std::string("\\") + FtrControlWord(G_SPECIAL, 13);
  int code = WP_CODE_NONE;
  // The remaining bytes are searched for among the mapped values of the code page table, and the
  // code of the first entry that matches is written. The table must therefore be loaded before any
  // text is formatted, which FtrWriteStream sees to.
  for (int i = 128; i < WP_CODE_PAGE_SIZE; ++i)
    if (WpCharMapper[i].mapped == static_cast<int>(c)) {
      code = WpCharMapper[i].code;
      break;
    }
  // Only the low eight bits of the code are written, as two hex digits: code 128 gives \'80. With
  // no match the digits come from WP_CODE_NONE.
  static const char hex[] = "0123456789abcdef";
  std::string t = "\\'";
  t += hex[(code >> 4) & 15];
  t += hex[code & 15];
  return t;
}

}  // namespace

// Makes the text of one token. For a group, a is 0 to open and anything else to close; for a
// character, a is the byte; otherwise a and b are the group and index of a control word.
// FTR_NO_VALUE leaves the number off, which tells \b (on) from \b0 (off).
std::string FtrFormatToken(int kind, int a, int b, int value) {
  if (kind == FTR_GROUP) return a == 0 ? "{" : "}";
  if (kind == FTR_CHAR) return charToken(static_cast<unsigned char>(a));
  const char* w = FtrControlWord(a, b);
  std::string t = std::string("\\") + (w ? w : "");
  if (value != FTR_NO_VALUE) t += std::to_string(value);
  return t;
}

// Picks the header's character set word from the file name alone, without its directories: a path
// ending in /page850.dat gives 3, which FtrControlWord turns into pca. No code page, or a name not
// listed here, gives ansi.
int FtrCharsetIndex(const FtrContext* c) {
  if (c->codePage.empty()) return 0;
  const std::string& p = c->codePage;
  const std::string name = p.substr(p.find_last_of('/') == std::string::npos ? 0 : p.find_last_of('/') + 1);
  if (name == "page437.dat") return 2;
  if (name == "page850.dat") return 3;
  if (name == "pagemac.dat") return 1;
  return 0;
}

// The result is an index into the family table: 1 froman, 2 fswiss, 3 fmodern, 5 fdecor, 6 ftech,
// 0 fnil. Names must match exactly, case included.
int FtrGetFamily(const char* face) {
  const std::string f = face ? face : "";
  if (f == "Times Roman" || f == "Palatino") return 1;
  if (f == "Helvetica" || f == "Helvetica Narrow") return 2;
  if (f == "Courier") return 3;
  if (f == "ITC Zapf Chancery" || f == "Zapf Dingbats") return 5;
  if (f == "Symbol") return 6;
  return 0;
}

// Returns the number of a face, adding it on first use. Times Roman is put in first as number 0,
// the font that the header's \deff0 names, so a document whose first face is Courier gives that
// face 1. The number is the position in the table, so entries must not be reordered or removed
// once a run refers to them.
int FtrFontIndex(FtrContext* c, const char* face) {
  if (c->fonts.empty()) c->fonts.push_back(FtrFont{"Times Roman", 1, 0});
  const std::string name = face ? face : "";
  for (const FtrFont& f : c->fonts)
    if (f.name == name) return f.number;
  const int number = static_cast<int>(c->fonts.size());
  c->fonts.push_back(FtrFont{name, FtrGetFamily(face), number});
  return number;
}

// Returns the colour table index of a colour, adding it on first use. The four components are
// packed with c in the lowest byte and converted to RGB with red lowest. A null colour counts as
// full k with no c, m or y.
int FtrColorIndex(FtrContext* c, const WpColorDef* color) {
  uint32_t cmyk = color ? (uint32_t(color->c & 255) | uint32_t(color->m & 255) << 8 |
                           uint32_t(color->y & 255) << 16 | uint32_t(color->k & 255) << 24)
                        : 255u << 24;
  uint32_t rgb = 0;
  Mfcmyk2rgb(cmyk, &rgb);
  // Entry 0 has no components and is written as a lone semicolon, which RTF reads as the automatic
  // colour. Real colours therefore start at 1, and the attribute code can use 0 for "no colour
  // given".
  if (c->colors.empty()) c->colors.push_back(FtrColor{0, -1, -1, -1});
  // Colours are compared after conversion, so two definitions that come to the same RGB share one
  // entry. The test on red passes over the automatic entry.
  for (const FtrColor& k : c->colors)
    if (k.red >= 0 && uint32_t(k.red | k.green << 8 | k.blue << 16) == rgb) return k.index;
  const int index = static_cast<int>(c->colors.size());
  c->colors.push_back(FtrColor{index, int(rgb & 255), int((rgb >> 8) & 255), int((rgb >> 16) & 255)});
  return index;
}

// ---------------------------------------------------------------------------
// The emitter and the line buffer. The buffer grows as it must: a run of text
// without spaces is kept whole until the next space.

namespace {
// The state of the one output stream: where it goes, the line being gathered, and whether the last
// token was a control word. It is shared by the writers below, so only one document can be written
// at a time.
FILE* gOut = nullptr;
std::string gLine;
bool gLastControl = false;
}  // namespace

// Starts a new stream. Text still waiting in the line buffer is dropped, so the previous output
// must have been flushed. The file stays the caller's: nothing here closes it.
void FtrSetOutput(FILE* out) {
  gOut = out;
  gLine.clear();
  gLastControl = false;
}

// Writes a line straight to the file, past the line buffer. Anything gathered earlier must be
// flushed first or it will land after this line. With no output set it does nothing.
void FtrPutLine(const char* line) {
  if (!gOut) return;
  std::fputs(line, gOut);
  std::fputc('\n', gOut);
}

namespace {
void flushLine() {
  FtrPutLine(gLine.c_str());
  gLine.clear();
}
}  // namespace

// Adds one token to the line. An empty or null text carries a command instead: with flush it ends
// the line, without it it ends a pending control word with a space. The flush argument has no
// effect when there is text.
void FtrPutText(const char* text, bool flush) {
  if (!text || !*text) {
    if (flush) {
      if (!gLine.empty()) flushLine();
    } else if (gLastControl) {
      gLine += ' ';
    }
    gLastControl = false;
    return;
  }
  const unsigned char first = static_cast<unsigned char>(text[0]);
  // A letter, digit or minus sign right after a control word would be read as part of it: \b and x
  // would become \bx. A space ends the word and is not shown. Text that itself starts with a space
  // gets no help here, which is why the writers call delimiter() before text.
  if ((std::isalnum(first) || first == '-') && gLastControl) gLine += ' ';
  // Only a backslash and a letter make a control word. Escapes such as \' and \{ end by
  // themselves, and a space after them would appear in the document.
  gLastControl = first == '\\' && std::isalpha(static_cast<unsigned char>(text[1]));
  const size_t n = std::strlen(text);
  // A token of several characters moves whole to a new line, so a control word is never split. A
  // single character stays on the line however long that gets, and the line ends after a space:
  // RTF ignores the line break itself, so the space before it is kept and words do not run
  // together.
  if (gLine.size() + n > 249) {
    if (n > 1) {
      if (!gLine.empty()) flushLine();
      gLine = text;
    } else {
      gLine += text;
      if (first == ' ') flushLine();
    }
  } else {
    gLine += text;
  }
}

void FtrEmit(int kind, int a, int b, int value) { FtrPutText(FtrFormatToken(kind, a, b, value).c_str(), false); }

// The whole text goes out as one token, so it is not broken over lines inside, whatever its
// length. This suits names, titles and field instructions.
void FtrPutEscaped(const std::string& text) {
  std::string t;
  for (unsigned char ch : text) t += charToken(ch);
  FtrPutText(t.c_str(), false);
}

namespace {

// A character of the Symbol face as the character it stands for, with its own byte
// after it for a reader that takes no Unicode: read as a text character of the code
// page, the byte is another letter (the trade mark sign an O with a circumflex).
void putSymbolChar(unsigned char ch) {
  // No Unicode value, or one equal to the byte, means the byte already says the right character.
  const unsigned u = KvSymbolFaceUnicode(ch);
  if (!u || u == ch) {
    FtrEmit(FTR_CHAR, ch, 0, 0);
    return;
  }
  FtrPutText(("\\u" + std::to_string(u)).c_str(), false);
  FtrEmit(FTR_CHAR, ch, 0, 0);
}

// Short forms of the emitter.
void open() { FtrEmit(FTR_GROUP, 0, 0, 0); }
void close() { FtrEmit(FTR_GROUP, 1, 0, 0); }
// Without a value the word is written bare. A value of 0 is a real one and is written, so leaving
// an argument out and passing 0 mean different things.
void word(int group, int index, int value = FTR_NO_VALUE) { FtrEmit(FTR_CONTROL, group, index, value); }
void delimiter() { FtrPutText(nullptr, false); }
// Also clears the mark of a pending control word: the line break that follows ends the word just
// as a space would.
void flush() { FtrPutText(nullptr, true); }
void semicolon() { FtrEmit(FTR_CHAR, ';', 0, 0); }


}  // namespace

// ---------------------------------------------------------------------------
// Context, command line and set-up.

FtrContext* FtrCreateContext() {
  // The context owns the document instance, the graphics state and the conversion state made here;
  // FtrFreeContext gives all three back. The graphics state is set up now so that cvtGe can begin
  // with a clean-up even for the first picture.
  auto* c = new FtrContext;
  c->wp = KvStandaloneInstance();
  c->ge = new GE{};
  c->cvt = new CvtState;
  mlInit(c->ge, c->cvt);
  c->cvt->fileName = nullptr;
  return c;
}

void FtrFreeContext(FtrContext* c) {
  // The clean-up reads both the graphics state and the conversion state, so it has to come before
  // they are deleted.
  mlCleanupCvt(c->ge, c->cvt);
  delete c->cvt;
  delete c->ge;
  KvFreeStandaloneInstance(c->wp);
  delete c;
}

namespace {
// Why the file at path could not be written, or made in its directory: the errno,
// or 0 when it could.
int outputRefusal(const std::string& path) {
  struct stat st;
  // For a file that exists, its own write permission decides. Only for one that is absent is the
  // directory asked, where creating a file takes both write and search permission.
  if (stat(path.c_str(), &st) == 0) return access(path.c_str(), W_OK) == 0 ? 0 : errno;
  // Any other failure, such as a path component that is not a directory, is a reason in itself and
  // is passed on.
  if (errno != ENOENT) return errno;
  return access(KvDirectoryOf(path).c_str(), W_OK | X_OK) == 0 ? 0 : errno;
}
}  // namespace

// Fills the context from the command line. Only the first letter of an option counts, in either
// case, and its value is the next argument even if that starts with a dash. The first two other
// arguments are input and output; further ones are ignored. Problems end the program here, so on
// return the input was reachable and the output path looked writable.
void FtrParseArgs(FtrContext* c, int argc, char** argv, const char* usage) {
  int files = 0;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (a[0] == '-') {
      std::string* value = nullptr;
      switch (std::tolower(static_cast<unsigned char>(a[1]))) {
        case 'c': value = &c->codePage; break;
        case 'd': value = &c->display; break;
        case 'l': value = &c->langDir; break;
        case 's': value = &c->suiteDir; break;
        // An unknown option leaves value null, so the argument after it is not taken with it and
        // is read as a file name or another option.
        default: KvUnknownOptionIgnored(a); break;
      }
      // An option that stands last has no value to take and leaves its setting as it was.
      if (value && i + 1 < argc) *value = argv[++i];
      continue;
    }
    if (files == 0) c->input = a;
    else if (files == 1) c->output = a;
    ++files;
  }
  if (c->input.empty()) {
    std::fputs(usage, stderr);
    FtrTerminate(255);
  }
  struct stat st;
  if (stat(c->input.c_str(), &st) != 0) FtrError("Could not access " + c->input + ": " + std::strerror(errno));
  if (c->output.empty()) {
    const size_t dot = c->input.find_last_of('.');
    c->output = (dot == std::string::npos ? c->input : c->input.substr(0, dot)) + ".rtf";
  }
  // The test open below would empty the input before it is read.
  if (KvSameFile(c->input.c_str(), c->output.c_str())) FtrError(c->output + ": " + kKvOutputIsInput);
  // The output is written beside its place and put there only once whole: this
  // test asks whether it could be, and leaves a file that is there as it is.
  if (int err = outputRefusal(c->output)) {
    std::fprintf(stderr, "%s: %s\n", c->output.c_str(), std::strerror(err));
    FtrTerminate(255);
  }
}

namespace {
void initFontCache(FtrContext* c) {
  if (c->suiteDir.empty()) FtrError("docrtf: unable to initialize font cache");
  // Static, so the address given to cvtInitFonts stays valid after this function returns.
  static CvtDisplay display;
  display.suiteDir = c->suiteDir;
  display.displayName = c->display;
  display.haveDisplayName = !c->display.empty();
  if (cvtInitFonts(&display) != 0) FtrError("docrtf: unable to initialize font cache");
}
}  // namespace

// The order matters: FtrInitInfo copies the document defaults that FtrSetDocDefaults has just
// filled in.
void FtrInit(FtrContext* c) {
  initFontCache(c);
  FtrSetDocDefaults(c);
  FtrInitInfo(c);
}

// Sets the values the model starts from, in twips: the page is 12240 by 15840, 8.5 by 11 inches,
// with side margins of half an inch. They are also what the writer compares against, leaving out
// most section and document settings that equal them. Changing a default therefore changes both
// the sizes of documents that give none and which words appear in the output.
void FtrSetDocDefaults(FtrContext* c) {
  FtrDocAttr& d = c->defDoc;
  d = FtrDocAttr{};
  d.width = 12240, d.height = 15840, d.left = d.right = 720, d.top = d.bottom = 1080, d.pgnStart = 1;
  d.widow = 1, d.ftnPos = 1, d.ftnStart = 1, d.deftab = 720, d.lang = 1024;
  FtrSectAttr& s = c->defSect;
  s = FtrSectAttr{};
  s.landscape = d.landscape, s.facing = d.facing, s.brk = 2, s.cols = 1, s.colSpace = 720, s.pgnStart = 1;
  s.lineStart = 1, s.lineMod = 1, s.width = d.width, s.height = d.height, s.left = d.left, s.right = d.right;
  s.top = d.top, s.bottom = d.bottom, s.gutter = d.gutter, s.headery = s.footery = 720;
  c->defFrame = FtrFrameAttr{};
  // -1 means "not given". It lies outside the real codes, which start at 0, so writeFrameAttr can
  // tell an untouched frame from one placed by code 0.
  c->defFrame.href = c->defFrame.vref = c->defFrame.hpos = c->defFrame.vpos = c->defFrame.wrap = -1;
  c->defText = FtrTextAttr{};
}

void FtrInitInfo(FtrContext* c) { c->info.doc = c->defDoc; }

// ---------------------------------------------------------------------------
// Attribute conversion.

namespace {

// Compares the raw bytes, padding and pointers included. That is enough for the flat attribute
// records used here, where a false difference only causes attributes to be written again. It would
// not suit a type that owns memory, such as one with a string.
template <class T>
bool sameBytes(const T& a, const T& b) { return std::memcmp(&a, &b, sizeof(T)) == 0; }

// Bead numbers run from 1 to numBeads - 1, and anything else gives null. classAt turns that into
// class 0, so testing the class first also guards the casts below, including looks at the
// neighbours i - 1 and i + 1.
EdBead* beadAt(FtrContext* c, int i) { return i >= 1 && i < c->wp->numBeads ? c->wp->beads[i] : nullptr; }
int classAt(FtrContext* c, int i) {
  EdBead* b = beadAt(c, i);
  return b ? b->beadClass : 0;
}

int colorOf(FtrContext* c, const char* name) {
  return FtrColorIndex(c, WpGetColorFromName(c->wp, name));
}

// Copies over only the attributes whose mask bit is set, so what a base style left in t survives.
// mask1 and mask2 record which ones were given. In props, bits 0 to 2 are bold, italic and strike,
// 3 to 5 the underline, 8 small capitals, 9 capitals, 10 hidden, 11 to 16 the raise, 17 to 22 the
// lowering, and 23 upward the font number. writeTextAttr reads the same layout.
void convertTextGroup(FtrContext* c, const WpTextGroup& g, FtrTextAttr* t) {
  const WpTextAttrs& v = g.v;
  auto setBit = [t](int bit, bool on) { t->props = (t->props & ~(1u << bit)) | (on ? 1u << bit : 0u); };
  if (g.textMask & WP_TM_BOLD) setBit(0, v.textFlags & WP_TF_BOLD), t->mask1 |= 1;
  if (g.textMask & WP_TM_ITALIC) setBit(1, v.textFlags & WP_TF_ITALIC), t->mask1 |= 2;
  if (g.textMask & WP_TM_STRIKE) setBit(2, v.textFlags & WP_TF_STRIKE), t->mask1 |= 4;
  if (g.textMask & WP_TM_HIDDEN) setBit(10, v.textFlags & WP_TF_HIDDEN), t->mask2 |= 1;
  // Capitals and small capitals are one setting in the source but two in RTF. Both bits are
  // written and both marked as given, so changing from one kind to the other also turns the first
  // one off.
  if (g.textMask & WP_TM_CAPS) {
    const int kind = (v.textFlags & WP_TF_CAPS) >> 4;
    setBit(9, kind == 1);
    setBit(8, kind == 2);
    t->mask1 |= 64 | 128;
  }
  // Maps eight kinds of underline to the writer's four: 1 plain, 2 by word, 3 dotted, 4 double.
  // Source kind 3 becomes by word, kinds 2, 4 and 6 become double, and 7 becomes none.
  if (g.textMask & WP_TM_UNDERLINE) {
    static const uint32_t kinds[] = {0, 1, 4, 2, 4, 1, 4, 0};
    t->props = (t->props & ~(7u << 3)) | kinds[(v.textFlags & WP_TF_UNDERLINE) >> 6] << 3;
    t->mask1 |= 8;
  }
  // RTF has separate words for raising and lowering, both in half points, hence the doubling: a
  // position of -3 stores 6 in the lowering field and leaves the raise at 0.
  if (g.textMask & WP_TM_POSITION) {
    t->props &= ~((63u << 11) | (63u << 17));
    if (v.position < 0) t->props |= (uint32_t(-2 * v.position) & 63u) << 17, t->mask2 |= 4;
    else if (v.position > 0) t->props |= (uint32_t(2 * v.position) & 63u) << 11, t->mask2 |= 2;
  }
  if ((g.textMask & WP_TM_COLOR) && v.color) t->color = uint32_t(colorOf(c, v.color)), t->mask2 |= 16;
  if ((g.textMask & WP_TM_FACE) && v.face) {
    t->props = (t->props & ~(511u << 23)) | (uint32_t(FtrFontIndex(c, v.face)) & 255u) << 23;
    t->mask2 |= 8;
  }
  // The size of \fs is in half points, so size 12 is stored as 24.
  if (g.textMask & WP_TM_SIZE) t->size = uint32_t(2 * v.size), t->mask2 |= 64;
}

void convertTextAttr(FtrContext* c, int bead, FtrTextAttr* t) {
  if (const WpTextGroup* g = WpBeadTextGroup(beadAt(c, bead))) convertTextGroup(c, *g, t);
}

void convertBorder(FtrContext* c, const WpBorderLine& line, FtrBorder* b) {
  // The border word holds the line style in bits 0 and 1, the width in twips in bits 2 to 9, the
  // shadow in bit 10 and the colour index in bits 11 to 18. A width of 10 becomes 14 twips. Style
  // 3 is the double line, and writeBorder takes the same fields apart.
  b->word = (b->word & ~(255u << 2)) | (uint32_t(FtrTwips(line.width)) & 255u) << 2;
  if (line.lineFlags & 1) b->word = (b->word & ~3u) | 3u;
  if (line.color && *line.color) b->word = (b->word & ~(255u << 11)) | (uint32_t(colorOf(c, line.color)) & 255u) << 11;
}

void convertShading(FtrContext* c, const WpBorderAttrs& a, FtrShading* s) {
  // A named fill has no counterpart among these patterns, so the shading stays as it was.
  if (a.fillName && *a.fillName) return;
  static const int percents[] = {0, 20, 40, 60, 80, 90, 100};
  const int k = a.shadingStyle;
  // Styles 0 to 6 become a percentage; the later ones become a pattern, whose number is the index
  // of its word in the border table: 7 gives 18, bgvert. An unknown style returns before the
  // colours are looked at.
  if (k >= 0 && k <= 6) s->percent = percents[k];
  else if (k == 7) s->pattern = 18;
  else if (k == 8) s->pattern = 17;
  else if (k == 9 || k == 14 || k == 17) s->pattern = 21;
  else if (k == 10) s->pattern = 20;
  else if (k == 11) s->pattern = 19;
  else if (k == 12) s->pattern = 22;
  else if (k == 13 || k == 15 || k == 16) s->pattern = 28;
  else return;
  if (a.fgColor && *a.fgColor) s->fg = colorOf(c, a.fgColor);
  if (a.bgColor && *a.bgColor) s->bg = colorOf(c, a.bgColor);
}

// Marks the tabs as given even when the count is 0. mergeStyleParaAttr then leaves them alone, so
// a paragraph with an empty list of its own clears the stops of its style.
void convertTabs(int count, const WpTabStop* tabs, FtrParaAttr* p) {
  p->mask3 |= 2;
  // The array has a fixed size. A list that exceeds it is cut to one stop fewer than the array
  // holds.
  if (count > FTR_MAX_TABS) count = FTR_MAX_TABS - 1;
  p->tabCount = count;
  for (int i = 0; i < count; ++i) {
    // Kinds 0 to 3 are left, right, centre and decimal; the other values of the three-bit field
    // count as left. The mask keeps the index inside the table.
    static const int kinds[] = {0, 1, 2, 3, 0, 0, 0, 0};
    const char l = tabs[i].leader[0];
    p->tabs[i][0] = FtrTwips(tabs[i].position);
    p->tabs[i][1] = kinds[tabs[i].tabKind & 7];
    p->tabs[i][2] = l == '-' ? 2 : l == '.' ? 1 : l == '=' ? 5 : l == '_' ? 3 : 0;
  }
}

// The borders and shading of a paragraph or style's border group.
void convertParaBorders(FtrContext* c, const WpBorderGroup& g, FtrParaAttr* p) {
  // Dedir line index, RTF border index, flag, third-mask bit.
  static const int sides[][4] = {{WP_BORDER_LEFT, 1, 2, 16}, {WP_BORDER_RIGHT, 3, 4, 64}, {WP_BORDER_TOP, 0, 1, 8},
                                 {WP_BORDER_BOTTOM, 2, 8, 32}, {WP_BORDER_HORIZ, 4, 16, 128}};
  // Sides the group does not mention are skipped, so those inherited from a base style stay.
  for (const auto& s : sides) {
    if (!(g.borderMask & (1u << s[0]))) continue;
    const WpBorderLine& line = g.v.lines[s[0]];
    p->mask3 |= uint32_t(s[3]);
    // A side that is named but has no width is an order for no border. It is marked as given with
    // its flag off, so it overrides the style's border and writeParaAttr writes the side's word
    // with 0.
    if (line.width == 0) {
      p->borderFlags &= ~uint32_t(s[2]);
      continue;
    }
    p->borderFlags |= uint32_t(s[2]);
    FtrBorder& b = p->borders[s[1]];
    convertBorder(c, line, &b);
    const int margin = s[0] == WP_BORDER_TOP || s[0] == WP_BORDER_BOTTOM ? g.v.verticalMargin : g.v.horizontalMargin;
    b.space = std::max(0, FtrTwips(margin));
    if (g.v.dropShadow) b.word |= 1u << 10;
  }
  if (g.borderMask & WP_BM_SHADING) convertShading(c, g.v, &p->shading);
}

// Paragraph attributes from a paragraph group and, for what it leaves unset, the
// resolved style values.
void convertParaGroup(FtrContext* c, const WpParaGroup& g, const WpParaAttrs& style, bool inTable, int hMargin,
                      FtrParaAttr* p, int ownLineSpacing, bool haveOwnLineSpacing) {
  // Each attribute is taken only if this group sets it, and is then marked in mask1 or mask2. The
  // indents are the exception: a table cell or an outline level can force them to be computed, and
  // parts that are not set here then come from the resolved style.
  const WpParaAttrs& v = g.v;
  const uint32_t m = g.paraMask;
  auto local = [m](uint32_t bit) { return (m & bit) != 0; };
  auto flag = [&](uint32_t bit, uint16_t pf) { return local(bit) ? (v.paraFlags & pf) != 0 : (style.paraFlags & pf) != 0; };
  auto setFlag = [p](int bit, bool on) { p->flags = (p->flags & ~(1u << bit)) | (on ? 1u << bit : 0u); };
  if (local(WP_PM_PAGEBREAK)) setFlag(3, v.paraFlags & WP_PF_PAGEBREAK), p->mask1 |= 4;
  if (local(WP_PM_BLOCK)) setFlag(5, v.paraFlags & WP_PF_BLOCK), p->mask1 |= 16;
  if (local(WP_PM_KEEPWITH)) setFlag(6, v.paraFlags & WP_PF_KEEPWITH), p->mask1 |= 32;
  if (local(WP_PM_JUSTIFY)) {
    static const uint32_t align[] = {0, 1, 2, 3, 0, 0, 0, 0};
    p->flags = (p->flags & ~(3u << 1)) | align[(v.paraFlags & WP_PF_JUSTIFY) >> 3] << 1;
    p->mask1 |= 2;
  }
  // A paragraph indented to its level moves right by level times levelIndent: level 2 with a step
  // of 250 adds 500, which is 720 twips. The shift is added to both the left and the first-line
  // indent, so the distance between them stays the same.
  const bool outline = flag(WP_PM_INDENTTOLEVEL, WP_PF_INDENTTOLEVEL);
  const int level = local(WP_PM_LEVEL) ? v.level : style.level;
  const int levelShift = outline ? level * c->levelIndent : 0;
  const bool levelLocal = local(WP_PM_INDENTTOLEVEL) || local(WP_PM_LEVEL);
  // In a table the cell's margin is added to the indents, so they are written even when the
  // paragraph sets none: a style indent of 100 and a margin of 80 give 180, or 259 twips. The same
  // holds for the two indents that follow.
  if (inTable || local(WP_PM_LEFTINDENT) || levelLocal) {
    const int li = local(WP_PM_LEFTINDENT) ? v.leftIndent : style.leftIndent;
    p->li = FtrTwips(li + (inTable ? hMargin : 0) + levelShift), p->mask2 |= 2;
  }
  if (inTable || local(WP_PM_FIRSTINDENT) || levelLocal) {
    const int fi = local(WP_PM_FIRSTINDENT) ? v.firstIndent : style.firstIndent;
    p->fi = FtrTwips(fi + (inTable ? hMargin : 0) + levelShift), p->mask2 |= 1;
  }
  if (inTable || local(WP_PM_RIGHTINDENT)) {
    const int ri = local(WP_PM_RIGHTINDENT) ? v.rightIndent : style.rightIndent;
    p->ri = FtrTwips(ri + (inTable ? hMargin : 0)), p->mask2 |= 4;
  }
  if (local(WP_PM_PRESPACING)) p->sb = std::max(0, FtrTwips(v.preParaSpacing)), p->mask2 |= 8;
  if (local(WP_PM_POSTSPACING)) p->sa = std::max(0, FtrTwips(v.postParaSpacing)), p->mask2 |= 16;
  // Modes 5 and 4 use RTF's sign rule for \sl: negative is an exact height, positive a minimum.
  // Mode 6 is a multiple, counted in 240ths of a line from thousandths, so 1500 gives 360, one and
  // a half lines, with \slmult1. Other modes give single spacing.
  if (local(WP_PM_LINEGROUP)) {
    p->mask2 |= 32 | 64;
    switch (v.lineSpacingMode2) {
      case 5: p->sl = -std::abs(FtrTwips(v.lineSpacingCountHeight)), p->mult = 0; break;
      case 4: p->sl = std::abs(FtrTwips(v.lineSpacingCountHeight)), p->mult = 0; break;
      case 6: p->sl = v.lineSpacingCountHeight * 240 / 1000 + v.lineSpacingSep * 240 / 1000, p->mult = 1; break;
      default: p->sl = 240, p->mult = 1; break;
    }
  } else if (local(WP_PM_LINESPACING) || haveOwnLineSpacing) {
    const int length = haveOwnLineSpacing ? ownLineSpacing : v.lineSpacing;
    p->sl = std::max(0, FtrTwips(length)), p->mask2 |= 32;
  }
}

// The group of a paragraph or a style bead; its style's resolved values.
void convertParaAttr(FtrContext* c, int bead, FtrParaAttr* p) {
  // Serves both paragraph and style beads; another bead has no paragraph group and leaves p as it
  // was. For a paragraph the resolved values come from its style, for a style bead from its
  // parent.
  EdBead* b = beadAt(c, bead);
  const WpParaGroup* g = WpBeadParaGroup(b);
  if (!g) return;
  const WpBorderGroup* borders = nullptr;
  const char* styleName = nullptr;
  int ownLineSpacing = 0;
  bool haveOwn = false;
  if (b->beadClass == ED_PARAGRAPH) {
    auto* pb = static_cast<EdParagraphBead*>(b);
    borders = &pb->attrs->border;
    styleName = pb->attrs->styleName;
    // The paragraph bead can carry a line spacing of its own beside the group's. It counts only if
    // its flag is set and the value is not the "none" mark, and convertParaGroup prefers it to the
    // group's plain spacing.
    haveOwn = (pb->ownFlags & 1) && pb->ownLineSpacing != WP_NO_LINE_SPACING;
    ownLineSpacing = pb->ownLineSpacing;
  } else {
    auto* sb = static_cast<EdStyleBead*>(b);
    borders = &sb->attrs->border;
    styleName = sb->attrs->parentName;
  }
  int hMargin = 0;
  const bool inTable = b->beadClass == ED_PARAGRAPH && EdInTable(b);
  if (inTable) {
    // Bit 7 becomes \intbl, without which a reader would not take the paragraph as part of the
    // cell.
    p->flags |= 1u << 7;
    if (const int cell = WpCellOfBead(c->wp, bead); cell && classAt(c, cell) == ED_CELL_END)
      hMargin = static_cast<EdCellEndBead*>(beadAt(c, cell))->attrs->leftCellMargin;
  }
  // Outside a table and with nothing set there is nothing to compute, so the style lookup is
  // saved. When the style is not found, its values count as zero.
  if (inTable || g->paraMask || haveOwn) {
    WpParaAttrs style{};
    if (styleName)
      if (WpStyleInfo* info = WpGetStyleInfo(c->wp, styleName)) style = info->paraAttrs;
    convertParaGroup(c, *g, style, inTable, hMargin, p, ownLineSpacing, haveOwn);
  }
  convertParaBorders(c, *borders, p);
}

template <class R>
void convertOwnTabs(const R* rec, FtrParaAttr* p) {
  // Tabs are copied only when the record is marked as having its own. Otherwise the tab bit stays
  // clear and the style's stops can still be merged in.
  if (rec->localTabs == -1) convertTabs(rec->numTabs, WpRecTabs(rec), p);
}

void convertFrameAttr(FtrContext* c, int bead, const WpFrameGroup& g, FtrFrameAttr* f) {
  *f = c->defFrame;
  // A record that is not a frame of type 2 ends with the defaults, -1 in the position codes, and
  // writeFrameAttr then writes nothing. The reset also drops what f held before.
  if (g.frameType != 2) return;
  const WpFrameAttrs& v = g.v;
  const uint32_t bits = v.frameBits;
  const int wrap = int(bits & 3);
  f->wrap = wrap == 1 ? 1 : wrap == 2 ? 2 : 0;
  // The page size to assume when the bead has no section, in thousandths of an inch: 12240 twips
  // come to 8500 and 15840 to 11000. Margins then count as 0.
  int pageW = 12240 * 1000 / 1440, pageH = 15840 * 1000 / 1440, lm = 0, rm = 0, tm = 0, bm = 0, gutter = 0;
  if (const int s = EdGetSectionOfBead(c->wp, bead); s && classAt(c, s) == ED_SECTION) {
    auto* sb = static_cast<EdSectionBead*>(beadAt(c, s));
    pageW = sb->orientation == 1 ? sb->pageHeight : sb->pageWidth;
    pageH = sb->orientation == 1 ? sb->pageWidth : sb->pageHeight;
    lm = sb->leftMargin, rm = sb->rightMargin, tm = sb->topMargin, bm = sb->bottomMargin, gutter = sb->bindingMargin;
  }
  // Finds what the horizontal position is measured from: 1 the margins, 0 the page, anything else
  // the column. usableW is the width of that area; for a column it stays 0, which turns off the
  // conversion from the right edge below.
  const int href = int((bits >> 5) & 3);
  int usableW = 0;
  if (href == 1) f->href = 2, usableW = pageW - lm - rm - gutter;
  else if (href == 0) f->href = 1, usableW = pageW;
  else f->href = 0;
  const bool widthSet = bits & (1u << 11);
  switch ((bits >> 2) & 7) {
    case 0: f->hpos = 4, f->hoffset = FtrTwips(v.xpos); break;
    case 1: f->hpos = 0; break;
    // Right alignment with a distance from the right edge, for which the writer has no word. If
    // the frame's width is known, it becomes an offset from the left: 8500 - (500 + 2000) gives
    // 6000, or 8640 twips. If not, a page-based frame at least half the right margin away from the
    // edge is aligned to the margin instead.
    case 2:
      f->hpos = 3;
      if (v.xpos != 0 && usableW) {
        if (widthSet) f->hpos = 4, f->hoffset = FtrTwips(usableW - (v.xpos + v.width));
        else if (f->href == 1 && rm / 2 <= v.xpos) f->href = 2;
      }
      break;
    case 3: f->hpos = 2; break;
    default: f->hpos = 1; break;
  }
  const int vref = int((bits >> 9) & 3);
  int usableH = 0;
  if (vref == 1) f->vref = 2, usableH = pageH - tm - bm;
  else if (vref == 0) f->vref = 1, usableH = pageH;
  else f->vref = 0;
  const int heightKind = int((bits >> 12) & 3);
  // The same scheme downward: 1 is centred, 2 is at the bottom, the rest is an offset from the
  // top. A distance from the bottom can be turned round only when the height is fixed; otherwise
  // the frame may move from the page to the margin as reference.
  switch ((bits >> 7) & 3) {
    case 1: f->vpos = 0; break;
    case 2:
      f->vpos = 3;
      if (v.ypos != 0 && usableH) {
        if (heightKind == 1 || heightKind == 3) f->vpos = 1, f->voffset = FtrTwips(usableH - (v.ypos + v.height));
        else if (f->vref == 1 && bm / 2 <= v.ypos) f->vref = 2;
      }
      break;
    default: f->vpos = 1, f->voffset = FtrTwips(v.ypos); break;
  }
  f->width = widthSet ? FtrTwips(v.width) : 0;
  // RTF reads a negative \absh as an exact height and a positive one as a minimum. Height kinds 1
  // and 3 are exact, so 1000 becomes -1440; kind 2 is a minimum, and otherwise 0 leaves the height
  // to the content.
  f->height = heightKind == 1 || heightKind == 3 ? -FtrTwips(v.height) : heightKind == 2 ? FtrTwips(v.height) : 0;
  f->hdist = FtrTwips(v.leftFrameMargin);
  f->vdist = FtrTwips(v.topFrameMargin);
}

// Null for an unknown number. The writers then go on without a style, comparing text with the
// document defaults.
FtrStyle* styleByNumber(FtrContext* c, int number) {
  for (FtrStyle* s : c->styles)
    if (s->number == number) return s;
  return nullptr;
}
FtrStyle* styleByName(FtrContext* c, const char* name) {
  if (!name) return nullptr;
  for (FtrStyle* s : c->styles)
    if (s->name == name) return s;
  return nullptr;
}

// A style's own attributes over what its record holds already.
void applyStyleBead(FtrContext* c, int bead, FtrStyle* s, int depth);

// Puts the base style's attributes into s before its own go on top. The lookup by name finds only
// styles that buildStyles has finished, so whether a base is copied whole or worked out again
// depends on its place in the document.
void applyBase(FtrContext* c, const char* baseName, FtrStyle* s, int depth) {
  if (!baseName || depth > 64) return;
  if (FtrStyle* base = styleByName(c, baseName)) {
    // An earlier style: its record already holds its whole chain.
    s->text = base->text, s->para = base->para, s->frame = base->frame;
    return;
  }
  // A later style: its attributes through a private copy of its chain, which the
  // depth bound keeps from looping.
  const int b = EdFindStyleByName(c->wp, baseName);
  if (b && classAt(c, b) == ED_STYLE) applyStyleBead(c, b, s, depth + 1);
}

void applyStyleBead(FtrContext* c, int bead, FtrStyle* s, int depth) {
  auto* sb = static_cast<EdStyleBead*>(beadAt(c, bead));
  // The base must come first: the conversions after it overwrite only what this style sets itself.
  applyBase(c, sb->attrs->parentName, s, depth);
  convertTextGroup(c, sb->attrs->text, &s->text);
  const int number = s->para.style;
  convertParaAttr(c, bead, &s->para);
  s->para.style = number;
  convertOwnTabs(sb->attrs, &s->para);
  // Tested here because convertFrameAttr begins by resetting the frame; calling it for a style
  // without one would wipe out the frame taken from the base.
  if (sb->attrs->frame.frameType == 2) convertFrameAttr(c, bead, sb->attrs->frame, &s->frame);
}

// Builds the style records for the beads from first up to, but not including, end. It must run
// before the flow is walked, since newTextPara looks up style numbers in this list.
void buildStyles(FtrContext* c, int first, int end) {
  int next = 1;
  for (int i = first; i < end; ++i) {
    if (classAt(c, i) != ED_STYLE) continue;
    auto* sb = static_cast<EdStyleBead*>(beadAt(c, i));
    auto* s = c->make<FtrStyle>();
    s->name = sb->attrs->styleName ? sb->attrs->styleName : "";
    // Number 0 is kept for Normal, which the writer gives no \s word. The others count from 1 in
    // document order whether or not a Normal exists.
    s->number = s->name == "Normal" ? 0 : next++;
    s->next = s->number;
    s->bead = i;
    s->baseName = sb->attrs->parentName;
    s->frame = c->defFrame;
    applyStyleBead(c, i, s, 0);
    // Added only once complete, so that applyBase never copies a half-filled record, not even when
    // a style names itself as its base.
    c->styles.push_back(s);
  }
  // A second pass, because a base may stand later in the list and has no number until the loop
  // above is done. A style based on itself gets no base.
  for (FtrStyle* s : c->styles)
    if (FtrStyle* base = styleByName(c, s->baseName); base && base != s) s->basedOn = base->number;
}

// ---------------------------------------------------------------------------
// The walk.

FtrItem* addItem(FtrContext* c, int kind) {
  auto* it = c->make<FtrItem>();
  it->kind = kind;
  c->build.items.push_back(it);
  return it;
}

// Sets the outer flow aside and starts an empty one, so that a header or footnote met in
// mid-paragraph does not mix its runs and rows with those around it. Each call needs its popState.
// The list is allocated apart from the build state, so a caller can keep its pointer past the pop.
void pushState(FtrContext* c) {
  c->stack.push_back(c->build);
  c->build = FtrBuild{};
  c->build.paras = c->make<FtrParaList>();
}
void popState(FtrContext* c) {
  if (c->stack.empty()) FtrError("Too many end destination calls");
  c->build = c->stack.back();
  c->stack.pop_back();
}

void walkFlow(FtrContext* c, int first, int end);

// Headers, footnotes and picture objects are looked for after this bead, behind the document's
// flows.
int lastFlowEnd(FtrContext* c) { return EdTrySearchBackForBeadType(c->wp, c->wp->numBeads - 1, ED_FLOW_END, 1); }

// A named start bead after the document's last FLOW_END.
int findNamed(FtrContext* c, int startClass, const char* name) {
  // If there is no flow end, the search index starts at 1 and the test i > 1 ends the loop at
  // once.
  for (int i = lastFlowEnd(c) + 1; i > 1 && i < c->wp->numBeads; ++i) {
    if (classAt(c, i) != startClass) continue;
    if (std::strcmp(static_cast<EdNamedStartBead*>(beadAt(c, i))->name, name) == 0) return i;
  }
  return 0;
}

// Turns the runs gathered so far into a paragraph and leaves the gathering list empty for the next
// one. Bead 0 gives a paragraph with default attributes.
FtrPara* newTextPara(FtrContext* c, int paragraphBead) {
  auto* p = c->make<FtrPara>();
  p->items = std::move(c->build.items);
  c->build.items.clear();
  p->frame = c->defFrame;
  if (!paragraphBead) return p;
  auto* pb = static_cast<EdParagraphBead*>(beadAt(c, paragraphBead));
  if (pb->attrs->styleName) {
    const int sbead = EdFindStyleByName(c->wp, pb->attrs->styleName);
    // The style is matched by its bead, not by name. One that is named but not found is marked as
    // having no style, instead of passing for style 0, Normal.
    p->attr.style = FTR_NO_STYLE;
    for (FtrStyle* s : c->styles)
      if (s->bead == sbead) p->attr.style = s->number;
  }
  convertParaAttr(c, paragraphBead, &p->attr);
  convertOwnTabs(pb->attrs, &p->attr);
  convertFrameAttr(c, paragraphBead, pb->attrs->frame, &p->frame);
  return p;
}

// A paragraph bead closes the paragraph: the runs before it are its content. Inside a row the
// result goes to the current cell, otherwise to the flow, and there it also ends the open table,
// so that a later row starts a new one.
void endParagraph(FtrContext* c, int bead) {
  FtrPara* p = newTextPara(c, bead);
  if (c->build.inTable && c->build.cellParas) {
    c->build.cellParas->push_back(p);
  } else {
    c->build.paras->push_back(p);
    c->build.table = nullptr;
  }
  // Kept for runs that reach the end of a section, header or footnote without a paragraph bead;
  // they are given the attributes of this last one.
  c->lastParagraph = bead;
}

// The extra cell at the end of each row: one empty paragraph with the in-table flag, which puts
// \intbl before the row's end. It is not counted in row->cells and gets no cell definition.
FtrCell* newClosingCell(FtrContext* c) {
  auto* cell = c->make<FtrCell>();
  auto* p = c->make<FtrPara>();
  p->attr.flags |= 1u << 7;
  p->frame = c->defFrame;
  cell->paras.push_back(p);
  return cell;
}

void startRow(FtrContext* c, int bead) {
  c->build.inTable = true;
  auto* row = c->make<FtrRow>();
  row->cellList.push_back(newClosingCell(c));
  auto* rb = static_cast<EdRowStartBead*>(beadAt(c, bead));
  // The two codes are crossed over: the bead's 1 is centred, which the writer knows as 2, and its
  // 2 is right, the writer's 1.
  row->attr.align = rb->justify == 1 ? 2 : rb->justify == 2 ? 1 : 0;
  row->attr.left = FtrTwips(rb->leftIndent);
  switch (rb->heightMode) {
    // As with \trrh in RTF, a negative height is exact and a positive one a minimum. Modes 1 and 3
    // are exact; a mode not listed leaves 0, and the height is then not written.
    case 1: row->attr.height = -FtrTwips(rb->height); break;
    case 2: row->attr.height = FtrTwips(rb->height); break;
    case 3: row->attr.height = -FtrTwips(rb->height); break;
    default: break;
  }
  row->attr.heading = rb->heading ? 1 : 0;
  // The first row makes a table entry in the flow; rows that follow without a paragraph between
  // them are chained to the last one. That chain is what writeTable walks.
  if (!c->build.table) {
    auto* t = c->make<FtrPara>();
    t->kind = 1;
    t->firstRow = row;
    c->build.paras->push_back(t);
    c->build.table = t;
  } else if (c->build.lastRow) {
    c->build.lastRow->next = row;
  }
  c->build.lastRow = row;
  c->build.cellParas = c->make<FtrParaList>();
}

void endCell(FtrContext* c, int bead) {
  auto* cb = static_cast<EdCellEndBead*>(beadAt(c, bead));
  FtrRow* row = c->build.lastRow;
  if (!row) {
    // A cell end outside any row: its paragraphs stay in the flow.
    if (c->build.cellParas)
      for (FtrPara* p : *c->build.cellParas) c->build.paras->push_back(p);
  } else {
    auto* cell = c->make<FtrCell>();
    if (c->build.cellParas) cell->paras = std::move(*c->build.cellParas);
    // RTF places cells by their right edge, measured across the row, so each width is added to the
    // edge before it: from 0, widths of 2000 and 3000 give 2880 and 7200 twips. The first cell
    // starts from the row's left indent.
    const int prevRight = row->cells ? row->cellList[size_t(row->cells) - 1]->attr.right : row->attr.left;
    const WpCellRec* r = cb->attrs;
    cell->attr.right = prevRight + FtrTwips(r->width);
    // Dedir side, RTF border index, flag.
    static const int sides[][3] = {{WP_BORDER_LEFT, 1, 2}, {WP_BORDER_RIGHT, 3, 4}, {WP_BORDER_TOP, 0, 1},
                                   {WP_BORDER_BOTTOM, 2, 8}};
    // Only sides with a visible line are recorded, as a cell has no inherited border that would
    // need turning off.
    for (const auto& s : sides) {
      const WpBorderLine& line = r->border.v.lines[s[0]];
      if (!(r->border.borderMask & (1u << s[0])) || line.width == 0) continue;
      cell->attr.borderFlags |= uint32_t(s[2]);
      FtrBorder& b = cell->attr.borders[s[1]];
      convertBorder(c, line, &b);
      b.space = FtrTwips(s[0] == WP_BORDER_TOP || s[0] == WP_BORDER_BOTTOM ? r->topCellMargin : r->leftCellMargin);
      if (r->border.v.dropShadow) b.word |= 1u << 10;
    }
    if (r->border.borderMask & WP_BM_SHADING) convertShading(c, r->border.v, &cell->attr.shading);
    const int align = r->cellAlign & 3;
    cell->attr.valign = align == 1 ? 2 : align == 2 ? 1 : 0;
    // Inserted at the count, which is just before the closing cell, so the closing cell stays last
    // and the count again points at it.
    row->cellList.insert(row->cellList.begin() + row->cells, cell);
    ++row->cells;
  }
  // Paragraphs after the last cell belong to the flow again. The table stays open, so a row that
  // follows directly joins it.
  if (cb->cellFlags & ED_CELL_LASTINROW) c->build.inTable = false;
  c->build.cellParas = c->make<FtrParaList>();
}

// Walks the named header or footer, or glossary entry, as a flow of its own and returns its
// paragraphs. Null when the name is empty or its start or end is not found, which the section
// shows as no header.
FtrParaList* getHdrFtr(FtrContext* c, const char* name, bool glossary) {
  if (!name || !*name) return nullptr;
  int start = 0, end = 0;
  if (glossary) {
    start = EdFindGlossaryByName(c->wp, name);
    if (start) end = EdTrySearchForBeadType(c->wp, start, ED_GLOSSARY_END, 0);
  } else {
    start = findNamed(c, ED_HDRFTR_START, name);
    if (start) end = EdTrySearchForBeadType(c->wp, start, ED_HDRFTR_END, 0);
  }
  if (!start || !end) return nullptr;
  pushState(c);
  walkFlow(c, start + 1, end);
  // Runs left without a paragraph bead would be lost with the popped state, so they are closed as
  // a paragraph here.
  if (!c->build.items.empty()) endParagraph(c, c->lastParagraph);
  FtrParaList* list = c->build.paras;
  popState(c);
  return list;
}

// The header (or footer) lists of a section: base is 0 for headers, 4 for footers.
void convertHdrFtr(FtrContext* c, const EdSectionBead* sb, FtrSectAttr* s, int base) {
  const int odd = base == 0 ? WP_HF_ODD_HEADER : WP_HF_ODD_FOOTER;
  const FtrSectAttr* prev = c->previous ? &c->previous->attr : nullptr;
  FtrParaList* main = nullptr;
  // The main slot has its own codes: 1 a header by name, 3 a glossary entry, 0 the previous
  // section's, anything else none. The lambda below reads the even and first-page slots
  // differently: there 0 means the main one, 1 the previous section's, 2 a name and 4 a glossary
  // entry.
  switch (sb->hdrFtrMode[odd]) {
    case 1: main = getHdrFtr(c, sb->hdrFtrName[odd], false); break;
    case 3: main = getHdrFtr(c, sb->hdrFtrName[odd], true); break;
    case 0: main = prev ? prev->hf[base] : nullptr; break;
    default: break;
  }
  s->hf[base] = main;
  // Of the four slots from base, the first is the main list, then come the left page, the right
  // page and the first page. Right pages share the main list by pointer.
  s->hf[base + 2] = main;
  auto other = [&](int slot, int prevSlot) -> FtrParaList* {
    switch (sb->hdrFtrMode[slot]) {
      case 0: return main;
      case 1: return prev ? prev->hf[prevSlot] : nullptr;
      case 2: return getHdrFtr(c, sb->hdrFtrName[slot], false);
      case 4: return getHdrFtr(c, sb->hdrFtrName[slot], true);
      default: return nullptr;
    }
  };
  const int even = odd + 1, firstPage = odd + 2;
  s->hf[base + 1] = other(even, base + 1);
  // Lists are compared by pointer, so two entries built separately count as different even with
  // equal text. One section with different left pages turns on facing pages for the whole
  // document, as RTF has a single switch for it. The writer reads that switch only after the full
  // walk, so earlier sections follow it too.
  if (s->hf[base + 1] != s->hf[base + 2]) s->facing = 1, c->info.doc.facing = 1;
  // A first page that is not special shows the ordinary header.
  s->hf[base + 3] = sb->hdrFtrMode[firstPage] == 0 ? main : other(firstPage, base + 3);
  if (s->hf[base + 3] != main) s->titlePage = 1;
}

// A section bead stands at the end of its section, so the paragraphs gathered up to here become
// the body, together with the footnotes met in them. Sizes the bead leaves at 0 keep the defaults.
// Ends by starting an empty flow for the next section.
void addSection(FtrContext* c, int bead) {
  auto* sec = c->make<FtrSection>();
  sec->body = std::move(*c->build.paras);
  FtrSectAttr& s = sec->attr;
  s = c->defSect;
  auto* sb = static_cast<EdSectionBead*>(beadAt(c, bead));
  // The bead's kinds 3 and 4 are odd and even page, which stand the other way round in RTF's list.
  // An unknown kind starts a new page.
  static const int breaks[] = {0, 1, 2, 4, 3};
  s.brk = sb->breakKind >= 0 && sb->breakKind <= 4 ? breaks[sb->breakKind] : 2;
  if (sb->columns > 1) s.cols = sb->columns, s.colSpace = FtrTwips(sb->gutterWidth);
  s.endnotesHere = 1;
  s.lineDist = 0;
  s.landscape = sb->orientation == 1 ? 1 : 0;
  // The bead stores the size of the upright page, so landscape swaps width and height.
  const int w = s.landscape ? sb->pageHeight : sb->pageWidth, h = s.landscape ? sb->pageWidth : sb->pageHeight;
  if (w) s.width = FtrTwips(w);
  if (h) s.height = FtrTwips(h);
  if (sb->leftMargin) s.left = FtrTwips(sb->leftMargin);
  if (sb->rightMargin) s.right = FtrTwips(sb->rightMargin);
  if (sb->topMargin) s.top = FtrTwips(sb->topMargin);
  if (sb->bottomMargin) s.bottom = FtrTwips(sb->bottomMargin);
  if (sb->bindingMargin) s.gutter = FtrTwips(sb->bindingMargin);
  if (c->headery) s.headery = c->headery;
  if (c->footery) s.footery = c->footery;
  // RTF also wants a page size and margins for the document as a whole, and the first section
  // supplies those it sets.
  if (c->info.sections.empty()) {
    FtrDocAttr& d = c->info.doc;
    if (w) d.width = s.width;
    if (h) d.height = s.height;
    if (sb->leftMargin) d.left = s.left;
    if (sb->rightMargin) d.right = s.right;
    if (sb->topMargin) d.top = s.top;
    if (sb->bottomMargin) d.bottom = s.bottom;
  }
  // Must run before c->previous moves to this section below, because slots that repeat the
  // previous section's headers read them through it.
  convertHdrFtr(c, sb, &s, 0);
  convertHdrFtr(c, sb, &s, 4);
  if (sb->pageNumCtl) {
    s.pgnRestart = 1;
    s.pgnStart = sb->pageNumVal;
  }
  // Maps the bead's numbering style to the order of RTF's words: plain numbers, capital letters,
  // small letters, capital Roman, small Roman. An unknown style keeps the default.
  static const int formats[] = {0, 3, 4, 1, 2};
  if (sb->pageNumFmt >= 0 && sb->pageNumFmt <= 4) s.pgnFormat = formats[sb->pageNumFmt];
  sec->footnotes = std::move(c->footnotes);
  c->footnotes.clear();
  c->info.sections.push_back(sec);
  c->previous = c->section = sec;
  c->build = FtrBuild{};
  c->build.paras = c->make<FtrParaList>();
}

bool startsWith(const std::string& s, const char* prefix, bool anyCase) {
  const size_t n = std::strlen(prefix);
  return s.size() >= n && (anyCase ? strncasecmp(s.c_str(), prefix, n) == 0 : s.compare(0, n, prefix) == 0);
}

// A double-quoted argument at *at (after spaces); false when there is none.
bool quoted(const std::string& s, size_t* at, std::string* out) {
  // The quotes stay in the result, so an empty argument has length 2. The position moves only on
  // success, which lets the caller read one argument after another. No escape is known: the next
  // quote ends the argument.
  size_t i = *at;
  while (i < s.size() && s[i] == ' ') ++i;
  if (i >= s.size() || s[i] != '"') return false;
  const size_t end = s.find('"', i + 1);
  if (end == std::string::npos) return false;
  *out = s.substr(i, end - i + 1);
  *at = end + 1;
  return true;
}
bool keyword(const std::string& s, size_t* at, const char* word) {
  size_t i = *at;
  while (i < s.size() && s[i] == ' ') ++i;
  if (!startsWith(s.substr(i), word, true)) return false;
  *at = i + std::strlen(word);
  return true;
}

// The RTF instruction of a field method; empty for none.
std::string fieldInstruction(const std::string& m, const EdFieldStartBead* f, bool* bookmark) {
  *bookmark = false;
  // An empty result writes no field code. The field's shown text is still walked by walkFlow, so
  // the date or time stays in the document as plain text.
  if (startsWith(m, "date", false) || startsWith(m, "DATE", false) || startsWith(m, "time", false) ||
      startsWith(m, "TIME", false))
    return "";
  if (startsWith(m, "username", false) || startsWith(m, "USERNAME", false)) return "USERNAME";
  if (startsWith(m, "number", false) || startsWith(m, "NUMBER", false))
    return std::string("SEQ ") + std::string(f->seriesName, strnlen(f->seriesName, sizeof f->seriesName));
  if (startsWith(m, "link", false) || startsWith(m, "LINK", false)) return "";
  if (startsWith(m, "include", true)) {
    const size_t sp = m.find(' ');
    return "INCLUDE " + (sp == std::string::npos ? std::string() : m.substr(sp));
  }
  if (startsWith(m, "page_number", true)) return "PAGE";
  if (startsWith(m, "page_count", true)) return "NUMPAGES";
  if (startsWith(m, "local_inset", true)) return "";
  if (startsWith(m, "hyper_target", true)) {
    // Starts after the 12 letters of the keyword. The quotes are then removed, so hyper_target
    // "top" gives the bookmark name top; an empty name makes no bookmark.
    size_t at = 12;
    std::string name;
    if (quoted(m, &at, &name) && name.size() > 2) {
      *bookmark = true;
      return name.substr(1, name.size() - 2);
    }
    return "";
  }
  // Only the one hyperlink macro is translated; for others the shown text remains. The second
  // passed argument is the target and the first a place within it, so passing "top" and then
  // "a.htm" gives HYPERLINK "a.htm" \l "top". An empty first argument leaves the \l part out.
  if (startsWith(m, "macro", true)) {
    size_t at = 5;
    std::string macro, a, b;
    if (!quoted(m, &at, &macro) || macro.size() != 15 || strcasecmp(macro.c_str(), "\"wp_hyperlink@\"") != 0)
      return "";
    if (!keyword(m, &at, "-pass") || !quoted(m, &at, &a) || !keyword(m, &at, "-pass") || !quoted(m, &at, &b))
      return "";
    // The switch's backslash is written escaped with the instruction.
    return "HYPERLINK " + b + (a.size() > 2 ? " \\l " + a : std::string());
  }
  return "";
}

// Finds the end that belongs to the field starting at start. Fields nest, so each inner start must
// be matched by its own end first. 0 when the beads run out.
int fieldEnd(FtrContext* c, int start) {
  int depth = 0;
  for (int i = start + 1; i < c->wp->numBeads; ++i) {
    const int k = classAt(c, i);
    if (k == ED_FIELD_START) ++depth;
    else if (k == ED_FIELD_END && depth-- == 0) return i;
  }
  return 0;
}
// Finds the bead between a field's method and its result, passing over the splits of inner fields.
// It gives up with 0 once the field's own end is passed, so a later field's split is not taken by
// mistake.
int fieldSplit(FtrContext* c, int start) {
  int depth = 0;
  for (int i = start + 1; i < c->wp->numBeads; ++i) {
    const int k = classAt(c, i);
    if (k == ED_FIELD_START) ++depth;
    else if (k == ED_FIELD_END) --depth;
    else if (k == ED_FIELD_SPLIT && depth == 0) return i;
    if (depth < 0) return 0;
  }
  return 0;
}

// The footnote reference at a footnote or footnote_body field; the bead the walk
// continues after.
int addFootnote(FtrContext* c, int bead) {
  // Adds the reference mark and, for type 4, walks the body the field names. The field's own
  // result text is skipped, because the writer puts RTF's automatic number there.
  auto* f = static_cast<EdFieldStartBead*>(beadAt(c, bead));
  const int split = fieldSplit(c, bead);
  if (!split) FtrError("footnote ref ED_FIELD_SPLIT not found");
  const int end = fieldEnd(c, bead);
  if (!end) FtrError("footnote ref ED_FIELD_END not found");
  bool endnote = false;
  if (f->fieldType == 4) {
    endnote = f->footnoteKind == 1;
    (endnote ? c->info.doc.hasEndnotes : c->info.doc.hasFootnotes) = 1;
  }
  FtrItem* ref = addItem(c, FTR_ITEM_FOOTNOTE);
  // The look of the mark comes from the text bead that opens the field's result.
  if (classAt(c, split + 1) == ED_TEXT) convertTextAttr(c, split + 1, &ref->attr);
  // A reference met inside a footnote gets its mark but no body. This also keeps a footnote that
  // refers to itself from being walked without end.
  if (f->fieldType == 4 && !c->walkingFootnote) {
    const std::string name(f->footnoteName, strnlen(f->footnoteName, sizeof f->footnoteName));
    const int start = findNamed(c, ED_FOOTNOTE_START, name.c_str());
    if (!start) FtrError("ED_FOOTNOTE_START not found");
    const int bodyEnd = EdTrySearchForBeadType(c->wp, start, ED_FOOTNOTE_END, 0);
    if (!bodyEnd) FtrError("ED_FOOTNOTE_END not found");
    c->walkingFootnote = true;
    pushState(c);
    walkFlow(c, start + 1, bodyEnd);
    if (!c->build.items.empty()) endParagraph(c, c->lastParagraph);
    FtrParaList* body = c->build.paras;
    popState(c);
    c->walkingFootnote = false;
    // The paragraph list has no place for the kind of note, so its first paragraph carries it for
    // writeFootnote.
    if (!body->empty()) body->front()->endnote = endnote;
    // Bodies are stored in the order of their references. The writer finds them by counting
    // references, so the two orders have to agree.
    c->footnotes.push_back(body);
  }
  return end;
}

std::string beadText(FtrContext* c, int bead) {
  return EdBeadText(static_cast<EdTextBead*>(beadAt(c, bead)));
}

// The method's text is expected in the bead right after the field start; without it, or without an
// RTF form for it, no start item is made.
void addFieldStart(FtrContext* c, int bead) {
  auto* f = static_cast<EdFieldStartBead*>(beadAt(c, bead));
  FtrItem* item = nullptr;
  if (classAt(c, bead + 1) == ED_TEXT) {
    bool bookmark = false;
    const std::string instruction = fieldInstruction(beadText(c, bead + 1), f, &bookmark);
    if (!instruction.empty()) {
      item = addItem(c, FTR_ITEM_FIELD_START);
      item->text = instruction;
      item->bookmark = bookmark;
      convertTextAttr(c, bead + 1, &item->attr);
    }
  }
  // Pushed even when null, so that each field end finds the entry of its own start and leaves out
  // its end item if there was no start item.
  c->openFields.push_back(item);
}

std::string cvtGe(FtrContext* c, const unsigned char* data, size_t length) {
  std::string text(reinterpret_cast<const char*>(data), length);
  // Cuts the text at its first zero byte, so the size reported below is that of the text the
  // reader really gets.
  text = text.c_str();
  kvDefaultSerifFont = "Times New Roman";
  // A fresh conversion state for each picture: the last one's buffers go first.
  mlCleanupCvt(c->ge, c->cvt);
  mlInit(c->ge, c->cvt);
  c->cvt->fileName = nullptr;
  c->cvt->inSize = static_cast<int32_t>(text.size());
  ResetCvtState(c->ge, c->cvt);
  std::string out;
  // Reads the drawing and, if that works, writes it as a metafile into a buffer that is copied and
  // then freed. Any failure leaves the result empty, and the picture is then written with its
  // sizes but no data.
  if (grRead(c->ge, c->cvt, text.c_str(), 0) == 0) {
    uint8_t* buffer = nullptr;
    int n = 0;
    if (wmfWriteToBuffer(c->ge, c->cvt, nullptr, false, &buffer, &n, true) == 0 && buffer && n > 0) {
      out.assign(reinterpret_cast<const char*>(buffer), size_t(n));
      while (!out.empty() && (out.back() == '\n' || out.back() == 0)) out.pop_back();
    }
    gfree(c->ge, buffer);
  }
  mlFreeDocument(c->ge);
  return out;
}

void addPicture(FtrContext* c, int bead) {
  auto* bm = static_cast<EdBitmapBead*>(beadAt(c, bead));
  int object = 0;
  for (int i = lastFlowEnd(c) + 1; bm->name && i > 1 && i < c->wp->numBeads; ++i)
    if (classAt(c, i) == ED_OBJECT && std::strcmp(static_cast<EdObjectBead*>(beadAt(c, i))->name, bm->name) == 0) {
      object = i;
      break;
    }
  auto* ob = object ? static_cast<EdObjectBead*>(beadAt(c, object)) : nullptr;
  // A picture with no object of its name, or one of another type, is replaced by the words
  // "Missing picture" in bold, so the gap shows in the output.
  if (!ob || ob->appType != 2) {
    FtrItem* t = addItem(c, FTR_ITEM_TEXT);
    t->text = "Missing picture";
    t->attr.props = 1, t->attr.mask1 = 1;
    return;
  }
  FtrItem* it = addItem(c, FTR_ITEM_PICTURE);
  double sx = bm->xScale, sy = bm->yScale;
  // A scale that rounds to 0 percent, such as 0.004, would make the picture vanish and put a zero
  // under the division below, so it counts as full size.
  if (std::lround(sx * 100) == 0) sx = 1.0;
  if (std::lround(sy * 100) == 0) sy = 1.0;
  const int mode = (bm->bitmapFlags >> ED_BM_CLIP_SHIFT) & 7;
  if (mode == 0) sx = sy = 1.0;
  if (sx > 0) it->scalex = int(std::lround(sx * 100));
  if (sy > 0) it->scaley = int(std::lround(sy * 100));
  // -1 means that no display size is set; the picture's original size is used.
  const int dw = bm->width != -1 ? bm->width : bm->picOrigWidth, dh = bm->height != -1 ? bm->height : bm->picOrigHeight;
  // In scaling mode 1 the display size is the picture's own size times its scale,
  // and a reader draws the goal times the scale: the goal is the size before it.
  const double gx = mode == 1 ? it->scalex / 100.0 : 1.0, gy = mode == 1 ? it->scaley / 100.0 : 1.0;
  // With a display width of 1000 and a scale of 50 percent, the goal is 2000, or 2880 twips, and
  // the reader's 50 percent brings it back to 1440.
  it->picwgoal = FtrTwips(dw / gx), it->pichgoal = FtrTwips(dh / gy);
  it->picw = int(std::lround(it->picwgoal * 1.464)), it->pich = int(std::lround(it->pichgoal * 1.464));
  // When the picture's original size is known, it replaces the estimate made from the display
  // size.
  if (bm->picOrigWidth || bm->picOrigHeight) {
    it->picw = int(std::lround(FtrTwips(bm->picOrigWidth) * 1.764));
    it->pich = int(std::lround(FtrTwips(bm->picOrigHeight) * 1.764));
  }
  it->text = cvtGe(c, EdBeadData(ob), ob->dataLen);
  // Outside scaling mode 1 the picture fills its display size, whatever its own
  // (a picture in a frame of another size): the goal is that size at 100 %, and a
  // reader draws the picture's own size scaled to it.
}

// Equations, which RTF's writer has no form for, and fields the run could not
// bring up to date: counted for the run's note.
int gLostEquations = 0, gOutdatedFields = 0;

// Turns the beads from first up to, but not including, end into items, paragraphs, rows and
// sections. Runs gather in the build state until a bead closes them. The walk calls itself through
// headers and footnotes, so state that must not leak goes through pushState.
void walkFlow(FtrContext* c, int first, int end) {
  for (int i = first; i < end; ++i) {
    switch (classAt(c, i)) {
      case ED_EQUATION: ++gLostEquations; break;
      case ED_TEXT: {
        FtrItem* t = addItem(c, FTR_ITEM_TEXT);
        t->text = beadText(c, i);
        convertTextAttr(c, i, &t->attr);
        // The face may come from a style, while the item's own attributes hold only what is set on
        // the run. The resolved attributes therefore decide whether the bytes are Symbol
        // characters.
        WpTextAttrs resolved{};
        WpResolveTextAttrs(c->wp, &resolved, i);
        t->symbolFace = resolved.face && std::strcmp(resolved.face, "Symbol") == 0;
        break;
      }
      case ED_PARAGRAPH: endParagraph(c, i); break;
      case ED_BITMAP: addPicture(c, i); break;
      case ED_COLUMN_BREAK: addItem(c, FTR_ITEM_COLUMN); break;
      case ED_PAGE_BREAK: addItem(c, FTR_ITEM_PAGE); break;
      case ED_ROW_START: startRow(c, i); break;
      case ED_CELL_END: endCell(c, i); break;
      case ED_SECTION:
        // addSection starts an empty build state, so runs with no paragraph bead after them must
        // be closed first or they would be lost.
        if (classAt(c, i - 1) != ED_PARAGRAPH && !c->build.items.empty()) endParagraph(c, c->lastParagraph);
        addSection(c, i);
        break;
      case ED_FIELD_START: {
        auto* f = static_cast<EdFieldStartBead*>(beadAt(c, i));
        if (f->fieldType == 4 || f->fieldType == 5) {
          // Moves on to the footnote field's end bead; the loop's own step then goes past it, so
          // the case for field ends never sees it.
          i = addFootnote(c, i);
          break;
        }
        addFieldStart(c, i);
        const int split = fieldSplit(c, i);
        if (!split) FtrError("ED_FIELD_SPLIT not found");
        // Skips the method, which is not text of the document. The result after the split is
        // walked like other content, up to the field's end.
        i = split;
        if (f->fieldType == 19 && classAt(c, i + 1) == ED_TEXT) ++i;
        break;
      }
      case ED_FIELD_END:
        // An end with no open field is passed over without an error.
        if (!c->openFields.empty()) {
          FtrItem* start = c->openFields.back();
          c->openFields.pop_back();
          if (start) addItem(c, FTR_ITEM_FIELD_END)->start = start;
        }
        break;
      default: break;
    }
  }
}

}  // namespace

void FtrWpInput(FtrContext* c) {
  // The instance's pooled attributes were made with it.
  c->wp->magic = WPX_MAGIC;
  WpReadInfo info;
  KvReadInputDocument("docrtf", c->input.c_str(), c->wp, &info);
  // These passes work on the beads, so they have to be finished before the walk reads them into
  // the model.
  WpCompileAllFields(c->wp);
  gOutdatedFields = WpEvaluateListLabels(c->wp);
  FtrWalkDocument(c);
}

// Builds the model in the order its parts depend on each other: document settings, then styles,
// then the main flow, each searched for from where the previous part was found. A missing one of
// these ends the program.
void FtrWalkDocument(FtrContext* c) {
  WPX* wp = c->wp;
  const int doc = EdGenericSearchForBeadType(wp, 1, ED_DOCUMENT_START, wp->beads, 0, ED_STYLE_START);
  if (!doc) FtrError("ED_DOCUMENT_START not found");
  auto* ds = static_cast<EdDocumentStartBead*>(beadAt(c, doc));
  if (ds->facingPages) c->info.doc.facing = 1;
  if (ds->headerMargin) c->headery = FtrTwips(ds->headerMargin);
  if (ds->footerMargin) c->footery = FtrTwips(ds->footerMargin);
  // Set before the styles are built, because the conversion of their indents already uses it, as
  // addSection later uses the header and footer distances.
  c->levelIndent = ds->levelIndent;
  const int styles = EdGenericSearchForBeadType(wp, doc, ED_STYLE_START, wp->beads, 0, ED_STYLE_END);
  if (!styles) FtrError("ED_STYLE_START not found");
  const int stylesEnd = EdTrySearchForBeadType(wp, styles, ED_STYLE_END, 0);
  if (!stylesEnd) FtrError("ED_STYLE_END not found");
  buildStyles(c, styles + 1, stylesEnd);
  const int flow = EdTrySearchForBeadType(wp, stylesEnd, ED_FLOW_START, 0);
  if (!flow) FtrError("ED_FLOW_START not found");
  const int flowEnd = EdTrySearchForBeadType(wp, flow, ED_FLOW_END, 0);
  if (!flowEnd) FtrError("ED_FLOW_END not found");
  c->build = FtrBuild{};
  c->build.paras = c->make<FtrParaList>();
  walkFlow(c, flow + 1, flowEnd);
  const int vars = EdTrySearchForBeadType(wp, flowEnd, ED_DOCVARS_START, 0);
  // Damaged document variables cost only the title, author and comment: a message goes to stderr
  // and the document is still written.
  if (!vars) {
    std::fputs("Corrupted Docvars Not Exported\n", stderr);
    return;
  }
  if (!EdTrySearchForBeadType(wp, vars, ED_DOCVARS_END, 0)) {
    std::fputs("Corrupt DocVars not Exported\n", stderr);
    return;
  }
  std::string title = c->input;
  // Both kinds of slash separate directories here, so docs\plan.doc gives the title plan.doc.
  for (char& ch : title)
    if (ch == '\\') ch = '/';
  c->info.title = title.substr(title.find_last_of('/') == std::string::npos ? 0 : title.find_last_of('/') + 1);
  const char* user = Agetuser();
  c->info.author = user && *user ? user : "???";
  char comment[128];
  std::snprintf(comment, sizeof comment, "%s %.2f (build %s) #%d", "Release", 5.0, "1416005", 18);
  c->info.comment = std::string("Created by CorvexWare ") + comment + "  RTF Export Filter";
  c->info.haveTitle = c->info.haveAuthor = c->info.haveComment = true;
}

// ---------------------------------------------------------------------------
// The writer.

namespace {

// What the writer must remember between items. FtrWriteStream resets it for each document; the
// footnote count starts again with each section.
struct WriterState {
  bool writingFootnote = false;
  int footnoteCount = 0;
  const FtrSection* section = nullptr;
  std::vector<std::string> bookmarks;  // names of open bookmarks, by nesting
};
WriterState gW;

// Writes only attributes that are marked as given and differ from the base, which is what the
// reader has in force at that point: the paragraph style's text, or the document defaults when
// there is none. In a bold style a run marked as not bold gives \b0, and a bold one gives nothing.
void writeTextAttr(FtrContext* c, const FtrTextAttr& t, const FtrTextAttr* baseRecord) {
  const FtrTextAttr& base = baseRecord ? *baseRecord : c->defText;
  // Flag properties: mask bit, property bit, control word.
  static const int flags[][3] = {{1, 0, 1}, {2, 1, 2}, {4, 2, 3}, {16, 6, 4}, {32, 7, 5}, {64, 8, 6}, {128, 9, 7}};
  for (const auto& f : flags) {
    if (!(t.mask1 & uint32_t(f[0]))) continue;
    const bool on = t.props & (1u << f[1]), was = base.props & (1u << f[1]);
    if (on != was) word(G_CHAR, f[2], on ? FTR_NO_VALUE : 0);
  }
  if (t.mask2 & 1) {
    const bool on = t.props & (1u << 10), was = base.props & (1u << 10);
    if (on != was) word(G_CHAR, 8, on ? FTR_NO_VALUE : 0);
  }
  const int raise = int((t.props >> 11) & 63), lower = int((t.props >> 17) & 63);
  if ((t.mask2 & 2) && raise != int((base.props >> 11) & 63)) word(G_CHAR, 17, raise);
  if ((t.mask2 & 4) && lower != int((base.props >> 17) & 63)) word(G_CHAR, 18, lower);
  const int ul = int((t.props >> 3) & 7), baseUl = int((base.props >> 3) & 7);
  if ((t.mask1 & 8) && ul != baseUl) {
    if (ul == 0) {
      if (baseUl == 1) word(G_CHAR, 12, 0);
      else word(G_CHAR, 16);
    } else {
      static const int words[] = {0, 12, 13, 14, 15};
      word(G_CHAR, words[ul <= 4 ? ul : 1]);
    }
  }
  const int font = int(t.props >> 23);
  if ((t.mask2 & 8) && font != int(base.props >> 23)) word(G_CHAR, 9, font);
  if ((t.mask2 & 64) && t.size != base.size) word(G_CHAR, 10, int(t.size));
  if ((t.mask2 & 16) && t.color != base.color) word(G_CHAR, 20, int(t.color));
  if (t.lang) word(G_CHAR, 23, t.lang);
}

// Describes one line for the side word the caller has just written, since RTF applies these words
// to the side named last. A colour of 0 is the automatic one and is left out.
void writeBorder(const FtrBorder& b) {
  static const int styles[] = {7, 11, 8, 10};
  word(G_BORDER, styles[b.word & 3]);
  if (b.word & (1u << 10)) word(G_BORDER, 9);
  if (const int color = int((b.word >> 11) & 255)) word(G_BORDER, 15, color);
  if (b.space) word(G_BORDER, 13, b.space);
  word(G_BORDER, 14, int((b.word >> 2) & 255));
  delimiter();
}

void writeShading(const FtrShading& s, bool cell) {
  // Neither a percentage nor a pattern means no shading, and the colours are then left out as
  // well.
  if (!s.percent && !s.pattern) return;
  if (s.percent) {
    // RTF counts shading in hundredths of a percent, so 20 is written as 2000.
    word(G_BORDER, cell ? 35 : 16, s.percent * 100);
  } else if (!cell) {
    word(G_BORDER, s.pattern);
  } else {
    static const int cellWords[] = {36, 37, 38, 39, 40, 41};  // 17..22 and 23..27 by their kind
    const int p = s.pattern;
    if (p >= 17 && p <= 21) word(G_BORDER, cellWords[p - 17]);
    else if (p >= 23 && p <= 27) word(G_BORDER, cellWords[p - 23]);
    else if (p == 22) word(G_BORDER, 41);
    else if (p == 28) word(G_BORDER, 47);
  }
  if (s.fg) word(G_BORDER, cell ? 48 : 29, s.fg);
  if (s.bg) word(G_BORDER, cell ? 49 : 30, s.bg);
  delimiter();
}

// Copies from the style what the paragraph does not set, and marks it as set. This is needed
// because \pard clears a reader's paragraph settings and \s only names a style: the style's
// attributes have to be written out with each paragraph.
void mergeStyleParaAttr(FtrParaAttr* p, const FtrParaAttr& s) {
  auto take = [](uint32_t* mask, uint32_t smask, uint32_t bit) {
    if (!(*mask & bit) && (smask & bit)) {
      *mask |= bit;
      return true;
    }
    return false;
  };
  // Alignment is a two-bit field at bits 1 and 2, so it moves as a whole with one mask bit.
  if (take(&p->mask1, s.mask1, 2)) p->flags = (p->flags & ~6u) | (s.flags & 6u);
  static const uint32_t flagBits[][2] = {{4, 3}, {8, 4}, {16, 5}, {32, 6}};
  for (const auto& f : flagBits)
    if (take(&p->mask1, s.mask1, f[0])) p->flags = (p->flags & ~(1u << f[1])) | (s.flags & (1u << f[1]));
  // The order of both lists has to follow the bits of mask2, from the first-line indent at 1 to
  // the line spacing multiple at 64.
  int32_t* mine[] = {&p->fi, &p->li, &p->ri, &p->sb, &p->sa, &p->sl, &p->mult};
  const int32_t theirs[] = {s.fi, s.li, s.ri, s.sb, s.sa, s.sl, s.mult};
  for (int i = 0; i < 7; ++i)
    if (take(&p->mask2, s.mask2, 1u << i)) *mine[i] = theirs[i];
  // Tab stops are taken as a whole list; the paragraph's stops and the style's are never mixed.
  if (take(&p->mask3, s.mask3, 2)) {
    p->tabCount = s.tabCount;
    std::memcpy(p->tabs, s.tabs, sizeof p->tabs);
  }
  // Mask bit, flag, border index.
  static const uint32_t borders[][3] = {{8, 1, 0}, {16, 2, 1}, {32, 8, 2}, {64, 4, 3}, {128, 16, 4}};
  for (const auto& b : borders)
    if (take(&p->mask3, s.mask3, b[0])) {
      p->borderFlags = (p->borderFlags & ~b[1]) | (s.borderFlags & b[1]);
      p->borders[b[2]] = s.borders[b[2]];
    }
}

// Takes the attributes by value because the style is merged into this copy; the model stays as it
// was. A negative style is how writeStylesheet asks for the attributes alone, without \pard and
// the merge.
void writeParaAttr(FtrContext* c, FtrParaAttr p) {
  if (p.style >= 0) {
    word(G_PARA, 0);
    word(G_CHAR, 0);
    delimiter();
    if (p.style != 0) word(G_PARA, 1, p.style);
    if (FtrStyle* s = styleByNumber(c, p.style)) mergeStyleParaAttr(&p, s->para);
    // If only one of the two indents is given, the other counts as 0 and both are marked. A left
    // indent of 720 alone then gives \fi-720 and \li720, so the first line starts at the margin.
    const bool fiSet = p.mask2 & 1, liSet = p.mask2 & 2;
    if (fiSet != liSet) {
      if (!fiSet) p.fi = 0;
      else p.li = 0;
      p.mask2 |= 3;
    }
  }
  const int align = int((p.flags >> 1) & 3);
  if (align == 1) word(G_PARA, 3);
  else if (align == 2) word(G_PARA, 5);
  else if (align == 3) word(G_PARA, 4);
  if (p.flags & (1u << 3)) word(G_PARA, 16);
  if (p.flags & (1u << 4)) word(G_PARA, 15);
  if (p.flags & (1u << 5)) word(G_PARA, 13);
  if (p.flags & (1u << 6)) word(G_PARA, 14);
  // The model measures the first line from the margin, RTF from the left indent: 1080 with a left
  // indent of 720 is written as \fi360.
  if ((p.mask2 & 3) && p.fi != p.li) word(G_PARA, 6, p.fi - p.li);
  if (p.li) word(G_PARA, 7, p.li);
  if (p.ri) word(G_PARA, 8, p.ri);
  if (p.sb) word(G_PARA, 9, p.sb);
  if (p.sa) word(G_PARA, 10, p.sa);
  if (p.sl) word(G_PARA, 11, p.sl);
  if (p.mask2 & 64) word(G_PARA, 29, p.mult);
  if (p.mask3 & 2)
    for (int i = 0; i < p.tabCount && i < FTR_MAX_TABS; ++i) {
      // A stop's kind and leader have to come before its \tx, which is the word that sets the
      // stop. Kind 0, left, has no word of its own.
      static const int kinds[] = {0, 19, 20, 21};
      static const int leaders[] = {0, 23, 24, 25, 26, 27};
      if (const int k = p.tabs[i][1]; k >= 1 && k <= 3) word(G_PARA, kinds[k]);
      if (const int l = p.tabs[i][2]; l >= 1 && l <= 5) word(G_PARA, leaders[l]);
      word(G_PARA, 18, p.tabs[i][0]);
    }
  // Mask bit, flag, border index, control word: top, left, right, bottom, between.
  static const int borders[][4] = {{8, 1, 0, 0}, {16, 2, 1, 2}, {64, 4, 3, 3}, {32, 8, 2, 1}, {128, 16, 4, 6}};
  for (const auto& b : borders) {
    // A side that neither the paragraph nor its style sets is left out. One that is set to no
    // border is written with 0.
    if (!(p.mask3 & uint32_t(b[0]))) continue;
    if (p.borderFlags & uint32_t(b[1])) {
      word(G_BORDER, b[3]);
      writeBorder(p.borders[b[2]]);
    } else {
      word(G_BORDER, b[3], 0);
    }
  }
  writeShading(p.shading, false);
  if (p.flags & (1u << 7)) word(G_PARA, 12);
}

void writeFrameAttr(FtrContext* c, const FtrFrameAttr& f) {
  const FtrFrameAttr& d = c->defFrame;
  // An untouched frame record means that the paragraph is not framed, and no frame word may
  // appear, since any of them would make it one.
  if (sameBytes(f, d)) return;
  if (f.width) word(G_FRAME, 11, f.width);
  if (f.height) word(G_FRAME, 12, f.height);
  if (f.href != d.href) word(G_FRAME, f.href == 1 ? 17 : f.href == 0 ? 18 : 16);
  switch (f.hpos) {
    case 0: word(G_FRAME, 1); break;
    case 1: word(G_FRAME, 2); break;
    case 2: word(G_FRAME, 4); break;
    case 3: word(G_FRAME, 5); break;
    case 4:
      // An offset of 0 is written as \posxl, the left edge of the reference area, and further down
      // the vertical one as \posyt in the same way.
      if (f.hoffset) word(G_FRAME, 0, f.hoffset);
      else word(G_FRAME, 3);
      break;
    default: break;
  }
  int vpos = f.vpos;
  // For a frame measured from its paragraph only that reference is written; the vertical position
  // is set back to the default and so left out.
  if (f.vref != d.vref) {
    word(G_FRAME, f.vref == 1 ? 14 : f.vref == 2 ? 13 : 15);
    if (f.vref == 0) vpos = d.vpos;
  }
  if (vpos != d.vpos) switch (vpos) {
      case 1:
        if (f.voffset) word(G_FRAME, 6, f.voffset);
        else word(G_FRAME, 8);
        break;
      case 0: word(G_FRAME, 9); break;
      case 2: word(G_FRAME, 7); break;
      case 3: word(G_FRAME, 10); break;
      default:
        if (f.voffset) word(G_FRAME, 6, f.voffset);
        break;
    }
  if (f.wrap != d.wrap) {
    if (f.wrap == 1) word(G_FRAME, 19);
    else if (f.wrap == 2) word(G_FRAME, 24);
  }
  // A single distance serves both directions when they are equal; otherwise each one that is not 0
  // gets its own word.
  if (f.hdist != f.vdist) {
    if (f.hdist) word(G_FRAME, 21, f.hdist);
    if (f.vdist) word(G_FRAME, 22, f.vdist);
  } else {
    word(G_FRAME, 20, f.hdist);
  }
}

void writeParagraphs(FtrContext* c, const FtrParaList& list, bool footnoteBody, bool cell);

// Writes the body that belongs to the reference just written, taking the next one in the section's
// list. If there is none, an empty footnote is written. While the flag is set, references inside
// the body write only their mark.
void writeFootnote(FtrContext* c, bool endnote) {
  const FtrSection* s = gW.section;
  const FtrParaList* body = s && size_t(gW.footnoteCount) < s->footnotes.size() ? s->footnotes[size_t(gW.footnoteCount)] : nullptr;
  gW.writingFootnote = true;
  open();
  word(G_SPECIAL, 22);
  word(G_DEST, 2);
  // \ftnalt makes the note an endnote. The kind was left on the first paragraph of the body by
  // addFootnote.
  if (endnote || (body && !body->empty() && body->front()->endnote)) word(G_PARA, 28);
  delimiter();
  if (body) writeParagraphs(c, *body, true, false);
  close();
  gW.writingFootnote = false;
  ++gW.footnoteCount;
}

// A record of zeros means that the run sets nothing itself, so it needs no group around it.
bool anyBytes(const FtrTextAttr& t) {
  static const FtrTextAttr zero{};
  return !sameBytes(t, zero);
}

void writeItem(FtrContext* c, const FtrItem& it, int style) {
  // The style's text is what writeParagraph has put in force, so it is the base each run is
  // compared with.
  FtrStyle* s = styleByNumber(c, style);
  const FtrTextAttr* base = s ? &s->text : nullptr;
  switch (it.kind) {
    case FTR_ITEM_TEXT: {
      if (it.text.empty()) return;
      // The braces end the run's attributes with it, so the next run again starts from the style's
      // text. That is what makes writing only the differences correct.
      const bool group = anyBytes(it.attr);
      if (group) {
        open();
        writeTextAttr(c, it.attr, base);
        delimiter();
      }
      for (unsigned char ch : it.text)
        if (it.symbolFace) putSymbolChar(ch);
        else FtrEmit(FTR_CHAR, ch, 0, 0);
      if (group) close();
      return;
    }
    case FTR_ITEM_FIELD_START:
      // A bookmark is not a field in RTF but a pair of named marks. Its name is kept on the stack,
      // because the end mark has to repeat it.
      if (it.bookmark) {
        gW.bookmarks.push_back(it.text);
        open();
        word(G_SPECIAL, 22);
        word(G_DEST, 27);
        FtrPutEscaped(it.text);
        close();
        return;
      }
      // Writes the instruction in a group of its own, then leaves two groups open, the field and
      // its result. The items that follow fall into the result until the end item closes both.
      open();
      word(G_DEST, 18);
      open();
      word(G_DEST, 19);
      if (anyBytes(it.attr)) {
        writeTextAttr(c, it.attr, base);
        delimiter();
      }
      delimiter();
      FtrPutEscaped(it.text);
      close();
      open();
      word(G_DEST, 20);
      delimiter();
      return;
    case FTR_ITEM_FIELD_END:
      if (it.start && it.start->bookmark) {
        const std::string name = gW.bookmarks.empty() ? it.start->text : gW.bookmarks.back();
        if (!gW.bookmarks.empty()) gW.bookmarks.pop_back();
        open();
        word(G_SPECIAL, 22);
        word(G_DEST, 28);
        FtrPutEscaped(name);
        close();
      } else {
        // One brace for the result and one for the field, both opened by the start item.
        close();
        close();
      }
      return;
    case FTR_ITEM_FOOTNOTE: {
      const bool group = anyBytes(it.attr);
      if (group) {
        open();
        writeTextAttr(c, it.attr, base);
        delimiter();
      }
      // The mark comes first and the note's text right after it, where RTF expects it. Within a
      // footnote only the mark is written.
      word(G_SPECIAL, 1);
      delimiter();
      if (group) close();
      if (!gW.writingFootnote) writeFootnote(c, false);
      return;
    }
    case FTR_ITEM_COLUMN: word(G_SPECIAL, 21); delimiter(); return;
    case FTR_ITEM_PAGE: word(G_SPECIAL, 9); delimiter(); return;
    case FTR_ITEM_PICTURE:
      open();
      word(G_DEST, 0);
      word(G_PICT, 1, 8);
      word(G_PICT, 3, it.picw);
      word(G_PICT, 4, it.pich);
      if (it.picwgoal) word(G_PICT, 5, it.picwgoal);
      if (it.pichgoal) word(G_PICT, 6, it.pichgoal);
      if (it.scalex != 100) word(G_PICT, 7, it.scalex);
      if (it.scaley != 100) word(G_PICT, 8, it.scaley);
      // The picture data goes straight to the file, so the words gathered before it must be
      // written out first.
      flush();
      if (!it.text.empty()) FtrPutLine(it.text.c_str());
      close();
      return;
    default: return;
  }
}

// The attributes of the last paragraph written. The fill of 255 bytes matches no ordinary record,
// so the first paragraph of a list, or the first after a table, writes its own in full.
struct Previous {
  FtrParaAttr para;
  FtrFrameAttr frame;
  Previous() { reset(); }
  void reset() {
    std::memset(&para, 255, sizeof para);
    std::memset(&frame, 255, sizeof frame);
  }
};

void writeTable(FtrContext* c, const FtrPara& t);

void writeParagraph(FtrContext* c, const FtrPara& p, bool same) {
  if (p.kind == 1) {
    writeTable(c, p);
    return;
  }
  // RTF carries paragraph settings over \par, so a paragraph equal to the one before it needs
  // none.
  if (!same) {
    writeParaAttr(c, p.attr);
    writeFrameAttr(c, p.frame);
    delimiter();
    // \plain has just cleared the character settings, so the style's text attributes are put in
    // force here. They stay in force for later equal paragraphs, as each run's changes end with
    // its group.
    if (FtrStyle* s = styleByNumber(c, p.attr.style)) {
      writeTextAttr(c, s->text, nullptr);
      delimiter();
    }
  }
  for (const FtrItem* it : p.items) writeItem(c, *it, p.attr.style);
}

void writeParagraphs(FtrContext* c, const FtrParaList& list, bool footnoteBody, bool cell) {
  Previous prev;
  for (size_t i = 0; i < list.size(); ++i) {
    const FtrPara& p = *list[i];
    if (p.kind == 1) {
      // The cells have changed the reader's paragraph settings in the meantime, so what was
      // written before the table no longer holds.
      prev.reset();
      writeParagraph(c, p, false);
      continue;
    }
    const bool same = sameBytes(p.attr, prev.para) && sameBytes(p.frame, prev.frame);
    prev.para = p.attr, prev.frame = p.frame;
    writeParagraph(c, p, same);
    const bool last = i + 1 == list.size();
    // The last paragraph of a footnote is ended by its closing brace and that of a cell by \cell.
    // A \par as well would add an empty line.
    if ((footnoteBody || cell) && last) continue;
    flush();
    word(G_SPECIAL, 11);
    delimiter();
  }
}

void writeCellDef(const FtrCell& cell) {
  // A cell without a right edge cannot be placed, so no definition is written for it.
  if (!cell.attr.right) return;
  // Flag, border index, control word: left, right, top, bottom.
  static const int sides[][3] = {{2, 1, 33}, {4, 3, 34}, {1, 0, 32}, {8, 2, 31}};
  for (const auto& s : sides)
    if (cell.attr.borderFlags & uint32_t(s[0])) {
      word(G_BORDER, s[2]);
      writeBorder(cell.attr.borders[s[1]]);
    }
  writeShading(cell.attr.shading, true);
  if (cell.attr.valign == 2) word(G_TABLE, 11);
  else if (cell.attr.valign == 1) word(G_TABLE, 12);
  // \cellx ends the definition of a cell, so borders, shading and alignment have to be written
  // before it.
  word(G_TABLE, 7, cell.attr.right);
}

void writeRowDef(const FtrRow& row) {
  word(G_TABLE, 0);
  delimiter();
  static const FtrRowAttr zero{};
  // \trowd has already set the defaults, so a row with none of its own attributes needs nothing
  // more.
  if (!sameBytes(row.attr, zero)) {
    word(G_TABLE, row.attr.align == 1 ? 2 : row.attr.align == 2 ? 3 : 1);
    if (row.attr.gap) word(G_TABLE, 4, row.attr.gap);
    if (row.attr.left) word(G_TABLE, 6, row.attr.left);
    if (row.attr.height) word(G_TABLE, 5, row.attr.height);
    if (row.attr.heading) word(G_TABLE, 13);
    delimiter();
  }
}

// A reader keeps the row definition until the next \trowd, so a row with equal attributes and
// equal cells can leave it out. The first row of a table has no row before it and writes its own.
bool repeatsDefinition(const FtrRow& row, const FtrRow* prev) {
  if (!prev || prev->cells != row.cells || !sameBytes(prev->attr, row.attr)) return false;
  for (int i = 0; i < row.cells && i < 64; ++i)
    if (!sameBytes(prev->cellList[size_t(i)]->attr, row.cellList[size_t(i)]->attr)) return false;
  return true;
}

void writeTable(FtrContext* c, const FtrPara& t) {
  const FtrRow* prev = nullptr;
  for (const FtrRow* row = t.firstRow; row; row = row->next) {
    if (!repeatsDefinition(*row, prev)) {
      writeRowDef(*row);
      for (int i = 0; i < row->cells; ++i) writeCellDef(*row->cellList[size_t(i)]);
    }
    // This loop covers the closing cell too, and \cell goes only between the entries: two cells
    // and the closing one give two \cell words, then the empty paragraph and \row.
    for (size_t i = 0; i < row->cellList.size(); ++i) {
      writeParagraphs(c, row->cellList[i]->paras, false, true);
      if (i + 1 < row->cellList.size()) {
        word(G_SPECIAL, 14);
        delimiter();
      }
    }
    word(G_SPECIAL, 15);
    delimiter();
    prev = row;
  }
}

void writeSectAttr(FtrContext* c, const FtrSectAttr& s) {
  word(G_SECT, 0);
  const FtrSectAttr& d = c->defSect;
  // The comparison is by bytes and the defaults have no headers, so the pointers are cleared in a
  // copy first. Otherwise any section with a header would count as different.
  FtrSectAttr plain = s;
  std::memset(plain.hf, 0, sizeof plain.hf);
  if (!sameBytes(plain, d)) {
    const int32_t values[] = {s.left, s.right, s.top, s.bottom, s.width, s.height, s.gutter};
    const int32_t defaults[] = {d.left, d.right, d.top, d.bottom, d.width, d.height, d.gutter};
    // The indexes of the section words for the two lists above, in the same order; the three have
    // to be changed together.
    const int words[] = {35, 36, 37, 38, 33, 34, 39};
    for (int i = 0; i < 7; ++i)
      if (values[i] != defaults[i]) word(G_SECT, words[i], values[i]);
    if (s.landscape != d.landscape) word(G_SECT, 41);
    if (s.brk != d.brk && s.brk >= 0 && s.brk <= 4) word(G_SECT, 1 + s.brk);
    if (s.pgnStart != d.pgnStart) word(G_SECT, 6, s.pgnStart);
    if (s.pgnRestart != d.pgnRestart) word(G_SECT, 8);
    if (s.pgnFormat != d.pgnFormat && s.pgnFormat >= 0 && s.pgnFormat <= 4) word(G_SECT, 9 + s.pgnFormat);
    if (s.headery != d.headery) word(G_SECT, 16, s.headery);
    if (s.footery != d.footery) word(G_SECT, 17, s.footery);
    if (s.lineMod != d.lineMod) word(G_SECT, 18, s.lineMod);
    if (s.lineDist != d.lineDist) word(G_SECT, 19, s.lineDist);
    if (s.lineStart != d.lineStart) word(G_SECT, 20, s.lineStart);
    if (s.lineRestart != d.lineRestart && s.lineRestart >= 1 && s.lineRestart <= 3)
      word(G_SECT, s.lineRestart == 1 ? 22 : s.lineRestart == 2 ? 21 : 23);
    if (s.valign != d.valign && s.valign >= 0 && s.valign <= 3) word(G_SECT, 24 + s.valign);
    if (s.cols != d.cols) word(G_SECT, 28, s.cols);
    if (s.colSpace != d.colSpace) word(G_SECT, 29, s.colSpace);
    if (s.lineBetween != d.lineBetween) word(G_SECT, 30);
    if (s.endnotesHere != d.endnotesHere) word(G_SECT, 31);
    if (s.titlePage) word(G_SECT, 32);
    if (s.facing) word(G_SECT, 40);
  }
  // Writes one header or footer as a group of its own; an absent list writes nothing.
  auto hf = [c](int dest, const FtrParaList* list) {
    if (!list) return;
    open();
    word(G_DEST, dest);
    delimiter();
    writeParagraphs(c, *list, false, false);
    close();
  };
  // With facing pages RTF uses the left and right headers, without them the single one. The
  // setting is that of the whole document, so one section with different left pages decides for
  // each of them.
  const bool facing = c->info.doc.facing;
  for (int base : {0, 4}) {
    const int offset = base == 0 ? 0 : 4;  // header words 3..6, footer words 7..10
    // First-page lists are written only with the title page switch, without which a reader does
    // not use them.
    if (s.titlePage && s.hf[base + 3]) hf(6 + offset, s.hf[base + 3]);
    if (facing) {
      hf(4 + offset, s.hf[base + 1]);
      hf(5 + offset, s.hf[base + 2]);
    } else {
      hf(3 + offset, s.hf[base + 2]);
    }
  }
}

void writeDocAttr(FtrContext* c) {
  const FtrDocAttr& a = c->info.doc;
  const FtrDocAttr& d = c->defDoc;
  // Paper size is written even when it equals the default, so the result does not depend on what a
  // reader assumes. The margins are written unless they are 0.
  word(G_DOC, 0, a.width);
  word(G_DOC, 1, a.height);
  if (a.left) word(G_DOC, 2, a.left);
  if (a.right) word(G_DOC, 3, a.right);
  if (a.top) word(G_DOC, 4, a.top);
  if (a.bottom) word(G_DOC, 5, a.bottom);
  if (a.gutter != d.gutter) word(G_DOC, 7, a.gutter);
  if (a.deftab != d.deftab) word(G_DOC, 8, a.deftab);
  if (a.facing) word(G_DOC, 6);
  if (a.widow) word(G_DOC, 9);
  if (a.hotzone != d.hotzone) word(G_DOC, 10, a.hotzone);
  if (a.ftnStart != d.ftnStart) word(G_DOC, 15, a.ftnStart);
  if (a.ftnRestart != d.ftnRestart) word(G_DOC, 16);
  // Indexes into the document words: 1, the default, gives \ftnbj, notes at the foot of the page.
  // The mask keeps the index in range.
  static const int positions[] = {11, 14, 12, 13};
  word(G_DOC, positions[a.ftnPos & 3]);
  if (a.pgnStart != d.pgnStart) word(G_DOC, 17, a.pgnStart);
  if (a.landscape) word(G_DOC, 19);
  // \fet says which notes there are: 0 footnotes only, 1 endnotes only, 2 both. With endnotes
  // only, two more words place the notes at the end of the document.
  if (a.hasFootnotes) {
    word(G_DOC, 29, a.hasEndnotes ? 2 : 0);
  } else if (a.hasEndnotes) {
    word(G_DOC, 29, 1);
    word(G_DOC, 12);
    word(G_DOC, 31);
  }
}

void writeBody(FtrContext* c) {
  writeDocAttr(c);
  const auto& sections = c->info.sections;
  for (size_t i = 0; i < sections.size(); ++i) {
    gW.section = sections[i];
    writeSectAttr(c, sections[i]->attr);
    // Reset after the section settings, not before: a reference inside a header would already have
    // moved the count, and the body's notes would be paired wrongly.
    gW.footnoteCount = 0;
    writeParagraphs(c, sections[i]->body, false, false);
    // \sect separates sections, so none follows the last one.
    if (i + 1 < sections.size()) {
      word(G_SPECIAL, 12);
      delimiter();
    }
  }
}

void writeHeader(FtrContext* c) {
  // The version word has to be the first thing after the opening brace, followed by the character
  // set that the escaped bytes refer to.
  word(G_RTF, 0, 1);
  word(G_CHARSET, FtrCharsetIndex(c));
  word(G_DEFLANG, 0, 1024);
  word(G_DEFF, 0, 0);
}

void writeFontTable(FtrContext* c) {
  open();
  word(G_DEST, 16);
  for (const FtrFont& f : c->fonts) {
    open();
    word(G_CHAR, 9, f.number);
    word(G_FAMILY, f.family);
    FtrPutEscaped(f.name);
    semicolon();
    close();
  }
  close();
}

void writeColorTable(FtrContext* c) {
  open();
  word(G_DEST, 17);
  // Entries are numbered by their place in the table, so the order has to be that of the indexes
  // FtrColorIndex gave out. Entry 0 writes only its semicolon.
  for (const FtrColor& k : c->colors) {
    if (k.red != -1 && k.green != -1 && k.blue != -1) {
      word(G_RGB, 0, k.red);
      word(G_RGB, 1, k.green);
      word(G_RGB, 2, k.blue);
    }
    semicolon();
  }
  close();
}

void writeStylesheet(FtrContext* c) {
  open();
  word(G_DEST, 15);
  for (FtrStyle* s : c->styles) {
    open();
    if (s->number) word(G_PARA, 1, s->number);
    // A copy with style -1, so that writeParaAttr writes the attributes alone. Those of the base
    // style are in the record already, from buildStyles.
    FtrParaAttr p = s->para;
    p.style = -1;
    writeParaAttr(c, p);
    writeFrameAttr(c, s->frame);
    delimiter();
    writeTextAttr(c, s->text, nullptr);
    delimiter();
    // Style 0 is given no base, and a style whose base was not found has none to name.
    if (s->number != 0 && s->basedOn != FTR_NO_STYLE) word(G_STYLE, 0, s->basedOn);
    word(G_STYLE, 1, s->next);
    FtrPutEscaped(s->name);
    semicolon();
    close();
  }
  close();
}

void writeInfo(FtrContext* c) {
  open();
  word(G_DEST, 14);
  const FtrInfo& i = c->info;
  const struct { bool have; const std::string& text; int dest; } fields[] = {
      {i.haveTitle, i.title, 29}, {i.haveAuthor, i.author, 31}, {i.haveComment, i.comment, 36}};
  for (const auto& f : fields) {
    if (!f.have) continue;
    open();
    word(G_DEST, f.dest);
    FtrPutEscaped(f.text);
    close();
  }
  close();
}

}  // namespace

void FtrWriteStream(FtrContext* c, FILE* out) {
  // The output, the writer's state and the code page have to be set before the first token, as
  // charToken reads the character table for each byte above 127.
  FtrSetOutput(out);
  gW = WriterState{};
  WpReadCodePageFile(c->codePage.empty() ? nullptr : c->codePage.c_str());
  // Without a code page the file is ANSI (code page 1252), which holds the euro
  // sign, the suite's character 128, at the same place.
  if (c->codePage.empty()) WpCharMapper[kSuiteEuro] = {kSuiteEuro, kSuiteEuro, nullptr};
  open();
  // The tables are written before the body, but the body's fonts and colours are
  // known only once it was walked: the model holds them all by now.
  writeHeader(c);
  writeFontTable(c);
  writeColorTable(c);
  writeStylesheet(c);
  // Writes out what is left in the buffer, so that the info group starts on a line of its own.
  FtrPutLine(gLine.c_str());
  gLine.clear();
  writeInfo(c);
  FtrPutLine(gLine.c_str());
  gLine.clear();
  writeBody(c);
  // Closes the brace opened before the header; the last line is then written out, or it would stay
  // in the buffer.
  close();
  FtrPutLine(gLine.c_str());
  gLine.clear();
}

// The commit comes only after the whole document was written, and the note of losses only after
// the commit, so a failed run ends with its error and no note. Returns 0; failures end the program
// instead.
int FtrWrite(FtrContext* c, const std::string& path) {
  FILE* out = KvBeginOutput(path);
  if (!out) FtrError(path + " open for write failed: " + std::strerror(errno) + "\n");
  FtrWriteStream(c, out);
  if (int err = KvCommitOutput()) FtrError(path + ": " + std::strerror(err));
  KvNoteLosses("docrtf", {{gLostEquations, "equations"}, {gOutdatedFields, kKvOutdatedFields}});
  return 0;
}
