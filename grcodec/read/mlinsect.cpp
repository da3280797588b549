// Sections of graphics text documents: pictures (one page each) and what describes
// the next page (its layers), notes, named parts, colour maps, the font list,
// callbacks, hyperlinks, the session, and the pixel data of images.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "cmaps.h"
#include "cvtcmap.h"
#include "cvtimage.h"
#include "cvtlzw.h"
#include "cvtpage.h"
#include "cvtprim.h"
#include "cvtstream.h"
#include "gedoc.h"
#include "kgchart.h"
#include "mlinattr.h"
#include "mlinobj.h"
#include "mlinpath.h"
#include "mlintok.h"
#include "mlread.h"
#include "setpxval.h"
#include "xlt.h"

namespace {

int keyword(const char* name) { return cvtKeyword(name); }
bool isKeyword(const CvtState* st, int index) { return st->tokKind == TK_KEYWORD && st->tokIndex == index; }

int32_t value(const CvtState* st, int i) { return mlInValue(st, i); }

// The count goes up only after regloc succeeds, so a failed allocation leaves the table and its
// count as they were. The returned entry is cleared, and the pointer holds until the same table
// grows again, because regloc may move the block.
template <typename T>
T* grow(GE* ge, T*& table, int32_t& count) {
  auto* grown = static_cast<T*>(regloc(ge, table, sizeof(T) * size_t(count + 1)));
  if (!grown) throw CvtEndOfInput{};
  table = grown;
  T* entry = &grown[count++];
  *entry = T{};
  return entry;
}

// Returns a copy in a block of its own, terminator included, that the caller hands to the document
// or releases with gfree.
char* copyText(GE* ge, const char* text) {
  const size_t n = std::strlen(text) + 1;
  auto* out = static_cast<char*>(gloc(ge, n));
  if (!out) throw CvtEndOfInput{};
  std::memcpy(out, text, n);
  return out;
}

// The checks that sections with objects run first.
void checksBeforeObjects(GE* ge, CvtState* st, bool session) {
  mlInCheckCMaps(ge, st);
  // Documents up to version 319 stop after the colour map check; the font, callback, fill and
  // style checks are for newer ones.
  if (st->fileInfo.version <= 319) return;
  mlInCheckFaces(ge, st);
  mlInCheckCBacks(ge, st);
  mlInCheckFills(ge, st);
  mlInCheckStyles(ge, st);
  // mlInSESSION passes false because it runs the session check itself after clearing kSeenSession;
  // mlInMaster passes false as well.
  if (session) mlInCheckSession(ge, st);
}

// The object that statements of a section without one go to; what they leave on it
// is released with it, however reading ends.
struct Scratch {
  explicit Scratch(GE* g) : ge(g) {}
  // Only the paths and the clip are released here, the clip's own paths before the clip block that
  // points to them.
  ~Scratch() {
    disposePaths(ge, t.npaths, t.paths);
    if (t.clip) {
      disposePaths(ge, t.clip->npaths, t.clip->paths);
      gfree(ge, t.clip);
    }
  }
  GE* ge;
  thing t{};
};

// A block until the document holds it, released whatever ends reading first.
template <typename T>
struct Held {
  GE* ge;
  T* p = nullptr;
  ~Held() { gfree(ge, p); }
  // Hands the block to its new owner and leaves null behind, so the destructor does not release
  // what the document now holds.
  T* release() { return std::exchange(p, nullptr); }
};

// After END the section's own keyword follows.
void endOfSection(GE* ge, CvtState* st) { mlInTok(ge, st, 0); }

// The next keyword of a section of statements, other tokens passed over; false at
// its END (the token after it read) or at the end of the document.
bool nextStatement(GE* ge, CvtState* st, int end) {
  // The two ways out differ: a TK_END token returns at once, while the END keyword also takes the
  // section's keyword that follows it. Callers therefore need not read anything more after false.
  for (;;) {
    const int kind = mlInTok(ge, st, 1);
    if (kind == TK_END) return false;
    if (kind != TK_KEYWORD) continue;
    if (st->tokIndex != end) return true;
    endOfSection(ge, st);
    return false;
  }
}

}  // namespace

void mlInChart(GE* ge, CvtState* st, int inPicture) {
  if (!inPicture) {
    mlInTok(ge, st, 0);  // CHART
    mlInCHART(ge, st);
    return;
  }
  // The caller pushed CHART back, so it is read again here before the chart number.
  mlInTok(ge, st, 0);  // CHART
  mlInTok(ge, st, 0);
  const int32_t chart = cvtTokToInt(st);
  // A chart number without an object after it is dropped, and the token goes back for the
  // section's own loop to handle.
  if (mlInTok(ge, st, 1) != TK_OBJECT) {
    st->pushedTok = 1;
    return;
  }
  // The group is read with this flag set. Chart 0 of the document goes to setChartData as 1; a
  // number outside the chart table skips that call, yet the group is still read.
  cvtSet(st, kGrpInfoSeen);
  // The group's texts are laid out to the width of the chart it shows.
  if (chart >= 0 && chart < ge->chartCount) setChartData(ge, st, nullptr, chart + 1);
  // Runs on the normal path and on the throwing one, so that neither the flag nor the chart's size
  // stays in the state for the next object.
  auto done = [st] {
    cvtClear(st, kGrpInfoSeen);
    st->chartNumber = st->chartWidth = st->chartHeight = 0;
  };
  thing* t;
  try {
    t = mlInPart(ge, st, st->tokIndex);
  } catch (...) {
    done();
    throw;
  }
  done();
  if (!t) return;
  t->chartRef = mlInOffset(chart, 1);
  // When cvtRepairChart returns true the work ends here: the group is neither added to the page
  // nor disposed of.
  if (t->kind == GROUP && cvtRepairChart(ge, st, t)) return;
  // The page is looked up by index after the group has been read, not held in a pointer across
  // mlInPart. Until the page's group accepts the object it belongs to this function, which
  // disposes of it on failure.
  if (!tAddToGroup(ge, &ge->pages[ge->curPage].group, t, -1)) {
    disposeThing(ge, t, 1);
    throw CvtEndOfInput{};
  }
}

namespace {

// Where the pending page information lives in the state's page words.
enum : int {
  // The offsets share one array of words: sound flags in 0 and 1 with the audio level in 2, layout
  // in 3 to 7, flags in 8, background in 9 to 12, style in 13 to 15 and scheme in 16 to 39. A
  // block that grows must move the ones after it.
  kPendSound = 0,        // flags, two words
  kPendLayout = 3,       // five layout words
  kPendFlags = 8,        // hide and presence flags, as the page keeps them
  kPendBackground = 9,   // four words
  kPendStyle = 13,       // three slide-style words
  kPendScheme = 16,      // 24 scheme colours
};

// The 16-bit text of a string value, taken from the value list; null for none.
uint16_t* takeText(CvtState* st, int i, int32_t* length) {
  *length = 0;
  // A missing value or one of another type gives null with length 0, so a caller can store both
  // results without a test.
  if (i >= st->tokValCount || st->tokVals[i].type != TV_STRING) return nullptr;
  *length = st->tokVals[i].len;
  // The buffer itself changes hands: the value list keeps null, and the caller must release the
  // text or give it to the document.
  return std::exchange(st->tokVals[i].text, nullptr);
}

// A page's build record from the group just read, kept for the next page completed.
void mlInPendingBuildInfo(CvtState* st) {
  // The record is reset first, so nothing of an earlier group remains in it. Bit 0 of the group's
  // first value is kept apart as kBackgroundFlag, which mlInCheckPage turns into page flag 0x20: a
  // first value of 1 sets it, 2 clears it.
  cvtInitBuildInfo(&st->pendingBuild);
  if (mlInBuildInfo(st, &st->pendingBuild) & 1) cvtSet(st, kBackgroundFlag);
  else cvtClear(st, kBackgroundFlag);
  cvtSet(st, kBackgroundPending);
}

// Pages take their colours from map 0. Without a map the count is 0, which makes colour number 0
// and everything above it fall back to 0.
int colourCount(GE* ge) { return ge->cmapCount > 0 && ge->cmaps ? ge->cmaps[0].count : 0; }

}  // namespace

// Each kind of information has its own pending flag. When the flag is set, the state's data moves
// to the page and the flag is cleared, so one page gets it; when it is not, the page gets
// defaults, unless pendingOnly asks to leave what it already has.
void mlInCheckPage(GE* ge, CvtState* st, Page* page, bool pendingOnly) {
  int32_t* pend = st->pageInfo;
  const bool sound = cvtTest(st, kAudioPending);
  if (sound) {
    cvtClear(st, kAudioPending);
  } else if (!pendingOnly) {
    // Without audio information the pending words are reset as well as the page's, so an earlier
    // page's sound does not carry over; the level becomes 50.
    pend[kPendSound] = 0;
    pend[kPendSound + 1] = 0;
    pend[kPendSound + 2] = 50;
  }
  if (sound || !pendingOnly) {
    page->audio[0] = pend[kPendSound];
    page->audio[1] = pend[kPendSound + 1];
    page->audioLevel = pend[kPendSound + 2];
  }
  if (cvtTest(st, kHdrFtrPending)) {
    cvtClear(st, kHdrFtrPending);
    // The old record's contents are released before its block; the pending block then moves to the
    // page and the state keeps null.
    if (page->hdrFtrPage) geFreeHdrFtrPage(ge, page->hdrFtrPage);
    gfree(ge, page->hdrFtrPage);
    page->hdrFtrPage = std::exchange(st->pendingHdrFtr, nullptr);
  }
  if (cvtTest(st, kSlideInfoPending)) {
    std::memcpy(page->layoutId, pend + kPendLayout, sizeof page->layoutId);
    // Only the bits that SLIDE_INFO can set are replaced: 0x01, 0x02, 0x04, 0x08 and 0x40. Bit
    // 0x20 belongs to the build record and survives: page flags 0x21 with pending 0x42 give 0x62.
    page->pageFlags = (page->pageFlags & ~0x4Fu) | uint32_t(pend[kPendFlags] & 0x4F);
    std::memcpy(page->backgroundWords, pend + kPendBackground, sizeof page->backgroundWords);
    // Colour numbers index map 0, and a checked number at or past its count becomes 0. With 16
    // colours, 15 stays and 16 turns into 0.
    const int colours = colourCount(ge);
    for (int i = 0; i < 24; i++) page->scheme.colors[i] = pend[kPendScheme + i];
    for (int i : {0, 1, 2})
      if (page->scheme.colors[i] >= colours) page->scheme.colors[i] = 0;
    for (int i = 4; i < 24; i++)
      if (page->scheme.colors[i] >= colours) page->scheme.colors[i] = 0;
    for (int i : {2, 3})
      if (page->backgroundWords[i] >= colours) page->backgroundWords[i] = 0;
    // The page takes over the pending outline, even a null one, so a SLIDE_INFO without
    // SLIDE_OUTLINE removes the outline the page had.
    gfree(ge, page->outline);
    page->outline = st->pendingOutline;
    st->pendingOutline = nullptr;
    st->pendingOutlineLength = 0;
    // Only the flag word is reset. The layout, background and scheme words stay in the state, so a
    // later SLIDE_INFO that leaves them out passes them on again.
    pend[kPendFlags] = 0;
    cvtClear(st, kSlideInfoPending);
    std::memcpy(page->slideStyle, pend + kPendStyle, sizeof page->slideStyle);
  } else if (!pendingOnly) {
    // A page without SLIDE_INFO takes the slide style of the session, kept in ge->cvt.
    std::memcpy(pend + kPendStyle, ge->cvt.slideStyle, 3 * sizeof(int32_t));
    std::memcpy(page->slideStyle, pend + kPendStyle, sizeof page->slideStyle);
  }
  if (cvtTest(st, kBackgroundPending)) {
    page->pageFlags = cvtTest(st, kBackgroundFlag) ? page->pageFlags | 0x20u : page->pageFlags & ~0x20u;
    page->build = st->pendingBuild;
    cvtClear(st, kBackgroundPending);
  } else if (!pendingOnly) {
    page->pageFlags &= ~0x20u;
    cvtInitBuildInfo(&page->build);
  }
  // The flag alone is not enough: a LAYERS section without entries leaves no list, and a new page
  // then gets the default layer below.
  if (cvtTest(st, kLayersPending) && st->pendingLayers) {
    // A page completed a second time already owns layers, whose names and table must go first. In
    // the other mode the callers pass a page just appended or cleared.
    if (pendingOnly) {
      for (int i = 0; page->layers && i < page->layerCount; i++) gfree(ge, page->layers[i].name);
      gfree(ge, page->layers);
    }
    page->layers = st->pendingLayers;
    page->layerCount = st->pendingLayerCount;
    st->pendingLayers = nullptr;
    st->pendingLayerCount = 0;
    cvtClear(st, kLayersPending);
  } else if (!pendingOnly) {
    page->layers = static_cast<GeLayer*>(gloc(ge, sizeof(GeLayer)));
    if (!page->layers) throw CvtEndOfInput{};
    // The default layer has flag 4, the bit mlInLayers also gives layers of versions up to 311.
    // Its name is copied last, so that if the copy throws, the page holds a table with a correct
    // count and a null name.
    page->layers[0] = GeLayer{nullptr, 4};
    page->layerCount = 1;
    page->layers[0].name = copyText(ge, XLT("Default"));
  }
  // Layer numbers count from 0 within a page, so completing a page starts again at its first
  // layer.
  ge->curLayer = 0;
}

// Nothing here touches a page. The statements fill the state's page words, and mlInCheckPage
// applies them to the next page it completes.
void mlInSlideInfo(GE* ge, CvtState* st) {
  static const int end = keyword("END"), hideSlide = keyword("HIDE_SLIDE"), hideBack = keyword("HIDE_BACKGD"),
                   hideObjects = keyword("HIDE_OBJECTS"), background = keyword("PAGE_BACKGD"),
                   layout = keyword("LAYOUT_ID"), outline = keyword("SLIDE_OUTLINE"), style = keyword("SLIDE_STYLE"),
                   scheme = keyword("C_SCHEME"), buildInfo = keyword("BUILD_INFO");
  int32_t* pend = st->pageInfo;
  // The style words restart at 0, 5, 1 for each section, and SLIDE_STYLE overwrites just the
  // values it carries: a single value 3 gives 3, 5, 1.
  pend[kPendStyle] = 0;
  pend[kPendStyle + 1] = 5;
  pend[kPendStyle + 2] = 1;
  while (!cvtTest(st, kDone) && nextStatement(ge, st, end)) {
    // The keyword's index is saved first, because reading the statement's value on the next line
    // replaces the token in the state.
    const int k = st->tokIndex;
    mlInTok(ge, st, 0);
    // Sets or clears one bit of the pending flags by the statement's first value, so a zero undoes
    // an earlier statement.
    auto flag = [&](uint32_t bit) { pend[kPendFlags] = value(st, 0) ? pend[kPendFlags] | bit : pend[kPendFlags] & ~bit; };
    if (k == hideSlide) {
      flag(0x40);
    } else if (k == hideBack) {
      flag(0x02);
    } else if (k == hideObjects) {
      flag(0x01);
    } else if (k == background) {
      for (int i = 0; i < 4; i++) pend[kPendBackground + i] = value(st, i);
      // Marks that a background was given; C_SCHEME marks its colours in the same way with 0x08.
      pend[kPendFlags] |= 0x04;
    } else if (k == layout) {
      for (int i = 0; i < 5; i++) pend[kPendLayout + i] = value(st, i);
    } else if (k == outline) {
      // A repeated SLIDE_OUTLINE replaces the pending text, which the state owns until a page
      // takes it.
      gfree(ge, st->pendingOutline);
      st->pendingOutline = takeText(st, 0, &st->pendingOutlineLength);
    } else if (k == buildInfo) {
      mlInPendingBuildInfo(st);
    } else if (k == style) {
      for (int i = 0; i < 3 && i < st->tokValCount; i++) pend[kPendStyle + i] = value(st, i);
    } else if (k == scheme) {
      for (int i = 0; i < 24; i++) pend[kPendScheme + i] = value(st, i);
      pend[kPendFlags] |= 0x08;
    }
  }
  // Set even for an empty section, so the next page takes the pending words instead of the
  // session's style.
  cvtSet(st, kSlideInfoPending);
}

// Later groups overwrite earlier ones, so the last group counts. The words wait in the state until
// mlInCheckPage gives them to a page.
void mlInPageAudioInfo(GE* ge, CvtState* st) {
  int32_t* pend = st->pageInfo;
  for (;;) {
    const int kind = mlInTok(ge, st, 0);
    if (kind == TK_KEYWORD || kind == TK_END) break;
    if (kind != TK_GROUP) continue;
    // The first value becomes bit 0 and the second takes bits 1 and 2: values 1 and 2 give 1 | 4 =
    // 5.
    pend[kPendSound] = (value(st, 0) & 1) | (value(st, 1) & 3) << 1;
    pend[kPendSound + 1] = value(st, 2);
    pend[kPendSound + 2] = value(st, 3);
  }
  if (st->tokKind != TK_END) endOfSection(ge, st);
  // Documents before version 430 with both upper bits clear get bit 1: a word of 1 becomes 3.
  if (st->fileInfo.version < 430 && !(pend[kPendSound] & 6)) pend[kPendSound] |= 2;
  cvtSet(st, kAudioPending);
}

void mlInPict(GE* ge, CvtState* st) {
  static const int end = keyword("END"), chart = keyword("CHART");
  checksBeforeObjects(ge, st, true);
  if (cvtTest(st, kPagesImplied)) {
    // The page was made by objects before it (in an older document, those of the
    // masters too); what was read for it since is its own.
    cvtClear(st, kPagesImplied);
    // The page exists already and may hold objects, so only information still pending is applied
    // and its other fields are kept.
    mlInCheckPage(ge, st, &ge->pages[ge->curPage], true);
  } else {
    // The new page becomes the current one and takes all that is pending, with defaults for the
    // rest.
    if (!cvtAppendPage(ge, st, &ge->defAttr)) throw CvtEndOfInput{};
    mlInCheckPage(ge, st, &ge->pages[ge->curPage]);
  }
  st->curPart = nullptr;
  Page* page = &ge->pages[ge->curPage];
  // Statements outside an object still need an object to write to; this one is dropped when the
  // picture ends or reading unwinds.
  Scratch scratch(ge);
  uint8_t flags[2] = {0, 0};
  while (!cvtTest(st, kDone)) {
    const int kind = mlInTok(ge, st, 1);
    if (kind == TK_END) break;
    if (isKeyword(st, end)) {
      endOfSection(ge, st);
      break;
    }
    if (isKeyword(st, chart)) {
      // CHART goes back to the token reader because mlInChart expects it as the next token.
      st->pushedTok = 1;
      mlInChart(ge, st, 1);
      continue;
    }
    if (kind == TK_KEYWORD) {
      if (TokFuncs[st->tokIndex]) TokFuncs[st->tokIndex](ge, st, &scratch.t, flags);
      // Cleared after each statement, so that a mark such as kObjEnd left by one handler does not
      // reach the next.
      flags[0] = flags[1] = 0;
      // A keyword that belongs to the next section (PICTURE, PART) ends this one.
      if (st->pushedTok) break;
      continue;
    }
    if (kind != TK_OBJECT) continue;
    thing* t = mlInPart(ge, st, st->tokIndex);
    // A group that named its chart through GRP_INFO is repaired as a chart group.
    if (t && cvtTest(st, kGrpInfoSeen) && t->kind == GROUP && cvtRepairChart(ge, st, t)) t = nullptr;
    // The chart marks hold for one object; left set, they would make the next group look like a
    // chart group.
    cvtClear(st, kGrpInfoSeen);
    st->chartNumber = st->chartWidth = st->chartHeight = 0;
    // The page is looked up again by index after each object, so no pointer into the page table is
    // kept across mlInPart.
    page = &ge->pages[ge->curPage];
    if (t && !tAddToGroup(ge, &page->group, t, -1)) {
      disposeThing(ge, t, 1);
      throw CvtEndOfInput{};
    }
  }
  page = &ge->pages[ge->curPage];
  // The page's group is finished once its members are in: it becomes a GROUP without flags, and
  // its extents are calculated over the complete list.
  page->group.kind = GROUP;
  std::memset(page->group.flags, 0, sizeof page->group.flags);
  calcExtents(ge, &page->group);
  cvtSet(st, kSeenPicture);
}

// Layers gather in the state until mlInCheckPage moves them to a page. The list is appended to,
// not restarted, so two LAYERS sections before one page add up.
void mlInLayers(GE* ge, CvtState* st) {
  for (;;) {
    const int kind = mlInTok(ge, st, 0);
    if (kind == TK_KEYWORD || kind == TK_END) break;
    GeLayer layer{nullptr, 0};
    // Holds the name while more tokens are read and the table grows, since either step may throw.
    Held<char> name{ge};
    if (st->fileInfo.version >= 320) {
      if (kind != TK_GROUP) continue;
      name.p = cvtGetStrFromTokVal(ge, st, 0);
      // The switches are not in bit order: the first goes to bit 1, the second to bit 0, the third
      // to bit 2 and an optional fifth group value to bit 3. Switches 1, 0, 1 give 2 | 4 = 6.
      layer.flags = uint32_t((value(st, 1) & 1) << 1 | (value(st, 2) & 1) | (value(st, 3) & 1) << 2 |
                             (st->tokValCount >= 5 ? (value(st, 4) & 1) << 3 : 0));
    } else {
      // The older form is loose tokens: a name and two switches, with a third switch only after
      // version 311. A first token that is not a string leaves the layer without a name but still
      // takes its place.
      if (kind == TK_STRING) name.p = cvtTokToStr(ge, st);
      mlInTok(ge, st, 0);
      layer.flags |= uint32_t(cvtTokToInt(st) & 1) << 1;
      mlInTok(ge, st, 0);
      layer.flags |= uint32_t(cvtTokToInt(st) & 1);
      if (st->fileInfo.version > 311) {
        mlInTok(ge, st, 0);
        layer.flags |= uint32_t(cvtTokToInt(st) & 1) << 2;
      } else {
        layer.flags |= 4;
      }
    }
    auto* grown = static_cast<GeLayer*>(regloc(ge, st->pendingLayers, sizeof(GeLayer) * size_t(st->pendingLayerCount + 1)));
    if (!grown) throw CvtEndOfInput{};
    st->pendingLayers = grown;
    // The name is given up only after the table has grown, so on a failed allocation it is still
    // released here.
    layer.name = name.release();
    grown[st->pendingLayerCount++] = layer;
  }
  if (st->tokKind != TK_END) endOfSection(ge, st);
  cvtSet(st, kLayersPending);
}

// Notes attach to the page that is current when they are read, so they have to follow their
// picture in the document.
void mlInNotes(GE* ge, CvtState* st) {
  static const int end = keyword("END");
  checksBeforeObjects(ge, st, true);
  while (!cvtTest(st, kDone)) {
    const int kind = mlInTok(ge, st, 1);
    if (kind == TK_END) break;
    if (isKeyword(st, end)) {
      endOfSection(ge, st);
      break;
    }
    if (kind != TK_OBJECT) continue;
    thing* t = mlInPart(ge, st, st->tokIndex);
    // With no page to carry them the notes are still read to the end, which keeps the token stream
    // in step, and then disposed of.
    if (ge->pageCount == 0) {
      disposeThing(ge, t, 1);
      continue;
    }
    Page& page = ge->pages[ge->curPage];
    // A page keeps one notes object: a second one in the section replaces the first, which is
    // disposed of.
    disposeThing(ge, page.notes, 1);
    page.notes = t;
  }
}

void mlInUDO(GE* ge, CvtState* st) {
  checksBeforeObjects(ge, st, true);
  cvtSet(st, kSeenParts);
  Held<uint16_t> name{ge};
  int32_t length = 0;
  if (mlInTok(ge, st, 0) == TK_STRING && st->tokValCount > 0) {
    // The text is taken over from the value list, not copied. The list's pointer is nulled so that
    // the buffer has one owner.
    name.p = st->tokVals[0].text;
    length = st->tokVals[0].len;
    st->tokVals[0].text = nullptr;
  } else {
    // A missing name is reported, and the token goes back because it may be the object itself,
    // which is then stored without a name.
    mlInError(st, 9);
    st->pushedTok = 1;
  }
  if (mlInTok(ge, st, 0) != TK_OBJECT) {
    st->pushedTok = 1;
    return;
  }
  thing* t = mlInPart(ge, st, st->tokIndex);
  auto* grown = static_cast<UserObject*>(regloc(ge, ge->udos, sizeof(UserObject) * size_t(ge->udoCount + 1)));
  // If the table cannot grow, the old one stays in place and the object just read, which nobody
  // owns yet, is disposed of.
  if (!grown) {
    disposeThing(ge, t, 1);
    throw CvtEndOfInput{};
  }
  ge->udos = grown;
  UserObject& u = grown[ge->udoCount++];
  u = UserObject{t, length, name.release()};
  // Runs when the entry is already in the table and counted, with its name and object in place.
  geVerifyPNameCollision(ge, &u);
}

void mlInColormap(GE* ge, CvtState* st) {
  // The map is made before its entries are read. If that fails the index is negative, and the
  // section is still read through without storing colours.
  const int map = MakeNewCmap(ge);
  cvtSet(st, kSeenCmaps);
  for (;;) {
    const int kind = mlInTok(ge, st, 0);
    if (kind == TK_KEYWORD || kind == TK_END) break;
    Held<char> name{ge};
    int32_t v[6] = {};
    if (st->fileInfo.version >= 320) {
      if (kind != TK_GROUP) continue;
      name.p = cvtGetStrFromTokVal(ge, st, 0);
      // Group value 0 is the name, so the six numbers start at value 1. The older form below gives
      // the same order as loose tokens.
      for (int i = 0; i < 6; i++) v[i] = value(st, i + 1);
    } else {
      if (kind == TK_STRING) name.p = cvtTokToStr(ge, st);
      for (int32_t& n : v) {
        mlInTok(ge, st, 0);
        n = cvtTokToInt(st);
      }
    }
    if (map >= 0) mlLoadCmapEntry(ge, map, name.p, uint32_t(v[0]), v[1], v[2], v[3], v[4], v[5]);
  }
  if (st->tokKind != TK_END) endOfSection(ge, st);
}

void mlInFaces(GE* ge, CvtState* st) {
  static const int end = keyword("END");
  cvtSet(st, kSeenFaces);
  for (;;) {
    const int kind = mlInTok(ge, st, 0);
    if (kind == TK_END) return;
    if (isKeyword(st, end)) break;
    // A token other than a string still takes a slot, with a null name, so the fonts after it keep
    // their positions in the list.
    char* name = kind == TK_STRING ? cvtTokToStr(ge, st) : nullptr;
    auto* grown = static_cast<char**>(regloc(ge, ge->fonts, sizeof(char*) * size_t(ge->fontCount + 1)));
    if (!grown) {
      gfree(ge, name);
      throw CvtEndOfInput{};
    }
    ge->fonts = grown;
    grown[ge->fontCount++] = name;
  }
  endOfSection(ge, st);
}

void mlInCallBacks(GE* ge, CvtState* st) {
  static const int end = keyword("END");
  cvtSet(st, kSeenCallbacks);
  GeCallback* current = nullptr;
  int texts = 0;
  for (;;) {
    const int kind = mlInTok(ge, st, 0);
    if (kind == TK_END) return;
    if (isKeyword(st, end)) break;
    if (kind == TK_KEYWORD) {
      // A keyword starts a callback, and the strings after it are its texts. The pointer into the
      // table is valid until the next keyword grows the table and replaces it.
      current = grow(ge, ge->callbacks, ge->callbackCount);
      texts = 0;
      // The newer group form is taken in any version: the older form's writer puts
      // out groups here too.
      if (mlInTok(ge, st, 0) == TK_GROUP || st->fileInfo.version >= 320) {
        // The switches go to bits 0, 2 and 1 in that order: 1, 1, 0 gives 1 | 4 = 5, and 0, 0, 1
        // gives 2.
        current->name = cvtGetStrFromTokVal(ge, st, 0);
        // The flags come as bits 0, 2 and 1.
        current->flags = uint32_t(value(st, 1) & 1) | uint32_t(value(st, 2) & 1) << 2 | uint32_t(value(st, 3) & 1) << 1;
      } else {
        // The older form has two more tokens after the name; they are read and dropped to stay in
        // step.
        current->name = cvtTokToStr(ge, st);
        mlInTok(ge, st, 0);
        mlInTok(ge, st, 0);
      }
    } else if (kind == TK_STRING && current) {
      // Room is made for the new text and the closing null, so the list is terminated after each
      // string. Strings before the first keyword have no callback and are passed over.
      auto* grown = static_cast<char**>(regloc(ge, current->texts, sizeof(char*) * size_t(texts + 2)));
      if (!grown) throw CvtEndOfInput{};
      current->texts = grown;
      grown[texts] = cvtTokToStr(ge, st);
      grown[++texts] = nullptr;
    }
  }
  endOfSection(ge, st);
}

// Links live with the objects that carry them; the section's HLINK groups are read
// up to its END and dropped.
void mlInHyperlinks(GE* ge, CvtState* st) {
  static const int end = keyword("END");
  cvtSet(st, kSeenHyperlinks);
  for (;;) {
    const int kind = mlInTok(ge, st, 0);
    if (kind == TK_END) return;
    if (isKeyword(st, end)) break;
  }
  endOfSection(ge, st);
}

namespace {

// Takes ownership of the label and releases the one it replaces, so a caller must pass an
// allocated string, not a literal.
void unitName(GE* ge, char* label) {
  gfree(ge, ge->cvt.unitName);
  ge->cvt.unitName = label;
}

// The session's own settings of the view, the grid, the units and the packed
// attributes of older documents; false for another keyword.
bool sessionSetting(GE* ge, CvtState* st) {
  static const int view = keyword("VIEW"), readout = keyword("READOUT"), ruler = keyword("RULERON"),
                   pageOn = keyword("PAGEON"), grids = keyword("GRIDS"), sticky = keyword("STICKY"),
                   autoGrid = keyword("AUTOGRID"), dotsPerInch = keyword("GRID_DPI"), gridSpacing = keyword("GRID_FACTOR"),
                   gridSize = keyword("GRIDSIZE"), gridUnits = keyword("GRID_UNITS"), units = keyword("UNITS"),
                   imageFmt = keyword("IMAGE_FMT"), chrAttr = keyword("CHRATTR"), colAttr = keyword("COLATTR"),
                   linAttr = keyword("LINATTR"), polAttr = keyword("POLATTR"), txtAttr = keyword("TXTATTR");
  // Indexed by four bits of the CHRATTR word, so all 16 entries must exist; the upper eight share
  // one size.
  static const int32_t kSizes[16] = {100000, 120000, 140000, 180000, 60000, 80000, 240000, 360000,
                                     180000, 180000, 180000, 180000, 180000, 180000, 180000, 180000};
  // An empty entry, or a number above 12, selects Times in the CHRATTR branch.
  static const char* const kFaces[13] = {"Times", "Helvetica", "Courier", "Symbol", "Bookman", "", "Zapf Dingbats",
                                         "", "Avant Garde", "Helvetica Narrow", "New Century Schoolbook", "Palatino",
                                         "Zapf Chancery"};
  // Saved before any value is read, because the next token overwrites the index in the state.
  const int k = st->tokIndex;
  GeCodecFields& c = ge->cvt;
  ThingAttr& a = st->curAttrs;
  auto number = [&] {
    mlInTok(ge, st, 0);
    return cvtTokToInt(st);
  };
  GeSession& s = ge->session;
  if (k == view) {
    mlInTok(ge, st, 0);
    static const uint32_t kBits[6] = {0x01, 0x08, 0x04, 0x02, 0x40, 0x200};
    // The mask is the sum of the six bits in the table above. They are all cleared first, so a
    // VIEW with fewer than six values turns the missing ones off: values 1, 0, 0, 1 leave 0x01 |
    // 0x02.
    s.viewWord &= ~0x24Fu;
    for (int i = 0; i < 6 && i < st->tokValCount; i++)
      if (value(st, i)) s.viewWord |= kBits[i];
  } else if (k == imageFmt) {
    const int32_t v = number();
    // The two bits change places on the way in: 1 becomes 0x10 and 2 becomes 0x08.
    s.imageFormat = (s.imageFormat & ~0x18u) | (v & 1 ? 0x10u : 0) | (v & 2 ? 0x08u : 0);
  } else if (k == readout || k == ruler || k == grids || k == pageOn) {
    // These statements can only switch a bit on; a later VIEW switches it off. Before version 320
    // PAGEON carries two more tokens, which are read and dropped.
    s.viewWord |= k == readout ? 0x04u : k == ruler ? 0x01u : k == pageOn ? 0x08u : 0x02u;
    if (k == pageOn && st->fileInfo.version < 320) mlInTok(ge, st, 0), mlInTok(ge, st, 0);
  } else if (k == sticky || k == autoGrid) {
    bool on = true;
    // From version 320 a switch word follows, and any other token there is used up and counts as
    // on. In older documents the keyword alone means on, so nothing more is read.
    if (st->fileInfo.version >= 320) on = mlInTok(ge, st, 0) == TK_SWITCH ? st->tokIndex != 0 : true;
    const uint8_t bit = k == sticky ? 0x80 : 0x40;
    s.viewByte = uint8_t(on ? s.viewByte | bit : s.viewByte & ~bit);
  } else if (k == dotsPerInch) {
    const int32_t v = number();
    // Values below 1 fall back to a usable resolution, as GRID_FACTOR and GRID_UNITS do below for
    // theirs.
    c.dotsPerInch = v < 1 ? 1000 : v;
  } else if (k == gridSpacing) {
    const int32_t v = number();
    c.gridSpacing = v < 1 ? 250 : v;
  } else if (k == gridSize) {
    const int32_t v = number();
    c.gridSpacing = v;
    c.dotsPerInch = 1000;
    // The older grid size also decides the units: 394 selects centimetres with two digits, any
    // other number inches with three.
    const bool cm = v == 394;
    c.unitSize = cm ? 394 : 1000;
    c.unitDigits = cm ? 2 : 3;
    unitName(ge, copyText(ge, XLT(cm ? "cm" : "in.")));
  } else if (k == gridUnits) {
    const int32_t v = number();
    c.unitDigits = 3;
    c.unitSize = v < 1 ? 1000 : v;
    mlInTok(ge, st, 0);
    // Without a label the unit name already set is kept.
    if (char* label = cvtTokToStr(ge, st)) unitName(ge, label);
  } else if (k == units) {
    if (st->fileInfo.version >= 320) {
      mlInTok(ge, st, 0);
      c.unitSize = value(st, 0);
      c.unitDigits = value(st, 1);
      if (char* label = cvtGetStrFromTokVal(ge, st, 2)) unitName(ge, label);
    } else {
      c.unitSize = number();
      c.unitDigits = number();
      mlInTok(ge, st, 0);
      if (char* label = cvtTokToStr(ge, st)) unitName(ge, label);
    }
  } else if (k == chrAttr) {
    const int32_t n = number();
    // The word packs the face in bits 12 to 15, the size in 8 to 11, and underline, bold and
    // italics in two bits each from bit 6 down. 0x1250 gives face 1 (Helvetica), size entry 2
    // (140000), underline 1, bold 1, italics 0.
    const int face = (n & 0xFFFF) >> 12;
    a.w[TA_FONT] = CvtAddFont(ge, nullptr, face <= 12 && kFaces[face][0] ? kFaces[face] : "Times");
    a.w[TA_SIZE] = kSizes[(n >> 8) & 15];
    a.w[TA_UNDERLINE] = (n >> 6) & 3;
    a.w[TA_BOLD] = (n >> 4) & 3;
    a.w[TA_ITALICS] = (n >> 2) & 3;
  } else if (k == colAttr) {
    const int32_t n = number();
    // Two four-bit colours, each stored one higher than written: 0x25 gives foreground 6 and
    // background 3.
    a.w[TA_FILL_FG] = (n & 15) + 1;
    a.w[TA_FILL_BG] = ((n & 255) >> 4) + 1;
  } else if (k == linAttr) {
    const int32_t n = number();
    // The low three bits are the thickness and bits 8 to 12 the style: 0x0302 gives thickness 2
    // and style 3.
    a.w[TA_THICKNESS] = n & 7;
    a.w[TA_STYLE] = (n >> 8) & 31;
  } else if (k == polAttr) {
    a.w[TA_FILL_PAT] = (number() >> 8) & 31;
  } else if (k == txtAttr) {
    a.w[TA_HOR_JUST] = (number() >> 11) & 3;
  } else {
    // No token has been read on this path, so the caller can still pass the keyword to the handler
    // table.
    return false;
  }
  return true;
}

}  // namespace

void mlInSESSION(GE* ge, CvtState* st, bool implied) {
  static const int end = keyword("END"), session = keyword("SESSION"), current = keyword("CURRENT_PAGE"),
                   slideStyle = keyword("SLIDE_STYLE"), slideCycle = keyword("SLIDE_CYCLE"),
                   defTab = keyword("DEF_TABSIZE"), width = keyword("WIDTH"), noteSize = keyword("NOTE_SIZE"),
                   runMacro = keyword("RUN_MACRO");
  checksBeforeObjects(ge, st, false);
  // The flag is cleared just before the check, so the check finds no session as seen at this
  // point.
  cvtClear(st, kSeenSession);
  mlInCheckSession(ge, st);
  Scratch scratch(ge);
  uint8_t flags[2] = {0, 0};
  while (nextStatement(ge, st, end)) {
    // The older form's writer puts its sections straight after the VERSION line: an
    // implied session ends at the first of them, or they would be lost.
    if ((st->tokIndex != session && cvtSegmentTerminator(ge, st)) || (implied && mlInStartsSection(st))) {
      // The keyword belongs to the section that follows, so it goes back for the reader of that
      // section.
      st->pushedTok = 1;
      break;
    }
    if (st->tokIndex == current) {
      mlInTok(ge, st, 0);
      // The document counts pages from 1 and the state from 0: page 1 becomes index 0.
      st->curPageIndex = cvtTokToInt(st) - 1;
    } else if (st->tokIndex == slideStyle) {
      mlInTok(ge, st, 0);
      for (int i = 0; i < 3 && i < st->tokValCount; i++) ge->cvt.slideStyle[i] = value(st, i);
    } else if (st->tokIndex == slideCycle) {
      // The writer puts a switch word here: TRUE counts as 1.
      const int k = mlInTok(ge, st, 0);
      ge->session.slideCycle = k == TK_NUMBER ? cvtTokToInt(st) : k == TK_SWITCH ? st->tokIndex : 0;
    } else if (st->tokIndex == runMacro) {
      mlInTok(ge, st, 0);
      gfree(ge, ge->session.macro);
      // The macro takes the text buffer out of the value list, after the previous macro has been
      // released.
      ge->session.macro = takeText(st, 0, &ge->session.macroLength);
    } else if (st->tokIndex == defTab) {
      mlInTok(ge, st, 0);
      ge->cvt.defTabSize = value(st, 0);
    } else if (st->tokIndex == width) {
      for (int i = 0; i < 3; i++) {
        mlInTok(ge, st, 0);
        ge->cvt.palLineWidths[i] = cvtTokToInt(st);
      }
    } else if (st->tokIndex == noteSize) {
      // The value is read to stay in step and then dropped.
      mlInTok(ge, st, 0);
    } else if (sessionSetting(ge, st)) {
    } else if (TokFuncs[st->tokIndex]) {
      TokFuncs[st->tokIndex](ge, st, &scratch.t, flags);
      if (st->pushedTok) break;
    }
  }
  // The attributes in force at the end of the section become the document's defaults, so this must
  // come after all statements. Pages made by mlInPict start from them.
  ge->defAttr = st->curAttrs;
  const int colours = ge->cmapCount > 0 && ge->cmaps ? ge->cmaps[0].count : 0;
  // The listed words are colour numbers in map 0. Those at or past its count are set to 0, and
  // without a map that applies to every number from 0 up.
  for (int w : {int(TA_FILL_FG), int(TA_FILL_BG), int(TA_LINE_FG), int(TA_LINE_BG), int(TA_SHADOW_COLOR), TA_PARA0 + 5})
    if (ge->defAttr.w[w] >= colours) ge->defAttr.w[w] = 0;
}

namespace {

void releaseGroup(GE* ge, thing* group) {
  auto* g = static_cast<GroupData*>(group->data);
  if (!g) return;
  // Disposing a member may release a colour map, which walks the documents' groups,
  // this one included: the group holds only the members not yet disposed.
  for (int i = g->count - 1; i >= 0; i--) {
    thing* member = g->members[i];
    g->count = i;
    disposeThing(ge, member, 1);
  }
  gfree(ge, g->members);
  gfree(ge, g);
  group->data = nullptr;
}

// The master page's group becomes the object read, or holds it.
void takeMasterObject(GE* ge, Page* page, thing* t) {
  // A null object leaves the master's present contents alone.
  if (!t) return;
  // The old members go first, so when a master section has several objects the last one is what
  // remains.
  releaseGroup(ge, &page->group);
  if (t->kind == GROUP) {
    // The page keeps the group's members; its own paths and clip go with the record.
    page->group = *t;
    // After the record is copied, the members belong to the page and the paths and clip to t. Each
    // side drops its pointer to what the other owns, so disposing of t releases nothing the page
    // still uses.
    page->group.paths = nullptr;
    page->group.npaths = 0;
    page->group.clip = nullptr;
    t->data = nullptr;
    disposeThing(ge, t, 1);
    return;
  }
  // An object that is not a group is wrapped in a new one that takes over its attributes, because
  // a page's group must be a GROUP.
  page->group = thing{};
  page->group.kind = GROUP;
  page->group.attr = t->attr;
  page->group.data = gloc(ge, sizeof(GroupData));
  if (page->group.data) std::memset(page->group.data, 0, sizeof(GroupData));
  if (!page->group.data || !tAddToGroup(ge, &page->group, t, -1)) {
    // The group is emptied before t is disposed of, so it cannot still list the object.
    if (page->group.data) std::memset(page->group.data, 0, sizeof(GroupData));
    disposeThing(ge, t, 1);
    throw CvtEndOfInput{};
  }
}

// Statements up to END go to their handlers without an object; the block takes the
// attributes then in force.
void mlInAttrBlock(GE* ge, CvtState* st, ThingAttr* destination) {
  static const int end = keyword("END");
  while (nextStatement(ge, st, end)) {
    // There is no object here, so the handlers get null for both the object and its flags and can
    // only change the state. The attributes are not reset first: a block starts from those the
    // previous one left.
    if (TokFuncs[st->tokIndex]) TokFuncs[st->tokIndex](ge, st, nullptr, nullptr);
    if (st->pushedTok) break;
  }
  *destination = st->curAttrs;
}

}  // namespace

void mlInNamedFills(GE* ge, CvtState* st) {
  // The section replaces the whole fill table rather than adding to it.
  mlFreeFills(ge);
  if (st->fileInfo.version >= 320) mlInCheckCMaps(ge, st);
  for (;;) {
    const int kind = mlInTok(ge, st, 0);
    if (kind == TK_KEYWORD || kind == TK_END) break;
    // A group is a fill in the newer form in any version, as the older form's writer
    // puts them out; before 3.20 a fill may also be a name and two numbers.
    const bool groups = kind == TK_GROUP || st->fileInfo.version >= 320;
    GeNamedFill f{};
    Held<char> name{ge};
    int32_t rowSize, encoding = 1;
    if (groups) {
      if (kind != TK_GROUP) continue;
      name.p = cvtGetStrFromTokVal(ge, st, 0);
      f.height = value(st, 1);
      f.width = value(st, 2);
      // Any positive depth is stored as 8 and the rest as 0, which stands for one bit a pixel in
      // the row size below.
      f.depth = value(st, 3) > 0 ? 8 : 0;
      encoding = value(st, 4) != 0;
      if (st->tokValCount > 5) f.cmapNumber = value(st, 5);
      rowSize = mlImageRowBytes(f.width, f.depth > 0 ? 8 : 1);
    } else {
      if (kind == TK_STRING) name.p = cvtTokToStr(ge, st);
      mlInTok(ge, st, 0);
      f.height = cvtTokToInt(st);
      mlInTok(ge, st, 0);
      f.width = cvtTokToInt(st);
      // Rows of the older form are whole bytes of one-bit pixels: width 17 takes 3 bytes. A
      // negative width becomes -1 and is refused by the check that follows.
      rowSize = f.width < 0 ? -1 : int32_t((int64_t(f.width) + 7) / 8);
    }
    // A fill is a small pattern: its rows are bounded like an image's.
    const int64_t bytes = int64_t(f.height) * int64_t(rowSize);
    // Tested in 64 bits before anything is allocated, so a product too large for 32 bits is
    // refused, not wrapped.
    if (f.height < 0 || f.width < 0 || rowSize < 0 || bytes > (int64_t(1) << 24)) {
      mlInError(st, 30);
      throw CvtEndOfInput{};
    }
    // The older form writes rows unpadded, but they are stored with an even length: 3 bytes read
    // are kept in 4.
    const int32_t stored = groups || rowSize % 2 == 0 ? rowSize : rowSize + 1;
    auto* fills = static_cast<GeNamedFill*>(regloc(ge, ge->fills, sizeof(GeNamedFill) * size_t(ge->fillCount + 1)));
    if (!fills) throw CvtEndOfInput{};
    ge->fills = fills;
    f.name = name.release();
    f.rows = static_cast<uint8_t**>(gloc(ge, sizeof(uint8_t*) * size_t(f.height > 0 ? f.height : 1)));
    // The row pointers start null and the fill enters the table before its rows are read. If
    // reading throws halfway, the document already owns the rows made so far and the rest are
    // null.
    if (f.rows) std::memset(f.rows, 0, sizeof(uint8_t*) * size_t(f.height > 0 ? f.height : 1));
    fills[ge->fillCount++] = f;
    GeNamedFill& kept = fills[ge->fillCount - 1];
    if (!kept.rows) throw CvtEndOfInput{};
    const CvtDecodeFn decode = encoding ? mailInBit6 : mailInHex;
    // The decoder keeps left-over bits in the state, so they are cleared once before the first row
    // of a fill.
    st->bitState = 0;
    for (int r = 0; r < kept.height; r++) {
      kept.rows[r] = static_cast<uint8_t*>(gloc(ge, size_t(stored > 0 ? stored : 1)));
      if (!kept.rows[r]) throw CvtEndOfInput{};
      std::memset(kept.rows[r], 0, size_t(stored > 0 ? stored : 1));
      int n = 0;
      // A negative result ends the row. Surplus bytes are read and dropped to keep the next row in
      // step, and a short row keeps its zeros.
      for (int b; (b = decode(ge, st)) >= 0;)
        if (n < rowSize) kept.rows[r][n++] = uint8_t(b);
      // The older form's bytes go through BitSpin one by one, the padding byte included.
      if (!groups)
        for (int i = 0; i < stored; i++) kept.rows[r][i] = BitSpin(kept.rows[r][i]);
    }
  }
  if (st->tokKind != TK_END) endOfSection(ge, st);
  cvtSet(st, kSeenFills);
}

void mlInNamedGrads(GE* ge, CvtState* st) {
  // As with the fills, a new section replaces the old table, whose names have to be released
  // first.
  for (int i = 0; ge->grads && i < ge->gradCount; i++) gfree(ge, ge->grads[i].name);
  gfree(ge, ge->grads);
  ge->grads = nullptr;
  ge->gradCount = 0;
  for (;;) {
    const int kind = mlInTok(ge, st, 0);
    if (kind == TK_KEYWORD || kind == TK_END) break;
    if (kind != TK_GROUP) continue;
    GeGradient* g = grow(ge, ge->grads, ge->gradCount);
    g->name = cvtGetStrFromTokVal(ge, st, 0);
    g->kind = value(st, 1);
    // The three numbers after the kind are stored rotated: the first goes to values[2], the next
    // two to values[0] and values[1].
    g->values[2] = value(st, 2);
    g->values[0] = value(st, 3);
    g->values[1] = value(st, 4);
  }
  if (st->tokKind != TK_END) endOfSection(ge, st);
}

namespace {

// Lines of a header or footer block are few; more are refused.
constexpr int32_t kMaxHdrFtrLines = 1024;

// After the END of a block: the block's own keyword, as the writer puts it there,
// belongs to the END; any other token is left for the enclosing block.
void endOfBlock(GE* ge, CvtState* st, int own) {
  if (mlInTok(ge, st, 1) == TK_KEYWORD && st->tokIndex == own) return;
  st->pushedTok = 1;
}

// One cell: attribute statements and its text; at END it takes the attributes.
void CvtICO(GE* ge, CvtState* st, HdrFtrSlot* cell, int own) {
  static const int end = keyword("END");
  Held<char> held{ge};
  char*& text = held.p;
  for (;;) {
    const int kind = mlInTok(ge, st, 1);
    if (kind == TK_END) break;
    if (kind == TK_KEYWORD && st->tokIndex == end) {
      endOfBlock(ge, st, own);
      break;
    }
    if (kind == TK_KEYWORD) {
      // Attribute statements only change the state's current attributes; the cell picks up the
      // result at the end.
      if (TokFuncs[st->tokIndex]) TokFuncs[st->tokIndex](ge, st, nullptr, nullptr);
      if (st->pushedTok) break;
    } else if (kind == TK_OBJECT) {
      // The cell's text comes as an object token followed by a string. If there is more than one,
      // the last is kept.
      if (mlInTok(ge, st, 0) == TK_STRING) {
        gfree(ge, text);
        text = cvtTokToStr(ge, st);
      }
    } else {
      mlInError(st, 0);
    }
  }
  const ThingAttr& a = st->curAttrs;
  // Attributes are taken after the whole cell is read, so statements count whether they stand
  // before or after the text. A null cell means a line number out of range: its block is read in
  // full and its text released.
  if (cell) {
    gfree(ge, cell->text);
    cell->text = std::exchange(text, nullptr);
    cell->attr[0] = a.w[TA_FONT];
    cell->attr[1] = a.w[TA_SIZE];
    cell->attr[2] = a.w[TA_FILL_FG];
    // Bold, italics and strike-through take bits 0 to 2, underline bits 3 and 4, and kRivadOnly
    // bit 5. Bold with underline 2 gives 1 | 16 = 17.
    cell->attr[3] = (a.w[TA_BOLD] & 1) | (a.w[TA_ITALICS] & 1) << 1 | (a.w[TA_THRU] & 1) << 2 |
                    (a.w[TA_UNDERLINE] & 3) << 3 | (cvtTest(st, kRivadOnly) ? 1 << 5 : 0);
  }
}

// One header or footer block: its lines, its offset and its cells.
void CvtReadHdrFtr(GE* ge, CvtState* st, int32_t* offset, int32_t* count, HdrFtrEntry** lines, int own) {
  static const int end = keyword("END"), nlines = keyword("NLINES"), off = keyword("OFFSET"),
                   inner = keyword("INNER"), center = keyword("CENTER"), outer = keyword("OUTER");
  for (;;) {
    const int kind = mlInTok(ge, st, 1);
    if (kind == TK_END) break;
    if (kind == TK_KEYWORD && st->tokIndex == end) {
      endOfBlock(ge, st, own);
      break;
    }
    if (kind != TK_KEYWORD) continue;
    const int k = st->tokIndex;
    if (k == nlines) {
      mlInTok(ge, st, 0);
      const int32_t n = cvtTokToInt(st);
      // A repeated NLINES discards the lines read so far with their texts. NLINES must therefore
      // come before the cells it makes room for.
      for (int i = 0; i < *count; i++)
        for (HdrFtrSlot& c : (*lines)[i].slots) gfree(ge, c.text);
      gfree(ge, *lines);
      *lines = nullptr;
      *count = 0;
      if (n <= 0) continue;
      // A count above the limit is reported and leaves the block without lines, so its cells are
      // read and dropped.
      if (n > kMaxHdrFtrLines) {
        mlInError(st, 0);
        continue;
      }
      *lines = static_cast<HdrFtrEntry*>(gloc(ge, sizeof(HdrFtrEntry) * size_t(n)));
      if (!*lines) throw CvtEndOfInput{};
      // Zeroed lines have null texts, which lets a line no cell was given for be released like the
      // others.
      std::memset(static_cast<void*>(*lines), 0, sizeof(HdrFtrEntry) * size_t(n));
      *count = n;
    } else if (k == off) {
      mlInTok(ge, st, 0);
      *offset = cvtTokToInt(st);
    } else if (k == inner || k == center || k == outer) {
      mlInTok(ge, st, 0);
      const int32_t i = cvtTokToInt(st);
      const int column = k == inner ? 0 : k == center ? 1 : 2;
      // Lines count from 0. A number outside the range passes null, so the cell is parsed but not
      // stored.
      CvtICO(ge, st, i >= 0 && i < *count ? &(*lines)[i].slots[column] : nullptr, k);
    }
  }
}

// One slot: its header and its footer.
void CvtHdrFtr(GE* ge, CvtState* st, HdrFtrPage* slot, int own) {
  static const int end = keyword("END"), header = keyword("HEADER"), footer = keyword("FOOTER");
  // The slot is read into a local record and replaced only once its block is complete. If reading
  // throws, the partial record is released and the slot keeps its former contents.
  HdrFtrPage read{};
  read.headerHeight = read.footerHeight = 250;
  try {
    for (;;) {
      const int kind = mlInTok(ge, st, 1);
      if (kind == TK_END) break;
      if (kind == TK_KEYWORD && st->tokIndex == end) {
        endOfBlock(ge, st, own);
        break;
      }
      if (kind == TK_KEYWORD && st->tokIndex == header)
        CvtReadHdrFtr(ge, st, &read.headerHeight, &read.headerCount, &read.headers, header);
      else if (kind == TK_KEYWORD && st->tokIndex == footer)
        CvtReadHdrFtr(ge, st, &read.footerHeight, &read.footerCount, &read.footers, footer);
    }
  } catch (...) {
    geFreeHdrFtrPage(ge, &read);
    throw;
  }
  geFreeHdrFtrPage(ge, slot);
  *slot = read;
}

void mlInHdrFtr(GE* ge, CvtState* st, HdrFtr* record) {
  static const int end = keyword("END"), first = keyword("FIRST"), final = keyword("FINAL"),
                   even = keyword("EVEN"), use = keyword("USE"), evenOdd = keyword("EVENODD");
  if (st->fileInfo.version >= 320) {
    mlInCheckCMaps(ge, st);
    mlInCheckFaces(ge, st);
  }
  while (nextStatement(ge, st, end)) {
    const int k = st->tokIndex;
    if (k == use) {
      mlInTok(ge, st, 0);
      const int w = st->tokKind == TK_KEYWORD ? st->tokIndex : -1;
      // EVENODD, FIRST and FINAL set bits 0, 1 and 2, and several USE statements add up: FIRST and
      // FINAL give 6. Another word after USE is ignored.
      const int bit = w == first ? 1 : w == evenOdd ? 0 : w == final ? 2 : -1;
      if (bit >= 0) record->flags = uint8_t(record->flags | (1u << bit));
      continue;
    }
    // Slot 2 is kept for the odd pages and never read or written.
    const int slot = k == first ? 3 : k == final ? 4 : k == even ? 1 : 0;
    // Keywords other than FIRST, FINAL and EVEN open the base slot 0. The keyword is passed on so
    // that its repetition after END is taken with the block.
    CvtHdrFtr(ge, st, &record->pages[slot], k);
  }
}

}  // namespace

void mlInHeadersAndFooters(GE* ge, CvtState* st, int which) {
  static const int handout = keyword("HHDRFTR"), notes = keyword("NHDRFTR"), outline = keyword("OHDRFTR"),
                   page = keyword("PHDRFTR");
  // The cell under construction starts plain, as the writer's memory of a set does.
  ThingAttr& a = st->curAttrs;
  a.w[TA_FONT] = 0;
  a.w[TA_SIZE] = 120000;
  a.w[TA_FILL_FG] = 1;
  a.w[TA_BOLD] = a.w[TA_ITALICS] = a.w[TA_THRU] = a.w[TA_UNDERLINE] = 0;
  cvtClear(st, kRivadOnly);
  HdrFtr* record = &ge->hdrFtr;
  HdrFtr pending{};
  if (which == handout || which == notes || which == outline) {
    // The print records must exist before a header set can be stored in them.
    mlInCheckPrint(ge, st);
    GePrintInfo** const* handle = which == handout ? &ge->handoutPrint : which == notes ? &ge->notesPrint : &ge->outlinePrint;
    // When there is no print record the set is read into the local one, so the document is parsed
    // the same way and the contents are released below.
    record = *handle && **handle ? &(**handle)->hdrFtr : &pending;
  } else if (which == page) {
    // The next page takes the set's base slot as its own.
    record = &pending;
  }
  try {
    mlInHdrFtr(ge, st, record);
  } catch (...) {
    geFreeHdrFtr(ge, &pending);
    throw;
  }
  if (which == page) {
    // A page set that no page has taken yet is replaced, its contents released before its block.
    if (st->pendingHdrFtr) geFreeHdrFtrPage(ge, st->pendingHdrFtr);
    gfree(ge, st->pendingHdrFtr);
    st->pendingHdrFtr = static_cast<HdrFtrPage*>(gloc(ge, sizeof(HdrFtrPage)));
    if (!st->pendingHdrFtr) {
      geFreeHdrFtr(ge, &pending);
      throw CvtEndOfInput{};
    }
    *st->pendingHdrFtr = std::exchange(pending.pages[0], HdrFtrPage{});
  }
  // For a page set, slot 0 has been moved out and replaced by an empty one, so this releases just
  // the other slots; for a set stored in a print record or the document there is nothing in it.
  geFreeHdrFtr(ge, &pending);
  // Any other set withdraws a page set still waiting, as mlInCheckPage goes by this flag.
  if (which == page) cvtSet(st, kHdrFtrPending);
  else cvtClear(st, kHdrFtrPending);
}

void mlInMaster(GE* ge, CvtState* st, int which) {
  static const int end = keyword("END"), layers = keyword("LAYERS"), slideInfo = keyword("SLIDE_INFO"),
                   slide = keyword("SLIDE_MASTER"), title = keyword("TITLE_MASTER"), notes = keyword("NOTES_MASTER"),
                   outline = keyword("OUTLINE_MASTER"), sExt1 = keyword("S_EXT1"), sExt2 = keyword("S_EXT2"),
                   nExt1 = keyword("N_EXT1"), nExt2 = keyword("N_EXT2"), tAttr0 = keyword("T_ATTR0"),
                   sAttr0 = keyword("S_ATTR0"), nAttr0 = keyword("N_ATTR0"), buildInfo = keyword("BUILD_INFO");
  checksBeforeObjects(ge, st, false);
  mlInCheckTemplate(ge, st);
  Template* tm = ge->tmpl;
  // The title master has a page, areas and attributes of its own.
  Page* page;
  // The slide and title masters accept the same statements; these two pointers decide whose areas
  // and title attributes receive them.
  Extent* ext = which == title ? tm->titleExt : tm->slideExt;
  ThingAttr* titleBlocks = which == title ? tm->titleMasterAttr : tm->titleAttr;
  if (which == slide) {
    page = &tm->masters[0];
  } else if (which == title) {
    if (tm->extraPage) {
      // The page's contents are released before the block is zeroed below, which would otherwise
      // lose the pointers to them.
      gClearPage(ge, tm->extraPage, 0);
    } else {
      tm->extraPage = static_cast<Page*>(gloc(ge, sizeof(Page)));
      if (!tm->extraPage) throw CvtEndOfInput{};
    }
    std::memset(static_cast<void*>(tm->extraPage), 0, sizeof(Page));
    page = tm->extraPage;
    // The title master's attributes restart from the document's defaults each time its section is
    // read.
    for (ThingAttr& a : tm->titleMasterAttr) a = ge->defAttr;
  } else if (which == notes) {
    page = &tm->masters[3];
  } else if (which == outline) {
    page = &tm->masters[2];
  } else {
    page = &tm->masters[1];
  }
  bool completed = false;
  // Completing waits for the first object or the end of the section, so that LAYERS, SLIDE_INFO
  // and BUILD_INFO read before it are applied to this page. It runs once; what they bring after
  // the first object stays pending for the next page completed.
  auto complete = [&] {
    if (completed) return;
    gClearPage(ge, page, 0);
    mlInCheckPage(ge, st, page);
    completed = true;
  };
  for (;;) {
    const int kind = mlInTok(ge, st, 1);
    if (kind == TK_END) break;
    if (kind == TK_OBJECT) {
      // The page has to be cleared before it takes the object, or clearing would remove the object
      // again.
      complete();
      takeMasterObject(ge, page, mlInPart(ge, st, st->tokIndex));
      continue;
    }
    if (kind != TK_KEYWORD) continue;
    const int k = st->tokIndex;
    if (k == end) {
      endOfSection(ge, st);
      break;
    }
    if (k == layers) {
      mlInLayers(ge, st);
    } else if (k == slideInfo) {
      mlInSlideInfo(ge, st);
    } else if (which == slide && k == buildInfo) {
      // The build group is not read by mlInPendingBuildInfo, which works on the values of the last
      // token, so it is read here.
      mlInTok(ge, st, 1);
      mlInPendingBuildInfo(st);
    } else if ((which == slide || which == title) && (k == sExt1 || k == sExt2)) {
      mlInTok(ge, st, 0);
      // The comparison picks area 0 or 1. The four values are two corners, x before y, moved by
      // the page origin.
      ext[k == sExt2] = {mlInOffset(value(st, 0), ge->pageOriginX), mlInOffset(value(st, 1), ge->pageOriginY),
                                  mlInOffset(value(st, 2), ge->pageOriginX), mlInOffset(value(st, 3), ge->pageOriginY)};
    } else if (which == notes && (k == nExt1 || k == nExt2)) {
      mlInTok(ge, st, 0);
      tm->notesExt[k == nExt2] = {mlInOffset(value(st, 0), ge->pageOriginX), mlInOffset(value(st, 1), ge->pageOriginY),
                                  mlInOffset(value(st, 2), ge->pageOriginX), mlInOffset(value(st, 3), ge->pageOriginY)};
    } else if ((which == slide || which == title) && k >= tAttr0 && k < tAttr0 + 2) {
      // The block's number comes from the distance to the first keyword, so the T_ATTR keywords
      // must have consecutive indexes in the keyword table; the same goes for the six S_ATTR and
      // the six N_ATTR.
      mlInAttrBlock(ge, st, &titleBlocks[k - tAttr0]);
    } else if (which == slide && k >= sAttr0 && k < sAttr0 + 6) {
      mlInAttrBlock(ge, st, &tm->slideAttr[k - sAttr0]);
    } else if (which == notes && k >= nAttr0 && k < nAttr0 + 6) {
      mlInAttrBlock(ge, st, &tm->notesAttr[k - nAttr0]);
    }
  }
  complete();
}

void mlInCheckPrint(GE* ge, CvtState* st) {
  if (cvtTest(st, kPrintInit)) return;
  grInitPresentationPrint(ge, 0, 0, 0);
  cvtSet(st, kPrintInit);
}

void mlInCheckTemplate(GE* ge, CvtState* st) {
  // Both conditions are needed: a set flag without a template must still lead to one being made.
  if (cvtTest(st, kSeenTemplate) && ge->tmpl) return;
  if (!ge->tmpl) {
    ge->tmpl = static_cast<Template*>(gloc(ge, sizeof(Template)));
    if (!ge->tmpl) throw CvtEndOfInput{};
    std::memset(static_cast<void*>(ge->tmpl), 0, sizeof(Template));
    // The attributes are copied from the defaults in force when the template is made; a later
    // change of defAttr does not reach them.
    for (ThingAttr& a : ge->tmpl->levels) a = ge->defAttr;
    for (ThingAttr& a : ge->tmpl->titleAttr) a = ge->defAttr;
    for (ThingAttr& a : ge->tmpl->slideAttr) a = ge->defAttr;
    for (ThingAttr& a : ge->tmpl->notesAttr) a = ge->defAttr;
    ge->tmpl->curView = 1;
  }
  cvtSet(st, kSeenTemplate);
  mlInCheckPrint(ge, st);
}

// --- Image data ----------------------------------------------------------------------

int32_t mlImageRowBytes(int32_t width, int32_t depth) {
  if (width < 0) return 0;
  const int64_t w = width;
  // One-bit rows are rounded up to whole bytes and then to an even number: width 16 takes 2 bytes,
  // width 17 takes 4.
  if (depth == 1) return int32_t(((w + 7) / 8 + 1) & ~int64_t(1));
  // The largest width rounds down rather than past the word.
  if (depth == 8) return w == INT32_MAX ? INT32_MAX - 1 : int32_t((w + 1) & ~int64_t(1));
  // A true-colour picture's rows hold three bytes a pixel, as the writer gives them;
  // a row of one byte a pixel kept two thirds of each row out and left the pixels
  // short of what every drawing of the picture reads.
  if (depth == 24) return w > INT32_MAX / 3 ? 0 : int32_t(3 * w);
  return width;
}

int unpackRUN(GE*, const uint8_t* packed, int packedLength, uint8_t* out, int length) {
  int i = 0, n = 0;
  while (n < length && i < packedLength) {
    // The count byte is signed. A negative c repeats the next byte 1 - c times, and c from 0 up
    // copies c + 1 bytes: FE 41 01 42 43 unpacks to 41 41 41 42 43. Both loops stop at the end of
    // the output, so the result may be less than length for short input.
    const int c = int8_t(packed[i++]);
    if (c < 0) {
      if (i >= packedLength) break;
      const uint8_t b = packed[i++];
      for (int k = 0; k < 1 - c && n < length; k++) out[n++] = b;
    } else {
      for (int k = 0; k <= c && n < length && i < packedLength; k++) out[n++] = packed[i++];
    }
  }
  return n;
}

namespace {

CvtDecodeFn decoderOf(const CvtState* st) { return st->encoding == 1 ? mailInBit6 : mailInHex; }

// Rows of data into buffer: raw, run-length or LZW.
void mlInGetData(GE* ge, CvtState* st, int rows, int rowBytes, uint8_t* buffer) {
  const CvtDecodeFn decode = decoderOf(st);
  // Bits left over from earlier data would shift the first bytes of this block.
  st->bitState = 0;
  const size_t size = size_t(rows) * size_t(rowBytes);
  if (st->compression == 1) {
    size_t n = 0;
    // Raw data ends after as many row ends as there are rows, not after a number of bytes. The
    // bytes are stored without a gap, so a short row is followed directly by the next, and bytes
    // beyond the buffer are dropped.
    for (int ends = 0; ends < rows;) {
      const int b = decode(ge, st);
      if (b < 0) ends++;
      else if (n < size) buffer[n++] = uint8_t(b);
    }
    return;
  }
  if (st->compression == 2) {
    // Packed input is kept up to twice the row plus two bytes; anything longer is read to the
    // row's end but not stored.
    std::vector<uint8_t> packed(size_t(rowBytes) * 2 + 2);
    for (int r = 0; r < rows; r++) {
      size_t n = 0;
      for (int b; (b = decode(ge, st)) >= 0;)
        if (n < packed.size()) packed[n++] = uint8_t(b);
      // Each row is unpacked at its own place, so a damaged row does not shift the next and its
      // missing end keeps the buffer's zeros.
      unpackRUN(ge, packed.data(), int(n), buffer + size_t(r) * size_t(rowBytes), rowBytes);
    }
    return;
  }
  CvtTextCodec codec;
  codec.decode = decode;
  ReadWriteLZW(ge, st, 0, rows, rowBytes, buffer, codec, 1);
  st->lineNumber = 0;
}

uint8_t* imageBuffer(GE* ge, CvtState* st, int rows, int rowBytes) {
  const int64_t limit = st->maxImageBytes > 0 ? st->maxImageBytes : kDefaultMaxImageBytes;
  const int64_t bytes = int64_t(rows) * int64_t(rowBytes);
  // The size is also worked out from the state's width, height and depth, since a row too wide for
  // mlImageRowBytes has 0 bytes and would pass the first test.
  const int64_t bits = int64_t(st->imgWidth) * int64_t(st->imgHeight) * int64_t(st->imgDepth > 0 ? st->imgDepth : 1);
  if (bytes > limit || bits / 8 > limit) {
    mlInError(st, 30);
    throw CvtEndOfInput{};
  }
  // At least one byte is allocated, so an image without rows still has a buffer and null keeps
  // meaning failure.
  auto* buffer = static_cast<uint8_t*>(gloc(ge, size_t(bytes > 0 ? bytes : 1)));
  if (!buffer) throw CvtEndOfInput{};
  // Decoders may deliver less than the full size; the remainder then reads as zero.
  std::memset(buffer, 0, size_t(bytes > 0 ? bytes : 1));
  return buffer;
}

}  // namespace

void mlInImgData(GE* ge, CvtState* st, thing* t, uint8_t* flags) {
  // A negative size is reported before the object is changed or any data is read.
  if (st->imgWidth < 0 || st->imgHeight < 0) {
    mlInError(st, 28);
    return;
  }
  // The two flag bytes are joined into one word, and the mask keeps kObjCorner of the first and
  // kObjXyRes of the second, which sits at 0x200.
  checkOlin(ge, st, t, (flags ? flags[1] << 8 | flags[0] : 0) & 0x204);
  auto* img = static_cast<ImageData*>(t->data);
  img->height = st->imgHeight;
  img->width = st->imgWidth;
  img->depth = st->imgDepth;
  img->rowBytes = mlImageRowBytes(img->width, img->depth);
  gfree(ge, img->pixels);
  // Nulled before the new buffer is made, because imageBuffer may throw and the object must not
  // keep a pointer to released memory.
  img->pixels = nullptr;
  img->pixels = imageBuffer(ge, st, img->height, img->rowBytes);
  if (flags) flags[0] |= kObjDataRead;
  mlInGetData(ge, st, img->height, img->rowBytes, img->pixels);
}

void mlInImgMask(GE* ge, thing* t, CvtState* st) {
  auto* img = static_cast<ImageData*>(t->data);
  // The mask has one bit a pixel whatever the image's depth, and its size comes from the image, so
  // the image's dimensions must be set before the mask is read.
  img->maskRowBytes = mlImageRowBytes(img->width, 1);
  gfree(ge, img->mask);
  img->mask = nullptr;
  img->mask = imageBuffer(ge, st, img->height, img->maskRowBytes);
  mlInGetData(ge, st, img->height, img->maskRowBytes, img->mask);
}

void mlOldStyleImgCmap(GE* ge, CvtState* st) {
  const int map = MakeNewCmap(ge);
  cvtSet(st, kSeenCmaps);
  if (map < 0) return;
  static constexpr int levels[5] = {0, 65, 123, 197, 255};
  // The 125 colours are all combinations of five levels, blue changing fastest. Entry 37 has
  // levels 1, 2, 2, so r, g, b are 65, 123, 123; with m = 123 the parts stored are 58, 0, 0 and
  // 132.
  for (int i = 0; i < 125; i++) {
    const int r = levels[i / 25], g = levels[(i / 5) % 5], b = levels[i % 5];
    const int m = std::max(r, std::max(g, b));
    char name[16];
    std::snprintf(name, sizeof name, "color%03d", i);
    mlLoadCmapEntry(ge, map, XLT(name), 0, m - r, m - g, m - b, 255 - m, 0);
  }
}

void mlCmap256(GE* ge, CvtState* st) {
  const int map = MakeNewCmap(ge);
  cvtSet(st, kSeenCmaps);
  if (map >= 0) mlLoadKvImDefCmap(ge, nullptr, map);
}

void mlCheckColorRefs(GE* ge, CvtState*, thing* t) {
  if (t->kind != IMAGE) return;
  auto* img = static_cast<ImageData*>(t->data);
  // Only 8-bit images refer to a colour map; at other depths the reference is reset to 0.
  if (img->depth != 8) {
    img->cmapNumber = 0;
    return;
  }
  if (img->cmapNumber < 0) img->cmapNumber = 0;
  if (img->cmapNumber >= ge->cmapCount) {
    // A number past the table is redirected to the map about to be appended, whose index is the
    // present count, so this must precede MakeNewCmap.
    img->cmapNumber = ge->cmapCount;
    if (MakeNewCmap(ge) < 0) return;
    mlLoadKvImDefCmap(ge, nullptr, img->cmapNumber);
  } else if (ge->cmaps[img->cmapNumber].count == 0) {
    mlLoadKvImDefCmap(ge, nullptr, img->cmapNumber);
  }
  // Map 0 is left at its own length, since the pages' colour checks go by its count.
  if (img->cmapNumber == 0) return;
  // A pixel byte can name any of 256 colours, so a shorter map is filled up to that number.
  for (int i = ge->cmaps[img->cmapNumber].count; i < 256; i++) appendImageMapFiller(ge, img->cmapNumber, i);
}

int mlInImg(GE* ge, thing* t, CvtState* st, uint8_t* flags) {
  static const int trans = keyword("TRANS"), tpnts = keyword("T_PNTS"), outline = keyword("OUTLINE"),
                   pnts = keyword("PNTS"), chart = keyword("CHART");
  auto* img = static_cast<ImageData*>(t->data);
  while (!(flags[0] & kObjEnd) && !cvtTest(st, kDone)) {
    const int kind = mlInTok(ge, st, 1);
    if (kind == TK_KEYWORD) {
      const int k = st->tokIndex;
      if (k == trans || k == tpnts) {
        // mlFillPolyType reads the list's keyword itself, so T_PNTS goes back, while TRANS is a
        // word in front of the lists. Duplicates are kept, so coinciding corners do not mark the
        // image for repair.
        if (k == tpnts) st->pushedTok = 1;
        mlFillPolyType(ge, st, &img->corners, 1);
      } else if (k == outline && st->majorVersion == 1) {
        // Lists with their keywords, then the bare points that follow; the token that
        // ended the lists was pushed back and starts those points.
        mlFillPolyType(ge, st, &img->corners, 1);
        mlInPnts(ge, st, &img->corners, 1);
      } else if (k == outline || k == pnts) {
        if (k == pnts) st->pushedTok = 1;
        mlInPath(ge, st, &t->paths, &t->npaths, 1);
      } else if (k == chart) {
        // CHART belongs to the picture, so it ends the image and goes back for mlInPict to read.
        st->pushedTok = 1;
        flags[0] |= kObjEnd;
      } else if (TokFuncs[k]) {
        TokFuncs[k](ge, st, t, flags);
      }
    } else if (kind == TK_STRING) {
      mlInError(st, 15);
    } else if (kind == TK_NUMBER) {
      mlInError(st, 10);
    } else if (kind == TK_OBJECT) {
      // Another object starting here ends the image even without END; its token goes back for
      // whoever reads the next object.
      st->pushedTok = 1;
      flags[0] |= kObjEnd;
    } else if (kind == TK_END) {
      break;
    }
  }
  // An 8-bit image that came with pixels but no mask gets one made here, after all statements are
  // read, as IMAGE_MASK data could still have followed the pixels.
  if (img->depth == 8 && !img->mask && img->pixels) mlCreateImgMask(ge, t, nullptr, 255);
  if (st->majorVersion == 1 && img->depth == 8) {
    // The current count is the index the new map will have, so it is noted before the map is made.
    st->curCmap = ge->cmapCount;
    mlOldStyleImgCmap(ge, st);
  }
  // The order matters: the collected attributes are applied first, then the image's colour map
  // number is checked, and the extents are calculated from the finished object.
  mlInSetAttrs(ge, st, t);
  mlCheckColorRefs(ge, st, t);
  calcExtents(ge, t);
  primFix(ge, t, IMAGE);
  return 0;
}
