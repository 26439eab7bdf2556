// The export and import commands of orvalis-cli: a project packed into one
// ZIP archive, and an archive unpacked into a project folder.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "base/dstring.h"
#include "site/project_io.h"

// The document questions answered without asking: no open dialog, a save
// keeps the document's own path, yes/no questions are answered yes (there
// are no downloads to stop in the tool), messages go to err.
class CliDocumentUi : public DocumentUi {
 public:
  explicit CliDocumentUi(FILE* err) : err_(err) {}
  DString AskOpenPath(const DString& folder) override;
  DString AskSavePath(const DString& path) override;
  bool AskYesNo(int32_t message) override;
  void ShowMessage(int32_t entry, const DString& text) override;

 private:
  FILE* err_;
};

// Sets the German texts of the message-table entries the two commands use
// that the table does not hold yet.
void RegisterArchiveMessages(DMessageTable& table = DMessageTable::Global());

// "export PROJECT [ARCHIVE] [--force] [--no-project] [--no-pages]
// [--no-local]"; args without the command name. Exit codes as RunCli.
int RunExportCommand(const std::vector<std::string>& args, FILE* out, FILE* err, bool live);

// "import ARCHIVE [FOLDER] [--overwrite]"; args without the command name.
int RunImportCommand(const std::vector<std::string>& args, FILE* out, FILE* err, bool live);
