#include <gtest/gtest.h>

#include <string>

#include "Base/IdList.h"

namespace {

// The undo-operation pattern: each class adds its own id after its base's.
struct Oper : IdList {
    explicit Oper(const char* name) : IdList(name) { add("KvdOper"); }
};
struct LayerOper : Oper {
    LayerOper() : Oper("Layer") { add("KvdLayer"); }
};
struct StackOper : LayerOper {
    StackOper() { add("KvdLayerStack"); }
};
struct ComboOper : Oper {
    ComboOper(const Oper& first, const Oper& second) : Oper("Combo") {
        add("KvdCombo");
        add(first.name());
        add(second.name());
    }
};

TEST(IdList, ContainsItsClassAndEveryBase) {
    LayerOper layer;
    StackOper stack;
    ComboOper combo(layer, stack);
    struct Case {
        const IdList* list;
        const char* id;
        bool expected;
    };
    const Case cases[] = {
        {&layer, "KvdLayer", true}, {&stack, "KvdLayer", true},  {&combo, "KvdLayer", false},
        {&layer, "KvdOper", true},  {&stack, "KvdOper", true},   {&combo, "KvdOper", true},
        {&combo, "Layer", true},    {&layer, "kvdlayer", false}, {&layer, "KvdLay", false},
        {&layer, nullptr, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.list->contains(c.id), c.expected) << c.list->name() << " " << (c.id ? c.id : "null");
    EXPECT_FALSE(IdList("bare").contains("bare"));
}

TEST(IdList, AddAllCopiesInOrderAndTextsAreCut) {
    StackOper stack;
    IdList copy("copy");
    copy.addAll(stack);
    std::string joined;
    for (const IdList::IdText& id : copy.ids())
        joined += std::string(id.text) + ",";
    EXPECT_EQ(joined, "KvdOper,KvdLayer,KvdLayerStack,");
    // Onto itself, past the ids an object holds in place.
    copy.addAll(copy);
    copy.add("last");
    joined.clear();
    for (const IdList::IdText& id : copy.ids())
        joined += std::string(id.text) + ",";
    EXPECT_EQ(joined, "KvdOper,KvdLayer,KvdLayerStack,KvdOper,KvdLayer,KvdLayerStack,last,");
    IdList assigned("assigned");
    assigned = copy;
    EXPECT_TRUE(assigned.contains("last"));
    EXPECT_EQ(assigned.ids().size(), 7u);

    const std::string longText(200, 'x');
    IdList cut(longText.c_str());
    cut.add(longText.c_str());
    EXPECT_EQ(std::string(cut.name()), longText.substr(0, 127));
    EXPECT_TRUE(cut.contains(longText.substr(0, 127).c_str()));
}

}  // namespace
