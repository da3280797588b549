// The revision-2.1 Dedir document: a 7-bit "Mash" archive of a header line, a
// member directory and the members' bytes back to back. This module holds what a
// reader and a writer of the archive share: the header and directory lines, the
// member kinds, the line discipline of every text member (80-character physical
// lines, continuation backslashes, the "." line), the escapes, and the record
// language of "1.mm" down to the tokens and field values.
//
// Everything here reads from an archive held in memory; every number the archive
// announces is checked against the bytes that are there before it is used.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The numbered errors of the converter; the message texts and statuses are the
// program's (docrevup.cpp). Thrown by the reader and the parser.
enum DW_ErrorNumber {
  DW_ERR_ARGS = 0,
  DW_ERR_BAD_ARGS = 1,
  DW_ERR_OPEN_INPUT = 2,
  DW_ERR_NOT_MASH = 3,
  DW_ERR_CORRUPT = 4,
  DW_ERR_MEMORY = 5,
  DW_ERR_INSET = 6,
  DW_ERR_INSET_SIZE = 7,
  DW_ERR_READ_INPUT = 8,
  DW_ERR_NO_INSET = 9,
  DW_ERR_LINE_TOO_LONG = 10,
  // "Error reading inset." raised as fatal: a graphics inset the codec cannot convert.
  DW_ERR_INSET_FATAL = 11,
};
struct DW_Error {
  DW_ErrorNumber number;
  std::string detail{};  // what the message alone does not say: the file and the system's reason
};

// The header line's fixed text and the revision digit it must carry.
constexpr const char* kMashHeaderLead = "2278791755874641370";
constexpr int kMashRevision = 6;
// The header line of an archive of count members, as the writer puts it.
std::string DW_MashHeaderLine(int count);
// The directory line of one member, as the writer puts it.
std::string DW_MashDirectoryLine(long size, const std::string& name);

// The longest member name a directory line carries, and the longest logical line.
constexpr size_t kMashNameMax = 51;
constexpr size_t kMashLineMax = 2041;
// The physical line width: a writer puts at most 79 characters of a logical line
// on one physical line.
constexpr size_t kMashPhysicalLine = 80;

struct DW_Member {
  long offset = 0;  // of the member's first byte in the archive
  long size = 0;
  std::string name;
};

// The member count of the header line (the first line, at most 81 characters read),
// or -1 when the line does not match or its revision digit is not 6. *next is set to
// the offset after the line.
int DW_ProcessDocHeader(std::string_view archive, long* next);
// The directory that follows the header at offset at: count lines, each of a size
// and a name. False when a line does not match, a size is negative, or a member
// reaches beyond the archive. The members' offsets are filled in.
bool DW_ReadDirectory(std::string_view archive, long at, int count, std::vector<DW_Member>* members);

// Member kinds by the components of the member's name (split at "/").
enum DW_MemberKind { DW_MEMBER_OTHER, DW_MEMBER_DOCINFO, DW_MEMBER_MAIN, DW_MEMBER_PFA, DW_MEMBER_INSET };
struct DW_MemberName {
  DW_MemberKind kind = DW_MEMBER_OTHER;
  int docType = 0;          // of an inset member: 150, 201, 203 or 204
  std::string insetName;    // the first component that is no kind
  std::string secondName;   // a second such component
};
DW_MemberName DW_ClassifyMember(const std::string& name);

// The line reader of one member. DW_InputLine gives the next logical line, joined
// from its physical lines and escape-decoded, or false at the member's end; a
// logical line over 2041 characters throws DW_ERR_LINE_TOO_LONG.
struct DW_LineInput {
  std::string_view data;  // the member's bytes (the archive from the member's start)
  long size = 0;          // the member's size
  long count = 0;         // characters read so far
  size_t pos = 0;
  bool ended = false;
  long lineNumber = 0;
  std::string line;
};
void DW_StartMember(DW_LineInput* in, std::string_view archive, const DW_Member& member);
bool DW_InputLine(DW_LineInput* in);

// Decodes the escapes of a logical line in place.
void DW_CvtEscapedText(std::string* line);
// The escaped form of a text, which DW_CvtEscapedText gives back: a backslash, a
// tab and a line feed become their two-character escapes.
std::string DW_EscapeText(std::string_view text);
// The same appended to out.
void DW_AppendEscapedText(std::string* out, std::string_view text);

// The writer's side of the line discipline: logical lines (each ended by a line
// feed) go out as physical lines of at most 79 characters and a continuation
// backslash, and a physical line of a lone "." is padded with 79 characters "1".
// The column carries over between calls, so a record may be written in pieces.
struct DW_MashLineWriter {
  std::string* out = nullptr;
  size_t column = 0;
  bool dotOnly = false;
  void put(std::string_view text);
  // The text and a line feed: put(text) and put("\n").
  void putLine(std::string_view text);
};

// A tokenizer cursor: tokens split at one delimiter outside double quotes (a quote
// after a backslash opens or closes nothing); two delimiters in a row give an empty
// token. DW_UtilStrTok gives false at the end.
struct DW_Tok {
  std::string_view rest;
  bool done = true;
};
void DW_TokStart(DW_Tok* t, std::string_view text);
bool DW_UtilStrTok(DW_Tok* t, char delimiter, std::string_view* token);
// The last token of the text.
std::string_view DW_UtilGetLastTok(std::string_view text, char delimiter);

// A record code: first letter times 256 plus the second.
constexpr int DW_Code(const char c[3]) { return (static_cast<unsigned char>(c[0]) << 8) | static_cast<unsigned char>(c[1]); }

// One record of "1.mm" and the readers of its fields and values.
struct DW_Record {
  int code = 0;           // 0 for a line shorter than two characters
  std::string_view data;  // the text after the two code letters
  DW_Tok fields;          // level 1: the record's fields
  DW_Tok values;          // level 2: the current field's values
};
void DW_SetRecord(DW_Record* r, std::string_view line);
// The next field code of the record, 0 when there is none.
int DW_GetField(DW_Record* r);
// Values: -1 (or false for the string) when the field has no further value.
int DW_GetInt(DW_Record* r);
int DW_GetBool(DW_Record* r);
bool DW_GetString(DW_Record* r, std::string* text);
int DW_GetChar(DW_Record* r);
std::vector<int> DW_GetIntArray(DW_Record* r);
std::vector<std::string> DW_GetStringArray(DW_Record* r);
std::vector<std::pair<int, int>> DW_GetIntCharArray(DW_Record* r);
std::vector<std::pair<int, int>> DW_GetIntIntArray(DW_Record* r);
std::vector<int> DW_GetCharArray(DW_Record* r);

// The bytes of a "T8" text: hexadecimal digit pairs, a pair may be a blank and one
// digit. Zero bytes are dropped (a text holds none).
std::string DW_DecodeHexText(std::string_view digits);
