// A slide's build list: the order its placeholders appear in a show, kept in the page
// as slots indexed by each placeholder's sequence number.
#pragma once

struct GE;
struct Page;
struct thing;

void grClearBuildList(GE* ge, Page* page);
// Makes the list again from the placeholders that have a build record and their
// build flag set, each at its sequence number.
void grGenerateBuildList(GE* ge, Page* page);
// The page's list as it stands, made first when it is empty or no longer the page's
// own (a copied page, a thing that left the page).
void grUseBuildList(GE* ge, Page* page);
// One entry: added at its sequence number, taken out, moved from its slot `index` to
// the slot of its sequence number. Adding fails (0) when the list is full.
int grAddToBuildList(GE* ge, Page* page, thing* placeholder);
void grDeleteFromBuildList(GE* ge, Page* page, thing* placeholder);
void grReArrangeBuildList(GE* ge, Page* page, thing* placeholder, int index);
// The thing's index in the page's thing list: 1 when found, else 0 and index 0.
int gCheckInBuildList(GE* ge, const Page* page, const thing* t, int* index);
// The slot of the placeholder in the list, -1 when it has none.
int grBuildSlotOf(const Page* page, const thing* placeholder);
// The entry at a 1-based place of the list (0 taken as 1), made on demand; null past it.
thing* grBuildListEntry(GE* ge, Page* page, int number);
// The placeholder at a step (0 taken as 1) of the show's steps: the list
// made on demand, each entry counting its text levels; the step within it in *subStep.
thing* grGetThingFromSequenceList(GE* ge, Page* page, int number, int* subStep);
