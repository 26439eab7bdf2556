/*
 * Sets up the transfer library once per process and guards the open flag and the proxy settings
 * with one mutex. Closing the pool happens outside that lock.
 */
#include "platform/http/http_session.h"

#include <curl/curl.h>

namespace {

bool GlobalInit() {
  // This is computed once, on the first call, and later calls return the same outcome, including a
  // failure.
  static const bool ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  return ok;
}

}  // namespace

InternetSession::~InternetSession() { pool_.CloseAllConnections(); }

InternetSession& InternetSession::Program() {
  static InternetSession session;
  return session;
}

bool InternetSession::Open() {
  std::lock_guard<std::mutex> hold(lock_);
  if (!open_) open_ = GlobalInit();
  return open_;
}

void InternetSession::Close() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    open_ = false;
  }
  // The pool is closed after the lock is released, so closing connections never holds the session
  // lock.
  pool_.CloseAllConnections();
}

bool InternetSession::IsOpen() const {
  std::lock_guard<std::mutex> hold(lock_);
  return open_;
}

void InternetSession::CloseAllConnections() { pool_.CloseAllConnections(); }

void InternetSession::SetProxy(std::string_view host, int32_t port, std::string_view bypass) {
  std::lock_guard<std::mutex> hold(lock_);
  proxy_.named = true;
  proxy_.host.assign(host);
  proxy_.port = port;
  proxy_.bypass.assign(bypass);
}

void InternetSession::ClearProxy() {
  std::lock_guard<std::mutex> hold(lock_);
  proxy_ = ProxySettings{};
}

ProxySettings InternetSession::Proxy() const {
  std::lock_guard<std::mutex> hold(lock_);
  return proxy_;
}
