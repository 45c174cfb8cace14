#!/usr/bin/env bash
# Checks that packaging/release tells the truth, in a clone of the checkout
# that holds its tracked files as they are now, committed:
#
# - made again, seconds later, in another time zone and locale, with another
#   compiler, flags and CMake settings in the environment, a git
#   configuration that converts line ends and sets another tar umask, and
#   the umask 077, the release gives the same SHA256SUMS;
# - with project(VERSION) raised and no changelog entry for it, it stops
#   before it builds anything, and leaves no package, not even one of the
#   run before;
# - with one of its builds killed, it stops with a failure, and build/dist
#   holds nothing.
#
#   bash check-release.sh SOURCE WORK [required]
#
# WORK is made anew. Where a tool or a Debian package that the release
# needs is missing, or SOURCE is not a git checkout, it exits 77: skipped;
# with `required`, that is a failure.
set -euo pipefail
source=$1 work=$2 required=${3-}

skip() {
	printf 'skipped: %s\n' "$@"
	[ -z "$required" ] || exit 1
	exit 77
}

# Nothing of the caller's git setup reaches the check: no configuration of
# the user's or the system's (hooks, templates, attributes), and none of
# git's variables (a hook that runs the tests sets GIT_DIR).
unset $(compgen -e | grep '^GIT_' || true)
export GIT_CONFIG_NOSYSTEM=1 GIT_CONFIG_GLOBAL=/dev/null

[ "$(git -C "$source" rev-parse --show-toplevel 2>/dev/null)" = "$source" ] ||
	skip "the release is made from a git checkout, and $source is none"

rm -rf "$work"
mkdir -p "$work"
trap 'exit 1' HUP INT TERM
git clone --quiet --no-hardlinks "$source" "$work/clone"
(cd "$source" && git ls-files -z --cached --others --exclude-standard |
	xargs -0 cp --parents -t "$work/clone" -- 2>/dev/null) || true
cd "$work/clone"
(cd "$source" && git ls-files -z --deleted) | xargs -0 -r rm -f --
git() { command git -c user.name=hoje -c user.email=hoje@example.org -c commit.gpgSign=false "$@"; }
git add --all && git commit --quiet --allow-empty -m "as the checkout is now"

fail() {
	printf 'check-release: %s\n' "$@" >&2
	exit 1
}

if ! TZ=UTC0 packaging/release >"$work/first.log" 2>&1; then
	cat "$work/first.log"
	if grep -q '^release: \(not found\|Debian packages not installed\):' "$work/first.log"; then
		skip "the release needs what is named above"
	fi
	fail "the release failed"
fi
cp build/dist/SHA256SUMS "$work/SHA256SUMS"

printf '[core]\n\tautocrlf = true\n\teol = crlf\n[tar]\n\tumask = user\n' >"$work/gitconfig"
# A locale that collates names otherwise than C does ("hoje_" before
# "hoje-"), where one is installed.
locale=$(locale -a 2>/dev/null | grep -m 1 -x -E '(et_EE|pt_BR|tr_TR|en_US|de_DE)\.(utf8|UTF-8)' || true)
[ -n "$locale" ] || echo "note: no locale but C is installed: the second release runs in the C locale too"
(
	umask 077
	export TZ=JST-9 GIT_CONFIG_GLOBAL="$work/gitconfig" CC=clang CXX=clang++ CFLAGS=-O0 CXXFLAGS=-O0 \
		LDFLAGS=-Wl,-z,norelro CMAKE_GENERATOR=Ninja CMAKE_BUILD_TYPE=Debug LC_ALL=${locale:-C}
	packaging/release >"$work/second.log" 2>&1
) || { cat "$work/second.log"; fail "the release failed in another environment"; }
cmp "$work/SHA256SUMS" build/dist/SHA256SUMS ||
	fail "the release differs with the time, the zone, the locale, the environment's compiler, flags and git configuration" \
		"$(diff "$work/SHA256SUMS" build/dist/SHA256SUMS)"

# A version with no changelog entry.
sed -i 's/^  VERSION [0-9.]*$/  VERSION 99.0.0/' CMakeLists.txt
grep -q '^  VERSION 99.0.0$' CMakeLists.txt || fail "CMakeLists.txt: no VERSION line to raise"
git commit --quiet -am "version 99.0.0, with no changelog entry"
if packaging/release >"$work/version.log" 2>&1; then
	fail "a release of a version with no changelog entry succeeded"
fi
# CMake folds its messages' lines.
tr -s '\n ' '  ' <"$work/version.log" | grep -q 'the newest entry is for [0-9.]*, but project(VERSION) is 99.0.0' ||
	{ cat "$work/version.log"; fail "the release did not say that the changelog has no entry for 99.0.0"; }
if grep -q 'Building\|Configuring' "$work/version.log"; then
	fail "the release configured or built before it refused the version"
fi
leftover=$(find build -path '*/dist*' -name 'hoje*' | sort)
[ -z "$leftover" ] || fail "packages left behind:" "$leftover"
git reset --quiet --hard HEAD~1

# A build killed by a signal, as by the out-of-memory killer.
mkdir "$work/bin"
cat >"$work/bin/cmake" <<EOF
#!/bin/sh
case " \$* " in *" --build --preset static-x86_64 "*) kill -KILL \$\$ ;; esac
exec $(command -v cmake) "\$@"
EOF
chmod +x "$work/bin/cmake"
if PATH="$work/bin:$PATH" packaging/release >"$work/killed.log" 2>&1; then
	fail "a release with a killed build succeeded"
fi
grep -q 'release: failed with status 137: cmake --build --preset static-x86_64 ' "$work/killed.log" ||
	{ cat "$work/killed.log"; fail "the release did not name the killed step"; }
[ ! -e build/dist ] || fail "build/dist is left after a killed build:" "$(ls build/dist)"

cd /
rm -rf "$work"
echo "packaging/release: the same in another environment; refuses a version with no changelog entry; stops at a killed build"
