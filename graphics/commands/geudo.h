// The document's parts (user-defined objects) and the exact transforms of the
// selection. Each command answers 0 or the catalogue message that refuses it.
#pragma once

#include <cstdint>

struct GE;
struct Point;

// cvt.xform.flags while an exact rotation by 90 degrees runs.
constexpr uint32_t kXformExact90 = 0x40;

// A part from the marked things: 23563 with no usable selection, 23625 for a name of
// digits only, 23624 for a name another part has. An empty name makes "part" and
// three digits.
int createUDO(GE* ge, const char* name, int clickToPlace);
// The part of the current tool renamed (1 when the tool is no part).
int modifyUDO(GE* ge, const char* name, int clickToPlace);
int deleteUDO(GE* ge);
int countUDO(GE* ge, int* count);
// 1 when entry a's name sorts after entry b's (a prefix sorts first).
int udo_before(GE* ge, int a, int b);
void sortUDO(GE* ge);
// 23554 for a factor beyond 32767 or nearer 0 than 1/32767.
int scaleExact(GE* ge, double fx, double fy);
// 23570 for a selection over 23000 units wide or high.
int rotateExact(GE* ge, double degrees);
// Pulls short bends of a point list towards their chords; non-zero when a point moved.
int smooth(GE* ge, Point* points, int count);
void smoothStrokes(GE* ge);

// The link list: the name of a 0-based entry (null outside the list); a new link of
// the name (its 1-based number, 0 for an empty name; the undo step is given up);
// whether a page's sound uses link n; and link n removed, the later ones renumbered,
// unless a page or a chart uses it (then non-zero).
const char* getNameFromLinkList(GE* ge, int index);
int verifyLinkName(GE* ge, const char* name);
int checkPagesforLinks(GE* ge, int link);
int checkLinks(GE* ge, int link);
