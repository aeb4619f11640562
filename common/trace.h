// The programs' trace: one line per step or decision on the debug output (OutputDebugStringA).
// It shows the user nothing and, unless the machine's policy asks for it, writes no file; DebugView and debuggers read it, and Wine prints
// it on its debugstr channel. A line is written only where somebody reads it: a debugger, a monitor
// such as DebugView that runs before the program starts, or Wine's debugstr channel; for nobody, a
// line costs next to nothing. Plain characters only, so that the smallest program can use it.
// Where an administrator has asked for it (trace_policy.h: a folder that only administrators may
// write to), every line is also appended to the trace file there, with the time and the process.
#pragma once

namespace trace {

// Names the program; every line starts with this name, a colon and a blank. Set once, at start.
void SetProgram(const char* name);

// Writes one line: the program's name, ": ", then the parts joined without anything between them.
void Line(const char* a, const char* b = "", const char* c = "", const char* d = "", const char* e = "",
          const char* f = "");

// Also hands every line that Line writes (its whole text, without the line end) to `recorder`,
// whoever else reads the trace, until it is set again; null stops it.
using Recorder = void (*)(const char* line, void* context);
void SetRecorder(Recorder recorder, void* context);

// Writes the line "exit code N", a run's last, and returns N.
unsigned long ExitCode(unsigned long code);

// A number as decimal text, to be a part of a line.
class Decimal {
 public:
  explicit Decimal(unsigned long value);
  operator const char*() const { return text_ + start_; }

 private:
  char text_[24];
  int start_;
};

}  // namespace trace
