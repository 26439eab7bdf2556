/*
 * Loads and saves settings files through DReader and DWriter, refusing an empty path, and applies
 * them to a pair of objects under the settings folder: the application info goes to the ".set"
 * file and the GUI state to ".set2". Each file is loaded or saved on its own.
 */
#include "storage/settings_file.h"

#include <filesystem>
#include <system_error>

#include "base/native_path.h"
#include "storage/app_info.h"
#include "storage/config_folder.h"
#include "storage/dreader.h"
#include "storage/dwriter.h"

bool LoadSettingsFile(DObject& root, std::string_view path) {
  if (path.empty()) return false;
  DReader reader;
  return reader.LoadFromFile(root, path);
}

bool SaveSettingsFile(DObject& root, std::string_view path) {
  if (path.empty()) return false;
  std::filesystem::path native(NativePath(path));
  if (native.has_parent_path()) {
    std::error_code ec;
    // The error_code overload stops a failed folder creation from throwing, and its result is
    // ignored, so only the write's own result decides the return value.
    std::filesystem::create_directories(native.parent_path(), ec);
  }
  DWriter writer;
  return writer.SaveToFile(root, path, nullptr);
}

SettingsLoadResult LoadSettings(DAppInfo& appInfo, DObject& guiState) {
  SettingsLoadResult r;
  r.appInfo = LoadSettingsFile(appInfo, SettingsFilePath(".set").view());
  r.guiState = LoadSettingsFile(guiState, SettingsFilePath(".set2").view());
  return r;
}

bool SaveSettings(DAppInfo& appInfo, DObject& guiState) {
  bool a = SaveSettingsFile(appInfo, SettingsFilePath(".set").view());
  // Both saves run before the results are combined, so a failed ".set" write does not skip
  // ".set2".
  bool g = SaveSettingsFile(guiState, SettingsFilePath(".set2").view());
  return a && g;
}
