// Page analysis with the rewritten copy over a generated corpus of about
// 10 MB of HTML pages (text, links, images, tables, a frameset now and then).
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "research/page_analyser.h"
#include "research/project_doc.h"
#include "research/project_node.h"

namespace {

// Two parallel lists: urls[i] is the address of pages[i]. bytes is the sum of all page sizes and
// is used for the bytes-per-second figure.
struct Corpus {
  std::vector<std::string> urls;
  std::vector<std::string> pages;
  size_t bytes = 0;
};

const Corpus& TheCorpus() {
  // Built once, on the first call, through a function-local static. Both benchmarks therefore
  // share the same pages, and generating them stays outside the timed loops.
  static const Corpus corpus = [] {
    Corpus c;
    // The fixed seed 42 gives the same corpus on every run, so results can be compared between
    // runs.
    std::mt19937 rng(42);
    const char* words[] = {"Forschung", "offline", "Seite", "Verweis", "Projekt", "the", "and", "of",
                           "Suche", "Kopie", "data", "network", "&amp;", "&uuml;ber", "Bild", "Text"};
    // rng() % 16 picks one of the 16 words, so this count must stay in step with the array.
    auto word = [&] { return std::string(words[rng() % 16]); };
    int n = 0;
    // The loop stops after the page that takes the total past 10 MiB, so the corpus ends up
    // slightly larger than that.
    while (c.bytes < 10u * 1024 * 1024) {
      // Pages cycle through 37 directories. For example, page 40 becomes d3/p40.htm.
      const int dir = n % 37;
      std::string url = "http://www.example.org/d" + std::to_string(dir) + "/p" + std::to_string(n) + ".htm";
      std::string p;
      p.reserve(24000);
      p += "<!DOCTYPE html>\n<html>\n<head>\n<title>Seite " + std::to_string(n) + " " + word() + "</title>\n";
      p += "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">\n";
      p += "<link rel=\"stylesheet\" type=\"text/css\" href=\"../css/site.css\">\n";
      p += "<script type=\"text/javascript\" src=\"/js/menu.js\"></script>\n</head>\n";
      p += "<body bgcolor=\"#FFFFFF\" background=\"../img/bg.gif\">\n";
      // Every fiftieth page (n = 0, 50, 100 and so on) also gets a frameset with two frames.
      if (n % 50 == 0) p += "<frameset cols=\"20%,*\"><frame src=\"nav.htm\" name=\"nav\"><frame src=\"main.htm\" name=\"main\"></frameset>\n";
      p += "<table width=\"100%\" border=0 cellpadding=2><tr><td valign=top>\n";
      // Blocks are added until the page reaches 20000 bytes. The last block can push it past that
      // size, which is why 24000 bytes are reserved.
      while (p.size() < 20000) {
        p += "<p class=\"text\">";
        // i % 9 == 8 puts a comma and a line break after the 9th, 18th, 27th and 36th word of the
        // 40.
        for (int i = 0; i < 40; ++i) p += word() + (i % 9 == 8 ? ",\n" : " ");
        // One random value r drives every choice in the block. For example, r = 33 gives p33.htm,
        // ../d33/p0.htm#s5, an image i33.gif (33 % 3 == 0) and the mailto line (33 % 11 == 0), but
        // no foreign host.
        const unsigned r = rng();
        p += "<a href=\"p" + std::to_string(r % 60) + ".htm\" target=\"_top\">" + word() + "</a> ";
        p += "<a href=\"../d" + std::to_string(r % 37) + "/p" + std::to_string((r >> 8) % 40) + ".htm#s" +
             std::to_string(r % 7) + "\">" + word() + " " + word() + "</a>\n";
        if (r % 3 == 0) p += "<img src=\"../img/i" + std::to_string(r % 300) + ".gif\" width=32 height=32 alt=\"" + word() + "\">\n";
        if (r % 5 == 0) p += "<a href=\"http://other" + std::to_string(r % 20) + ".example.com/x.html\">" + word() + "</a>\n";
        if (r % 11 == 0) p += "<a href=\"mailto:info@example.org\">Mail</a> <a href=\"javascript:void(0)\">x</a>\n";
        p += "</p>\n<!-- block " + std::to_string(r % 1000) + " -->\n";
      }
      p += "</td></tr></table>\n</body>\n</html>\n";
      c.bytes += p.size();
      c.urls.push_back(std::move(url));
      c.pages.push_back(std::move(p));
      ++n;
    }
    return c;
  }();
  return corpus;
}

void BM_AnalysePageWithCopy(benchmark::State& state) {
  const Corpus& c = TheCorpus();
  // events is declared before doc, so doc is destroyed first and its events pointer never outlives
  // the object it points to.
  DProjectEvents events;
  DString out;
  std::unique_ptr<C_ProjectDoc> doc;
  for (auto _ : state) {
    state.PauseTiming();
    doc.reset();  // a whole project goes, outside the measured time
    doc = std::make_unique<C_ProjectDoc>();
    doc->events = &events;
    doc->afterLoad(0);
    DResearch* r = doc->AddResearch("http://www.example.org/");
    r->servers.Add("www.example.org/", 0);
    std::vector<int32_t> pages;
    // Each address is registered, so pages[i] holds the table row for c.urls[i]. AnalysePage is
    // handed that row together with the page text.
    for (const std::string& u : c.urls) pages.push_back(doc->FindOrAdd(u, 0));
    PageAnalyser analyser(*doc);
    // Only the analysis loop is timed. Building the project, the research and the page rows is
    // paused out.
    state.ResumeTiming();
    for (size_t i = 0; i < c.pages.size(); ++i) {
      // out is cleared before each page, so it holds only that page's rewritten copy.
      out.Clear();
      analyser.AnalysePage(pages[i], c.pages[i], &out, nullptr);
      benchmark::DoNotOptimize(out.Data());
    }
  }
  // Each iteration analyses every page, so the bytes per iteration are the whole corpus.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(c.bytes));
}
BENCHMARK(BM_AnalysePageWithCopy)->Unit(benchmark::kMillisecond);

void BM_AnalysePageOnly(benchmark::State& state) {
  const Corpus& c = TheCorpus();
  // Unlike the copy benchmark, one doc serves all iterations and no research is added. The same
  // rows are analysed again on every pass.
  C_ProjectDoc doc;
  DProjectEvents events;
  doc.events = &events;
  doc.afterLoad(0);
  std::vector<int32_t> pages;
  for (const std::string& u : c.urls) pages.push_back(doc.FindOrAdd(u, 0));
  PageAnalyser analyser(doc);
  // A null output pointer means no copy is written, which isolates the cost of analysis alone.
  for (auto _ : state)
    for (size_t i = 0; i < c.pages.size(); ++i) analyser.AnalysePage(pages[i], c.pages[i], nullptr, nullptr);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(c.bytes));
}
BENCHMARK(BM_AnalysePageOnly)->Unit(benchmark::kMillisecond);

}  // namespace
