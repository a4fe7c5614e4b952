# Sourced by the scripts that need an X server of their own (scripts/test.sh,
# docs/take_screenshot.sh).
#
# start_xvfb SCREEN LOG starts an Xvfb with one screen of SCREEN (such as
# 1024x768x24) on a display number that it picks itself and reports once it takes
# clients (-displayfd), so that it never clashes with a server already there.
# Exports DISPLAY and sets xvfb_pid. Xvfb's messages go to the file LOG, which is
# shown when it does not start.
start_xvfb() {
  local screen=$1 log=$2 ready number=
  exec {ready}< <(exec Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>&1 >/dev/null 2>"$log")
  xvfb_pid=$!
  read -r -t 30 number <&"$ready" || true
  exec {ready}<&-
  if [ -z "$number" ]; then
    echo "Xvfb did not start; its messages ($log):" >&2
    cat "$log" >&2
    return 1
  fi
  export DISPLAY=:$number
}
