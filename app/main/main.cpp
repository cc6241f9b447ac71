// vantor-t518: the configuration program for the VANTOR T518 mouse and its mouse pad.

#include <cstdio>
#include <string>
#include <vector>

#include "app/application.h"

int main(int argc, char** argv) {
  std::string error;
  const auto options = vantor::ParseApplicationArgs(std::vector<std::string>(argv + 1, argv + argc), &error);
  if (!options) {
    std::fprintf(stderr, "vantor-t518: %s\n%s", error.c_str(), vantor::ApplicationUsage().c_str());
    return 2;
  }
  if (options->help) {
    std::fputs(vantor::ApplicationUsage().c_str(), stdout);
    return 0;
  }
  return vantor::RunApplication(*options);
}
