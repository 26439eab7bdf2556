#include "site/local_copy.h"

#include "base/byte_stream.h"
#include "platform/file_system.h"
#include "research/file_category.h"
#include "research/project_doc.h"
#include "site/placeholder_pages.h"
#include "site/research_banner.h"
#include "site/site_context.h"
#include "web/text_encoding.h"

namespace {

// The page's local file name with its folders made; empty when the project
// has no folder yet.
DString PrepareFile(const SiteContext& site, int32_t page) {
  if (site.ProjectFolder().IsEmpty() || !site.doc.pages.Page(page)) return DString();
  DString file = site.doc.LocalFileName(page);
  MakePath(file.view());
  return file;
}

void GiveFileTime(const DString& file, const DPage& page) {
  if (page.modified != INT32_MIN) SetFileTimes(file.view(), page.modified);
}

}  // namespace

void SiteAnalyserHooks::NeedLocalFile(int32_t page) {
  if (writePlaceholders_) WriteSubstitutePage(site_, page, nullptr);
}

void SiteAnalyserHooks::AppendBanner(DString& out, std::string_view fromLocal, const DLinkNode* node) {
  AppendResearchBanner(site_, out, fromLocal, node);
}

bool WriteUnchanged(const SiteContext& site, int32_t page, std::string_view bytes) {
  DPage* p = site.doc.pages.Page(page);
  if (!p) return false;
  p->content.reset();
  DString file = PrepareFile(site, page);
  if (file.IsEmpty() || !WriteWholeFile(file.view(), bytes)) return false;
  GiveFileTime(file, *p);
  return true;
}

namespace {

// Stores a page that is analysed: its copy with the links rewritten.
bool StoreAnalysed(const SiteContext& site, int32_t page, std::string_view bytes, const DLinkNode* node,
                   const StoreSwitches& switches, const EntityResolver* entities) {
  DPage* p = site.doc.pages.Page(page);
  if (!switches.storePages) {
    PageAnalyser analyser(site.doc, nullptr, entities);
    analyser.SetContentType(switches.contentType);
    analyser.AnalysePage(page, bytes, nullptr, node);
    return p->content != nullptr;
  }
  SiteAnalyserHooks hooks(site, switches.writePlaceholders);
  PageAnalyser analyser(site.doc, &hooks, entities);
  analyser.SetContentType(switches.contentType);
  DString file = PrepareFile(site, page);
  // The copy is made again by the next fetch: replacing it atomically is
  // enough, waiting for the disk after every page would stall the crawl.
  DByteStream stream;
  if (file.IsEmpty() || !stream.OpenWrite(file.view(), /*flushToDisk=*/false)) {
    analyser.AnalysePage(page, bytes, nullptr, node);
    return p->content != nullptr;
  }
  DString copy;
  if (analyser.AnalysePage(page, bytes, &copy, node)) {
    stream.Write(copy.view());
  } else {
    p->content.reset();
    stream.Write(bytes);
  }
  if (stream.Close()) GiveFileTime(file, *p);
  return p->content != nullptr;
}

}  // namespace

bool StoreEmbeddedFile(const SiteContext& site, int32_t page, std::string_view bytes, const DLinkNode* node,
                       const StoreSwitches& switches, const EntityResolver* entities) {
  if (!site.doc.pages.Page(page)) return false;
  if (IsHtmlDocument(switches.contentType, bytes)) {
    StoreSwitches s = switches;
    s.storePages = true;  // an embedded file is only fetched to be stored
    return StoreAnalysed(site, page, bytes, node, s, entities);
  }
  WriteUnchanged(site, page, bytes);
  return false;
}

bool StoreFetchedPage(const SiteContext& site, int32_t page, std::string_view bytes, const DLinkNode* node,
                      const StoreSwitches& switches, const EntityResolver* entities) {
  DPage* p = site.doc.pages.Page(page);
  if (!p) return false;
  if (IsHtmlCategory(p->category) || IsHtmlDocument(switches.contentType, bytes))
    return StoreAnalysed(site, page, bytes, node, switches, entities);
  if (!switches.storePages) return p->content != nullptr;
  WriteUnchanged(site, page, bytes);
  return false;
}
