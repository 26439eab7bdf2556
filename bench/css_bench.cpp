// Finding and rewriting the references of a large style sheet (a framework
// sheet of rules with a background image every tenth rule, comments and
// strings between), in bytes per second.
#include <benchmark/benchmark.h>

#include <string>

#include "web/css_references.h"

namespace {

std::string LargeSheet() {
  std::string css = "@charset \"utf-8\";\n@import url(\"base.css\");\n";
  for (int i = 0; css.size() < (1u << 20); ++i) {
    css += "/* rule " + std::to_string(i) + " */\n.c" + std::to_string(i) +
           " > a:hover, .d::before { content: \"\\201C\"; margin: 0 auto; font: 12px/1.5 'Open Sans', sans-serif;";
    if (i % 10 == 0) css += " background: url(../img/sprite-" + std::to_string(i) + ".png) no-repeat -16px 0;";
    css += " }\n";
  }
  return css;
}

void BM_FindCssReferences(benchmark::State& state) {
  const std::string css = LargeSheet();
  for (auto _ : state) benchmark::DoNotOptimize(FindCssReferences(css).size());
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(css.size()));
}
BENCHMARK(BM_FindCssReferences);

void BM_RewriteCssReferences(benchmark::State& state) {
  const std::string css = LargeSheet();
  std::string out;
  for (auto _ : state) {
    RewriteCssReferences(
        css,
        [](const CssReference& r, std::string& address) {
          address = "../local/" + r.address;
          return true;
        },
        out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(css.size()));
}
BENCHMARK(BM_RewriteCssReferences);

}  // namespace
