// The command item table: the built-in rows, the library brushes' items, the brush-command map and the
// tooltips with their shortcuts.
#include "Canvas/MarkingMenus/CommandItems.h"

#include "Image/Base/Image.h"
#include "Platform/ResourceManager.h"
#include "XML/PreferenceOwners/HotkeyHandler.h"

namespace {

struct Row {
    int32_t key;
    int32_t id;
    const char* image;
    const char* tooltip;
};

// Key, command id, image and English tooltip; eight label colours have a second item under id + 8 with
// the plain image, and the category headings share the command id 9011.
const Row kRows[] = {
    {500, 500, "tool_actualSize.png", "Actual Size (Ctrl+Alt+0)"},
    {501, 501, "tool_fitToView.png", "Fit to View (Ctrl+0)"},
    {502, 502, "tool_panzoom.png", "Zoom/Rotate/Move Canvas (Spacebar)"},
    {503, 503, "tool_lasso.png", "Lasso (L)"},
    {2022, 2022, "select_magicWand.png", "Magic Wand"},
    {504, 504, "tool_layerEditor.png", "Layers"},
    {505, 505, "tool_last_tool.png", "Switch between 2 brushes (S)"},
    {506, 506, "select_rectangle.png", "Rectangle (M)"},
    {507, 507, "tool_select_all.png", "Select All"},
    {508, 508, "tool_deselect_all.png", "Deselect"},
    {513, 513, "tool_brushEditor.png", "Brush Palette"},
    {524, 524, "brush_op_new.png", "New Brush"},
    {525, 525, "brush_op_delete.png", "Delete Brush"},
    {526, 526, "brush_op_copy.png", "Copy Brush"},
    {527, 527, "brush_op_set_new.png", "New Brush Set"},
    {528, 528, "brush_op_set_delete.png", "Delete Brush Set"},
    {529, 529, "brush_op_set_pin.png", "Pin Set To Palette"},
    {530, 530, "brush_op_set_load.png", "Import Brush Set"},
    {531, 531, "brush_op_set_save.png", "Export Brush Set"},
    {532, 532, "tool_undo.png", "Undo (Ctrl+Z)"},
    {533, 533, "tool_redo.png", "Redo (Ctrl+Y)"},
    {534, 534, "tool_clear.png", "Clear (Del)"},
    {535, 535, "tool_copy.png", "Copy (Ctrl+C)"},
    {536, 536, "tool_copy_merged.png", "Copy Merged"},
    {537, 537, "tool_paste.png", "Paste (Ctrl+V)"},
    {538, 538, "tool_cut.png", "Cut (Ctrl+X)"},
    {539, 539, "tool_crop.png", "Crop to Selection"},
    {540, 540, "tool_transformcrop.png", "Crop"},
    {541, 541, "tool_new.png", "New (Ctrl+N)"},
    {542, 542, "tool_open.png", "Open... (Ctrl+O)"},
    {543, 543, "tool_save.png", "Save (Ctrl+S)"},
    {544, 544, "tool_addImage.png", "Add Image..."},
    {545, 545, "tool_Image_adjust_brightness_contrast.png", "Brightness/Contrast"},
    {546, 546, "tool_Image_adjust_saturation.png", "Hue/Saturation"},
    {547, 547, "tool_Image_adjust_color_balance.png", "Color Balance"},
    {548, 548, "tool_Image_adjust_grayscale.png", "Grayscale"},
    {549, 549, "tool_Image_adjust_invert.png", "Invert"},
    {550, 550, "tool_rotateImageCCW.png", "Rotate Image CCW"},
    {551, 551, "tool_rotateImageCW.png", "Rotate Image CW"},
    {552, 552, "tool_mirror_canvas.png", "Mirror Canvas"},
    {553, 553, "tool_flip_canvas_vert.png", "Flip Canvas Vertically"},
    {554, 554, "tool_mirror_layer.png", "Mirror Layer"},
    {555, 555, "tool_flip_layer_vert.png", "Flip Layer Vertically"},
    {556, 556, "tool_black.png", "Black"},
    {557, 557, "tool_green.png", "Green"},
    {558, 558, "tool_red.png", "Red"},
    {559, 559, "tool_palette.png", "Color Editor"},
    {560, 560, "tool_blue.png", "Blue"},
    {561, 561, "tool_pink.png", "Pink"},
    {562, 562, "tool_white.png", "White"},
    {563, 563, "tool_yellow.png", "Yellow"},
    {564, 564, "tool_orange.png", "Orange"},
    {565, 565, "tool_gray10.png", "Gray 10%"},
    {566, 566, "tool_gray20.png", "Gray 20%"},
    {567, 567, "tool_gray30.png", "Gray 30%"},
    {568, 568, "tool_gray40.png", "Gray 40%"},
    {569, 569, "tool_gray50.png", "Gray 50%"},
    {570, 570, "tool_gray60.png", "Gray 60%"},
    {571, 571, "tool_gray70.png", "Gray 70%"},
    {572, 572, "tool_gray80.png", "Gray 80%"},
    {573, 573, "tool_gray90.png", "Gray 90%"},
    {584, 584, "tool_erase.png", "Transparent"},
    {2510, 2510, "tool_brushLibrary.png", "Brush Library"},
    {885, 885, "tool_colorSwatchEditor.png", "Custom Colors"},
    {574, 574, "lagoonTitles.png", "Toggle UI (T)"},
    {575, 575, "lagoonLeftTitles.png", "Toggle UI (T)"},
    {576, 576, "nubTitles.png", "Toggle Lagoon"},
    {577, 577, "nubLeftTitles.png", "Toggle Lagoon"},
    {578, 578, "lagoonFull.png", "Toggle Fullscreen (Ctrl+Alt+J)"},
    {579, 579, "lagoonLeftFull.png", "Toggle Fullscreen (Ctrl+Alt+J)"},
    {580, 580, "nubTitles.png", "Toggle Lagoon"},
    {581, 581, "nubLeftTitles.png", "Toggle Lagoon"},
    {582, 582, "leftHanded.png", "Lagoon Right"},
    {583, 583, "rightHanded.png", "Lagoon Left"},
    {2503, 2503, "lagoonScrollBars.png", "Scroll Bars"},
    {585, 585, "tool_next.png", "Next Image"},
    {586, 586, "tool_next.png", "Next Image"},
    {587, 587, "tool_prev.png", "Previous Image"},
    {588, 588, "tool_prev.png", "Previous Image"},
    {589, 589, "tool_transformlayer.png", "Move/Rotate/Scale Layer (V)"},
    {749, 749, "tool_quick_transformlayer.png", "Quick Transform"},
    {590, 590, "layer_new.png", "Add Layer (Ctrl+L)"},
    {591, 591, "layer_rename.png", "Rename Layer..."},
    {592, 592, "layer_delete.png", "Delete Layer"},
    {593, 593, "layer_merge.png", "Merge With Below (Ctrl+E)"},
    {594, 594, "layer_merge_all.png", "Merge All"},
    {595, 595, "layer_lock.png", "Lock Layer"},
    {596, 596, "layer_unlock.png", "Unlock Layer"},
    {597, 597, "layer_hide.png", "Hide"},
    {598, 598, "layer_show.png", "Show"},
    {599, 599, "layer_duplicate.png", "Duplicate Layer"},
    {600, 600, "layer_transparency_lock.png", "Lock Transparency"},
    {601, 601, "layer_transparency_unlock.png", "Unlock Transparency"},
    {622, 622, "layer_clippingmask_on.png", "Enable Clipping Mask"},
    {623, 623, "layer_clippingmask_off.png", "Disable Clipping Mask"},
    {692, 692, "layer_group_delete.png", "Delete Group"},
    {693, 693, "layer_group_rename.png", "Rename Group"},
    {694, 694, "layer_group_ungroup.png", "Ungroup"},
    {695, 695, "layer_group_merge.png", "Merge Group"},
    {744, 744, "layer_group_lock.png", "Lock Group"},
    {745, 745, "layer_group_unlock.png", "Unlock Group"},
    {746, 746, "layer_group_duplicate.png", "Duplicate Group"},
    {736, 736, "brush_op_set_new.png", "Add Group (Ctrl+G)"},
    {602, 602, "layer_text_new.png", "Add Text Layer"},
    {603, 603, "layer_text_edit.png", "Edit Text Layer"},
    {880, 880, "tool_guides.png", "Guides"},
    {604, 604, "tool_ruler.png", "Ruler (R)"},
    {881, 881, "tool_curveruler.png", "Curve Ruler (U)"},
    {605, 605, "tool_ellipse.png", "Ellipse (E)"},
    {637, 637, "tool_french_curve.png", "French Curve (F)"},
    {606, 606, "tool_xsymmetry.png", "Symmetry X (X)"},
    {607, 607, "tool_ysymmetry.png", "Symmetry Y (Y)"},
    {2031, 2031, "tool_free_symmetry.png", "Free Symmetry"},
    {2030, 2030, "tool_radial_symmetry.png", "Radial Symmetry"},
    {608, 608, "tool_line.png", "Line"},
    {609, 609, "tool_rectangle.png", "Rectangle"},
    {610, 610, "tool_oval.png", "Oval"},
    {611, 611, "tool_polyline.png", "Polyline"},
    {638, 638, "tool_smooth.png", "Steady Stroke"},
    {2060, 2060, "tool_predictive.png", "Predictive Stroke"},
    {612, 612, "tool_no_shapes.png", "Free"},
    {621, 621, "layer_text_rasterize.png", "Rasterize Text Layer"},
    {647, 639, "layer_label_nocolor.png", "No Color"},
    {648, 640, "layer_label_red.png", "Red"},
    {649, 641, "layer_label_orange.png", "Orange"},
    {650, 642, "layer_label_yellow.png", "Yellow"},
    {651, 643, "layer_label_green.png", "Green"},
    {652, 644, "layer_label_blue.png", "Blue"},
    {653, 645, "layer_label_violet.png", "Violet"},
    {654, 646, "layer_label_gray.png", "Gray"},
    {639, 639, "layer_label_nocolor_on.png", "No Color"},
    {640, 640, "layer_label_red_on.png", "Red"},
    {641, 641, "layer_label_orange_on.png", "Orange"},
    {642, 642, "layer_label_yellow_on.png", "Yellow"},
    {643, 643, "layer_label_green_on.png", "Green"},
    {644, 644, "layer_label_blue_on.png", "Blue"},
    {645, 645, "layer_label_violet_on.png", "Violet"},
    {646, 646, "layer_label_gray_on.png", "Gray"},
    {2115, 2115, "timeline_add_Keyframe.png", "Add keyframe"},
    {2126, 2126, "timeline_delete.png", "Remove empty frame"},
    {2127, 2127, "timeline_duplicate.png", "Duplicate keyframe"},
    {2110, 2110, "timeline_previousFrameMM.png", "Previous frame"},
    {2111, 2111, "timeline_nextFrameMM.png", "Next frame"},
    {2130, 2130, "timeline_autoKeyframe_OFF.png", "Auto keyframe"},
    {2131, 2131, "timeline_add_EmptyFrame.png", "Insert empty frame"},
    {2132, 2132, "timeline_clear_Frame.png", "Clear keyframe"},
    {2133, 2133, "flipbook_colorghost_no_tint.png", "No Color"},
    {2134, 2134, "flipbook_colorghost_red.png", "Red"},
    {2135, 2135, "flipbook_colorghost_orange.png", "Orange"},
    {2136, 2136, "flipbook_colorghost_yellow.png", "Yellow"},
    {2137, 2137, "flipbook_colorghost_green.png", "Green"},
    {2138, 2138, "flipbook_colorghost_blue.png", "Blue"},
    {2139, 2139, "flipbook_colorghost_violet.png", "Violet"},
    {2140, 2140, "flipbook_colorghost_gray.png", "Gray"},
    {9011, 9011, "", "File:"},
    {9012, 9011, "", "Edit:"},
    {9013, 9011, "", "Image:"},
    {9014, 9011, "", "View:"},
    {9015, 9011, "", "Layers:"},
    {9016, 9011, "", "Brushes & Fills:"},
    {9020, 9011, "", "Tools:"},
    {9017, 9011, "", "Colors:"},
    {9018, 9011, "", "Lagoon:"},
    {9019, 9011, "", "DIY Brushes:"},
    {9021, 9011, "", "Windows:"},
    {687, 687, "tool_floodFill.png", "Flood Fill"},
};

// Runs of legacy brush command ids and the brush-command numbers they map to.
struct BrushRun {
    int32_t firstId;
    int32_t lastId;
    uint32_t firstNumber;
};
const BrushRun kBrushRuns[] = {
    {509, 509, 5},     {510, 510, 4},     {511, 512, 10},    {514, 514, 0},     {515, 515, 3},
    {516, 517, 1},     {518, 521, 6},     {655, 663, 149},   {664, 681, 100},   {750, 754, 174},
    {760, 765, 165},   {771, 771, 25},    {772, 799, 255},   {800, 853, 201},   {854, 864, 283},
    {870, 879, 294},
};

struct Table {
    std::map<int32_t, TpCommandItem> items;
    std::map<int32_t, uint32_t> brushNumbers;  // command id to brush-command number
    std::map<uint32_t, int32_t> brushIds;      // and back
    bool built = false;
    bool libraryRegistered = false;
};

Table& table() {
    static Table t;
    return t;
}

TpMMBrushServices g_brushServices;

void storeBrushItem(const TpBrushCommandInfo& info);
bool numberOfCommand(int32_t id, uint32_t& number);
bool commandOfNumber(uint32_t number, int32_t& id);

std::string localized(const std::string& text) {
    if (omResourceManager::current == nullptr) {
        return text;
    }
    const omString::IString key(text.c_str(), omString::kUTF8Encoding);
    const omString::IString value = omResourceManager::current->localizedString(key);
    return value.isEmpty() ? text : std::string(value.asUTF8());
}

int32_t alias(int32_t id) {
    return id == 688 ? 506 : id == 689 ? 503 : id;
}

std::string cutShortcut(const std::string& tooltip) {
    size_t at = tooltip.find(" (");
    if (at == std::string::npos) {
        at = tooltip.find('(');
    }
    return at == std::string::npos ? tooltip : tooltip.substr(0, at);
}

TpMMItemInfo* infoOf(TpCommandItem& item) {
    if (!item.info) {
        item.tooltip = localized(item.tooltip);
        om::RefPtr<TpMMItemInfo> info = new TpMMItemInfo;
        info->commandId = item.id;
        info->tooltip = item.tooltip;
        info->image = item.image;
        info->highlightImage = item.highlightImage;
        info->disabledImage = item.disabledImage;
        item.info = info;
    }
    return item.info.get();
}

void storeItem(TpCommandItem item) {
    table().items[item.key] = std::move(item);  // a replaced item releases its record
}

}  // namespace

void TpMMBrushServices::install(const TpMMBrushServices& services) {
    g_brushServices = services;
}
const TpMMBrushServices& TpMMBrushServices::current() {
    return g_brushServices;
}

CallbackList& commandItemChanged() {
    static CallbackList list;
    return list;
}

const std::map<int32_t, TpCommandItem>& commandItemsByKey() {
    return table().items;
}

void commandItemTable() {
    Table& t = table();
    if (t.built) {
        return;
    }
    for (const Row& row : kRows) {
        TpCommandItem item;
        item.key = row.key;
        item.id = row.id;
        item.image = row.image;
        item.tooltip = localized(row.tooltip);
        storeItem(std::move(item));
    }
    t.brushNumbers.clear();
    for (const BrushRun& run : kBrushRuns) {
        for (int32_t id = run.firstId; id <= run.lastId; ++id) {
            t.brushNumbers[id] = run.firstNumber + uint32_t(id - run.firstId);
        }
    }
    t.brushIds.clear();
    for (const auto& [id, number] : t.brushNumbers) {
        t.brushIds[number] = id;
    }
    applyCustomHotkeysToItems();  // not built yet: no change is announced
    t.built = true;
}

void ensureCommandItems() {
    commandItemTable();
    registerLibraryBrushItems();
}

void registerLibraryBrushItems() {
    Table& t = table();
    if (t.libraryRegistered) {
        return;
    }
    t.libraryRegistered = true;
    if (g_brushServices.brushCommandInfos == nullptr) {
        return;
    }
    std::vector<TpBrushCommandInfo> infos;
    g_brushServices.brushCommandInfos(infos);
    for (const TpBrushCommandInfo& info : infos) {
        storeBrushItem(info);
    }
}

namespace {

void storeBrushItem(const TpBrushCommandInfo& info) {
    TpCommandItem item;
    item.key = info.id;
    item.id = info.id;
    item.tooltip = info.name.asUTF8();
    item.image = info.icon.asUTF8();
    item.highlightImage = info.text.asUTF8();
    storeItem(std::move(item));
}

bool numberOfCommand(int32_t id, uint32_t& number) {
    commandItemTable();
    const auto it = table().brushNumbers.find(id);
    if (it == table().brushNumbers.end()) {
        return false;
    }
    number = it->second;
    return true;
}

bool commandOfNumber(uint32_t number, int32_t& id) {
    commandItemTable();
    const auto it = table().brushIds.find(number);
    if (it == table().brushIds.end()) {
        return false;
    }
    id = it->second;
    return true;
}

}  // namespace

void removeCommandItem(int32_t id) {
    table().items.erase(id);
}

TpMMItemInfo* commandItemExact(int32_t id) {
    ensureCommandItems();
    auto it = table().items.find(alias(id));
    return it == table().items.end() ? nullptr : infoOf(it->second);
}

TpMMItemInfo* commandItem(int32_t id) {
    ensureCommandItems();
    Table& t = table();
    auto it = t.items.find(alias(id));
    if (it == t.items.end()) {
        const auto brush = t.brushIds.find(0);
        if (brush == t.brushIds.end()) {
            return nullptr;
        }
        it = t.items.find(brush->second);
        if (it == t.items.end()) {
            return nullptr;
        }
    }
    return infoOf(it->second);
}

std::string commandItemTooltip(int32_t id, bool shortcutCut) {
    const auto it = table().items.find(alias(id));
    if (it == table().items.end()) {
        return std::string();
    }
    return shortcutCut ? cutShortcut(it->second.tooltip) : it->second.tooltip;
}

void brushCommandItemIds(std::vector<int32_t>& out) {
    commandItemTable();
    for (const auto& [id, number] : table().brushNumbers) {
        (void)number;
        if (table().items.count(id) != 0) {
            out.push_back(id);
        }
    }
}

void commandItemTooltips(std::map<int32_t, std::pair<std::string, int32_t>>& out) {
    int32_t index = 0;
    for (const auto& [key, item] : table().items) {
        if (key == 2022) {
            continue;
        }
        out[key] = {item.tooltip, index++};
    }
}

bool isKnownCommand(int32_t id) {
    if (id >= 500 && id <= 9010) {
        return true;
    }
    return id >= 10000 && hasCommandItem(id);
}

bool hasCommandItem(int32_t id) {
    return table().items.count(id) != 0;
}

bool isCommandItemId(int32_t id) {
    return (id >= 500 && id <= 9010) || (id >= 10000 && hasCommandItem(id));
}

om::RefPtr<ilImage> commandIconImage(int32_t id, float size) {
    if (id == 0 || g_brushServices.brushIcon == nullptr) {
        return nullptr;
    }
    uint32_t number = uint32_t(id);
    numberOfCommand(id, number);
    return g_brushServices.brushIcon(number, size);
}

void setCommandItemHotkey(int32_t id, int32_t keyCode) {
    id = alias(id);
    const auto it = table().items.find(id);
    TpHotkeyHandler* handler = TpHotkeyHandler::instance();
    if (it == table().items.end() || handler == nullptr) {
        return;
    }
    TpCommandItem& item = it->second;
    const omString::IString label(item.tooltip.c_str(), omString::kUTF8Encoding);
    const std::string tooltip = handler->labelWithKey(label, 1, keyCode).asUTF8();
    if (tooltip == item.tooltip) {
        return;
    }
    item.tooltip = tooltip;
    if (item.info) {
        item.info->tooltip = tooltip;
    }
    if (table().built) {
        commandItemChanged().emitUInt(uint32_t(id));
    }
}

void applyCustomHotkeysToItems() {
    TpHotkeyHandler* handler = TpHotkeyHandler::instance();
    if (handler == nullptr) {
        return;
    }
    for (const auto& [command, keys] : handler->bindings()) {
        // A binding list the user emptied means no key: the tooltip loses its shortcut.
        setCommandItemHotkey(command, keys.empty() ? 0 : keys.front());
    }
}

void resetCommandItemTable() {
    Table& t = table();
    t.items.clear();
    t.brushNumbers.clear();
    t.brushIds.clear();
    t.built = false;
    t.libraryRegistered = false;
}

namespace {

class TableRegistry final : public TpCommandItemRegistry {
public:
    void registerCommandItem(const TpBrushCommandInfo& item) override { storeBrushItem(item); }
    void unregisterCommandItem(std::int32_t id) override { removeCommandItem(id); }
};

}  // namespace

void installCommandItemTable() {
    static TableRegistry registry;
    TpCommandItemRegistry::install(&registry);
    TpCommandItemTable::installBrushCommandLookup([](std::uint32_t number, std::uint32_t& id) {
        int32_t found = 0;
        if (!commandOfNumber(number, found)) {
            return false;
        }
        id = uint32_t(found);
        return true;
    });
    TpCommandItemTable::installCommandIdLookup([](std::int32_t id, std::int32_t& number) {
        uint32_t found = 0;
        if (!numberOfCommand(id, found)) {
            return false;
        }
        number = int32_t(found);
        return true;
    });
}
