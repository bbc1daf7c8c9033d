#include "online/proxy_settings.h"

#include <gtest/gtest.h>

#include <map>

#include "foundation/memory_key_value_store.h"

namespace meridiana {
namespace {

SystemProxySetting On(std::string servers) { return {true, std::move(servers)}; }

TEST(ProxySettings, TheSystemListEntryForTheScheme) {
  EXPECT_EQ(SystemProxy(On("proxy1:8080"), kSchemeHttp), (ProxyAddress{"proxy1", 8080}));
  EXPECT_EQ(SystemProxy(On("ftp=proxya:21;http=proxyb:3128"), kSchemeHttp),
            (ProxyAddress{"proxyb", 3128}));
  EXPECT_EQ(SystemProxy(On("HTTP=proxyc"), kSchemeHttp), (ProxyAddress{"proxyc", 0}));
  EXPECT_EQ(SystemProxy(On("socks=proxyd:1080;http=proxye:80"), kSchemeHttp), std::nullopt);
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

TEST(ProxySettings, KeptValuesComeFirstAndTheSystemsHostIsNotKept) {
  MemoryKeyValueStore store;
  const SystemProxySetting system = On("http=sys.example:3128");
  ProxySettings loaded = LoadProxy(store, system, kSchemeHttp);
  EXPECT_EQ(loaded.host, "sys.example");
  EXPECT_EQ(loaded.port, 3128);
  EXPECT_EQ(loaded.type, kProxyNone);  // the system's host and port only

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

  mine.userName.reset();
  mine.password.reset();
  SaveProxy(store, mine, system);
  EXPECT_EQ(store.Read(Hive::LocalMachine, kCommonKey, "username"), std::nullopt);
  EXPECT_EQ(store.Read(Hive::LocalMachine, kCommonKey, "password"), std::nullopt);
}

}  // namespace
}  // namespace meridiana
