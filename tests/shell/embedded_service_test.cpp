// The bundled service: the program's own copy for the default address, on a port of its own;
// the real meridiana-service of the build is the program.

#include "shell/app/embedded_service.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "online/proxy_settings.h"
#include "online/scripted_server.h"
#include "qt_test_app.h"

namespace meridiana {
namespace {

int PortOf(const std::string& address) {
  const std::size_t colon = address.rfind(':');
  return colon == std::string::npos ? 0 : std::atoi(address.c_str() + colon + 1);
}

// Another process listening at the default address is never asked: the program runs its own
// copy on a port of its own, starts it again when it dies, and ends it for good at Stop.
TEST(EmbeddedService, RunsItsOwnCopyWhateverListensAtTheDefault) {
  test::QtApp();
  const std::string program = std::string(MERIDIANA_STAGE_DIR) + "/meridiana-service";
  ASSERT_EQ(access(program.c_str(), X_OK), 0) << program;
  test::ScriptedServer squatter([](int) { return test::Conversation{}; });
  const std::string defaultAddress = "http://127.0.0.1:" + std::to_string(squatter.Port());

  EmbeddedService service;
  EXPECT_EQ(ChooseServiceAddress("http://192.0.2.1:80", defaultAddress, &service, program),
            "http://192.0.2.1:80");  // a deployed service is asked as named
  EXPECT_FALSE(service.started());
  const std::string own = ChooseServiceAddress(defaultAddress, defaultAddress, &service, program);
  ASSERT_EQ(own.rfind("http://127.0.0.1:", 0), 0u) << own;
  EXPECT_NE(own, defaultAddress);
  EXPECT_TRUE(SomethingListens("127.0.0.1", PortOf(own)));
  const qint64 first = service.pid();
  EXPECT_GT(first, 0);

  // Died: the next request starts it again.
  kill(static_cast<pid_t>(first), SIGKILL);
  EXPECT_TRUE(test::PumpUntil([&] { return !service.running(); }));
  const std::string again = ChooseServiceAddress(defaultAddress, defaultAddress, &service, program);
  ASSERT_FALSE(again.empty());
  EXPECT_NE(service.pid(), first);
  EXPECT_TRUE(SomethingListens("127.0.0.1", PortOf(again)));

  // New arguments (live data turned on or off) end the running copy, without the interface
  // thread waiting for it, even when it does not heed SIGTERM (stopped here): it is killed two
  // seconds later. The next request starts one with them.
  const qint64 before = service.pid();
  kill(static_cast<pid_t>(before), SIGSTOP);
  const auto ending = std::chrono::steady_clock::now();
  service.SetArguments({"--threads", "2"});
  EXPECT_LT(std::chrono::steady_clock::now() - ending, std::chrono::milliseconds(500));
  EXPECT_FALSE(service.running());
  EXPECT_TRUE(test::PumpUntil([&] { return kill(static_cast<pid_t>(before), 0) != 0; }));
  EXPECT_EQ(service.arguments(),
            (std::vector<std::string>{"--listen", "127.0.0.1:0", "--threads", "2"}));
  const std::string restarted =
      ChooseServiceAddress(defaultAddress, defaultAddress, &service, program);
  ASSERT_FALSE(restarted.empty());
  EXPECT_TRUE(SomethingListens("127.0.0.1", PortOf(restarted)));
  EXPECT_NE(service.pid(), before);
  service.SetArguments({"--threads", "2"});  // the same again: left running
  EXPECT_TRUE(service.running());

  const qint64 second = service.pid();
  service.Stop();
  EXPECT_FALSE(service.running());
  EXPECT_FALSE(SomethingListens("127.0.0.1", PortOf(restarted)));
  EXPECT_NE(kill(static_cast<pid_t>(second), 0), 0);  // gone, and reaped
  // Stopped for good: nothing is asked, the squatter least of all, and nothing starts.
  EXPECT_EQ(ChooseServiceAddress(defaultAddress, defaultAddress, &service, program), "");
  EXPECT_FALSE(service.running());

  // An installation without the bundled program has its service at the default address.
  EmbeddedService absent;
  EXPECT_EQ(ChooseServiceAddress(defaultAddress, defaultAddress, &absent, "/nonexistent/service"),
            defaultAddress);
}

// The proxy kept in Preferences, as the copy's downloads read it: an HTTP proxy with its user
// name and password encoded into the URL, a SOCKS one as all_proxy, every other proxy variable
// removed; None with a kept host removes them all; nothing kept, nothing changed (the desktop's
// proxy comes with the environment).
TEST(ServiceProxyEnvironment, TheKeptProxyAsTheCopysVariables) {
  EXPECT_TRUE(ServiceProxyEnvironment(ProxySettings{}).empty());

  ProxySettings http;
  http.host = "proxy.example";
  http.port = 3128;
  http.type = kProxyHttp;
  http.userName = "do@main";
  http.password = "p:ss w%";
  const std::vector<EnvironmentChange> changes = ServiceProxyEnvironment(http);
  const auto value = [&changes](const char* name) -> std::optional<std::string> {
    for (const EnvironmentChange& change : changes)
      if (change.name == name) return change.value;
    ADD_FAILURE() << name << " is not named";
    return std::nullopt;
  };
  const std::string url = "http://do%40main:p%3Ass%20w%25@proxy.example:3128";
  EXPECT_EQ(value("http_proxy"), url);
  EXPECT_EQ(value("https_proxy"), url);
  for (const char* removed : {"HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"})
    EXPECT_EQ(value(removed), std::nullopt) << removed;

  ProxySettings socks = http;
  socks.type = kProxySocks5;
  socks.port = 0;
  const std::vector<EnvironmentChange> socksChanges = ServiceProxyEnvironment(socks);
  ASSERT_EQ(socksChanges.size(), changes.size());
  for (const EnvironmentChange& change : socksChanges) {
    if (change.name == "all_proxy") {
      EXPECT_EQ(change.value, "socks5://proxy.example");  // no credentials for a SOCKS proxy
    } else {
      EXPECT_EQ(change.value, std::nullopt) << change.name;
    }
  }

  // Preferences' None after a proxy keeps host and port for switching back: the copy goes
  // direct, whatever the desktop says.
  ProxySettings none = http;
  none.type = kProxyNone;
  for (const EnvironmentChange& change : ServiceProxyEnvironment(none))
    EXPECT_EQ(change.value, std::nullopt) << change.name;
  EXPECT_EQ(ServiceProxyEnvironment(none).size(), changes.size());
}

// The copy starts with the changes; new ones end it, and the next request starts it with them.
TEST(EmbeddedService, StartsItsCopyWithTheEnvironmentChanges) {
  test::QtApp();
  const std::string program = std::string(MERIDIANA_STAGE_DIR) + "/meridiana-service";
  setenv("no_proxy", "*", 1);
  EmbeddedService service;
  service.SetEnvironment({{"https_proxy", "http://127.0.0.1:9"}, {"no_proxy", std::nullopt}});
  ASSERT_TRUE(service.Start(program));
  ASSERT_FALSE(service.Address().empty());
  const auto environment = [&service] {
    std::ifstream file("/proc/" + std::to_string(service.pid()) + "/environ");
    return std::string(std::istreambuf_iterator<char>(file), {});
  };
  const std::string first = environment();
  EXPECT_NE(first.find(std::string("https_proxy=http://127.0.0.1:9") + '\0'), std::string::npos);
  EXPECT_EQ(first.find("no_proxy="), std::string::npos);

  const qint64 before = service.pid();
  service.SetEnvironment({{"https_proxy", "http://127.0.0.1:10"}});
  EXPECT_FALSE(service.running());
  ASSERT_FALSE(service.Address().empty());
  EXPECT_NE(service.pid(), before);
  const std::string second = environment();
  EXPECT_NE(second.find("https_proxy=http://127.0.0.1:10"), std::string::npos);
  EXPECT_NE(second.find("no_proxy=*"), std::string::npos);  // no longer removed
  service.Stop();
  unsetenv("no_proxy");
}

}  // namespace
}  // namespace meridiana
