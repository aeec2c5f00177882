// The procedure editor's and procedure menu's decisions without their
// windows: storing a typed recipe title, refusing to save an empty
// procedure, and the end messages of the save and load commands.
#pragma once

#include "procedures/recipe.h"
#include "shell/run_services.h"

// Copies at most 78 bytes of text (never half a double-byte character)
// into the recipe's title, the rest of the field zeroed: 1. An empty text
// shows message 2084 and leaves the title as it was: 2.
int StoreRecipeTitle(Window owner, Recipe& recipe, const char* text);
// 1 when the recipe list holds a recipe; otherwise message 2086 and 0.
int ProcedureSavable(Window owner);
// The file operation followed by message 2038 (0) or 2089 (anything else);
// returns the file operation's result.
int SaveProcedureCommand(Window owner, const char* path);
int LoadProcedureCommand(Window owner, const char* path);
