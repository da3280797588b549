// Developer dumps and checks of the layout of the current dump instance, written to
// the dump stream (wpDumpFP). Nothing in the library calls them.
#pragma once

#include "wpdoc.h"

struct FmPage;
struct FmRect;
struct FmURect;
struct FmLine;
struct FmGob;

int FmDumpPageInfo(const FmPage* page);
void FmDumpPage(const FmPage* page);
void FmDumpPageFull(const FmPage* page);
void FmDumpPagen(int n);
void FmDumpPagenFull(int n);
void FmDumpRect(const FmRect* rect);
void FmDumpRectBasic(const FmRect* rect);
void FmDumpUrect(const FmURect* urect);
void FmDumpUrectFull(const FmURect* urect);
void FmDumpUrectBasic(const FmURect* urect);
void FmDumpLineBasic(const FmLine* line);
void FmDumpLine(const FmLine* line);
void FmDumpGobs(const FmLine* line);
int WpDumpOneGob(const FmGob* gob);
void WpDumpPages(const FmPage* pages, int numPages);
void FmDumpDoc();
void DsDumpDoc();
void FmDumpAllRects();
void FmDumpAllUrects();
void FmDumpDocCoords();
// The number of dirty rects, urects and lines.
int FmDumpDirties();
// The number of problems found; -1 without a current instance.
int FmTestDoc();
int FmSummarizeDoc();
void FmDumpLineCache();
int FmDumpLineCacheSlot(int slot);
void FmDumpHeadingRowCache();
