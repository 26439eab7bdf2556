// Where the program keeps its settings files and where projects go by
// default.
//
// Settings: $ORVALIS_CONFIG_DIR when set, else $XDG_CONFIG_HOME/orvalis, else
// ~/.config/orvalis. Projects: the user's documents folder (as
// "xdg-user-dir DOCUMENTS" reports it, else ~/Documents) + "/Orvalis".
#pragma once

#include <string_view>

#include "base/dstring.h"

// The settings folder, without a trailing "/"; empty when neither variable
// nor a home folder is known.
DString ConfigFolder();
// The same from given values (empty = not set).
DString ConfigFolderFrom(std::string_view orvalisDir, std::string_view xdgConfigHome,
                         std::string_view home);

// Settings folder + "/Orvalis" + extension (".set", ".set2").
DString SettingsFilePath(std::string_view extension);

// The user's documents folder, without a trailing "/"; empty when unknown.
DString DocumentsFolder();
// From the output of xdg-user-dir (empty when it is not available) and the
// home folder.
DString DocumentsFolderFrom(std::string_view xdgUserDirOutput, std::string_view home);

// Documents folder + "/Orvalis"; empty when the documents folder is unknown.
DString DefaultProjectsFolder();
