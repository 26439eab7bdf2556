// Throughput of the HTML reading path that page analysis takes: tokenizer,
// event parser and tag-record copy of every tag, over ~10 MB of generated
// pages.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "web/entity_resolver.h"
#include "web/html_event_parser.h"

namespace {

// Knows only the named entities the generated pages use. Any other name, such as ndash in the
// titles, gets -1.
class BenchEntities : public EntityResolver {
 public:
  int32_t EntityCode(std::string_view name) const override {
    if (name == "amp") return 38;
    if (name == "lt") return 60;
    if (name == "gt") return 62;
    if (name == "quot") return 34;
    if (name == "nbsp") return 160;
    if (name == "auml") return 228;
    if (name == "uuml") return 252;
    if (name == "euro") return 8364;
    return -1;
  }
};

// The parsers are handed this object's address, so it lives for the whole program as a static.
const BenchEntities kEntities;

// Appends whole pages until the size is reached. The last page can overshoot, which is why 4096
// extra bytes are reserved.
std::string MakePages(size_t size) {
  std::mt19937 rng(42);
  // One word holds raw non-ASCII bytes and another holds an entity reference, so text runs include
  // both.
  const char* words[] = {"Forschung", "offline", "Seite", "the",    "web",   "M\xC3\xBCller",
                         "research",  "archive", "and",   "Daten", "link",  "Projekt",
                         "page",      "local",   "copy",  "index", "table", "K&auml;se"};
  // std::size keeps the modulus in step with the array length.
  auto word = [&] { return std::string(words[rng() % std::size(words)]); };
  auto sentence = [&] {
    std::string s;
    // Each sentence has 5 to 16 words.
    int n = 5 + rng() % 12;
    for (int i = 0; i < n; ++i) {
      if (i) s += ' ';
      s += word();
    }
    return s;
  };
  std::string out;
  out.reserve(size + 4096);
  int page = 0;
  while (out.size() < size) {
    ++page;
    out += "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n<html>\n<head>\n";
    out += "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n";
    out += "<title>" + sentence() + " &ndash; " + std::to_string(page) + "</title>\n";
    out += "<link rel=stylesheet href=\"/css/site.css\" type=\"text/css\">\n";
    out += "<script type=\"text/javascript\" src=\"/js/app.js\"></script>\n";
    // The inline script and style bodies contain characters such as < and braces that would be
    // markup outside them.
    out += "<script>\nvar n = 0; for (var i = 0; i < 10; i++) { n += i; }\n</script>\n";
    out += "<style>\nbody { font-family: sans-serif; margin: 0 }\n</style>\n</head>\n";
    out += "<body bgcolor=\"#ffffff\" background='img/bg.gif'>\n<!-- navigation -->\n";
    for (int section = 0; section < 6; ++section) {
      out += "<h2>" + sentence() + "</h2>\n";
      for (int p = 0; p < 3; ++p) {
        // Each paragraph mixes a link with named, decimal and hexadecimal character references.
        out += "<p class=\"text\">" + sentence() + " <a href=\"/dir/page" + std::to_string(rng() % 1000) +
               ".htm\" target=_top>" + sentence() + "</a> " + sentence() + ", &quot;" + word() +
               "&quot; &amp; " + word() + "&nbsp;&euro; 5 &lt; 7 &#228;&#x20AC;.</p>\n";
      }
      // The attribute values here are unquoted and single-quoted, unlike the double-quoted ones
      // elsewhere.
      out += "<img src=images/pic" + std::to_string(rng() % 100) +
             ".jpg width=120 height=80 alt='" + word() + " " + word() + "' border=0>\n";
      out += "<table border=1 cellpadding=\"2\" width=\"100%\">\n";
      for (int row = 0; row < 4; ++row) {
        out += "<tr>";
        for (int col = 0; col < 3; ++col)
          out += "<td align=left><a href=\"http://www.example.com/r" + std::to_string(row) + "c" +
                 std::to_string(col) + ".html\">" + word() + "</a> " + word() + "</td>";
        out += "</tr>\n";
      }
      out += "</table>\n<!-- section " + std::to_string(section) + " -->\n";
    }
    out += "<map name=\"m\"><area shape=rect coords=\"0,0,10,10\" href=\"a.htm\"></map>\n";
    out += "</body>\n</html>\n";
  }
  return out;
}

const std::string& Pages() {
  // About 10 MiB, built on first use and shared by all three benchmarks.
  static const std::string pages = MakePages(10 * 1024 * 1024);
  return pages;
}

// The copy loop of page analysis, with the links of "a" rewritten.
class CopyParser : public HtmlEventParser {
 public:
  CopyParser() : HtmlEventParser(&kEntities) {}
  // out receives the rebuilt text of the last Copy call. links counts rewritten hrefs over all
  // calls, not per pass.
  DString out;
  size_t links = 0;

  // A "<" or "</" is held back as pending until it is known whether a tag name follows. A real tag
  // is written whole from its record at its close, while anything else is copied as token text.
  void Copy(std::string_view input) {
    SetInput(input);
    Reset();
    out.Clear();
    std::string_view pending;
    for (;;) {
      int32_t kind = Advance();
      switch (State()) {
        case kTagOpen:
          pending = "<";
          break;
        case kEndTagOpen:
          pending = "</";
          break;
        case kTagName:
        case kEndTagName:
          // Once a name follows, the tag record will write the whole tag, including its opener, so
          // the held opener is dropped.
          pending = {};
          break;
        case kTagClosed:
        case kEndTagClosed:
          // The record is written at the close, after OnEvent may have changed attribute values,
          // so the rewritten href lands in the output.
          Tag().WriteTo(out);
          break;
        case kInTag:
        case kInEndTag:
          break;
        default:
          // A "<" that never got a tag name is plain text, so it is written back before the token
          // that follows it.
          if (!pending.empty()) {
            out.AppendBulk(pending);
            pending = {};
          }
          out.AppendBulk(TokenText().view());
          break;
      }
      // The check comes after the switch, so the final token is still copied before the loop ends.
      if (kind == Scanner::kEnd) break;
    }
  }

 protected:
  // Every href of an "a" is replaced by the same local path, and Handled is set for the parser.
  void OnEvent(int32_t event) override {
    if (event == kEvAHref) {
      ++links;
      AttributeRecord* r = CurrentAttribute();
      r->Value.Assign("../local/page.htm");
      Handled = true;
    }
  }
};

// One parser is reused. Because links keeps growing, the counter divides it by the iteration count
// to give links per pass.
void BM_HtmlCopy(benchmark::State& state) {
  const std::string& pages = Pages();
  CopyParser p;
  for (auto _ : state) {
    p.Copy(pages);
    benchmark::DoNotOptimize(p.out.Data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(pages.size()));
  state.counters["links"] = double(p.links) / double(state.iterations());
}
BENCHMARK(BM_HtmlCopy)->Unit(benchmark::kMillisecond);

// Same input and events, but with no copy. Its gap to BM_HtmlCopy is the cost of copying.
void BM_HtmlEventsOnly(benchmark::State& state) {
  const std::string& pages = Pages();
  HtmlEventParser p(&kEntities);
  for (auto _ : state) {
    p.SetInput(pages);
    p.Reset();
    while (p.Advance() != Scanner::kEnd) {
    }
    // Reading LooksLikeHtml keeps the empty parse loop from being dropped.
    benchmark::DoNotOptimize(p.LooksLikeHtml);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(pages.size()));
}
BENCHMARK(BM_HtmlEventsOnly)->Unit(benchmark::kMillisecond);

// The text extractor: tokenizer, entity decoding and text runs.
class RunCounter : public HtmlTokenizer {
 public:
  RunCounter() : HtmlTokenizer(&kEntities) {}
  size_t runs = 0;

 protected:
  // Each completed text run adds one to runs.
  void OnTextRun() override { ++runs; }
};

void BM_HtmlTextRuns(benchmark::State& state) {
  const std::string& pages = Pages();
  RunCounter t;
  for (auto _ : state) {
    t.SetInput(pages);
    t.Reset();
    while (t.NextToken() != Scanner::kEnd) t.AfterToken();
    // The loop skips AfterToken for the end token, so it is called once more here. Every token,
    // the last included, then gets NextToken followed by AfterToken.
    t.AfterToken();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(pages.size()));
}
BENCHMARK(BM_HtmlTextRuns)->Unit(benchmark::kMillisecond);

}  // namespace
