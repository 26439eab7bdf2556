/*
 * Carries out the export and import commands over a ProjectSession that WithSession starts and
 * shuts down. Each command parses its own switches and positional arguments and checks its paths
 * before anything is written. It then runs the session's export or import while an InterruptGuard
 * turns Ctrl+C into a stop request, which CliProgress passes on to the ZIP code. Export reads the
 * finished archive back and compares entry counts. Import lets CliImportUi settle the target
 * folder and print the summary before unpacking, then saves the opened project if it changed. Both
 * print a German summary and map the outcome to the exit codes of cli.h.
 */
#include "app/cli_archive.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <utility>

#include "app/cli.h"
#include "app/cli_host.h"
#include "base/native_path.h"
#include "research/project_doc.h"
#include "storage/zip_import.h"
#include "storage/zip_options.h"
#include "storage/zip_paths.h"
#include "storage/zip_progress.h"

namespace {

namespace fs = std::filesystem;

// Set only by OnInterrupt and cleared by each InterruptGuard; volatile sig_atomic_t is the type a
// signal handler may write and normal code may read.
volatile std::sig_atomic_t g_stopRequested = 0;

// Does nothing but set the flag, since little else may be done inside a signal handler; the run
// sees it at its next StopRequested poll.
extern "C" void OnInterrupt(int) { g_stopRequested = 1; }

// Ctrl+C during a run asks it to stop after the current entry; the export
// then still closes a valid archive. The previous handler comes back at the
// end of the run.
class InterruptGuard {
 public:
  InterruptGuard() {
    // Cleared first so that a Ctrl+C left over from an earlier run in the same process does not
    // stop this one at once.
    g_stopRequested = 0;
    struct sigaction sa {};
    sa.sa_handler = OnInterrupt;
    sigemptyset(&sa.sa_mask);
    // The old handler is kept in previous_ for the destructor; if sigaction fails, installed_
    // stays false and nothing is restored.
    installed_ = sigaction(SIGINT, &sa, &previous_) == 0;
  }
  ~InterruptGuard() {
    if (installed_) sigaction(SIGINT, &previous_, nullptr);
  }
  InterruptGuard(const InterruptGuard&) = delete;
  InterruptGuard& operator=(const InterruptGuard&) = delete;

 private:
  struct sigaction previous_ {};
  bool installed_ = false;
};

// The progress line: "Export: 12 von 40 Dateien", rewritten in place with a
// carriage return, only when live. extraSteps: steps of the range that are
// no file (the export's range is one longer than its file count).
class CliProgress : public ZipProgress {
 public:
  // label must outlive the object, since only the pointer is kept.
  CliProgress(FILE* err, bool live, const char* label, int32_t extraSteps = 0)
      : err_(err), live_(live), label_(label), extraSteps_(extraSteps) {}
  ~CliProgress() override { Finish(); }

  // Example: an export of 40 files sets 41 steps; extraSteps 1 gives 40, so the line counts files
  // only. A range at or below extraSteps shows as 0.
  void SetRange(int32_t steps) override { range_ = steps > extraSteps_ ? steps - extraSteps_ : 0; }
  void SetPosition(int32_t step) override {
    if (!live_) return;
    char line[128];
    std::snprintf(line, sizeof line, "%s: %d von %d Dateien", label_, int(step), int(range_));
    const size_t width = std::strlen(line);
    // Pads with as many spaces as the previous line was longer, so none of its tail remains after
    // the carriage return: a 24-character line after a 26-character one gets 2 spaces.
    std::fprintf(err_, "\r%s%*s", line, int(width_ > width ? width_ - width : 0), "");
    width_ = width;
    std::fflush(err_);
  }
  // Polled by the ZIP code during the run; it only reads the flag that OnInterrupt sets.
  bool StopRequested() override { return g_stopRequested != 0; }

  // Clears the line before the summary.
  void Finish() {
    // Blanks the last line with as many spaces as it had and returns the cursor. Resetting width_
    // makes the destructor's second call print nothing after an explicit Finish.
    if (live_ && width_ > 0) std::fprintf(err_, "\r%*s\r", int(width_), "");
    width_ = 0;
  }

 private:
  FILE* err_;
  bool live_;
  const char* label_;
  int32_t extraSteps_;
  int32_t range_ = 0;
  size_t width_ = 0;
};

// Prints the error with a pointer to the help command, so every argument error ends with exit code
// 2.
int Bad(FILE* err, const std::string& what) {
  std::fprintf(err, "Fehler: %s\n\nAufruf: orvalis-cli help\n", what.c_str());
  return kCliBadArguments;
}

std::string AbsolutePath(const std::string& path) {
  // Relative paths are resolved against the current folder, and . and .. are removed lexically
  // without touching the disk. Trailing slashes are cut, but a lone "/" is kept. Example: "proj/"
  // in /home/u becomes "/home/u/proj".
  std::string p = fs::absolute(NativePath(path)).lexically_normal().string();
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

std::string CurrentFolder() {
  std::error_code ec;
  std::string cwd = fs::current_path(ec).string();
  // Falls back to "." when the current folder cannot be found, so callers always get a non-empty
  // path.
  return ec ? std::string(".") : cwd;
}

// The project file named by arg: a .orx file, or a folder holding FOLDER.orx
// or exactly one .orx file. Empty, with a message, when there is none.
std::string ProjectFileOf(const std::string& arg, FILE* err) {
  std::error_code ec;
  const std::string path = AbsolutePath(arg);
  if (fs::is_directory(path, ec)) {
    // The folder's own file wins: for /p/Alpha that is /p/Alpha/Alpha.orx. Other .orx files are
    // counted only when it is missing.
    const std::string own = path + "/" + fs::path(path).filename().string() + ".orx";
    if (fs::is_regular_file(own, ec)) return own;
    std::vector<std::string> found;
    // An error while listing lands in ec and ends the loop, so a folder that cannot be read counts
    // as holding no project file.
    for (const auto& e : fs::directory_iterator(path, ec))
      if (e.path().extension() == ".orx" && e.is_regular_file(ec)) found.push_back(e.path().string());
    // Exactly one other .orx file is taken; none or several give the matching message and an empty
    // result.
    if (found.size() == 1) return found[0];
    if (found.empty())
      std::fprintf(err, "Fehler: Im Ordner '%s' gibt es keine Projektdatei (.orx).\n", path.c_str());
    else
      std::fprintf(err, "Fehler: Im Ordner '%s' liegen mehrere Projektdateien; bitte die .orx-Datei angeben.\n",
                   path.c_str());
    return {};
  }
  // A path that is not a folder must be a regular .orx file; otherwise the message tells a missing
  // path apart from one of the wrong kind.
  if (fs::is_regular_file(path, ec) && fs::path(path).extension() == ".orx") return path;
  if (!fs::exists(path, ec))
    std::fprintf(err, "Fehler: '%s' gibt es nicht.\n", path.c_str());
  else
    std::fprintf(err, "Fehler: '%s' ist weder eine Projektdatei (.orx) noch ein Projektordner.\n", path.c_str());
  return {};
}

// The folder (or, while it does not exist, the nearest folder above it)
// takes a new file.
bool TakesFiles(const std::string& folder) {
  std::error_code ec;
  fs::path dir = folder;
  // Climbs to the nearest existing ancestor, so a target folder the import has yet to create is
  // tested where it would be made. The parent_path() != dir test stops the climb at the root.
  while (!dir.empty() && !fs::exists(dir, ec) && dir.has_parent_path() && dir.parent_path() != dir)
    dir = dir.parent_path();
  const std::string probe = (dir / ".orvalis-write-test").string();
  // The check is a real write of a 4096-byte block followed by a close. A read-only mount or a
  // full disk therefore fails here, before anything is unpacked, and not only a missing
  // permission.
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const std::string block(4096, ' ');
  bool ok = ::write(fd, block.data(), block.size()) == ssize_t(block.size());
  ok = ::close(fd) == 0 && ok;
  ::unlink(probe.c_str());
  return ok;
}

// The import's questions are answered from the command line: the target folder and the overwrite
// choice come from the arguments, errors go to err and progress goes to a CliProgress line.
// refused_ marks a refusal this class made and reported itself, so ImportCommand does not print a
// second, generic error.
class CliImportUi : public ZipImportUi {
 public:
  CliImportUi(FILE* out, FILE* err, bool live, std::string archive, std::string target, bool keepNewer)
      : out_(out), err_(err), progress_(err, live, "Import"), archive_(std::move(archive)),
        target_(std::move(target)), keepNewer_(keepNewer) {}

  // Takes the target folder given on the command line, else the one the
  // import chose, and shows the summary.
  bool ConfirmImport(DZipOptions& options) override {
    if (!target_.empty()) options.targetFolder = DString(target_);
    // A folder from the command line replaces the one the import suggested; either way it is made
    // absolute, so the summary shows a full path.
    options.targetFolder = DString(AbsolutePath(options.targetFolder.str()));
    options.keepNewerFiles = keepNewer_;
    options.openAfterImport = true;
    std::error_code ec;
    // A target that exists as a file is checked first so that the message names the real problem;
    // the write test would fail on it too, but would report it as read-only or full.
    if (fs::exists(options.targetFolder.str(), ec) && !fs::is_directory(options.targetFolder.str(), ec)) {
      std::fprintf(err_, "Fehler: Das Ziel '%s' ist eine Datei, kein Ordner.\n", options.targetFolder.c_str());
      refused_ = true;
      // Returning false cancels the import before anything is unpacked.
      return false;
    }
    if (!TakesFiles(options.targetFolder.str())) {
      std::fprintf(err_, "Fehler: In den Zielordner '%s' kann nicht geschrieben werden (schreibgeschützt oder "
                         "voll); es wurde nichts entpackt.\n",
                   options.targetFolder.c_str());
      refused_ = true;
      return false;
    }
    // The summary from the import and the chosen target go to out, not err.
    std::fputs(options.summary.c_str(), out_);
    std::fprintf(out_, "Ziel: %s\n", options.targetFolder.c_str());
    std::fflush(out_);
    return true;
  }
  // The entry number is ignored; every message is printed with the archive path beneath it.
  void ShowMessage(int32_t, const DString& text) override {
    std::fprintf(err_, "Fehler: %s\n'%s'\n", text.c_str(), archive_.c_str());
  }
  ZipProgress* Progress() override { return &progress_; }

  // Lets ImportCommand clear the progress line after the run and before the summary.
  CliProgress& Line() { return progress_; }
  bool Refused() const { return refused_; }

 private:
  FILE* out_;
  FILE* err_;
  CliProgress progress_;
  std::string archive_;
  std::string target_;
  bool keepNewer_;
  bool refused_ = false;
};

}  // namespace

void RegisterArchiveMessages(DMessageTable& table) {
  static constexpr std::pair<int32_t, std::string_view> kTexts[] = {
      {kMsgSaveFailed, "Das Projekt konnte nicht gespeichert werden."},
      {kMsgOpenFailed, "Das Projekt konnte nicht geöffnet werden:"},
      {kMsgZipProjectPageComment, "Projektübersicht"},
      {kMsgZipResearchPageComment, "Recherche-Seite"},
      {kMsgImportCannotOpen, "Das Archiv konnte nicht geöffnet werden."},
      {kMsgZipCannotCreate, "Die Archivdatei konnte nicht angelegt werden. Bitte prüfen Sie den Pfad."},
      {kMsgImportCount, "Das Archiv enthält %0 Dateien."},
      {kMsgImportProject, "Projektdatei: %0"},
      {kMsgImportNoProject, "Das Archiv enthält keine Projektdatei."},
  };
  // Only missing entries are set, so texts the table already holds take precedence. Each command
  // calls this, and a second call changes nothing.
  for (const auto& [number, text] : kTexts)
    if (!table.Has(number)) table.Set(number, text);
}

namespace {

// Export: parses the switches, finds and opens the project and settles the archive path. It
// refuses a folder, and also an existing file unless --force is given, then exports with progress
// and reads the archive back. Exit code 2 is for argument and path errors or an archive that could
// not be created. Exit code 1 is for a stopped run or an archive whose entry count differs, and 0
// for the rest.
int ExportCommand(ProjectSession& session, const std::vector<std::string>& args, FILE* out, FILE* err,
                  bool live) {
  // The stored ZIP options, with the include switches of the command line.
  DZipOptions options = session.AppInfo().zip;
  // All three parts are switched on whatever the stored options say, so the command line can only
  // switch them off.
  options.includeProject = options.includeMapPages = options.includeLocalCopies = true;
  bool force = false;
  std::vector<std::string> positional;
  // A lone "-" counts as a positional argument, since only arguments longer than one character
  // that start with '-' are options.
  for (const std::string& a : args) {
    if (a == "--force")
      force = true;
    else if (a == "--no-project")
      options.includeProject = false;
    else if (a == "--no-pages")
      options.includeMapPages = false;
    else if (a == "--no-local")
      options.includeLocalCopies = false;
    else if (a.size() > 1 && a[0] == '-')
      return Bad(err, "Unbekannte Option '" + a + "'.");
    else
      positional.push_back(a);
  }
  if (positional.empty() || positional.size() > 2)
    return Bad(err, "export erwartet ein Projekt und höchstens ein Archiv.");

  DMessageTable& messages = DMessageTable::Global();
  // Registered before the first lookup, so the Text calls below find these texts even when the
  // table held none.
  RegisterArchiveMessages(messages);

  const std::string projectFile = ProjectFileOf(positional[0], err);
  if (projectFile.empty()) return kCliBadArguments;
  if (!session.OpenProject(projectFile)) return kCliBadArguments;
  C_ProjectDoc& doc = *session.Project();

  // Without a second argument, ExportArchivePathFor names the archive for this project in the
  // current folder; NativePath makes that a local path before it is made absolute.
  const std::string archive = AbsolutePath(
      positional.size() == 2 ? positional[1] : NativePath(ExportArchivePathFor(doc, CurrentFolder()).view()));
  std::error_code ec;
  if (fs::is_directory(archive, ec))
    return Bad(err, "Das Archiv '" + archive + "' ist ein Ordner.");
  if (fs::exists(archive, ec) && !force)
    return Bad(err, "Das Archiv '" + archive + "' gibt es schon; mit --force wird es ersetzt.");
  // Asked before the export, so an unusable path fails with exit code 2 before anything is counted
  // or written.
  if (!TestArchivePath(archive)) {
    std::fprintf(err, "Fehler: %s\n'%s'\n", messages.Text(kMsgZipCannotCreate).c_str(), archive.c_str());
    return kCliBadArguments;
  }
  options.archivePath = DString(archive);

  // Counted before the run. When the run ends unstopped with fewer entries, the difference is
  // reported as files missing on disk: 40 planned and 38 written gives "2 Dateien fehlen".
  const int32_t planned = session.CountExportFiles(options);
  // The guard lives until the function returns, so the previous handler comes back only after the
  // check and the summary.
  InterruptGuard interrupt;
  CliProgress progress(err, live, "Export", 1);
  const ZipExportResult run = session.ExportProject(options, &progress);
  // Cleared before any message, so neither an error nor the summary is appended to the progress
  // line.
  progress.Finish();
  if (!run.opened) {
    std::fprintf(err, "Fehler: %s\n'%s'\n", messages.Text(kMsgZipCannotCreate).c_str(), archive.c_str());
    return kCliBadArguments;
  }
  // The archive is read back: its directory must list every entry written.
  ZipArchiveScan check;
  // The archive is checked even after a stop, because a stopped export still closes a valid
  // archive. A mismatch gives exit code 1, not 2.
  const bool intact = ScanArchive(archive, check) && check.entries == run.entries;
  if (!intact) {
    std::fprintf(err, "Fehler: Das Archiv '%s' wurde nicht vollständig geschrieben.\n", archive.c_str());
    return kCliPagesFailed;
  }
  std::fprintf(out, "%s: %d Dateien in '%s' gepackt", run.stopped ? "Angehalten" : "Fertig", int(run.entries),
               archive.c_str());
  if (run.stopped)
    std::fprintf(out, "; das Archiv ist gültig, aber unvollständig.\n");
  else if (planned > run.entries)
    std::fprintf(out, "; %d Dateien fehlen auf der Platte und wurden übergangen.\n", int(planned - run.entries));
  else
    std::fprintf(out, ".\n");
  // A stopped run counts as a failure even though its archive is valid; files skipped because they
  // were missing on disk do not.
  return run.stopped ? kCliPagesFailed : kCliOk;
}

// Import: parses --overwrite and the positional arguments, checks that the archive is a regular
// file and lets ImportArchive drive CliImportUi. After unpacking it prints the counts. When the
// archive names a project and the run was not stopped, it checks that the project opened and saves
// it if modified. Exit code 2 means nothing was unpacked. Exit code 1 covers a stop, failures,
// unsafe names, entries refused for space or size, and a project that did not open.
int ImportCommand(ProjectSession& session, const std::vector<std::string>& args, FILE* out, FILE* err,
                  bool live) {
  // Newer files in the target are kept unless --overwrite is given.
  bool keepNewer = true;
  std::vector<std::string> positional;
  for (const std::string& a : args) {
    if (a == "--overwrite")
      keepNewer = false;
    else if (a.size() > 1 && a[0] == '-')
      return Bad(err, "Unbekannte Option '" + a + "'.");
    else
      positional.push_back(a);
  }
  if (positional.empty() || positional.size() > 2)
    return Bad(err, "import erwartet ein Archiv und höchstens einen Zielordner.");

  DMessageTable& messages = DMessageTable::Global();
  RegisterArchiveMessages(messages);

  const std::string archive = AbsolutePath(positional[0]);
  std::error_code ec;
  // Only the kind of file is checked here; whether it is a readable ZIP is left to ImportArchive.
  if (!fs::is_regular_file(archive, ec)) {
    std::fprintf(err, "Fehler: %s\n'%s' ist keine lesbare Datei.\n", messages.Text(kMsgImportCannotOpen).c_str(),
                 archive.c_str());
    return kCliBadArguments;
  }
  DZipOptions options = session.AppInfo().zip;
  CliImportUi ui(out, err, live, archive, positional.size() == 2 ? positional[1] : std::string(), keepNewer);
  InterruptGuard interrupt;
  const ZipImportResult result = session.ImportArchive(archive, options, ui, CurrentFolder());
  ui.Line().Finish();
  if (!result.done) {
    // The generic message is printed only when the UI did not refuse and the scan found entries,
    // so a refusal is not reported twice.
    if (!ui.Refused() && result.scan.entries > 0)
      std::fprintf(err, "Fehler: %s\n'%s'\n", messages.Text(kMsgImportCannotOpen).c_str(), archive.c_str());
    return kCliBadArguments;
  }
  const ZipUnpackResult& u = result.unpack;
  std::fprintf(out, "%s: %d Dateien nach '%s' entpackt", u.stopped ? "Angehalten" : "Fertig", int(u.written),
               options.targetFolder.c_str());
  if (u.keptNewer > 0) std::fprintf(out, "; %d neuere Dateien behalten (ersetzen mit --overwrite)", int(u.keptNewer));
  if (u.skippedUnsafe > 0) std::fprintf(out, "; %d Einträge mit unzulässigem Namen übergangen", int(u.skippedUnsafe));
  if (u.failed > 0) std::fprintf(out, "; %d Fehler", int(u.failed));
  std::fprintf(out, ".\n");
  // These counts do not appear in the summary line, but they still make the exit code 1.
  const bool refused = u.noSpace > 0 || u.overSize > 0;  // named by the import's message

  bool projectOk = true;
  // Skipped after a stop, and also when the scan named no project file; in both cases projectOk
  // stays true.
  if (!u.stopped && !result.scan.projectFile.empty()) {
    projectOk = result.projectOpened;
    // A project marked modified after the import is saved at once; a failed save is reported like
    // a failed open.
    if (projectOk && session.Project()->modified) projectOk = session.SaveProject();
    if (projectOk)
      std::fprintf(out, "Projekt: %s\n", NativePath(session.Project()->Path().view()).c_str());
    else
      std::fprintf(err, "Fehler: Das Projekt '%s' aus dem Archiv konnte nicht geöffnet werden.\n",
                   result.scan.projectFile.c_str());
  }
  return u.stopped || u.failed > 0 || u.skippedUnsafe > 0 || refused || !projectOk ? kCliPagesFailed
                                                                                            : kCliOk;
}

}  // namespace

int RunExportCommand(const std::vector<std::string>& args, FILE* out, FILE* err, bool live) {
  // Both entry points run inside WithSession, so the session's start-up and shutdown frame the
  // command whatever exit code it returns.
  return WithSession(err, live, [&](ProjectSession& s, CliHost&) { return ExportCommand(s, args, out, err, live); });
}

int RunImportCommand(const std::vector<std::string>& args, FILE* out, FILE* err, bool live) {
  return WithSession(err, live, [&](ProjectSession& s, CliHost&) { return ImportCommand(s, args, out, err, live); });
}
