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

// Spline check: evaluation work arrays of up to this many coordinates live on the stack.
constexpr int OG_CHECK_STACK_DIM = 10;

// Bezier points of one span written to a flat caller array (og_spline_span_points).
constexpr int OG_SPAN_POINTS_MAX_DEGREE = 50;

// Knot removal works on m + 2 points and 2m + 1 knots in local arrays: degree and point width limits.
constexpr int OG_REMOVE_MAX_DEGREE = 64;
constexpr int OG_REMOVE_MAX_WIDTH = 4;

// Spline pool: one free list per degree 0..32 and point width 0..4, ten splines each.
constexpr int OG_POOL_MAX_DEGREE = 32;
constexpr int OG_POOL_MAX_WIDTH = 4;
constexpr int OG_POOL_SPLINES_PER_LIST = 10;
// Box pool: one free list per dimension 0..4, 660 boxes each.
constexpr int OG_POOL_MAX_BOX_DIM = 4;
constexpr int OG_POOL_BOXES_PER_LIST = 660;

// Error-data report: indentation is capped at this many blanks.
constexpr int OG_REPORT_MAX_INDENT = 40;

// Object streams. A class name of up to 98 characters plus its zero byte; memory stream buffers grow in
// blocks of 1024 bytes.
constexpr int OG_STREAM_NAME_MAX = 98;
constexpr int OG_MEMORY_STREAM_BLOCK = 1024;
// A stream is outside data: what a reader accepts before allocating anything. Dimensions and degrees
// beyond these are refused, as are node lists longer than the knot limit and curves or lists with
// more members; objects nest (a list of lists) no deeper than the depth limit, so that a crafted
// stream cannot exhaust the stack.
constexpr int OG_STREAM_MAX_DIM = 1024;
constexpr int OG_STREAM_MAX_DEGREE = 1024;
constexpr int OG_STREAM_MAX_KNOTS = 1 << 24;
constexpr int OG_STREAM_MAX_MEMBERS = 1 << 24;
constexpr int OG_STREAM_MAX_DEPTH = 64;

// Spline evaluation keeps its work area on the stack up to this many bytes; larger areas come from
// the scratch-block chain and are released before the call returns.
constexpr int OG_EVAL_STACK_BYTES = 65536;
constexpr int OG_EVAL_STACK_ROWS = 64;

// Tensor-product patches: directions and degree per direction of one evaluation (one block of
// basis values per direction).
constexpr int OG_PATCH_MAX_DIRS = 4;
constexpr int OG_PATCH_MAX_DEGREE = 19;
