/*
 * Tests bypass-list matching case by case: exact, case-blind and glob entries, each separator,
 * "<local>" in either case, and an empty host. It also tests the "host:port" text of a named
 * proxy.
 */
#include "platform/http/http_proxy.h"

#include <gtest/gtest.h>

namespace {

TEST(HttpProxyTest, BypassListMatchesHosts) {
  struct Case {
    const char* list;
    const char* host;
    bool bypassed;
  };
  const Case cases[] = {
      {"", "example.org", false},
      {"example.org", "example.org", true},
      {"example.org", "EXAMPLE.org", true},
      {"example.org", "www.example.org", false},
      {"*.example.org", "www.example.org", true},
      {"*.example.org", "example.org", false},
      {"intranet;*.corp.local", "db.corp.local", true},
      {"intranet; *.corp.local", "intranet", true},
      {"a.org,b.org", "b.org", true},
      {"192.168.*", "192.168.1.20", true},
      {"192.168.*", "10.0.0.1", false},
      {"<local>", "intranet", true},
      {"<LOCAL>", "intranet", true},
      {"<local>", "www.example.org", false},
      {"*", "anything.at.all", true},
      {"*", "", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ProxyBypassed(c.list, c.host), c.bypassed) << "'" << c.list << "' / '" << c.host << "'";
}

TEST(HttpProxyTest, ProxyTextIsHostColonPort) {
  ProxySettings p;
  p.named = true;
  p.host = "proxy.corp";
  p.port = 3128;
  EXPECT_EQ(ProxyText(p), "proxy.corp:3128");
}

}  // namespace
