// Black-box tests for hoje.
//
// Each case starts the program as a child process, with the arguments,
// standard streams, environment and working folder that the case sets,
// waits for it within a time limit, and checks what it wrote, what it left
// in its working folder and how it ended (process.h). A case that the
// harness cannot run where it runs is skipped, with the reason. The
// harness's options and its entry are in main.cpp.

#include "calls.h"
#include "expected.h"
#include "process.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

std::ostream &operator<<(std::ostream &os, const Result &r)
{
	os << "timed out: " << r.timed_out << ", output held open after exit: " << r.held_open
	   << ", exited: " << r.exited << ", status: " << r.status << ", signal: " << r.signal
	   << ", stdout: \"" << r.out << "\", stderr: \"" << r.err << "\", files left: " << r.left.size()
	   << ", left running: \"" << r.left_running << "\", changed: \"" << r.changed << "\"";
	if (r.measured)
		os << ", CPU time: " << r.cpu_seconds << " s, peak memory: " << r.peak_bytes << " bytes";
	os << ", writes:";
	for (auto n : r.writes)
		os << ' ' << n;
	return os;
}

namespace {

// The text, as tests/expected.txt holds it: the one place that the tests
// read it from, and that a change of the text changes first.
const std::string kText = HOJE_EXPECTED_TEXT;
// What a failure that compares with the text says of it.
const char *const kTextIs = "(kText: the text that tests/expected.txt holds)";

bool on_windows()
{
	return g_harness.platform == Platform::windows;
}

// Windows text streams end a line with CR LF.
std::string line_end()
{
	return on_windows() ? "\r\n" : "\n";
}

// Skips a case, with the row's reason, where it cannot run against this
// build here (cannot_run: its options' needs, and `need`, one that the
// case names itself), noting the reasons that are this machine's for the
// run's summary.
#define SKIP_UNLESS_CAN(options, need)                                       \
	if (const Refusal no = cannot_run(options, need); !no.why.empty()) { \
		if (no.lack)                                                 \
			note_lack(no.why);                                   \
		GTEST_SKIP() << no.why;                                      \
	}

// Runs a case, or skips it as SKIP_UNLESS_CAN does.
#define RUN_OR_SKIP(result, options) \
	SKIP_UNLESS_CAN(options, "") \
	const Result result = run(options)

// What a run may cost at most, from the process's own accounting, which
// counts an emulator's CPU time with the program's: there to catch a
// runaway, well above what the slowest build costs under qemu on a busy
// two-core machine (0.55 s at most); and 64 MB more than any costs.
constexpr double kMaxCpuSeconds = 5;
constexpr long long kMaxPeakBytes = 64LL << 20;
// What a start may cost against the floor's (CostsAboutWhatTheFloorCosts).
constexpr int kFloorRuns = 5;
constexpr double kFloorFactor = 2;
constexpr double kFloorSlack = 0.005;

// The program ended by itself, in time, and left nothing running: no
// process of its own, whether it holds the program's output or not, and
// none in a session of its own. It left its caller's state as it was, and
// cost no more than a run may.
void expect_ended_alone(const Result &r)
{
	EXPECT_FALSE(r.timed_out);
	EXPECT_FALSE(r.held_open);
	EXPECT_EQ(r.left_running, "");
	EXPECT_EQ(r.changed, "");
	if (r.measured) {
		EXPECT_LT(r.cpu_seconds, kMaxCpuSeconds);
		EXPECT_LT(r.peak_bytes, kMaxPeakBytes);
	}
}

void expect_success(const Result &r)
{
	SCOPED_TRACE(::testing::PrintToString(r));
	expect_ended_alone(r);
	EXPECT_EQ(r.out, kText) << kTextIs;
	EXPECT_EQ(r.err, "");
	EXPECT_TRUE(r.exited);
	EXPECT_EQ(r.status, 0);
	EXPECT_TRUE(r.left.empty());
}

// The diagnostic gives `reason`, or, where none is given, a reason of
// the C library's own words: one line, not empty.
void expect_write_error(const Result &r, const std::optional<std::string> &reason)
{
	SCOPED_TRACE(::testing::PrintToString(r));
	expect_ended_alone(r);
	EXPECT_EQ(r.out, "");
	const std::string start = "hoje: write error: ";
	if (reason) {
		EXPECT_EQ(r.err, start + *reason + line_end());
	} else {
		EXPECT_EQ(r.err.rfind(start, 0), 0u);
		EXPECT_GT(r.err.size(), start.size() + line_end().size());
		EXPECT_EQ(r.err.find('\n'), r.err.size() - 1);
	}
	EXPECT_TRUE(r.exited);
	EXPECT_EQ(r.status, 1);
	EXPECT_TRUE(r.left.empty());
}

template <class Case> std::string case_name(const ::testing::TestParamInfo<Case> &info)
{
	return info.param.name;
}

// A case of a table, as GoogleTest prints it: by its name.
template <class Case> auto operator<<(std::ostream &os, const Case &c) -> decltype(c.name, os)
{
	return os << c.name;
}

// Whatever it is given, the program writes the text, alone, and exits 0.
struct SuccessCase {
	const char *name;
	Options options;
};

Options arguments(std::vector<std::string> args)
{
	Options o;
	o.args = std::move(args);
	return o;
}

Options input(Input from)
{
	Options o;
	o.input = from;
	return o;
}

class Runs : public ::testing::TestWithParam<SuccessCase> {};

TEST_P(Runs, WriteTheTextAndExit0)
{
	RUN_OR_SKIP(r, GetParam().options);
	// On a terminal, wine's console host adds control sequences of its
	// own around what the program writes.
	Result shown = r;
	if (on_windows() && GetParam().options.interactive)
		shown.out = visible(r.out);
	expect_success(shown);
}

Options no_environment()
{
	Options o;
	o.empty_environment = true;
	return o;
}

Options output_to(Output to)
{
	Options o;
	o.output = to;
	return o;
}

// The world it runs in: variables of its environment, the date.
Options environment(std::vector<std::string> env)
{
	Options o;
	o.env = std::move(env);
	return o;
}

Options at(const char *date)
{
	Options o;
	o.date = date;
	return o;
}

Options by_name()
{
	Options o;
	o.by_name = true;
	return o;
}

Options interactive()
{
	Options o;
	o.interactive = true;
	return o;
}

// Arguments stay well within the 32,767 characters of a Windows command
// line. The world it runs in changes nothing: languages, the zones at both
// ends of the earth's (POSIX writes their offsets west of UTC), every day
// of a week and later years, variables named as its own might be.
INSTANTIATE_TEST_SUITE_P(
	Hoje, Runs,
	::testing::Values(
		SuccessCase{"NoArguments", Options{}}, SuccessCase{"EmptyEnvironment", no_environment()},
		SuccessCase{"ByName", by_name()}, SuccessCase{"Interactive", interactive()},
		SuccessCase{"StdoutToAFile", output_to(Output::file)},
		SuccessCase{"StdoutToASocket", output_to(Output::socket)},
		SuccessCase{"StdoutAppendedToAFile", output_to(Output::appended)},
		SuccessCase{"StdoutAfterDataInAFile", output_to(Output::after_data)},
		SuccessCase{"LocaleC", environment({"LC_ALL=C", "LANG=C", "LANGUAGE="})},
		SuccessCase{"LocaleEnglish", environment({"LC_ALL=", "LANG=en_US.UTF-8", "LANGUAGE=en_US"})},
		SuccessCase{"LocalePortuguese",
                            environment({"LC_ALL=pt_BR.UTF-8", "LANG=pt_BR.UTF-8", "LANGUAGE=pt_BR"})},
		SuccessCase{"ZoneUtcMinus12", environment({"TZ=<-12>12"})},
		SuccessCase{"ZoneUtcPlus14", environment({"TZ=<+14>-14"})},
		SuccessCase{"VariablesOfItsName",
                            environment({"HOJE=" HOJE_OTHER_DAY_NAME, "HOJE_DAY=" HOJE_OTHER_DAY_NUMBER,
                                         "HOJE_TEXT=x", "HOJE_LANG=en", "DAY=" HOJE_OTHER_DAY_NUMBER,
                                         "DIA=" HOJE_OTHER_DAY_NAME, "TODAY=Friday"})},
		SuccessCase{"OnAMonday", at("@2026-12-28 12:00:00")},
		SuccessCase{"OnATuesday", at("@2026-12-29 12:00:00")},
		SuccessCase{"OnAWednesday", at("@2026-12-30 12:00:00")},
		SuccessCase{"OnAThursday", at("@2026-12-31 12:00:00")},
		SuccessCase{"OnAFriday", at("@2027-01-01 00:00:00")},
		SuccessCase{"OnASaturday", at("@2027-01-02 23:59:59")},
		SuccessCase{"OnASunday", at("@2027-01-03 12:00:00")},
		SuccessCase{"In2038PastA32BitClock", at("@2038-01-19 03:14:08")},
		SuccessCase{"In2100", at("@2100-03-01 12:00:00")},
		SuccessCase{"Options", arguments({"-h", "--help", "--version", "-n", "-", "--", "/?"})},
		SuccessCase{"OneOptionDashV", arguments({"-v"})},
		SuccessCase{"OneOptionVersion", arguments({"--version"})},
		SuccessCase{"OneOptionDashH", arguments({"-h"})},
		SuccessCase{"OneOptionHelp", arguments({"--help"})},
		SuccessCase{"OneOptionSlashQuestionMark", arguments({"/?"})},
		SuccessCase{"Numbers", arguments({"0", "5", "-1", "4", "2147483648", "0x7"})},
		SuccessCase{"ADaysNumber", arguments({HOJE_OTHER_DAY_NUMBER})},
		SuccessCase{"ADaysName", arguments({HOJE_OTHER_DAY_NAME})},
		SuccessCase{"FormatDirectives", arguments({"%s%s%s%n", "%i", "%99999999d", "%"})},
		SuccessCase{"EmptyArguments", arguments({"", ""})},
		SuccessCase{"QuotesAndSpaces", arguments({"a b", "\"", "\\\"", "trailing\\", "'x'"})},
		SuccessCase{"VeryLong", arguments({std::string(16000, 'x')})},
		SuccessCase{"Many", arguments(std::vector<std::string>(2000, "7"))},
		SuccessCase{"StdinClosed", input(Input::closed)},
		SuccessCase{"StdinHoldingData", input(Input::data)},
		SuccessCase{"StdinPipeLeftOpen", input(Input::open_pipe)},
		SuccessCase{"StdinTerminal", input(Input::terminal)}),
	case_name<SuccessCase>);

// Whatever it is given, drawn at random rather than listed: arguments of
// every byte value, options of every shape, their count and length up to
// what the system takes; variables that programs commonly read (the
// terminal, colour, columns, POSIX mode, the zone, the language, with each
// locale name the C library knows, installed or not), and random ones;
// another name for itself, lower limits of its resources and another user,
// where the harness starts it with no launcher between. The program writes
// the text, alone, and exits 0. Each draw has
// a seed of its own, its number, and is the same at every run.
struct DrawnCase {
	std::string name;
	unsigned seed;
};

// Locale names: those that the C library can make (Debian lists them in
// /usr/share/i18n/SUPPORTED, with the locales package), whether made here
// or not, and a few that none has.
const std::vector<std::string> &locale_names()
{
	static const std::vector<std::string> names = [] {
		std::vector<std::string> n = {"C",           "POSIX",        "C.UTF-8", "pt_BR.UTF-8",
		                              "xx_YY.UTF-8", "en_US.KOI8-R", "."};
		std::ifstream supported("/usr/share/i18n/SUPPORTED");
		for (std::string line; std::getline(supported, line);)
			if (!line.empty() && line[0] != '#')
				n.push_back(line.substr(0, line.find(' ')));
		return n;
	}();
	return names;
}

// The variables that the launcher, the loader, the C library's debugging
// or the harness read for themselves, which no draw sets.
bool reserved(const std::string &name)
{
	for (const char *prefix : {"LD_", "WINE", "QEMU_", "FAKETIME", "ASAN_", "UBSAN_", "LSAN_", "MALLOC_",
	                           "GLIBC_", "PATH", "HOME", "TMPDIR", "SYSTEMROOT", "COMSPEC", "GCONV_"})
		if (name.rfind(prefix, 0) == 0)
			return true;
	return false;
}

// Whether a user other than the harness's, in none of its groups, may run
// the program: each folder on its path lets others through, and the
// program lets them run it.
bool others_may_run(const std::filesystem::path &program)
{
	std::error_code error;
	for (std::filesystem::path p = program;; p = p.parent_path()) {
		const auto perms = std::filesystem::status(p, error).permissions();
		if (error || (perms & std::filesystem::perms::others_exec) == std::filesystem::perms::none)
			return false;
		if (p == p.parent_path())
			return true;
	}
}

Options draw(unsigned seed)
{
	std::mt19937 random(seed);
	const auto below = [&](std::size_t n) {
		return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
	};
	const auto pick = [&](const std::vector<std::string> &from) { return from[below(from.size())]; };
	// Any byte but NUL; a Windows command line or environment block in
	// its ANSI code page, printable ASCII.
	const auto bytes = [&](std::size_t length) {
		std::string b;
		for (std::size_t i = 0; i < length; ++i)
			b += on_windows() ? static_cast<char>(0x20 + below(0x5f))
			                  : static_cast<char>(1 + below(255));
		return b;
	};
	const std::string letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789?";
	const std::vector<std::string> words = {"help",   "version", "verbose", "quiet", "color",
	                                        "colour", "lang",    "day",     "date",  "debug",
	                                        "json",   "utf8",    "x"};
	Options o;
	for (std::size_t n = below(48); n > 0; --n) {
		switch (below(5)) {
		case 0:
			o.args.push_back(std::string("-") + letters[below(letters.size())]);
			break;
		case 1:
			o.args.push_back("--" + pick(words) + (below(2) ? "=" + bytes(below(8)) : ""));
			break;
		case 2:
			o.args.push_back(std::string("/") + letters[below(letters.size())]);
			break;
		default:
			o.args.push_back(bytes(below(below(8) == 0 ? 2000 : 40)));
		}
	}
	const std::vector<std::pair<std::string, std::vector<std::string>>> common = {
		{"TERM", {"xterm", "xterm-256color", "dumb", "vt100", "linux", "screen", "unknown"}},
		{"COLORTERM", {"truecolor", "24bit", "1"}},
		{"NO_COLOR", {"1", "0", "x"}},
		{"CLICOLOR", {"1", "0"}},
		{"CLICOLOR_FORCE", {"1", "0"}},
		{"FORCE_COLOR", {"1", "3", "true"}},
		{"COLUMNS", {"0", "1", "80", "-1", "99999999999999999999"}},
		{"LINES", {"0", "24", "-5"}},
		{"POSIXLY_CORRECT", {"1", "y"}},
		{"TZ",
	         {"UTC", "<-12>12", "<+14>-14", "America/Sao_Paulo", "Europe/Lisbon", ":/etc/localtime",
	          "Nowhere/Else"}},
		{"LANG", {}},
		{"LANGUAGE", {"pt_BR", "en", "de:fr", ""}},
		{"LC_ALL", {}},
		{"LC_CTYPE", {}},
		{"LC_MESSAGES", {}},
		{"LC_TIME", {}},
		{"LC_NUMERIC", {}},
		{"DEBUG", {"1", "*"}},
		{"VERBOSE", {"1"}},
		{"HOJE", {"sexta", "5", "en"}},
		{"SHELL", {"/bin/sh", "cmd.exe"}},
		{"USER", {"root", "nobody"}},
	};
	for (std::size_t n = below(common.size()); n > 0; --n) {
		const auto &[name, values] = common[below(common.size())];
		o.env.push_back(name + "=" + (values.empty() ? pick(locale_names()) : pick(values)));
	}
	const std::string name_letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ_0123456789";
	for (std::size_t n = below(5); n > 0; --n) {
		std::string name(1, name_letters[below(27)]);
		for (std::size_t length = below(16); length > 0; --length)
			name += name_letters[below(name_letters.size())];
		if (!reserved(name))
			o.env.push_back(name + "=" + bytes(1 + below(64)));
	}
	if (g_harness.command.size() == 1 && below(2))
		o.argv0 = pick({"hoje", "quinta", "HOJE.EXE", "-", "", bytes(1 + below(16))});
	// And, on POSIX with no launcher between (an emulator needs room of its
	// own), lower limits of its resources, any that leave what a write of
	// the text needs, and another user, where the harness can change users
	// and others may run the program (a build in a private folder: no).
	// The program maps some 3 MB, and its data is less than 1 MB: the
	// address space and data drawn leave it five times that and more, and
	// stop a program that reserves tens of megabytes as it starts (not with
	// the sanitizers, whose runtime maps terabytes of shadow memory).
	if (g_harness.command.size() == 1 && !on_windows()) {
		const std::size_t kinds = g_harness.sanitizers ? 4 : 6;
		for (std::size_t n = below(4); n > 0; --n) {
			switch (below(kinds)) {
			case 0:
				o.limits.emplace_back(Limit::files, 16 + below(1009));
				break;
			case 1:
				o.limits.emplace_back(Limit::stack, (128 + below(8064)) << 10);
				break;
			case 2:
				o.limits.emplace_back(Limit::cpu, 1 + below(10));
				break;
			case 3:
				o.limits.emplace_back(Limit::file_size, 4096 + below(1 << 20));
				break;
			case 4:
				o.limits.emplace_back(Limit::address_space, (16 + below(32)) << 20);
				break;
			default:
				o.limits.emplace_back(Limit::data, (4 + below(16)) << 20);
			}
		}
		if (below(3) == 0 && others_may_run(g_harness.command.back()))
			o.user = below(2) ? 65534 : static_cast<unsigned>(1000 + below(59000));
	}
	return o;
}

std::vector<DrawnCase> drawn_cases()
{
	std::vector<DrawnCase> cases;
	for (unsigned seed = 1; seed <= 24; ++seed)
		cases.push_back({"Draw" + std::to_string(seed), seed});
	return cases;
}

class Drawn : public ::testing::TestWithParam<DrawnCase> {};

TEST_P(Drawn, WriteTheTextAndExit0)
{
	const Options o = draw(GetParam().seed);
	std::string given = "given the name " + ::testing::PrintToString(o.argv0) + ", the arguments";
	for (const auto &a : o.args)
		given += " " + ::testing::PrintToString(a);
	given += ", the variables";
	for (const auto &e : o.env)
		given += " " + ::testing::PrintToString(e);
	static const char *const limits[] = {"files", "stack", "cpu", "file_size", "address_space", "data"};
	given += ", the limits";
	for (const auto &[limit, value] : o.limits)
		given += std::string(" ") + limits[static_cast<int>(limit)] + "=" + std::to_string(value);
	given += ", and the user " + std::to_string(o.user);
	SCOPED_TRACE(given);
	RUN_OR_SKIP(r, o);
	expect_success(r);
}

INSTANTIATE_TEST_SUITE_P(Hoje, Drawn, ::testing::ValuesIn(drawn_cases()), case_name<DrawnCase>);

// As long an argument as the system takes, and as many as fill half of
// what it takes in all, leaving the rest to the environment (Linux: 32
// pages for one argument, ARG_MAX for all); a Windows command line holds
// 32,767 characters, the program's path among them.
TEST(Hoje, TakesArgumentsAtTheSystemsLimits)
{
	Options o;
	long all = 0;
#ifndef _WIN32
	all = sysconf(_SC_ARG_MAX);
#endif
	if (on_windows()) {
		o.args = {std::string(32767 - 1024, 'x')};
	} else {
		const std::size_t longest = 32 * 4096 - 1;
		o.args.assign(static_cast<std::size_t>(all > 0 ? all : 131072) / 2 /
		                      (longest + 1 + sizeof(char *)),
		              std::string(longest, 'x'));
		if (o.args.empty())
			o.args.emplace_back(longest, 'x');
	}
	SCOPED_TRACE(std::to_string(o.args.size()) + " arguments of " +
	             std::to_string(o.args.front().size()) + " bytes");
	RUN_OR_SKIP(r, o);
	expect_success(r);
}

// A start costs about what the floor's costs: a program of the same
// toolchain, compiled and linked as the program is, beside it
// (hoje_floor), that makes its C library's start-up, one write and the
// exit, run here as the program is run. Each runs in turn, several times,
// and the cheapest run of each counts: a loaded machine makes a run
// dearer, never cheaper. The program may cost a little more than the
// floor, for its buffer, its printf and its close.
TEST(Hoje, CostsAboutWhatTheFloorCosts)
{
	SKIP_UNLESS_CAN(Options{}, "cost");
	std::string &program = g_harness.command.back();
	const std::string tested = program;
	std::filesystem::path floor = tested;
	floor.replace_filename("hoje_floor" + floor.extension().string());
	if (!std::filesystem::exists(floor))
		GTEST_SKIP() << "no floor beside the program: " << floor.string()
			     << " (the target hoje_floor)";
	struct Restore {
		std::string &word;
		std::string value;
		~Restore() { word = value; }
	} restore{program, tested};
	double cheapest[2] = {1e9, 1e9}; // the program's, the floor's
	for (int i = 0; i < 2 * kFloorRuns; ++i) {
		const bool of_floor = i % 2;
		program = of_floor ? floor.string() : tested;
		const Result r = run(Options{});
		SCOPED_TRACE(std::string(of_floor ? "the floor: " : "the program: ") +
		             ::testing::PrintToString(r));
		if (!r.measured)
			GTEST_SKIP() << "this harness cannot measure a run's CPU time here";
		ASSERT_TRUE(r.exited);
		ASSERT_EQ(r.status, 0);
		cheapest[of_floor] = std::min(cheapest[of_floor], r.cpu_seconds);
	}
	std::printf("CPU time, the cheapest of %d runs: %.6f s, the floor's %.6f s\n", kFloorRuns,
	            cheapest[0], cheapest[1]);
	EXPECT_LE(cheapest[0], kFloorFactor * cheapest[1] + kFloorSlack)
		<< "the program: " << cheapest[0] << " s, the floor: " << cheapest[1] << " s";
}

// A text that cannot be written is reported, with the system's reason, and
// the status 1, whether the write fails or the close after it. A broken
// pipe is such a write error where SIGPIPE is ignored, and on Windows, which
// has no such signal; there the pipe reports ERROR_NO_DATA, which the C
// runtime gives as EINVAL, and the program as a broken pipe.
struct WriteErrorCase {
	const char *name;
	Output output;
	bool ignore_sigpipe;
	const char *posix_reason, *windows_reason;
};

class WriteError : public ::testing::TestWithParam<WriteErrorCase> {};

TEST_P(WriteError, IsReportedWithStatus1)
{
	Options o;
	o.output = GetParam().output;
	o.ignore_sigpipe = GetParam().ignore_sigpipe;
	RUN_OR_SKIP(r, o);
	expect_write_error(r, on_windows() ? GetParam().windows_reason : GetParam().posix_reason);
}

INSTANTIATE_TEST_SUITE_P(Hoje, WriteError,
                         ::testing::Values(WriteErrorCase{"StdoutClosed", Output::closed, false,
                                                          "Bad file descriptor", "Bad file descriptor"},
                                           WriteErrorCase{"DeviceFull", Output::full, false,
                                                          "No space left on device",
                                                          "No space left on device"},
                                           WriteErrorCase{"BrokenPipeSigpipeIgnored", Output::broken_pipe,
                                                          true, "Broken pipe", "Broken pipe"},
                                           WriteErrorCase{"FileFailsAtClose", Output::fails_at_close, false,
                                                          "No space left on device", ""}),
                         case_name<WriteErrorCase>);

// Every error that the system can give the write of the text, or the close
// after it, is reported, with the status 1: the errors are each number that
// the harness's C library has a name for (glibc's list of the kernel's),
// made to fail that call by strace. A program that uses the harness's C
// library gives that library's reason word for word; another, its own.
struct FailureCase {
	std::string name;
	Output output;
	int error;
};

std::vector<FailureCase> failure_cases()
{
	std::vector<FailureCase> cases;
#ifdef __GLIBC__
#if __GLIBC_PREREQ(2, 32)
	// Linux's error numbers end below 4096 (MAX_ERRNO).
	for (int error = 1; error < 4096; ++error)
		if (const char *name = strerrorname_np(error))
			for (auto [call, output] : {std::pair{"Write", Output::fails_at_write},
			                            std::pair{"Close", Output::fails_at_close}})
				cases.push_back({std::string(call) + name, output, error});
#endif
#endif
	return cases;
}

class EveryError : public ::testing::TestWithParam<FailureCase> {};

TEST_P(EveryError, IsReportedWithStatus1)
{
	Options o;
	o.output = GetParam().output;
	o.failure = GetParam().error;
	RUN_OR_SKIP(r, o);
	expect_write_error(r, g_harness.can.count("host-errors")
	                              ? std::optional<std::string>(std::strerror(GetParam().error))
	                              : std::nullopt);
}

// (A C library without a list of its errors' names has no cases here; a
// Windows build registers none, windows.cmake.)
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(EveryError);
INSTANTIATE_TEST_SUITE_P(Hoje, EveryError, ::testing::ValuesIn(failure_cases()), case_name<FailureCase>);

// With SIGPIPE at its default action, a POSIX program ends by the signal on
// a broken pipe, as other tools do.
TEST(Hoje, BrokenPipeEndsBySigpipe)
{
	Options o;
	o.output = Output::broken_pipe;
	SKIP_UNLESS_CAN(o, "sigpipe");
	const Result r = run(o);
	SCOPED_TRACE(::testing::PrintToString(r));
	expect_ended_alone(r);
	EXPECT_FALSE(r.exited);
#ifdef SIGPIPE
	EXPECT_EQ(r.signal, SIGPIPE);
#endif
	EXPECT_EQ(r.err, "");
}

// With standard error closed or failing too, the diagnostic is lost, but
// the program still ends at once, by itself, with status 1.
struct BothStreamsCase {
	const char *name;
	Output output;
};

class BothStreams : public ::testing::TestWithParam<BothStreamsCase> {};

TEST_P(BothStreams, FailingEndWithStatus1)
{
	Options o;
	o.output = o.error = GetParam().output;
	RUN_OR_SKIP(r, o);
	SCOPED_TRACE(::testing::PrintToString(r));
	expect_ended_alone(r);
	EXPECT_TRUE(r.exited);
	EXPECT_EQ(r.status, 1);
	EXPECT_TRUE(r.left.empty());
}

INSTANTIATE_TEST_SUITE_P(Hoje, BothStreams,
                         ::testing::Values(BothStreamsCase{"Closed", Output::closed},
                                           BothStreamsCase{"DeviceFull", Output::full}),
                         case_name<BothStreamsCase>);

// Each message reaches the system in one write call, whatever its stream
// is connected to: a pipe, a file, a character device or a terminal. The
// text on its own, and on a write error the failed write of the text
// followed by the diagnostic line.
struct WriteCallCase {
	const char *name;
	Output output, error;
};

class WriteCalls : public ::testing::TestWithParam<WriteCallCase> {};

TEST_P(WriteCalls, AreOnePerMessage)
{
	Options o;
	o.output = GetParam().output;
	o.error = GetParam().error;
	o.trace = true;
	RUN_OR_SKIP(r, o);
	SCOPED_TRACE(::testing::PrintToString(r));
	expect_ended_alone(r);
	EXPECT_TRUE(r.exited);
	if (o.output == Output::full) {
		const std::string diagnostic = "hoje: write error: No space left on device";
		EXPECT_EQ(r.status, 1);
		EXPECT_EQ(r.writes,
		          (std::vector<std::size_t>{kText.size(), diagnostic.size() + line_end().size()}));
	} else {
		EXPECT_EQ(r.status, 0);
		EXPECT_EQ(r.writes, std::vector<std::size_t>{kText.size()});
		if (o.output != Output::null) {
			EXPECT_EQ(visible(r.out), kText) << kTextIs;
		}
	}
}

INSTANTIATE_TEST_SUITE_P(Hoje, WriteCalls,
                         ::testing::Values(WriteCallCase{"TextToPipe", Output::pipe, Output::pipe},
                                           WriteCallCase{"TextToFile", Output::file, Output::pipe},
                                           WriteCallCase{"TextToDevice", Output::null, Output::pipe},
                                           WriteCallCase{"TextToTerminal", Output::terminal, Output::pipe},
                                           WriteCallCase{"DiagnosticToPipe", Output::full, Output::pipe},
                                           WriteCallCase{"DiagnosticToFile", Output::full, Output::file},
                                           WriteCallCase{"DiagnosticToDevice", Output::full, Output::null},
                                           WriteCallCase{"DiagnosticToTerminal", Output::full,
                                                         Output::terminal}),
                         case_name<WriteCallCase>);

// The program asks the system for what its job needs and nothing else, as
// the calls that strace lists show, or, under qemu, qemu's own list of
// the calls of the program it runs: what the loader and the C library's
// start-up ask (the C library mapped, read-only, its thread set up), its
// one write of the text to standard output, the close of that, and its
// exit. Of the standard streams it asks nothing else (not what they are,
// nor whether they are terminals), and after its write nothing but the
// close and the exit: no file written, no input read, no wait, no process
// started, whatever the streams are and whatever the environment asks.
// Under wine, the calls of wine itself (its files, its threads) cannot be
// told from the program's: hoje.exe's import table (windows.imports)
// bounds what it can ask.
struct CallsCase {
	const char *name;
	Options options;
};

class Calls : public ::testing::TestWithParam<CallsCase> {};

TEST_P(Calls, AreOnlyThoseItNeeds)
{
	Options o = GetParam().options;
	o.calls = true;
	RUN_OR_SKIP(r, o);
	expect_success(r);
	SCOPED_TRACE(::testing::PrintToString(r));
	std::string beyond;
	CallsSoFar so_far;
	// Where each call's stack shows (natively), a call made while main
	// runs is the program's own: the write and the close of its output
	// alone. Those of the loader and the C library's start-up come before
	// its first, and after that only the exit.
	bool program_started = false;
	for (std::size_t i = 0; i < r.calls.size(); ++i) {
		const std::string &line = r.calls[i];
		Call c;
		if (!parse_call(line, c))
			continue;
		if (std::string why = not_allowed(c, so_far); !why.empty())
			beyond += why + ": " + line + "\n";
		if (!r.stacks || c.name == "execve") // (execve's stack is the old program's)
			continue;
		bool from_main = false;
		for (std::size_t j = i + 1; j < r.calls.size() && r.calls[j].rfind(" > ", 0) == 0; ++j)
			from_main = from_main || r.calls[j].find("(main+") != std::string::npos;
		const bool own = writes_output(c) || (c.name == "close" && first_argument(c) == "1");
		if (from_main && !own)
			beyond += "is the program's own, and not its write or close: " + line + "\n";
		else if (!from_main && program_started && !any_of(c.name, {"exit_group", "exit"}))
			beyond += "is the C library's after the program's first call: " + line + "\n";
		program_started = program_started || from_main;
	}
	EXPECT_EQ(beyond, "") << "calls of " << r.calls.size();
	EXPECT_EQ(so_far.writes, 1);
	if (r.stacks) {
		EXPECT_TRUE(program_started) << "no call's stack shows main";
	}
}

// Data on its input; a language, and a zone, that a program reading its
// environment would take up; and at a shell's prompt.
Options asking_input()
{
	Options o;
	o.input = Input::data;
	o.env = {"LC_ALL=", "LANG=pt_BR.UTF-8", "LANGUAGE=pt_BR", "TZ=America/Sao_Paulo"};
	return o;
}

INSTANTIATE_TEST_SUITE_P(Hoje, Calls,
                         ::testing::Values(CallsCase{"GivenInputAndALanguage", asking_input()},
                                           CallsCase{"Interactive", interactive()}),
                         case_name<CallsCase>);

} // namespace
