/*
 * Builds durations from a number of seconds or from text with a unit, always as whole seconds plus
 * less than a million microseconds. Bad text throws; an unusable number is mapped to a fixed value
 * instead.
 */
#include "Base/Utility/TimeValue.h"

#include <cmath>
#include <cstring>

#include "Base/Utility/Error.h"

namespace omUtil {

namespace {

struct Unit {
    const char* name;
    std::int64_t microseconds;
};

constexpr Unit kUnits[] = {
    {"us", 1}, {"ms", 1000}, {"s", 1000000}, {"min", 60 * 1000000LL}, {"h", 3600 * 1000000LL},
};

[[noreturn]] void badTimeString() {
    throw Error(1, "Bad time string");
}

}  // namespace

TimeValue::TimeValue(double value) {
    const double magnitude = std::fabs(value);
    // NaN leaves both fields at their initial 0.
    if (std::isnan(magnitude)) {
        return;
    }
    if (magnitude >= 2147483648.0) {
        seconds = INT32_MAX;  // saturated: no caller waits that long
        return;
    }
    double whole;
    // For example, -2.25 becomes 2 seconds and 250000 microseconds.
    const double fraction = std::modf(magnitude, &whole);
    seconds = static_cast<std::int32_t>(whole);
    microseconds = static_cast<std::int32_t>(fraction * 1000000.0);
}

void TimeValue::parse(const char* text) {
    if (!text) {
        badTimeString();
    }
    std::int64_t value = 0;
    const char* p = text;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        // Checked after each digit, so a long run of digits cannot overflow the 64-bit value.
        if (value > INT32_MAX) {
            badTimeString();
        }
    }
    if (p == text) {
        badTimeString();
    }
    for (const Unit& unit : kUnits) {
        if (std::strcmp(p, unit.name) == 0) {
            // Fits in 64 bits even for 2147483647 h, about 7.7e18. As an example, "1500ms" gives
            // 1500000, hence 1 second and 500000 microseconds. The fields change only after the
            // range check, so failed text leaves the old duration.
            const std::int64_t total = value * unit.microseconds;
            if (total / 1000000 > INT32_MAX) {
                badTimeString();
            }
            seconds = static_cast<std::int32_t>(total / 1000000);
            microseconds = static_cast<std::int32_t>(total % 1000000);
            return;
        }
    }
    badTimeString();
}

}  // namespace omUtil
