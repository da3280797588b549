// The macro functions of slide builds and sounds: a slide's build record and the
// builds of its placeholders as GR_BUILD_INFO@ arrays, the build list's length and
// levels, and the page's sound as a GR_AUDIO@ array. A sound's file is kept in the
// document's link table, so the same file is entered once.
#include <algorithm>
#include <cstring>
#include <string>

#include "cmaps.h"
#include "cvtutl2.h"
#include "gebuildlist.h"
#include "gebuildtext.h"
#include "gedoc.h"
#include "geudo.h"
#include "getextedit.h"
#include "grattrkel.h"
#include "grmacro.h"

namespace {

constexpr uint32_t kEnableBuilds = 0x20;
// A placeholder can hold a build record without this flag: grSetBuildInfo clears it on a new
// record until the array has been accepted. A lookup through the build list asks for both the
// record and the flag.
constexpr int kHasBuild = 0x04;
// The index is the mode kept in bits 1 and 2 of the build flags. Texts are compared exactly,
// including the backquote in the first one.
constexpr const char* kInactive[3] = {"don`t dim", "hide", "dim"};
constexpr uint32_t kSoundOn = 0x01;
// The source sits in bits 1 and 2 of the sound flags, above the on bit: 3 is a linked sound
// switched on, 5 an embedded one switched on.
constexpr int kSourceShift = 1, kSourceLinked = 1, kSourceEmbedded = 2;

KelData element(KelData a, int i) { return KvIsArray(a) && i < KvArraySize(a) ? KvArrayElement(a, i) : KV_NULL; }
bool present(KelData a, int i) { return !KvIsNullWord(element(a, i)); }
int intAt(KelData a, int i) { return KvIntFromDataPtr(element(a, i)); }
KelData text(const char* s) { return KvMakeStrData(int(std::strlen(s)), s); }
KelData boolean(bool b) { return KvMakeIntData(b ? -1 : 0); }

Page* pageArg(GE* ge, KelData args, int i) {
  if (ge->pageCount <= 0 || !ge->pages) return nullptr;
  // Macro page numbers start at 1, and a missing one means the current page. Others are clamped:
  // in a document of 10 pages, 0 gives the first page and 99 the last. Null is returned only when
  // there are no pages.
  const int n = grIntArg(args, i, ge->curPage + 1);
  return &ge->pages[std::clamp(n, 1, ge->pageCount) - 1];
}

int source(int32_t flags) { return (flags >> kSourceShift) & 3; }

// The linked file's path of a sound, "Not a Link" for embedded data, null for none.
KelData soundPath(GE* ge, int32_t flags, int32_t link) {
  if (source(flags) == kSourceEmbedded) return text("Not a Link");
  if (source(flags) != kSourceLinked) return KV_NULL;
  // Link numbers are stored from 1, so the table index is one less.
  const char* path = getNameFromLinkList(ge, link - 1);
  return path ? text(path) : KV_NULL;
}

// The first selected placeholder of the page's things in drawing order.
thing* selectedPlaceholder(Page* page) {
  const GroupData* g = page ? geMembers(&page->group) : nullptr;
  for (int i = 0; g && i < g->count; i++)
    if (gePlaceholder(g->members[i]) && (g->members[i]->flags[0] & F0_SELECTED)) return g->members[i];
  return nullptr;
}

BuildInfo* newBuild(GE* ge, const BuildInfo& from) {
  auto* b = static_cast<BuildInfo*>(gloc(ge, sizeof(BuildInfo)));
  if (b) *b = from;
  return b;
}

void freeBuild(GE* ge, TemplateData* td) {
  gfree(ge, td->build);
  // The pointer and the flag go together, so that no later reader takes the freed record for a
  // live build.
  td->build = nullptr;
  td->flags &= ~kHasBuild;
}

}  // namespace

void geAddAudioPathAsLink(GE* ge, int32_t* flags, int32_t* link, MediaRef* media, const char* path) {
  if (!path || !*path) return;
  // A sound that is already linked keeps its link number, and its table entry is renamed in place.
  // The new name is allocated before the old one is freed, so when memory runs out the old path
  // stays.
  if (source(*flags) == kSourceLinked && *link >= 1 && *link <= ge->linkCount) {
    Link& l = ge->links[*link - 1];
    const size_t n = std::strlen(path) + 1;
    if (auto* name = static_cast<char*>(gloc(ge, n))) {
      std::memcpy(name, path, n);
      gfree(ge, l.name);
      l.name = name;
    }
    return;
  }
  int entry = -1;
  for (int i = 0; ge->links && i < ge->linkCount && entry < 0; i++)
    if (ge->links[i].name && std::strcmp(ge->links[i].name, path) == 0) entry = i;
  if (entry < 0) {
    Link* l = geGrowTable(ge, ge->links, ge->linkCount);
    if (!l) return;
    const size_t n = std::strlen(path) + 1;
    l->name = static_cast<char*>(gloc(ge, n));
    if (l->name) std::memcpy(l->name, path, n);
    // The grown table has the new entry last. The link number stored below is this index plus one,
    // leaving 0 to mean no link.
    entry = ge->linkCount - 1;
  }
  *link = entry + 1;
  *flags = (*flags & ~(3 << kSourceShift)) | kSourceLinked << kSourceShift;
  // The table reference the document's link bookkeeping follows.
  if (media) {
    // The media reference keeps its source in the same two bits (mask 0x06), so it must change
    // together with the sound flags.
    media->flags = uint8_t((media->flags & ~0x06) | kSourceLinked << kSourceShift);
    media->index = *link;
  }
}

int grExtractBuildInfo(GE* ge, KelData v, BuildInfo* b) {
  // Zero is the answer for a value that is not an array, and grSetBuildInfo takes it as the
  // request to remove the build. In an array, missing elements leave their fields alone, and the
  // positions match those of grCreateBuildForKeL.
  if (!KvIsArray(v)) return 0;
  int code = 0;
  if (present(v, 0) && extractTransFromKEL(element(v, 0), &code) == 0) b->words[kBuildTransitionWord] = code;
  if (present(v, 1)) b->flags = (b->flags & ~kBuildReverse) | (intAt(v, 1) ? kBuildReverse : 0);
  constexpr std::pair<int, int> kWords[] = {{2, kBuildLevelWord},    {3, kBuildSizeWord},     {4, kBuildDelayWord},
                                            {7, kBuildSequenceWord}, {8, kBuildThrottleWord}, {10, kBuildAudioVolumeWord}};
  for (auto [at, word] : kWords)
    if (present(v, at)) b->words[word] = intAt(v, at);
  if (present(v, 5)) {
    const KelData e = element(v, 5);
    // The mode starts at 0, so an unknown text, an array or a number outside 0 to 2 means no
    // dimming. The result is shifted into bits 1 and 2: hide becomes 0x02 and dim 0x04.
    int mode = 0;
    if (KvIsString(e)) {
      for (int i = 0; i < 3; i++)
        if (std::strcmp(KvStrPtrFromDataPtr(e), kInactive[i]) == 0) mode = i;
    } else if (!KvIsArray(e)) {
      mode = KvIntFromDataPtr(e);
      if (mode < 0 || mode > 2) mode = 0;
    }
    b->flags = (b->flags & ~0x06u) | uint32_t(mode) << 1;
  }
  if (present(v, 6)) {
    const KelData e = element(v, 6);
    int index = 0;
    // A colour name is tried first, then a number taken as an index into map 0. When neither fits,
    // the old dim colour stays.
    if (grExtractColorIndexFromCmap(ge, e, 0, &index)) {
      b->words[kBuildDimColourWord] = index;
    } else if (!KvIsString(e) && !KvIsArray(e) && ge->cmapCount > 0 && ge->cmaps) {
      index = KvIntFromDataPtr(e);
      if (index >= 0 && index < ge->cmaps[0].count) b->words[kBuildDimColourWord] = index;
    }
  }
  // The reference lets element 9 and the link routine work on the same word. The link routine
  // replaces only the source bits, so the on bit set just before survives.
  int32_t& audio = b->words[kBuildAudioFlagsWord];
  if (present(v, 9)) audio = (audio & ~int32_t(kSoundOn)) | (intAt(v, 9) ? kSoundOn : 0);
  if (present(v, 11) && KvIsString(element(v, 11)))
    geAddAudioPathAsLink(ge, &audio, &b->words[kBuildAudioLinkWord], &b->media, KvStrPtrFromDataPtr(element(v, 11)));
  return 1;
}

KelData grCreateBuildForKeL(GE* ge, const BuildInfo* b, int withRule) {
  KelData a = KvMakeArray(12);
  KvAddDataToArray(a, 0, createTransForKEL(b->words[kBuildTransitionWord]));
  KvAddDataToArray(a, 1, boolean(b->flags & kBuildReverse));
  // Without withRule, element 2 is left empty, so the reader can tell that no level applies.
  if (withRule) KvAddDataToArray(a, 2, KvMakeIntData(b->words[kBuildLevelWord]));
  KvAddDataToArray(a, 3, KvMakeIntData(b->words[kBuildSizeWord]));
  KvAddDataToArray(a, 4, KvMakeIntData(b->words[kBuildDelayWord]));
  const int mode = int(b->flags >> 1) & 3;
  // Mode 3 has no text and is reported like mode 0.
  KvAddDataToArray(a, 5, text(mode == 1 || mode == 2 ? kInactive[mode] : kInactive[0]));
  if (char* name = getColorNameFromIndex(ge, b->words[kBuildDimColourWord], 0)) {
    KvAddDataToArray(a, 6, text(name));
    gfree(ge, name);
  }
  KvAddDataToArray(a, 7, KvMakeIntData(b->words[kBuildSequenceWord]));
  KvAddDataToArray(a, 8, KvMakeIntData(b->words[kBuildThrottleWord]));
  KvAddDataToArray(a, 9, boolean(b->words[kBuildAudioFlagsWord] & kSoundOn));
  KvAddDataToArray(a, 10, KvMakeIntData(b->words[kBuildAudioVolumeWord]));
  KvAddDataToArray(a, 11, soundPath(ge, b->words[kBuildAudioFlagsWord], b->words[kBuildAudioLinkWord]));
  return a;
}

char* grGetBuildInfo(GE* ge, KelData args, KelData* result) {
  // The one-element array is the result before the first exit, so a caller gets an array even when
  // there is no page or no build; its element is then left empty.
  KelData out = KvMakeArray(1);
  *result = out;
  Page* page = pageArg(ge, args, 1);
  if (!page) return nullptr;
  KelData info = KV_NULL;
  // There are three ways to choose: argument 0 asks for the page's own build, argument 2 for an
  // entry of the build list, and otherwise the single selected placeholder answers. If that has no
  // record, the page's build stands in, without its level.
  if (grIntArg(args, 0, 0)) {
    info = grCreateBuildForKeL(ge, &page->build, page->pageFlags & kEnableBuilds);
  } else if (present(args, 2)) {
    const TemplateData* td = gePlaceholder(grBuildListEntry(ge, page, grIntArg(args, 2, 1)));
    if (td && td->build && (td->flags & kHasBuild)) info = grCreateBuildForKeL(ge, td->build, 1);
  } else {
    const TemplateData* td = ge->markCount == 1 ? gePlaceholder(selectedPlaceholder(page)) : nullptr;
    info = td && td->build ? grCreateBuildForKeL(ge, td->build, 1) : grCreateBuildForKeL(ge, &page->build, 0);
  }
  if (!KvIsNullWord(info)) KvAddDataToArray(out, 0, info);
  return nullptr;
}

char* grSetBuildInfo(GE* ge, KelData args, KelData* result) {
  *result = KV_NULL;
  const KelData info = element(args, 0);
  if (grIntArg(args, 1, 0)) {
    Page* page = pageArg(ge, args, 2);
    if (!page) return nullptr;
    const GroupData* g = geMembers(&page->group);
    if (grExtractBuildInfo(ge, info, &page->build)) {
      // The list is emptied first so that the sequence numbers run from 0: each placeholder takes
      // the count before it is added, which gives 0, 1 and 2 for three of them.
      grClearBuildList(ge, page);
      for (int i = 0; g && i < g->count; i++) {
        TemplateData* td = gePlaceholder(g->members[i]);
        if (!td) continue;
        if (!td->build) td->build = newBuild(ge, page->build);
        if (!td->build) continue;
        *td->build = page->build;
        td->flags |= kHasBuild;
        td->build->words[kBuildSequenceWord] = page->buildCount;
        // The list holds at most kMaxBuildSlots things; placeholders after that have a build
        // record but no slot.
        if (page->buildCount < kMaxBuildSlots) page->buildList[page->buildCount++] = g->members[i];
      }
      page->pageFlags |= kEnableBuilds;
    } else {
      page->pageFlags &= ~kEnableBuilds;
      for (int i = 0; g && i < g->count; i++)
        if (TemplateData* td = gePlaceholder(g->members[i])) freeBuild(ge, td);
      grClearBuildList(ge, page);
    }
    ge->modified = 1;
    return nullptr;
  }
  Page* page = geCurrentPage(ge);
  thing* p = page && ge->markCount == 1 ? selectedPlaceholder(page) : nullptr;
  TemplateData* td = gePlaceholder(p);
  if (!td) return nullptr;
  if (!td->build) {
    // A new record starts as a copy of the page's build, so fields the array leaves out take the
    // page's values.
    td->build = newBuild(ge, page->build);
    if (!td->build) return nullptr;
    td->flags &= ~kHasBuild;
  }
  // A build of a single placeholder ends the page-wide build, so the page flag goes in both
  // outcomes below.
  page->pageFlags &= ~kEnableBuilds;
  grUseBuildList(ge, page);
  // The slot is looked up before the array is read. It later decides between moving a listed
  // placeholder and adding a new one.
  const int slot = grBuildSlotOf(page, p);
  if (grExtractBuildInfo(ge, info, td->build)) {
    td->flags |= kHasBuild;
    if (slot >= 0)
      grReArrangeBuildList(ge, page, p, slot);
    else
      grAddToBuildList(ge, page, p);
  } else {
    // The placeholder leaves the list while its record still exists, and only then is the record
    // freed.
    if (slot >= 0) grDeleteFromBuildList(ge, page, p);
    freeBuild(ge, td);
  }
  ge->modified = 1;
  return nullptr;
}

char* grGetNumOfBuildObjs(GE* ge, KelData args, KelData* result) {
  Page* page = pageArg(ge, args, 0);
  if (page) grUseBuildList(ge, page);
  *result = KvMakeIntData(page ? page->buildCount : 0);
  return nullptr;
}

char* grGetNumOfBuildLevels(GE* ge, KelData args, KelData* result) {
  Page* page = pageArg(ge, args, 0);
  int levels = 0;
  if (page) grUseBuildList(ge, page);
  for (int i = 0; page && i < page->buildCount; i++) {
    const TemplateData* td = gePlaceholder(page->buildList[i]);
    // Placeholders without content or without a build add nothing; for the others the build's
    // level word goes into the count.
    if (td && td->part && td->build) levels += tGetParaLevels(ge, page->buildList[i], td->build->words[kBuildLevelWord]);
  }
  *result = KvMakeIntData(levels);
  return nullptr;
}

char* grSetPageAudioInfo(GE* ge, KelData args, KelData* result) {
  *result = KV_NULL;
  const KelData a = element(args, 0);
  Page* page = pageArg(ge, args, 1);
  if (!KvIsArray(a) || !page) return nullptr;
  // Only the on bit changes here, so switching a sound off keeps its source and its link for
  // switching it on again.
  if (present(a, 0)) page->audio[0] = (page->audio[0] & ~int32_t(kSoundOn)) | (intAt(a, 0) ? kSoundOn : 0);
  if (present(a, 1)) page->audioLevel = intAt(a, 1);
  if (present(a, 2) && KvIsString(element(a, 2)))
    geAddAudioPathAsLink(ge, &page->audio[0], &page->audio[1], &page->media[0], KvStrPtrFromDataPtr(element(a, 2)));
  ge->modified = 1;
  return nullptr;
}

char* grGetPageAudioInfo(GE* ge, KelData args, KelData* result) {
  const Page* page = pageArg(ge, args, 0);
  KelData a = KvMakeArray(3);
  // Without a page the three elements are left empty.
  if (page) {
    KvAddDataToArray(a, 0, boolean(page->audio[0] & kSoundOn));
    KvAddDataToArray(a, 1, KvMakeIntData(page->audioLevel));
    KvAddDataToArray(a, 2, soundPath(ge, page->audio[0], page->audio[1]));
  }
  *result = a;
  return nullptr;
}
