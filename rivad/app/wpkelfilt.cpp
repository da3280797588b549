// Imports and exports of the filter package. A conversion that fails raises
// "Conversion failed." with the program's messages; one that succeeds with
// messages reports them under the heading of its direction, so content the program
// dropped is never passed over in silence.
#include "wpkelfilt.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "kvhostsvc.h"
#include "kvmodules.h"
#include "kvregistry.h"
#include "kvrunprog.h"
#include "kvvalue.h"
#include "wpkelbds.h"
#include "xlt.h"

namespace {

bool given(KelData args, int i) {
  return KvIsArray(args) && i < KvArraySize(args) && !KvIsNullWord(KvArrayElement(args, i));
}
std::string text(KelData args, int i) {
  if (!given(args, i)) return "";
  const char* s = KvStrPtrFromArray(args, i);
  return s ? s : "";
}
bool truth(KelData args, int i) {
  if (!given(args, i)) return false;
  const KelData v = KvArrayElement(args, i);
  if (KvIsString(v)) {
    const char* s = KvStrPtrFromDataPtr(v);
    return s && *s && std::strcmp(s, "0") != 0;
  }
  return KvIntFromDataPtr(v) != 0;
}

bool exists(const std::string& path) {
  struct stat st {};
  return !path.empty() && stat(path.c_str(), &st) == 0;
}

std::string tempDir() {
  const char* d = std::getenv("TMPDIR");
  return d && *d ? d : "/tmp";
}

// An exclusive, owner-only temporary file removed when it goes out of scope, on
// every way out of the native (a macro error included). keep() hands it over.
class TempFile {
 public:
  TempFile(const char* prefix, const char* suffix) {
    std::string pattern = tempDir() + "/" + prefix + "XXXXXX" + suffix;
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    const int fd = mkstemps(buf.data(), int(std::strlen(suffix)));
    if (fd < 0) KelStrAbort(4135, std::strerror(errno), pattern.c_str());
    close(fd);
    path_ = buf.data();
  }
  ~TempFile() {
    if (!kept_) unlink(path_.c_str());
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  TempFile(TempFile&& o) noexcept : path_(std::move(o.path_)), kept_(o.kept_) { o.kept_ = true; }
  const std::string& path() const { return path_; }
  void keep() { kept_ = true; }

 private:
  std::string path_;
  bool kept_ = false;
};

std::string absolute(const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  char cwd[PATH_MAX];
  return getcwd(cwd, sizeof cwd) ? std::string(cwd) + "/" + path : path;
}

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  std::string t = s.str();
  while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
  return t;
}

KelData makeText(const std::string& s) { return KvMakeStrData(int(s.size()), s.c_str()); }

// Warnings of a conversion that produced its output: shown by the host's message
// box when one is installed, else on the error output (never only to a log that
// may be off).
void reportMessages(const char* heading, const std::string& messages) {
  const std::string report = std::string(XLT(heading)) + "\n" + messages;
  if (KelRegistryHas("INFO_MESSAGE@")) {
    KelData arg = makeText(report);
    uintptr_t result = 0;
    if (KelCallByName("INFO_MESSAGE@", &result, 1, arg) == 0 && result) KvFreeData(result);
    KvFreeData(arg);
    return;
  }
  std::fprintf(stderr, "%s\n", report.c_str());
}

// The program's run: the output is the caller's, the capture of its error output a
// temporary file. A failure raises "Conversion failed." with the messages.
std::string convert(std::vector<std::string> argv, const std::string& input, const std::string& output,
                    const char* heading) {
  std::string messages;
  const int status = WpRunConversion(argv, &messages);
  if (status != 0 || !exists(output)) {
    std::string report = XLT("Conversion failed.");
    if (!messages.empty()) report += "\n" + messages;
    KelStrAbort(4135, report.c_str(), input.c_str());
  }
  if (!messages.empty()) reportMessages(heading, messages);
  return output;
}

// The input is named by a1; a given a2 names the output, else a new temporary file
// with the suffix is made for it and handed to the caller.
struct Files {
  std::string input, output;
  std::unique_ptr<TempFile> made;
  Files(KelData args, const char* suffix) {
    input = absolute(text(args, 0));
    if (input.empty()) KelStrAbort(4135, XLT("Conversion failed."), XLT("No input file"));
    if (given(args, 1)) {
      output = absolute(text(args, 1));
    } else {
      made = std::make_unique<TempFile>("", suffix);
      output = made->path();
    }
  }
  // A conversion that did not make its output leaves no empty temporary file.
  KelData done(const std::string& path) {
    if (made) made->keep();
    return makeText(path);
  }
};

int answer(KelData value) {
  KelRetData = value;
  return 0;
}

// ASCII to a document: [input, output, "lines" or "paras", code page file, template].
int importAscii(uintptr_t args, const void*) {
  Files f(args, ".kw");
  std::vector<std::string> argv{WpFilterProgram("plaindoc"), f.input, f.output};
  const std::string mode = text(args, 2);
  argv.push_back(!mode.empty() && (mode[0] == 'l' || mode[0] == 'L') ? "-l" : "-p");
  std::string codePage = text(args, 3);
  if (codePage.empty()) codePage = KelGetSysVar("kvImportFilterUsingCodePage");
  if (!codePage.empty()) argv.insert(argv.end(), {"-c", codePage});
  if (given(args, 4)) argv.insert(argv.end(), {"-t", absolute(text(args, 4))});
  return answer(f.done(convert(argv, f.input, f.output, "Errors encountered during ASCII import:")));
}

// A document to ASCII: [input, output, line length].
int exportAscii(uintptr_t args, const void*) {
  Files f(args, ".txt");
  std::vector<std::string> argv{WpFilterProgram("plaindoc"), "-o", f.input, f.output};
  if (given(args, 2)) argv.push_back("-l" + std::to_string(KvIntFromArray(args, 2)));
  return answer(f.done(convert(argv, f.input, f.output, "Errors encountered during export:")));
}

// XML to a document: [input, output, template].
int importXml(uintptr_t args, const void*) {
  Files f(args, ".kw");
  std::vector<std::string> argv{WpFilterProgram("xmldoc"), f.input, f.output};
  if (given(args, 2)) argv.insert(argv.end(), {"-t", absolute(text(args, 2))});
  return answer(f.done(convert(argv, f.input, f.output, "Errors encountered during XML import:")));
}

// A document to XML: [input, output].
int exportXml(uintptr_t args, const void*) {
  Files f(args, ".xml");
  return answer(f.done(convert({WpFilterProgram("docxml"), f.input, f.output}, f.input, f.output,
                               "Errors encountered during export:")));
}

// A document to HTML: [input, output, strict 3.2].
int exportHtml(uintptr_t args, const void*) {
  Files f(args, ".html");
  std::vector<std::string> argv{WpFilterProgram("dochtml"), f.input, f.output};
  if (truth(args, 2)) argv.push_back("-strict32");
  return answer(f.done(convert(argv, f.input, f.output, "Errors encountered during HTML export:")));
}

// A document to RTF: [input, output, code page, language directory, display].
int exportRtf(uintptr_t args, const void*) {
  Files f(args, ".rtf");
  std::vector<std::string> argv{WpFilterProgram("docrtf"), f.input, f.output};
  if (given(args, 2)) argv.insert(argv.end(), {"-c", text(args, 2)});
  if (given(args, 3)) argv.insert(argv.end(), {"-l", absolute(text(args, 3))});
  std::string display = text(args, 4);
  if (display.empty()) display = KelGetSysVar("DISPLAY");
  if (!display.empty()) argv.insert(argv.end(), {"-d", display});
  return answer(f.done(convert(argv, f.input, f.output, "Errors encountered during RTF export:")));
}

// Word for Windows to a document: [input, output]; both Word importers read their
// formats through the Word filter program.
int importWord(uintptr_t args, const void*) {
  Files f(args, ".kw");
  std::vector<std::string> argv{WpFilterProgram("msworddoc")};
  const std::string display = KelGetSysVar("DISPLAY");
  if (!display.empty()) argv.insert(argv.end(), {"-d", display});
  argv.insert(argv.end(), {f.input, f.output});
  return answer(f.done(convert(argv, f.input, f.output, "Errors encountered during Word for Windows import:")));
}

// Other formats through the conversion kit: [input, output, module]. The import
// reads with the module and writes a document, the export the other way round;
// the driver runs from its own directory, where the modules are.
std::string kitModule(KelData args) {
  const std::string module = text(args, 2);
  if (module.empty() || module.find('/') != std::string::npos || !exists(WpFilterProgram(module.c_str())))
    KelStrAbort(KEL_NO_SUCH_FUNCTION, XLT("Conversion module not available"), module.c_str());
  return module;
}
int kit(KelData args, bool import) {
  const std::string module = kitModule(args);
  Files f(args, import ? ".kw" : ".out");
  std::vector<std::string> argv{WpFilterProgram("dirrun"), WpFilterProgram("convdriver"),
                                "-im", import ? module : "fromkv4", "-om", import ? "tokv4" : module,
                                "-o", f.output, f.input};
  return answer(f.done(convert(argv, f.input, f.output,
                               import ? "Errors encountered during import:" : "Errors encountered during export:")));
}
int importKit(uintptr_t args, const void*) { return kit(args, true); }
int exportKit(uintptr_t args, const void*) { return kit(args, false); }

// The HTML document object's writes: the instance's document goes to an owner-only
// temporary file, which the HTML export program reads; both temporaries go on every
// way out, a failed conversion included.
TempFile instanceDocument(KelData args) {
  if (KelbWriteWpInstanceBuffer(args) != 0 || !KvIsString(KelRetData))
    KelStrAbort(4135, XLT("Could not write buffer"), nullptr);
  TempFile doc("kv", ".kw");
  const KelData text = KelRetData;
  KelRetData = KV_NULL;
  std::ofstream out(doc.path(), std::ios::binary | std::ios::trunc);
  out << KvStrPtrFromDataPtr(text);
  KvFreeData(text);
  out.close();
  if (!out) KelStrAbort(4135, std::strerror(errno), doc.path().c_str());
  return doc;
}

void writeHtml(const TempFile& doc, const std::string& output) {
  convert({WpFilterProgram("dochtml"), doc.path(), output}, doc.path(), output,
          "Errors encountered during HTML export:");
}

// [instance]: the document as HTML text.
int htmlxWriteBuffer(uintptr_t args, const void*) {
  const TempFile doc = instanceDocument(args);
  const TempFile html("zz", ".html");
  writeHtml(doc, html.path());
  std::ifstream in(html.path(), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return answer(makeText(text.str()));
}

// [instance, path]: the document as HTML in the file.
int htmlxWriteFile(uintptr_t args, const void*) {
  if (!KvIsArray(args) || KvArraySize(args) < 2 || !KvIsString(KvArrayElement(args, 1)))
    KelStrAbort(4135, XLT("Bad file"), nullptr);
  const std::string output = absolute(text(args, 1));
  const TempFile doc = instanceDocument(args);
  writeHtml(doc, output);
  return answer(KV_NULL);
}

// Converters that are not part of the suite.
int notDelivered(uintptr_t, const void* program) {
  KelStrAbort(KEL_NO_SUCH_FUNCTION, XLT("Conversion program not available"), static_cast<const char*>(program));
}

const KelPackageMacro kNatives[] = {
    {"WP_IMPORT_ASCII@", importAscii, nullptr},
    {"WP_EXPORT_ASCII@", exportAscii, nullptr},
    {"WP_IMPORT_XML@", importXml, nullptr},
    {"WP_EXPORT_XML@", exportXml, nullptr},
    {"WP_EXPORT_HTML@", exportHtml, nullptr},
    {"WP_EXPORT_RTF@", exportRtf, nullptr},
    {"WP_IMPORT_WORD@", importWord, nullptr},
    {"WP_IMPORT_WORD8@", importWord, nullptr},
    {"WP_IMPORT_KIT@", importKit, nullptr},
    {"WP_EXPORT_KIT@", exportKit, nullptr},
    {"WP_IMPORT_HTML@", notDelivered, "html2wp"},
    {"WP_IMPORT_MACWORD@", notDelivered, "macw2wp"},
    {"WP_IMPORT_RTF@", notDelivered, "rtf2wp"},
    {"WP_IMPORT_WPF@", notDelivered, "wpf2wp"},
};
constexpr int kCount = int(sizeof kNatives / sizeof kNatives[0]);

struct Names {
  const char* list[kCount];
  Names() {
    for (int i = 0; i < kCount; ++i) list[i] = kNatives[i].name;
  }
};

}  // namespace

const KelPackageMacro* WpHtmlxWriteNatives(int* count) {
  static const KelPackageMacro natives[] = {
      {"HTMLX_WRITE_BUFFER@", htmlxWriteBuffer, nullptr},
      {"HTMLX_WRITE_FILE@", htmlxWriteFile, nullptr},
  };
  *count = 2;
  return natives;
}

std::string WpFilterProgram(const char* name) {
  std::string dir = KelGetSysVar("FILTER_DIR");
  if (dir.empty()) {
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
      self[n] = '\0';
      dir = self;
      dir = dir.substr(0, dir.rfind('/'));
    }
  }
  return dir + "/" + name;
}

int WpRunConversion(const std::vector<std::string>& argv, std::string* messages) {
  // The progress a program prints is no message of the conversion and stays out of
  // the host's own output.
  TempFile out("zz", ""), err("kv", ".");
  const int status = KvRunProgramVector(argv, out.path(), err.path());
  *messages = readAll(err.path());
  return status;
}

const char* const* WpFilterNativeNames(int* count) {
  static const Names names;
  *count = kCount;
  return names.list;
}

const KelPackageMacro* WpFilterNatives(int* count) {
  *count = kCount;
  return kNatives;
}
