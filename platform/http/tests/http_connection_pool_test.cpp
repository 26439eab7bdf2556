/*
 * Tests a session's ConnectionPool. A busy connection is given to one holder only, and released
 * ones are reused. Servers are told apart by host (exactly), port and scheme. Closing all
 * connections closes idle ones at once and busy ones when they are released, and reopens them when
 * they are taken again. The tests also acquire from many threads at once.
 */
#include "platform/http/http_connection_pool.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/http/http_session.h"

namespace {

class ConnectionPoolTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(session_.Open()); }
  InternetSession session_;
  // This is bound after session_ is built, which relies on session_ being declared first.
  ConnectionPool& pool_ = session_.Pool();
};

TEST_F(ConnectionPoolTest, BusyConnectionsAreNotSharedAndFreeOnesAreReused) {
  Connection* a = pool_.Acquire("host", 80);
  Connection* b = pool_.Acquire("host", 80);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  EXPECT_TRUE(a->IsOpen());
  EXPECT_EQ(a->Host(), "host");
  EXPECT_EQ(a->Port(), 80);
  pool_.Release(a);
  pool_.Release(b);
  Connection* c = pool_.Acquire("host", 80);
  // Either released connection may come back. A count of 2 shows no new one was made.
  EXPECT_TRUE(c == a || c == b);
  EXPECT_EQ(pool_.ConnectionCount(), 2u);
  pool_.Release(c);
}

TEST_F(ConnectionPoolTest, ServersDifferByHostPortAndScheme) {
  struct Key {
    const char* host;
    int32_t port;
    bool secure;
  };
  // "Host" differs from "host" only in case, and it is expected to be a separate server.
  const Key keys[] = {{"host", 80, false}, {"Host", 80, false}, {"host", 8080, false}, {"host", 80, true}};
  std::vector<Connection*> got;
  for (const Key& k : keys) {
    Connection* c = pool_.Acquire(k.host, k.port, k.secure);
    for (Connection* other : got) EXPECT_NE(c, other) << k.host << ":" << k.port;
    got.push_back(c);
    pool_.Release(c);
  }
  EXPECT_EQ(pool_.ServerCount(), 4u);
  for (const Key& k : keys) {
    Connection* c = pool_.Acquire(k.host, k.port, k.secure);
    EXPECT_EQ(c->Host(), k.host);
    EXPECT_EQ(c->Port(), k.port);
    EXPECT_EQ(c->Secure(), k.secure);
    pool_.Release(c);
  }
  // The second pass finds each key's idle connection again, so no fifth is made.
  EXPECT_EQ(pool_.ConnectionCount(), 4u);
}

TEST_F(ConnectionPoolTest, ClosedConnectionsOpenAgainWhenTaken) {
  Connection* busy = pool_.Acquire("h", 80);
  Connection* idle = pool_.Acquire("h", 80);
  pool_.Release(idle);
  session_.CloseAllConnections();
  EXPECT_FALSE(idle->IsOpen());
  EXPECT_TRUE(busy->IsOpen());  // closed only when its transfer lets it go
  pool_.Release(busy);
  EXPECT_FALSE(busy->IsOpen());
  Connection* again = pool_.Acquire("h", 80);
  EXPECT_TRUE(again->IsOpen());
  pool_.Release(again);
}

TEST_F(ConnectionPoolTest, ManyThreadsNeverShareAConnection) {
  constexpr int kThreads = 16;
  std::vector<Connection*> got(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i)
    threads.emplace_back([&, i] { got[static_cast<size_t>(i)] = pool_.Acquire("h", 80); });
  for (auto& t : threads) t.join();
  for (int i = 0; i < kThreads; ++i)
    for (int j = i + 1; j < kThreads; ++j) EXPECT_NE(got[size_t(i)], got[size_t(j)]);
  for (Connection* c : got) pool_.Release(c);
  // Sixteen connections are held at the same time, so sixteen must exist.
  EXPECT_EQ(pool_.ConnectionCount(), size_t(kThreads));
}

}  // namespace
