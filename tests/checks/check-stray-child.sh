#!/bin/sh
# Checks that the harness keeps its time limit whatever the program leaves
# behind: given a program (leaves_child) that writes the text, leaves a
# child that holds its standard output open, and exits 0, the case must
# fail at once, saying that the output was held open after the exit and
# naming what was left running, and the child must be ended with it. Skipped (77) where it cannot see which
# processes run.
#
#   sh check-stray-child.sh LEAVES_CHILD ROW HARNESS...
#
# HARNESS is the harness's command, with a launcher (wine, say) before it
# where it is not native; ROW its build's row (cases/process.h), as the
# harness names it.
set -u
. "$(dirname "$0")/processes.sh"
require_process_list
leaves_child=$1
row=$2
shift 2
tag=stray-child-$$
start=$(date +%s)
out=$(LEAVES_CHILD_TAG=$tag "$@" --gtest_filter=Hoje/Runs.WriteTheTextAndExit0/NoArguments \
	"--row=$row" -- "$leaves_child" 2>&1)
status=$?
elapsed=$(($(date +%s) - start))
fail=0
if [ "$status" -eq 0 ]; then
	echo "the case passed, with the program's output held open"
	fail=1
fi
case $out in
*"output held open after exit: 1"*) ;;
*) echo "the case did not say that the output was held open after the exit"; fail=1 ;;
esac
case $out in
*'left running: ""'*) echo "the case did not name what the program left running"; fail=1 ;;
esac
if [ "$elapsed" -gt 10 ]; then
	echo "the case took ${elapsed} s: it waited on the child"
	fail=1
fi
left=$(tagged "$tag")
if [ -n "$left" ]; then
	echo "the child outlived the case:"
	printf '%s\n' "$left"
	fail=1
fi
[ "$fail" -eq 0 ] && echo "a child left holding the output is reported, and ended, in ${elapsed} s" ||
	printf '%s\n' "$out"
exit "$fail"
