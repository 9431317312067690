#!/usr/bin/env bash
# Runs a command with a sound server of its own: PulseAudio with one null sink ("pelorix_test")
# in a temporary runtime folder, so that a test hears the program without a sound card and never
# reaches the user's own server or plays anything aloud.
#   with_null_sink.sh COMMAND [ARGS...]
set -euo pipefail
dir=$(mktemp -d)
export XDG_RUNTIME_DIR=$dir HOME=$dir XDG_CONFIG_HOME=$dir/config
export PULSE_SERVER=unix:$dir/native
unset DBUS_SESSION_BUS_ADDRESS
pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --log-target=file:"$dir/log" \
  -L "module-native-protocol-unix socket=$dir/native auth-anonymous=1" \
  -L "module-null-sink sink_name=pelorix_test" &
server=$!
export PELORIX_SOUND_SERVER_PID=$server  # for a benchmark that counts its share
cleanup() {
  kill "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
  rm -rf "$dir"
}
trap cleanup EXIT
for _ in $(seq 100); do
  pactl info >/dev/null 2>&1 && break
  kill -0 "$server" 2>/dev/null || { echo "with_null_sink: pulseaudio did not start:" >&2; cat "$dir/log" >&2; exit 1; }
  sleep 0.1
done
pactl info >/dev/null || { echo "with_null_sink: pulseaudio does not answer" >&2; exit 1; }
status=0
"$@" || status=$?
exit $status
