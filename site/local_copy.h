// The local copy: how a fetched page or an embedded file is written to its
// place in the project folder. HTML pages are analysed while they are
// written, so the copy's links point into the local copy; every other file is
// written byte for byte. Each written file takes the page's modification
// time. A file that cannot be written is skipped without a message.
#pragma once

#include <cstdint>
#include <string_view>

#include "research/page_analyser.h"

class DLinkNode;
class SiteContext;

// The research switches that a download job took at its creation, and what
// the server said of the file.
struct StoreSwitches {
  bool storePages = true;
  bool writePlaceholders = true;
  std::string_view contentType;  // the Content-Type of the answer, empty for none
};

// Connects the page analyser to the site writer: substitute pages for the
// hyperlinks a copy now points at (when placeholders are written), and the
// research banner.
class SiteAnalyserHooks : public PageAnalyserHooks {
 public:
  SiteAnalyserHooks(const SiteContext& site, bool writePlaceholders)
      : site_(site), writePlaceholders_(writePlaceholders) {}
  void NeedLocalFile(int32_t page) override;
  void AppendBanner(DString& out, std::string_view fromLocal, const DLinkNode* node) override;

 private:
  const SiteContext& site_;
  bool writePlaceholders_;
};

// A fetched page (transfer complete). When pages are stored: a page of
// category 0 or 1, or any page whose content is HTML by its Content-Type or
// its first bytes, is analysed and its copy written (the bytes unchanged
// when it is not HTML; analysed without a copy when its file cannot be
// written); any other file is written unchanged. When pages are not stored,
// such a page is analysed without a copy. node: the research node whose
// banner the copy carries; entities: the names of character references in
// titles (none decoded without it). True when the page has content
// afterwards.
bool StoreFetchedPage(const SiteContext& site, int32_t page, std::string_view bytes, const DLinkNode* node,
                      const StoreSwitches& switches, const EntityResolver* entities = nullptr);

// An embedded file: written unchanged, with its folders and file time; one
// whose content is HTML (by the Content-Type of switches or its first bytes)
// is stored as StoreFetchedPage stores a page. True when the file has
// content afterwards (it was HTML).
bool StoreEmbeddedFile(const SiteContext& site, int32_t page, std::string_view bytes,
                       const DLinkNode* node = nullptr, const StoreSwitches& switches = StoreSwitches{},
                       const EntityResolver* entities = nullptr);

// Writes the bytes unchanged to the page's local file, with the page's
// modification time; the page keeps no content. True when written.
bool WriteUnchanged(const SiteContext& site, int32_t page, std::string_view bytes);
