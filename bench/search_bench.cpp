// Text search over a generated corpus of about 10 MB of HTML pages held in
// memory: visible text (with and without letter case, whole words, a
// phrase) and all attributes. Reports bytes per second.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "research/text_search.h"

namespace {

// Built once: a fixed seed of 7, 120 paragraphs per page, and pages added until about 10 MiB.
const std::vector<std::string>& Pages() {
  static const std::vector<std::string> pages = [] {
    std::vector<std::string> out;
    std::mt19937 rng(7);
    // The list holds "HAUS" and "Haus.", which differ from the search texts in case or by trailing
    // punctuation. It also holds non-ASCII text and entity references.
    const char* words[] = {"Forschung", "offline", "Seite", "Verweis", "Projekt", "the", "and", "Größe",
                           "Suche", "Kopie", "data", "HAUS", "&amp;", "&uuml;ber", "Haus.", "Text"};
    auto word = [&] { return std::string(words[rng() % 16]); };
    size_t bytes = 0;
    for (int n = 0; bytes < 10u * 1024 * 1024; ++n) {
      std::string p = "<html><head><title>Seite " + std::to_string(n) + " " + word() + "</title>\n";
      // The title, style and script text sit outside the body paragraphs. The href, title, src and
      // alt values give the attribute search something to find.
      p += "<style>body { color: black }</style><script>var x = 1 < 2;</script></head><body>\n";
      for (int k = 0; k < 120; ++k) {
        p += "<p class=\"t\">";
        for (int w = 0; w < 12; ++w) p += (w ? " " : "") + word();
        p += " <a href=\"p" + std::to_string(rng() % 1000) + ".htm\" title=\"" + word() + "\">" + word() + "</a>";
        p += " <img src=\"img/i" + std::to_string(k) + ".gif\" alt=\"" + word() + "\"></p>\n";
      }
      p += "</body></html>\n";
      bytes += p.size();
      out.push_back(std::move(p));
    }
    return out;
  }();
  return pages;
}

// The matcher is built once from the settings. bytes and hits add up over every page of every
// iteration.
void Search(benchmark::State& state, const char* text, int32_t area, bool wholeWords, bool caseSensitive) {
  DSearchSettings s;
  s.text = DString(text);
  s.area = area;
  s.wholeWords = wholeWords;
  s.caseSensitive = caseSensitive;
  const SearchMatcher matcher(s);
  size_t bytes = 0;
  int64_t hits = 0;
  for (auto _ : state) {
    for (const std::string& page : Pages()) {
      SearchCounts counts;
      matcher.SearchHtml(page, counts);
      hits += counts.Total();
      bytes += page.size();
    }
  }
  benchmark::DoNotOptimize(hits);
  // bytes already totals all iterations, so it is not multiplied by the iteration count here.
  state.SetBytesProcessed(int64_t(bytes));
}

// Each capture passes text, area, whole words and case sensitivity to Search in that order. The
// capture name states the case being measured.
BENCHMARK_CAPTURE(Search, visible_text, "haus", 0, false, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Search, visible_text_case, "Haus", 0, false, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Search, whole_words, "haus", 0, true, false)->Unit(benchmark::kMillisecond);
// Two words that must appear next to each other.
BENCHMARK_CAPTURE(Search, phrase, "seite verweis", 0, false, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Search, all_attributes, "haus", 2, false, false)->Unit(benchmark::kMillisecond);

}  // namespace
