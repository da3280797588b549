// Word fields: the stack of fields being read while the text is written, the
// gathering of each field's instruction, and what the instruction makes of the
// field in the Dedir document (a Dedir field with its method text, an inserted
// character, or plain text).
#pragma once

#include <cstdint>
#include <string>

#include "w6notes.h"

struct FilterGlobal;

// Dedir field types the filter writes.
constexpr int W6_FLD_DATE = 1, W6_FLD_TIME = 2, W6_FLD_SERIES = 3, W6_FLD_LOCAL_INSET = 7, W6_FLD_INCLUDE = 8,
              W6_FLD_GLOSSARY = 9, W6_FLD_INDEX = 12, W6_FLD_MACRO = 16, W6_FLD_HYPHEN = 18,
              W6_FLD_PAGE_NUMBER = 19, W6_FLD_PAGE_COUNT = 20;
// Word field type codes the evaluator knows.
constexpr int W6_FLT_SET = 6, W6_FLT_SEQ = 12, W6_FLT_NUMPAGES = 26, W6_FLT_DATE = 31, W6_FLT_TIME = 32,
              W6_FLT_PAGE = 33, W6_FLT_INCLUDE = 36, W6_FLT_ASK = 38, W6_FLT_FILLIN = 39, W6_FLT_AUTONUM = 54,
              W6_FLT_SYMBOL = 57, W6_FLT_EMBED = 58, W6_FLT_INCLUDEPICTURE = 67, W6_FLT_HYPERLINK = 88,
              W6_FLT_LISTNUM = 90, W6_FLT_SHAPE = 95;
// The deepest nesting held; a field inside the last one is not held, and its text
// passes as the enclosing field's result.
constexpr int W6_FIELD_STACK_MAX = 20;

// An embedded object's description from its EMBED instruction: application, class
// and version, and the object's type and subtype by them.
struct W6EmbedInfo {
  std::string application = "OLE", objectClass, version;
  int type = 7, subtype = 3;
};

struct W6FieldEntry {
  // The field's table and story start, and the index of its last mark met.
  const FieldTable* table = nullptr;
  int32_t storyStart = 0;
  int32_t beginIndex = 0;
  FLD begin{};
  // The instruction gathered so far, while hasInstruction.
  bool hasInstruction = false;
  std::string instruction;
  int keepResult = 1;
  int fieldType = 0;
  int dateFormat = 0;
  std::string method;
  // A field found by its text alone (its begin mark is not in the table), and one
  // whose index field has already been closed.
  bool dead = false, closed = false;
  // The embedded object the field holds, once its instruction was evaluated.
  bool hasEmbed = false;
  W6EmbedInfo embed;
  // The storage number of the object its separator names, or -1.
  int32_t objectId = -1;
  // A SHAPE field (a drawing placed in the line), and whether its result's drawing
  // anchor was met: the picture character after it is only the drawing's stand-in.
  bool shape = false, shapeAnchored = false;
};

// The field table of the story holding cp and that story's first CP; null beyond
// the last story.
const FieldTable* W6FieldTableOf(FilterGlobal* g, int32_t cp, int32_t* storyStart);

// The marks: a begin mark at cp, a separator at cp, an end mark.
void BeginReadField(FilterGlobal* g, int32_t cp);
void EndReadFieldInstr(FilterGlobal* g, int32_t cp);
void EndReadField(FilterGlobal* g);
// Evaluates the top field's instruction as it stands and opens its Dedir field.
void W6FinishFieldInstr(FilterGlobal* g);
// What the field reader does with one character at cp inside a field: 1 when the
// text writer writes it, 0 when the reader took it (instruction) or drops it.
int W6FieldChar(FilterGlobal* g, int32_t cp, unsigned ch);
// 1 when a picture or symbol character at the current place is written.
int W6FieldWritesSpecial(FilterGlobal* g);
// The end of a piece of text at cpAfter: a Word 97 instruction that reaches the
// character before its next mark is complete.
void W6FieldTextEnd(FilterGlobal* g, int32_t cpAfter);
// Offers a dropped piece of a dead field's text to the index-field test.
void W6DeadFieldText(FilterGlobal* g, const std::string& text);
// True while characters go through the field reader.
bool W6InField(FilterGlobal* g);
// Empties the stack (the start of a conversion or the end of a paragraph that
// left instructions open).
void W6ResetFields(FilterGlobal* g);
void W6DropOpenInstructions(FilterGlobal* g);
// Ends every open Dedir field and empties the stack (the end of a story).
void W6CloseFields(FilterGlobal* g);

void InsertFieldType(FilterGlobal* g);
void W6InsertSoftHyphenField(FilterGlobal* g);

void W6EvalFieldInstr(FilterGlobal* g, const FieldTable* table, const FLD* fld, const char* instruction);
int W8EvalFieldInstr(FilterGlobal* g, const FieldTable* table, const FLD* fld, const char* instruction);

// The Word field type code of a dead field's text and where its argument starts.
int get_dead_field(const char* text, const char** argument);
void W8EvalDeadField(FilterGlobal* g, const char* argument, int kind);

int W6GetDateFieldType(const char* instruction);
std::string W6GetSeriesName(const char* instruction);
std::string GetSeriesFieldStr(FilterGlobal* g, const char* instruction);
std::string W6GetIncludeField_filename(const char* instruction);
// The character code (-1 none), the font name ("" none) and size (0 none).
void W6GetSymFieldFontAndChar(const char* instruction, int* code, std::string* font, int* size);
bool is_link_instr(FilterGlobal* g, const char* instruction);
// The path of a picture-link instruction, or "" when it is none.
std::string W6GetFldLinkPath(FilterGlobal* g, const char* instruction);
// The description of an EMBED instruction: "OLE", "" and "" (type 7) when it is
// none.
W6EmbedInfo get_embed_field_info(FilterGlobal* g, const char* instruction);
// Whether the instruction's first word is the embedding keyword of the document's
// language, or "EMBED".
bool is_embed_instr(FilterGlobal* g, const char* instruction);
// The SHAPE field whose result is being written, or null.
W6FieldEntry* W6ShapeResult(FilterGlobal* g);
// True inside the result of an EMBED field.
bool W6InEmbedField(FilterGlobal* g);
// The object number of the innermost field's separator (-1 when none), and setting it.
int32_t W6FieldObject(FilterGlobal* g);
void W6SetFieldObject(FilterGlobal* g, int32_t objectId);
// The object character of an embedded object that is not converted: the
// placeholder with the innermost field's description.
void insert_embed_field_info(FilterGlobal* g);
// The embedded object objectId: converted by the host into an inset when it can be
// (0), else its placeholder unless silent (non-zero).
int InsertEmbeddedObj(FilterGlobal* g, int32_t objectId, bool silent = false);
// The method of a HYPERLINK instruction; false when it makes no field.
bool W8HyperlinkMethod(const char* instruction, std::string* method);
// One argument of a method text as the field compiler reads it back: a plain word
// or a plain quoted word as written, anything else quoted with its quotes and
// backslashes escaped.
std::string W6MethodArgument(const std::string& value);
