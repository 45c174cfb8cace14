// Black-box tests for hoje.
//
// Each case starts the program as a child process, with the arguments,
// standard streams, environment and working folder that the case sets,
// waits for it within a time limit, and checks what it wrote, what it left
// in its working folder and how it ended.
//
// Usage: hoje_tests [gtest options] --platform=posix|windows [--strace=PATH]
//                   -- COMMAND...
//
// COMMAND is the program under test, optionally preceded by a launcher (an
// emulator, say). Its words are executed as they are, from the case's own
// working folder, so the first one must be an absolute path. The platform
// names the system the program was built for, where the two differ.
//
// Some cases count the program's write calls. On POSIX they run it under
// strace (PATH; without it they are skipped). On Windows the command is
// `env NAME=VALUE... WINE PROGRAM`, and they turn on wine's call trace by
// setting WINEDEBUG there.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char **environ;

namespace {

namespace fs = std::filesystem;

enum class Platform { posix, windows };

std::vector<std::string> g_command;
Platform g_platform = Platform::posix;
std::string g_strace;

const std::string kText = "Hoje e quinta !";

// Long enough for a slow emulator to start; short enough that a program
// waiting for input fails its case instead of the whole run.
constexpr auto kTimeLimit = std::chrono::seconds(20);

enum class Input {
	closed,    // no standard input at all
	empty,     // /dev/null
	data,      // a pipe holding data, then end of file
	open_pipe, // a pipe holding data whose writer stays open
};

// Where standard output, or standard error, goes.
enum class Output {
	pipe,        // read by the test
	file,        // a regular file, read by the test
	terminal,    // a pseudo-terminal, read by the test
	null,        // /dev/null, a character device
	closed,      // nothing at all
	full,        // /dev/full: every write fails with ENOSPC
	broken_pipe, // a pipe whose reader is gone
};

struct Options {
	std::vector<std::string> args;
	Input input = Input::empty;
	Output output = Output::pipe;
	Output error = Output::pipe; // the same, for standard error
	bool empty_environment = false;
	bool ignore_sigpipe = false;
	bool trace = false; // count the program's write calls
};

struct Result {
	bool timed_out = false;
	bool exited = false;
	int status = -1; // exit status, when exited
	int signal = 0;  // terminating signal, when killed by one
	std::string out; // what reached standard output, if the test reads it
	std::string err; // the same for standard error
	std::vector<std::string> left; // files left in the working folder
	// When traced: the length of each write call the program made, in order.
	std::vector<std::size_t> writes;
};

std::ostream &operator<<(std::ostream &os, const Result &r)
{
	os << "timed out: " << r.timed_out << ", exited: " << r.exited
	   << ", status: " << r.status << ", signal: " << r.signal
	   << ", stdout: \"" << r.out << "\", stderr: \"" << r.err
	   << "\", files left: " << r.left.size() << ", writes:";
	for (auto n : r.writes)
		os << ' ' << n;
	return os;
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

// A fresh, empty folder, removed with everything in it at the end.
class TempDir {
public:
	TempDir()
	{
		std::string base = (fs::temp_directory_path() / "hoje-test-XXXXXX").string();
		if (::mkdtemp(base.data()) == nullptr)
			throw std::runtime_error(std::string("mkdtemp: ") + std::strerror(errno));
		path_ = base;
	}
	TempDir(const TempDir &) = delete;
	TempDir &operator=(const TempDir &) = delete;
	~TempDir()
	{
		std::error_code ignored;
		fs::remove_all(path_, ignored);
	}
	const fs::path &path() const { return path_; }

private:
	fs::path path_;
};

// Fills a pipe with a few bytes, which it holds without a reader.
void fill(int fd, const std::string &data)
{
	if (::write(fd, data.data(), data.size()) != static_cast<ssize_t>(data.size()))
		throw std::runtime_error(std::string("write: ") + std::strerror(errno));
}

// Reads the child's output pipes until both reach end of file or the
// deadline passes. Returns false on the deadline.
template <class Clock>
bool drain(int out_fd, std::string &out, int err_fd, std::string &err,
           typename Clock::time_point deadline)
{
	struct pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
	std::string *sinks[2] = {&out, &err};
	for (;;) {
		nfds_t open = 0;
		for (auto &p : fds)
			open += p.fd >= 0;
		if (open == 0)
			return true;
		auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
		if (left.count() <= 0)
			return false;
		int n = ::poll(fds, 2, static_cast<int>(left.count()));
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

// Opens what an output stream of the program goes to; `reader` gets the
// side that the test reads, if there is one.
Fd open_output(Output kind, const std::string &file, Fd &reader)
{
	Pipe p;
	switch (kind) {
	case Output::pipe:
	case Output::terminal:
		p = kind == Output::pipe ? make_pipe() : make_terminal();
		reader = std::move(p.read);
		return std::move(p.write);
	case Output::file:
		return open_file(file, O_WRONLY | O_CREAT | O_TRUNC);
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

std::string read_file(const std::string &path)
{
	std::ifstream in(path, std::ios::binary);
	return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Wine writes its call trace to its Unix standard error, which it also makes
// the program's. A traced Windows case that wants standard error on a
// device runs the program through cmd, which opens the device NUL for it,
// and keeps Unix standard error on a pipe for the trace.
bool cmd_opens_nul(const Options &options)
{
	return options.trace && g_platform == Platform::windows && options.error == Output::null;
}

// The words to execute for a case: the command, traced if the case asks.
std::vector<std::string> command_for(const Options &options, const std::string &trace_file)
{
	std::vector<std::string> words;
	// LeakSanitizer, in a build with the sanitizers, refuses to run under
	// ptrace and says so: its check is off in the traced runs alone.
	if (options.trace && g_platform == Platform::posix)
		words = {g_strace, "-qq", "-o", trace_file,
		         "-e", "trace=write,writev,pwrite64,pwritev,pwritev2",
		         "-E", "ASAN_OPTIONS=detect_leaks=0", "--"};
	words.insert(words.end(), g_command.begin(), g_command.end());
	words.insert(words.end(), options.args.begin(), options.args.end());
	if (!options.trace || g_platform != Platform::windows)
		return words;

	// Wine traces every call across a library boundary, and names the
	// thread that loads each file.
	for (auto &w : words)
		if (w.rfind("WINEDEBUG=", 0) == 0)
			w = "WINEDEBUG=+relay,+loaddll";
	if (cmd_opens_nul(options)) {
		auto program = words.begin() + static_cast<std::ptrdiff_t>(g_command.size() - 1);
		std::replace(program->begin(), program->end(), '/', '\\');
		*program = "Z:" + *program; // wine's drive for the Unix root
		words.insert(program, {"cmd", "/c"});
		words.push_back("2>NUL");
	}
	return words;
}

std::vector<std::string> lines(const std::string &text)
{
	std::vector<std::string> out;
	std::istringstream in(text);
	for (std::string line; std::getline(in, line);)
		out.push_back(line);
	return out;
}

// The length of each write call in an strace log of write calls: the bytes
// that it hands the system, the count of a write or pwrite64, the sum of the
// iov_len fields of a writev, pwritev or pwritev2 (musl writes a stream's
// buffer with writev, beside an empty second buffer). The result would not
// do: a failed call returns -1.
std::vector<std::size_t> strace_writes(const std::string &log)
{
	static const std::regex call(R"(^(\w+)\(\d+, (.*)\)\s+= )");
	static const std::regex count(R"(, (\d+)(?:, \d+)?$)");
	static const std::regex iov_len(R"(iov_len=(\d+))");
	std::vector<std::size_t> writes;
	std::smatch m, n;
	for (const auto &line : lines(log)) {
		if (!std::regex_search(line, m, call))
			continue;
		const std::string args = m[2];
		std::size_t length = 0;
		if (m.str(1).find("writev") != std::string::npos) {
			for (std::sregex_iterator i(args.begin(), args.end(), iov_len), end; i != end; ++i)
				length += std::stoul((*i)[1]);
		} else if (std::regex_search(args, n, count)) {
			length = std::stoul(n[1]);
		}
		writes.push_back(length);
	}
	return writes;
}

bool ends_with(const std::string &s, const std::string &end)
{
	return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// The length of each call to the Windows API's write functions in wine's
// call trace made by the program's own thread: the one that loaded the
// program's file. Other lines, and other processes' trace, may stand
// between and around them.
std::vector<std::size_t> wine_writes(const std::string &trace, const std::string &program)
{
	static const std::regex loaded(
		R"re((?:^|[^0-9a-f])([0-9a-f]{4,8}):trace:loaddll:\w+ Loaded L"([^"]*)")re");
	static const std::regex call(R"((?:^|[^0-9a-f])([0-9a-f]{4,8}):Call KERNEL32\.)"
	                             R"((?:WriteFile|WriteConsoleA|WriteConsoleW)\(\w+,\w+,(\w+),)");
	const std::string name = "\\\\" + fs::path(program).filename().string();
	std::string thread;
	std::vector<std::size_t> writes;
	std::smatch m;
	for (const auto &line : lines(trace)) {
		if (thread.empty() && std::regex_search(line, m, loaded) && ends_with(m.str(2), name))
			thread = m[1];
		else if (!thread.empty() && std::regex_search(line, m, call) && m[1] == thread)
			writes.push_back(std::stoul(m[2], nullptr, 16));
	}
	return writes;
}

Result run(const Options &options)
{
	using Clock = std::chrono::steady_clock;
	const auto deadline = Clock::now() + kTimeLimit;
	TempDir dir; // the program's working folder
	TempDir own; // the test's files: output and trace
	const std::string out_file = (own.path() / "stdout").string();
	const std::string err_file = (own.path() / "stderr").string();
	const std::string trace_file = (own.path() / "trace").string();

	std::vector<std::string> words = command_for(options, trace_file);
	std::vector<char *> argv;
	for (auto &w : words)
		argv.push_back(w.data());
	argv.push_back(nullptr);
	char *no_environment[] = {nullptr};
	char **envp = options.empty_environment ? no_environment : environ;
	std::string dir_name = dir.path().string();

	// What the child gets as its standard streams; -1 leaves one closed.
	Fd child_in;
	Pipe in_pipe;
	switch (options.input) {
	case Input::closed:
		break;
	case Input::empty:
		child_in = open_file("/dev/null", O_RDONLY);
		break;
	case Input::data:
	case Input::open_pipe:
		in_pipe = make_pipe();
		fill(in_pipe.write.get(), "4\n7\nquinta\n");
		if (options.input == Input::data)
			in_pipe.write.reset();
		child_in = std::move(in_pipe.read);
		break;
	}
	const Output error = cmd_opens_nul(options) ? Output::pipe : options.error;
	Fd out_reader, err_reader;
	Fd child_out = open_output(options.output, out_file, out_reader);
	Fd child_err = open_output(error, err_file, err_reader);
	const int child_fds[3] = {child_in.get(), child_out.get(), child_err.get()};

	pid_t pid = ::fork();
	if (pid < 0)
		throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
	if (pid == 0) {
		// Every descriptor made above is close-on-exec and numbered 3 or
		// higher (main makes sure 0 to 2 are taken), so dup2 cannot clobber
		// one still to be moved, and only 0 to 2 reach the program.
		for (int fd = 0; fd < 3; ++fd) {
			if (child_fds[fd] < 0)
				::close(fd);
			else if (::dup2(child_fds[fd], fd) < 0)
				::_exit(126);
		}
		sigset_t all;
		sigfillset(&all);
		sigprocmask(SIG_UNBLOCK, &all, nullptr);
		::signal(SIGPIPE, options.ignore_sigpipe ? SIG_IGN : SIG_DFL);
		if (::chdir(dir_name.c_str()) != 0)
			::_exit(126);
		::execve(argv[0], argv.data(), envp);
		::_exit(127);
	}

	child_in.reset();
	child_out.reset();
	child_err.reset();

	Result r;
	bool drained = drain<Clock>(out_reader.get(), r.out, err_reader.get(), r.err, deadline);
	int wstatus = 0;
	pid_t done = 0;
	while (drained && (done = ::waitpid(pid, &wstatus, WNOHANG)) == 0 && Clock::now() < deadline)
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
	if (done != pid) {
		r.timed_out = true;
		::kill(pid, SIGKILL);
		::waitpid(pid, &wstatus, 0);
	}
	if (WIFEXITED(wstatus)) {
		r.exited = true;
		r.status = WEXITSTATUS(wstatus);
	} else if (WIFSIGNALED(wstatus)) {
		r.signal = WTERMSIG(wstatus);
	}

	if (options.output == Output::file)
		r.out = read_file(out_file);
	if (error == Output::file)
		r.err = read_file(err_file);
	if (options.trace)
		r.writes = g_platform == Platform::posix ? strace_writes(read_file(trace_file))
		                                         : wine_writes(r.err, g_command.back());
	for (const auto &entry : fs::directory_iterator(dir.path()))
		r.left.push_back(entry.path().filename().string());
	return r;
}

void expect_success(const Result &r)
{
	SCOPED_TRACE(::testing::PrintToString(r));
	EXPECT_FALSE(r.timed_out);
	EXPECT_EQ(r.out, kText);
	EXPECT_EQ(r.err, "");
	EXPECT_TRUE(r.exited);
	EXPECT_EQ(r.status, 0);
	EXPECT_TRUE(r.left.empty());
}

void expect_write_error(const Result &r, const std::string &reason)
{
	SCOPED_TRACE(::testing::PrintToString(r));
	EXPECT_FALSE(r.timed_out);
	EXPECT_EQ(r.out, "");
	// Windows text streams end a line with CR LF.
	const char *line_end = g_platform == Platform::windows ? "\r\n" : "\n";
	EXPECT_EQ(r.err, "hoje: write error: " + reason + line_end);
	EXPECT_TRUE(r.exited);
	EXPECT_EQ(r.status, 1);
	EXPECT_TRUE(r.left.empty());
}

TEST(Hoje, WritesTheTextWithNoLineEnd)
{
	expect_success(run({}));
}

TEST(Hoje, IgnoresAnEmptyEnvironment)
{
	Options o;
	o.empty_environment = true;
	expect_success(run(o));
}

TEST(Hoje, WritesExactlyTheTextToAFile)
{
	Options o;
	o.output = Output::file;
	expect_success(run(o));
}

struct ArgumentCase {
	const char *name;
	std::vector<std::string> args;
};

class Arguments : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(Arguments, AreIgnored)
{
	Options o;
	o.args = GetParam().args;
	expect_success(run(o));
}

// Arguments stay well within the 32,767 characters of a Windows command line.
INSTANTIATE_TEST_SUITE_P(
	Hoje, Arguments,
	::testing::Values(
		ArgumentCase{"Options", {"-h", "--help", "--version", "-n", "-", "--", "/?"}},
		ArgumentCase{"Numbers", {"0", "5", "-1", "4", "2147483648", "0x7"}},
		ArgumentCase{"FormatDirectives", {"%s%s%s%n", "%i", "%99999999d", "%"}},
		ArgumentCase{"Empty", {"", ""}},
		ArgumentCase{"QuotesAndSpaces", {"a b", "\"", "\\\"", "trailing\\", "'x'"}},
		ArgumentCase{"VeryLong", {std::string(16000, 'x')}},
		ArgumentCase{"Many", std::vector<std::string>(2000, "7")}),
	[](const auto &p) { return std::string(p.param.name); });

class StandardInput : public ::testing::TestWithParam<std::pair<const char *, Input>> {};

TEST_P(StandardInput, IsNeverRead)
{
	Options o;
	o.input = GetParam().second;
	expect_success(run(o));
}

INSTANTIATE_TEST_SUITE_P(
	Hoje, StandardInput,
	::testing::Values(std::pair{"Closed", Input::closed}, std::pair{"Empty", Input::empty},
	                  std::pair{"HoldingData", Input::data},
	                  std::pair{"PipeLeftOpen", Input::open_pipe}),
	[](const auto &p) { return std::string(p.param.first); });

struct WriteErrorCase {
	const char *name;
	Output output;
	std::string reason;
};

class WriteError : public ::testing::TestWithParam<WriteErrorCase> {};

TEST_P(WriteError, IsReportedWithStatus1)
{
	Options o;
	o.output = GetParam().output;
	expect_write_error(run(o), GetParam().reason);
}

INSTANTIATE_TEST_SUITE_P(
	Hoje, WriteError,
	::testing::Values(WriteErrorCase{"StdoutClosed", Output::closed, "Bad file descriptor"},
	                  WriteErrorCase{"DeviceFull", Output::full, "No space left on device"}),
	[](const auto &p) { return std::string(p.param.name); });

// With standard error closed or failing too, the diagnostic is lost, but
// the program still ends at once, by itself, with status 1.
class BothStreams : public ::testing::TestWithParam<std::pair<const char *, Output>> {};

TEST_P(BothStreams, FailingEndWithStatus1)
{
	Options o;
	o.output = o.error = GetParam().second;
	Result r = run(o);
	SCOPED_TRACE(::testing::PrintToString(r));
	EXPECT_FALSE(r.timed_out);
	EXPECT_TRUE(r.exited);
	EXPECT_EQ(r.status, 1);
	EXPECT_TRUE(r.left.empty());
}

INSTANTIATE_TEST_SUITE_P(
	Hoje, BothStreams,
	::testing::Values(std::pair{"Closed", Output::closed}, std::pair{"DeviceFull", Output::full}),
	[](const auto &p) { return std::string(p.param.first); });

// A broken pipe: with SIGPIPE at its default action a POSIX program ends by
// the signal, as other tools do. With SIGPIPE ignored, or on Windows, which
// has no such signal, it is a write error like any other; there the pipe
// reports ERROR_NO_DATA, which the C runtime gives as EINVAL.
class BrokenPipe : public ::testing::TestWithParam<std::pair<const char *, bool>> {};

TEST_P(BrokenPipe, IsNoSuccess)
{
	Options o;
	o.output = Output::broken_pipe;
	o.ignore_sigpipe = GetParam().second;
	Result r = run(o);
	if (g_platform == Platform::windows) {
		expect_write_error(r, "Invalid argument");
	} else if (o.ignore_sigpipe) {
		expect_write_error(r, "Broken pipe");
	} else {
		SCOPED_TRACE(::testing::PrintToString(r));
		EXPECT_FALSE(r.timed_out);
		EXPECT_FALSE(r.exited);
		EXPECT_EQ(r.signal, SIGPIPE);
		EXPECT_EQ(r.err, "");
	}
}

INSTANTIATE_TEST_SUITE_P(
	Hoje, BrokenPipe,
	::testing::Values(std::pair{"SigpipeDefault", false}, std::pair{"SigpipeIgnored", true}),
	[](const auto &p) { return std::string(p.param.first); });

// Each message reaches the system in one write call, whatever its stream
// is connected to: a pipe, a file, a character device or a terminal. The
// text on its own, and on a write error the failed write of the text
// followed by the diagnostic line.
struct WriteCallCase {
	const char *name;
	Output output, error;
};

class WriteCalls : public ::testing::TestWithParam<WriteCallCase> {};

// What reaches a terminal, less the control sequences that a console host
// may add.
std::string visible(const std::string &s)
{
	static const std::regex control("\x1b\\[[0-9;?]*[@-~]");
	return std::regex_replace(s, control, "");
}

TEST_P(WriteCalls, AreOnePerMessage)
{
	if (g_platform == Platform::posix && g_strace.empty())
		GTEST_SKIP() << "strace not found (Debian: strace)";
	Options o;
	o.output = GetParam().output;
	o.error = GetParam().error;
	o.trace = true;
	Result r = run(o);
	SCOPED_TRACE(::testing::PrintToString(r));
	EXPECT_FALSE(r.timed_out);
	EXPECT_TRUE(r.exited);
	const char *line_end = g_platform == Platform::windows ? "\r\n" : "\n";
	if (o.output == Output::full) {
		const std::string diagnostic = "hoje: write error: No space left on device";
		EXPECT_EQ(r.status, 1);
		EXPECT_EQ(r.writes, (std::vector<std::size_t>{kText.size(),
		                                              diagnostic.size() + std::strlen(line_end)}));
	} else {
		EXPECT_EQ(r.status, 0);
		EXPECT_EQ(r.writes, std::vector<std::size_t>{kText.size()});
		if (o.output != Output::null) {
			EXPECT_EQ(visible(r.out), kText);
		}
	}
}

INSTANTIATE_TEST_SUITE_P(
	Hoje, WriteCalls,
	::testing::Values(WriteCallCase{"TextToPipe", Output::pipe, Output::pipe},
	                  WriteCallCase{"TextToFile", Output::file, Output::pipe},
	                  WriteCallCase{"TextToDevice", Output::null, Output::pipe},
	                  WriteCallCase{"TextToTerminal", Output::terminal, Output::pipe},
	                  WriteCallCase{"DiagnosticToPipe", Output::full, Output::pipe},
	                  WriteCallCase{"DiagnosticToFile", Output::full, Output::file},
	                  WriteCallCase{"DiagnosticToDevice", Output::full, Output::null},
	                  WriteCallCase{"DiagnosticToTerminal", Output::full, Output::terminal}),
	[](const auto &p) { return std::string(p.param.name); });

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

int main(int argc, char **argv)
{
	::testing::InitGoogleTest(&argc, argv);

	int i = 1;
	for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
		if (std::strcmp(argv[i], "--platform=posix") == 0) {
			g_platform = Platform::posix;
		} else if (std::strcmp(argv[i], "--platform=windows") == 0) {
			g_platform = Platform::windows;
		} else if (std::strncmp(argv[i], "--strace=", 9) == 0) {
			g_strace = argv[i] + 9;
		} else {
			std::fprintf(stderr, "hoje_tests: unknown option %s\n", argv[i]);
			return 2;
		}
	}
	for (++i; i < argc; ++i)
		g_command.emplace_back(argv[i]);

	if (!GTEST_FLAG_GET(list_tests)) {
		if (g_command.empty() || g_command.front().front() != '/') {
			std::fprintf(stderr, "usage: hoje_tests [gtest options] --platform=posix|windows "
			                     "[--strace=PATH] -- /ABSOLUTE/COMMAND...\n");
			return 2;
		}
		if (!reserve_standard_descriptors()) {
			std::perror("hoje_tests: /dev/null");
			return 2;
		}
	}
	return RUN_ALL_TESTS();
}
