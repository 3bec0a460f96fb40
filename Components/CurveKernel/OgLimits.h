#pragma once
// Fixed sizes of the kernel's tables and local work arrays. Entry points whose input could exceed one
// of them check it on entry and refuse with their failure code instead of overrunning.

// Class ids are 1..63; entry 0 of the class table is never used.
constexpr int OG_CLASS_TABLE_SIZE = 64;

// Compare message numbers travel with this offset so that one number tells the two tables apart.
constexpr int OG_COMPARE_MESSAGE_BASE = 500;

// The process-wide buffer of formatted message texts (a class name plus under 60 characters).
constexpr int OG_MESSAGE_BUFFER_SIZE = 256;

// Binomial coefficients: table rows 0..65, memo of the recursive form for n below 52.
constexpr int OG_BINOMIAL_ROWS = 66;
constexpr int OG_BINOMIAL_MEMO_ROWS = 52;

// Partial-derivative pointer arrays of one evaluation (og_evaluate_partial).
constexpr int OG_MAX_PARTIALS = 120;

// Breakpoints kept on the stack by the surface grid draw; more spans are allocated.
constexpr int OG_GRID_LOCAL_SPANS = 127;
