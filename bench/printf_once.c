#include <stdio.h>

int main(void) { printf("Hoje e quinta !"); return 0; }
