// The menu-command table and its inverse.
#include "App/Windows/MenuCommandTable.h"

#include <iterator>
#include <unordered_map>

namespace {

// Pairs of menu command number and command id, in that order. Each command id occurs once here,
// which lets the table be inverted without loss.
constexpr TpMenuCommandPair kPairs[] = {
    {33001, 541},  {33002, 542},  {33003, 543},  {33004, 2000}, {33005, 2002}, {33006, 2003},
    {33007, 2004}, {33028, 2010}, {33008, 532},  {33009, 533},  {33010, 538},  {33011, 535},
    {33121, 536},  {33012, 537},  {33013, 534},  {33014, 507},  {33137, 508},  {33203, 2023},
    {33169, 540},  {33162, 606},  {33163, 607},  {33164, 2030}, {33165, 2031}, {33253, 2510},
};

}  // namespace

const TpMenuCommandPair* menuCommandTable(int32_t& count) {
    count = static_cast<int32_t>(std::size(kPairs));
    return kPairs;
}

int32_t menuCommandForCommand(int32_t commandId) {
    // A function-local static: built once, safely against threads.
    static const std::unordered_map<int32_t, int32_t> inverse = [] {
        std::unordered_map<int32_t, int32_t> map;
        for (const TpMenuCommandPair& pair : kPairs) {
            // emplace keeps the first entry for a key, so if a command were ever listed twice, the
            // earlier row would win.
            map.emplace(pair.command, pair.menuCommand);
        }
        return map;
    }();
    auto it = inverse.find(commandId);
    // For example, 2000 gives 33004, while an id without a row gives 0, a number no row uses.
    return it != inverse.end() ? it->second : 0;
}
