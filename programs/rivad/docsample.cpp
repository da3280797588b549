// docsample output: writes the fixed sample Dedir document to the output path.
// The owner named at the end of the notice is the profile's "docsampleOwner" (the
// profile is the file KV_STANDALONE_PROFILE names), else the user running the program.
#include <cstdio>
#include <string>

#include "kvstart.h"
#include "kvstubs.h"
#include "kvusage.h"
#include "ofruntime.h"
#include "wpattrs.h"
#include "wpbead.h"
#include "wpnames.h"
#include "wpread.h"
#include "wpwrite.h"
#include "xlt.h"

namespace {

void append(WPX* wp, EdBead* b) {
  wp->beads = static_cast<EdBead**>(TaskRealloc(wp->task, wp->beads, size_t(wp->numBeads + 2) * sizeof(EdBead*)));
  if (b)
    if (WpAttrsHeader* r = EdBeadAttrs(b)) EdSetBeadAttrs(b, EdAddPooledAttrs(wp, r));
  wp->beads[wp->numBeads++] = b;
  wp->beads[wp->numBeads] = nullptr;
}

EdTextBead* text(WPX* wp, const std::string& s, const char* face = nullptr) {
  EdTextBead* t = EDBeadAllocMbText(wp, XLT(s.c_str()));
  if (face) {
    t->attrs->text.v.face = WpFontName(wp, face);
    t->attrs->text.textMask = WP_TM_FACE;
  }
  return t;
}

// The sample: its notice once as one text, once in three runs with the program's
// name in Courier.
void WfCreate(WPX* wp) {
  WpSetDefaultColors(wp);
  const char* configured = UPbyName("docsampleOwner");
  std::string owner = configured && *configured ? configured : Agetuser();
  const std::string pieces[3] = {"This sample document was written by ", "docsample", " for " + owner + "."};
  append(wp, nullptr);
  append(wp, EDBeadAlloc(wp, ED_DOCUMENT_START));
  append(wp, EDBeadAlloc(wp, ED_STYLE_START));
  auto* style = static_cast<EdStyleBead*>(EDBeadAlloc(wp, ED_STYLE));
  WpStyleRec* r = style->attrs;
  r->styleName = WpStyleName(wp, XLT2("WP Style name", "Normal"));
  r->text.v.color = WpColorName(wp, XLT("Black"));
  r->text.v.size = 12;
  r->text.v.face = WpFontName(wp, XLT("Times"));
  r->text.textMask = 0xFFFFu;
  r->para.paraMask = 0xFFFFFFFFu;
  r->para.v.paraFlags = WP_PF_INDENTTOLEVEL;
  r->para.v.level = 0;
  append(wp, style);
  append(wp, EDBeadAlloc(wp, ED_STYLE_END));
  wp->flowStart = wp->numBeads;
  append(wp, EDBeadAlloc(wp, ED_FLOW_START));
  append(wp, text(wp, pieces[0] + pieces[1] + pieces[2]));
  append(wp, EDBeadAlloc(wp, ED_PARAGRAPH));
  append(wp, EDBeadAlloc(wp, ED_PARAGRAPH));
  append(wp, text(wp, pieces[0]));
  append(wp, text(wp, pieces[1], "Courier"));
  append(wp, text(wp, pieces[2]));
  append(wp, EDBeadAlloc(wp, ED_PARAGRAPH));
  append(wp, EDBeadAlloc(wp, ED_PARAGRAPH));
  auto* section = static_cast<EdSectionBead*>(EDBeadAlloc(wp, ED_SECTION));
  EdSetSectionDefaults(section, nullptr);
  append(wp, section);
  wp->flowEnd = wp->numBeads;
  append(wp, EDBeadAlloc(wp, ED_FLOW_END));
  // The document's skeleton holds the variables section even when it is empty.
  append(wp, EDBeadAlloc(wp, ED_DOCVARS_START));
  append(wp, EDBeadAlloc(wp, ED_DOCVARS_END));
  append(wp, EDBeadAlloc(wp, ED_DOCUMENT_END));
}

}  // namespace

constexpr char kUsage[] = "Usage: docsample <output>\n";

int main(int argc, char** argv) {
  KvProgramStart();
  KvHelpExit(argc, argv, kUsage);
  if (argc < 2) {
    std::fputs(kUsage, stderr);
    return 1;
  }
  KvInstallStandaloneStubs();
  WPX* wp = KvStandaloneInstance();
  WfCreate(wp);
  WpDocFile file;
  file.filePath = argv[1];
  std::string message;
  int status = WpWriteWpDoc2(wp, &file, argv[1], 0, false, &message);
  if (status) std::fprintf(stderr, "docsample: %s\n", message.c_str());
  KvFreeStandaloneInstance(wp);
  return KvExitStatus(status);
}
