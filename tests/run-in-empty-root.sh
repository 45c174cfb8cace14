#!/bin/sh
# Runs a program alone in an empty root folder, where nothing of the system
# is to be found: no loader, no library, no /dev, no /proc. It must write the
# text and exit 0; with standard output on a full device (opened outside the
# root), it must write the diagnostic and exit 1.
#
#   sh run-in-empty-root.sh PROGRAM
#
# It needs chroot: as root, or in a user namespace of its own (unshare -r).
# Where neither is allowed it exits 77: skipped.
set -u
program=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/hoje-root-XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
trap 'exit 1' HUP INT TERM
mkdir "$work/root" && cp "$program" "$work/root/hoje" || exit 1

if [ "$(id -u)" -eq 0 ] && chroot / true 2>/dev/null; then
	set -- chroot "$work/root" /hoje
elif unshare -r chroot / true 2>/dev/null; then
	set -- unshare -r chroot "$work/root" /hoje
else
	echo "skipped: neither chroot as root nor a user namespace (unshare -r) is allowed here"
	exit 77
fi

fail=0
# check WHAT STATUS STDOUT STDERR: the last run ended with that status and
# wrote that.
check() {
	out=$(cat "$work/out") err=$(cat "$work/err")
	if [ "$status" -ne "$2" ] || [ "$out" != "$3" ] || [ "$err" != "$4" ]; then
		echo "$1: status $status, standard output '$out', standard error '$err'"
		fail=1
	fi
}

"$@" >"$work/out" 2>"$work/err" </dev/null
status=$?
check text 0 "Hoje e quinta !" ""

: >"$work/out"
"$@" >/dev/full 2>"$work/err" </dev/null
status=$?
check "full device" 1 "" "hoje: write error: No space left on device"

[ "$fail" -eq 0 ] && echo "$program: runs alone in an empty root folder"
exit "$fail"
