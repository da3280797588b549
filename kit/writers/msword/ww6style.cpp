// toww6's style sheet: format names map to style slots (names that Word
// keeps for its built-in styles are renamed), each slot collects the
// properties of its definition, and at the end the slots become the STDs of
// the style sheet.
#include <cstring>

#include "ww6w.h"

namespace ww6 {

namespace {

// An entry matches a whole name, case included, so "List" leaves "List Bullet" to its own entry.
struct Rename {
  const char* from;
  const char* to;
};

constexpr Rename kRenames[] = {
    {"Normal Indent", "Normal_Indent"}, {"Footnote Text", "Footnote_Text"},
    {"Annotation Text", "Annotation_Text"}, {"Header ", "Header_"}, {"Footer", "Footer_"},
    {"Index Heading", "Index_Heading"}, {"Caption", "Caption_"},
    {"Table of Figures", "Table_of_Figures"}, {"Envelope_Address", "Envelope_Address"},
    {"Envelope Return", "Envelope_Return"}, {"Footnote Reference", "Footnote_Reference"},
    {"Annotation Reference", "Annotation_Reference"}, {"Line Number", "Line_Number"},
    {"Page Number", "Page_Number"}, {"Endnote Reference", "Endnote_Reference"},
    {"Endnote Text", "Endnote_Text"}, {"Table of Authorities", "Table_of_Authorities"},
    {"Macro Text", "Macro_Text"}, {"TOA Heading", "TOA_Heading"}, {"List", "List_"},
    {"List Bullet", "List_Bullet"}, {"List Number", "List_Number"},
    {"List Number 2", "List_Number_2"}, {"List Number 3", "List Number_3"},
    {"List Number 4", "List_Number_4"}, {"List Number 5", "List_Number_5"},
    {"Title", "Title_"}, {"Closing", "Closing_"}, {"Signature", "Signature_"},
    {"Default Paragraph Font", "Default_Paragraph_Font"}, {"Body Text", "Body_Text"},
    {"Body Text Indent", "Body_Text_Indent"}, {"List Continue", "List_Continue"},
    {"Message Header", "Message_Header"},
};

// Names with a number 1 to 9 (or 2 to 5) at their end.
struct Numbered {
  const char* from;  // without the number
  const char* to;
  char first, last;
};
constexpr Numbered kNumbered[] = {
    {"Heading ", "Heading_", '1', '9'}, {"Index ", "Index_", '1', '9'}, {"TOC ", "TOC_", '1', '9'},
    {"List ", "List_", '2', '5'}, {"List Bullet ", "List_Bullet_", '2', '5'},
    {"List Continue ", "List_Continue_", '2', '5'},
};

}  // namespace

// Cuts the name to 29 characters before any test, so longer names that agree up to there become
// one style. The "Normal" prefix is tested ahead of the tables, and a name that nothing matches
// comes back as cut.
std::string RewriteStyleName(const std::string& in) {
  std::string name = in.substr(0, 29);
  if (name.compare(0, 6, "Normal") == 0) return "Normal_";
  for (const Rename& r : kRenames)
    if (name == r.from) return r.to;
  // The length test admits exactly one character behind the prefix: "Heading 1" gives "Heading_1",
  // while "Heading 10" passes unchanged.
  for (const Numbered& n : kNumbered) {
    size_t k = strlen(n.from);
    if (name.size() == k + 1 && name.compare(0, k, n.from) == 0 && name[k] >= n.first && name[k] <= n.last)
      return std::string(n.to) + name[k];
  }
  return name;
}

// Word 6 slots from 10 on step over the six entries that defaultFont in PutOutStyPage writes at 10
// to 15, so slot 10 becomes istd 16. The two must change together.
int StyIstd(int slot) { return M.ww2 || slot < 10 ? slot : slot + 6; }

// Definitions and calls go through the same mapping, so a renamed style is still found by its old
// name. When defining, StyCode stays 0 if the name is taken or the slots have run out.
void GetStyleName(bool defining) {
  M.StyleName = M.ww2 ? Ww2StyleName(std::string(W.SControl)) : RewriteStyleName(std::string(W.SControl));
  if (!defining) return;
  M.StyCode = 0;
  for (int i = 1; i < M.StyNext; i++)
    if (M.Sty[size_t(i)].name == M.StyleName) return;  // defined before: discarded
  if (M.StyNext <= (M.ww2 ? 198 : 148)) {
    M.Sty[size_t(M.StyNext)].name = M.StyleName;
    M.StyCode = M.StyNext++;
  }
}

// Compares with StyleName, so the call's name must have been mapped first. An unknown name leaves
// StyCode at 0.
void GetStyleNum() {
  M.StyCode = 0;
  // Slots from StyNext on hold no name: an empty call name finds Normal.
  for (int i = 1; i < M.StyNext; i++)
    if (M.Sty[size_t(i)].name == M.StyleName) {
      M.StyCode = i;
      return;
    }
}

namespace {

void pad(std::vector<uint8_t>& v) {
  if (v.size() & 1) v.push_back(0);
}

// Builds one STD in v, whose even length keeps the next one aligned in out.
void std16(std::vector<uint8_t>& out, int slot) {
  const StySlot& s = M.Sty[size_t(slot)];
  int istd = StyIstd(slot);
  std::vector<uint8_t> v;
  Le16(v, 0);  // cbStd, filled below
  Le16(v, 0x6FFE);
  Le16(v, 0x0001);
  Le16(v, istd << 4 | 2);
  Le16(v, 0);  // bchUpe, filled below
  v.push_back(uint8_t(s.name.size()));
  v.insert(v.end(), s.name.begin(), s.name.end());
  v.push_back(0);
  pad(v);
  std::vector<uint8_t> papx = s.papx;
  if (papx.size() < 2) papx = {0, 0};
  Put16(papx.data(), istd);  // the UPX names the style it belongs to
  size_t len = papx.size();
  if (len & 1) papx.push_back(0);
  // An odd PAPX is counted with its filler byte, 5 bytes being written as length 6; the CHPX below
  // gives its true length and is padded uncounted.
  Le16(v, int(len + (len & 1)));
  v.insert(v.end(), papx.begin(), papx.end());
  pad(v);
  Le16(v, int(s.chpx.size()));
  v.insert(v.end(), s.chpx.begin(), s.chpx.end());
  pad(v);
  // Both lengths leave out the cbStd word itself but include the padding, so they wait until the
  // STD is complete.
  Put16(v.data(), int(v.size()) - 2);
  Put16(v.data() + 8, int(v.size()) - 2);
  out.insert(out.end(), v.begin(), v.end());
}

}  // namespace

void PutOutStyPage() {
  if (M.ww2) return Ww2PutOutStyPage();
  M.InStyleFile = 1;
  for (int i = 1; i <= 9; i++) {
    StySlot& s = M.Sty[size_t(i)];
    // A built-in slot without a finished definition gets an empty CHPX and a PAPX of its istd
    // alone.
    if (!s.done) {
      s.chpx.clear();
      s.papx.clear();
      Le16(s.papx, i);
      s.done = true;
    }
  }
  // StyCode selects the slot for the property routines, so the caller's value is put back
  // afterwards. This must precede the std16 calls, which read the finished exceptions.
  int keep = M.StyCode;
  for (int i = 10; i < M.StyNext; i++) {
    M.StyCode = i;
    PutChpCode();
    PutPapCode();
  }
  M.StyCode = keep;
  M.InStyleFile = 0;

  std::vector<uint8_t> v;
  Le16(v, 14);
  // Counts Normal, the slots from 1 up and the six entries of defaultFont: StyNext 12 gives 18.
  Le16(v, M.StyNext + 6);
  Le16(v, 8);
  Le16(v, 1);
  Le16(v, 75);
  Le16(v, 15);
  Le16(v, 0);
  Le16(v, 0);
  // Normal.
  Le16(v, 26);
  Le16(v, 0x4000);
  Le16(v, 0xFFF1);
  Le16(v, 0x0002);
  Le16(v, 26);
  v.push_back(6);
  for (char c : std::string("Normal")) v.push_back(uint8_t(c));
  v.push_back(0);
  Le16(v, 2);
  Le16(v, 0);
  Le16(v, 3);
  v.push_back(97);
  Le16(v, 0x0409);
  // Fills the three-byte CHPX to an even length and completes the 26 bytes announced above.
  v.push_back(0);
  auto defaultFont = [&] {
    Le16(v, 34);
    Le16(v, 0x4041);
    Le16(v, 0xFFF2);
    Le16(v, 0x00A1);
    Le16(v, 34);
    v.push_back(22);
    for (char c : std::string("Default Paragraph Font")) v.push_back(uint8_t(c));
    v.push_back(0);
    Le16(v, 0);
    // Five zero lengths stand for the empty entries 11 to 15.
    for (int i = 0; i < 5; i++) Le16(v, 0);
  };
  for (int i = 1; i < M.StyNext; i++) {
    if (i == 10) defaultFont();
    std16(v, i);
  }
  // Without user styles the loop ends before slot 10, so the default font is added here.
  if (M.StyNext == 10) defaultFont();
  WriteTempFile(M.StyFile, v.data(), v.size());
}

}  // namespace ww6
