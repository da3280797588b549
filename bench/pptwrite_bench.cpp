// Speed of gfxconv's PowerPoint output beside LibreOffice Impress in the same run:
// a 200-slide presentation (title, two-level body, notes) written with -o ppt,
// and that .ppt converted to .ppt by Impress headless; then -o ppt against -o kg
// of the same document. Prints the best times and ratios; exits 1 when gfxconv is
// not 3 times faster than Impress or -o ppt takes over twice -o kg's time.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "benchargs.h"
#include "cvtpage.h"
#include "cvtprim.h"
#include "gedoc.h"
#include "kgwrite.h"
#include "mlread.h"
#include "processtime.h"

namespace {

// The first run of text always goes in; a null b leaves the box with that one run. The caller
// hangs the returned box on a template's part.
thing* textOf(GE* ge, CvtState* st, const char* a, const char* b) {
  thing* box = makeThing(ge, TEXTBOX, &ge->defAttr);
  CvtAddText(ge, st, box, "Times", 24, 0, 0, int(std::strlen(a)), a);
  if (b) CvtAddText(ge, st, box, "Times", 20, 0, 0, int(std::strlen(b)), b);
  return box;
}

// Builds the deck in memory through the converter's own calls, then saves it with grWrite. False
// means the template setup or the write failed.
bool writeDeck(const std::string& path, int slides) {
  GE ge{};
  CvtState st{};
  mlInit(&ge, &st);
  ResetGEstate(&ge);
  // This page serves the first slide, so the loop appends one only from i = 1 on.
  cvtAppendPage(&ge, &st, &ge.defAttr);
  if (cvtCreateTemplate(&ge, &st) != 0) return false;
  cvtInitAttrs(&ge, &st.curAttrs);
  for (int i = 0; i < slides; i++) {
    if (i) cvtAppendPage(&ge, &st, &ge.defAttr);
    // Looked up after the append, so that it refers to the page of this slide.
    Page& page = ge.pages[ge.curPage];
    page.layoutId[0] = 1;
    const std::string title = "Slide " + std::to_string(i + 1);
    static_cast<TemplateData*>(tCreateTemplate(&ge, 0, 1)->data)->part = textOf(&ge, &st, title.c_str(), nullptr);
    static_cast<TemplateData*>(tCreateTemplate(&ge, 2, 2)->data)->part =
        textOf(&ge, &st, "A point of the slide", "\nA second point");
    // tCreateTemplate is given no target but ge, so paintList points at the notes group while the
    // notes template is made. It must be put back afterwards, or the next templates would go to
    // the notes too.
    if (!page.notes) page.notes = makeThing(&ge, GROUP, &ge.defAttr);
    thing* saved = ge.paintList;
    ge.paintList = page.notes;
    static_cast<TemplateData*>(tCreateTemplate(&ge, 15, 6)->data)->part = textOf(&ge, &st, "Speaker notes", nullptr);
    ge.paintList = saved;
  }
  st.fileName = const_cast<char*>(path.c_str());
  return grWrite(&ge, &st, nullptr, nullptr) == 0;
}

}  // namespace

const char kUsage[] =
    "usage: pptwrite_bench [bin directory] [suite directory]\n"
    "  Speed of gfxconv's PowerPoint output beside LibreOffice Impress in the same run:\n"
    "  a 200-slide presentation (title, two-level body, notes) written with -o ppt, and\n"
    "  that .ppt converted to .ppt by Impress headless; then -o ppt against -o kg of\n"
    "  the same document.\n";

int main(int argc, char** argv) {
  const auto [bin, suite] = BenchPathArguments(argc, argv, kUsage, KV_BIN_DIR, KV_GFXCONV_SUITE, true);
  const std::string dir = "/tmp/kvpptwrite-bench-" + std::to_string(getpid());
  std::filesystem::create_directories(dir);
  if (!std::getenv("DISPLAY")) {
    std::fprintf(stderr, "pptwrite_bench: set DISPLAY (gfxconv opens the display for its fonts)\n");
    return 1;
  }
  // The deck is made in this process before any run, so its making is in none of the times.
  if (!writeDeck(dir + "/deck.kg", 200)) return 1;
  const std::string g = bin + "/gfxconv";
  // File names are relative to dir, where the run works. This run must come before Impress's,
  // which reads the deck.ppt it leaves.
  const Timing ppt = run({g, "-s", suite, "-o", "ppt", "deck.kg", "deck.ppt"}, dir);
  const Timing kg = run({g, "-s", suite, "-o", "kg", "deck.kg", "again.kg"}, dir);
  // The output has the same name as the input, so it goes to a directory of its own, lo.
  const Timing impress = run({"soffice", "-env:UserInstallation=file://" + dir + "/profile", "--headless",
                              "--convert-to", "ppt", "--outdir", dir + "/lo", "deck.ppt"},
                             dir);
  // The two ratios point opposite ways: with Impress at 6 s, ppt at 1.5 s and kg at 1 s, vsImpress
  // is 4 and vsKg 1.5, and both pass.
  const double vsImpress = impress.seconds / ppt.seconds, vsKg = ppt.seconds / kg.seconds;
  std::printf("200 slides: gfxconv -o ppt %7.3f s  Impress ppt->ppt %7.3f s  Impress/gfxconv %.1f\n", ppt.seconds,
              impress.seconds, vsImpress);
  std::printf("            gfxconv -o kg  %7.3f s  ppt/kg %.2f%s\n", kg.seconds, vsKg,
              ppt.status || impress.status ? "  (a run failed)" : "");
  std::filesystem::remove_all(dir);
  // The whole chain of || is the condition of the ?:, and ratios of exactly 3 and 2 still pass.
  return ppt.status || impress.status || vsImpress < 3 || vsKg > 2 ? 1 : 0;
}
