// The message table: entry n holds the text of string resource 2000 + n
// (n = 0 to 149), each its own copy, in the current ANSI code page.
#pragma once

// 0 on success, 8 when memory ran out. msg() loads the table for the
// current code page by itself when this has not been called.
int LoadMessageTable();
// Releases the table; texts handed out before become invalid.
void FreeMessageTable();

// msg(n) is declared in shell/run_services.h; the messages are named in
// shell/message_ids.h.
