#pragma once
// The name and type ids of undo operations and image generators. Each class adds its own id in its
// constructor after its base's, so an object answers contains() for its own class and for every base.
// Names and ids keep at most 127 characters.

#include "Base/InlineVector.h"

class IdList {
public:
    struct IdText {
        char text[128];
    };

    explicit IdList(const char* name);

    void add(const char* id);
    // Appends a copy of each of the other list's ids, in order.
    void addAll(const IdList& other);
    // True when some stored id equals the text character for character; false for null.
    bool contains(const char* id) const;

    const char* name() const { return name_; }
    // The ids in the order they were added.
    const InlineVector<IdText, 4>& ids() const { return ids_; }

private:
    // Held in the object up to the usual depth of a class and its bases: undo records carry a few each,
    // and dropping a long history would free one more block per record.
    InlineVector<IdText, 4> ids_;
    char name_[128];
};
