/*
 * Translates legacy brush ids into media types and legacy brush names into brush, icon and texture
 * names. Two constant arrays hold the data; a lookup function builds its own map from one of them
 * on its first call, through buildIdentityMap or buildNameMap, and then only reads it through
 * lookUp. An unknown key is no error but gives a fallback: 0x7fffffff, 0 or an empty string.
 * legacyNameTable goes round the maps and hands out the name array itself. The functions can be
 * called in any order, and BrushPresetTable::insertRow relies on legacyBrushName to choose an id.
 */
#include "Brushes/Database/Tables/LegacyBrushNames.h"

#include <map>

namespace {

struct LegacyIdentity {
    // Points at a string literal, which lives as long as the program, so nothing has to free it.
    const char16_t* id;
    // Not unique: 1 and 3 each occur with two ids, so a type cannot be turned back into an id. 0
    // is a real value here.
    std::int32_t mediaType;
    // 0 in the rows with media types 0 to 9. The rows with type 20 have 1 to 4 and those with type
    // 21 have 19 to 22.
    std::int32_t subMediaType;
};

// Row order has no meaning, as the rows end up in maps. An id entered twice would silently take
// the values of its later row.
const LegacyIdentity kLegacyIdentities[] = {
    {u"08D5D8E4515F417BB43ED2339CA7622E", 0, 0},
    {u"12B6DEFD915342BDBEFB50DBE6AFA0B8", 3, 0},
    {u"21AEF5D4251C48A684AEFEB503D89A52", 1, 0},
    {u"560B015CCF054BDF811AAD3444249A8B", 4, 0},
    {u"F61EF60502C048338467A6DEE7BA21D2", 9, 0},
    {u"C1BBEA1038644F4BAFE1AF0D77A5C520", 1, 0},
    {u"EF67235E9CFA422DB0AA0CC201A1E810", 3, 0},
    {u"F21228BA798B4CA5B6B79F602CECB684", 2, 0},
    {u"78B48F94B24B47FAA09E67908FCBC8E8", 7, 0},
    {u"CE45E0687DDD4C48BF65F74A046D8C63", 6, 0},
    {u"09B03D9F9885426CB0DC0AFA245C8C32", 8, 0},
    {u"DE48A7480CB44E64BB12933D7FC8127B", 20, 1},
    {u"290DC41A91C3455E87AA726D1822C192", 20, 2},
    {u"BA3AC21952934CC0884C4D942D2F90F0", 20, 3},
    {u"D9CA2A2EB6DD4EC39961E66FEFD41008", 20, 4},
    {u"21E3FA26D23546CC82063452634EE551", 21, 19},
    {u"7ED2DBB62D4C47EA815E527A814D8EDD", 21, 20},
    {u"44ECA0E07EFC40C490D05FAF827A71D0", 21, 21},
    {u"0EB1BDE81AF74ED7A79ABDC4D4A54172", 21, 22},
};

// Legacy name, brush name, icon name, texture name.
const char* const kLegacyNames[] = {
    "Pencils_Hard", "Hard Pencil", "Pencil_Sharp", "",
    "Airbrushes_Soft", "Soft Airbrush", "Soft_Airbrush", "",
    "Brushes_Medium", "Medium Brush", "Medium_Brush", "",
    "Markers_Large", "Marker Large", "Marker_Large", "",
    "Erasers_Soft", "Soft Eraser", "Soft_Eraser", "",
    "Brushes_BallPointPen", "Ball Point Pen", "Ball_Point_Pen", "",
    "Airbrushes_Hard", "Hard Airbrush", "Hard_Airbrush", "",
    "Brushes_PaintBrush", "PaintBrush", "PaintBrush", "PaintBrush",
    "Brushes_ChiselTip", "Chisel Tip", "Chisel_Tip", "",
    "Erasers_Hard", "Hard Eraser", "palette_hardEraser", "",
    "Brushes_FeltPen", "Felt Pen", "Felt_Pen", "",
    "Pencils_NoTexture", "Pencil 1", "Pencil_1", "",
    "Pencils_SoftHatchTexture", "Pencil 2", "Pencil_2", "Pencil 2",
    "Pencils_SoftBrushTexture", "Pencil 3", "Pencil_3", "Pencil 3",
    "Pencils_SoftTarnEdited", "Pencil 4", "Pencil_4", "Pencil 4",
    "TexShape_Splatter1", "Paint Splatter 1", "Paint_Splatter_1", "Paint Splatter 1",
    "TexShape_Splatter3", "Paint Splatter 2", "Paint_Splatter_2", "Paint Splatter 2",
    "TexShape_Splatter4", "", "", "",
    "TexShape_Splatter5", "Paint Splatter 3", "Paint_Splatter_3", "Paint Splatter 3",
    "TexShape_Splatter6", "", "", "",
    "TexShape_Noise", "", "", "",
    "TexShape_DryInk", "", "", "",
    "TexShape_Pattern2", "", "", "",
    "TexShape_Pattern3", "", "", "",
    "TexShape_HalfAirbrush", "", "", "",
    "TexShape_PatternSharp", "", "", "",
    "TexShape_PatternSharp2", "", "", "",
    "TexShape_PaintBrush2", "", "", "",
    "TexShape_PaintBrush3", "", "", "",
    "TexShape_PaintBrush4", "", "", "",
    "TexShape_Charcoal", "Charcoal", "Charcoal", "Charcoal",
    "TexShape_Hatching1", "Hatching 1", "Hatching_1", "Hatching 1",
    "TexShape_Thorny", "Thorny", "Thorny", "Thorny",
    "TexShape_Stipple1", "Dotted_1", "Dotted_1", "Dotted_1",
    "TexShape_Stipple2", "Dotted_2", "Dotted_2", "Dotted_2",
    "TexShape_Brush1", "Brush 1", "Brush_1", "Brush 1",
    "TexShape_Brush2", "Brush 2", "Brush_2", "Brush 2",
    "TexShape_Brush3", "Brush 3", "Brush_3", "Brush 3",
    "TexShape_Brush4", "Brush 4", "Brush_4", "Brush 4",
    "TexShape_Brush5Dry", "Brush 5", "Brush_5", "Brush 5",
    "TexShape_Brush6", "Brush 6", "Brush_6", "Brush 6",
    "TexShape_Brush7", "Brush 7", "Brush_7", "Brush 7",
    "Brushes_SpacedDots", "", "", "",
    "Brushes_ThickLine2", "", "", "",
    "Brushes_WeirdMinMax", "", "", "",
    "TexShape_Hatch", "Hatch", "Hatch", "Hatch",
    "TexShape_Blurry", "", "", "",
    "TexShape_Hairy", "Hr", "Hr", "Hr",
    "TexShape_Fibre", "Fibre", "Fibre", "Fibre",
    "TexShape_Hatching2", "Hatching 2", "Hatching_2", "Hatching 2",
    "TexShape_Feather", "Feathery", "Feather", "feathery",
    "TexShape_Spiderweb", "Web", "Spider_web", "Web",
    "TexShape_Camo", "Camo", "Camo", "Camo",
    "TexShape_Splatter2", "Splatter", "Splatter", "Splatter",
    "TexShape_TarnPencil2", "", "", "",
    "TexShape_Sparkle", "Sparkle", "Sparkle", "Sparkle",
    "TexShape_Anenome2", "Anemone_2", "Anemone_2", "Anemone_2",
    "TexShape_Drops", "Drops", "Drops", "Drops",
    "TexShape_ChickenScratch", "Scratches", "Scrathes", "Scrathes",
    "Pencils_4H", "", "", "",
    "Pencils_3H", "", "", "",
    "Pencils_2H", "", "", "",
    "Pencils_H", "", "", "",
    "Pencils_F", "", "", "",
    "Pencils_HB", "", "", "",
    "Pencils_B", "", "", "",
    "Pencils_2B", "", "", "",
    "Pencils_3B", "", "", "",
    "Pencils_4B", "", "", "",
    "Pencils_5B", "", "", "",
    "Pencils_6B", "", "", "",
    "Pencils_7B", "", "", "",
    "Pencils_8B", "", "", "",
    "Pencils_9B", "", "", "",
    "Halftones_Halftone1", "", "", "",
    "Halftones_Halftone2", "", "", "",
    "Halftones_Halftone3", "", "", "",
    "Halftones_Halftone4", "", "", "",
    "Halftones_Halftone5", "", "", "",
    "Halftones_Halftone6", "", "", "",
    "Halftones_Halftone7", "", "", "",
    "Halftones_Halftone8", "", "", "",
    "Halftones_Halftone9", "", "", "",
    "Halftones_Halftone10", "", "", "",
    "Halftones_Halftone11", "", "", "",
    "Halftones_Halftone12", "", "", "",
    "Halftones_Halftone13", "", "", "",
    "Halftones_Halftone14", "", "", "",
    "Halftones_Halftone15", "", "", "",
    "TexColor_MapleLeaf", "", "", "",
    "TexColor_RedLeaf", "", "", "",
    "TexColor_Vine1", "", "", "",
    "TexColor_Vine2", "", "", "",
    "TexColor_Shrubby", "", "", "",
    "TexColor_Fern", "", "", "",
    "TexColor_DryBark", "", "", "",
    "TexColor_Vine3", "", "", "",
    "TexColor_Leaves1", "", "", "",
    "TexColor_Leaves2", "", "", "",
    "TexColor_Grassy1", "", "", "",
    "TexColor_Grassy2", "", "", "",
    "TexColor_Shrubby2", "", "", "",
    "TexColor_OrangeFlowers", "", "", "",
    "TexColor_YellowDasies", "", "", "",
    "TexColor_Poof", "", "", "",
    "TexColor_Bubble", "", "", "",
    "TexColor_Google", "", "", "",
    "TexColor_Hands", "", "", "",
    "TexColor_Arm", "", "", "",
    "TexColor_CopperRope", "", "", "",
    "TexColor_Wicker", "", "", "",
    "TexColor_Hex", "", "", "",
    "TexColor_Stitching", "", "", "",
    "TexColor_Rainbow", "", "", "",
    "TexColor_Droplet", "", "", "",
    "TexColor_CentiArmor", "", "", "",
    "TexColor_Spine", "", "", "",
    "TexColor_SpineSide", "", "", "",
    "TexColor_RoboSpine", "", "", "",
    "People_ManStanding", "", "", "",
    "People_GirlSwing", "", "", "",
    "People_WomanStanding", "", "", "",
    "People_ManArmCrossed", "", "", "",
    "People_ManHat", "", "", "",
    "People_ManWalking", "", "", "",
    "People_WomanWaiting", "", "", "",
    "People_ManUmbrella", "", "", "",
    "People_ManWaiting", "", "", "",
    "People_MotherChild", "", "", "",
    "People_PinUp", "", "", "",
    "People_Runner", "", "", "",
    "People_WomanDiscussing", "", "", "",
    "People_WomanElderly", "", "", "",
    "People_WomanFashion", "", "", "",
    "Bugs_Ant", "", "", "",
    "Bugs_Bee", "", "", "",
    "Bugs_Beetle", "", "", "",
    "Bugs_Beetle2", "", "", "",
    "Bugs_Beetle3", "", "", "",
    "Bugs_BeetleFly", "", "", "",
    "Bugs_Butterfly1", "", "", "",
    "Bugs_Butterfly2", "", "", "",
    "Bugs_Butterfly3", "", "", "",
    "Bugs_Centipede", "", "", "",
    "Bugs_Dragonfly", "", "", "",
    "Bugs_Ladybug", "", "", "",
    "Bugs_Spider", "", "", "",
    "Bugs_Fly", "", "", "",
    "Bugs_Fly2", "", "", "",
    "Markup_No", "", "", "",
    "Markup_Checkmark", "", "", "",
    "Markup_SolidStar", "", "", "",
    "Markup_Star", "", "", "",
    "Markup_Circle", "", "", "",
    "Markup_SpeechRight", "", "", "",
    "Markup_SpeechLeft", "", "", "",
    "Markup_ThoughtBubble", "", "", "",
    "Markup_Arrow", "", "", "",
    "Markup_SolidArrow", "", "", "",
    "Markup_CurvedArrow", "", "", "",
    "Markup_X", "", "", "",
    "Markup_NewStar", "", "", "",
    "Markup_SolidNewStar", "", "", "",
    "Markup_LargeDash", "", "", "",
    "Synthetic_SoftRound", "Synthetic Soft Round Brush", "palette_Soft_round_brush", "Soft Round Brush",
    "Synthetic_SoftRound2", "Synthetic Soft Round Brush 2", "palette_Soft_round_brush2", "Soft Round Brush 2",
    "Synthetic_RoundBristle", "Synthetic Round Bristle Brush", "palette_Round_bristle_brush", "Round Bristle Brush",
    "Synthetic_CoarseAngular", "Synthetic Coarse Round Brush", "palette_Coarse_round_brush", "Coarse Round Brush",
    "Smudge_Web", "Smudge Web Brush", "palette_Smudge_Web_Brush", "Web",
    "Smudge_Flat3", "Smudge Flat Brush 3", "palette_Smudge_Flat_brush3", "Flat Brush 3",
    "Smudge_CoarseAngular", "Smudge Coarse Angular Brush", "palette_Smudge_Coarse_angular_brush", "Coarse Angular Brush",
    "Smudge_RoundBristle", "Smudge Flat Bristle Brush 3", "palette_Smudge_Flat_bristle_brush3", "Flat Bristle Brush 3",
};

// Counts cells, not rows. The array is flat with four cells to a row, so the third row,
// Brushes_Medium, starts at cell 8 and has its icon name in cell 10. The count follows the array
// when rows are added, but a row with a missing cell would shift all rows after it.
constexpr std::int32_t kLegacyNameCells = sizeof kLegacyNames / sizeof kLegacyNames[0];

using IdentityMap = std::map<omString::IString, std::int32_t>;
using NameMap = std::map<omString::IString, omString::IString>;

// Each map is built on first use (static initialisation is thread-safe) and never changes.
IdentityMap buildIdentityMap(bool sub) {
    IdentityMap map;
    for (const LegacyIdentity& entry : kLegacyIdentities) {
        // The two kinds of map come from the same rows: an entry with 20 and 3 gives 20 in the
        // media type map and 3 in the sub type map.
        if (!sub) {
            map[omString::IString(entry.id)] = entry.mediaType;
        } else if (entry.subMediaType != 0) {
            // Rows with sub type 0 are left out. legacySubMediaType falls back to 0, so its answer
            // for them is the same as if they were stored.
            map[omString::IString(entry.id)] = entry.subMediaType;
        }
    }
    return map;
}

NameMap buildNameMap(int column) {
    // The key is the first cell of a row, the legacy name, and column picks the value: 1 for the
    // brush name, 2 for the icon name, 3 for the texture name. column must stay within 0 to 3; a
    // larger one would read from the next row and, at the last row, past the array.
    NameMap map;
    // Despite its name, row is the index of a row's first cell and advances by 4. The test on row
    // + 3 keeps the whole group inside the array, so an incomplete last group would be skipped.
    for (std::int32_t row = 0; row + 3 < kLegacyNameCells; row += 4) {
        // The name array holds narrow strings, unlike the ids, so both key and value are decoded
        // as UTF-8. Assigning through the index means that a repeated legacy name keeps its last
        // row.
        map[omString::IString(kLegacyNames[row], omString::kUTF8Encoding)] =
            omString::IString(kLegacyNames[row + column], omString::kUTF8Encoding);
    }
    return map;
}

std::int32_t lookUp(const IdentityMap& map, const omString::IString& key, std::int32_t fallback) {
    // find is used because indexing would add an entry for an unknown key, which a const map does
    // not allow.
    auto found = map.find(key);
    return found != map.end() ? found->second : fallback;
}

omString::IString lookUp(const NameMap& map, const omString::IString& key) {
    auto found = map.find(key);
    // An unknown name and a name stored with an empty text give the same answer, so a caller
    // cannot tell them apart. insertRow treats both alike and keeps the legacy name.
    return found != map.end() ? found->second : omString::IString();
}

}  // namespace

std::int32_t legacyMediaType(const omString::IString& legacyId) {
    static const IdentityMap map = buildIdentityMap(false);
    // The fallback differs from every media type in the table. 0 could not serve, as it is the
    // type of the first row, so callers have to test for 0x7fffffff before using the result as a
    // type.
    return lookUp(map, legacyId, 0x7fffffff);
}

std::int32_t legacySubMediaType(const omString::IString& legacyId) {
    static const IdentityMap map = buildIdentityMap(true);
    // Here 0 covers both an unknown id and a known one without a sub type. Only legacyMediaType
    // tells the two apart.
    return lookUp(map, legacyId, 0);
}

const char* const* legacyNameTable(std::int32_t& cellCount) {
    // Gives the number of cells, so a caller walks the table in steps of four. The strings are
    // UTF-8 and belong to the program; the pointer stays valid and must not be freed.
    cellCount = kLegacyNameCells;
    return kLegacyNames;
}

omString::IString legacyBrushName(const omString::IString& name) {
    // Erasers_Hard gives Hard Eraser. The key is the legacy name, so passing Hard Eraser itself
    // finds nothing and returns an empty string.
    static const NameMap map = buildNameMap(1);
    return lookUp(map, name);
}

omString::IString legacyIconName(const omString::IString& name) {
    // Icon names are stored because they do not follow from the brush name by a rule: Pencils_Hard
    // is Hard Pencil with the icon Pencil_Sharp, and Erasers_Hard is Hard Eraser with the icon
    // palette_hardEraser.
    static const NameMap map = buildNameMap(2);
    return lookUp(map, name);
}

omString::IString legacyTextureName(const omString::IString& name) {
    // The texture name can differ from the brush name too: Synthetic_SoftRound has the brush name
    // Synthetic Soft Round Brush and the texture Soft Round Brush. An empty result gives the
    // caller no texture name to use.
    static const NameMap map = buildNameMap(3);
    return lookUp(map, name);
}
