#!/usr/bin/env bash
# Hinge Knight set-up: installs what is missing from Debian's packages, builds, then
#   ./setup.sh play [game options]   builds the game and starts it
#   ./setup.sh test                  builds with sanitizers and runs every test
#   ./setup.sh bench                 builds and runs the benchmarks
#   ./setup.sh fuzz [seconds]        builds the fuzz targets with clang and runs each for that long (60)
#   ./setup.sh soak [minutes]        builds and plays the full run over and over for that long (60),
#                                    sampling memory and open files every 10 s
#   ./setup.sh routes [options]      builds in Release and runs the route finder's report (build/routes/)
# HK_JOBS=N sets the build's parallel jobs (default: one per core).
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(cmake g++ make pkg-config libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
          libbox2d-dev nlohmann-json3-dev fonts-dejavu-core libgtest-dev libgmock-dev libbenchmark-dev
          libfmt-dev libglm-dev libtinyxml2-dev python3 python3-markdown)

# Only the fuzz mode needs these.
FUZZ_PACKAGES=(clang)
# The tests also make and check the Debian package.
TEST_PACKAGES=(dpkg-dev lintian)

install_missing() {
    local missing=()
    for p in "${PACKAGES[@]}" "$@"; do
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
case "$mode" in
    fuzz) install_missing "${FUZZ_PACKAGES[@]}" ;;
    test) install_missing "${TEST_PACKAGES[@]}" ;;
    *) install_missing ;;
esac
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
    routes)
        # Every crossing found from nothing and measured, and the fastest full run: build/routes/
        # gets routes.md, routes.json and each line's plan and replay. Options go to route_finder.
        build build/release -DCMAKE_BUILD_TYPE=Release -DHK_BUILD_TESTS=OFF
        mkdir -p build/routes
        exec ./build/release/tools/route_finder/route_finder --report build/routes/routes.md --out build/routes "$@"
        ;;
    fuzz)
        seconds=${1:-60}
        CC=clang CXX=clang++ build build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHK_BUILD_TESTS=OFF -DHK_FUZZ=ON
        export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1
        failed=0
        for target in rich_text composite_format replay_file settings settings_store achievements tiled_map level_data \
                      splits verify ghost live_split; do
            # New inputs go to a working corpus in the build folder; the committed seeds stay as they are.
            work=build/fuzz/corpus/$target crashes=build/fuzz/crashes/$target dict=()
            mkdir -p "$work" "$crashes"
            [ -f "tests/fuzz/$target.dict" ] && dict=(-dict="tests/fuzz/$target.dict")
            echo "== $target: ${seconds}s"
            if ! "build/fuzz/tests/fuzz/fuzz_$target" -max_total_time="$seconds" -max_len=65536 -timeout=10 "${dict[@]}" \
                    -artifact_prefix="$crashes/" "$work" "tests/fuzz/corpus/$target" 2>&1 | tail -n 4; then
                failed=1
            fi
            if [ -n "$(ls -A "$crashes")" ]; then
                echo "$target failed: inputs in $crashes (add them to tests/fuzz/crashes/$target once fixed)" >&2
                failed=1
            fi
        done
        exit $failed
        ;;
    soak)
        minutes=${1:-60}
        build build/release -DCMAKE_BUILD_TYPE=Release -DHK_BUILD_TESTS=OFF
        mkdir -p build/soak
        export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-dummy} SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
        exec ./build/release/tools/soak/soak --run tests/replays/full_run.txt --minutes "$minutes" \
            --assets assets --samples build/soak/samples.csv
        ;;
    *)
        echo "usage: $0 play|test|bench|fuzz|soak|routes [args]" >&2
        exit 2
        ;;
esac
