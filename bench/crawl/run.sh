#!/usr/bin/env bash
# Crawl benchmark: generates a site of N linked pages, serves it from nginx on
# 127.0.0.1, mirrors it with orvalis-cli, wget2, wget and httrack (each where
# available) and prints one table with speed, the ratio to wget2, CPU time,
# peak memory and the broken local links of each copy.
#
#   bench/crawl/run.sh [N]                 N pages, default 2000
#   bench/crawl/run.sh --pages N [--runs R]
#
# --runs R mirrors the site R times with every tool (the tools take turns)
# and prints each run and the median of the runs. With --pages N above
# 10000 a site of 10000 pages is mirrored as well and a second table puts
# the cost per page at 10000 and at N side by side.
#
# Environment:
#   ORVALIS_CLI=path     the orvalis-cli to use (default: the first of
#                        build-bench/bin, build-rel/bin, build-release/bin,
#                        build/bin that knows the mirror command)
#   BENCH_TIMEOUT=s      longest time one tool may run (default 1800)
#   BENCH_KEEP=1         keep the site, the copies and the logs (the folder
#                        is printed at the end)
#   BENCH_TOOLS="..."    which tools to run (default "orvalis wget2 wget
#                        httrack")
#   HTTRACK_OPTS="..."   extra httrack options (default "-%c0 -A0
#                        --disable-security-limits": no limit on connections
#                        per second and transfer rate, as the server is local)
#   BENCH_LIST=n         print the first n broken links of each copy
#   BENCH_STRACE=1       after the first timed run of each tool, mirror once
#                        more under "strace -f -c" and print its system call
#                        counts (the table is not affected)
set -u
umask 022  # nginx workers may run as another user and must read the site

usage() { echo "usage: $0 [N] | [--pages N] [--runs R]   (N: number of pages, default 2000)" >&2; exit 2; }
N=2000
RUNS=1
while [ $# -gt 0 ]; do
  case "$1" in
    --pages) [ $# -ge 2 ] || usage; N=$2; shift 2 ;;
    --runs) [ $# -ge 2 ] || usage; RUNS=$2; shift 2 ;;
    -*) usage ;;
    *) N=$1; shift ;;
  esac
done
case "$N" in '' | *[!0-9]*) usage ;; esac
case "$RUNS" in '' | *[!0-9]* | 0) usage ;; esac
SIZES=$N
[ "$N" -gt 10000 ] && SIZES="10000 $N"
HERE=$(cd "$(dirname "$0")" && pwd)
REPO=$(cd "$HERE/../.." && pwd)
TIMEOUT=${BENCH_TIMEOUT:-1800}
TOOLS=${BENCH_TOOLS:-orvalis wget2 wget httrack}
LIST=${BENCH_LIST:-0}
HTTRACK_OPTS=${HTTRACK_OPTS-"-%c0 -A0 --disable-security-limits"}

say() { echo "crawl-bench: $*" >&2; }

as_root() {
  if [ "$(id -u)" = 0 ]; then "$@"
  elif command -v sudo >/dev/null 2>&1; then sudo "$@"
  else return 1
  fi
}

find_nginx() {
  command -v nginx 2>/dev/null || { [ -x /usr/sbin/nginx ] && echo /usr/sbin/nginx; }
}

# Installs each missing Debian package on its own, so that one that cannot be
# installed does not keep the others out. apt's package lists are refreshed
# once, only when an install fails.
install_missing() {
  local want=() updated=0 p
  [ -n "$(find_nginx)" ] || want+=(nginx)
  command -v wget >/dev/null 2>&1 || want+=(wget)
  command -v wget2 >/dev/null 2>&1 || want+=(wget2)
  command -v httrack >/dev/null 2>&1 || want+=(httrack)
  [ -x /usr/bin/time ] || want+=(time)
  [ ${#want[@]} -eq 0 ] && return 0
  command -v apt-get >/dev/null 2>&1 || { say "no apt-get; missing: ${want[*]}"; return 0; }
  for p in "${want[@]}"; do
    say "installing $p"
    if ! as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$p" >/dev/null 2>&1; then
      if [ $updated = 0 ]; then
        updated=1
        as_root apt-get update -q >/dev/null 2>&1
        as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$p" >/dev/null 2>&1 ||
          say "could not install $p, going on without it"
      else
        say "could not install $p, going on without it"
      fi
    fi
  done
}

# The orvalis-cli to measure, or nothing when none with a mirror command exists.
find_cli() {
  local c
  for c in ${ORVALIS_CLI:-} "$REPO/build-bench/bin/orvalis-cli" "$REPO/build-rel/bin/orvalis-cli" \
           "$REPO/build-release/bin/orvalis-cli" \
           "$REPO/build/bin/orvalis-cli"; do
    if [ -x "$c" ] && "$c" help 2>&1 | grep -q '^ *mirror '; then
      echo "$c"
      return 0
    fi
  done
  return 1
}

install_missing
NGINX=$(find_nginx)
[ -n "$NGINX" ] || { say "nginx is not installed and could not be installed"; exit 1; }
[ -x /usr/bin/time ] || { say "/usr/bin/time is not installed and could not be installed"; exit 1; }
command -v python3 >/dev/null 2>&1 || { say "python3 is needed"; exit 1; }

WORK=$(mktemp -d "${TMPDIR:-/tmp}/orvalis-crawl.XXXXXX")
chmod 755 "$WORK"  # mktemp makes it private
NGINX_PID=
TOOL_PID=
cleanup() {
  if [ -n "$TOOL_PID" ]; then
    kill "$TOOL_PID" 2>/dev/null
    wait "$TOOL_PID" 2>/dev/null
    TOOL_PID=
  fi
  if [ -n "$NGINX_PID" ]; then
    kill "$NGINX_PID" 2>/dev/null
    wait "$NGINX_PID" 2>/dev/null
    NGINX_PID=
  fi
  if [ "${BENCH_KEEP:-0}" = 1 ]; then
    say "kept $WORK"
  else
    rm -rf "$WORK"
  fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# One site per size, each served by its own nginx server on a port of its
# own (the sites link from the server root).
declare -A SITE_INFO BASE_OF
SERVERS=
for size in $SIZES; do
  port=$(free_port)
  BASE_OF[$size]="http://127.0.0.1:$port"
  SITE_INFO[$size]=$(python3 "$HERE/gen_site.py" "$WORK/sites/$size" --pages "$size" --base "${BASE_OF[$size]}") ||
    { say "site generator failed"; exit 1; }
  SERVERS+="
  server {
    listen 127.0.0.1:$port;
    server_name localhost;
    root $WORK/sites/$size;
    index index.html;
    # Query pages: list.php?page=K is the static file list-page-K.html;
    # other query arguments are ignored.
    location = /catalog/list.php {
      try_files /catalog/list-page-\$arg_page.html =404;
    }
    location / { }
  }"
done

# nginx with a configuration, pid file, logs and temp folders of its own.
mkdir -p "$WORK/nginx/logs" "$WORK/nginx/tmp"
cat > "$WORK/nginx/nginx.conf" <<EOF
worker_processes 1;
daemon off;
pid $WORK/nginx/nginx.pid;
error_log $WORK/nginx/logs/error.log warn;
events { worker_connections 512; }
http {
  types {
    text/html html htm;
    text/css css;
    image/gif gif;
    image/png png;
  }
  default_type application/octet-stream;
  log_format bench '\$msec \$connection \$status \$request_filename \$request_uri \$body_bytes_sent "\$sent_http_content_type"';
  access_log $WORK/nginx/logs/access.log bench;
  client_body_temp_path $WORK/nginx/tmp/body;
  proxy_temp_path $WORK/nginx/tmp/proxy;
  fastcgi_temp_path $WORK/nginx/tmp/fastcgi;
  uwsgi_temp_path $WORK/nginx/tmp/uwsgi;
  scgi_temp_path $WORK/nginx/tmp/scgi;
  keepalive_requests 100000;$SERVERS
}
EOF
"$NGINX" -p "$WORK/nginx" -c "$WORK/nginx/nginx.conf" -e "$WORK/nginx/logs/error.log" &
NGINX_PID=$!
for size in $SIZES; do
  if ! python3 - "${BASE_OF[$size]}/index.html" <<'EOF'
import sys, time, urllib.request
for _ in range(100):
    try:
        urllib.request.urlopen(sys.argv[1], timeout=1).read()
        sys.exit(0)
    except Exception:
        time.sleep(0.1)
sys.exit(1)
EOF
  then
    say "nginx did not start:"
    cat "$WORK/nginx/logs/error.log" >&2
    exit 1
  fi
done

ACCESS=$WORK/nginx/logs/access.log
RESULTS=$WORK/results.tsv
: > "$RESULTS"

# run_tool SIZE RUN NAME COMMAND...: runs one mirror into $WORK/copy and adds
# its line to $RESULTS.
run_tool() {
  local size=$1 run=$2 name=$3; shift 3
  local dir=$WORK/copy before after rc t wall user sys kb pages reqs conns check
  rm -rf "$dir"
  mkdir -p "$dir"
  before=$(wc -l < "$ACCESS")
  say "$size pages, run $run: mirroring with $name"
  # In the background so that a signal to this script is handled at once;
  # timeout runs the tool in a process group of its own and passes a TERM
  # from the clean-up on to the whole group.
  ( cd "$dir" && exec timeout "$TIMEOUT" /usr/bin/time -f '%e %U %S %M' -o "$WORK/$name.time" \
      "$@" > "$WORK/$name.log" 2>&1 ) &
  TOOL_PID=$!
  wait "$TOOL_PID"
  rc=$?
  TOOL_PID=
  sleep 0.2  # nginx logs a request just after answering it
  after=$(wc -l < "$ACCESS")
  sed -n "$((before + 1)),${after}p" "$ACCESS" > "$WORK/$name.access"
  # The last line: GNU time writes "Command exited with non-zero status" first.
  # Nothing at all when timeout had to stop the tool.
  t=$(tail -n 1 "$WORK/$name.time" 2>/dev/null)
  wall='-' user='-' sys='-' kb='-'
  [ -n "$t" ] && read -r wall user sys kb <<< "$t"
  reqs=$((after - before))
  conns=$(awk '{ print $2 }' "$WORK/$name.access" | sort -u | wc -l)
  pages=$(awk '$3 == 200 && /"text\/html/ { print $4 }' "$WORK/$name.access" | sort -u | wc -l)
  check=$(python3 "$HERE/check_links.py" "$dir" --list "$LIST")
  if [ "$LIST" -gt 0 ]; then
    echo "$name:" >&2
    grep '^  broken:' <<< "$check" >&2
  fi
  check=$(tail -n 1 <<< "$check")
  local links=${check#*links=}; links=${links%% *}
  local broken=${check##*broken=}
  [ "$rc" = 124 ] && rc="time"
  printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$size" "$run" "$name" "$rc" "$pages" \
    "$reqs" "$conns" "$wall" "$user" "$sys" "$kb" "$links" "$broken" >> "$RESULTS"
  if [ "${BENCH_KEEP:-0}" = 1 ]; then
    mv "$dir" "$WORK/$name-$size-$run"
  fi
  if [ "${BENCH_STRACE:-0}" = 1 ] && [ "$run" = 1 ] && command -v strace >/dev/null 2>&1; then
    rm -rf "$dir"
    mkdir -p "$dir"
    ( cd "$dir" && exec timeout "$TIMEOUT" strace -f -c -o "$WORK/$name.strace" "$@" > /dev/null 2>&1 )
    echo "system calls of $name, $size pages:"
    head -n 20 "$WORK/$name.strace"
    tail -n 1 "$WORK/$name.strace"
    echo
  fi
}

# not_available SIZE NAME WHY
not_available() {
  printf '%s\t-\t%s\tnot available (%s)\n' "$1" "$2" "$3" >> "$RESULTS"
}

for size in $SIZES; do
  BASE=${BASE_OF[$size]}
  for run in $(seq 1 "$RUNS"); do
    for tool in $TOOLS; do
      case "$tool" in
        orvalis)
          if CLI=$(find_cli); then
            run_tool "$size" "$run" orvalis-cli "$CLI" mirror "$BASE/" "$WORK/copy"
          elif [ "$run" = 1 ]; then
            not_available "$size" orvalis-cli "no orvalis-cli with a mirror command; build it or set ORVALIS_CLI"
          fi ;;
        wget2)
          if command -v wget2 >/dev/null 2>&1; then
            run_tool "$size" "$run" wget2 wget2 --mirror --convert-links --page-requisites --no-parent -nv \
              -P "$WORK/copy" "$BASE/"
          elif [ "$run" = 1 ]; then
            not_available "$size" wget2 "not installed"
          fi ;;
        wget)
          if command -v wget >/dev/null 2>&1; then
            run_tool "$size" "$run" wget wget --mirror --convert-links --page-requisites --no-parent -nv \
              -P "$WORK/copy" "$BASE/"
          elif [ "$run" = 1 ]; then
            not_available "$size" wget "not installed"
          fi ;;
        httrack)
          if command -v httrack >/dev/null 2>&1; then
            # shellcheck disable=SC2086
            run_tool "$size" "$run" httrack httrack "$BASE/" -O "$WORK/copy" -q $HTTRACK_OPTS
          elif [ "$run" = 1 ]; then
            not_available "$size" httrack "not installed"
          fi ;;
        *) [ "$run" = 1 ] && say "unknown tool $tool" ;;
      esac
    done
  done
done

echo
for size in $SIZES; do
  echo "site: ${SITE_INFO[$size]} (served by nginx at ${BASE_OF[$size]})"
done
python3 "$HERE/table.py" "$RESULTS"
