#include "restart_rule_win32.h"

RestartVerdict JudgeRestartDeletion(const std::vector<admin_only::Descriptor>& folders) {
  RestartVerdict verdict;
  if (folders.empty()) {
    verdict.refusal.why = "no folder to judge";
    return verdict;
  }
  for (std::size_t at = 0; at < folders.size(); ++at) {
    verdict.folder = at;
    verdict.refusal = at == 0 ? admin_only::WhoMayChange(folders[at]) : admin_only::WhoMayMove(folders[at]);
    if (verdict.refusal.why != nullptr) break;
  }
  return verdict;
}
