// ZIP export of the current project and import of a project archive.
//
// Export packs, as the options ask: the project file (written through a
// temporary file), the map pages with their comments and res files, the
// local copies of the pages the link nodes reach (each page once), and the
// res files every page needs. A stop leaves a valid archive of the entries
// written so far.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/dstring.h"
#include "base/message_table.h"
#include "base/version_record.h"
#include "storage/zip_import.h"

class C_ProjectDoc;
class DZipOptions;
class ProjectDocuments;
class SiteContext;
class ZipProgress;

// Message-table entries of the export.
constexpr int32_t kMsgZipProjectPageComment = 1013;
constexpr int32_t kMsgZipResearchPageComment = 1014;
constexpr int32_t kMsgZipFilter = 1015;
constexpr int32_t kMsgZipChooseTarget = 1018;
constexpr int32_t kMsgZipCannotCreate = 1019;
constexpr int32_t kMsgZipChooseArchive = 1020;

// Res rows packed with the map pages or the local copies; the rows from
// here on only with the map pages.
constexpr int32_t kResRowsForEveryPage = 4;

// The archive path of the export command: projects folder + short name +
// ".zip".
DString ExportArchivePathFor(const C_ProjectDoc& doc, std::string_view projectsFolder);

// The number of files the export will try to pack; the progress display is
// one longer.
int32_t CountExportFiles(const SiteContext& site, const DZipOptions& options);

// Command 2: creates the archive once and removes it again; false (the
// dialog shows entry 1019 and stays open) when it cannot be created.
bool TestArchivePath(std::string_view path);

struct ZipExportResult {
  bool opened = false;
  bool stopped = false;
  int32_t entries = 0;
  int32_t steps = 0;
};

// The export run: writes options.archivePath. The project file entry is
// short name + ".orx" with version record version.
ZipExportResult ExportProject(const SiteContext& site, const DZipOptions& options,
                              const DVersionRecord& version, ZipProgress* progress = nullptr);

// The export dialog and its progress dialog; the defaults confirm at once.
class ZipExportUi {
 public:
  virtual ~ZipExportUi() = default;
  // Dialog 11 with the options (archive path filled in) and the number of
  // files to pack; false = cancel.
  virtual bool ConfirmExport(DZipOptions& /*options*/, int32_t /*fileCount*/) { return true; }
  virtual ZipProgress* Progress() { return nullptr; }
};

// The export command on the current project: the archive path below the
// projects folder, the count, the dialog, then the run. done is false when
// the dialog was cancelled.
struct ZipExportCommandResult {
  bool done = false;
  ZipExportResult run;
};
ZipExportCommandResult ExportCommand(const SiteContext& site, std::string_view projectsFolder,
                                     DZipOptions& options, ZipExportUi& ui, const DVersionRecord& version);

// What the import dialog shows and confirms; the defaults confirm at once.
class ZipImportUi {
 public:
  virtual ~ZipImportUi() = default;
  // Dialog 10 with the options (summary and target filled in); false = cancel.
  virtual bool ConfirmImport(DZipOptions& /*options*/) { return true; }
  virtual void ShowMessage(int32_t /*entry*/, const DString& /*text*/) {}
  virtual ZipProgress* Progress() { return nullptr; }
};

struct ZipImportResult {
  bool done = false;         // false: could not open, or cancelled
  bool projectOpened = false;
  ZipArchiveScan scan;
  ZipUnpackResult unpack;
};

// Import of an archive: scan, summary (member 1194), target folder (1101)
// below projectsFolder, the dialog, the unpacking, then the project opened
// through documents when option 1106 asks for it (documents may be null).
ZipImportResult ImportArchive(std::string_view archivePath, std::string_view projectsFolder,
                              DZipOptions& options, ZipImportUi& ui, ProjectDocuments* documents,
                              const DMessageTable& messages = DMessageTable::Global());
