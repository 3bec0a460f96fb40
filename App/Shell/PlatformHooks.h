#pragma once
// The shell's answers to the paint core's platform hook table, and the one step that installs the table.
// installPlatformHooks runs once, from the platform set-up of start-up, before the paint manager's
// defaults are set and before any layer stack exists: it makes a complete table of the shell's answers and
// the entries the owners above the core wrote (Session/Application/PlatformHookEntries.h), and copies it over
// the core's table in one step. Nothing writes the core's table afterwards.

#include <cstdint>
#include <string>

void installPlatformHooks();

namespace shellhooks {

// Timers on the main thread's message loop, 256 slots. start answers the slot number plus 1, or -1 with
// every slot in use; stop ignores numbers below 1 and slots without a running timer.
inline constexpr int kTimerSlots = 256;
int32_t startTimer(int32_t milliseconds, void (*callback)(void* context), void* context);
void stopTimer(int32_t number);
// Total memory (read once) and available memory (read each time), in KiB; 0 when unknown.
uint64_t totalMemoryKB();
uint64_t availableMemoryKB();
// The primary screen in device pixels; 1920 x 1280 without one.
void screenSize(int32_t& width, int32_t& height);
// A fresh name "KVD" + six characters in the file-system manager's temporary folder (the system's when
// that is empty). The name is reserved by an exclusive create with mode 0600 and released again, so the
// core's own exclusive create gets a name nobody else holds; empty when nothing could be created.
std::string swapFileName();
// Why the core refused an operation: written to the log and shown in a warning box (on the main
// thread, queued there when told from another); without a text, the warning sound.
void reportUserError(const char* text, int32_t stackIndex, int32_t zero, int32_t value);

}  // namespace shellhooks
