#!/usr/bin/env bash
# The live sources' downloads (meridiana-service fetch) through a real HTTP proxy on loopback
# (tinyproxy, open and with Basic authentication), to an HTTPS stand-in with the tests' own
# authority, and a SOCKS5 proxy (microsocks): https_proxy and all_proxy are taken, https goes
# through CONNECT with the certificate still checked, no_proxy goes direct, and a proxy that
# cannot carry the download (missing or wrong credentials, nothing listening) fails with a line
# that names it and never shows the user or the password, which may hold a '/' unencoded.
# Usage: service_download_proxy.sh STAGE_DIR FIXTURES_DIR
set -u
source "$(dirname "$0")/service_lib.bash"
source "$here/test_ca.bash"
PATH=$PATH:/usr/sbin:/sbin
command -v tinyproxy >/dev/null || { echo "FAIL: tinyproxy is not installed; scripts/deps.sh installs it"; exit 1; }
trust_test_ca "$tmp/ca"
unset http_proxy https_proxy HTTPS_PROXY all_proxy ALL_PROXY no_proxy NO_PROXY
feed=/earthquakes/feed/v1.0/summary/2.5_week.geojson
password='Pr0xy-s3cret'
slashed='Pr0xy/s3cret'  # tinyproxy's BasicAuth takes letters, digits, - and _ only

source "$here/proxy_servers.bash"

mkdir -p "$tmp/good"
echo 1 >"$tmp/good/version"
python3 "$here/usgs_standin.py" --state "$tmp/good" --log "$tmp/good.log" --port-file "$tmp/good.port" \
  --cert "$tmp/ca/server.pem" --key "$tmp/ca/server.key" 2>"$tmp/good.err" &
pids+=($!)
for _ in $(seq 100); do [ -s "$tmp/good.port" ] && break; sleep 0.05; done
[ -s "$tmp/good.port" ] || { echo "FAIL: the stand-in did not start: $(cat "$tmp/good.err")"; exit 99; }
origin_port=$(cat "$tmp/good.port")
url=https://127.0.0.1:$origin_port$feed

declare -A proxy
tinyproxy_on open
proxy[open]=$started_port
tinyproxy_on guarded "BasicAuth feeder $password"
proxy[guarded]=$started_port
dead=$(free_port)

# fetch [VAR=VALUE...]: meridiana-service fetch of the feed with those variables; sets rc, out, err.
fetch() {
  out=$(env "$@" timeout 30 "$service" fetch "$url" --out "$tmp/feed.json" 2>"$tmp/fetch.err")
  rc=$?
  err=$(cat "$tmp/fetch.err")
}
fetched() {  # NAME: the feed came, whole
  [ "$rc" -eq 0 ] && grep -qx 'outcome=body' <<<"$out" || fail "$1: $rc $out $err"
  python3 -c 'import json,sys; assert json.load(open(sys.argv[1]))["metadata"]["count"] == 7' \
    "$tmp/feed.json" 2>/dev/null || fail "$1: the body is not the feed"
  rm -f "$tmp/feed.json"
}
refused() {  # NAME TEXT: the fetch failed saying TEXT, wrote nothing and showed no password
  [ "$rc" -ne 0 ] && [[ "$err$out" == *"$2"* ]] || fail "$1: expected '$2': $rc $out $err"
  [ ! -e "$tmp/feed.json" ] || fail "$1: a failed fetch wrote the file"
  [[ "$err$out" != *Pr0xy* && "$err$out" != *wrong-one* && "$err$out" != *feeder* ]] ||
    fail "$1: a user or password shows"
}
tunnels() { grep -c "CONNECT.*127.0.0.1:$origin_port" "$tmp/$1.log" 2>/dev/null || true; }

fetch https_proxy="http://127.0.0.1:${proxy[open]}"
fetched "through the open proxy"
[ "$(tunnels open)" -ge 1 ] || fail "the open proxy carried no CONNECT: $(cat "$tmp/open.log")"

fetch all_proxy="http://127.0.0.1:${proxy[open]}/"
fetched "all_proxy"
[ "$(tunnels open)" -ge 2 ] || fail "all_proxy did not go through the proxy"

fetch https_proxy="http://feeder:$password@127.0.0.1:${proxy[guarded]}"
fetched "with the proxy's user name and password"
[ "$(tunnels guarded)" -ge 1 ] || fail "the guarded proxy carried no CONNECT"
grep -q "$password" "$tmp/good.log" && fail "the password reached the origin"

fetch https_proxy="http://127.0.0.1:${proxy[guarded]}"
refused "without credentials" "the proxy http://127.0.0.1:${proxy[guarded]} asks for a user name and password"

fetch https_proxy="http://feeder:wrong-one@127.0.0.1:${proxy[guarded]}"
refused "wrong credentials" "refused its user name and password"

fetch https_proxy="http://127.0.0.1:$dead"
refused "nothing listening" "cannot connect through the proxy http://127.0.0.1:$dead"

fetch https_proxy="http://127.0.0.1:$dead" no_proxy="127.0.0.0/8"
fetched "no_proxy goes direct"

fetch https_proxy="http://feeder:$slashed@127.0.0.1:$dead"
refused "nothing listening, with credentials" "cannot connect through the proxy http://127.0.0.1:$dead"

socks=$(free_port)
microsocks -i 127.0.0.1 -p "$socks" -u feeder -P "$slashed" >"$tmp/socks.err" 2>&1 &
pids+=($!)
wait_port socks "$socks" $!
fetch all_proxy="socks5h://feeder:$slashed@127.0.0.1:$socks"
fetched "through a SOCKS5 proxy"
fetch all_proxy="socks5://feeder:wrong-one@127.0.0.1:$socks"
refused "SOCKS5 with a wrong password" "the proxy socks5://127.0.0.1:$socks failed"
fetch all_proxy="socks5://feeder:$password@127.0.0.1:$dead"
refused "a SOCKS proxy not listening" "cannot connect through the proxy socks5://127.0.0.1:$dead"
fetch https_proxy="quic://feeder:$slashed@127.0.0.1:$dead"
refused "a kind of proxy curl does not speak" "the proxy quic://127.0.0.1:$dead is of a kind downloads cannot use"

fetch http_proxy="http://127.0.0.1:$dead"
fetched "http_proxy is not for https"

# A tunnel to a server that never speaks: the download's deadline still ends it.
python3 -c 'import socket, sys, time
s = socket.socket(); s.bind(("127.0.0.1", 0)); s.listen()
print(s.getsockname()[1], flush=True); time.sleep(120)' >"$tmp/silent.port" &
pids+=($!)
for _ in $(seq 100); do [ -s "$tmp/silent.port" ] && break; sleep 0.05; done
url=https://127.0.0.1:$(cat "$tmp/silent.port")/feed.geojson
started=$SECONDS
out=$(env https_proxy="http://127.0.0.1:${proxy[open]}" timeout 30 "$service" fetch "$url" \
  --deadline 2 2>"$tmp/fetch.err")
rc=$?
err=$(cat "$tmp/fetch.err")
refused "a silent server behind the proxy" "not downloaded within 2 s"
[ $((SECONDS - started)) -le 8 ] || fail "the deadline did not end the tunnelled download"

[ "$failures" -eq 0 ] && echo "PASS: downloads through a proxy" || exit 1
