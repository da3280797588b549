// The text of a list built step by step in a show: one step's record with the steps
// still to come transparent and those shown before dimmed.
#pragma once

#include <cstdint>

struct GE;
struct thing;
struct Kvtext;
struct BuildInfo;

// The build record: bit 0 of the flags builds from the last step, bits 1 and 2 dim
// the steps shown (1 hide, 2 a dim colour). Its words, in the order the document
// writes them: the transition, the build rule (the level counted as a step), the
// size, the delay, the dim colour's index, the sequence number (the place in the
// slide's build list), the throttle, and the sound: its flags (bit 0 on, bits 1-2
// the source: 1 a linked file, 2 embedded data), its link number (1-based) and volume.
constexpr uint32_t kBuildReverse = 0x01;
constexpr int kBuildTransitionWord = 1, kBuildLevelWord = 2, kBuildSizeWord = 3, kBuildDelayWord = 4,
              kBuildDimColourWord = 5, kBuildSequenceWord = 6, kBuildThrottleWord = 7, kBuildAudioFlagsWord = 8,
              kBuildAudioLinkWord = 9, kBuildAudioVolumeWord = 10;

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
