# Shared by the scripts: folders, an X display, and a ready Wine prefix.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$root/build
jobs=$(nproc)

ensure_display() {
    if [ -z "${DISPLAY:-}" ]; then
        local n=$((90 + RANDOM % 400))
        Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
        xvfb_pid=$!
        trap 'kill $xvfb_pid 2>/dev/null || true' EXIT
        export DISPLAY=":$n"
        for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
    fi
}

# ensure_prefix DIR [windows-version]: creates a Wine prefix once and keeps its server running. A boot
# that leaves no registry behind is tried once more; what it printed is kept in DIR.boot.log.
ensure_prefix() {
    export WINEPREFIX=$1 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
    local try log="${WINEPREFIX%/}.boot.log"
    mkdir -p "$(dirname "$log")"
    for try in 1 2; do
        [ -f "$WINEPREFIX/system.reg" ] && break
        wineboot -i >"$log" 2>&1 || true
        wineserver -w || true
    done
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        say "Wine could not set up the prefix $WINEPREFIX; what wineboot printed:"
        tail -n 20 "$log" >&2
        return 1
    fi
    if [ -n "${2:-}" ]; then
        set_registry 'HKCU\Software\Wine' Version "$2"
    fi
}

# windows_path PATH: the path as programs in the prefix see it, on drive Z:, which Wine maps to the root of
# the file system. Made here rather than by winepath, a Wine program of its own that can fail to start.
windows_path() {
    local full
    full=$(realpath -m "$1")
    echo "Z:${full//\//\\}"
}

# set_registry KEY NAME DATA [TYPE]: one value in the prefix's registry. A write that fails is tried
# twice more, a second apart, and then named, so that a failed set-up never passes unremarked.
set_registry() {
    local try
    for try in 1 2 3; do
        wine reg add "$1" /v "$2" /t "${4:-REG_SZ}" /d "$3" /f >/dev/null 2>&1 </dev/null && return 0
        sleep 1
    done
    say "could not write $1\\$2 in the Wine prefix $WINEPREFIX"
    return 1
}

# mark_internet_explorer_8: the registry of the prefix in use tells that Internet Explorer 8 is installed.
mark_internet_explorer_8() {
    set_registry 'HKLM\Software\Microsoft\Internet Explorer' svcVersion 8.0.7601.17514
    set_registry 'HKLM\Software\Microsoft\Internet Explorer' Version 8.0.7601.17514
}

# Keeps the prefix's server and its services running for the tests. Started here, with no output,
# the services do not hold on to a test's output pipe (which would keep CTest waiting for ever).
start_wine_services() {
    wineserver -p >/dev/null 2>&1 || true
    wine cmd /c exit >/dev/null 2>&1 </dev/null || true
}

# say TEXT: one line of what a script is doing, on standard error.
say() { echo "ordanel: $*" >&2; }

# build DIR [cmake --build options]: builds with ninja's progress lines, and says nothing when there is
# nothing to do.
build() {
    local dir=$1
    shift
    cmake --build "$dir" -j "$jobs" "$@" | { grep -v '^ninja: no work to do\.$' || true; }
}

# configure DIR [cmake options]: configures a build tree with ninja, once: a tree already configured is left
# to ninja, which runs cmake again itself when a CMakeLists.txt has changed.
configure() {
    local dir=$1
    shift
    [ -f "$dir/build.ninja" ] && return 0
    cmake -S "$root" -B "$dir" -G Ninja "$@" >/dev/null
}

build_native() {
    configure "$build/native" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang
    build "$build/native"
}

# The exporter and the benchmarks run from an optimised build without the sanitizers the tests use.
build_release() {
    configure "$build/release" -DCMAKE_BUILD_TYPE=Release -DORDANEL_SANITIZE=OFF \
        -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang
    build "$build/release" --target ordanel-export make-bench-file ${1:-}
}

# The reader core, the exporter and their tests for 64-bit ARM, with Debian's cross compiler: optimised as
# the release tree is, without the sanitizers (too slow under qemu), the benchmarks or the fuzz target.
build_arm64() {
    configure "$build/arm64" -DCMAKE_BUILD_TYPE=Release -DORDANEL_SANITIZE=OFF \
        -DORDANEL_BENCH_AND_FUZZ=OFF -DCMAKE_TOOLCHAIN_FILE="$root/cmake/aarch64-linux-gnu.cmake"
    build "$build/arm64" --target ordanel-export reader_native_tests
}

# compare_arm64_exports EXPORTER: the ARM exporter, run under qemu, must write what EXPORTER (built for
# this machine) writes for the public sample files, in every format, with and without --details: the same
# output, messages and exit status. Without the samples it says so and compares nothing.
compare_arm64_exports() {
    local samples
    samples=$(realpath -m "$root/../shared/fixtures/real")
    local files=("$samples"/*.dat)
    if [ ! -f "${files[0]}" ]; then
        say "no sample files in $samples: the ARM exporter's output is not compared"
        return 0
    fi
    local arm=$build/arm64/cli/ordanel-export out format details code differs=0
    out=$(mktemp -d)
    for format in jsonl csv tsv; do
        for details in "" --details; do
            code=0
            "$1" --format $format $details "${files[@]}" >"$out/x86.out" 2>"$out/x86.err" || code=$?
            echo "status $code" >>"$out/x86.err"
            code=0 # run as the toolchain file runs ARM programs
            qemu-aarch64 "$arm" --format $format $details "${files[@]}" >"$out/arm.out" 2>"$out/arm.err" || code=$?
            echo "status $code" >>"$out/arm.err"
            if ! cmp -s "$out/x86.out" "$out/arm.out" || ! cmp -s "$out/x86.err" "$out/arm.err"; then
                say "the ARM exporter writes otherwise than the x86 one with --format $format${details:+ $details}:"
                diff "$out/x86.out" "$out/arm.out" | head -n 10 >&2 || true
                diff "$out/x86.err" "$out/arm.err" | head -n 10 >&2 || true
                differs=1
            fi
        done
    done
    rm -rf "$out"
    [ $differs -eq 0 ] && say "the ARM exporter writes what the x86 one writes for ${#files[@]} sample files"
    return $differs
}

# build_windows [TARGET...]: the Windows tree, every target of it or only those named.
build_windows() {
    configure "$build/win" -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake"
    local targets=()
    [ $# -eq 0 ] || targets=(--target "$@")
    build "$build/win" "${targets[@]}"
}

# setup_once: scripts/setup, unless it has passed since it last changed (build/setup.passed says when).
setup_once() {
    local passed=$build/setup.passed
    [ -f "$passed" ] && [ "$passed" -nt "$root/scripts/setup" ] && return 0
    "$root/scripts/setup"
    mkdir -p "$build"
    touch "$passed"
}

# prepare_demo_prefix DIR [extra entries]: a Windows 7 prefix with Internet Explorer 8 in the registry
# and the demo index.dat files in the user's folders.
prepare_demo_prefix() {
    ensure_prefix "$1" win7
    mark_internet_explorer_8
    wine "$build/win/demo/ordanel-demo-files.exe" ${2:-}
}

# best_time COMMAND...: the shortest of three runs of a command, its output thrown away, for the
# benchmark scripts' whole-process comparisons.
best_time() {
    local best=999999 s e t
    for _ in 1 2 3; do
        s=$(date +%s%N); "$@" >/dev/null 2>&1 || true; e=$(date +%s%N)
        t=$(( (e - s) / 1000000 )); [ $t -lt $best ] && best=$t
    done
    echo "$best ms (best of 3)"
}
