#pragma once
// Qt text handed out of the layer into callers' UTF-16 buffers.

#include <QString>

#include <algorithm>
#include <cstddef>

namespace native {

// Copies text and a terminating NUL into buffer; false, with nothing written, when buffer is null or
// has room for fewer than text.size() + 1 units.
inline bool copyToBuffer(const QString& text, char16_t* buffer, std::size_t capacity) {
    if (buffer == nullptr || static_cast<std::size_t>(text.size()) >= capacity) {
        return false;
    }
    std::copy_n(reinterpret_cast<const char16_t*>(text.utf16()), text.size(), buffer);
    buffer[text.size()] = 0;
    return true;
}

}  // namespace native
