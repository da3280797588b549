// toiw's entry, the record dispatcher, text runs, line and page ends, the
// property stack, special characters, merge codes, index tokens and the image
// side files that are only placed beside the document.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "iw.h"
#include "iwsymbols.h"
#include "vdglyphs.h"
#include "vdio.h"
#include "vdruns.h"
#include "vif.h"
#include "vifrec.h"

namespace iw {

namespace {

void advance(int widths = 1) {
  MoveHpos(int64_t(widths) * S.misc.charWidth);
  S.misc.lineHasText = 1;
}

// The records that can change what the stored resources are written as: a
// format's definition makes them, the margins move their indents and tabs, and
// so does a restore of the properties, which brings back the margins saved.
inline constexpr RecordCodes kResourceChanges{FORMDEF, LMARGIN, RMARGIN, FRAMETYP, CALLOUT, FTNCONT};

// What a record's code is to the tab look-ahead, a bit for each of its sets,
// and whether it changes the resources: the count tells a record's part from
// one look-up.
enum : uint8_t { kLookMatters = 1, kLookGroup = 2, kLookStop = 4, kLookEnd = 8, kResChange = 16 };
constexpr std::array<uint8_t, 256> kLookParts = [] {
  std::array<uint8_t, 256> parts{};
  for (int c = 0; c < 256; ++c)
    parts[size_t(c)] = uint8_t((kTabLookMatters.wanted[c] ? kLookMatters : 0) | (kTabLookGroups.wanted[c] ? kLookGroup : 0) |
                               (kTabLookStops.wanted[c] ? kLookStop : 0) | (kTabLookEnds.wanted[c] ? kLookEnd : 0) |
                               (kResourceChanges.wanted[c] ? kResChange : 0));
  return parts;
}();

// Kept out of ReadInput: inlined there, it costs the conversion's loop more
// than the call.
[[gnu::noinline]] void CountGraphics() {
  long start = Itell();
  S.FirstFrame = -1;
  S.UnicodeBeforeFrame = false;
  BeginWalk();
  static constexpr RecordCodes kCounted{GRFILE, FRAMETYP, PROGBLK};
  // The tab look-ahead of the paragraph that is open (start -1: none), as
  // CheckTabUsage will go over it.
  IwState::ParaAhead para{-1, -1, 0, false};
  // About a paragraph to every few hundred bytes of a source the buffer holds
  // whole: the notes are not moved again and again as they grow.
  S.ParaAheads.reserve(size_t(InBufLen) / 256);
  bool text = false;
  long changed = 0;  // where the last record that changes the resources ends
  bool unicode = false;
  auto follow = [&para, &text, &changed](uint8_t code, long at, long end) __attribute__((always_inline)) {
    const uint8_t part = kLookParts[code];
    if (part & kResChange) changed = end;
    if (para.start >= 0) {
      if (para.matter < 0) {
        para.textBefore = para.textBefore || text || code == SPECIALC;
        if (part & kLookMatters) para.matter = at;
      }
      if (part & kLookGroup) para.last = -1;
      else if ((part & kLookStop) && para.last >= 0) para.last = end;
      if (part & kLookEnd) S.ParaAheads.push_back(para), para.start = -1;
    }
    text = false;
    if (code == PARSTART) para = {end, -1, 0, false};
  };
  while (!ErrType && SkipToRecordOf(kCounted, &text, follow)) {
    const long at = Itell();
    GetIn();
    if (!WalkRecord()) break;
    follow(CCode1, at, Itell());
    if (CCode1 == GRFILE) ++S.RasterCount;
    // Behind a Unicode run the conversion may not meet the records where the
    // walk does.
    if (CCode1 == VDUNICOD) unicode = true;
    if (S.FirstFrame < 0) {
      if (CCode1 == VDUNICOD) S.UnicodeBeforeFrame = true;
      else if (CCode1 == FRAMETYP && !VifIsZeroRecord()) S.FirstFrame = at;
    }
    if (CCode1 == PROGBLK) SkipControl();
  }
  EndWalk();
  S.ResourcesFixedAt = unicode ? -1 : changed;
  S.WalkEnd = Itell();
  S.WalkDone = Done;
  Done = 0;
  Iseek(start);
}

void ImmediateSpace(int32_t twips) {
  int32_t lead = S.ParaResList[0].lead;
  if (lead >= twips / 20) return;
  while (twips > 0 && lead > 0) {
    PutLineEnd(1);
    twips -= lead * 20;
  }
}

void EndPage() {
  if (S.InParagraph) EndPara();
  PutStreamString("pe");
}

bool isDingbats(const char* face) { return strlen(face) >= 12 && strncmp(face + 5, "ingbats", 7) == 0; }
// Of at least six bytes, the second to sixth "ymbol".
bool isSymbol(const char* face) { return face[0] && memcmp(face + 1, "ymbol", 5) == 0; }

void PutSpecial(int code) {
  if (S.Column > 65) PutLineEnd(1);
  char b[80];
  if (isDingbats(S.TypeResPend.face)) {
    memcpy(S.TypeResList[0].face, S.TypeResPend.face, sizeof S.TypeResPend.face);
    NoteTypeChange();
    StartText();
    snprintf(b, sizeof b, "(%s) %d specialsymbol", S.TypeResPend.face, code);
  } else {
    StartText();
    snprintf(b, sizeof b, "%d sym", code);
  }
  PutStreamString(b);
  advance();
  if (S.Column >= 66) PutLineEnd(1);
}

const char* symReplacement(const char* n) {
  static const char* const vert[] = {"linevert", "linedblvert", "linevertdbl"};
  static const char* const cross[] = {"cross", "crossdblhor", "crossdblvert", "crosshordbl", "crossvertdbl",
                                      "crossdbl"};
  static const char* const dash[] = {
      "linehor", "teeleft", "teeright", "teedown", "teeup", "cornertopleft", "cornertopright", "cornerbotleft",
      "cornerbotright", "linedblhor", "teedblleft", "teedblright", "teedbldown", "teedblup", "cornertopdblleft",
      "cornertopdblright", "cornerbotdblleft", "cornerbotdblright", "linehordbl", "teeleftdbl", "teerightdbl",
      "teedowndbl", "teeupdbl", "cornertopleftdbl", "cornertoprightdbl", "cornerbotleftdbl", "cornerbotrightdbl",
      "teedblleftdbl", "teedblrightdbl", "teedbldowndbl", "teedblupdbl", "cornertopdblleftdbl",
      "cornertopdblrightdbl", "cornerbotdblleftdbl", "cornerbotdblrightdbl"};
  for (const char* s : vert)
    if (!strcmp(s, n)) return "arrowvertex";
  for (const char* s : cross)
    if (!strcmp(s, n)) return "plus";
  if (!strcmp(n, "smallbullet") || !strcmp(n, "bulletsmall")) return "bullet";
  if (!strcmp(n, "idotless")) return "dotlessi";
  for (const char* s : dash)
    if (!strcmp(s, n)) return "endash";
  return nullptr;
}

int dingbatCode(const char* n) {
  for (size_t i = 0; i < CharZapfList.size(); ++i)
    if (CharZapfList[i] == n) return int(i) + kCharZapfListFirst;
  for (size_t i = 0; i < CharZapfHList.size(); ++i)
    if (CharZapfHList[i] == n) return int(i) + kCharZapfHListFirst;
  return -1;
}

// The name is a record's argument.
void PutSpecString(const char* name) {
  char b[300];
  if (IsStreamSymbol(name)) {
    TypeRes& p = S.TypeResPend;
    if (isSymbol(p.face)) {
      char kept[kNameMax + 1];
      memcpy(kept, p.face, sizeof kept);
      const char* f = isSymbol(S.TypeResList[0].face) ? S.FaceList[4] : S.TypeResList[0].face;
      snprintf(p.face, sizeof p.face, "%s", f);
      NoteTypeChange();
      StartText();
      memcpy(p.face, kept, sizeof kept);
      NoteTypeChange();
    }
    PutStreamString(name);
  } else if (int code = dingbatCode(name); code >= 0) {
    StartText();
    snprintf(b, sizeof b, "(%s) %d specialsymbol", S.Dingname, code);
    PutStreamString(b);
  } else if (const char* r = symReplacement(name)) {
    PutStreamString(r);
  } else {
    if (S.Column > 65) PutLineEnd(1);
    OutStr("{{");
    OutStr(name);
    OutStr("}}");
    advance(int(strlen(name)) + 4);
    if (S.Column > 65) PutLineEnd(1);
    return;
  }
  advance();
}

void PutMergeCode(int v) {
  if (v > 3) return;
  static const char* const iw[] = {"page_num PagePrintNum", "(, ) 6 ( ) 6 0 2 1 1 TRUE printdatetime",
                                   "(:) 6 2 FALSE printdatetime", "(/) 6 (/) 6 1 1 1 1 TRUE printdatetime",
                                   "(:) 6 0 FALSE printdatetime"};
  static const char* const v13[] = {"page_num PagePrintNum", "AMERICAN 1 printdatetime",
                                    "AM_PM UNITS_AMPM 0 printdatetime", "AMERICAN 1 printdatetime",
                                    "AM_PM UNITS_AMPM 0 printdatetime"};
  static const char* const old[] = {"page_num n.", "printdate", "printtime", "printdate", "printtime"};
  const char* const* t = S.IWrite ? iw : S.Ver13 ? v13 : old;
  PutStreamString(t[v]);
  if (v == 3) {
    OutStr(", ");
    PutStreamString(t[4]);
  }
}

void PutIndexToken(int b, const char* s) {
  if (b == 1) {
    if (S.IndexState == 0) StartStreamCommand();
    if (S.IndexState < 2) ++S.IndexState, PutStrOperand(s);
  } else if (b == 3) {
    if (S.IndexState >= 3) return;
    if (S.IndexState == 0) StartStreamCommand();
    if (S.IndexState < 2) PutStrOperand("");
    S.IndexState = 3;
    PutNumOperand(2);
    PutStrOperand(s);
  } else if (b == 0) {
    if (S.IndexState == 0) StartStreamCommand();
    if (S.IndexState < 2) PutStrOperand("");
    if (S.IndexState < 3) PutNumOperand(0), PutStrOperand("");
    EndStreamCommand("idxmarker");
    S.IndexState = 0;
  }
}

// The directory of the target, with its separator.
std::string targetDir() {
  std::string t = OutFileName ? OutFileName : "";
  size_t cut = t.find_last_of("/");
  return cut == std::string::npos ? std::string() : t.substr(0, cut + 1);
}

// Whether the file is one the chain left for this document: vdepsi.N or
// vdimage.N in the target's directory.
bool chainSideFile(const std::string& path) {
  std::string dir = path.substr(0, path.find_last_of('/') + 1);
  std::string base = path.substr(dir.size());
  if (dir != targetDir() && !(dir.empty() && targetDir() == "./")) return false;
  for (const char* stem : {"vdepsi.", "vdimage."}) {
    size_t n = strlen(stem);
    if (base.compare(0, n, stem) == 0 && base.size() > n &&
        base.find_first_not_of("0123456789", n) == std::string::npos)
      return true;
  }
  return false;
}

bool copyFile(const char* from, int toFd) {
  int in = open(from, O_RDONLY);
  if (in < 0) return false;
  char buf[1 << 15];
  ssize_t n;
  bool ok = true;
  while ((n = read(in, buf, sizeof buf)) > 0)
    if (write(toFd, buf, size_t(n)) != n) ok = false;
  close(in);
  return ok && n == 0;
}

// Places a side file that is no raster beside the document, under the next
// free number: a side file of the chain is moved, any other file copied.
void PlaceSideFile(const char* path) {
  std::string out = OutFileName ? OutFileName : "";
  std::string dir = targetDir(), base = out.substr(dir.size());
  int& counter = S.IsEpsi ? S.EpsiNumber : S.ImageNumber;
  const char* ext = S.IsEpsi ? "ps" : "rf";
  for (; counter < 1000; ++counter) {
    char name[64];
    snprintf(name, sizeof name, "%.7s.%3.3d.%s", base.c_str(), counter, ext);
    std::string target = dir + name;
    if (chainSideFile(path)) {
      if (VdMoveSideFile(path, target.c_str())) return (void)++counter;
      if (errno == EEXIST) continue;  // taken: the next number
      VdNoteFileOfError(target.c_str(), errno);
      ReportError(VD_ERR_WRITE);
      return;
    }
    FILE* f = VdCreateNewFile(target.c_str());
    if (!f && errno == EEXIST) continue;
    if (!f) {
      ReportError(VD_ERR_OPEN_DST);
      return;
    }
    bool ok = copyFile(path, fileno(f));
    ok = fclose(f) == 0 && ok;
    if (!ok) {
      VdDropNewFile(target.c_str(), errno ? errno : EIO);
    }
    ++counter;
    return;
  }
}

// Sets the pending type from the size or attribute record whose code is at
// rec: the first argument byte, and the first two low byte first, as
// GetControl gives them.
[[gnu::always_inline]] inline void takeType(const uint8_t* rec) {
  const int m = rec[1];
  if (rec[0] == FONTATTR) PutOutAttr(m >= 1 ? rec[2] : 0);
  else PutOutSize(int16_t(m == 0 ? 0 : m == 1 ? rec[2] : rec[2] | rec[3] << 8));
}

// The records that set the type, the most frequent of all, and a paragraph's
// start, whose case reads nothing of its record, are taken straight from the
// buffer when they lie whole in it. Every case reads what GetControl leaves of
// a record right after its own read, so none needs it of these.
[[gnu::always_inline]] inline bool takeTypeOrPara() {
  if (!VifRecordHeld()) return false;
  const uint8_t* rec = InBuf + IRead;
  const int code = rec[0];
  if (code != FONTATTR && code != FONTSIZE && code != PARSTART) return false;
  IRead += 2 + rec[1];
  if (Display >= 2) printf("Control %.2x.\n", code);
  if (code == PARSTART) StartPara();
  else takeType(rec);
  return true;
}

// Whether a byte starts a run of text: a blank, or a byte written as it
// stands and needing nothing else. Asked at every segment's start, so kept as
// a table.
constexpr std::array<bool, 256> kRunStart = [] {
  std::array<bool, 256> t{};
  for (int c = 0x20; c < 0x7F; ++c) t[size_t(c)] = c != '<' && c != '>' && c != '.';
  return t;
}();

void ProcessText() {
  StartText();
  for (;;) {
    // A run of plain characters and blanks goes straight into the body, the
    // line broken after a blank at column 66 as PutSpace breaks it.
    if (!Done && S.toBody && IRead >= 0 && IRead < ILimit && kRunStart[InBuf[IRead]]) {
      // Each pass is one segment of the run: a type change between two words
      // ends one and, when text follows it, starts the next one here.
      for (;;) {
        // At most a block's worth at a time: a mapped source is one block as long
        // as the file.
        long from = IRead, at = IRead, limit = std::min(ILimit, IRead + kVdBufSize);
        const uint8_t* in = InBuf;
        int col = S.Column;
        // The run of plain characters and blanks goes into the body up to each
        // line break in one piece, the line broken after its first blank that
        // reaches column 66. The piece is at most a block, so the body's slack
        // holds it with its line ends.
        static_assert(kVdBufSize + kVdBufSize / 2 < kBodySlack);
        char* out = S.bodyBuf + S.bodyLen;
        const long run = at + long(VdTextRun<0x20, 0x7E, '<', '>', '.'>(in + at, size_t(limit - at)));
        const bool stopped = run < limit;  // at a stop byte: the run ends there
        while (at < run) {
          const long first = at + std::max(0L, 65L - col);
          const void* blank = first < run ? memchr(in + first, ' ', size_t(run - first)) : nullptr;
          const long end = blank ? long(static_cast<const uint8_t*>(blank) - in) + 1 : run;
          memcpy(out, in + at, size_t(end - at));
          out += end - at;
          col += int(end - at);
          at = end;
          if (blank) *out++ = '\n', col = 0;
        }
        S.bodyLen = size_t(out - S.bodyBuf);
        IRead = at;
        S.Column = col;
        MoveHpos(int64_t(IRead - from) * S.misc.charWidth);
        S.misc.lineHasText = 1;
        if (S.bodyLen >= S.bodyAt) FlushBody();
        // Most runs end at the start of a record or of a paragraph. A type
        // change between two words is taken here, and the run goes on behind it
        // as the conversion's loop would go on.
        if (stopped && in[at] == 0) {
          // Nothing in the run reads the source, so it is not done; of the
          // record, only whether it lies whole in the buffer is still open.
          const long code = at + 1;
          if (code >= limit || (in[code] != FONTATTR && in[code] != FONTSIZE) ||
              !VifRecordHeldIn(in, code, ILimit, IDone ? ILast : ILast + 1))
            return;
          const long next = code + 2 + in[code + 1];
          IRead = next;
          if (Display >= 2) printf("Control %.2x.\n", in[code]);
          takeType(in + code);
          if (ErrType || next >= ILimit) return;
          const uint8_t b = in[next];
          if (b == 0 || b == 13) return;
          // The text's start at this call's top set what StartText sets but
          // the type, and only records of a paragraph or a format, which end
          // the run, change that again: the type is all that is left of it.
          if (S.TypeMayDiffer) PutTypeChange();
          // The next segment starts here when its first byte is text for the
          // body: the type's commands change no more than the body.
          if (S.toBody && kRunStart[b]) continue;
          break;
        }
        if (stopped && in[at] == 13) return;
        break;
      }
      continue;
    }
    // The stream's last byte comes with Done set, and is text like any other;
    // once Done is set a read gives no byte.
    const bool ended = Done;
    int c = GetIn();
    if (ended || (Done && c == 26)) return;
    if (c == 0 || c == 13) {
      IRead--;
      return;
    }
    switch (c) {
      case 1:
      case 2: PutStreamString("en"); break;
      case 3: PutStreamString("em"), advance(); break;
      case 4: OutCh('"'); break;
      case 8:
      case 0x1D: break;
      case 0x0A: EndLine(); break;
      case 0x0B: PutStreamString("endash"); break;
      case 0x0C: PutStreamString("emdash"), advance(); break;
      case 0x1E: OutCh('-'); break;
      case 0x1F: PutStreamString("fig"); break;
      case 0x20: PutSpace(); break;
      case '.':
        if (S.TabPending == 4) S.misc.hpos = S.EndTabPos, S.TabPending = 0;
        OutCh('.');
        break;
      case '<': PutStreamString("la"); break;
      case '>': PutStreamString("ra"); break;
      default:
        if (c < 0x21 || c > 0x7E) continue;
        OutCh(c);
    }
    advance();
  }
}

int32_t twips(int unit) { return SetTwipsValue(unit); }

void ProcessControl() {
  if (takeTypeOrPara()) return;
  GetControl();
  if (Display >= 2) printf("Control %.2x.\n", CCode1);
  int b = BControl;
  int32_t v = LControl;
  switch (CCode1) {
    case DEFUNITS: S.LineUnits = S.PageUnits = S.IndUnits = S.TabUnits = S.FontUnits = b; break;
    case FONTUNIT: S.FontUnits = b; break;
    case LINEUNIT: S.LineUnits = b; break;
    case PAGEUNIT: S.PageUnits = b; break;
    case TABSUNIT: S.TabUnits = b; break;
    case INDTUNIT: S.IndUnits = b; break;
    case FONTATTR: PutOutAttr(b); break;
    case FONTNAME: PutOutFace(SControl); break;
    case FONTSIZE: PutOutSize(int16_t(IControl)); break;
    case NORMLSPC: PutOutSpacing(twips(S.LineUnits)); break;
    case ENDBLSPC: PutOutEndSpacing(twips(S.LineUnits)); break;
    case IMMEDSPC:
      if (S.InFormat)
        PutOutBegSpacing(twips(S.LineUnits));
      else
        ImmediateSpace(twips(S.LineUnits));
      break;
    case BEGBLSPC: PutOutBegSpacing(twips(S.LineUnits)); break;
    case SUPERSUB:
      S.CurScript = b;
      PutOutScript(b);
      break;
    case ANUMBER:
      if (S.InFootnote) SkipControl();
      break;
    case HOFCONT:
      // The documents have no headers or footers: the group is left out, and
      // the run says so.
      if (b) ReportLoss("A header or footer was left out: the format has none.\n");
      SkipControl();
      break;
    case ANUMDEF:
    case PROGBLK: SkipControl(); break;
    case LBLKIND: S.LeftInd = FixTabVal(twips(S.IndUnits)), SetLeftIndents(); break;
    case RBLKIND: S.ParaResPend.right = twips(S.IndUnits); break;
    case PARAIND: S.ParaInd = FixTabVal(twips(S.IndUnits)), SetLeftIndents(); break;
    case HANGIND: S.HangInd = FixTabVal(twips(S.IndUnits)), SetLeftIndents(); break;
    case LTXTIND: PutOutLTextInd(twips(S.TabUnits)); break;
    case LNEGIND: S.NegInd = twips(S.IndUnits), SetLeftIndents(); break;
    case HORIZPOS:
    case IMMEDIND: PutMoveRightCode(twips(S.TabUnits)); break;
    case ALEADER: S.AlignFillCh = b; break;
    case ALIGNTYP: PutOutAlign(b); break;
    case FRAMETYP:
      if (!VifIsZeroRecord()) {
        SaveProperties(0);
      } else {
        RestoreProperties(0);
        if ((S.TextStarted && !S.misc.lineHasText) || S.FormatCalled) EndLine();
      }
      break;
    case CALLOUT:
      if (b == 2) break;
      if (b) SaveProperties(0), S.misc.lineHasText = 0;
      else RestoreProperties(0);
      break;
    case FRAMPROP:
      S.IsEpsi = b == 9;
      S.IsRaster = b == 2;
      break;
    case GRFILE:
      if (!S.IsRaster) PlaceSideFile(SControl);
      break;
    case PAGEHIGH: S.DocPend.height = twips(S.PageUnits); break;
    case PAGEWIDE:
      S.DocPend.width = twips(S.PageUnits);
      S.misc.curWidth = S.misc.pageWidth = S.DocPend.width - S.DocPend.right - S.DocPend.left;
      break;
    case TMARGIN: S.DocPend.top = twips(S.PageUnits); break;
    case BMARGIN: S.DocPend.bottom = S.DocPend.height - twips(S.PageUnits); break;
    case LMARGIN:
      S.DocPend.left = twips(S.PageUnits);
      S.misc.lOff = S.DocPend.left > 1440 ? S.DocPend.left - 1440 : 0;
      SetLeftIndents();
      S.misc.curWidth = S.misc.pageWidth = S.DocPend.width - S.DocPend.right - S.DocPend.left;
      break;
    case RMARGIN:
      S.DocPend.right = S.DocPend.width - twips(S.PageUnits);
      S.misc.rOff = S.DocPend.right > 1080 ? S.DocPend.right - 1080 : 0;
      S.misc.curWidth = S.misc.pageWidth = S.DocPend.width - S.DocPend.right - S.DocPend.left;
      break;
    case TABFILL: S.TabFillCh = b; break;
    case TABDEF:
      S.InTabDef = b != 0;
      if (b) S.ParaResPend.tabCount = 0;
      break;
    case TABCLR: S.ParaResPend.tabCount = 0; break;
    case TABCHAR: S.TabAlignCh = b; break;
    case COLCONT:
      S.ColumnNumber = b;
      if (b) S.StartingCol = 1;
      else S.misc.curWidth = S.misc.pageWidth;
      break;
    case COLPOSIT: S.ColumnStart = twips(S.PageUnits); break;
    case COLWIDTH: S.ColumnWidth = S.misc.curWidth = twips(S.PageUnits); break;
    case COLALIGN: S.ColumnType = b; break;
    case FTNREFER: {
      StartStreamCommand();
      PutOperator("SUPER");
      EndStreamCommand("script");
      char n[16];
      snprintf(n, sizeof n, "%d ", int(v));
      OutStr(n);
      StartStreamCommand();
      PutLiteral(ScriptLiterals, S.CurScript == 3 ? 3 : S.CurScript ? 2 : 0);
      EndStreamCommand("script");
      break;
    }
    case FTNCONT:
      if (b) S.InFootnote = 1, SaveProperties(1);
      else S.InFootnote = 0, RestoreProperties(1);
      break;
    case UNDERSCR: PutUnderscore(b); break;
    case STRIKOUT: PutStrikeout(b); break;
    case MERGTYPE:
      StartText();
      PutMergeCode(b);
      MoveHpos(S.misc.charWidth);
      break;
    case DATABASE:
    case FILENAME: PutQuotedString(SControl); break;
    case SPECIALC:
      if (VifArgLength() == 1)
        PutSpecial(b);
      else
        PutSpecString(SControl);
      break;
    case PAGBREAK: EndPage(); break;
    case PARSTART: StartPara(); break;
    case INDEXTOK:
      if (S.Ver13) PutIndexToken(b, SControl + 1);
      break;
    case FORMDEF:
      if (b) BeginFormat(SControl + (VifArgLength() > 1 ? 1 : 0));
      else EndFormat();
      break;
    case FORMCALL: UseFormat(SControl); break;
    case IPROGNUM:
      S.InProg = b;
      if (b == 3) S.ColSize = 144;
      break;
    default:
      if (IsTabRecord(CCode1)) {
        int32_t t = FixTabVal(twips(S.TabUnits));
        if (S.InTabDef)
          PutTabDef(CCode1, t);
        else
          PutTabStream(t + S.misc.lOff);
      }
      break;
  }
}

}  // namespace

void BeginWalk() { UnicodeFlag(UNI_DELIVER); }
void EndWalk() { UnicodeFlag(0); }

bool WalkRecord() {
  GetControl();
  while (VdUnicodeIn) GetUnicode();
  return ErrType == 0;
}

void EndLine() {
  S.FormatCalled = 0;
  if (S.StartingPara) return;
  ParaRes& c = S.ParaResList[0];
  if (S.InParagraph && !S.ParaChanged) {
    S.firstDiffers = c.first != c.left;
    S.beforeSet = c.before != 0;
    if (c.after != 0) PutEndSpacingCode(0);
    S.ParaChanged = 1;
  }
  EndPendingTab();
  if (S.IWrite) {
    PutCommand("eop");
    if (S.Column != 0) PutLineEnd(1);
    PutLineEnd(1);
  } else {
    PutLineEnd(2);
  }
  if (S.NegInd) {
    ParaRes& p = S.ParaResPend;
    p.first = p.first > p.left ? p.first : p.left;
    S.NegInd = 0;
  }
  if (S.firstDiffers && S.InParagraph) {
    ParaRes& p = S.ParaResPend;
    int32_t keep = p.first;
    p.first = p.left;
    PutRulerCode();
    if (S.IWrite) PutOutLeftIndCode(p.left), PutOutFirstIndCode(p.first), PutOutRightIndCode(p.right);
    p.first = keep;
    S.firstDiffers = 0;
  }
  S.misc.hpos = S.misc.lOff + c.first;
  if (S.beforeSet) PutBegSpacingCode(0), S.beforeSet = 0;
  S.misc.lineHasText = 0;
}

void SaveProperties(int sw) {
  if (S.PropsSaved >= kSaveLevels) return;
  IwState::Saved& s = S.SavedProps[S.PropsSaved++];
  NoteTypeChange();
  s.doc = S.DocPend, s.type = S.TypeResPend, s.para = S.ParaResPend, s.misc = S.misc;
  if (sw) {
    if (S.InParagraph) EndPara();
    UseTypeRes(S.TypeResPtr);
  }
}

void RestoreProperties(int sw) {
  if (S.PropsSaved == 0) return;
  if (sw == 1 && S.InParagraph) EndPara();
  IwState::Saved& s = S.SavedProps[--S.PropsSaved];
  NoteTypeChange();
  S.DocPend = s.doc, S.misc = s.misc;
  S.ParaResPend = s.para;
  S.TypeResPend = s.type;
  if (sw) {
    UseParaRes(S.ParaResPtr);
    S.ParaResPend = s.para;
    UseTypeRes(S.TypeResPtr);
    S.TypeResPend = s.type;
    if (S.InProg != 3) S.ColSize = s.misc.charWidth;
  }
}

int ReadInput() {
  S = IwState{};
  OutProg = 27;
  InitInBuf(1024);
  InitOutBuf(1024);
  if (ILast < 2 || InBuf[0] != kVifSignature[0] || InBuf[1] != kVifSignature[1] || InBuf[2] != kVifSignature[2])
    return ReportError(VD_ERR_TYPE);
  long start = Itell();
  // The stream is read twice over (the count and the conversion), from its
  // first frame on once more for the rasters, and at each paragraph's start
  // again by the tab look-ahead.
  VdMapIn(true);
  CountGraphics();
  InitSunWrite();
  if (ErrType) return ErrType;
  ResourcesKnownAt(Itell());
  while (!Done && !ErrType) {
    int c = GetIn();
    // The last byte comes with Done set: a text byte is read again as text,
    // a record's zero or a paragraph end there holds nothing more.
    if (Done && (c == 0 || c == 13 || c == 26)) break;
    if (c == 0)
      ProcessControl();
    else if (c == 13) {
      EndPara();
      ResourcesKnownAt(Itell());
    } else {
      // The last byte, on which the position stays, is read again below,
      // where it comes with Done once more.
      if (Done) Done = 0;
      else IRead--;
      ProcessText();
    }
  }
  EndSunWrite();
  Done = 0;
  Iseek(start);
  DoGraphics();
  return ErrType;
}

}  // namespace iw
