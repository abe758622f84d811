// qz.exe: the run sequence does everything; its result is the exit code.
#include "app/run.h"

int main() { return qz::run(); }
