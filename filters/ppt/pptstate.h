// The presentation filter's per-call state, its record classes and the handlers
// the record layer dispatches to. One pptInfo is made for each call of the entry;
// nested calls (an embedded presentation) stack theirs, and every handler reaches
// the state of the presentation being read through `ppt`.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cvtstate.h"
#include "gedoc.h"
#include "stg.h"
#include "xlt.h"

class KvByteReader;
struct EscherState;
struct EscherOptRecord;
class pptRecord;
class pptContainer;
class pptAtom;

// Host callbacks in the forms this filter calls them.
typedef void (*PptReportErrorFn)(int code, const char* text);
typedef void (*PptReportStatusFn)(int done, int permille, const char* text);
typedef void (*PptLogStringFn)(const char* line);
typedef HRESULT (*PptStgOpenStorageFn)(const char16_t* name, IStorage* priority, uint32_t mode, SNB exclude,
                                       uint32_t reserved, IStorage** out);
typedef int (*PptSbstowcsFn)(char16_t* dst, const char* src, int count);
typedef int (*PptWcstosbsFn)(char* dst, const char16_t* src, int count);
typedef int (*PptWcslenFn)(const char16_t* s);
typedef void (*PptWcscpyFn)(char16_t* dst, const char16_t* src);
typedef void (*PptGetUnknownFontFn)(const char* name, int* choice, char** substitute, int flag);
typedef void (*PptGetDirFn)(char** dir);
typedef void (*PptGetNumSlidesFn)(int* count);
typedef void (*PptReportStgErrorFn)(int code, const char* path, const char* text);
typedef int (*PptMultiByteToWideCharFn)(int codePage, int flags, const char* src, int length, char16_t* dst,
                                        int capacity);

// The parsed record header: the instance is kept in place (times 16) in the
// 8-byte form and whole in the 16-byte form.
struct pptRecHdr {
  uint32_t recVer = 0;
  uint32_t recInstance = 0;
  uint32_t recType = 0;
  uint32_t recLen = 0;
};

// Record types the walk and the handlers name.
enum PptRecType : uint32_t {
  kPptDocument = 1000, kPptDocumentAtom = 1001, kPptSlide = 1006, kPptSlideAtom = 1007, kPptNotes = 1008,
  kPptNotesAtom = 1009, kPptSlidePersistAtom = 1011, kPptScheme95 = 1012, kPptMainMaster = 1016,
  kPptPPDrawing = 1036, kPptList = 2000, kPptColorSchemeAtom = 2032, kPptRecolorInfoAtom = 4071, kPptOEGroup = 3001, kPptOEShape = 3008, kPptOEPlaceholder = 3010,
  kPptOEPolygon = 3016, kPptOESingleAtom = 3005, kPptOEShapeAtom = 3009, kPptOEPolyAtom = 3017, kPptGPointArray = 3035, kPptOEPlaceholderAtom = 3011,
  kPptTextHeaderAtom = 3999, kPptTextCharsAtom = 4000, kPptStyleTextPropAtom = 4001,
  kPptTextBytesAtom = 4008, kPptFontEntityAtom = 4023, kPptCString = 4026, kPptExOleObjStg = 4113,
  kPptHandout = 4041, kPptHeadersFooters = 4057, kPptHeadersFootersAtom = 4058, kPptSlideNumberMCAtom = 4056,
  kPptDateTimeMCAtom = 4087, kPptGenericDateMCAtom = 4088, kPptHeaderMCAtom = 4089, kPptFooterMCAtom = 4090, kPptSlideListWithText = 4080, kPptUserEditAtom = 4085,
  kPptDRAWSp = 61450, kPptDRAWBSE = 61447, kPptSpgrContainer = 61443, kPptDRAWSpgr = 61449, kPptCorePictAtom = 4038, kPptMetaFile = 4033,
  kPptPictReferenceAtom = 4036, kPptDRAWOPT = 61451, kPptSpContainer = 61444,
  kPptPowerText = 4064, kPptExEmbed = 4044, kPptExOleObjAtom = 4035, kPptSlideViewInfoAtom = 1022, kPptTxMasterStyleAtom = 4003, kPptSSlideLayoutAtom = 1015, kPptTextRulerAtom = 4006, kPptOutlineTextRefAtom = 3998, kPptDefaultRulerAtom = 4011, kPptArrayElementAtom = 2030, kPptClientAnchor = 61456, kPptClientData = 61457, kPptClientTextbox = 61453, kPptChildAnchor = 61455,
  kPptProgBinaryTag = 5002, kPptBinaryTagData = 5003, kPptStyleTextProp9Atom = 4012,
  kPptOutlineTextProps9 = 4014, kPptOutlineTextPropsHeader9 = 4015,
};
constexpr uint32_t kPptCurrentUserToken = 0xE391C05F;
// Containers deeper than this are skipped whole.
constexpr int kPptMaxDepth = 64;
// Nested calls of the entry deeper than this are refused.
constexpr int kPptMaxNesting = 8;

// The Current User record as stored.
struct PptCurrentUser {
  uint32_t size = 0, headerToken = 0, currentEditOffset = 0;
  uint16_t userNameLength = 0, fileVersion = 0;
  uint8_t majorVersion = 0, minorVersion = 0;
};

// One paragraph or character run of a StyleTextPropAtom, as far as the text
// conversion uses it.
struct PptParaRun {
  int32_t first = 0, count = 0, indentLevel = 0;
  uint32_t mask = 0;
  uint16_t bulletFlags = 0, bulletChar = 0, bulletFont = 0, bulletSize = 0;
  uint32_t bulletColor = 0;
  int32_t alignment = 0, lineSpacing = 0, spaceBefore = 0, spaceAfter = 0;
  int32_t bulletColorIndex = -1;  // the bullet colour in the document's colour map, when known
};
struct PptCharRun {
  int32_t first = 0, count = 0;
  uint32_t mask = 0;
  uint16_t style = 0, font = 0, size = 0;
  uint32_t color = 0;
  int16_t escapement = 0;
  int32_t colorIndex = -1;  // the text colour in the document's colour map, when known
};

// A text ruler: what the mask gives (0x1 default tab, 0x2 levels, 0x4 tab stops,
// 0x08 << i the margin and 0x100 << i the indent of level i), in master units.
struct PptRuler {
  uint32_t mask = 0;
  int32_t levels = 0, defaultTab = 0;
  std::vector<std::pair<int32_t, int32_t>> tabs;  // position, kind
  int32_t margins[5] = {}, indents[5] = {};
};

// A paragraph's numbering as the later format's extension of a shape's text gives
// it (one entry for each group of runs that the character runs name): numbered
// paragraphs count from `start` in the `scheme` (0 a., 1 A., 2 1), 3 1., 4 (i),
// 5 i), 6 i., 7 I., 8 (a), 9 a), 10 (A), 11 A), 12 (1), 13 1, 14 (I), 15 I)).
struct PptNumbering {
  bool numbered = false;
  uint16_t scheme = 3;
  int16_t start = 1;
};

// The text being read for one shape or one outline entry.
struct PptText {
  std::u16string chars;
  int32_t textType = -1;
  bool wide = false;
  std::vector<PptParaRun> paras;
  std::vector<PptCharRun> runs;
  bool haveRuler = false;
  PptRuler ruler;
};

// A text of a slide list: the outline of one slide's title or body, which the
// slide's shapes take by their index.
struct PptOutlineEntry {
  PptText text;
  bool taken = false;
};

// An embedded object: the first words of its atom (draw aspect, type, object id,
// sub type, persist reference, and one more) and its counted strings, the second
// being its program id.
struct PptOleObject {
  uint32_t words[6] = {};
  std::vector<std::string> strings;
};

// The open HeadersFooters container: ignored (a slide's own met outside a
// slide), its mode (1 slides, 7 notes and handouts), settings and strings.
struct PptHeadersFooters {
  bool ignore = false;
  int mode = 1;
  uint32_t settings[8] = {};
  // The strings in the order of their kinds (the atoms' instances: 0 the user's
  // date, 1 the header, 2 the footer), whatever order the file gives them in.
  std::vector<std::string> strings;
  std::vector<uint32_t> kinds;
};

// What the conversion keeps between handlers (the scratch record and the mode
// flags of the reading state).
// A picture's recolouring: the atom's flags and counts and its entries, each 19
// 16-bit slots (slot 0 non-zero: in use; slots 1 to 3 the new colour, byte 8 a
// scheme index when below 8; slot 5 non-zero for a fill entry, whose old colour is
// at slots 7 to 9, a colour entry's at 6 to 8).
struct PptRecolorEntry {
  uint16_t slot[19] = {};
};
struct PptRecolorInfo {
  uint16_t flags = 0;
  uint16_t colorCount = 0, fillCount = 0;
  uint16_t more[3] = {};
  std::vector<PptRecolorEntry> entries;
};

struct pptScratch {
  bool slideMode = false, mainMasterMode = false, titleMasterMode = false, notesMode = false;
  bool handoutMode = false, outlineMode = false, listDone = false, noPages = false;
  int32_t slidesConverted = 0;
  int32_t fontBase95 = 0;
  // The shape being read: its anchor (mils, before the page origin) and whether
  // it has one, its placeholder id, and its text.
  Extent anchor{};
  bool haveAnchor = false;
  int32_t placeholderId = -1;
  // The template placeholder the shape's text goes into, or null.
  thing* placeholder = nullptr;
  bool inTextbox = false;
  PptText text;
  // The text is a master prompt or a header/footer field, thrown away at its end.
  bool dropText = false;
  PptHeadersFooters headersFooters;
  // The page a Notes container writes into (-1: none).
  int32_t notesPage = -1;
  std::vector<int32_t> slideIds;  // by page
  // The outline texts by page; the last entry of the current page is being read
  // while outlinePending is set.
  std::vector<std::vector<PptOutlineEntry>> outline;
  bool outlinePending = false;
  // The master styles the template has no records for: the centred body (a
  // subtitle), and the five levels of half-size and quarter-size bodies.
  ThingAttr centredBody{};
  ThingAttr halfBody[5]{}, quarterBody[5]{};
  // Where a title slot puts its text: 1 middle, 2 bottom, else top.
  int32_t slotPlacement = 0;
  // The text being read: its own placement when its placeholder shape gives one
  // (-1: the master's); and the area the placeholder shape being read fills
  // (0 the title, 1 the body, then the layout's others; -1 none).
  int32_t textPlacement = -1;
  int32_t placeholderArea = -1;
  // The counted strings of the embedded object being read (its storage name and
  // program id), and the embedded objects met.
  std::vector<std::string> placeholderStrings;
  std::vector<PptOleObject> oleObjects;
  // A background shape gave the page being read its background colour: kept over
  // the page's own colour scheme, which follows the drawing.
  bool backgroundGiven = false;
  int32_t backgroundColour = 0;
  // The fill colour the main master's background shape gives (-1 none): it stands
  // over the colour scheme's background colour, applied before or after it.
  int32_t masterBackground = -1;
  // Main masters after the first: each is read into a page of its own (its
  // background, colour scheme and shapes), the template staying the first one's;
  // a slide on one of them takes them as its own. held keeps the template while
  // a later master is read.
  struct LaterMaster {
    uint32_t id;
    Page page;
  };
  std::vector<LaterMaster> laterMasters;
  int32_t mainMastersRead = 0;
  bool laterMaster = false;
  int32_t laterDepth = 0;  // main masters open inside the later one being read
  Template held{};
  int32_t heldMasterBackground = -1;
  // PowerPoint 95: the styles of the last single atom, whether the shape is the
  // page's background, and the anchor of a polygon being read.
  int32_t single95[21] = {};
  bool haveSingle95 = false, background95 = false;
  Extent polyAnchor95{};
  // The recolouring of the shape being read, until the shape ends.
  std::optional<PptRecolorInfo> recolor;
  // The drawing shape being read: its kind (the shape type), id and flags, and
  // whether its objects are still to be made; and whether it has text.
  int32_t shapeKind = 0, shapeId = 0;
  uint32_t shapeFlags = 0;
  bool shapePending = false, shapeHasText = false;
  // The text the shape's text box made, in the group it went to: it goes after the
  // shape's own things, so that the shape's fill is under it.
  thing* shapeText = nullptr;
  thing* shapeTextGroup = nullptr;
  // The embedded object the shape shows (its object id), until its client data
  // ends; and whether the object being read is a chart.
  uint32_t oleReference = 0;
  bool oleReferencePending = false;
  int32_t graphObject = 0;
  // The name of the program tag being read, and the numbering of the shape's
  // paragraphs that its extension tag gave, until the shape ends.
  std::string tagName;
  std::vector<PptNumbering> numbering;
  // The numbering the document's extension tag gives the texts of the slide lists,
  // by slide id and the text's place in its slide's list.
  std::map<std::pair<int32_t, int32_t>, std::vector<PptNumbering>> outlineNumbering;
};

// A picture-store entry: the picture's identifier and how many shapes use it, and
// the picture converted for the first of them, kept when others follow.
struct PptBlipStoreEntry {
  uint8_t uid[16] = {};
  uint32_t refCount = 0;
  thing* converted = nullptr;
};

// An open shape group: the group thing its shapes go into (null for the drawing's
// outermost group, whose shapes go on the page), the list it goes back to, its
// anchor in its parent's space and its own coordinate space.
struct PptGroupFrame {
  thing* group = nullptr;
  thing* previous = nullptr;
  Extent anchor{}, child{};
  bool haveAnchor = false, haveChild = false;
  // The group shape's own rotation (whole degrees, when rotated) and flip bits.
  bool rotated = false;
  int32_t angle = 0;
  uint32_t flips = 0;
};

struct pptInfo {
  GE* geState = nullptr;
  CvtState* cvtState = nullptr;
  CvtState* writeState = nullptr;
  PptCurrentUser* currentUser = nullptr;
  IStorage* storage = nullptr;
  IStream* curStream = nullptr;
  IStream *picturesStream = nullptr, *documentStream = nullptr, *currentUserStream = nullptr,
          *headerStream = nullptr;
  int32_t pictureCount = 0;
  int32_t processState = 0;
  int32_t nextSlideIndex = 0;
  int32_t documentPersistId = -1;
  uint32_t lastAtomType = 0, lastContainerType = 0;
  int32_t documentRead = 0;
  // The document stream broke off, or a record or reference in it pointed where
  // nothing fits: the run reports it and fails, after writing what was read.
  bool damaged = false;
  int32_t mainMasterListDone = 0;
  int32_t schemeFound = 0;
  uint32_t schemeInUse[8] = {};  // the main master's scheme found before the walk
  int32_t oleObjectCount = 0;
  int32_t version = 97;
  int32_t dualStorage = 0;
  uint32_t bytesDone = 0;
  uint32_t fileSize = 0;
  uint64_t streamSize = 0;
  // The host callbacks, typed.
  PptReportErrorFn OleReportError = nullptr;
  PptReportStatusFn OleReportStatus = nullptr;
  PptLogStringFn OleLogString = nullptr;
  PptStgOpenStorageFn StgOpenStorage = nullptr;
  PptSbstowcsFn sbstowcs = nullptr;
  PptWcstosbsFn wcstosbs = nullptr;
  PptWcslenFn wcslen = nullptr;
  PptWcscpyFn wcscpy = nullptr;
  PptGetUnknownFontFn OleGetUnknownFont = nullptr;
  PptGetDirFn OleGetSystemDir = nullptr;
  PptGetDirFn OleGetDisplayName = nullptr;
  PptGetNumSlidesFn OleGetNumSlides = nullptr;
  PptReportStgErrorFn OleReportStgError = nullptr;
  PptMultiByteToWideCharFn MultiByteToWideChar = nullptr;
  const ofShlibFuncInfo* funcInfo = nullptr;
  // The lists of the walk. Atoms are owned.
  std::vector<pptAtom*> pictureRecords;
  std::vector<pptAtom*> persistDirectory;
  std::vector<uint32_t> slideRefs;
  // The master id of each persist reference of the masters' list, and the
  // reference of the container being read.
  std::map<uint32_t, uint32_t> masterIds;
  uint32_t currentRef = 0;
  std::vector<pptContainer*> deferredContainers;
  std::vector<pptAtom*> storageObjects;
  std::vector<uint64_t> storageOffsets;  // where each storage record starts
  // The chart kind the chart-type records last set (0 pie, 1 bar or line, 2
  // scatter, 5 area), read when a chart is made.
  int32_t pendingChartKind = 0;
  // The record layer's nesting depth at the moment.
  int32_t depth = 0;
  pptScratch scratch;
  // The shape converter's state for this call, and the property table of the
  // shape being read, applied when its objects are made.
  EscherState* escher = nullptr;
  EscherOptRecord* opt = nullptr;
  std::vector<char> optBuffer;
  // The document's picture store, by picture number less one.
  std::vector<PptBlipStoreEntry> blipStore;
  std::vector<PptGroupFrame> groups;
  // PowerPoint 95 pictures: each its rectangle (mils) and its metafile bytes.
  std::vector<std::pair<Extent, std::vector<char>>> pictures95;
  std::string inputPath, outputPath;
};

extern pptInfo* ppt;
extern std::vector<pptInfo*> pptStack;
extern int32_t pptLevel;

// --- Records ------------------------------------------------------------------------
// A record with its header and, once read, its body. The stream forms read from
// the state's current stream; the memory forms from a parent's body, bounded by
// what is left of it.
class pptRecord {
 public:
  pptRecord();
  virtual ~pptRecord();
  pptRecord(const pptRecord&) = delete;
  pptRecord& operator=(const pptRecord&) = delete;

  // The next child's header, or null when none is left; the caller deletes it.
  virtual pptRecord* NextRecord();

  // 0 at the end of the stream (no byte at all), 1 otherwise; -1 when the header
  // is cut short.
  int ReadRecordHdr();
  // From memory holding at least available bytes; 0 when the header does not fit.
  int ReadRecordHdr(const char* at, int available);
  // The body from the stream; 0 when it claims more than the stream still holds.
  int ReadRecordData();
  // The body from memory (at least recLen bytes there).
  int ReadRecordData(const char* at);
  int getRecHdrLen() const;
  char* getRecHdrFromBuffer() { return data + position; }
  char* getRecDataFromBuffer() { return data + position; }
  void setPrevType();
  uint32_t getPrevType() const;
  void setState(int s);
  int getState() const;
  void print() {}

  int32_t version;
  int32_t length = 0;
  int32_t position = 0;
  char* data = nullptr;
  pptRecHdr* header = nullptr;
  pptInfo* info;

 protected:
  void parseHeader(KvByteReader& buffer);
};

class pptContainer : public pptRecord {
 public:
  // Header and body from the stream.
  pptContainer();
  // The header in memory; the body is copied in afterwards.
  explicit pptContainer(const char* at, int available);
  pptRecord* NextRecord() override;
  void processStartContainer();
  void processContainer();
  void processEndContainer();
  void processAtom(const pptRecHdr& child);

  uint32_t type = 0;
  uint32_t instance = 0;
};

class pptAtom : public pptRecord {
 public:
  // Header and body from the stream; no parent.
  pptAtom();
  pptAtom(const char* at, int available, uint32_t parentType);
  // Decodes the body and hands it to the atom's handler. An atom too short for
  // the fields it is read by is passed over, and the document is marked damaged.
  void processAtom();
  int processUnknown(char* body);
  int processSubContainerCompleted(char* body);

  uint32_t parentType = 0;

 private:
  // The body's fields; a read past the body throws KvByteError.
  void convertAtom(KvByteReader& in);
};

// Called for every child the walk meets, with its depth below the outermost
// container walked; null unless someone listens (the tests).
extern void (*pptWalkHook)(int depth, uint32_t type, bool container);

// Whether a child of this header is walked as a container.
bool pptIsContainer(const pptRecHdr& h, int version);

// --- Entry and walk -------------------------------------------------------------------
int getVersion();
// Reports through the host when it gave a status callback.
void pptReportStatus(const char* text);
void pptReportError(int code, const char* text);
// A status report whose text is a format with one number.
void pptReportStatusf(const char* format, int number);
// The 1-based number of the slide or notes page being read; 0 when none is known
// (the index is then 1 for the title master).
int ppt_get_slide_index(GE* ge, CvtState* st, int* index);
int ppt_get_notes_index(GE* ge, CvtState* st, int* index);
int32_t getPersistObjStreamPos(pptInfo* info, uint32_t persistId);
// Walks the persist-id blocks of one directory body; -1 when the id is not there.
int32_t pptPersistLookup(const char* body, int length, uint32_t persistId);

// --- Conversion: container handlers, by container ------------------------------------
void pptStartSlide(GE* ge, CvtState* st);
void pptEndSlide(GE* ge, CvtState* st);
void pptStartNotes(GE* ge, CvtState* st);
void pptEndNotes(GE* ge, CvtState* st);
void pptStartMainMaster(GE* ge, CvtState* st);
// A scheme's eight colours (0x00BBGGRR): the main master's (parent 1016, or 1012
// for PowerPoint 95) with apply 1 becomes the template's, a slide's or the title
// master's goes to its page.
void doColorSchemeAtom(GE* ge, CvtState* st, const uint32_t (&rgb)[8], uint32_t parent, int apply);
// Headers and footers (the settings: has date, automatic date, date format, has
// user date, has slide number, has header, has footer, one unused).
void pptStartHeadersFooters(GE* ge, CvtState* st, uint32_t instance);
void doHeadersFootersAtom(GE* ge, CvtState* st, const uint32_t (&settings)[8]);
void pptHeadersFootersString(const std::string& text, uint32_t instance);
void pptEndHeadersFooters(GE* ge, CvtState* st);
void pptSetSlideHdrFtrs(GE* ge, HdrFtrPage& page, const uint32_t (&settings)[8], const std::vector<std::string>& strings);
// Field placeholders ("*") of the text being read: slide number, date and time,
// date, header and footer.
void doSlideNumberMCAtom(GE* ge, CvtState* st);
void doDateTimeMCAtom(GE* ge, CvtState* st);
void doGenericDateMCAtom(GE* ge, CvtState* st);
void doHeaderMCAtom(GE* ge, CvtState* st);
void doFooterMCAtom(GE* ge, CvtState* st);
// The field code of a date format.
const char* ppt_get_format(int32_t format);
// The scheme in use, given to a newly made template.
void pptApplySchemeInUse(GE* ge, CvtState* st);
// The colour-map index of a colour of the scheme in force (0 background, 1 text
// and lines, 2 shadow, 3 title, 4 fill, 5 to 7 accents 1 to 3): the current
// slide's own scheme when it has one, else the main master's; any other index is
// the document's default text colour.
int pptSchemeColour(GE* ge, CvtState* st, int index);
// A colour word (its red, green and blue when its index byte is 254, else that
// colour of the scheme in force) as a colour-map index.
int pptColour(GE* ge, CvtState* st, uint32_t word);
// A background shape's fill: the template's, the title master's or the slide's
// background setting.
void pptSetBackground(GE* ge, CvtState* st);
// A simple property of the shape being read, from its property table before the
// shape is made.
bool pptShapeOptValue(int id, uint32_t* value);
// The shape property that says where a shape's text sits in it.
constexpr int kShapeTextAnchor = 135;
// Its turn, clockwise, in degrees (16.16).
constexpr int kShapeRotation = 4;
// The shape's turn from its property table, in whole degrees 0 to 359.
int pptShapeTurn();
// PowerPoint 95 drawing objects: shapes (instance 28 a background), their line
// and fill styles (the first twelve members of the single atom), groups, and
// polygons (a rectangle and points, in PowerPoint 95 coordinates converted).
void pptStartOEShape(GE* ge, CvtState* st, uint32_t instance);
void pptEndOEShape(GE* ge, CvtState* st);
void pptStartOEGroup(GE* ge, CvtState* st);
void pptEndOEGroup(GE* ge, CvtState* st);
void doOESingleAtom(GE* ge, CvtState* st, const int32_t (&members)[21]);
void doOEShapeAtom(GE* ge, CvtState* st, uint32_t parent, int32_t kind, const Extent& rect);
void doOEPolyAtom(GE* ge, CvtState* st, const Extent& rect, uint32_t parent);
void doGPointArray(GE* ge, CvtState* st, const std::vector<Point>& points, uint32_t parent);
// With an atom: kept for the shape being read. Without (apply 1, at the shape's
// end): the kept entries recolour the shape's thing, and are forgotten.
void doRecolorInfoAtom(GE* ge, CvtState* st, const PptRecolorInfo* atom, int apply, thing* made);
void pptEndMainMaster(GE* ge, CvtState* st);
void pptStartHandout(GE* ge, CvtState* st);
void pptEndHandout(GE* ge, CvtState* st);
void pptStartSlideListWithText(GE* ge, CvtState* st, uint32_t instance);
void pptEndSlideListWithText(GE* ge, CvtState* st, uint32_t type);
void pptStartList(GE* ge, CvtState* st);
void pptEndList(GE* ge, CvtState* st);
void pptStartSpContainer(GE* ge, CvtState* st);
void pptEndSpContainer(GE* ge, CvtState* st);
void pptStartClientTextbox(GE* ge, CvtState* st);
void pptEndClientTextbox(GE* ge, CvtState* st, uint32_t type);

// --- Conversion: atom handlers ---------------------------------------------------------
struct PptDocumentAtom {
  int32_t slideX = 0, slideY = 0, notesX = 0, notesY = 0;
  uint32_t slideCount95 = 0, fontBase95 = 0;
};
void doDocumentAtom(GE* ge, CvtState* st, const PptDocumentAtom& atom);
void doSlidePersistAtom(GE* ge, CvtState* st, int32_t slideId);
void doSlideAtom(GE* ge, CvtState* st, int32_t geometry, const uint8_t placeholders[8], uint32_t masterId,
                 uint32_t flags);
void doNotesAtom(GE* ge, CvtState* st, int32_t slideId);
void doSSlideLayoutAtom(GE* ge, CvtState* st, int32_t layout, const uint8_t placeholders[8]);
void doArrayElementAtom(GE* ge, CvtState* st, const char* text, int count, uint32_t parent);
void doOEPlaceholderAtom(GE* ge, CvtState* st, uint32_t placement, int32_t id, int32_t size, uint32_t parent);
void doTextHeaderAtom(GE* ge, CvtState* st, int32_t textType, uint32_t parent);
void doOutlineTextRefAtom(GE* ge, CvtState* st, int32_t index);
void doTextCharsAtom(GE* ge, CvtState* st, const char16_t* text, int count, uint32_t parent);
void doTextBytesAtom(GE* ge, CvtState* st, const char* text, int count, uint32_t parent);
void doStyleTextParaAtom(GE* ge, CvtState* st, const std::vector<PptParaRun>& runs, uint32_t parent);
void doStyleTextCharAtom(GE* ge, CvtState* st, const std::vector<PptCharRun>& runs, uint32_t parent);
void doFontEntityAtom(GE* ge, CvtState* st, const char16_t* name, int count);
// A counted string: those of an embedded object (instances 0 and 3) name its
// storage and its program.
void doCString(GE* ge, CvtState* st, const std::string& text, uint32_t lastAtomType, uint32_t parent,
               uint32_t instance);
void doExOleObjAtom(GE* ge, CvtState* st, const uint32_t words[6]);
// The slide view's settings: whether guides are shown.
void doSlideViewInfoAtom(GE* ge, CvtState* st, bool showGuides);
// The 8-bit text of a counted string: the bytes as they are (PowerPoint 95), or
// the characters of its 16-bit body (a zero byte skipped, the byte after a
// control character too), at most half the body's length of them.
std::string pptCStringText(const char* body, int length, int version);
// PowerPoint 95 style runs: their ranges and the formats the conversion uses.
struct PptCharRun95 {
  int32_t first = 0, count = 0;
  int16_t font = 0, size = 0;
  uint16_t style = 0;
  uint32_t color = 0;
};
struct PptParaRun95 {
  int32_t first = 0, count = 0;
  uint8_t flags = 0;  // regrouped: bit 0 bullet on, bits 6-7 alignment
  uint32_t bulletColor = 0;
  int32_t indent = 0;
};
void doStyleTextCharAtom95(GE* ge, CvtState* st, const std::vector<PptCharRun95>& runs);
void doStyleTextParaAtom95(GE* ge, CvtState* st, const std::vector<PptParaRun95>& runs);
// The PowerPoint 95 slide atom: in the main master's style list it starts the
// title master.
void doSlideAtom95(GE* ge, CvtState* st, uint32_t first, uint32_t second);
// One level of a master text style.
struct PptMasterLevel {
  PptParaRun para;
  PptCharRun chars;
};
// The master styles of one text type (0 title, 1 body, 2 notes, 5 centred body,
// 7 half body, 8 quarter body).
void doTxMasterStyleAtom(GE* ge, CvtState* st, uint32_t instance, const std::vector<PptMasterLevel>& levels);
// The template's attribute records as a new presentation has them.
void pptTemplateDefaults(GE* ge);
// Marks the paragraph values set and derives the line spacing from the size.
void pptUpdateParaInfo(ThingAttr& attr);
// A shape's anchor in master units: a client anchor places it on the page, a
// child anchor within its group.
void doAnchorAtom(GE* ge, CvtState* st, int32_t left, int32_t top, int32_t right, int32_t bottom, bool child = false);
// The shape record: its type (the record's instance), id and flags.
void doDRAWSp(GE* ge, CvtState* st, int32_t type, int32_t id, uint32_t flags);
// The entries of a property table body: the fixed entries while their ids are
// acceptable, then the complex data in the order of their entries.
void processOPTBuf(GE* ge, CvtState* st, const char* body, int length);
// The converter's state of the call, made ready for a shape.
void pptShapeBegin(GE* ge, CvtState* st);
// The shape read, made into things when it is pending.
void pptShapeEnd(GE* ge, CvtState* st);
void pptShapeRelease(pptInfo* info);
// Shape groups: their shapes are made in the group's own space and the group is
// then scaled from that space into its anchor.
void pptStartSpgrContainer(GE* ge, CvtState* st);
void pptEndSpgrContainer(GE* ge, CvtState* st);
void doDRAWSpgr(GE* ge, CvtState* st, int32_t left, int32_t top, int32_t right, int32_t bottom);
// An anchor that is not a shape's own: a group shape's (it becomes the group's),
// or a child anchor outside any group that is converted (dropped). True when
// taken.
bool pptGroupAnchor(GE* ge, CvtState* st, int32_t left, int32_t top, int32_t right, int32_t bottom, bool child);
// The shape converter's state of the call, made when first asked for.
EscherState* pptEscher(CvtState* st);
// A picture-store entry of the drawing group.
void doDRAWBSE(GE* ge, CvtState* st, const PptBlipStoreEntry& entry);
// The picture and fill-picture properties: the picture of that number of the
// store, read from the pictures stream once and copied for later uses.
void pptReadBlip(GE* ge, CvtState* st, int blip);
int pptReadFillBlip(GE* ge, CvtState* st, int blip);
// Where a blip record's picture data start in its body and how many bytes it has
// from there; -1 when the record holds none it can convert.
struct PptBlipData {
  int offset = -1, length = 0;
  int compressed = 0, inputSize = 0;
  bool unknownCompression = false;
};
// PowerPoint 95 coordinates count from the middle of a 10 by 7.5 inch slide.
int32_t ppt_convert_xcoord95(int32_t v);
int32_t ppt_convert_ycoord95(int32_t v);
// A PowerPoint 95 picture: its metafile in its rectangle.
void doPictReferenceAtom(GE* ge, CvtState* st, const Extent& rect, const std::vector<char>& metafile);
PptBlipData pptBlipData(uint32_t type, uint32_t instance, const char* body, int length);

// Embedded objects: the shape's object reference, kept until its client data ends,
// which hands it to ppt_handle_object; the program id of an object id (null when
// the object is not listed or names none) and its place in the object list; the
// storage bytes inflated (null when they cannot be, the stated size above 256 MiB
// among them); the object's compound file read by its program: a chart into the
// document, anything else through the host's filter into an inset.
void doExObjRefAtom(GE* ge, CvtState* st, uint32_t reference);
int ppt_handle_object(GE* ge, CvtState* st, uint32_t reference);
const char* pptGetCvtCurrObjInsetInfo(GE* ge, CvtState* st, uint32_t objectId, int* index);
uint8_t* doExOleObjStg(GE* ge, const char* bytes, int count, size_t* size);
int pptReadEmbedObject(GE* ge, CvtState* st, const std::string& path);
int ppt_read_book_stream97(GE* ge, CvtState* st, const std::string& path);
// A new empty file of the temporary folder only its owner reads; empty on failure.
std::string get_tmp_name();
// The converted document at the path becomes an embedded document of this one
// (its index, -1 when it is empty or has no document header), and an inset at the
// shape's place shows the last of them.
int pptCreateEmbeddedFromFile(GE* ge, CvtState* st, const std::string& path);
int pptCreateInsetThing(GE* ge, CvtState* st);
// The end of an embedded object's container: in PowerPoint 95 a chart placeholder's
// object (its storage and program named by the counted strings) becomes a chart of
// the document; the strings are forgotten.
void pptEndExEmbed(GE* ge, CvtState* st);
int ppt_handle_chart_object(GE* ge, CvtState* st, const std::string& storageName, const std::string& program);

// The paragraph and character runs of a StyleTextPropAtom over a text of that
// length, read within the body.
void pptReadStyleRuns(KvByteReader& in, int32_t textLength, uint32_t parent, std::vector<PptParaRun>& paras,
                      std::vector<PptCharRun>& chars);
// The levels of a master text style atom of that text type (at most five), read within
// the body.
std::vector<PptMasterLevel> pptReadMasterLevels(KvByteReader& in, uint32_t textType);
PptRuler pptReadRuler(KvByteReader& in);
void doTextRulerAtom(GE* ge, CvtState* st, const PptRuler& ruler);
void doDefaultRulerAtom(GE* ge, CvtState* st, const PptRuler& ruler);
// The count of characters of the text being read (for the style runs).
int32_t pptGetActiveText(GE* ge, CvtState* st);
// 1.2 x points per line of percentage spacing, |v|/8 points for master units;
// the result in mils.
int32_t ppt_lines_to_dots(GE* ge, int32_t size, int32_t value);
// Cleans outline and shape text: vertical tab to 13 and 13 to line feed, and a
// paragraph that ends in a tab gets a space there.
void pptCleanText(std::u16string& text);
// What a character of a text carries to its TEXT thing: its character and
// paragraph runs (-1: none) and whether it is a character of the symbol font.
// A numbered paragraph's characters are marked, its number's characters too.
struct PptCharTag {
  int32_t run = -1, para = -1;
  uint8_t symbol = 0, numbered = 0, label = 0;
  bool operator==(const PptCharTag&) const = default;
};
// Indent-level tabs at the start of every paragraph of each run; the runs grow,
// and tags, one per character when given, grows in step.
void pptInsertIndentTabs(std::u16string& text, std::vector<PptParaRun>& runs, std::vector<PptCharTag>* tags = nullptr);
// Characters with bit 0x2000 become their characters of the suite's 8-bit set
// (several where the mapping gives several); the tags grow in step and those of a
// symbol-font character are marked.
void pptUnicodePass(std::u16string& text, std::vector<PptCharTag>& tags);
// The numbering entries of a StyleTextProp9Atom's body: each a paragraph part
// (its autonumber flag and scheme), a character part and a part of other
// properties, as their masks give them, while the body holds them.
std::vector<PptNumbering> pptReadNumbering(KvByteReader& in);
// A paragraph's number in a numbering scheme: "3.", "c)", "(iv)", "IX.".
std::u16string pptNumberLabel(uint16_t scheme, int32_t number);
// Numbered paragraphs of a text (a paragraph run that shows a bullet, `bulleted`
// by run, whose characters name a numbered entry) start with their numbers and a
// space, counted level by level from each list's start; the tags grow in step,
// marking the paragraphs and their numbers.
void pptNumberParagraphs(std::u16string& text, std::vector<PptCharTag>& tags, const std::vector<PptParaRun>& paras,
                         const std::vector<PptCharRun>& runs, const std::vector<PptNumbering>& numbering,
                         const std::vector<bool>& bulleted);

// --- Set-up and release (the graphics document) -----------------------------------------
// 0, or the display's status (kCvtNoDisplay) when there is none to measure texts with.
int pptResetGEstate(pptInfo* info);
void pptCleanup(pptInfo* info);
int pptgrWrite(GE* ge, CvtState* st, const char* path);
