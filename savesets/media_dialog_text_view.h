// A media dialog view without a window: the request and the directory are
// kept as texts, for hosts that ask in their own way (a terminal prompt, a
// test script). Handle() is the view itself; beeps are counted.
#pragma once
#include <string>

#include "savesets/media_dialog.h"

class MediaDialogTextView : public MediaDialogView {
 public:
  Window Handle() override { return this; }
  void SetText(int id, const char* text) override;
  uint32_t GetText(int id, char* out, uint32_t size) override;
  void Enable(bool on) override { enabled = on; }
  void FocusDirectory() override {}
  void Beep() override { ++beeps; }
  void Present() override {}

  std::string request;    // IDC_MEDIA_REQUEST
  std::string directory;  // IDC_MEDIA_DIRECTORY
  bool enabled = true;
  int beeps = 0;
};
