// dochtml IN OUT [-strict32] [-x flags]: a Dedir document as an HTML 3.2 file.
// Status 0, or 1 after a message.
#include "htmlout.h"
#include "kvstart.h"
#include "kvstubs.h"
#include "kvusage.h"

namespace {
constexpr const char* kUsage =
    "Usage: dochtml <wp_file_in> <html_file_out> [-strict32] [-x debug_flags]\n"
    "  -strict32  plain HTML 3.2: no FACE attributes, no ALIGN=JUSTIFY\n";
}  // namespace

int main(int argc, char** argv) {
  KvProgramStart();
  KvHelpExit(argc, argv, kUsage);
  KvInstallStandaloneStubs();
  HtmloutInit();
  HtmloutReadArgs(argc, argv);
  HtmloutDoIt();
  return 0;
}
