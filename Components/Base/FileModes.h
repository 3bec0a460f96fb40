#pragma once
// The permission bits of a file that a writer makes beside its target and renames over it: a re-save
// keeps the target's mode, a new file gets the one the user's umask gives (mkstemp's 0600 would make
// every saved file private).

#include <sys/types.h>

#include <string>

// The target's own permission bits when it is a regular file (a link is followed), else 0666 less the
// process's umask.
mode_t omTargetFileMode(const std::string& target);
// Gives the open file those bits; false when fchmod fails.
bool omApplyTargetFileMode(int descriptor, const std::string& target);
