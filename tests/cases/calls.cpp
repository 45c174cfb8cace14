// The calls that the program may make (calls.h): what the loader and the
// C library's start-up ask, the one write of the text, the close of
// standard output and the exit. The formats are strace's and qemu's: a
// change of either that breaks a case shows here first.

#include "calls.h"

#include <algorithm>
#include <cstdlib>

bool parse_call(std::string line, Call &call)
{
	line.erase(0, line.find_first_not_of("0123456789 "));
	const std::size_t open = line.find('(');
	if (open == std::string::npos || open == 0 || line[0] == '<')
		return false;
	call.name = line.substr(0, open);
	call.args = line.substr(open + 1);
	return call.name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") == std::string::npos;
}

bool any_of(const std::string &name, std::initializer_list<const char *> names)
{
	for (const char *n : names)
		if (name == n)
			return true;
	return false;
}

std::string first_argument(const Call &c)
{
	return c.args.substr(0, c.args.find_first_of(",)"));
}

bool writes_output(const Call &c)
{
	return any_of(c.name, {"write", "writev"}) && first_argument(c) == "1";
}

namespace {

// The call's argument `n`, counting from 0, as strace writes it (qemu
// writes none of the blanks).
std::string argument(const Call &c, std::size_t n)
{
	std::size_t start = 0;
	for (; n > 0; --n) {
		start = c.args.find(',', start);
		if (start == std::string::npos)
			return "";
		++start;
	}
	start = c.args.find_first_not_of(' ', start);
	return start == std::string::npos ? ""
	                                  : c.args.substr(start, c.args.find_first_of(",)", start) - start);
}

// Whether the loader may open the file that an open call names, read-only:
// its cache, and a shared library.
bool loader_opens(const Call &c)
{
	const std::size_t start = c.args.find('"'), end = c.args.find('"', start + 1);
	if (start == std::string::npos || end == std::string::npos)
		return false;
	const std::string path = c.args.substr(start + 1, end - start - 1);
	const std::string name = path.substr(path.rfind('/') + 1);
	const bool read_only =
		c.args.find("O_WRONLY") == std::string::npos && c.args.find("O_RDWR") == std::string::npos &&
		c.args.find("O_CREAT") == std::string::npos && c.args.find("O_TRUNC") == std::string::npos;
	return read_only && (path == "/etc/ld.so.cache" ||
	                     (name.rfind("lib", 0) == 0 && name.find(".so") != std::string::npos));
}

// Whether a call asks about a folder where the loader looks for a
// library, by its path: under /lib or /usr/lib. (Under qemu, the loader of
// another architecture, whose libraries this machine's cache of them may
// not name, searches its folders one by one.)
bool loader_searches(const Call &c)
{
	const std::string path = argument(c, 1);
	return first_argument(c) == "AT_FDCWD" &&
	       (path.rfind("\"/lib/", 0) == 0 || path.rfind("\"/usr/lib/", 0) == 0);
}

// The call's arguments without blanks, which strace writes and qemu does
// not.
std::string squeezed(const Call &c)
{
	std::string args = c.args;
	args.erase(std::remove(args.begin(), args.end(), ' '), args.end());
	return args;
}

// Whether the call reads the stack's limit, as strace writes it or qemu
// does (an older qemu writes numbers for names: RLIMIT_STACK is 3).
bool reads_stack_limit(const Call &c)
{
	const std::string args = squeezed(c);
	if (c.name == "prlimit64")
		return args.rfind("0,RLIMIT_STACK,NULL,", 0) == 0 || args.rfind("0,3,0,", 0) == 0;
	return any_of(c.name, {"getrlimit", "ugetrlimit"}) &&
	       any_of(first_argument(c), {"RLIMIT_STACK", "3"});
}

} // namespace

std::string not_allowed(const Call &c, CallsSoFar &so_far)
{
	const std::string fd = first_argument(c);
	const bool loader_file = fd.find_first_not_of("0123456789") == std::string::npos && fd.size() &&
	                         std::atoi(fd.c_str()) >= 3;
	const bool first = !so_far.any;
	so_far.any = true;
	if (writes_output(c))
		return ++so_far.writes == 1 ? "" : "writes the text again";
	if ((c.name == "close" && fd == "1") || any_of(c.name, {"exit_group", "exit"}))
		return "";
	if (so_far.writes > 0)
		return "asks for more after its write";
	if (c.name == "execve")
		return first ? "" : "starts a program";
	// The loader's and the start-up's: memory, the thread, the C library's
	// files, and the stack's limit, read.
	if (any_of(c.name, {"mmap", "mmap2"}) && any_of(argument(c, 4), {"0", "1", "2"}))
		return "maps a standard stream";
	if (any_of(c.name, {"brk", "mmap", "mmap2", "munmap", "mprotect", "arch_prctl", "set_thread_area",
	                    "set_tid_address", "set_robust_list", "rseq"}))
		return "";
	// A newer glibc's start-up on 64-bit ARM (Debian 13's) asks the
	// kernel's name; the program itself cannot, whose imports hold no
	// uname (*.imports).
	if (c.name == "uname")
		return "";
	if (any_of(c.name, {"open", "openat"}))
		return loader_opens(c) ? "" : "opens a file that is not the loader's";
	if (c.name == "access")
		return c.args.rfind("\"/etc/ld.so.preload\"", 0) == 0 ? "" : "looks for a file";
	if (any_of(c.name, {"faccessat", "faccessat2"}))
		return fd == "AT_FDCWD" && argument(c, 1) == "\"/etc/ld.so.preload\"" ? ""
		                                                                      : "looks for a file";
	if (any_of(c.name, {"read", "pread64", "newfstatat", "fstat", "fstat64", "statx", "close"})) {
		if (loader_file || loader_searches(c))
			return "";
		return any_of(fd, {"0", "1", "2"}) ? "asks about a standard stream"
		                                   : "asks about a file that is not the loader's";
	}
	if (any_of(c.name, {"prlimit64", "getrlimit", "ugetrlimit"}))
		return reads_stack_limit(c) ? "" : "sets a limit";
	// A newer glibc's start-up (Debian unstable's) takes a few random
	// bytes, without waiting for the kernel's pool.
	if (c.name == "getrandom") {
		// (qemu writes the flag as its number, 1.)
		const std::string args = squeezed(c);
		return args.find(",GRND_NONBLOCK)") != std::string::npos ||
		                       args.find(",1)") != std::string::npos
		               ? ""
		               : "waits for random bytes";
	}
	return "is not among the calls it may make";
}
