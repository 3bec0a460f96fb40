/*
 * Connects the marking menus to the rest of the program by filling tables of callbacks.
 * installMarkingMenus hands over brush and command services, the file maker, the start and
 * shutdown steps and the canvas hooks. Most of these lambdas look up the application or the brush
 * library when they are called, so they keep no pointer to either. The set itself lives in g_set,
 * which the start step fills and the delete step empties; the hooks that use it test it first.
 * Item pictures are installed by a separate call.
 */
#include "Canvas/MarkingMenus/MarkingMenusInstall.h"

#include <QPainter>
#include <memory>

#include "Brushes/Management/BrushLibraryManager.h"
#include "Canvas/MarkingMenus/LagoonMMFile.h"
#include "Canvas/MarkingMenus/MM.h"
#include "Canvas/View/CanvasWidgets.h"
#include "Canvas/View/PindleViewController.h"
#include "Commands/CommandManager/CommandManager.h"
#include "Image/Base/Image.h"
#include "Session/Application/Application.h"
#include "XML/Preferences.h"

namespace {

std::unique_ptr<TpMM> g_set;

TpCommandManager* commandManager() {
    TpApplication* app = TpApplication::instance();
    return app != nullptr ? &app->commandManager() : nullptr;
}

// State 0 is normal, 1 disabled and 2 highlighted, the indexes under which the image items cache
// their pictures. The icon is asked for at 32 pixels times the menu scale, so a scale of 1.5 asks
// for 48.
QImage markingMenuItemImage(const std::string& name, int32_t state, int32_t id) {
    QImage icon = omMarkMenuLibrary::pictureOf(commandIconImage(id, 32 * omMarkMenuLibrary::scaleFactor()).get());
    if (icon.isNull()) {
        icon = omMarkMenuLibrary::resourceImage(name);
    }
    if (icon.isNull()) {
        icon = omMarkMenuLibrary::resourceImage("palette_customBrush.png");
    }
    QImage background = omMarkMenuLibrary::resourceImage(state == 2 ? "bk_mm_over.png" : "bk_mm_normal.png");
    if (background.isNull()) {
        return icon;
    }
    QPainter painter(&background);
    // The opacity fades the icon alone, because the background is the surface being painted on.
    painter.setOpacity(state == 1 ? 0.3 : 1.0);
    // Centres the icon: 32 pixels on a 48 pixel background start at offset 8.
    painter.drawImage((background.width() - icon.width()) / 2, (background.height() - icon.height()) / 2, icon);
    return background;
}

}  // namespace

TpMM* markingMenuSet() {
    return g_set.get();
}

// Once a provider is set, items ask it for their pictures instead of the image loader. The shadow
// still comes through the loader.
void installMarkingMenuItemImages() {
    omMarkMenuLibrary::setImageProvider(&markingMenuItemImage);
    omMarkMenuLibrary::loadShadowImage("mmItemShadow.png");
}

void releaseMarkingMenuItemImages() {
    omMarkMenuLibrary::releaseShadowImage();
}

void installMarkingMenus() {
    installCommandItemTable();

    TpMMBrushServices brushes;
    brushes.brushCommandInfos = [](std::vector<TpBrushCommandInfo>& out) {
        // The map gives the infos in ascending command id, and that order is kept in the output.
        std::map<std::int32_t, TpBrushCommandInfo> items;
        TpBrushLibraryManager::instance().brushCommandItems(items);
        for (const auto& [id, info] : items) {
            (void)id;
            out.push_back(info);
        }
    };
    brushes.hasBrushForCommand = [](uint32_t number) {
        return TpBrushLibraryManager::instance().hasBrushForCommand(number);
    };
    brushes.commandOfCurrentSetBrush = [](size_t index) {
        return TpBrushLibraryManager::instance().commandOfCurrentSetBrush(index);
    };
    brushes.brushIcon = [](uint32_t number, float size) -> om::RefPtr<ilImage> {
        TpBrushLibraryManager& manager = TpBrushLibraryManager::instance();
        if (!manager.hasBrushForCommand(number)) {
            return nullptr;
        }
        // The size in pixels becomes a factor relative to 32, so 64 asks for 2.0.
        return manager.brushIconForCommand(number, size / 32.0f, false, nullptr);
    };
    TpMMBrushServices::install(brushes);

    TpMMServices services;
    services.hasCommandManager = [] { return commandManager() != nullptr; };
    services.canExecute = [](int32_t id) {
        TpCommandManager* manager = commandManager();
        return manager != nullptr && manager->canExecute(id);
    };
    services.executeCommand = [](int32_t id) {
        TpCommandManager* manager = commandManager();
        return manager != nullptr && manager->executeCommand(id);
    };
    services.loadFile = [] {
        if (TpApplication* app = TpApplication::instance()) {
            app->preferences().loadMarkingMenus();
        }
    };
    services.saveFile = [] {
        if (TpApplication* app = TpApplication::instance()) {
            app->preferences().saveMarkingMenus();
        }
    };
    services.currentController = &TpPindleViewController::current;
    TpMMServices::install(services);

    TpLagoonMMIO::installMaker([]() -> TpLagoonMMIO* { return new TpLagoonMMFile; });

    TpApplicationSteps& steps = TpApplication::steps();
    steps.createMarkingMenus = [] { g_set = std::make_unique<TpMM>(); };
    steps.deleteMarkingMenus = [] { g_set.reset(); };

    // Starts from the hooks already in place, so those not set here survive the install.
    TpCanvasWidgetHooks hooks = TpCanvasWidgetHooks::current();
    hooks.rebuildMarkingMenus = [] {
        if (g_set) {
            g_set->rebuildMenus(false);
        }
    };
    hooks.setMarkingMenuScale = [](float scale) { omMarkMenuLibrary::setScaleFactor(scale); };
    hooks.showMarkingMenu = [](int32_t index, int32_t x, int32_t y) -> int32_t {
        TpMarkingMenu* menu = g_set ? g_set->menu(index) : nullptr;
        if (menu == nullptr || !menu->ready) {
            return 0;
        }
        // Must come before show, which blocks in its own loop until the menu has closed.
        g_set->updateItemStates(menu);
        const int32_t chosen = menu->markMenu().show(x, y, true);
        return chosen < 0 ? 0 : chosen;  // the canvas counts 0 as none
    };
    // An executeCommand hook that is already installed is kept; this one merely fills a gap.
    if (hooks.executeCommand == nullptr) {
        hooks.executeCommand = [](int32_t id) {
            if (g_set) {
                g_set->executeCommand(id);
            }
        };
    }
    TpCanvasWidgetHooks::install(hooks);
}
