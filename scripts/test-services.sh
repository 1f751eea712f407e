#!/usr/bin/env bash
# Starts (or stops) the services that tests need on this machine: the Firebird server on localhost.
# Idempotent; works where there is no service manager (containers, CI).
set -uo pipefail
action=${1:-start}
FB_BIN=/usr/sbin/fbguard
is_up() { (exec 3<>/dev/tcp/127.0.0.1/3050) 2>/dev/null; }
case "$action" in
  start)
    if is_up; then exit 0; fi
    if [ -x "$FB_BIN" ]; then
      mkdir -p /run/firebird3.0 /tmp/firebird 2>/dev/null || true
      chown firebird:firebird /run/firebird3.0 2>/dev/null || true
      if command -v runuser >/dev/null && id firebird >/dev/null 2>&1 && [ "$(id -u)" -eq 0 ]; then
        runuser -u firebird -- "$FB_BIN" -daemon -forever >/dev/null 2>&1 || "$FB_BIN" -daemon -forever >/dev/null 2>&1
      else
        "$FB_BIN" -daemon -forever >/dev/null 2>&1
      fi
      for _ in $(seq 1 50); do is_up && exit 0; sleep 0.2; done
      echo "warning: the Firebird server did not start; server tests will be skipped" >&2
    fi
    ;;
  stop)
    pkill -x fbguard 2>/dev/null; pkill -x firebird 2>/dev/null
    ;;
esac
exit 0
