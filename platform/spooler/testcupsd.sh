#!/usr/bin/env bash
# Starts a private CUPS server on 127.0.0.1:<port> with one raw label queue
# whose device is a file, for tests and the local running program.
#   testcupsd.sh <dir> <port> <queue> <output file>
# Prints the server's process id; CUPS_SERVER=127.0.0.1:<port> reaches it.
set -euo pipefail
dir=$1 port=$2 queue=$3 out=$4
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cupsd=${CUPSD:-/usr/sbin/cupsd}
mkdir -p "$dir"/{spool,cache,state,log,tmp,ppd} "$(dirname "$out")"
# The job is written by the server's unprivileged user when it runs as root.
chmod 1777 "$(dirname "$out")" 2>/dev/null || true
cat > "$dir/cupsd.conf" <<CONF
Listen 127.0.0.1:$port
LogLevel warn
WebInterface No
Browsing No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Location /admin>
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
cat > "$dir/cups-files.conf" <<CONF
FileDevice Yes
ServerRoot $dir
RequestRoot $dir/spool
CacheDir $dir/cache
StateDir $dir/state
TempDir $dir/tmp
ErrorLog $dir/log/error_log
AccessLog $dir/log/access_log
PageLog $dir/log/page_log
ServerBin /usr/lib/cups
DataDir /usr/share/cups
CONF
"$cupsd" -f -c "$dir/cupsd.conf" -s "$dir/cups-files.conf" >"$dir/log/stdout" 2>&1 &
pid=$!
export CUPS_SERVER=127.0.0.1:$port
# lpstat -r exits 0 whether or not the scheduler answers: read its words.
up=0
for _ in $(seq 600); do
  if [ "$(lpstat -r 2>/dev/null)" = "scheduler is running" ]; then up=1; break; fi
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if [ "$up" != 1 ]; then
  echo "cupsd did not answer on 127.0.0.1:$port" >&2
  cat "$dir/log/stdout" "$dir/log/error_log" >&2 2>/dev/null || true
  kill "$pid" 2>/dev/null || true
  exit 1
fi
# A queue without a driver starts no filter for a file device, so nothing
# reaches the file: the queue's one filter passes the bytes on unchanged.
if ! lpadmin -p "$queue" -v "file://$out" -P "$here/rawqueue.ppd" -E >"$dir/log/lpadmin" 2>&1; then
  cat "$dir/log/lpadmin" >&2
  kill "$pid" 2>/dev/null || true
  exit 1
fi
echo "$pid"
