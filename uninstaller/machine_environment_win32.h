// The machine's environment variables, gathered from the machine's own places, and expansion with
// them. See machine_environment.h for the rule.
#pragma once

#include <string>

#include "machine_environment.h"

// The variables every process on this machine starts with, as a 32-bit program sees them, taken
// from the machine itself and never from an environment:
// - SystemRoot and windir: the system's Windows directory; SystemDrive: its drive;
// - ProgramFiles, CommonProgramFiles (the 32-bit folders where the machine has both),
//   ProgramFiles(x86), CommonProgramFiles(x86), ProgramW6432, CommonProgramW6432: the values of
//   HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion (32-bit view), or the shell's program folders
//   where it holds none (Wine keeps them in the 64-bit view only);
// - ProgramData, ALLUSERSPROFILE, PUBLIC: the machine's profile list;
// - every value of HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\Environment, an
//   expandable one expanded with the variables above (left out where it names another).
environment::Table MachineVariables();

// The running process's environment.
environment::Table ProcessVariables();

// `text` expanded with the machine's variables, or refused (see ExpandWithMachineVariables).
environment::MachineExpansion ExpandWithMachineEnvironment(const std::string& text);

// A value that the machine itself stores (a profile folder, say) expanded with the machine's
// variables; a variable it does not define stays as written.
std::string ExpandMachineValue(const std::string& text);
