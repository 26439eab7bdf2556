/*
 * Ties each setting of the ZIP options object to its member id for persistence and declares its
 * commands.
 */
#include "storage/zip_options.h"

#include "storage/dexchange.h"

void DZipOptions::exchange(DExchange& ex) {
  ex.Int32(number1100, 1100, kMaskPersist);
  ex.Int32(number1107, 1107, kMaskPersist);
  ex.String(targetFolder, 1101, kMaskPersist);
  ex.String(archivePath, 1259, kMaskPersist);
  ex.Bool(includeProject, 1105, kMaskPersist);
  ex.Bool(includeMapPages, 1103, kMaskPersist);
  ex.Bool(includeLocalCopies, 1104, kMaskPersist);
  ex.Bool(openAfterImport, 1106, kMaskPersist);
  ex.String(summary, 1194, kMaskPersist);
  ex.Bool(keepNewerFiles, 1195, kMaskPersist);
}

void DZipOptions::declareCommands(DCommandDeclarer& d) {
  // Eight ids become functions; 1103, 1104 and 1105 share their ids with the include flags
  // exchanged above.
  for (int32_t id : {kCmdZipConfirmExport, kCmdZipChooseTarget, int32_t(1103), int32_t(1104),
                     int32_t(1105), kCmdZipUnpack, kCmdZipExport, kCmdZipChooseArchive})
    d.Function(id, kMaskPersist);
}
