// The Qt classes' meta-object interfaces as the connections made by signature text rely on them: each
// class's meta-object name and base, and every signal and slot by its normalized signature. The brush
// editor, preferences, dialog and auto-save classes, and the colour editor's QML window classes, are
// checked by their own tests.
#include <QMetaMethod>
#include <QMetaObject>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UI/Panes/Brushes/BrushDragLogic.h"
#include "UI/Panes/Brushes/BrushGroup.h"
#include "UI/Panes/Brushes/BrushItemButton.h"
#include "UI/Panes/Brushes/BrushLibrary.h"
#include "UI/Panes/Brushes/BrushPalette.h"
#include "UI/Panes/Brushes/BrushPreview.h"

namespace {

// Checks eleven classes' moc-generated meta-objects against a hand-written table. Each Row pairs a
// static meta-object with the expected class name, base name and signatures; the first test walks
// the table and compares it with what ownMethods reads back through Qt's introspection. The lists
// are compared as ordered sequences, so they must follow the declaration order in the headers. The
// second test covers the opposite direction, that a signature with the wrong parameter type is not
// found.
struct Row {
    const QMetaObject* meta;
    const char* name;
    const char* base;
    std::vector<const char*> signalNames;
    // Empty means the class must declare no slots at all, not that the check is skipped. A slot
    // with a default argument would need two entries, because moc also registers the shorter
    // signature.
    std::vector<const char*> slotNames;
};

// Adding, removing, renaming or reordering a signal or slot in one of these classes needs the same
// change here. Signatures are in normalized form, without spaces after commas or const references,
// so a QPoint passed by const reference also reads as QPoint.
std::vector<Row> rows() {
    return {
        {&TpBrushPalette::staticMetaObject, "TpBrushPalette", "TpQVerticalResizableWindow", {},
         {"ItemSelected(TYPE_BRUSH_ID)", "BrushPropertyButtonClicked()", "BrushLibraryButtonClicked()",
          "ScrollMove(int)", "ScrollEnd()", "isPaletteVisible(bool&,QPoint)", "isPaletteVisibleForReorder(bool&,QPoint)",
          "contentWidgetRect(QRect&)", "scrollValueChanged(int)"}},
        {&TpBrushLibrary::staticMetaObject, "TpBrushLibrary", "TpQVerticalResizableWindow", {},
         {"groupSelected(omString::IString)", "groupIndexSelected(size_t)", "groupNameChanged()",
          "ItemSelected(TYPE_BRUSH_ID)", "isGroupVisible(bool&,QPoint)", "contentWidgetRect(QRect&)", "ScrollMove(int)",
          "ScrollEnd()", "groupDragMove(QPoint)", "groupDragLeave()", "groupDragDrop(QPoint)", "onImportScroll()",
          "toggleRandomize(bool)"}},
        {&TpQBrushGroup::staticMetaObject, "TpQBrushGroup", "TpQGroupBase",
         {"groupSelected(omString::IString)", "groupNameChanged()", "groupScrollMove(int)", "randomizeToggled(bool)"},
         {"ItemClicked()", "GroupNameClicked()", "NonGroupNameClicked()", "DragBegin()", "DragEnd()",
          "MarkingMenuPressed()", "editGroupName()", "editGroupNameDone()", "passGroupToMoveButton(QWidget*&)",
          "onBorderAnimation()"}},
        {&TpQPaletteBrushGroup::staticMetaObject, "TpQPaletteBrushGroup", "TpQGroupBase",
         {"visibleForReorder(bool&,QPoint)"}, {}},
        {&TpQBrushItem::staticMetaObject, "TpQBrushItem", "QPushButton",
         {"ItemSelected(TYPE_BRUSH_ID)", "ItemSelected(omString::IString)", "ScrollMove(int)", "ScrollEnd()"},
         {"dragItemTimer()"}},
        {&TpQBrushNameEdit::staticMetaObject, "TpQBrushNameEdit", "QLineEdit", {"selected()", "focusOut()"}, {}},
        {&TpQBrushMMButton::staticMetaObject, "TpQBrushMMButton", "QPushButton", {"leftButtonPressed()"}, {}},
        {&TpQGroupMoveButton::staticMetaObject, "TpQGroupMoveButton", "QPushButton",
         {"parentWidget(QWidget*&)", "dragBegin()", "dragEnd()"}, {}},
        {&TpQBrushPreview::staticMetaObject, "TpQBrushPreview", "QFrame", {}, {"updatePreview()"}},
        {&TpBrushItemDragLogic::staticMetaObject, "TpBrushItemDragLogic", "QObject", {},
         {"updateScrollStatus()", "updateToDeleteStatus()"}},
        {&TpBrushGroupDragLogic::staticMetaObject, "TpBrushGroupDragLogic", "QObject", {}, {"updateScrollStatus()"}},
    };
}

// The class's own methods of a kind, by signature.
std::vector<std::string> ownMethods(const QMetaObject* meta, QMetaMethod::MethodType type) {
    std::vector<std::string> out;
    // Method indexes run through the whole inheritance chain, base classes first. Starting at
    // methodOffset() leaves out inherited entries such as QObject's destroyed and deleteLater.
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        // Signals, slots and invokable methods share one index range, so the kind has to be
        // filtered; a Q_INVOKABLE method would appear in neither list.
        if (method.methodType() == type) {
            // methodSignature() returns a temporary QByteArray, so the text is copied into a
            // string before the array is destroyed at the end of the statement.
            out.emplace_back(method.methodSignature().constData());
        }
    }
    return out;
}

TEST(MetaObjectInterfaces, EachClassDeclaresExactlyItsSignalsAndSlots) {
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.name);
        EXPECT_STREQ(row.meta->className(), row.name);
        // Fatal, unlike the checks around it, because the next line dereferences the superclass
        // pointer.
        ASSERT_NE(row.meta->superClass(), nullptr);
        EXPECT_STREQ(row.meta->superClass()->className(), row.base);
        // The expected literals are turned into strings so that the comparison is by text;
        // comparing const char* elements would compare addresses.
        EXPECT_EQ(ownMethods(row.meta, QMetaMethod::Signal), std::vector<std::string>(row.signalNames.begin(), row.signalNames.end()));
        EXPECT_EQ(ownMethods(row.meta, QMetaMethod::Slot), std::vector<std::string>(row.slotNames.begin(), row.slotNames.end()));
        // This is the lookup by text that a string-based connect depends on; it gives -1 when the
        // signature is unknown.
        for (const char* signal : row.signalNames) {
            EXPECT_GE(row.meta->indexOfSignal(signal), 0) << signal;
        }
        for (const char* slot : row.slotNames) {
            EXPECT_GE(row.meta->indexOfSlot(slot), 0) << slot;
        }
        // propertyCount() includes inherited properties and propertyOffset() is the index of the
        // first own one, so equal values mean that the class adds none.
        EXPECT_EQ(row.meta->propertyCount(), row.meta->propertyOffset()) << "no properties of its own";
    }
}

TEST(MetaObjectInterfaces, ASignatureWithAnotherParameterTypeFindsNothing) {
    // The brush id keeps its own type name: a connection written with int does not bind.
    EXPECT_LT(TpBrushPalette::staticMetaObject.indexOfSlot("ItemSelected(int)"), 0);
    EXPECT_LT(TpBrushLibrary::staticMetaObject.indexOfSlot("ItemSelected(int)"), 0);
    // TpQBrushItem overloads ItemSelected for TYPE_BRUSH_ID and omString::IString, yet neither
    // overload answers to int, since the lookup matches type names as text and applies no
    // conversions.
    EXPECT_LT(TpQBrushItem::staticMetaObject.indexOfSignal("ItemSelected(int)"), 0);
    // The positive counterpart: the same name with the right type is found, so the failure above
    // comes from the parameter and not from the name.
    EXPECT_GE(TpQBrushItem::staticMetaObject.indexOfSignal("ItemSelected(TYPE_BRUSH_ID)"), 0);
    // The button the palette makes is a TpQBrushItem as far as the meta-object system is concerned.
    EXPECT_STREQ(TpQBrushItemButton::staticMetaObject.className(), "TpQBrushItem");
}

}  // namespace
