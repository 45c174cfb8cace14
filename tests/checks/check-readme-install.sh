#!/bin/sh
# Runs the README's lines for a Linux tarball, as a user would, with the
# release's tarball: unpacked, its program writes the text; copied under a
# prefix (a folder here for /usr/local, with no sudo), the prefix holds
# its files; removed as the README says, the prefix holds none of them.
#
#   sh check-readme-install.sh README TARBALL TEXT
#
# TARBALL is a Linux tarball of the release, whose name the README's
# lines are read for; they are its lines, whatever architecture they name.
set -eu
readme=$1 tarball=$2 text=$3
file=$(basename "$tarball")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The indented lines of the section "Installing" that name a Linux
# tarball, a line continued after a "|" joined to the next.
awk '/^## Installing/ { on = 1; next } /^## / { on = 0 }
	on && /^    / { sub(/^    /, ""); line = line $0; if ($0 ~ /\|$/) { line = line " "; next }
		if (line ~ /hoje-[^ ]*-linux-/) print line; line = "" }' "$readme" >"$work/lines"
named=$(grep -o 'hoje-[0-9][^ /]*-linux-[a-z0-9_]*\.tar\.gz' "$work/lines" | sort -u)
[ "$(printf '%s\n' "$named" | wc -l)" -eq 1 ] && [ -n "$named" ] || {
	echo "the README's lines for a tarball name no one tarball: $named"
	exit 1
}
# The README's tarball's name and folder become this one's; /usr/local a
# folder here; sudo none.
old=${named%.tar.gz} new=${file%.tar.gz}
# (What the lines remove goes through a remover that takes paths below
# the folder it runs in alone: a line that named another would fail here,
# not remove it.)
cat >"$work/remove" <<'REMOVE'
for path; do
	case $path in /* | ../* | */../* | ..) echo "the README's removal names $path, outside the prefix" >&2; exit 1 ;; esac
	rm -f -- "$path"
done
REMOVE
# (The lines run in a folder beside the prefix, which they name by a
# relative path: the check's own folder may hold a blank, which the
# README's lines, for /usr/local, do not quote.)
sed -e "s|$old|$new|g" -e 's|sudo ||g' -e 's|/usr/local|../prefix|g' -e 's|xargs rm -f|xargs sh ../remove|g' \
	"$work/lines" >"$work/script"
mkdir "$work/run" "$work/prefix"
cp "$tarball" "$work/run/"
step() {
	grep -e "$1" "$work/script" >"$work/step" || { echo "the README has no line that $2"; exit 1; }
	(cd "$work/run" && sh -eu "$work/step") >"$work/out" 2>"$work/err" ||
		{ echo "the README's line failed: $(cat "$work/step")"; cat "$work/err"; exit 1; }
}
step '^tar -xzf' "unpacks the tarball"
step '/bin/hoje$' "runs the unpacked program"
[ "$(cat "$work/out")" = "$text" ] || { echo "the unpacked program wrote '$(cat "$work/out")'"; exit 1; }
step '^cp -R' "copies the tree under the prefix"
[ -x "$work/prefix/bin/hoje" ] && [ "$("$work/prefix/bin/hoje")" = "$text" ] ||
	{ echo "the copy under the prefix has no bin/hoje that writes the text"; exit 1; }
step '^tar -tzf' "removes what the copy put there"
left=$(cd "$work/prefix" && find . -type f)
[ -z "$left" ] || { echo "files left under the prefix after the README's removal: $left"; exit 1; }
echo "the README's lines unpack $file, run it, copy it under a prefix and remove it from there"
