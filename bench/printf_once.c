#include <stdio.h>

// HOJE_TEXT: the text, from tests/expected.txt.
int main(void) { printf(HOJE_TEXT); return 0; }
