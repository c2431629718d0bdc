# The benchmarks' builds, for run.sh and cores.sh, which source this file with $root
# (the checkout), $here (bench/) and $build (their build directory) set.

# build_release TARGET...: the programs built in $build (Release, -O2), without tests.
build_release() {
  echo "== building $* in $build (Release, -O2)"
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
    -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" -DZENTROVA_TESTS=OFF >/dev/null
  cmake --build "$build" -j2 --target "$@" >/dev/null
}

# build_zbench: $zbench, the benchmarks' helper program, made again whenever one of
# its sources (or the base's schema) is newer than it.
build_zbench() {
  zbench="$build/bench/zbench"
  mkdir -p "$build/bench"
  if [ ! -x "$zbench" ] || [ -n "$(find "$here" "$root/filebase/schema.h" -newer "$zbench" \( -name '*.cpp' -o -name '*.h' \))" ]; then
    c++ -std=c++20 -O2 -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion -Werror \
      -I"$root" -o "$zbench" "$here"/*.cpp -lsqlite3
  fi
}
