// The converter's font-server client: the server's configuration and font
// catalogue read into a table of XLFD names with the family names the fonts get,
// the connection over the font-service library, and the answers the font layer
// asks of a font server (installed in its function table by kvfsvInstallClient).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct FontRecord;

// The display resolution the converter's font layer works at.
constexpr int kFsvDisplayResolution = 100;

// One font line of a catalogue's fonts.dir.
struct FsvCatalogueEntry {
  std::string xlfd, dir, file;
  std::string faceName, familyName;  // as the families step names them
  bool bold = false, italic = false;
  std::string encoding;  // by the file's extension ("" for none)
  FontRecord* record = nullptr;
};

struct FsvCatalogue {
  std::map<std::string, FsvCatalogueEntry> entries;  // by the XLFD with its sizes as "0"
};

// The directory and name given with -G and -S (empty: none).
void kvFsvSetServer(const std::string& dir, const std::string& name);
std::string kvFsvGetFerriteDir();
std::string kvFsvGetConfigPath();
const char* kvFsvGetServerName();

// The configuration file's catalogue directories; an error text ("NoConfig") when
// the file cannot be read.
std::string kvfsvReadConfig(const std::string& text, std::vector<std::string>* dirs);
// Adds the font lines of one fonts.dir text (of directory dir) to the catalogue.
void kvfsvReadFontsDir(const std::string& text, const std::string& dir, FsvCatalogue* cat);
// Names every catalogue entry by its family group.
void kvfsvNameFamilies(FsvCatalogue* cat);
// Reads the configuration file and the catalogue it names: "" on success, else the
// error text.
std::string kvfsvReadFonts(const std::string& configPath, FsvCatalogue* cat);
// The catalogue key of an XLFD: pixel size, point size, resolutions and average
// width as "0".
std::string kvfsvCatalogueKey(const std::string& xlfd);

float kvfsvGetMilliemFactor();
// A metric of a target font in thousandths of an em: the integer times the held
// factor, truncated toward zero.
int kvfsvScaleMetric(int pixels);
// A TrueType file's kind: 2 symbol-like, 1 text; a negative code on failure.
int kvttFontEncoding(const std::string& path, int* kind);

FsvCatalogue* kvfsvCatalogue();

// Sets up the client: catalogue, connection, handlers, bitmap formats (fsfonts.h
// has the connected operations).
int kvfsvInitClient();
void kvfsvCleanup();
// Installs the client's answers in the font layer's table.
void kvfsvInstallClient();

