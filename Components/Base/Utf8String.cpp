// Decoding UTF-8 into a string sized for the worst case. Where the library has resize_and_overwrite
// (C++23) the string is not zero-filled first, which costs a third of decoding long ASCII texts; the
// program is built as C++20, where it is.

#include "Base/Utf8.h"

namespace omString::utf8 {

void decodeIntoString(const char* bytes, std::size_t n, std::size_t room, std::u16string& out, bool& wellFormed) {
#if defined(__cpp_lib_string_resize_and_overwrite)
    out.resize_and_overwrite(room, [&](char16_t* units, std::size_t size) {
        return decodeToUtf16(bytes, n, units, size, wellFormed);
    });
#else
    out.resize(room);
    out.resize(decodeToUtf16(bytes, n, out.data(), room, wellFormed));
#endif
}

}  // namespace omString::utf8
