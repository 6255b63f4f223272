// wtary-demo DIR: lays out a demo installation under DIR for `make run`.
#include <cstdio>
#include <string>

#include "rt/utf8_literal.h"
#include "tary/demo/demo_installation.h"

using namespace rt::utf8_literals;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "użycie: wtary-demo FOLDER (folder, w którym powstanie instalacja pokazowa)\n"_utf8);
    return 2;
  }
  std::string error = tary::layOutDemo(argv[1]);
  if (!error.empty()) {
    std::fprintf(stderr, "wtary-demo: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
