// Start and end of a Dedir-format conversion and the assembly of the document:
// the body, footnotes, headers/footers and graphics are collected in their own
// channels while the stream is read; at the end the prefix, the globals and the
// style section (styles, series, colours) go to the target, then the channels in
// a fixed order, then the variables of the postfix.
#include <cstdlib>
#include <algorithm>
#include <cstring>

#include "kw4.h"
#include "tokv4.h"
#include "vdkit.h"
#include "vdunits.h"

// The module is a function-local static, so it is built at the first call and each later call
// returns the same object.
Tokv4& Tokv4Module() {
  static Tokv4 module;
  return module;
}

// Sets the start state that the later callbacks build on: the units, the page, the default font
// and format, the open body channel and the first style. The style list is appended to, not
// cleared, so it must be empty on entry.
void Tokv4::OmInitialize(long* units) {
  // Lengths in thousandths of an inch, font sizes in points.
  static constexpr long kUnits[kVdUnitClasses] = {1000, 72, 1000, 1000, 1000, 1000,
                                                  1000, 1000, 1, 10, 600};
  for (int i = 0; i < kVdUnitClasses; ++i) units[i] = kUnits[i];

  // The first character of the argument selects external graphics and the rest is the version:
  // "g420" sets grExternal and progVer 420. Without the argument both keep the values already in
  // kw.
  if (ArgC >= 5 && ArgV[4] && ArgV[4][0]) {
    kw.grExternal = ArgV[4][0] == 'g';
    kw.progVer = atoi(ArgV[4] + 1);
  }
  snprintf(kw.version, sizeof kw.version, "%03d/320", kw.progVer);

  om.page = OmPage{};
  om.page.width = 8500, om.page.height = 11000;
  om.page.top = om.page.bottom = om.page.left = om.page.right = 1000;
  // Until a paragraph start hands over its page, a section has the default one.
  kw.pageHanded = om.page;
  OmFont font{};
  Om_SetFontUnset(&font);
  snprintf(font.name, sizeof font.name, "Times");
  font.family = 1, font.size = 12, font.attribute = 0;
  font.underline = font.strikeOut = font.revisionBar = font.script = 0;
  font.colour[0] = font.colour[1] = font.colour[2] = 0;
  snprintf(font.colourName, sizeof font.colourName, "Black");
  om.defaultFont = font;
  OmParaFormat& f = om.defaultFormat;
  snprintf(f.name, sizeof f.name, "kvNormal");
  f.font = font;
  f.tabCount = 3;
  // The default stops stand at 500, 1000 and 1500, half an inch apart in the units set above.
  for (int i = 0; i < 3; ++i) f.tabs[i] = OmTabStop{500 * (i + 1), 112, 0, ' '};
  f.lineSpacing = 200;
  f.spaceBefore = f.spaceAfter = 0;
  Okw4SetParaFontAttrs(font);
  om.currentFormat = om.writtenFormat = om.endedFormat = f;
  om.requestedFont = om.currentFont = om.writtenFont = font;
  om.charUnit = font.size * 102 / 10;

  // The body must be the current channel before the margins and the underline mode are handed
  // over. With external graphics no document is assembled, so both calls are left out.
  Om_SetOutFile(KW_CH_BODY, nullptr);
  if (!kw.grExternal) {
    OmWriteMargins(0, 1000, 0, 1000, 1000, 1000, 15);
    OmSetUnderlineMode(23);
  }
  OmTestFormatName(f.targetName, sizeof f.targetName, "kvNormal");
  // This must be the first entry: Okw4WriteStyles spells out the first style in full and names
  // kvNormal as the parent of the others.
  kw.styles.push_back(Kw4Style{f});
  kw.hdrMargin = kw.ftrMargin = 250;
  kw.hofId = 1;
  Okw4InitColorTable();
}

int Tokv4::OmProcessProgBlk() { return 0; }

// Finishes the open paragraph first, then the last section, then the document, since each goes
// into the body that Okw4WriteCompletedDoc copies. Once ErrType is set, nothing more is written or
// reported, but the autonumber streams are still dropped.
void Tokv4::OmTerminate() {
  Kw4Flush();
  if ((kw.textOpen || kw.inPara) && !ErrType) Okw4FlushPara();
  // The last section is written whatever it holds: it closes the document, also
  // one in which no paragraph opened a section.
  if (!kw.inPage) {
    kw.pageHanded = om.page;
    kw.inPage = true;
  }
  kw.sectionOpen = false;
  kw.newSectStmnt = false;
  if (!ErrType) Okw4WriteSectionStmnt();
  if (!kw.grExternal && !ErrType) Okw4WriteCompletedDoc();
  kw.anums.clear();
  if (kw.grExternal && !ErrType) {
    if (kw.graphicsProduced > 0) {
      std::string base = OutFileName ? OutFileName : "";
      size_t dot = base.rfind('.');
      size_t slash = base.rfind('/');
      // Cuts the extension only when the dot belongs to the file name: "out/doc.x" becomes
      // "out/doc", while "a.b/doc" stays whole because its dot comes before the slash.
      if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) base.resize(dot);
      std::string msg = Kw4Format("A total of %d %s###.kg files were successfully produced.\n",
                                  kw.graphicsProduced, base.c_str());
      ReportLoss(msg.c_str(), OutFileName);
    } else {
      CreateErrMsgFile(3,
                       "No KG files were produced because the source document\n"
                       "   did not contain any processable graphics.\n",
                       OutFileName);
    }
  }
}

// ---- Assembly ------------------------------------------------------------------

static void Okw4WritePrefix() {
  Kw4PutRaw("*BEGIN RIVAD VERSION=");
  Kw4PutRaw(kw.version);
  Kw4PutRaw(" ENCODING=7BIT");
  Okw4WriteLineEnd(1, 2);
  Okw4WriteStmnt(KW_DEDIR);
  // The flag marks the items that follow as section properties for the statement writer, so it
  // stays set until the statement has ended.
  kw.inSectionProps = true;
  Okw4StartStmnt(KW_GLOBALS);
  Okw4AddItem("levelIndent:0");
  // A margin of 0 is replaced: 100 when the header or footer holds a table or graphic, otherwise
  // 250. Any other value is kept.
  auto margin = [](long m, bool full) { return m != 0 ? m : (full ? 100 : 250); };
  Okw4AddItem(Kw4Format("footerMargin:%ld", margin(kw.ftrMargin, kw.ftrTbl || kw.ftrGraph)));
  Okw4AddItem(Kw4Format("headerMargin:%ld", margin(kw.hdrMargin, kw.hdrTbl || kw.hdrGraph)));
  Okw4AddItem("hyphMethod:0");
  Okw4AddItem("changeBarPos:0");
  Okw4EndStmnt();
  kw.inSectionProps = false;
}

static void Okw4WriteStyles() {
  kw.inParaProps = true;
  bool first = true;
  for (const Kw4Style& s : kw.styles) {
    Okw4StartStmnt(KW_STYLE);
    Okw4AddQuoted(s.format.targetName);
    if (first) {
      for (const char* item :
           {"no-pageBreak no-keepWith no-block", "no-indentToLevel spellcheck",
            "preParaSpacing:0 hyphZone:750 hyphMinFrag:2", "position:0 hyphenate noFrame",
            "horizontalMargin:0 verticalMargin:0 dropShadow:0",
            "no-bold no-italic no-strikethru no-hidden no-caps no-underline"})
        Okw4AddItem(item);
    } else {
      Okw4AddItem("parent");
      Okw4AddQuoted("kvNormal");
    }
    Okw4WriteFormatProps(s.format, nullptr, first);
    Okw4EndStmnt();
    first = false;
  }
  kw.inParaProps = false;
}

static void Okw4WriteColorMap() {
  kw.inSectionProps = true;
  // The second bound stops the loop at the table's end even if the count is larger.
  for (int i = 0; i < om.colourCount && i < kOmColours; ++i) {
    const OmColourEntry& e = om.colourTable[i];
    int c = 255 - e.rgb[0], m = 255 - e.rgb[1], y = 255 - e.rgb[2];
    // The part common to all three inks moves to black. RGB 200, 100, 50 gives 55, 155, 205, so k
    // is 55 and the entry reads 0:100:150:55.
    int k = std::min(c, std::min(m, y));
    c -= k, m -= k, y -= k;
    // The entry named Black is written as pure black ink, whatever its RGB values are.
    if (strcmp(e.name, "Black") == 0) c = m = y = 0, k = 255;
    Okw4StartStmnt(KW_COLOR);
    Okw4AddItem(Kw4Format("\"%s\":%d:%d:%d:%d", e.name, c, m, y, k));
    Okw4EndStmnt();
  }
  Okw4StartStmnt(KW_COLOR);
  Okw4AddItem("\"HtmlLinkDefault@\":255:255:0:0");
  Okw4EndStmnt();
  kw.inSectionProps = false;
}

// Appends a collected channel to the target and then removes it. A channel with no bytes is
// skipped, so a document without footnotes gets nothing here.
static void CopyChannel(int channel) {
  if (Om_GetOutFileLength(channel) > 0) {
    Om_ConcatFile(channel, KW_CH_TARGET);
    Om_RemoveOutFile(channel, nullptr);
  }
}

static void PutVariable(const char* name, const std::string& value) {
  Kw4PutRaw("<V \"");
  Kw4PutRaw(name);
  Kw4PutRaw("\" \"");
  Kw4PutRaw(value);
  Kw4PutRaw("\">");
  Okw4WriteLineEnd(1, 2);
}

static void Okw4WritePostfix() {
  Okw4WriteStmnt(KW_START_VARS);
  PutVariable("Creator$", "Verdane from Bramble Software");
  PutVariable("VerdaneVersion$", kVdVersion);
  if (const char* user = getenv("USER")) PutVariable("CreationUser$", user);
  PutVariable("CreationDate$", Kw4CTime(Kw4Now()));
  std::string target = OutFileName ? OutFileName : "";
  if (target.find_first_of("/:") != std::string::npos) PutVariable("PathName$", target);
  size_t cut = target.rfind('/');
  // The colon counts only when there is no slash: "out/a:b" gives "a:b", "C:doc" gives "doc", and
  // a name with neither is used whole.
  if (cut == std::string::npos) cut = target.rfind(':');
  PutVariable("DocName$", cut == std::string::npos ? target : target.substr(cut + 1));
  Okw4WriteStmnt(KW_END_VARS);
  Okw4WriteStmnt(KW_END_DOCUMENT);
  Kw4PutRaw("*END RIVAD");
  Okw4WriteLineEnd(1, 2);
}

// Runs after the last paragraph and section are written, because the styles and colours they add
// must already be in the tables that are put ahead of the text.
void Okw4WriteCompletedDoc() {
  kw.inDocDefine = true;
  Om_SetOutFile(KW_CH_TARGET, nullptr);
  Okw4WritePrefix();
  Okw4WriteStmnt(KW_START_STYLES);
  Okw4WriteStyles();
  Okw4WriteAllAnumDefs();
  Okw4WriteColorMap();
  Okw4WriteStmnt(KW_END_STYLES);
  Okw4WriteStmnt(KW_START_FLOW);
  Okw4StartStmnt(KW_WP400);
  Okw4AddQuoted("This file must be filtered to be read in WP 3.11");
  Okw4EndStmnt();
  // The body's last bytes may still be in kw4Body; without this flush the copy would lack the end
  // of the text.
  Kw4Flush();
  Om_ConcatFile(KW_CH_BODY, KW_CH_TARGET);
  Okw4WriteStmnt(KW_END_FLOW);
  CopyChannel(KW_CH_FOOTNOTES);
  CopyChannel(KW_CH_HOFS);
  CopyChannel(KW_CH_GRAPHICS_DONE);
  Okw4WritePostfix();
  kw.inDocDefine = false;
}
