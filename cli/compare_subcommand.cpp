// tlbx compare SAVESET DIR: the save set against the tree a restore of it
// into DIR would give, a line for each file that is not the same, and a
// summary line.
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/commands.h"
#include "cli/finished_run.h"
#include "cli/translation.h"
#include "platform/path.h"
#include "restore/restore_job.h"
#include "restore/save_set_compare.h"
#include "shell/run_outcome.h"
#include "shell/run_result.h"

namespace {

// Tallies behind the summary line and the exit status. A result that is not extra adds one to
// entries and one to exactly one of equal, differing or missing, so entries is their sum: 3 equal,
// 1 differing and 1 missing make 5. Extra files stay outside that sum, and mismatches are counted
// apart from the outcome.
struct Counts {
  int64_t entries = 0, equal = 0, differing = 0, missing = 0, extra = 0, mismatches = 0;
};

// Where the entry is compared, as the user names host paths.
std::string HostName(const CompareResult& r) {
  // An extra file's destination is used as it stands, while the other outcomes carry a Windows
  // path that must first become a host path.
  if (r.outcome == CompareOutcome::kExtra) return r.destination;
  std::string host;
  // Where the path has no host form, the line still names the entry, by its Windows path passed
  // through ForTerminal.
  if (ToHostPath(r.destination.c_str(), &host)) return host;
  return TerminalHost::ForTerminal(r.destination.c_str());
}

// Turns the bits set in r.differences into one phrase, in fixed order and joined by commas, such
// as "size (10 bytes on disk, 12 in the save set), content". With no bit set it is empty.
std::string Differences(const CompareResult& r) {
  std::string what;
  auto add = [&](const std::string& part) { what += (what.empty() ? "" : ", ") + part; };
  if (r.differences & kDiffersSize)
    add(TrFormat("size (%lld bytes on disk, %lld in the save set)", static_cast<long long>(r.diskSize),
                 static_cast<long long>(r.info.size)));
  if (r.differences & kDiffersTime) add(Tr("last-write time"));
  if (r.differences & kDiffersAttributes) add(Tr("attributes (read-only, hidden, system)"));
  if (r.differences & kDiffersContent) add(Tr("content"));
  return what;
}

// Takes one result from CompareSaveSet, counts it and prints its line. An equal entry leaves the
// line empty and so prints nothing.
void Report(const CompareResult& r, Counts* c, TerminalHost& host) {
  const std::string name = HostName(r);
  std::string line;
  switch (r.outcome) {
    case CompareOutcome::kEqual:
      ++c->equal;
      break;
    case CompareOutcome::kDiffers:
      ++c->differing;
      line = TrFormat("%s: differs: %s", name.c_str(), Differences(r).c_str());
      break;
    case CompareOutcome::kMissing:
      ++c->missing;
      line = TrFormat("%s: missing on disk", name.c_str());
      break;
    // This outcome, and the unreadable, refused and damaged ones below, count as differing: the
    // file could not be shown to be the same, so the command must not end with status 0.
    case CompareOutcome::kNotAFile:
      ++c->differing;
      line = TrFormat("%s: no regular file stands there, or a link is on the way (not followed)", name.c_str());
      break;
    case CompareOutcome::kUnreadable:
      ++c->differing;
      line = TrFormat("%s: cannot be read", name.c_str());
      break;
    case CompareOutcome::kRefused:
      ++c->differing;
      line = TrFormat("%s: a restore would refuse the stored name %s", name.c_str(),
                      TerminalHost::ForTerminal(r.storedName.c_str()).c_str());
      break;
    case CompareOutcome::kDamaged:
      ++c->differing;
      line = TrFormat("%s: the stored data do not expand", name.c_str());
      break;
    case CompareOutcome::kExtra:
      ++c->extra;
      line = TrFormat("%s: on disk, not in the save set", name.c_str());
      break;
  }
  if (r.outcome != CompareOutcome::kExtra) ++c->entries;
  if (!line.empty()) host.OwnLine(line);
  // Tested apart from the outcome, so an entry counted as equal can still get this line, and a
  // differing one gets two.
  if (r.checkCodeFails) {
    ++c->mismatches;
    host.OwnLine(TrFormat("%s: the check code does not match", name.c_str()));
  }
}

}  // namespace

int CompareSubcommand(Arguments& args, TerminalHost& host) {
  CompareJob job;
  memset(job.saveSetName, 0, sizeof job.saveSetName);
  memset(job.directory, 0, sizeof job.directory);
  job.extra = args.Flag("extra");
  if (args.Flag("no-wait-first")) job.flags |= RJ_NO_WAIT_FIRST_MEDIUM;
  // A result of -1 means carry on. Each option has to be taken before LeftoverOptions runs, since
  // that refuses whatever is still there.
  if (int refused = TakeThreadsOption("compare", args); refused >= 0) return refused;
  int leftover = LeftoverOptions("compare", args);
  if (leftover >= 0) return leftover;
  const std::vector<std::string>& words = args.Positionals();
  if (words.size() != 2) return UsageError("compare", Tr("SAVESET and DIR are needed"));
  if (!SaveSetArgument(words[0], job.saveSetName) || !SaveSetPresent(job.saveSetName, words[0], host))
    return kExitUsage;
  if (!DriveUsable(job.saveSetName, true, host)) return kExitUsage;
  if (!WindowsPathArgument(words[1], job.directory)) return kExitUsage;
  // No medium request covers DIR, so a removable drive must already be mounted here, even at a
  // terminal. A DIR that does not exist yet passes.
  if (!DriveUsable(job.directory, false, host) || !MountedIfRemovable(job.directory) ||
      !DestinationUsable(job.directory, words[1]))
    return kExitUsage;

  Counts counts;
  // The job is a local of this function, so FinishRun cannot find its save set in the engine's
  // records; without this it would take the name from TheViewTestJob.
  RunSaveSetPath = OutcomePath(job.saveSetName);
  host.BeginRun(VolumeBytes(job.saveSetName));
  const int result = CompareSaveSet(nullptr, job, [&](const CompareResult& r) { Report(r, &counts, host); });
  // Used only to choose between the singular and the plural text; the printed figures come from
  // the counts themselves.
  const unsigned long n = static_cast<unsigned long>(counts.entries);
  std::string summary = TrNFormat("%lld file compared: %lld equal, %lld differing, %lld missing",
                                  "%lld files compared: %lld equal, %lld differing, %lld missing", n,
                                  static_cast<long long>(counts.entries), static_cast<long long>(counts.equal),
                                  static_cast<long long>(counts.differing), static_cast<long long>(counts.missing));
  if (job.extra) summary += TrFormat(", %lld not in the save set", static_cast<long long>(counts.extra));
  if (counts.mismatches > 0)
    summary += TrFormat(", %lld check-code mismatches", static_cast<long long>(counts.mismatches));
  host.OwnLine(summary);
  host.EndRun();
  // A run that did not reach its end gives 1 whatever was counted, because the differences found
  // so far are not the whole answer. Only a complete run is judged by its counts.
  if (result != kRunOk) return kExitFailed;
  const bool same = counts.differing == 0 && counts.missing == 0 && counts.extra == 0 && counts.mismatches == 0;
  return same ? kExitOk : kExitMismatches;
}
