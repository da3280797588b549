// The keyword table of the graphics text format, in its stored order: one run per
// initial letter. A trailing "!" marks a keyword that the reader handles without a
// handler of its own; InitTokens strips the marks before the table is used.
#include "cvtstream.h"

namespace {

// Writable copies: InitTokens removes the marks in place.
char k0[] = "ANGLE";
char k1[] = "AREA";
char k2[] = "ARR";
// ARR, ARROW and ARROW_STYLE each begin with the one before, so a keyword has to be compared over
// its whole length. A prefix match would take ARROW for ARR.
char k3[] = "ARROW";
char k4[] = "ARROW_STYLE";
char k5[] = "ARTYP";
char k6[] = "AT";
// This array takes eight bytes: the six characters of AUDIO1, the mark and the terminating zero.
// Removing the mark only shortens the text, so the array stays large enough, and the pointer in
// tok stays valid because the array does not move. Pointing tok straight at string literals would
// not do, since writing to a literal is undefined.
char k7[] = "AUDIO1!";
char k8[] = "AUTOGRID!";
char k9[] = "AXATTR!";
char k10[] = "AXES!";
char k11[] = "AXIS_FMT!";
char k12[] = "AXIS_MAJOR!";
char k13[] = "AXIS_MINOR!";
char k14[] = "AXLABATTR!";
char k15[] = "AXTIKATTR!";
char k16[] = "AXTIKLABATTR!";
// The B run starts at position 17, after the 17 keywords of A, k0 to k16. A keyword added to A
// moves this start and the position of every later keyword by one, so anything that stores
// positions in tok has to move with it.
char k17[] = "BACKFILL";
char k18[] = "BACKGROUND_COLOR";
char k19[] = "BACK_COLOR";
char k20[] = "BAR_INFO!";
char k21[] = "BASE!";
char k22[] = "BEGIN";
char k23[] = "BG_PART!";
char k24[] = "BOLD";
char k25[] = "BUILD_INFO!";
char k26[] = "BUSINESS!";
// Several keywords in this run are another keyword with a C in front, such as CANGLE and ANGLE,
// CBOLD and BOLD, or CFONT and FONT. The two are separate entries in different runs, so a change
// to one spelling or mark does not carry over to the other.
char k27[] = "CANGLE";
char k28[] = "CAT";
char k29[] = "CBACK";
char k30[] = "CBACKFILL";
char k31[] = "CBOLD";
char k32[] = "CFONT";
// CENTER is also a value word, position 1 of jst, and THRU further down is both a keyword and
// position 3 of und. The spelling alone does not tell a keyword from a value, so a lookup has to
// know which of the two it expects.
char k33[] = "CENTER!";
char k34[] = "CFLD_XYSCALE";
char k35[] = "CHART";
char k36[] = "CHART_COUNTS";
char k37[] = "CHART_INFO!";
char k38[] = "CHRATTR!";
char k39[] = "CH_SPACE";
// A run is not necessarily in alphabetical order: CHOR_JUST comes after CHRATTR and CH_SPACE, and
// CITALICS below comes after the CL names. A binary search over this run could miss entries that
// are present.
char k40[] = "CHOR_JUST";
char k41[] = "CLASS";
char k42[] = "CLINEFILL";
char k43[] = "CLIPMASK";
char k44[] = "CLIPPATH";
char k45[] = "CLOSE";
char k46[] = "CL_SPACE";
char k47[] = "CITALICS";
char k48[] = "CMARGINS";
char k49[] = "COLATTR!";
char k50[] = "COLORMAP";
char k51[] = "COLUMNS";
char k52[] = "COMPRESSION";
char k53[] = "CONTROL_POINTS!";
char k54[] = "CONTROL_PTS!";
char k55[] = "CORNER";
char k56[] = "CPARA";
char k57[] = "CRECT!";
char k58[] = "CSCALE";
char k59[] = "CSHADOW";
char k60[] = "CSHEAR";
char k61[] = "CSHR_ANG";
char k62[] = "CSIZE";
char k63[] = "CSTR!";
char k64[] = "CSTYLE";
char k65[] = "CSTXT!";
char k66[] = "CSUBSUP";
char k67[] = "CTLS!";
char k68[] = "CTHICKNESS";
char k69[] = "CTXT!";
char k70[] = "CTXTXYOFF";
char k71[] = "CTHRU";
char k72[] = "CV_SPACE";
char k73[] = "CVER_JUST";
char k74[] = "CUNDERLINE";
char k75[] = "CURRENT_PAGE!";
char k76[] = "CXYOFFS";
char k77[] = "C_SCHEME!";
char k78[] = "DAT";
char k79[] = "DATA";
char k80[] = "DATALABEL!";
char k81[] = "DATATYPE!";
char k82[] = "DATGROUP";
// The single T is part of the keyword. DEFATR, FOOTATR, TITLEATR and SUBTITLEATR end in ATR where
// POLATTR and TXTATTR end in ATTR, and evening them out would change the words the table matches.
char k83[] = "DEFATR!";
char k84[] = "DEF_PAGE";
char k85[] = "DEF_TABSIZE!";
char k86[] = "DEPTH";
char k87[] = "DOCDIMENSIONS";
char k88[] = "EDITOR!";
char k89[] = "ELEM";
char k90[] = "ENCODING";
char k91[] = "END";
char k92[] = "END_ANGLE";
char k93[] = "EPS";
char k94[] = "EVEN!";
char k95[] = "EVENODD!";
char k96[] = "EXTENT";
char k97[] = "FILLNAMES!";
char k98[] = "FILL_PAT";
char k99[] = "FINAL!";
char k100[] = "FIRST!";
char k101[] = "FIXED";
char k102[] = "FLD_XYSCALE";
char k103[] = "FONT";
char k104[] = "FOOT!";
char k105[] = "FOOTATR!";
char k106[] = "FOOTER!";
char k107[] = "FOREGROUND_COLOR";
char k108[] = "FORE_COLOR";
char k109[] = "FORMAT";
char k110[] = "GAP!";
char k111[] = "GHOSTED";
char k112[] = "GRAD!";
char k113[] = "GRADIENT!";
char k114[] = "GRAPHICS!";
char k115[] = "GRID_DPI!";
char k116[] = "GRID_FACTOR!";
char k117[] = "GRIDS";
char k118[] = "GRIDSIZE!";
char k119[] = "GRID_UNITS!";
char k120[] = "GRPATTR!";
char k121[] = "GRPBUF!";
char k122[] = "GRPLABATTR!";
char k123[] = "GRP_INFO";
char k124[] = "HANDOUT_MASTER!";
char k125[] = "HDRFTR!";
char k126[] = "HEADER!";
char k127[] = "HEIGHT";
char k128[] = "HHDRFTR!";
char k129[] = "HIDDEN";
char k130[] = "HIDE_BACKGD!";
char k131[] = "HIDE_OBJECTS!";
char k132[] = "HIDE_SLIDE!";
char k133[] = "HLINK";
char k134[] = "HORIZONTAL_JUSTIFICATION";
char k135[] = "HORZ";
char k136[] = "HOR_JUST";
// The eleven names from here to HPRINTWID recur with N and with O in place of the first H, in the
// same order and with the mark on the PAGEON name alone. The set without a prefix is in the P run,
// where other keywords stand between its parts. The four sets are separate entries, so a keyword
// added to one does not appear in the others.
char k137[] = "HPAGEHYT";
char k138[] = "HPAGEON!";
char k139[] = "HPAGEWID";
char k140[] = "HPAGEXY";
char k141[] = "HPRINTBLEED";
char k142[] = "HPRINTGUIDES";
char k143[] = "HPRINTHYT";
char k144[] = "HPRINTLAND";
char k145[] = "HPRINTMARG";
char k146[] = "HPRINTMARKS";
char k147[] = "HPRINTWID";
char k148[] = "HYPERLINKS";
char k149[] = "H_SPACE";
char k150[] = "IMAGE_FMT!";
char k151[] = "INDEX";
char k152[] = "INNER!";
char k153[] = "INS_AREA!";
char k154[] = "INS_REF!";
char k155[] = "ISA";
char k156[] = "ISA_AXIS";
char k157[] = "ISA_AXLAB";
char k158[] = "ISA_BODY";
char k159[] = "ISA_DATGRP";
char k160[] = "ISA_DATLAB";
char k161[] = "ISA_FOOTER";
char k162[] = "ISA_GRID";
char k163[] = "ISA_LEGEND";
char k164[] = "ISA_SUBTITLE";
char k165[] = "ISA_TITLE";
char k166[] = "ITALICS";
// No keyword begins with J or K, nor with Q further down, so L starts at position 167, right after
// ITALICS at 166. Code that finds a run by its initial letter has to allow for letters that have
// none.
char k167[] = "LABEL!";
char k168[] = "LABEL_FILTER!";
char k169[] = "LAYERS";
char k170[] = "LAYOUT_ID!";
char k171[] = "LEGALIGN!";
char k172[] = "LEGBOXATTR!";
char k173[] = "LEGEND";
char k174[] = "LEGFMT!";
char k175[] = "LEGLABATTR!";
char k176[] = "LEGMARG!";
char k177[] = "LEGTITATTR!";
char k178[] = "LINATTR!";
char k179[] = "LINEFILL";
// The long and short spellings are entries of their own: BACKGROUND and BACK at 180 and 181,
// FOREGROUND and FORE at 183 and 184. Nothing in the table ties them together, so code that treats
// them alike has to name both.
char k180[] = "LINE_BACKGROUND_COLOR";
char k181[] = "LINE_BACK_COLOR";
char k182[] = "LINE_COLOR";
char k183[] = "LINE_FOREGROUND_COLOR";
char k184[] = "LINE_FORE_COLOR";
char k185[] = "LINE_PAT";
char k186[] = "LINE_PATTERN";
char k187[] = "LINE_SPACE";
char k188[] = "LOCKED";
char k189[] = "LSHAPE";
char k190[] = "L_ARROW";
char k191[] = "L_SPACE";
char k192[] = "L_WIDTHS";
char k193[] = "MACRO!";
char k194[] = "MAJDPT!";
char k195[] = "MAJHRZ!";
char k196[] = "MAJVRT!";
char k197[] = "MARGIN";
char k198[] = "MARGINS";
char k199[] = "MARKER";
char k200[] = "MASK";
char k201[] = "MINDPT!";
char k202[] = "MINHRZ!";
char k203[] = "MINVRT!";
char k204[] = "MISC_CHART_INFO!";
char k205[] = "NLINES!";
char k206[] = "NOTES!";
char k207[] = "NOTES_MASTER!";
char k208[] = "NOTE_SIZE!";
char k209[] = "NSIDES";
char k210[] = "NULL_FMT!";
char k211[] = "NULL_VAL!";
char k212[] = "NUM_FMT!";
// The digit belongs to the keyword: N_ATTR0 to N_ATTR5 are six entries, at positions 213 to 218,
// and not one name followed by a number. S_ATTR has the same six digits in its run, while T_ATTR
// has only 0 and 1.
char k213[] = "N_ATTR0!";
char k214[] = "N_ATTR1!";
char k215[] = "N_ATTR2!";
char k216[] = "N_ATTR3!";
char k217[] = "N_ATTR4!";
char k218[] = "N_ATTR5!";
char k219[] = "N_EXT1!";
char k220[] = "N_EXT2!";
char k221[] = "NHDRFTR!";
char k222[] = "NPAGEHYT";
char k223[] = "NPAGEON!";
char k224[] = "NPAGEWID";
char k225[] = "NPAGEXY";
char k226[] = "NPRINTBLEED";
char k227[] = "NPRINTGUIDES";
char k228[] = "NPRINTHYT";
char k229[] = "NPRINTLAND";
char k230[] = "NPRINTMARG";
char k231[] = "NPRINTMARKS";
char k232[] = "NPRINTWID";
char k233[] = "ODD!";
char k234[] = "OFFSET";
char k235[] = "OLD_DATATYPE!";
char k236[] = "OLD_GRP!";
char k237[] = "OHDRFTR!";
char k238[] = "OPAGEHYT";
char k239[] = "OPAGEON!";
char k240[] = "OPAGEWID";
char k241[] = "OPAGEXY";
char k242[] = "OPRINTBLEED";
char k243[] = "OPRINTGUIDES";
char k244[] = "OPRINTHYT";
char k245[] = "OPRINTLAND";
char k246[] = "OPRINTMARG";
char k247[] = "OPRINTMARKS";
char k248[] = "OPRINTWID";
char k249[] = "ORIGIN";
char k250[] = "OUTER!";
char k251[] = "OUTLINE!";
char k252[] = "OUTLINE_MASTER!";
char k253[] = "PAGEHYT";
char k254[] = "PAGEON!";
char k255[] = "PAGEWID";
char k256[] = "PAGEXY";
char k257[] = "PAGEZEROS";
char k258[] = "PAGE_BACKGD!";
char k259[] = "PARA";
char k260[] = "PART";
char k261[] = "PATTERN";
char k262[] = "PHDRFTR!";
char k263[] = "PICT!";
char k264[] = "PICTURE";
char k265[] = "PIE_INFO";
char k266[] = "PLOT!";
char k267[] = "PNTS!";
char k268[] = "POINTS!";
char k269[] = "POLATTR!";
char k270[] = "POSITION";
char k271[] = "PRINTBLEED";
char k272[] = "PRINTGUIDES";
char k273[] = "PRINTHYT";
char k274[] = "PRINTLAND";
char k275[] = "PRINTMARG";
char k276[] = "PRINTMARKS";
char k277[] = "PRINTSCALE";
char k278[] = "PRINTWID";
char k279[] = "R_ARROW";
char k280[] = "READOUT!";
char k281[] = "RECOLOR";
char k282[] = "REVERSE";
char k283[] = "REZ";
char k284[] = "RNGSTR!";
char k285[] = "ROWDAT";
char k286[] = "RULERON!";
// The mark goes by entry and not by the words inside a name: MACRO carries it and RUN_MACRO does
// not. Adding or dropping a mark therefore changes how that one keyword is classed and leaves its
// relatives as they were.
char k287[] = "RUN_MACRO";
char k288[] = "SAME!";
char k289[] = "SCALE";
char k290[] = "SCALE_CORNERS";
char k291[] = "SESSION";
char k292[] = "SH_ARR";
char k293[] = "SH_ELEM";
char k294[] = "SHADOW";
char k295[] = "SHADOWCOLOR";
char k296[] = "SHADOWSIZE";
char k297[] = "SHEAR";
char k298[] = "SHR_ANG";
char k299[] = "SIZE";
char k300[] = "SLIDE_CYCLE!";
char k301[] = "SLIDE_INFO!";
char k302[] = "SLIDE_MASTER!";
char k303[] = "SLIDE_NOTES!";
char k304[] = "SLIDE_OUTLINE!";
char k305[] = "SLIDE_SHOW";
char k306[] = "SLIDE_STYLE!";
char k307[] = "SPAN!";
char k308[] = "SSHAPE";
char k309[] = "START_ANGLE";
char k310[] = "STICKY!";
char k311[] = "STYLE";
char k312[] = "STYS";
char k313[] = "SUBSUP";
char k314[] = "SUBTXT";
char k315[] = "SUBTITLE!";
char k316[] = "SUBTITLEATR!";
char k317[] = "SUBS!";
char k318[] = "S_ATTR0!";
char k319[] = "S_ATTR1!";
char k320[] = "S_ATTR2!";
char k321[] = "S_ATTR3!";
char k322[] = "S_ATTR4!";
char k323[] = "S_ATTR5!";
char k324[] = "S_EXT1!";
char k325[] = "S_EXT2!";
char k326[] = "TABSTOPS";
char k327[] = "TAG!";
char k328[] = "TEMPLATED";
char k329[] = "TEMPLATE_FLAGS";
char k330[] = "THICKNESS";
char k331[] = "THREE_D!";
char k332[] = "THRU";
char k333[] = "TIK_ALIGN!";
char k334[] = "TIK_TYPE!";
char k335[] = "TITLE!";
char k336[] = "TITLEATR!";
char k337[] = "TITLE_ALIGN!";
char k338[] = "TITLE_MASTER!";
char k339[] = "TOP_ATTR";
char k340[] = "TRANS!";
char k341[] = "TRANSPARENT";
char k342[] = "TREND!";
char k343[] = "TXTATTR!";
char k344[] = "TXTXYOFF";
char k345[] = "TYPE";
char k346[] = "T_ATTR0!";
char k347[] = "T_ATTR1!";
char k348[] = "T_CTLS!";
char k349[] = "T_PNTS!";
char k350[] = "T_POS";
char k351[] = "UNDERLINE";
char k352[] = "UNITS!";
char k353[] = "USE!";
char k354[] = "USERDEF!";
char k355[] = "VERSION!";
char k356[] = "VERT";
char k357[] = "VERTICAL_JUSTIFICATION";
char k358[] = "VER_JUST";
char k359[] = "VIEW!";
char k360[] = "V_ALIGN";
char k361[] = "V_SPACE";
char k362[] = "WIDECHARS";
char k363[] = "WIDTH";
char k364[] = "WIN_SIZE";
char k365[] = "WORDSONLY";
// X, Y and Z are a single character once the mark is gone. Until then the stored text is X!, which
// does not equal a plain X, so lookups have to wait until InitTokens has run.
char k366[] = "X!";
char k367[] = "XYOFFS";
char k368[] = "XYRAD";
char k369[] = "XYRES";
char k370[] = "X_AXIS";
char k371[] = "Y!";
char k372[] = "Y_AXIS";
char k373[] = "Z!";
char k374[] = "Z_AXIS";
char k375[] = "ZOOM";

}  // namespace

// Position n points at the array kn, so the numbered arrays and this list have to be changed
// together. The 376 keywords and the closing null make 377 entries: a kTokCount below 376 would
// not compile, and a larger one would leave further null pointers at the end. The null lets a loop
// stop without the count, but it must not reach a string comparison.
char* tok[kTokCount + 1] = {
    k0, k1, k2, k3, k4, k5, k6, k7, k8, k9, k10, k11,
    k12, k13, k14, k15, k16, k17, k18, k19, k20, k21, k22, k23,
    k24, k25, k26, k27, k28, k29, k30, k31, k32, k33, k34, k35,
    k36, k37, k38, k39, k40, k41, k42, k43, k44, k45, k46, k47,
    k48, k49, k50, k51, k52, k53, k54, k55, k56, k57, k58, k59,
    k60, k61, k62, k63, k64, k65, k66, k67, k68, k69, k70, k71,
    k72, k73, k74, k75, k76, k77, k78, k79, k80, k81, k82, k83,
    k84, k85, k86, k87, k88, k89, k90, k91, k92, k93, k94, k95,
    k96, k97, k98, k99, k100, k101, k102, k103, k104, k105, k106, k107,
    k108, k109, k110, k111, k112, k113, k114, k115, k116, k117, k118, k119,
    k120, k121, k122, k123, k124, k125, k126, k127, k128, k129, k130, k131,
    k132, k133, k134, k135, k136, k137, k138, k139, k140, k141, k142, k143,
    k144, k145, k146, k147, k148, k149, k150, k151, k152, k153, k154, k155,
    k156, k157, k158, k159, k160, k161, k162, k163, k164, k165, k166, k167,
    k168, k169, k170, k171, k172, k173, k174, k175, k176, k177, k178, k179,
    k180, k181, k182, k183, k184, k185, k186, k187, k188, k189, k190, k191,
    k192, k193, k194, k195, k196, k197, k198, k199, k200, k201, k202, k203,
    k204, k205, k206, k207, k208, k209, k210, k211, k212, k213, k214, k215,
    k216, k217, k218, k219, k220, k221, k222, k223, k224, k225, k226, k227,
    k228, k229, k230, k231, k232, k233, k234, k235, k236, k237, k238, k239,
    k240, k241, k242, k243, k244, k245, k246, k247, k248, k249, k250, k251,
    k252, k253, k254, k255, k256, k257, k258, k259, k260, k261, k262, k263,
    k264, k265, k266, k267, k268, k269, k270, k271, k272, k273, k274, k275,
    k276, k277, k278, k279, k280, k281, k282, k283, k284, k285, k286, k287,
    k288, k289, k290, k291, k292, k293, k294, k295, k296, k297, k298, k299,
    k300, k301, k302, k303, k304, k305, k306, k307, k308, k309, k310, k311,
    k312, k313, k314, k315, k316, k317, k318, k319, k320, k321, k322, k323,
    k324, k325, k326, k327, k328, k329, k330, k331, k332, k333, k334, k335,
    k336, k337, k338, k339, k340, k341, k342, k343, k344, k345, k346, k347,
    k348, k349, k350, k351, k352, k353, k354, k355, k356, k357, k358, k359,
    k360, k361, k362, k363, k364, k365, k366, k367, k368, k369, k370, k371,
    k372, k373, k374, k375, nullptr,
};
