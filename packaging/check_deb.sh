#!/usr/bin/env bash
# Builds the Debian package of this build with CPack and checks it with dpkg-deb:
# its files, their owner and modes, no path of the build machine in any of them, its
# metadata (name, version, architecture, Depends computed from the shared libraries,
# Recommends), and that the packaged programs run and show the build's version. lintian
# finds no error and no warning in it but those its overrides name, and the copyright
# file is in Debian's machine-readable format. In the package and in what
# `cmake --install` puts under a prefix, the manual pages and the changelog are
# compressed with gzip -9n, and man finds the pages.
#   check_deb.sh CPACK_CONFIG VERSION SOURCE_DIR BUILD_DIR
set -u
config=$1
version=$2
source_dir=$3
build_dir=$4
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

cpack --config "$config" -G DEB -B "$scratch/out" > "$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log"; fail "cpack -G DEB failed"; exit 1; }
debs=("$scratch"/out/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { fail "not one .deb: ${debs[*]}"; exit 1; }
deb=${debs[0]}
arch=$(dpkg --print-architecture)
[ "$(basename "$deb")" = "zentrova_${version}_${arch}.deb" ] || fail "package file named $(basename "$deb")"

# Metadata.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = zentrova ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), expected $version"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
[ "$(field Recommends)" = "unar, unzip, tzdata" ] || fail "Recommends: $(field Recommends)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ -n "$(field Description)" ] || fail "no Description"
depends=$(field Depends)
for library in libc6 libstdc++6 libgcc-s1 libsqlite3-0 libarchive13 zlib1g; do
  [[ ", $depends" == *", $library "* || ", $depends," == *", $library,"* ]] ||
    fail "Depends lacks $library: $depends"
done

# Contents: the files that must be there, all owned by root, none outside /usr.
dpkg-deb -c "$deb" > "$scratch/contents"
for path in usr/bin/zentrova usr/bin/filebase \
            usr/share/doc/zentrova/copyright usr/share/doc/zentrova/changelog.gz \
            usr/share/lintian/overrides/zentrova \
            usr/share/bash-completion/completions/filebase \
            usr/share/doc/zentrova/example/README \
            usr/share/doc/zentrova/example/zentrova.prm usr/share/doc/zentrova/example/File_Areas \
            usr/share/doc/zentrova/example/templates/header.tpl \
            usr/share/doc/zentrova/example/files/utils/FILES.BBS \
            usr/share/doc/zentrova/example/systemd/zentrova-lists.service \
            usr/share/doc/zentrova/example/systemd/zentrova-lists.timer; do
  grep -q " \./$path\$" "$scratch/contents" || fail "$path is not in the package"
done
for program in zentrova filebase; do
  grep -qE "^-rwxr-xr-x root/root .* \./usr/bin/$program\$" "$scratch/contents" ||
    fail "usr/bin/$program is not an executable of root's"
done
awk '$2 != "root/root"' "$scratch/contents" | grep . && fail "entries not owned by root/root"
awk '{ print $NF }' "$scratch/contents" | grep -vE '^\./(usr(/.*)?)?$' | grep . && fail "entries outside /usr"

# No path of the build machine, neither in a name nor inside a file.
dpkg-deb -x "$deb" "$scratch/root"
for place in "$source_dir" "$build_dir" _CPack_Packages; do
  grep -F -- "$place" "$scratch/contents" && fail "an entry's name holds $place"
  grep -rlF -- "$place" "$scratch/root" && fail "packaged files hold $place"
done

# The packaged programs run and show the version of the build.
[ "$("$scratch/root/usr/bin/filebase" --version)" = "filebase $version" ] ||
  fail "filebase --version: $("$scratch/root/usr/bin/filebase" --version)"
banner=$("$scratch/root/usr/bin/zentrova" -? | head -1)
[[ $banner == *", v$version" ]] || fail "zentrova's banner: $banner"

# What lintian says: nothing (as root it notes that once, which does not count).
command -v lintian > /dev/null || { fail "lintian is not installed (Debian package lintian)"; exit 1; }
lint() {  # lint ARGUMENT...: lintian's tags; fails on an error or a warning not overridden
  local status
  lintian --no-cfg --profile debian --fail-on error,warning "$@" > "$scratch/lintian.out" 2>&1
  status=$?
  grep -vxF 'running with root privileges is not recommended!' "$scratch/lintian.out"
  return $status
}
tags=$(lint "$deb") && [ -z "$tags" ] || fail "lintian on the package: ${tags:-exit status not 0}"

# lintian checks a copyright file's machine-readable format only in a source package:
# one made of the packaged copyright file and changelog.
source_tree=$scratch/source/zentrova-$version
mkdir -p "$source_tree/debian/source"
cp "$scratch/root/usr/share/doc/zentrova/copyright" "$source_tree/debian/copyright"
gzip -dc "$scratch/root/usr/share/doc/zentrova/changelog.gz" > "$source_tree/debian/changelog"
echo '3.0 (native)' > "$source_tree/debian/source/format"
printf 'Source: zentrova\nMaintainer: %s\n\nPackage: zentrova\nArchitecture: any\nDescription: %s\n' \
  "$(field Maintainer)" "$(field Description | head -1)" > "$source_tree/debian/control"
if (cd "$scratch/source" && dpkg-source -b "zentrova-$version") > "$scratch/source.log" 2>&1; then
  tags=$(lint -C debian/copyright/dep5 "$scratch"/source/*.dsc) && [ -z "$tags" ] ||
    fail "lintian on the copyright file: ${tags:-exit status not 0}"
else
  cat "$scratch/source.log"; fail "dpkg-source could not make the copyright file's source package"
fi

# Compressed as Debian wants it: gzip's header with deflate, no name, no time and the
# flag of the best compression (1f 8b 08, flags 0, time 0, extra flags 2), and the
# bytes of the source when unpacked.
check_gzip() {  # check_gzip FILE.gz SOURCE
  local header
  header=$(head -c 9 "$1" | od -An -tx1 | tr -d ' \n')
  [ "$header" = 1f8b08000000000002 ] || fail "$1: not the header of gzip -9n: $header"
  gzip -dc "$1" | cmp -s - "$2" || fail "$1 does not unpack to $2"
}
cmake --install "$build_dir" --prefix "$scratch/installed" > "$scratch/install.log" 2>&1 ||
  { cat "$scratch/install.log"; fail "cmake --install failed"; }
for prefix in "$scratch/root/usr" "$scratch/installed"; do
  for page in "$source_dir"/man/*.[1-9]; do
    name=$(basename "$page")
    section=${name##*.}
    installed=$prefix/share/man/man$section/$name
    [ ! -e "$installed" ] || fail "$installed is not compressed"
    [ -f "$installed.gz" ] || { fail "$installed.gz is missing"; continue; }
    check_gzip "$installed.gz" "$page"
    found=$(man -M "$prefix/share/man" -w "$section" "${name%.*}" 2>&1)
    [ "$found" = "$installed.gz" ] || fail "man -w $section ${name%.*} in $prefix: $found"
    MANWIDTH=80 man -M "$prefix/share/man" -P cat "$section" "${name%.*}" 2> "$scratch/man.err" |
      grep -q "^NAME" && [ ! -s "$scratch/man.err" ] || fail "man shows no $name from $prefix: $(cat "$scratch/man.err")"
  done
  changelog=$prefix/share/doc/zentrova/changelog.gz
  check_gzip "$changelog" "$source_dir/packaging/changelog"
  # Its latest entry is this version's.
  latest=$(gzip -dc "$changelog" | head -1)
  [[ $latest == "zentrova ($version) "* ]] || fail "the changelog's latest entry is not $version's: $latest"
  cmp -s "$prefix/share/doc/zentrova/copyright" "$scratch/root/usr/share/doc/zentrova/copyright" ||
    fail "$prefix/share/doc/zentrova/copyright differs from the package's"
done

[ $failed = 0 ] && echo ok
exit $failed
