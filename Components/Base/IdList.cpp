/*
 * Stores a name and a list of ids as fixed 128-byte texts, which contains compares one by one.
 */
#include "Base/IdList.h"

#include <cstring>

namespace {

// strncpy writes no terminator when the text fills its limit, so the last byte is set separately;
// longer text is cut.
void copyText(char (&buffer)[128], const char* text) {
    std::strncpy(buffer, text ? text : "", sizeof buffer - 1);
    buffer[sizeof buffer - 1] = '\0';
}

}  // namespace

IdList::IdList(const char* name) {
    copyText(name_, name);
}

void IdList::add(const char* id) {
    IdText copy;
    copyText(copy.text, id);
    ids_.push_back(copy);
}

void IdList::addAll(const IdList& other) {
    const size_t count = other.ids_.size();  // read before growing: the other list may be this one
    for (size_t i = 0; i < count; ++i)
        ids_.push_back(other.ids_[i]);
}

bool IdList::contains(const char* id) const {
    if (!id)
        return false;
    for (const IdText& stored : ids_) {
        if (std::strcmp(stored.text, id) == 0)
            return true;
    }
    return false;
}
