// The harness's entry: its options, and GoogleTest's run of the cases
// (hoje_tests.cpp) under a printer of its own.
//
// Usage: hoje_tests [gtest options] --row=FILE [--lacks-dir=DIR] -- PROGRAM
//
// PROGRAM is the program under test, by its absolute path on POSIX. FILE is
// its build's row (process.h): the system it was built for, what starts
// it, and the tools that the cases may use, or why they cannot. A case that
// this machine cannot run notes why in DIR, for the run's summary.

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
	std::string row;
	int i = 1;
	for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
		if (std::strncmp(argv[i], "--row=", 6) == 0) {
			row = argv[i] + 6;
		} else if (std::strncmp(argv[i], "--lacks-dir=", 12) == 0) {
			g_harness.lacks_dir = argv[i] + 12;
		} else {
			std::fprintf(stderr, "hoje_tests: unknown option %s\n", argv[i]);
			return 2;
		}
	}
	const bool listing = GTEST_FLAG_GET(list_tests);
	if (!listing && (row.empty() || i + 2 != argc)) {
		std::fprintf(stderr,
		             "usage: hoje_tests [gtest options] --row=FILE [--lacks-dir=DIR] -- PROGRAM\n");
		return 2;
	}
	if (!listing) {
		if (!read_row(row, g_harness))
			return 2;
		g_harness.command = g_harness.launcher;
		g_harness.command.emplace_back(argv[i + 1]);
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
