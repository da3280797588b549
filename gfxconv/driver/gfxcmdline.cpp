// The converter's command line: option words and their arguments, the defaults the
// states take, the system, language and temporary directories, and the display.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "cvtpage.h"
#include "gedoc.h"
#include "gfxconv.h"
#include "kvsafefile.h"
#include "ofruntime.h"

extern char* RuveCorvexDir;

namespace {

// Copies a file name into a state's buffer; a longer one is refused, never cut.
bool takeName(char* buffer, const char* name) {
  if (std::strlen(name) > size_t(kGfxNameSize)) {
    std::fprintf(stderr, "File name too long: %.64s...\n", name);
    return false;
  }
  std::strcpy(buffer, name);
  return true;
}

// The letters that select an option; each takes the next word.
constexpr char kOptionLetters[] = "iobDzWHwhlqekpmcrvxjnABfPgCstLTGSd";

int number(const char* text) { return std::atoi(text); }

void setupState(GE* ge, GfxState* s) {
  mlInit(ge, &s->cvt);
  s->fileName[0] = s->outFileName[0] = 0;
  s->cvt.fileName = s->fileName;
  s->formatCode = 0;
  s->depth = 8;
}

}  // namespace

int parseCommandLine(int argc, char** argv, GfxRun* run, GfxDisplaySetup displaySetup) {
  GE* ge = run->ge;
  GfxState &in = run->in, &out = run->out, &raster = run->raster;
  ResetGEstate(ge);
  setupState(ge, &in);
  if (!cvtAppendPage(ge, &in.cvt, &in.cvt.curAttrs)) return kGfxNoMemory;
  in.placeableHeader = true;
  setupState(ge, &out);
  out.jpegQuality = 75;
  out.gif89 = out.placeableHeader = true;
  setupState(ge, &raster);
  raster.depth = 24;
  for (GfxState* s : {&in, &out, &raster}) s->cvt.xRes = s->cvt.yRes = -1;

  bool v11 = false, v311 = false, v400 = false;
  int names = 0;
  std::optional<int> askedDepth;
  for (int i = 1; i < argc; i++) {
    const char* w = argv[i];
    if (w[0] != '-') {
      if (names == 0 && !takeName(in.fileName, w)) return kGfxCannotOpen;
      if (names == 1 && !takeName(in.outFileName, w)) return kGfxCannotOpen;
      names++;
      continue;
    }
    // A lone "-" would be taken as an option and swallow the next word (the output
    // name), leaving a run that writes nothing; the standard streams have names.
    if (w[1] == 0) {
      std::fprintf(stderr, "Error: \"-\" names no file: the standard input is \"stdin\", the standard output \"stdout\"\n");
      return kGfxCannotOpen;
    }
    // An option letter of no meaning would swallow the next word as its argument:
    // it is named, and nothing is converted.
    if (std::strcmp(w, "-display") != 0 && !std::strchr(kOptionLetters, w[1])) {
      std::fprintf(stderr, "Error: unknown option %s\n", w);
      return kGfxUnknownOption;
    }
    // Every option takes the next word; a last option without one is ignored.
    if (i + 1 >= argc) break;
    const char* a = argv[++i];
    if (std::strcmp(w, "-display") == 0) {
      in.displayName = a;
      in.haveDisplay = true;
      continue;
    }
    switch (w[1]) {
      case 'i':
        parseFormatKeyword(a, &in);
        if (in.formatCode == kFmtSnap) std::strcpy(in.outFileName, in.fileName);
        break;
      case 'o':
        parseFormatKeyword(a, &out);
        if (out.formatCode == kFmtEps) raster.forceScan = true;
        break;
      case 'b': out.depth = *(askedDepth = number(a)); break;
      case 'D': out.jpegQuality = number(a); break;
      case 'z': {
        int r = number(a);
        if (r == 0) r = -1;
        for (GfxState* s : {&in, &out, &raster}) s->cvt.xRes = s->cvt.yRes = r;
        break;
      }
      case 'W': raster.pixWidth = number(a); raster.explicitSize = true; break;
      case 'H': raster.pixHeight = number(a); raster.explicitSize = true; break;
      case 'w': in.pixWidth = number(a); break;
      case 'h': in.pixHeight = number(a); break;
      case 'l': raster.magnify = number(a); break;
      case 'q': raster.quantMethod = number(a); break;
      case 'e': out.byteOrderChoice = number(a); break;
      case 'k': out.imageCompression = number(a); break;
      case 'p': in.snapDelay = number(a); break;
      case 'm': raster.dither = true; break;
      case 'c': raster.forceScan = true; break;
      case 'r': out.toGrey = true; break;
      case 'v': out.reverseBits = true; break;
      case 'x': in.imageEncoding = 0; break;
      case 'j': v11 = true; break;
      case 'n': v311 = true; break;
      case 'A': v400 = true; break;
      case 'B': out.gif89 = false; break;
      case 'f': out.placeableHeader = false; break;
      case 'P': in.firstImageOnly = true; break;
      case 'g': in.grabServer = true; break;
      case 'C': in.builtinSysDir = true; break;
      case 's': in.sysDir = out.sysDir = a; in.haveSysDir = out.haveSysDir = true; break;
      case 't': in.tmpDir = out.tmpDir = a; in.haveTmpDir = out.haveTmpDir = true; break;
      case 'L': in.langDir = a; in.haveLangDir = true; break;
      case 'T': in.templateDir = a; break;
      case 'G': in.ferriteDir = a; break;
      case 'S': in.ferriteServer = a; break;
      case 'd': in.infoMode = true; break;
      default: break;
    }
  }
  out.nativeVersion = v11 ? NativeVersion::v11 : v311 ? NativeVersion::v311 : v400 ? NativeVersion::v400
                                                                               : NativeVersion::current;

  if (!in.fileName[0]) std::strcpy(in.fileName, "stdin");
  if (!in.outFileName[0]) {
    const char* prog = argc > 0 ? argv[0] : "";
    const char* base = std::strrchr(prog, '/');
    base = base ? base + 1 : prog;
    if (base[0] == 'g') in.infoMode = true;
    else std::strcpy(in.outFileName, "stdout");
  }
  if (in.formatCode == 0) {
    const char* dot = std::strrchr(in.fileName, '.');
    if (dot) parseFormatKeyword(dot + 1, &in);
  }
  if (out.formatCode == 0) {
    const char* dot = std::strrchr(in.outFileName, '.');
    if (dot) parseFormatKeyword(dot + 1, &out);
    // The EPS writer takes the page's last member for the preview it draws: an
    // EPS named by its extension gets its scan-converted preview as well, or the
    // last thing of the drawing would be taken for it and left out.
    if (out.formatCode == kFmtEps) raster.forceScan = true;
  }
  // The depth -b asks for holds whether the format is named before it, after it or
  // by the output's extension (naming a format lowers the depth to its usual one):
  // a depth the writer cannot take is reduced as without -b, with a note, never a
  // failed write.
  if (askedDepth) out.depth = *askedDepth;
  if (out.depth > gfxWriterDepth(out.formatCode)) {
    out.depth = gfxWriterDepth(out.formatCode);
    std::fprintf(stderr, "Note: %s output takes at most %d bit%s a pixel; the picture is reduced to that depth\n",
                 gfxFormatName(out.formatCode), out.depth, out.depth == 1 ? "" : "s");
  }

  // A snapshot reads the screen, not its file; the standard streams are no files here.
  const bool fromFile = in.formatCode != kFmtSnap && std::strcmp(in.fileName, "stdin") != 0;
  if (fromFile && std::strcmp(in.outFileName, "stdout") != 0 && KvSameFile(in.fileName, in.outFileName)) {
    std::fprintf(stderr, "Error: %s: %s\n", in.outFileName, kKvOutputIsInput);
    return kGfxCannotOpen;
  }

  int status = 0;
  if (in.builtinSysDir && !in.haveSysDir) {
    in.sysDir = out.sysDir = "/kv/kvexec/dkvdata";
    in.haveSysDir = out.haveSysDir = true;
  }
  if (!in.haveSysDir) {
    std::fprintf(stderr, "No system directory info\n");
    std::fprintf(stderr, "Use -s sys_dir\n");
    status = kGfxVersionAnswer;
  }
  if (!status) {
    RuveCorvexDir = in.sysDir.data();
    if (!in.haveLangDir) {
      // The library keeps the directory it hands out.
      if (const char* lang = standalonegetlangdir(in.sysDir.c_str(), nullptr)) in.langDir = lang;
    }
    if (!in.haveTmpDir) {
      const char* t = std::getenv("temp");
      if (!t) t = std::getenv("tmp");
      in.tmpDir = out.tmpDir = t ? t : "/tmp";
    }
    out.langDir = in.langDir;
    if (out.depth == -1) out.depth = 8;
    if (!in.haveDisplay) {
      const char* d = std::getenv("DISPLAY");
      if (!d) {
        std::fprintf(stderr, "Before running this product, you must set\n");
        std::fprintf(stderr, "your environment DISPLAY variable.\n");
        status = kGfxNoDisplayName;
      } else {
        in.displayName = d;
        in.haveDisplay = true;
      }
    }
    if (!status && displaySetup) status = displaySetup(run);
  }
  if (raster.explicitSize) {
    if (raster.pixWidth <= 0) raster.pixWidth = 300;
    if (raster.pixHeight <= 0) raster.pixHeight = 200;
  }
  return status;
}
