// sanitizer_canary FAULT: a program of the sanitizer build with one fault
// of the kind named (leak, overflow, undefined), by which CI sees that the
// sanitizers' report of a program reaches it, from whichever user ran it.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
void* volatile g_kept;
}

int main(int argc, char** argv) {
  const char* fault = argc == 2 ? argv[1] : "";
  if (!strcmp(fault, "leak")) {
    g_kept = malloc(1337);
    g_kept = nullptr;
    return 0;
  }
  if (!strcmp(fault, "overflow")) {
    char* volatile p = static_cast<char*>(malloc(8));
    p[8] = 1;
    free(p);
    return 0;
  }
  if (!strcmp(fault, "undefined")) {
    volatile int big = INT_MAX;
    printf("%d\n", big + argc);
    return 0;
  }
  fprintf(stderr, "usage: sanitizer_canary leak|overflow|undefined\n");
  return 2;
}
