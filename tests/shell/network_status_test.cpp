// The window's HTTP client: its texts and busy indicator in the status bar, the Stop command,
// and the proxy it starts with.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <cstdlib>

#include "foundation/memory_key_value_store.h"
#include "online/http_client.h"
#include "online/scripted_server.h"
#include "qt_test_app.h"
#include "shell/app/ids.h"
#include "shell/app/settings.h"
#include "shell/window/main_window.h"
#include "shell/window/status_bar.h"
#include "support/recording_notice.h"
#include "support/temp_dir.h"

namespace meridiana {
namespace {

class NetworkStatusTest : public ::testing::Test {
 protected:
  void SetUp() override { test::QtApp(); }
  MainWindow& Open() {
    MainWindow::Context context;
    context.settings = &settings;
    context.store = &store;
    context.notice = &notice;
    window = std::make_unique<MainWindow>(std::move(context));
    window->Open();
    return *window;
  }

  // No desktop proxy (an empty http_proxy also keeps GNOME's settings out), put back after.
  ScopedEnv httpProxy{"http_proxy", ""};
  ScopedEnv upperHttpProxy{"HTTP_PROXY", nullptr};
  ScopedEnv allProxy{"all_proxy", nullptr};
  ScopedEnv upperAllProxy{"ALL_PROXY", nullptr};
  Settings settings;
  MemoryKeyValueStore store;
  RecordingNotice notice;
  std::unique_ptr<MainWindow> window;
};

TEST_F(NetworkStatusTest, SocketErrorsAndTextsReachTheStatusBar) {
  MainWindow& main = Open();
  HttpClient* client = main.httpClient();
  ASSERT_NE(client, nullptr);
  int port;
  {
    test::ScriptedServer closed([](int) { return test::Conversation{}; });
    port = closed.Port();
  }
  client->StartRequest("http://127.0.0.1:" + std::to_string(port) + "/", 0, nullptr);
  ASSERT_TRUE(test::PumpUntil([&] { return client->Idle(); }));
  PartStatusBar* bar = main.statusBar();
  EXPECT_EQ(bar->partText(0), QString("Connection refused (%1)").arg(ECONNREFUSED));
  EXPECT_EQ(bar->partText(3), QString());

  // A later transfer that works clears the failure and the busy block of its part.
  test::ScriptedServer answering([](int) {
    return test::Conversation{{{test::Exchange::kHeader, "HTTP/1.0 200 OK\r\n\r\nbody"}}};
  });
  client->StartRequest(answering.Url(), 0, nullptr);
  ASSERT_TRUE(test::PumpUntil([&] { return client->Idle(); }));
  EXPECT_EQ(bar->partText(0), QString());
  QLabel* busyPart = bar->findChildren<QLabel*>()[3];
  bar->StepBusyIndicator(3);
  ASSERT_FALSE(busyPart->pixmap().isNull());
  bar->SetPartText(3, QString());  // as the end of the last transfer does
  EXPECT_TRUE(busyPart->pixmap().isNull());

  // A text too long for its part ends in "…", whole in the tool tip and to the callers.
  const QString longText = QString("Unable to reach the server: ").repeated(20);
  bar->SetPartText(0, longText);
  QLabel* textPart = bar->findChildren<QLabel*>()[0];
  EXPECT_TRUE(bar->shownText(0).endsWith(QChar(0x2026))) << bar->shownText(0).toStdString();
  EXPECT_EQ(textPart->toolTip(), longText);
  EXPECT_EQ(bar->partText(0), longText);

  // A slow server: the indicator moves while it waits; Stop ends the transfer at once.
  test::ScriptedServer holding([](int) {
    return test::Conversation{{{test::Exchange::kHeader, "HTTP/1.0 200 OK\r\n"}}, true};
  });
  std::uint16_t flags = 0;
  client->StartRequest(holding.Url(), 0, [&](HttpRequest& request, std::int32_t) {
    flags = request.flags;
    return 0;
  });
  ASSERT_TRUE(test::PumpUntil([&] { return main.statusBar()->busyIndicator().position() > 2; }));
  EXPECT_TRUE(main.OnCommand(ids::kCmdStop));
  EXPECT_TRUE(client->Idle());
  EXPECT_EQ(flags, kHttpFailed | kHttpAborted);
}

TEST_F(NetworkStatusTest, StartsWithTheKeptProxyOrTheDesktopsOne) {
  ScopedEnv desktopProxy("http_proxy", "http://127.0.0.1:3128/");
  {
    MainWindow& main = Open();
    ASSERT_TRUE(test::PumpUntil([&] { return main.httpClient()->ProxyType() != 0; }));
    EXPECT_EQ(main.httpClient()->ProxyType(), 1);  // the desktop's proxy is an HTTP proxy
  }
  window.reset();
  store.Write(Hive::LocalMachine, kCommonKey, "proxy", "127.0.0.1");
  store.Write(Hive::LocalMachine, kCommonKey, "port", "1080");
  store.Write(Hive::LocalMachine, kCommonKey, "type", "3");
  MainWindow& main = Open();
  ASSERT_TRUE(test::PumpUntil([&] { return main.httpClient()->ProxyType() != 0; }));
  EXPECT_EQ(main.httpClient()->ProxyType(), 3);  // a kept SOCKS proxy stays SOCKS
}

// A desktop proxy the client cannot use: nothing goes direct but the desktop's exceptions, and
// the status bar names the proxy after whatever the caller said.
TEST_F(NetworkStatusTest, ADesktopProxyThatCannotBeUsedIsNamedInTheStatusBar) {
  ScopedEnv desktopProxy("http_proxy", "https://user:secret@127.0.0.1:3129/");
  ScopedEnv noProxy("no_proxy", "127.0.0.1");
  MainWindow& main = Open();
  HttpClient* client = main.httpClient();
  ASSERT_TRUE(test::PumpUntil([&] { return !client->UnusableProxy().empty(); }));
  std::uint16_t flags = 0;
  client->StartRequest("http://origin.invalid/list", 0, [&](HttpRequest& request, std::int32_t) {
    flags = request.flags;
    main.statusBar()->SetPartText(0, "Unable to connect.");  // as the online layers do
    return 0;
  });
  ASSERT_TRUE(test::PumpUntil([&] { return client->Idle(); }));
  EXPECT_EQ(flags, kHttpDone | kHttpFailed);
  EXPECT_EQ(main.statusBar()->partText(0),
            " The desktop's proxy https://127.0.0.1:3129 cannot be used");

  test::ScriptedServer near([](int) {
    return test::Conversation{{{test::Exchange::kHeader, "HTTP/1.0 200 OK\r\n\r\n"}}};
  });
  client->StartRequest(near.Url("/near"), 0, [&](HttpRequest& request, std::int32_t) {
    flags = request.flags;
    return 0;
  });
  ASSERT_TRUE(test::PumpUntil([&] { return client->Idle(); }));
  EXPECT_EQ(flags, kHttpDone);
  ASSERT_EQ(near.Received().size(), 1u);
  EXPECT_EQ(near.Received()[0].substr(0, 20), "GET /near HTTP/1.0\r\n");
}

}  // namespace
}  // namespace meridiana
