// The text of a list built step by step in a show: one step's record with the steps
// still to come transparent and those shown before dimmed.
#pragma once

#include <cstdint>

struct GE;
struct thing;
struct Kvtext;
struct BuildInfo;

// Build record words this text reads: bit 0 of the flags builds from the last step,
// bits 1 and 2 dim the steps shown (1 hide, 2 a dim colour); the level counted as a
// step and the dim colour's index.
constexpr uint32_t kBuildReverse = 0x01;
constexpr int kBuildLevelWord = 1, kBuildDimColourWord = 4;

// Recolours the characters first .. first + count of a record of the text box.
void tRecolorText(GE* ge, Kvtext* text, thing* box, int32_t first, int32_t count, int colour);
void tSetTransparentColor(GE* ge, Kvtext* text, thing* box, const BuildInfo* build, int unused, int32_t first,
                          int32_t count);
// Dims the steps shown before the step (1-based); *first and *count the range after them.
void tDimTextStrings(GE* ge, Kvtext* text, thing* box, const BuildInfo* build, int step, int32_t* first,
                     int32_t* count);
// The character range of a step, which build step of the text it is and how many there are.
int32_t tGetIndicesForCurLevel(GE* ge, Kvtext* text, const BuildInfo* build, int step, int32_t* start, int32_t* end,
                               int* buildStep, int* stepCount);
void tDrawCurrentLevel(GE* ge, Kvtext* text, thing* box, const BuildInfo* build, int step, int hideOthers);
// A record (of the document's memory) of the box for one step: the earlier steps dimmed
// and the rest unseen; tDrawBuildText3 shows the current step alone.
Kvtext* tDrawBuildText(GE* ge, thing* box, const BuildInfo* build, int step);
Kvtext* tDrawBuildText3(GE* ge, thing* box, const BuildInfo* build, int step);
