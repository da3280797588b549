// Series fields: their numbers in the numbering styles and their values, and the
// list labels (glossary fields showing a bullet or a series field) brought up to
// date the way the window's evaluation brings them, for programs that have no
// window.
#pragma once

#include <cstdint>
#include <string>

#include "wpdoc.h"
#include "wpnumfmt.h"

// The SERIES bead of the name in the style section, or 0.
int EdFindSeriesByName(WPX* wp, const char* name);
// Appends one level's number (with the level's separator first when asked); a
// level not numbered turns the whole text into "???".
void wpNumGen(WPX* wp, std::string* text, int level, const int32_t* values, const int32_t* formats,
              const char (*separators)[31], bool withSeparator);
// The value of a series field: prefix, level text, the number (with the higher
// levels' numbers for a multi-level series), level text and suffix; 0 or 19463
// for a level above 9.
int EdEvalNumberField(WPX* wp, int fieldStart, EdBead*** value);

// The value of a note's reference field numbered in its series (its mark), set
// as a superscript; the codes of EdEvalNumberField, or 19474 without a series.
int WpEvalNoteMark(WPX* wp, int fieldStart, EdBead*** value);
// Sets the texts of a value as superscripts, as a note's mark shows.
void WpSuperscriptValue(EdBead** value);

// Evaluates the fields out of date that make a list's labels: a series field, and
// a glossary field whose glossary holds texts and series fields (a bullet or a
// number, as the Word filter writes list labels), in the order of the document,
// so that each number counts on from the series' number before it in its flow;
// and the marks of notes numbered in a series, which the print shows numbered so.
// The number of glossary and series fields left out of date: a glossary holding
// other content, or a series level that cannot be shown.
int WpEvaluateListLabels(WPX* wp);
