// The ZIP options object (class 1110), kept in the first settings file. One
// object serves export and import.
#pragma once

#include <cstdint>

#include "base/dstring.h"
#include "storage/dobject.h"

constexpr int32_t kClassZipOptions = 1110;

// Commands of the ZIP options object (the dialogs call them by member id).
constexpr int32_t kCmdZipConfirmExport = 2;
constexpr int32_t kCmdZipChooseTarget = 1102;
constexpr int32_t kCmdZipUnpack = 1108;
constexpr int32_t kCmdZipExport = 1109;
constexpr int32_t kCmdZipChooseArchive = 1260;

class DZipOptions : public DObject {
 public:
  int32_t classId() const override { return kClassZipOptions; }
  void exchange(DExchange& ex) override;
  void declareCommands(DCommandDeclarer& d) override;

  int32_t number1100 = 0;         // 1100
  int32_t number1107 = 0;         // 1107
  DString targetFolder;           // 1101: import target
  DString archivePath;            // 1259: export file / import file
  bool includeProject = true;     // 1105
  bool includeMapPages = true;    // 1103: project and research pages with their res files
  bool includeLocalCopies = true; // 1104
  bool openAfterImport = true;    // 1106
  DString summary;                // 1194: import summary
  bool keepNewerFiles = false;    // 1195: import does not overwrite newer files
};
