#include "Base/IdList.h"

#include <cstring>

namespace {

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
    ids_.append(copy);
}

void IdList::addAll(const IdList& other) {
    for (const IdText& id : other.ids_)
        ids_.append(id);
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
