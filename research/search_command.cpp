/*
 * Runs the command-line search. It parses the arguments into search settings, steps a text search
 * over the project tree until it stops, and turns the rows it found into aligned text lines.
 * ParseSearchArguments must succeed before RunSearchToEnd gets its settings, and SearchResultLines
 * formats the result of that run.
 */
#include "research/search_command.h"

#include "research/project_doc.h"

namespace {

bool ReadArea(const std::string& text, int32_t& area) {
  // Only one digit from 0 to 3 counts; 03 or 4 fails and leaves area unchanged.
  if (text.size() != 1 || text[0] < '0' || text[0] > '3') return false;
  area = text[0] - '0';
  return true;
}

// Blanks in front of text to make it width characters wide (UTF-8 aware).
std::string PadLeft(std::string_view text, size_t width) {
  size_t chars = 0;
  for (char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++chars;
  std::string out(chars < width ? width - chars : 0, ' ');
  out.append(text);
  return out;
}

// Control characters of a caption (titles come from the web) become blanks.
std::string Printable(std::string text) {
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  return text;
}

}  // namespace

bool ParseSearchArguments(const std::vector<std::string>& args, SearchCommandArgs& out, std::string& error) {
  std::vector<std::string> positional;
  bool areaGiven = false;
  bool attributeGiven = false;
  // Settings start from their defaults, so nothing is left over from an earlier parse.
  out.settings = DSearchSettings();
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--case") {
      out.settings.caseSensitive = true;
    } else if (a == "--words") {
      out.settings.wholeWords = true;
    } else if (a == "--source-files") {
      out.settings.sourceFiles = true;
    } else if (a == "--area") {
      // The value is read with ++i only when it exists, so a missing value fails without reading
      // past the end.
      if (i + 1 >= args.size() || !ReadArea(args[++i], out.settings.area)) {
        error = "--area erwartet 0 (sichtbarer Text), 1 (Verweise), 2 (alle Attribute) oder 3 (ein Attribut).";
        return false;
      }
      areaGiven = true;
    } else if (a == "--attribute") {
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        error = "--attribute erwartet den Namen eines Attributs.";
        return false;
      }
      out.settings.attributeName = DString(args[++i]);
      attributeGiven = true;
    } else if (a.size() > 1 && a[0] == '-' && a[1] == '-') {
      error = "Unbekannte Option '" + a + "'.";
      return false;
    } else {
      positional.push_back(a);
    }
  }
  if (positional.size() != 2) {
    error = "search erwartet einen Projektordner und einen Suchtext.";
    return false;
  }
  // The order matters: --attribute alone first selects area 3, then the checks reject --attribute
  // with any other area and area 3 without a name.
  if (attributeGiven && !areaGiven) out.settings.area = int32_t(SearchArea::NamedAttribute);
  if (attributeGiven && out.settings.area != int32_t(SearchArea::NamedAttribute)) {
    error = "--attribute gilt nur mit --area 3.";
    return false;
  }
  if (out.settings.area == int32_t(SearchArea::NamedAttribute) && !attributeGiven) {
    error = "--area 3 braucht --attribute NAME.";
    return false;
  }
  out.folder = positional[0];
  out.settings.text = DString(positional[1]);
  // The matcher built from the settings decides whether the text can be used; if it cannot, the
  // text is reported as empty.
  if (!SearchMatcher(out.settings).Usable()) {
    error = "Der Suchtext ist leer.";
    return false;
  }
  return true;
}

SearchRunResult RunSearchToEnd(C_ProjectDoc& doc, const DSearchSettings& settings, const DProjectNode* start,
                               const EntityResolver* entities, const DMessageTable& messages) {
  SearchRunResult result;
  DTextSearch search(messages);
  search.entities = entities;
  // Any start result other than Started gives the finished message with zero and runs no steps.
  if (search.StartSearch(doc, start ? *start : doc.Root(), settings) != DTextSearch::Start::Started) {
    result.status = messages.Format(kMsgTextSearchFinished, {MessageParam(0)});
    return result;
  }
  // Steps run until one returns anything other than GoOn.
  while (search.SearchStep() == DTextSearch::Step::GoOn) {
  }
  result.rows = search.Rows();
  result.status = search.StatusText();
  return result;
}

std::vector<std::string> SearchResultLines(const SearchRunResult& result, const DMessageTable& messages) {
  std::vector<std::string> lines;
  auto line = [&](const std::string& total, const std::string& title, const std::string& text,
                  const std::string& caption) {
    // Each count is right-aligned in 8 characters, and two blanks come before the caption.
    lines.push_back(PadLeft(total, 8) + PadLeft(title, 8) + PadLeft(text, 8) + "  " + caption);
  };
  // With no rows only the status line is printed, without headings.
  if (!result.rows.empty()) {
    line(messages.Text(kMsgTextSearchColumnTotal).str(), messages.Text(kMsgTextSearchColumnTitle).str(),
         messages.Text(kMsgTextSearchColumnText).str(), messages.Text(kMsgTextSearchColumnPage).str());
    for (const SearchResultRow& r : result.rows)
      line(r.Column(1).str(), r.Column(2).str(), r.Column(3).str(), Printable(r.Column(0).str()));
  }
  lines.push_back(result.status.str());
  return lines;
}
