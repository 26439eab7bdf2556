/*
 * Draws the run's progress line on stderr, formats session messages for the command line and runs
 * each command between the session's Startup and Shutdown.
 */
#include "app/cli_host.h"

#include <algorithm>
#include <string>
#include <string_view>

void RunLine::Show(const CrawlProgress& p) {
  if (!live_) return;
  DString current;
  // The first row with a transfer under way names the current file; with none, the line ends
  // without a name.
  for (const DownloadRow& r : p.Rows())
    if (r.transfer) {
      current = r.columns[0];
      break;
    }
  // The mean rate since the run began, from the bytes received (complete
  // transfers and those under way).
  const int64_t bytes = std::max(p.totalBytes, p.fetchedBytes);
  const auto now = std::chrono::steady_clock::now();
  if (!started_) {
    started_ = true;
    startTime_ = now;
    startBytes_ = bytes;
  }
  const double secs = std::chrono::duration<double>(now - startTime_).count();
  // The rate stays 0 for the first 0.2 seconds so that a tiny interval cannot give a huge figure.
  // Example: 150000 bytes over 2 seconds gives 75000 bytes/s, shown as 75.0 KB/s.
  const double rate = secs > 0.2 ? double(bytes - startBytes_) / secs : 0.0;
  char line[512];
  // %.300s caps the name so the whole line fits the 512-byte buffer.
  std::snprintf(line, sizeof line, "%lld von %lld fertig, %lld laufend, %.1f KB/s  %.300s", (long long)p.done,
                (long long)(p.done + p.running), (long long)p.running, rate * 0.001, current.c_str());
  const size_t width = std::strlen(line);
  std::fprintf(err_, "\r%s%*s", line, int(width_ > width ? width_ - width : 0), "");
  width_ = width;
  std::fflush(err_);
}

void RunLine::Clear() {
  if (live_ && width_ > 0) std::fprintf(err_, "\r%*s\r", int(width_), "");
  width_ = 0;
}

void CliHost::ShowMessage(int32_t entry, const DString& text) {
  std::string_view t = text.view();
  // Entry 13: its text, "\n'", the path, "'\n\n", the reader's error text.
  const size_t open = t.find("\n'");
  const size_t close = open == std::string_view::npos ? open : t.find("'\n\n", open + 2);
  // The text is split only when both markers are found and the entry is the failed open; any other
  // text is printed whole, without trailing newlines.
  if (readerErrors && entry == kMsgOpenFailed && close != std::string_view::npos) {
    std::string path(t.substr(open + 2, close - open - 2));
    std::string detail(t.substr(close + 3));
    while (!detail.empty() && detail.back() == '\n') detail.pop_back();
    std::fprintf(err_, "Fehler: Das Projekt '%s' kann nicht gelesen werden: %s\n", path.c_str(), detail.c_str());
    return;
  }
  std::string line(t);
  while (!line.empty() && line.back() == '\n') line.pop_back();
  std::fprintf(err_, "Fehler: %s\n", line.c_str());
}

int WithSession(FILE* err, bool live, const std::function<int(ProjectSession&, CliHost&)>& command) {
  CliHost host(err, live);
  ProjectSession session(host);
  session.Startup();
  const int code = command(session, host);
  // Cleared before Shutdown, so nothing printed on the way down is appended to the progress line.
  host.Line().Clear();
  session.Shutdown();
  return code;
}
