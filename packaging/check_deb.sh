#!/usr/bin/env bash
# Builds the Debian package of this build with CPack and checks it with dpkg-deb:
# its files, their owner and modes, no path of the build machine in any of them, its
# metadata (name, version, architecture, Depends computed from the shared libraries,
# Recommends), and that the packaged programs run and show the build's version.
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
[ "$(field Recommends)" = "unar, unzip" ] || fail "Recommends: $(field Recommends)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ -n "$(field Description)" ] || fail "no Description"
depends=$(field Depends)
for library in libc6 libstdc++6 libgcc-s1 libsqlite3-0 libarchive13; do
  [[ ", $depends" == *", $library "* || ", $depends," == *", $library,"* ]] ||
    fail "Depends lacks $library: $depends"
done

# Contents: the files that must be there, all owned by root, none outside /usr.
dpkg-deb -c "$deb" > "$scratch/contents"
for path in usr/bin/zentrova usr/bin/filebase \
            usr/share/man/man1/zentrova.1 usr/share/man/man1/filebase.1 usr/share/man/man5/zentrova.prm.5 \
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

[ $failed = 0 ] && echo ok
exit $failed
