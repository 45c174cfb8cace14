// The harness's entry: its options, and GoogleTest's run of the cases
// (hoje_tests.cpp) under a printer of its own.
//
// Usage: hoje_tests [gtest options] [--platform=windows] [--strace=PATH]
//                   [--faketime=PATH [--faketime-launcher=PATH]] [--qemu]
//                   [--sanitizers] [--host-libc] [--lacks-dir=DIR] -- COMMAND...
//
// COMMAND is the program under test, optionally preceded by a launcher (an
// emulator, say). On POSIX its words are executed as they are, from the
// case's own working folder, so the first one must be an absolute path.
// --platform=windows names the system the program was built for, where it
// is not the harness's own: a Windows program run under wine. On POSIX,
// the cases that count write calls use strace (PATH), or wine's call trace
// for a Windows program;
// the cases at other dates preload libfaketime (PATH), and run the program
// under --faketime-launcher where one is given (qemu, for a static program,
// whose clock libfaketime cannot reach); --qemu says that the
// launcher is qemu's user mode, which lists the program's calls itself;
// --sanitizers that the program is built with them; --host-libc that it
// uses the harness's own C library, whose reasons for each error it gives;
// --lacks-dir where a case that this machine cannot run notes why.

#include "process.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

Harness g_harness;

namespace {

// GoogleTest takes its settings from GTEST_* variables too (and from
// Bazel's and the XML_OUTPUT_FILE variable), which a caller may have set for
// another project: a filter there would hide the cases from CTest's list, a
// repeat count of 0 would pass them all unrun. Here they come from the
// command line alone, which CTest writes. The flags took the variables'
// values before main; the sharding variables are read when the cases run.
void ignore_googletest_variables()
{
	GTEST_FLAG_SET(also_run_disabled_tests, false);
	GTEST_FLAG_SET(break_on_failure, false);
	GTEST_FLAG_SET(brief, false);
	GTEST_FLAG_SET(catch_exceptions, true);
	GTEST_FLAG_SET(color, "auto");
	GTEST_FLAG_SET(fail_fast, false);
	GTEST_FLAG_SET(filter, "*");
	GTEST_FLAG_SET(install_failure_signal_handler, false);
	GTEST_FLAG_SET(output, "");
	GTEST_FLAG_SET(print_time, true);
	GTEST_FLAG_SET(print_utf8, true);
	GTEST_FLAG_SET(random_seed, 0);
	GTEST_FLAG_SET(recreate_environments_when_repeating, false);
	GTEST_FLAG_SET(repeat, 1);
	GTEST_FLAG_SET(shuffle, false);
	GTEST_FLAG_SET(stack_trace_depth, ::testing::kMaxStackTraceDepth);
	GTEST_FLAG_SET(stream_result_to, "");
	GTEST_FLAG_SET(throw_on_failure, false);
	for (const char *name : {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_SHARD_STATUS_FILE",
	                         "TEST_PREMATURE_EXIT_FILE"}) {
#ifdef _WIN32
		_putenv_s(name, "");
#else
		unsetenv(name);
#endif
	}
}

// The text, with GoogleTest's word for a skip, where it holds it, written
// otherwise: CTest takes a case whose output holds that word as skipped,
// whatever its status, and a failure's message holds what the program
// wrote.
std::string without_skip_word(std::string text)
{
	const std::string word = "[  SKIPPED ]";
	for (std::size_t at; (at = text.find(word)) != std::string::npos;)
		text.replace(at, word.size(), "[  SKIPPED \\]");
	return text;
}

// Prints each case, its failures and its end, as GoogleTest's own printer
// does, but for that word: a skip is told by the harness's status (main).
class Printer : public ::testing::EmptyTestEventListener {
	void OnTestStart(const ::testing::TestInfo &test) override
	{
		std::printf("[ RUN      ] %s.%s\n", test.test_suite_name(), test.name());
	}
	void OnTestPartResult(const ::testing::TestPartResult &part) override
	{
		const std::string where = part.file_name() ? std::string(part.file_name()) + ":" +
		                                                     std::to_string(part.line_number()) + ": "
		                                           : std::string();
		const char *what = part.skipped() ? "Skipped" : part.failed() ? "Failure" : "Success";
		std::printf("%s%s\n%s\n", where.c_str(), what, without_skip_word(part.message()).c_str());
	}
	void OnTestEnd(const ::testing::TestInfo &test) override
	{
		const auto *result = test.result();
		const char *end = result->Failed()    ? "[  FAILED  ]"
		                  : result->Skipped() ? "[   SKIP   ]"
		                                      : "[       OK ]";
		std::printf("%s %s.%s (%lld ms)\n", end, test.test_suite_name(), test.name(),
		            static_cast<long long>(result->elapsed_time()));
		std::fflush(stdout);
	}
};

} // namespace

int main(int argc, char **argv)
{
	ignore_googletest_variables();
	::testing::InitGoogleTest(&argc, argv);
	auto &listeners = ::testing::UnitTest::GetInstance()->listeners();
	delete listeners.Release(listeners.default_result_printer());
	listeners.Append(new Printer);

#ifdef _WIN32
	g_harness.platform = Platform::windows;
#endif
	int i = 1;
	for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
		if (std::strcmp(argv[i], "--platform=windows") == 0) {
			g_harness.platform = Platform::windows;
		} else if (std::strncmp(argv[i], "--strace=", 9) == 0) {
			g_harness.strace = argv[i] + 9;
		} else if (std::strncmp(argv[i], "--faketime=", 11) == 0) {
			g_harness.faketime = argv[i] + 11;
		} else if (std::strncmp(argv[i], "--faketime-launcher=", 20) == 0) {
			g_harness.faketime_launcher = argv[i] + 20;
		} else if (std::strcmp(argv[i], "--qemu") == 0) {
			g_harness.qemu = true;
		} else if (std::strcmp(argv[i], "--sanitizers") == 0) {
			g_harness.sanitizers = true;
		} else if (std::strcmp(argv[i], "--host-libc") == 0) {
			g_harness.host_libc = true;
		} else if (std::strncmp(argv[i], "--lacks-dir=", 12) == 0) {
			g_harness.lacks_dir = argv[i] + 12;
		} else {
			std::fprintf(stderr, "hoje_tests: unknown option %s\n", argv[i]);
			return 2;
		}
	}
	for (++i; i < argc; ++i)
		g_harness.command.emplace_back(argv[i]);

	if (!GTEST_FLAG_GET(list_tests)) {
		if (g_harness.command.empty()) {
			std::fprintf(
				stderr,
				"usage: hoje_tests [gtest options] [--platform=windows] "
				"[--strace=PATH] [--faketime=PATH [--faketime-launcher=PATH]] "
				"[--qemu] [--sanitizers] [--host-libc] [--lacks-dir=DIR] -- COMMAND...\n");
			return 2;
		}
		if (!prepare_harness())
			return 2;
	}
	// A run whose every case was skipped says so by its status alone, 77,
	// which CTest takes as a skip: no text in its output decides it.
	const int failed = RUN_ALL_TESTS();
	const auto *unit = ::testing::UnitTest::GetInstance();
	if (failed == 0 && unit->test_to_run_count() > 0 &&
	    unit->skipped_test_count() == unit->test_to_run_count())
		return 77;
	return failed;
}
