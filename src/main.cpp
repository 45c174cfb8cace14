// hoje: announce the day of the week.
//
// Writes "Hoje e quinta !" to standard output, with no line end, and exits 0.
// Arguments, standard input, the environment and the clock are never read.
// If the text cannot be written in full, a one-line diagnostic goes to
// standard error and the exit status is 1.

#include <cerrno>
#include <cstdio>
#include <cstring>

int main(int, char *[])
{
	int day = 4;

	if (day == 4)
		std::printf("Hoje e quinta !");
	else
		std::printf("Hoje e outro dia %i", day);

	// The text has no line end, so it may still be buffered: flush it here,
	// while a failure can still change the exit status. The error indicator
	// also tells of a write that failed on an unbuffered stream.
	if (std::fflush(stdout) == EOF || std::ferror(stdout)) {
		std::fprintf(stderr, "hoje: write error: %s\n", std::strerror(errno));
		return 1;
	}
	return 0;
}
