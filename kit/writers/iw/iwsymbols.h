// The glyph names that PageScript text streams carry directly as stream
// commands, shared by the writer and the reader.
#pragma once

namespace iw {

// A name is matched as a whole word and by case: "Alpha" and "alpha" are separate entries, and
// "sigma" is also the start of "sigma1", as "less" is of "lessequal". The list runs in groups
// (Greek letters, symbols, ligatures, accented letters, accents) and isn't sorted overall, as
// "zeta" stands before "aleph", so a lookup has to scan it or build its own index; a binary search
// would miss names. The length comes from the initialiser and no null pointer ends the list, so
// walk it with a range-for or its array size. The names carry no leading slash.
inline constexpr const char* kStreamSymbols[] = {
    "Alpha", "Beta", "Chi", "Delta", "Epsilon", "Eta", "Gamma", "Iota", 
    "Kappa", "Lambda", "Mu", "Nu", "Omega", "Omicron", "Phi", "Pi", 
    "Psi", "Rho", "Sigma", "Tau", "Theta", "Upsilon", "Upsilon1", "Xi", 
    "Zeta", "alpha", "beta", "chi", "delta", "epsilon", "eta", "gamma", 
    "iota", "kappa", "lambda", "mu", "nu", "omega", "omega1", "omicron", 
    "phi", "phi1", "pi", "psi", "rho", "sigma", "sigma1", "tau", 
    "theta", "theta1", "upsilon", "xi", "zeta", "aleph", "ampersand", "angle", 
    "angleleft", "angleright", "approxequal", "arrowleft", "arrowright", "arrowup", "arrowdown", "arrowboth", 
    "arrowdblleft", "arrowdblright", "arrowdblup", "arrowdbldown", "arrowdblboth", "arrowhorizex", "arrowvertex", "asteriskmath", 
    "bar", "braceex", "braceleft", "braceleftbt", "braceleftmid", "bracelefttp", "braceright", "bracerightbt", 
    "bracerightmid", "bracerighttp", "bracketleft", "bracketleftbt", "bracketleftex", "bracketlefttp", "bracketright", "bracketrightbt", 
    "bracketrightex", "bracketrighttp", "bullet", "carriagereturn", "cent", "circlemultiply", "circleplus", "club", 
    "colon", "comma", "congruent", "copyright", "copyrightsans", "copyrightserif", "currency", "dagger", 
    "daggerdbl", "degree", "diamond", "divide", "dotmath", "element", "ellipses", "emptyset", 
    "equal", "equivalence", "exclam", "exclamdown", "existential", "florin", "fraction", "gradient", 
    "greater", "greaterequal", "heart", "infinity", "integral", "integralbt", "integralex", "integraltp", 
    "intersection", "less", "lessequal", "logicaland", "logicalor", "logicalnot", "lozenge", "minus", 
    "minute", "multiply", "notelement", "notequal", "notsubset", "numbersign", "ordfeminine", "ordmasculine", 
    "paragraph", "parenleft", "parenleftbt", "parenleftex", "parenlefttp", "parenright", "parenrightbt", "parenrightex", 
    "parenrighttp", "partialdiff", "percent", "period", "periodcentered", "perpendicular", "perthousand", "plus", 
    "plusminus", "product", "propersubset", "propersuperset", "proportional", "question", "questiondown", "quotedblleft", 
    "quotedblright", "quotesingle", "quotedblbase", "quotesinglbase", "radical", "radicalex", "reflexsubset", "reflexsuperset", 
    "register", "registersans", "registerserif", "second", "section", "semicolon", "similar", "slash", 
    "space", "spade", "sterling", "suchthat", "summation", "therefore", "trademark", "trademarksans", 
    "trademarkserif", "underscore", "union", "universal", "weierstrass", "yen", "Ifraktur", "Rfraktur", 
    "ifraktur", "rfraktur", "AE", "OE", "ae", "oe", "fi", "fl", 
    "Aacute", "Acircumflex", "Adieresis", "Agrave", "Aring", "Atilde", "Ccedilla", "Eacute", 
    "Ecircumflex", "Edieresis", "Egrave", "Lslash", "Ntilde", "Iacute", "Icircumflex", "Idieresis", 
    "Igrave", "Oacute", "Ocircumflex", "Odieresis", "Ograve", "Oslash", "Otilde", "Scaron", 
    "Uacute", "Ucircumflex", "Udieresis", "Ugrave", "Ydieresis", "Zcaron", "aacute", "acircumflex", 
    "adieresis", "agrave", "aring", "atilde", "ccedilla", "eacute", "ecircumflex", "edieresis", 
    "egrave", "lslash", "ntilde", "iacute", "icircumflex", "idieresis", "igrave", "oacute", 
    "ocircumflex", "odieresis", "ograve", "oslash", "otilde", "scaron", "uacute", "ucircumflex", 
    "udieresis", "ugrave", "ydieresis", "zcaron", "acute", "breve", "caron", "cedilla", 
    "circumflex", "dieresis", "dotaccent", "dotlessi", "germandbls", "grave", "guillemotleft", "guillemotright", 
    "guilsinglleft", "guilsinglright", "hungarumlaut", "macron", "ring", "tilde", "ogonek"
};

}  // namespace iw
