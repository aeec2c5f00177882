// Every process-wide record of the engine back to its start-up value: the
// jobs and their run records, the lists (selection, exclusion rules, index
// list, recipes), the save sets, the input and output buffers, the check
// code and bit streams, the media state, the stop flags, the run tally, the
// settings, the log (closed), the platform's drive table, code page and
// current directories as the settings folder gives them, and the seams
// tests set (clock, file faults, extended attributes, drive probe pause,
// converter name). Open save-set volumes are closed. The codecs' work
// areas, which every encoding and decoding sets up first, are left alone.
// For a fresh start in one process, as tests need it.
#pragma once

void ResetEngineState();
