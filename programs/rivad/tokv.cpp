// tokv IN OUT [display-level [OPTS]]: converts a Dedir document into a revision-2.1
// Dedir document (a Mash archive) for the older word processor. One pass: set-up,
// arguments, input into the node tree, fix-ups, template definitions, the archive,
// exit with 0, or 100 after a fatal error.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kvsafefile.h"
#include "kvstart.h"
#include "kvstubs.h"
#include "kvusage.h"
#include "tokvfix.h"
#include "tokvinput.h"
#include "tokvtree.h"
#include "tokvwrite.h"

namespace {

constexpr int kMaxName = 1025;

constexpr const char* kUsage =
    "Usage: tokv <in> <out> [display-level [options]]\n"
    "  converts a Dedir document into a revision-2.1 document (<out> gets \".kw\")\n"
    "  options: one argument, its first character the separator, e.g. \" -kf -pd\"\n"
    "  -kf keep the temporary files   -pd write the error report <user>.err\n"
    "  -pf write the font report      -sb<path> copy the input to path first\n"
    "  -us unknown characters as blanks  -d progress lines\n"
    "  -cb -bs -fm -kt -td<dir> -v<text> are accepted and have no effect\n";

// Copies source to target; 0 or the system error number. The copy is the user's
// alone (a new one is made 0600) and is never written through a link; it replaces
// an older file only once it is whole.
int Copy_A_File(const std::string& source, const std::string& target) {
  int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return errno;
  struct stat st;
  if (lstat(target.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    close(in);
    return ELOOP;
  }
  const mode_t mode = stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? st.st_mode & 07777 : 0600;
  int readError = 0;
  const KvReplaceResult r = KvSafeReplaceFile(target, mode, [&](FILE* out) {
    char buf[8192];
    for (;;) {
      const ssize_t n = read(in, buf, sizeof buf);
      if (n < 0) {
        readError = errno;
        return 1;
      }
      if (n == 0) return 0;
      if (std::fwrite(buf, 1, size_t(n), out) != size_t(n)) return 1;
    }
  });
  close(in);
  if (readError) return readError;
  return r.stage == KV_REPLACE_OK ? 0 : r.err ? r.err : EIO;
}

// The copies -sb asks for, made once every name of the run is checked.
std::vector<std::string> gCopies;

void applyOption(const std::string& o) {
  if (o.empty()) return;
  auto second = [&](char c) { return o.size() > 1 && o[1] == c; };
  switch (o[0]) {
    case 'c':
      if (second('b')) bi_respect_colbreaks = 1, dc_rec<DC_ColHead>(bi_coldef_tree)->respect = 1;
      break;
    case 'b':
      if (second('s')) bi_balance_snakers = 1;
      break;
    case 'f':
      if (second('m')) bi_first_margin = 1;
      break;
    case 'k':
      if (second('f')) bi_keep_files = 1;
      else if (second('t')) bi_keep_tabs = 1;
      break;
    case 'p':
      if (second('d')) bi_errs_file = 1;
      else if (second('f')) bi_report_fonts = 1;
      break;
    case 's':
      if (second('b')) gCopies.push_back(o.substr(2));
      break;
    case 'u':
      if (second('s')) bi_unknown_spaces = 1;
      break;
    case 't':
      if (second('d')) bi_graphics_temp_dir = o.substr(2) + "/grseg";
      break;
    case 'd': bi_debug = 1; break;
    case 'v': bi_pelluma_rev = o.substr(1); break;
    default: break;
  }
}

// Every file the run writes (the output, the copies, the reports asked for) is
// checked before the first is written: none may be the input or another of them,
// and each must be one the user may write. A mistake in any name is said with the
// file and the reason, and the run ends with nothing written, the error report
// neither.
void checkOutputs() {
  std::vector<std::string> outputs = {bi_mash_filename};
  outputs.insert(outputs.end(), gCopies.begin(), gCopies.end());
  if (bi_errs_file) outputs.push_back(dc_report_path(".err"));
  if (bi_report_fonts) outputs.push_back(dc_report_path(".fnt"));
  for (size_t i = 0; i < outputs.size(); ++i) {
    const char* path = outputs[i].c_str();
    std::string why;
    if (KvSameFile(bi_doc_filename.c_str(), path)) why = kKvOutputIsInput;
    for (size_t j = 0; j < i && why.empty(); ++j)
      if (KvSameTarget(outputs[j].c_str(), path)) why = kKvOutputTwice;
    if (why.empty())
      if (const int err = KvOutputRefusal(path)) why = std::strerror(err);
    if (why.empty()) continue;
    bi_errs_file = 0;
    dc_print_fatal(outputs[i] + ": " + why + "\n");
  }
}

// The options argument, taken apart from its end: each separator followed by "-"
// gives one option, so the options take effect from the last to the first.
void parseOptions(std::string arg) {
  if (arg.size() < 2) return;
  const char sep = arg[0];
  for (;;) {
    size_t at = arg.rfind(sep);
    if (at + 1 < arg.size() && arg[at + 1] == '-') applyOption(arg.substr(at + 2));
    if (at == 0) return;
    arg.resize(at);
  }
}

void dc_parse_args(int argc, char** argv) {
  // An option written first is no file to read or replace.
  for (int k = 1; k < argc && k <= 2; ++k)
    if (argv[k][0] == '-' && argv[k][1])
      dc_print_fatal(dc_format("Option %s written where a file is named; the options follow the files\n", argv[k]));
  if (argc < 3) dc_print_fatal("Not enough arguments on command line for tokv\n");
  bi_doc_filename = argv[1];
  if (bi_doc_filename.size() > kMaxName)
    dc_print_fatal(dc_format("Input filename is too long (%d chars; %d permittted)\n",
                             static_cast<int>(bi_doc_filename.size()), kMaxName));
  std::string out = argv[2];
  if (out.size() < 3 || out.compare(out.size() - 3, 3, ".kw") != 0) out += ".kw";
  if (out.size() > kMaxName)
    dc_print_fatal(dc_format("Output filename is too long (%d chars; %d permittted)\n", static_cast<int>(out.size()),
                             kMaxName));
  if (KvSameFile(bi_doc_filename.c_str(), out.c_str())) dc_print_fatal(out + ": " + kKvOutputIsInput + "\n");
  bi_mash_filename = out;
  if (argc > 3) bi_bramble_display = std::atoi(argv[3]);
  if (argc > 4) parseOptions(argv[4]);
  checkOutputs();
  // Each copy is made at once, before the input is read; one that fails (a full
  // disk, the file-size limit) ends the run before the output is written.
  for (const std::string& path : gCopies)
    if (const int e = Copy_A_File(bi_doc_filename, path)) {
      bi_errs_file = 0;
      dc_print_fatal(dc_format("Could not copy '%s' to '%s': %s\n", bi_doc_filename.c_str(), path.c_str(),
                               std::strerror(e)));
    }
}

}  // namespace

int main(int argc, char** argv) {
  KvProgramStart();
  KvHelpExit(argc, argv, kUsage);
  KvInstallStandaloneStubs();
  // The trees live until the process ends; the instance stays reachable.
  static WPX* const instance = KvStandaloneInstance();
  wpP = instance;
  wpP->magic = WPX_MAGIC;
  try {
    dc_init();
    dc_parse_args(argc, argv);
    WP_Input();
    dc_fix();
    dc_tdef();
    dc_mash();
    dc_init_terminate();
  } catch (const DC_Stop& stop) {
    return stop.status;
  }
}
