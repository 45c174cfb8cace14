#!/bin/sh
# Runs a Windows program under wine, in the prefix that WINEPREFIX names,
# once that prefix is made: one that a run left half made (cut short, or
# out of disk, while wine set it up) is made anew first, by
# wine-server.cmake, before the program runs. The cross-built harness's
# cases are listed through this script, before any test.
#
#   sh wine-run.sh CMAKE WINESERVER WINE PROGRAM [ARG...]
cmake=$1 wineserver=$2 wine=$3
shift 3
if [ ! -e "$WINEPREFIX/.hoje-ready" ]; then
	"$cmake" -DACTION=start "-DWINE=$wine" "-DWINESERVER=$wineserver" \
		-P "$(dirname "$0")/wine-server.cmake" >&2 || exit
fi
exec "$wine" "$@"
