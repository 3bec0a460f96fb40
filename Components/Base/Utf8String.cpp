// Decoding UTF-8 into a string without zero-filling it first: built as C++23 for
// basic_string::resize_and_overwrite, which C++20 lacks (a zero-fill of the worst case costs a third of
// decoding long ASCII texts). It holds nothing else, so that no other code of the program depends on the
// newer standard; std::u16string is the same type in every standard mode.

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
