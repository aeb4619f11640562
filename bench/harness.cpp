// Benchmark harness, run under Wine: times whole processes (CreateProcessA to the end of
// WaitForSingleObject, with QueryPerformanceCounter), prepares their files and registry keys
// between runs (not timed), runs the contenders of each pair alternately, and prints the
// Markdown table of medians and median ratios on stdout. Progress goes to stderr.
//
//   bench_harness.exe [ROUNDS]         (default 5; Setcopy gets twice and Quitter three times as many)
//   bench_harness.exe ROUNDS sweeps    the two sweep benchmarks alone, to try a change of the sweep
//   bench_harness.exe ROUNDS fixed     the uninstall run on an empty directory alone (ROUNDS * 3
//                                      rounds), to try a change of the run's fixed cost
//
// Everything happens under C:\bench\, which is created fresh and removed at the end.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

const std::string kRoot = "C:\\bench\\";
const std::string kBin = kRoot + "bin\\";
const std::string kOtherBin = kRoot + "other\\";
const std::string kOther = kOtherBin + "Uninstaller.exe";
const std::string kSweep = kRoot + "sweep\\";
const std::string kCopySource = kRoot + "copysrc\\";
const std::string kCopyTarget = kRoot + "copydst\\";
const std::string kRecord = kRoot + "record.txt";
// The stand-in chained uninstaller's parameters: it removes the uninstall entry and names the sweep
// directory after " -f".
const std::string kChainedParameters = "remove \"NumiDeskLite\" \"" + kRecord + "\" -f" + kSweep + "app.exe";

constexpr int kSweepFiles = 5000;
constexpr int kCopyMatching = 2000;  // and as many that do not match
constexpr REGSAM kView = KEY_WOW64_32KEY;  // the view the shipped 32-bit programs see
const char kUninstallEntry[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\NumiDeskLite";

std::string Backslashed(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

std::string OwnDirectory() {
  char buffer[MAX_PATH * 2] = {};
  const DWORD length = GetModuleFileNameA(nullptr, buffer, sizeof(buffer));
  std::string path(buffer, length);
  return path.substr(0, path.find_last_of('\\') + 1);
}

// ---- Files ----

std::vector<std::string> NamesIn(const std::string& directory) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA entry;
  const HANDLE search = FindFirstFileA((directory + "*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string name = entry.cFileName;
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileA(search, &entry));
  FindClose(search);
  return names;
}

// Empties `directory` (files only) and makes sure it exists.
void EmptyDirectory(const std::string& directory) {
  CreateDirectoryA(directory.c_str(), nullptr);
  for (const std::string& name : NamesIn(directory)) {
    const std::string path = directory + name;
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(path.c_str());
  }
}

void WriteSmallFile(const std::string& path, DWORD attributes) {
  static const char kContent[] = "a small file of an installed product, some bytes long.\r\n";
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "bench: cannot create %s (error %lu)\n", path.c_str(), GetLastError());
    return;
  }
  DWORD written = 0;
  WriteFile(file, kContent, sizeof(kContent) - 1, &written, nullptr);
  CloseHandle(file);
  if (attributes != FILE_ATTRIBUTE_NORMAL) SetFileAttributesA(path.c_str(), attributes);
}

// The sweep directory with `kSweepFiles` small files; with `attributed`, every fourth one is
// read-only, hidden or system in turn.
void PrepareSweep(bool attributed) {
  EmptyDirectory(kSweep);
  const DWORD kinds[] = {FILE_ATTRIBUTE_READONLY, FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_SYSTEM};
  char name[32];
  for (int i = 0; i < kSweepFiles; ++i) {
    std::snprintf(name, sizeof(name), "file%05d.dat", i);
    const DWORD attributes = attributed && i % 4 == 0 ? kinds[(i / 4) % 3] : FILE_ATTRIBUTE_NORMAL;
    WriteSmallFile(kSweep + name, attributes);
  }
}

bool SweepDone() { return NamesIn(kSweep).empty(); }

bool CopyDone() { return NamesIn(kCopyTarget).size() == static_cast<size_t>(kCopyMatching); }

// ---- Registry (32-bit view) ----

void SetString(HKEY root, const std::string& path, const char* name, const std::string& value) {
  HKEY key;
  if (RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | kView, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    std::fprintf(stderr, "bench: cannot create key %s\n", path.c_str());
    return;
  }
  RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>(value.size() + 1));
  RegCloseKey(key);
}

bool KeyExists(HKEY root, const char* path) {
  HKEY key;
  if (RegOpenKeyExA(root, path, 0, KEY_READ | kView, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// The product's uninstall entry in plain form, naming the stand-in chained uninstaller.
void PrepareUninstallEntry() {
  SetString(HKEY_LOCAL_MACHINE, kUninstallEntry, "UninstallString",
            "\"" + kBin + "fake_uninstaller.exe\" " + kChainedParameters);
}

// The product's settings keys, so that the clean-up has its registry work to do.
void PrepareSettings() {
  SetString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tessavon\\numiDesk\\Options", "v", "1");
  SetString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tessavon\\numiDeskLite", "v", "1");
  SetString(HKEY_CURRENT_USER, "SOFTWARE\\Tessavon\\numiDesk\\Window", "v", "1");
}

// The chained uninstaller's work is done: the product's uninstall entry is gone.
bool EntryGone() { return !KeyExists(HKEY_LOCAL_MACHINE, kUninstallEntry); }

// The clean-up's registry work is done: the maker's key went with the last of the product's keys.
bool SettingsGone() { return !KeyExists(HKEY_LOCAL_MACHINE, "SOFTWARE\\Tessavon"); }

// ---- Processes ----

HANDLE NulHandle() {
  static HANDLE nul = [] {
    SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
    return CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                       OPEN_EXISTING, 0, nullptr);
  }();
  return nul;
}

double Now() {
  static const double ticksPerMs = [] {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(frequency.QuadPart) / 1000.0;
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return static_cast<double>(now.QuadPart) / ticksPerMs;
}

// Starts `application` with `commandLine` in C:\bench\, standard handles on NUL, and waits for it.
// Milliseconds from before CreateProcessA to the end of the wait; negative when it failed.
double TimedRun(const std::string& application, const std::string& commandLine) {
  STARTUPINFOA startup = {};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = startup.hStdOutput = startup.hStdError = NulHandle();
  PROCESS_INFORMATION info = {};
  std::string line = commandLine;
  const double start = Now();
  if (!CreateProcessA(application.c_str(), &line[0], nullptr, nullptr, TRUE, 0, nullptr, kRoot.c_str(), &startup,
                      &info)) {
    std::fprintf(stderr, "bench: cannot start %s (error %lu)\n", application.c_str(), GetLastError());
    return -1;
  }
  const DWORD waited = WaitForSingleObject(info.hProcess, 120000);
  const double elapsed = Now() - start;
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  return waited == WAIT_OBJECT_0 ? elapsed : -1;
}

// ---- Pairs ----

struct Contender {
  std::string name;
  std::string application;
  std::string commandLine;
  std::function<void()> prepare;  // not timed
  std::function<bool()> check;    // not timed; false when the run did not do its work
  std::vector<double> times;
  int failures = 0;
};

Contender Program(const std::string& name, const std::string& application, const std::string& arguments,
                  std::function<void()> prepare, std::function<bool()> check) {
  return Contender{name, application, "\"" + application + "\"" + (arguments.empty() ? "" : " " + arguments),
                   std::move(prepare), std::move(check), {}, 0};
}

std::string Cmd() {
  char system[MAX_PATH] = {};
  GetSystemDirectoryA(system, sizeof(system));
  return std::string(system) + "\\cmd.exe";
}

// Runs every contender once per round, in an order that turns by one each round.
void RunRounds(std::vector<Contender>& contenders, int rounds) {
  const size_t n = contenders.size();
  for (int round = 0; round < rounds; ++round) {
    for (size_t k = 0; k < n; ++k) {
      Contender& c = contenders[(k + static_cast<size_t>(round)) % n];
      if (c.prepare) c.prepare();
      const double ms = TimedRun(c.application, c.commandLine);
      const bool done = ms >= 0 && (!c.check || c.check());
      if (!done) ++c.failures;
      c.times.push_back(ms);
    }
    std::fprintf(stderr, ".");
  }
  std::fprintf(stderr, "\n");
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Median over the rounds of ours[r] / theirs[r], ours less `subtract[r]` when given.
double MedianRatio(const Contender& ours, const Contender& theirs, const Contender* subtract = nullptr) {
  std::vector<double> ratios;
  for (size_t r = 0; r < ours.times.size(); ++r) {
    const double mine = ours.times[r] - (subtract ? subtract->times[r] : 0.0);
    ratios.push_back(mine / theirs.times[r]);
  }
  return Median(ratios);
}

// Median over the rounds of (ours[r] less oursLess[r]) - (theirs[r] less theirsLess[r]), each
// subtraction only where given: for two runs in the same round, which other load on the machine
// slows alike.
double MedianDifference(const Contender& ours, const Contender* oursLess, const Contender& theirs,
                        const Contender* theirsLess) {
  std::vector<double> differences;
  for (size_t r = 0; r < ours.times.size(); ++r) {
    const double mine = ours.times[r] - (oursLess ? oursLess->times[r] : 0.0);
    const double other = theirs.times[r] - (theirsLess ? theirsLess->times[r] : 0.0);
    differences.push_back(mine - other);
  }
  return Median(differences);
}

// min(ours) / min(theirs), ours less min(subtract) when given: less sensitive to other load on
// the machine than the medians, since contention only ever adds time.
double MinimumRatio(const Contender& ours, const Contender& theirs, const Contender* subtract = nullptr) {
  const double mine = *std::min_element(ours.times.begin(), ours.times.end()) -
                      (subtract ? *std::min_element(subtract->times.begin(), subtract->times.end()) : 0.0);
  return mine / *std::min_element(theirs.times.begin(), theirs.times.end());
}

std::string Fixed(double value, int decimals) {
  char buffer[32];
  std::snprintf(buffer, sizeof(buffer), "%.*f", decimals, value);
  return buffer;
}

struct Row {
  std::string what;
  std::string ours;
  std::string floor;
  std::string ratio;
  std::string minimumRatio;
  std::string goal;
  std::string verdict;
  std::string cmd;
  std::string cmdRatio;
};

std::vector<Row> rows;
std::vector<std::string> notes;
std::vector<std::string> rawLines;  // per-round times of every contender

void KeepRawTimes(const std::string& what, const std::vector<Contender>& contenders) {
  for (const Contender& c : contenders) {
    std::string line = "| " + what + " | " + c.name + " |";
    for (double ms : c.times) line += " " + Fixed(ms, 1);
    rawLines.push_back(line + " |");
  }
}

void NoteFailures(const std::vector<Contender>& contenders) {
  for (const Contender& c : contenders) {
    if (c.failures > 0) {
      notes.push_back("**" + c.name + ": " + std::to_string(c.failures) + " of " + std::to_string(c.times.size()) +
                      " runs failed or left work undone.**");
    }
  }
}

std::string Verdict(double ratio, double goal) { return ratio <= goal ? "met" : "**missed**"; }

// ---- The benchmarks ----

void BenchSweep(bool attributed, int rounds) {
  const std::string what = attributed ? "Uninstall sweep, 5,000 files, 1/4 read-only/hidden/system"
                                      : "Uninstall sweep, 5,000 plain files";
  std::fprintf(stderr, "%s ", what.c_str());
  auto prepare = [attributed] { PrepareSweep(attributed); };
  auto prepareUninstall = [attributed] {
    PrepareSweep(attributed);
    PrepareUninstallEntry();
    PrepareSettings();
  };
  auto uninstallDone = [] {
    return SweepDone() && EntryGone() && SettingsGone();
  };
  std::vector<Contender> c;
  c.push_back(Program("Uninstaller", kBin + "Uninstaller.exe", "x", prepareUninstall, uninstallDone));
  c.push_back(Program("stand-in chained uninstaller alone", kBin + "fake_uninstaller.exe",
                      kChainedParameters, PrepareUninstallEntry, EntryGone));
  c.push_back(Program("minimal sweep", kBin + "min_sweep.exe", kSweep, prepare, SweepDone));
  c.push_back(Program("cmd del", Cmd(), "/c del /f /q /a " + kSweep + "*.*", prepare, SweepDone));
  c.push_back(Program("least safe sweep", kBin + "min_safe_sweep.exe", kSweep, prepare, SweepDone));
  RunRounds(c, rounds);
  NoteFailures(c);
  KeepRawTimes(what, c);

  // Against the least safe loop, the floor that keeps every link rule: the goal.
  const std::string ours =
      Fixed(Median(c[0].times) - Median(c[1].times), 1) + " (" + Fixed(Median(c[0].times), 1) + " - " +
      Fixed(Median(c[1].times), 1) + ")";
  const std::string cmd = Fixed(Median(c[3].times), 1);
  const double safeRatio = MedianRatio(c[0], c[4], &c[1]);
  rows.push_back(Row{what + ", against the least safe loop", ours, Fixed(Median(c[4].times), 1), Fixed(safeRatio, 3),
                     Fixed(MinimumRatio(c[0], c[4], &c[1]), 3), "<= 1.05", Verdict(safeRatio, 1.05), cmd,
                     Fixed(MedianRatio(c[0], c[3], &c[1]), 3)});
  // Against the least loop of plain calls (SetFileAttributesA, DeleteFileA), which follows links.
  rows.push_back(Row{what + ", against the least loop of plain calls", ours, Fixed(Median(c[2].times), 1),
                     Fixed(MedianRatio(c[0], c[2], &c[1]), 3), Fixed(MinimumRatio(c[0], c[2], &c[1]), 3), "", "", "",
                     ""});
  // What keeping the link rules costs in itself: the one floor against the other.
  rows.push_back(Row{"(for comparison) " + what + ": least safe loop against the least loop of plain calls",
                     Fixed(Median(c[4].times), 1), Fixed(Median(c[2].times), 1), Fixed(MedianRatio(c[4], c[2]), 3),
                     Fixed(MinimumRatio(c[4], c[2]), 3), "", "", cmd, Fixed(MedianRatio(c[4], c[3]), 3)});
}

// The same three programs on an empty directory: what the uninstall run costs apart from the
// files (process start, user32, the shell, registry reads, the folder guard, the settings keys).
// Goal: within 60 ms of the least loop. Beside them, the least uninstall run, which makes only the
// calls every run makes (user32 and shell32 loaded, the chained command started through the
// shell), shows how much of that is the run's own; and another build of the Uninstaller, when
// BENCH_OTHER_UNINSTALLER names one, the same run before and after a change.
void BenchSweepFixedCost(int rounds) {
  const std::string what = "Uninstall run on an empty directory, against the least loop";
  std::fprintf(stderr, "%s ", what.c_str());
  auto prepare = [] { EmptyDirectory(kSweep); };
  auto prepareUninstall = [] {
    EmptyDirectory(kSweep);
    PrepareUninstallEntry();
    PrepareSettings();
  };
  auto prepareLeastRun = [] {
    EmptyDirectory(kSweep);
    PrepareUninstallEntry();
  };
  std::vector<Contender> c;
  c.push_back(Program("Uninstaller", kBin + "Uninstaller.exe", "x", prepareUninstall, SettingsGone));
  c.push_back(Program("stand-in chained uninstaller alone", kBin + "fake_uninstaller.exe", kChainedParameters,
                      PrepareUninstallEntry, EntryGone));
  c.push_back(Program("minimal sweep", kBin + "min_sweep.exe", kSweep, prepare, nullptr));
  c.push_back(Program("least uninstall run", kBin + "min_uninstall_run.exe",
                      kSweep + " " + kBin + "fake_uninstaller.exe " + kChainedParameters, prepareLeastRun,
                      EntryGone));
  const bool other = GetFileAttributesA(kOther.c_str()) != INVALID_FILE_ATTRIBUTES;
  if (other) {
    c.push_back(Program("other Uninstaller", kOther, "x", prepareUninstall, SettingsGone));
  }
  RunRounds(c, rounds);
  NoteFailures(c);
  KeepRawTimes(what, c);

  // The goal is held against the median over the rounds of what the run took more than the least
  // loop of the same round.
  const double ours = Median(c[0].times) - Median(c[1].times);
  const double more = MedianDifference(c[0], &c[1], c[2], nullptr);
  rows.push_back(Row{what + " (" + Fixed(more, 1) + " ms more, median of the rounds)",
                     Fixed(ours, 1) + " (" + Fixed(Median(c[0].times), 1) + " - " + Fixed(Median(c[1].times), 1) + ")",
                     Fixed(Median(c[2].times), 1), Fixed(MedianRatio(c[0], c[2], &c[1]), 3),
                     Fixed(MinimumRatio(c[0], c[2], &c[1]), 3), "<= least + 60 ms", more <= 60 ? "met" : "**missed**",
                     "", ""});
  // The calls that every run makes, and the run's own work.
  const std::string run = what.substr(0, what.find(','));
  rows.push_back(Row{"(for comparison) Least uninstall run on an empty directory, against the least loop (" +
                         Fixed(MedianDifference(c[3], &c[1], c[2], nullptr), 1) + " ms more)",
                     Fixed(Median(c[3].times) - Median(c[1].times), 1) + " (" + Fixed(Median(c[3].times), 1) + " - " +
                         Fixed(Median(c[1].times), 1) + ")",
                     Fixed(Median(c[2].times), 1), "", "", "", "", "", ""});
  rows.push_back(Row{"(for comparison) " + run + ", against the least uninstall run (" +
                         Fixed(MedianDifference(c[0], nullptr, c[3], nullptr), 1) + " ms more)",
                     "", "", "", "", "", "", "", ""});
  if (other) {
    rows.push_back(Row{"(for comparison) " + run + ", against the other Uninstaller (" +
                           Fixed(MedianDifference(c[0], nullptr, c[4], nullptr), 1) + " ms)",
                       "", "", "", "", "", "", "", ""});
  }
}

void BenchCopy(int rounds) {
  const std::string what = "Setcopy, 2,000 of 4,000 files";
  std::fprintf(stderr, "%s ", what.c_str());
  auto prepare = [] { EmptyDirectory(kCopyTarget); };
  std::vector<Contender> c;
  c.push_back(Program("Setcopy", kCopySource + "Setcopy.exe", kCopyTarget + "x.dat", prepare, CopyDone));
  c.push_back(Program("minimal copy", kBin + "min_copy.exe", kCopySource + " *.dat " + kCopyTarget, prepare, CopyDone));
  c.push_back(Program("cmd copy", Cmd(), "/c copy /y " + kCopySource + "*.dat " + kCopyTarget, prepare, CopyDone));
  RunRounds(c, rounds);
  NoteFailures(c);
  KeepRawTimes(what, c);

  const double ratio = MedianRatio(c[0], c[1]);
  rows.push_back(Row{what, Fixed(Median(c[0].times), 1), Fixed(Median(c[1].times), 1), Fixed(ratio, 3),
                     Fixed(MinimumRatio(c[0], c[1]), 3), "<= 1.05",
                     Verdict(ratio, 1.05), Fixed(Median(c[2].times), 1), Fixed(MedianRatio(c[0], c[2]), 3)});
}

void BenchQuitter(int rounds) {
  const std::string what = "Quitter, start to exit, no main application";
  std::fprintf(stderr, "%s ", what.c_str());
  std::vector<Contender> c;
  c.push_back(Program("Quitter", kBin + "Quitter.exe", "", nullptr, nullptr));
  // Quitter's like: a program that finds a window has to load user32, whatever else it does.
  c.push_back(Program("trivial GUI program importing user32", kBin + "user32_gui.exe", "", nullptr, nullptr));
  // Not a contender of the pair: the same trivial program without user32, to show that share.
  c.push_back(Program("trivial GUI program", kBin + "trivial_gui.exe", "", nullptr, nullptr));
  RunRounds(c, rounds);
  NoteFailures(c);
  KeepRawTimes(what, c);

  const double ratio = MedianRatio(c[0], c[1]);
  rows.push_back(Row{what + " (against a trivial program that loads user32)", Fixed(Median(c[0].times), 1),
                     Fixed(Median(c[1].times), 1), Fixed(ratio, 3), Fixed(MinimumRatio(c[0], c[1]), 3), "<= 1.05",
                     Verdict(ratio, 1.05), "", ""});
  rows.push_back(Row{"(for comparison) Quitter against a trivial GUI program without user32",
                     Fixed(Median(c[0].times), 1), Fixed(Median(c[2].times), 1), Fixed(MedianRatio(c[0], c[2]), 3),
                     Fixed(MinimumRatio(c[0], c[2]), 3), "", "", "", ""});
}

void RemoveBenchTree() {
  for (const std::string& directory : {kSweep, kCopySource, kCopyTarget, kBin, kOtherBin}) {
    EmptyDirectory(directory);
    RemoveDirectoryA(directory.c_str());
  }
  DeleteFileA(kRecord.c_str());
  RemoveDirectoryA(kRoot.c_str());
}

bool Place(const std::string& from, const std::string& to) {
  if (CopyFileA(from.c_str(), to.c_str(), FALSE)) return true;
  std::fprintf(stderr, "bench: cannot copy %s to %s (error %lu)\n", from.c_str(), to.c_str(), GetLastError());
  return false;
}

// C:\bench\bin\ with every program that runs, so that all of them start from the same disk;
// C:\bench\copysrc\ with Setcopy, 2,000 *.dat and 2,000 *.txt files.
bool SetUp() {
  RemoveBenchTree();
  CreateDirectoryA(kRoot.c_str(), nullptr);
  CreateDirectoryA(kBin.c_str(), nullptr);
  const std::string dist = Backslashed(SUITE_DIST_DIR) + "\\";
  const std::string fixtures = Backslashed(SUITE_FIXTURE_DIR) + "\\";
  const std::string own = OwnDirectory();
  bool placed = true;
  for (const char* name : {"Uninstaller.exe", "Setcopy.exe", "Quitter.exe"}) placed &= Place(dist + name, kBin + name);
  placed &= Place(fixtures + "fake_uninstaller.exe", kBin + "fake_uninstaller.exe");
  for (const char* name : {"min_sweep.exe", "min_safe_sweep.exe", "min_copy.exe", "trivial_gui.exe", "user32_gui.exe",
                           "min_uninstall_run.exe"}) {
    placed &= Place(own + name, kBin + name);
  }
  // Another build of the Uninstaller to time beside this one, under its own name in a folder of
  // its own (the name selects the product).
  char other[MAX_PATH] = {};
  const DWORD length = GetEnvironmentVariableA("BENCH_OTHER_UNINSTALLER", other, sizeof(other));
  if (length > 0 && length < sizeof(other)) {
    CreateDirectoryA(kOtherBin.c_str(), nullptr);
    placed &= Place(other, kOther);
  }

  EmptyDirectory(kCopySource);
  placed &= Place(dist + "Setcopy.exe", kCopySource + "Setcopy.exe");
  char name[32];
  for (int i = 0; i < kCopyMatching; ++i) {
    for (const char* extension : {"dat", "txt"}) {
      std::snprintf(name, sizeof(name), "part%05d.%s", i, extension);
      WriteSmallFile(kCopySource + name, FILE_ATTRIBUTE_NORMAL);
    }
  }
  return placed;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const std::string only = argc > 2 ? argv[2] : "";
  if (!SetUp()) return 2;

  if (only != "fixed") {
    BenchSweep(false, rounds);
    BenchSweep(true, rounds);
  }
  if (only.empty() || only == "fixed") BenchSweepFixedCost(rounds * 3);
  if (only.empty()) {
    BenchCopy(rounds * 2);
    BenchQuitter(rounds * 3);
  }
  RemoveBenchTree();

  std::printf("| Benchmark | Ours, ms | Minimal program, ms | Median ratio | Ratio of minima | Goal | | cmd, ms | Ours / cmd |\n");
  std::printf("|---|---:|---:|---:|---:|---|---|---:|---:|\n");
  for (const Row& r : rows) {
    std::printf("| %s | %s | %s | %s | %s | %s | %s | %s | %s |\n", r.what.c_str(), r.ours.c_str(), r.floor.c_str(),
                r.ratio.c_str(), r.minimumRatio.c_str(), r.goal.c_str(), r.verdict.c_str(), r.cmd.c_str(),
                r.cmdRatio.c_str());
  }
  std::printf("\nRounds: %d for each sweep, %d for Setcopy, %d for the empty directory and for Quitter; in each\n"
              "round every program of the group runs once, and the order turns by one from round to round.\n",
              rounds, rounds * 2, rounds * 3);
  std::printf("\nPer-round times, ms, in the order of the rounds:\n\n| Benchmark | Program | Times |\n|---|---|---|\n");
  for (const std::string& line : rawLines) std::printf("%s\n", line.c_str());
  for (const std::string& note : notes) std::printf("\n%s\n", note.c_str());
  return notes.empty() ? 0 : 1;
}
