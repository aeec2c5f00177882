// The fields of the three status dialogs a run writes, by control id
// (SaveStatText, LoadStatText, VtStatText); the dialogs fill the start and
// elapsed times themselves.
#pragma once

// SAVESTAT
constexpr int kSaveStatEntryCount = 602;   // entries selected
constexpr int kSaveStatEntriesDone = 603;  // entries written before the current one
constexpr int kSaveStatVolumeFile = 604;   // the volume file being written
constexpr int kSaveStatRemaining = 605;    // remaining capacity of the volume
constexpr int kSaveStatPath = 606;         // the current file, shortened
constexpr int kSaveStatSize = 608;         // its size
constexpr int kSaveStatStartTime = 609;
constexpr int kSaveStatElapsed = 610;
constexpr int kSaveStatRatio = 611;        // average compression ratio
constexpr int kSaveStatActivity = 613;     // what happens now

// LOADSTAT
constexpr int kLoadStatRestorePath = 631;
constexpr int kLoadStatSaveSet = 632;
constexpr int kLoadStatSize = 634;         // size of the current file
constexpr int kLoadStatFile = 635;         // the current file
constexpr int kLoadStatElapsed = 636;
constexpr int kLoadStatStartTime = 637;
constexpr int kLoadStatActivity = 638;     // what happens now

// VTSTAT
constexpr int kVtStatTitle = 0;            // the dialog's title
constexpr int kVtStatFile = 770;           // the current entry, shortened
