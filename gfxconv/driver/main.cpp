// gfxconv: converts one picture or drawing into another format.
#include <cstdlib>

#include "gfxconv.h"
#include "kvusage.h"

namespace {
const char kUsage[] =
    "usage: gfxconv -s SUITE [options] [input [output]]\n"
    "  -i FORMAT, -o FORMAT  input and output format keywords (else the file extensions)\n"
    "  -s DIR -t DIR -L DIR -T DIR  suite, temporary, language and template directories\n"
    "  -display NAME         the X display for font access (else $DISPLAY)\n"
    "  -z DPI -W PIXELS -H PIXELS -l FACTOR  scan-conversion resolution, size, enlargement\n"
    "  -b DEPTH -m -c -q N   output depth, dithering, always scan-convert, colour reduction\n"
    "  -B                    GIF87a output; -j the version-1.1 container of a drawing\n"
    "  -w PIXELS -h PIXELS   raw bitmap or snapshot size; -P first image only\n"
    "  -d X                  print header information only\n"
    "  --                    print the build date\n";
}  // namespace

int main(int argc, char** argv) {
  KvHelpExit(argc, argv, kUsage);
  std::exit(gfxMain(argc, argv));
}
