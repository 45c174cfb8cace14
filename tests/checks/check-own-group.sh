#!/bin/sh
# Checks that own_group ends all that a check started: when the check ends,
# when the caller that ran own_group is killed (as CTest is, by a CI
# time-out), and when own_group itself is killed (as at a test's time-out),
# what left the check's group included; and that a check cannot signal
# every process of the user.
# The checks here run leaves_child, whose child sleeps for a minute.
# Skipped (77) where it cannot see which processes run.
#
#   sh check-own-group.sh OWN_GROUP LEAVES_CHILD
set -u
. "$(dirname "$0")/processes.sh"
require_process_list
own_group=$1 leaves_child=$2
fail=0

# waits_for WHAT TAG: waits up to 20 s until a process tagged TAG runs
# (WHAT=some) or none does (WHAT=none); false if it never comes to that.
# (Long enough for a loaded machine: 5 s were once too short there.)
waits_for() {
	i=0
	while [ $i -lt 400 ]; do
		left=$(tagged "$2")
		case $1,$left in some,?*|none,) return 0 ;; esac
		sleep 0.05
		i=$((i + 1))
	done
	return 1
}

# starts TAG: fails the check unless a process tagged TAG comes to run.
starts() {
	waits_for some "$1" && return
	echo "the check tagged $1 never started"
	fail=1
}

# ends WHEN TAG: fails the check unless nothing tagged TAG is left.
ends() {
	waits_for none "$2" && return
	printf 'own_group left processes running %s:\n%s\n' "$1" "$left"
	fail=1
}

# The check ends, and leaves leaves_child's child.
tag=own-group-done-$$
"$own_group" "$leaves_child" "$tag" >/dev/null
ends "after the check ended" "$tag"

# The check runs on, and its caller, or own_group itself, is killed.
check='"$0" "$1" && exec sleep 60'
tag=own-group-caller-$$
sh -c '"$@" & wait' sh "$own_group" sh -c "$check" "$leaves_child" "$tag" >/dev/null &
caller=$!
starts "$tag"
kill -KILL $caller
ends "after its caller was killed" "$tag"

# The caller killed before own_group has even started: own_group is
# another process's child by then.
tag=own-group-early-$$
sh -c '"$@" & kill -KILL $$' sh "$own_group" sh -c "$check" "$leaves_child" "$tag" >/dev/null
ends "after its caller was killed before it started" "$tag"

tag=own-group-killed-$$
"$own_group" sh -c "$check" "$leaves_child" "$tag" >/dev/null &
starts "$tag"
kill -KILL $!
ends "after it was killed" "$tag"

# What left the check's group (a program in a session of its own, whose
# child is orphaned) ends with it too.
tag=own-group-session-$$
"$own_group" sh -c 'setsid "$0" "$1" && exec sleep 60' "$leaves_child" "$tag" >/dev/null &
starts "$tag"
kill -KILL $!
ends "after it was killed, of a session of its own" "$tag"

# And a check cannot signal every process of the user.
if said=$("$own_group" sh -c 'kill -0 -1 2>&1 && echo "kill -0 -1 succeeded"' 2>&1); then
	printf 'a check may signal every process of the user:\n%s\n' "$said"
	fail=1
fi

[ "$fail" -eq 0 ] && echo "own_group ends what a check leaves, however it ends, and refuses kill(-1)"
exit "$fail"
