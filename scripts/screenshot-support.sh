# shellcheck shell=bash
# What the screenshot scripts share: a throw-away home on a private virtual
# display, the program started there with its test command pipe, waits, and
# copies from other programs. The sourcing script sets $root, $build and
# $script_name, and may define extra_cleanup for what it starts itself.

home=$(mktemp -d)
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache"
# The program's locks and its socket for a second start, apart from the user's.
export XDG_RUNTIME_DIR="$home/runtime"
mkdir -m 0700 "$XDG_RUNTIME_DIR"
# Never the user's own display: the copies would land on their clipboard.
unset DISPLAY
# shellcheck source=display.sh
source "$root/scripts/display.sh"
quillbox_ensure_display 2>/dev/null

cleanup() {
  if [[ -n ${quillbox_pid:-} ]]; then
    kill "$quillbox_pid" 2>/dev/null && wait "$quillbox_pid" 2>/dev/null || true
  fi
  if declare -F extra_cleanup >/dev/null; then extra_cleanup; fi
  kill "${QUILLBOX_WM_PID:-}" "${QUILLBOX_XVFB_PID:-}" 2>/dev/null || true
  rm -rf "$home"
}
trap cleanup EXIT

# Polls a command for up to ten seconds.
wait_for() {
  for _ in $(seq 100); do
    "$@" && return 0
    sleep 0.1
  done
  echo "$script_name: gave up waiting for: $*" >&2
  cat "$home/quillbox.log" >&2
  return 1
}
running() { grep -q "running; saving on" "$home/quillbox.log"; }

# Starts the program with the test command pipe $home/control and waits until it runs.
start_quillbox() {
  mkfifo "$home/control"
  "$build/src/app/quillbox" --no-first-run-dialog --debug-control "$home/control" 2>"$home/quillbox.log" &
  quillbox_pid=$!
  wait_for running
}

# Each copy is saved as one more file in the store before the next comes.
store_files() { find "$XDG_DATA_HOME/Quillbox" -type f 2>/dev/null | wc -l; }
store_grew() { [[ $(store_files) -gt $1 ]]; }
copy() {
  local before
  before=$(store_files)
  xclip -selection clipboard -t "$1" -i "$2"
  wait_for store_grew "$before"
}
copy_text() {
  local file="$home/copy.$RANDOM"
  printf '%s' "$2" >"$file"
  copy "$1" "$file"
}
