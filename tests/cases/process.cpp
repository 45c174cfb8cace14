// What the two sides of the process layer (process.h) do alike.

#include "process.h"
#include "expected.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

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
