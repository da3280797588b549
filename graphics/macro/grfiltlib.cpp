// The filter package: exports, imports and snapshots through the suite's graphics
// converter. Every command line is an argument vector handed to the host's
// RUN_PROGRAM@, so a file name with quotes, blanks or other signs reaches the
// converter as one argument; temporary files are owner-only and go on every path.
#include "grfiltlib.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cerrno>
#include <deque>
#include <fstream>
#include <memory>
#include <sstream>

#include "gedoc.h"
#include "gexfer.h"
#include "grgfx.h"
#include "grpkgnames.h"
#include "kvhostsvc.h"
#include "kvlinks.h"
#include "kvmsgcat.h"
#include "kvregistry.h"
#include "suitedirs.h"

using namespace grpkg;

namespace {

// Any kind of entry counts, directories too. An empty name is false without a stat call, and a
// link whose target is gone is false because stat follows links.
bool exists(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0;
}

std::string sysVar(const char* name) { return KelGetSysVar(name); }

std::string systemDir() { return RuveCorvexDir ? RuveCorvexDir : ""; }

// The display the converter draws on: the host's display variable, else $DISPLAY.
std::string displayName() {
  std::string d = sysVar("DISPLAY");
  // An unset and an empty host variable look the same here, and both fall back to the environment.
  // The null check matters because a std::string can't be built from a null getenv result.
  if (d.empty()) {
    const char* env = std::getenv("DISPLAY");
    d = env ? env : "";
  }
  return d;
}

// Unset, empty and exactly "0" mean off; other text means on, so "no" or "00" would switch a
// preference on.
bool preference(const char* key) {
  const std::string v = sysVar(key);
  return !v.empty() && v != "0";
}

std::string converterPath() { return systemDir() + "/filters/gfxconv"; }

// A source or destination named by a location becomes a local path through the
// host; a plain path stays. made tells whether a file was made for it.
std::string localPath(const std::string& name, bool* made) {
  *made = false;
  if (name.rfind("file://", 0) == 0) return name.substr(7);
  // Without the host's URL_TO_PATHNAME@ a location is returned unchanged, again with made false.
  if (name.find("://") == std::string::npos || !KelRegistryHas("URL_TO_PATHNAME@")) return name;
  KelData local = callNamed("URL_TO_PATHNAME@", makeArray({makeText(name)}));
  // The text is copied into a string before the host value is freed on the next line; a pointer
  // kept from it would dangle. A result that isn't a string becomes "" and ends in the abort
  // below.
  std::string path = KvIsString(local) ? KvStrPtrFromDataPtr(local) : "";
  KvFreeData(local);
  if (path.empty()) KelStrAbort(4135, KvGetStr(25600), name.c_str());
  *made = path != name;
  return path;
}

// Holds an input's local path for as long as the converter needs it and unlinks the file
// afterwards if localPath had one made. Keep it as a named local in the scope that calls run: a
// temporary would delete the file before the converter reads it.
struct MadePath {
  std::string path;
  bool made = false;
  explicit MadePath(const std::string& name) { path = localPath(name, &made); }
  ~MadePath() {
    if (made) unlink(path.c_str());
  }
};

// A destination named by a location: the converter writes a file of its own
// (owner-only, in the temporary directory), which is then sent to the location and
// removed on every path; a file location is its path, a plain path stays.
struct Destination {
  // name is what the caller gave and what messages show; path is what the converter writes to.
  // They differ for file locations and for staged output, so command vectors must use path.
  std::string name, path;
  std::unique_ptr<TempFile> staged;
  explicit Destination(const std::string& given) : name(given), path(given) {
    if (given.rfind("file://", 0) == 0) {
      path = given.substr(7);
    } else if (KvIsURL(given.c_str())) {
      staged = std::make_unique<TempFile>(tempDir());
      path = staged->path();
    }
  }
  // After a conversion that succeeded: the staged file goes to the location.
  void deliver() const {
    // Does nothing for plain paths and file locations, where the converter has already written the
    // final file. A return of 0 from KvSendURL counts as sent.
    if (!staged || KvSendURL(name.c_str(), path.c_str()) == 0) return;
    // errno is saved before the message is built, because strerror and string allocation may
    // change it.
    const int e = errno;
    const std::string message = name + ": " + std::strerror(e);
    // The abort code carries the system error as an offset: errno 2 gives 10254, errno 13 gives
    // 10265.
    KelStrAbort(10252 + e, message.c_str(), name.c_str());
  }
};

// Aborts when displayName finds nothing. Callers run it before they make temporary or fetched
// files, so a missing display costs no work and leaves nothing to remove.
void needDisplay(const std::string& forName) {
  if (displayName().empty()) KelStrAbort(4135, KvGetStr(25605), forName.c_str());
}

// Splits at whitespace and knows no quoting, so a value with a blank becomes two arguments. Option
// strings such as " -o gif -z 75" suit it; paths must be pushed onto argv directly, as exportRun
// does with the template directory.
void appendWords(std::vector<std::string>& argv, const std::string& options) {
  std::istringstream in(options);
  for (std::string w; in >> w;) argv.push_back(w);
}

// RUN_PROGRAM@ with the argument vector and the capture files (empty for none).
int run(const std::vector<std::string>& argv, const std::string& out = "", const std::string& err = "") {
  // The host array has one slot per argument, in order, so nothing is joined or split again on the
  // way to the host.
  KelData vector = KvMakeArray(int(argv.size()));
  for (size_t i = 0; i < argv.size(); i++) KvAddStrToArray(vector, int(i), argv[i].c_str());
  KelData status = callNamed("RUN_PROGRAM@", makeArray({vector, out.empty() ? KV_NULL : makeText(out),
                                                          err.empty() ? KV_NULL : makeText(err)}));
  // An integer or float status is accepted, the float cut to an int. Any other result becomes -1,
  // so callers that compare with 0 see a failure.
  const int s = KvIsNumber(status) ? int(KvIsInt(status) ? KvIntFromDataPtr(status) : KvFloatFromDataPtr(status)) : -1;
  KvFreeData(status);
  return s;
}

// The entries here report success as -1 and failure as 0, the reverse of the converter's status,
// where 0 is success. importRun is the exception and passes the status on.
KelData trueValue() { return KvMakeIntData(-1); }

// The depth option of the bitmap exports.
std::string depthOption(int depth, bool reduce, bool full = false) {
  // Depth 1 wins over reduce, and reduce wins over full. Depth 24 with neither flag gives " -b 8";
  // with full set, every depth but 1 gives " -b 24", the default 8 included.
  if (depth == 1) return " -b 1";
  if (reduce) return " -b 8 -r 1";
  return full ? " -b 24" : " -b 8";
}

// Slot 6 decides for both: without it neither option is sent. With 640 and 480 in slots 6 and 7
// the result is " -W 640 -H 480".
std::string sizeOption(KelData args) {
  if (!given(args, 6)) return "";
  return " -W " + text(args, 6) + " -H " + text(args, 7);
}

std::string htmlTemplateDir() {
  // The user's, the customised and the system macro files, in that order.
  for (const char* var : {"USER_KEL_DIR", "CUST_KEL_DIR"}) {
    const std::string d = sysVar(var);
    // A directory counts if it really holds image.tpl; one that is set but lacks the file is
    // passed over. The system directory is the last resort and is returned without that test.
    if (!d.empty() && exists(d + "/image.tpl")) return d;
  }
  return systemDir();
}

}  // namespace

// Builds the start shared by the conversions: program, input, output, then flag and value pairs.
// The first three are positional, so options may only be appended. An empty setting still fills
// its place in the vector, which keeps each flag next to its own value.
std::vector<std::string> grFilterCommandHead(const std::string& input, const std::string& output) {
  const std::string sys = systemDir();
  std::string lang = sysVar("SYSTEM_LANG_DIR");
  // Without a language directory from the host, the "eng" directory under the system directory is
  // used.
  if (lang.empty()) lang = sys + "/eng";
  std::vector<std::string> argv{converterPath(), input, output,
                                "-t", tempDir(), "-s", sys, "-L", lang,
                                "-G", sysVar("FERRITE_DIR"), "-S", sysVar("FERRITE_SERVER_NAME")};
  // The two preferences are tested separately; with both on, "-q 1" and then "-q 2" are in the
  // vector, in that order.
  if (preference("fltQuantSlow")) argv.insert(argv.end(), {"-q", "1"});
  if (preference("fltQuantBest")) argv.insert(argv.end(), {"-q", "2"});
  argv.insert(argv.end(), {"-display", displayName()});
  return argv;
}

// Joins the failure line and the converter's captured error output. For "a.gif" and a file holding
// "no colors\r\n" the result is "a.gif: Export Failed", a newline and "no colors". A file that
// can't be opened or is empty leaves just the first line.
std::string grExportMessage(const std::string& destination, const std::string& errorFile) {
  std::string message = destination + ": Export Failed";
  std::ifstream in(errorFile, std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    // getline removes the newline but not a carriage return before it, which would otherwise end
    // up in the message.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    message += "\n" + line;
  }
  return message;
}

namespace {

// The export formats, with what each appends to the command head.
enum class Out {
  // One value per set of options, not per entry name: GIF@ and GIF87@ share Gif. A new value needs
  // a case in exportOptions and a row in kExports.
  Ascii, Html, GifHtml, JpegHtml, Im, Cgm, Eps, Bmp, Gr2, Gr3, Gr400, FaxM, FaxI, Gif, Gif89, Hpgl, Iris,
  Jpeg, Jpeg50, Jpeg75, Jpeg90, Pbm, Pgm, Ppm, Rs, TiffM, TiffI, Wmf, Xbm, Xwd, Xpm, Ppt, Png
};

// Ties an entry name to its kind. The address of a row is registered as the context of exportRun,
// so rows must live as long as the registered entries do.
struct ExportRow {
  const char* format;  // after FILTER_GR_TO_ and GR_EXPORT_
  Out kind;
};

// Turns the filter arguments into options for appendWords: slot 2 is the depth, 3 reduce, 5 the
// quality, 6 and 7 the size; the zoom from slot 4 comes in ready as text. Each result is empty or
// starts with a blank. Jpeg with depth 8, zoom 75 and nothing else gives " -o jpg -z 75 -b 8 -D
// 75".
std::string exportOptions(Out kind, KelData args, const std::string& zoom) {
  const int depth = int(number(args, 2, 8));
  const bool reduce = truth(args, 3);
  const std::string z = " -z " + zoom;
  const std::string quality = given(args, 5) ? text(args, 5) : "75";
  switch (kind) {
    case Out::Ascii: return " -o outl" + z + depthOption(depth, reduce);
    case Out::Html:
    case Out::GifHtml:
    case Out::JpegHtml: {
      // Slot 6 has a second meaning here: for Html it chooses between html1 and html2, while the
      // image formats read it as a width. GifHtml and JpegHtml have the choice fixed and ignore
      // it.
      const bool gif = kind == Out::GifHtml || (kind == Out::Html && truth(args, 6));
      // GifHtml ignores a given quality and sends 75; the other two use slot 5 when it is there.
      const bool withQuality = kind != Out::GifHtml && given(args, 5);
      return std::string(gif ? " -o html1" : " -o html2") + z + " -D " + (withQuality ? text(args, 5) : "75") +
             depthOption(depth, reduce);
    }
    // exportRun handles Im through imCommand before it asks for options, so this case just
    // completes the switch.
    case Out::Im: return "";
    case Out::Cgm: return " -o cgm";
    case Out::Eps:
      // Unlike depthOption, reduce matters at depth 8 alone, and a depth other than 8 or 1 becomes
      // 24.
      return std::string(" -o eps -b ") + (depth == 8 ? (reduce ? "8 -r 1" : "8") : depth == 1 ? "1" : "24");
    case Out::Bmp: return " -o bmp" + z + depthOption(depth, reduce);
    case Out::Gr2: return " -o kg -j 0";
    case Out::Gr3: return " -o kg -n 0";
    case Out::Gr400: return " -o kg -A 0";
    case Out::FaxM: return " -o fax" + z;
    case Out::FaxI: return " -o fax -e 1" + z;
    // Gif adds "-B 0" and ignores a size; Gif89 leaves that option out and accepts one.
    case Out::Gif: return " -o gif" + z + " -B 0" + depthOption(depth, reduce);
    case Out::Gif89: return " -o gif" + z + depthOption(depth, reduce) + sizeOption(args);
    case Out::Hpgl: return " -o hpgl";
    // full is set, so without reduce the default depth of 8 asks for 24 bits here. The Tiff cases
    // do the same.
    case Out::Iris: return " -o rgb" + z + depthOption(depth, reduce, true);
    case Out::Jpeg: return " -o jpg" + z + depthOption(depth, reduce) + " -D " + quality + sizeOption(args);
    // The fixed-quality entries ignore slot 5 but keep the size from slots 6 and 7.
    case Out::Jpeg50: return " -o jpg" + z + depthOption(depth, reduce) + " -D 50" + sizeOption(args);
    case Out::Jpeg75: return " -o jpg" + z + depthOption(depth, reduce) + " -D 75" + sizeOption(args);
    case Out::Jpeg90: return " -o jpg" + z + depthOption(depth, reduce) + " -D 90" + sizeOption(args);
    case Out::Pbm: return " -o pbm" + z;
    case Out::Pgm: return " -o pgm" + z + (reduce ? " -b 24" : " -b 1");
    case Out::Ppm: return " -o ppm" + z;
    case Out::Rs: return " -o sun" + z + depthOption(depth, reduce) + (reduce ? " -r" : "");
    case Out::TiffM: return " -o tif" + z + depthOption(depth, reduce, true) + (reduce ? " -r" : "");
    case Out::TiffI: return " -o tif -e 1" + z + depthOption(depth, reduce, true) + (reduce ? " -r" : "");
    case Out::Wmf: return " -o wmf";
    case Out::Xbm: return " -o xbm" + z;
    case Out::Xwd: return " -o xwd" + z + depthOption(depth, reduce);
    // Xpm, like Png below, sends no zoom and ignores the depth; reduce is the one argument that
    // changes its options.
    case Out::Xpm: return std::string(" -o xpm") + (reduce ? " -b 8 -r 1" : " -b 8");
    case Out::Ppt: return " -o ppt";
    case Out::Png: return std::string(" -o png") + (reduce ? " -b 8 -r 1" : " -b 8");
  }
  // The switch has no default, so a compiler can warn about an Out value without a case; this line
  // covers a value outside the enumeration.
  return "";
}

// The order matters: grFiltlibNatives takes row 9 (GR3@) and row 25 (RS@) by index. A row inserted
// before either one would silently tie those entries to another format, so add new rows at the
// end.
const ExportRow kExports[] = {
    {"ASCII@", Out::Ascii},     {"HTML@", Out::Html},       {"GIF_HTML@", Out::GifHtml},
    {"JPEG_HTML@", Out::JpegHtml}, {"IM@", Out::Im},        {"CGM@", Out::Cgm},
    {"EPS@", Out::Eps},         {"MSWINBM@", Out::Bmp},     {"GR2@", Out::Gr2},
    {"GR3@", Out::Gr3},         {"GR400@", Out::Gr400},     {"FAXM@", Out::FaxM},
    {"FAXI@", Out::FaxI},       {"GIF@", Out::Gif},         {"GIF87@", Out::Gif},
    {"GIF89@", Out::Gif89},     {"HPGL@", Out::Hpgl},       {"IRIS@", Out::Iris},
    {"JPEG@", Out::Jpeg},       {"JPEG50@", Out::Jpeg50},   {"JPEG75@", Out::Jpeg75},
    {"JPEG90@", Out::Jpeg90},   {"PBM@", Out::Pbm},         {"PGM@", Out::Pgm},
    {"PPM@", Out::Ppm},         {"RS@", Out::Rs},           {"TIFFM@", Out::TiffM},
    {"TIFFI@", Out::TiffI},     {"WMF@", Out::Wmf},         {"XBM@", Out::Xbm},
    {"XWD@", Out::Xwd},         {"XPM@", Out::Xpm},         {"PPT@", Out::Ppt},
    {"PNG@", Out::Png},
};

// The conversion into the suite's bitmap format: (source, destination, depth,
// reduce, zoom[, width, height]); true when the converter ended with 0.
std::vector<std::string> imCommand(const std::string& source, const std::string& destination,
                                   const std::string& keyword, KelData args, bool raw) {
  std::vector<std::string> argv = grFilterCommandHead(source, destination);
  const int depth = int(number(args, 2, 8));
  // With no arguments beyond the names, this gives " -i kg -o im -z 75 -b 8" for keyword kg. The
  // depth is 1 or 8 here; a request for 24 ends as 8.
  std::string options = " -i " + keyword + " -o im -z " + (given(args, 4) ? numberText(number(args, 4, 75)) : "75") +
                        (depth == 1 ? " -b 1" : truth(args, 3) ? " -b 8 -r 1" : " -b 8");
  // Raw data has its width in slot 5 and its height in slot 6, after the zoom. importRun reads the
  // same pair from slots 2 and 3, so the two layouts must not be mixed.
  if (raw) options += " -h " + text(args, 6) + " -w " + text(args, 5);
  appendWords(argv, options);
  return argv;
}

// Runs one export in one of three ways. Im and Gr2 report a failed conversion as 0; the other
// kinds abort with the converter's own messages. In each way the destination is delivered after
// status 0 and not otherwise, so a failed conversion sends nothing to a location.
int exportRun(KelData args, const void* context) {
  const Out kind = static_cast<const ExportRow*>(context)->kind;
  const std::string destination = text(args, 1);
  if (kind == Out::Im) {
    // The document into the suite's bitmap format.
    needDisplay(destination);
    MadePath input(text(args, 0));
    const Destination to(destination);
    const int status = run(imCommand(input.path, to.path, "kg", args, false));
    if (status == 0) to.deliver();
    KelRetData = status == 0 ? trueValue() : KvMakeIntData(0);
    return 0;
  }
  // This kind goes without the display check, the zoom argument and the capture files; the "75"
  // handed over is not used by its options.
  if (kind == Out::Gr2) {
    MadePath input(text(args, 0));
    const Destination to(destination);
    std::vector<std::string> argv = grFilterCommandHead(input.path, to.path);
    appendWords(argv, exportOptions(kind, args, "75"));
    const int status = run(argv);
    if (status == 0) to.deliver();
    KelRetData = status == 0 ? trueValue() : KvMakeIntData(0);
    return 0;
  }
  needDisplay(destination);
  const std::string zoom = given(args, 4) ? numberText(number(args, 4, 75)) : "75";
  const std::string tmp = tempDir();
  // The captures must outlive the run, since grExportMessage reads err afterwards.
  TempFile out(tmp), err(tmp);
  MadePath input(text(args, 0));
  const Destination to(destination);
  std::vector<std::string> argv = grFilterCommandHead(input.path, to.path);
  appendWords(argv, exportOptions(kind, args, zoom));
  // The template directory is pushed as a whole argument after the split, so blanks in its path do
  // no harm.
  if (kind == Out::Html || kind == Out::GifHtml || kind == Out::JpegHtml)
    argv.insert(argv.end(), {"-T", htmlTemplateDir()});
  const int status = run(argv, out.path(), err.path());
  // Uses the caller's destination, not to.path, so the message doesn't show the name of a staged
  // temporary file.
  if (status != 0) KelStrAbort(4135, grExportMessage(destination, err.path()).c_str(), nullptr);
  to.deliver();
  KelRetData = trueValue();
  return 0;
}

// GR_EXPORT_: the current document through a temporary file to its filter.
struct ExportEntry {
  const ExportRow* row;
  int quality;  // the fixed quality of the JPEG entries, or 0
};

// Writes the current document to a temporary .kg file and calls exportRun with that file placed in
// front of the caller's arguments. The caller's slot 0, the destination, thus becomes slot 1, the
// depth slot 2, and so on.
int exportCurrent(KelData args, const void* context) {
  const auto* e = static_cast<const ExportEntry*>(context);
  TempFile doc(tempDir(), ".kg");
  KvFreeData(callNamed("WRITE_GRAPHIC_FILE@", makeArray({KV_NULL, makeText(doc.path())})));
  // (document, the caller's destination, depth, reduce, zoom, quality, width, height)
  const int n = KvIsArray(args) ? KvArraySize(args) : 0;
  // At least eight slots, so that slots 0 to 7, which exportOptions knows, exist: three arguments
  // give 8 slots, nine give 10.
  KelData filterArgs = KvMakeArray(n + 1 > 8 ? n + 1 : 8);
  KvAddStrToArray(filterArgs, 0, doc.path().c_str());
  // Elements are copied because the guard below frees filterArgs with its contents, while args
  // stays with the caller.
  for (int i = 0; i < n; i++) KvAddDataToArray(filterArgs, i + 1, KvCopyData(KvArrayElement(args, i)));
  if (e->quality) KvOverwriteArray(filterArgs, 5, KvMakeIntData(e->quality));
  // Frees the array when the scope ends, including when exportRun leaves through an abort.
  struct Freed {
    KelData v;
    ~Freed() { KvFreeData(v); }
  } freed{filterArgs};
  exportRun(filterArgs, e->row);
  return 0;
}

// The import formats: the converter's keyword.
struct ImportRow {
  const char* format;  // between FILTER_ and _TO_GR@ / _TO_IM@
  const char* keyword;
  bool toIm;           // whether the FILTER_..._TO_IM@ form exists
};

// The reader table finds rows by the exact format text, so a renamed format must be changed there
// too. Two formats may share a keyword, as PICT and PICT2 do. DXF stays false in the last column
// because FILTER_DXF_TO_IM@ is registered with a function of its own.
const ImportRow kImports[] = {
    {"IM", "im", false},   {"EPSI", "eps", true}, {"TIFF", "tif", true}, {"TIF", "tif", true},
    {"HPGL", "hpgl", true}, {"FAX", "gp3", true}, {"GP4", "gp4", true},  {"XWD", "xwd", true},
    {"XBM", "xbm", true},  {"RS", "sun", true},   {"PCX", "pcx", true},  {"MPNT", "mpt", true},
    {"MSWB", "bmp", true}, {"DXF", "dxf", false}, {"GIF", "gif", true},  {"PNG", "png", true},
    {"TGA", "tga", true},  {"ILBM", "iff", true}, {"JPEG", "jpg", true}, {"GEM", "gem", true},
    {"PBM", "pbm", true},  {"PGM", "pgm", true},  {"PPM", "ppm", true},  {"IRIS", "rgb", true},
    {"PICT", "pict", true}, {"PICT2", "pict", true}, {"RAW", "raw", true}, {"EMF", "emf", true},
    {"WMF", "wmf", true},  {"WPG", "wpg", true},  {"XPM", "xpm", true},  {"CGM", "cgm", true},
};

// Converts a source into a graphic and leaves the converter's raw status in KelRetData, where 0 is
// success. gp4Pend and readThrough depend on that and translate it themselves; imRun gives -1 or 0
// instead.
int importRun(KelData args, const void* context) {
  const auto* row = static_cast<const ImportRow*>(context);
  const std::string source = text(args, 0), destination = text(args, 1);
  const bool gp4 = std::string(row->format) == "GP4";
  if (displayName().empty()) {
    // GP4 without a display ends quietly with 0 and no converter run. Other formats abort in
    // needDisplay.
    if (gp4) {
      KelRetData = KvMakeIntData(0);
      return 0;
    }
    needDisplay(source);
  }
  MadePath input(source);
  std::vector<std::string> argv = grFilterCommandHead(input.path, destination);
  std::string options = std::string(" -i ") + row->keyword;
  // RAW takes its width from slot 2 and its height from slot 3: 640 and 480 give " -h 480 -w 640".
  if (std::string(row->format) == "RAW") options += " -h " + text(args, 3) + " -w " + text(args, 2);
  // For GP4 the dimensions are optional and are sent as a pair or not at all.
  if (gp4 && given(args, 2) && given(args, 3)) options += " -h " + text(args, 3) + " -w " + text(args, 2);
  appendWords(argv, options);
  KelRetData = KvMakeIntData(run(argv));
  return 0;
}

int gp4Pend(KelData args, const void* context) {
  // This check must come first: without a display importRun would return 0 for GP4 having run
  // nothing, and the code below would report that as success.
  needDisplay(text(args, 0));
  importRun(args, context);
  const int status = KvIntFromDataPtr(KelRetData);
  // The status is read out first, then the old value is freed before KelRetData is replaced, so it
  // neither leaks nor is used after the free.
  KvFreeData(KelRetData);
  KelRetData = status == 0 ? trueValue() : KvMakeIntData(0);
  return 0;
}

// Converts a source into the bitmap format. The arguments follow imCommand: depth, reduce and zoom
// in slots 2 to 4, then width and height for RAW.
int imRun(KelData args, const void* context) {
  const auto* row = static_cast<const ImportRow*>(context);
  needDisplay(text(args, 0));
  MadePath input(text(args, 0));
  const int status = run(imCommand(input.path, text(args, 1), row->keyword, args, std::string(row->format) == "RAW"));
  KelRetData = status == 0 ? trueValue() : KvMakeIntData(0);
  return 0;
}

// GE_READ_: the source into a temporary document handed to the continuation.
struct ReadRow {
  const char* name;    // after GE_READ_
  const ImportRow* import;
};

// Converts the source into a temporary document, then calls the macro named in slot 1 with the
// source's name and the document's path. The document belongs to this call, so the continuation
// must finish with it before it returns.
int readThrough(KelData args, const void* context) {
  const auto* r = static_cast<const ReadRow*>(context);
  const std::string source = text(args, 0), continuation = text(args, 1);
  TempFile doc(tempDir(), ".kg");
  KelData filterArgs = makeArray({makeText(source), makeText(doc.path())});
  if (std::string(r->import->format) == "RAW") {
    // Raw data doesn't describe its own size, so the host is asked for an array of width and
    // height. Anything but an array aborts.
    KelData dims = callNamed("GET_RAW_DIMENSIONS$", KvMakeArray(0));
    if (!KvIsArray(dims)) {
      KvFreeData(dims);
      // Freed by hand on these early exits, since the guard that would do it is set up further
      // down.
      KvFreeData(filterArgs);
      KelStrAbort(4135, "Image dimensions unset", nullptr);
    }
    // Both numbers are read before dims is freed. A missing element counts as 0 and is turned down
    // by the checks below; the height is tested first, so two zeros are reported as a height.
    const double w = number(dims, 0, 0), h = number(dims, 1, 0);
    char msg[128];
    KvFreeData(dims);
    if (h <= 0) {
      KvFreeData(filterArgs);
      std::snprintf(msg, sizeof msg, "Illegal image height - %s", numberText(h).c_str());
      KelStrAbort(4135, msg, nullptr);
    }
    if (w <= 0) {
      KvFreeData(filterArgs);
      std::snprintf(msg, sizeof msg, "Illegal image width - %s", numberText(w).c_str());
      KelStrAbort(4135, msg, nullptr);
    }
    // Slots 2 and 3 are where importRun looks for RAW's width and height. The array handed back by
    // each call replaces the variable, and the guard is made afterwards so that it frees the final
    // one.
    filterArgs = KvAddFloatToArray(filterArgs, 2, w);
    filterArgs = KvAddFloatToArray(filterArgs, 3, h);
  }
  struct Freed {
    KelData v;
    ~Freed() { KvFreeData(v); }
  } freed{filterArgs};
  importRun(filterArgs, r->import);
  const int status = KvIntFromDataPtr(KelRetData);
  KvFreeData(KelRetData);
  // Cleared right after the free, so that the abort below doesn't leave a freed value in
  // KelRetData.
  KelRetData = KV_NULL;
  if (status != 0) {
    char msg[1100];
    std::snprintf(msg, sizeof msg, "%s (%d)", KvGetStr(25600), status);
    KelStrAbort(4135, msg, source.c_str());
  }
  KelRetData = callNamed(continuation.c_str(), makeArray({makeText(source), makeText(doc.path())}));
  return 0;
}

// GE_PASTE_, GR_IMPORT_ and GE_IMPORT_: GE_READ_ with its continuation.
struct ReadEntry {
  // Pairs a reader with the macro that receives its document; the paste and import entries of a
  // format differ in the second field alone.
  const ReadRow* read;
  const char* continuation;
};

// The caller supplies just the source in slot 0; the continuation comes from the registered entry.
// A caller can't replace it by passing a second argument.
int readEntry(KelData args, const void* context) {
  const auto* e = static_cast<const ReadEntry*>(context);
  KelData readArgs = makeArray({makeText(text(args, 0)), makeText(e->continuation)});
  struct Freed {
    KelData v;
    ~Freed() { KvFreeData(v); }
  } freed{readArgs};
  return readThrough(readArgs, e->read);
}

// Takes over the file in slot 0 and hands it to GR_XFER_IMPORT@ when slot 1 is 1, else to
// GR_PASTE@, which is also the choice when slot 1 is missing. The file is gone afterwards on
// success and on failure.
int finishImportPaste(KelData args, const void*) {
  if (!given(args, 0)) KelStrAbort(4135, "Problem encountered during import", nullptr);
  const std::string file = text(args, 0);
  // Set up before the existence test and the host call, so each later way out removes the file.
  struct Gone {
    std::string p;
    ~Gone() { unlink(p.c_str()); }
  } gone{file};
  if (!exists(file)) KelStrAbort(4135, "Problem encountered during import", nullptr);
  KvFreeData(callNamed(number(args, 1, 2) == 1 ? "GR_XFER_IMPORT@" : "GR_PASTE@", makeArray({makeText(file)})));
  KelRetData = KV_NULL;
  return 0;
}

int ioPaste(KelData args, const void*) {
  // A graphic without a window has no clipboard: the document goes into it directly,
  // as one paste to undo.
  GE* ge = nullptr;
  // This branch needs a result of 0, a graphic and no shell. In all other cases the clipboard
  // route below is taken.
  if (extractGraphicFromDataPtr(KV_NULL, &ge) == 0 && ge && !ge->shell) {
    const std::string file = text(args, 1);
    struct Gone {
      std::string p;
      ~Gone() { unlink(p.c_str()); }
    } gone{file};
    KvFileObj bytes;
    if (file.empty() || FSReadFileIntoFileObj(file.c_str(), &bytes) != 0)
      KelStrAbort(4135, "Problem encountered during import", nullptr);
    // The undo state is set before the paste changes the document; set afterwards it couldn't hold
    // the earlier state.
    setUndo(ge, 1, 1);
    if (nativePaste(ge, bytes.data, 1) != 0) KelStrAbort(4135, "Problem encountered during import", nullptr);
    KelRetData = KV_NULL;
    return 0;
  }
  KvFreeData(callNamed("GR_XFER_GE_TO_CLIPBOARD$", makeArray({makeText(text(args, 1))})));
  // The 2 selects GR_PASTE@ in finishImportPaste, which also removes the file; this route
  // therefore needs no guard for it.
  KelData finish = makeArray({makeText(text(args, 1)), KvMakeIntData(2)});
  struct Freed {
    KelData v;
    ~Freed() { KvFreeData(v); }
  } freed{finish};
  return finishImportPaste(finish, nullptr);
}

// Gives the document its new name first and then sets the modification flag: -1 when the
// kvSkipSACPrompt preference is on, else 0.
int renameFile(KelData args, const void*) {
  KvFreeData(callNamed("GE_SHIFT_NAME$", makeArray({makeText(text(args, 0))})));
  KvFreeData(callNamed("GR_HAMMER_MOD_FLAG$", makeArray({KvMakeIntData(preference("kvSkipSACPrompt") ? -1 : 0)})));
  KelRetData = KV_NULL;
  return 0;
}

// Its address is the signal: ioImport tests the context for null and doesn't read the value, so
// changing the number has no effect.
const int kAsNew = 1;

// Continuation of the two import entries, called with the source's name and the converted
// document. A null context loads into the current window; a context opens a new one.
int ioImport(KelData args, const void* context) {
  const bool asNew = context != nullptr;
  const std::string source = text(args, 0), file = text(args, 1);
  // The document is removed when this function returns, so whatever opens it by name must do so
  // during the calls below.
  struct Gone {
    std::string p;
    ~Gone() { unlink(p.c_str()); }
  } gone{file};
  if (asNew) {
    // A new window: its task takes the document under the source's name. The calling
    // window's document is left as it is, its name and marks its own.
    KvFreeData(callNamed("OPEN_DOC@", makeArray({makeText(file), makeText(source)})));
    KelRetData = KV_NULL;
    return 0;
  }
  // The load uses the temporary path, so renameFile follows to put the source's name on the
  // document; the import flag is set last.
  KvFreeData(callNamed("GE_LOAD_FILE$", makeArray({makeText(file)})));
  KelData rename = makeArray({makeText(source)});
  renameFile(rename, nullptr);
  KvFreeData(rename);
  KvFreeData(callNamed("GE_SET_IMPORT_FLAG$", makeArray({KvMakeIntData(-1)})));
  KelRetData = KV_NULL;
  return 0;
}

// Puts the given file into the clipboard and pastes from there. Unlike the import continuations it
// doesn't remove the file, which stays with the caller.
int pasteGr(KelData args, const void*) {
  KvFreeData(callNamed("GR_XFER_GE_TO_CLIPBOARD$", makeArray({makeText(text(args, 0))})));
  KvFreeData(callNamed("GR_PASTE@", KvMakeArray(0)));
  KelRetData = KV_NULL;
  return 0;
}

// An optional first argument replaces the system directory, so the path can be asked for another
// installation. The file isn't tested.
int getGfxconv(KelData args, const void*) {
  const std::string sys = given(args, 0) ? text(args, 0) : systemDir();
  KelRetData = makeText(sys + "/filters/gfxconv");
  return 0;
}

// Tests that the path exists, not that it may be executed; the host gets -1 or 0.
int existsGfxconv(KelData, const void*) {
  KelRetData = KvMakeIntData(exists(converterPath()) ? -1 : 0);
  return 0;
}

// Copies the vector into a host array, one element per argument. Joining the elements with blanks
// would lose the borders of names that contain blanks.
KelData vectorValue(const std::vector<std::string>& argv) {
  KelData a = KvMakeArray(int(argv.size()));
  for (size_t i = 0; i < argv.size(); i++) KvAddStrToArray(a, int(i), argv[i].c_str());
  return a;
}

// GET_COMMAND@ gives the command head as its argument vector.
int getCommand(KelData args, const void*) {
  KelRetData = vectorValue(grFilterCommandHead(text(args, 0), text(args, 1)));
  return 0;
}

// GET_IM_COMMAND@(source, destination, keyword, depth, reduce, zoom).
int getImCommand(KelData args, const void*) {
  // Drops the keyword so that the rest fits imCommand's layout: the caller's slots 3, 4 and 5
  // become 2, 3 and 4. Missing arguments are passed as null, so the defaults of depth 8 and zoom
  // 75 still apply. The elements are copies, which allows the array to be freed without touching
  // args.
  KelData shifted = makeArray({KvCopyData(given(args, 0) ? KvArrayElement(args, 0) : KV_NULL),
                               KvCopyData(given(args, 1) ? KvArrayElement(args, 1) : KV_NULL),
                               KvCopyData(given(args, 3) ? KvArrayElement(args, 3) : KV_NULL),
                               KvCopyData(given(args, 4) ? KvArrayElement(args, 4) : KV_NULL),
                               KvCopyData(given(args, 5) ? KvArrayElement(args, 5) : KV_NULL)});
  KelRetData = vectorValue(imCommand(text(args, 0), text(args, 1), text(args, 2), shifted, false));
  KvFreeData(shifted);
  return 0;
}

// MODIFY_COMMAND_TO_IM$(command vector, keyword, depth, reduce, zoom): the command
// head's vector with the bitmap conversion's options appended.
int modifyCommandToIm(KelData args, const void*) {
  std::vector<std::string> argv;
  const KelData head = given(args, 0) ? KvArrayElement(args, 0) : KV_NULL;
  // If slot 0 isn't an array, the result holds the conversion options alone.
  if (KvIsArray(head))
    for (int i = 0; i < KvArraySize(head); i++) argv.push_back(text(head, i));
  const int depth = int(number(args, 2, 8));
  appendWords(argv, " -i " + text(args, 1) + " -o im -z " + (given(args, 4) ? text(args, 4) : "75") +
                        (depth == 1 ? " -b 1" : truth(args, 3) ? " -b 8 -r 1" : " -b 8"));
  KelRetData = vectorValue(argv);
  return 0;
}

// Converts a bitmap into the same format at another depth, with reduce off and the zoom fixed at
// 75. Depth 1 gives "-b 1"; any other depth gives "-b 8".
int convertImDepth(KelData args, const void*) {
  KelData imArgs = makeArray({makeText(text(args, 0)), makeText(text(args, 1)),
                              KvMakeIntData(int(number(args, 2, 8))), KvMakeIntData(0), KvMakeIntData(75)});
  struct Freed {
    KelData v;
    ~Freed() { KvFreeData(v); }
  } freed{imArgs};
  // A private row, because the IM row in kImports has no bitmap form. imRun reads just its keyword
  // and format.
  static const ImportRow im{"IM", "im", true};
  return imRun(imArgs, &im);
}

int grToKp(KelData args, const void*) {
  const std::string doc = text(args, 0), destination = text(args, 1);
  // No document is not an error: the result is null and the destination isn't touched.
  if (doc.empty()) {
    KelRetData = KV_NULL;
    return 0;
  }
  // A result other than 0 is treated as an errno value and put into words by strerror.
  const int failed = KelbCopyFile(doc.c_str(), destination.c_str());
  if (failed) KelStrAbort(4135, std::strerror(failed), destination.c_str());
  KelRetData = makeText(destination);
  return 0;
}

// Hands the caller's arguments to the host's macro and passes its answer on. They are copied
// because args still belongs to the caller.
int unsupported(KelData args, const void*) {
  KelRetData = callNamed("GE_UNSUPPORTED_MACRO@", KvCopyData(args));
  return 0;
}

int badMacro(KelData args, const void*) {
  KvFreeData(callNamed("GE_BAD_MACRO$", KvCopyData(args)));
  KelRetData = KvMakeIntData(1);
  return 0;
}

int tiffType(KelData, const void*) {
  KelStrAbort(4135, "Grayscale TIFF is now converted with an appropriate colormap", nullptr);
}

// The Gerber plot converter, a program of its own beside the graphics converter.
int geberToGr(KelData args, const void*) {
  const std::string source = text(args, 0), destination = text(args, 1);
  const std::string program = systemDir() + "/filters/gerb2gr";
  if (!exists(program)) KelStrAbort(998, ("No filter " + program).c_str(), nullptr);
  std::vector<std::string> argv{program, source};
  // Up to nine further arguments, slots 2 to 10, are passed on in order. Missing ones are left out
  // without a gap: with slots 2 and 5 given, their texts become neighbours in the vector.
  for (int i = 2; i < 11; i++)
    if (given(args, i)) argv.push_back(text(args, i));
  run(argv);
  // The converter isn't told the destination; its drawing is expected beside the source, so
  // "plot.gbr" gives "plot.gbr.kg". Whether that file exists decides success, not the status of
  // the run.
  const std::string result = source + ".kg";
  if (!exists(result)) KelStrAbort(999, "importing failed", nullptr);
  // The drawing takes the destination's place as every output does.
  const int copied = KelbCopyFile(result.c_str(), destination.c_str());
  // Removed before the copy's result is looked at, so the file beside the source goes in both
  // cases.
  unlink(result.c_str());
  if (copied) KelStrAbort(999, "importing failed", nullptr);
  KelRetData = KvMakeIntData(0);
  return 0;
}

// SNAP_TO_GR@(output, grab flag, delay).
int snapToGr(KelData args, const void*) {
  needDisplay(text(args, 0));
  if (given(args, 2)) {
    const double seconds = number(args, 2, 0);
    // Waits for delays above 0 and below one hour; other values mean no wait at all. A delay of
    // 2.5 becomes 2500000 microseconds.
    if (seconds > 0 && seconds < 3600) usleep(useconds_t(seconds * 1e6));
  }
  std::vector<std::string> argv{converterPath(), text(args, 0), "-i", "snap", "-o", "kg", "-s", systemDir(),
                                "-display", displayName()};
  // Any text except "0" turns the flag on.
  if (given(args, 1) && text(args, 1) != "0") argv.push_back("-g");
  KelRetData = run(argv) == 0 ? trueValue() : KvMakeIntData(0);
  return 0;
}

// SNAP_TO_GRXY@(output, width, height).
int snapToGrXY(KelData args, const void*) {
  std::vector<std::string> argv{converterPath(), text(args, 0), "-i", "snap", "-o", "kg", "-w", text(args, 1),
                                "-h", text(args, 2), "-t", tempDir(), "-s", systemDir()};
  KelRetData = run(argv) == 0 ? trueValue() : KvMakeIntData(0);
  return 0;
}

// The DXF conversion into the bitmap format has no converter route: nothing runs.
int dxfToIm(KelData, const void*) {
  KelRetData = KvMakeIntData(0);
  return 0;
}

// The revision 2.1 entry writes the document to the file it is given and takes it
// away again.
int exportGr21(KelData args, const void*) {
  const std::string file = text(args, 0);
  KvFreeData(callNamed("WRITE_GRAPHIC_FILE@", makeArray({KV_NULL, makeText(file)})));
  unlink(file.c_str());
  KelRetData = trueValue();
  return 0;
}

int getHtmlTemplateDir(KelData, const void*) {
  KelRetData = makeText(htmlTemplateDir());
  return 0;
}

}  // namespace

// Registers each entry once, on the first call, and returns the rows whose names belong to this
// package. The registry is allocated and not freed, and the tables behind the contexts are static,
// so context pointers in the returned rows stay valid for the life of the program.
std::vector<NativeRow> grFiltlibNatives() {
  static NativeRows* built = [] {
    auto* r = new NativeRows;
    for (const ExportRow& e : kExports) r->add(std::string("FILTER_GR_TO_") + e.format, exportRun, &e);
    // Row 25 is RS@; this is a second name for the same export.
    r->add("FILTER_GRFILE_TO_RS@", exportRun, &kExports[25]);
    // A deque, because push_back leaves the addresses of its elements unchanged. The registered
    // contexts point into it, and a vector would move them when it grows. The same holds for reads
    // and readEntries.
    static std::deque<ExportEntry> entries;
    for (const ExportRow& e : kExports) {
      const std::string f = e.format;
      // These three get no GR_EXPORT_ entry of their own name. GR3@ is reached below through
      // GR_EXPORT_GR31@, which uses row 9.
      if (f == "HTML@" || f == "GR2@" || f == "GR3@") continue;
      entries.push_back({&e, 0});
      r->add("GR_EXPORT_" + f, exportCurrent, &entries.back());
    }
    static const ExportEntry gr31{&kExports[9], 0};
    r->add("GR_EXPORT_GR31@", exportCurrent, &gr31);
    static std::deque<ReadRow> reads;
    static std::deque<ReadEntry> readEntries;
    for (const ImportRow& i : kImports) {
      const std::string f = i.format;
      r->add("FILTER_" + f + "_TO_GR@", importRun, &i);
      if (i.toIm) r->add("FILTER_" + f + "_TO_IM@", imRun, &i);
    }
    static const ImportRow gp4{"GP4", "gp4", true};
    r->add("FILTER_GP4_TO_GR_PEND@", gp4Pend, &gp4);
    // The readers and their paste and import entries, by the names the package uses.
    const struct {
      // read is the word in the entry names and format the row in kImports; they can differ, as in
      // SUN for RS or MACPAINT for MPNT. Several words may share a row.
      const char* read;
      const char* format;
    } readers[] = {{"CGM", "CGM"},   {"DXF", "DXF"},   {"EMF", "EMF"},   {"EPS", "EPSI"},  {"FAX", "FAX"},
                   {"GIF", "GIF"},   {"GP4", "GP4"},   {"HPGL", "HPGL"}, {"ILBM", "ILBM"}, {"IM", "IM"},
                   {"IRIS", "IRIS"}, {"JPEG", "JPEG"}, {"MACPAINT", "MPNT"}, {"MSWINBM", "MSWB"}, {"PBM", "PBM"},
                   {"PCX", "PCX"},   {"PGM", "PGM"},   {"PICT", "PICT"}, {"PNG", "PNG"},   {"PPM", "PPM"},
                   {"RAW", "RAW"},   {"TGA", "TGA"},   {"TIF", "TIFF"},  {"WMF", "WMF"},   {"WPG", "WPG"},
                   {"XBM", "XBM"},   {"XPM", "XPM"},   {"XWD", "XWD"},   {"SUN", "RS"},    {"PICT2", "PICT"},
                   {"TIFF", "TIFF"}, {"FAX4", "GP4"},  {"SGI", "IRIS"}};
    for (const auto& rd : readers) {
      // Stays null if no row matches, and readThrough uses the pointer without a test, so each
      // format in the readers table must be spelled as in kImports.
      const ImportRow* import = nullptr;
      for (const ImportRow& i : kImports)
        if (std::string(i.format) == rd.format) import = &i;
      reads.push_back({rd.read, import});
      const ReadRow* read = &reads.back();
      const std::string n = rd.read;
      r->add("GE_READ_" + n + "$", readThrough, read);
      // Each reader gets three entries that differ in their continuation: paste, import into the
      // current window (import1) and import into a new one (import2). XWD yields GE_PASTE_XWD@,
      // GR_IMPORT_XWD@ and GE_IMPORT_XWD@.
      readEntries.push_back({read, "ge_io_paste$"});
      r->add("GE_PASTE_" + n + "@", readEntry, &readEntries.back());
      readEntries.push_back({read, "ge_io_import1$"});
      r->add("GR_IMPORT_" + n + "@", readEntry, &readEntries.back());
      readEntries.push_back({read, "ge_io_import2$"});
      r->add("GE_IMPORT_" + n + "@", readEntry, &readEntries.back());
    }
    // The pastes the package names on the GR_ side.
    for (const char* n : {"EMF", "EPS", "FAX", "XWD"}) {
      for (const ReadRow& rd : reads)
        if (std::string(rd.name) == n) {
          readEntries.push_back({&rd, "ge_io_paste$"});
          r->add(std::string("GR_PASTE_") + n + "@", readEntry, &readEntries.back());
          break;
        }
    }
    for (const char* n : {"FILTER_LEAF_TO_GR@", "FILTER_LEAF_TO_IM@", "FILTER_IGES_TO_GR@", "FILTER_IGES_TO_IM@",
                          "FILTER_CGM_TO_GR2@", "FILTER_CGM2_TO_IM@", "FILTER_GR_TO_LEAF@", "FILTER_GR_TO_MIF@",
                          "GR_EXPORT_LEAF@", "GR_EXPORT_MIF@", "CARB_IMPORT@", "GE_IMPORT_CGM2@", "GE_PASTE_CGM2@",
                          "GR_IMPORT_CGM2@", "GE_PASTE_IGES@", "GE_PASTE_LEAF@", "GR_IMPORT_IGES@",
                          "GR_IMPORT_LEAF@", "GE_IMPORT_IGES@", "GE_IMPORT_LEAF@"})
      r->add(n, unsupported, nullptr);
    r->add("FILTER_FLW_TO_GR@", badMacro, nullptr);
    r->add("FILTER_GEBER_TO_GR$", geberToGr, nullptr);
    r->add("GR_IMPORT_GEBER$", geberToGr, nullptr);
    r->add("FINISH_IMPORT_PASTE@", finishImportPaste, nullptr);
    r->add("GE_IO_PASTE$", ioPaste, nullptr);
    // The same function serves both names; the context decides between the current window and a
    // new one.
    r->add("GE_IO_IMPORT1$", ioImport, nullptr);
    r->add("GE_IO_IMPORT2$", ioImport, &kAsNew);
    r->add("RENAME_FILE$", renameFile, nullptr);
    r->add("GR_PASTE_GR@", pasteGr, nullptr);
    r->add("GET_GFXCONV$", getGfxconv, nullptr);
    r->add("EXISTS_GFXCONV$", existsGfxconv, nullptr);
    r->add("GET_COMMAND@", getCommand, nullptr);
    r->add("GET_IM_COMMAND@", getImCommand, nullptr);
    r->add("MODIFY_COMMAND_TO_IM$", modifyCommandToIm, nullptr);
    r->add("CONVERT_IM_DEPTH$", convertImDepth, nullptr);
    r->add("FILTER_GR_TO_KP@", grToKp, nullptr);
    r->add("GR_TIFF_TYPE@", tiffType, nullptr);
    r->add("SNAP_TO_GR@", snapToGr, nullptr);
    r->add("SNAP_TO_GRXY@", snapToGrXY, nullptr);
    r->add("GET_HTML_TEMPLATE_DIR$", getHtmlTemplateDir, nullptr);
    r->add("FILTER_DXF_TO_IM@", dxfToIm, nullptr);
    r->add("GR_EXPORT_GR21@", exportGr21, nullptr);
    // Names the package spells in its own ways for the same entries.
    const std::pair<const char*, const char*> aliases[] = {{"GE_READ_SUN@", "GE_READ_SUN$"},
                                                           {"GE_PASTE_TIF_", "GE_PASTE_TIF@"},
                                                           {"GE_PASTE_XWD_", "GE_PASTE_XWD@"},
                                                           {"GE_PASTE_GP4", "GE_PASTE_GP4@"}};
    // Runs last, because a target must already be registered to be found. An alias whose target is
    // missing is left out without a message.
    for (const auto& [alias, target] : aliases)
      for (size_t i = 0; i < r->names().size(); i++)
        if (r->names()[i] == target) {
          // The alias gets the target's function and context. The break ends the search at once,
          // so the list that add has just extended isn't walked further.
          r->add(alias, r->row(i).fn, r->row(i).context);
          break;
        }
    return r;
  }();
  // The readers make their rows for every format word; the package keeps the names
  // it defines.
  std::vector<NativeRow> kept;
  // Index 6 has to be this package's place in kGrPackageNames; if that table is reordered, the
  // wrong rows are kept.
  const GrPackageNames& filtlib = kGrPackageNames[6];
  for (const NativeRow& row : built->rows())
    for (int i = 0; i < filtlib.count; i++)
      if (std::strcmp(filtlib.names[i], row.name) == 0) {
        // The comparison is exact, including case. The break keeps a row from being added twice
        // should the list name it twice. A new entry registered above stays out of the result
        // until its name is in that list.
        kept.push_back(row);
        break;
      }
  return kept;
}
