// A web in memory for the crawl tests: transfers answer from a table of
// addresses, and the site writer records what it was asked to write.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "research/crawl_control.h"
#include "research/crawl_site.h"
#include "research/crawl_transfer.h"
#include "research/project_doc.h"
#include "web/net/download_queue.h"

// One canned answer per address; StartRequest picks its outcome from the code: 3xx gives Moved
// with the location, any other code but 200 gives Requested, and 200 gives Ok.
struct FakeResponse {
  int code = 200;
  std::string body;
  std::string location;      // for 3xx (absolute)
  // With -2 the announced length is taken from the body, so a body "abc" announces 3; -1 leaves
  // the length unknown, which is the only case ReadBody checks against the maximum size.
  int64_t announced = -2;    // Content-Length; -2: the body's size, -1: none
  std::string contentLocation;  // for 200
};

struct FakeWeb {
  std::map<std::string, FakeResponse> pages;
  // Reading this map with [] inserts a zero entry, which also grows its size.
  std::map<std::string, int> requests;  // address -> requests made
  // Only the body changes, so calling Add again for an address keeps its earlier code and
  // location, and a later Add replaces the body of a 200 page.
  void Add(const std::string& url, const std::string& body) { pages[url].body = body; }
  // The body stays empty; a redirected address never delivers content.
  void Redirect(const std::string& url, const std::string& to, int code = 301) {
    pages[url].code = code;
    pages[url].location = to;
  }
};

// A transfer that answers from FakeWeb instead of the network; a request runs SetAddress, then
// StartRequest, then ReadBody, and a transfer can be reused for the next address.
class FakeTransfer : public CrawlTransfer {
 public:
  explicit FakeTransfer(FakeWeb& web) : web_(web) {}
  // The abort flag is cleared here, so an Abort only affects the request for the address already
  // set.
  void SetAddress(std::string_view text) override {
    address_ = DString(text);
    Url u;
    u.Parse(text);
    kind_ = u.Kind;
    aborted_ = false;
  }
  // Headers are appended as bare text with no separator, so tests can compare the whole string
  // after one header.
  void AddHeader(std::string_view text) override { headers += std::string(text); }
  void SetMaxSize(int64_t bytes) override { maxSize_ = bytes; }
  // The request is counted before the abort check and the lookup, so aborted requests and unknown
  // addresses also show up in FakeWeb::requests.
  bool StartRequest() override {
    data_.clear();
    newLocation_.Clear();
    // Data and the new location are cleared first so nothing from the previous address leaks into
    // this request's results.
    web_.requests[address_.str()]++;
    if (aborted_) {
      status_ = TransferStatus::Failed;
      return false;
    }
    auto it = web_.pages.find(address_.str());
    // An unknown address reports Requested, the same status as a non-200 code; the tests read this
    // status from missing-page calls.
    if (it == web_.pages.end()) {
      status_ = TransferStatus::Requested;
      return false;
    }
    response_ = it->second;
    if (response_.code >= 300 && response_.code < 400) {
      newLocation_ = DString(response_.location);
      status_ = TransferStatus::Moved;
      return false;
    }
    if (response_.code != 200) {
      status_ = TransferStatus::Requested;
      return false;
    }
    // A Content-Location that differs from the address is reported through NewLocation while the
    // status stays Ok.
    if (!response_.contentLocation.empty() && response_.contentLocation != address_.str())
      newLocation_ = DString(response_.contentLocation);
    length_ = response_.announced == -2 ? int64_t(response_.body.size()) : response_.announced;
    status_ = TransferStatus::Ok;
    return true;
  }
  // The whole body arrives at once; when no maximum is set, or a length was announced, the body is
  // never compared with the maximum.
  bool ReadBody() override {
    if (aborted_) {
      status_ = TransferStatus::Failed;
      return false;
    }
    data_ = response_.body;
    // Example: maxSize_ 50, no announced length and a 100-byte body gives TooLarge; the same body
    // with length 100 announced completes.
    if (maxSize_ != -1 && length_ == -1 && int64_t(data_.size()) > maxSize_) {
      status_ = TransferStatus::TooLarge;
      return false;
    }
    // The real byte count replaces the announced length, so ContentLength after a full read is the
    // body size.
    length_ = int64_t(data_.size());
    status_ = TransferStatus::Complete;
    return true;
  }
  // Local files are never served; every such read fails.
  bool ReadLocalFile() override {
    status_ = TransferStatus::Failed;
    return false;
  }
  void Close() override {}
  // Only a flag is set; the next StartRequest or ReadBody call reports Failed.
  void Abort() override { aborted_ = true; }
  // Zero until ReadBody has run, because StartRequest clears the data.
  int64_t Received() const override { return int64_t(data_.size()); }
  TransferStatus Status() const override { return status_; }
  void SetStatus(TransferStatus s) override { status_ = s; }
  UrlKind Kind() const override { return kind_; }
  const DString& Address() const override { return address_; }
  const DString& NewLocation() const override { return newLocation_; }
  const std::string& Data() const override { return data_; }
  int64_t ContentLength() const override { return length_; }
  int64_t LastModified() const override { return 0; }

  std::string headers;

 private:
  FakeWeb& web_;
  DString address_;
  UrlKind kind_ = UrlKind::None;
  DString newLocation_;
  std::string data_;
  int64_t length_ = -1;
  int64_t maxSize_ = -1;
  FakeResponse response_;
  TransferStatus status_ = TransferStatus::Idle;
  bool aborted_ = false;
};

// Records every placeholder; fetched pages are analysed (the default).
class RecordingSite : public CrawlSite {
 public:
  // other holds the target page of a redirect and -1 otherwise; facts is a copy of the job facts,
  // left empty for substitute pages, which get none.
  struct Call {
    std::string kind;
    int32_t page;
    int32_t other;
    CrawlJobFacts facts;
  };
  void WriteRedirectPage(const CrawlJobFacts& job, int32_t source, int32_t target) override {
    calls.push_back({"redirect", source, target, job});
  }
  void WriteSubstitutePage(int32_t page, const DLinkNode*) override { calls.push_back({"substitute", page, -1, {}}); }
  void WriteMissingPage(const CrawlJobFacts& job, int32_t page, const DLinkNode*) override {
    calls.push_back({"missing", page, -1, job});
  }
  void WriteFilteredPage(const CrawlJobFacts& job, int32_t page, const DLinkNode&) override {
    calls.push_back({"filtered", page, -1, job});
  }
  void WriteAvailablePage(const CrawlJobFacts& job, int32_t page, const DLinkNode*) override {
    calls.push_back({"available", page, -1, job});
  }
  // After recording, the base class still stores the page, so its links are analysed and followed
  // as in a real crawl.
  void StoreFetchedPage(C_ProjectDoc& doc, int32_t page, std::string_view bytes, const DLinkNode* node,
                        const CrawlJobFacts& job) override {
    calls.push_back({"store", page, -1, job});
    CrawlSite::StoreFetchedPage(doc, page, bytes, node, job);
  }
  void StoreEmbeddedFile(C_ProjectDoc& doc, int32_t page, std::string_view bytes, const DLinkNode* node,
                         const CrawlJobFacts& job) override {
    calls.push_back({"embedded", page, -1, job});
    CrawlSite::StoreEmbeddedFile(doc, page, bytes, node, job);
  }

  int Count(const std::string& kind) const {
    int n = 0;
    for (const Call& c : calls) n += c.kind == kind;
    return n;
  }
  // The returned pointer points into calls and becomes invalid once more calls are recorded.
  const Call* Find(const std::string& kind) const {
    for (const Call& c : calls)
      if (c.kind == kind) return &c;
    return nullptr;
  }
  std::vector<Call> calls;
};

// A project with one research over the fake web; the queue runs each job
// to its end at once.
struct CrawlBench {
  // crawl is declared last, so doc, queue and site exist before they are handed to it; without
  // threads, every Tick runs a job in the calling thread.
  CrawlBench() : crawl(doc, queue, site) {
    doc.afterLoad(0);
    queue.SetThreaded(false);
    // Each transfer the crawl asks for answers from this bench's web.
    crawl.makeTransfer = [this] { return std::make_unique<FakeTransfer>(web); };
  }
  // Both flags are forced on so placeholder pages are written, and recorded, whatever the defaults
  // are; WritesPlaceholders needs both.
  DResearch* AddResearch(const std::string& url) {
    DResearch* r = doc.AddResearch(url);
    r->store.storePages = true;
    r->store.writePlaceholders = true;
    return r;
  }
  void Run(DProjectNode& node, RunMode mode = RunMode::Explore, DepthMode depthMode = DepthMode::NoLimit,
           int32_t depth = 0, bool other = false, bool available = false) {
    CrawlRunOptions o;
    o.mode = mode;
    o.depthMode = depthMode;
    o.depth = depth;
    o.followOtherServers = other;
    o.availableForOtherServers = available;
    crawl.StartRun(node, o);
    Drain();
  }
  // Tick returns false once nothing is left to run, so this returns only when every queued job,
  // including jobs queued by finished jobs, is done.
  void Drain() {
    while (queue.Tick()) {
    }
  }
  int32_t Page(const std::string& url) const { return doc.Find(url); }
  // The page nodes of a research, as final URLs in tree order.
  std::vector<std::string> Tree(DProjectNode& n) {
    // Depth-first in child order; each link node contributes the URL of the page its page finally
    // redirects to, and every child, link or not, is searched.
    std::vector<std::string> out;
    for (auto& c : n.children) {
      if (DLinkNode* l = c->AsLink()) out.push_back(doc.pages.Page(doc.FinalPage(l->page))->url.str());
      auto sub = Tree(*c);
      out.insert(out.end(), sub.begin(), sub.end());
    }
    return out;
  }

  C_ProjectDoc doc;
  DownloadQueue queue;
  RecordingSite site;
  FakeWeb web;
  DCrawl crawl;
};
