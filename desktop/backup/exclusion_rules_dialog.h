// XPATH, the rule list of one kind of exclusion rule, and XSIZE, the size
// window of files that are stored uncompressed. Both modal; every add and
// delete changes the rules in memory at once. UI thread only.
#pragma once
#include <QWidget>
#include <cstdint>

// kind: XR_SAVE_PATH, XR_COMPRESS_PATH, XR_SAVE_EXT or XR_COMPRESS_EXT.
void EditExclusionRules(QWidget* owner, uint16_t kind);
// 1 when the sizes were set, 2 when cancelled.
int EditCompressSizes(QWidget* owner);
