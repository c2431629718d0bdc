#!/usr/bin/env bash
# Installs the Debian packages that building, testing and the example need, if any is
# missing. As root it uses apt-get; otherwise it names the packages to install.
set -euo pipefail
packages=(
  cmake g++ make pkg-config        # the build
  libsqlite3-dev sqlite3           # the file base, and its shell for tests and the benchmark
  libarchive-dev                   # FILE_ID.DIZ inside archives (maintenance program)
  googletest libgtest-dev          # unit tests
  faketime                         # a frozen clock for whole-program tests
  clang libclang-rt-14-dev         # fuzzing (libFuzzer) and sanitizer runtimes
  time                             # /usr/bin/time for the benchmark's memory figures
  util-linux                       # setpriv and unshare for the fault tests
  mandoc                           # checks the manual pages (mandoc -Tlint)
  dpkg-dev                         # the Debian package: dpkg-shlibdeps computes its Depends
  systemd                          # systemd-analyze checks the example's service and timer
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "missing Debian packages; please install them first:" >&2
  echo "  sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
