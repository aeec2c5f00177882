// The exclusion settings loader on any bytes (the file beside the
// application, in the settings folder): it keeps what it read before any
// damage, and the rules it took answer the matching calls without fault.
#include "backup/exclusion_rules.h"
#include "backup/exclusion_settings_file.h"
#include "fuzz/fuzz_files.h"
#include "platform/path.h"
#include "shell/run_services.h"

namespace {

// Message boxes (2058 for a damaged file) are answered and not shown.
class QuietHost : public RunHost {
 public:
  int MessageBox(Window, const char*, const char*, uint32_t) override { return IDOK; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static QuietHost host;
  static const bool installed = (InstallRunHost(&host), true);
  (void)installed;
  fuzz::Folder();
  std::string hostPath;
  if (!ToHostPath(ExclusionSettingsPath().c_str(), &hostPath)) return 0;
  if (!fuzz::WriteHostFile(hostPath, data, size)) return 0;
  FreeExclusionRules();
  LoadExclusionSettings(nullptr);
  for (const ExclusionRule& r : ExclusionRuleList.rules) {
    PathRuleMatches(ExclusionRuleList, r.kind, r.text.c_str());
    ExtRuleMatches(ExclusionRuleList, r.kind, r.text.c_str());
  }
  SavePathExcluded("Z:\\HOME\\");
  CompressExtExcluded("A.TXT");
  FreeExclusionRules();
  return 0;
}
