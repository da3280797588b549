// The reader support library of the older word-processor readers, in its two
// builds: the WordPerfect 5 build (margins, indents and tab positions in 1/1200
// inch, 40 tab stops, one save level) and the column build (tab stops and indents
// in character columns of 144 twips, stops indexed by column). Each build is a
// namespace over its own state; what acts the same in both is written once here.
// The twips build of vdreader.h stays for its own callers. Records are written
// with the vdrl writers of vifrec.h.
//
// Some operations of the library need the readers' common helpers (saving the
// formatting state, soft returns, tab presets), which live a layer up in
// kit_readers: that layer installs them in `Helpers` before a reader starts.
#pragma once

#include <cstdint>

#include "vdio.h"
#include "vifrec.h"

inline constexpr int kOldWp5Tabs = 40;     // tab stops of the WordPerfect 5 build
inline constexpr int kOldColTabs = 256;    // column build: one entry per column 1..255
inline constexpr int kOldWp5Columns = 24;  // column table of the WordPerfect 5 build (1..24)
inline constexpr int kOldColColumns = 50;  // column table of the column build (1..50)

struct VdOldTab {
  int pos;   // WordPerfect 5 build: position in 1/1200 inch (the column build indexes by column)
  int set;   // 1: a stop
  int kind;  // record code TABLEFT, TABRIGHT, TABCENTR, TABDECIM, '.' or an alignment character
  int fill;  // fill character, 0 none
};

struct VdOldColumn {
  int start, width;
};

// The reader formatting state. Fields that one build lacks are left alone by it.
struct VdOldState {
  int Italic, Bold, UnderScore, SuperScript, SubScript, StrikeOut, Shadow, Outline;
  int UnderLine = 1;
  int StrikeChar = '-';
  int Alignment, SavedAlignment;
  int Lindent, Rindent, Hindent, Pindent;
  int OldLind, OldRind, OldHind, OldPind;
  uint8_t IndentFlag[6], OldIndFlag[6];  // 1 LBLKIND, 2 HANGIND, 3 PARAIND, 4 RBLKIND, 5 LTXTIND
  int IPos, FirstColumn, LastColumn, EndPos, LastIPos, LastSpace;
  long TextChars = 0;  // characters of text written: a cut file's note says whether any was kept
  int StdFirstColumn, StdLastColumn;
  int TabColWid = 120;
  int prevLindent, prevTabPos, lMargRelease;
  int LtMargin, RtMargin, OldLm, OldRm;
  int TopMargin, BotMargin, PageLength, PageWidth;
  int AttrSave;
  int BoldAttr, ItalicAttr, Bolding, Obliquing, SavedBA, SavedIA, SavedBF, SavedIF;
  int CrFlag = 1, SaveCrFlag, SoftCr;
  int SaveIPos;  // one byte: a saved column above 255 loses its high bits
  int FlagsSaved, FlagsSavedAgain;
  int InColumn, ColArrPtr, ColArrCount;
  VdOldColumn ColArray[kOldColColumns + 1];
  VdOldTab TabArray[kOldColTabs];
  int TabType;
  long TabEndPtr = -1;
  int TabDataWid, TabDecimal;
  int Header, Footer, Footnote, StyleDef;
  int PageNumb = 1, FntNumber = 1;
  int LPI = 6, LineSpacing = 240, HalfLineTwips = 120, LineCount, Pitch = 100, ColTwips = 144;
};

// The readers' common helpers that the library calls (installed by kit_readers).
struct VdOldHelpers {
  void (*saveFlags)();
  void (*restoreFlags)();
  void (*initializeTabs)();
  void (*putSoftCr)(int blank);
  void (*writeNormalChar)(int byte);
};

// Sets flag to on (1) or off (0) and says whether it changed; other values change
// nothing. The attribute writers of both builds write their record only then.
inline bool VdOldSwitch(int& flag, int on) {
  if ((on != 1 || flag) && (on != 0 || !flag)) return false;
  flag = on;
  return true;
}

#define VD_OLD_BUILD_DECLS                                                              \
  extern VdOldState S;                                                                  \
  extern VdOldHelpers Helpers;                                                          \
  /* Resets the state to its start values without writing (tests, each run). */        \
  void Reset();                                                                         \
  void InitControl();                                                                   \
  void InitEsp();                                                                       \
  void CancelAttributes();                                                              \
  void KillIndents();                                                                   \
  void SaveAlignments();                                                                \
  void RestoreAlignment();                                                              \
  void CancelAlignment();                                                               \
  void SetTabs();                                                                       \
  void WriteTab();                                                                      \
  void PutHardPage();                                                                   \
  void StartHeadFoot(int kind);                                                         \
  void EndHeadFoot();                                                                   \
  void PutBold(int on);                                                                 \
  void PutItalic(int on);                                                               \
  void PutShadow(int on);                                                               \
  void PutOutline(int on);                                                              \
  void PutUnderScore(int on);                                                           \
  void PutStrike(int on);                                                               \
  void PutScript(int kind);                                                             \
  void SpaceOrCr();

namespace vdwp5 {
VD_OLD_BUILD_DECLS
// Paragraph start: the pending indents are written (nothing inside a style
// definition).
void InitPara();
// Position of the first set stop beyond pos (1/1200 inch), or -1.
int NextStopAfter(int pos);
}  // namespace vdwp5

namespace vdcol {
VD_OLD_BUILD_DECLS
void CheckTabEnd(long readPosition);
void EndTab();
// The first set stop after IPos, up to LastColumn and at most column 254; 0 none.
int FindNextTab();
// 1 when IPos is below 2; else the nearest set stop from IPos - 1 down to 1; 0 none.
int FindPreviousTab();
}  // namespace vdcol

#undef VD_OLD_BUILD_DECLS
