// Helpers of the output manager's tests: a builder of intermediate-stream bytes,
// a module that records every callback the manager makes (with the few answers
// a module must give), and a run of the manager over a stream.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "kit_test_util.h"
#include "omcallbacks.h"
#include "vif.h"

// Stream bytes: the head, then records and text in order.
struct Vif {
  // The head is there from construction on, so an empty builder already holds the start of a
  // stream and runOm can be given b as it is.
  Bytes b{0x00, 0xF0, 0x01, 0x00};
  // A record is a zero byte, the code, the number of argument bytes and then the arguments:
  // b1(PATTERN, 5) gives 0, PATTERN, 1, 5. This and the other builders return the object so that
  // calls can be chained.
  Vif& rec(int code, std::initializer_list<int> args) {
    b += B({0, code, int(args.size())});
    for (int a : args) b.push_back(uint8_t(a));
    return *this;
  }
  Vif& b1(int code, int v) { return rec(code, {v & 0xFF}); }
  // Low byte first, negative values in two's complement: 400 becomes 90 01 and -400 becomes 70 FE,
  // in hexadecimal.
  Vif& i2(int code, int v) { return rec(code, {v & 0xFF, v >> 8 & 0xFF}); }
  // Four bytes, lowest first, so a width of 2000 becomes D0 07 00 00 in hexadecimal.
  Vif& l4(int code, long v) {
    return rec(code, {int(v & 0xFF), int(v >> 8 & 0xFF), int(v >> 16 & 0xFF), int(v >> 24 & 0xFF)});
  }
  Vif& xy(int code, long x, long y) {
    // The length is fixed at 8: two coordinates of four bytes each, x before y, in the same byte
    // order as l4.
    b += B({0, code, 8});
    for (long v : {x, y})
      for (int k = 0; k < 4; k++) b.push_back(uint8_t(v >> (8 * k) & 0xFF));
    return *this;
  }
  Vif& s(int code, const std::string& text) {
    // The text has no terminator, so its end is known only from this length. The length is a
    // single byte of the stream, which limits the text to 255 bytes.
    b += B({0, code, int(text.size())});
    b += Bytes(text.begin(), text.end());
    return *this;
  }
  Vif& bs(int code, int v, const std::string& text) {
    // The length counts the value byte as well as the text: "Prices" gives 7, and an empty text
    // gives 1.
    b += B({0, code, int(text.size() + 1), v});
    b += Bytes(text.begin(), text.end());
    return *this;
  }
  Vif& x(int code2, std::initializer_list<int> args) {
    // An extended record has 0xFF in the place of the code. The real code follows the length and
    // is counted in it, so two arguments give a length of 3.
    b += B({0, 0xFF, int(args.size() + 1), code2});
    for (int a : args) b.push_back(uint8_t(a));
    return *this;
  }
  Vif& xs(int code2, const std::string& text) {
    b += B({0, 0xFF, int(text.size() + 1), code2});
    b += Bytes(text.begin(), text.end());
    return *this;
  }
  Vif& t(const std::string& text) {
    // Text goes in bare, with no code or length around it. A zero byte within it would be taken
    // for the start of a record.
    b += Bytes(text.begin(), text.end());
    return *this;
  }
  // Units: all classes in 1000ths of an inch (unit code of 1000 per inch).
  Vif& units1000() { return b1(DEFUNITS, unit1000()); }
  // DEFUNITS takes an index into vdUnits and not the unit itself, so the index is looked up by its
  // value instead of being fixed here.
  static int unit1000() {
    for (int i = 0; i < kVifUnitCount; i++)
      if (vdUnits[i] == 1000) return i;
    return 0;
  }
};

// A module that logs each callback as "Name(args)"; text characters are joined
// into one "T:..." entry.
class OmRecorder : public OmCallbacks {
 public:
  // Calls and text share one list in the order they happen, so tests can compare positions to
  // check the order of callbacks.
  std::vector<std::string> log;
  // What OmProcessProgBlk returns to the manager; rasterAnswer does the same for
  // OmgrProcessRaster.
  int progBlkAnswer = 0;
  int endingAnswerOnce = 0;  // 1: the first OmEndingCurrentPara ends the paragraph and re-reads
  int rasterAnswer = 1;
  // This flag and cellBreaks are copied into om by OmInitialize, so a test must set them before it
  // calls runOm.
  bool ownEndsParaFirst = false;
  int cellBreaks = 0;
  // A copy by value, so that a test can look at fields the log entry leaves out after the run has
  // ended.
  OmRaster lastRaster{};

  void add(const std::string& s) { log.push_back(s); }
  // Joins integer arguments with commas, so the values 80, 24 and 1 give "OmgrWriteEpsi(80,24,1)"
  // and no arguments give "Name()". Tests compare these strings exactly, and a change to the
  // format breaks them.
  template <class... A>
  void call(const char* name, A... args) {
    std::string s = name;
    s += "(";
    bool first = true;
    ((s += (first ? "" : ","), s += std::to_string(args), first = false), ...);
    s += ")";
    add(s);
  }
  // The entries that begin with prefix.
  std::vector<std::string> only(const std::string& prefix) const {
    // rfind with position 0 can match only at the start, so this is a plain test for a prefix.
    std::vector<std::string> r;
    for (const auto& e : log)
      if (e.rfind(prefix, 0) == 0) r.push_back(e);
    return r;
  }
  // Index of the first entry equal to entry (the log's size when none is).
  long at(const std::string& entry) const {
    return std::find(log.begin(), log.end(), entry) - log.begin();
  }
  // Counts whole entries, arguments and brackets included; for a part of an entry use only().
  int count(const std::string& entry) const { return int(std::count(log.begin(), log.end(), entry)); }
  // Joins the text entries and drops the calls between them: "T:x", some frame calls and "T:y"
  // give "xy".
  std::string text() const {
    std::string r;
    for (const auto& e : log)
      if (e.rfind("T:", 0) == 0) r += e.substr(2);
    return r;
  }

  void OmInitialize(long* u) override {
    add("OmInitialize()");
    // All classes are set to 1000 first and the font unit is then changed to 72, so the order of
    // these two lines matters.
    for (int i = 0; i < kVdUnitClasses; i++) u[i] = 1000;
    u[FONTUNIT] = 72;
    om.defaultFont = OmFont{};
    strcpy(om.defaultFont.name, "Times");
    om.defaultFont.family = 1;
    om.defaultFont.size = 12;
    om.defaultFont.colour[3] = 0;
    // The page that the tests' numbers rest on: 8500 by 11000 with side margins of 1000, which
    // leaves a text width of 6500.
    om.page = OmPage{8500, 11000, 1000, 1000, 1000, 0, 1000, 0, {}};
    // The right edge of the text, 8500 - 1000.
    om.rightLimit = om.lineLimit = 7500;
    om.defaultFormat = OmParaFormat{};
    // The font is copied by value, so the default font has to be complete by now. In the same way
    // the current format is copied only after the tabs are filled in.
    om.defaultFormat.font = om.defaultFont;
    om.defaultFormat.tabCount = 3;
    // Left tabs at 500, 1000 and 1500, in rising order as OmGetNextTabIndex needs them.
    for (int i = 0; i < 3; i++) om.defaultFormat.tabs[i] = OmTabStop{500 * (i + 1), TABLEFT, 0, ' '};
    om.currentFormat = om.defaultFormat;
    om.requestedFont = om.defaultFont;
    om.charUnit = 120;
    // The test's settings go into om here, at the manager's own start, because runOm resets the
    // state before that.
    om.endsParaFirst = ownEndsParaFirst;
    om.cellBreaks = uint8_t(cellBreaks);
  }
  void OmTerminate() override { add("OmTerminate()"); }
  void OmEndText() override { add("OmEndText()"); }
  void OmProcessBS() override { add("OmProcessBS()"); }
  void OmSaveState(int f) override { call("OmSaveState", f); }
  void OmRestoreState() override { add("OmRestoreState()"); }
  int OmEndingCurrentPara(long pos) override {
    call("OmEndingCurrentPara");
    // The setting stays in force until a call finds a paragraph open. It is cleared before the
    // input goes back to pos, since the same place is read again and would otherwise bring this
    // answer each time.
    if (endingAnswerOnce && om.status & OMS_PARA_OPEN) {
      endingAnswerOnce = 0;
      Om_EndPara();
      Iseek(pos);
      return 100;
    }
    return 0;
  }
  // The comma operator logs the call first and then yields the answer; OmStartPara and
  // OmgrInitMicrodoc use the same form.
  int OmProcessProgBlk() override { return call("OmProcessProgBlk"), progBlkAnswer; }
  void OmWriteHTMLTag(const char* t) override { add(std::string("OmWriteHTMLTag(") + t + ")"); }
  void OmWriteHideBlk(int v) override { call("OmWriteHideBlk", v); }
  void OmEndIC_Def() override { add("OmEndIC_Def()"); }
  void OmEndDropCap() override { add("OmEndDropCap()"); }
  void OmStartDropCap() override { add("OmStartDropCap()"); }
  void OmProcTocMark() override { add("OmProcTocMark()"); }
  void OmEndTocMark() override { add("OmEndTocMark()"); }
  void OmWriteIndexTok(int l, const char* t) override {
    add("OmWriteIndexTok(" + std::to_string(l) + "," + t + ")");
  }
  void OmWriteMerge(int k) override { call("OmWriteMerge", k); }
  int OmStartPara(int p) override { return call("OmStartPara", p), 1; }
  void OmEndPara(int c) override { call("OmEndPara", c); }
  long OmGetFtnLeftMarg() override { return 600; }
  void OmWriteFtnoteNumber() override { add("OmWriteFtnoteNumber()"); }
  void OmWritePageSize(long w, long h) override { call("OmWritePageSize", w, h); }
  void OmWriteMargins(long i, long l, long o, long r, long t, long b, int m) override {
    call("OmWriteMargins", i, l, o, r, t, b, m);
  }
  void OmPageEndPending() override { add("OmPageEndPending()"); }
  void OmEndPage() override { add("OmEndPage()"); }
  void OmPageEndActivate() override { add("OmPageEndActivate()"); }
  void OmWriteIndent(int k, long v, OmParaFormat*) override {
    // An inner margin of 0 counts as not set, and the left one is used instead. With a left margin
    // of 1000 and no first-line indent the position becomes 1000.
    long left = om.writtenPage.inner ? om.writtenPage.inner : om.writtenPage.left;
    om.position = om.tabStart = int32_t(left + om.writtenFormat.indents.firstEff);
    call("OmWriteIndent", k, v);
  }
  void OmSetRightIndent(OmIndents* in, OmPage*) override { in->rightEff = in->rightBlock; }
  // Logs nothing, but has to clear the flag so that the manager no longer sees a temporary indent
  // in force.
  void OmEndIndent() override { om.status &= ~OMS_TEMP_INDENT; }
  void OmEndAlign() override { add("OmEndAlign()"); }
  void OmWriteAlignType(int a) override { call("OmWriteAlignType", a); }
  void OmWriteParaAlignment(int a, int l) override { call("OmWriteParaAlignment", a, l); }
  void OmWriteAlignChar(int) override {}
  void OmPutExtraSpace(long s, int f) override { call("OmPutExtraSpace", s, f); }
  void OmWriteLineSizes(long s, OmFont*) override { call("OmWriteLineSizes", s); }
  void OmDefineTabs(OmParaFormat* f) override { call("OmDefineTabs", int(f->tabCount)); }
  long OmConvertTabVal(long v) override { return v; }
  int OmGetNextTabIndex(OmParaFormat* f, long p) override {
    // Finds the first tab at or after p, less the slack. With tabs at 500, 1000 and 1500 and no
    // slack, 1000 gives index 1, and 1600 gives tabCount, meaning that none is left.
    for (int i = 0; i < f->tabCount; i++)
      if (f->tabs[i].position >= p - om.tabSlack) return i;
    return f->tabCount;
  }
  // Adds the left margin as last written, so a tab at 500 lies at 1500 on a page with a margin of
  // 1000.
  long OmMakePositionAbsolute(long p) override { return p + om.writtenPage.left; }
  // The way back: 1500 with a margin of 1000 gives 500, and a position at or left of the margin
  // gives 0 instead of a negative value.
  long OmAbsoluteToTabPos(long p, long m) override { return p > m ? p - m : 0; }
  void OmTabToPosition(int k, int f, long p) override { call("OmTabToPosition", k, f, p); }
  void OmSetColumnTabs(OmParaFormat*) override {}
  void OmStartColumnDef(int a, int c) override { call("OmStartColumnDef", a, c); }
  void OmEndColumnDef(int v) override { call("OmEndColumnDef", v); }
  void OmSetColumnStartPos(long) override {}
  void OmSetColumnWidth(long) override {}
  void OmTurnOffColumns() override { add("OmTurnOffColumns()"); }
  void OmColumnBreak(int f) override { call("OmColumnBreak", f); }
  void OmStartBorder() override { add("OmStartBorder()"); }
  void OmEndBorder() override { add("OmEndBorder()"); }
  void OmProcFootnote(int c, int v) override { call("OmProcFootnote", c, v); }
  void OmProcHofCode(int c, int k) override { call("OmProcHofCode", c, k); }
  int OmSetUnderlineMode(int v) override { return v; }
  void OmTestFormatName(char* buf, size_t size, const char* name) override {
    // A name too long for the buffer is cut and still ends in a terminator.
    snprintf(buf, size, "%s", name);
  }
  void OmWriteFormatCall(OmParaFormat* f, int changed) override {
    add(std::string("OmWriteFormatCall(") + f->name + "," + std::to_string(changed) + ")");
  }
  void OmStartingCharFmtDef(OmCharFormat* d) override { add(std::string("OmStartingCharFmtDef(") + d->name + ")"); }
  void OmEndCharFmtDef(OmCharFormat* d) override { add(std::string("OmEndCharFmtDef(") + d->name + ")"); }
  void OmApplyCharFormat(OmCharFormat* d) override { add(std::string("OmApplyCharFormat(") + d->name + ")"); }
  void OmCharFmtStart(OmCharFormat* d) override { add(std::string("OmCharFmtStart(") + d->name + ")"); }
  int OmCharFmtEnd(OmCharFormat* d, int p) override {
    add(std::string("OmCharFmtEnd(") + d->name + "," + std::to_string(p) + ")");
    return 1;
  }
  void OmWriteTextChar(int c) override {
    // The character also goes to the real output, so output lengths and channels behave as with a
    // working module.
    Om_PutOutCh(c);
    // Any other entry since the last character starts a new "T:" entry. Callbacks that log nothing
    // do not split the text.
    if (log.empty() || log.back().rfind("T:", 0) != 0) log.push_back("T:");
    log.back() += char(c);
  }
  void OmWriteVifExtChar(int b, int v) override { call("OmWriteVifExtChar", b, v); }
  void OmWriteSpecialC(const char* n) override { add(std::string("OmWriteSpecialC(") + n + ")"); }
  void OmWriteSpecUni(int v) override { call("OmWriteSpecUni", v); }
  // Goes through OmWriteTextChar, so a space becomes part of the running text entry and does not
  // break it.
  void OmWriteSpace() override { OmWriteTextChar(' '); }
  void OmWriteSoftRtn() override { add("OmWriteSoftRtn()"); }
  void OmFontSize(int v) override {
    call("OmFontSize", v);
    // The new size is also stored in om, so the manager's requested font agrees with what the
    // module was told.
    om.requestedFont.size = v;
  }
  int OmSetFontAttr(int v, int) override { return v; }
  void OmStartFontAttr(int v, int c) override { call("OmStartFontAttr", v, c); }
  void OmEndFontAttr(int v, int c) override { call("OmEndFontAttr", v, c); }
  void OmFontUpdate(int b) override { call("OmFontUpdate", b); }
  void OmFontChangePending() override { add("OmFontChangePending()"); }
  void OmWriteFontDef(OmFont* f) override {
    add(std::string("OmWriteFontDef(") + f->name + "," + std::to_string(f->size) + ")");
  }
  void OmWriteTextColor(OmFont* f) override { add(std::string("OmWriteTextColor(") + f->colourName + ")"); }
  void OmWriteColor(uint32_t r, OmColourEntry* e) override {
    // Only the top byte of the packed colour value is logged, followed by the name of the entry.
    add("OmWriteColor(" + std::to_string(r >> 24) + "," + e->name + ")");
  }
  void OmgrSetFontFace(int f) override { call("OmgrSetFontFace", f); }
  void OmCreateXRef(OmXref* x, int v) override {
    add(std::string("OmCreateXRef(") + x->text1 + "," + std::to_string(v) + ")");
  }
  void OmCreateHyper(OmHyper* h, int v) override {
    add(std::string("OmCreateHyper(") + h->text1 + "," + std::to_string(v) + ")");
  }
  void OmProcANum(int c) override { call("OmProcANum", c); }
  // No extension means no side file; a test that wants one overrides this.
  void OmgrGetFileExt(OmGraphic* g) override { strcpy(g->ext, ""); }
  void OmgrInitGraphic() override { add("OmgrInitGraphic()"); }
  void OmgrStartGraphic(OmGraphic*) override { add("OmgrStartGraphic()"); }
  void OmgrTerminateGraphic(int r) override { call("OmgrTerminateGraphic", r); }
  void OmgrStartGroup(int k) override { call("OmgrStartGroup", k); }
  void OmgrEndGroup() override { add("OmgrEndGroup()"); }
  void OmgrEndPolyGroup(OmPolyGroup*) override { add("OmgrEndPolyGroup()"); }
  void OmgrDefineGroup(int k, OmPolyGroup*) override { call("OmgrDefineGroup", k); }
  void OmgrStartGrTextContent() override { add("OmgrStartGrTextContent()"); }
  void OmgrEndGrTextContent() override { add("OmgrEndGrTextContent()"); }
  void OmgrInitTextString() override { add("OmgrInitTextString()"); }
  int OmgrInitMicrodoc() override { return add("OmgrInitMicrodoc()"), 1; }
  void OmgrWritePoly(int k, int n) override {
    std::string s = "OmgrWritePoly(" + std::to_string(k) + "," + std::to_string(n);
    // The callback receives only the kind and the count, so the points are read from om.graphic.
    // Three points give an entry of the form "OmgrWritePoly(0,3;x y;x y;x y)".
    for (int i = 0; i < n; i++)
      s.append(1, ';').append(std::to_string(om.graphic->points[size_t(i)].x) + " " +
                              std::to_string(om.graphic->points[size_t(i)].y));
    add(s + ")");
  }
  void OmgrWriteEllipse() override { add("OmgrWriteEllipse()"); }
  void OmgrWriteIlArc() override { add("OmgrWriteIlArc()"); }
  void OmgrWriteEllArc() override { add("OmgrWriteEllArc()"); }
  void OmgrWriteRoundRect() override { add("OmgrWriteRoundRect()"); }
  void OmgrWritePie() override { add("OmgrWritePie()"); }
  void OmgrWriteChord() override { add("OmgrWriteChord()"); }
  void OmgrWriteBezier(int k, int n) override { call("OmgrWriteBezier", k, n); }
  void OmgrWriteSpline(int k, int n) override { call("OmgrWriteSpline", k, n); }
  void OmgrWriteLineAttr(OmLineAttr*) override { add("OmgrWriteLineAttr()"); }
  // Logs the noFill flag, so 0 stands for a filled shape.
  void OmgrWriteFillAttr(OmFillAttr* f) override { call("OmgrWriteFillAttr", int(f->noFill)); }
  void OmgrInitRaster() override { add("OmgrInitRaster()"); }
  void OmgrInitEpsi() override { add("OmgrInitEpsi()"); }
  void OmgrProcessExtFile(OmExtFile* e) override { add(std::string("OmgrProcessExtFile(") + e->path + ")"); }
  void OmgrInitLineCapVal() override { add("OmgrInitLineCapVal()"); }
  void OmgrWriteUnicodeStream() override { add("OmgrWriteUnicodeStream()"); }
  void OmgrWriteSpecUni(int v) override { call("OmgrWriteSpecUni", v); }
  void OmgrWriteSpecString(const char* n) override { add(std::string("OmgrWriteSpecString(") + n + ")"); }
  void OmgrWriteMerge(int v) override { call("OmgrWriteMerge", v); }
  void OmgrTabToPosition(long p) override { call("OmgrTabToPosition", p); }
  int OmgrProcessRaster(OmRaster* r) override {
    // Copied before anything else, since the log line shows only four of the fields.
    lastRaster = *r;
    call("OmgrProcessRaster", r->width, r->height, r->depth, r->mapKind);
    return rasterAnswer;
  }
  void OmgrWriteEpsi(OmRaster* r) override { call("OmgrWriteEpsi", r->width, r->height, r->depth); }
  void OmInitializeTbl(OmTable* t, long) override { add(std::string("OmInitializeTbl(") + t->name + ")"); }
  void OmProcessTblEnd() override { add("OmProcessTblEnd()"); }
  void OmStartTblRow() override { add("OmStartTblRow()"); }
  void OmEndTblRow() override { add("OmEndTblRow()"); }
  void OmStartTblCell(int f) override { call("OmStartTblCell", f); }
  void OmEndTblCell(int f) override { call("OmEndTblCell", f); }
};

// Runs the manager over the stream with the recorder; returns the error code.
// The state the run leaves in om stays readable until the next run.
inline int runOm(const Bytes& vif, OmRecorder& rec) {
  // Clears what the last run left in om. It has to come first, because the units, source and
  // target set up below belong to the new run.
  OmResetState();
  for (long& u : srcUnits) u = 1;
  // Source and target are locals that must outlive OmReadInput, which gets only the recorder as an
  // argument.
  SourceOf src(vif);
  TargetOf dst;
  int rc = OmReadInput(rec);
  // The output is taken but not used: the tests judge a run by the recorder's log, the state in om
  // and the error code.
  dst.take();
  return rc;
}
