// Shared scaffolding of the crawl tests: a fresh project folder, a project
// crawled through the site writer, and a counted site on 127.0.0.1.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "base/byte_stream.h"
#include "base/native_path.h"
#include "platform/http/http_session.h"
#include "research/crawl_control.h"
#include "research/project_doc.h"
#include "site/local_site_writer.h"
#include "site/page_state.h"
#include "site/site_context.h"
#include "site/site_events.h"
#include "site/site_messages.h"
#include "ui/entity_table.h"
#include "web/net/download_queue.h"
#include "web/net/tests/test_http_server.h"

namespace crawl_test {

// A new folder "/tmp/<prefix>_XXXXXX" ("" when none could be made).
inline std::string MakeTempDir(const std::string& prefix) {
  std::string pattern = "/tmp/" + prefix + "_XXXXXX";
  const char* made = mkdtemp(pattern.data());
  return made ? made : "";
}

inline std::string ReadAll(const std::string& file) {
  std::string text;
  ReadWholeFile(file, text);
  return text;
}

// A project in a fresh folder, crawled through the site writer; the folder
// is removed at the end.
struct CrawlProject {
  explicit CrawlProject(const std::string& prefix)
      : dir(MakeTempDir(prefix)), site(doc), writer(site, &GlobalEntityTable()), crawl(doc, queue, writer) {
    RegisterSiteMessages(DMessageTable::Global());
    InternetSession::Program().Open();
    doc.events = &events;
    doc.afterLoad(0);
    doc.SetPath(dir + "/proj.orx");
  }
  ~CrawlProject() {
    if (dir.size() > 10) std::filesystem::remove_all(dir);
  }
  CrawlProject(const CrawlProject&) = delete;
  CrawlProject& operator=(const CrawlProject&) = delete;

  void Run(DProjectNode& x, DepthMode depthMode = DepthMode::NoLimit, int32_t depth = 0, bool other = false,
           bool available = false, RunMode mode = RunMode::Explore) {
    CrawlRunOptions o;
    o.mode = mode;
    o.depthMode = depthMode;
    o.depth = depth;
    o.followOtherServers = other;
    o.availableForOtherServers = available;
    crawl.StartRun(x, o);
    ASSERT_TRUE(crawl.RunUntilIdle(std::chrono::steady_clock::now() + std::chrono::seconds(60)));
  }
  PageState State(const std::string& url) {
    const int32_t p = doc.Find(url);
    return p < 0 ? PageState::None : ReadPageState(doc.LocalFileName(p).view());
  }
  // The stored file of an address ("" when the page table has none).
  std::string FileOf(const std::string& url) {
    const int32_t p = doc.Find(url);
    return p < 0 ? "" : NativePath(doc.LocalFileName(p).view());
  }
  std::string Stored(const std::string& url) {
    const int32_t p = doc.Find(url);
    return p < 0 ? std::string() : ReadAll(doc.LocalFileName(p).str());
  }
  // The addresses of the links under n, depth first.
  std::vector<std::string> Tree(const DProjectNode& n) {
    std::vector<std::string> out;
    for (auto& c : n.children) {
      if (const DLinkNode* l = c->AsLink()) out.push_back(doc.pages.Page(doc.FinalPage(l->page))->url.str());
      auto sub = Tree(*c);
      out.insert(out.end(), sub.begin(), sub.end());
    }
    return out;
  }

  std::string dir;
  C_ProjectDoc doc;
  SiteProjectEvents events;
  SiteContext site;
  LocalSiteWriter writer;
  DownloadQueue queue;
  DCrawl crawl;
};

// A cpp-httplib site whose every request is counted, by its path (and with
// countQuery, its query too). Pooled keep-alive connections are closed
// before the server stops, as they would hold its threads.
class CountedSite {
 public:
  explicit CountedSite(bool countQuery = false) {
    server_.Server().set_pre_routing_handler([this, countQuery](const httplib::Request& req, httplib::Response&) {
      std::lock_guard<std::mutex> hold(lock_);
      std::string key = req.path;
      if (countQuery && !req.params.empty()) {
        key += "?";
        for (const auto& [k, v] : req.params) key += k + "=" + v + ";";
      }
      ++requests_[key];
      return httplib::Server::HandlerResponse::Unhandled;
    });
  }
  ~CountedSite() { Shutdown(); }
  CountedSite(const CountedSite&) = delete;
  CountedSite& operator=(const CountedSite&) = delete;

  void Page(const std::string& path, const std::string& body, const std::string& type = "text/html") {
    server_.Server().Get(path, [body, type](const httplib::Request&, httplib::Response& res) {
      res.set_content(body, type);
    });
  }
  void Redirect(const std::string& path, const std::string& to, int code) {
    server_.Server().Get(path, [to, code](const httplib::Request&, httplib::Response& res) {
      res.status = code;
      res.set_header("Location", to);
    });
  }
  httplib::Server& Server() { return server_.Server(); }
  bool Start() { return server_.Start(); }
  std::string Url(const std::string& path) const { return server_.Url(path); }
  int Requests(const std::string& key) {
    std::lock_guard<std::mutex> hold(lock_);
    return requests_[key];
  }
  std::string AllRequests() {
    std::lock_guard<std::mutex> hold(lock_);
    std::ostringstream out;
    for (const auto& [k, n] : requests_) out << k << " x" << n << "\n";
    return out.str();
  }

 protected:
  // Closes the pooled connections and stops the server; a derived site whose
  // handlers use its own members calls this first in its destructor.
  void Shutdown() {
    InternetSession::Program().CloseAllConnections();
    server_.Stop();
  }

 private:
  TestHttpServer server_;
  std::mutex lock_;
  std::map<std::string, int> requests_;
};

}  // namespace crawl_test
