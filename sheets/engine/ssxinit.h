// Creation and release of a spreadsheet context and its document: the start-up
// sequence of a new context and the freeing of everything it holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ssx.h"

// A new context for the task, with an empty document of one sheet; null when the
// task heap gives no memory.
SSX* initSS(int task);
// The document set-up: the object table, the document record and the separators.
void ssInitDocStuff(SSX* ctx);
// Frees the colour table's names and entries and leaves it empty.
void freeColorMap(SSX* ctx, SSColorTable* table);
// Frees the texts of a header's or footer's lines and leaves the lines empty.
void freeHfLines(SSX* ctx, SSHfPart (&lines)[HF_LINES][HF_PARTS]);
// Frees the document: its objects, pools and attribute pool.
void SSFreeDocSpecificStuff(SSX* ctx);
// Frees the context with its document, windows and buffers.
void ssFreeSSXObj(SSX* ctx);
// Frees what the printing code keeps on a context (its preview and inset state); the
// printing code installs it when it first keeps any.
extern void (*ssFreePrintStateHook)(SSX* ctx);
// What the objects and charts keep on a document, freed with it: the chart records'
// names, groups and series, the record of the next object to place, the windows'
// lists of shown objects and each sheet's objects. The code that makes each installs
// its release; with nothing installed none was made.
struct SSReleaseHooks {
  void (*charts)(SSX* ctx);
  void (*placing)(SSX* ctx);
  void (*winObjs)(SSX* ctx, SSWin* win, int count);
  void (*sheetObjs)(SSX* ctx, int sheet);
};
extern SSReleaseHooks SSReleaseParts;

// A task's context made with the module's start-up as well: the language test, the
// once-per-module set-up, the profile and the document's work buffer and scratch
// arrays. initSS alone (the programs and tests) reads no profile.
SSX* initSS(int task, bool readProfile);
// The context set-up both share: readSettings (null: the print settings only) runs
// before the document is made.
SSX* ssNewContext(int task, void (*readSettings)(SSX*));
void ssReInitDocStuff(SSX* ctx);
// The work buffer, the scratch arrays and the screen measures of a task's document.
void initTaskDoc(SSX* ctx);
// Replaces a text field of the context with a task-heap copy (null: none).
void ssSetTaskText(SSX* ctx, char** field, const char* text);

// ---- the registry of contexts -----------------------------------------------------
// Every context the module holds, in creation order, by a uid that is never reused
// in the process (the first is 1).
int32_t SSCreateSSX(int task, int mainFlag);
SSX* SSCreateMainSSX(int task);
// The registry itself, in creation order.
std::vector<SSX*>& ssContextRegistry();
int SSRetrieveSlotIndex(int32_t uid);
// 0 with the index and the context, -1 for an unknown uid.
int SSRetrieveSSX(int32_t uid, int* index, SSX** ctx);
extern "C" int SSGetSSXFromUid(int32_t uid, SSX** ctx);
extern "C" int SSFreeSSXbyUID(int32_t uid);
int KvFreeSSXbyUID(int32_t uid);
// Frees every context the task owns (the host calls it when the task ends).
extern "C" void KvFreeSSXbyPID(int task);
// The task that owns the context, 0 for an unknown uid.
int KvGetPIDfromSSX(int32_t uid);
// The registry's size and its entry at an index (for tests and the event loop).
int SSNumContexts();
SSX* SSContextAt(int index);

// Loads a native file, or a dump held in memory, into the context (which may hold a
// document already: it is replaced). The status of the load.
int16_t ssLoadCorvexFile(SSX* ctx, const char* path, const char* basePath);
int16_t ssLoadCorvexBuffer(SSX* ctx, const char* basePath, const char* data, size_t length);
// The display's scratch arrays of a document, and the preparation of a save.
void CrtTemps(SSX* ctx);
void DelTemps(SSX* ctx);
void SaveMem(SSX* ctx, int recalc);
// The character cell of the screen: column and row gaps of 3 pixels.
void SSInitPixMills(SSX* ctx);

// ---- services for other modules ----------------------------------------------------
extern "C" int16_t SSXReadFile(int32_t uid, const char* path, const char* basePath);
extern "C" int SSXWriteFile(int32_t uid, const char* path);
// Context services by the sub-code in element 0 of the argument array (see the .cpp).
extern "C" uintptr_t ssXUtil(uintptr_t args);
extern "C" uintptr_t ssPackageInsetObject(uintptr_t a, uintptr_t b, uintptr_t c);
extern "C" const char* SSGetEditTypeFaceStr();
