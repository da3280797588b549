// The character tables of the Interleaf modules.
#include "ilchars.h"

static const IlCharName kIlSymbolsChars[] = {
    {"ps1", 0x1}, {"ps2", 0x13}, {"ps3", 0x4}, {"ps4", 0x6}, {"ps5", 0x7}, {"ps6", 0x8},
    {"ps7", 0xa}, {"ps8", 0xb}, {"ps9", 0xc}, {"sub1", 0x31}, {"sup1", 0x21}, {"sub2", 0x32},
    {"sup2", 0x40}, {"sub3", 0x33}, {"sup3", 0x23}, {"sub4", 0x34}, {"sup4", 0x24},
    {"sub5", 0x35}, {"sup5", 0x25}, {"sub6", 0x36}, {"sup6", 0x5e}, {"sub7", 0x37},
    {"sup7", 0x26}, {"sub8", 0x38}, {"sup8", 0x2a}, {"sub9", 0x39}, {"sup9", 0x28},
    {"sub0", 0x30}, {"sup0", 0x29}, {"squareopenshadow", 0x2d}, {"degree", 0x5f},
    {"squareshadow", 0x3d}, {"quoteleftdbl", 0x5c}, {"quoterightdbl", 0x7c},
    {"bulletopenshadow", 0x60}, {"bulletshadow", 0x7e}, {"account", 0x71}, {"careof", 0x51},
    {"section", 0x77}, {"paragraph", 0x57}, {"copyrightserif", 0x65}, {"copyrightsans", 0x45},
    {"registerserif", 0x72}, {"registersans", 0x52}, {"trademarkserif", 0x74},
    {"trademarksans", 0x54}, {"arrowblackup", 0x79}, {"triangleup", 0x59},
    {"bulletfouropen", 0x75}, {"squarefouropen", 0x55}, {"minute", 0x69}, {"second", 0x49},
    {"sterling", 0x6f}, {"yen", 0x4f}, {"florin", 0x70}, {"fraction", 0x50}, {"dagger", 0x5b},
    {"daggersans", 0x7b}, {"daggerdbl", 0x5d}, {"daggerdblsans", 0x7d}, {"arrowblackleft", 0x61},
    {"triangleleft", 0x41}, {"bulletfour", 0x73}, {"bulletsmall", 0x53}, {"bulletopen", 0x64},
    {"bullet", 0x44}, {"bulletlargeopen", 0x66}, {"bulletlarge", 0x46}, {"squarefour", 0x67},
    {"smallestsquareblack", 0x47}, {"squareopen", 0x68}, {"smallsquareblack", 0x48},
    {"squarelargeopen", 0x6a}, {"squareblack", 0x4a}, {"starsmallopen", 0x6b},
    {"starsmall", 0x4b}, {"staropen", 0x6c}, {"star", 0x4c}, {"asteriskthree", 0x3b},
    {"asterisklarge", 0x3a}, {"arrowblackright", 0x27}, {"triangleright", 0x22},
    {"diamondblack", 0x7a}, {"lozengeopen", 0x5a}, {"lozenge", 0x7a}, {"spade", 0x78},
    {"heart", 0x63}, {"heartopen", 0x43}, {"club", 0x76}, {"ballot", 0x56},
    {"arrowblackdown", 0x62}, {"triangledown", 0x42}, {"check", 0x6e}, {"prescription", 0x6d},
    {"handleft", 0x2c}, {"handright", 0x2e}, {"male", 0x2f}, {"female", 0x3f}, {"blackbot", 0x47}, {nullptr, 0}};
static const IlCharName kIlSymbolAChars[] = {
    {"congruent", 0x40}, {"existential", 0x24}, {"bottom", 0x5e}, {"ps1", 0x31}, {"ps2", 0x32},
    {"ps3", 0x33}, {"ps4", 0x34}, {"ps5", 0x35}, {"ps6", 0x36}, {"ps7", 0x37}, {"ps8", 0x38},
    {"ps9", 0x39}, {"sub1", 0x31}, {"sup1", 0x31}, {"sub2", 0x32}, {"sup2", 0x32}, {"sub3", 0x33},
    {"sup3", 0x33}, {"sub4", 0x34}, {"sup4", 0x34}, {"sub5", 0x35}, {"sup5", 0x35},
    {"sub6", 0x36}, {"sup6", 0x36}, {"sub7", 0x37}, {"sup7", 0x37}, {"sub8", 0x38},
    {"sup8", 0x38}, {"sub9", 0x39}, {"sup9", 0x39}, {"sub0", 0x30}, {"sup0", 0x30},
    {"theta", 0x71}, {"Theta", 0x51}, {"omega", 0x77}, {"Omega", 0x57}, {"epsilon", 0x65},
    {"Epsilon", 0x45}, {"rho", 0x72}, {"Rho", 0x52}, {"tau", 0x74}, {"Tau", 0x54}, {"psi", 0x79},
    {"Psi", 0x59}, {"upsilon", 0x75}, {"Upsilon", 0x55}, {"iota", 0x69}, {"Iota", 0x49},
    {"omicron", 0x6f}, {"Omicron", 0x4f}, {"pi", 0x70}, {"Pi", 0x50}, {"therefore", 0x5c},
    {"bar", 0x7c}, {"radicalex", 0x60}, {"similar", 0x7e}, {"alpha", 0x61}, {"Alpha", 0x41},
    {"sigma", 0x73}, {"Sigma", 0x53}, {"delta", 0x64}, {"Delta", 0x44}, {"phi", 0x66},
    {"Phi", 0x46}, {"gamma", 0x67}, {"Gamma", 0x47}, {"eta", 0x68}, {"Eta", 0x48}, {"phi1", 0x6a},
    {"theta1", 0x4a}, {"kappa", 0x6b}, {"Kappa", 0x4b}, {"lambda", 0x6c}, {"Lambda", 0x4c},
    {"suchthat", 0x27}, {"universal", 0x22}, {"zeta", 0x7a}, {"Zeta", 0x5a}, {"xi", 0x78},
    {"Xi", 0x58}, {"chi", 0x63}, {"Chi", 0x43}, {"omega1", 0x76}, {"sigma1", 0x56},
    {"beta", 0x62}, {"Beta", 0x42}, {"nu", 0x6e}, {"Nu", 0x4e}, {"mu", 0x6d}, {"Mu", 0x4d}, {nullptr, 0}};
static const IlCharName kIlSymbolBChars[] = {
    {"Ifraktur", 0x31}, {"max", 0x21}, {"spade", 0x32}, {"arrowdblboth", 0x40},
    {"lessequal", 0x33}, {"arrowdblleft", 0x23}, {"minute", 0x34}, {"acute", 0x34},
    {"arrowdblup", 0x24}, {"degree", 0x35}, {"arrowdblright", 0x25}, {"fractionbar", 0x36},
    {"arrowdbldown", 0x5e}, {"florin", 0x37}, {"lozengeopen", 0x26}, {"infinity", 0x38},
    {"Upsilon1", 0x2a}, {"approxequal", 0x39}, {"angleleft", 0x28}, {"ellipsis", 0x30},
    {"registersans", 0x29}, {"angle", 0x2d}, {"gradient", 0x5f}, {"arrowup", 0x3d},
    {"plusminus", 0x2b}, {"intersection", 0x5c}, {"union", 0x7c}, {"logicalnot", 0x60},
    {"min", 0x7e}, {"notelement", 0x71}, {"element", 0x51}, {"bullet", 0x77},
    {"copyrightsans", 0x57}, {"square", 0x77}, {"smallcirc", 0x77}, {"arrowboth", 0x65},
    {"trademarksans", 0x45}, {"diamond", 0x72}, {"summation", 0x52}, {"bracerighttp", 0x74},
    {"parenlefttp", 0x54}, {"multiply", 0x79}, {"parenleftex", 0x59}, {"arrowleft", 0x75},
    {"parenleftbt", 0x55}, {"bracerightmid", 0x69}, {"bracketlefttp", 0x49},
    {"carriagereturn", 0x6f}, {"arrowdown", 0x4f}, {"notequal", 0x70}, {"divide", 0x50},
    {"register", 0x5b}, {"copyright", 0x7b}, {"registerserif", 0x5b}, {"copyrightserif", 0x7b},
    {"trademark", 0x5d}, {"product", 0x7d}, {"trademarkserif", 0x5d}, {"reflexsubset", 0x61},
    {"bracerightbt", 0x41}, {"club", 0x73}, {"bracketleftex", 0x53}, {"partialdiff", 0x64},
    {"bracketleftbt", 0x44}, {"circlemultiply", 0x66}, {"bracelefttp", 0x46}, {"heart", 0x67},
    {"braceleftmid", 0x47}, {"bracketrightex", 0x68}, {"braceleftbt", 0x48}, {"emptyset", 0x6a},
    {"braceex", 0x4a}, {"bracketrightbt", 0x6b}, {"apple", 0x4b}, {"Rfraktur", 0x6c},
    {"angleright", 0x4c}, {"propersuperset", 0x3b}, {"integral", 0x3a}, {"arrowhorizex", 0x27},
    {"arrowright", 0x22}, {"arrowvertex", 0x7a}, {"integraltp", 0x5a}, {"circleplus", 0x78},
    {"integralex", 0x58}, {"propersubset", 0x63}, {"notsubset", 0x43}, {"weierstrass", 0x76},
    {"dotmath", 0x56}, {"equivalence", 0x62}, {"integralbt", 0x42}, {"reflexsuperset", 0x6e},
    {"parenrighttp", 0x4e}, {"proportional", 0x6d}, {"parenrightex", 0x4d}, {"second", 0x2c},
    {"parenrightbt", 0x3c}, {"greaterequal", 0x2e}, {"bracketrighttp", 0x3e}, {"radical", 0x2f},
    {"aleph", 0x3f}, {"floorleft", 0x44}, {"floorright", 0x6b}, {"ceilleft", 0x49},
    {"ceilright", 0x3e}, {"blackbot", 0x77}, {"square", 0x77}, {nullptr, 0}};
static const IlCharName kIlMathAChars[] = {
    {"infinity", 0x31}, {"arrowright", 0x21}, {"notless", 0x32}, {"fraction", 0x40},
    {"notgreater", 0x33}, {"arrowdown", 0x23}, {"emptyset", 0x34}, {"arrowboth", 0x24},
    {"approach", 0x1d}, {"basebar", 0x35}, {"lessdbl", 0x25}, {"angle", 0x36}, {"angle2", 0x5e},
    {"complex", 0x37}, {"greaterdbl", 0x26}, {"natural", 0x38}, {"real", 0x39},
    {"anglemeasured", 0x28}, {"primelarge", 0x30}, {"arrowupbentleft", 0x2d}, {"precede", 0x1e},
    {"Ifraktur", 0x3d}, {"follow", 0x1f}, {"notequal", 0x1c}, {"number", 0x71},
    {"equivalence", 0x11}, {"followequal", 0x17}, {"ceilright", 0x65}, {"bulletopen", 0x5},
    {"than", 0x5}, {"del", 0x72}, {"contourint", 0x74}, {"lessequal", 0x14}, {"minus", 0x79},
    {"approxequal", 0x19}, {"arrowhorizex", 0x79}, {"greaterequal", 0x15}, {"greater", 0x69},
    {"circleminus", 0x9}, {"gradient", 0x6f}, {"bullet", 0xf}, {"radical", 0x70},
    {"arrowtwoleftright", 0x7b}, {"dotmath", 0x1}, {"integral", 0x73}, {"ceilleft", 0x64},
    {"backslash", 0x4}, {"braceleft", 0x66}, {"plusminus", 0x6}, {"braceright", 0x67},
    {"minusplus", 0x7}, {"less", 0x68}, {"circleplus", 0x8}, {"bar", 0x6a},
    {"circlemultiply", 0xa}, {"parallel", 0x6b}, {"circledivide", 0xb}, {"bracketdblleft", 0x6c},
    {"circledot", 0xc}, {"aleph", 0x3b}, {"logicalnot", 0x3a}, {"approximate", 0x27},
    {"arrowup", 0x22}, {"arrowleft", 0x7a}, {"similar", 0x18}, {"floorright", 0x63},
    {"asteriskmath", 0x3}, {"precedeequal", 0x16}, {"floorleft", 0x62}, {"multiply", 0x2},
    {"Delta", 0x6e}, {"topsmall", 0xe}, {"bracketdblright", 0x6d}, {"divide", 0xd},
    {"Rfraktur", 0x3c}, {"arrowupbentright", 0x2e}, {"top", 0x3e}, {"mapsto", 0x2f},
    {"slash", 0x3f}, {nullptr, 0}};
static const IlCharName kIlMathBChars[] = {
    {"intersectionsquare", 0x71}, {"arrowdblboth", 0x77}, {"propersuperset", 0x65},
    {"reflexsubsetsquare", 0x72}, {"arrowdblright", 0x74}, {"existential", 0x79},
    {"arrowdblup", 0x75}, {"suchthat", 0x69}, {"max", 0x6f}, {"unionsquare", 0x70},
    {"mirrorassert", 0x61}, {"arrowdblleft", 0x73}, {"propersubset", 0x64},
    {"reflexsubset", 0x66}, {"reflexsuperset", 0x67}, {"element", 0x68}, {"notelement", 0x6a},
    {"union", 0x6b}, {"intersection", 0x6c}, {"therefore", 0x7a}, {"universal", 0x78},
    {"perpendicular", 0x63}, {"arrowdbldown", 0x76}, {"assert", 0x62}, {"min", 0x6e},
    {"unionplus", 0x6d}, {nullptr, 0}};
static const IlCharName kIlMathExtChars[] = {
    {"parenleft4", 0x31}, {"parenright4", 0x32}, {"brackleft4", 0x33}, {"brackright4", 0x34},
    {"brackleftbt4", 0x35}, {"floorleft4", 0x35}, {"brackrightbt4", 0x36}, {"floorright4", 0x36},
    {"bracklefttp4", 0x37}, {"ceilleft4", 0x37}, {"brackrighttp4", 0x38}, {"ceilright4", 0x38},
    {"braceleft4", 0x39}, {"braceleft3", 0x28}, {"braceright4", 0x30}, {"braceright3", 0x29},
    {"angleleft4", 0x2d}, {"diagup", 0x5f}, {"angleright4", 0x3d}, {"diagdown", 0x2b},
    {"bar4", 0x60}, {"brackex", 0x7e}, {"radical4", 0x5c}, {"radicalex4", 0x7c},
    {"radical1", 0x71}, {"radical2", 0x51}, {"radical3", 0x11}, {"contourint1", 0x77},
    {"contourint2", 0x57}, {"contourint3", 0x17}, {"summation1", 0x65}, {"summation2", 0x45},
    {"summation3", 0x5}, {"product1", 0x72}, {"product2", 0x52}, {"product3", 0x12},
    {"integral1", 0x74}, {"integral2", 0x54}, {"integral3", 0x14}, {"union1", 0x79},
    {"union2", 0x59}, {"union3", 0x19}, {"intersection1", 0x75}, {"intersection2", 0x55},
    {"intersection3", 0x15}, {"unionsquare1", 0x69}, {"unionsquare2", 0x49},
    {"unionsquare3", 0x9}, {"min1", 0x6f}, {"min2", 0x4f}, {"min3", 0xf}, {"max1", 0x70},
    {"max2", 0x50}, {"max3", 0x10}, {"parallel4", 0x5b}, {"slash4", 0x5d}, {"parenleft1", 0x61},
    {"parenleft2", 0x41}, {"parenleft3", 0x1}, {"parenright1", 0x73}, {"parenright2", 0x53},
    {"parenright3", 0x13}, {"brackleft1", 0x64}, {"brackleft2", 0x44}, {"brackleft3", 0x4},
    {"brackright1", 0x66}, {"brackright2", 0x46}, {"brackright3", 0x6}, {"brackleftbt1", 0x67},
    {"brackleftbt2", 0x47}, {"brackleftbt3", 0x7}, {"floorleft1", 0x67}, {"floorleft2", 0x47},
    {"floorleft3", 0x7}, {"brackrightbt1", 0x68}, {"brackrightbt2", 0x48}, {"brackrightbt3", 0x8},
    {"floorright1", 0x68}, {"floorright2", 0x48}, {"floorright3", 0x8}, {"bracklefttp1", 0x6a},
    {"bracklefttp2", 0x4a}, {"bracklefttp3", 0xa}, {"ceilleft1", 0x6a}, {"ceilleft2", 0x4a},
    {"ceilleft3", 0xa}, {"brackrighttp1", 0x6b}, {"brackrighttp2", 0x4b}, {"brackrighttp3", 0xb},
    {"ceilright1", 0x6b}, {"ceilright2", 0x4b}, {"ceilright3", 0xb}, {"radical4", 0x27},
    {"radicalex4", 0x22}, {"braceright1", 0x7a}, {"braceleft2", 0x5a}, {"braceleft1", 0x78},
    {"braceright2", 0x58}, {"angleleft1", 0x63}, {"angleleft2", 0x43}, {"angleleft3", 0x3},
    {"angleright1", 0x76}, {"angleright2", 0x56}, {"angleright3", 0x16}, {"bar1", 0x62},
    {"bar2", 0x42}, {"bar3", 0x2}, {"parallel1", 0x6e}, {"parallel2", 0x4e}, {"parallel3", 0xe},
    {"slash1", 0x6d}, {"slash2", 0x4d}, {"slash3", 0xd}, {nullptr, 0}};
static const IlCharName kIlGreekChars[] = {
    {"theta", 0x71}, {"Theta", 0x51}, {"omega", 0x77}, {"Omega", 0x57}, {"epsilon", 0x65},
    {"Epsilon", 0x45}, {"rho", 0x72}, {"Rho", 0x52}, {"tau", 0x74}, {"Tau", 0x54}, {"psi", 0x79},
    {"Psi", 0x59}, {"upsilon", 0x75}, {"Upsilon", 0x55}, {"iota", 0x69}, {"Iota", 0x49},
    {"omicron", 0x6f}, {"Omicron", 0x4f}, {"pi", 0x70}, {"Pi", 0x50}, {"product", 0x50},
    {"alpha", 0x61}, {"Alpha", 0x41}, {"sigma", 0x73}, {"Sigma", 0x53}, {"summation", 0x53},
    {"delta", 0x64}, {"Delta", 0x44}, {"phi", 0x66}, {"Phi", 0x46}, {"gamma", 0x67},
    {"Gamma", 0x47}, {"eta", 0x68}, {"Eta", 0x48}, {"kappa", 0x6b}, {"Kappa", 0x4b},
    {"lambda", 0x6c}, {"Lambda", 0x4c}, {"zeta", 0x7a}, {"Zeta", 0x5a}, {"chi", 0x78},
    {"Chi", 0x58}, {"xi", 0x63}, {"Xi", 0x43}, {"beta", 0x62}, {"Beta", 0x42}, {"nu", 0x6e},
    {"Nu", 0x4e}, {"mu", 0x6d}, {"Mu", 0x4d}, {nullptr, 0}};
const IlCharName kIlHighPSChars[] = {
    {"space", 0x20}, {"exclam", 0x21}, {"quotedblright", 0x22}, {"numbersign", 0x23},
    {"percent", 0x25}, {"ampersand", 0x26}, {"quotesingle", 0x27}, {"parenleft", 0x28},
    {"parenright", 0x29}, {"asteriskmath", 0x2a}, {"plus", 0x2b}, {"comma", 0x2c},
    {"minus", 0x2d}, {"period", 0x2e}, {"0", 0x30}, {"1", 0x31}, {"2", 0x32}, {"3", 0x33},
    {"4", 0x34}, {"5", 0x35}, {"6", 0x36}, {"7", 0x37}, {"8", 0x38}, {"9", 0x39}, {"colon", 0x3a},
    {"semicolon", 0x3b}, {"less", 0x3c}, {"equal", 0x3d}, {"greater", 0x3e}, {"question", 0x3f},
    {"braceleft", 0x7b}, {"bar", 0x7c}, {"bracketright", 0x5d}, {"bracketleft", 0x5b},
    {"underscore", 0x5f}, {"quotesingleleft", 0x60}, {"quotesinglleft", 0x60},
    {"braceright", 0x7d}, {"quotedbl", 0x7f}, {"quotedblleftpretty", 0x7f},
    {"quotedblleft", 0x7f}, {"ring", 0xba}, {"exclamdown", 0xa1}, {"cent", 0xa2},
    {"sterling", 0xa3}, {"lire", 0xa3}, {"currency", 0xa4}, {"yen", 0xa5}, {"paragraph", 0xb6},
    {"logicalor", 0x7c}, {"logicaland", 0x26}, {"dotmath", 0xb7}, {"section", 0xa7},
    {"periodcentered", 0xb7}, {"dieresis", 0xaf}, {"questiondown", 0xbf}, {"dieresis", 0xa8},
    {"fraction", 0x2f}, {"florin", 0x130}, {"agrave", 0xe0}, {"Agrave", 0xc0}, {"aacute", 0xe1},
    {"Aacute", 0xc1}, {"acircumflex", 0xe2}, {"Acircumflex", 0xc2}, {"atilde", 0xe3},
    {"Atilde", 0xc3}, {"adieresis", 0xe4}, {"Adieresis", 0xc4}, {"aring", 0xe5}, {"Aring", 0xc5},
    {"ae", 0xe6}, {"AE", 0xc6}, {"ccedilla", 0xe7}, {"Ccedilla", 0xc7}, {"egrave", 0xe8},
    {"Egrave", 0xc8}, {"eacute", 0xe9}, {"Eacute", 0xc9}, {"ecircumflex", 0xea},
    {"Ecircumflex", 0xca}, {"edieresis", 0xeb}, {"Edieresis", 0xcb}, {"igrave", 0xec},
    {"Igrave", 0xcc}, {"iacute", 0xed}, {"Iacute", 0xcd}, {"icircumflex", 0xee},
    {"Icircumflex", 0xce}, {"idieresis", 0xef}, {"Idieresis", 0xcf}, {"ntilde", 0xf1},
    {"Ntilde", 0xd1}, {"ograve", 0xf2}, {"Ograve", 0xd2}, {"oacute", 0xf3}, {"Oacute", 0xd3},
    {"ocircumflex", 0xf4}, {"Ocircumflex", 0xd4}, {"otilde", 0xf5}, {"Otilde", 0xd5},
    {"odieresis", 0xf6}, {"Odieresis", 0xd6}, {"oslash", 0xf8}, {"Oslash", 0xd8},
    {"ugrave", 0xf9}, {"Ugrave", 0xd9}, {"uacute", 0xfa}, {"Uacute", 0xda}, {"ucircumflex", 0xfb},
    {"Ucircumflex", 0xdb}, {"udieresis", 0xfc}, {"Udieresis", 0xdc}, {"ydieresis", 0xff},
    {"germandbls", 0xdf}, {"dagger", 0x114}, {"daggerdbl", 0x115}, {"OE", 0x135}, {"oe", 0x139},
    {"hairspace", 0x101}, {"thinspace", 0x102}, {"figurespace", 0x103}, {"enspace", 0x104},
    {"emspace", 0x105}, {"hyphen", 0x106}, {"endash", 0x107}, {"emdash", 0x10a},
    {"perthousand", 0x11f}, {"ordmasculine", 0xba}, {"dotmath", 0xb7}, {"macron", 0xaf},
    {"ordfeminine", 0xaa}, {"quotesinglbase", 0x2c}, {"quotedblbase", 0x118},
    {"guillemotleft", 0xab}, {"guillemotright", 0xbb}, {"guilsinglleft", 0x116},
    {"guilsinglright", 0x117}, {"tilde", 0x7e}, {"dotaccent", 0xb7}, {nullptr, 0}};
const IlCharName kIlCenturyChars[] = {
    {"plusminus", 0xb1}, {"barbroken", 0xa6}, {"copyrightserif", 0xa9}, {"copyright", 0xa9},
    {"registerserif", 0xae}, {"register", 0xae}, {"degree", 0xb0}, {"frac14", 0xbc},
    {"frac12", 0xbd}, {"frac34", 0xbe}, {"Eth", 0xd0}, {"eth", 0xf0}, {"Yacute", 0xdd},
    {"Thorn", 0xde}, {"thorn", 0xfe}, {"yacute", 0xfd}, {"IJ", 0x132}, {"ij", 0x136}, {nullptr, 0}};

const IlCharName kIlStdLowChars[] = {
    {"thinspace", 0x1}, {"emspace", 0x4}, {"enspace", 0x13}, {"sterling", 0xC}, {"section", 0x1B},
    {"dotmath", 0x1C}, {"cent", 0x1D}, {"endash", 0x1E}, {"emdash", 0x1F}, {"ampersand", 0x26},
    {"angleleft", 0x3C}, {"angleright", 0x3E}, {"asterisk", 0x2A}, {"asteriskmath", 0x2A}, {"braceleft", 0x7B},
    {"braceright", 0x7D}, {"bracketleft", 0x5B}, {"bracketright", 0x5D}, {"caret", 0x5E}, {"circumflex", 0x5E},
    {"colon", 0x3A}, {"comma", 0x2C}, {"dollar", 0x24}, {"equal", 0x3D}, {"exclam", 0x21}, {"greater", 0x3E},
    {"hyphen", 0x2D}, {"less", 0x3C}, {"logicaland", 0x26}, {"logicalor", 0x7C}, {"minus", 0x2D},
    {"numbersign", 0x23}, {"parenleft", 0x28}, {"parenright", 0x29}, {"percent", 0x25}, {"period", 0x2E},
    {"plus", 0x2B}, {"question", 0x3F}, {"quotesingle", 0x27}, {"quotesinglleft", 0x60}, {"quotedbl", 0x22},
    {"quotedblleft", 0x7F}, {"quotedblright", 0x22}, {"semicolon", 0x3B}, {"slash", 0x2F}, {"space", 0x20},
    {"tilde", 0x7E}, {"underscore", 0x5F}, {"linehor", 0x5F}, {"linevert", 0x7C}, {"cross", 0x7C},
    {"linehordbl", 0x5F}, {"linevertdbl", 0x7C}, {"crossdbl", 0x7C}, {"teedown", 0x5F}, {"teedbldown", 0x5F},
    {"teedowndbl", 0x5F}, {"teedbldowndbl", 0x5F}, {"teeleft", 0x7C}, {"teedblleft", 0x7C},
    {"teeleftdbl", 0x7C}, {"teedblleftdbl", 0x7C}, {"teeright", 0x7C}, {"teedblright", 0x7C},
    {"teerightdbl", 0x7C}, {"teedblrightdbl", 0x7C}, {"teeup", 0x5F}, {"teedblup", 0x5F}, {"teeupdbl", 0x5F},
    {"teedblupdbl", 0x5F}, {"cornertopleft", 0x20}, {"cornertopdblleft", 0x20}, {"cornertopleftdbl", 0x20},
    {"cornertopdblleftdbl", 0x20}, {"cornertopright", 0x20}, {"cornertopdblright", 0x20},
    {"cornertoprightdbl", 0x20}, {"cornertopdblrightdbl", 0x20}, {"cornerbotleft", 0x7C},
    {"cornerbotdblleft", 0x7C}, {"cornerbotleftdbl", 0x7C}, {"cornerbotdblleftdbl", 0x7C},
    {"cornerbotright", 0x7C}, {"cornerbotdblright", 0x7C}, {"cornerbotrightdbl", 0x7C},
    {"cornerbotdblrightdbl", 0x7C}, {nullptr, 0}};

const IlCharName kIlStdHighChars[] = {
    {"ring", 0x30}, {"plusminus1", 0x31}, {"exclamdown", 0x21}, {"cent", 0x22}, {"sterling", 0x23},
    {"currency", 0x24}, {"yen", 0x25}, {"paragraph", 0x36}, {"logicalor", 0x26}, {"dotmath", 0x37},
    {"section", 0x27}, {"periodcentered", 0x37}, {"dieresis", 0x28}, {"copyright", 0x29},
    {"ordmasculine", 0x3A}, {"ordfeminine", 0x2A}, {"guillemotright", 0x3B}, {"guillemotleft", 0x2B},
    {"frac14", 0x3C}, {"frac12", 0x3D}, {"frac34", 0x3E}, {"register", 0x2E}, {"questiondown", 0x3F},
    {"macron", 0x2F}, {"agrave", 0x60}, {"Agrave", 0x40}, {"aacute", 0x61}, {"Aacute", 0x41},
    {"acircumflex", 0x62}, {"Acircumflex", 0x42}, {"atilde", 0x63}, {"Atilde", 0x43}, {"adieresis", 0x64},
    {"Adieresis", 0x44}, {"aring", 0x65}, {"Aring", 0x45}, {"ae", 0x66}, {"AE", 0x46}, {"ccedilla", 0x67},
    {"Ccedilla", 0x47}, {"egrave", 0x68}, {"Egrave", 0x48}, {"eacute", 0x69}, {"Eacute", 0x49},
    {"ecircumflex", 0x6A}, {"Ecircumflex", 0x4A}, {"edieresis", 0x6B}, {"Edieresis", 0x4B}, {"igrave", 0x6C},
    {"Igrave", 0x4C}, {"iacute", 0x6D}, {"Iacute", 0x4D}, {"icircumflex", 0x6E}, {"Icircumflex", 0x4E},
    {"idieresis", 0x6F}, {"Idieresis", 0x4F}, {"eth", 0x70}, {"Eth", 0x50}, {"ntilde", 0x71}, {"Ntilde", 0x51},
    {"ograve", 0x72}, {"Ograve", 0x52}, {"oacute", 0x73}, {"Oacute", 0x53}, {"ocircumflex", 0x74},
    {"Ocircumflex", 0x54}, {"otilde", 0x75}, {"Otilde", 0x55}, {"odieresis", 0x76}, {"Odieresis", 0x56},
    {"oslash", 0x78}, {"Oslash", 0x58}, {"ugrave", 0x79}, {"Ugrave", 0x59}, {"uacute", 0x7A}, {"Uacute", 0x5A},
    {"ucircumflex", 0x7B}, {"Ucircumflex", 0x5B}, {"udieresis", 0x7C}, {"Udieresis", 0x5C}, {"yacute", 0x7D},
    {"Yacute", 0x5D}, {"thorn", 0x7E}, {"Thorn", 0x5E}, {"ydieresis", 0x7F}, {"ss", 0x5F},
    {"germandbls", 0x5F}, {"hairspace", 0x81}, {"thinspace", 0x82}, {"figurespace", 0x83}, {"enspace", 0x84},
    {"emspace", 0x85}, {"hyphen", 0x86}, {"endash", 0x87}, {"emdash", 0x8A}, {"guilsinglleft", 0x96},
    {"guilsinglright", 0x97}, {"quotedblbase", 0x98}, {"perthousand", 0x9F}, {"fraction", 0xA0},
    {"copyrightserif", 0xA9}, {"registerserif", 0xAE}, {"florin", 0xB0}, {"plusminus", 0xB1}, {"IJ", 0xB2},
    {"OE", 0xB5}, {"ij", 0xB6}, {"oe", 0xB9}, {nullptr, 0}};

const IlSymbolFamily kIlSymbolFamily[kIlSymbolFamilies] = {
    {"Symbols", kIlSymbolsChars}, {"Symbol_A", kIlSymbolAChars}, {"Symbol_B", kIlSymbolBChars},
    {"Math A", kIlMathAChars},    {"Math B", kIlMathBChars},     {"Math Ext.", kIlMathExtChars},
    {"ThamesGreek", kIlGreekChars}};

const char* GetSymbolName(int code, const IlCharName* table) {
  // The tables are constant: the names of the codes below 256 of the last few
  // tables asked are kept indexed by code (the first entry of a code counts).
  struct Index {
    const IlCharName* table = nullptr;
    const char* name[256] = {};
  };
  static Index kept[4];
  static unsigned next = 0;
  if (table && code >= 0 && code < 256) {
    for (const Index& k : kept)
      if (k.table == table) return k.name[code];
    Index& k = kept[next++ % 4];
    k = Index{};
    k.table = table;
    for (const IlCharName* e = table; e->name; ++e)
      if (e->code >= 0 && e->code < 256 && !k.name[e->code]) k.name[e->code] = e->name;
    return k.name[code];
  }
  for (const IlCharName* e = table; e && e->name; ++e)
    if (e->code == code) return e->name;
  return nullptr;
}
