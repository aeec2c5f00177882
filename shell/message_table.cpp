#include "shell/message_table.h"

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <new>
#include <string>

#include "platform/code_page.h"
#include "shell/file_results.h"
#include "shell/run_services.h"
#include "shell/string_resources.h"

namespace {

// Ids 2000 to 2199.
constexpr int kEntries = 200;

struct MessageTable {
  std::array<std::string, kEntries> texts;
};

// One table per code page, so that a text handed out stays valid when the
// code page is switched at start-up.
struct Tables {
  std::mutex mutex;
  std::unique_ptr<MessageTable> owned[2];
  std::atomic<const MessageTable*> current[2] = {nullptr, nullptr};
};

Tables& TheTables() {
  static Tables tables;
  return tables;
}

// Slot 1 is UTF-8 (65001); other code pages share slot 0.
int Slot() { return CodePage() == 65001 ? 1 : 0; }

int LoadSlot(int slot) {
  Tables& t = TheTables();
  std::lock_guard<std::mutex> lock(t.mutex);
  // A slot already filled is kept, so texts handed out from it stay valid.
  if (t.owned[slot]) return 0;
  std::unique_ptr<MessageTable> table(new (std::nothrow) MessageTable);
  if (!table) return kOutOfMemory;
  std::unique_ptr<char[]> scratch(new (std::nothrow) char[512]);
  if (!scratch) return kOutOfMemory;
  for (int n = 0; n < kEntries; ++n) {
    scratch[0] = '\0';
    uint32_t length = LoadString(2000 + n, scratch.get(), 512);
    table->texts[n].assign(scratch.get(), length);
  }
  // Published only once the texts are complete; the release pairs with the acquire in msg, so a
  // reader never sees a half-filled table.
  t.current[slot].store(table.get(), std::memory_order_release);
  t.owned[slot] = std::move(table);
  return 0;
}

}  // namespace

int LoadMessageTable() { return LoadSlot(Slot()); }

void FreeMessageTable() {
  Tables& t = TheTables();
  std::lock_guard<std::mutex> lock(t.mutex);
  for (int slot = 0; slot < 2; ++slot) {
    t.current[slot].store(nullptr, std::memory_order_release);
    t.owned[slot].reset();
  }
}

const char* msg(int n) {
  int slot = Slot();
  const MessageTable* table = TheTables().current[slot].load(std::memory_order_acquire);
  if (!table) {
    if (LoadSlot(slot) != 0) return "";
    table = TheTables().current[slot].load(std::memory_order_acquire);
    if (!table) return "";
  }
  // Numbers out of range give entry 0: kMsgNone arrives here as 0 - 2000 = -2000.
  if (n < 0 || n >= kEntries) n = 0;
  return table->texts[n].c_str();
}
