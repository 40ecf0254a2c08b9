#include "flow/run.h"

int main() { return 0; }
