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
      if (second('b')) {
        std::string path = o.substr(2);
        // A copy made over the input itself would empty it before it is read.
        const int e = KvSameFile(bi_doc_filename.c_str(), path.c_str()) ? -1 : Copy_A_File(bi_doc_filename, path);
        if (e)
          dc_print_error(dc_format("Could not copy '%s' to '%s': %s\n", bi_doc_filename.c_str(), path.c_str(),
                                   e < 0 ? kKvOutputIsInput : std::strerror(e)));
      }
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
