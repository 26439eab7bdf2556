/*
 * RunCli turns the argument list into one command. It splits "--opt=value", answers version and
 * help, and hands tree, search, export and import to their own handlers. For mirror and crawl it
 * parses the options into CliOptions, and RunProject then does the work inside WithSession.
 * RunProject makes and probes the folder, finds or creates the project file through ProjectFilesOf
 * and LoadProject, and picks or adds researches. It then ticks the run until it ends, stopping it
 * once on a signal or at the deadline. Afterwards it saves the project, prints failures and a
 * summary, and chooses the exit code. Signals reach the run loop through a global flag and a pipe,
 * which a waker thread owned by RunSignals reads for as long as the loop runs.
 */
#include "app/cli.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>

#include "app/cli_archive.h"
#include "app/cli_host.h"
#include "app/session/project_session.h"
#include "research/project_node.h"
#include "research/search_command.h"
#include "web/url.h"

namespace {

void PrintUsage(FILE* out) {
  std::fputs(
      "Orvalis - Web-Recherche offline\n"
      "\n"
      "Aufruf: orvalis-cli BEFEHL [ARGUMENTE]\n"
      "\n"
      "Befehle:\n"
      "  help [BEFEHL]                 diese Hilfe anzeigen (auch: BEFEHL --help)\n"
      "  --version                     die Version anzeigen\n"
      "  mirror URL ORDNER [--depth N] [--time SEK] [--restart]\n"
      "                                legt in ORDNER ein Projekt mit einer Recherche\n"
      "                                für URL an, lädt den ganzen eigenen Server\n"
      "                                (mit --depth N nur bis zur Tiefe N) und\n"
      "                                schreibt die Übersichtsseiten; ein nicht\n"
      "                                fertiger Lauf derselben Recherche wird\n"
      "                                fortgesetzt (mit --restart neu begonnen)\n"
      "  crawl ORDNER [URL] [OPTIONEN] Projekt anlegen oder öffnen, Recherche für URL\n"
      "                                hinzufügen (falls noch keine), Lauf starten\n"
      "                                oder erneuern, Übersichtsseiten schreiben;\n"
      "                                ohne URL läuft jede Recherche des Projekts\n"
      "  tree ORDNER                   den Baum des Projekts mit den Seitenzuständen\n"
      "                                ausgeben\n",
      out);
  // The search command's own usage text sits between tree and export.
  std::fputs(kSearchCommandUsage, out);
  std::fputs(
      "  export PROJEKT [ARCHIV] [OPTIONEN]\n"
      "                                das Projekt (Ordner oder .orx-Datei) mit seinen\n"
      "                                Seiten in ein ZIP-Archiv packen; ohne ARCHIV\n"
      "                                entsteht NAME.zip im aktuellen Ordner\n"
      "  import ARCHIV [ORDNER] [--overwrite]\n"
      "                                ein Projektarchiv auspacken und das Projekt\n"
      "                                öffnen; ohne ORDNER in den Ordner mit dem Namen\n"
      "                                des Archivs bis zum ersten Punkt (ohne Punkt:\n"
      "                                Name + \"-e\") im aktuellen Ordner\n"
      "\n"
      "Jeder Befehl arbeitet mit der Projektdatei ORDNER/ORDNERNAME.orx (oder der\n"
      "einzigen .orx-Datei im Ordner): mirror und crawl lesen sie vor dem Lauf (falls\n"
      "vorhanden) und schreiben sie danach, tree und export lesen sie, import öffnet\n"
      "das ausgepackte Projekt. Strg+C hält export und import nach der laufenden\n"
      "Datei an. Strg+C (oder SIGTERM) während mirror oder crawl hält den Lauf an,\n"
      "schreibt die Übersichtsseiten, speichert das Projekt mit den nicht fertigen\n"
      "Knoten (crawl --mode 3 oder mirror setzt sie fort) und endet mit 1; ein\n"
      "zweites Strg+C beendet sofort.\n"
      "\n"
      "Optionen von crawl:\n"
      "  --mode M          0 erkunden, 1 neu laden, 2 beides, 3 fortsetzen, 4 neu starten\n"
      "  --depth-mode D    0 ohne Grenze, 1 bis Tiefe N, 2 nur der Knoten\n"
      "  --depth N         Tiefe (mit --depth-mode 1)\n"
      "  --other-servers   Links zu anderen Servern folgen\n"
      "  --available       Seiten anderer Server nur als verfügbar vermerken\n"
      "  --no-store        Seiten nicht lokal speichern\n"
      "  --no-placeholders keine Platzhalterseiten schreiben\n"
      "  --no-run          nur Projekt anlegen und Recherche hinzufügen, nicht laden\n"
      "  --time SEK        Lauf nach SEK Sekunden anhalten\n"
      "  --tree            den Baum mit den Seitenzuständen ausgeben\n"
      "  --no-map          keine Übersichtsseiten schreiben\n"
      "  -q, --quiet       nur Fehler ausgeben (auch bei mirror)\n"
      "  -U, --user-agent TEXT\n"
      "                    Kennung des Programms für diesen Lauf (auch bei mirror;\n"
      "                    die Einstellungen behalten ihre)\n"
      "  --log DATEI       alle fehlgeschlagenen Adressen mit Grund in DATEI\n"
      "                    schreiben (auch bei mirror)\n"
      "\n"
      "Optionen von export:\n"
      "  --force           ein vorhandenes Archiv ersetzen\n"
      "  --no-project      die Projektdatei nicht einpacken\n"
      "  --no-pages        die Übersichtsseiten nicht einpacken\n"
      "  --no-local        die lokalen Kopien der Seiten nicht einpacken\n"
      "\n"
      "Optionen von import:\n"
      "  --overwrite       auch Dateien ersetzen, die neuer sind als im Archiv\n"
      "                    (ohne --overwrite bleiben sie erhalten)\n"
      "\n"
      "Rückgabewerte: 0 fertig, 1 Seiten oder Dateien fehlgeschlagen, Lauf\n"
      "angehalten oder Zeitgrenze erreicht, 2 falsche Argumente oder Projekt bzw.\n"
      "Archiv nicht lesbar oder Zielordner nicht beschreibbar, 4 die Startadresse\n"
      "konnte nicht geladen werden.\n",
      out);
}

// Ctrl+C (SIGINT) and SIGTERM during a run: the first stops the run (the
// loop saves the project and prints the summary), a second ends the
// program at once. The handler writes a byte into a pipe; a small thread
// reading it wakes the run loop.
volatile std::sig_atomic_t g_runSignal = 0;
// -1 marks a closed end; the RunSignals destructor resets both ends to it.
int g_signalPipe[2] = {-1, -1};

// A second signal ends the program at once with status 130. The first sets the flag and writes
// byte 1, which the waker thread turns into WakeRunWaiter. Only a sig_atomic_t flag, _exit and
// write are used, as a signal handler allows.
extern "C" void OnRunSignal(int) {
  if (g_runSignal != 0) _exit(130);
  g_runSignal = 1;
  const char c = 1;
  const ssize_t written = write(g_signalPipe[1], &c, 1);
  (void)written;
}

class RunSignals {
 public:
  // Resets the flag left by any earlier run. If pipe fails the constructor returns early, with no
  // thread and no handlers, so signals keep their previous action and Raised stays false. The
  // waker reads until it gets byte 0 or a read fails, and each byte 1 wakes the session's run
  // waiter so WaitForRun returns early.
  explicit RunSignals(ProjectSession& session) {
    g_runSignal = 0;
    if (pipe(g_signalPipe) != 0) return;
    waker_ = std::thread([&session] {
      char c = 0;
      while (read(g_signalPipe[0], &c, 1) == 1 && c != 0) session.WakeRunWaiter();
    });
    // Value-initialized, so sa_flags is zero; installed_ is true only when both handlers went in.
    struct sigaction sa {};
    sa.sa_handler = OnRunSignal;
    sigemptyset(&sa.sa_mask);
    installed_ = sigaction(SIGINT, &sa, &previousInt_) == 0 && sigaction(SIGTERM, &sa, &previousTerm_) == 0;
  }
  // The handlers are restored before the thread is told to stop. Byte 0 then ends its read loop,
  // and it is joined before the descriptors are closed, so it never reads a closed pipe.
  ~RunSignals() {
    if (installed_) {
      sigaction(SIGINT, &previousInt_, nullptr);
      sigaction(SIGTERM, &previousTerm_, nullptr);
    }
    if (waker_.joinable()) {
      const char c = 0;
      const ssize_t written = write(g_signalPipe[1], &c, 1);
      (void)written;
      waker_.join();
    }
    for (int& fd : g_signalPipe) {
      if (fd >= 0) close(fd);
      fd = -1;
    }
  }
  RunSignals(const RunSignals&) = delete;
  RunSignals& operator=(const RunSignals&) = delete;
  bool Raised() const { return g_runSignal != 0; }

 private:
  std::thread waker_;
  bool installed_ = false;
  struct sigaction previousInt_ {};
  struct sigaction previousTerm_ {};
};

// storeGiven and placeholdersGiven record that the option appeared at all, so a research already
// in the project keeps its own store settings unless the user changed them.
struct CliOptions {
  bool mirror = false;
  bool restart = false;  // mirror: start over even when a run is unfinished
  std::string logFile;   // every failure with its reason
  std::string userAgent;  // for this run only
  bool quiet = false;     // errors only
  std::string folder;
  bool storeGiven = false;
  bool placeholdersGiven = false;
  std::string url;
  CrawlRunOptions run;
  bool store = true;
  bool placeholders = true;
  double seconds = 0;  // 0: no limit
  bool tree = false;
  bool map = true;
  bool fetch = true;  // false: only create the project and add the research
};

// The whole text must be a base-10 number inside [min, max]: "12x", "" and, with min 0, "-1" all
// fail. Text beyond long's range is clamped by strtol to LONG_MIN or LONG_MAX, which falls outside
// every bound used here.
bool ReadNumber(const std::string& text, long min, long max, long& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (*end != '\0' || v < min || v > max) return false;
  out = v;
  return true;
}

const char* StateName(PageState s) {
  switch (s) {
    case PageState::None:
      return "keine Datei";
    case PageState::Page:
      return "gespeichert";
    case PageState::Substitute:
      return "Ersatzseite";
    case PageState::Missing:
      return "fehlt";
    case PageState::Filtered:
      return "gefiltert";
    case PageState::Redirect:
      return "Umleitung";
    case PageState::Available:
      return "verfügbar";
  }
  // Any value outside the listed states prints "?".
  return "?";
}

// Two spaces of indent per level, so a line at depth 2 starts after four spaces.
void PrintTree(FILE* out, const ProjectSession& session) {
  for (const ProjectSession::TreeLine& l : session.TreeLines()) {
    std::fprintf(out, "%*s", l.depth * 2, "");
    if (l.research)
      std::fprintf(out, "Recherche %d: %s\n", l.id, l.address.c_str());
    else
      std::fprintf(out, "[%d] %s (%s)\n", l.id, l.address.c_str(), StateName(l.state));
  }
}

struct ProjectFiles {
  std::string folder;  // absolute, without "/" at its end
  std::string name;    // the folder's name
  std::string path;    // folder/name.orx
};

// The folder is made absolute and normalized, and trailing slashes are trimmed while a lone "/" is
// kept. Run in /home/u with "site/", it gives folder /home/u/site, name site and path
// /home/u/site/site.orx. The root folder has no name and becomes "Projekt".
ProjectFiles ProjectFilesOf(const std::string& folderArg) {
  ProjectFiles f;
  f.folder = std::filesystem::absolute(folderArg).lexically_normal().string();
  while (f.folder.size() > 1 && f.folder.back() == '/') f.folder.pop_back();
  f.name = std::filesystem::path(f.folder).filename().string();
  if (f.name.empty()) f.name = "Projekt";
  f.path = f.folder + "/" + f.name + ".orx";
  // A folder whose project has another name (an imported one, say) is used
  // with that project when it holds no other.
  std::error_code ec;
  // The fallback applies only when exactly one .orx file is found. With none or several the
  // default path stays, and a missing folder just yields no entries.
  if (!std::filesystem::exists(f.path, ec)) {
    std::vector<std::filesystem::path> found;
    for (const auto& e : std::filesystem::directory_iterator(f.folder, ec))
      if (e.path().extension() == ".orx" && e.is_regular_file(ec)) found.push_back(e.path());
    if (found.size() == 1) {
      f.name = found[0].stem().string();
      f.path = found[0].string();
    }
  }
  return f;
}

// Opens the project file of the folder, or, when there is none and create
// is set, makes a new project for it. False (with a message) when the file
// cannot be read.
bool LoadProject(ProjectSession& session, const ProjectFiles& files, bool create, FILE* err) {
  std::error_code ec;
  // An existing file is always opened, whatever create says; create only decides whether a missing
  // one is made.
  if (std::filesystem::exists(files.path, ec)) return session.OpenProject(files.path);
  if (!create) {
    std::fprintf(err, "Fehler: Im Ordner '%s' gibt es kein Projekt '%s.orx'.\n", files.folder.c_str(),
                 files.name.c_str());
    return false;
  }
  return session.NewProject(files.path);
}

bool SaveProject(ProjectSession& session, const ProjectFiles& files, FILE* err) {
  if (!session.SaveProject()) {
    std::fprintf(err, "Fehler: Das Projekt '%s' kann nicht gespeichert werden.\n", files.path.c_str());
    return false;
  }
  return true;
}

bool MakeFolder(const std::string& folder, FILE* err) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  // ec alone is not trusted: the folder must exist as a directory afterwards.
  if (ec || !std::filesystem::is_directory(folder)) {
    std::fprintf(err, "Fehler: Der Ordner '%s' kann nicht angelegt werden.\n", folder.c_str());
    return false;
  }
  return true;
}

// A run writes its copy into the folder: it must take a file (neither
// read-only nor full) before anything is downloaded.
bool CheckWritable(const std::string& folder, FILE* err) {
  // The probe writes a full 4096-byte block, so a full disk fails as well as a read-only folder.
  // The close result counts too, and the probe is unlinked whether or not the write worked.
  // O_TRUNC reuses a probe left from an earlier run.
  const std::string probe = folder + "/.orvalis-write-test";
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  bool ok = fd >= 0;
  if (ok) {
    const std::string block(4096, ' ');
    ok = ::write(fd, block.data(), block.size()) == ssize_t(block.size());
    ok = ::close(fd) == 0 && ok;
    ::unlink(probe.c_str());
  }
  if (!ok)
    std::fprintf(err,
                 "Fehler: In den Ordner '%s' kann nicht geschrieben werden (schreibgeschützt oder voll); "
                 "es wurde nichts geladen.\n",
                 folder.c_str());
  return ok;
}

// An empty project in the folder (or the one already there), with its map pages.
int MakeProject(ProjectSession& session, const CliOptions& o, FILE* out, FILE* err) {
  // Reached only for --no-run without an address. Failing to make the folder or read the project
  // gives kCliBadArguments; failing to save gives kCliPagesFailed.
  if (!MakeFolder(o.folder, err)) return kCliBadArguments;
  const ProjectFiles files = ProjectFilesOf(o.folder);
  if (!LoadProject(session, files, true, err)) return kCliBadArguments;
  if (o.map) session.WriteMapPages();
  if (!SaveProject(session, files, err)) return kCliPagesFailed;
  std::fprintf(out, "Projekt %s mit %d Recherche(n) gespeichert.\n", files.path.c_str(),
               int(session.Researches().size()));
  return kCliOk;
}

// kCliBadArguments comes before any run; after one, the code is kCliPagesFailed or
// kCliStartFailed. kCliOk means the run completed, nothing failed and the project was saved.
int RunProject(ProjectSession& session, RunLine& line, const CliOptions& o, FILE* out, FILE* err) {
  if (!MakeFolder(o.folder, err)) return kCliBadArguments;
  // The folder is probed only when something will be downloaded, and before the project is read,
  // so nothing starts in a folder that cannot take files.
  if (o.fetch && !CheckWritable(o.folder, err)) return kCliBadArguments;
  const ProjectFiles files = ProjectFilesOf(o.folder);
  if (!LoadProject(session, files, true, err)) return kCliBadArguments;

  // Without an address the run takes every research of the project.
  std::vector<DResearch*> researches;
  if (o.url.empty()) {
    researches = session.Researches();
    if (researches.empty()) {
      std::fprintf(err, "Fehler: Das Projekt '%s' hat noch keine Recherche.\n", files.path.c_str());
      return kCliBadArguments;
    }
  } else {
    // Matched by exact start URL, with the last match winning. A fresh research always takes the
    // store and placeholder settings, which are true unless turned off; an existing one takes them
    // only when the option was given.
    DResearch* research = nullptr;
    for (DResearch* r : session.Researches())
      if (r->startUrl.view() == o.url) research = r;
    const bool fresh = research == nullptr;
    if (fresh) research = session.AddResearch(o.url);
    if (fresh || o.storeGiven) research->store.storePages = o.store;
    if (fresh || o.placeholdersGiven) research->store.writePlaceholders = o.placeholders;
    researches.push_back(research);
  }
  // Without an address, the store options that were given apply to every research of the project.
  for (DResearch* r : researches) {
    if (o.url.empty() && o.storeGiven) r->store.storePages = o.store;
    if (o.url.empty() && o.placeholdersGiven) r->store.writePlaceholders = o.placeholders;
  }

  // --no-run with an address: the research is added and saved, and nothing is fetched.
  if (!o.fetch) {
    if (o.map) session.WriteMapPages();
    if (!SaveProject(session, files, err)) return kCliPagesFailed;
    std::fprintf(out, "Projekt %s mit %d Recherche(n) gespeichert.\n", files.path.c_str(),
                 int(session.Researches().size()));
    return kCliOk;
  }

  CrawlRunOptions run = o.run;
  // mirror without --restart continues when any chosen research still has unfinished nodes; for
  // example, 12 nodes left by an interrupted run switch the mode to Continue.
  if (o.mirror && !o.restart) {
    int32_t unfinished = 0;
    for (DResearch* r : researches) unfinished += session.CountUnfinished(*r);
    if (unfinished > 0) {
      run.mode = RunMode::Continue;
      std::fprintf(out, "Der letzte Lauf ist nicht fertig geworden: %d Knoten werden fortgesetzt "
                        "(--restart fängt neu an).\n", int(unfinished));
    }
  }

  const auto started = std::chrono::steady_clock::now();
  // With --time 90 the deadline is 90000 ms after the start. Without a limit it is the clock's
  // maximum and is never reached.
  const auto deadline = o.seconds > 0 ? started + std::chrono::milliseconds(int64_t(o.seconds * 1000))
                                      : std::chrono::steady_clock::time_point::max();
  session.writeMapPagesAfterRun = o.map;
  if (!o.userAgent.empty()) session.runUserAgent = DString(o.userAgent);
  session.StartRun(std::vector<DProjectNode*>(researches.begin(), researches.end()), run);
  bool notStarted = false;
  // A research without children after StartRun is reported as not started, and the exit code
  // becomes kCliPagesFailed.
  for (DResearch* r : researches)
    if (r->children.empty()) {
      notStarted = true;
      std::fprintf(err, "Fehler: Die Recherche wurde nicht gestartet (Startadresse '%s', Modus %d).\n",
                   r->startUrl.c_str(), int(run.mode));
    }
  bool stopping = false;
  bool interrupted = false;
  {
    // The handlers are in place only for the loop and are restored as soon as it ends.
    RunSignals signals(session);
    while (session.TickRun()) {
      const auto now = std::chrono::steady_clock::now();
      // Each stop goes out once: stopping keeps a later signal or the deadline from calling
      // StopRun again, while TickRun goes on until the stopped run drains.
      if (!stopping && signals.Raised()) {
        stopping = interrupted = true;
        session.StopRun();
      }
      if (!stopping && now >= deadline) {
        stopping = true;
        session.StopRun();
      }
      auto wait = std::chrono::milliseconds(500);
      // The wait is shortened so the loop wakes just after the deadline: 120 ms left gives a 121
      // ms wait. Past the deadline stopping is already set, so the difference is never negative
      // here.
      if (!stopping && deadline - now < wait)
        wait = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now) + std::chrono::milliseconds(1);
      session.WaitForRun(wait);
    }
  }
  const bool complete = !stopping;
  // The host's run line is cleared before the report is printed.
  line.Clear();
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

  if (o.tree) PrintTree(out, session);
  // The project is saved even after a stop, so unfinished nodes are kept for a later continue; a
  // failed save only changes the exit code.
  const bool saved = SaveProject(session, files, err);

  const ProjectSession::FileTally t = session.CountLocalFiles();
  const CrawlProgress* progress = session.Progress();
  // Embedded files and frames that could not be fetched leave no
  // placeholder behind: they count beside the missing pages.
  const int32_t failed = t.Count(PageState::Missing) + (progress ? int32_t(progress->failedFiles) : 0);
  if (progress) {
    // The terminal gets the first failures; the log file all of them.
    constexpr size_t kShown = 20;
    // With 25 failures the terminal shows 20 followed by "... und 5 weitere Fehler". The log file
    // is overwritten each run and gets all 25; failing to open it does not change the exit code.
    const size_t n = progress->failures.size();
    for (size_t i = 0; i < n && i < kShown; ++i)
      std::fprintf(err, "Fehler: %s: %s\n", progress->failures[i].url.c_str(), progress->failures[i].reason.c_str());
    if (n > kShown)
      std::fprintf(err, "... und %zu weitere Fehler%s.\n", n - kShown,
                   o.logFile.empty() ? " (alle mit --log DATEI)" : "");
    if (!o.logFile.empty()) {
      if (FILE* log = std::fopen(o.logFile.c_str(), "w")) {
        for (const CrawlProgress::FailureNote& f : progress->failures)
          std::fprintf(log, "Fehler: %s: %s\n", f.url.c_str(), f.reason.c_str());
        std::fclose(log);
      } else {
        std::fprintf(err, "Fehler: Die Protokolldatei '%s' kann nicht geschrieben werden.\n", o.logFile.c_str());
      }
    }
  }
  // An interrupt outranks the deadline, which outranks an empty result; only a complete run with
  // stored pages says "Fertig".
  const char* verdict = interrupted ? "Abgebrochen, Lauf angehalten"
                        : !complete ? "Zeitgrenze erreicht, Lauf angehalten"
                        : t.Count(PageState::Page) == 0 ? "Nichts gespeichert"
                                                        : "Fertig";
  std::fprintf(out,
               "%s: %d Seiten gespeichert; Platzhalter: %d Umleitungen, %d Ersatzseiten, %d fehlend, "
               "%d gefiltert, %d verfügbar; %d Fehler; %lld Bytes in %.1f s.\n",
               verdict, t.Count(PageState::Page),
               t.Count(PageState::Redirect), t.Count(PageState::Substitute), failed, t.Count(PageState::Filtered),
               t.Count(PageState::Available), failed, (long long)(progress ? progress->fetchedBytes : 0), secs);
  if (o.map) std::fprintf(out, "Übersicht: %s\n", (files.folder + "/" + files.name + ".htm").c_str());
  // mirror is repeated as given, since it continues on its own; crawl needs --mode 3.
  if (!complete)
    std::fprintf(out, "Fortsetzen: orvalis-cli %s\n",
                 o.mirror ? ("mirror " + o.url + " " + files.folder).c_str()
                          : ("crawl " + files.folder + " --mode 3").c_str());
  // Not starting outranks every later code.
  if (notStarted) return kCliPagesFailed;
  // The start address of every research could not be fetched: nothing to
  // show, most likely the network or the address.
  if (complete && t.Count(PageState::Page) == 0) {
    bool allStartsMissing = true;
    int32_t starts = 0;
    for (const ProjectSession::TreeLine& l : session.TreeLines())
      if (!l.research && l.depth == 1) {
        ++starts;
        if (l.state != PageState::Missing) allStartsMissing = false;
      }
    if (starts > 0 && allStartsMissing) return kCliStartFailed;
  }
  // Otherwise any failure, an unsaved project or a stopped run gives kCliPagesFailed.
  return failed > 0 || !saved || !complete ? kCliPagesFailed : kCliOk;
}

int ShowTree(ProjectSession& session, const std::string& folderArg, FILE* out, FILE* err) {
  const ProjectFiles files = ProjectFilesOf(folderArg);
  // create is false, so a folder without a project is an error, not a new project.
  if (!LoadProject(session, files, false, err)) return kCliBadArguments;
  PrintTree(out, session);
  return kCliOk;
}

int SearchProject(ProjectSession& session, const SearchCommandArgs& a, FILE* out, FILE* err) {
  const ProjectFiles files = ProjectFilesOf(a.folder);
  if (!LoadProject(session, files, false, err)) return kCliBadArguments;
  // The search runs to its end on the loaded project before any line is printed.
  const SearchRunResult result = RunSearchToEnd(*session.Project(), a.settings);
  for (const std::string& line : SearchResultLines(result)) std::fprintf(out, "%s\n", line.c_str());
  return kCliOk;
}

int Bad(FILE* err, const std::string& what) {
  std::fprintf(err, "Fehler: %s\n\nAufruf: orvalis-cli help\n", what.c_str());
  return kCliBadArguments;
}

}  // namespace

// Returns the exit code of the chosen command; live is passed on to WithSession and is turned off
// for -q.
int RunCli(const std::vector<std::string>& given, FILE* out, FILE* err, bool live) {
  // "--opt=value" is read as "--opt value".
  std::vector<std::string> args;
  for (const std::string& a : given) {
    const size_t eq = a.find('=');
    if (a.rfind("--", 0) == 0 && eq != std::string::npos && eq > 2) {
      args.push_back(a.substr(0, eq));
      args.push_back(a.substr(eq + 1));
    } else {
      args.push_back(a);
    }
  }
  // --version counts only as the first argument.
  if (!args.empty() && args[0] == "--version") {
    std::fputs("orvalis-cli 1.0\n", out);
    return kCliOk;
  }
  // "help", "help COMMAND", "COMMAND --help" and "COMMAND help": the usage,
  // before any argument could be taken for a folder or an address.
  bool help = args.empty() || args[0] == "help" || args[0] == "--help" || args[0] == "-h";
  // "--help" or "-h" anywhere after the command asks for help, but "help" only right after it. So
  // "crawl help" prints the usage, while "crawl site help" takes help as an address.
  for (size_t i = 1; i < args.size() && !help; ++i)
    help = args[i] == "--help" || args[i] == "-h" || (i == 1 && args[i] == "help");
  if (help) {
    PrintUsage(out);
    return kCliOk;
  }
  // args is not empty here, since an empty list counted as help.
  const std::string& command = args[0];
  if (command == "tree") {
    if (args.size() != 2) return Bad(err, "tree erwartet einen Projektordner.");
    return WithSession(err, live, [&](ProjectSession& s, CliHost& host) {
      host.readerErrors = true;
      return ShowTree(s, args[1], out, err);
    });
  }
  if (command == "search") {
    SearchCommandArgs a;
    std::string error;
    if (!ParseSearchArguments({args.begin() + 1, args.end()}, a, error)) return Bad(err, error);
    return WithSession(err, live, [&](ProjectSession& s, CliHost& host) {
      host.readerErrors = true;
      return SearchProject(s, a, out, err);
    });
  }
  // export and import parse their own arguments.
  if (command == "export") return RunExportCommand({args.begin() + 1, args.end()}, out, err, live);
  if (command == "import") return RunImportCommand({args.begin() + 1, args.end()}, out, err, live);
  if (command != "mirror" && command != "crawl") {
    std::fprintf(err, "Unbekannter Befehl: %s\n\n", command.c_str());
    // An unknown command gets the whole usage on the error stream.
    PrintUsage(err);
    return kCliBadArguments;
  }
  CliOptions o;
  std::vector<std::string> positional;
  const bool mirror = command == "mirror";
  o.mirror = mirror;
  // mirror explores without a depth limit unless --depth switches it to Limit. For crawl, --depth
  // only sets the number, which is used with --depth-mode 1.
  if (mirror) {
    o.run.mode = RunMode::Explore;
    o.run.depthMode = DepthMode::NoLimit;
  }
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Consumes the next argument by advancing i; false when it is missing or is not a number in
    // range.
    auto value = [&](long min, long max, long& v) {
      if (i + 1 >= args.size()) return false;
      return ReadNumber(args[++i], min, max, v);
    };
    long v = 0;
    if (a == "--depth") {
      if (!value(0, 1000000, v)) return Bad(err, "--depth erwartet eine Zahl ab 0.");
      o.run.depth = int32_t(v);
      if (mirror) o.run.depthMode = DepthMode::Limit;
    } else if (a == "--time") {
      if (!value(1, 10000000, v)) return Bad(err, "--time erwartet eine Anzahl Sekunden ab 1.");
      o.seconds = double(v);
    } else if (a == "-q" || a == "--quiet") {
      o.quiet = true;
    } else if (a == "-U" || a == "--user-agent") {
      if (i + 1 >= args.size() || args[i + 1].empty()) return Bad(err, a + " erwartet einen Text.");
      o.userAgent = args[++i];
    } else if (a == "--log") {
      if (i + 1 >= args.size() || args[i + 1].empty()) return Bad(err, "--log erwartet eine Datei.");
      o.logFile = args[++i];
    } else if (mirror && a == "--restart") {
      o.restart = true;
    } else if (!mirror && a == "--mode") {
      if (!value(0, 4, v)) return Bad(err, "--mode erwartet 0, 1, 2, 3 oder 4.");
      o.run.mode = RunMode(v);
    } else if (!mirror && a == "--depth-mode") {
      if (!value(0, 2, v)) return Bad(err, "--depth-mode erwartet 0, 1 oder 2.");
      o.run.depthMode = DepthMode(v);
    } else if (!mirror && a == "--other-servers") {
      o.run.followOtherServers = true;
    } else if (!mirror && a == "--available") {
      o.run.availableForOtherServers = true;
    } else if (!mirror && a == "--no-store") {
      o.store = false;
      o.storeGiven = true;
    } else if (!mirror && a == "--no-placeholders") {
      o.placeholders = false;
      o.placeholdersGiven = true;
    } else if (!mirror && a == "--tree") {
      o.tree = true;
    } else if (!mirror && a == "--no-map") {
      o.map = false;
    } else if (!mirror && a == "--no-run") {
      o.fetch = false;
    } else if (a.size() > 1 && a[0] == '-') {
      return Bad(err, "Unbekannte Option '" + a + "'.");
    } else {
      positional.push_back(a);
    }
  }
  if (mirror ? positional.size() != 2 : (positional.empty() || positional.size() > 2))
    return Bad(err, mirror ? "mirror erwartet eine Adresse und einen Ordner."
                           : "crawl erwartet einen Ordner und höchstens eine Adresse.");
  if (mirror) {
    o.url = positional[0];
    o.folder = positional[1];
    if (o.url.empty()) return Bad(err, "Die Startadresse ist leer.");
  } else {
    o.folder = positional[0];
    if (positional.size() == 2) {
      o.url = positional[1];
      if (o.url.empty()) return Bad(err, "Die Startadresse ist leer.");
    }
  }
  if (!o.url.empty()) {
  Url start;
  start.Parse(o.url);
  // Relative addresses pass this check, as well as http and file ones.
  if (start.Kind != UrlKind::Relative && start.Kind != UrlKind::Http && start.Kind != UrlKind::File)
    return Bad(err, "Die Startadresse '" + o.url + "' ist keine http- oder Datei-Adresse.");
  } else if (!o.fetch) {
    // Without an address, --no-run only makes (or keeps) the project.
    return WithSession(err, live, [&](ProjectSession& s, CliHost& host) {
      host.readerErrors = true;
      return MakeProject(s, o, out, err);
    });
  }
  // -q: errors only (no progress line, no summary).
  FILE* quietOut = o.quiet ? std::fopen("/dev/null", "w") : nullptr;
  // If /dev/null cannot be opened, output stays on the given stream.
  if (quietOut) out = quietOut;
  const int code = WithSession(err, live && !o.quiet, [&](ProjectSession& s, CliHost& host) {
    host.readerErrors = true;
    return RunProject(s, host.Line(), o, out, err);
  });
  if (quietOut) std::fclose(quietOut);
  return code;
}
