// A "--script" file as the program reads it before running it: every line tokenised and parsed
// into its step; nothing runs.
#include <cstdint>
#include <sstream>
#include <string>

#include "automation/script_runner.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream in{std::string(fuzz::Text(data, size))};
  for (const vantor::ScriptStep& step : vantor::ParseScript(in)) {
    std::string error;
    vantor::TokenizeScriptLine(step.source, &error);
  }
  return 0;
}
