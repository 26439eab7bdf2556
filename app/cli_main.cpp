// orvalis-cli: the command-line tool over the research core.
#include <cstdio>
#include <cstring>

namespace {

void PrintUsage(FILE* out) {
  std::fputs(
      "Orvalis - Web-Recherche offline\n"
      "\n"
      "Aufruf: orvalis-cli BEFEHL [ARGUMENTE]\n"
      "\n"
      "Befehle:\n"
      "  help                      diese Hilfe anzeigen\n"
      "\n"
      "Weitere Befehle (Projekt anlegen, Recherche starten, Spiegeln, Export und\n"
      "Import) folgen mit dem Recherche-Kern.\n",
      out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || std::strcmp(argv[1], "help") == 0 || std::strcmp(argv[1], "--help") == 0) {
    PrintUsage(stdout);
    return 0;
  }
  std::fprintf(stderr, "Unbekannter Befehl: %s\n\n", argv[1]);
  PrintUsage(stderr);
  return 2;
}
