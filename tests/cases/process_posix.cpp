// The POSIX side of the process layer (process.h): the program runs as a
// child made by fork and exec, its standard streams on pipes, files,
// devices or a pseudo-terminal. The cases that count write calls run it
// under strace, or, for a Windows program run under wine (the command
// `env NAME=VALUE... WINE PROGRAM`), with wine's call trace on; traces.cpp
// reads the traces.

#include "../fixtures/refuse_kill_all.h"
#include "process.h"
#include "traces.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

extern char **environ;

namespace {

namespace fs = std::filesystem;

// The process group of the case that runs, if one does: an interrupted
// harness ends it before it ends itself, so that nothing of the case
// outlives the run.
volatile std::sig_atomic_t running_group = 0;

// libfaketime, preloaded into a program at another date, keeps a semaphore
// and a little shared memory in /dev/shm, named after the program's
// process, and removes them as the program exits: a program killed by a
// signal leaves them, and a later process of that number fails to start
// under libfaketime. The harness removes them once such a program has
// ended, before it reaps it, while the number is still the program's.
volatile std::sig_atomic_t faketime_pid = 0;
char faketime_files[2][64];

// (0: none was.)
void note_faketime_files(pid_t pid)
{
	std::snprintf(faketime_files[0], sizeof faketime_files[0], "/dev/shm/faketime_shm_%ld",
	              static_cast<long>(pid));
	std::snprintf(faketime_files[1], sizeof faketime_files[1], "/dev/shm/sem.faketime_sem_%ld",
	              static_cast<long>(pid));
	faketime_pid = pid;
}

// Removes them, where the program that ended was given libfaketime; safe
// in a signal handler.
void remove_faketime_files()
{
	if (faketime_pid == 0)
		return;
	::unlink(faketime_files[0]);
	::unlink(faketime_files[1]);
	faketime_pid = 0;
}

// Waits until the child `pid` has ended, without reaping it.
void wait_unreaped(pid_t pid)
{
	siginfo_t info = {};
	while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
	}
}

extern "C" void end_case_and_die(int sig)
{
	if (running_group > 0) {
		::kill(-static_cast<pid_t>(running_group), SIGKILL);
		if (faketime_pid > 0) {
			wait_unreaped(faketime_pid);
			remove_faketime_files();
		}
	}
	::signal(sig, SIG_DFL);
	::raise(sig);
}

// Forks a child in a process group of its own, the running group, which
// the harness's end ends, and which ends itself if the harness is killed,
// even before the child could hear of it: the signals that end the harness
// wait until it knows the group, and, with `faketime`, that the child is
// given libfaketime, whose files it then removes (note_faketime_files).
// With `session`, the group leads a session of its own too, as a
// terminal's login shell does. Returns as fork does; throws where fork
// fails.
pid_t fork_running_group(bool session = false, bool faketime = false)
{
	sigset_t ending, before;
	sigemptyset(&ending);
	for (int sig : {SIGINT, SIGTERM, SIGHUP})
		sigaddset(&ending, sig);
	::sigprocmask(SIG_BLOCK, &ending, &before);
	const pid_t harness = ::getpid();
	const pid_t pid = ::fork();
	if (pid < 0) {
		const int error = errno;
		::sigprocmask(SIG_SETMASK, &before, nullptr);
		throw std::runtime_error(std::string("fork: ") + std::strerror(error));
	}
	if (pid == 0) {
		if (session)
			::setsid();
		else
			::setpgid(0, 0);
#ifdef __linux__
		::prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
		if (::getppid() != harness)
			::_exit(126);
		::sigprocmask(SIG_SETMASK, &before, nullptr);
		return 0;
	}
	// (A session's leader cannot be moved: it makes its group itself.)
	if (!session)
		::setpgid(pid, pid);
	running_group = pid;
	note_faketime_files(faketime ? pid : 0);
	::sigprocmask(SIG_SETMASK, &before, nullptr);
	return pid;
}

// Ends the running group, and all of it.
void end_running_group(pid_t pid)
{
	::kill(-pid, SIGKILL);
	running_group = 0;
}

// A file descriptor closed when it goes out of scope.
class Fd {
public:
	Fd() = default;
	explicit Fd(int fd) : fd_(fd) {}
	Fd(Fd &&other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
	Fd &operator=(Fd &&other) noexcept
	{
		std::swap(fd_, other.fd_);
		return *this;
	}
	~Fd() { reset(); }
	int get() const { return fd_; }
	void reset()
	{
		if (fd_ >= 0)
			::close(fd_);
		fd_ = -1;
	}

private:
	int fd_ = -1;
};

struct Pipe {
	Fd read, write;
};

Pipe make_pipe()
{
	int fds[2];
	if (::pipe2(fds, O_CLOEXEC) != 0)
		throw std::runtime_error(std::string("pipe2: ") + std::strerror(errno));
	return {Fd(fds[0]), Fd(fds[1])};
}

Fd open_file(const std::string &path, int flags)
{
	int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0644);
	if (fd < 0)
		throw std::runtime_error("open " + path + ": " + std::strerror(errno));
	return Fd(fd);
}

// Fills a pipe with a few bytes, which it holds without a reader.
void fill(int fd, const std::string &data)
{
	if (::write(fd, data.data(), data.size()) != static_cast<ssize_t>(data.size()))
		throw std::runtime_error(std::string("write: ") + std::strerror(errno));
}

// What became of a child while its output pipes were read.
struct Waited {
	bool exited = false;    // it ended, within the time limit
	bool held_open = false; // its output stayed open after that
	int wstatus = 0;
	struct rusage usage = {}; // what it cost, and what it reaped did
};

// Reads the child's output pipes into `out` and `err` until both reach end
// of file, and reaps the child `pid` meanwhile, calling `exited` once it
// has ended. Stops at the deadline, or kAfterExit after the child ended
// with a pipe still open: something it left behind holds it.
template <class Clock, class Exited>
Waited drain_and_wait(pid_t pid, int out_fd, std::string &out, int err_fd, std::string &err,
                      typename Clock::time_point deadline, Exited exited)
{
	Waited w;
	struct pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
	std::string *sinks[2] = {&out, &err};
	for (;;) {
		siginfo_t info = {};
		if (!w.exited &&
		    ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
		    info.si_pid == pid) {
			remove_faketime_files();
			while (::wait4(pid, &w.wstatus, 0, &w.usage) < 0 && errno == EINTR) {
			}
			w.exited = true;
			deadline = std::min(deadline, Clock::now() + kAfterExit);
			exited();
		}
		nfds_t open = 0;
		for (auto &p : fds)
			open += p.fd >= 0;
		if (open == 0 && w.exited)
			return w;
		auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
		if (left.count() <= 0) {
			w.held_open = w.exited;
			return w;
		}
		// Woken by output, or soon enough to see the child end.
		int n = ::poll(fds, 2, static_cast<int>(std::min<long long>(left.count(), 10)));
		if (n < 0 && errno != EINTR)
			throw std::runtime_error(std::string("poll: ") + std::strerror(errno));
		for (int i = 0; i < 2 && n > 0; ++i) {
			if (fds[i].fd < 0 || fds[i].revents == 0)
				continue;
			char buf[4096];
			ssize_t got = ::read(fds[i].fd, buf, sizeof buf);
			if (got > 0)
				sinks[i]->append(buf, static_cast<std::size_t>(got));
			else if (got == 0 || errno != EINTR)
				fds[i].fd = -1;
		}
	}
}

// A pseudo-terminal: `read` is its master side, `write` the terminal that
// the program gets.
Pipe make_terminal()
{
	Fd master(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
	if (master.get() < 0 || ::grantpt(master.get()) != 0 || ::unlockpt(master.get()) != 0)
		throw std::runtime_error(std::string("pseudo-terminal: ") + std::strerror(errno));
	Fd terminal = open_file(::ptsname(master.get()), O_RDWR | O_NOCTTY);
	return {std::move(master), std::move(terminal)};
}

// A connected pair of stream sockets, of which the program gets `write`.
Pipe make_socket()
{
	int fds[2];
	if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
		throw std::runtime_error(std::string("socketpair: ") + std::strerror(errno));
	return {Fd(fds[0]), Fd(fds[1])};
}

// Opens what an output stream of the program goes to; `reader` gets the
// side that the test reads, if there is one.
Fd open_output(Output kind, const std::string &file, Fd &reader)
{
	Pipe p;
	switch (kind) {
	case Output::pipe:
	case Output::socket:
	case Output::terminal:
		p = kind == Output::pipe     ? make_pipe()
		    : kind == Output::socket ? make_socket()
		                             : make_terminal();
		reader = std::move(p.read);
		return std::move(p.write);
	case Output::file:
	case Output::fails_at_write:
	case Output::fails_at_close:
		return open_file(file, O_WRONLY | O_CREAT | O_TRUNC);
	case Output::appended:
	case Output::after_data: {
		Fd fd = open_file(file,
		                  O_WRONLY | O_CREAT | O_TRUNC | (kind == Output::appended ? O_APPEND : 0));
		fill(fd.get(), kEarlierData);
		return fd;
	}
	case Output::null:
		return open_file("/dev/null", O_WRONLY);
	case Output::full:
		return open_file("/dev/full", O_WRONLY);
	case Output::broken_pipe:
		return make_pipe().write;
	case Output::closed:
		break;
	}
	return Fd();
}

// Wine writes its call trace to its Unix standard error, which it also makes
// the program's. A traced Windows case that wants standard error on a
// device runs the program through cmd, which opens the device NUL for it,
// and keeps Unix standard error on a pipe for the trace.
bool cmd_opens_nul(const Options &options)
{
	return options.trace && g_harness.platform == Platform::windows && options.error == Output::null;
}

// What strace says of itself, asked once, of strace tracing itself: why
// it cannot trace here, or "" where it can (a container's seccomp profile,
// Yama's ptrace_scope, or a tracer already on the harness may forbid
// ptrace, and strace then fails at once and says why); and whether it can
// show each call's stack (-k: its version names a stack-trace library).
struct StraceHere {
	std::string refusal;
	bool stacks = false;
};

// Whether the row meets a need with the tool of this name.
bool by(const std::string &need, const char *tool)
{
	const auto &how = g_harness.how(need);
	return !how.empty() && how[0] == tool;
}

// The strace that the row names for its needs: the same for each.
std::string row_strace()
{
	for (const char *need : {"fail-write", "fail-close", "write-count", "call-list"})
		if (by(need, "strace"))
			return g_harness.tool(need);
	return "";
}

const StraceHere &strace_here()
{
	static const StraceHere here = [] {
		const std::string strace = row_strace();
		Pipe said_pipe = make_pipe();
		Fd null = open_file("/dev/null", O_RDWR);
		std::string words[] = {strace, "-qq", "-o", "/dev/null", "--", strace, "-V"};
		std::vector<char *> argv;
		for (auto &w : words)
			argv.push_back(w.data());
		argv.push_back(nullptr);
		const pid_t pid = fork_running_group();
		if (pid == 0) {
			if (::dup2(null.get(), 0) < 0 || ::dup2(said_pipe.write.get(), 1) < 0 ||
			    ::dup2(said_pipe.write.get(), 2) < 0)
				::_exit(126);
			::execv(argv[0], argv.data());
			::_exit(127);
		}
		said_pipe.write.reset();
		std::string said;
		char buf[4096];
		for (ssize_t got; (got = ::read(said_pipe.read.get(), buf, sizeof buf)) != 0;) {
			if (got > 0)
				said.append(buf, static_cast<std::size_t>(got));
			else if (errno != EINTR)
				break;
		}
		int wstatus = 0;
		while (::waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
		}
		end_running_group(pid);
		StraceHere h;
		if (WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0) {
			h.stacks = said.find("stack-trace=") != std::string::npos;
			return h;
		}
		std::string line = said.substr(0, said.find('\n'));
		h.refusal = "strace cannot trace here (a seccomp profile, ptrace_scope or another tracer "
		            "forbids ptrace): " +
		            (line.empty() ? std::string("it failed") : line);
		return h;
	}();
	return here;
}

// Whether a case that lists the program's calls lists each call's stack:
// where the row says that strace can unwind its program (one that the
// harness's C library runs), and this strace can.
bool shows_stacks()
{
	return by("call-list", "strace") && g_harness.can.count("stacks") && strace_here().stacks;
}

// Whether the case's output file fails, at its write or its close.
bool output_fails(const Options &options)
{
	return options.output == Output::fails_at_write || options.output == Output::fails_at_close;
}

// The words to execute for a case: the command, traced if the case asks,
// or under strace making the write or the close of its output file
// `out_file` fail.
std::vector<std::string> command_for(const Options &options, const std::string &trace_file,
                                     const std::string &out_file)
{
	std::vector<std::string> words;
	// LeakSanitizer, in a build with the sanitizers, refuses to run under
	// ptrace and says so: its check is off in the traced runs alone.
	if (output_fails(options)) {
		// (musl's standard output writes with writev, glibc's with write.)
		const bool at_write = options.output == Output::fails_at_write;
		const std::string call = at_write ? "write,writev" : "close";
		words = {g_harness.tool(at_write ? "fail-write" : "fail-close"),
		         "-qq",
		         "-o",
		         "/dev/null",
		         "-P",
		         out_file,
		         "-e",
		         "trace=" + call,
		         "-e",
		         "inject=" + call + ":error=" + std::to_string(options.failure),
		         "-E",
		         "ASAN_OPTIONS=detect_leaks=0",
		         "--"};
	} else if (options.trace && by("write-count", "strace"))
		words = {g_harness.tool("write-count"),
		         "-qq",
		         "-o",
		         trace_file,
		         "-e",
		         "trace=write,writev,pwrite64,pwritev,pwritev2",
		         "-E",
		         "ASAN_OPTIONS=detect_leaks=0",
		         "--"};
	else if (options.calls && by("call-list", "strace")) {
		words = {g_harness.tool("call-list"),   "-f", "-qq", "-o", trace_file, "-E",
		         "ASAN_OPTIONS=detect_leaks=0", "--"};
		// Each call's stack, where strace can unwind the program's.
		if (shows_stacks())
			words.insert(words.begin() + 1, "-k");
	}
	// At another date, a static program runs under an emulator, whose
	// clock libfaketime sets (the row names it after the library): none
	// reaches a static program's own.
	const auto &clock = g_harness.how("clock");
	if (!options.date.empty() && clock.size() > 2)
		words.insert(words.end(), clock.begin() + 2, clock.end());
	words.insert(words.end(), g_harness.launcher.begin(), g_harness.launcher.end());
	// qemu's user mode lists the calls of the program it runs.
	if (options.calls && by("call-list", "qemu"))
		words.insert(words.end(), {"-d", "strace", "-D", trace_file});
	// Started by name: the name it has in its folder, which the case puts
	// first on PATH.
	std::string program = g_harness.command.back();
	if (options.by_name)
		program = fs::path(program).filename().string();
	// Wine traces every call across a library boundary, and names the
	// thread that loads each file.
	const bool relay = options.trace && by("write-count", "relay");
	if (relay) {
		for (auto &w : words)
			if (w.rfind("WINEDEBUG=", 0) == 0)
				w = "WINEDEBUG=+relay,+loaddll";
	}
	if (relay && cmd_opens_nul(options)) {
		std::replace(program.begin(), program.end(), '/', '\\');
		words.insert(words.end(), {"cmd", "/c", "Z:" + program}); // wine's drive for the Unix root
	} else
		words.push_back(program);
	words.insert(words.end(), options.args.begin(), options.args.end());
	if (relay && cmd_opens_nul(options))
		words.push_back("2>NUL");
	return words;
}

// The program's environment: the harness's, or none. A library that the
// caller preloads (libfaketime, under reprotest) may open a file before
// main, and so take the lowest free descriptor: a standard stream that
// the case leaves closed; and its calls (libfaketime's shared memory)
// would be taken for the program's. Where a case closes a stream, or lists
// the program's calls, the program runs without the preloaded libraries.
//
// Over it, the case's variables; at another date, libfaketime preloaded
// to show it (and the sanitizers' runtime told not to mind that it loads
// first); started by name, the program's folder first on PATH. Returns
// the NAME=VALUE strings.
std::vector<std::string> environment_for(const Options &options)
{
	std::vector<std::string> env;
	const bool alone = options.calls || options.input == Input::closed ||
	                   options.output == Output::closed || options.error == Output::closed;
	for (char **e = environ; !options.empty_environment && *e; ++e) {
		if (!(alone && std::strncmp(*e, "LD_PRELOAD=", 11) == 0))
			env.emplace_back(*e);
	}
	std::vector<std::string> over = options.env;
	if (!options.date.empty()) {
		over.insert(over.end(),
		            {"LD_PRELOAD=" + g_harness.tool("clock"), "FAKETIME=" + options.date});
		if (g_harness.sanitizers)
			over.emplace_back("ASAN_OPTIONS=verify_asan_link_order=0");
	}
	if (options.by_name) {
		const char *path = std::getenv("PATH");
		over.push_back("PATH=" + fs::path(g_harness.command.back()).parent_path().string() + ":" +
		               (path ? path : "/usr/bin:/bin"));
	}
	for (const auto &variable : over) {
		const std::string name = variable.substr(0, variable.find('=') + 1);
		env.erase(std::remove_if(
				  env.begin(), env.end(),
				  [&](const std::string &e) { return e.compare(0, name.size(), name) == 0; }),
		          env.end());
		if (variable.size() > name.size())
			env.push_back(variable);
	}
	return env;
}

// A running process as /proc shows it: its parent, its group, and its
// command line; `exists` is false where /proc does not show it.
struct ProcessInfo {
	bool exists = false;
	bool ended = false; // a zombie, whose parent has yet to reap it
	pid_t pid = 0, parent = 0, group = 0;
	std::string command;
};

// A file of /proc, or "": its process may be gone before it is read, and
// its read then fail.
std::string read_proc(const std::string &path)
{
	std::string text;
	const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
	if (fd < 0)
		return text;
	char buf[4096];
	for (ssize_t got; (got = ::read(fd, buf, sizeof buf)) > 0;)
		text.append(buf, static_cast<std::size_t>(got));
	::close(fd);
	return text;
}

ProcessInfo process_info(const std::string &pid)
{
	ProcessInfo p;
	// `pid (name) state parent group ...`: the name may hold blanks and
	// parentheses, the last ')' ends it.
	const std::string stat = read_proc("/proc/" + pid + "/stat");
	const std::size_t end = stat.rfind(')');
	if (end == std::string::npos)
		return p;
	std::istringstream fields(stat.substr(end + 1));
	std::string state;
	long parent = 0, group = 0;
	if (!(fields >> state >> parent >> group))
		return p;
	p.exists = true;
	p.ended = state == "Z";
	p.pid = static_cast<pid_t>(std::atol(pid.c_str()));
	p.parent = static_cast<pid_t>(parent);
	p.group = static_cast<pid_t>(group);
	p.command = read_proc("/proc/" + pid + "/cmdline");
	std::replace(p.command.begin(), p.command.end(), '\0', ' ');
	if (p.command.empty())
		p.command = stat.substr(0, end + 1);
	return p;
}

// Each running process that `pick` takes.
template <class Pick> std::vector<ProcessInfo> running(Pick pick)
{
	std::vector<ProcessInfo> found;
	std::error_code ignored;
	for (const auto &entry : fs::directory_iterator("/proc", ignored)) {
		const std::string pid = entry.path().filename().string();
		if (pid.find_first_not_of("0123456789") != std::string::npos)
			continue;
		ProcessInfo p = process_info(pid);
		if (p.exists && !p.ended && pick(p))
			found.push_back(std::move(p));
	}
	return found;
}

// The processes, a line each.
std::string described(const std::vector<ProcessInfo> &processes)
{
	std::string text;
	for (const auto &p : processes)
		text += "process " + std::to_string(p.pid) + ": " + p.command + "\n";
	return text;
}

// Reaps whatever of the harness's children has ended.
void reap_ended()
{
	while (::waitpid(-1, nullptr, WNOHANG) > 0) {
	}
}

// What of the case's process group `group` still runs, a line each, ""
// where nothing does: once what ends by itself has had `grace` to end
// (wine's console host follows the program out, say), reaping what of it
// is the harness's.
std::string processes_of_group(pid_t group, std::chrono::milliseconds grace)
{
	const auto until = std::chrono::steady_clock::now() + grace;
	std::string found;
	do {
		reap_ended();
		if (::kill(-group, 0) != 0)
			return "";
		found = described(running([group](const ProcessInfo &p) { return p.group == group; }));
		if (found.empty() && !fs::exists("/proc/self/stat"))
			found = "a process of its group\n";
		if (!found.empty())
			::usleep(10000);
	} while (!found.empty() && std::chrono::steady_clock::now() < until);
	return found;
}

// Once the group `group` has been killed: waits for it to be gone,
// reaping what of it became the harness's (the harness is the subreaper of
// all the program starts, on Linux), and gives each process still the
// harness's child, one that went off into a session or group of its own,
// the same time to end by itself: wine's console host, in a group of its
// own, follows the program out a few milliseconds later, and later still
// on a loaded machine. Then ends those left, and returns them, a line
// each.
std::string end_strays(pid_t group)
{
	const auto until = std::chrono::steady_clock::now() + kAfterExit;
	while (::kill(-group, 0) == 0 && std::chrono::steady_clock::now() < until) {
		reap_ended();
		::usleep(1000);
	}
	const pid_t self = ::getpid();
	const auto children = [self] {
		reap_ended();
		return running([self](const ProcessInfo &p) { return p.parent == self; });
	};
	std::vector<ProcessInfo> strays = children();
	while (!strays.empty() && std::chrono::steady_clock::now() < until) {
		::usleep(1000);
		strays = children();
	}
	for (const auto &p : strays) {
		::kill(p.pid, SIGKILL);
		::waitpid(p.pid, nullptr, 0);
	}
	reap_ended();
	return described(strays);
}

// The state of a standard stream that the program shares with its
// caller: its file status flags, and a terminal's modes.
struct StreamState {
	int flags = -1;
	bool terminal = false;
	struct termios modes = {};
};

StreamState stream_state(int fd)
{
	StreamState s;
	s.flags = ::fcntl(fd, F_GETFL);
	s.terminal = ::tcgetattr(fd, &s.modes) == 0;
	return s;
}

// What changed of a stream's state, a line, or "".
std::string state_change(const char *stream, const StreamState &before, const StreamState &after)
{
	std::string changed;
	if (before.flags != after.flags)
		changed += std::string(stream) + ": its file status flags changed from " +
		           std::to_string(before.flags) + " to " + std::to_string(after.flags) + "\n";
	const auto &b = before.modes, &a = after.modes;
	if (before.terminal && (b.c_iflag != a.c_iflag || b.c_oflag != a.c_oflag || b.c_cflag != a.c_cflag ||
	                        b.c_lflag != a.c_lflag || std::memcmp(b.c_cc, a.c_cc, sizeof b.c_cc) != 0))
		changed += std::string(stream) + ": its terminal's modes changed\n";
	return changed;
}

} // namespace

// The program's standard streams, as a case sets them: what the child gets
// (`child`, -1 for a stream left closed, each descriptor held by `held`
// until the program has ended), and the sides that the harness reads
// (`out_reader`, `err_reader`) or keeps (`in_other`: the other side of its
// input, a pipe's writer or a terminal's master).
struct Streams {
	Fd held[3];
	int child[3] = {-1, -1, -1};
	Fd out_reader, err_reader;
	Pipe in_other;
};

Streams open_streams(const Options &options, const std::string &out_file, const std::string &err_file)
{
	Streams s;
	Fd child_in;
	Pipe in_pipe;
	switch (options.input) {
	case Input::closed:
		break;
	case Input::empty:
		child_in = open_file("/dev/null", O_RDONLY);
		break;
	case Input::terminal:
		// The terminal's other side stays open until the case is over: a
		// program that reads it waits for a line that never comes.
		in_pipe = make_terminal();
		child_in = std::move(in_pipe.write);
		break;
	case Input::data:
	case Input::open_pipe:
		in_pipe = make_pipe();
		fill(in_pipe.write.get(), kInputData);
		if (options.input == Input::data)
			in_pipe.write.reset();
		child_in = std::move(in_pipe.read);
		break;
	}
	const Output error = cmd_opens_nul(options) ? Output::pipe : options.error;
	Fd child_out = open_output(options.output, out_file, s.out_reader);
	Fd child_err = open_output(error, err_file, s.err_reader);
	if (options.interactive) {
		// One terminal for the three; the test reads what shows on it.
		in_pipe = make_terminal();
		s.out_reader = std::move(in_pipe.read);
		s.err_reader.reset();
		child_in = std::move(in_pipe.write);
		s.child[0] = s.child[1] = s.child[2] = child_in.get();
	} else {
		s.child[0] = child_in.get();
		s.child[1] = child_out.get();
		s.child[2] = child_err.get();
	}
	s.held[0] = std::move(child_in);
	s.held[1] = std::move(child_out);
	s.held[2] = std::move(child_err);
	s.in_other = std::move(in_pipe);
	return s;
}

// In the child: makes `fds` its standard streams, and the rest of its
// start as the case sets it (its terminal, signals, folder, limits and
// user), and executes the program; never returns.
[[noreturn]] void exec_program(const Options &options, const int fds[3], const std::string &dir_name,
                               const std::string &executable, std::vector<char *> &argv,
                               std::vector<char *> &envp)
{
	// Every descriptor made above is close-on-exec and numbered 3 or
	// higher (main makes sure 0 to 2 are taken), so dup2 cannot clobber
	// one still to be moved, and only 0 to 2 reach the program.
	for (int fd = 0; fd < 3; ++fd) {
		if (fds[fd] < 0)
			::close(fd);
		else if (::dup2(fds[fd], fd) < 0)
			::_exit(126);
	}
	// The terminal becomes the session's, as it is its login shell's.
	if (options.interactive && ::ioctl(0, TIOCSCTTY, 0) != 0)
		::_exit(126);
	sigset_t all;
	sigfillset(&all);
	sigprocmask(SIG_UNBLOCK, &all, nullptr);
	::signal(SIGPIPE, options.ignore_sigpipe ? SIG_IGN : SIG_DFL);
	if (::chdir(dir_name.c_str()) != 0)
		::_exit(126);
	for (const auto &[limit, value] : options.limits) {
		const auto resource = limit == Limit::files           ? RLIMIT_NOFILE
		                      : limit == Limit::stack         ? RLIMIT_STACK
		                      : limit == Limit::cpu           ? RLIMIT_CPU
		                      : limit == Limit::address_space ? RLIMIT_AS
		                      : limit == Limit::data          ? RLIMIT_DATA
		                                                      : RLIMIT_FSIZE;
		struct rlimit r;
		if (::getrlimit(resource, &r) != 0)
			::_exit(126);
		r.rlim_cur = std::min(static_cast<rlim_t>(value), r.rlim_max);
		if (::setrlimit(resource, &r) != 0)
			::_exit(126);
	}
	if (options.user != 0 && ::geteuid() == 0 &&
	    (::setgroups(0, nullptr) != 0 || ::setgid(options.user) != 0 || ::setuid(options.user) != 0))
		::_exit(126);
	// execvp finds a program by name on the PATH of `environ`: the
	// program's own environment.
	environ = envp.data();
	::execvp(executable.c_str(), argv.data());
	::_exit(127);
}

// How the program ended, and, where it exited and no tracer's cost is
// counted with it, what it and what it reaped cost (Linux counts its
// peak memory in kilobytes).
void note_end(Result &r, const Options &options, const Waited &w)
{
	r.held_open = w.held_open;
	if (WIFEXITED(w.wstatus)) {
		r.exited = true;
		r.status = WEXITSTATUS(w.wstatus);
	} else if (WIFSIGNALED(w.wstatus)) {
		r.signal = WTERMSIG(w.wstatus);
	}
	if (w.exited && !options.trace && !options.calls && !output_fails(options)) {
		r.measured = true;
		const auto seconds = [](const timeval &t) {
			return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
		};
		r.cpu_seconds = seconds(w.usage.ru_utime) + seconds(w.usage.ru_stime);
		r.peak_bytes = static_cast<long long>(w.usage.ru_maxrss) * 1024;
	}
}

// What the case's trace shows: the program's calls, or its writes.
void read_trace(Result &r, const Options &options, const std::string &trace_file)
{
	if (options.calls) {
		r.calls = lines(read_file(trace_file));
		r.stacks = shows_stacks();
	}
	if (options.trace && by("write-count", "strace")) {
		r.writes = strace_writes(read_file(trace_file));
	} else if (options.trace) {
		r.writes = wine_writes(r.err, g_harness.command.back());
		r.err = untraced(r.err);
	}
}

Result run_once(const Options &options)
{
	using Clock = std::chrono::steady_clock;
	const auto deadline = Clock::now() + kTimeLimit;
	TempDir dir; // the program's working folder
	TempDir own; // the test's files: output and trace
	const std::string out_file = (own.path() / "stdout").string();
	const std::string err_file = (own.path() / "stderr").string();
	const std::string trace_file = (own.path() / "trace").string();

	std::vector<std::string> words = command_for(options, trace_file, out_file);
	const std::string executable = words.front();
	if (!options.argv0.empty() && words.front() == g_harness.command.front() &&
	    g_harness.command.size() == 1)
		words.front() = options.argv0;
	std::vector<char *> argv;
	for (auto &w : words)
		argv.push_back(w.data());
	argv.push_back(nullptr);
	std::vector<std::string> variables = environment_for(options);
	std::vector<char *> envp;
	for (auto &v : variables)
		envp.push_back(v.data());
	envp.push_back(nullptr);
	std::string dir_name = dir.path().string();

	Streams streams = open_streams(options, out_file, err_file);
	const int *child_fds = streams.child;
	Fd &out_reader = streams.out_reader, &err_reader = streams.err_reader;
	Pipe &in_pipe = streams.in_other;
	StreamState before[3], after[3];
	for (int fd = 0; fd < 3; ++fd)
		before[fd] = stream_state(child_fds[fd]);
	// A terminal's modes are read again from its master side, which the
	// harness holds to the end, once all the case started has ended: wine's
	// console host sets them, and puts them back as it leaves, after the
	// program.
	const int masters[3] = {options.interactive ? out_reader.get() : in_pipe.read.get(), out_reader.get(),
	                        options.interactive ? out_reader.get() : err_reader.get()};
	struct stat folder_before = {};
	::stat(dir_name.c_str(), &folder_before);

	const pid_t pid = fork_running_group(options.interactive, !options.date.empty());
	if (pid == 0)
		exec_program(options, child_fds, dir_name, executable, argv, envp);

	// The harness keeps its side of each stream until the program has
	// ended, to see then what the program left of its state; then lets it
	// go, so that an output pipe ends once nothing else holds it.
	Result r;
	auto exited = [&] {
		for (int fd = 0; fd < 3; ++fd)
			if (child_fds[fd] >= 0)
				after[fd].flags = ::fcntl(child_fds[fd], F_GETFL);
		// An output file's offset is where the program's write ended.
		struct stat file = {};
		if ((options.output == Output::appended || options.output == Output::after_data) &&
		    ::fstat(child_fds[1], &file) == 0 && ::lseek(child_fds[1], 0, SEEK_CUR) != file.st_size)
			r.changed += "standard output: its offset is not at the end of what it wrote\n";
		for (Fd &held : streams.held)
			held.reset();
	};
	Waited w = drain_and_wait<Clock>(pid, out_reader.get(), r.out, err_reader.get(), r.err, deadline,
	                                 exited);
	// The program is ended with all it started, whether it overran its
	// time, left something behind that holds its output, or ended: nothing
	// of a case outlives it. What it left running once it had exited is a
	// fault of its own, and named.
	// (What holds the output has had its time already.)
	if (w.exited)
		r.left_running =
			processes_of_group(pid, w.held_open ? std::chrono::milliseconds(0) : kAfterExit);
	end_running_group(pid);
	if (!w.exited) {
		r.timed_out = true;
		wait_unreaped(pid);
		remove_faketime_files();
		::waitpid(pid, &w.wstatus, 0);
		exited();
	}
	r.left_running += end_strays(pid);
	static const char *const names[3] = {"standard input", "standard output", "standard error"};
	for (int fd = 0; fd < 3; ++fd) {
		if (child_fds[fd] < 0)
			continue;
		after[fd].terminal = before[fd].terminal && ::tcgetattr(masters[fd], &after[fd].modes) == 0;
		r.changed += state_change(names[fd], before[fd], after[fd]);
	}
	note_end(r, options, w);
	struct stat folder_after = {};
	if (::stat(dir_name.c_str(), &folder_after) != 0 || folder_after.st_mode != folder_before.st_mode)
		r.changed += "its working folder's mode changed\n";

	read_files_left(r, options, dir, out_file, err_file);
	read_trace(r, options, trace_file);
	return r;
}

std::string machine_lacks(const Options &options)
{
	// The tools that the row names for the case's needs, and the launcher's
	// words (an emulator, env), as they are now.
	std::vector<std::string> words = g_harness.launcher;
	for (const auto &need : needs(options)) {
		const auto &how = g_harness.how(need);
		if (!how.empty())
			words.insert(words.end(), how.begin() + 1, how.end());
		if (!how.empty() && how[0] == "strace" && ::access(how[1].c_str(), X_OK) == 0)
			if (const std::string &why = strace_here().refusal; !why.empty())
				return why;
	}
	for (const auto &word : words)
		if (!word.empty() && word[0] == '/' && ::access(word.c_str(), F_OK) != 0)
			return word + " is gone since the last configure";
	// cmd starts no program whose Windows path (on wine's drive Z:) is
	// longer than MAX_PATH, the null that ends it included.
	if (cmd_opens_nul(options) && 2 + g_harness.command.back().size() >= 260)
		return "cmd, which opens NUL for this case, cannot start a program whose path is longer than MAX_PATH: build in a folder with a shorter path";
	return "";
}

namespace {

// Makes sure descriptors 0 to 2 are open, so that every descriptor the
// cases make is numbered 3 or higher.
bool reserve_standard_descriptors()
{
	for (int fd = 0; fd < 3; ++fd) {
		if (::fcntl(fd, F_GETFD) >= 0)
			continue;
		int null = ::open("/dev/null", O_RDWR);
		if (null != fd)
			return false;
	}
	return true;
}

} // namespace

bool prepare_harness()
{
	if (g_harness.command.empty() || g_harness.command.front().front() != '/') {
		std::fprintf(stderr, "hoje_tests: the command must start with an absolute path\n");
		return false;
	}
	if (!reserve_standard_descriptors()) {
		std::perror("hoje_tests: /dev/null");
		return false;
	}
#ifdef __linux__
	// What the program starts and leaves becomes the harness's child once
	// its parent is gone, even in a session of its own: the harness sees
	// it, and ends it. And the harness ends, with its case, when whoever
	// ran it goes.
	::prctl(PR_SET_CHILD_SUBREAPER, 1);
	::prctl(PR_SET_PDEATHSIG, SIGTERM);
#endif
	// Nothing that a case starts may signal every process of the user.
	if (std::string why = refuse_kill_all(); !why.empty())
		std::fprintf(stderr, "hoje_tests: kill(-1) is not refused here (%s)\n", why.c_str());
	struct sigaction end = {};
	end.sa_handler = end_case_and_die;
	sigemptyset(&end.sa_mask);
	for (int sig : {SIGINT, SIGTERM, SIGHUP})
		::sigaction(sig, &end, nullptr);
	return true;
}
