#!/usr/bin/env bash
# Installs the Debian packages that building, testing and the example need, if any is
# missing. As root it uses apt-get; otherwise it names the packages to install.
set -euo pipefail
packages=(
  cmake g++ make pkg-config        # the build
  libsqlite3-dev sqlite3           # the file base, and its shell for tests and the benchmark
  libarchive-dev                   # FILE_ID.DIZ inside archives (maintenance program)
  zlib1g-dev                       # the deflate of the lists' ZIP copies
  unar unzip                       # archives libarchive cannot read (ARJ, ARC, ZOO, shrunk ZIP members, ...)
  zip arj arc jlha-utils p7zip-full  # archivers that make the tests' archives
  googletest libgtest-dev          # unit tests
  faketime                         # a frozen clock for whole-program tests
  tzdata                           # the system's zone rules that the tests of the time line use
  clang libclang-rt-14-dev         # fuzzing (libFuzzer) and sanitizer runtimes
  time                             # /usr/bin/time for the benchmark's memory figures
  linux-perf                       # the benchmark's profile of a run by stage (bench/stages.sh)
  util-linux                       # setpriv and unshare for the fault tests
  mandoc                           # checks the manual pages (mandoc -Tlint)
  dpkg-dev                         # the Debian package: dpkg-shlibdeps computes its Depends
  file                             # the Debian package: CPack finds the programs to give dpkg-shlibdeps with it
  lintian man-db                   # the Debian package: lintian checks it as Debian does, man finds its pages
  systemd                          # systemd-analyze checks the example's service and timer
  tidy                             # checks that the web pages are valid HTML
  chromium fonts-dejavu-core       # the browser test of the web pages, headless
  nodejs                           # runs the browser test (puppeteer-core from npm)
)
# npm comes with some builds of nodejs; Debian's own is the package npm.
command -v npm > /dev/null 2>&1 || packages+=(npm)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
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
fi

# The npm packages of the browser test, exactly as its package-lock.json pins them;
# installed again only when the lock file changes.
browser_dir=$(cd "$(dirname "$0")/../tests/browser" && pwd)
stamp=$browser_dir/node_modules/.installed-lock
if ! cmp -s "$browser_dir/package-lock.json" "$stamp" 2> /dev/null; then
  echo "installing the browser test's npm packages (tests/browser)"
  (cd "$browser_dir" && npm ci --no-audit --no-fund --loglevel=error)
  cp "$browser_dir/package-lock.json" "$stamp"
fi
