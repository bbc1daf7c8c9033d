#include "online/proxy_settings.h"

#include <gtest/gtest.h>

#include <map>
#include <tuple>

#include "foundation/memory_key_value_store.h"

namespace meridiana {
namespace {

SystemProxySetting On(std::string servers) { return {true, std::move(servers)}; }

TEST(ProxySettings, TheSystemListEntryForTheScheme) {
  EXPECT_EQ(SystemProxy(On("proxy1:8080"), kSchemeHttp), (ProxyAddress{"proxy1", 8080}));
  EXPECT_EQ(SystemProxy(On("ftp=proxya:21;http=proxyb:3128"), kSchemeHttp),
            (ProxyAddress{"proxyb", 3128}));
  EXPECT_EQ(SystemProxy(On("HTTP=proxyc"), kSchemeHttp), (ProxyAddress{"proxyc", 0}));
  // A SOCKS proxy serves the schemes without an entry of their own.
  EXPECT_EQ(SystemProxy(On("socks=proxyd:1080;http=proxye:80"), kSchemeHttp),
            (ProxyAddress{"proxye", 80}));
  EXPECT_EQ(SystemProxy(On("ftp=proxya:21;socks4=proxyd:1080"), kSchemeHttp),
            (ProxyAddress{"proxyd", 1080, kProxySocks4}));
  EXPECT_EQ(SystemProxy(On("gopher2=proxyf:70;http=proxye:80"), kSchemeHttp), std::nullopt);
  EXPECT_EQ(SystemProxy(On("ftp=proxya:21"), kSchemeHttp), std::nullopt);
  EXPECT_EQ(SystemProxy({false, "proxy1:8080"}, kSchemeHttp), std::nullopt);
  EXPECT_EQ(SystemProxy(On(""), kSchemeUnknown), std::nullopt);
  EXPECT_TRUE(SystemProxy(On("socks=x:1"), kSchemeUnknown).has_value());
}

class FakeProxySystem : public ProxySystem {
 public:
  std::optional<std::string> Environment(const char* name) const override {
    const auto found = environment.find(name);
    if (found == environment.end()) return std::nullopt;
    return found->second;
  }
  std::optional<std::string> GnomeSetting(std::string_view schema,
                                          std::string_view key) const override {
    const auto found = gnome.find(std::string(schema) + " " + std::string(key));
    if (found == gnome.end()) return std::nullopt;
    return found->second;
  }
  std::map<std::string, std::string> environment, gnome;
};

TEST(ProxySettings, TheDesktopsSettingFromTheEnvironmentOrGnome) {
  FakeProxySystem system;
  EXPECT_FALSE(DesktopProxySetting(system).enabled);
  system.gnome = {{"org.gnome.system.proxy mode", "'manual'"},
                  {"org.gnome.system.proxy.http host", "'gnome.example'"},
                  {"org.gnome.system.proxy.http port", "3128"},
                  {"org.gnome.system.proxy.socks host", "'socks.example'"},
                  {"org.gnome.system.proxy.socks port", "1080"}};
  EXPECT_EQ(DesktopProxySetting(system).servers,
            "http=gnome.example:3128;socks=socks.example:1080");
  system.environment["ALL_PROXY"] = "socks5://s.example:1080";
  EXPECT_EQ(DesktopProxySetting(system).servers, "socks=s.example:1080");
  system.environment["all_proxy"] = "http://a.example:8000/";
  EXPECT_EQ(DesktopProxySetting(system).servers, "a.example:8000");
  system.environment["HTTP_PROXY"] = "http://user:secret@h.example:3128/";
  system.environment["https_proxy"] = "s.example:443";
  const SystemProxySetting setting = DesktopProxySetting(system);
  EXPECT_TRUE(setting.enabled);
  EXPECT_EQ(setting.servers, "http=h.example:3128;https=s.example:443");  // no password in it
  EXPECT_EQ(SystemProxy(setting, kSchemeHttp), (ProxyAddress{"h.example", 3128}));
}

// What the desktop names, as the client will use it: a proxy of some type, or a text saying
// which proxy cannot be used (the password never in it), and the hosts that go direct.
TEST(ProxySettings, DesktopProxiesTheClientCanAndCannotUse) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> environment, gnome;
    std::optional<ProxyAddress> proxy;
    const char* unusable;
    const char* bypass;
  };
  const std::map<std::string, std::string> gnomeAuto = {
      {"org.gnome.system.proxy mode", "'auto'"},
      {"org.gnome.system.proxy autoconfig-url", "'http://wpad.example/wpad.dat'"},
      {"org.gnome.system.proxy ignore-hosts", "['localhost', '127.0.0.0/8', '::1']"}};
  const Case cases[] = {
      {"SOCKS5 for every scheme",
       {{"ALL_PROXY", "socks5://user:secret@s.example:1081/"}, {"NO_PROXY", "127.0.0.1"}},
       {},
       ProxyAddress{"s.example", 1081, kProxySocks5},
       "",
       "127.0.0.1"},
      {"SOCKS4a on the usual port",
       {{"all_proxy", "socks4a://s.example"}},
       {},
       ProxyAddress{"s.example", 1080, kProxySocks4},
       "",
       ""},
      {"SOCKS for http",
       {{"http_proxy", "socks5h://s.example:9050"}},
       {},
       ProxyAddress{"s.example", 9050, kProxySocks5},
       "",
       ""},
      {"a TLS proxy",
       {{"http_proxy", "https://user:secret@p.example:443/"}, {"no_proxy", "localhost"}},
       {},
       std::nullopt,
       "https://p.example:443",
       "localhost"},
      {"a password with '/' and '@' in it, unencoded",
       {{"http_proxy", "https://alice:s3cr/et@secret@p.example:443"}},
       {},
       std::nullopt,
       "https://p.example:443",
       ""},
      {"IPv6", {{"HTTP_PROXY", "http://[::1]:3128"}}, {}, std::nullopt, "http://[::1]:3128", ""},
      {"a port beyond 65535",
       {{"http_proxy", "p.example:70000"}},
       {},
       std::nullopt,
       "http://p.example:70000",
       ""},
      {"the first variable set decides",
       {{"http_proxy", "quic://p.example:1"}, {"all_proxy", "http://a.example:8000"}},
       {},
       std::nullopt,
       "quic://p.example:1",
       ""},
      {"GNOME's automatic configuration",
       {},
       gnomeAuto,
       std::nullopt,
       "auto-config http://wpad.example/wpad.dat",
       "localhost,127.0.0.0/8,::1"},
      {"GNOME's SOCKS host alone",
       {{"no_proxy", "*.corp.example"}},
       {{"org.gnome.system.proxy mode", "'manual'"},
        {"org.gnome.system.proxy.socks host", "'socks.example'"},
        {"org.gnome.system.proxy.socks port", "0"},
        {"org.gnome.system.proxy ignore-hosts", "['localhost']"}},
       ProxyAddress{"socks.example", 1080, kProxySocks5},
       "",
       "*.corp.example"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeProxySystem system;
    system.environment = c.environment;
    system.gnome = c.gnome;
    const SystemProxySetting setting = DesktopProxySetting(system);
    EXPECT_EQ(SystemProxy(setting, kSchemeHttp), c.proxy);
    EXPECT_EQ(setting.unusable, c.unusable);
    EXPECT_EQ(setting.bypass, c.bypass);
    EXPECT_EQ(setting.servers.find("secret"), std::string::npos);
    EXPECT_EQ(setting.unusable.find("s3cr"), std::string::npos);

    const MemoryKeyValueStore store;
    const ProxySettings loaded = LoadProxy(store, setting, kSchemeHttp);
    EXPECT_EQ(loaded.unusable, c.unusable);
    EXPECT_EQ(StartupProxyType(loaded), c.proxy ? c.proxy->type : kProxyNone);
  }
}

TEST(ProxySettings, HostsThatGoDirect) {
  const char* list = "localhost, 127.0.0.1,.example.org *.corp.test\tintranet:8080,10.0.0.0/8";
  const std::tuple<const char*, int, bool> cases[] = {
      {"localhost", 80, true},       {"LocalHost", 80, true},
      {"127.0.0.1", 8613, true},     {"127.0.0.2", 80, false},
      {"example.org", 80, true},     {"www.example.org.", 80, true},
      {"badexample.org", 80, false}, {"example.org.evil.test", 80, false},
      {"corp.test", 80, true},       {"a.b.corp.test", 80, true},
      {"intranet", 8080, true},      {"intranet", 80, false},
      {"10.200.3.4", 80, true},      {"11.0.0.1", 80, false},
      {"10.evil.test", 80, false},
  };
  for (const auto& [host, port, direct] : cases)
    EXPECT_EQ(ProxyBypassed(list, host, port), direct) << host << ":" << port;
  EXPECT_TRUE(ProxyBypassed("*", "anything.test", 80));
  EXPECT_FALSE(ProxyBypassed("*.", "anything.test", 80));
  EXPECT_FALSE(ProxyBypassed("", "localhost", 80));
  EXPECT_FALSE(ProxyBypassed("127.0.0.0/40,127.0.0.0/", "127.0.0.1", 80));
  EXPECT_TRUE(ProxyBypassed("127.0.0.0/8", "127.9.9.9", 80));
}

TEST(ProxySettings, KeptValuesComeFirstAndTheSystemsHostIsNotKept) {
  MemoryKeyValueStore store;
  const SystemProxySetting system = On("http=sys.example:3128");
  ProxySettings loaded = LoadProxy(store, system, kSchemeHttp);
  EXPECT_EQ(loaded.host, "sys.example");
  EXPECT_EQ(loaded.port, 3128);
  EXPECT_EQ(loaded.type, kProxyHttp);

  // The system's own proxy is not written down, so it goes on applying.
  SaveProxy(store, loaded, system);
  EXPECT_EQ(store.Read(Hive::LocalMachine, kCommonKey, "proxy"), std::nullopt);
  EXPECT_EQ(store.Read(Hive::LocalMachine, kCommonKey, "port"), "3128");

  ProxySettings mine{"mine.example", 1080, kProxySocks5, "me", "p@ss word"};
  SaveProxy(store, mine, system);
  loaded = LoadProxy(store, system, kSchemeHttp);
  EXPECT_EQ(loaded.host, "mine.example");
  EXPECT_EQ(loaded.port, 1080);
  EXPECT_EQ(loaded.type, kProxySocks5);
  EXPECT_EQ(loaded.userName, "me");
  EXPECT_EQ(loaded.password, "p@ss word");  // as typed

  EXPECT_TRUE(loaded.bypass.empty());  // the desktop's list is for the desktop's proxy

  mine.userName.reset();
  mine.password.reset();
  SaveProxy(store, mine, system);
  EXPECT_EQ(store.Read(Hive::LocalMachine, kCommonKey, "username"), std::nullopt);
  EXPECT_EQ(store.Read(Hive::LocalMachine, kCommonKey, "password"), std::nullopt);

  // The kept type applies at start-up, None too, with the host still kept; a host kept without
  // a type is an HTTP proxy.
  const std::pair<const char*, int> types[] = {{"0", kProxyNone}, {"3", kProxySocks5}};
  for (const auto& [kept, startsWith] : types) {
    store.Write(Hive::LocalMachine, kCommonKey, "type", kept);
    EXPECT_EQ(StartupProxyType(LoadProxy(store, system, kSchemeHttp)), startsWith) << kept;
  }
  store.Remove(Hive::LocalMachine, kCommonKey, "type");
  EXPECT_EQ(StartupProxyType(LoadProxy(store, system, kSchemeHttp)), kProxyHttp);
}

}  // namespace
}  // namespace meridiana

namespace meridiana {
namespace {

// Preferences confirmed: the desktop's list stays with the desktop's proxy, and a desktop proxy
// that cannot be used still stops requests while the dialog names no proxy.
TEST(ProxySettings, ConfirmedPreferencesKeepTheDesktopsRulesWhereTheyApply) {
  SystemProxySetting desktop = On("http=sys.example:3128");
  desktop.bypass = "localhost";
  ProxySettings confirmed;
  confirmed.host = "sys.example";
  confirmed.port = 3128;
  confirmed.type = kProxyHttp;
  EXPECT_EQ(WithDesktopRules(confirmed, desktop).bypass, "localhost");
  confirmed.host = "mine.example";
  EXPECT_EQ(WithDesktopRules(confirmed, desktop).bypass, "");

  desktop = {false, "", "127.0.0.1", "https://p.example:443"};
  confirmed.type = kProxyNone;
  const ProxySettings none = WithDesktopRules(confirmed, desktop);
  EXPECT_EQ(none.unusable, "https://p.example:443");
  EXPECT_EQ(none.bypass, "127.0.0.1");
  confirmed.type = kProxySocks5;
  EXPECT_EQ(WithDesktopRules(confirmed, desktop).unusable, "");
}

}  // namespace
}  // namespace meridiana
