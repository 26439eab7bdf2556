/*
 * Hands out connections per server. Acquire finds or adds the server's entry under the lock, takes
 * the first free connection in its newest-first list or creates one, and opens the handles after
 * leaving the lock. Release clears the busy flag. CloseAllConnections closes idle handles at once
 * and marks busy ones to close on their Release. all_ owns every connection for the pool's
 * lifetime, so the pointers handed out stay valid and the count only grows.
 */
#include "platform/http/http_connection_pool.h"

#include <algorithm>

Connection::Connection(std::string host, int32_t port, bool secure)
    : host_(std::move(host)), port_(port), secure_(secure) {}

Connection::~Connection() { CloseHandle(); }

// When only one of the two handles could be made, it is kept, and the next call makes the missing
// one.
bool Connection::Open() {
  if (IsOpen()) return true;
  if (easy_ == nullptr) easy_ = curl_easy_init();
  if (multi_ == nullptr) {
    multi_ = curl_multi_init();
    // One server connection per Connection, kept open between requests.
    if (multi_ != nullptr) curl_multi_setopt(multi_, CURLMOPT_MAXCONNECTS, 1L);
  }
  return IsOpen();
}

void Connection::CloseHandle() {
  if (multi_ != nullptr) {
    curl_multi_cleanup(multi_);
    multi_ = nullptr;
  }
  if (easy_ != nullptr) {
    curl_easy_cleanup(easy_);
    easy_ = nullptr;
  }
}

ConnectionPool::ConnectionPool() { servers_.reserve(10); }

ConnectionPool::~ConnectionPool() = default;

Connection* ConnectionPool::Acquire(std::string_view host, int32_t port, bool secure) {
  // The gate is taken before the lock, so an eleventh caller waits without holding the lock.
  gate_.acquire();
  Connection* taken = nullptr;
  {
    std::lock_guard<std::mutex> hold(lock_);
    auto it = std::find_if(servers_.begin(), servers_.end(), [&](const ServerEntry& e) {
      return e.port == port && e.secure == secure && e.host == host;
    });
    if (it == servers_.end()) {
      if (servers_.size() == servers_.capacity()) servers_.reserve(servers_.capacity() * 2);
      servers_.push_back(ServerEntry{std::string(host), port, secure, {}});
      it = servers_.end() - 1;
    }
    for (Connection* c : it->connections) {
      if (!c->busy_) {
        c->busy_ = true;
        taken = c;
        break;
      }
    }
    if (taken == nullptr) {
      all_.push_back(std::make_unique<Connection>(std::string(host), port, secure));
      taken = all_.back().get();
      taken->busy_ = true;
      // A new connection goes in front, so later searches meet it first.
      it->connections.insert(it->connections.begin(), taken);
    }
  }
  // Making the handles touches no shared state: the connection is ours now.
  taken->Open();
  gate_.release();
  return taken;
}

void ConnectionPool::Release(Connection* connection) {
  if (connection == nullptr) return;
  std::lock_guard<std::mutex> hold(lock_);
  // A connection marked by CloseAllConnections while busy loses its handles here; the next Acquire
  // reopens them through Open.
  if (connection->closeOnRelease_) {
    connection->CloseHandle();
    connection->closeOnRelease_ = false;
  }
  connection->busy_ = false;
}

void ConnectionPool::CloseAllConnections() {
  std::lock_guard<std::mutex> hold(lock_);
  for (auto& c : all_) {
    if (c->busy_)
      c->closeOnRelease_ = true;
    else
      c->CloseHandle();
  }
}

size_t ConnectionPool::ConnectionCount() const {
  std::lock_guard<std::mutex> hold(lock_);
  return all_.size();
}

size_t ConnectionPool::ServerCount() const {
  std::lock_guard<std::mutex> hold(lock_);
  return servers_.size();
}
