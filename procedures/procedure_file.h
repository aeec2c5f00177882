// The procedure file: QuitAfterProcedure as 4 bytes, then one 944-byte
// record per recipe up to the end of the file. Little-endian, no magic.
#pragma once

constexpr int kProcedureOk = 0;

// Writes the recipe list and the quit flag to a temporary file in the
// target's folder and renames it over the old file, so a failed save leaves
// the old file whole. 0, 1011 (cannot create) or 1013 (a write, the flush
// or the rename failed).
int SaveProcedure(const char* path);
// Replaces the recipe list and the quit flag with the file's content: 0,
// 1011 (cannot open), 153 (a read failed, the file is 1 to 3 bytes long or
// ends inside a record) or 8. On failure both are left as they were. An
// empty file loads as an empty procedure and keeps the quit flag.
int LoadProcedure(const char* path);
