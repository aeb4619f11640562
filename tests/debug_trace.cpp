#include "debug_trace.h"
#include "e2e_support.h"

#include <gtest/gtest.h>

#include <cstring>

#include "unique_handle.h"

namespace e2e {

namespace {

// The text lies in the traced program's memory, so it is copied out while the debug event keeps
// that program stopped. A failed read gives an empty line, and a short read keeps what arrived.
std::string ReadDebugString(HANDLE process, const OUTPUT_DEBUG_STRING_INFO& info) {
  const std::size_t units = info.nDebugStringLength;
  std::string line;
  if (info.fUnicode) {
    std::wstring wide(units, L'\0');
    SIZE_T got = 0;
    if (!ReadProcessMemory(process, info.lpDebugStringData, &wide[0], units * sizeof(wchar_t), &got)) return line;
    wide.resize(got / sizeof(wchar_t));
    for (wchar_t c : wide) line += static_cast<char>(c);  // the programs write ANSI; this is only a fallback
  } else {
    line.assign(units, '\0');
    SIZE_T got = 0;
    if (!ReadProcessMemory(process, info.lpDebugStringData, &line[0], units, &got)) return std::string();
    line.resize(got);
  }
  // The reported length can include the terminating NUL. "Passed\r\n" with its NUL is 9 bytes: the
  // cut here leaves 8, and the loop below strips the line end, leaving "Passed".
  const std::size_t end = line.find('\0');
  if (end != std::string::npos) line.resize(end);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  return line;
}

std::string PathOfFile(HANDLE file) {
  char path[MAX_PATH * 4] = {};
  const DWORD length = GetFinalPathNameByHandleA(file, path, sizeof(path), FILE_NAME_NORMALIZED);
  // A length of the buffer size or more means that the path did not fit, so the buffer holds no
  // usable path.
  if (length == 0 || length >= sizeof(path)) return std::string();
  std::string result(path, length);
  // Turns "\\?\C:\x\a.dll" into "C:\x\a.dll".
  if (result.compare(0, 4, "\\\\?\\") == 0) result.erase(0, 4);
  return result;
}

// Starts LoadLibraryA(dll) in a new thread of `process`; its thread id, or 0.
DWORD StartRemoteLoad(HANDLE process, const std::string& dll) {
  // The name has to be in the target's own memory, because the new thread reads it there. It stays
  // allocated on return, when that thread may not have run yet.
  void* name = VirtualAllocEx(process, nullptr, dll.size() + 1, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  if (name == nullptr || !WriteProcessMemory(process, name, dll.c_str(), dll.size() + 1, nullptr)) return 0;
  // kernel32 lies at the same address in every process of this machine and bitness.
  const auto loadLibrary = reinterpret_cast<LPTHREAD_START_ROUTINE>(
      reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "LoadLibraryA")));
  DWORD id = 0;
  // Closing this handle does not end the thread; its id is enough to recognise its exit event
  // later.
  const win::UniqueObject thread(CreateRemoteThread(process, nullptr, 0, loadLibrary, name, 0, &id));
  return thread ? id : 0;
}

// A breakpoint set in the debuggee: the byte it replaced, and whether it is set.
struct Breakpoint {
  BYTE* address = nullptr;
  BYTE original = 0;
  bool set = false;
  DWORD steppingThread = 0;  // the thread stepping over the restored byte, to set it again after
};

bool WriteByte(HANDLE process, BYTE* address, BYTE value) {
  SIZE_T written = 0;
  if (!WriteProcessMemory(process, address, &value, 1, &written) || written != 1) return false;
  return FlushInstructionCache(process, address, 1) != FALSE;
}

// Sets the breakpoint at `pause`'s function, which lies where it lies in this process: system DLLs
// lie at the same address in every process of this machine and bitness (checked on its first byte).
bool SetBreakpoint(HANDLE process, const BreakAtCall& pause, Breakpoint& point) {
  const HMODULE dll = LoadLibraryA(pause.dll.c_str());
  point.address = dll == nullptr ? nullptr
                                 : reinterpret_cast<BYTE*>(reinterpret_cast<void*>(GetProcAddress(dll, pause.function.c_str())));
  if (point.address == nullptr) return false;
  SIZE_T got = 0;
  if (!ReadProcessMemory(process, point.address, &point.original, 1, &got) || got != 1) return false;
  if (point.original != *point.address) return false;
  point.set = WriteByte(process, point.address, 0xCC);
  return point.set;
}

// The ANSI text at `address` in the debuggee (at most 260 characters).
std::string ReadText(HANDLE process, DWORD64 address) {
  char text[261] = {};
  SIZE_T got = 0;
  if (address == 0) return std::string();
  (void)ReadProcessMemory(process, reinterpret_cast<void*>(address), text, sizeof(text) - 1, &got);
  return std::string(text, strnlen(text, got));
}

bool SameText(const std::string& a, const std::string& b) {
  return a.size() == b.size() && CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, a.c_str(), -1, b.c_str(), -1) == CSTR_EQUAL;
}

// The debuggee's thread `id` stopped at the breakpoint: the byte is put back and the thread set to
// run it. A call with the argument looked for runs `pause.atCall` first; another steps over the
// byte, after which the breakpoint is set again. DBG_CONTINUE, or 0 when the thread cannot be held.
DWORD AtBreakpoint(HANDLE process, DWORD id, BreakAtCall& pause, Breakpoint& point) {
  const win::UniqueObject thread(OpenThread(THREAD_GET_CONTEXT | THREAD_SET_CONTEXT, FALSE, id));
  CONTEXT context = {};
  context.ContextFlags = CONTEXT_FULL;
  if (!thread || !GetThreadContext(thread.get(), &context)) return 0;
  const bool wanted = pause.secondArgumentIs ? pause.secondArgumentIs(context.Rdx)
                                             : SameText(ReadText(process, context.Rdx), pause.secondArgument);
  if (!WriteByte(process, point.address, point.original)) return 0;
  point.set = false;
  context.Rip = reinterpret_cast<DWORD64>(point.address);
  if (wanted) {
    pause.reached = true;
    pause.atCall();
  } else {
    context.EFlags |= 0x100;  // the trap flag: one instruction, then a single-step exception
    point.steppingThread = id;
  }
  return SetThreadContext(thread.get(), &context) ? DBG_CONTINUE : 0;
}

}  // namespace

TracedRun RunTraced(const std::string& application, const std::string& commandLine, DWORD ms,
                    const std::string& directory, const LoadAtLine* load, BreakAtCall* pause, HANDLE token) {
  TracedRun run;
  PROCESS_INFORMATION info = {};
  if (!e2e::CreateProcessForTest(application, commandLine, DEBUG_ONLY_THIS_PROCESS, directory, &info, "", token)) {
    ADD_FAILURE() << "cannot start " << application << " under the debugger: error " << GetLastError();
    return run;
  }
  const win::UniqueObject process(info.hProcess);
  const win::UniqueObject thread(info.hThread);
  const ULONGLONG deadline = GetTickCount64() + ms;
  bool ended = false;
  bool terminated = false;
  bool firstBreakpoint = true;
  DWORD loaderThread = 0;     // the thread that makes the LoadAtLine load
  win::UniqueObject held;     // the thread that wrote the line, held until that load is done
  Breakpoint point;           // for `pause`
  while (!ended) {
    const ULONGLONG now = GetTickCount64();
    if (!terminated && now >= deadline) {
      ADD_FAILURE() << application << " did not end within " << ms << " ms; ended";
      TerminateProcess(process.get(), 99);
      terminated = true;
    }
    DEBUG_EVENT event = {};
    if (!WaitForDebugEvent(&event, terminated ? 5000 : static_cast<DWORD>(deadline - now))) {
      if (terminated) break;  // no exit event after the termination; give up
      continue;
    }
    DWORD continueStatus = DBG_CONTINUE;
    switch (event.dwDebugEventCode) {
      case CREATE_PROCESS_DEBUG_EVENT:
        if (event.u.CreateProcessInfo.hFile != nullptr) CloseHandle(event.u.CreateProcessInfo.hFile);
        break;
      case LOAD_DLL_DEBUG_EVENT:
        if (event.u.LoadDll.hFile != nullptr) {
          run.modules.push_back(PathOfFile(event.u.LoadDll.hFile));
          CloseHandle(event.u.LoadDll.hFile);
        }
        break;
      case OUTPUT_DEBUG_STRING_EVENT: {
        run.lines.push_back(ReadDebugString(process.get(), event.u.DebugString));
        if (pause != nullptr && !pause->reached && point.address == nullptr &&
            run.lines.back().compare(0, pause->linePrefix.size(), pause->linePrefix) == 0 &&
            !SetBreakpoint(process.get(), *pause, point)) {
          ADD_FAILURE() << "cannot set a breakpoint at " << pause->dll << "!" << pause->function;
        }
        if (load != nullptr && loaderThread == 0 &&
            run.lines.back().compare(0, load->linePrefix.size(), load->linePrefix) == 0) {
          // The program may do its work on another thread than its first: hold the writer.
          held.reset(OpenThread(THREAD_SUSPEND_RESUME, FALSE, event.dwThreadId));
          if (!held || SuspendThread(held.get()) == static_cast<DWORD>(-1)) {
            ADD_FAILURE() << "cannot hold the thread that wrote " << run.lines.back();
            held.reset();
          }
          loaderThread = StartRemoteLoad(process.get(), load->dll);
          if (loaderThread == 0) {
            ADD_FAILURE() << "cannot start the load of " << load->dll << ": error " << GetLastError();
            if (held) ResumeThread(held.get());
            held.reset();
          }
        }
        break;
      }
      case EXIT_THREAD_DEBUG_EVENT:
        if (loaderThread != 0 && event.dwThreadId == loaderThread) {
          if (held) ResumeThread(held.get());
          held.reset();
        }
        break;
      case CREATE_THREAD_DEBUG_EVENT:
        break;
      case EXCEPTION_DEBUG_EVENT:
        if (point.set && event.u.Exception.ExceptionRecord.ExceptionCode == EXCEPTION_BREAKPOINT &&
            event.u.Exception.ExceptionRecord.ExceptionAddress == point.address) {
          continueStatus = AtBreakpoint(process.get(), event.dwThreadId, *pause, point);
          if (continueStatus == 0) {
            ADD_FAILURE() << "cannot hold the call to " << pause->function;
            continueStatus = DBG_CONTINUE;
          }
          break;
        }
        if (point.steppingThread == event.dwThreadId &&
            event.u.Exception.ExceptionRecord.ExceptionCode == EXCEPTION_SINGLE_STEP) {
          point.steppingThread = 0;
          point.set = WriteByte(process.get(), point.address, 0xCC);
          break;
        }
        // The loader's breakpoint at the start is the debugger's; every other exception is the
        // program's own to handle, as it would be without a debugger.
        if (firstBreakpoint && event.u.Exception.ExceptionRecord.ExceptionCode == EXCEPTION_BREAKPOINT) {
          firstBreakpoint = false;
        } else {
          continueStatus = DBG_EXCEPTION_NOT_HANDLED;
        }
        break;
      case EXIT_PROCESS_DEBUG_EVENT:
        if (!terminated) run.exitCode = event.u.ExitProcess.dwExitCode;
        ended = true;
        break;
      default:
        break;
    }
    ContinueDebugEvent(event.dwProcessId, event.dwThreadId, continueStatus);
  }
  return run;
}

std::vector<std::string> LinesOf(const TracedRun& run, const std::string& program) {
  // The colon and space keep out programs whose names merely begin alike: "Setcopy" does not match
  // "Setcopy2: x". Matching lines keep their prefix and their order.
  const std::string prefix = program + ": ";
  std::vector<std::string> lines;
  for (const std::string& line : run.lines) {
    if (line.compare(0, prefix.size(), prefix) == 0) lines.push_back(line);
  }
  return lines;
}

bool HasLineWith(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& line : lines) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

}  // namespace e2e
