#include "online/proxy_settings.h"

#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "online/program_output.h"

namespace meridiana {
namespace {

constexpr const char* kProxyHostValue = "proxy";
constexpr std::size_t kMaxServersBytes = 255;

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

int SchemeNumber(std::string_view scheme) {
  if (EqualsNoCase(scheme, "ftp")) return kSchemeFtp;
  if (EqualsNoCase(scheme, "gopher")) return kSchemeGopher;
  if (EqualsNoCase(scheme, "http")) return kSchemeHttp;
  if (EqualsNoCase(scheme, "https")) return kSchemeHttps;
  return kSchemeUnknown;
}

// "http://user:secret@host:3128/" -> "host:3128"; the scheme of the URL, if any, in *scheme.
std::string HostAndPort(std::string_view url, std::string* scheme) {
  scheme->clear();
  if (const std::size_t marker = url.find("://"); marker != std::string_view::npos) {
    *scheme = std::string(url.substr(0, marker));
    url.remove_prefix(marker + 3);
  }
  url = url.substr(0, url.find('/'));
  if (const std::size_t at = url.rfind('@'); at != std::string_view::npos)
    url.remove_prefix(at + 1);
  return std::string(url);
}

std::string Unquoted(std::string text) {
  if (text.size() >= 2 && text.front() == '\'' && text.back() == '\'')
    return text.substr(1, text.size() - 2);
  return text;
}

std::optional<std::string> Variable(const ProxySystem& system, const char* lower,
                                    const char* upper) {
  for (const char* name : {lower, upper}) {
    const std::optional<std::string> value = system.Environment(name);
    if (value && !value->empty()) return value;
  }
  return std::nullopt;
}

void AddEntry(std::string& servers, std::string_view scheme, std::string_view address) {
  if (address.empty()) return;
  if (!servers.empty()) servers += ';';
  if (!scheme.empty()) {
    servers += scheme;
    servers += '=';
  }
  servers += address;
}

}  // namespace

std::optional<std::string> HostProxySystem::Environment(const char* name) const {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::optional<std::string> HostProxySystem::GnomeSetting(std::string_view schema,
                                                         std::string_view key) const {
  for (const char* folder : {"/usr/bin/gsettings", "/usr/local/bin/gsettings"}) {
    if (::access(folder, X_OK) != 0) continue;
    const std::string line = FirstLineOf(folder, {"get", std::string(schema), std::string(key)});
    if (line.empty()) return std::nullopt;
    return line;
  }
  return std::nullopt;
}

SystemProxySetting DesktopProxySetting(const ProxySystem& system) {
  SystemProxySetting setting;
  std::string scheme;
  if (const std::optional<std::string> http = Variable(system, "http_proxy", "HTTP_PROXY")) {
    AddEntry(setting.servers, "http", HostAndPort(*http, &scheme));
    if (const auto https = Variable(system, "https_proxy", "HTTPS_PROXY"))
      AddEntry(setting.servers, "https", HostAndPort(*https, &scheme));
    if (const auto ftp = Variable(system, "ftp_proxy", "FTP_PROXY"))
      AddEntry(setting.servers, "ftp", HostAndPort(*ftp, &scheme));
  } else if (const auto all = Variable(system, "all_proxy", "ALL_PROXY")) {
    const std::string address = HostAndPort(*all, &scheme);
    const bool socks = EqualsNoCase(scheme.substr(0, 5), "socks");
    AddEntry(setting.servers, socks ? "socks" : "", address);
  } else if (Unquoted(system.GnomeSetting("org.gnome.system.proxy", "mode").value_or("")) ==
             "manual") {
    for (const char* kind : {"http", "https", "ftp", "socks"}) {
      const std::string schema = std::string("org.gnome.system.proxy.") + kind;
      const std::string host = Unquoted(system.GnomeSetting(schema, "host").value_or(""));
      const std::string port = system.GnomeSetting(schema, "port").value_or("0");
      if (host.empty()) continue;
      AddEntry(setting.servers, kind, host + (port != "0" ? ":" + port : ""));
    }
  }
  setting.servers = setting.servers.substr(0, kMaxServersBytes);
  setting.enabled = !setting.servers.empty();
  return setting;
}

std::optional<ProxyAddress> SystemProxy(const SystemProxySetting& setting, int wantedScheme) {
  if (!setting.enabled || setting.servers.empty()) return std::nullopt;
  if (wantedScheme == kSchemeUnknown) return ProxyAddress{};
  std::string_view rest = setting.servers;
  while (!rest.empty()) {
    const std::size_t end = rest.find(';');
    std::string_view entry = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    ProxyAddress address;
    if (const std::size_t colon = entry.find(':'); colon != std::string_view::npos) {
      address.port = std::atoi(std::string(entry.substr(colon + 1)).c_str());
      entry = entry.substr(0, colon);
    }
    int scheme = kSchemeAny;
    if (const std::size_t equals = entry.find('='); equals != std::string_view::npos) {
      scheme = SchemeNumber(entry.substr(0, equals));
      entry.remove_prefix(equals + 1);
    }
    if (scheme == kSchemeUnknown) return std::nullopt;
    address.host = std::string(entry);
    if (scheme == kSchemeAny || scheme == wantedScheme) return address;
  }
  return std::nullopt;
}

ProxySettings LoadProxy(const KeyValueStore& store, const SystemProxySetting& system,
                        int wantedScheme) {
  ProxySettings settings;
  const std::optional<std::string> host =
      store.Read(Hive::LocalMachine, kCommonKey, kProxyHostValue);
  if (!host) {
    if (const std::optional<ProxyAddress> fromSystem = SystemProxy(system, wantedScheme)) {
      settings.host = fromSystem->host;
      settings.port = fromSystem->port;
    }
    return settings;
  }
  settings.host = host;
  const auto number = [&](const char* name, int* into) {
    if (const auto text = store.Read(Hive::LocalMachine, kCommonKey, name))
      *into = std::atoi(text->c_str());
  };
  number("port", &settings.port);
  settings.userName = store.Read(Hive::LocalMachine, kCommonKey, "username");
  settings.password = store.Read(Hive::LocalMachine, kCommonKey, "password");
  number("type", &settings.type);
  return settings;
}

int StartupProxyType(const ProxySettings& settings) {
  if (!settings.host || settings.host->empty()) return kProxyNone;
  return settings.type != kProxyNone ? settings.type : kProxyHttp;
}

void SaveProxy(KeyValueStore& store, const ProxySettings& settings,
               const SystemProxySetting& system) {
  std::optional<std::string> host = settings.host;
  const std::optional<ProxyAddress> fromSystem = SystemProxy(system, kSchemeHttp);
  if (fromSystem && host && *host == fromSystem->host && settings.port == fromSystem->port &&
      (!settings.userName || settings.userName->empty())) {
    host.reset();
  }
  const auto put = [&store](const char* name, const std::optional<std::string>& value) {
    if (value && !value->empty()) {
      store.Write(Hive::LocalMachine, kCommonKey, name, *value);
    } else {
      store.Remove(Hive::LocalMachine, kCommonKey, name);
    }
  };
  put(kProxyHostValue, host);
  put("port", std::to_string(settings.port));
  put("type", std::to_string(settings.type));
  put("username", settings.userName);
  put("password", settings.password);
}

}  // namespace meridiana
