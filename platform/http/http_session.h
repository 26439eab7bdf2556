// InternetSession: the program's access to HTTP servers. It sets up the
// transfer library once, holds the proxy settings that every request uses
// and owns the pool of server connections.
#pragma once

#include <cstdint>
#include <mutex>
#include <string_view>

#include "platform/http/http_connection_pool.h"
#include "platform/http/http_proxy.h"

class InternetSession {
 public:
  InternetSession() = default;
  ~InternetSession();
  InternetSession(const InternetSession&) = delete;
  InternetSession& operator=(const InternetSession&) = delete;

  // The session of the program (opened at start-up, closed at shutdown).
  static InternetSession& Program();

  // Makes the session usable; true when it is. Safe to call again.
  bool Open();
  // Closes every pooled connection; requests fail until Open() again.
  void Close();
  bool IsOpen() const;
  // Closes every pooled connection handle (busy ones when released).
  void CloseAllConnections();

  // A named proxy "host:port" for every request, except to hosts matched
  // by the bypass list.
  void SetProxy(std::string_view host, int32_t port, std::string_view bypass);
  // Back to the system's proxy settings.
  void ClearProxy();
  ProxySettings Proxy() const;

  ConnectionPool& Pool() { return pool_; }

 private:
  mutable std::mutex lock_;
  bool open_ = false;
  ProxySettings proxy_;
  ConnectionPool pool_;
};
