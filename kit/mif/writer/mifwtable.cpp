// tofr5's tables: registered where they stand in the text and written at the
// end from the stream into the Tbls statement, with their rulings and formats.
#include "mifwstate.h"

namespace mifw {

namespace {

// The second pass's state.

// Reads a table group from just after its opening record to its end, nested
// tables included, handing each record but Unicode runs to f with the nesting
// depth (1 for the table's own records) until f returns false.
template <class F>
void ForEachTableRecord(F f) {
  int depth = 1;
  while (depth > 0 && NextRecord()) {
    if (CCode1 == TBLOBJ) depth += VifIsZeroRecord() ? -1 : 1;
    if (!f(depth)) break;
  }
}

// The reference to table n in the text.
void PutATbl(int n) {
  if (!InPara) StartPara();
  StartPLine();
  EndString();
  PutNumArg("ATbl", kTableIdBase + n);
}

// The table just registered skipped, its bytes kept for the pass that writes it.
void KeepTable() {
  const int n = int(TableList.size()) - 1;
  SkipTable();
  TableRec& t = TableList[size_t(n)];
  t.end = Itell();
  const long len = t.end - t.position;
  if (Done || ErrType || len > kTableCopyMost) return;
  uint8_t* copy = TableCopy.take(len);
  if (VdCopyHeld(t.position, len, copy)) {
    t.copy = copy, t.copyLen = len;
  } else {
    TableCopy.giveBack(len);
  }
}

// Basic and extended fill patterns of the stream as MIF fills.
int GetPattern(int v) {
  switch (v) {
    case 13: return 7;
    case 14: return 6;
    case 15: return 5;
    case 16: return 4;
    case 17: return 0;
    case 18: return 3;
    case 19: return 2;
    case 20: return 1;
    default: return 15;
  }
}

// The MIF fill of an extended pattern; patterns 1 to 12 are shades of the fill
// colour (their percentage in shade).
int GetXPattern(int v, int* shade) {
  static const int kShades[] = {90, 80, 70, 60, 50, 40, 30, 25, 20, 15, 10, 5};
  *shade = 0;
  if (v >= 1 && v <= 12) *shade = kShades[v - 1];
  switch (v) {
    case 0: return 0;
    case 13: return 15;
    case 18:
    case 19: return 11;
    case 20:
    case 21: return 10;
    case 22: return 8;
    case 23: return 13;
    case 24: return 9;
    case 25: return 14;
    default: return v >= 1 && v <= 12 ? 0 : 12;
  }
}

// A rule that equals an earlier one takes its name; a new one is named
// "rule.%d" when the stream gave it none. Returns its index, -1 when the list
// is full (the rule is then still written by name).
int AddRule(Rule& r) {
  for (size_t i = 0; i < TblRuleList.size(); i++) {
    const Rule& o = TblRuleList[i];
    if (o.width == r.width && o.pattern == r.pattern && o.lines == r.lines && o.noRule == r.noRule &&
        !strcmp(o.color, r.color)) {
      memcpy(r.name, o.name, sizeof r.name);
      return int(i);
    }
  }
  if (!r.name[0]) snprintf(r.name, sizeof r.name, "rule.%zu", TblRuleList.size());
  if (TblRuleList.size() >= kMaxRules) return -1;
  TblRuleList.push_back(r);
  return int(TblRuleList.size()) - 1;
}

// A cell's or a title's paragraphs: the text writer from the current position
// up to the end of the cell or title, in the table's paragraph format and font.
void ReadTblText(const char* statement, int& flag) {
  Done = 0;
  StartCommand(statement);
  PgfPend = PgfDefault;
  Font::setName(PgfPend.tag, sizeof PgfPend.tag, TableList[size_t(CurTable)].pgfTag);
  PgfPend.lind = PgfPend.find = PgfPend.rind = PgfPend.hang = 0;
  FntPend = TableList[size_t(CurTable)].font;
  ExtraSpace = 0;
  FontGen++;
  NestedTbl = 0;
  ReadGroupText(flag);
  Done = 0;
}

void DoCellCont(long cellPos) {
  if (Iseek(cellPos) == 0) ReadTblText("CellContent", InCell);
}

const char* const TblAlignNames[] = {"Left", "Right", "Center", "Center"};

// Heading rows without a body property: whether the heading holds only the
// first row (two or more rows follow), read ahead to the table's end.
bool HeadingOfOneRow(bool inRow) {
  const long back = Itell();
  int rows = 0;
  bool body = false;
  ForEachTableRecord([&](int depth) {
    if (depth != 1) return true;
    if (CCode1 == TBLPROP && BControl == 7) return !(body = true);
    if (CCode1 == TBLROW && !VifIsZeroRecord()) rows++;
    return true;
  });
  Iseek(back);
  Done = 0;
  return !body && rows >= 2 && !(inRow && rows == 2);
}

// Extra rows for the cells of a row that were broken: each holds what follows
// a break up to the cell's end or its next break, the other cells empty; more
// rows follow while a cell breaks again.
void PutBrokenCellRows(long (&pos)[kMaxRowCells], int cells) {
  const long back = Itell();
  cells = std::min(cells, kMaxRowCells);
  while (ErrType == 0 && std::any_of(pos, pos + cells, [](long p) { return p != 0; })) {
    StartCommand("Row");
    for (int c = 0; c < cells; c++) {
      StartCommand("Cell");
      if (pos[c] && Iseek(pos[c]) == 0) {
        ReadTblText("CellContent", InCell);
        pos[c] = CCode1 == CELBREAK ? Itell() : 0;
      } else {
        pos[c] = 0;
        StartCommand("CellContent");
        StartCommand("Para");
        StartCommand("ParaLine");
        EndCommand();
        EndCommand();
        EndCommand();
      }
      EndCommand();
    }
    EndCommand();
  }
  Iseek(back);
  Done = 0;
}

// The second pass over one table.
void ReadTableInput(int n) {
  TableRec& t = TableList[size_t(n)];
  CurTable = n;
  StartCommand("Tbl");
  PutNumArg("TblID", kTableIdBase + n);
  StartCommand("TblFormat");
  PutNamedArg("TblTag", t.tag);
  PutThousArg("TblLIndent", t.lind);
  PutThousArg("TblRIndent", t.rind);
  PutKeyword("TblAlignment", TblAlignNames[t.align & 3]);
  PutKeyword("TblTitlePlacement", t.titlePlacement == 16 || t.titlePlacement == 17 ? "InHeader"
                                  : t.titlePlacement == 18                          ? "InFooter"
                                                                                    : "None");
  PutThousArg("TblSpBefore", t.spBefore);
  PutThousArg("TblSpAfter", t.spAfter);
  StartCommand("TblCellMargins");
  for (int i = 0; i < 4; i++) PutOutThous(40);
  EndCommand();
  int formatOpen = 1, inColumn = 0, colCheck = 0, nCols = 0, inRow = 0, rowOpen = 0, cellOpen = 0;
  int part = 0;  // 0 none, 1 heading, 2 body, 3 footing
  int headingRows = -1;  // rows the heading holds when only its first is heading
  int rowsInPart = 0, cellHasColumns = 0, fixedRow = 0, rowCells = 0, cellBroken = 0, headingRuled = 0;
  long breakPos[kMaxRowCells] = {};  // where each broken cell of the row goes on
  int32_t colWidths[kMaxColWidths] = {};
  long cellPos = 0;
  int inRule = 0, inFill = 0, fillPattern = 15, fillX = 13, fillShade = 0, hasFillColor = 0;
  int fillR = 0, fillG = 0, fillB = 0;
  Rule rule{};
  int ruleSide = 0;
  auto closeFormat = [&] {
    if (formatOpen) EndCommand(), formatOpen = 0;
  };
  auto putColumns = [&] {
    closeFormat();
    PutNumArg("TblNumColumns", nCols);
    for (int i = 0; i < nCols && i < kMaxColWidths; i++) PutThousArg("TblColumnWidth", colWidths[i]);
    colCheck = 0;
  };
  auto closePart = [&] {
    EndPara();
    if (part) EndCommand(), part = 0;
  };
  auto openPart = [&](int p) {
    closeFormat();
    if (colCheck) putColumns();
    closePart();
    StartCommand(p == 1 ? "TblH" : p == 2 ? "TblBody" : "TblF");
    part = p;
    rowsInPart = 0;
  };
  if (IseekFor(t.position, t.end, t.copy, t.position, t.copy ? t.copyLen : 0) != 0) return;
  Done = 0;
  // Text belongs to the cells and is written with them; a nested table is
  // written as the text of its cells inside the cell.
  ForEachTableRecord([&](int depth) {
    const int code = CCode1;
    if (colCheck && !(code == TBLCOL && !VifIsZeroRecord())) putColumns();
    if (code == TBLOBJ || depth > 1 || (cellBroken && code != TBLCELL)) return true;
    const bool zero = VifIsZeroRecord();
    const int v = int16_t(IControl);
    switch (code) {
      case FRAMETYP:
      case GROUPTYP:
        if (!zero) SkipControl();
        break;
      case TBLCOL:
        if (!zero) {
          closeFormat();
          inColumn = 1;
          colCheck = 0;
          if (v >= 1 && v <= kMaxColWidths) nCols = std::max(nCols, v);
        } else {
          inColumn = 0;
          colCheck = 1;
        }
        break;
      case TBLWIDE:
        if (inColumn && nCols >= 1 && nCols <= kMaxColWidths) colWidths[nCols - 1] = SetThousValue(DefUnits);
        break;
      case TBLROW:
        if (!zero) {
          if (!part) openPart(2);
          else if (part == 1 && headingRows == 1 && rowsInPart == 1) openPart(2);
          StartCommand("Row");
          rowOpen = inRow = 1;
          fixedRow = 0;
          rowsInPart++;
          rowCells = 0;
          memset(breakPos, 0, sizeof breakPos);
        } else if (rowOpen) {
          EndCommand();
          rowOpen = inRow = 0;
          PutBrokenCellRows(breakPos, rowCells);
        }
        break;
      case CELBREAK:
        // The cell's contents go on in an extra row from here; its records up
        // to its end belong to that row.
        if (Earlier || !cellOpen || zero) break;  // the earlier generation breaks no cells
        if (rowCells < kMaxRowCells && !breakPos[rowCells]) breakPos[rowCells] = Itell();
        cellBroken = 1;
        break;
      case TBLHIGH:
        if (inRow && !cellOpen && fixedRow) {
          PutThousArg("RowMinHeight", SetThousValue(DefUnits));
          PutThousArg("RowMaxHeight", SetThousValue(DefUnits));
        } else if (inRow && !cellOpen) {
          PutThousArg("RowHeight", SetThousValue(DefUnits));
        }
        break;
      case TBLCELL:
        if (!zero) {
          if (!rowOpen) break;
          StartCommand("Cell");
          cellVertAlign = 6;  // middle unless the cell says otherwise
          cellOpen = 1;
          cellHasColumns = cellBroken = 0;
          cellPos = Itell();
        } else if (cellOpen) {
          DoCellCont(cellPos);
          EndCommand();
          cellOpen = cellBroken = 0;
          rowCells++;
        }
        break;
      case STRADCOL:
      case HORSTRAD:
        if (cellOpen && !cellHasColumns && v >= 2) {
          PutNumArg("CellColumns", v);
          cellHasColumns = 1;
        }
        break;
      case VERSTRAD:
        if (cellOpen && v > 1) PutNumArg("CellRows", v);
        break;
      case TBLFILL:
        if (!cellOpen) break;
        if (!zero) {
          inFill = 1, fillPattern = 15, fillX = 13, fillShade = 0, hasFillColor = 0;
        } else if (inFill) {
          if (hasFillColor) {
            char tag[kColorTagMax + 1];
            RetrieveColorTag(tag, fillR, fillG, fillB, fillShade ? fillShade : 100);
            PutNamedArg("CellColor", tag);
          }
          int shade = 0;
          PutNumArg("CellFill", fillX == 13 ? fillPattern : GetXPattern(fillX, &shade));
          inFill = 0;
        }
        break;
      case PATTERN:
        if (inRule) rule.pattern = GetPattern(v);
        else if (inFill) fillPattern = GetPattern(v);
        break;
      case COLOR:
        if (inFill && !hasFillColor && (uint32_t(LControl) & VIFCOLOR_FILL)) {
          IdentifyRgbColor(uint32_t(LControl), &fillR, &fillG, &fillB);
          hasFillColor = 1;
        } else if (inRule) {
          int r = 0, g = 0, bl = 0;
          IdentifyRgbColor(uint32_t(LControl), &r, &g, &bl);
          RetrieveColorTag(rule.color, r, g, bl, 100);
        }
        break;
      case TBLRULE:
        if (!zero) {
          rule = Rule{};
          if (static_cast<unsigned char>(SControl[0]) >= 32) NameForm(rule.name, SControl);
          snprintf(rule.color, sizeof rule.color, "Black");
          inRule = 1;
          ruleSide = 0;
        } else if (inRule) {
          inRule = 0;
          const int index = AddRule(rule);
          static const char* const kCellRulings[] = {"CellTRuling", "CellLRuling", "CellBRuling", "CellRRuling"};
          if (ruleSide < 2 || ruleSide > 5) break;
          if (cellOpen) {
            // Below a heading ruled at its bottom, the body's first default top
            // ruling would double it.
            const bool top = ruleSide == 2, bottom = ruleSide == 4;
            if (part == 1 && bottom && strcmp(rule.name, "rule.0") != 0 && !rule.noRule) headingRuled = 1;
            if (part == 2 && top && headingRuled && !strcmp(rule.name, "rule.0")) break;
            PutNamedArg(kCellRulings[ruleSide - 2], rule.name);
          } else if (index >= 0) {
            if (TblBorder.empty() || TblBorder.back().table != n) TblBorder.push_back({n, {-1, -1, -1, -1}});
            static const int kSlot[] = {1, 0, 3, 2};  // top, left, bottom, right into left, top, right, bottom
            TblBorder.back().side[kSlot[ruleSide - 2]] = index;
          }
        }
        break;
      case RULETYPE:
        if (!inRule) break;
        if (v >= 2 && v <= 5) ruleSide = v;
        else if (v == 6) rule.noRule = 1;
        else if (v == 7 || v == 8) rule.lines = v - 6;
        break;
      case RULEDRAW:
        if (inRule) rule.width = std::clamp(v * 5 / 3, 0, 5000);
        break;
      case TBLPROP:
        if (cellOpen || inColumn) break;
        switch (BControl) {
          case 0: closePart(); break;
          case 4: fixedRow = inRow; break;
          case 16:
            if (colCheck) putColumns();
            closeFormat();
            StartCommand("TblTitle");
            ReadTblText("TblTitleContent", InTitle);
            EndCommand();
            break;
          case 17:
          case 18: PutKeyword("TblTitlePlacement", BControl == 17 ? "InHeader" : "InFooter"); break;
          case 5:
          case 6:
            headingRows = HeadingOfOneRow(inRow) ? 1 : -1;
            openPart(1);
            break;
          case 7: openPart(2); break;
          case 8:
          case 9: openPart(3); break;
          case 10:
          case 11: PutKeyword("TblNumByColumn", BControl == 10 ? "Yes" : "No"); break;
          default: break;
        }
        break;
      case ALIGNTYP:
        if (cellOpen && v >= 4 && v <= 6) cellVertAlign = v;
        if (!cellOpen && !inRow && (v == 1 || v == 2)) {
          if (TblForm.empty() || TblForm.back().table != n) TblForm.push_back({n, 0, 0, 0});
          TblForm.back().align = v;
        }
        break;
      case BEGBLSPC:
      case ENDBLSPC:
        if (!cellOpen && !inRow && v != 0) {
          if (TblForm.empty() || TblForm.back().table != n) TblForm.push_back({n, 0, 0, 0});
          (code == BEGBLSPC ? TblForm.back().spBefore : TblForm.back().spAfter) = v;
        }
        break;
      default: break;
    }
    return true;
  });
  if (cellOpen) EndCommand();
  if (rowOpen) EndCommand();
  if (colCheck) putColumns();
  closeFormat();
  closePart();
  EndCommand();  // Tbl
  CurTable = -1;
}

}  // namespace

// Skips a table group; its records stay unread by the dispatcher.
void SkipTable() {
  ForEachTableRecord([](int) { return true; });
}

// Registers the table whose TBLOBJ record has just been read: the look-ahead
// up to its first row or cell finds its column widths, spacing and title
// placement; the indents give up what the columns need beyond the text width.
void AddTblList() {
  GraphNoteFramesOfGroup(TBLOBJ, 1);  // the cells' frames take their IDs in the table's place
  TableRec t{};
  const int n = int(TableList.size());
  // A record without a name (its value byte only) gives the tag of its number.
  if (static_cast<unsigned char>(SControl[0]) >= 32) {
    char name[kTagArea + 1];
    NameForm(name, SControl);
    snprintf(t.tag, sizeof t.tag, "%s%d", name, n);
  } else {
    snprintf(t.tag, sizeof t.tag, "table.%d", n);
  }
  t.position = Itell();
  t.lind = PgfPend.leftIndent(), t.rind = PgfPend.rind;
  t.align = PgfPend.align == 3 ? 2 : PgfPend.align;
  t.font = FntPend;
  memcpy(t.pgfTag, PgfPend.tag, sizeof t.pgfTag);
  int32_t widths[kMaxTableCols] = {};
  int col = 0;
  while (NextRecord()) {
    if (CCode1 == TBLOBJ || CCode1 == TBLROW || CCode1 == TBLCELL) break;
    if (CCode1 == TBLPROP && BControl >= 16 && BControl <= 18) {
      t.titlePlacement = BControl;
      break;
    }
    switch (CCode1) {
      case TBLCOL:
        if (int16_t(IControl) >= 1 && int16_t(IControl) <= kMaxTableCols) {
          col = int16_t(IControl) - 1;
          if (col == 0) memset(widths, 0, sizeof widths);
        }
        break;
      case TBLWIDE: widths[col] = SetThousValue(DefUnits); break;
      case LBLKIND: t.lind = SetThousValue(IndUnits) + LMX; break;
      case BEGBLSPC: t.spBefore = int16_t(IControl); break;
      case ENDBLSPC: t.spAfter = int16_t(IControl); break;
      default: break;
    }
  }
  int64_t sum = 0;
  for (int32_t w : widths) sum += w;
  int64_t excess = t.lind + sum + t.rind - TextWidth();
  if (excess > 0) {
    const int64_t fromRight = std::min<int64_t>(excess, std::max(t.rind, 0));
    t.rind -= int(fromRight);
    t.lind = int(std::max<int64_t>(0, t.lind - (excess - fromRight)));
  }
  Iseek(t.position);
  Done = 0;
  TableList.push_back(t);
}

// The table's place in the text, and the table skipped there.
void PutTableRef() {
  PutATbl(int(TableList.size()) - 1);
  KeepTable();
}

// A table of a flow written after the tables (a frame's text rectangle, a header
// or footer, a note): registered beforehand, with the paragraph and font a flow
// begins with, for the flow to name it.
void AddFlowTable(bool inFrame, int hofKind, bool inNote) {
  const Pgf pgf = PgfPend;
  const Font fnt = FntPend;
  PgfPend = PgfDefault, FntPend = FntDefault;
  AddTblList();
  TableList.back().inFrame = inFrame;
  TableList.back().hofKind = hofKind;
  TableList.back().inNote = inNote;
  PgfPend = pgf, FntPend = fnt;
  KeepTable();
}

// In a text rectangle's or a header's or footer's flow, the reference to a table
// registered for it, and the table passed over; false for a table that was not.
bool PutFlowTableRef() {
  const long at = Itell();
  for (size_t n = 0; n < TableList.size(); n++) {
    const TableRec& t = TableList[n];
    const bool ours = InRectFlow ? t.inFrame : InFootnote ? t.inNote : CurHofKind != 0 && t.hofKind == CurHofKind;
    if (t.position == at && ours) {
      PutATbl(int(n));
      SkipTable();
      return true;
    }
  }
  return false;
}

// The tables and frames of the headers' and footers' contents, registered for
// each kind's flow before the tables and frames are written (the flows come
// after them): the contents of every page's header stand for the left and
// right pages' own, so each flow has tables of its own, and frames noted
// again for every flow after the first that reads them.
void AddHofTables() {
  const long back = Itell();
  std::vector<long> read;
  for (int kind = 3; kind <= 8; kind++) {
    for (const VdStretch& part : HOF_Record[kind].parts) {
      if (Iseek(part.position) != 0) continue;
      Done = 0;
      if (std::find(read.begin(), read.end(), part.position) != read.end())
        GraphNoteFramesOfGroup(HOFCONT, kind % 2 == 1 ? 2 : 4, true);
      read.push_back(part.position);
      while (NextRecord()) {
        const bool zero = VifIsZeroRecord();
        if (CCode1 == HOFCONT && zero) {
          break;
        } else if ((CCode1 == FRAMETYP || CCode1 == HOFCONT || CCode1 == FTNCONT) && !zero) {
          SkipControl();
        } else if (CCode1 == TBLOBJ && !zero) {
          AddFlowTable(false, kind);
        }
      }
    }
  }
  Iseek(back);
  Done = 0;
}

// A footnote's contents passed over where the note is stored: its tables are
// registered in their place among the others, for the notes flow (written after
// the tables) to name them. Frames inside it keep theirs; a note inside it is
// read there, and its end ends the note, so what follows that end is never met.
void AddNoteTables() {
  int depth = 0;
  bool met = true;  // the notes flow reads this far
  while (!Done && ErrType == 0) {
    if (GetIn() != 0) continue;
    if (Done || !VdReadRecord()) break;
    const bool zero = VifIsZeroRecord();
    if (CCode1 == VDUNICOD) {
      while (VdReadUnicode() > 0) {
      }
    } else if (CCode1 == FTNCONT) {
      // A note's contents end at a record of no value or a value below 1.
      if (!zero && int16_t(IControl) > 0) depth++;
      else if (depth-- == 0) break;
      else met = false;
    } else if (CCode1 == FRAMETYP && !zero) {
      SkipControl();
    } else if (CCode1 == TBLOBJ && !zero && met) {
      AddFlowTable(false, 0, true);
    }
  }
}

void PutOutTables() {
  if (TableList.empty()) return;
  StartCommand("Tbls");
  InTbl = 1;
  for (size_t i = 0; i < TableList.size() && ErrType == 0; i++) ReadTableInput(int(i));
  InTbl = 0;
  EndCommand();
}

void PutOutRuleCat() {
  if (TblRuleList.empty()) return;
  StartCommand("RulingCatalog");
  for (const Rule& r : TblRuleList) {
    StartCommand("Ruling");
    PutNamedArg("RulingTag", r.name);
    PutThousArg("RulingPenWidth", r.width);
    PutNamedArg("RulingColor", r.color);
    PutNumArg("RulingPen", r.pattern);
    PutNumArg("RulingLines", r.noRule ? 0 : r.lines);
    EndCommand();
  }
  EndCommand();
}

void PutOutTblCat() {
  if (TblBorder.empty() && TblForm.empty()) return;
  StartCommand("TblCatalog");
  for (size_t n = 0; n < TableList.size(); n++) {
    StartCommand("TblFormat");
    PutNamedArg("TblTag", TableList[n].tag);
    static const char* const kSides[] = {"TblLRuling", "TblTRuling", "TblRRuling", "TblBRuling"};
    for (const TblBorderRec& b : TblBorder) {
      if (b.table != int(n)) continue;
      for (int i : {0, 3, 2, 1})
        if (b.side[i] >= 0) PutNamedArg(kSides[i], TblRuleList[size_t(b.side[i])].name);
    }
    for (const TblFormRec& f : TblForm) {
      if (f.table != int(n)) continue;
      PutKeyword("TblAlignment", TblAlignNames[f.align & 3]);
      if (f.spBefore) PutThousArg("TblSpBefore", f.spBefore);
      if (f.spAfter) PutThousArg("TblSpAfter", f.spAfter);
    }
    EndCommand();
  }
  EndCommand();
}

}  // namespace mifw
