# Shared by scripts/soak and scripts/tour (sourced, not run): builds the program and its
# X driver, starts a virtual X server of its own, runs the real program there in a working
# folder of its own, and stops whatever it started, by process id, when the script ends.

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BUILD="$ROOT/build"
VELMORA="$BUILD/velmora"
XDRIVE="$BUILD/tests/velmora_xdrive"
SESSION_DIR="$(mktemp -d /tmp/velmora-session-XXXXXX)"
XVFB_PID=""
VELMORA_PID=""

session_cleanup() {
    [ -n "$VELMORA_PID" ] && kill "$VELMORA_PID" 2>/dev/null && wait "$VELMORA_PID" 2>/dev/null
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
    rm -rf "$SESSION_DIR"
}
trap session_cleanup EXIT
trap 'exit 130' INT TERM

# Installs what is missing and builds the program and the X driver (quick when up to date).
build_session_tools() {
    "$ROOT/scripts/install-deps"
    cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_TESTS=ON >/dev/null
    cmake --build "$BUILD" -j"$(nproc)" --target velmora velmora_xdrive >/dev/null
}

# Starts Xvfb on the lowest free display with a screen of WIDTHxHEIGHT and exports DISPLAY.
start_xvfb() {
    local size="$1"
    Xvfb -displayfd 1 -screen 0 "${size}x24" -nolisten tcp +extension XTEST \
        >"$SESSION_DIR/display" 2>/dev/null &
    XVFB_PID=$!
    local i
    for i in $(seq 100); do
        [ -s "$SESSION_DIR/display" ] && break
        kill -0 "$XVFB_PID" 2>/dev/null || { echo "Xvfb did not start" >&2; exit 1; }
        sleep 0.1
    done
    [ -s "$SESSION_DIR/display" ] || { echo "Xvfb did not report its display" >&2; exit 1; }
    export DISPLAY=":$(head -n1 "$SESSION_DIR/display")"
    unset WAYLAND_DISPLAY
}

# Starts the program in a working folder holding the given config.ini text and the Shaders,
# and waits for its first frame: start-up is over when the function returns.
start_velmora() {
    local config="$1"
    local work="$SESSION_DIR/work"
    mkdir -p "$work"
    printf '%s\n' "$config" >"$work/config.ini"
    cp -r "$ROOT/Shaders" "$work/Shaders"
    (cd "$work" && exec "$VELMORA" >"$SESSION_DIR/stdout.txt" 2>"$SESSION_DIR/stderr.txt") &
    VELMORA_PID=$!
    if ! "$XDRIVE" wait-window 30000 || ! "$XDRIVE" wait-drawn 30000; then
        echo "the Velmora window did not appear or was never drawn; the program wrote:" >&2
        cat "$SESSION_DIR/stderr.txt" >&2
        exit 1
    fi
}

# Closes the window as a user does and waits for the program to end; sets VELMORA_EXIT
# (the exit code, or "none" when it had to be killed after the timeout in seconds).
close_velmora() {
    local timeout="$1"
    "$XDRIVE" close || true
    local i
    for i in $(seq $((timeout * 10))); do
        kill -0 "$VELMORA_PID" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$VELMORA_PID" 2>/dev/null; then
        kill -9 "$VELMORA_PID" 2>/dev/null
        wait "$VELMORA_PID" 2>/dev/null || true
        VELMORA_EXIT="none"
    else
        VELMORA_EXIT=0
        wait "$VELMORA_PID" || VELMORA_EXIT=$?
    fi
    VELMORA_PID=""
}
