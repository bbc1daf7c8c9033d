#include "online/proxy_settings.h"

#include <arpa/inet.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "online/program_output.h"

namespace meridiana {
namespace {

constexpr const char* kProxyHostValue = "proxy";
constexpr std::size_t kMaxServersBytes = 255;
constexpr const char* kSocksPort = "1080";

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

// The SOCKS version a list entry's scheme names; none for the others.
int SocksListType(std::string_view scheme) {
  if (EqualsNoCase(scheme, "socks") || EqualsNoCase(scheme, "socks5")) return kProxySocks5;
  if (EqualsNoCase(scheme, "socks4")) return kProxySocks4;
  return kProxyNone;
}

// "http://user:secret@host:3128/" -> "host:3128"; the URL's scheme, "http" when it has none.
std::string_view HostAndPort(std::string_view url, std::string_view* scheme) {
  *scheme = "http";
  if (const std::size_t marker = url.find("://"); marker != std::string_view::npos) {
    *scheme = url.substr(0, marker);
    url.remove_prefix(marker + 3);
  }
  // The user part first, at the last '@': a password may hold '/', '?' or '#' unencoded.
  if (const std::size_t at = url.rfind('@'); at != std::string_view::npos)
    url.remove_prefix(at + 1);
  return url.substr(0, url.find_first_of("/?#"));
}

bool IsPortText(std::string_view text) {
  if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != text.npos)
    return false;
  const int port = std::atoi(std::string(text).c_str());
  return port >= 1 && port <= 65535;
}

// A proxy URL as the environment gives it ("socks5://user:secret@host:1080/"): its list entry,
// or empty when the client cannot use it (another scheme, an IPv6 address, a bad port). *shown
// is the URL without user and password, for a status text.
std::string ProxyListEntry(std::string_view url, std::string_view listScheme, std::string* shown) {
  std::string_view scheme;
  const std::string_view address = HostAndPort(url, &scheme);
  *shown = std::string(scheme) + "://" + std::string(address);
  std::string_view host = address;
  std::string_view port;
  if (const std::size_t colon = address.find(':'); colon != std::string_view::npos) {
    host = address.substr(0, colon);
    port = address.substr(colon + 1);
    if (!IsPortText(port)) return {};
  }
  // An IPv6 literal ("[::1]:3128") leaves brackets in the host; the client speaks IPv4 only.
  if (host.empty() || host.find_first_of("[]") != std::string_view::npos) return {};
  std::string hostPort(host);
  if (!port.empty()) hostPort.append(":").append(port);
  if (EqualsNoCase(scheme, "http"))
    return listScheme.empty() ? hostPort : std::string(listScheme) + "=" + hostPort;
  // The client looks names up itself, so the forms where the proxy would do it work as well.
  const std::string socksPort = std::string(":").append(port.empty() ? kSocksPort : port);
  if (EqualsNoCase(scheme, "socks") || EqualsNoCase(scheme, "socks5") ||
      EqualsNoCase(scheme, "socks5h"))
    return "socks=" + std::string(host) + socksPort;
  if (EqualsNoCase(scheme, "socks4") || EqualsNoCase(scheme, "socks4a"))
    return "socks4=" + std::string(host) + socksPort;
  return {};
}

std::string Unquoted(std::string text) {
  if (text.size() >= 2 && text.front() == '\'' && text.back() == '\'')
    return text.substr(1, text.size() - 2);
  return text;
}

// GNOME's ignore-hosts, "['localhost', '127.0.0.0/8']" ("@as []" when empty), as a no_proxy list.
std::string GnomeHostList(std::string_view text) {
  if (text.substr(0, 3) == "@as") text.remove_prefix(3);
  std::string list;
  for (const char c : text) {
    if (c == '[' || c == ']' || c == '\'' || c == ' ') continue;
    list += c;
  }
  return list;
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

bool DottedAddress(std::string_view text, std::uint32_t* value) {
  in_addr address{};
  if (text.empty() || text.size() > 15 ||
      inet_pton(AF_INET, std::string(text).c_str(), &address) != 1)
    return false;
  *value = ntohl(address.s_addr);
  return true;
}

bool BypassEntryMatches(std::string_view entry, std::string_view host, int port) {
  if (entry == "*") return true;
  // ":port" on a name or an IPv4 address; an IPv6 entry ("::1") has more than one colon.
  if (const std::size_t colon = entry.rfind(':');
      colon != std::string_view::npos && entry.find(':') == colon) {
    if (!IsPortText(entry.substr(colon + 1)) ||
        std::atoi(std::string(entry.substr(colon + 1)).c_str()) != port)
      return false;
    entry = entry.substr(0, colon);
  }
  if (const std::size_t slash = entry.find('/'); slash != std::string_view::npos) {
    const std::string_view bitsText = entry.substr(slash + 1);
    std::uint32_t network = 0;
    std::uint32_t address = 0;
    if (bitsText.empty() || bitsText.size() > 2 ||
        bitsText.find_first_not_of("0123456789") != std::string_view::npos ||
        !DottedAddress(entry.substr(0, slash), &network) || !DottedAddress(host, &address))
      return false;
    const int bits = std::atoi(std::string(bitsText).c_str());
    if (bits > 32) return false;
    const std::uint32_t mask = bits == 0 ? 0 : ~std::uint32_t{0} << (32 - bits);
    return (network & mask) == (address & mask);
  }
  if (entry.substr(0, 2) == "*.") entry.remove_prefix(2);
  if (!entry.empty() && entry.front() == '.') entry.remove_prefix(1);
  if (!entry.empty() && entry.back() == '.') entry.remove_suffix(1);
  if (entry.empty()) return false;
  if (EqualsNoCase(host, entry)) return true;
  return host.size() > entry.size() && host[host.size() - entry.size() - 1] == '.' &&
         EqualsNoCase(host.substr(host.size() - entry.size()), entry);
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
  // The first variable that is set decides; one the client cannot use means no proxy at all,
  // never going direct.
  const auto take = [&setting](const std::string& url, std::string_view listScheme) {
    std::string shown;
    const std::string entry = ProxyListEntry(url, listScheme, &shown);
    if (entry.empty()) setting.unusable = shown;
    AddEntry(setting.servers, "", entry);
  };
  std::string_view scheme;
  if (const std::optional<std::string> http = Variable(system, "http_proxy", "HTTP_PROXY")) {
    take(*http, "http");
    if (const auto https = Variable(system, "https_proxy", "HTTPS_PROXY"))
      AddEntry(setting.servers, "https", HostAndPort(*https, &scheme));
    if (const auto ftp = Variable(system, "ftp_proxy", "FTP_PROXY"))
      AddEntry(setting.servers, "ftp", HostAndPort(*ftp, &scheme));
  } else if (const auto all = Variable(system, "all_proxy", "ALL_PROXY")) {
    take(*all, "");
  } else {
    constexpr char kSchema[] = "org.gnome.system.proxy";
    const std::string mode = Unquoted(system.GnomeSetting(kSchema, "mode").value_or(""));
    if (mode == "manual") {
      for (const char* kind : {"http", "https", "ftp", "socks"}) {
        const std::string schema = std::string(kSchema) + "." + kind;
        const std::string host = Unquoted(system.GnomeSetting(schema, "host").value_or(""));
        std::string port = system.GnomeSetting(schema, "port").value_or("0");
        if (host.empty()) continue;
        if (port == "0" && std::string_view(kind) == "socks") port = kSocksPort;
        AddEntry(setting.servers, kind, host + (port != "0" ? ":" + port : ""));
      }
    } else if (mode == "auto") {
      setting.unusable =
          "auto-config " + Unquoted(system.GnomeSetting(kSchema, "autoconfig-url").value_or(""));
    }
    if (mode == "manual" || mode == "auto")
      setting.bypass = GnomeHostList(system.GnomeSetting(kSchema, "ignore-hosts").value_or(""));
  }
  if (const auto noProxy = Variable(system, "no_proxy", "NO_PROXY")) setting.bypass = *noProxy;
  setting.servers = setting.servers.substr(0, kMaxServersBytes);
  setting.enabled = !setting.servers.empty();
  return setting;
}

std::optional<ProxyAddress> SystemProxy(const SystemProxySetting& setting, int wantedScheme) {
  if (!setting.enabled || setting.servers.empty()) return std::nullopt;
  if (wantedScheme == kSchemeUnknown) return ProxyAddress{};
  std::optional<ProxyAddress> socks;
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
      const std::string_view name = entry.substr(0, equals);
      entry.remove_prefix(equals + 1);
      // A SOCKS proxy serves the schemes without an entry of their own.
      if (const int type = SocksListType(name); type != kProxyNone) {
        if (!socks) socks = ProxyAddress{std::string(entry), address.port, type};
        continue;
      }
      scheme = SchemeNumber(name);
    }
    if (scheme == kSchemeUnknown) return std::nullopt;
    address.host = std::string(entry);
    if (scheme == kSchemeAny || scheme == wantedScheme) return address;
  }
  return socks;
}

bool ProxyBypassed(std::string_view list, std::string_view host, int port) {
  if (!host.empty() && host.back() == '.') host.remove_suffix(1);
  while (!list.empty()) {
    const std::size_t end = list.find_first_of(", \t");
    const std::string_view entry = list.substr(0, end);
    list = end == std::string_view::npos ? std::string_view() : list.substr(end + 1);
    if (!entry.empty() && BypassEntryMatches(entry, host, port)) return true;
  }
  return false;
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
      settings.type = fromSystem->type;
    } else {
      settings.unusable = system.unusable;
    }
    settings.bypass = system.bypass;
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
  settings.type = kProxyHttp;  // a host kept without a type, by an older version
  number("type", &settings.type);
  return settings;
}

// A kept None goes direct: the host and port stay kept only so that switching back finds them.
int StartupProxyType(const ProxySettings& settings) {
  if (!settings.host || settings.host->empty()) return kProxyNone;
  return settings.type;
}

ProxySettings WithDesktopRules(ProxySettings confirmed, const SystemProxySetting& system) {
  confirmed.bypass.clear();
  confirmed.unusable.clear();
  const bool none = confirmed.type == kProxyNone || !confirmed.host || confirmed.host->empty();
  const std::optional<ProxyAddress> fromSystem = SystemProxy(system, kSchemeHttp);
  if (none ||
      (fromSystem && confirmed.host == fromSystem->host && confirmed.port == fromSystem->port))
    confirmed.bypass = system.bypass;
  if (none) confirmed.unusable = system.unusable;
  return confirmed;
}

void SaveProxy(KeyValueStore& store, const ProxySettings& settings,
               const SystemProxySetting& system) {
  std::optional<std::string> host = settings.host;
  const std::optional<ProxyAddress> fromSystem = SystemProxy(system, kSchemeHttp);
  if (fromSystem && host && *host == fromSystem->host && settings.port == fromSystem->port &&
      (settings.type == fromSystem->type || settings.type == kProxyNone) &&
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
