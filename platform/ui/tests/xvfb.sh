#!/bin/sh
# The X server of the X11 tests: "start FILE" runs Xvfb on a free display
# and writes "<display number> <pid>" to FILE; "stop FILE" ends it. Without
# Xvfb, start writes nothing and the X11 tests skip themselves.
set -u
action=$1
file=$2
case "$action" in
start)
  rm -f "$file"
  if ! command -v Xvfb >/dev/null 2>&1; then
    echo "xvfb.sh: no Xvfb; the X11 tests will be skipped"
    exit 0
  fi
  number=$(mktemp)
  # Xvfb writes its display number to fd 3 once it accepts clients; its
  # other streams are closed so the test driver does not wait for it.
  setsid Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$number" </dev/null >/dev/null 2>&1 &
  pid=$!
  tries=0
  while [ ! -s "$number" ] && [ $tries -lt 100 ]; do
    sleep 0.1
    tries=$((tries + 1))
  done
  if [ ! -s "$number" ]; then
    echo "xvfb.sh: Xvfb did not start" >&2
    kill "$pid" 2>/dev/null
    rm -f "$number"
    exit 1
  fi
  echo "$(head -n 1 "$number") $pid" >"$file"
  rm -f "$number"
  echo "xvfb.sh: display :$(cut -d' ' -f1 "$file")"
  ;;
stop)
  if [ -f "$file" ]; then
    pid=$(cut -d' ' -f2 "$file")
    kill "$pid" 2>/dev/null
    rm -f "$file"
  fi
  ;;
esac
exit 0
