/*
 * Drives DownloadQueue and WorkerPool with network jobs against a local HTTP server and with jobs
 * that need no network. FetchJob, PhaseJob, GateJob and PlainJob each implement QueuedJob: the
 * queue calls Step() to learn whether Work() should run for the current phase, whether to move on
 * without work, or whether the job is done. Threaded queues run Work() on pool workers;
 * synchronous ones run it on the ticking thread. FetchJob reports go into one Reports map under
 * its mutex. The fixture's /held route blocks each request on a ticket semaphore, so a test can
 * pin transfers mid-request and then release them one at a time.
 */
#include "web/net/download_queue.h"

#include <gtest/gtest.h>

#include <time.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <semaphore>
#include <string>
#include <thread>
#include <vector>

#include "platform/http/http_session.h"
#include "web/net/tests/test_http_server.h"
#include "web/net/transfer.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Process-wide CPU time in seconds, summed over all threads; the host-loop test compares it with
// wall time to show that waiting burns almost no CPU.
double CpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// What a finished job leaves behind (the queue deletes the job itself).
struct JobReport {
  // Stays Idle unless Finish() copied the transfer's status into this entry.
  TransferStatus status = TransferStatus::Idle;
  std::string data;
  // Counts Work() calls: two for a full fetch (request, then body), one when phase 1 stopped the
  // transfer before its body was read.
  int works = 0;
  bool cancelled = false;
  bool stoppedInStep = false;
  // Thread of the last Work() call; a synchronous queue must show the test's own thread here.
  std::thread::id workThread;
};

// Every FetchJob of a test writes into one Reports, so writers lock m; finishOrder lists names in
// the order Finish() ran, and tests read both only after the queue has drained.
struct Reports {
  std::mutex m;
  std::map<std::string, JobReport> byName;
  std::vector<std::string> finishOrder;
};

// A job as the crawl runs it: phase 0 opens the transfer on a worker, phase
// 1 looks at the answer (and may stop with SmStopDownload), its work reads
// the body, phase 2 finishes.
class FetchJob : public QueuedJob {
 public:
  // A negative sizeLimit means no limit; otherwise an announced ContentLength above it makes phase
  // 1 stop the transfer.
  FetchJob(InternetSession* session, std::string name, const std::string& url, Reports* reports,
           int64_t sizeLimit = -1)
      : transfer_(session), name_(std::move(name)), reports_(reports), sizeLimit_(sizeLimit) {
    transfer_.SetAddress(url);
  }

  // kStepWork asks for Work() in this phase, and kStepAgain moves on without work. In the big-body
  // test phase 1 returns kStepAgain, the next Step reaches default and finishes, and the report
  // shows one work with Status still Ok. A cancelled runner ends the job at once in any phase,
  // which is how removing a started job reaches its report.
  int32_t Step() override {
    if (Runner != nullptr && Runner->Cancelled) return Finish();
    switch (Phase) {
      case 0:
        return kStepWork;
      case 1:
        // A moved, missing or failed answer skips the body read and finishes with that status on
        // the next step.
        if (transfer_.Status != TransferStatus::Ok) return kStepAgain;
        try {
          // For example, /big announces 100000 bytes against a limit of 1000, so this throws and
          // the catch below stops the transfer; /page/small stays under the limit and goes on to
          // read its body.
          if (sizeLimit_ >= 0 && transfer_.ContentLength > sizeLimit_) throw SmStopDownload();
          return kStepWork;
        } catch (const SmStopDownload&) {
          stoppedInStep_ = true;
          // Close() drops the transfer without reading the body, leaving Status Ok and Data empty,
          // which is what the big-body test checks.
          transfer_.Close();
          return kStepAgain;
        }
      default:
        return Finish();
    }
  }

  // Blocks while it runs: phase 0 sends the request and waits for the answer's head, and later
  // phases read the body. The following Step() judges the result through transfer_.Status.
  void Work() override {
    ++works_;
    workThread_ = std::this_thread::get_id();
    if (Phase == 0)
      transfer_.StartRequest();
    else
      transfer_.ReadBody();
  }

  // Abort() ends a request or body read in progress, which is what lets a blocked /held transfer
  // end long before its ten-second ticket wait.
  void Stop() override { transfer_.Abort(); }

 private:
  // Copies everything the tests check into the report under the lock and returns kStepDone.
  // Entries are keyed by name, so two jobs with the same name would share one entry.
  int32_t Finish() {
    std::lock_guard<std::mutex> hold(reports_->m);
    JobReport& r = reports_->byName[name_];
    r.status = transfer_.Status;
    r.data = transfer_.Data;
    r.works = works_;
    r.cancelled = Runner != nullptr && Runner->Cancelled;
    r.stoppedInStep = stoppedInStep_;
    r.workThread = workThread_;
    reports_->finishOrder.push_back(name_);
    return kStepDone;
  }

  HttpTransfer transfer_;
  std::string name_;
  Reports* reports_;
  int64_t sizeLimit_;
  int works_ = 0;
  bool stoppedInStep_ = false;
  std::thread::id workThread_;
};

// Ticks the queue the way a headless host does, until it has nothing left
// or the time is up; the number of ticks.
int RunQueue(DownloadQueue& q, std::chrono::milliseconds limit = 10s) {
  // Tick() returning false means nothing is left. WaitForWork sleeps up to 200 ms between passes,
  // so the loop does not spin while transfers block.
  int ticks = 0;
  Clock::time_point end = Clock::now() + limit;
  while (Clock::now() < end) {
    ++ticks;
    if (!q.Tick()) break;
    q.WaitForWork(200ms);
  }
  return ticks;
}

class DownloadQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(session_.Open());
    server_.Server().Get(R"(/page/(\w+))", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content("page " + std::string(req.matches[1]), "text/plain");
    });
    // Answers only when the test hands out a ticket.
    server_.Server().Get(R"(/held/(\w+))", [this](const httplib::Request& req, httplib::Response& res) {
      {
        std::lock_guard<std::mutex> hold(m_);
        ++arrived_;
        ++active_;
      }
      // Holds this server thread until a ticket is released or ten seconds pass; active_ counts
      // handlers parked here.
      tickets_.try_acquire_for(10s);
      {
        std::lock_guard<std::mutex> hold(m_);
        --active_;
      }
      res.set_content("held " + std::string(req.matches[1]), "text/plain");
    });
    server_.Server().Get("/big", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(100000, 'b'), "text/plain");
    });
    server_.Server().Get("/late", [](const httplib::Request&, httplib::Response& res) {
      // The delay exceeds one second, so the host-loop test can show it waited that long while
      // using little CPU.
      std::this_thread::sleep_for(1200ms);
      res.set_content("late", "text/plain");
    });
    ASSERT_TRUE(server_.Start());
  }
  void TearDown() override {
    // Tickets go first so that parked /held handlers return, then pooled connections close; only
    // then can the server stop without waiting on them.
    tickets_.release(50);
    session_.Close();
    server_.Stop();
  }

  std::unique_ptr<FetchJob> Job(const std::string& name, const std::string& path, int64_t limit = -1) {
    return std::make_unique<FetchJob>(&session_, name, server_.Url(path), &reports_, limit);
  }
  int Arrived() {
    std::lock_guard<std::mutex> hold(m_);
    return arrived_;
  }
  int Active() {
    std::lock_guard<std::mutex> hold(m_);
    return active_;
  }
  // Ticks until pred() holds; false after limit.
  template <class Pred>
  bool TickUntil(DownloadQueue& q, Pred pred, std::chrono::milliseconds limit = 5s) {
    Clock::time_point end = Clock::now() + limit;
    while (!pred()) {
      if (Clock::now() > end) return false;
      q.Tick();
      q.WaitForWork(20ms);
    }
    return true;
  }

  InternetSession session_;
  TestHttpServer server_;
  Reports reports_;
  std::mutex m_;
  int arrived_ = 0;
  int active_ = 0;
  // Starts at zero, so every /held request waits until the test releases tickets.
  std::counting_semaphore<1000> tickets_{0};
};

TEST_F(DownloadQueueTest, FourTransfersRunAtOnceAndTheFifthWaits) {
  DownloadQueue q;
  q.SetMaxThreads(4);
  for (int i = 0; i < 6; ++i) q.Add(Job("j" + std::to_string(i), "/held/" + std::to_string(i)));
  // Four handlers in flight at once prove that four runners are out with the limit at four.
  ASSERT_TRUE(TickUntil(q, [&] { return Active() == 4; }));
  // More passes start nothing while four runners are out.
  for (int i = 0; i < 10; ++i) {
    q.Tick();
    q.WaitForWork(20ms);
  }
  EXPECT_EQ(Arrived(), 4);
  EXPECT_EQ(q.WaitingCount(), 2);
  EXPECT_EQ(q.FreeSlots(), 0);
  EXPECT_EQ(q.Pool().Threads(), 4);

  // The released handler is one of the four parked ones, so Arrived() rising to five shows a freed
  // slot went to a waiting job.
  tickets_.release(1);  // one answer: its job reads, finishes, and the fifth starts
  ASSERT_TRUE(TickUntil(q, [&] { return Arrived() == 5; }));
  EXPECT_EQ(q.WaitingCount(), 1);
  EXPECT_EQ(reports_.finishOrder.size(), 1u);

  tickets_.release(5);
  // Tickets are now left for every remaining request; once the queue is empty the pool has no
  // threads left.
  RunQueue(q);
  EXPECT_FALSE(q.Tick());
  EXPECT_EQ(q.Count(), 0);
  EXPECT_EQ(q.Pool().Threads(), 0);
  ASSERT_EQ(reports_.byName.size(), 6u);
  for (auto& [name, r] : reports_.byName) {
    EXPECT_EQ(r.status, TransferStatus::Complete) << name;
    EXPECT_EQ(r.data, "held " + name.substr(1)) << name;
    // Each job ran Work() twice: once for the request and once for the body.
    EXPECT_EQ(r.works, 2) << name;
  }
}

TEST_F(DownloadQueueTest, SynchronousTickRunsOneJobToItsEnd) {
  DownloadQueue q;
  q.SetThreaded(false);
  q.Add(Job("a", "/page/a"));
  q.Add(Job("b", "/page/b"));
  // c is the third job in the table (index 2) but is queued to start first, so NextIndex, the
  // index of the job that starts next, is 2.
  q.Add(Job("c", "/page/c"), true);  // starts before the others
  EXPECT_EQ(q.NextIndex(), 2);
  // A synchronous Tick runs c's steps and works on this thread until it finishes; a and b stay
  // untouched.
  ASSERT_TRUE(q.Tick());
  ASSERT_EQ(reports_.finishOrder.size(), 1u);
  EXPECT_EQ(reports_.finishOrder[0], "c");
  EXPECT_EQ(q.Count(), 2);
  EXPECT_TRUE(q.Tick());
  EXPECT_TRUE(q.Tick());
  EXPECT_FALSE(q.Tick());
  EXPECT_EQ(reports_.finishOrder, (std::vector<std::string>{"c", "a", "b"}));
  for (auto& [name, r] : reports_.byName) {
    EXPECT_EQ(r.status, TransferStatus::Complete) << name;
    EXPECT_EQ(r.data, "page " + name) << name;
    EXPECT_EQ(r.workThread, std::this_thread::get_id()) << name;
  }
  EXPECT_EQ(q.Pool().Threads(), 0);
}

TEST_F(DownloadQueueTest, StepStopsTheTransferWithSmStopDownload) {
  DownloadQueue q;
  // Both jobs carry a limit of 1000 bytes; only /big announces more than that.
  q.Add(Job("big", "/big", 1000));
  q.Add(Job("small", "/page/small", 1000));
  RunQueue(q);
  ASSERT_EQ(reports_.byName.size(), 2u);
  const JobReport& big = reports_.byName["big"];
  EXPECT_TRUE(big.stoppedInStep);
  EXPECT_EQ(big.works, 1);  // the body was never read
  EXPECT_EQ(big.status, TransferStatus::Ok);
  EXPECT_TRUE(big.data.empty());
  const JobReport& small = reports_.byName["small"];
  EXPECT_FALSE(small.stoppedInStep);
  EXPECT_EQ(small.status, TransferStatus::Complete);
}

TEST_F(DownloadQueueTest, RemovingAStartedJobStopsItsBlockedWork) {
  DownloadQueue q;
  q.Add(Job("held", "/held/x"));
  q.Add(Job("waiting", "/page/w"));
  // Lowered before the first tick, so only the held job starts and the page job stays waiting.
  q.SetMaxThreads(1);
  ASSERT_TRUE(TickUntil(q, [&] { return Arrived() == 1; }));
  // The waiting job goes at once; the started one is only cancelled.
  EXPECT_TRUE(q.Remove(1, true));
  EXPECT_EQ(q.Count(), 1);
  Clock::time_point start = Clock::now();
  // Returns false because a started job is only cancelled; it leaves the table once its next step
  // sees Cancelled and finishes.
  EXPECT_FALSE(q.Remove(0, true));
  RunQueue(q);
  // Far below /held's ten-second wait, so the cancellation must have ended the blocked request.
  EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 2.0);
  EXPECT_EQ(q.Count(), 0);
  ASSERT_EQ(reports_.byName.size(), 1u);
  EXPECT_TRUE(reports_.byName["held"].cancelled);
  EXPECT_NE(reports_.byName["held"].status, TransferStatus::Complete);
}

TEST_F(DownloadQueueTest, HostLoopSleepsWhileTransfersWait) {
  DownloadQueue q;
  std::atomic<int> wakes{0};
  q.SetWakeHook([&] { ++wakes; });
  q.Add(Job("late", "/late"));
  double cpu0 = CpuSeconds();
  Clock::time_point start = Clock::now();
  int ticks = 0;
  while (q.Tick()) {
    ++ticks;
    // A five-second wait can only end early through a wake. Fewer than 30 ticks and under 0.2 s of
    // CPU across the 1.2 s delay show that the loop slept rather than polled.
    q.WaitForWork(5s);
  }
  double wall = std::chrono::duration<double>(Clock::now() - start).count();
  double cpu = CpuSeconds() - cpu0;
  EXPECT_GE(wall, 1.0);
  EXPECT_LT(cpu, 0.2) << "ticks " << ticks;
  EXPECT_LT(ticks, 30);
  EXPECT_GE(wakes.load(), 2);  // the two pieces of work came back
  EXPECT_EQ(reports_.byName["late"].status, TransferStatus::Complete);
}

// A job without network: its phases are recorded, and it restarts once the
// way a redirected page job does.
class PhaseJob : public QueuedJob {
 public:
  PhaseJob(std::vector<int>* steps, std::vector<int>* works) : steps_(steps), works_(works) {}
  // Trace: step 0 gives work 0. Step 1 first sets Phase back to 0 with NextPhase 1, so work runs
  // as phase 0. Step 1 then gives work 1, and step 2 is done. That yields steps {0,1,1,2} and
  // works {0,0,1}; NextPhase picks the phase that follows the work.
  int32_t Step() override {
    steps_->push_back(Phase);
    if (Phase == 1 && !restarted_) {
      restarted_ = true;
      Phase = 0;
      NextPhase = 1;
      return kStepWork;
    }
    return Phase < 2 ? kStepWork : kStepDone;
  }
  void Work() override { works_->push_back(Phase); }
  void Stop() override {}

 private:
  std::vector<int>* steps_;
  std::vector<int>* works_;
  bool restarted_ = false;
};

TEST(DownloadQueuePhaseTest, PhasesAdvanceAndMayStartOver) {
  // The same phase sequence must come out whether Work() runs on a pool worker or on this thread.
  for (bool threaded : {true, false}) {
    SCOPED_TRACE(threaded ? "threaded" : "synchronous");
    std::vector<int> steps, works;
    DownloadQueue q;
    q.SetThreaded(threaded);
    q.Add(std::make_unique<PhaseJob>(&steps, &works));
    RunQueue(q);
    EXPECT_EQ(steps, (std::vector<int>{0, 1, 1, 2}));
    EXPECT_EQ(works, (std::vector<int>{0, 0, 1}));
    EXPECT_EQ(q.Count(), 0);
  }
}

// Work that waits for the test to let it go.
class GateJob : public QueuedJob {
 public:
  explicit GateJob(std::counting_semaphore<100>* go) : go_(go) {}
  int32_t Step() override { return kStepWork; }
  void Work() override { go_->try_acquire_for(10s); }
  void Stop() override {}

 private:
  std::counting_semaphore<100>* go_;
};

TEST(WorkerPoolTest, SubmitNeverBlocksAndShutdownJoinsEveryWorker) {
  std::counting_semaphore<100> go(0);
  std::mutex m;
  std::condition_variable cv;
  int done = 0;
  // Runs once per runner whose work has ended; notifying under the lock lets the test wait for
  // three completions without polling.
  WorkerPool pool([&](JobRunner*) {
    std::lock_guard<std::mutex> hold(m);
    ++done;
    cv.notify_all();
  });
  pool.SetMaxThreads(2);
  std::vector<std::unique_ptr<GateJob>> jobs;
  std::vector<std::unique_ptr<JobRunner>> runners;
  Clock::time_point start = Clock::now();
  for (int i = 0; i < 3; ++i) {
    jobs.push_back(std::make_unique<GateJob>(&go));
    runners.push_back(std::make_unique<JobRunner>(jobs.back().get()));
    // Returns at once even with both threads busy: the third runner queues, so Busy is 3 against 2
    // threads and FreeSlots is 2 - 3 = -1.
    pool.Submit(runners.back().get());
  }
  EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 1.0);
  EXPECT_EQ(pool.Threads(), 2);
  EXPECT_EQ(pool.Busy(), 3);
  EXPECT_EQ(pool.FreeSlots(), -1);
  go.release(3);
  {
    std::unique_lock<std::mutex> hold(m);
    ASSERT_TRUE(cv.wait_for(hold, 5s, [&] { return done == 3; }));
  }
  // Joins every worker; afterwards all counters are back to zero and FreeSlots equals the limit of
  // two.
  pool.Shutdown();
  EXPECT_EQ(pool.Threads(), 0);
  EXPECT_EQ(pool.Busy(), 0);
  EXPECT_EQ(pool.Idle(), 0);
  EXPECT_EQ(pool.FreeSlots(), 2);
  // The pool starts threads again after a shutdown.
  pool.Submit(runners[0].get());
  go.release(1);
  // Done is 4 right after this returns, so the callback for the resubmitted runner has run by
  // then.
  pool.Shutdown();
  EXPECT_EQ(done, 4);
  EXPECT_EQ(pool.Threads(), 0);
}

TEST(WorkerPoolTest, SurplusWorkersEndAfterTheLimitIsLowered) {
  std::counting_semaphore<100> go(0);
  std::atomic<int> done{0};
  WorkerPool pool([&](JobRunner*) { ++done; });
  std::vector<std::unique_ptr<GateJob>> jobs;
  std::vector<std::unique_ptr<JobRunner>> runners;
  for (int i = 0; i < 4; ++i) {
    jobs.push_back(std::make_unique<GateJob>(&go));
    runners.push_back(std::make_unique<JobRunner>(jobs.back().get()));
    pool.Submit(runners.back().get());
  }
  EXPECT_EQ(pool.Threads(), 4);
  // Four threads run against a new limit of one, so FreeSlots is 1 - 4 = -3; surplus workers end
  // as they come free, until one thread remains.
  pool.SetMaxThreads(1);
  EXPECT_EQ(pool.FreeSlots(), -3);
  go.release(4);
  Clock::time_point end = Clock::now() + 5s;
  while ((pool.Threads() > 1 || done < 4) && Clock::now() < end) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(pool.Threads(), 1);
  EXPECT_EQ(pool.Busy(), 0);
  pool.Shutdown();
  EXPECT_EQ(pool.Threads(), 0);
}

}  // namespace

// A job without transfer: one step, done.
class PlainJob : public QueuedJob {
 public:
  // Records its name at its only Step() and is done, so the log shows the order in which jobs
  // started.
  explicit PlainJob(std::vector<std::string>* log, std::string name) : log_(log), name_(std::move(name)) {}
  int32_t Step() override {
    log_->push_back(name_);
    return kStepDone;
  }
  void Work() override {}
  void Stop() override {}

 private:
  std::vector<std::string>* log_;
  std::string name_;
};

// Removing waiting jobs from anywhere in the table keeps every other job
// reachable under its index and keeps the waiting order.
TEST(DownloadQueueTable, RemovingKeepsIndexesAndWaitingOrder) {
  // Removing waiting jobs moves another job into the freed slot, but start order follows waiting
  // order. Case {3, 0}: d goes, then a goes; the table holds the three survivors, and they still
  // run as b, c, e.
  struct Case {
    std::vector<int> remove;  // table indexes, in this order
    std::vector<std::string> runs;
  } cases[] = {
      {{0}, {"b", "c", "d", "e"}},
      {{4}, {"a", "b", "c", "d"}},
      {{2}, {"a", "b", "d", "e"}},
      {{1, 1}, {"a", "c", "d"}},  // the second removal hits the job moved into 1 (e)
      {{0, 0, 0, 0, 0}, {}},
      {{3, 0}, {"b", "c", "e"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> log;
    DownloadQueue q;
    q.SetThreaded(false);
    for (const char* n : {"a", "b", "c", "d", "e"}) q.Add(std::make_unique<PlainJob>(&log, n));
    std::string what;
    for (int i : c.remove) what += std::to_string(i) + " ";
    for (int i : c.remove) ASSERT_TRUE(q.Remove(i, false)) << what;
    // Every surviving job's QueueIndex must name its current slot, so that later Remove(i) calls
    // hit the intended job.
    for (int32_t i = 0; i < q.Count(); ++i) EXPECT_EQ(q.JobAt(i)->QueueIndex, i) << what;
    EXPECT_EQ(q.WaitingCount(), q.Count()) << what;
    // Each synchronous Tick runs one PlainJob to its end; the loop stops when Tick() reports an
    // empty queue.
    while (q.Tick()) {
    }
    EXPECT_EQ(log, c.runs) << what;
    EXPECT_EQ(q.Count(), 0) << what;
  }
}
