// Font services: the sources of fonts that the font manager administers or lists
// (the X server of the display, font servers, a font server's configuration read
// directly, and the font sets of three applications), their descriptions in the
// configuration file, their discovery at start-up and the update that makes
// servers see the changes.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "fmgobjects.h"

// Font type bits of a description; kFontTypesInvalid marks a list with unknown words.
inline constexpr unsigned kFontTypeTrueType = 0x10;
inline constexpr unsigned kFontTypeType1 = 0x20;
inline constexpr unsigned kFontTypeSpeedo = 0x40;
inline constexpr unsigned kFontTypeOther = 0x80;
inline constexpr unsigned kFontTypeMetrics = 0x100;
inline constexpr unsigned kFontTypesInvalid = 65535;

// Builds the description list from the configuration's "Service" section; the
// fault texts of the descriptions it dropped, one per identifier, into faults.
void service_read_config(std::vector<std::string>* faults = nullptr);
const std::vector<FmgServiceInfo>& service_info();

// Finds the services; true when at least one exists afterwards.
bool service_init(int argc = 0, char** argv = nullptr);
// The service of the description over the connection (a Display* for type 1, an
// FSServer* for types 2 and 3, the configuration file's path as a char* for types
// 4 to 7): new, or the existing one with the same identity; null on failure.
FmgService* service_create(const FmgServiceInfo* info, void* connection, bool on_font_path);
bool service_load(FmgService* service);
int service_create_imbedded();
// Looks for the description's configuration file along its configuration path;
// path holds 1024 bytes.
bool service_find_config_file(const FmgServiceInfo* info, char* path);
// The next service after after (or the first) with the label and type (each
// optional: null, 0).
FmgService* service_find(FmgService* after, const char* label, int type);
bool service_data(FmgService* service, unsigned* flags, char* label, size_t size, int* type, void** connection,
                  unsigned* font_types, unsigned long* mnemonic);
bool service_update(FmgService* service);
bool service_type_data(int type, char* label, size_t label_size, char* file, size_t file_size, char* path,
                       size_t path_size);

// The directories of the "catalogue" entry of a font server's configuration
// file: a null-ended array and its count, or null.
char** fmg_get_fs_path(const char* file, int* count);
void fmg_free_fs_path(char** list);
// Updates every service (only when forced or when option bit 3 is set); true
// when all updated.
bool fmg_update(bool force);
// The labels of count services joined by ", " into out (size bytes).
char* fmg_service_name(int count, FmgService* const* services, char* out, size_t size);
// Releases the services and their descriptions (the process goes on).
void fmg_exit();
