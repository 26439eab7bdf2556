// The commands of orvalis-cli. Until projects can be saved, a command keeps
// its project in memory: it makes the project in the folder given, adds one
// research, runs it and leaves the local copy and the map pages behind.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

// Exit codes.
constexpr int kCliOk = 0;
constexpr int kCliPagesFailed = 1;
constexpr int kCliBadArguments = 2;

// Runs the command in args (without the program name); messages go to out
// and err. live: show the progress line on err.
int RunCli(const std::vector<std::string>& args, FILE* out, FILE* err, bool live);
