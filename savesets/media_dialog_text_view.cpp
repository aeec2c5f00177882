/*
 * Keeps the two dialog texts as strings and copies them out on request, so a host without a window
 * can run the same decisions; other ids read as empty.
 */
#include "savesets/media_dialog_text_view.h"

#include <cstring>

void MediaDialogTextView::SetText(int id, const char* text) {
  if (id == IDC_MEDIA_REQUEST) request = text;
  if (id == IDC_MEDIA_DIRECTORY) directory = text;
}

uint32_t MediaDialogTextView::GetText(int id, char* out, uint32_t size) {
  if (size == 0) return 0;
  static const std::string kNone;
  const std::string& text = id == IDC_MEDIA_REQUEST ? request : id == IDC_MEDIA_DIRECTORY ? directory : kNone;
  size_t n = text.size() < size - 1 ? text.size() : size - 1;
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
  return static_cast<uint32_t>(n);
}
