// The product that the scenarios of the uninstall command's start, the removal lock and the
// application's end remove: an installation directory with two files, its settings, and its entry
// chained with -R in front of the stand-in chained uninstaller.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "args.h"
#include "e2e_support.h"
#include "registry_support.h"
#include "uninstall_scenario.h"

namespace chained_scenario {

using e2e::kLite;
using e2e::kMarker;
using e2e::WindowsDirectory;

inline constexpr char kQuiet[] = "QuietUninstallString";
inline constexpr char kCopy[] = "fake_uninstaller_copy.exe";  // the stand-in's copy of itself in %TEMP%
inline const e2e::Names kFiles = {"app.exe", "data.dat"};

inline std::string Entry() { return std::string(e2e::kUninstallRoot) + kLite; }

// The product as the run finds it: its files and settings, its entry chained with -R.
class ChainedProduct : public e2e::UninstallScenario {
 protected:
  ChainedProduct() : install_(scratch_ / "Product\\") {}

  void SetUp() override {
    UninstallScenario::SetUp();
    ASSERT_TRUE(CreateDirectoryA(install_.c_str(), nullptr));
    MakeFiles(install_, kFiles);
    InstallSettings();
  }

  void TearDown() override {
    // Whatever a failed case left running would otherwise remove the next case's entry.
    for (const char* program : {kCopy, "fake_uninstaller.exe", "lingerer.exe"}) e2e::KillProcesses(program, 5000);
    UninstallScenario::TearDown();
  }

  // The stand-in chained uninstaller doing `action`, with " -f" naming a file of the product.
  std::string Command(const std::string& action) const { return InstallerCommand(action, " -f" + install_ + "app.exe"); }

  // Writes the entry's values (QuietUninstallString only when given) and chains them with -R.
  void InstallEntry(const std::string& plain, const std::string& quiet = "") {
    e2e::SetUninstallString(kLite, plain);
    if (!quiet.empty()) e2e::SetString(HKEY_LOCAL_MACHINE, Entry(), kQuiet, quiet);
    const std::string uninstaller = PlaceUninstaller("Uninstaller.exe");
    ASSERT_EQ(RunProgram(uninstaller, "\"" + uninstaller + "\" -R"), 0u);
    ASSERT_EQ(Chained("UninstallString").find("\"" + WindowsDirectory() + "Uninstaller.exe\" " + kMarker), 0u);
  }

  // A value of the entry as it stands, without its NUL.
  static std::string Chained(const char* name) {
    const std::string data = e2e::GetValue(HKEY_LOCAL_MACHINE, Entry(), name).data;
    return data.empty() ? data : data.substr(0, data.size() - 1);
  }

  bool Removed() const {
    return !e2e::KeyExists(HKEY_LOCAL_MACHINE, Entry()) && !e2e::DirectoryExists(install_) && !SettingsPresent();
  }
  bool Untouched() const { return AllExist(install_, kFiles) && SettingsPresent(); }

  // The arguments the stand-in uninstaller (or its copy) received.
  std::vector<std::string> Received(const std::string& suffix = "") const {
    return args::SplitArguments(e2e::ReadText(Record() + suffix));
  }

  // A trace's lines, one to a line, for a failure's message; and whether one begins with `prefix`.
  static std::string Show(const std::vector<std::string>& lines) {
    std::string shown;
    for (const std::string& line : lines) shown += line + "\n";
    return shown;
  }
  static bool HasLine(const std::vector<std::string>& lines, const std::string& prefix) {
    for (const std::string& line : lines) {
      if (line.compare(0, prefix.size(), prefix) == 0) return true;
    }
    return false;
  }

  std::string install_;
};

}  // namespace chained_scenario
