#include "application_end_win32.h"

#include <windows.h>

#include "close_request.h"
#include "platform.h"
#include "read_whole.h"
#include "text.h"
#include "trace.h"
#include "unique_handle.h"

void AskTheApplicationToEnd() {
  const win::UniqueObject process(static_cast<HANDLE>(SendCloseRequestAndHoldProcess()));
  if (!process) return;
  const DWORD processId = GetProcessId(process.get());
  if (WaitForSingleObject(process.get(), kApplicationEndLimitMs) == WAIT_OBJECT_0) {
    trace::Line("close request: the application ended (process ", trace::Decimal(processId), ")");
    return;
  }
  const std::string program = platform::ReadWhole([&](char* buffer, std::size_t size) -> std::size_t {
    DWORD length = static_cast<DWORD>(size);
    return QueryFullProcessImageNameA(process.get(), 0, buffer, &length) ? length : 0;
  });
  const std::string limit = std::string(trace::Decimal(kApplicationEndLimitMs / 1000)) + " s; the run goes on";
  trace::Line("close request: the application ", text::Quoted(program).c_str(), " (process ",
              trace::Decimal(processId), ") still runs after ", limit.c_str());
}
