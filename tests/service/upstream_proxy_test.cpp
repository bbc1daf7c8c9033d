#include "service/upstream_proxy.h"

#include <gtest/gtest.h>

#include <map>

namespace meridiana::service {
namespace {

EnvironmentReader Env(std::map<std::string, std::string> values) {
  return [values = std::move(values)](const char* name) -> std::optional<std::string> {
    const auto found = values.find(name);
    if (found == values.end() || found->second.empty()) return std::nullopt;
    return found->second;
  };
}

TEST(ProxyForDownload, EachSchemeTakesItsOwnVariableAsCurlDoes) {
  struct Row {
    const char* what;
    std::map<std::string, std::string> env;
    bool https;
    const char* shown;  // "" for direct
  };
  const Row rows[] = {
      {"nothing set", {}, true, ""},
      {"https_proxy for https",
       {{"https_proxy", "http://10.0.0.1:3128"}},
       true,
       "http://10.0.0.1:3128"},
      {"upper case HTTPS_PROXY", {{"HTTPS_PROXY", "10.0.0.2:8080"}}, true, "http://10.0.0.2:8080"},
      {"https_proxy not for http", {{"https_proxy", "http://10.0.0.1:3128"}}, false, ""},
      {"http_proxy for http",
       {{"http_proxy", "http://10.0.0.3:3128/"}},
       false,
       "http://10.0.0.3:3128"},
      {"upper case HTTP_PROXY ignored", {{"HTTP_PROXY", "http://10.0.0.3:3128"}}, false, ""},
      {"http_proxy not for https", {{"http_proxy", "http://10.0.0.3:3128"}}, true, ""},
      {"all_proxy for both", {{"all_proxy", "http://10.0.0.4:1"}}, true, "http://10.0.0.4:1"},
      {"ALL_PROXY for http", {{"ALL_PROXY", "http://10.0.0.4:2"}}, false, "http://10.0.0.4:2"},
      {"the scheme's own before all_proxy",
       {{"all_proxy", "http://10.0.0.4:1"}, {"https_proxy", "http://10.0.0.1:9"}},
       true,
       "http://10.0.0.1:9"},
      {"no port: 1080", {{"https_proxy", "proxy.example"}}, true, "http://proxy.example"},
      {"IPv6", {{"https_proxy", "http://[fd00::1]:3128"}}, true, "http://[fd00::1]:3128"},
  };
  for (const Row& row : rows) {
    const ProxyChoice choice = ProxyForDownload(Env(row.env), row.https, "feed.example", 443);
    EXPECT_EQ(choice.problem, "") << row.what;
    EXPECT_EQ(choice.proxy ? choice.proxy->shown : "", row.shown) << row.what;
  }
  const ProxyChoice plain = ProxyForDownload(Env({{"https_proxy", "proxy.example"}}), true, "a", 1);
  ASSERT_TRUE(plain.proxy);
  EXPECT_EQ(plain.proxy->host, "proxy.example");
  EXPECT_EQ(plain.proxy->port, 1080);
  const ProxyChoice v6 =
      ProxyForDownload(Env({{"https_proxy", "http://[fd00::1]:3128"}}), true, "a", 1);
  ASSERT_TRUE(v6.proxy);
  EXPECT_EQ(v6.proxy->host, "fd00::1");
}

TEST(ProxyForDownload, NoProxyNamesHostsThatGoDirect) {
  const auto env = [](const char* list) {
    return Env({{"https_proxy", "http://10.0.0.1:3128"}, {"no_proxy", list}});
  };
  EXPECT_FALSE(
      ProxyForDownload(env("example.org,.usgs.gov"), true, "earthquake.usgs.gov", 443).proxy);
  EXPECT_TRUE(ProxyForDownload(env("example.org,.usgs.gov"), true, "view.eumetsat.int", 443).proxy);
  EXPECT_FALSE(ProxyForDownload(env("*"), true, "anything.example", 443).proxy);
  EXPECT_FALSE(ProxyForDownload(env("127.0.0.0/8"), true, "127.0.0.1", 8443).proxy);
  EXPECT_FALSE(ProxyForDownload(env("::1"), true, "[::1]", 8443).proxy);
  EXPECT_TRUE(ProxyForDownload(env("feed.example:8443"), true, "feed.example", 443).proxy);
  EXPECT_FALSE(
      ProxyForDownload(Env({{"https_proxy", "http://10.0.0.1:3128"}, {"NO_PROXY", "feed.example"}}),
                       true, "feed.example", 443)
          .proxy);
}

TEST(ProxyForDownload, CredentialsGoToTheProxyAloneAndAreNeverShown) {
  const ProxyChoice choice = ProxyForDownload(
      Env({{"https_proxy", "http://do%40main%5Cuser:pa%3As%40ss@10.0.0.1:3128/"}}), true, "a", 1);
  ASSERT_TRUE(choice.proxy);
  EXPECT_EQ(choice.proxy->user, "do@main\\user");
  EXPECT_EQ(choice.proxy->password, "pa:s@ss");
  EXPECT_EQ(choice.proxy->shown, "http://10.0.0.1:3128");
}

TEST(ProxyForDownload, AProxyThatCannotCarryTheDownloadIsRefusedNotGoneRound) {
  for (const char* url : {"socks5://10.0.0.1:1080", "socks4a://10.0.0.1", "https://10.0.0.1:443",
                          "http://:3128", "http://10.0.0.1:0", "http://10.0.0.1:99999",
                          "http://10.0.0.1:31x", "http://[fd00::1:3128"}) {
    const ProxyChoice choice = ProxyForDownload(Env({{"all_proxy", url}}), true, "a", 1);
    EXPECT_FALSE(choice.proxy) << url;
    EXPECT_NE(choice.problem, "") << url;
  }
  const ProxyChoice socks =
      ProxyForDownload(Env({{"all_proxy", "socks5://user:secret@10.0.0.1:1080"}}), true, "a", 1);
  EXPECT_EQ(socks.problem,
            "the proxy socks5://10.0.0.1:1080 is not an HTTP proxy, which downloads need");
}

}  // namespace
}  // namespace meridiana::service
