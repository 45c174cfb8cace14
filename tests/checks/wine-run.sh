#!/bin/sh
# Runs a Windows program under wine, in the prefix that WINEPREFIX names,
# once that prefix is made: one that a run left half made (cut short, or
# out of disk, while wine set it up) is made anew first, by
# wine-server.cmake, before the program runs. The cross-built harness's
# cases are listed through this script, before any test.
#
#   sh wine-run.sh CMAKE WINESERVER WINE PROGRAM [ARG...]
#
# Now and then wine's loader cannot start a program at all: it finds the
# address of the shared user data taken, says so on standard error (where
# WINEDEBUG leaves its "virtual" channel of errors on) and fails. Such a
# run is tried again, twice at most, saying so.
cmake=$1 wineserver=$2 wine=$3
shift 3
# (The script runs from the prefix's folder: from the root folder, CMake
# cuts the first letter of the paths in its messages.)
if [ ! -e "$WINEPREFIX/.hoje-ready" ]; then
	script=$(cd "$(dirname "$0")" && pwd)/wine-server.cmake
	(cd "$(dirname "$WINEPREFIX")" && exec "$cmake" -DACTION=start "-DWINE=$wine" \
		"-DWINESERVER=$wineserver" -P "$script") >&2 || exit
fi
out=$(mktemp) && err=$(mktemp) || exit
pid=""
trap 'rm -f "$out" "$err"' EXIT
# The program runs in a session of its own, and so in a process group of
# its own, which the programs that it starts (CreateProcess) share: a
# signal that ends this script ends that group, by SIGKILL, the program
# and all it started with it, a program it started suspended, not yet in
# a job that would end it, too. (Sent to the caller's group, the signal
# reaches this script alone.)
for sig in HUP INT TERM; do
	trap '[ -z "$pid" ] || kill -KILL -- -"$pid" 2>/dev/null; trap - '$sig'; kill -'$sig' $$' $sig
done
for try in 1 2 3; do
	setsid "$wine" "$@" >"$out" 2>"$err" &
	pid=$!
	status=0
	wait "$pid" || status=$?
	pid=""
	[ "$status" -ne 0 ] && [ ! -s "$out" ] && [ "$try" -lt 3 ] &&
		head -n 1 "$err" | grep -q 'wine: failed to map the shared user data' || break
	cat "$err" >&2
	echo "wine-run: wine did not start $1: trying again" >&2
done
cat "$out"
cat "$err" >&2
exit "$status"
