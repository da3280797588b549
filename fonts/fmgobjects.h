// The records of the font manager: services, font path elements (font
// directories), catalogues, families and font files. Every record starts with
// its kind tag, which every operation checks before it trusts the record.
#pragma once

#include <string>
#include <vector>

enum FmgKind {
  kFmgElementKind = 1,
  kFmgCatalogueKind = 2,
  kFmgFamilyKind = 3,
  kFmgFontFileKind = 4,
  kFmgServiceKind = 5,
  kFmgEntryKind = 12,
};

// Flag bits of catalogues, families and font files.
inline constexpr unsigned kFmgActive = 1u << 0;
inline constexpr unsigned kFmgDeleted = 1u << 1;
inline constexpr unsigned kFmgInstalled = 1u << 2;  // font files: listed in the element's fonts.dir
inline constexpr unsigned kFmgNoFile = 1u << 3;     // font files: a name without a file

// Flag bits of font path elements.
inline constexpr unsigned kFpeReadOnly = 1u << 0;
inline constexpr unsigned kFpeChanged = 1u << 1;
inline constexpr unsigned kFpeLoading = 1u << 2;
inline constexpr unsigned kFpeNeedsUpdate = 1u << 3;

// Flag bits of services.
inline constexpr unsigned kServiceLocal = 1u << 0;
inline constexpr unsigned kServiceNeedsUpdate = 1u << 2;
inline constexpr unsigned kServiceListOnly = 1u << 3;
inline constexpr unsigned kServiceRestart = 1u << 4;

typedef struct _XDisplay Display;
typedef struct _FSServer FSServer;

// A configured kind of font service, from the configuration file.
struct FmgServiceInfo {
  std::string label;
  unsigned long mnemonic = 0;  // an X keysym, 0 when none
  int type = 0;                // 1 X server, 2 and 3 font servers, 4 embedded, 5 to 7 applications
  unsigned font_types = 0;
  std::string config_file;
  std::string config_path;
};

struct FmgService {
  int kind = kFmgServiceKind;
  FmgService* next = nullptr;
  unsigned flags = 0;
  std::string label;
  std::string identity;  // the address text of its host; two services never share it
  int type = 0;
  const FmgServiceInfo* info = nullptr;
  Display* display = nullptr;  // type 1
  FSServer* server = nullptr;  // types 2 and 3
  std::string config;          // types 4 to 7: the service's configuration file
  bool on_font_path = false;
};

struct FmgCatalogue;
struct FmgFamily;

struct FmgFontFile {
  int kind = kFmgFontFileKind;
  FmgFontFile* next = nullptr;
  unsigned flags = 0;
  std::string file;
  std::string xlfd;
  FmgFamily* family = nullptr;
};

struct FmgFamily {
  int kind = kFmgFamilyKind;
  FmgFamily* next = nullptr;
  unsigned flags = 0;
  std::string name;
  FmgCatalogue* catalogue = nullptr;
  FmgFontFile* files = nullptr;
};

struct FmgElement;

struct FmgCatalogue {
  int kind = kFmgCatalogueKind;
  FmgCatalogue* next = nullptr;
  unsigned flags = 0;
  std::string name;
  FmgElement* element = nullptr;
  FmgFamily* families = nullptr;
};

// A font list entry: an uncatalogued line of fonts.dir, or a pending removal.
struct FmgEntry {
  int kind = kFmgEntryKind;
  std::string file;
  std::string xlfd;
};

inline constexpr int kFpeMaxOwners = 5;

struct FmgElement {
  int kind = kFmgElementKind;
  FmgElement* next = nullptr;
  unsigned flags = 0;
  std::string path;
  int owner_count = 0;
  FmgService* owners[kFpeMaxOwners] = {};
  std::vector<FmgEntry> uncatalogued;     // in file order
  std::vector<FmgEntry> pending_removals;  // newest first
  std::vector<FmgFontFile*> installed;     // to be listed in fonts.dir
};

// Marks a local service as needing an update.
void service_modify(FmgService* service);
