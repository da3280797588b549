// The layout tests' document and fonts.
#include "layoutfixture.h"

#include "fntcach.h"
#include "fontlayer.h"
#include "fmutils.h"
#include "kvtaskmem.h"
#include "suitedirs.h"
#include "wpmarks.h"
#include "wpput.h"
#include "wpapp.h"
#include "wpundo.h"

void LayoutTest::SetUpTestSuite() {
  static bool started = false;
  if (started) return;
  started = true;
  RuveCorvexDir = const_cast<char*>(KV_TEXTFONTS_SUITE);
  setenv("HOME", "/nonexistent-home", 1);
  int flag = 0;
  ASSERT_EQ(kvtInitFonts(&flag), 1);
}

void LayoutTest::SetUp() { wp = WpAllocGlobalStuct(0, 0); }

void LayoutTest::TearDown() {
  WpCleanDocStruct(wp);
  WpUndoClear(wp);
  WpForgetEditEffects(wp);
  WpClearActionItems(wp);
  TaskFree(0, wp);
}

void LayoutTest::readFlow(const std::string& flow, const std::string& styles) {
  const std::string text =
      "*BEGIN RIVAD VERSION=500/320 ENCODING=7BIT\n<Corvex Dedir>\n<Globals levelIndent:0 hyphMethod:4 changeBarPos:0>\n"
      "<start_styles>\n<style \"Normal\" no-pageBreak no-keepWith no-block justifyLeft firstIndent:0 leftIndent:0 "
      "rightIndent:0 lineSpacingMode2:6 lineSpacingCountHeight:1000 lineSpacingSep:0 preParaSpacing:0 "
      "postParaSpacing:0 level:0 hyphZone:750 hyphMinFrag:2 no-bold no-italic hyphenate color:\"Black\" "
      "face:\"Times\" size:12 position:0 >\n" +
      styles + "<end_styles>\n<start_flow>\n" + flow +
      "<section  next_page pageWidth:12240 pageHeight:15840 leftMargin:1440 rightMargin:1440 topMargin:1440 "
      "bottomMargin:1440 bindingMargin:0 sectNumFmt:-1 sectPageSep:\"\" pageNumFmt:0>\n<end_flow>\n<start_vars>\n"
      "<end_vars>\n<end_document>\n*END RIVAD\n";
  ASSERT_EQ(WpReadDocBuffer(wp, &info, text.c_str()), 0) << info.errorText;
}
