// Readers of the traces that the POSIX side of the process layer takes
// (traces.h): strace's log of write calls, and wine's call trace. Their
// formats are the tools': a change of strace or wine that breaks a case
// shows here first.

#include "traces.h"

#include <filesystem>
#include <sstream>

namespace {

bool ends_with(const std::string &s, const std::string &end)
{
	return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

bool is_digit(char c)
{
	return c >= '0' && c <= '9';
}

// The number that starts at `at` in `s`, and where it ends.
std::size_t number_at(const std::string &s, std::size_t &at)
{
	std::size_t n = 0;
	for (; at < s.size() && is_digit(s[at]); ++at)
		n = n * 10 + static_cast<std::size_t>(s[at] - '0');
	return n;
}

// The thread that a line of wine's trace names just before `at`, where
// ":trace:" or ":Call " starts: 4 to 8 hexadecimal digits, after the
// start of the line or anything but one; "" where there is none.
std::string thread_before(const std::string &line, std::size_t at)
{
	auto hex = [](char c) { return is_digit(c) || (c >= 'a' && c <= 'f'); };
	std::size_t start = at;
	while (start > 0 && hex(line[start - 1]))
		--start;
	const std::size_t n = at - start;
	return n >= 4 && n <= 8 ? line.substr(start, n) : "";
}

} // namespace

std::vector<std::string> lines(const std::string &text)
{
	std::vector<std::string> out;
	std::istringstream in(text);
	for (std::string line; std::getline(in, line);)
		out.push_back(line);
	return out;
}

// The length of each write call in an strace log of write calls, whose
// lines read `name(fd, arguments) = result`: the bytes that it hands the
// system, the count of a write (its last argument) or pwrite64 (the one
// before its offset), the sum of the iov_len fields of a writev, pwritev
// or pwritev2 (musl writes a stream's buffer with writev, beside an empty
// second buffer). The result would not do: a failed call returns -1.
std::vector<std::size_t> strace_writes(const std::string &log)
{
	std::vector<std::size_t> writes;
	for (const auto &line : lines(log)) {
		const std::size_t open = line.find('(');
		const std::size_t result = line.rfind(" = ");
		if (open == std::string::npos || open == 0 || result == std::string::npos || result < open)
			continue;
		const std::string name = line.substr(0, open);
		std::size_t close = line.find_last_not_of(' ', result);
		if (name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") != std::string::npos ||
		    line[close] != ')')
			continue;
		const std::string args = line.substr(open + 1, close - open - 1);
		std::size_t length = 0;
		if (name.find("writev") != std::string::npos) {
			const std::string field = "iov_len=";
			for (std::size_t at = args.find(field); at != std::string::npos;
			     at = args.find(field, at)) {
				at += field.size();
				length += number_at(args, at);
			}
		} else {
			// The arguments after the data, which strace quotes: the count,
			// then pwrite64's offset.
			std::size_t at = args.rfind(", ");
			if (name == "pwrite64" && at != std::string::npos && at > 0)
				at = args.rfind(", ", at - 1);
			if (at == std::string::npos)
				continue;
			at += 2;
			length = number_at(args, at);
		}
		writes.push_back(length);
	}
	return writes;
}

// The length of each call to the Windows API's write functions in wine's
// call trace made by the program's own thread: the one that loaded the
// program's file. Other lines, and other processes' trace, may stand
// between and around them, and within a line. The trace shows the file's
// path on wine's drive Z:, its backslashes doubled, and cuts a long one
// short, marked "...": such a path is the program's where the program's
// path starts with it.
std::vector<std::size_t> wine_writes(const std::string &trace, const std::string &program)
{
	const std::string name = "\\\\" + std::filesystem::path(program).filename().string();
	std::string shown = "Z:";
	for (char c : program)
		shown += c == '/' ? std::string("\\\\") : std::string(1, c);
	const std::string loaded = " Loaded L\"";
	std::string thread;
	std::vector<std::size_t> writes;
	for (const auto &line : lines(trace)) {
		if (thread.empty()) {
			// `<thread>:trace:loaddll:<function> Loaded L"<path>"[...] at ...`
			const std::size_t at = line.find(":trace:loaddll:");
			const std::size_t from = line.find(loaded, at);
			if (at == std::string::npos || from == std::string::npos)
				continue;
			const std::size_t start = from + loaded.size();
			const std::size_t end = line.find('"', start);
			if (end == std::string::npos)
				continue;
			const std::string path = line.substr(start, end - start);
			const bool cut = line.compare(end + 1, 3, "...") == 0;
			if (cut ? shown.rfind(path, 0) == 0 : ends_with(path, name))
				thread = thread_before(line, at);
			continue;
		}
		// `<thread>:Call KERNEL32.WriteFile(<handle>,<buffer>,<length>,...`
		const std::string call = ":Call KERNEL32.";
		for (std::size_t at = line.find(call); at != std::string::npos;
		     at = line.find(call, at + 1)) {
			std::size_t open = at + call.size();
			const std::size_t paren = line.find('(', open);
			const std::string function = line.substr(open, paren - open);
			if (paren == std::string::npos ||
			    (function != "WriteFile" && function != "WriteConsoleA" &&
			     function != "WriteConsoleW") ||
			    thread_before(line, at) != thread)
				continue;
			const std::size_t first = line.find(',', paren);
			const std::size_t second =
				first == std::string::npos ? first : line.find(',', first + 1);
			if (second != std::string::npos)
				writes.push_back(std::stoul(line.substr(second + 1), nullptr, 16));
		}
	}
	return writes;
}

// What a failed case shows of standard error, where wine's call trace
// went too: the program's own lines, wine's messages (an error of its
// own, say), and the trace's write calls with what they returned, not
// the many thousand lines of the rest of the trace.
std::string untraced(const std::string &err)
{
	std::string out;
	for (const auto &line : lines(err)) {
		const bool traced = line.find("Call ") != std::string::npos ||
		                    line.find("Ret ") != std::string::npos ||
		                    line.find(":trace:") != std::string::npos ||
		                    line.find("Starting thread proc") != std::string::npos;
		if (!traced || line.find("KERNEL32.Write") != std::string::npos)
			out += line + '\n';
	}
	return out;
}
