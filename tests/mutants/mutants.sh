#!/usr/bin/env bash
# Proves that the native tests catch each fault of the table mutants.tsv:
# builds a scratch copy of the sources natively, checks that the program
# as it is passes its native tests, then, for each mutant, changes
# src/main.cpp as its line says, builds again, and runs those tests again.
# Fails where a mutant passes them, where no failing test is one that its
# line names, or where a mutant does not build.
#
#   tests/mutants/mutants.sh [DIR]    (DIR, made anew: build/mutants)
#
# It needs what the native cases need, strace included: without it, the
# cases that catch some mutants are skipped, and those mutants pass.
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
program=$dir/src/src/main.cpp
original=$(cat "$program"; printf x)
original=${original%x}

cmake -S "$dir/src" -B "$dir/build" -DCMAKE_BUILD_TYPE=Release -DHOJE_REQUIRE_TESTS=ON >"$dir/configure.log" 2>&1 ||
	{ cat "$dir/configure.log"; fail "the scratch copy does not configure"; }

# tests LOG: builds the copy, and runs its native tests; false where a test
# fails, and LOG then names the failed tests.
tests() {
	cmake --build "$dir/build" --parallel "$jobs" >"$1" 2>&1 || return 2
	ctest --test-dir "$dir/build" -R '^native\.' --parallel "$jobs" >>"$1" 2>&1
}

tests "$dir/unchanged.log" || { cat "$dir/unchanged.log"; fail "the program as it is fails its native tests"; }

start=$(date +%s)
count=0
survived=()
while IFS=$'\t' read -r name fault caught texts; do
	case $name in '' | '#'*) continue ;; esac
	count=$((count + 1))
	mutant=$original
	IFS=$'\t' read -ra pairs <<<"$texts"
	((${#pairs[@]} % 2 == 0 && ${#pairs[@]})) || fail "$name: its texts do not come in pairs"
	for ((i = 0; i < ${#pairs[@]}; i += 2)); do
		find=$(printf '%b' "${pairs[i]}")
		replace=$(printf '%b' "${pairs[i + 1]}")
		rest=${mutant#*"$find"}
		[ "$rest" != "$mutant" ] || fail "$name: src/main.cpp does not hold: $find"
		[ "${rest#*"$find"}" = "$rest" ] || fail "$name: src/main.cpp holds more than once: $find"
		mutant=${mutant/"$find"/"$replace"}
	done
	printf '%s' "$mutant" >"$program"
	log=$dir/$name.log
	status=0
	tests "$log" || status=$?
	rm -f /tmp/hoje-mutant.log
	if ((status == 2)); then
		cat "$log"
		fail "$name: the mutant does not build"
	elif ((status == 0)); then
		survived+=("$name ($fault)")
		printf '%-22s survived: %s\n' "$name" "$fault"
		continue
	fi
	failed=$(sed -n 's/^[[:space:]]*[0-9]* - \([^ ]*\) (.*/\1/p' "$log")
	grep -q -E "^($caught)" <<<"$failed" ||
		fail "$name: no failing test matches '$caught'; these failed:" "$failed"
	printf '%-22s caught by %d tests, %s among them\n' "$name" "$(grep -c . <<<"$failed")" \
		"$(grep -m 1 -E "^($caught)" <<<"$failed")"
done <"$source/tests/mutants/mutants.tsv"
printf '%s' "$original" >"$program"

printf '%d mutants in %d s\n' "$count" "$(($(date +%s) - start))"
((${#survived[@]} == 0)) || fail "mutants that the tests do not catch:" "${survived[@]}"
