// The suite's document header and trailer lines, the current format version, and the
// 7-bit escapes with which every suite text format stores bytes outside printable
// ASCII. Every reader and writer of a suite text document (Dedir, graphics,
// spreadsheet dump, macro data files) goes through these routines for its first and
// last line.
#pragma once

#include <cstddef>
#include <cstdint>

// The decoded header line. minVersion is the second number of VERSION=, writerVersion
// the third.
struct AFileInfo {
  int32_t encoding;       // 1: body escaped into 7 bits ("ENCODING=7BIT"); 0: "NONE"
  int32_t version;        // format version of the document
  int32_t writerVersion;  // version of the program that wrote it
  int32_t minVersion;     // oldest reader version that can read it
  int32_t docType;        // kind code, 151 when no kind word was recognised
  const char* cText;      // value of the "C" item, or null
  int32_t encrypted;      // 1 with "ENCRYPTED=ON"
};

// Document kind codes.
enum : int32_t {
  A_DOC_ASCII = 0,
  A_DOC_RIVAD = 200,
  A_DOC_GRAPHICS = 201,
  A_DOC_SPREADSHEETS = 203,
  A_DOC_MACROS = 204,
  A_DOC_RASTER = 206,
  A_DOC_EQUATIONS = 207,
  A_DOC_KELARRAY = 210,
  A_DOC_QUERYDATA = 211,
  A_DOC_BUILDER = 213,
  A_DOC_OBJCLASS = 214,
  A_DOC_BUILDER_DISTRIBUTION = 215,
  A_DOC_KELTABLE = 216,
  A_DOC_BUILDER_TURBO = 217,
  A_DOC_HEX = 219,
  A_DOC_MENUBAR = 220,
  A_DOC_UNKNOWN = 151,
};

// Status codes of header parsing.
enum : int {
  A_HDR_NEWER = 10409,     // header read, but it needs a newer reader
  A_HDR_NONE = 10410,      // not a header line
  A_HDR_STARLINE = 10415,  // a "*" line that is not a header
};

constexpr int A_CURRENT_VERSION = 500;
// Room for any header line the writers make, with its terminator.
constexpr int A_HEADER_LINE_SIZE = 100;

int AGetCurrentVersion();
int AGetDefaultFileInfo(AFileInfo* info);
int AFileInfoFromHeader(const char* line, AFileInfo* info);
void AFileHeaderFromInfo(const AFileInfo* info, char* out);
void AFileHeaderFromInfoV3(const AFileInfo* info, char* out);
char* AFileEnderFromInfo(const AFileInfo* info, char* out);
const char* ADocTypeTokFromCode(int code);
int ADocIsCurRev(const char* path);
int AFileValidateHeaders(const char* buffer, int length);
void AFileGetBuffer(const char* buffer, int length, const char** bodyStart, int* bodyLength);
void KvOverrideEncryptionHeader(char* buffer, int length);

// 7-bit escapes. A flag points to the document's encoding field; given and zero means
// "copy unchanged". Results count the characters written, terminator not counted.
int NormalizeOut(const char* in, char* out, int size, const int32_t* flag);
int KvNormalizeOut(const char* in, char* out, int size, const int32_t* flag, int newlineSwitch);
int FileNormalizeOut(const char* in, char* out, int size, const int32_t* flag, int newlineSwitch);
int NormalizeOut16(const uint16_t* in, char* out, int size, const int32_t* flag);
// NormalizeOut a byte at a time, for a writer that puts the escaped form out as it
// makes it: the form of c (a newline stands for itself) into item, room for 4; its
// length.
int NormalizeOutItem(char c, char* item, const int32_t* flag);
int NormalizeIn(const char* in, char* out, int size, const int32_t* flag);
int NormalizeIn16(const char* in, uint16_t* out, int size, const int32_t* flag);

// Backslash quoting of quoted strings.
void encodeMBText(char* out, const char* in);
void decodeMBText(char* text);
void encodeWText(uint16_t* out, const uint16_t* in);
void decodeWText(uint16_t* text);
