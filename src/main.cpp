// hoje: write, in Portuguese, that today is Thursday.
//
// Writes "Hoje e quinta !" to standard output, with no line end, and exits 0.
// Arguments, standard input, the environment and the clock are never read.
// If the text cannot be written in full, a one-line diagnostic goes to
// standard error and the exit status is 1.
//
// The program uses the C library alone, through its own headers, so that it
// builds against any C library, glibc, musl or msvcrt, and needs no C++
// runtime.

#include <errno.h>
#include <stdio.h>
#include <string.h>

int main(int, char *[])
{
	int day = 4;

	if (day == 4)
		printf("Hoje e quinta !");
	else
		printf("Hoje e outro dia %i", day);

	// Flush and close here, while a failure can still change the exit
	// status: fflush reports a failed write of the buffer, the error
	// indicator one that happened before, and fclose one that the system
	// reports only when the file is closed (NFS and FUSE may). The text
	// ends no line, so it waits in the stream's buffer until then, whatever
	// the stream is connected to, and leaves in one write.
	if (fflush(stdout) == EOF || ferror(stdout) || fclose(stdout) == EOF) {
		fprintf(stderr, "hoje: write error: %s\n", strerror(errno));
		return 1; // exit flushes standard error
	}
	return 0;
}
