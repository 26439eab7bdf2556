// The two settings files: ".set" with the application info object and
// ".set2" with the GUI state. Both are containers without a version record
// (header "Object 1.0 HDM 1.0"), read once at start and written once at the
// end.
#pragma once

#include <string_view>

#include "base/dstring.h"

class DObject;

// Fills root from the file. A missing or damaged file gives false and leaves
// root as it was (its defaults); nothing is shown.
bool LoadSettingsFile(DObject& root, std::string_view path);

// Writes root (creating the settings folder when needed) through a temporary
// file renamed over the old one, so a failed write keeps the previous file.
// False when the file could not be written; callers report nothing.
bool SaveSettingsFile(DObject& root, std::string_view path);

class DAppInfo;

// Both files at once, from the settings folder (SettingsFilePath).
struct SettingsLoadResult {
  bool appInfo = false;   // ".set" was read
  bool guiState = false;  // ".set2" was read
};
SettingsLoadResult LoadSettings(DAppInfo& appInfo, DObject& guiState);
// False when either file could not be written.
bool SaveSettings(DAppInfo& appInfo, DObject& guiState);
