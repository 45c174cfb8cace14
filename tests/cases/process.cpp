// What the two sides of the process layer (process.h) do alike.

#include "process.h"
#include "expected.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

// Numbers and a day's name that a program reading them might take for
// another day: none of them is the day that the text names.
const std::string kInputData = HOJE_OTHER_DAY_NUMBER "\n-1\n" HOJE_OTHER_DAY_NAME "\n";
const std::string kEarlierData = "Quarta: dia de feira.\n";

// Wine's loader, now and then, cannot start a program at all, before any
// of its code has run: it finds the address of the shared user data taken
// (once in some thousand starts), says so on standard error, and ends with
// a status of its own (1 where a Linux process started wine, another where
// a Windows process did). (Its "virtual" channel of errors is on, for the
// cases, to say it.) Such a start is tried again, twice at most; a program
// that fails by itself fails every time.
static bool wine_did_not_start(const Result &r)
{
	return g_harness.platform == Platform::windows && r.out.empty() && r.exited && r.status != 0 &&
	       r.err.substr(0, r.err.find('\n')).find("wine: failed to map the shared user data") !=
	               std::string::npos;
}

const std::vector<std::string> &Harness::how(const std::string &need) const
{
	static const std::vector<std::string> none;
	auto found = can.find(need);
	return found == can.end() ? none : found->second;
}

std::string Harness::tool(const std::string &need) const
{
	const auto &words = how(need);
	return words.size() > 1 ? words[1] : std::string();
}

bool read_row(const std::string &path, Harness &harness)
{
	std::ifstream in(path);
	if (!in) {
		std::fprintf(stderr, "hoje_tests: cannot read the row %s\n", path.c_str());
		return false;
	}
	for (std::string line; std::getline(in, line);) {
		std::vector<std::string> words;
		std::istringstream fields(line);
		for (std::string word; std::getline(fields, word, '\t');)
			words.push_back(word);
		if (words.empty() || words[0].empty() || words[0][0] == '#')
			continue;
		const std::string &kind = words[0];
		if (kind == "platform" && words.size() == 2 && words[1] == "windows")
			harness.platform = Platform::windows;
		else if (kind == "platform" && words.size() == 2 && words[1] == "posix")
			harness.platform = Platform::posix;
		else if (kind == "launcher" && words.size() > 1)
			harness.launcher.assign(words.begin() + 1, words.end());
		else if (kind == "sanitizers" && words.size() == 1)
			harness.sanitizers = true;
		else if (kind == "can" && words.size() > 1)
			harness.can[words[1]].assign(words.begin() + 2, words.end());
		else if ((kind == "cannot" || kind == "lacks") && words.size() == 3)
			(kind == "cannot" ? harness.cannot : harness.lacks)[words[1]] = words[2];
		else {
			std::fprintf(stderr, "hoje_tests: %s: a line of no known form: %s\n", path.c_str(),
			             line.c_str());
			return false;
		}
	}
	// Each of these is done by a tool, which the row names, or says why
	// it cannot.
	for (const char *need : {"fail-write", "fail-close", "write-count", "call-list", "clock"}) {
		if (!harness.can.count(need) && !harness.cannot.count(need) && !harness.lacks.count(need)) {
			std::fprintf(stderr, "hoje_tests: %s names no tool for %s, nor why it has none\n",
			             path.c_str(), need);
			return false;
		}
	}
	return true;
}

std::vector<std::string> needs(const Options &options)
{
	std::vector<std::string> need;
	if (options.input == Input::terminal || options.interactive || options.output == Output::terminal ||
	    options.error == Output::terminal)
		need.emplace_back("terminal");
	if (options.output == Output::full || options.error == Output::full)
		need.emplace_back("full-device");
	if (options.output == Output::socket || options.error == Output::socket)
		need.emplace_back("socket");
	if (options.output == Output::fails_at_write)
		need.emplace_back("fail-write");
	if (options.output == Output::fails_at_close)
		need.emplace_back("fail-close");
	if (options.trace)
		need.emplace_back("write-count");
	if (options.calls)
		need.emplace_back("call-list");
	if (!options.date.empty())
		need.emplace_back("clock");
	if (options.by_name)
		need.emplace_back("by-name");
	if (options.empty_environment)
		need.emplace_back("empty-environment");
	return need;
}

Refusal cannot_run(const Options &options, const std::string &named)
{
	std::vector<std::string> all = needs(options);
	if (!named.empty())
		all.push_back(named);
	for (const auto &need : all) {
		if (auto why = g_harness.cannot.find(need); why != g_harness.cannot.end())
			return {why->second, false};
		if (auto why = g_harness.lacks.find(need); why != g_harness.lacks.end())
			return {why->second, true};
	}
	std::string why = machine_lacks(options);
	return {why, !why.empty()};
}

Result run(const Options &options)
{
	for (int tries = 1;; ++tries) {
		Result r = run_once(options);
		if (tries == 3 || !wine_did_not_start(r))
			return r;
		std::fprintf(stderr, "hoje_tests: %s", r.err.c_str());
		std::fprintf(stderr, "hoje_tests: wine did not start the program (status %d): trying again\n",
		             r.status);
	}
}

std::string read_file(const std::filesystem::path &path)
{
	std::ifstream in(path, std::ios::binary);
	return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void read_files_left(Result &r, const Options &options, const TempDir &dir,
                     const std::filesystem::path &out_file, const std::filesystem::path &err_file)
{
	if (options.output == Output::file)
		r.out = read_file(out_file);
	// What the program appended to a file that held data; the file's
	// earlier content, kept, is not the program's output.
	if (options.output == Output::appended || options.output == Output::after_data) {
		r.out = read_file(out_file);
		if (r.out.compare(0, kEarlierData.size(), kEarlierData) == 0)
			r.out.erase(0, kEarlierData.size());
		else
			r.changed += "the earlier content of its output file is gone\n";
	}
	if (options.error == Output::file)
		r.err = read_file(err_file);
	for (const auto &entry : std::filesystem::directory_iterator(dir.path()))
		r.left.push_back(entry.path().filename().string());
}

// What reaches a terminal, less the control sequences that a console host
// may add: ESC [, parameters (digits, ';' and '?'), and a final byte from
// '@' to '~'.
std::string visible(const std::string &s)
{
	std::string out;
	for (std::size_t i = 0; i < s.size(); ++i) {
		if (s[i] == '\x1b' && i + 1 < s.size() && s[i + 1] == '[') {
			std::size_t end = s.find_first_not_of("0123456789;?", i + 2);
			if (end != std::string::npos && s[end] >= '@' && s[end] <= '~') {
				i = end;
				continue;
			}
		}
		out += s[i];
	}
	return out;
}

void note_lack(const std::string &why)
{
	if (why.empty() || g_harness.lacks_dir.empty())
		return;
	std::error_code failed;
	std::filesystem::create_directories(g_harness.lacks_dir, failed);
	// (A line for each case, appended: a line this short is written
	// whole, whatever other cases write at once.)
	const auto name = std::to_string(std::hash<std::string>{}(why)) + ".txt";
	std::ofstream(std::filesystem::path(g_harness.lacks_dir) / name, std::ios::app) << why + "\n"
											<< std::flush;
}
