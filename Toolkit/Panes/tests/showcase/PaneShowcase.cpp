// A small program for the end-to-end case: a native main frame with a horizontal test bar docked to
// its top edge and a vertical test pane docked to its right edge, made through the pane manager and
// their controllers as the program's panes are. It quits after the milliseconds of its first argument
// (default 60000) or when the frame is closed.
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstdlib>

#include "Toolkit/Controls/EditBox.h"
#include "Toolkit/Docking/DockAttribute.h"
#include "Toolkit/Docking/WindowDockStyle.h"
#include "Toolkit/Graphics/Color.h"
#include "Toolkit/Input/Events.h"
#include "Toolkit/Layout/GenericLayoutItemRep.h"
#include "Toolkit/Layout/WindowLayout.h"
#include "Toolkit/Panes/HorizontalPanel.h"
#include "Toolkit/Panes/PaneButton.h"
#include "Toolkit/Panes/PaneCheckBox.h"
#include "Toolkit/Panes/PaneController.h"
#include "Toolkit/Panes/PaneDropList.h"
#include "Toolkit/Panes/PaneEditBox.h"
#include "Toolkit/Panes/PaneMainWindow.h"
#include "Toolkit/Panes/PaneRegulator.h"
#include "Toolkit/Panes/VerticalResizablePane.h"
#include "Toolkit/Win32/WinFactory.h"
#include "Toolkit/Windows/Window.h"
#include "native/Constants.h"
#include "native/Windows.h"

namespace {

using omString::IString;

// Makes a plain block of colour: an item of fixed size whose rep gets one opaque colour. Just the
// first of the four state colours is given; the others are null.
om::RefPtr<omUI::WindowLayoutItem> swatch(const char* name, int width, int height, int r, int g, int b) {
    om::RefPtr<omUI::WindowLayoutItem> item(new omUI::WindowLayoutItem(name));
    item->setSize(width, height);
    om::RefPtr<omUI::GenericLayoutItemRep> rep(new omUI::GenericLayoutItemRep(omString::CString(name) + "Rep"));
    om::RefPtr<omUI::Color> colour = omUI::Color::create(r, g, b, 255);
    rep->setStateColors(colour.get(), nullptr, nullptr, nullptr);
    item->setRep(rep.get());
    return item;
}

// A bar 30 high that offers the top edge for docking. Its widgets are built in initialize, since
// the content layout they go into does not exist before the base class has run there.
class ShowcaseBar : public TpHorizontalPanel {
public:
    int panelHeight() override { return 30; }
    bool isResizable() override { return true; }
    std::int32_t dockEdges() override { return omUI::kDockTop; }
    void initialize() override {
        // Has to be read before the base call, which creates the content layout; read afterwards
        // it would be false on the first call too, and no widgets would be added. On a repeated
        // call it keeps them from being added twice.
        const bool first = contentLayout() == nullptr;
        TpHorizontalPanel::initialize();
        if (first) {
            om::RefPtr<omUI::WindowLayoutItem> content = swatch("showcase.bar.swatch", 320, 18, 70, 130, 200);
            // Margins of 6 above and below the 18 high swatch fill the panel height: 6 + 18 + 6 =
            // 30.
            content->setMargins(6, 6, 6, 6);
            contentLayout()->addItem(content.get());
            // The value widgets: a regulator at 50 to drag, and a progress bar at 60 %.
            regulator = new TpRegulator(nullptr, this);
            regulator->setMargins(10, 3, 10, 3);
            regulator->setValueQuiet(50, false);
            contentLayout()->addItem(regulator.get());
            progress = new TpProgressBar("showcase.bar.progress", this);
            // The second and fourth margins are the vertical ones: 11 + 11 leaves 8 of the panel's
            // 30 for the progress bar.
            progress->setMargins(10, 11, 10, 11);
            progress->setRange(0, 100);
            progress->setValue(60);
            progress->setLength(200);
            contentLayout()->addItem(progress.get());
            // The items were added after the base class had initialised the panel, so the layout
            // is worked out again to give them their places.
            relayout();
        }
    }
    // Both are null until the first initialize and then keep the widgets referenced.
    om::RefPtr<TpRegulator> regulator;
    om::RefPtr<TpProgressBar> progress;
};

// Stacks a swatch and three rows of widgets in one column. The constructor sets the frame and the
// docked look, while the content waits for initialize. dispatchMouse is extended to hand the
// widgets those events that the base class leaves.
class ShowcaseColumn : public TpVerticalResizablePane {
public:
    ShowcaseColumn() {
        setFrame(omUI::Rectangle(0, 0, 260, 460));
        setDockedRightBackground(IString(u"window_floating_over.png"), IString(u"window_floating_over.png"),
                                 IString(u"window_floating_over.png"), IString(u"window_floating_over.png"), {4, 4},
                                 {21, 13});
    }
    // Names the edge for placement; the dock style set up in initialize accepts the left edge as
    // well.
    std::int32_t dockEdges() override { return omUI::kDockRight; }

    // One of each remaining widget under the swatch, in rows: push and toggle button with the check box; a
    // number box with a suffix and the tolerance slider; the drop list, whose menu the case opens.
    void addWidgets(omUI::WindowLayout& stack) {
        // The row starts 30 from the left and is 200 wide, in line with the swatch above it. Its
        // height is 40, which the push button fills together with its margins: 13 + 14 + 13.
        om::RefPtr<omUI::WindowLayout> buttons(new omUI::WindowLayout("showcase.column.buttons", omUI::WindowLayout::kHorizontal));
        buttons->setMargins(30, 0, 0, 6);
        buttons->setInteractive(true);
        push = new TpButton(1, "showcase.column.push", this);
        push->setImages(u"pane_close.png", u"pane_close_over.png", u"pane_close_over.png");
        push->setSize(14, 14);
        push->setMargins(0, 13, 10, 13);
        buttons->addItem(push.get());
        toggle = new TpToggleButton(2, "showcase.column.toggle", this);
        toggle->setOnOffImages(u"checkbox_on.png", u"checkbox_off.png", u"checkbox_on.png");
        toggle->setSize(40, 40);
        toggle->setChecked(true);
        buttons->addItem(toggle.get());
        check = new TpCheckBox(3, "showcase.column.check", IString(u"Check"), this);
        check->setChecked(true);
        // The width depends on the label, so it is asked for rather than fixed; the height is that
        // of the row.
        check->setSize(check->preferredWidth(), 40);
        buttons->addItem(check.get());
        buttons->setSize(200, 40);
        stack.addItem(buttons.get());

        om::RefPtr<omUI::WindowLayout> values(new omUI::WindowLayout("showcase.column.values", omUI::WindowLayout::kHorizontal));
        values->setMargins(30, 0, 0, 6);
        values->setInteractive(true);
        // The edit control comes first because the number box is built around it.
        edit = new omUI::NumEditBox("showcase.column.edit", this);
        number = new TpEditBox("showcase.column.number", edit.get(), this);
        // The upper bound is the first argument here, while the slider's range below starts with
        // its lower one. The value 42 lies between the two.
        number->setRange(100, 1);
        number->setSuffix(u" px");
        number->setValue(42);
        number->setTextSize(52, 20);
        // An offset of 4 and a text width of 52 leave 4 on the right of the 60 wide box.
        number->setTextPosition(4, 4);
        number->setSize(60, 26);
        number->setMargins(0, 7, 16, 7);
        values->addItem(number.get());
        slider = new TpVerticalSlider("showcase.column.slider", this);
        slider->setLineImages(u"Tolerance_Slider_Bkg.png", u"Tolerance_Slider_Active.png", 15, 40);
        slider->setMarkImage(u"Tolerance_Slider_Handle.png", 15, 5);
        slider->setMarkShift(1);
        slider->setRange(0, 35, 1);
        slider->setValue(20);
        slider->setSize(15, 42);
        // Comes after the images, range, value and size, so that the line is laid out from their
        // final values.
        slider->layoutLine();
        values->addItem(slider.get());
        values->setSize(200, 42);
        stack.addItem(values.get());

        list = new TpPaneDropList("showcase.column.list", this);
        list->setMargins(30, 0, 0, 6);
        list->setTextColor(omUI::Color::create(30, 30, 30, 255).get());
        list->setTextSize(11);
        list->build();
        list->setMenuWidth(148);
        list->setTextItemHeight(20);
        list->setMenuFontSize(10);
        list->addItem(IString(u"Normal"));
        list->addItem(IString(u"Multiply"));
        list->addSeparator();
        list->addItem(IString(u"Screen"));
        // Index 0 is Normal, the first item added; the list has to hold items before one can be
        // selected.
        list->select(0);
        stack.addItem(list.get());
    }

    // A tall pane leaves its content's mouse input to the pane that fills it: here the widget under the
    // pointer takes it.
    bool dispatchMouse(omUI::MouseEvent& event) override {
        // The base class goes first, so an event that it takes is not given to a widget as well.
        if (TpVerticalResizablePane::dispatchMouse(event)) {
            return true;
        }
        // The search starts at the pane itself and uses its local coordinates. With nothing under
        // the pointer the result is null and the event counts as not handled.
        omUI::WindowLayoutItem* item = omUI::findItemAt(this, event.localPosition());
        return item != nullptr && item->handleMouse(event);
    }

    // These are null until addWidgets has run. The edit control is held here as well because the
    // number box was given a plain pointer to it.
    om::RefPtr<TpButton> push;
    om::RefPtr<TpToggleButton> toggle;
    om::RefPtr<TpCheckBox> check;
    om::RefPtr<omUI::NumEditBox> edit;
    om::RefPtr<TpEditBox> number;
    om::RefPtr<TpVerticalSlider> slider;
    om::RefPtr<TpPaneDropList> list;

    void initialize() override {
        // The same first-call test as in the bar; here it also keeps the dock rule, the
        // orientation and the title from being applied again.
        const bool first = contentLayout() == nullptr;
        TpVerticalResizablePane::initialize();
        if (first) {
            dockStyle()->addMainWindowDock(omUI::kDockAligned, omUI::kDockLeft | omUI::kDockRight);
            // The widgets stand in a column under the swatch.
            contentLayout()->setOrientation(omUI::WindowLayout::kVertical);
            // With margins of 30 the 200 wide swatch spans the pane exactly: 30 + 200 + 30 = 260.
            om::RefPtr<omUI::WindowLayoutItem> content = swatch("showcase.column.swatch", 200, 120, 200, 120, 70);
            content->setMargins(30, 30, 30, 30);
            contentLayout()->addItem(content.get());
            addWidgets(*contentLayout());
            setTitle(IString(u"Test pane"));
        }
    }
};

// Ties an index of the pane manager to a controller. The pane is looked up at each use instead of
// being held, so the controller can be made before it has a pane.
class ShowcaseController : public TpPaneController {
public:
    explicit ShowcaseController(int index) : m_index(index) {}
    TpPane* pane() override {
        TpPane* pane = TpPaneMgr::instance().paneAt(m_index);
        // The lookup may give null, which is passed on to the caller. Otherwise the controller is
        // set on each lookup, so whichever pane the manager returns reports back here.
        if (pane != nullptr) {
            pane->setController(this);
        }
        return pane;
    }
    // Hides the pane instead of destroying it, so a later showPane can bring it back.
    void paneCloseRequested() override { hidePane(); }

private:
    int m_index;
};

}  // namespace

int main(int argc, char** argv) {
    installFakeMainWindow();
    QApplication app(argc, argv);
    // The class has to be registered before the window is created, and under the same name.
    // DefWindowProcW gives its messages the default handling.
    native::WNDCLASSEXW frameClass;
    frameClass.lpfnWndProc = native::DefWindowProcW;
    frameClass.lpszClassName = u"qs.PaneShowcaseFrame";
    native::RegisterClassExW(&frameClass);
    native::HWND frame =
        native::CreateWindowExW(0, u"qs.PaneShowcaseFrame", u"Pane showcase", native::WS_OVERLAPPEDWINDOW | native::WS_VISIBLE,
                                120, 100, 1200, 800, nullptr, nullptr, nullptr, nullptr);
    // Exit code 2 marks a frame that could not be created; a normal run returns the result of the
    // event loop.
    if (frame == nullptr) {
        return 2;
    }
    // The frame's procedure paints nothing: its host shows a plain grey client area.
    if (QWidget* host = native::hostWidget(frame)) {
        // The host owns this child and deletes it. Qt fills the background with the palette colour
        // here because auto-fill is on, and a child added to a visible parent stays hidden until
        // show is called.
        auto* client = new QWidget(host);
        QPalette palette = client->palette();
        palette.setColor(QPalette::Window, QColor(150, 150, 150));
        client->setPalette(palette);
        client->setAutoFillBackground(true);
        client->setGeometry(host->rect());
        client->show();
    }
    // The panes dock to this frame, so it is attached before the timer below can show one.
    omUI::WinFactory::instance()->attachMainFrame(frame);

    TpPaneMgr& manager = TpPaneMgr::instance();
    manager.registerMaker(TpPaneMgr::kToolOptionsPanel, [] { return new ShowcaseBar; });
    manager.registerMaker(TpPaneMgr::kLayerPane, [] { return new ShowcaseColumn; });
    // The manager is given the addresses of these two locals, so they have to outlive the panes;
    // the frame is destroyed, and the panes with it, before main returns.
    ShowcaseController bar(TpPaneMgr::kToolOptionsPanel);
    ShowcaseController column(TpPaneMgr::kLayerPane);
    manager.registerController(TpPaneMgr::kToolOptionsPanel, &bar);
    manager.registerController(TpPaneMgr::kLayerPane, &column);
    // Runs once the event loop has started. The captured references stay valid because the loop
    // ends before main does. The bar comes first and takes the top edge before the column docks at
    // the right.
    QTimer::singleShot(0, &app, [&] {
        bar.showPane();
        column.showPane();
    });
    // atoi gives 0 for text that is not a number, which ends the program as soon as the loop runs.
    const int quitAfter = argc > 1 ? std::atoi(argv[1]) : 60000;
    QTimer::singleShot(quitAfter, &app, [] { QApplication::quit(); });
    const int result = QApplication::exec();
    // The frame takes the proxy with it, and the proxy the panes.
    native::DestroyWindow(frame);
    return result;
}
