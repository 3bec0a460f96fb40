/*
 * Pairs brush ids with command numbers from two sources: a fixed table of built-in brushes,
 * indexed by number, and the pairs recorded in TpBrushCommandMap. Lookups in either direction ask
 * the recorded pairs first and the table second, and an id found in neither takes the next free
 * number. Saved pairs should be added before new numbers are handed out: a brush given 10000
 * beforehand would share that number with the brush saved under it.
 */
#include "Brushes/Management/BrushCommandMap.h"

#include <array>

#include "XML/ValueText.h"
#include "XML/XMLWriter.h"

using omString::IString;

namespace {

// The number doubles as an index into kBuiltInBrushIds, so it must stay within 0 to 399.
struct BuiltInBrushEntry {
    int number;
    const char* utf8;
};

// The built-in brushes that have a command number; every other number up to 399 has none.
constexpr BuiltInBrushEntry kBuiltInBrushEntries[] = {
    {0, "Pencil"},
    {1, "Airbrush"},
    {2, "Marker"},
    {3, "Chisel Tip Pen"},
    {4, "Ballpoint Pen"},
    {5, "Paintbrush"},
    {6, "Felt Tip Pen"},
    {7, "Smear"},
    {8, "Blur"},
    {9, "Sharpen"},
    {10, "Hard Eraser"},
    {11, "Soft Eraser"},
    {25, "Inking Pen"},
    {100, "Synthetic Soft Round Brush"},
    {101, "Synthetic Soft Round Brush 2"},
    {102, "Synthetic Round Bristle Brush"},
    {103, "Synthetic Coarse Round Brush"},
    {104, "Synthetic Web Brush"},
    {105, "Synthetic Bristle Round Brush"},
    {106, "Synthetic Flat Brush 3"},
    {107, "Synthetic Fan Brush"},
    {108, "Synthetic Soft Flat Brush"},
    {109, "Synthetic Soft Flat Brush 2"},
    {110, "Synthetic Coarse Angular Brush"},
    {111, "Synthetic Heavy Flat Brush 2"},
    {112, "Synthetic Coarse Angular Brush 2"},
    {113, "Synthetic Heavy Flat Brush"},
    {114, "Synthetic Flat Bristle Brush"},
    {115, "Synthetic Flat Bristle Brush 2"},
    {116, "Synthetic Flat Bristle Brush 3"},
    {117, "Synthetic Angular Flat Brush"},
    {149, "Smudge Web Brush"},
    {150, "Smudge Flat Brush 3"},
    {151, "Smudge Coarse Angular Brush"},
    {152, "Smudge Flat Bristle Brush 3"},
    {153, "Smudge Soft Round Brush"},
    {154, "Smudge Soft Round Brush 2"},
    {155, "Smudge Round Bristle Brush"},
    {156, "Smudge Coarse Round Brush"},
    {157, "Smudge Soft Flat Brush"},
    {165, "Colorless Web Brush"},
    {166, "Colorless Angular Brush"},
    {167, "Colorless Soft Round Brush"},
    {168, "Colorless Soft Flat Brush"},
    {169, "Colorless Marker"},
    {170, "Colorless Soft Brush"},
    {174, "Glow Brush"},
    {175, "Glow Neon"},
    {176, "Glow Wispy"},
    {177, "Glow Wispy 2"},
    {178, "Glow Cross"},
    {186, "Pastel 1"},
    {187, "Pastel 2"},
    {201, "Hard Pencil"},
    {202, "Soft Airbrush"},
    {203, "Medium Brush"},
    {204, "Marker Large"},
    {205, "Soft Eraser 1"},
    {206, "Chisel Tip"},
    {207, "Hard Airbrush"},
    {208, "PaintBrush 4"},
    {209, "Ball Point Pen"},
    {210, "Felt Pen"},
    {211, "Pencil 1"},
    {212, "Pencil 2"},
    {213, "Pencil 3"},
    {214, "Pencil 4"},
    {215, "Paint Splatter 1"},
    {216, "Paint Splatter 2"},
    {217, "Paint Splatter 3"},
    {218, "Paint Splatter 4"},
    {219, "Charcoal"},
    {220, "Hatching 1"},
    {221, "Thorny"},
    {222, "Dotted_1"},
    {223, "Dotted_2"},
    {224, "Brush 1"},
    {225, "Brush 2"},
    {226, "Brush 3"},
    {227, "Brush 4"},
    {228, "Brush 5"},
    {229, "Brush 6"},
    {230, "Brush 7"},
    {231, "Dotted 3"},
    {232, "Pencil dragonfly"},
    {233, "Tube"},
    {234, "PaintBrush 1"},
    {235, "PaintBrush 2"},
    {236, "PaintBrush 3"},
    {237, "Dry Ink"},
    {238, "Hatch"},
    {239, "Hr"},
    {240, "Fibre"},
    {241, "Hatching 2"},
    {242, "Feathery"},
    {243, "Web"},
    {244, "Camo"},
    {245, "Splatter"},
    {246, "Brush 8"},
    {247, "Sparkle"},
    {248, "Anemone_2"},
    {249, "Drops"},
    {250, "Scratches"},
    {251, "Abstract 1"},
    {252, "Abstract 2"},
    {253, "Spline 1"},
    {254, "Spline 2"},
    {255, "Design Pencil"},
    {256, "Watercolor Pencil"},
    {257, "Paint Tapered"},
    {258, "Fineline Pen"},
    {259, "Digital Brush"},
    {260, "Medium Tip Marker"},
    {261, "Broad Tip Marker"},
    {262, "Airbrush Tapered"},
    {263, "Hardline Airbrush"},
    {264, "Dream Brush"},
    {265, "Synthetic Round Bristle"},
    {266, "Synthetic Taper"},
    {267, "Hard Eraser Tapered"},
    {268, "Soft Eraser Tapered"},
    {269, "Art Pencil"},
    {270, "Art Pencil Medium"},
    {271, "Conceptual 1"},
    {272, "Sharp Glaze"},
    {273, "Ink Brush"},
    {274, "Ink Pen"},
    {275, "Salty Watercolor"},
    {276, "Blending"},
    {277, "Wash"},
    {278, "Glaze"},
    {279, "Conceptual 2"},
    {280, "Hair"},
    {281, "Bleeding Watercolor"},
    {282, "Wet Frayed Bristles"},
    {283, "Super Soft Blender"},
    {284, "Soft Wash"},
    {285, "Fine Grain"},
    {286, "Streaky"},
    {287, "Grainy"},
    {288, "Super Grainy"},
    {289, "Hardline"},
    {290, "Pastel Drops"},
    {291, "Wispy"},
    {292, "Triangle"},
    {293, "Arrow"},
    {294, "Signature Ink"},
    {295, "Pencil Pal"},
    {296, "Soft Pastel"},
    {297, "Speckled"},
    {298, "Rough Charcoal"},
    {299, "Dry Marker"},
    {300, "Watercolor"},
    {301, "Smooth Cont\xc3\xa9"},
    {302, "Dusty Airbrush"},
    {303, "Square Eraser"},
};

// Spreads the sparse list over 400 slots at compile time. An entry numbered 400 or more would
// index past the array, which a constant expression does not allow, so the build stops. If two
// entries shared a number, the later one would win.
constexpr std::array<const char*, kBuiltInBrushIdCount> makeBuiltInBrushIds() {
    std::array<const char*, kBuiltInBrushIdCount> ids{};
    for (const char*& id : ids) {
        // Value initialisation leaves null pointers; the gaps need a real empty text because
        // fillBuiltInBrushIds dereferences every slot.
        id = "";
    }
    for (const BuiltInBrushEntry& entry : kBuiltInBrushEntries) {
        ids[entry.number] = entry.utf8;
    }
    return ids;
}

constexpr std::array<const char*, kBuiltInBrushIdCount> kBuiltInBrushIds = makeBuiltInBrushIds();

// Both maps hold the same built-in pairs, one per direction, and are not changed once filled.
struct BuiltInLookups {
    std::map<std::uint32_t, IString> idByNumber;
    std::map<IString, std::uint32_t> numberById;
};

// Only hands out the storage, which is empty until fillBuiltInBrushIds has run; lookups must call
// that first.
BuiltInLookups& builtInLookups() {
    static BuiltInLookups lookups;
    return lookups;
}

}  // namespace

// Reads the constant array directly, so it needs no filled lookups. Numbers outside the table,
// such as -1 or 400, give the empty text.
const char* builtInBrushIdText(int number) {
    return number >= 0 && number < kBuiltInBrushIdCount ? kBuiltInBrushIds[number] : "";
}

void fillBuiltInBrushIds() {
    // A function-local static fills the maps exactly once, also against concurrent first calls.
    static const bool filled = [] {
        BuiltInLookups& lookups = builtInLookups();
        for (int number = 0; number < kBuiltInBrushIdCount; ++number) {
            const char* text = kBuiltInBrushIds[number];
            // Gaps such as 12 to 24 get no entry in either map, so a failed find is enough to tell
            // that a number is unused.
            if (*text == '\0') {
                continue;
            }
            const IString id(text, omString::kUTF8Encoding);
            lookups.idByNumber[std::uint32_t(number)] = id;
            // An id listed under two numbers would resolve to the higher one, since numbers are
            // visited in ascending order.
            lookups.numberById[id] = std::uint32_t(number);
        }
        return true;
    }();
    (void)filled;
}

// On false, number is left as it was. "Smear" gives 7, whereas "smear" is not found.
bool builtInBrushCommand(const IString& brushId, std::uint32_t& number) {
    if (brushId.isEmpty()) {
        return false;
    }
    fillBuiltInBrushIds();
    const auto& byId = builtInLookups().numberById;
    const auto found = byId.find(brushId);
    if (found == byId.end()) {
        return false;
    }
    number = found->second;
    return true;
}

// On false, brushId keeps its value; brushForCommand relies on that to return an empty id.
bool builtInBrushId(std::uint32_t number, IString& brushId) {
    fillBuiltInBrushIds();
    if (number >= std::uint32_t(kBuiltInBrushIdCount)) {
        return false;
    }
    const auto& byNumber = builtInLookups().idByNumber;
    const auto found = byNumber.find(number);
    if (found == byNumber.end()) {
        return false;
    }
    brushId = found->second;
    return true;
}

TpBrushCommandMap& TpBrushCommandMap::instance() {
    static TpBrushCommandMap map;
    return map;
}

// The range check also keeps file content away from the built-in numbers: a saved pair of 7 and
// some id is ignored, so 7 goes on meaning the table's brush.
void TpBrushCommandMap::addCommand(std::uint32_t number, const IString& brushId) {
    if (number < kFirstCommand || number > kLastCommand) {
        return;
    }
    // Keeps m_nextFree above every number added. After 10005 is added to an empty map the next
    // free number is 10006; the gap from 10000 to 10004 is not used later.
    if (number >= m_nextFree) {
        m_nextFree = number + 1;
    }
    // Adding 10000 and then 10001 for the same id leaves the id pointing to 10001, while both
    // numbers still lead back to the id.
    m_commandsByBrush[brushId] = number;
    m_brushesByCommand[number] = brushId;
}

// Calling it again with the same id returns the same number, because the recorded pair is found
// before anything is handed out.
std::uint32_t TpBrushCommandMap::assignCommand(const IString& brushId) {
    const auto recorded = m_commandsByBrush.find(brushId);
    if (recorded != m_commandsByBrush.end()) {
        return recorded->second;
    }
    std::uint32_t number = 0;
    // A built-in id keeps its table number and does not use up a free one. On an empty map "Blur"
    // is recorded as 8, and the next unknown id still gets 10000.
    if (!builtInBrushCommand(brushId, number)) {
        number = m_nextFree++;
    }
    m_commandsByBrush[brushId] = number;
    m_brushesByCommand[number] = brushId;
    return number;
}

// Not a pure query: an unknown id is given a number and recorded, which changes what writeCommands
// later saves.
std::uint32_t TpBrushCommandMap::commandForBrush(const IString& brushId) {
    if (brushId.isEmpty()) {
        return 0;
    }
    const auto recorded = m_commandsByBrush.find(brushId);
    if (recorded != m_commandsByBrush.end()) {
        return recorded->second;
    }
    std::uint32_t number = 0;
    // Answering here, before assignCommand, keeps built-in brushes that are merely looked up out
    // of the saved file.
    if (builtInBrushCommand(brushId, number)) {
        return number;
    }
    return assignCommand(brushId);
}

IString TpBrushCommandMap::brushForCommand(std::uint32_t number) const {
    const auto recorded = m_brushesByCommand.find(number);
    if (recorded != m_brushesByCommand.end()) {
        return recorded->second;
    }
    IString id;
    // The result can be ignored, since a miss leaves id empty and that is the answer for an
    // unknown number.
    builtInBrushId(number, id);
    return id;
}

// The lists are not cleared first, so a caller that wants only this map's pairs passes empty ones.
// The same index in both lists belongs to one pair.
void TpBrushCommandMap::entries(std::vector<std::uint32_t>& numbers, std::vector<IString>& brushIds) const {
    for (const auto& [number, id] : m_brushesByCommand) {
        numbers.push_back(number);
        brushIds.push_back(id);
    }
}

// The counter is reset together with the maps, so numbers handed out earlier will be given to
// other brushes. The built-in lookups are unaffected.
void TpBrushCommandMap::clear() {
    m_brushesByCommand.clear();
    m_commandsByBrush.clear();
    m_nextFree = kFirstCommand;
}

// Walks the map keyed by number, so an id recorded under two numbers is written twice. Built-in
// pairs recorded by assignCommand are written as well; on reading, addCommand skips them and the
// table answers instead.
bool TpBrushCommandMap::writeCommands(omXML::XMLWriter* writer) const {
    if (writer == nullptr) {
        return false;
    }
    for (const auto& [number, id] : m_brushesByCommand) {
        writer->startElement(u"command");
        writer->writeAttribute(u"brushId", id);
        writer->writeAttribute(u"cmdId", omXML::formatUInt(number));
        writer->endElement();
    }
    return true;
}
