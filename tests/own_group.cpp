// Runs a check in a process group of its own, and ends that group, with
// all that the check started, when the check ends, or as soon as whoever
// ran it goes: CTest, killed by a signal (a CI time-out, the out-of-memory
// killer) or interrupted, or this program itself, killed by CTest at a
// test's time-out. Nothing of a check then outlives it to run on in the
// folders of the next test run.
//
// Usage: own_group COMMAND [ARG...]
// Exits as the command did; 127 where it cannot be run.
//
// A watcher process stays outside the group and ends it where this
// program is gone; both look for their parent going every 20 ms, and on
// Linux are told at once.

#ifdef __linux__
#include <sys/prctl.h>
#endif
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <initializer_list>

namespace {

volatile sig_atomic_t group = 0;

void end_group()
{
	if (group > 0)
		kill(-static_cast<pid_t>(group), SIGKILL);
}

extern "C" void end_group_and_die(int sig)
{
	end_group();
	signal(sig, SIG_DFL);
	raise(sig);
}

// Waits until the process's parent is no longer `parent` (true: it has
// gone), or until `done` says so first (false).
template <class Done> bool wait_for_parent(pid_t parent, Done done)
{
	const timespec tick = {0, 20 * 1000 * 1000};
	for (;;) {
		if (done())
			return false;
		if (getppid() != parent)
			return true;
		nanosleep(&tick, nullptr);
	}
}

void on_parent_death(int sig)
{
#ifdef __linux__
	prctl(PR_SET_PDEATHSIG, sig);
#else
	(void)sig;
#endif
}

} // namespace

int main(int argc, char *argv[])
{
	if (argc < 2) {
		std::fprintf(stderr, "usage: own_group COMMAND [ARG...]\n");
		return 2;
	}
	struct sigaction end = {};
	end.sa_handler = end_group_and_die;
	sigemptyset(&end.sa_mask);
	for (int sig : {SIGINT, SIGTERM, SIGHUP})
		sigaction(sig, &end, nullptr);
	on_parent_death(SIGTERM);
	const pid_t caller = getppid();
	const pid_t self = getpid();

	const pid_t pid = fork();
	if (pid < 0) {
		std::perror("own_group: fork");
		return 127;
	}
	if (pid == 0) {
		setpgid(0, 0);
		on_parent_death(0);
		signal(SIGINT, SIG_DFL);
		signal(SIGTERM, SIG_DFL);
		signal(SIGHUP, SIG_DFL);
		execvp(argv[1], argv + 1);
		std::fprintf(stderr, "own_group: cannot run %s\n", argv[1]);
		_exit(127);
	}
	setpgid(pid, pid);
	group = pid;

	const pid_t watcher = fork();
	if (watcher == 0) {
		on_parent_death(SIGTERM);
		// Done once the group is gone.
		wait_for_parent(self, [pid] { return kill(-pid, 0) != 0; });
		end_group();
		_exit(0);
	}

	int wstatus = 0;
	const bool orphaned = wait_for_parent(caller, [pid, &wstatus] {
		return waitpid(pid, &wstatus, WNOHANG) == pid;
	});
	end_group();
	if (watcher > 0) {
		kill(watcher, SIGKILL);
		waitpid(watcher, nullptr, 0);
	}
	if (orphaned) {
		waitpid(pid, nullptr, 0);
		return 1;
	}
	if (WIFSIGNALED(wstatus)) {
		signal(WTERMSIG(wstatus), SIG_DFL);
		raise(WTERMSIG(wstatus));
	}
	return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 1;
}
