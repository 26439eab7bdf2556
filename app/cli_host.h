// The command-line tool as a host of the project session: messages go to
// stderr, a run shows its progress line on a terminal, and every command
// runs between the session's start-up and shutdown, so the settings files
// are read and written as the window does.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>

#include "app/session/project_session.h"

// The progress line of a run on a terminal (stderr).
class RunLine {
 public:
  RunLine(FILE* err, bool live) : err_(err), live_(live) {}
  void Show(const CrawlProgress& p);
  void Clear();

 private:
  FILE* err_;
  bool live_;
  size_t width_ = 0;
  // The mean rate is taken from the first line on.
  bool started_ = false;
  std::chrono::steady_clock::time_point startTime_;
  int64_t startBytes_ = 0;
};

class CliHost : public SessionHost {
 public:
  CliHost(FILE* err, bool live) : err_(err), line_(err, live) {}

  // Messages as "Fehler: " and the text; with readerErrors a failed open
  // as "Fehler: Das Projekt 'PATH' kann nicht gelesen werden: " and the
  // reader's error text (mirror, crawl and tree).
  void ShowMessage(int32_t entry, const DString& text) override;
  bool readerErrors = false;
  void RunProgress(const CrawlProgress& progress) override { line_.Show(progress); }
  RunLine& Line() { return line_; }

 private:
  FILE* err_;
  RunLine line_;
};

// Starts a session, runs command on it and shuts it down (writing the
// settings files); the command's exit code.
int WithSession(FILE* err, bool live, const std::function<int(ProjectSession&, CliHost&)>& command);
