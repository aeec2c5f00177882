#include "desktop/main/inspect_command_handlers.h"

#include "desktop/common/fileref_dialog.h"
#include "desktop/inspect/view_test_dialog.h"
#include "desktop/main/main_window.h"
#include "desktop/main/run_record.h"
#include "inspect/index_list.h"
#include "inspect/index_list_commands.h"
#include "inspect/index_list_run.h"
#include "inspect/view_test_command.h"
#include "settings/settings.h"
#include "shell/current_directory.h"
#include "shell/message_ids.h"

namespace {

void InspectCommandRun(MainWindow& main, InspectCommand command) {
  SetViewTestTitle(command, TheViewTestJob);
  if (ChooseSaveSet(&main, TheViewTestJob) != IDOK) return;
  const ViewTestWorkerFunction worker =
      PrepareViewTestRun(main.Handle(), command, TheViewTestJob, TheViewTestRunRecord);
  const char* word = command == InspectCommand::kView ? "view" : "test";
  main.StartWorker([worker, word] {
    const RunClock::time_point began = RunClock::now();
    const int result = worker(&TheViewTestRunRecord);
    RecordRun(word, result, TheViewTestRunRecord.mismatches, began);
  });
}

}  // namespace

void ViewCommand(MainWindow& main, uint32_t) { InspectCommandRun(main, InspectCommand::kView); }
void TestCommand(MainWindow& main, uint32_t) { InspectCommandRun(main, InspectCommand::kTest); }

void CreateIndexCommand(MainWindow& main, uint32_t) {
  if (ConfirmIndexListReplace(main.Handle()) != 1) return;
  TheViewTestJob.title = msg(kMsgTitleIndexCreate);
  if (ChooseSaveSet(&main, TheViewTestJob) != IDOK) return;
  PrepareCreateIndexRun(main.Handle(), TheViewTestJob);
  main.StartWorker([] {
    const RunClock::time_point began = RunClock::now();
    RecordRun("index", CreateIndexWorker(&TheViewTestRunRecord), 0, began);
  });
}

void IndexListCommand(MainWindow& main, uint32_t command) {
  const int id = static_cast<int>(command);
  if (IndexListCommandAvailable(main.Handle(), id) != 1) return;
  char result[kMaxPath] = "";
  RefRequest request;
  request.mode = 0;
  request.mask = "*.*";
  request.result = result;
  request.title = msg(IndexListCommandTitle(id));  // a table index
  if (id == kCmdIndexEditLink) request.initialName = TheIndexList.header.linkedSaveSetName;
  // Save and load start in the index-list home directory; the current
  // directory is back as it was whatever the outcome.
  const bool inHome = id == kCmdIndexSave || id == kCmdIndexLoad;
  if (inHome) SaveCurrentDirectory(IndexListDirectory);
  // What is written (a list, an export) never replaces a volume.
  const bool writes = id == kCmdIndexSave || id == kCmdIndexExport;
  const int answer = writes ? FileRefForOutput(&main, request, {TheIndexList.header.linkedSaveSetName})
                            : FileRef(&main, request);
  // A bare name is the one the dialog showed in its folder: the file is
  // written or read before the current directory goes back.
  if (answer == kRefConfirmed) {
    switch (id) {
      case kCmdIndexExport: IndexListExportCommand(main.Handle(), result); break;
      case kCmdIndexEditLink: IndexListEditLinkCommand(result); break;
      case kCmdIndexSave: IndexListSaveCommand(main.Handle(), result); break;
      case kCmdIndexLoad: IndexListLoadCommand(main.Handle(), result); break;
      default: break;
    }
  }
  if (inHome) RestoreCurrentDirectory();
}
