# Shared by scripts/test and scripts/demo: install, configure and build.
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${ZENVARO_BUILD_DIR:-$repo/build}
sanitized_build_dir=${ZENVARO_SANITIZED_BUILD_DIR:-$repo/build-sanitized}

# zenvaro_build [cmake options...]: the plain build in build/.
zenvaro_build() {
  "$repo/scripts/setup"
  cmake -S "$repo" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$build_dir" --parallel "$(nproc)"
}

# The clang build with AddressSanitizer, UndefinedBehaviorSanitizer and the
# libFuzzer targets, in build-sanitized/.
zenvaro_build_sanitized() {
  "$repo/scripts/setup"
  CC=clang CXX=clang++ cmake -S "$repo" -B "$sanitized_build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZENVARO_SANITIZE=ON -DZENVARO_BUILD_FUZZERS=ON >/dev/null
  cmake --build "$sanitized_build_dir" --parallel "$(nproc)"
}

# Starts one Xvfb for this run and exports DISPLAY; it is stopped on exit.
zenvaro_start_xvfb() {
  local fifo
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
  xvfb_pid=$!
  trap 'kill "$xvfb_pid" 2>/dev/null || true' EXIT
  local display
  read -r -t 20 display <"$fifo" || { echo "Xvfb did not start" >&2; exit 1; }
  rm -f "$fifo"
  export DISPLAY=":$display"
  export QT_QPA_PLATFORM=xcb
}
