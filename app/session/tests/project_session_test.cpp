/*
 * Exercises ProjectSession end to end against a local HTTP test server, each test in a fresh
 * temporary folder with its own configuration folder. The tests check the first-start defaults,
 * that settings persist across sessions, that user agent, proxy and threaded mode reach real
 * requests, and that a session run matches a document, crawl and writer assembled by hand. They
 * also check host loops that tick only when woken, stopping and closing during a run, and the
 * recent-file list. Site serves fixed pages and records request headers under a mutex, because
 * handlers run on server threads while tests read on the main thread. The host subclasses override
 * SessionHost hooks to record what the session asks and shows, or to drive an event loop.
 */
#include "app/session/project_session.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/http/http_session.h"
#include "research/crawl_control.h"
#include "research/project_doc.h"
#include "site/local_site_writer.h"
#include "site/map_pages.h"
#include "site/site_context.h"
#include "site/site_events.h"
#include "site/site_messages.h"
#include "storage/dexchange.h"
#include "storage/dwriter.h"
#include "ui/entity_table.h"
#include "ui/recent_files.h"
#include "web/net/download_queue.h"
#include "web/net/tests/test_http_server.h"

namespace {

namespace fs = std::filesystem;

// mkdtemp fills in the six trailing X's of the writable buffer and creates the folder; on failure
// it returns null and this gives an empty string, which SetUp rejects.
std::string MakeTempDir() {
  char pattern[] = "/tmp/orvalis_session_XXXXXX";
  const char* made = mkdtemp(pattern);
  return made ? made : "";
}

// Reads the whole file as bytes; a file that cannot be opened yields an empty string, so the
// checks on it fail instead of crashing.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A small site; the server keeps the User-Agent and Host of every request.
class Site {
 public:
  // The /s pages form a small graph with a cycle (c links back to index) and one link with no
  // route (gone.htm); /m has one image that exists and one that does not; the /slow pages hold a
  // run open.
  Site() {
    Page("/s/index.htm",
         "<html><head><title>Start</title></head><body><a href=\"a.htm\">a</a> <a href=\"b.htm\">b</a>"
         " <a href=\"gone.htm\">gone</a> <img src=\"i.gif\"></body></html>");
    Page("/s/a.htm", "<html><body>A <a href=\"b.htm\">b</a> <a href=\"sub/c.htm\">c</a></body></html>");
    Page("/s/b.htm", "<html><body>B</body></html>");
    Page("/s/sub/c.htm", "<html><body>C <a href=\"../index.htm\">home</a></body></html>");
    Page("/s/i.gif", std::string("GIF89a\x01\x00\x01\x00", 10), "image/gif");
    Page("/m/index.htm", "<html><body><img src=\"i.gif\"> <img src=\"none.gif\"></body></html>");
    Page("/m/i.gif", std::string("GIF89a\x01\x00\x01\x00", 10), "image/gif");
    // Every /slow page takes 800 ms to answer, so a test can stop or close a run while requests
    // are still in flight.
    server_.Server().Get("/slow/(.*)", [](const httplib::Request&, httplib::Response& res) {
      std::this_thread::sleep_for(std::chrono::milliseconds(800));
      res.set_content("<html><body>late</body></html>", "text/html");
    });
    Page("/slow.htm", "<html><body><a href=\"slow/1.htm\">1</a> <a href=\"slow/2.htm\">2</a>"
                      " <a href=\"slow/3.htm\">3</a> <a href=\"slow/4.htm\">4</a>"
                      " <a href=\"slow/5.htm\">5</a> <a href=\"slow/6.htm\">6</a></body></html>");
    auto& s = server_.Server();
    s.set_keep_alive_timeout(1);
    // Runs before every route and returns Unhandled, so normal routing still answers; it only
    // records the two headers, under the lock because server threads call it.
    s.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response&) {
      std::lock_guard<std::mutex> hold(lock_);
      agents_.push_back(req.get_header_value("User-Agent"));
      hosts_.push_back(req.get_header_value("Host"));
      return httplib::Server::HandlerResponse::Unhandled;
    });
    // Requests through a proxy name the whole address.
    s.Get("http://.*", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("<html><body>through the proxy</body></html>", "text/html");
    });
    EXPECT_TRUE(server_.Start());
  }
  // The internet session is program-wide and outlives each test, so its connections to this server
  // are closed before the server stops.
  ~Site() {
    InternetSession::Program().CloseAllConnections();
    server_.Stop();
  }

  std::string Url(const std::string& path) const { return server_.Url(path); }
  int Port() const { return server_.Port(); }
  // Returns a copy taken under the lock, so the caller can iterate while server threads keep
  // appending.
  std::vector<std::string> Agents() {
    std::lock_guard<std::mutex> hold(lock_);
    return agents_;
  }
  std::vector<std::string> Hosts() {
    std::lock_guard<std::mutex> hold(lock_);
    return hosts_;
  }
  // Called before each run so Agents() and Hosts() hold only that run's requests.
  void Clear() {
    std::lock_guard<std::mutex> hold(lock_);
    agents_.clear();
    hosts_.clear();
  }

 private:
  // The handler captures body and type by value because it is called long after this function
  // returns.
  void Page(const std::string& path, const std::string& body, const std::string& type = "text/html") {
    server_.Server().Get(path, [body, type](const httplib::Request&, httplib::Response& res) {
      res.set_content(body, type);
    });
  }

  TestHttpServer server_;
  std::mutex lock_;
  std::vector<std::string> agents_;
  std::vector<std::string> hosts_;
};

// host_ is a plain SessionHost: no dialogs, a save keeps its path, every question is answered yes,
// messages are dropped.
class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeTempDir();
    ASSERT_FALSE(dir_.empty());
    config_ = dir_ + "/config";
  }
  void TearDown() override {
    // The proxy lives in the program-wide internet session; without this, a proxy set by one test
    // would route the requests of later tests.
    InternetSession::Program().ClearProxy();
    fs::remove_all(dir_);
  }

  // Only the configuration folder is set; guiState stays null, so each session keeps a plain GUI
  // state of its own.
  SessionSetup Setup() const {
    SessionSetup s;
    s.configFolder = DString(config_);
    return s;
  }

  std::string dir_;
  std::string config_;
  SessionHost host_;
};

// Explore mode without a depth limit: a run follows every link the fetched pages give.
CrawlRunOptions WholeServer() {
  CrawlRunOptions o;
  o.mode = RunMode::Explore;
  o.depthMode = DepthMode::NoLimit;
  return o;
}

// Two spaces per depth level, then R or P, the address and the state as a number; a page node at
// depth 2 becomes "    P <address> <state>", so whole trees compare with EXPECT_EQ.
std::vector<std::string> Lines(const ProjectSession& s) {
  std::vector<std::string> out;
  for (const ProjectSession::TreeLine& l : s.TreeLines())
    out.push_back(std::string(size_t(l.depth) * 2, ' ') + (l.research ? "R " : "P ") + l.address.str() + " " +
                  std::to_string(int(l.state)));
  return out;
}

TEST_F(SessionTest, FirstStartComesUpWithDefaultsAndWritesBothFilesAtShutdown) {
  {
    ProjectSession s(host_, Setup());
    const SessionStartup r = s.Startup();
    EXPECT_FALSE(r.settingsRead);
    EXPECT_FALSE(r.guiStateRead);
    EXPECT_EQ(s.StartCount(), 1);
    const DOptions& o = s.Options();
    EXPECT_EQ(o.userAgent.str(), "Orvalis/1.1");
    EXPECT_EQ(o.proxyPort, 80);
    EXPECT_FALSE(o.useProxy);
    EXPECT_TRUE(o.openRecentAtStart);
    EXPECT_FALSE(o.dontOpenRecent);
    EXPECT_TRUE(s.AppInfo().threadedDownloads);
    EXPECT_EQ(s.RecentFiles().Size(), 0u);
    EXPECT_EQ(s.Project(), nullptr);
    // Startup() writes nothing; the settings file first appears at Shutdown().
    EXPECT_FALSE(fs::exists(config_ + "/Orvalis.set"));
    ASSERT_TRUE(s.Shutdown());
  }
  for (const char* name : {"/Orvalis.set", "/Orvalis.set2"}) {
    const std::string bytes = ReadFile(config_ + name);
    // No version record: the fixed header of files without one.
    EXPECT_EQ(bytes.substr(0, 19), std::string("Object 1.0 HDM 1.0\0", 19)) << name;
  }
  // A second session on the same configuration folder finds both files now.
  ProjectSession again(host_, Setup());
  const SessionStartup r = again.Startup();
  EXPECT_TRUE(r.settingsRead);
  EXPECT_TRUE(r.guiStateRead);
  EXPECT_EQ(again.Options().userAgent.str(), "Orvalis/1.1");
}

TEST_F(SessionTest, OptionsChangedThroughTheSessionReachTheNextRequestAndTheNextStart) {
  Site site;
  {
    ProjectSession s(host_, Setup());
    s.Startup();
    ASSERT_TRUE(s.NewProject(dir_ + "/p/p.orx"));
    DResearch* r = s.AddResearch(site.Url("/s/b.htm"));
    ASSERT_NE(r, nullptr);
    // b.htm links nowhere: each run fetches that one page.
    CrawlRunOptions once = WholeServer();

    struct Case {
      const char* agent;
      bool threaded;
    } cases[] = {{"Pruefagent/1", true}, {"Pruefagent/2", false}, {"", true}};
    // The first run makes the start node; the later ones fetch it again.
    for (const Case& c : cases) {
      site.Clear();
      s.SetUserAgent(c.agent);
      s.SetThreadedDownloads(c.threaded);
      ASSERT_TRUE(s.StartRun({r}, once)) << c.agent;
      EXPECT_TRUE(s.RunUntilIdle()) << c.agent;
      const std::vector<std::string> agents = site.Agents();
      ASSERT_FALSE(agents.empty()) << c.agent;
      for (const std::string& a : agents) EXPECT_EQ(a, c.agent) << "agent set: '" << c.agent << "'";
      // After the first pass the start node exists, so the later passes use Refetch to fetch b.htm
      // again.
      once.mode = RunMode::Refetch;
    }

    // The proxy: requests for any host go to the named proxy, here the test
    // server itself; switched off, the session is back to direct access.
    site.Clear();
    // 70000 lies outside the TCP port range of 0 to 65535; the session refuses it and leaves the
    // proxy unnamed.
    EXPECT_EQ(s.SetProxy(true, "127.0.0.1", 70000, ""), kMsgBadPort);
    EXPECT_FALSE(InternetSession::Program().Proxy().named);
    ASSERT_EQ(s.SetProxy(true, "127.0.0.1", site.Port(), ""), 0);
    EXPECT_TRUE(InternetSession::Program().Proxy().named);
    // The .invalid top-level domain never resolves, so this request can only reach the server
    // through the proxy, and the recorded Host header shows which host was asked for.
    DResearch* far = s.AddResearch("http://orvalis-proxy-test.invalid/start.htm");
    ASSERT_TRUE(s.StartRun({far}, WholeServer()));
    s.RunUntilIdle();
    const std::vector<std::string> hosts = site.Hosts();
    ASSERT_FALSE(hosts.empty());
    EXPECT_EQ(hosts[0], "orvalis-proxy-test.invalid");
    // The agent and proxy switch set last are the ones the next start must find.
    s.SetUserAgent("Pruefagent/3");
    ASSERT_EQ(s.SetProxy(false, "127.0.0.1", site.Port(), ""), 0);
    EXPECT_FALSE(InternetSession::Program().Proxy().named);
    EXPECT_TRUE(s.Shutdown());
  }
  // Set once, the options hold for the next start (and every front end).
  ProjectSession next(host_, Setup());
  next.Startup();
  EXPECT_EQ(next.Options().userAgent.str(), "Pruefagent/3");
  EXPECT_FALSE(next.Options().useProxy);
  // The port stays stored although the proxy was switched off.
  EXPECT_EQ(next.Options().proxyPort, site.Port());
  EXPECT_TRUE(next.AppInfo().threadedDownloads);
}

// The way the command-line tool ran a project before it had a session: the
// document, crawl and site writer put together by hand.
std::vector<std::string> RunByHand(const std::string& folder, const std::string& url) {
  RegisterSiteMessages(DMessageTable::Global());
  InternetSession::Program().Open();
  fs::create_directories(folder);
  C_ProjectDoc doc;
  SiteProjectEvents events;
  doc.events = &events;
  RunAfterLoad(doc, 0);
  doc.SetPath(folder + "/p.orx");
  doc.untitled = false;
  SiteContext site(doc);
  DResearch* r = doc.AddResearch(url);
  r->name = DString(url);
  {
    DownloadQueue queue;
    LocalSiteWriter writer(site, &GlobalEntityTable());
    DCrawl crawl(doc, queue, writer);
    // The same agent as the settings' default, so both paths send the same requests.
    crawl.userAgent = DString("Orvalis/1.1");
    crawl.StartRun(*r, WholeServer());
    crawl.RunUntilIdle(std::chrono::steady_clock::time_point::max());
  }
  WriteAllMapPages(site);
  doc.RebuildTree();
  DWriter w;
  const DVersionRecord version = ApplicationVersion();
  EXPECT_TRUE(w.SaveToFile(doc, folder + "/p.orx", &version));
  SessionHost host;
  // This session is never started; OpenProject() alone gives the tree lines.
  ProjectSession reader(host);
  EXPECT_TRUE(reader.OpenProject(folder + "/p.orx"));
  return Lines(reader);
}

TEST_F(SessionTest, OpenRunSaveReopenGivesTheSameTreeAsTheHandMadePath) {
  Site site;
  const std::string url = site.Url("/s/index.htm");
  const std::vector<std::string> expected = RunByHand(dir_ + "/byhand", url);
  ASSERT_GT(expected.size(), 5u);

  const std::string path = dir_ + "/session/p.orx";
  fs::create_directories(dir_ + "/session");
  {
    ProjectSession s(host_, Setup());
    s.Startup();
    ASSERT_TRUE(s.NewProject(path));
    ASSERT_TRUE(s.SaveProject());  // an empty project first, then opened again
    ASSERT_TRUE(s.OpenProject(path));
    DResearch* r = s.AddResearch(url);
    ASSERT_TRUE(s.StartRun({r}, WholeServer()));
    EXPECT_TRUE(s.RunUntilIdle());
    EXPECT_GT(s.Progress()->done, 5);
    EXPECT_TRUE(fs::exists(dir_ + "/session/p.htm"));  // the map pages were written at the end
    ASSERT_TRUE(s.SaveProject());
    EXPECT_EQ(Lines(s), expected);
    EXPECT_TRUE(s.Shutdown());
  }
  ProjectSession reopened(host_, Setup());
  reopened.Startup();
  ASSERT_TRUE(reopened.OpenProject(path));
  EXPECT_EQ(Lines(reopened), expected);
  // index, a, b, sub/c and i.gif were stored; gone.htm has no route on the server and counts as
  // missing.
  const ProjectSession::FileTally t = reopened.CountLocalFiles();
  EXPECT_EQ(t.Count(PageState::Page), 5);     // index, a, b, c and the image
  EXPECT_EQ(t.Count(PageState::Missing), 1);  // gone.htm
}

// A run driven by the session's ticks ends like one run to the end by the
// crawl itself: an image that could not be fetched keeps its online address.
TEST_F(SessionTest, AnImageThatCouldNotBeFetchedPointsOnlineAfterASessionRun) {
  Site site;
  const std::string path = dir_ + "/m/p.orx";
  fs::create_directories(dir_ + "/m");
  ProjectSession s(host_, Setup());
  s.Startup();
  ASSERT_TRUE(s.NewProject(path));
  DResearch* r = s.AddResearch(site.Url("/m/index.htm"));
  ASSERT_TRUE(s.StartRun({r}, WholeServer()));
  while (s.TickRun()) s.WaitForRun(std::chrono::milliseconds(100));
  // The local copy lies below the project folder under http/, a folder named by host and port,
  // then the page's own path.
  const std::string stored = ReadFile(dir_ + "/m/http/127.0.0.1_" + std::to_string(site.Port()) + "/m/index.htm");
  // The fetched image is still referenced by its relative name, the missing one by its full online
  // address.
  EXPECT_NE(stored.find("src=\"i.gif\""), std::string::npos) << stored;
  EXPECT_NE(stored.find("src=\"" + site.Url("/m/none.gif") + "\""), std::string::npos) << stored;
  EXPECT_TRUE(s.Shutdown());
}

// A host with an event loop of its own, as a window has: WakeUp() (from
// any thread) posts an event; the loop sleeps until one comes.
class EventLoopHost : public SessionHost {
 public:
  // The flag is set under the lock and the notify comes after it is released; the flag keeps a
  // wake that comes before the wait from being lost.
  void WakeUp() override {
    {
      std::lock_guard<std::mutex> hold(lock_);
      posted_ = true;
      ++wakeUps;
    }
    ready_.notify_one();
  }
  // Called on the host's thread, the one that reads these fields, so no lock is needed.
  void RunEnded(bool complete) override {
    ended = true;
    endedComplete = complete;
  }
  // Waits for a posted event; false after 10 s without one.
  bool WaitForEvent() {
    std::unique_lock<std::mutex> hold(lock_);
    // The predicate skips spurious wake-ups; resetting posted_ merges several WakeUp() calls
    // between two waits into one event.
    const bool got = ready_.wait_for(hold, std::chrono::seconds(10), [this] { return posted_; });
    posted_ = false;
    return got;
  }

  int wakeUps = 0;
  bool ended = false;
  bool endedComplete = false;

 private:
  std::mutex lock_;
  std::condition_variable ready_;
  bool posted_ = false;
};

TEST_F(SessionTest, AHostLoopTicksTheRunOnlyWhenWoken) {
  Site site;
  EventLoopHost host;
  ProjectSession s(host, Setup());
  s.Startup();
  ASSERT_TRUE(s.NewProject(dir_ + "/loop/loop.orx"));
  DResearch* r = s.AddResearch(site.Url("/s/index.htm"));
  ASSERT_TRUE(s.StartRun({r}, WholeServer()));  // posts the first event itself
  int events = 0;
  while (s.RunActive()) {
    // Ten seconds without an event means the session stopped waking its host while the run was
    // still active.
    ASSERT_TRUE(host.WaitForEvent()) << "the run stalled without waking its host";
    ++events;
    s.TickRun();
  }
  EXPECT_TRUE(host.ended);
  EXPECT_TRUE(host.endedComplete);
  EXPECT_EQ(s.CountLocalFiles().Count(PageState::Page), 5);
  // Each event did some work: the loop did not spin.
  EXPECT_LE(events, host.wakeUps);
  // A loose upper bound on the number of events, meant to catch a loop that spins.
  EXPECT_LT(events, 200);
}

// A host that keeps what the session shows and asks.
class RecordingHost : public SessionHost {
 public:
  bool AskYesNo(int32_t message) override {
    questions.push_back(message);
    return answer;
  }
  void RunEnded(bool complete) override { ends.push_back(complete); }
  std::vector<int32_t> questions;
  bool answer = true;
  std::vector<bool> ends;
  void ShowMessage(int32_t entry, const DString& text) override {
    messages.emplace_back(entry, text.str());
  }
  void DocumentChanged(C_ProjectDoc* doc) override { shown.push_back(doc); }
  std::vector<std::pair<int32_t, std::string>> messages;
  std::vector<C_ProjectDoc*> shown;
};

TEST_F(SessionTest, StoppingAndClosingDuringARun) {
  Site site;
  RecordingHost host;
  ProjectSession s(host, Setup());
  s.Startup();
  ASSERT_TRUE(s.NewProject(dir_ + "/stop/stop.orx"));
  DResearch* r = s.AddResearch(site.Url("/slow.htm"));

  // Stopped from outside: the run ends on the next ticks, reported as not
  // complete; the pages still waiting were never fetched.
  ASSERT_TRUE(s.StartRun({r}, WholeServer()));
  // Ticks until at least one slow request is in flight, so the stop lands in the middle of the
  // run.
  while (s.RunActive() && s.Progress()->running == 0) {
    s.TickRun();
    s.WaitForRun(std::chrono::milliseconds(50));
  }
  s.StopRun();
  EXPECT_FALSE(s.RunUntilIdle());
  EXPECT_EQ(host.ends, (std::vector<bool>{false}));
  EXPECT_FALSE(s.RunActive());
  // slow.htm and its six links make 7 pages; stopped early, fewer were stored.
  EXPECT_LT(s.CountLocalFiles().Count(PageState::Page), 7);

  // Closing while a run goes: the question 1041; "no" keeps the project and
  // the run, "yes" stops the run and closes.
  ASSERT_TRUE(s.StartRun({r}, WholeServer()));
  host.answer = false;
  EXPECT_FALSE(s.CloseProject());
  EXPECT_NE(s.Project(), nullptr);
  EXPECT_TRUE(s.RunActive());
  host.answer = true;
  EXPECT_TRUE(s.CloseProject());
  // Each of the two close attempts asked the question once.
  EXPECT_EQ(host.questions, (std::vector<int32_t>{kMsgStopDownloadsToClose, kMsgStopDownloadsToClose}));
  EXPECT_EQ(s.Project(), nullptr);
  EXPECT_FALSE(s.RunActive());
  // The second run is reported as not complete as well, because the close stopped it.
  EXPECT_EQ(host.ends, (std::vector<bool>{false, false}));
  EXPECT_TRUE(s.Shutdown());
}

TEST_F(SessionTest, RecentFilesFollowOpenAndSaveAndLastToTheNextStart) {
  const std::string a = dir_ + "/a/a.orx";
  const std::string b = dir_ + "/b/b.orx";
  const std::string broken = dir_ + "/broken.orx";
  { std::ofstream(broken) << "kein Projekt"; }
  RecordingHost host;
  {
    ProjectSession s(host, Setup());
    s.Startup();
    ASSERT_TRUE(s.NewProject(a));
    ASSERT_TRUE(s.SaveProject());
    ASSERT_TRUE(s.CloseProject());
    EXPECT_EQ(s.Project(), nullptr);
    ASSERT_TRUE(s.OpenProject(a));
    ASSERT_TRUE(s.SaveProjectAs(b));
    auto list = [&] {
      std::vector<std::string> v;
      for (size_t i = 0; i < s.RecentFiles().Size(); ++i) v.push_back(s.RecentFiles().PathAt(i).str());
      return v;
    };
    // Save as puts b at the top; a stays below it.
    EXPECT_EQ(list(), (std::vector<std::string>{b, a}));
    ASSERT_TRUE(s.OpenProject(a));
    EXPECT_EQ(list(), (std::vector<std::string>{a, b}));
    // A failed open keeps the current project and drops the path from the list.
    host.messages.clear();
    // a.orx now holds the broken content, so the next open of it fails.
    fs::copy_file(broken, dir_ + "/a/a.orx", fs::copy_options::overwrite_existing);
    C_ProjectDoc* before = s.Project();
    EXPECT_FALSE(s.OpenProject(a));
    EXPECT_EQ(s.Project(), before);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].first, kMsgOpenFailed);
    EXPECT_NE(host.messages[0].second.find(a), std::string::npos) << host.messages[0].second;
    EXPECT_EQ(list(), (std::vector<std::string>{b}));
    // The file menu's recent entries open through the session.
    ASSERT_TRUE(RecentFileEntry::openFile);
    EXPECT_EQ(RecentFileEntry::openFile(DString(b)), 1);
    EXPECT_EQ(s.Project()->Path().str(), b);
    EXPECT_TRUE(s.Shutdown());
  }
  // Only b is left in the list, and the next start reads it back from the GUI-state file.
  ProjectSession next(host, Setup());
  next.Startup();
  ASSERT_EQ(next.RecentFiles().Size(), 1u);
  EXPECT_EQ(next.RecentFiles().PathAt(0).str(), b);
}

}  // namespace
