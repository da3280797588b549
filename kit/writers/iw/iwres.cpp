// Dialects, the document prologue, the paragraph and type resources (the
// document's named styles), format definitions and calls, and the end of the
// body.
#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "iw.h"
#include "vdio.h"

namespace iw {

namespace {

// The order and length go with faceCount, which InitSunWrite sets by hand: 13 names here and 11 in
// kIWFaceList. A name added to either list needs its count changed there too.
const char* const kSWFaceList[] = {"timesroman", "helvetica", "courier", "newcentury", "palatino",
                                   "garamond", "goudy", "newbaskerville", "optima", "souvenir",
                                   "zapfchancery", "symbol", "zapfdingbats"};
const char* const kIWFaceList[] = {"Times-Roman", "Helvetica", "Courier", "NewCenturySchlbk",
                                   "Palatino", "AvantGarde", "Bookman", "Helvetica-Narrow",
                                   "ZapfChancery", "Symbol", "ZapfDingbats"};


// Operands stand before their operator, so a piece may end in a complete operator and the next
// start with a number. The nullptr ends the list, as in the other definitions below.
const char* const kDocDef[] = {
    "ResDefEnd (post) DefDevice 15840 DefPageHeight 12240 DefPageWidth ",
    "1080 DefBottomMargin 1080 DefTopMargin ",
    "1080 DefOutsideMargin 1440 DefInsideMargin ",
    "0 DefFirstLeft 0 DefSided 1 DefNumPages ",
    "0 DefOrientation 0 DefPageStyle 1 DefColumns ",
    "360 DefGutter 1 AutoPage 1 DefStartPageNum 0 DefPageDimensions document ",
    nullptr};
// The 2 before DefTextHandle is the number InitSunWrite gives the text stream: ObjectID is 1 after
// this definition and the stream is written as ObjectID + 1. The corners are the page of kDocDef
// less its margins: 12240 - 1440 - 1080 = 9720 wide and 15840 - 1080 - 1080 = 13680 high.
const char* const kTPStartDef[] = {
    "POLY_OBJECT POLY_TEXT |  DefPolyType 1 DefLineWidth 4 DefLineMode ",
    "65535 DefPenColor 65535 DefFillColor 1 DefIG 3 DefMasterRef ",
    "MPREF_VALID  DefSLinksFlags 3 DefStreamSucc 0 DefStreamPred ",
    "2 DefTextHandle 0 0 9720 0 9720 13680 0 13680 4 ",
    "LOCKED_OBJECT POLY_OBJECT POLY_TEXT | |  (1) 0 1 TextPolygon ",
    nullptr};
const char* const kIWDocDef[] = {
    "0 DefLineWidth TRANSPARENT DefPenColor TRANSPARENT DefFillColor ",
    "1 DefIG 300 DefResolution 100 DefYScale 100 DefXScale ",
    "(=default) DefPolyResource \n",
    "0 DefPageDimensions 15840 DefPageHeight 12240 DefPageWidth ",
    "1080 DefBottomMargin 1080 DefTopMargin ",
    "1080 DefOutsideMargin 1440 DefInsideMargin ",
    "0 DefOrientation 0 DefPageStyle 1 DefColumns ",
    "360 DefGutter (%default) DefMasterPage \n",
    "ResDefEnd 0 DefFirstLeft 0 DefDocSetup 1 DefNumPages ",
    "1 DefStartPageNum 0 DefGraphicLocation 1 AutoPage document \n",
    "1 DefAutoPage 0 (%default) 1 DefPage \n",
    nullptr};
// Two polygons are defined here, so the text stream is object 3, which is the number before
// DefTextHandle in the second. The corners follow from the page and margins in kIWDocDef: 1440 to
// 12240 - 1080 = 11160 across, and 1080 to 15840 - 1080 = 14760 down.
const char* const kIWTPStartDef[] = {
    "POLY_OBJECT POLY_EMPTY |  DefPolyType 0 DefLineWidth ",
    "TRANSPARENT DefPenColor TRANSPARENT DefFillColor ",
    "1 DefIG 300 DefResolution ",
    "100 DefYScale 100 DefXScale (=default) DefPolyResId 0 DefMasterRef ",
    "MP_CPSUCC_LINK MP_CPPRED_LINK POLY_COLUMN | |  DefSLinksFlags ",
    "0 DefStreamSucc 0 DefStreamPred ",
    "1440 1080 11160 1080 11160 14760 1440 14760 4 ",
    "POLY_OBJECT POLY_EMPTY |  (%default) 0 1 TextPolygon \n",
    "POLY_OBJECT POLY_TEXT |  DefPolyType 0 DefLineWidth ",
    "TRANSPARENT DefPenColor TRANSPARENT DefFillColor ",
    "1 DefIG 300 DefResolution ",
    "100 DefYScale 100 DefXScale (=default) DefPolyResId 1 DefMasterRef ",
    "MPREF_VALID MP_CPSUCC_LINK MP_CPPRED_LINK POLY_COLUMN AUTO_STREAM ",
    "LINK_OVERFLOW | | | | | DefSLinksFlags 0 DefStreamSucc 0 DefStreamPred ",
    "3 DefTextHandle 1440 1080 11160 1080 11160 14760 1440 14760 ",
    "POLY_OBJECT POLY_TEXT |  (1) 0 2 TextPolygon \n",
    nullptr};
const char* const kIWNumbering[] = {
    "0 DefNumberingOn 0 DefNumberingType 0 DefNumberingRestart ",
    "0 DefNumberingLevel 0 DefNumberingStyle 0 DefNumberingTabAfter ",
    "0 DefNumberingShowAllLevels 0 DefNumberingStart 0 DefNumberingIncrement ",
    "() DefNumberingPrefix () DefNumberingSuffix () DefNumberingSeparator ",
    nullptr};

// A name of at most kNameMax characters, cut as "%.40s" into kNameMax + 1
// bytes cuts it (styles are named for every format call).
void copyName(char* dst, const char* src) {
  // The length is tied to the precision in the format described above; dst needs 41 bytes. Bytes
  // after the terminator keep their old contents.
  static_assert(kNameMax == 40);
  size_t n = strnlen(src, kNameMax);
  memmove(dst, src, n);
  dst[n] = 0;
}
// lead and up to 39 characters of name, as "%c%.39s" writes them into kNameMax + 1 bytes.
void leadName(char* dst, char lead, const char* name) {
  // The name is moved before the lead is stored, so dst and name may be the same buffer: the text
  // shifts up by one before its first byte is overwritten.
  size_t n = strnlen(name, kNameMax - 1);
  memmove(dst + 1, name, n);
  dst[0] = lead;
  dst[n + 1] = 0;
}

// Fields after the name are equal.
template <class Res> bool sameFields(const Res& a, const Res& b) {
  // This needs name to be the first member. The comparison is bytewise, so tab entries past
  // tabCount and any padding take part as well as the fields in use.
  return memcmp(reinterpret_cast<const char*>(&a) + sizeof a.name, reinterpret_cast<const char*>(&b) + sizeof b.name,
                sizeof a - sizeof a.name) == 0;
}

// The first stored resource that the pending one names, or whose fields it
// has when it has no name; 0 when none.
template <class Res> int matchRes(const Res* list, const Res& pend, int top) {
  // Slot 0 holds the stream's current state and is passed over, which leaves 0 free to mean that
  // nothing matched.
  for (int i = 1; i < top; ++i) {
    const Res& r = list[i];
    // A named pending resource matches on its name alone, even if the fields differ. The test of
    // the first character just saves a call to strncmp.
    if (pend.name[0] ? r.name[0] == pend.name[0] && strncmp(r.name, pend.name, kNameMax) == 0
                     : (r.name[0] && sameFields(r, pend)))
      return i;
  }
  return 0;
}
int MatchParaRes() { return matchRes(S.ParaResList, S.ParaResPend, S.ParaResTop); }
int MatchTypeRes() { return matchRes(S.TypeResList, S.TypeResPend, S.TypeResTop); }

// Stores the pending resource in the first free record, naming it when it has
// no name; 0 when the table is full.
template <class Res> int makeRes(Res* list, Res& pend, int& number, int& top, char lead, const char* what) {
  // An empty name marks a free slot, so a stored resource must have one. The search takes the
  // lowest free slot from 1 up.
  for (int i = 1; i < kResSlots; ++i) {
    if (list[i].name[0]) continue;
    // With lead '*' and number 3 the name becomes "*vell3". It is written into the pending
    // resource itself, so later matches of that resource go by name.
    if (!pend.name[0]) snprintf(pend.name, sizeof pend.name, "%cvell%d", lead, number++);
    list[i] = pend;
    // top is one past the highest slot filled, and matchRes searches no further than that.
    top = std::max(top, i + 1);
    return i;
  }
  if (Display) printf("Internal %s resource limit exceeded by style %s, not saved.\n", what, pend.name);
  return 0;
}
int MakeParaRes() { return makeRes(S.ParaResList, S.ParaResPend, S.ParaResNum, S.ParaResTop, '*', "para"); }
int MakeTypeRes() { return makeRes(S.TypeResList, S.TypeResPend, S.TypeResNum, S.TypeResTop, '@', "type"); }

// Whether slot i may be used: a slot already counted, or room for one more.
bool claimSlot(int i, int kind, const char* name, const char* what) {
  // Paragraph and type resources with the same index share one count: using paragraph slot 5 and
  // then type slot 5 raises TotalResUsed once. Kind 0 is type and 1 is paragraph.
  if (!S.ResUsed[i][0] && !S.ResUsed[i][1]) {
    // On refusal neither the flags nor the count change, and the caller has to do without the
    // named resource.
    if (S.TotalResUsed >= kMaxResUsed) {
      if (Display) printf("SunWrite %s resource limit exceeded by %s, not saved.\n", what, name);
      return false;
    }
    ++S.TotalResUsed;
  }
  S.ResUsed[i][kind] = 1;
  return true;
}

void writeTabEntry(int active, int dec, int leader, int kind, long pos, int& written) {
  PutNumOperand(active);
  // The decimal character is an operand in just those dialects where TabDec is set; the others
  // take one operand fewer.
  if (S.TabDec) PutNumOperand(dec);
  PutNumOperand(leader);
  PutLiteral(TabLiterals, kind);
  PutNumOperand(pos);
  PutOperator("DefTab");
  // Two entries go on a line. The count belongs to the caller, whose loops stop by it.
  if (++written % 2 == 0) PutLineEnd(1);
}

void endIfColumn() {
  if (S.Column != 0) PutLineEnd(1);
}

}  // namespace

// The 3 before TextPolygon is the same number as before DefStreamSucc and DefStreamPred here and
// before DefMasterRef in kTPStartDef; the four have to stay in step.
const char* const kTPEndDef[] = {
    "POLY_OBJECT POLY_LOOPLINKED |  DefPolyType 1 DefLineWidth 4 DefLineMode ",
    "65535 DefPenColor 65535 DefFillColor 1 DefIG 0 DefMasterRef ",
    "MP_CPSUCC_LINK MP_CPPRED_LINK POLY_COLUMN | |  DefSLinksFlags ",
    "3 DefStreamSucc 3 DefStreamPred 0 0 9720 0 9720 13680 0 13680 4 ",
    "LOCKED_OBJECT POLY_OBJECT POLY_LOOPLINKED | |  MASTER_PAGE 0 3 TextPolygon ",
    nullptr};
const char* const kIWTPEndDef[] = {"BeginProfile",
                                   "(Version) (IslandWrite 2.x) DefProfileString ",
                                   "(Creator) (Bramble Verdane 2.1) DefProfileString ",
                                   "(Title) ()  DefProfileString ",
                                   "(Status) ()  DefProfileString ",
                                   "(Distribution List) ()  DefProfileString ",
                                   "(Preparer) ()  DefProfileString ",
                                   "(Owner) ()  DefProfileString ",
                                   "(Author) ()  DefProfileString ",
                                   "EndProfile",
                                   nullptr};

void PutParaRes(const ParaRes& p) {
  // The document-wide offsets are added to the indents on output, so the stored resource stays
  // free of them.
  int32_t L = S.misc.lOff, R = S.misc.rOff;
  PutLineEnd(1);
  PutNumOperand(L + p.left), PutOperator("DefLeftIndent");
  PutNumOperand(R + p.right), PutOperator("DefRightIndent");
  PutNumOperand(L + p.first), PutOperator("DefFirstIndent");
  endIfColumn();
  // Exactly MaxTabs entries are written: first the resource's own tabs, then inactive ones as
  // filler. The nine default stops with no indent leave 7 fillers for a table of 16 and 39 for one
  // of 48.
  int written = 0;
  for (int i = 0; i < p.tabCount && written < S.MaxTabs; ++i) {
    const IwTab& t = p.tabs[i];
    // Stops left of the paragraph's left indent are dropped, since positions are written relative
    // to it. With an offset of 0 and an indent of 720, a stop at 2160 is written as 1440.
    if (t.pos < L + p.left) continue;
    // Kind 4 may carry its own decimal character; in all other cases 46, the full stop, is
    // written.
    int dec = t.kind == 4 && t.decimal ? t.decimal : 46;
    writeTabEntry(1, dec, t.leader == ' ' ? 0 : t.leader, t.kind, t.pos - L - p.left, written);
  }
  while (written < S.MaxTabs) writeTabEntry(0, 46, 0, 0, S.InactiveTabPos, written);
  PutLiteral(AlignLiterals, p.align), PutOperator("DefJustifyFlags");
  endIfColumn();
  // A value above 72 is written as 0, not cut to 72; 72 itself is kept. The same holds for the
  // space after the paragraph.
  PutNumOperand(p.before > 72 ? 0 : p.before), PutOperator("DefBeginParaLeadValue");
  PutLiteral(DefLeadLiterals, p.beforeMode), PutOperator("DefBeginParaLeadMode");
  endIfColumn();
  PutNumOperand(p.after > 72 ? 0 : p.after), PutOperator("DefEndParaLeadValue");
  PutLiteral(DefLeadLiterals, p.afterMode), PutOperator("DefEndParaLeadMode");
  endIfColumn();
  PutNumOperand(p.lead), PutOperator("DefLeadValue");
  PutLiteral(DefLeadLiterals, p.leadMode), PutOperator("DefLeadMode");
  endIfColumn();
  PutNumOperand(p.wsMin), PutOperator("DefWSMN");
  PutNumOperand(p.wsNom), PutOperator("DefWSNM");
  PutNumOperand(p.wsMax), PutOperator("DefWSMX");
  PutNumOperand(p.lsMax), PutOperator("DefLSMX");
  PutNumOperand(p.track), PutOperator("DefTRAK");
  endIfColumn();
  PutNumOperand(p.leaderEx), PutOperator("DefLeaderEx");
  PutNumOperand(p.leaderCh), PutOperator("DefLeaderChar");
  // These operands belong to the resource being defined, so they must come before DefParaResource,
  // which takes the name and closes the definition.
  if (S.IWrite) {
    PutNumOperand(0), PutOperator("DefDropFirstOn");
    PutNumOperand(0), PutOperator("DefLargeFirst");
    PutDefinition(kIWNumbering);
  }
  PutStrOperand(p.name), PutOperator("DefParaResource");
  PutLineEnd(1);
}

void PutTypeRes(const TypeRes& t) {
  PutNumOperand(t.spaceEx), PutOperator("DefSpaceEx");
  PutNumOperand(t.charEx), PutOperator("DefCharEx");
  // Any value of hyph other than 1 is written as off. The operator's name depends on the dialect.
  PutNumOperand(t.hyph == 1 ? 1 : 0), PutOperator(S.IWrite ? "DefNormalHyphenationOn" : "DefHyphenationOn");
  PutNumOperand(t.color), PutOperator("DefTypeColor");
  endIfColumn();
  PutStrOperand(t.face), PutOperator("DefTypeFace");
  PutLiteral(DefAttrLiterals, t.attr), PutOperator("DefTypeAttr");
  PutNumOperand(t.size), PutOperator("DefPointSize");
  endIfColumn();
  PutLiteral(SetSizeLits, t.setSize), PutOperator("DefSetSize");
  PutStrOperand(t.name), PutOperator("DefTypeResource");
  PutLineEnd(1);
}

void InitSunWrite() {
  S.bodyBuf = BodyBlock();
  S.bodyAt = kBodyBlock;
  S.bodyLen = 0;
  S.misc.charWidth = S.ColSize = 100;
  // Without a fourth argument the version is 14. atoi turns text that is not a number into 0,
  // which falls in the dialect below 100.
  S.version = ArgC > 4 && ArgV[4] && *ArgV[4] ? atoi(ArgV[4]) : 14;
  int v = S.version;
  S.IWrite = v >= 100;
  // From 100 up just two numbers are written: 100 to 103 give 103, and anything higher gives 104.
  // Lower versions are written as given.
  int written = S.IWrite ? (v >= 104 ? 104 : 103) : v;
  S.Ver13 = S.IWrite ? v >= 104 : v == 18;
  S.TabDec = S.IWrite ? 1 : v == 18;
  S.MaxTabs = S.IWrite ? 48 : 16;
  S.InactiveTabPos = S.IWrite ? 24480 : 0;
  S.FaceList = S.IWrite ? kIWFaceList : kSWFaceList;
  S.faceCount = S.IWrite ? 11 : 13;
  S.Dingname = S.IWrite ? "ZapfDingbats" : "zapfdingbats";

  // The stream's state at the start: the defaults of the file.
  ParaRes& p = S.ParaResList[0];
  // Slot 0 follows what is in force in the stream; slot 1, filled from it below, is the stored
  // default that BeginFormat starts from.
  p = ParaRes{};
  copyName(p.name, "*default");
  const int32_t stops[] = {0, 720, 2160, 3600, 5040, 6480, 7920, 9360, 10800};
  p.tabCount = 9;
  for (int i = 0; i < 9; ++i) p.tabs[i] = IwTab{stops[i], 0, 0, '.'};
  // TabsUsed is the high mark of tab entries in use. UseParaRes copies no more entries than this,
  // so it must not fall below the tabCount of a stored resource.
  S.TabsUsed = std::max(S.TabsUsed, p.tabCount);
  TypeRes& t = S.TypeResList[0];
  t = TypeRes{};
  copyName(t.name, "@default");
  copyName(t.face, S.IWrite ? "Times-Roman" : "timesroman");
  t.color = S.IWrite ? 100 : 0;

  PutNumOperand(written);
  PutOperator("pgscriptver");
  PutLineEnd(1);
  S.ParaResList[1] = S.ParaResPend = p;
  S.TypeResList[1] = S.TypeResPend = t;
  NoteTypeChange();
  // Slot 1 is now filled, so both tops are at least 2. UseFormat relies on this when it uses 0 for
  // a lookup not yet made.
  S.ParaResTop = std::max(S.ParaResTop, 2);
  S.TypeResTop = std::max(S.TypeResTop, 2);
  // The default paragraph and type resources share slot 1 and so count as one.
  S.TotalResUsed = 1;
  S.ResUsed[1][0] = S.ResUsed[1][1] = 1;
  PutParaRes(p);
  PutTypeRes(t);

  // From here on output goes to the held body. The resources found later can then still be written
  // ahead of the document definition, which contains ResDefEnd.
  S.toBody = 1;
  PutDefinition(S.IWrite ? kIWDocDef : kDocDef);
  // Page 1 comes with the document, so raster i gets page i + 2: three rasters define pages 2, 3
  // and 4.
  for (int i = 0; i < S.RasterCount; ++i) {
    PutNumOperand(0), PutOperator("DefAutoPage"), PutLineEnd(1);
    PutNumOperand(0), PutStrOperand("%default"), PutNumOperand(i + 2), PutOperator("DefPage"), PutLineEnd(1);
  }
  PutDefinition(S.IWrite ? kIWTPStartDef : kTPStartDef);
  // This is the number of polygons in the start definition just written; the text stream takes the
  // next number.
  S.ObjectID = S.IWrite ? 2 : 1;
  S.DocPend = S.Doc;
  S.misc.curWidth = S.misc.pageWidth = S.Doc.width - S.Doc.left - S.Doc.right;
  PutLineEnd(1);
  PutNumOperand(S.ObjectID + 1);
  PutOperator("asciitextstream");
  PutLineEnd(1);
  ++S.ObjectID;
}

namespace {

// The stored resources from slot 2 on: each one in use, and others while the
// document's count of resources allows.
void putStoredResources() {
  // Slot 1 was written by InitSunWrite.
  for (int i = 2; i < kResSlots; ++i) {
    bool write = S.ResUsed[i][0] || S.ResUsed[i][1];
    // Slots in use are already in TotalResUsed, so unused ones fill just the room that is left,
    // lowest slot first. A slot counts once even when it holds both a paragraph and a type
    // resource.
    if (!write && S.TotalResUsed <= kMaxResUsed - 1) write = true, ++S.TotalResUsed;
    if (!write) continue;
    if (S.ParaResList[i].name[0]) PutParaRes(S.ParaResList[i]);
    if (S.TypeResList[i].name[0]) PutTypeRes(S.TypeResList[i]);
  }
}

// The body held so far to the target behind what it has.
void putHeldBody() {
  // With no body file the whole body is still in the memory buffer.
  if (!S.body) {
    PutOutBlock(S.bodyBuf, S.bodyLen);
  } else {
    // The copy below works on the file descriptor and does not see what stdio still holds, so both
    // buffers must be emptied first.
    FlushBody();
    if (fflush(S.body) != 0) ReportError(VD_ERR_WRITE);
    // The body goes from file to file where it can; what is left through the buffer.
    long end = ftell(S.body);
    // The result is the number of bytes copied, and it may fall short of end. If 60000 of 100000
    // bytes were copied, the loop below reads on from 60000; a negative result counts as nothing
    // copied.
    long from = end > 0 ? CopyToOutFile(fileno(S.body), 0, end) : 0;
    if (from < 0) from = 0;
    if (from < end && fseek(S.body, from, SEEK_SET) == 0) {
      char buf[1 << 16];
      size_t n;
      while ((n = fread(buf, 1, sizeof buf, S.body)) > 0) PutOutBytes(buf, n);
    }
    fclose(S.body);
    // With the pointer cleared, a later call takes the buffer path and does not touch the closed
    // file.
    S.body = nullptr;
  }
  S.bodyLen = 0;
}

}  // namespace

void WriteResourcesAhead() {
  // With no more stored than the count allows, every one is written at the end,
  // whichever the body calls; with more, only the end knows which.
  if (std::max(S.ParaResTop, S.TypeResTop) > kMaxResUsed + 1) {
    S.ResourcesFixedAt = -1;
    return;
  }
  // The column belongs to the body, while the resources go to the other target and start at column
  // 0. It is put back once output returns to the body.
  const int column = S.Column, counted = S.TotalResUsed;
  S.toBody = 0;
  S.Column = 0;
  putStoredResources();
  S.TotalResUsed = counted;  // the calls still to come count from where they were
  putHeldBody();
  S.toBody = 1;
  S.Column = column;
  // This keeps EndSunWrite from writing the stored resources a second time.
  S.BodyOut = true;
  S.bodyBuf = BodyBlock();
  S.bodyAt = kBodyBlock;
}

void EndSunWrite() {
  // toBody is cleared below, so a second call does nothing.
  if (!S.toBody) return;
  S.StartingCol = 0;
  // The last paragraph must be ended while output still goes to the body; the resources and then
  // the held body follow in that order.
  EndPara();
  S.toBody = 0;
  S.Column = 0;
  if (!S.BodyOut) putStoredResources();
  putHeldBody();
  S.Column = 0;
  PutCommand("textstream_end");
  PutLineEnd(1);
}

// out needs kNameMax bytes: at most 39 characters and the terminator. raw is copied first, so it
// may be the same buffer as out.
void FixFormatName(const char* raw, char* out) {
  char s[kNameMax];
  size_t n = strlen(raw);
  // The cut comes before the trailing spaces are removed, so a name cut just after a space does
  // not end in one.
  if (n > kNameMax - 1) n = kNameMax - 1;
  memcpy(s, raw, n);
  while (n > 0 && s[n - 1] == ' ') --n;
  size_t o = 0;
  for (size_t i = 0; i < n; ++i) {
    char c = s[i];
    if (c == ',' || c == '<' || c == '>') continue;
    // Spaces and parentheses become underscores, but are dropped while the result is empty. " Head
    // (1), a" gives "Head__1__a": the comma vanishes and the first space is skipped.
    if (c == ' ' || c == '(' || c == ')') {
      if (o == 0) continue;
      c = '_';
    }
    out[o++] = c;
  }
  out[o] = 0;
}

namespace {
// 1 is a paragraph format, 2 a type format, and 3 one that names both; an empty name gives 3.
int formKind(const char* name) { return name[0] == '*' ? 1 : name[0] == '@' ? 2 : 3; }
void NameFormat(const char* name) {
  static_assert(sizeof S.ParaResPend.name == kNameMax + 1 && sizeof S.TypeResPend.name == kNameMax + 1);
  leadName(S.ParaResPend.name, '*', name);
  leadName(S.TypeResPend.name, '@', name);
}
}  // namespace

void BeginFormat(const char* raw) {
  NoteTypeChange();
  // The open format must be stored before FormatName, FormType and the pending resources are
  // overwritten, as EndFormat works from the last two.
  if (S.InFormat) EndFormat();
  FixFormatName(raw, S.FormatName);
  S.FormType = formKind(S.FormatName);
  if (S.FormType == 1) {
    // A paragraph or type format starts from the stored default, whatever was pending before.
    S.ParaResPend = S.ParaResList[1];
    copyName(S.ParaResPend.name, S.FormatName);
  } else if (S.FormType == 2) {
    S.TypeResPend = S.TypeResList[1];
    copyName(S.TypeResPend.name, S.FormatName);
  } else {
    // A format of both kinds keeps the pending fields and just renames them, so it starts from the
    // formatting in force at this point.
    NameFormat(S.FormatName);
  }
  S.InFormat = 1;
}

void EndFormat() {
  if (!S.InFormat) return;
  NoteTypeChange();  // a resource made unnamed is named
  if (S.FormType == 1) {
    // A pending resource with a name is matched by that name, so a name already stored keeps its
    // first definition.
    if (!MatchParaRes()) MakeParaRes();
  } else if (S.FormType == 2) {
    if (!MatchTypeRes()) MakeTypeRes();
  } else if (!(MatchParaRes() && MatchTypeRes())) {
    MakeParaRes();
    MakeTypeRes();
  }
  S.InFormat = 0;
}

void UseFormat(const char* raw) {
  // Most calls name the format of the call before them (every paragraph
  // calls its format).
  IwState::FormatCall& last = S.LastCall;
  NoteTypeChange();
  // A name is told the same as the last by its length and bytes.
  const size_t n = strlen(raw);
  // Comparing n + 1 bytes takes in the terminator, so "Head" does not pass for "Heading". The
  // length test comes first and keeps memcmp within last.raw.
  if (!(last.held && n < sizeof last.raw && memcmp(last.raw, raw, n + 1) == 0)) {
    FixFormatName(raw, last.name);
    leadName(last.paraName, '*', last.name);
    leadName(last.typeName, '@', last.name);
    // One length serves both names, which differ in their first character alone.
    last.lead = strlen(last.paraName);
    // A name too long for last.raw is not held, so it is worked out and looked up afresh at the
    // next call.
    last.held = n < sizeof last.raw;
    if (last.held) memcpy(last.raw, raw, n + 1);
    last.paraTop = last.typeTop = 0;  // none found yet
  }
  const char* name = last.name;
  auto para = [&last] {
    // The lookup is repeated only when the top has moved since, and a result of 0 is remembered
    // too. MatchParaRes reads the pending name, so that has to be set before this is called.
    if (last.paraTop != S.ParaResTop) last.para = MatchParaRes(), last.paraTop = S.ParaResTop;
    return last.para;
  };
  auto type = [&last] {
    if (last.typeTop != S.TypeResTop) last.type = MatchTypeRes(), last.typeTop = S.TypeResTop;
    return last.type;
  };
  int kind = formKind(name);
  if (kind == 1) {
    copyName(S.ParaResPend.name, name);
    // If no such format is stored, nothing is called, but the pending resource keeps the new name.
    if (int i = para()) UseParaRes(i);
  } else if (kind == 2) {
    copyName(S.TypeResPend.name, name);
    if (int i = type()) UseTypeRes(i);
  } else {
    // As NameFormat names them.
    memcpy(S.ParaResPend.name, last.paraName, last.lead + 1);
    memcpy(S.TypeResPend.name, last.typeName, last.lead + 1);
    int pi = para(), ti = type();
    // Both halves must be stored; when one is missing, neither is called.
    if (pi && ti) UseParaRes(pi), UseTypeRes(ti);
  }
}

void UseParaRes(int i) {
  const ParaRes& r = S.ParaResList[i];
  // When the count is used up the name is not called; the resource's fields become the pending
  // ones instead.
  if (!claimSlot(i, 1, r.name, "para")) {
    S.ParaResPend = r;
    return;
  }
  S.ParaResPtr = i;
  // The tab entries past the ones in use are default in both.
  static_assert(std::is_trivially_copyable_v<ParaRes>);
  // The copy ends within tabs, so a field declared after tabs would not reach slot 0. i must not
  // be 0, as source and target would then overlap.
  memcpy(&S.ParaResList[0], &r, offsetof(ParaRes, tabs) + sizeof(IwTab) * size_t(S.TabsUsed));
  PutStreamString(r.name);
  S.misc.savedTabsChanged = 0;
  S.FormatCalled = 1;
  if (Display >= 2) printf("Using para resource %s.\n", r.name);
}

void UseTypeRes(int i) {
  const TypeRes& r = S.TypeResList[i];
  NoteTypeChange();
  if (!claimSlot(i, 0, r.name, "type")) {
    S.TypeResPend = r;
    return;
  }
  S.TypeResPtr = i;
  // Slot 0 changes only after the claim succeeds, so it stays in step with the names written to
  // the stream.
  S.TypeResList[0] = r;
  PutStreamString(r.name);
  S.FormatCalled = 1;
  // Skipping the first letter accepts both "Courier" and "courier", the spellings of the two face
  // lists. The test for an empty face keeps the + 1 inside the string.
  S.Monospaced = S.TypeResPend.face[0] && strcmp(S.TypeResPend.face + 1, "ourier") == 0;
  SetColTwips();
  if (Display >= 2) printf("Using type resource %s.\n", r.name);
}

}  // namespace iw
