/* The least that a process can ask of Linux to write the text: its one
 * write and its exit, with no C library and no start-up at all (x86-64).
 * HOJE_TEXT is the text, as tests/expected.txt holds it. */

static const char text[] = HOJE_TEXT;

void _start(void)
{
	long ret;
	__asm__ volatile("syscall"
	                 : "=a"(ret)
	                 : "a"(1L), "D"(1L), "S"(text), "d"(sizeof text - 1)
	                 : "rcx", "r11", "memory");
	__asm__ volatile("syscall" : : "a"(231L), "D"(ret == sizeof text - 1 ? 0L : 1L) : "rcx", "r11");
	__builtin_unreachable();
}
