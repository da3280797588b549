// gfxconv: converts one picture or drawing into another format.
#include <cstdlib>

#include "gfxconv.h"
#include "kvstart.h"
#include "kvusage.h"

namespace {
// The literals join into one string, so each line needs its own newline at the end. The numbers in
// the status list are part of what calling scripts see and must follow any change to the codes
// returned.
const char kUsage[] =
    "usage: gfxconv -s SUITE [options] [input [output]]\n"
    "Every option takes the word after it; options without a value take any word (e.g. -c 1).\n"
    "  -i FORMAT, -o FORMAT  input and output format keywords (else the file extensions)\n"
    "  -s DIR -t DIR -L DIR -T DIR  suite, temporary, language and template directories\n"
    "  -G DIR -S NAME        font-server directory and server\n"
    "  -display NAME         the X display for font access (else $DISPLAY)\n"
    "  -z DPI -W PIXELS -H PIXELS -l FACTOR  scan-conversion resolution, size, enlargement\n"
    "  -b DEPTH -q N         output depth, colour reduction (1 slow, 2 best)\n"
    "  -m X -c X -r X        dithering, always scan-convert, colours to greys\n"
    "  -D QUALITY            JPEG quality\n"
    "  -e N                  TIFF byte order (1 Intel, else Motorola); SGI storage (0 run-length)\n"
    "  -k N                  compression of the images of a native drawing\n"
    "  -v X                  reversed bit order of fax output\n"
    "  -B X                  GIF87a output; -f X no placeable metafile header\n"
    "  -j X -n X -A X        native output in the version-1.1, 3.11 or 4.00 form\n"
    "  -w PIXELS -h PIXELS   raw bitmap or snapshot size; -p SECONDS snapshot delay\n"
    "  -P X -x X -g X -C X   first image only, hex images, grab the server, built-in suite\n"
    "  -d X                  print header information only\n"
    "  --                    print the build date\n"
    "exit status: 0 converted; 2 an unknown option; 59 an input in a form its reader does not\n"
    "take (named on standard error); 60 a format without reader or writer; 6 a file that\n"
    "cannot be opened; 8 an input cut short; 9 out of memory; 5, 7 and 11 a crash (the\n"
    "signal's number); 1 and others a failed read or write (the message names the file)\n";
}  // namespace

// The start-up call comes before anything else, and KvHelpExit sees the arguments before gfxMain
// does, so a request for help need not reach the conversion.
int main(int argc, char** argv) {
  KvProgramStart();
  KvHelpExit(argc, argv, kUsage);
  // The system passes on only the low eight bits of the status. A code such as 25609, which
  // lzw_create_buffers returns when memory runs out, would arrive as 9, the number the usage text
  // lists for that case.
  std::exit(gfxMain(argc, argv));
}
