// The search command of the command-line tool without its project loading:
// its arguments, a search run from start to end, and the printed rows.
//
//   search FOLDER TEXT [--case] [--words] [--area N] [--attribute NAME] [--source-files]
#pragma once

#include <string>
#include <vector>

#include "base/message_table.h"
#include "research/text_search.h"

class C_ProjectDoc;
class DProjectNode;
class EntityResolver;

// The command's lines for the tool's help text (German, ends with a line end).
inline constexpr const char* kSearchCommandUsage =
    "  search ORDNER TEXT [--case] [--words] [--area N] [--attribute NAME] [--source-files]\n"
    "                                die gespeicherten Seiten des Projekts nach TEXT\n"
    "                                durchsuchen und die Seiten mit Treffern ausgeben\n"
    "                                (Treffer gesamt, im Titel, im Text, Seite);\n"
    "                                --case Groß-/Kleinschreibung beachten, --words nur\n"
    "                                ganze Wörter, --area 0 sichtbarer Text, 1 Verweise,\n"
    "                                2 alle Attribute, 3 das Attribut NAME,\n"
    "                                --source-files die Quelldateien von file://-Seiten\n";

struct SearchCommandArgs {
  std::string folder;
  DSearchSettings settings;
};

// Reads the arguments after the command word. False with a German error text
// for a missing folder or text, an empty text, an unknown option, an area
// outside 0..3, --attribute without area 3 (it sets area 3 when no area is
// given) or area 3 without an attribute name.
bool ParseSearchArguments(const std::vector<std::string>& args, SearchCommandArgs& out, std::string& error);

struct SearchRunResult {
  std::vector<SearchResultRow> rows;
  DString status;  // text 1043 with the number of rows
};

// Searches the subtree of start (the whole project when null) step by step
// until the end.
SearchRunResult RunSearchToEnd(C_ProjectDoc& doc, const DSearchSettings& settings, const DProjectNode* start = nullptr,
                               const EntityResolver* entities = nullptr,
                               const DMessageTable& messages = DMessageTable::Global());

// One line per row: the three counts right-aligned (all, title, text) and the
// caption; then the status line. The first line holds the column headings.
std::vector<std::string> SearchResultLines(const SearchRunResult& result,
                                           const DMessageTable& messages = DMessageTable::Global());
