#include "application_end_win32.h"

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "close_request.h"
#include "platform.h"
#include "read_whole.h"
#include "text.h"
#include "trace.h"
#include "unique_handle.h"

namespace {

// A running instance of the main application: its process, opened for waiting before any request
// is posted, so that one that ends the moment it is asked is still seen to end, and its id cannot
// pass to another process meanwhile. Null where it could not be opened.
struct Instance {
  DWORD processId = 0;
  win::UniqueObject process;
};

// Every top-level window of the main application's class, matched as FindWindowA matches class
// names (FindWindowExA is what FindWindowA asks), in the order the system keeps them.
std::vector<HWND> MainWindows() {
  std::vector<HWND> windows;
  for (HWND window = FindWindowExA(nullptr, nullptr, kMainWindowClass, nullptr); window != nullptr;
       window = FindWindowExA(nullptr, window, kMainWindowClass, nullptr)) {
    windows.push_back(window);
  }
  return windows;
}

// Opens the process of each window once (an application may have several windows of the class).
std::vector<Instance> OpenInstances(const std::vector<HWND>& windows) {
  std::vector<Instance> instances;
  for (const HWND window : windows) {
    DWORD processId = 0;
    (void)GetWindowThreadProcessId(window, &processId);
    bool known = false;
    for (const Instance& instance : instances) known = known || instance.processId == processId;
    if (known || processId == 0) continue;
    Instance instance;
    instance.processId = processId;
    instance.process.reset(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    if (!instance.process) {
      trace::Line("close request: the process ", trace::Decimal(processId), " of a window cannot be opened, error ",
                  trace::Decimal(GetLastError()), "; not waited for");
    }
    instances.push_back(std::move(instance));
  }
  return instances;
}

// Waits for the instance until kApplicationEndLimitMs after `start` (a GetTickCount value), and traces
// how it ended.
void WaitForInstance(const Instance& instance, DWORD start) {
  const DWORD elapsed = GetTickCount() - start;
  const DWORD left = elapsed < kApplicationEndLimitMs ? kApplicationEndLimitMs - elapsed : 0;
  if (WaitForSingleObject(instance.process.get(), left) == WAIT_OBJECT_0) {
    trace::Line("close request: the application ended (process ", trace::Decimal(instance.processId), ")");
    return;
  }
  const std::string program = platform::ReadWhole([&](char* buffer, std::size_t size) -> std::size_t {
    DWORD length = static_cast<DWORD>(size);
    return QueryFullProcessImageNameA(instance.process.get(), 0, buffer, &length) ? length : 0;
  });
  const std::string limit = std::string(trace::Decimal(kApplicationEndLimitMs / 1000)) + " s; the run goes on";
  trace::Line("close request: the application ", text::Quoted(program).c_str(), " (process ",
              trace::Decimal(instance.processId), ") still runs after ", limit.c_str());
}

}  // namespace

void AskTheApplicationToEnd() {
  const std::vector<HWND> windows = MainWindows();
  if (windows.empty()) {
    trace::Line("close request: no window of class ", kMainWindowClass);
    return;
  }
  // Every process first, then every request.
  const std::vector<Instance> instances = OpenInstances(windows);
  for (const HWND window : windows) (void)PostMessageA(window, WM_QUIT, 0, 0);  // the result is not examined
  if (windows.size() == 1) {
    trace::Line("close request: window of class ", kMainWindowClass, " found, WM_QUIT posted");
  } else {
    trace::Line("close request: ", trace::Decimal(static_cast<unsigned long>(windows.size())), " windows of class ",
                kMainWindowClass, " found, WM_QUIT posted to each");
  }
  // One limit for all of them, from the moment they were asked.
  const DWORD start = GetTickCount();
  for (const Instance& instance : instances) {
    if (instance.process) WaitForInstance(instance, start);
  }
}
