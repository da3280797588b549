// What the host tells about a file before a document takes it in: whether data
// read from a file are usable (the enciphered body of a suite document deciphered
// in place), the kind of document a file holds with the application that opens it,
// and whether this release reads the file's format version.
#pragma once

#include "kvvalue.h"

// A suite document whose header carries the enciphered mark cannot be read while
// no cipher is installed, or when the cipher refuses the body.
constexpr int KV_ERR_ENCIPHERED = 10416;

// The cipher of enciphered documents is the installation's: decrypt deciphers the
// body (the bytes after the header line) in place and answers 0 or a code. None is
// built in.
struct KvDocumentCipher {
  int (*decrypt)(char* bytes, int length);
};
const KvDocumentCipher* KvSetDocumentCipher(const KvDocumentCipher* cipher);

// Data read from a file made usable in place: a buffer that is not an enciphered
// suite document comes back unchanged (0); an enciphered one is deciphered and its
// header's mark blanked so that the line keeps its length (0), or KV_ERR_ENCIPHERED
// (or the cipher's code) with the buffer unchanged. task is the heap the buffer
// lives in; deciphering never moves it.
int KvDecryptBuffer(char* buffer, int length, int task);

// The document type of a Word 97 to 2003 file (a compound file with a "WordDocument"
// stream): the Word import filter reads it.
constexpr int KV_DOC_MSWORD97 = 39;

// The suite's document type of a file: a suite document's header type, a foreign
// spreadsheet by its name, pictures and word-processor files by their first bytes,
// 0 for plain text; -1 for other bytes or a file that cannot be read (errno set).
int KvRecognizeDocType(const char* path);

// "RECOGNIZE_FILE_INFO@" (path) → [document type, application type, conversion
// text, application text]: the type -1 and the application 0 when not known, the
// texts empty (the conversion is the document type's); null for a file that cannot
// be read.
KelData KvRecognizeFileInfo(KelData args);
// "READ_VERSION_CHECK$" (path) → true when this release reads the file: a suite
// document whose header asks for no newer reader, or a file of another kind. A
// file that cannot be read raises its system error.
KelData KvReadVersionCheck(KelData args);
