// One huge page (about 200 MB with 100,000 links) stored through the
// piecewise store, as the crawl does: the peak memory of the process over
// the page size, and the longest piece (what the crawl's thread is held
// for at once). Counters: page_mb, peak_rss_over_page, longest_piece_ms,
// links entered (all of them: no time limit here).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "research/project_doc.h"
#include "site/local_copy.h"
#include "site/res_file_table.h"
#include "site/site_context.h"
#include "site/site_messages.h"

namespace {

double PeakRssMb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_maxrss) / 1024.0;
}

void BM_HugePageInPieces(benchmark::State& state) {
  const size_t target = size_t(state.range(0)) << 20;
  std::string page = "<html><head><title>Huge</title></head><body>\n";
  page.reserve(target + 4096);
  const std::string text(target / 100000, 't');
  for (int i = 0; page.size() < target; ++i)
    page += "<p>" + text + " <a href=\"d" + std::to_string(i % 1000) + "/p" + std::to_string(i) + ".htm\">x</a>\n";
  page += "</body></html>\n";
  const double before = PeakRssMb();

  for (auto _ : state) {
    char pattern[] = "/tmp/orvalis_huge_XXXXXX";
    const std::string dir = mkdtemp(pattern);
    {
      C_ProjectDoc doc;
      ResFileTable res;
      DMessageTable messages;
      RegisterSiteMessages(messages);
      SiteContext site(doc, res, messages);
      doc.afterLoad(0);
      doc.SetPath(dir + "/proj.orx");
      const int32_t p = doc.FindOrAdd("http://huge.example/page.htm", 0);
      StoreSwitches s;
      s.writePlaceholders = false;
      PageStoreInPieces store(site, p, page, nullptr, s, nullptr);
      double longest = 0;
      for (;;) {
        const auto t0 = std::chrono::steady_clock::now();
        const bool done = store.Continue(50);
        longest = std::max(longest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        if (done) break;
      }
      state.counters["longest_piece_ms"] = longest;
      state.counters["links"] = double(doc.pages.Page(p)->content ? doc.pages.Page(p)->content->links.Size() : 0);
      state.counters["copy_held_kb"] = double(store.LargestHeld()) / 1024.0;
    }
    std::filesystem::remove_all(dir);
  }
  const double pageMb = double(page.size()) / (1 << 20);
  state.counters["page_mb"] = pageMb;
  state.counters["peak_rss_over_page"] = (PeakRssMb() - before) / pageMb;
}
BENCHMARK(BM_HugePageInPieces)->Arg(200)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
