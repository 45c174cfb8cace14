// hoje: write, in Portuguese, that today is Thursday.
//
// Writes "Hoje e quinta !" to standard output, with no line end, and exits 0.
// Arguments, standard input, the environment and the clock are never read.
// If the text cannot be written in full, a one-line diagnostic goes to
// standard error and the exit status is 1.
//
// The program uses the C library alone, through its own headers (and, on
// Windows, the names of two system error codes), so that it builds against
// any C library, glibc, musl or msvcrt, and needs no C++ runtime.

#include <errno.h>
#include <stdio.h>
#include <string.h>
#ifdef _WIN32
#include <stdlib.h>   // _doserrno
#include <winerror.h> // ERROR_NO_DATA, ERROR_PIPE_NOT_CONNECTED
#endif

int main(int, char *[])
{
	// Standard output gets a buffer of the program's own, and full
	// buffering, whatever it is connected to: the C library then asks
	// nothing of it (its kind and block size, whether it is a terminal)
	// before its one write.
	static char buffer[BUFSIZ];
	setvbuf(stdout, buffer, _IOFBF, sizeof buffer);

	int day = 4;

	if (day == 4)
		printf("Hoje e quinta !");
	else
		printf("Hoje e outro dia %i", day);

	// Flush and close standard output here, while a failure can still
	// change the exit status: fflush writes the buffer, where the text waits
	// until then, in one write, and reports a failure of that write (which
	// msvcrt's fclose would not), and fclose one that the system reports
	// only when the file is closed (NFS and FUSE may).
	if (fflush(stdout) == EOF || fclose(stdout) == EOF) {
		// The diagnostic, too, leaves in one write: standard error is
		// unbuffered, and a C library may write an unbuffered line in
		// pieces (wine's msvcrt does), so it gets a buffer, which exit
		// flushes.
		static char line[256];
		setvbuf(stderr, line, _IOFBF, sizeof line);
#ifdef _WIN32
		// A pipe whose reader has gone fails the write with ERROR_NO_DATA
		// (under wine, with a Unix pipe, ERROR_PIPE_NOT_CONNECTED), which
		// msvcrt reports as EINVAL: it is a broken pipe, and says so.
		if (errno == EINVAL && (_doserrno == ERROR_NO_DATA || _doserrno == ERROR_PIPE_NOT_CONNECTED))
			errno = EPIPE;
#endif
		fprintf(stderr, "hoje: write error: %s\n", strerror(errno));
		return 1;
	}
	return 0;
}
