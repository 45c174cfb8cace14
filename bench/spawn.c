/* Starts a program RUNS times, one after the other, as a shell starts a
 * command (posix_spawn, standard output on /dev/null), and prints what a
 * start cost on average: its page faults, from the kernel's count for
 * the children it reaped, and its wall time, from the first start to the
 * last end.
 *
 *   spawn RUNS PROGRAM
 *
 * "faults 5.16 ns 157003": faults and nanoseconds per start. It fails
 * where a start fails or the program exits other than with status 0. */

#define _POSIX_C_SOURCE 200809L
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

extern char **environ;

int main(int argc, char *argv[])
{
	if (argc != 3 || atoi(argv[1]) <= 0) {
		fprintf(stderr, "usage: spawn RUNS PROGRAM\n");
		return 2;
	}
	const int runs = atoi(argv[1]);
	char *child_argv[] = {argv[2], NULL};
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
	struct timespec start, end;
	clock_gettime(CLOCK_MONOTONIC, &start);
	for (int i = 0; i < runs; ++i) {
		pid_t pid;
		int status;
		if (posix_spawn(&pid, argv[2], &actions, NULL, child_argv, environ) != 0 ||
		    waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
			fprintf(stderr, "spawn: %s did not start and exit 0\n", argv[2]);
			return 1;
		}
	}
	clock_gettime(CLOCK_MONOTONIC, &end);
	struct rusage usage;
	getrusage(RUSAGE_CHILDREN, &usage);
	const double faults = (double)(usage.ru_minflt + usage.ru_majflt);
	const double ns = (double)(end.tv_sec - start.tv_sec) * 1e9 + (double)(end.tv_nsec - start.tv_nsec);
	printf("faults %.2f ns %.0f\n", faults / runs, ns / runs);
	return 0;
}
