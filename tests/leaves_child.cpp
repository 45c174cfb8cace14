// A program that writes what hoje writes and exits 0, but leaves behind a
// child that holds its standard output open for a minute: the harness must
// report the output held open after the exit, at once, and end the child.
//
// Usage: leaves_child TAG (the child runs as `leaves_child TAG child`, so
// that a check can look for it by its TAG)

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <cstdio>
#include <string>

int main(int argc, char *argv[])
{
	if (argc > 2) { // the child
#ifdef _WIN32
		Sleep(60000);
#else
		sleep(60);
#endif
		return 0;
	}
	std::printf("Hoje e quinta !");
	std::fflush(stdout);
#ifdef _WIN32
	char self[MAX_PATH];
	if (GetModuleFileNameA(nullptr, self, MAX_PATH) == 0)
		return 2;
	std::string line = std::string("leaves_child ") + (argc > 1 ? argv[1] : "") + " child";
	// The child inherits the standard handles.
	STARTUPINFOA si = {};
	si.cb = sizeof si;
	si.dwFlags = STARTF_USESTDHANDLES;
	si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
	si.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
	si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
	PROCESS_INFORMATION pi;
	if (!CreateProcessA(self, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi))
		return 2;
	CloseHandle(pi.hThread);
	CloseHandle(pi.hProcess);
#else
	pid_t pid = fork();
	if (pid < 0)
		return 2;
	if (pid == 0) {
		execl(argv[0], argv[0], argc > 1 ? argv[1] : "", "child", static_cast<char *>(nullptr));
		_exit(127);
	}
#endif
	return 0;
}
