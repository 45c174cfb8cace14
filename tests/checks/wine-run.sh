#!/bin/sh
# Runs a Windows program under wine, in the prefix that WINEPREFIX names,
# once that prefix is made: one that a run left half made (cut short, or
# out of disk, while wine set it up) is made anew first, by
# wine-server.cmake, before the program runs. The cross-built harness's
# cases are listed through this script, before any test.
#
#   sh wine-run.sh CMAKE WINESERVER WINE PROGRAM [ARG...]
#
# Now and then wine ends a program at once, with a status that is not 0
# and nothing on either stream. The harness, which this runs, writes
# something before any such status: a run so ended is wine's, and is tried
# again, twice at most, saying so.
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
# A signal that ends this script ends the program too, by SIGTERM: a
# program that a script starts in the background ignores SIGINT.
for sig in HUP INT TERM; do
	trap '[ -z "$pid" ] || kill -TERM "$pid" 2>/dev/null; trap - '$sig'; kill -'$sig' $$' $sig
done
for try in 1 2 3; do
	"$wine" "$@" >"$out" 2>"$err" &
	pid=$!
	status=0
	wait "$pid" || status=$?
	pid=""
	[ "$status" -ne 0 ] && [ ! -s "$out" ] && [ ! -s "$err" ] && [ "$try" -lt 3 ] || break
	echo "wine-run: wine ended $1 with status $status and no output: trying again" >&2
done
cat "$out"
cat "$err" >&2
exit "$status"
