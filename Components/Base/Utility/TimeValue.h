#pragma once
// omUtil::TimeValue: a duration in whole seconds and microseconds, the time-out of condition
// waits. {0, 0} means no time-out there.

#include <cstdint>

namespace omUtil {

class TimeValue {
public:
    TimeValue() = default;
    TimeValue(std::int32_t wholeSeconds, std::int32_t micros) : seconds(wholeSeconds), microseconds(micros) {}
    // The absolute value of the seconds; the fraction is truncated to whole microseconds.
    explicit TimeValue(double secondsValue);
    // Parses the text (see parse); throws omUtil::Error (1, "Bad time string").
    explicit TimeValue(const char* text) { parse(text); }

    void clear() { seconds = microseconds = 0; }
    // Decimal digits followed exactly by one of the units "us", "ms", "s", "min" or "h". No sign,
    // space or fraction is accepted, nor a value whose seconds leave the signed 32-bit range;
    // anything else throws omUtil::Error (1, "Bad time string").
    void parse(const char* text);
    double toSeconds() const { return seconds + microseconds / 1000000.0; }

    bool operator==(const TimeValue& other) const {
        return seconds == other.seconds && microseconds == other.microseconds;
    }
    bool operator!=(const TimeValue& other) const { return !(*this == other); }
    bool operator<(const TimeValue& other) const {
        return seconds < other.seconds || (seconds == other.seconds && microseconds < other.microseconds);
    }

    std::int32_t seconds = 0;
    std::int32_t microseconds = 0;
};

}  // namespace omUtil
