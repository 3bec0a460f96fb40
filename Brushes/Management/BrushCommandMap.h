#pragma once
// Brush command numbers: every library brush can be chosen like a command. Numbers from 10000 up are
// handed out by the one process-wide map and bound to brush ids (the UUID texts of library brushes);
// numbers 0 to 399 name the built-in brushes of a fixed table and need no recorded pair.
//
// The map is read from "brushCmds.xml" in the preference folder at start-up, grows while brushes are
// created or first asked for, and is written back at shutdown (Management/BrushCmdsIO.h). Main thread
// only; nothing here is locked.

#include <cstdint>
#include <map>
#include <vector>

#include "Base/String.h"

namespace omXML {
class XMLWriter;
}

// The built-in brush ids by command number 0 to 399 as UTF-8; an empty text means no built-in brush.
inline constexpr int kBuiltInBrushIdCount = 400;
const char* builtInBrushIdText(int number);
// Builds the number-to-id and id-to-number lookups once per process.
void fillBuiltInBrushIds();
// True with the built-in number of a non-empty built-in id (ids compare exactly, letter case included).
bool builtInBrushCommand(const omString::IString& brushId, std::uint32_t& number);
// True with the built-in id of a number up to 399 whose entry is not empty.
bool builtInBrushId(std::uint32_t number, omString::IString& brushId);

class TpBrushCommandMap {
public:
    // The first number the map hands out.
    static constexpr std::uint32_t kFirstCommand = 10000;
    // The largest number the map records: command numbers travel as signed 32-bit command ids, and a
    // read number near 2^32 would make the next free number wrap onto the built-in range.
    static constexpr std::uint32_t kLastCommand = 0x7fffffff;

    // The process-wide map, made empty on first use.
    static TpBrushCommandMap& instance();

    TpBrushCommandMap() = default;
    TpBrushCommandMap(const TpBrushCommandMap&) = delete;
    TpBrushCommandMap& operator=(const TpBrushCommandMap&) = delete;

    // Records the pair in both directions, overwriting each direction's entry; the entries the new
    // pair displaces on the other side stay. Numbers below 10000 or above kLastCommand are ignored.
    void addCommand(std::uint32_t number, const omString::IString& brushId);
    // The recorded number, else the built-in number, else the next free one; the pair is recorded
    // (a built-in one too).
    std::uint32_t assignCommand(const omString::IString& brushId);
    // 0 for an empty id; the recorded number; a built-in number (not recorded); else assignCommand.
    std::uint32_t commandForBrush(const omString::IString& brushId);
    // The recorded id; else the built-in id of a number up to 399; else empty.
    omString::IString brushForCommand(std::uint32_t number) const;
    // Appends every recorded pair, ascending by number, to the two lists in parallel.
    void entries(std::vector<std::uint32_t>& numbers, std::vector<omString::IString>& brushIds) const;
    // Empties both directions; the next number is 10000 again.
    void clear();
    // One empty "command" element (brushId, cmdId) per recorded pair, ascending by number, inside the
    // writer's open element. False only without a writer.
    bool writeCommands(omXML::XMLWriter* writer) const;

    std::uint32_t nextFreeNumber() const { return m_nextFree; }

private:
    std::map<std::uint32_t, omString::IString> m_brushesByCommand;
    std::map<omString::IString, std::uint32_t> m_commandsByBrush;  // ordinal, case-sensitive keys
    std::uint32_t m_nextFree = kFirstCommand;
};
