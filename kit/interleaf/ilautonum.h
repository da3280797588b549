// Autonumber streams as the kit's writers keep them: a stream has up to eight
// levels, each with a symbol type, a starting and a current value, a display
// kind and a prefix and suffix; the list holds the streams of a document in the
// order they were first defined or used. The Interleaf writers and the Word
// writers number paragraphs and notes with it and write its declarations in
// their own syntax.
#pragma once

#include <cstdint>
#include <vector>

inline constexpr int kIlAutoLevels = 8;
inline constexpr int kIlAutoStreamsMax = 40;

struct IlAutoLevel {
  uint8_t symbol;   // 0 Arabic, 1 upper Roman, 2 lower Roman, 3 upper alpha, 4 lower alpha, 5 text only
  uint8_t start;
  uint8_t current;
  uint8_t display;  // 2 and 3: last level only; 0 and 3: not shown
  uint8_t shown;
  char prefix[40];
  char suffix[40];
};

struct IlAutoStream {
  char name[20];
  char outName[10];
  int levels;
  int used;
  IlAutoLevel level[kIlAutoLevels];
};

class IlAutoStreams {
 public:
  IlAutoStream curr = Default();
  std::vector<IlAutoStream> list;
  int anIndex = 0;

  // "list", one level, every level Arabic (the eighth upper Roman), values 1,
  // display kind 1, suffix ".".
  static IlAutoStream Default();
  int Find(const char* name) const;  // index in the list, or -1
  // Selects a stream by name: a listed one as it stands, else a default stream
  // with a short output name (names of ten characters or more get their first
  // seven and a two-digit counter).
  void Preset(const char* name);
  // A definition ends: the stream replaces the listed one of its name or is
  // appended while fewer than 40 are listed.
  void EndDefinition();
  // A number of the current stream at its level count: the listed stream takes
  // the current level record when it has not shown it yet. Returns the list
  // index, or -1 when the stream is new and 40 are listed.
  int Number();
  // Characters the number at level L occupies (prefixes, suffixes and digits of
  // the levels shown).
  int CountChars(int L) const;
  // After a number at level L: the stream is used, level L counts on, deeper
  // levels return to their starting values.
  void Advance(int L);
  // Whether the level of a listed stream differs from the default stream's.
  static bool LevelDiffers(const IlAutoLevel& a, const IlAutoLevel& d);
};

// Characters a number of a symbol type takes.
int IlAutoSymSize(int symbol, int value);
