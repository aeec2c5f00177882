// Profile strings with GetPrivateProfileStringA / WritePrivateProfileStringA
// semantics: sections and keys without regard to case, robust against any
// file content. The file argument is a Windows path.
#pragma once
#include <cstdint>

// Copies the value (or def) into out, truncated to size-1; returns the
// length copied.
uint32_t GetPrivateProfileString(const char* section, const char* key, const char* def,
                                 char* out, uint32_t size, const char* file);
// Leading digits of the value (with an optional '-'), else def.
int GetPrivateProfileInt(const char* section, const char* key, int def, const char* file);
// value null: deletes the key; key null: deletes the section. Writes the
// whole file anew through a temporary file and a rename.
bool WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* file);
