// Fields that show page-dependent values: page numbers and page-based cross
// references in the headers of a laid-out document, and its page count.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fmpagenum.h"
#include "fmrect.h"
#include "pagefixture.h"
#include "wpbead.h"
#include "wpcompile.h"
#include "wpfield.h"
#include "wpnav.h"

namespace {

std::string field(const std::string& method, const std::string& value = "") {
  return "<start_field>\n<text \"" + method + "\">\n<field_value>\n" +
         (value.empty() ? "" : "<text \"" + value + "\">\n") + "<end_field>\n";
}

// The texts of a rect's lines, with the values the layout evaluated, "/" between lines.
std::string rectText(const FmRect* r) {
  std::string s;
  for (int u = 0; u < r->numURects; ++u)
    for (int i = 0; i < r->urects[u].numLines; ++i) {
      if (!s.empty()) s += "/";
      const FmLine& line = r->urects[u].lines[i];
      for (int g = 0; g < line.numGobs; ++g)
        if (line.gobs[g].text && (line.gobs[g].kind == FM_TEXT || line.gobs[g].kind == FM_EVAL_FLD))
          s += line.gobs[g].text;
    }
  return s;
}

}  // namespace

TEST_F(PageTest, PageNumbersCountsAndPageReferencesOfThirtyPages) {
  std::string flow;
  for (int p = 0; p < 30; ++p) {
    if (p == 0) flow += field("xref_source s", "Intro");
    if (p == 15) flow += field("xref_source s", "Later");
    flow += para("page " + std::to_string(p));
    if (p < 29) flow += "<page_break>\n";
  }
  readFlow(flow, "",
           "<section next_page pageWidth:8500 pageHeight:11000 leftMargin:1000 rightMargin:1000 topMargin:1000 "
           "bottomMargin:1000 oddHeader:Normal \"_KV_HF_H\" oddFooter:Normal \"_KV_HF_F\">\n",
           "<start_hdrftr \"_KV_HF_H\">\n" + field("page_number") + "<text \" \">\n" + field("xref s -pageTop") +
               "<para \"Normal\">\n<end_hdrftr>\n<start_hdrftr \"_KV_HF_F\">\n<text \"Pages: \">\n" + field("page_count") +
               "<para \"Normal\">\n<end_hdrftr>\n");
  for (int i = 1; i < wp->numBeads; ++i)
    if (WpClassOf(wp, i) == ED_FIELD_START) EdCompileField(wp, i);
  // Values change length as fields are evaluated: each is found again.
  auto fieldOfKind = [&](int kind) {
    for (int i = wp->flowEnd; i < wp->numBeads; ++i)
      if (WpClassOf(wp, i) == ED_FIELD_START && WpBead<EdFieldStartBead>(wp, i)->fieldType == kind) return i;
    return 0;
  };
  ASSERT_TRUE(fieldOfKind(10) && fieldOfKind(20));
  // The reference shows "???" until its page is laid out.
  EdEvaluateField(wp, fieldOfKind(10));
  const int shown = EdSearchForFieldSplit(wp, fieldOfKind(10)) + 1;
  ASSERT_EQ(WpClassOf(wp, shown), ED_TEXT);
  EXPECT_STREQ(EdBeadText(WpBead<EdTextBead>(wp, shown)), "???");
  FmPage unformatted{};
  int count = 0;
  char** values = nullptr;
  int* kinds = nullptr;
  EXPECT_EQ(FmEvalXRef(wp, fieldOfKind(10), &unformatted, &count, &values, &kinds), fieldOfKind(10));
  ASSERT_EQ(count, 1);
  EXPECT_STREQ(values[0], "???");
  FmFree(wp, values[0]);
  FmFree(wp, values);
  FmFree(wp, kinds);
  format();
  ASSERT_EQ(wp->numPages, 30);
  // The count is the number of pages once they are laid out.
  EdEvaluateField(wp, fieldOfKind(20));
  format();
  relay();
  for (int p = 0; p < wp->numPages; ++p) {
    SCOPED_TRACE(p);
    FmRect* h = FmHeaderRect(wp, &wp->pages[p]);
    FmRect* f = FmFooterRect(wp, &wp->pages[p]);
    ASSERT_TRUE(h && f && h->numURects && f->numURects);
    EXPECT_EQ(rectText(h), std::to_string(p + 1) + " " + (p < 15 ? "Intro" : "Later"));
    EXPECT_EQ(rectText(f), "Pages: 30");
  }
}
