#!/bin/sh
# Runs a program alone in an empty root folder, where nothing of the system
# is to be found: no loader, no library, no /dev, no /proc. It must write
# TEXT and exit 0; with standard output on a full device (opened outside
# the root), it must write the diagnostic and exit 1.
#
#   sh run-in-empty-root.sh PROGRAM TEXT
#
# It needs chroot: as root, or in a user namespace of its own (unshare -r),
# and a temporary folder whose programs may run (not mounted noexec). Where
# it has neither it exits 77: skipped.
set -u
program=$1 text=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/hoje-root-XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
trap 'exit 1' HUP INT TERM
mkdir "$work/root" && cp "$program" "$work/root/hoje" || exit 1
printf '%s' "$text" >"$work/text"
printf 'hoje: write error: No space left on device\n' >"$work/diagnostic"
: >"$work/nothing"

# A program that cannot be run from the folder at all: the shell says 126.
"$work/root/hoje" >/dev/null 2>&1
if [ $? -eq 126 ]; then
	echo "skipped: programs cannot run from $work (a folder mounted noexec?); set TMPDIR to another"
	exit 77
fi

# chroot is in /usr/sbin, which a user's PATH may lack.
chroot=$(PATH=$PATH:/usr/sbin:/sbin command -v chroot) || {
	echo "skipped: chroot not found (Debian: coreutils)"
	exit 77
}
if [ "$(id -u)" -eq 0 ] && "$chroot" / true 2>/dev/null; then
	set -- "$chroot" "$work/root" /hoje
elif said=$(unshare -r "$chroot" / true 2>&1); then
	set -- unshare -r "$chroot" "$work/root" /hoje
else
	echo "skipped: neither chroot as root nor a user namespace (unshare -r) is allowed here: $said"
	exit 77
fi

fail=0
# check WHAT STATUS STDOUT STDERR: the last run ended with that status and
# wrote, byte for byte, the contents of the files STDOUT and STDERR.
check() {
	if [ "$status" -ne "$2" ] || ! cmp -s "$work/out" "$3" || ! cmp -s "$work/err" "$4"; then
		echo "$1: status $status, standard output '$(cat "$work/out")', standard error '$(cat "$work/err")'"
		fail=1
	fi
}

"$@" >"$work/out" 2>"$work/err" </dev/null
status=$?
check text 0 "$work/text" "$work/nothing"

: >"$work/out"
"$@" >/dev/full 2>"$work/err" </dev/null
status=$?
check "full device" 1 "$work/nothing" "$work/diagnostic"

[ "$fail" -eq 0 ] && echo "$program: runs alone in an empty root folder"
exit "$fail"
