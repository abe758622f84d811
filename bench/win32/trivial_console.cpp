// The start-up yardstick: a console program that writes one line and ends.
#include <windows.h>

int main() {
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), "ok\r\n", 4, &written, nullptr);
  return 0;
}
