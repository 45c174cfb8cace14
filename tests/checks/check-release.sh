#!/usr/bin/env bash
# Checks that packaging/release tells the truth, in a clone of the checkout
# that holds its tracked files as they are now, committed:
#
# - made again, seconds later, in another time zone and locale, with another
#   compiler, flags and CMake settings in the environment, compilers first
#   on PATH that fail if run, a git configuration that converts line ends
#   and sets another tar umask, the umask 077, a change to the program
#   that the index hides from git status and an earlier build dated in the
#   future, the release gives the same SHA256SUMS;
# - of a new commit, after a build dated in the future, every binary
#   package is new, and holds the new program;
# - with a change to the program that is not committed, it stops before it
#   builds anything, and leaves no package;
# - with the changelog's version raised and the README's downloads not,
#   it stops before it builds anything, and leaves no package, not even
#   one of the run before; so it does with an UNRELEASED entry, and with a README
#   whose downloads leave out a release file or name one that no build
#   makes;
# - with one of its builds killed, it stops with a failure, and build/dist
#   holds nothing; while that build runs, a second release in the same
#   checkout stops at once, naming the first; ended by SIGTERM, it ends
#   its build too; killed by SIGKILL, a release started while its build
#   runs on stops at once.
#
#   bash check-release.sh SOURCE WORK
#
# WORK is made anew. Where a tool or a Debian package that the release
# needs is missing, or SOURCE is not a git checkout, it exits 77: skipped.
set -euo pipefail
source=$1 work=$2

skip() {
	printf 'skipped: %s\n' "$@"
	exit 77
}

# Nothing of the caller's git setup reaches the check: no configuration of
# the user's or the system's (hooks, templates, attributes), and none of
# git's variables (a hook that runs the tests sets GIT_DIR); only the
# folders that the user trusts (safe.directory), so that git reads a
# checkout that another user owns as the user's git does: in a
# configuration of their own, since git passes no other to the git that
# a clone of a local checkout starts.
safe=$(git config --get-all safe.directory 2>/dev/null || true)
unset $(compgen -e | grep '^GIT_' || true)
rm -rf "$work"
mkdir -p "$work"
export GIT_CONFIG_NOSYSTEM=1 GIT_CONFIG_GLOBAL="$work/trusted.gitconfig"
: >"$GIT_CONFIG_GLOBAL"
while IFS= read -r folder; do
	[ -z "$folder" ] || git config --global --add safe.directory "$folder"
done <<<"$safe"

[ "$(git -C "$source" rev-parse --show-toplevel 2>/dev/null)" = "$source" ] ||
	skip "the release is made from a git checkout, and $source is none"

trap 'exit 1' HUP INT TERM
git clone --quiet --no-hardlinks "$source" "$work/clone"
(cd "$source" && git ls-files -z --cached --others --exclude-standard |
	xargs -0 cp --parents -t "$work/clone" -- 2>/dev/null) || true
cd "$work/clone"
(cd "$source" && git ls-files -z --deleted) | xargs -0 -r rm -f --
git() { command git -c user.name=hoje -c user.email=hoje@example.org -c commit.gpgSign=false "$@"; }
git add --all && git commit --quiet --allow-empty -m "as the checkout is now"
# mark_program: changes the program, whatever its shape: src/main.cpp
# then defines a constant of its own, which every build of it holds.
mark="a mark of another commit"
mark_program() {
	printf '\nextern const char hoje_check_mark[] = "%s";\n' "$mark" >>src/main.cpp
}

fail() {
	printf 'check-release: %s\n' "$@" >&2
	exit 1
}

# The two releases are made 26 hours apart in their zones' clocks (UTC-12
# and UTC+14, as POSIX writes them), so that their days differ at any
# hour: a release that wrote the day of its build would differ.
if ! TZ=AOE12 packaging/release >"$work/first.log" 2>&1; then
	cat "$work/first.log"
	if grep -q '^release: \(not found\|Debian packages not installed\):' "$work/first.log"; then
		skip "the release needs what is named above"
	fi
	fail "the release failed"
fi
cp build/dist/SHA256SUMS "$work/SHA256SUMS"

# What a checkout holds beyond its commit, and what the caller's PATH
# holds, reach no package: a change that the index hides from git status,
# an earlier build dated in the future, and compilers first on PATH that
# fail if they are run.
git update-index --skip-worktree src/main.cpp
mark_program
find build -exec touch -d '+10 minutes' {} +
mkdir "$work/compilers"
for compiler in c++ g++ cc gcc x86_64-linux-gnu-gcc; do
	printf '#!/bin/sh\necho "%s, first on PATH, was run" >&2\nexit 1\n' "$compiler" >"$work/compilers/$compiler"
	chmod +x "$work/compilers/$compiler"
done
printf '[core]\n\tautocrlf = true\n\teol = crlf\n[tar]\n\tumask = user\n' >"$work/gitconfig"
# A locale that collates names otherwise than C does ("hoje_" before
# "hoje-"), where one is installed.
locale=$(locale -a 2>/dev/null | grep -m 1 -x -E '(et_EE|pt_BR|tr_TR|en_US|de_DE)\.(utf8|UTF-8)' || true)
[ -n "$locale" ] || echo "note: no locale but C is installed: the second release runs in the C locale too"
(
	umask 077
	export TZ=LINT-14 GIT_CONFIG_GLOBAL="$work/gitconfig" CC=clang CXX=clang++ CFLAGS=-O0 CXXFLAGS=-O0 \
		LDFLAGS=-Wl,-z,norelro CMAKE_GENERATOR=Ninja CMAKE_BUILD_TYPE=Debug LC_ALL=${locale:-C} \
		PATH="$work/compilers:$PATH"
	packaging/release >"$work/second.log" 2>&1
) || { cat "$work/second.log"; fail "the release failed in another environment"; }
cmp "$work/SHA256SUMS" build/dist/SHA256SUMS ||
	fail "the release differs with the time, the zone, the locale, the environment's compiler, flags and git configuration," \
		"the compilers on PATH, a change hidden by the index or an earlier build dated in the future" \
		"$(diff "$work/SHA256SUMS" build/dist/SHA256SUMS)"
git update-index --no-skip-worktree src/main.cpp
git checkout --quiet -- src/main.cpp

# A new commit, released after a build dated in the future: every binary
# package holds the new program.
find build -exec touch -d '+10 minutes' {} +
mark_program
git commit --quiet -am "another program"
packaging/release >"$work/third.log" 2>&1 || { cat "$work/third.log"; fail "the release of another commit failed"; }
for file in $(sed -n 's/^[0-9a-f]*  \(hoje.*\)/\1/p' "$work/SHA256SUMS"); do
	case $file in hoje-[0-9.]*.tar.gz) continue ;; esac
	[ "$(grep -F "  $file" "$work/SHA256SUMS")" != "$(grep -F "  $file" build/dist/SHA256SUMS)" ] ||
		fail "$file is the previous commit's, after a build dated in the future"
done
mkdir "$work/third"
tar -xzf build/dist/hoje-*-linux-x86_64.tar.gz -C "$work/third"
grep -q -F "$mark" "$work"/third/hoje-*/bin/hoje ||
	fail "the x86-64 tarball's program is not the new commit's"
git reset --quiet --hard HEAD~1

# refused WHAT EXPECT [uncommitted]: commits the change made (or leaves it
# uncommitted), and checks that the release refuses it before it builds
# anything, saying EXPECT, and leaves no package, not even one of the run
# before; then drops the change.
refused() {
	[ "${3-}" = uncommitted ] || git commit --quiet -am "$1"
	if packaging/release >"$work/refused.log" 2>&1; then
		fail "a release of $1 succeeded"
	fi
	# (CMake folds its messages' lines.)
	tr -s '\n ' '  ' <"$work/refused.log" | grep -q -F "$2" ||
		{ cat "$work/refused.log"; fail "the release of $1 did not say: $2"; }
	if grep -q 'Building\|Configuring' "$work/refused.log"; then
		fail "the release of $1 configured or built before it refused"
	fi
	leftover=$(find build -path '*/dist*' -name 'hoje*' | sort)
	[ -z "$leftover" ] || fail "packages left behind by the release of $1:" "$leftover"
	if [ "${3-}" = uncommitted ]; then
		git reset --quiet --hard
	else
		git reset --quiet --hard HEAD~1
	fi
}
mark_program
refused "a change not committed" "changes not committed" uncommitted
version=$(sed -n '1s/^hoje (\([^)]*\)).*/\1/p' packaging/changelog)
sed -i "1s/^hoje ($version)/hoje (99.0.0)/" packaging/changelog
grep -q '^hoje (99.0.0)' packaging/changelog || fail "packaging/changelog: no version to raise"
refused "a new version that the README does not name" "README.md names hoje"
sed -i '1s/) [a-z]*;/) UNRELEASED;/' packaging/changelog
refused "a changelog entry left UNRELEASED" "the newest entry is UNRELEASED"
sed -i '/hoje-[0-9.]*-win64\.zip/d' README.md
refused "a README that does not name the .zip" "do not name hoje-"
# (After the first tarball's row, whichever the table's rows are.)
awk -v row="| MIPS | \`hoje-$version-linux-mips.tar.gz\` |" \
	'{ print } !done && /-linux-[^`]*\.tar\.gz` \|$/ { print row; done = 1 }' README.md >"$work/README.md"
cp "$work/README.md" README.md
refused "a README that names a tarball that no row makes" "name hoje-"

# A build killed by a signal, as by the out-of-memory killer, and while it
# runs, a second release in the same checkout.
mkdir "$work/bin"
cat >"$work/bin/cmake" <<EOF
#!/bin/sh
case " \$* " in *" --build --preset static-x86_64 "*)
	echo \$\$ >"$work/step.pid"
	: >"$work/reached"
	i=0
	while [ ! -e "$work/go" ] && [ \$i -lt 600 ]; do sleep 0.1; i=\$((i + 1)); done
	kill -KILL \$\$ ;;
esac
exec $(command -v cmake) "\$@"
EOF
chmod +x "$work/bin/cmake"
# start_release LOG: starts a release, its output in LOG, and waits until
# it reaches its static-x86_64 build; sets release to its pid.
start_release() {
	rm -f "$work/reached" "$work/go"
	PATH="$work/bin:$PATH" packaging/release >"$1" 2>&1 &
	release=$!
	i=0
	while [ ! -e "$work/reached" ] && [ $i -lt 600 ]; do sleep 0.1; i=$((i + 1)); done
	[ -e "$work/reached" ] ||
		{ touch "$work/go"; wait $release; cat "$1"; fail "the release never reached its static-x86_64 build"; }
}
start_release "$work/killed.log"
first=$release
if packaging/release >"$work/at-once.log" 2>&1; then
	touch "$work/go"
	fail "a second release in the same checkout succeeded while one ran"
fi
touch "$work/go"
grep -q "release: another release runs in this checkout (process $first)" "$work/at-once.log" ||
	{ cat "$work/at-once.log"; fail "a second release did not say that another one runs"; }
if wait $first; then
	fail "a release with a killed build succeeded"
fi
grep -q 'release: failed with status 137: cmake --build --preset static-x86_64 ' "$work/killed.log" ||
	{ cat "$work/killed.log"; fail "the release did not name the killed step"; }
[ ! -e build/dist ] || fail "build/dist is left after a killed build:" "$(ls build/dist)"

# The release itself killed while that build runs: by SIGTERM, the build
# ends with it; by SIGKILL, which it cannot see, the build runs on, and a
# release started meanwhile refuses, until the build has ended.
# (ended PID: true once PID has gone, or is a zombie that its new parent
# has still to reap, within 10 s.)
runs() {
	kill -0 "$1" 2>/dev/null && ! grep -q '^[0-9]* (.*) Z' "/proc/$1/stat" 2>/dev/null
}
ended() {
	i=0
	while runs "$1" && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
	! runs "$1"
}
for signal in TERM KILL; do
	start_release "$work/$signal.log"
	step=$(cat "$work/step.pid")
	kill -$signal $release
	wait $release 2>/dev/null || true
	if [ $signal = TERM ]; then
		ended "$step" || { touch "$work/go"; fail "the release's build ran on after SIGTERM ended the release"; }
		continue
	fi
	if packaging/release >"$work/at-once.log" 2>&1; then
		touch "$work/go"
		fail "a release succeeded while the build of a killed one ran on"
	fi
	grep -q "release: another release runs in this checkout" "$work/at-once.log" ||
		{ touch "$work/go"; cat "$work/at-once.log"; fail "a release did not say that the killed one's build runs"; }
	touch "$work/go"
	ended "$step" || fail "the killed release's build did not end"
done

cd /
rm -rf "$work"
echo "packaging/release: the same in another environment, whatever the checkout holds beyond its commit;" \
	"a new commit's after a build dated in the future; refuses a change not committed, a version that the README does not name, an UNRELEASED" \
	"entry and a README that does not name the release files; one at a time; stops at a killed build"
