// A run that ends before its queue ran empty (time limit, Ctrl+C) keeps its
// unfinished nodes in the project; the next run in a new process fetches
// what was left, each page once, and nothing that was already stored.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/cli.h"
#include "web/net/tests/test_http_server.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Number of linked p pages. GatedSite builds the index links p0..p5 from it, and ExpectContinued
// expects each of them fetched once and stored, so both depend on this one value.
constexpr int kPages = 6;

// index.htm links to p0..p5; until the gate opens every p page hangs (for at
// most 20 s), so a first run can only be stopped with them in flight.
class GatedSite {
 public:
  // Registers both routes, then starts the server. The start is checked with EXPECT rather than
  // ASSERT, because an ASSERT cannot be used in a constructor.
  GatedSite() {
    auto& s = server_.Server();
    // The start page counts its own requests, so a test can tell whether a later run fetched it
    // again.
    s.Get("/index.htm", [this](const httplib::Request&, httplib::Response& res) {
      Count("/index.htm");
      std::string body = "<html><body>";
      for (int i = 0; i < kPages; ++i)
        body += "<a href=\"p" + std::to_string(i) + ".htm\">p" + std::to_string(i) + "</a>";
      res.set_content(body + "</body></html>", "text/html");
    });
    // The pattern takes one digit, so it serves /p0.htm to /p9.htm. The request is counted before
    // the wait, so Waiting sees a request while it still hangs.
    s.Get(R"(/p(\d)\.htm)", [this](const httplib::Request& req, httplib::Response& res) {
      Count(req.path);
      {
        std::unique_lock<std::mutex> hold(lock_);
        // The predicate form returns as soon as the gate opens, or after 20 s, and it ignores
        // spurious wakeups. The lock is released while waiting, so Count and Open from other
        // threads are not blocked.
        open_.wait_for(hold, std::chrono::seconds(20), [this] { return gateOpen_; });
      }
      // The body holds "page /pN.htm". ExpectContinued looks for "page /p" to tell a fully served
      // page from any other file.
      res.set_content("<html><body>page " + req.path + "</body></html>", "text/html");
    });
    EXPECT_TRUE(server_.Start());
  }
  // Opens the gate first, so any handler still waiting returns at once instead of holding its
  // connection for up to 20 s while the server stops.
  ~GatedSite() {
    Open();
    server_.Stop();
  }

  // The flag is set under the lock that the waiters' predicate reads, so a handler that is just
  // about to wait cannot miss the change. notify_all wakes every hanging page.
  void Open() {
    {
      std::lock_guard<std::mutex> hold(lock_);
      gateOpen_ = true;
    }
    open_.notify_all();
  }
  // Swapping hands back every count so far and leaves the map empty, so each phase measures only
  // its own requests. For example, after a first run that reached index and p0..p5, the second run
  // starts from an empty map.
  std::map<std::string, int> TakeCounts() {
    std::lock_guard<std::mutex> hold(lock_);
    std::map<std::string, int> c;
    c.swap(counts_);
    return c;
  }
  // Sums every request except the start page, including pages already answered. The tests use it
  // to see that the child process has p pages in flight.
  int Waiting() {
    std::lock_guard<std::mutex> hold(lock_);
    int n = 0;
    for (const auto& [path, count] : counts_)
      if (path != "/index.htm") n += count;
    return n;
  }
  std::string Url(const std::string& path) const { return server_.Url(path); }

 private:
  void Count(const std::string& path) {
    std::lock_guard<std::mutex> hold(lock_);
    ++counts_[path];
  }
  TestHttpServer server_;
  std::mutex lock_;
  std::condition_variable open_;
  // Guarded by lock_. Only Open sets it, and nothing resets it for the life of the object.
  bool gateOpen_ = false;
  std::map<std::string, int> counts_;
};

// Runs the separate CLI binary named by ORVALIS_CLI in its own process, with the inherited
// environ. argv needs non-const char*, so it points into a local copy of args that lives until
// posix_spawn returns.
pid_t Spawn(const std::vector<std::string>& args, const std::string& outFile) {
  std::vector<char*> argv;
  std::string program = ORVALIS_CLI;
  argv.push_back(program.data());
  std::vector<std::string> copy = args;
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The file is opened on fd 1 before fd 2 is made a copy of it, so stdout and stderr both go into
  // one truncated log.
  posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  // posix_spawn reports failure by its return value, so pid is reset to -1 for callers such as the
  // ASSERT_GT in the interrupt test.
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Returns the exit code after a normal exit, 128 plus the signal number after a kill (SIGTERM 15
// gives 143), and -1 if waitpid fails.
int Wait(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class CliResumeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The pid and the test name keep the folders of concurrent test processes and of the separate
    // tests apart.
    dir_ = fs::temp_directory_path() /
           ("orvalis_resume_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "config");
    // Points the CLI at a config folder inside dir_. RunCli reads it in-process, and spawned
    // children inherit it through environ.
    setenv("ORVALIS_CONFIG_DIR", (dir_ / "config").c_str(), 1);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The second process continues the run: every page left is fetched
  // once, the stored start page not again, and the copy is complete.
  void ExpectContinued(GatedSite& site, const std::vector<std::string>& args) {
    // Drops the requests of the first run, so the checks below see the second process only.
    site.TakeCounts();
    const std::string log = (dir_ / "second.txt").string();
    const int rc = Wait(Spawn(args, log));
    EXPECT_EQ(rc, 0) << Read(log);
    const std::map<std::string, int> counts = site.TakeCounts();
    // count is 0 only if the start page was not requested at all in the second run.
    EXPECT_EQ(counts.count("/index.htm"), 0u) << "start page fetched again\n" << Read(log);
    for (int i = 0; i < kPages; ++i) {
      const std::string path = "/p" + std::to_string(i) + ".htm";
      const auto it = counts.find(path);
      // An absent path counts as 0, so a page left unfetched and a page fetched twice both fail
      // this check.
      EXPECT_EQ(it == counts.end() ? 0 : it->second, 1) << path << "\n" << Read(log);
    }
    size_t stored = 0;
    // Counts only files named p*.htm that hold the served body, so a file that exists without that
    // body is not counted.
    for (const auto& e : fs::recursive_directory_iterator(dir_ / "copy"))
      if (e.path().filename().string().rfind("p", 0) == 0 && e.path().extension() == ".htm" &&
          Read(e.path().string()).find("page /p") != std::string::npos)
        ++stored;
    EXPECT_EQ(stored, size_t(kPages)) << Read(log);
  }

  fs::path dir_;
};

TEST_F(CliResumeTest, TimeLimitThenMirrorContinuesInANewProcess) {
  GatedSite site;
  const std::string folder = (dir_ / "copy").string();
  const std::string log = (dir_ / "first.txt").string();
  // The gate is closed, so every p page hangs and the 1 s limit ends the run with them in flight.
  // Exit code 1, the message and copy.orx show that the project was saved unfinished.
  const int rc = Wait(Spawn({"mirror", site.Url("/index.htm"), folder, "--time", "1"}, log));
  EXPECT_EQ(rc, 1) << Read(log);
  EXPECT_NE(Read(log).find("Zeitgrenze erreicht"), std::string::npos) << Read(log);
  EXPECT_TRUE(fs::exists(dir_ / "copy" / "copy.orx"));
  // Opens the gate before the second run, so its fetches are answered at once.
  site.Open();
  ExpectContinued(site, {"mirror", site.Url("/index.htm"), folder});
  // Nothing is left: a third mirror finds no unfinished run.
  const std::string third = (dir_ / "third.txt").string();
  // ExpectContinued already emptied the counts, so any request now comes from this crawl. An empty
  // map means the second run left nothing queued.
  EXPECT_EQ(Wait(Spawn({"crawl", folder, "--mode", "3"}, third)), 0) << Read(third);
  EXPECT_EQ(site.TakeCounts().size(), 0u) << Read(third);
}

TEST_F(CliResumeTest, InterruptSavesTheProjectAndCrawlMode3Continues) {
  struct Case {
    int signal;
    const char* name;
  };
  // Both signals are expected to give the same saved, resumable state.
  for (const Case& c : {Case{SIGINT, "SIGINT"}, Case{SIGTERM, "SIGTERM"}}) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty project folder and builds a new GatedSite, with a closed gate
    // and empty counts.
    fs::remove_all(dir_ / "copy");
    GatedSite site;
    const std::string folder = (dir_ / "copy").string();
    const std::string log = (dir_ / "first.txt").string();
    const pid_t pid = Spawn({"mirror", site.Url("/index.htm"), folder}, log);
    ASSERT_GT(pid, 0);
    // Wait until the pages hang in the server, then signal the child.
    for (int i = 0; i < 2000 && site.Waiting() < 1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_GE(site.Waiting(), 1) << Read(log);
    const auto before = std::chrono::steady_clock::now();
    kill(pid, c.signal);
    const int rc = Wait(pid);
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
    EXPECT_EQ(rc, 1) << Read(log);
    // The pages would hang for 20 s, so an exit within 10 s shows that the child stopped its
    // transfers instead of waiting them out.
    EXPECT_LT(secs, 10.0) << "the transfers were not aborted";
    const std::string text = Read(log);
    EXPECT_NE(text.find("Abgebrochen"), std::string::npos) << text;
    EXPECT_EQ(text.find("Fertig"), std::string::npos) << text;
    EXPECT_TRUE(fs::exists(dir_ / "copy" / "copy.orx")) << text;
    // Both the project file and the start page's stored copy must exist after the interrupt.
    EXPECT_TRUE(fs::exists(dir_ / "copy" / "copy.htm")) << text;
    site.Open();
    ExpectContinued(site, {"crawl", folder, "--mode", "3"});
  }
}

// After a time-limited run the start page is already stored, and a resumed run would not fetch it
// again. So exactly one request for it shows that --restart began from the start.
TEST_F(CliResumeTest, RestartStartsOver) {
  GatedSite site;
  const std::string folder = (dir_ / "copy").string();
  const std::string log = (dir_ / "first.txt").string();
  EXPECT_EQ(Wait(Spawn({"mirror", site.Url("/index.htm"), folder, "--time", "1"}, log)), 1) << Read(log);
  site.Open();
  // Clears the first run's counts, so the check below counts the --restart run only.
  site.TakeCounts();
  EXPECT_EQ(Wait(Spawn({"mirror", site.Url("/index.htm"), folder, "--restart"}, log)), 0) << Read(log);
  EXPECT_EQ(site.TakeCounts()["/index.htm"], 1) << Read(log);
}

}  // namespace

namespace {

// Runs the CLI in this process, unlike Spawn, with stdout and stderr both written into one
// temporary file. The exit code goes back through rc, and the file's whole text is the result.
std::string RunCaptured(const std::vector<std::string>& args, int& rc) {
  FILE* out = std::tmpfile();
  rc = RunCli(args, out, out, false);
  std::rewind(out);
  std::string text;
  char buf[4096];
  // Reads 4096-byte pieces until fread returns 0, so output of any length is kept.
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, out)) > 0;) text.append(buf, n);
  std::fclose(out);
  return text;
}

// Each case must end with kCliStartFailed, and both the log file and the printed text must name
// the URL and the reason.
TEST_F(CliResumeTest, FailuresKeepTheirReason) {
  TestHttpServer web;
  web.Server().Get("/ok.htm", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("<html><body>ok</body></html>", "text/html");
  });
  ASSERT_TRUE(web.Start());
  // A port that nobody listens on: bound, then closed again.
  int closedPort = 0;
  {
    // A zeroed port lets the kernel pick a free one, and getsockname reads it back. The socket is
    // closed without listen, so a connect to that port is refused.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    closedPort = ntohs(addr.sin_port);
    close(fd);
  }
  struct Case {
    std::string url;
    const char* reason;
  };
  // .invalid is a reserved top-level domain that does not resolve. The https case talks TLS to the
  // plain-HTTP test server, so the handshake fails.
  const std::vector<Case> cases = {
      {web.Url("/missing.htm"), "HTTP-Status 404"},
      {"http://127.0.0.1:" + std::to_string(closedPort) + "/", "Verbindung abgelehnt"},
      {"http://no-such-host.invalid/", "Server nicht gefunden"},
      {"https://127.0.0.1:" + std::to_string(web.Port()) + "/ok.htm", "TLS- oder Zertifikatsfehler"},
  };
  int i = 0;
  for (const Case& c : cases) {
    int rc = 0;
    const std::string log = (dir_ / ("log" + std::to_string(i))).string();
    const std::string text =
        RunCaptured({"crawl", (dir_ / ("f" + std::to_string(i++))).string(), c.url, "--log=" + log}, rc);
    EXPECT_NE(Read(log).find(c.reason), std::string::npos) << c.url << "\n" << Read(log);
    EXPECT_EQ(rc, kCliStartFailed) << c.url << "\n" << text;
    EXPECT_NE(text.find(c.url), std::string::npos) << c.url << "\n" << text;
    EXPECT_NE(text.find(c.reason), std::string::npos) << c.url << "\n" << text;
    EXPECT_EQ(text.find("Fertig"), std::string::npos) << c.url << "\n" << text;
  }
}

TEST_F(CliResumeTest, ATargetThatTakesNoFileStopsBeforeDownloading) {
  std::atomic<int> requests{0};
  TestHttpServer web;
  web.Server().Get("/ok.htm", [&](const httplib::Request&, httplib::Response& res) {
    ++requests;
    res.set_content("<html><body>ok</body></html>", "text/html");
  });
  ASSERT_TRUE(web.Start());
  // The locked folder is added only when this process really cannot write to it. As root, access
  // succeeds, so only /proc is tested.
  std::vector<std::string> folders = {"/proc"};  // takes no file, not even for root
  const fs::path locked = dir_ / "locked";
  fs::create_directories(locked);
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
  if (access(locked.c_str(), W_OK) != 0) folders.push_back(locked.string());
  for (const std::string& folder : folders) {
    int rc = 0;
    const std::string text = RunCaptured({"mirror", web.Url("/ok.htm"), folder}, rc);
    EXPECT_EQ(rc, kCliBadArguments) << folder << "\n" << text;
    EXPECT_NE(text.find("kann nicht geschrieben werden"), std::string::npos) << folder << "\n" << text;
  }
  // Zero requests shows that the target check happens before any download starts.
  EXPECT_EQ(requests.load(), 0);
  // Restores write permission, so TearDown's remove_all can delete the folder.
  fs::permissions(locked, fs::perms::owner_all);
}

// Update runs ask with If-Modified-Since; a 304 answer is "not changed":
// nothing is fetched again, the copy stays, the run counts no failure.
TEST_F(CliResumeTest, UpdateRunsAskIfModifiedAndKeepTheCopyOn304) {
  // Handlers run on server threads, so answers is only touched under this mutex.
  std::mutex lock;
  std::map<std::string, std::vector<int>> answers;  // path: statuses sent
  TestHttpServer web;
  // The server sends this date as Last-Modified and answers 304 only when the client sends back
  // exactly the same string.
  const char* kDate = "Wed, 21 Oct 2015 07:28:00 GMT";
  auto serve = [&](const std::string& body) {
    // lock, answers and kDate are captured by reference, and only body is copied into each
    // handler.
    return [&, body](const httplib::Request& req, httplib::Response& res) {
      res.set_header("Last-Modified", kDate);
      if (req.get_header_value("If-Modified-Since") == kDate) {
        res.status = 304;
      } else {
        res.status = 200;
        res.set_content(body, "text/html");
      }
      std::lock_guard<std::mutex> hold(lock);
      answers[req.path].push_back(res.status);
    };
  };
  web.Server().Get("/index.htm", serve("<html><body><a href=\"a.htm\">a</a></body></html>"));
  web.Server().Get("/a.htm", serve("<html><body>page a</body></html>"));
  ASSERT_TRUE(web.Start());
  const std::string folder = (dir_ / "copy").string();
  int rc = 0;
  // The first mirror gets 200 answers and, with them, the Last-Modified value to send later.
  std::string text = RunCaptured({"mirror", web.Url("/index.htm"), folder}, rc);
  ASSERT_EQ(rc, 0) << text;
  for (const char* mode : {"1", "2"}) {
    SCOPED_TRACE(std::string("mode ") + mode);
    {
      std::lock_guard<std::mutex> hold(lock);
      answers.clear();
    }
    // Each mode must send If-Modified-Since. Because every answer must be 304, a 200 refetch of
    // any page fails the test.
    text = RunCaptured({"crawl", folder, "--mode", mode}, rc);
    EXPECT_EQ(rc, 0) << text;
    std::lock_guard<std::mutex> hold(lock);
    EXPECT_EQ(answers["/index.htm"], std::vector<int>{304}) << text;
    for (const auto& [path, statuses] : answers)
      for (int status : statuses) EXPECT_EQ(status, 304) << path << "\n" << text;
  }
  bool found = false;
  // found takes the result of the last a.htm seen. It is true only if that copy still holds "page
  // a", so a 304 must not have replaced it.
  for (const auto& e : fs::recursive_directory_iterator(dir_ / "copy"))
    if (e.path().filename() == "a.htm") found = Read(e.path().string()).find("page a") != std::string::npos;
  EXPECT_TRUE(found) << "the stored copy was lost";
}

// -U names the program for one run; the settings keep their user agent.
TEST_F(CliResumeTest, UserAgentForOneRun) {
  std::mutex lock;
  std::vector<std::string> agents;
  TestHttpServer web;
  web.Server().Get("/index.htm", [&](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard<std::mutex> hold(lock);
    agents.push_back(req.get_header_value("User-Agent"));
    res.set_content("<html><body>x</body></html>", "text/html");
  });
  ASSERT_TRUE(web.Start());
  int rc = 0;
  // Run a sends -U, and run b sends neither -U nor a saved agent. If b does not show Probe/1, the
  // option was not written into the settings.
  std::string text = RunCaptured({"mirror", web.Url("/index.htm"), (dir_ / "a").string(), "-U", "Probe/1"}, rc);
  EXPECT_EQ(rc, 0) << text;
  text = RunCaptured({"mirror", web.Url("/index.htm"), (dir_ / "b").string(), "-q"}, rc);
  EXPECT_EQ(rc, 0) << text;
  // A successful -q run must print nothing at all.
  EXPECT_EQ(text, "") << "-q prints errors only";
  std::lock_guard<std::mutex> hold(lock);
  ASSERT_EQ(agents.size(), 2u);
  EXPECT_EQ(agents[0], "Probe/1");
  EXPECT_NE(agents[1], "Probe/1");
}

}  // namespace
