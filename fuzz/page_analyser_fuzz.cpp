// Analyses an arbitrary page and writes its copy with the links rewritten,
// then checks what must hold for any page: a page fetched from the web
// enters no local file in the page table, every link entry names a row,
// the title is UTF-8, and rewritten attribute values read back as written.
// Input: one byte of switches (bit 0: the page is a local file; bit 1: link
// mode 1; bits 2-3: the Content-Type), then the page.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/dstring.h"
#include "research/page_analyser.h"
#include "research/project_doc.h"
#include "research/project_node.h"
#include "web/attribute_text.h"
#include "web/text_encoding.h"

namespace {

class Names : public EntityResolver {
 public:
  int32_t EntityCode(std::string_view name) const override {
    if (name == "amp") return 38;
    if (name == "eacute") return 233;
    if (name == "hellip") return 0x2026;
    return -1;
  }
};

class Hooks : public PageAnalyserHooks {
 public:
  explicit Hooks(const C_ProjectDoc& doc) : doc_(doc) {}
  void NeedLocalFile(int32_t page) override {
    if (!doc_.pages.Page(page)) __builtin_trap();
  }
  void AppendBanner(DString& out, std::string_view, const DLinkNode*) override { out.Append("<!--b-->"); }

 private:
  const C_ProjectDoc& doc_;
};

const char* const kContentTypes[] = {"", "text/html", "text/html; charset=iso-8859-1", "text/html; charset=koi8-r"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t switches = data[0];
  const std::string_view page(reinterpret_cast<const char*>(data + 1), size - 1);
  const bool local = switches & 1;

  C_ProjectDoc doc;
  DProjectEvents events;
  doc.events = &events;
  doc.afterLoad(0);
  doc.linkMode = (switches & 2) ? 1 : 0;
  const char* address = local ? "file:///C:/docs/site/p.htm" : "http://h/site/p.htm";
  DResearch* research = doc.AddResearch(address);
  research->servers.Add(local ? "C:/docs/" : "h/site/", 0);
  DLinkNode* node = doc.AddChild(*research, doc.FindOrAdd(address, 0));
  const int32_t self = doc.FindOrAdd(address, 0);

  Names names;
  Hooks hooks(doc);
  PageAnalyser analyser(doc, &hooks, &names);
  analyser.SetContentType(kContentTypes[(switches >> 2) & 3]);
  DString copy;
  const bool html = analyser.AnalysePage(self, page, &copy, node);

  if (!local)
    for (size_t i = 0; i < doc.pages.Size(); ++i) {
      const DPage* p = doc.pages.Page(int32_t(i));
      if (p && DString(p->url).Lower().StartsWith("file:")) __builtin_trap();
    }
  const DPage* p = doc.pages.Page(self);
  if (html) {
    if (!p->content) __builtin_trap();
    if (!IsValidUtf8(p->content->title.view())) __builtin_trap();
    for (const auto& e : p->content->links)
      if (e->page >= 0 && !doc.pages.Page(e->page)) __builtin_trap();
  } else if (p->content) {
    __builtin_trap();
  }

  // Analysing the copy as the page again must not break either.
  analyser.AnalysePage(self, copy.view(), nullptr, nullptr);

  // An encoded value reads back as the value, whatever its bytes.
  for (char quote : {'"', '\'', '\0'}) {
    const DString encoded = EncodeAttributeValue(page, quote);
    if (DecodeAttributeValue(encoded.view(), &names).view() != page) __builtin_trap();
  }
  return 0;
}
