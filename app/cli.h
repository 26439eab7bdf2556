// The commands of orvalis-cli. A project lives in a folder as FOLDER/NAME.orx
// (NAME being the folder's name): mirror and crawl read it before a run (or
// make a new project) and write it after; tree reads it; export packs it
// with its pages into a ZIP archive, import unpacks such an archive and
// opens the project in it.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

// Exit codes.
constexpr int kCliOk = 0;
constexpr int kCliPagesFailed = 1;
constexpr int kCliBadArguments = 2;
constexpr int kCliStartFailed = 4;  // the start address itself could not be fetched

// Runs the command in args (without the program name); messages go to out
// and err. live: show the progress line on err.
int RunCli(const std::vector<std::string>& args, FILE* out, FILE* err, bool live);
