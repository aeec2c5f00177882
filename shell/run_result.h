// What save-set operations, block loops and runs return: kRunOk, or
// kRunFailed for a failure or a stop by the user. A kRunFailed travels up
// unchanged and ends the run; the function that found the failure has
// shown its message.
#pragma once

constexpr int kRunOk = 1;
constexpr int kRunFailed = 2;
