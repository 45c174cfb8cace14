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
	// Each message leaves in one write: both streams are fully buffered
	// here, whatever they are connected to, and written out only when
	// flushed. Left to themselves, some C runtimes do not buffer a stream
	// on a terminal or other device, and their printf may then write it
	// a character at a time.
	static char out_buf[BUFSIZ], err_buf[BUFSIZ];
	std::setvbuf(stdout, out_buf, _IOFBF, sizeof out_buf);
	std::setvbuf(stderr, err_buf, _IOFBF, sizeof err_buf);

	int day = 4;

	if (day == 4)
		std::printf("Hoje e quinta !");
	else
		std::printf("Hoje e outro dia %i", day);

	// Flush here, while a failure can still change the exit status:
	// fflush reports a failed write of the buffer, the error indicator one
	// that happened before.
	if (std::fflush(stdout) == EOF || std::ferror(stdout)) {
		std::fprintf(stderr, "hoje: write error: %s\n", std::strerror(errno));
		return 1; // exit flushes standard error
	}
	return 0;
}
