// The layout tests' document and fonts.
#include "layoutfixture.h"

#include "fmdump.h"
#include "fntcach.h"
#include "wpdump.h"
#include "fontlayer.h"
#include "fmurect.h"
#include "fmutils.h"
#include "kvtaskmem.h"
#include "suitedirs.h"
#include "wpmarks.h"
#include "wpput.h"
#include "wpapp.h"
#include "wpundo.h"
#include "wphost.h"

// Runs for every suite built on this fixture, but the fonts are set up only once in a process. The
// flag is set before the work, so a failed start is not tried again by a later suite.
void LayoutTest::SetUpTestSuite() {
  static bool started = false;
  if (started) return;
  started = true;
  // The font directory has to be in place before kvtInitFonts runs.
  RuveCorvexDir = const_cast<char*>(KV_TEXTFONTS_SUITE);
  setenv("HOME", "/nonexistent-home", 1);
  int flag = 0;
  ASSERT_EQ(kvtInitFonts(&flag), 1);
}

void LayoutTest::SetUp() {
  // Undo keeps its log in a temporary file of the host's.
  KvServeHostTempFiles();
  wp = WpAllocGlobalStuct(0, 0);
}

void LayoutTest::TearDown() {
  WpFreeGlobalStruct(wp);
}

// Puts the given parts into a complete document. The styles come after "Normal", so they can name
// it as their parent, and the section statement closes the flow.
void LayoutTest::readFlow(const std::string& flow, const std::string& styles, const std::string& lastSection,
                          const std::string& afterFlow) {
  const std::string text =
      "*BEGIN RIVAD VERSION=500/320 ENCODING=7BIT\n<Corvex Dedir>\n<Globals levelIndent:0 hyphMethod:4 changeBarPos:0>\n"
      "<start_styles>\n<style \"Normal\" no-pageBreak no-keepWith no-block justifyLeft firstIndent:0 leftIndent:0 "
      "rightIndent:0 lineSpacingMode2:6 lineSpacingCountHeight:1000 lineSpacingSep:0 preParaSpacing:0 "
      "postParaSpacing:0 level:0 hyphZone:750 hyphMinFrag:2 no-bold no-italic hyphenate color:\"Black\" "
      "face:\"Times\" size:12 position:0 >\n" +
      styles + "<end_styles>\n<start_flow>\n" + flow +
      (lastSection.empty() ? "<section  next_page pageWidth:12240 pageHeight:15840 leftMargin:1440 rightMargin:1440 "
                             "topMargin:1440 bottomMargin:1440 bindingMargin:0 sectNumFmt:-1 sectPageSep:\"\" pageNumFmt:0>\n"
                           : lastSection) +
      "<end_flow>\n" + afterFlow + "<start_vars>\n"
      "<end_vars>\n<end_document>\n*END RIVAD\n";
  // A failed assertion leaves only this function, and the calling test runs on.
  ASSERT_EQ(WpReadDocBuffer(wp, &info, text.c_str()), 0) << info.errorText;
}

// The text goes between the quotes as it is, so a quote in it would end the string early.
std::string para(const std::string& text, const std::string& attrs) {
  return "<text \"" + text + "\" " + attrs + ">\n<para \"Normal\">\n";
}

FmLine* LayoutTest::firstLineOf(const std::string& flow, int width) {
  readFlow(flow);
  return &layOut(width)->lines[0];
}

FmURect* LayoutTest::layOut(int width, int height, int* status) {
  // The page is allocated by the first call on a document and used again by later ones.
  if (!wp->pages) {
    wp->pages = static_cast<FmPage*>(FmAlloc(wp, sizeof(FmPage)));
    wp->numPages = 1;
  }
  FmPage* page = &wp->pages[0];
  page->pageWidth = 12240;
  page->pageHeight = 15840;
  page->leftMargin = page->rightMargin = page->topMargin = page->bottomMargin = 1440;
  page->flowX = page->flowY = 1440;
  page->flowWidth = 12240 - 2 * 1440;
  page->flowHeight = 15840 - 2 * 1440;
  // The rect is reused as well, and its width is the caller's, independent of the page's flow
  // width of 12240 - 2880 = 9360.
  FmRect* r = FmFirstFlowRect(wp, page);
  if (!r) r = FmAddFlowRects(wp, page, 1);
  r->x = r->y = 1440;
  r->width = width;
  r->height = height;
  r->numColumns = 1;
  r->start = {wp->flowStart + 1, 0};
  // Urects of an earlier call are destroyed here, so pointers to them or their lines must not be
  // used after another layout.
  FmDestroyURects(wp, r, 0, r->numURects);
  FmURect* u = FmInsertURects(wp, r, 0, 1);
  u->x = u->y = 1440;
  u->width = width;
  u->height = height;
  u->flags |= FM_URECT_DIRTY;
  const int st = FmFormatURect(wp, u);
  if (status) *status = st;
  r->end = u->end;
  // Every layout of the tests keeps the layout's invariants.
  int problems = -2;
  // The count starts at -2, so a check that never ran fails too. The captured dump becomes the
  // failure message.
  const std::string report = dumped(wp, [&] { problems = FmTestDoc(); });
  EXPECT_EQ(problems, 0) << report;
  return u;
}

// Output can be captured by one caller at a time, so fn must not call dumped itself. The dump
// settings are undone once fn returns.
std::string LayoutTest::dumped(WPX* wp, const std::function<void()>& fn) {
  WpDumpSetWPX(wp);
  KvDumpStdout = 1;
  testing::internal::CaptureStdout();
  fn();
  std::string out = testing::internal::GetCapturedStdout();
  KvDumpStdout = 0;
  WpDumpResetWPX();
  return out;
}

// Tabs, pilcrows and other gobs that are not text add nothing. A line without text still gives an
// empty string, so the indices match those of the urect's lines.
std::vector<std::string> LayoutTest::lineTexts(const FmURect* u) const {
  std::vector<std::string> out;
  for (int i = 0; i < u->numLines; ++i) {
    std::string t;
    for (int g = 0; g < u->lines[i].numGobs; ++g)
      if (u->lines[i].gobs[g].text && u->lines[i].gobs[g].kind == FM_TEXT) t += u->lines[i].gobs[g].text;
    out.push_back(t);
  }
  return out;
}
