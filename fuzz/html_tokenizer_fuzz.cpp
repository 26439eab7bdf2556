// Reads arbitrary bytes with the HTML text extractor and with the event
// parser plus the tag-record copy that page analysis makes. Checks that both
// end in a number of tokens linear in the input, and that a copy in which
// nothing was changed gives back the input (line ends as the scanner reads
// them).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "web/entity_resolver.h"
#include "web/html_event_parser.h"

namespace {

class FuzzEntities : public EntityResolver {
 public:
  int32_t EntityCode(std::string_view name) const override {
    if (name == "amp") return 38;
    if (name == "lt") return 60;
    if (name == "nbsp") return 160;
    if (name == "euro") return 8364;
    if (name == "nul") return 0;
    if (name == "big") return 0x7FFFFFFF;
    return -1;
  }
};

const FuzzEntities kEntities;

class Extractor : public HtmlTokenizer {
 public:
  Extractor() : HtmlTokenizer(&kEntities) {}
  size_t bytes = 0;

 protected:
  void OnTextRun() override { bytes += TextRun().Size(); }
};

class Copier : public HtmlEventParser {
 public:
  Copier() : HtmlEventParser(&kEntities) {}
  size_t events = 0;

 protected:
  void OnEvent(int32_t event) override {
    if (event < 1 || event > kEvLast) abort();
    ++events;
    // Read what handlers read.
    (void)AttributeValue(kAttrHref);
    (void)HasAttribute(kAttrTarget);
  }
  void OnAttribute() override {
    if (!CurrentAttribute()) abort();
  }
};

std::string AsScanned(std::string_view in) {
  std::string out;
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] == '\r') {
      if (i + 1 == in.size()) break;
      if (in[i + 1] == '\n') continue;
    }
    out.push_back(in[i]);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t limit = size + 3;

  static Extractor extractor;
  extractor.SetInput(input);
  extractor.Reset();
  size_t n = 0;
  for (;; ++n) {
    if (n > limit) abort();
    int32_t kind = extractor.NextToken();
    extractor.AfterToken();
    if (kind == Scanner::kEnd) break;
  }

  static Copier copier;
  copier.SetInput(input);
  copier.Reset();
  std::string out;
  std::string_view pending;
  for (n = 0;; ++n) {
    if (n > limit) abort();
    int32_t kind = copier.Advance();
    const int32_t s = copier.State();
    if (s == HtmlTokenizer::kTagOpen) {
      pending = "<";
    } else if (s == HtmlTokenizer::kEndTagOpen) {
      pending = "</";
    } else if (s == HtmlTokenizer::kTagName || s == HtmlTokenizer::kEndTagName) {
      pending = {};
    } else if (s == HtmlTokenizer::kTagClosed || s == HtmlTokenizer::kEndTagClosed) {
      out += copier.Tag().Written().str();
    } else if (s == HtmlTokenizer::kInTag || s == HtmlTokenizer::kInEndTag) {
      if (kind == Scanner::kEnd) out += copier.Tag().Written().str();  // unclosed last tag
    } else {
      out += pending;
      pending = {};
      out += copier.TokenText().str();
    }
    if (kind == Scanner::kEnd) break;
  }
  if (out != AsScanned(input)) abort();
  return 0;
}
