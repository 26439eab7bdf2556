// Proxy settings of the internet session and the test of its bypass list.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct ProxySettings {
  // false: the system's settings (the usual proxy environment variables).
  bool named = false;
  std::string host;
  int32_t port = 80;
  // Entries separated by ";", "," or blanks; "*" matches any run of
  // characters; "<local>" matches every host name without a ".".
  std::string bypass;
};

// True when host is matched by an entry of the bypass list (without regard
// to case).
bool ProxyBypassed(std::string_view bypassList, std::string_view host);

// The "host:port" text handed to the transfer library for a named proxy.
std::string ProxyText(const ProxySettings& proxy);
