// The document's colour table: COLOR beads in the style section define the named
// colours that text, border and shading attributes refer to. Adding, deleting,
// modifying and replacing colours (each an undoable step), their macro forms, and
// the brightness that decides which of two meeting borders is drawn.
#pragma once

#include "kvvalue.h"
#include "wpdoc.h"

void EdPutColor(WPX* wp, const WpColorDef* def);
void WpConvertColorTableToBeads(WPX* wp);
void WpAddColor(WPX* wp, WpColorDef* def);
void WpDeleteColor(WPX* wp, const char* name);
void WpModifyColor(WPX* wp, const char* oldName, WpColorDef* def);
void wpUpdateBeadColor(WPX* wp, const char* oldName, const char* newName);
int WpBrightnessFromColor(WPX* wp, const WpColorDef* def);

// Macro form: an array of the name and the cyan, magenta, yellow and black values.
KelData WpKelColorFromColor(WPX* wp, const WpColorDef* def);
void WpColorFromKelColor(WPX* wp, KelData color, WpColorDef* def);
KelData WpKelGetColorTable(WPX* wp);
void WpKelSetColorTable(WPX* wp, KelData colors);
void WpKelModifyColor(WPX* wp, KelData name, KelData color);
void WpKelAddColor(WPX* wp, KelData color);
void WpKelDeleteColor(WPX* wp, KelData name);
