// qz-crash.exe: writes a line to standard error and then writes through a
// null pointer. The harness's check that a program crashing under Wine ends
// its run at once, with its exception's code, instead of waiting for a
// debugger (test_harness.py).
#include <cstdio>

int main() {
  std::fputs("qz-crash: about to crash\n", stderr);
  std::fflush(stderr);
  volatile int* volatile nowhere = nullptr;
  *nowhere = 1;
  return 0;
}
