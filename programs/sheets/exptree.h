// The export program's formula reading: its token reader over the dump's formula
// text (with the argument rewrites some targets need in the text itself), and the
// tree operations its writers share on the trees the shared builder makes: moving
// through a tree, finding and rewriting a call's arguments, visiting nodes of a
// kind, and printing a tree back as dump formula text.
#pragma once

#include <cstdint>
#include <string>

#include "formtree.h"

namespace expo {

// The token text pool of one formula.
constexpr int OUTSTR_SIZE = 4091;
extern char outstr[OUTSTR_SIZE];
extern int outP;
// Set when a formula could not be read whole (its tokens overflow the pool, a "#"
// is not closed, a backslash starts a token, the parentheses do not balance, or
// the tree needs more nodes than the pool holds); the writers then give the
// formula's fallback instead of a tree.
extern bool formulaBroken;

// Reads one token at text into token; the position after it, or null at the end
// (the token then unchanged). After a rewrite the position lies in the rewritten
// text, which replaces the rest of the formula.
const char* Gettok(const char* text, FToken* token);
// Text at the "(" of a call: the rewritten call followed by the rest.
std::string reorderpForFVPV(const char* text);
void matchFuncArg(char* text);
std::string KvToLotFPVALArg(const char* text);

// Builds the tree of the formula text; the root's index (0 for none or for a
// broken formula, with formulaBroken set).
uint16_t KvBuildTree(const char* text);
uint16_t AddNode(int16_t kind, const char* text);
uint16_t DownLeft(uint16_t node);
uint16_t DownRight(uint16_t node);
uint16_t TraverseSeq(uint16_t node, const char* path);
uint16_t FindArg(uint16_t head, int k, uint16_t* holder, int* side);
int IncArg(uint16_t call, int k, int delta);
int IncArg1(uint16_t call, int16_t* status);
int DecArg1(uint16_t call, int16_t* status);
int IncArg2(uint16_t call, int16_t* status);
int DecArg2(uint16_t call, int16_t* status);
int IncArg3(uint16_t call, int16_t* status);
int DecArg3(uint16_t call, int16_t* status);
int IncArg23(uint16_t call, int16_t* status);
int DecArg23(uint16_t call, int16_t* status);
void TransArgs(uint16_t call, const int* order);
int TransArgs21(uint16_t call, int16_t* status);
int TransArgs312(uint16_t call, int16_t* status);
int TransArgs231(uint16_t call, int16_t* status);
uint16_t InsertNewArg(uint16_t call, int16_t kind, const char* text, int position);
void ExecOnNodeType(uint16_t node, int16_t kind, void (*function)(uint16_t));
// Prints the subtree into out (room for the whole text); the length written.
int KvPrintTree(uint16_t node, char* out);
// The number of arguments of a call node.
int ArgCount(uint16_t call);
// A text that lives until the program ends.
const char* KeepText(const std::string& text);

}  // namespace expo
