// The export and import commands of orvalis-cli: a project packed into one
// ZIP archive, and an archive unpacked into a project folder.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "base/dstring.h"
#include "base/message_table.h"

// Sets the German texts of the message-table entries the two commands use
// that the table does not hold yet.
void RegisterArchiveMessages(DMessageTable& table = DMessageTable::Global());

// "export PROJECT [ARCHIVE] [--force] [--no-project] [--no-pages]
// [--no-local]"; args without the command name. Exit codes as RunCli.
int RunExportCommand(const std::vector<std::string>& args, FILE* out, FILE* err, bool live);

// "import ARCHIVE [FOLDER] [--overwrite]"; args without the command name.
int RunImportCommand(const std::vector<std::string>& args, FILE* out, FILE* err, bool live);
