// Resolve of the links of a typical page against its address.
#include <benchmark/benchmark.h>

#include <string_view>

#include "web/url.h"

namespace {

// Covers relative, parent, root-relative, query-only, fragment-only, absolute, scheme-relative and
// mailto forms.
constexpr std::string_view kLinks[] = {
    "index.htm",
    "../images/logo.gif",
    "/css/site.css",
    "news/2024/article.php?id=1234&lang=de",
    "#top",
    "http://www.example.org/partner/start.html",
    "./kontakt.htm#form",
    "../../archiv/",
    "?page=2",
    "https://cdn.example.net/lib/v2/app.js",
    "//static.example.com/img/a.png",
    "mailto:info@example.com",
};

void BM_ResolveTypicalLinks(benchmark::State& state) {
  // The base is parsed once. u is reused for every link.
  Url base;
  base.Parse("http://www.example.com/produkte/software/uebersicht.html");
  Url u;
  size_t n = 0;
  for (auto _ : state) {
    for (std::string_view link : kLinks) {
      u.Resolve(link, base);
      benchmark::DoNotOptimize(u.Full.Data());
    }
    // Counts every link resolved, twelve per pass, for the items-per-second figure.
    n += std::size(kLinks);
  }
  state.SetItemsProcessed(static_cast<int64_t>(n));
}
BENCHMARK(BM_ResolveTypicalLinks);

void BM_ResolveAndLocalPath(benchmark::State& state) {
  Url base;
  base.Parse("http://www.example.com/produkte/software/uebersicht.html");
  Url u;
  Url full;
  DString local;
  size_t n = 0;
  for (auto _ : state) {
    for (std::string_view link : kLinks) {
      u.Resolve(link, base);
      // Links whose resolved kind is None get no local path, and they are left out of n.
      if (u.ResolvedKind == UrlKind::None) continue;
      // The full text is parsed again into a separate Url before the local path is built from it.
      full.Parse(u.Full.view());
      full.LocalPath(local, 0);
      benchmark::DoNotOptimize(local.Data());
      ++n;
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(n));
}
BENCHMARK(BM_ResolveAndLocalPath);

}  // namespace
