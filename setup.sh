#!/usr/bin/env bash
# Hinge Knight set-up: installs what is missing from Debian's packages, builds, then
#   ./setup.sh play [game options]   builds the game and starts it
#   ./setup.sh test                  builds with sanitizers and runs every test
#   ./setup.sh bench                 builds and runs the benchmarks
# HK_JOBS=N sets the build's parallel jobs (default: one per core).
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(cmake g++ make pkg-config libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
          libbox2d-dev nlohmann-json3-dev fonts-dejavu-core libgtest-dev libgmock-dev libbenchmark-dev
          libfmt-dev libglm-dev libtinyxml2-dev)

install_missing() {
    local missing=()
    for p in "${PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing ${#missing[@]} missing Debian package(s): ${missing[*]}"
    local sudo="" log
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    # The package manager's progress goes to a log, shown only when something fails.
    log=$(mktemp)
    if ! { $sudo apt-get update -qq && DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq \
            --no-install-recommends "${missing[@]}"; } >"$log" 2>&1; then
        tail -n 40 "$log" >&2
        rm -f "$log"
        echo "setup: installing the packages failed (see above)" >&2
        exit 1
    fi
    rm -f "$log"
    echo "Installed ${#missing[@]} package(s)."
}

# Parallel build jobs: HK_JOBS, else one per core.
jobs() {
    local n=${HK_JOBS:-$(nproc 2>/dev/null || echo 2)}
    if ! [[ $n =~ ^[1-9][0-9]*$ ]]; then
        echo "setup: HK_JOBS must be a positive whole number, not \"$n\"" >&2
        exit 2
    fi
    echo "$n"
}

build() {  # build DIR CMAKE-ARGS...
    local dir=$1
    shift
    cmake -S . -B "$dir" "$@" >/dev/null
    cmake --build "$dir" -j "$JOBS"
}

mode=${1:-play}
[ $# -gt 0 ] && shift
JOBS=$(jobs)  # a bad HK_JOBS stops here, before anything is installed
install_missing
case "$mode" in
    play)
        build build/release -DCMAKE_BUILD_TYPE=Release -DHK_BUILD_TESTS=OFF
        exec ./build/release/app/hingeknight "$@"
        ;;
    test)
        build build/test -DCMAKE_BUILD_TYPE=Debug -DHK_SANITIZE=ON -DHK_BUILD_TESTS=ON
        export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1
        ctest --test-dir build/test --output-on-failure -j "$JOBS" "$@"
        ;;
    bench)
        build build/bench -DCMAKE_BUILD_TYPE=Release -DHK_BUILD_TESTS=OFF -DHK_BUILD_BENCH=ON
        for b in build/bench/bench/*_bench; do "$b" "$@"; done
        ;;
    *)
        echo "usage: $0 play|test|bench [args]" >&2
        exit 2
        ;;
esac
