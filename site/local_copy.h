// The local copy: how a fetched page or an embedded file is written to its
// place in the project folder. HTML pages are analysed while they are
// written, so the copy's links point into the local copy; every other file is
// written byte for byte. Each written file takes the page's modification
// time. A file that cannot be written is skipped without a message.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "base/byte_stream.h"
#include "research/crawl_site.h"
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
// A file whose bytes went to a temporary file while they arrived becomes
// the page's local copy: renamed into place (move) or copied. False when
// the project has no folder or the file cannot be placed (a moved temporary
// file is removed then).
bool StoreSpooledFile(const SiteContext& site, int32_t page, std::string_view tempPath, bool move);

// Writes the bytes unchanged to the page's local file, with the page's
// modification time; the page keeps no content. True when written.
bool WriteUnchanged(const SiteContext& site, int32_t page, std::string_view bytes);

// StoreFetchedPage() in pieces: each Continue() reads the page for about the
// time given and writes the copy made so far to the file, so that no more
// than about kCopyPiece bytes of the copy are held at once.
class PageStoreInPieces : public PageStoreWork {
 public:
  PageStoreInPieces(const SiteContext& site, int32_t page, std::string_view bytes, const DLinkNode* node,
                    const StoreSwitches& switches, const EntityResolver* entities);
  bool Continue(int64_t ms) override;
  void Cut() override;
  bool WasCut() const override { return analyser_ && analyser_->WasCut(); }
  // After the end: the page has content (as StoreFetchedPage() returns).
  bool HasContent() const { return hasContent_; }
  // The most bytes of the copy held in memory at one time.
  size_t LargestHeld() const { return largestHeld_; }

  static constexpr size_t kCopyPiece = 256 << 10;
  static constexpr size_t kTokensPerCheck = 2048;

 private:
  void Finish();
  void Drain();

  const SiteContext& site_;
  int32_t page_;
  std::string_view bytes_;
  SiteAnalyserHooks hooks_;
  std::unique_ptr<PageAnalyser> analyser_;
  DByteStream stream_;
  DString file_;
  DString copy_;
  bool writing_ = false;  // the copy goes to file_
  bool done_ = false;
  bool hasContent_ = false;
  size_t largestHeld_ = 0;
};
