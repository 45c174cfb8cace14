// The calls that the program may make, as strace lists them (or qemu's
// user mode, for a program that it runs): a reader of each line of the
// list, and the allow-list of the calls that the Calls cases check
// (calls.cpp).

#ifndef HOJE_TESTS_CALLS_H
#define HOJE_TESTS_CALLS_H

#include <initializer_list>
#include <string>

// A system call, as a line of the list names it and writes its arguments.
struct Call {
	std::string name, args;
};

// A line of `strace -f`, `[pid] name(arguments) = result`, as a call;
// false for a resumed or other line. qemu's lines are alike.
bool parse_call(std::string line, Call &call);

// Whether `name` is one of `names`.
bool any_of(const std::string &name, std::initializer_list<const char *> names);

// The first argument of a call, as strace writes it.
std::string first_argument(const Call &c);

// Whether the call writes to standard output.
bool writes_output(const Call &c);

// The calls that the program has made so far, as far as what it may do
// next depends on them.
struct CallsSoFar {
	bool any = false;
	int writes = 0;
};

// Why the call is not one the program may make, after those of so_far
// (which it counts in), or "" where it is.
std::string not_allowed(const Call &c, CallsSoFar &so_far);

#endif
