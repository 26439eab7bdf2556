// orvalis-cli: the command-line tool over the research core.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/cli.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return RunCli(args, stdout, stderr, isatty(2) != 0);
}
