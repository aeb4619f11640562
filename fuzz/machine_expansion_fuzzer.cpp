// The expansion of an uninstall command with the machine's variables: what the user's environment
// sets never reaches the result, and a result is either the whole expansion or nothing.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "machine_environment.h"

namespace {

const char kUsersValue[] = "C:\\Users\\Me\\Chosen";  // what the user's environment sets

const environment::Table kMachine = {
    {"SystemRoot", "C:\\Windows", ""},
    {"ProgramFiles", "C:\\Program Files (x86)", "C:\\Program Files"},
    {"Empty", "", ""},
    {"Percent", "%SystemRoot%", ""},
};

// The process's environment: agreeing with the machine, or with the user's values in it.
environment::Table Process(unsigned char choice) {
  environment::Table process = {{"SystemRoot", "C:\\Windows", ""}, {"PROGRAMFILES", "C:\\Program Files", ""}};
  if (choice & 1) process.push_back({"APPDIR", kUsersValue, ""});
  if (choice & 2) process[0].value = kUsersValue;
  if (choice & 4) process[1].value = kUsersValue;
  return process;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const environment::Table process = Process(data[0]);
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const environment::MachineExpansion result = environment::ExpandWithMachineVariables(text, kMachine, process);
  const environment::Expansion plain = environment::Expand(text, kMachine);

  // All or nothing: an expansion is the machine's whole expansion; a refusal gives no text.
  if (result.refusal.empty()) {
    FUZZ_CHECK(result.text == plain.text);
    FUZZ_CHECK(plain.unknown.empty());
  } else {
    FUZZ_CHECK(result.text.empty());
    FUZZ_CHECK(result.refusal.find("the command's variable %") == 0);
  }
  // A variable the machine lacks is always refused.
  if (!plain.unknown.empty()) FUZZ_CHECK(!result.refusal.empty());
  // Without "%" there is nothing to expand.
  if (text.find('%') == std::string::npos) FUZZ_CHECK(result.refusal.empty() && result.text == text);
  // The user's value never comes in through a variable.
  if (text.find(kUsersValue) == std::string::npos) FUZZ_CHECK(result.text.find(kUsersValue) == std::string::npos);
  // An expansion by the machine's variables alone is never refused when the process agrees.
  const environment::MachineExpansion agreeing = environment::ExpandWithMachineVariables(text, kMachine, Process(0));
  FUZZ_CHECK(agreeing.refusal.empty() == plain.unknown.empty());
  return 0;
}
