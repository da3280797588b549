#include "fontsvc.h"

#include <X11/Xlib.h>
#include <X11/fonts/FSlib.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fmgconfig.h"
#include "fmgfs.h"
#include "fmgutil.h"
#include "fontcat.h"
#include "fontpath.h"

namespace {

struct Keyword {
  const char* word;
  unsigned value;
};

constexpr Keyword kServiceTypes[] = {
    {"x_server", 1},      {"x server", 1},      {"ruzizizeve_fs", 2}, {"ruzizizeve fs", 2},
    {"fsv", 2},           {"x11_fs", 3},        {"x11 fs", 3},        {"mit fs", 3},
    {"imbedded_fs", 4},   {"embedded_fs", 4},   {"imbedded fs", 4},   {"embedded fs", 4},
    {"corvex3", 5},       {"frame4", 6},        {"ileaf6", 7},
};

constexpr Keyword kFontTypes[] = {
    {"truetype", 0x10},   {"true type", 0x10}, {"type1", 0x20},      {"type 1", 0x20}, {"type 1 afm", 0x120},
    {"type1 afm", 0x120}, {"type1_afm", 0x120}, {"speedo", 0x40},    {"other", 0x80},
};

// Used when the configuration describes no font server of the suite's own.
const FmgServiceInfo& DefaultFontServer() {
  static const FmgServiceInfo info = {"RuziZizeve Font Server", 0x46, 2, 0x70, "fs/config", "$PATH, /usr/RuziZizeve"};
  return info;
}

std::vector<FmgServiceInfo>& Descriptions() {
  static std::vector<FmgServiceInfo> list;
  return list;
}

FmgService* services = nullptr;
bool initialized = false;
std::string localAddress;

bool IsService(const FmgService* s) { return s && s->kind == kFmgServiceKind; }

std::string Trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
  return s.substr(a, b - a);
}

std::string Value(const char* section, const char* key) {
  char buf[1000] = "";
  config_read(section, key, nullptr, buf, sizeof buf);
  return buf;
}

const FmgServiceInfo* FirstOfType(int type) {
  for (const FmgServiceInfo& info : Descriptions())
    if (info.type == type) return &info;
  return nullptr;
}

// The address text of a host text, or empty when it does not resolve.
std::string Address(const std::string& host) {
  char out[300] = "";
  return fmu_inet_address(host.empty() ? nullptr : host.c_str(), out, sizeof out) ? out : "";
}

// The directories of one entry of a configuration path: "$PATH", "$PATH/dir", or
// a directory to expand.
bool FindAlongEntry(const std::string& entry, const std::string& file, char* path) {
  if (strncasecmp(entry.c_str(), "$PATH", 5) == 0 && (entry.size() == 5 || entry[5] == '/')) {
    const std::string name = entry.size() > 6 ? entry.substr(6) + "/" + file : file;
    return fmu_find_in_path(name.c_str(), path, 1024) > 0;
  }
  char dir[1024];
  fmu_strlcpy(dir, entry.c_str(), sizeof dir);
  if (!fmu_expand(dir, sizeof dir)) return false;
  char full[1024];
  fmu_path_join(full, sizeof full, dir, file.c_str(), nullptr);
  if (access(full, F_OK) != 0) return false;
  fmu_strlcpy(path, full, 1024);
  return true;
}

// Creates the elements of the directories in order. A directory that cannot be
// loaded (gone since the path was set, or holding no font list) is named and passed
// over, wherever it stands: false only when directories were named and none loaded.
// all_readonly tells whether every one created is read-only.
bool LoadDirectories(FmgService* service, char** dirs, int count, int* created, bool* all_readonly) {
  *created = 0;
  *all_readonly = true;
  int failed = 0;
  for (int i = 0; i < count; ++i) {
    if (!dirs[i] || dirs[i][0] != '/') continue;
    FmgElement* fpe = fpe_create(dirs[i], service, true);
    if (!fpe) {
      struct stat st;
      if (stat(dirs[i], &st) != 0)
        fmg_problem("Font directory '%s' cannot be read (%s); it is passed over.\n", dirs[i], std::strerror(errno));
      else
        fmg_problem("Font directory '%s' holds neither %s nor %s; it is passed over.\n", dirs[i], kFpeCatalogueFile,
                    kFpeFontsDir);
      ++failed;
      continue;
    }
    ++*created;
    if (!(fpe->flags & kFpeReadOnly)) *all_readonly = false;
  }
  return *created > 0 || failed == 0;
}

// A listed service's fonts: one read-only element named by the service's label
// with a catalogue "Remote" of names without files.
bool LoadListOnly(FmgService* service) {
  int count = 0;
  char** names = nullptr;
  const char* pattern = "-*-*-*-*-*-*-*-*-*";
  if (service->type == 1 && service->display)
    names = XListFonts(service->display, pattern, 2000, &count);
  else if ((service->type == 2 || service->type == 3) && service->server)
    names = FSListFonts(service->server, pattern, 2000, &count);
  if (!names || count < 1) {
    if (names) service->type == 1 ? (void)XFreeFontNames(names) : (void)FSFreeFontNames(names);
    return false;
  }
  FmgElement* fpe = fpe_create(service->label.c_str(), service, false);
  FmgCatalogue* cat = fpe ? cat_create(fpe, "Remote", true) : nullptr;
  for (int i = 0; cat && i < count; ++i) fontfile_create(cat, nullptr, names[i], true, true);
  if (fpe) fpe_readonly(fpe);
  service->type == 1 ? (void)XFreeFontNames(names) : (void)FSFreeFontNames(names);
  return fpe != nullptr;
}

// Removes a service that is going away from the elements that name it.
void Disown(FmgService* service) {
  for (FmgElement* e = fpe_first(); e; e = e->next)
    for (int i = 0; i < e->owner_count; ++i)
      if (e->owners[i] == service) {
        for (int j = i; j + 1 < e->owner_count; ++j) e->owners[j] = e->owners[j + 1];
        e->owners[--e->owner_count] = nullptr;
        --i;
      }
}

void Free(FmgService* service) {
  Disown(service);
  service->kind = 0;
  delete service;
}

// Sets the X font path again unchanged, so that the server reads its directories.
bool ResetFontPath(Display* display) {
  if (!display) return false;
  int count = 0;
  char** path = XGetFontPath(display, &count);
  if (!path) return false;
  XSetFontPath(display, path, count);
  XFreeFontPath(path);
  XSync(display, False);
  return true;
}

}  // namespace

const std::vector<FmgServiceInfo>& service_info() { return Descriptions(); }

void service_read_config(std::vector<std::string>* faults) {
  Descriptions().clear();
  char keys[4000];
  const size_t n = config_read("Service", nullptr, nullptr, keys, sizeof keys);
  for (size_t at = 0; at < n && keys[at];) {
    const std::string id = keys + at;
    at += id.size() + 1;
    FmgServiceInfo info;
    std::string errors;
    info.label = Value("Service", id.c_str());
    if (info.label.empty()) errors += "No name specified for 'Service." + id + ":'.\n";
    const std::string type = Value(id.c_str(), "Type");
    if (type.empty()) {
      errors += "A '" + id + ".Type:' entry is required.\n";
    } else {
      for (const Keyword& k : kServiceTypes)
        if (!strcasecmp(k.word, type.c_str())) {
          info.type = int(k.value);
          break;
        }
      if (!info.type) errors += "The value '" + type + "' is invalid for '" + id + ".Type:'.\n";
    }
    const std::string mnemonic = Value(id.c_str(), "Mnemonic");
    if (!mnemonic.empty()) info.mnemonic = XStringToKeysym(mnemonic.c_str());
    const std::string types = Value(id.c_str(), "FontTypes");
    if (types.empty()) {
      errors += "A '" + id + ".FontTypes:' entry is required.\n";
    } else {
      std::string invalid = "Invalid values for " + id + ".FontTypes:";
      for (size_t from = 0; from <= types.size();) {
        size_t comma = types.find(',', from);
        if (comma == std::string::npos) comma = types.size();
        const std::string word = Trim(types.substr(from, comma - from));
        from = comma + 1;
        bool known = false;
        for (const Keyword& k : kFontTypes)
          if (!strcasecmp(k.word, word.c_str())) {
            if (info.font_types != kFontTypesInvalid) info.font_types |= k.value;
            known = true;
            break;
          }
        if (!known) {
          invalid += " " + word;
          info.font_types = kFontTypesInvalid;
        }
      }
      if (info.font_types == kFontTypesInvalid) errors += invalid + "\n";
    }
    info.config_file = Value(id.c_str(), "ConfigFile");
    info.config_path = Value(id.c_str(), "ConfigPath");
    if (info.type >= 4) {
      if (info.config_file.empty()) errors += "A '" + id + ".ConfigFile:' entry is required.\n";
      if (info.config_path.empty()) errors += "A '" + id + ".ConfigPath:' entry is required.\n";
    }
    if (errors.empty())
      Descriptions().push_back(info);
    else if (faults)
      faults->push_back("Errors detected for: Service." + id + "\n" + errors);
  }
}

bool service_init(int, char**) {
  // Descriptions and services are made once: the services point at their descriptions.
  if (initialized) return services != nullptr;
  initialized = true;
  service_read_config();
  if (const FmgServiceInfo* x = FirstOfType(1))
    if (Display* display = fmg_display()) service_create(x, display, false);
  // Font servers named on the X font path, then the default one.
  std::vector<std::string> names;
  bool from_path_end = false;
  if (Display* display = fmg_display()) {
    int count = 0;
    if (char** path = XGetFontPath(display, &count)) {
      for (int i = 0; i < count; ++i)
        if (path[i][0] != '/') names.push_back(path[i]);
      XFreeFontPath(path);
    }
  }
  const size_t on_path = names.size();
  names.push_back("");
  for (size_t i = 0; i < names.size(); ++i) {
    from_path_end = i >= on_path;
    FSServer* server = FSOpenServer(from_path_end ? nullptr : names[i].c_str());
    if (!server) continue;
    const char* vendor = FSServerVendor(server);
    const bool ours = vendor && (!strncasecmp(vendor, "Bitstream", 9) || !strncasecmp(vendor, "Ferrite", 7));
    const FmgServiceInfo* info = FirstOfType(ours ? 2 : 3);
    // A server reached under a second name is the service already made: this
    // connection is not kept.
    FmgService* made = info ? service_create(info, server, !from_path_end) : nullptr;
    if (!made || made->server != server) FSCloseServer(server);
  }
  service_create_imbedded();
  return services != nullptr;
}

FmgService* service_create(const FmgServiceInfo* info, void* connection, bool on_font_path) {
  if (!info || !connection) return nullptr;
  std::string host, label;
  if (info->type == 1) {
    const char* name = XDisplayString(static_cast<Display*>(connection));
    host = name ? name : "";
    label = info->label;
  } else if (info->type == 2 || info->type == 3) {
    const char* name = static_cast<FSServer*>(connection)->server_name;
    host = name ? name : "";
    label = info->label + " (" + host + ")";
  } else {
    host = ":" + info->label;
    label = info->label;
  }
  if (host.empty()) host = "pure junk";
  if (!strncasecmp(host.c_str(), "tcp/", 4)) host.erase(0, 4);
  if (localAddress.empty()) localAddress = Address("");
  const std::string identity = Address(host);
  const std::string address = identity.substr(0, identity.find(':'));
  unsigned flags = 0;
  // An address that does not resolve is not this machine's: it is only listed.
  if (!address.empty() && address == localAddress.substr(0, localAddress.find(':'))) {
    flags = kServiceLocal;
  } else {
    flags = kServiceListOnly;
    if (info->type == 1) label = info->label + " (" + host + ")";
  }
  const std::string key = identity.empty() ? host : identity;
  for (FmgService* s = services; s; s = s->next)
    if (s->identity == key) return s;
  auto* service = new FmgService;
  service->identity = key;
  service->label = label;
  service->flags = flags;
  service->type = info->type;
  service->info = info;
  service->on_font_path = on_font_path;
  if (info->type == 1) service->display = static_cast<Display*>(connection);
  else if (info->type <= 3) service->server = static_cast<FSServer*>(connection);
  else service->config = static_cast<const char*>(connection);
  if (!service_load(service)) {
    Free(service);
    return nullptr;
  }
  FmgService** tail = &services;
  while (*tail) tail = &(*tail)->next;
  *tail = service;
  return service;
}

bool service_load(FmgService* service) {
  if (!IsService(service)) return false;
  if (service->flags & kServiceListOnly) return LoadListOnly(service);
  int count = 0, created = 0;
  bool all_readonly = true;
  switch (service->type) {
    case 1: {
      char** path = XGetFontPath(service->display, &count);
      if (!path) return false;
      const bool ok = LoadDirectories(service, path, count, &created, &all_readonly);
      XFreeFontPath(path);
      if (!ok && created == 0) {
        service->flags = (service->flags & ~kServiceLocal) | kServiceListOnly;
        return LoadListOnly(service);
      }
      if (ok && created > 0 && all_readonly) service->flags = (service->flags & ~kServiceLocal) | kServiceListOnly;
      return ok;
    }
    case 2: {
      char** path = FSListFPEs(service->server, &count);
      if (!path) return false;
      const bool ok = LoadDirectories(service, path, count, &created, &all_readonly);
      FSFreeFPEList(path);
      if (ok && created > 0 && all_readonly) service->flags = (service->flags & ~kServiceLocal) | kServiceListOnly;
      return ok;
    }
    case 3:
      return false;
    case 4: {
      char** dirs = fmg_get_fs_path(service->config.c_str(), &count);
      if (!dirs) return false;
      for (int i = 0; i < count; ++i) {
        char dir[1024];
        fmu_strlcpy(dir, dirs[i], sizeof dir);
        if (fmu_expand(dir, sizeof dir)) {
          std::free(dirs[i]);
          dirs[i] = fmu_strdup(dir);
        }
      }
      const bool ok = LoadDirectories(service, dirs, count, &created, &all_readonly);
      fmg_free_fs_path(dirs);
      if (ok && created > 0 && all_readonly) service->flags = (service->flags & ~kServiceLocal) | kServiceListOnly;
      return ok;
    }
    default:
      return true;
  }
}

int service_create_imbedded() {
  int made = 0;
  char path[1024];
  if (const FmgServiceInfo* fs = FirstOfType(2); fs && !service_find(nullptr, nullptr, 2)) {
    if (service_find_config_file(fs, path)) {
      // The configuration of a font server that does not run is read directly.
      static FmgServiceInfo embedded;
      embedded = *fs;
      embedded.type = 4;
      if (service_create(&embedded, path, false)) ++made;
    }
  }
  for (const FmgServiceInfo& info : Descriptions()) {
    if (info.type < 4) continue;
    path[0] = 0;
    if (!service_find_config_file(&info, path) && info.type == 4) continue;
    if (service_create(&info, path, false)) ++made;
  }
  return made;
}

bool service_find_config_file(const FmgServiceInfo* info, char* path) {
  if (!info || info->config_file.empty() || info->config_path.empty()) return false;
  const std::string& list = info->config_path;
  for (size_t from = 0; from <= list.size();) {
    size_t comma = list.find(',', from);
    if (comma == std::string::npos) comma = list.size();
    const std::string entry = Trim(list.substr(from, comma - from));
    from = comma + 1;
    if (!entry.empty() && FindAlongEntry(entry, info->config_file, path)) return true;
  }
  return false;
}

FmgService* service_find(FmgService* after, const char* label, int type) {
  for (FmgService* s = IsService(after) ? after->next : services; s; s = s->next)
    if ((!label || s->label == label) && (!type || s->type == type)) return s;
  return nullptr;
}

bool service_data(FmgService* service, unsigned* flags, char* label, size_t size, int* type, void** connection,
                  unsigned* font_types, unsigned long* mnemonic) {
  if (!IsService(service) || (label && size < 1)) return false;
  if (flags) *flags = service->flags;
  if (label) fmu_strlcpy(label, service->label.c_str(), size);
  if (type) *type = service->type;
  if (connection)
    *connection = service->type == 1   ? static_cast<void*>(service->display)
                  : service->type <= 3 ? static_cast<void*>(service->server)
                                       : static_cast<void*>(service->config.data());
  if (font_types) *font_types = service->info ? service->info->font_types : 0;
  if (mnemonic) *mnemonic = service->info ? service->info->mnemonic : 0;
  return true;
}

void service_modify(FmgService* service) {
  if (IsService(service) && (service->flags & kServiceLocal)) service->flags |= kServiceNeedsUpdate;
}

bool service_update(FmgService* service) {
  if (!IsService(service)) return false;
  if (!(service->flags & kServiceNeedsUpdate)) return true;
  for (FmgElement* e = fpe_find(nullptr, nullptr, service); e; e = fpe_find(e, nullptr, service))
    if (!fpe_update(e)) return false;
  if (service->type == 1 || service->on_font_path) {
    if (!ResetFontPath(service->type == 1 ? service->display : fmg_display())) return false;
  } else if (service->type == 2) {
    if (!FSReconfigureServer(service->server)) return false;
    FSFlush(service->server);
  } else {
    service->flags |= kServiceRestart;
  }
  service->flags &= ~kServiceNeedsUpdate;
  return true;
}

bool service_type_data(int type, char* label, size_t label_size, char* file, size_t file_size, char* path,
                       size_t path_size) {
  if ((label && label_size < 1) || (file && file_size < 1) || (path && path_size < 1)) return false;
  const FmgServiceInfo* info = FirstOfType(type);
  if (!info && type == 2) info = &DefaultFontServer();
  if (!info) return false;
  if (label) fmu_strlcpy(label, info->label.c_str(), label_size);
  if (file) fmu_strlcpy(file, info->config_file.c_str(), file_size);
  if (path) fmu_strlcpy(path, info->config_path.c_str(), path_size);
  return true;
}

char** fmg_get_fs_path(const char* file, int* count) {
  if (count) *count = 0;
  std::vector<unsigned char> data;
  if (!file || !fmg_read_file(file, &data)) return nullptr;
  std::string text(1, ' ');
  text.append(data.begin(), data.end());
  // Comments, line ends and blanks all become blanks.
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '#') {
      while (i < text.size() && text[i] != '\n') text[i++] = ' ';
      if (i < text.size()) text[i] = ' ';
    } else if (text[i] == '\n' || text[i] == '\t' || text[i] == '\r') {
      text[i] = ' ';
    }
  }
  size_t at = text.find(" catalogue");
  if (at == std::string::npos) return nullptr;
  at = text.find('=', at);
  if (at == std::string::npos) return nullptr;
  ++at;
  while (at < text.size() && text[at] == ' ') ++at;
  std::string value = text.substr(at);
  // The value ends before the word in front of the next "=".
  if (size_t next = value.find('='); next != std::string::npos) {
    size_t end = next;
    while (end > 0 && value[end - 1] == ' ') --end;
    while (end > 0 && value[end - 1] != ' ') --end;
    value.resize(end);
  }
  std::vector<std::string> dirs;
  std::string dir;
  for (char c : value + ",") {
    if (c == ',') {
      if (!dir.empty()) dirs.push_back(dir);
      dir.clear();
    } else if (c != ' ') {
      dir += c;
    }
  }
  if (dirs.empty()) return nullptr;
  auto** list = static_cast<char**>(std::calloc(dirs.size() + 1, sizeof(char*)));
  if (!list) return nullptr;
  for (size_t i = 0; i < dirs.size(); ++i) list[i] = fmu_strdup(dirs[i].c_str());
  if (count) *count = int(dirs.size());
  return list;
}

void fmg_free_fs_path(char** list) { fmu_free_list(list); }

bool fmg_update(bool force) {
  if (!force && !option_get(3)) return false;
  bool all = true;
  for (FmgService* s = services; s; s = s->next)
    if (!service_update(s)) all = false;
  return all;
}

char* fmg_service_name(int count, FmgService* const* list, char* out, size_t size) {
  std::string joined;
  for (int i = 0; i < count; ++i) {
    if (!IsService(list[i])) continue;
    if (!joined.empty()) joined += ", ";
    joined += list[i]->label;
  }
  if (size > 0) fmu_strlcpy(out, joined.c_str(), size);
  return out;
}

void fmg_exit() {
  fpe_release_all();
  for (FmgService* s = services, *next; s; s = next) {
    next = s->next;
    if (s->server) FSCloseServer(s->server);
    s->kind = 0;
    delete s;
  }
  services = nullptr;
  Descriptions().clear();
  localAddress.clear();
  initialized = false;
}
