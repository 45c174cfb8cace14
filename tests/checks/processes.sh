# Sourced by the checks that must see which processes run.

# require_process_list: exits 77 (skipped), saying why, where the check
# cannot tell which processes run: no /proc and no ps (procps is not in
# Debian's container images).
require_process_list() {
	[ -r /proc/self/cmdline ] || command -v ps >/dev/null 2>&1 || {
		echo "skipped: neither /proc nor ps (Debian: procps) shows which processes run"
		exit 77
	}
}

# tagged TAG: prints the command line of each running process whose
# command line holds TAG, a line each: from /proc where there is one, else
# from ps.
tagged() {
	if [ -r /proc/self/cmdline ]; then
		# (grep's own command line holds TAG, and it may be among the files:
		# it has gone, as others may have, when its file is read.)
		for f in $(grep -l -z -F -e "$1" /proc/[0-9]*/cmdline 2>/dev/null); do
			{ tr '\0' ' ' <"$f" && echo; } 2>/dev/null
		done
	else
		all=$(ps -A -o args=) || return 1
		printf '%s\n' "$all" | while IFS= read -r line; do
			case $line in *"$1"*) printf '%s\n' "$line" ;; esac
		done
	fi
}
