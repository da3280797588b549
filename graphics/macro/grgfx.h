// The module's table of graphics documents: each graphic, in a window or not, has a
// unique id (its GFX handle) that macros hold as an integer value and the host keeps
// as the task data of the task that shows or borrows it. The macro built-ins create,
// destroy, hand over, attach, read and write graphics by handle.
#pragma once

#include <cstdint>

#include "kvvalue.h"

struct GE;

// A new graphic of a task (grMainInit with the next id, from 1; ids are never
// reused), appended to the table; returns its id, 0 when memory ran out.
int GrCreateGFX(int task, int mainGraphic);
// The position of the last entry with the id, -1 for none.
int GrRetrieveSlotIndex(int id);
// 0 and the graphic of an id; 23623 when no entry has it, 23618 when it was freed.
int GrRetrieveGFX(int id, int* position, GE** ge);
// Takes the graphic at a position out of the table and frees it.
int GrFreeGFX(GE* ge, int position);
int GrFreeGFXbyUID(int id);
// Empties the graphic and frees its record too: for a graphic no one else can hold.
int GrDestroyGFXbyUID(int id);
GE* KvGetGFXfromPID(int task);
GE* KvGetGFXfromUID(int id);
extern "C" int KvGetPIDfromGFX(int id);
extern "C" void KvFreeGFXbyPID(int task);
void KvFreeGFX(GE* ge);
// The fixed device figures of a window-less graphic (a 75 pixel-per-inch screen).
void gfxDeviceInit(GE* ge);
int GrNumGFX();
GE* GrFetchGFX(int position);
void GfxDumpOne(GE* ge);
void GfxDumpInfo();
int GrCreateMainGFX(GE** ge);
int GrCreateSecondaryGFX(int task, GE** ge);
// The handle of a graphic as a macro value (null for none), and back: 0 and the
// graphic, or GrRetrieveGFX's code; a null handle means the calling macro's window's
// graphic (the task data of the running task's top-level task).
extern "C" KelData KvMakeGFXData(GE* ge);
int extractGraphicFromDataPtr(KelData handle, GE** ge);
extern "C" GE* KvGFXFromData(KelData handle);
GE* KvGFXFromArray(KelData array, int index);
void KvAddGFXToArray(KelData array, int index, GE* ge);
// 0 for the graphic of the calling macro's own graphics window, else 1.
int isDeletableGFX(GE* ge);
void gConvertDotsToUnits(GE* ge, int32_t x, int32_t y, double* ux, double* uy);
extern "C" int grMouseDotsToUnits(int task, int32_t x, int32_t y, double* ux, double* uy);
extern "C" KelData grPackageMouseData(int b1, int b2, int b3);
extern "C" KelData gConvertUnitsToDots(KelData handle, KelData numbers, int32_t* out);

// The macro built-ins (argument array in; 0, or non-zero after raising).
extern "C" {
int KelbCreateGraphic(KelData args);
int KelbDestroyGraphic(KelData args);
int KelbAssignGraphic(KelData args);
int KelbLoadGraphic(KelData args);
int KelbGetGraphic(KelData args);
// A second argument selects the source: true, [1] is image data; else a path.
int KelbReadRasterInfo(KelData args, KelData fromData);
int KelbReadGraphicFile(KelData args);
int KelbReadGraphicBuffer(KelData args);
int KelbWriteGraphicBuffer(KelData args);
int KelbWriteGraphicFile(KelData args);
}

// Reads a native or pixel-image document file into a graphic, which keeps its own
// name; 0 or the code (raised for the access and lock errors).
int grReadGEorPXFile(GE* ge, const char* path, int explicitFlag, int readOnly, int option, const char* displayName,
                     int nonNative, int nonNativeValue, int pixelImage);
