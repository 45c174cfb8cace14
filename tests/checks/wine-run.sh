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
# (The script runs from the prefix's folder: from the root folder, CMake
# cuts the first letter of the paths in its messages.)
if [ ! -e "$WINEPREFIX/.hoje-ready" ]; then
	script=$(cd "$(dirname "$0")" && pwd)/wine-server.cmake
	(cd "$(dirname "$WINEPREFIX")" && exec "$cmake" -DACTION=start "-DWINE=$wine" \
		"-DWINESERVER=$wineserver" -P "$script") >&2 || exit
fi
exec "$wine" "$@"
