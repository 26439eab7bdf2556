/*
 * Writes a fetched page or embedded file into its place in the project folder. The three store
 * functions all build a PageStoreInPieces and drive it to its end in one call. The constructor
 * picks the path: no page ends at once; a file that is neither of HTML category nor HTML content
 * is written unchanged when pages are stored; with storing off, the page is only analysed;
 * otherwise the analyser's rewritten copy collects in copy_, Drain writes it out piece by piece,
 * and Finish writes the rest. PrepareFile forgets the page's local-file record before a write, and
 * only a completed write sets it again, along with the page's modification time. Calls run
 * construction, then Continue until it gives true, with Cut allowed in between.
 */
#include "site/local_copy.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "base/native_path.h"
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
  // No folder or no page gives an empty name, which every caller takes as "do not write".
  if (site.ProjectFolder().IsEmpty() || !site.doc.pages.Page(page)) return DString();
  DString file = site.doc.LocalFileName(page);
  // The folders are made before the file is opened, so a copy in a new subfolder can be written.
  MakeFoldersOf(site, file.view());
  // A stored copy replaces the file; its kind is known once it is written.
  site.doc.pages.localFiles.Forget(page);
  return file;
}

void GiveFileTime(const DString& file, const DPage& page) {
  // INT32_MIN marks an unknown modification time; the file then keeps the time the system gave it
  // on writing.
  if (page.modified != INT32_MIN) SetFileTimes(file.view(), page.modified);
}

}  // namespace

void SiteAnalyserHooks::NeedLocalFile(int32_t page) {
  // Called by the analyser for each page a rewritten link now points at; without placeholders that
  // page gets no file here.
  if (writePlaceholders_) WriteSubstitutePage(site_, page, nullptr);
}

void SiteAnalyserHooks::AppendBanner(DString& out, std::string_view fromLocal, const DLinkNode* node) {
  AppendResearchBanner(site_, out, fromLocal, node);
}

bool WriteUnchanged(const SiteContext& site, int32_t page, std::string_view bytes) {
  DPage* p = site.doc.pages.Page(page);
  if (!p) return false;
  // The content is dropped before writing, so a page stored unchanged keeps no content even when
  // the write fails.
  p->content.reset();
  DString file = PrepareFile(site, page);
  if (file.IsEmpty() || !WriteWholeFile(file.view(), bytes)) return false;
  // Only a complete write records the file as existing and sets its time.
  site.doc.pages.localFiles.SetExists(page);
  GiveFileTime(file, *p);
  return true;
}

bool StoreSpooledFile(const SiteContext& site, int32_t page, std::string_view tempPath, bool move) {
  // Converted first so that the temporary file can still be removed below when the page or the
  // folder is missing.
  const std::string temp = NativePath(tempPath);
  DPage* p = site.doc.pages.Page(page);
  DString file = p ? PrepareFile(site, page) : DString();
  bool ok = false;
  if (!file.IsEmpty()) {
    const std::string target = NativePath(file.view());
    std::error_code ec;
    if (move) {
      // rename fails across file systems; the temporary file is then removed, not copied.
      ok = ::rename(temp.c_str(), target.c_str()) == 0;
    } else {
      // overwrite_existing replaces an older copy; errors go to ec instead of throwing, and the
      // temporary file stays where it is.
      ok = std::filesystem::copy_file(temp, target, std::filesystem::copy_options::overwrite_existing, ec);
    }
    if (ok) {
      site.doc.pages.localFiles.SetExists(page);
      p->content.reset();
      GiveFileTime(file, *p);
    }
  }
  // Without this a moved file that could not be placed would remain as a stray temporary file.
  if (move && !ok) ::unlink(temp.c_str());
  return ok;
}

namespace {

// Stores a page that is analysed: its copy with the links rewritten.
bool StoreAnalysed(const SiteContext& site, int32_t page, std::string_view bytes, const DLinkNode* node,
                   const StoreSwitches& switches, const EntityResolver* entities) {
  PageStoreInPieces store(site, page, bytes, node, switches, entities);
  // INT64_MAX means no deadline in Continue, so its loop never gives up early and this loop body
  // runs once.
  while (!store.Continue(INT64_MAX)) {
  }
  return store.HasContent();
}

}  // namespace

bool StoreEmbeddedFile(const SiteContext& site, int32_t page, std::string_view bytes, const DLinkNode* node,
                       const StoreSwitches& switches, const EntityResolver* entities) {
  if (!site.doc.pages.Page(page)) return false;
  // HTML is recognised only by the Content-Type or the first bytes; unlike PageStoreInPieces, the
  // page's category plays no part here.
  if (IsHtmlDocument(switches.contentType, bytes)) {
    StoreSwitches s = switches;
    s.storePages = true;  // an embedded file is only fetched to be stored
    return StoreAnalysed(site, page, bytes, node, s, entities);
  }
  // Other files are written whatever storePages says, and they report no content even when the
  // write succeeds.
  WriteUnchanged(site, page, bytes);
  return false;
}

bool StoreFetchedPage(const SiteContext& site, int32_t page, std::string_view bytes, const DLinkNode* node,
                      const StoreSwitches& switches, const EntityResolver* entities) {
  return StoreAnalysed(site, page, bytes, node, switches, entities);
}

PageStoreInPieces::PageStoreInPieces(const SiteContext& site, int32_t page, std::string_view bytes,
                                     const DLinkNode* node, const StoreSwitches& switches,
                                     const EntityResolver* entities)
    : site_(site), page_(page), bytes_(bytes), hooks_(site, switches.writePlaceholders) {
  DPage* p = site.doc.pages.Page(page);
  if (!p) {
    done_ = true;
    return;
  }
  // A page of HTML category is analysed even when its bytes don't look like HTML; Finish writes
  // the original bytes when the analyser ends up deciding otherwise.
  if (!IsHtmlCategory(p->category) && !IsHtmlDocument(switches.contentType, bytes)) {
    if (switches.storePages) WriteUnchanged(site, page, bytes);
    // With storing off the page keeps the content it had before; with storing on, WriteUnchanged
    // has just dropped it.
    hasContent_ = p->content != nullptr;
    done_ = true;
    return;
  }
  if (!switches.storePages) {
    // Without storing, the analyser gets no hooks and no copy, so neither placeholders nor a
    // banner are written.
    analyser_ = std::make_unique<PageAnalyser>(site.doc, nullptr, entities);
    analyser_->SetContentType(switches.contentType);
    // When Begin fails the store ends at once: Finish runs before any Continue.
    if (!analyser_->Begin(page, bytes, nullptr, node)) Finish();
    return;
  }
  analyser_ = std::make_unique<PageAnalyser>(site.doc, &hooks_, entities);
  analyser_->SetContentType(switches.contentType);
  file_ = PrepareFile(site, page);
  // The copy is made again by the next fetch: replacing it atomically is
  // enough, waiting for the disk after every page would stall the crawl.
  writing_ = !file_.IsEmpty() && stream_.OpenWrite(file_.view(), /*flushToDisk=*/false);
  // When the file can't be opened the analyser still runs with a null copy, so the page is
  // analysed without a copy.
  if (!analyser_->Begin(page, bytes, writing_ ? &copy_ : nullptr, node)) Finish();
}

void PageStoreInPieces::Drain() {
  // Measured before the checks, so LargestHeld also counts a copy held back while the page is not
  // yet known as HTML.
  largestHeld_ = std::max(largestHeld_, copy_.str().size());
  // Until the page shows itself as HTML the copy stays: a page that is not
  // HTML after all is stored unchanged instead.
  if (!writing_ || !analyser_->LooksLikeHtml || copy_.str().size() < kCopyPiece) return;
  // Only once copy_ reaches kCopyPiece, so it never holds much more than one piece plus the output
  // of one check.
  stream_.Write(copy_.view());
  stream_.Flush();
  copy_.str().clear();
}

bool PageStoreInPieces::Continue(int64_t ms) {
  if (done_) return true;
  using Clock = std::chrono::steady_clock;
  // From INT64_MAX/2 up there is no deadline; adding such a value to now() would overflow the time
  // point.
  const Clock::time_point until = ms >= INT64_MAX / 2 ? Clock::time_point::max()
                                                      : Clock::now() + std::chrono::milliseconds(ms);
  // Each pass reads kTokensPerCheck tokens and drains before the clock is checked, so even ms 0
  // does one pass.
  while (!analyser_->Continue(kTokensPerCheck)) {
    Drain();
    if (Clock::now() >= until) return false;
  }
  Finish();
  return true;
}

void PageStoreInPieces::Cut() {
  // Nothing happens when the store is finished, was never analysed, or is already cut, so repeated
  // calls do nothing.
  if (done_ || !analyser_ || analyser_->WasCut()) return;
  std::string_view rest;
  // The bytes not yet read come back in rest and go to the file unrewritten after the copy made so
  // far.
  analyser_->Cut(&rest);
  largestHeld_ = std::max(largestHeld_, copy_.str().size());
  // A page that is not HTML is stored unchanged at the end anyway.
  if (!writing_ || !analyser_->LooksLikeHtml) return;
  stream_.Write(copy_.view());
  stream_.Flush();
  copy_.str().clear();
  // The rest as it stands, a piece at a time.
  while (!rest.empty()) {
    const std::string_view piece = rest.substr(0, kCopyPiece);
    stream_.Write(piece);
    stream_.Flush();
    rest.remove_prefix(piece.size());
  }
}

void PageStoreInPieces::Finish() {
  done_ = true;
  DPage* p = site_.doc.pages.Page(page_);
  // End is called even when nothing is written, because its answer decides between the copy and
  // the original bytes; without an analyser it counts as not HTML.
  const bool html = analyser_ && analyser_->End();
  largestHeld_ = std::max(largestHeld_, copy_.str().size());
  if (!p) return;
  if (writing_) {
    if (html) {
      stream_.Write(copy_.view());
    } else {
      p->content.reset();
      stream_.Write(bytes_);
    }
    copy_.Clear();
    // Only a successful Close marks the file as existing and sets its time; otherwise the record
    // stays forgotten by PrepareFile.
    if (stream_.Close()) {
      site_.doc.pages.localFiles.SetExists(page_);
      GiveFileTime(file_, *p);
    }
  }
  hasContent_ = p->content != nullptr;
}

// The sheet belongs to page but is stored as filePage's file; without a folder it is still
// analysed, with no copy, and the result is false.
bool StoreStyleSheet(const SiteContext& site, int32_t page, int32_t filePage, std::string_view bytes) {
  DPage* p = site.doc.pages.Page(page);
  DPage* f = site.doc.pages.Page(filePage);
  if (!p || !f) return false;
  PageAnalyser analyser(site.doc);
  DString file = PrepareFile(site, filePage);
  if (file.IsEmpty()) {
    analyser.AnalyseStyleSheet(page, filePage, bytes, nullptr);
    return false;
  }
  DString copy;
  // The analyser writes the rewritten sheet into copy, which is then written in one go.
  analyser.AnalyseStyleSheet(page, filePage, bytes, &copy);
  if (!WriteWholeFile(file.view(), copy.view())) return false;
  site.doc.pages.localFiles.SetExists(filePage);
  GiveFileTime(file, *p);
  return true;
}
