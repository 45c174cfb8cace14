// Readers of the traces that the POSIX side of the process layer takes:
// strace's log of the write calls, and wine's call trace (traces.cpp).

#ifndef HOJE_TESTS_TRACES_H
#define HOJE_TESTS_TRACES_H

#include <cstddef>
#include <string>
#include <vector>

// The lines of a text.
std::vector<std::string> lines(const std::string &text);

// The length of each write call in an strace log of write calls.
std::vector<std::size_t> strace_writes(const std::string &log);

// The length of each call to the Windows API's write functions in wine's
// call trace, made by the thread that loaded `program`.
std::vector<std::size_t> wine_writes(const std::string &trace, const std::string &program);

// Standard error, where wine's call trace went too, less the trace but
// for its write calls.
std::string untraced(const std::string &err);

#endif
