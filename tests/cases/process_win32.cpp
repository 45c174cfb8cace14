// The Win32 side of the process layer (process.h): the program runs as a
// child made by CreateProcess, as cmd.exe, PowerShell or a build tool start
// it, with its standard handles set to what the case asks: a pipe, a file,
// the NUL device, none at all, or a pipe whose reader is gone. Its command
// line is quoted as the C runtime splits it again. It runs in a job object
// of its own, which ends it with every process it started when the case
// ends, or the harness does.
//
// Windows has no full device and no pseudo-terminal, and a child's write
// calls cannot be counted from here: the cases that need them are skipped.

#include "process.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <future>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

std::runtime_error failure(const std::string &what)
{
	return std::runtime_error(what + ": error " + std::to_string(GetLastError()));
}

// A handle closed when it goes out of scope.
class Handle {
public:
	Handle() = default;
	explicit Handle(HANDLE h) : h_(h == INVALID_HANDLE_VALUE ? nullptr : h) {}
	Handle(Handle &&other) noexcept : h_(std::exchange(other.h_, nullptr)) {}
	Handle &operator=(Handle &&other) noexcept
	{
		std::swap(h_, other.h_);
		return *this;
	}
	~Handle() { reset(); }
	HANDLE get() const { return h_; }
	void reset()
	{
		if (h_ != nullptr)
			CloseHandle(h_);
		h_ = nullptr;
	}

private:
	HANDLE h_ = nullptr;
};

// The child's side of a handle is inherited; the test's side is not.
SECURITY_ATTRIBUTES inherited = {sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};

struct Pipe {
	Handle read, write;
};

// A pipe whose `child` end the child inherits.
Pipe make_pipe(bool child_reads)
{
	HANDLE r, w;
	if (!CreatePipe(&r, &w, &inherited, 0))
		throw failure("CreatePipe");
	Pipe p{Handle(r), Handle(w)};
	HANDLE own = child_reads ? w : r;
	if (!SetHandleInformation(own, HANDLE_FLAG_INHERIT, 0))
		throw failure("SetHandleInformation");
	return p;
}

Handle open_file(const std::string &path, DWORD access, DWORD disposition)
{
	Handle h(CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
	                     disposition, FILE_ATTRIBUTE_NORMAL, nullptr));
	if (h.get() == nullptr)
		throw failure("CreateFile " + path);
	return h;
}

// Opens what an output stream of the program goes to; `reader` gets the
// side that the test reads, if there is one.
Handle open_output(Output kind, const std::string &file, Handle &reader)
{
	Pipe p;
	switch (kind) {
	case Output::pipe:
		p = make_pipe(false);
		reader = std::move(p.read);
		return std::move(p.write);
	case Output::file:
		return open_file(file, GENERIC_WRITE, CREATE_ALWAYS);
	case Output::appended:
	case Output::after_data: {
		// Opened to append, every write goes to the file's end, as a
		// shell's >> opens it.
		Handle h = open_file(file, kind == Output::appended ? FILE_APPEND_DATA : GENERIC_WRITE,
		                     CREATE_ALWAYS);
		DWORD put;
		if (!WriteFile(h.get(), kEarlierData.data(), static_cast<DWORD>(kEarlierData.size()), &put,
		               nullptr))
			throw failure("WriteFile");
		return h;
	}
	case Output::null:
		return open_file("NUL", GENERIC_WRITE, OPEN_EXISTING);
	case Output::broken_pipe:
		return make_pipe(false).write;
	case Output::closed:
	case Output::socket:
	case Output::terminal:
	case Output::full:
	case Output::fails_at_write:
	case Output::fails_at_close:
		break;
	}
	return Handle();
}

// Reads a pipe to its end, on a thread of its own; none reads as empty.
std::future<std::string> drain(HANDLE pipe)
{
	return std::async(std::launch::async, [pipe] {
		std::string sink;
		char buf[4096];
		DWORD got;
		while (pipe != nullptr && ReadFile(pipe, buf, sizeof buf, &got, nullptr) && got > 0)
			sink.append(buf, got);
		return sink;
	});
}

// The milliseconds from now to `deadline`, none where it has passed.
DWORD until(std::chrono::steady_clock::time_point deadline)
{
	auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
	                                                                  std::chrono::steady_clock::now());
	return static_cast<DWORD>(std::max<long long>(left.count(), 0));
}

// One word of a command line, quoted so that the C runtime reads it back
// as it is: in double quotes where it is empty or holds a blank or a quote,
// a quote and the backslashes before a quote or the closing quote doubled.
std::string quote(const std::string &word)
{
	if (!word.empty() && word.find_first_of(" \t\n\v\"") == std::string::npos)
		return word;
	std::string out = "\"";
	std::size_t backslashes = 0;
	for (char c : word) {
		if (c == '\\') {
			++backslashes;
			continue;
		}
		out.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
		backslashes = 0;
		out += c;
	}
	out.append(2 * backslashes, '\\');
	return out + '"';
}

// The program's environment block, where the case sets variables: the
// harness's, with those set over it (or, with an empty value, removed);
// Windows compares their names without regard to case.
std::string environment_block(const Options &options)
{
	std::vector<std::string> env;
	char *strings = GetEnvironmentStringsA();
	for (const char *e = strings; e && *e; e += std::strlen(e) + 1)
		env.emplace_back(e);
	FreeEnvironmentStringsA(strings);
	for (const auto &variable : options.env) {
		const std::string name = variable.substr(0, variable.find('=') + 1);
		env.erase(std::remove_if(env.begin(), env.end(),
		                         [&](const std::string &e) {
						 return _strnicmp(e.c_str(), name.c_str(), name.size()) == 0;
					 }),
		          env.end());
		if (variable.size() > name.size())
			env.push_back(variable);
	}
	std::string block;
	for (const auto &e : env)
		block += e + '\0';
	return block + '\0';
}

} // namespace

std::string machine_lacks(const Options &)
{
	return "";
}

// What the program gets as its standard input (nothing, where the case
// leaves it closed); `in_pipe` keeps the pipe's writer, where the case
// leaves it open.
Handle open_input(const Options &options, Pipe &in_pipe)
{
	Handle child_in;
	switch (options.input) {
	case Input::closed:
		break;
	case Input::empty:
		child_in = open_file("NUL", GENERIC_READ, OPEN_EXISTING);
		break;
	case Input::terminal:
		break;
	case Input::data:
	case Input::open_pipe: {
		in_pipe = make_pipe(true);
		DWORD put;
		if (!WriteFile(in_pipe.write.get(), kInputData.data(), static_cast<DWORD>(kInputData.size()),
		               &put, nullptr))
			throw failure("WriteFile");
		if (options.input == Input::data)
			in_pipe.write.reset();
		child_in = std::move(in_pipe.read);
		break;
	}
	}
	return child_in;
}

// The program's process, started suspended in a job of its own, and
// what holds it.
struct Started {
	Handle job, process, thread;
};

Started start_in_job(const char *application, std::string &line, char *environment, const std::string &folder,
                     STARTUPINFOA &si)
{
	// The program starts suspended, and runs once it is in its job: all it
	// starts is in the job too, and ends when the job's last handle is
	// closed, at the end of the case or of the harness.
	Started started;
	started.job = Handle(CreateJobObjectA(nullptr, nullptr));
	Handle &job = started.job;
	JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
	limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
	if (job.get() == nullptr ||
	    !SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits))
		throw failure("CreateJobObject");
	// Under wine, now and then, a process fails to start before any of
	// its code has run, under load (once in some thousand starts): wine
	// then says ERROR_INTERNAL_ERROR. It is tried again; a program that
	// cannot start fails every time, with its own error.
	PROCESS_INFORMATION pi;
	for (int tries = 1;; ++tries) {
		if (CreateProcessA(application, line.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED,
		                   environment, folder.c_str(), &si, &pi))
			break;
		if (GetLastError() != ERROR_INTERNAL_ERROR || tries == 3)
			throw failure("CreateProcess " + g_harness.command.front() + " (try " +
			              std::to_string(tries) + ")");
		std::fputs("hoje_tests: CreateProcess: ERROR_INTERNAL_ERROR: trying again\n", stderr);
	}
	started.process = Handle(pi.hProcess);
	started.thread = Handle(pi.hThread);
	if (!AssignProcessToJobObject(job.get(), started.process.get())) {
		TerminateProcess(started.process.get(), 255);
		throw failure("AssignProcessToJobObject");
	}
	return started;
}

Result run_once(const Options &options)
{
	using Clock = std::chrono::steady_clock;
	auto deadline = Clock::now() + kTimeLimit;
	TempDir dir; // the program's working folder
	TempDir own; // the test's files
	const std::string out_file = (own.path() / "stdout").string();
	const std::string err_file = (own.path() / "stderr").string();

	// Started by name, the program is the one that Windows finds first:
	// in the harness's folder, the working folder, the system's, then on
	// the harness's PATH, which has the program's folder first meanwhile.
	std::vector<std::string> command = g_harness.command;
	std::string path;
	const std::string program_path = command.front();
	const char *application = program_path.c_str();
	if (options.by_name) {
		const std::string program = command.back();
		command.back() = program.substr(program.find_last_of("\\/") + 1);
		application = nullptr;
		char old[32767];
		DWORD n = GetEnvironmentVariableA("PATH", old, sizeof old);
		path.assign(old, n < sizeof old ? n : 0);
		SetEnvironmentVariableA(
			"PATH", (program.substr(0, program.find_last_of("\\/")) + ";" + path).c_str());
	}
	if (!options.argv0.empty() && application != nullptr && command.size() == 1)
		command.front() = options.argv0;
	std::string line;
	for (const auto &w : command)
		line += quote(w) + ' ';
	for (const auto &a : options.args)
		line += quote(a) + ' ';
	line.pop_back();

	Pipe in_pipe;
	Handle child_in = open_input(options, in_pipe);
	Handle out_reader, err_reader;
	Handle child_out = open_output(options.output, out_file, out_reader);
	Handle child_err = open_output(options.error, err_file, err_reader);

	STARTUPINFOA si = {};
	si.cb = sizeof si;
	si.dwFlags = STARTF_USESTDHANDLES;
	si.hStdInput = child_in.get();
	si.hStdOutput = child_out.get();
	si.hStdError = child_err.get();
	// An environment block that ends where it starts is empty.
	std::string block;
	if (options.empty_environment)
		block.assign(2, '\0');
	else if (!options.env.empty())
		block = environment_block(options);
	char *environment = block.empty() ? nullptr : block.data();
	const DWORD folder_before = GetFileAttributesA(dir.path().string().c_str());
	Started started = start_in_job(application, line, environment, dir.path().string(), si);
	Handle &job = started.job, &process = started.process, &thread = started.thread;
	if (options.by_name)
		SetEnvironmentVariableA("PATH", path.c_str());
	ResumeThread(thread.get());
	// An output file's handle is kept, to see its offset once the program
	// has ended: it ends no pipe.
	child_in.reset();
	if (options.output != Output::appended && options.output != Output::after_data)
		child_out.reset();
	child_err.reset();

	Result r;
	std::future<std::string> out = drain(out_reader.get());
	std::future<std::string> err = drain(err_reader.get());
	const bool exited = WaitForSingleObject(process.get(), until(deadline)) == WAIT_OBJECT_0;
	if (exited)
		deadline = std::min(deadline, Clock::now() + kAfterExit);
	// The pipes end when the program, and any process it left holding them,
	// have gone.
	const bool ended = out.wait_until(deadline) == std::future_status::ready &&
	                   err.wait_until(deadline) == std::future_status::ready;
	// The program is ended with all it started, whether it overran its
	// time, left something behind that holds its output, or ended: nothing
	// of a case outlives it. What of its job still runs once it has exited
	// has until the same deadline to end by itself (what its start made,
	// wine's console host, follows it out); what runs past it is a fault
	// of its own, and named.
	JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting = {};
	const auto active = [&] {
		return QueryInformationJobObject(job.get(), JobObjectBasicAccountingInformation, &accounting,
		                                 sizeof accounting, nullptr) &&
		       accounting.ActiveProcesses > 0;
	};
	bool left = exited && active();
	while (left && Clock::now() < deadline) {
		Sleep(10);
		left = active();
	}
	if (left)
		r.left_running = std::to_string(accounting.ActiveProcesses) + " process(es) of its job\n";
	// What the program cost, where wine keeps the job's accounting.
	JOBOBJECT_EXTENDED_LIMIT_INFORMATION peak = {};
	if (exited &&
	    QueryInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &peak, sizeof peak,
	                              nullptr) &&
	    peak.PeakProcessMemoryUsed > 0) {
		r.measured = true;
		r.cpu_seconds = static_cast<double>(accounting.TotalUserTime.QuadPart +
		                                    accounting.TotalKernelTime.QuadPart) /
		                1e7;
		r.peak_bytes = static_cast<long long>(peak.PeakProcessMemoryUsed);
	}
	TerminateJobObject(job.get(), 255);
	if (!exited)
		WaitForSingleObject(process.get(), INFINITE);
	r.timed_out = !exited;
	r.held_open = exited && !ended;
	r.out = out.get();
	r.err = err.get();
	DWORD code;
	if (exited && GetExitCodeProcess(process.get(), &code)) {
		r.exited = true;
		r.status = static_cast<int>(code);
	}
	LARGE_INTEGER offset = {}, size = {};
	if (child_out.get() != nullptr &&
	    (!SetFilePointerEx(child_out.get(), offset, &offset, FILE_CURRENT) ||
	     !GetFileSizeEx(child_out.get(), &size) || offset.QuadPart != size.QuadPart))
		r.changed += "standard output: its offset is not at the end of what it wrote\n";
	child_out.reset();
	if (GetFileAttributesA(dir.path().string().c_str()) != folder_before)
		r.changed += "its working folder's attributes changed\n";
	read_files_left(r, options, dir, out_file, err_file);
	return r;
}

bool prepare_harness()
{
	// The program's full path, since each case runs it from a folder of its
	// own; a launcher such as wine hands over a path that it maps.
	auto &program = g_harness.command.front();
	char full[MAX_PATH];
	DWORD n = GetFullPathNameA(program.c_str(), MAX_PATH, full, nullptr);
	if (n == 0 || n >= MAX_PATH) {
		const DWORD error = GetLastError();
		std::fprintf(
			stderr, "hoje_tests: %s: %s (error %lu)\n", program.c_str(),
			error == ERROR_FILENAME_EXCED_RANGE
				? "the full path is longer than MAX_PATH: move the program to a shorter one"
				: "no full path",
			error);
		return false;
	}
	program = full;
	return true;
}
