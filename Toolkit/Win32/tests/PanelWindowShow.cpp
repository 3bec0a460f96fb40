// A panel window as a person sees it, for the screenshot case (panel_window_show.py): a main frame with
// one panel of three labelled swatches and a number edit box. It prints where they are on the screen,
// then every text the box commits and how its editing ended, and runs until its frame is closed.
#include <QApplication>

#include <cstdio>
#include <vector>

#include "Toolkit/Controls/EditBox.h"
#include "Toolkit/Graphics/Color.h"
#include "Toolkit/Graphics/Image.h"
#include "Toolkit/Layout/WindowLayoutItem.h"
#include "Toolkit/Layout/WindowLayoutItemRep.h"
#include "Toolkit/Visit/WindowUpdateContext.h"
#include "Toolkit/Win32/Popup.h"
#include "Toolkit/Win32/ScreenGeometry.h"
#include "Toolkit/Win32/WinFactory.h"
#include "Toolkit/Win32/WinPanelWindow.h"
#include "Toolkit/Windows/PanelWindow.h"
#include "Toolkit/Windows/RootWindowLayout.h"
#include "native/Constants.h"
#include "native/Windows.h"

namespace {

using omUI::Rectangle;

struct Swatch {
    const char* name;
    const char16_t* label;
    int red, green, blue;
    // Painted with, given to the layout item and used for the printed centre, so the picture, the
    // tooltip area and the reported position agree. The three frames lie side by side at x 10 to
    // 70, 80 to 140 and 150 to 210, above the edit box, whose top is at 15 + 24 = 39.
    Rectangle frame;  // panel pixels, bottom-up
};

const Swatch kSwatches[] = {{"opacity", u"Opacity of the layer", 200, 60, 40, Rectangle(10, 60, 60, 40)},
                            {"blend", u"Blend mode", 40, 120, 200, Rectangle(80, 60, 60, 40)},
                            {"lock", u"Lock the layer", 60, 170, 70, Rectangle(150, 60, 60, 40)}};

// Paints its swatches over the background the root rep's colour gives.
class ShowPanel : public omUI::PanelWindow {
public:
    // The base visit runs first because it paints the background; swatches filled before it could
    // be painted over. Its answer is kept and returned unchanged, so the extra painting doesn't
    // alter how the visit goes on.
    bool visit(omUI::ILayoutItemVisitContext& context) override {
        const bool answer = omUI::PanelWindow::visit(context);
        // The kind is what makes the downcast below valid: other visits pass a context of another
        // type.
        if (context.kind() == omUI::ILayoutItemVisitContext::kUpdate) {
            auto& update = static_cast<omUI::WindowUpdateContext&>(context);
            if (omUI::Image* image = update.targetImage()) {
                for (const Swatch& s : kSwatches) {
                    om::RefPtr<omUI::Color> color = omUI::Color::create(s.red, s.green, s.blue, 255);
                    color->setBgrOrder(1);  // the section's byte order
                    image->fillRect(*color, s.frame, true);
                }
            }
        }
        return answer;
    }
};

// Flushes after each line, since stdout to a pipe is buffered and the reading script would
// otherwise see nothing until the buffer filled or the program ended. It must outlive the
// callbacks that hold its address, so main declares it before the box.
struct Reporter : omUI::Entity {
    void onText(omUI::EditBox* box) { std::printf("text %s\n", box->text().asUTF8()); std::fflush(stdout); }
    void onFinished(bool accepted) { std::printf("finished %d\n", accepted ? 1 : 0); std::fflush(stdout); }
};

native::LRESULT frameProcedure(native::HWND window, native::UINT message, native::WPARAM wParam,
                               native::LPARAM lParam) {
    // Destroying the frame ends the Qt event loop, which lets exec() in main return. The message
    // still goes on to the default procedure.
    if (message == native::WM_DESTROY) {
        QCoreApplication::quit();
    }
    return native::DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Set before the panel is constructed, as it is a process-wide default that later windows pick
    // up.
    omUI::setPopupDefault(true);
    native::WNDCLASSEXW frameClass;
    frameClass.lpfnWndProc = frameProcedure;
    frameClass.lpszClassName = u"qs.show.Frame";
    native::RegisterClassExW(&frameClass);
    const native::HWND frame = native::CreateWindowExW(0, u"qs.show.Frame", u"Panel window show",
                                                       native::WS_OVERLAPPEDWINDOW, 40, 40, 640, 420, nullptr,
                                                       nullptr, nullptr, nullptr);
    native::ShowWindow(frame, native::SW_SHOW);
    // Done before the panel gets its native window, so the factory already knows the main frame at
    // that point.
    omUI::WinFactory::instance()->attachMainFrame(frame);

    om::RefPtr<ShowPanel> panel(new ShowPanel);
    // 220 x 110 with its top-left corner at (120, 140) of the screen.
    Rectangle place(120, 140, 220, 110);
    // Screen coordinates run top-down and the toolkit's bottom-up, so the rectangle is converted
    // in place before it becomes the panel's frame.
    omUI::flipScreenRect(place);
    panel->setPixelFrame(place);
    panel->rootLayout()->rep()->setColor(omUI::Color::create(232, 228, 214, 255).get());
    // Holds a reference to each item until main returns.
    std::vector<om::RefPtr<omUI::WindowLayoutItem>> items;
    for (const Swatch& s : kSwatches) {
        om::RefPtr<omUI::WindowLayoutItem> item(new omUI::WindowLayoutItem(s.name));
        // The label becomes the tooltip text, which is what hovering over a swatch brings up.
        item->setLabel(omString::IString(s.label));
        item->setPixelFrame(s.frame, true);
        panel->rootLayout()->addItem(item.get());
        items.push_back(item);
    }
    panel->createImplementation();
    panel->show();
    panel->updateToolTips();

    Reporter reporter;
    om::RefPtr<omUI::NumEditBox> box(new omUI::NumEditBox("number", panel.get()));
    // The centre printed for the box below repeats these numbers by hand (10 + 120 / 2 and 15 + 24
    // / 2), so change both together.
    box->setFrame(Rectangle(10, 15, 120, 24));
    box->setFontName(omString::IString(u"Tahoma"));
    box->setFontSize(13);
    box->setTextColor(omUI::Color::create(20, 20, 20, 255).get());
    box->setBackgroundColor(omUI::Color::create(255, 255, 255, 255).get());
    box->setBorderColor(omUI::Color::create(120, 120, 120, 255).get());
    // Both callbacks are connected before the native control exists, so its first events already
    // reach the reporter.
    omUI::NativeCommonControl::connectTo(box->textChangedCallbacks, &reporter, &Reporter::onText);
    omUI::NativeCommonControl::connectTo(box->editingFinishedCallbacks, &reporter, &Reporter::onFinished);
    box->createImplementation();

    // Screen positions, top-down: the panel, the centre of each swatch and of the box.
    native::RECT rect;
    // Read back from the native window rather than taken from the requested place, so the script
    // gets the position the panel really has.
    native::GetWindowRect(static_cast<omUI::WinPanelWindow*>(panel->implementation())->nativeHandle(), &rect);
    std::printf("panel %ld %ld %ld %ld\n", static_cast<long>(rect.left), static_cast<long>(rect.top),
                static_cast<long>(rect.right - rect.left), static_cast<long>(rect.bottom - rect.top));
    for (const Swatch& s : kSwatches) {
        // Flips the bottom-up centre into screen rows; rect.bottom is exclusive, hence the - 1.
        // With the panel at (120, 140) and 110 high, bottom is 250, and "opacity" gives x = 120 +
        // 10 + 30 = 160 and y = 250 - 1 - (60 + 20) = 169.
        std::printf("swatch %s %ld %ld\n", s.name, static_cast<long>(rect.left + s.frame.x() + s.frame.width() / 2),
                    static_cast<long>(rect.bottom - 1 - (s.frame.y() + s.frame.height() / 2)));
    }
    std::printf("box %ld %ld\n", static_cast<long>(rect.left + 10 + 60), static_cast<long>(rect.bottom - 1 - (15 + 12)));
    // The script needs the positions while the event loop is running, so they are pushed out
    // before exec() blocks.
    std::fflush(stdout);
    const int result = QApplication::exec();
    // Drops main's reference to the box while the reporter, the panel and the application still
    // exist.
    box = nullptr;
    return result;
}
