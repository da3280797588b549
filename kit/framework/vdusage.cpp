#include "vdusage.h"

#include <cstdio>

void VdPrintUsage(const char* program, FILE* out) {
  fprintf(out, "Usage: %s [source [target [display [option [reserved [temporary directory]]]]]]\n", program);
  fprintf(out, "       %s @response-file\n", program);
  fprintf(out, "       %s -v\n", program);
  fprintf(out,
      "  source       the file to convert; absent: standard input\n"
      "  target       the file to write; absent: standard output\n"
      "  display      the display level, a number (VDDEBUG gives it when 0), or L for the\n"
      "               error lock: errors go to the file Verdane.Error\n"
      "  option       the module's own: input option and version, output version, or the\n"
      "               filter's parameter\n"
      "  reserved     left empty\n"
      "  temporary directory   where temporary files go (else TMPDIR)\n"
      "A response file holds the arguments from the source on, one a line.\n"
      "-v prints the version.\n");
}

void VdPrintDriverUsage(const char* program) {
  printf("Usage: %s [switch]... source...\n", program);
  printf("       %s @response-file\n", program);
  printf(
      "Each switch acts on the source files after it; its value may follow it or be glued to it.\n"
      "  -im <module>      input module\n"
      "  -iv <version>     input version\n"
      "  -ic <code page>   input code page (437)\n"
      "  -io 2             input option 2\n"
      "  -ix <level>       display level of the input module\n"
      "  -om <module>      output module (default: VDOUTMOD, else tokv4)\n"
      "  -ov <version>     output version\n"
      "  -oc <code page>   output code page (437)\n"
      "  -op <directory>   output directory\n"
      "  -os <suffix>      output suffix\n"
      "  -o <file>         output file of the next source file\n"
      "  -ox <level>       display level of the output module\n"
      "  -ff <file>        font mapping file; -fy, -fn font translation on, off; -fd font display\n"
      "  -l                error lock: errors go to the file Verdane.Error\n"
      "  -p <directory>    module directory (default: the driver's own, else VDHOME)\n"
      "  -x <level>        display level\n"
      "  -v                the version\n"
      "Code pages: 437, 850, 860, 863, 865.\n");
}
