# Sourced by the benchmarks that run pelorix as a process. A scratch folder with its own settings
# and ports folder, removed together with every process the script records in `pids` when it
# ends; the CPU a process uses; an X display of the benchmark's own.

work=$(mktemp -d -t pelorix-bench.XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export XDG_CONFIG_HOME=$work/config
ports=$XDG_CONFIG_HOME/pelorix/ports
mkdir -p "$ports"

# A TCP port free on this machine now, for a server the bench starts.
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)
cpu_percent() {  # PID SECONDS: share of one core the process used over that time
  local before after
  before=$(ticks "$1"); sleep "$2"; after=$(ticks "$1")
  awk -v t=$((after - before)) -v hz="$hz" -v s="$2" 'BEGIN {printf "%.3f", 100 * t / hz / s}'
}

# A display of the benchmark's own, so that the figures include real X11 drawing.
start_xvfb() {
  local display=:$((90 + RANDOM % 100))
  Xvfb "$display" -screen 0 1024x768x24 -dpi 96 -nolisten tcp >/dev/null 2>&1 &
  pids+=($!)
  export DISPLAY=$display QT_QPA_PLATFORM=xcb
  sleep 1
}
