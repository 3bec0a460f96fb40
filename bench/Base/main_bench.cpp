/*
 * Supplies main(), which runs the registered benchmarks and prints their ratios.
 */
#include "../BenchReport.h"

QS_BENCHMARK_MAIN_WITH_RATIOS()
