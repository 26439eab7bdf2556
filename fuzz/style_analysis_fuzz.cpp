// Analyses an arbitrary page (style elements, style attributes, srcset
// included) with and without a copy, and an arbitrary style sheet, and
// checks that both passes find the same links; then restores online
// addresses in the copy.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "research/page_analyser.h"
#include "research/project_doc.h"
#include "research/project_node.h"

namespace {

std::vector<int32_t> Links(C_ProjectDoc& doc, int32_t page) {
  std::vector<int32_t> out;
  const DPage* p = doc.pages.Page(page);
  if (p && p->content)
    for (const auto& e : p->content->links) out.push_back(e->page);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  C_ProjectDoc doc;
  DProjectEvents events;
  doc.events = &events;
  doc.afterLoad(0);
  doc.SetPath("/tmp/orvalis-fuzz/proj.orx");
  DResearch* r = doc.AddResearch("http://h/site/index.htm");
  r->servers.Add("h/site/", 0);
  const int32_t page = doc.FindOrAdd("http://h/site/d/page.htm", 0);

  PageAnalyser analyser(doc);
  analyser.AnalysePage(page, in, nullptr, nullptr);
  const std::vector<int32_t> plain = Links(doc, page);
  DString copy;
  analyser.AnalysePage(page, in, &copy, nullptr);
  if (Links(doc, page) != plain) __builtin_trap();

  analyser.AnalyseStyleSheet(page, page, in, nullptr);
  const std::vector<int32_t> sheetPlain = Links(doc, page);
  DString sheet;
  analyser.AnalyseStyleSheet(page, page, in, &sheet);
  if (Links(doc, page) != sheetPlain) __builtin_trap();

  std::unordered_map<std::string, std::string> online = {{"a.png", "http://h/site/d/a.png"}};
  DString restored;
  analyser.RestoreOnline(page, copy.view(), false, online, restored);
  DString restoredSheet;
  analyser.RestoreOnline(page, sheet.view(), true, online, restoredSheet);
  return 0;
}
