// The output layer of the kit's MIF writers: statement brackets with their
// indentation, string arguments with MIF's escapes, the three kinds of measure
// (integers, inches, points), the switch between the target and the writer's
// temporary file, and the conversion of stream measures into twips and
// thousandths of an inch. Other writers of the kit link these instead of copying
// them; the state they share is the writer's column size and temporary file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

namespace mifw {

// Nesting depth of open statements, characters on the current output line and
// the last character written.
extern int CommandLevel;
extern int Column;
extern int LastChOut;
// 1 while output goes to TempFile.
extern int OutToTemp;
extern FILE* TempFile;
// The end-of-statement comment: "  #End of " and the name of the last top-level
// statement opened.
extern char mifCommands[121];
// 0: top-level statements close without the end-of-statement comment (the
// earlier generation of the format).
extern int EndComments;
// Size of one column unit (stream unit codes 0 and 9) in twips and thousandths.
extern int ColTwips;
extern int TabColSize;

// Output to the temporary file is buffered: FlushTemp writes it out (before the
// file's position is taken or the file is read). SetOutStd flushes as well.
void FlushTemp();
void SetOutStd();
void SetOutTemp();
void PutOutCh(int c);
void PutOutString(const char* s);
// n characters that need no escape, as they are.
void PutOutRun(const uint8_t* s, size_t n);
// Exactly n newlines (none for n below 1); the column count restarts.
void PutLineEnd(int n);
void ResetEndComment();

// "<name " and the text after it; what comes before the ">" that closes the
// statement.
void StartCommand(std::string_view name, std::string_view after = {});
void EndCommand(std::string_view before = {});
// " `s'" with a backslash before every greater-than sign.
void PutStringArg(const char* s);
// One character of a String statement with MIF's escapes; others dropped.
void PutTextChar(int c);
void PutOutNum(int32_t n);
void PutOutThous(int32_t v);  // thousandths of an inch, written in inches
void PutOutTwips(int32_t t);  // twips, written in points
void PutOutPts(int32_t h);    // hundredths of a point
void PutYesNo(int b);

// The current record's value converted from the unit code to twips or thousandths.
int32_t SetTwipsValue(int unit);
int32_t SetThousValue(int unit);

// A statement of one argument, written whole: a keyword, text as it stands
// (its leading blank included), a string, a number, inches, points from twips
// and from hundredths of a point. The names need not end in a null.
void PutKeyword(std::string_view name, std::string_view word);
void PutArgText(std::string_view name, std::string_view text);
void PutNamedArg(std::string_view statement, std::string_view name);
void PutNumArg(std::string_view statement, int32_t v);
void PutThousArg(std::string_view statement, int32_t v);
void PutTwipsArg(std::string_view statement, int32_t t);
void PutPtsArg(std::string_view statement, int32_t h);

}  // namespace mifw
