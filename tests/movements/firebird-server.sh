# Sourced by the movement tests: a private Firebird server on 127.0.0.1, made from a copy
# of the installed one so the system's configuration is never touched.
#   fb_server_start ROOT PORT PASSWORD   (sets FB_PID)
#   fb_server_stop
fb_server_start() {
  local root=$1 port=$2 password=$3
  cp -rL /usr/lib/x86_64-linux-gnu/firebird/3.0 "$root/fb"
  cp /var/lib/firebird/3.0/system/security3.fdb "$root/fb/security3.fdb"
  {
    echo "RemoteServicePort = $port"
    echo "RemoteBindAddress = 127.0.0.1"
    echo "SecurityDatabase = $root/fb/security3.fdb"
  } >> "$root/fb/firebird.conf"
  mkdir -p "$root/fb/lock"
  echo "create or alter user SYSDBA password '$password' using plugin Srp; commit;" |
    FIREBIRD="$root/fb" FIREBIRD_LOCK="$root/fb/lock" isql-fb -q -user SYSDBA "$root/fb/security3.fdb"
  chown -R firebird:firebird "$root"
  chmod 0770 "$root"
  FIREBIRD="$root/fb" FIREBIRD_LOCK="$root/fb/lock" \
    setpriv --reuid=firebird --regid=firebird --init-groups /usr/sbin/firebird &
  FB_PID=$!
  for _ in $(seq 100); do
    (exec 3<>/dev/tcp/127.0.0.1/"$port") 2>/dev/null && return 0
    sleep 0.1
  done
  echo "the Firebird server did not answer on port $port" >&2
  return 1
}

fb_server_stop() {
  [ -n "${FB_PID:-}" ] || return 0
  kill -TERM "$FB_PID" 2>/dev/null || true
  for _ in $(seq 100); do
    kill -0 "$FB_PID" 2>/dev/null || { FB_PID=; return 0; }
    sleep 0.1
  done
  kill -KILL "$FB_PID" 2>/dev/null || true
  wait "$FB_PID" 2>/dev/null || true
  FB_PID=
}
