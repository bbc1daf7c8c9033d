#!/usr/bin/env bash
# meridiana-cli fetch through real proxies on loopback, each on its own port with its own
# configuration: tinyproxy (HTTP, open and with Basic authentication), dante (SOCKS4 only and
# SOCKS5 only) and microsocks (SOCKS5 with user name and password), given on the command line or
# by the environment (with no_proxy). The origin is python's http.server; the body must come
# through unchanged and the password never show.
set -u
cli=$1/meridiana-cli
tmp=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  rm -rf "$tmp"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
export HOME=$tmp/home XDG_CONFIG_HOME=$tmp/home/.config  # no kept proxy settings

PATH=$PATH:/usr/sbin:/sbin
for program in tinyproxy danted microsocks; do
  command -v "$program" >/dev/null || {
    echo "FAIL: $program is not installed; scripts/deps.sh installs it"
    exit 1
  }
done

source "$(dirname "$0")/proxy_servers.bash"

# fetch ARGS...: sets out (stdout and stderr) and rc.
fetch() {
  out=$(timeout 20 "$cli" fetch "$@" 2>&1)
  rc=$?
}
field() { sed -n "s/^$1=//p" <<<"$out"; }
one_line() { tr '\n' ' ' <<<"$out"; }
# received NAME: the request succeeded and its body is the origin's file.
received() {
  [ "$rc" -eq 0 ] && [ "$(field status)" == 200 ] && [ "$(field flags)" == Done ] ||
    fail "$1: $(one_line)"
  cmp -s "$tmp/site/body.bin" "$tmp/got.bin" || fail "$1: the body differs from the origin's"
  rm -f "$tmp/got.bin"
}
# refused NAME EVENT: the request ended Failed with EVENT ("-": any) and wrote no body.
refused() {
  [ "$rc" -eq 1 ] && [[ "$(field flags)" == *Failed* ]] || fail "$1: $(one_line)"
  [ "$2" == - ] || grep -qxF "event= $2" <<<"$out" || fail "$1: event '$2' missing: $(one_line)"
  [ ! -e "$tmp/got.bin" ] || fail "$1: a failed request wrote a body"
}
no_password() { grep -qF "$password" <<<"$out" && fail "$1: the password shows in the output"; }

mkdir -p "$tmp/site" "$tmp/home"
head -c 200000 /dev/urandom >"$tmp/site/body.bin"
cat >"$tmp/origin.py" <<'PY'
import functools, http.server, sys, urllib.parse
class Handler(http.server.SimpleHTTPRequestHandler):
    def do_GET(self):
        # Requests relayed by a SOCKS proxy name the whole URL, as to an HTTP proxy.
        if self.path.startswith("http://"):
            self.path = urllib.parse.urlsplit(self.path).path
        super().do_GET()
handler = functools.partial(Handler, directory=sys.argv[1])
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
print("serving on port", server.server_address[1], flush=True)
server.serve_forever()
PY
python3 "$tmp/origin.py" "$tmp/site" >"$tmp/origin.out" 2>"$tmp/origin.log" &
pids+=($!)
for _ in $(seq 100); do
  origin=$(sed -n 's/.* port \([0-9]*\).*/\1/p' "$tmp/origin.out")
  [ -n "$origin" ] && break
  sleep 0.05
done
[ -n "$origin" ] || { echo "FAIL: the origin server did not start: $(cat "$tmp/origin.log")"; exit 1; }
url=http://127.0.0.1:$origin/body.bin
password='Pa55w0rd-q7'

# dante_on NAME PROTOCOL: a SOCKS server that lets only PROTOCOL (socks_v4 or socks_v5) connect;
# its port goes to started_port.
dante_on() {
  local name=$1 port
  port=$(free_port)
  cat >"$tmp/$name.conf" <<CONF
logoutput: $tmp/$name.log
internal: 127.0.0.1 port = $port
external: 127.0.0.1
clientmethod: none
socksmethod: none
$([ "$(id -u)" -eq 0 ] && printf 'user.privileged: root\nuser.unprivileged: nobody')
client pass {
  from: 127.0.0.0/8 to: 0.0.0.0/0
}
socks pass {
  from: 127.0.0.0/8 to: 127.0.0.0/8
  command: connect
  proxyprotocol: $2
  log: connect error
}
CONF
  chmod 755 "$tmp"  # its children run as nobody
  danted -f "$tmp/$name.conf" -p "$tmp/$name.pid" -N 1 >"$tmp/$name.err" 2>&1 &
  pids+=($!)
  wait_port "$name" "$port" $!
  started_port=$port
}

tinyproxy_on open
open_port=$started_port
tinyproxy_on auth "BasicAuth user $password"
auth_port=$started_port
dante_on socks4 socks_v4
socks4_port=$started_port
dante_on socks5 socks_v5
socks5_port=$started_port
microsocks_port=$(free_port)
microsocks -i 127.0.0.1 -p "$microsocks_port" -u user -P "$password" >"$tmp/microsocks.err" 2>&1 &
pids+=($!)
wait_port microsocks "$microsocks_port" $!

# HTTP proxy: the proxy gets the whole URL; the origin is asked once.
fetch "$url" --proxy http --proxy-host 127.0.0.1 --proxy-port "$open_port" --out "$tmp/got.bin"
received "tinyproxy"
[ "$(field redirects)" == 0 ] || fail "tinyproxy without authentication: $(one_line)"
grep -qF "GET $url HTTP/1.0" "$tmp/open.log" || fail "tinyproxy did not get the whole URL"
[ "$(grep -c '"GET /body.bin HTTP/1.0" 200' "$tmp/origin.log")" -eq 1 ] ||
  fail "the origin was not asked once: $(cat "$tmp/origin.log")"

# With Basic authentication: the first 407 is answered once with the credentials.
fetch "$url" --proxy http --proxy-host 127.0.0.1 --proxy-port "$auth_port" --out "$tmp/got.bin" \
  --proxy-user user --proxy-password "$password"
received "tinyproxy, right password"
[ "$(field redirects)" == 1 ] || fail "one retry with the credentials: $(one_line)"
no_password "tinyproxy, right password"
fetch "$url" --proxy http --proxy-host 127.0.0.1 --proxy-port "$auth_port" --out "$tmp/got.bin" \
  --proxy-user user --proxy-password "${password}x"
refused "tinyproxy, wrong password" -
[[ "$(field status)" == 40[17] ]] || fail "tinyproxy, wrong password: $(one_line)"
no_password "tinyproxy, wrong password"
fetch "$url" --proxy http --proxy-host 127.0.0.1 --proxy-port "$auth_port" --out "$tmp/got.bin"
refused "tinyproxy, no user name" -
[ "$(field status)" == 407 ] && [ "$(field redirects)" == 0 ] ||
  fail "tinyproxy, no user name: $(one_line)"

# dante: each protocol through the server that speaks it, and refused by the other one.
for type in socks4 socks5; do
  port_name=${type}_port
  fetch "$url" --proxy "$type" --proxy-host 127.0.0.1 --proxy-port "${!port_name}" --out "$tmp/got.bin"
  received "dante, $type"
done
[ "$(grep -c "\"GET $url HTTP/1.0\" 200" "$tmp/origin.log")" -eq 2 ] ||
  fail "through SOCKS the origin gets the whole URL: $(cat "$tmp/origin.log")"
fetch "$url" --proxy socks5 --proxy-host 127.0.0.1 --proxy-port "$socks4_port" --out "$tmp/got.bin"
refused "socks5 to a SOCKS4-only dante" "SOCKS proxy refused the connection (2)"
fetch "$url" --proxy socks4 --proxy-host 127.0.0.1 --proxy-port "$socks5_port" --out "$tmp/got.bin"
refused "socks4 to a SOCKS5-only dante" "SOCKS proxy refused the connection (91)"

# microsocks with a user name and password.
socks5=(--proxy socks5 --proxy-host 127.0.0.1 --proxy-port "$microsocks_port" --out "$tmp/got.bin")
fetch "$url" "${socks5[@]}" --proxy-user user --proxy-password "$password"
received "microsocks, right password"
no_password "microsocks, right password"
fetch "$url" "${socks5[@]}" --proxy-user user --proxy-password "${password}x"
refused "microsocks, wrong password" "SOCKS proxy refused the user name or password"
no_password "microsocks, wrong password"
fetch "$url" "${socks5[@]}"
refused "microsocks, no user name" "SOCKS proxy accepts none of our methods (255)"

# The desktop's proxy from the environment, without --proxy: a SOCKS URL is used as one, hosts
# in no_proxy go direct, and a proxy the client cannot speak to stops the request.
# env_fetch VAR=VALUE... -- ARGS...
env_fetch() {
  local vars=()
  while [ "$1" != -- ]; do vars+=("$1"); shift; done
  shift
  out=$(env -u http_proxy -u HTTP_PROXY -u all_proxy -u ALL_PROXY -u no_proxy -u NO_PROXY \
    "${vars[@]}" timeout 20 "$cli" fetch "$@" 2>&1)
  rc=$?
}
whole_url_gets() { grep -c "\"GET $url HTTP/1.0\" 200" "$tmp/origin.log"; }
before=$(whole_url_gets)
env_fetch "ALL_PROXY=socks5://127.0.0.1:$socks5_port" -- "$url" --out "$tmp/got.bin"
received "ALL_PROXY socks5://"
env_fetch "all_proxy=socks4a://127.0.0.1:$socks4_port" -- "$url" --out "$tmp/got.bin"
received "all_proxy socks4a://"
[ "$(whole_url_gets)" -eq $((before + 2)) ] ||
  fail "the SOCKS proxies from the environment were not used: $(cat "$tmp/origin.log")"
grep -q "127.0.0.1" "$tmp/socks4.log" || fail "dante (SOCKS4) logged no connection"

tinyproxy_lines=$(wc -l <"$tmp/open.log")
env_fetch "http_proxy=http://127.0.0.1:$open_port" "no_proxy=localhost, 127.0.0.1" -- \
  "$url" --out "$tmp/got.bin"
received "no_proxy"
tail -n 1 "$tmp/origin.log" | grep -qF '"GET /body.bin HTTP/1.0" 200' ||
  fail "no_proxy: the origin was not asked directly: $(tail -n 1 "$tmp/origin.log")"
[ "$(wc -l <"$tmp/open.log")" -eq "$tinyproxy_lines" ] || fail "no_proxy: tinyproxy was used"
env_fetch "http_proxy=http://127.0.0.1:$open_port" "NO_PROXY=other.example" -- \
  "$url" --out "$tmp/got.bin"
received "a no_proxy for other hosts"
grep -qF "GET $url HTTP/1.0" <(tail -n +"$((tinyproxy_lines + 1))" "$tmp/open.log") ||
  fail "a no_proxy for other hosts: tinyproxy was not used"

origin_lines=$(wc -l <"$tmp/origin.log")
env_fetch "HTTP_PROXY=https://user:$password@127.0.0.1:$open_port/" -- "$url" --out "$tmp/got.bin"
refused "an HTTPS proxy" "The desktop's proxy https://127.0.0.1:$open_port cannot be used"
no_password "an HTTPS proxy"
[ "$(wc -l <"$tmp/origin.log")" -eq "$origin_lines" ] || fail "an HTTPS proxy: the origin was reached"

[ "$failures" -eq 0 ] && echo "fetch_proxies: ok"
exit "$failures"
