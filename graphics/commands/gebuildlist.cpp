// The build list of a slide. Its slots are indexed by sequence number, and every
// change leaves each present entry's sequence number equal to its slot, so the list
// can always be made again from the placeholders' build records.
#include "gebuildlist.h"

#include <algorithm>

#include "cvtutl2.h"
#include "gebuildtext.h"
#include "gedoc.h"
#include "getextedit.h"
#include "getmplcheck.h"

namespace {

constexpr int kHasBuild = 0x04;  // placeholder flags: takes part in the build

// Returns a reference, so callers change the build record itself. The placeholder must have a
// build record, as this does not test for one.
int& sequenceOf(thing* placeholder) { return gePlaceholder(placeholder)->build->words[kBuildSequenceWord]; }

// A sequence number brought into the layout's range: negative ones to 0, ones above
// the positions to the last; the count of positions itself stays.
int inRange(int s, int positions) {
  if (s < 0) return 0;
  if (s > positions) return positions - 1;
  return s;
}

void growTo(Page* page, int count) {
  count = std::min(count, kMaxBuildSlots);
  // Slots opened between the old end and the new one are empty until a placeholder with that
  // number arrives. The list does not shrink here, and the limit can leave it shorter than asked.
  for (int i = page->buildCount; i < count; i++) page->buildList[i] = nullptr;
  page->buildCount = std::max(page->buildCount, count);
}

// Appends the placeholder and moves it to its sequence number's slot; the entry that
// held the slot goes to the end.
bool appendAndMove(GE* ge, Page* page, thing* placeholder) {
  if (page->buildCount >= kMaxBuildSlots) return false;
  page->buildList[page->buildCount++] = placeholder;
  // With A and B in slots 0 and 1, a new C numbered 0 is appended at 2 and swapped, which gives C
  // B A and renumbers A to 2.
  grReArrangeBuildList(ge, page, placeholder, page->buildCount - 1);
  return true;
}

int positionsOf(GE* ge, const Page* page) {
  // The page's number follows from its address in the document's page array. A page outside it has
  // no positions, so generating gives it an empty list.
  const bool inDocument = ge->pages && page >= ge->pages && page < ge->pages + ge->pageCount;
  return inDocument ? grCountTemplateObjects(ge, int(page - ge->pages)) : 0;
}

bool ownList(const Page* page) {
  // An empty list counts as not the page's own, so grUseBuildList tries to make it again on each
  // call.
  if (page->buildCount <= 0 || page->buildOwner != page->group.data) return false;
  for (int i = 0; i < page->buildCount; i++) {
    int at = 0;
    if (page->buildList[i] && !gCheckInBuildList(nullptr, page, page->buildList[i], &at)) return false;
  }
  return true;
}

}  // namespace

void grClearBuildList(GE*, Page* page) {
  if (!page) return;
  page->buildCount = 0;
  page->buildOwner = page->group.data;
}

void grGenerateBuildList(GE* ge, Page* page) {
  if (!page) return;
  grClearBuildList(ge, page);
  const int positions = positionsOf(ge, page);
  const GroupData* g = geMembers(&page->group);
  for (int i = 0; positions > 0 && g && i < g->count; i++) {
    thing* t = g->members[i];
    TemplateData* td = gePlaceholder(t);
    if (!td || !(td->flags & kHasBuild) || !td->build) continue;
    int& s = sequenceOf(t);
    // The number is written back through the reference, so the placeholder's record agrees with
    // the slot it is given.
    s = inRange(s, positions);
    if (s >= page->buildCount) {
      growTo(page, s + 1);
      // growTo may have stopped at the limit before reaching this slot.
      if (s < page->buildCount) page->buildList[s] = t;
    } else if (!page->buildList[s]) {
      page->buildList[s] = t;
    } else {
      appendAndMove(ge, page, t);
    }
  }
}

void grUseBuildList(GE* ge, Page* page) {
  if (page && !ownList(page)) grGenerateBuildList(ge, page);
}

int grAddToBuildList(GE* ge, Page* page, thing* placeholder) {
  if (!page || !gePlaceholder(placeholder) || !gePlaceholder(placeholder)->build) return 0;
  int& s = sequenceOf(placeholder);
  s = inRange(s, positionsOf(ge, page));
  if (s >= kMaxBuildSlots) return 0;
  if (s < page->buildCount) {
    if (!page->buildList[s]) return page->buildList[s] = placeholder, 1;
    return appendAndMove(ge, page, placeholder) ? 1 : 0;
  }
  growTo(page, s + 1);
  page->buildList[s] = placeholder;
  return 1;
}

// Swaps the entry at index with whatever holds the slot of its sequence number and gives the
// displaced entry the number index, so both records still match their slots. A number past the end
// is first brought to the last slot.
void grReArrangeBuildList(GE*, Page* page, thing* placeholder, int index) {
  if (!page || index < 0 || index >= page->buildCount || !gePlaceholder(placeholder) || !gePlaceholder(placeholder)->build)
    return;
  int& s = sequenceOf(placeholder);
  if (s >= page->buildCount) s = page->buildCount - 1;
  if (s < 0) s = 0;
  if (index == s) return;
  thing* there = page->buildList[s];
  page->buildList[s] = placeholder;
  page->buildList[index] = there;
  if (TemplateData* td = gePlaceholder(there); td && td->build) td->build->words[kBuildSequenceWord] = index;
}

// Closes the gap and renumbers what moved: taking slot 1 out of four entries turns 2 into 1 and 3
// into 2. A placeholder that is not in the list changes nothing.
void grDeleteFromBuildList(GE*, Page* page, thing* placeholder) {
  const int slot = grBuildSlotOf(page, placeholder);
  if (slot < 0) return;
  for (int i = slot; i + 1 < page->buildCount; i++) {
    page->buildList[i] = page->buildList[i + 1];
    if (TemplateData* td = gePlaceholder(page->buildList[i]); td && td->build) td->build->words[kBuildSequenceWord] = i;
  }
  page->buildList[--page->buildCount] = nullptr;
}

int gCheckInBuildList(GE*, const Page* page, const thing* t, int* index) {
  *index = 0;
  const GroupData* g = page && t ? geMembers(&page->group) : nullptr;
  for (int i = 0; g && i < g->count; i++)
    if (g->members[i] == t) return *index = i, 1;
  return 0;
}

int grBuildSlotOf(const Page* page, const thing* placeholder) {
  for (int i = 0; page && placeholder && i < page->buildCount; i++)
    if (page->buildList[i] == placeholder) return i;
  return -1;
}

thing* grBuildListEntry(GE* ge, Page* page, int number) {
  if (!page) return nullptr;
  grUseBuildList(ge, page);
  // Numbers 0 and 1 both mean the first slot.
  const int slot = std::max(number, 1) - 1;
  return slot < page->buildCount ? page->buildList[slot] : nullptr;
}

thing* grGetThingFromSequenceList(GE* ge, Page* page, int number, int* subStep) {
  if (subStep) *subStep = 0;
  if (!page) return nullptr;
  grUseBuildList(ge, page);
  const int n = std::max(number, 1);
  int first = 0;
  for (int i = 0; i < page->buildCount; i++) {
    thing* item = page->buildList[i];
    const TemplateData* td = gePlaceholder(item);
    if (!td) continue;
    const int steps = td->part && td->build ? tGetParaLevels(ge, item, td->build->words[kBuildLevelWord]) : 0;
    // The steps before this entry are always fewer than n, so an entry without steps is passed
    // over. With entries of 3, 0 and 2 steps, number 4 lands in the third entry at step 1.
    if (first + steps >= n) {
      if (subStep) *subStep = n - first;
      return item;
    }
    first += steps;
  }
  return nullptr;
}
