// The pool of server connections shared by all transfers.
//
// A Connection belongs to one server (host, port, http or https) and owns a
// transfer handle together with the cache that keeps its server connection
// open between requests, so that the next request to that server reuses it.
// A Connection is either busy (one transfer uses it) or free for the next
// Acquire() of its server.
#pragma once

#include <curl/curl.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <semaphore>
#include <string>
#include <string_view>
#include <vector>

class Connection {
 public:
  Connection(std::string host, int32_t port, bool secure);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  const std::string& Host() const { return host_; }
  int32_t Port() const { return port_; }
  bool Secure() const { return secure_; }

  // True while the handles exist.
  bool IsOpen() const { return easy_ != nullptr && multi_ != nullptr; }
  // Creates the handles when missing; true when open afterwards.
  bool Open();
  // Closes the handles and with them the server connection.
  void CloseHandle();

  CURL* Easy() const { return easy_; }
  CURLM* Multi() const { return multi_; }

 private:
  friend class ConnectionPool;

  std::string host_;
  int32_t port_;
  bool secure_;
  CURL* easy_ = nullptr;
  CURLM* multi_ = nullptr;
  bool busy_ = false;            // guarded by the pool's lock
  bool closeOnRelease_ = false;  // guarded by the pool's lock
};

class ConnectionPool {
 public:
  ConnectionPool();
  ~ConnectionPool();
  ConnectionPool(const ConnectionPool&) = delete;
  ConnectionPool& operator=(const ConnectionPool&) = delete;

  // A connection to (host, port) marked busy: a free one of that server when
  // there is one, else a new one. Host names are compared exactly. A
  // connection whose handles could not be made is returned without them
  // (IsOpen() false); the next Acquire() tries to open it again.
  Connection* Acquire(std::string_view host, int32_t port, bool secure = false);
  // Clears the busy flag so that the next Acquire() for the server reuses
  // the connection.
  void Release(Connection* connection);
  // Closes the handles of every connection; busy ones are closed when they
  // are released.
  void CloseAllConnections();

  // Number of connections made so far, and of server entries.
  size_t ConnectionCount() const;
  size_t ServerCount() const;

 private:
  struct ServerEntry {
    std::string host;
    int32_t port = 0;
    bool secure = false;
    std::vector<Connection*> connections;  // newest first
  };

  mutable std::mutex lock_;
  std::vector<ServerEntry> servers_;
  std::vector<std::unique_ptr<Connection>> all_;
  // At most 10 callers inside Acquire() at once.
  std::counting_semaphore<10> gate_{10};
};
