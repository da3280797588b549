// The host's side of KEL data files: the safe writer, the full reader (header,
// comments, entry blocks and objects, errors as macro errors), reading for editing,
// and the macro built-ins and array helpers over KEL values that go with them.
// Built-ins take their argument array (borrowed) and return a new value.
#pragma once

#include <string>
#include <vector>

#include "kvvalue.h"

// ---- writing --------------------------------------------------------------------------

// Writes a data file so that the old content stays whole until the new one is:
// returns 0 or the error code when returnErrors is set, else raises the macro error.
// Options: [comment lines, group access code, others access code, file information].
int KvKelbWriteDataFile(KelData path, KelData value, KelData options, int returnErrors);

// ---- reading ---------------------------------------------------------------------------

// Parses a data file held in memory. The text is a block from the task heap (malloc)
// and is freed here, also when the text is malformed (macro error 4135 "Not Kel
// data"). With a header, *comments gets the comment texts and *info the file
// information [encoding, version, docType, writerVersion, minVersion, cText];
// without one both are null. Either out-parameter may be null.
KelData KelReadDataAndInfoFromBuffer(int task, char* text, int length, KelData* info, KelData* comments);
KelData KelReadDataFromBuffer(int task, char* text, int length);
// Reads a file whole and parses it; a read failure raises the system error with the path.
KelData KelReadDataFile(const char* path);

// ---- entry blocks and objects ------------------------------------------------------------

// The host's entry block for a name: one per name for the life of the process, handed
// out as a borrowed (marked) value, so freeing a value that holds one leaves it alone.
KelData KelHostEntry(const std::string& name);
// A new object of the class named last in the chain (outermost ancestor first). The
// host keeps one class per chain; the object's handle names it.
KelData KelHostMakeObject(const std::vector<std::string>& chain);
// The class chain of an object, outermost ancestor first; empty for a foreign object.
std::vector<std::string> KelHostClassChain(KelData object);

// ---- macro built-ins ------------------------------------------------------------------------

KelData KelbWriteDataFile(KelData args);  // [path, value, options] -> null
KelData KelbReadDataFile(KelData args);   // [path] -> the value
KelData KvfReadKelFile(KelData args);     // [path, raw flag] -> [options, value]
KelData KelbReadFile(KelData args);       // [path] -> array of the file's lines

KelData KelbIsNull(KelData args);
KelData KelbIsNumber(KelData args);
KelData KelbIsString(KelData args);
KelData KelbIsArray(KelData args);
KelData KelbIsBinary(KelData args);
KelData KelbIsObject(KelData args);
KelData KelbIsEntry(KelData args);
KelData KelbArraySize(KelData args);
KelData KelbBinarySize(KelData args);

// Application and object data files are kept by no module of this host: these do nothing.
KelData KelbWriteAppFile(KelData args);
KelData KelbReadAppFile(KelData args);
KelData KelWriteObjectDataFile(KelData args);
KelData KelReadObjectDataFile(KelData args);
void WriteOneObjectContent(KelData object);

// ---- array helpers ---------------------------------------------------------------------------

// Store a new value at the index; each returns the array, which may have moved.
KelData KelAddBinaryToArray(KelData array, int index, int n, const void* bytes);
KelData KelAddNumToArray(KelData array, int index, int value);
KelData KelAddDblToArray(KelData array, int index, double value);
KelData KelAddStrToArray(KelData array, int index, const char* text);

// Element as a number, value (borrowed) or text; an index out of range or a null
// array gives 0, null or ""; a non-array raises macro error 4116.
long LongFromArray(KelData array, int index);
int IntFromArray(KelData array, int index);
double DblFromArray(KelData array, int index);
KelData AnyFromArray(KelData array, int index);
const char* StrFromArray(KelData array, int index);
