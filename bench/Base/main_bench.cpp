#include "RatioReporter.h"

QS_BENCHMARK_MAIN_WITH_RATIOS()
