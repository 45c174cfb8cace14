// The process layer of the black-box tests: starts the program under test
// as a child process, with the arguments, standard streams, environment and
// working folder that a case sets, waits for it within a time limit, and
// tells what it wrote, what it left in its working folder and how it ended.
//
// It has two sides, one for each kind of system the harness runs on:
// process_posix.cpp (fork and exec, pipes, a pseudo-terminal, strace) and
// process_win32.cpp (CreateProcess with the standard handles set); what
// they do alike is in process.cpp.

#ifndef HOJE_TESTS_PROCESS_H
#define HOJE_TESTS_PROCESS_H

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <map>
#include <ostream>
#include <random>
#include <string>
#include <system_error>
#include <vector>

// The system the program under test was built for.
enum class Platform { posix, windows };

// How the harness was started: the program under test, and what its
// build's row says the cases may use here, and what they cannot: the file
// that --row names, which the configure writes (tests/CMakeLists.txt,
// add_cases), a line each, its words separated by tabs:
//
//   platform windows     the system the program was built for, where it
//                        is not the harness's own (a Windows program run
//                        under wine)
//   launcher WORD...     what starts the program: an emulator, or env and
//                        wine, executed as they are, the program after them
//   sanitizers           the program is built with them, whose runtime
//                        makes calls of its own and loads first
//   can NEED [HOW...]    the cases may use NEED (a name of needs(), or one
//                        that a case asks for by name), by the tool HOW
//                        names: "strace PATH", "qemu" (the launcher lists
//                        the program's calls itself), "relay" (wine's call
//                        trace), "faketime PATH [LAUNCHER]"
//   cannot NEED REASON   the build cannot have it, on any machine
//   lacks NEED REASON    this machine lacks it: REASON names the package
//                        that brings it, or why none can
//
// A need that the row does not name is met; but a row names a tool for
// each need that a tool meets (read_row), or says why it has none.
struct Harness {
	std::vector<std::string> launcher;
	// The launcher's words, then the program's path.
	std::vector<std::string> command;
	Platform platform = Platform::posix;
	bool sanitizers = false;
	std::map<std::string, std::vector<std::string>> can;
	std::map<std::string, std::string> cannot, lacks;
	// Where the cases that this machine cannot run note why (note_lack).
	std::string lacks_dir;

	// How the row meets a need: the words of its `can` line, or none.
	const std::vector<std::string> &how(const std::string &need) const;
	// The tool that the row names for a need: the path after HOW's first
	// word, or "".
	std::string tool(const std::string &need) const;
};
// Reads a row's file into the harness; false, after saying why on standard
// error, where it cannot.
bool read_row(const std::string &path, Harness &harness);
extern Harness g_harness;

// Where standard input comes from.
enum class Input {
	closed,    // no standard input at all
	empty,     // the null device
	data,      // a pipe holding data, then end of file
	open_pipe, // a pipe holding data whose writer stays open
	terminal,  // a terminal on which nothing is typed
};

// Where standard output, or standard error, goes.
enum class Output {
	pipe,        // read by the test
	socket,      // a connected stream socket, read by the test (POSIX)
	file,        // a regular file, read by the test
	appended,    // a regular file holding data, opened to append
	after_data,  // a regular file holding data, written from its end
	terminal,    // a terminal, read by the test
	null,        // the null device, a character device
	closed,      // nothing at all
	full,        // a device on which every write fails for want of space
	broken_pipe, // a pipe whose reader is gone
	// A regular file whose write, or whose close, fails with the case's
	// `failure` (POSIX, under strace): a close fails as NFS may report a
	// write that it deferred.
	fails_at_write,
	fails_at_close,
};

// A resource of a process whose limit a case may lower (POSIX).
enum class Limit {
	files,         // open descriptors
	stack,         // bytes of stack
	cpu,           // seconds of CPU
	file_size,     // bytes of a file written
	address_space, // bytes of address space mapped
	data,          // bytes of data: heap, and mappings of its own
};

struct Options {
	std::vector<std::string> args;
	Input input = Input::empty;
	Output output = Output::pipe;
	Output error = Output::pipe; // the same, for standard error
	bool empty_environment = false;
	// Variables, NAME=VALUE, set in the program's environment over the
	// harness's; an empty value stands for an unset variable.
	std::vector<std::string> env;
	// The date and time the program's clock shows, as libfaketime's
	// FAKETIME takes it ("@2027-01-01 00:00:00"), or "" for the real one.
	std::string date;
	// Started by its name alone, found through PATH, as users start it,
	// not by its path.
	bool by_name = false;
	// The name it is given as its first word, where not its path: where
	// the harness starts it itself, with no launcher between.
	std::string argv0;
	// All three streams on one terminal, the program's controlling
	// terminal, with its group in the foreground: as at a shell's prompt.
	// What shows on the terminal is the result's `out`.
	bool interactive = false;
	bool ignore_sigpipe = false; // POSIX: SIGPIPE ignored, not at its default
	int failure = ENOSPC;        // the error of fails_at_write, fails_at_close
	bool trace = false;          // count the program's write calls
	bool calls = false;          // POSIX: list every system call it makes
	// POSIX: soft limits of its resources, each at most its hard limit;
	// and the user it runs as, where the harness can change users (as
	// root), or 0 for the harness's.
	std::vector<std::pair<Limit, unsigned long long>> limits;
	unsigned user = 0;
};

struct Result {
	bool timed_out = false;
	// It exited, but something it left behind still held its output open,
	// and was ended.
	bool held_open = false;
	bool exited = false;
	int status = -1;               // exit status, when exited
	int signal = 0;                // terminating signal, when killed by one
	std::string out;               // what reached standard output, if the test reads it
	std::string err;               // the same for standard error
	std::vector<std::string> left; // files left in the working folder
	// When traced: the length of each write call the program made, in order.
	std::vector<std::size_t> writes;
	// With `calls`: each system call of the program and all it started, as
	// strace writes it, `name(arguments) = result`.
	std::vector<std::string> calls;
	// With `calls`, natively: each call's line is followed by its stack,
	// a line a frame, " > file(function+offset) [address]".
	bool stacks = false;
	// What the program left running once it had exited (a process of its
	// group or session, a child of it that went off on its own), a line
	// each: a fault, which the harness then ends.
	std::string left_running;
	// What the program changed of its caller's state, a line each: the
	// file status flags of its standard streams, a terminal's modes, an
	// output file's earlier content or offset, the working folder's mode.
	std::string changed;
	// What it cost, from the process's own accounting, where the harness
	// has it (`measured`): its CPU time, user and system, and its peak
	// memory.
	bool measured = false;
	double cpu_seconds = 0;
	long long peak_bytes = 0;
};

std::ostream &operator<<(std::ostream &os, const Result &r);

// What a case needs of its build's row, by name: a terminal, a full device,
// a tool to fail its write or its close, to count its writes or to list its
// calls, a faked clock, a start by name, an empty environment.
std::vector<std::string> needs(const Options &options);
// Why a case cannot run, and whether the reason is this machine's.
struct Refusal {
	std::string why; // "" where it can run
	bool lack = false;
};
// Why the case cannot run against this row here: the row's reason for a
// need of the case (needs(), or `need`, one that the case names itself)
// that it cannot meet, or what machine_lacks says.
Refusal cannot_run(const Options &options, const std::string &need = "");
// Why this machine cannot run the case now, where the row says it could: a
// tool gone since the configure, or one that the kernel forbids (strace
// may not trace); "" where it can (each side of the process layer).
std::string machine_lacks(const Options &options);
// Notes `why`, a reason of this machine's, for the run's summary of what
// the machine lacks: a line in a file of the harness's lacks_dir named by
// the reason, a line for each case that it stopped.
void note_lack(const std::string &why);

// A fresh, empty folder of a name of its own under the temporary folder,
// removed with everything in it at the end.
class TempDir {
public:
	TempDir()
	{
		static std::mt19937_64 names{std::random_device{}()};
		do
			path_ = std::filesystem::temp_directory_path() /
			        ("hoje-test-" + std::to_string(names()));
		while (!std::filesystem::create_directory(path_));
	}
	TempDir(const TempDir &) = delete;
	TempDir &operator=(const TempDir &) = delete;
	~TempDir()
	{
		std::error_code ignored;
		std::filesystem::remove_all(path_, ignored);
	}
	const std::filesystem::path &path() const { return path_; }

private:
	std::filesystem::path path_;
};

// Runs the program once, as the case sets (each side of the process
// layer, process_posix.cpp and process_win32.cpp).
Result run_once(const Options &options);

// The same, but that a start that wine could not make is tried again
// (process.cpp).
Result run(const Options &options);

// What both sides do alike (process.cpp).

// How long a case may run: long enough for a slow emulator to start on a
// busy two-core machine, with many cases beside it; short enough that a
// program waiting for input fails its case instead of the whole run, well
// within the case's own time limit (tests/CMakeLists.txt). Ended by then,
// the program and all it started are ended.
constexpr std::chrono::seconds kTimeLimit{60};
// How long a program's output may stay open after it has exited: what it
// wrote is in the pipes by then. Past it, something the program left
// behind holds its output: that is ended too, and the case says so.
constexpr std::chrono::seconds kAfterExit{2};

// What a case that gives the program data on standard input gives it.
extern const std::string kInputData;
// What an output file holds before the program writes to it, where a case
// gives it one that holds data.
extern const std::string kEarlierData;

// What reaches a terminal, less the control sequences that a console host
// may add (wine's, around what the program writes).
std::string visible(const std::string &s);

// The files a case's program wrote: what the test reads of its output
// files, and the names of the files it left in its working folder.
void read_files_left(Result &r, const Options &options, const TempDir &dir,
                     const std::filesystem::path &out_file, const std::filesystem::path &err_file);

std::string read_file(const std::filesystem::path &path);

// Readies the process for the cases, once, before they run; false, after
// saying why on standard error, where it cannot.
bool prepare_harness();

#endif
