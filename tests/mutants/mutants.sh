#!/usr/bin/env bash
# Proves that the tests catch each fault of the table mutants.tsv: builds a
# scratch copy of the sources, checks that it passes the tests that the
# mutants name, then, for each mutant, changes a file of the copy as its
# line says, builds again, and runs those tests again. Fails where a
# mutant passes them, where no failing test is one that its line names, or
# where a mutant does not build.
#
#   tests/mutants/mutants.sh [DIR]    (DIR, made anew: build/mutants)
#
# A mutant's tests are those that its line names, run in a tree chosen by
# the builds they are of (the first word of each test name: native,
# package, static-aarch64, ...): native and package ones in a tree of the
# native program and its packages; the others in a tree of every build,
# made only where a mutant needs it. Each tree first passes, unchanged,
# every test that its mutants name. A mutant whose line names
# `configure:REGEX` is caught where the test preset, configured as CI
# configures it, fails with a message that REGEX matches.
#
# It needs what those cases need, strace and libfaketime included: without
# them, the cases that catch some mutants are skipped, and those mutants
# pass.
set -euo pipefail
cd "$(dirname "$0")/../.."
source=$PWD
dir=${1:-build/mutants}
jobs=$(getconf _NPROCESSORS_ONLN 2>/dev/null || echo 2)

fail() {
	printf 'mutants: %s\n' "$@" >&2
	exit 1
}
command -v strace >/dev/null || fail "strace not found (Debian: strace): the cases that catch some mutants need it"

rm -rf "$dir"
mkdir -p "$dir/src"
for path in CMakeLists.txt CMakePresets.json LICENSE README.md cmake doc packaging src tests; do
	cp -R "$source/$path" "$dir/src/"
done
# The cases at other dates are required; the Windows and static cases
# are not, where the caller requires them (CI does): a native tree
# registers none, and a configure: mutant requires them itself.
export HOJE_REQUIRE_FAKETIME=ON
unset HOJE_REQUIRE_WINDOWS HOJE_REQUIRE_STATIC

# make_tree KIND TREE: configures the folder TREE as a tree of KIND,
# native (the native program and its packages) or every (every build).
make_tree() {
	local every=OFF
	[ "$1" = native ] || every=ON
	cmake -S "$dir/src" -B "$dir/$2" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON -DHOJE_REQUIRE_TESTS=ON \
		-DHOJE_TEST_PACKAGES=ON -DHOJE_TEST_EVERY_BUILD=$every >"$dir/configure-$2.log" 2>&1
}

# tree_of CAUGHT: the kind of tree, native or every, for the tests that
# CAUGHT names: the builds it names (the first word of each test name), a
# tree of every build for any but the native program's and its packages'.
tree_of() {
	local builds
	builds=$({ grep -o -E '(^|[|(])[a-z0-9_-]+\\\.' <<<"$1" || true; } | sed 's/^[|(]//; s/\\\.$//' | sort -u)
	if [[ $builds =~ static|deb-|windows|win32 ]]; then echo every; else echo native; fi
}

# The tests that each kind of tree's mutants name, all of them.
declare -A named=()
while IFS=$'\t' read -r name _ _ caught _; do
	case $name in '' | '#'*) continue ;; esac
	[[ $caught != configure:* ]] || continue
	tree=$(tree_of "$caught")
	named[$tree]+="${named[$tree]:+|}$caught"
done <"$source/tests/mutants/mutants.tsv"

# configure KIND: configures the tree of that kind once, and checks that
# the sources as they are pass every test that its mutants name.
configured=" "
configure() {
	[[ $configured == *" $1 "* ]] && return
	make_tree "$1" "$1" || { cat "$dir/configure-$1.log"; fail "the scratch copy does not configure"; }
	configured+="$1 "
	tests "$1" "^(${named[$1]})" "$dir/unchanged-$1.log" ||
		{ cat "$dir/unchanged-$1.log"; fail "the sources as they are fail their tests"; }
}

# tests TREE REGEX LOG: builds the tree, and runs its tests that REGEX
# matches; false where a test fails, and LOG then names the failed tests.
tests() {
	cmake --build "$dir/$1" --parallel "$jobs" >"$3" 2>&1 || return 2
	ctest --test-dir "$dir/$1" -R "$2" --no-tests=error --parallel "$jobs" >>"$3" 2>&1
}

# registers TREE REGEX: whether the tree registers a test that REGEX
# matches. A mutant none of whose tests a tree can register here, where
# this machine cannot run them (a kernel that runs no 32-bit x86 program,
# and so no 32-bit wine), is named with what the tree says it did not
# register and why (its not-run-here.txt), and not counted.
registers() {
	local listed
	# (Not piped into grep -q, which would end the listing early: with
	# pipefail, CTest's SIGPIPE would then say that nothing matched.)
	listed=$(ctest --test-dir "$dir/$1" -N -R "$2" 2>/dev/null || true)
	grep -q '^ *Test *#' <<<"$listed"
}
start=$(date +%s)
count=0
survived=()
not_run=()
while IFS=$'\t' read -r name fault file caught texts; do
	case $name in '' | '#'*) continue ;; esac
	count=$((count + 1))
	target=$dir/src/$file
	[ -f "$target" ] || fail "$name: no file $file"
	original=$(cat "$target"; printf x)
	original=${original%x}
	mutant=$original
	IFS=$'\t' read -ra pairs <<<"$texts"
	((${#pairs[@]} % 2 == 0 && ${#pairs[@]})) || fail "$name: its texts do not come in pairs"
	for ((i = 0; i < ${#pairs[@]}; i += 2)); do
		find=$(printf '%b' "${pairs[i]}")
		replace=$(printf '%b' "${pairs[i + 1]}")
		rest=${mutant#*"$find"}
		[ "$rest" != "$mutant" ] || fail "$name: $file does not hold: $find"
		[ "${rest#*"$find"}" = "$rest" ] || fail "$name: $file holds more than once: $find"
		mutant=${mutant/"$find"/"$replace"}
	done
	tree=$(tree_of "$caught")
	log=$dir/$name.log
	status=0
	[[ $caught == configure:* ]] || configure "$tree"
	if [[ $caught != configure:* ]] && ! registers "$tree" "^($caught)"; then
		why=$(cat "$dir/$tree/not-run-here.txt" 2>/dev/null || true)
		[ -n "$why" ] || fail "$name: no test of its tree matches '$caught'"
		not_run+=("$name: no test of '$caught' runs on this machine; its tree skips: ${why//$'\n'/; }")
		printf '%-24s not run here\n' "$name"
		continue
	fi
	printf '%s' "$mutant" >"$target"
	# A change to a file that a configure of the tree read (an option's
	# default, say) takes a tree configured afresh, which is then
	# removed. A script that only the build or a check runs (cmake -P) is
	# read again where it runs: the Makefile generator's lists of each
	# configure's inputs, the tree's and its sub-builds', do not name it.
	case $file in
	*.cmake | */CMakeLists.txt | CMakeLists.txt)
		lists=$(find "$dir/$tree" -path '*/CMakeFiles/Makefile.cmake' -print -quit 2>/dev/null || true)
		read_by=$(find "$dir/$tree" -path '*/CMakeFiles/Makefile.cmake' \
			-exec grep -l -F "\"$(cd "$dir/src" && pwd -P)/$file\"" {} + 2>/dev/null || true)
		if [ -z "$lists" ] || [ -n "$read_by" ]; then
			make_tree "$tree" "$name" || { cat "$dir/configure-$name.log"; fail "$name: the mutant does not configure"; }
		fi
		;;
	esac
	if [[ $caught == configure:* ]]; then
		caught=${caught#configure:}
		HOJE_REQUIRE_WINDOWS=ON HOJE_REQUIRE_STATIC=ON HOJE_REQUIRE_PACKAGES=ON cmake --preset test -S "$dir/src" -B "$dir/configure" \
			>"$log" 2>&1 || status=1
		rm -rf "$dir/configure"
		failed=$(grep -E -o "$caught" "$log" || true)
	else
		# (The tree configured afresh, where there is one.)
		[ ! -d "$dir/$name" ] || tree=$name
		tests "$tree" "^($caught)" "$log" || status=$?
		[ "$tree" != "$name" ] || rm -rf "${dir:?}/$name"
		failed=$(sed -n 's/^[[:space:]]*[0-9]* - \([^ ]*\) (.*/\1/p' "$log")
	fi
	printf '%s' "$original" >"$target"
	rm -f /tmp/hoje-mutant.log
	if ((status == 2)); then
		cat "$log"
		fail "$name: the mutant does not build"
	elif ((status == 0)); then
		survived+=("$name ($fault)")
		printf '%-24s survived: %s\n' "$name" "$fault"
		continue
	fi
	grep -q -E "^($caught)" <<<"$failed" ||
		fail "$name: no failing test matches '$caught'; these failed:" "$failed"
	printf '%-24s caught by %d tests, %s among them\n' "$name" "$(grep -c . <<<"$failed")" \
		"$(grep -m 1 -E "^($caught)" <<<"$failed")"
done <"$source/tests/mutants/mutants.tsv"

printf '%d mutants in %d s\n' "$count" "$(($(date +%s) - start))"
((${#not_run[@]} == 0)) || printf 'mutants: not run here: %s\n' "${not_run[@]}"
((${#survived[@]} == 0)) || fail "mutants that the tests do not catch:" "${survived[@]}"
