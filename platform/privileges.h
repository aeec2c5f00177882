// Switching the backup and restore privileges of the process on and off.
// A privilege can be enabled only when the process holds the capability
// that stands for it (platform HoldsPrivilege).
#pragma once

constexpr int ERROR_NOT_ALL_ASSIGNED = 1300;
constexpr int ERROR_NO_SUCH_PRIVILEGE = 1313;

// 0 when the privilege is now enabled, otherwise ERROR_NOT_ALL_ASSIGNED
// (not held) or ERROR_NO_SUCH_PRIVILEGE (unknown name).
int EnablePrivilege(const char* name);
// 0, or ERROR_NO_SUCH_PRIVILEGE; other privileges are left unchanged.
int DisablePrivilege(const char* name);
