#pragma once
// TpQBrushGodDialog: the modal advanced brush designer for one library brush (by its command id). It edits
// the brush's allowed radius range, three stroke flags, its icon and its texture, and the editor's
// setting that shows the advanced controls for brushes with a fixed parameter set; it also adds, renames
// and deletes the brush library's icons and textures. OK writes the brush and saves it (a failed save
// puts the brush back as it was); Cancel leaves the brush as it was, while the library's icons and
// textures keep what was done to them. No menu offers it. Main thread.

#include <QDialog>

#include <cstdint>
#include <map>

#include "Base/ReferenceCount.h"
#include "Base/String.h"
#include "UI/Dialogs/BrushEditor/BrushEditorTypes.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QVBoxLayout;
class TpQBrushParameterWidget;
class ilImage;

// The "@2x" file beside an icon file: inserted before the last "." of the file's own name ("leaf." gives
// "leaf.@2x"); false when that name has no ".".
bool brushIconHdPath(const omString::IString& path, omString::IString& hdPath);

class TpQBrushGodDialog : public QDialog, public TpQBrushParameterDelegate {
    Q_OBJECT
public:
    // The parent must not be null; the dialog opens centred on its screen.
    TpQBrushGodDialog(QWidget* parent, int32_t brushCommandId);
    ~TpQBrushGodDialog() override;

    void parameterToggled(int32_t id, bool checked) override;
    void parameterValueChanged(int32_t id, float value, bool dragging) override;
    void parameterEditingFinished(int32_t id) override;

    // What the tests read and drive.
    TpQBrushParameterWidget* minRadiusRow() const { return m_minRadiusRow; }
    TpQBrushParameterWidget* maxRadiusRow() const { return m_maxRadiusRow; }
    QCheckBox* autoCleanStrokeTipBox() const { return m_autoCleanStrokeTipBox; }
    QCheckBox* useStrokeTimerBox() const { return m_useStrokeTimerBox; }
    QCheckBox* scaleSaturationBox() const { return m_scaleSaturationBox; }
    QCheckBox* alwaysShowAdvancedBox() const { return m_alwaysShowAdvancedBox; }
    QListWidget* iconList() const { return m_iconList; }
    QListWidget* textureList() const { return m_textureList; }
    QLabel* iconNameLabel() const { return m_iconNameLabel; }
    QLabel* textureNameLabel() const { return m_textureNameLabel; }
    QLabel* brushIconLabel() const { return m_brushIconLabel; }
    QLabel* brushIcon2xLabel() const { return m_brushIcon2xLabel; }
    QLabel* brushTextureLabel() const { return m_brushTextureLabel; }
    QPushButton* okButton() const { return m_okButton; }
    QPushButton* cancelButton() const { return m_cancelButton; }
    float minRadius() const { return m_minRadius; }
    float maxRadius() const { return m_maxRadius; }
    const omString::IString& brushIconId() const { return m_brushIconId; }
    const omString::IString& brushTextureId() const { return m_brushTextureId; }
    const omString::IString& selectedIconId() const { return m_selectedIconId; }
    const omString::IString& selectedTextureId() const { return m_selectedTextureId; }
    QListWidgetItem* iconItem(const omString::IString& id) const;
    QListWidgetItem* textureItem(const omString::IString& id) const;

public slots:
    void onIconItemClicked(QListWidgetItem* item);
    void onIconItemDoubleClicked(QListWidgetItem* item);
    void onIconItemChanged(QListWidgetItem* item);
    void onTextureItemClicked(QListWidgetItem* item);
    void onTextureItemDoubleClicked(QListWidgetItem* item);
    void onTextureItemChanged(QListWidgetItem* item);
    void onNoTextureClicked();
    void onOkClicked();
    void onCancelClicked();
    void onAddIconClicked();
    void onAddTextureClicked();
    void onDeleteIconClicked();
    void onDeleteTextureClicked();

private:
    void buildWidgets();
    void addIconItem(ilImage* image, const omString::IString& id, const omString::IString& name);
    void addTextureItem(ilImage* image, const omString::IString& id, const omString::IString& name);
    void fillIconList();
    void fillTextureList();
    void loadFromBrush();
    void showBrushIcon();
    void showBrushTexture();
    void setLabelImage(QLabel* label, ilImage* image, bool scaled);
    void showSelectedIcon(const omString::IString& id);
    void renamed(QListWidgetItem* item, bool texture);
    int32_t ask(const char16_t* text, const omString::IString& details, int32_t icon, int32_t buttons,
                int32_t defaultButton);

    QWidget* m_container = nullptr;
    QVBoxLayout* m_mainLayout = nullptr;
    TpQBrushParameterWidget* m_minRadiusRow = nullptr;
    TpQBrushParameterWidget* m_maxRadiusRow = nullptr;
    QCheckBox* m_autoCleanStrokeTipBox = nullptr;
    QCheckBox* m_useStrokeTimerBox = nullptr;
    QCheckBox* m_scaleSaturationBox = nullptr;
    QCheckBox* m_alwaysShowAdvancedBox = nullptr;
    QListWidget* m_iconList = nullptr;
    QLabel* m_iconNameLabel = nullptr;
    QLabel* m_brushIconLabel = nullptr;
    QLabel* m_brushIcon2xLabel = nullptr;
    QLabel* m_iconDoneLabel = nullptr;
    QLabel* m_selectedIconLabel = nullptr;
    QLabel* m_selectedIcon2xLabel = nullptr;
    QPushButton* m_addIconButton = nullptr;
    QPushButton* m_deleteIconButton = nullptr;
    omString::IString m_selectedIconId;
    QListWidget* m_textureList = nullptr;
    QLabel* m_textureNameLabel = nullptr;
    QLabel* m_brushTextureLabel = nullptr;
    QLabel* m_textureDoneLabel = nullptr;
    QLabel* m_selectedTextureLabel = nullptr;
    QPushButton* m_noTextureButton = nullptr;
    QPushButton* m_addTextureButton = nullptr;
    QPushButton* m_deleteTextureButton = nullptr;
    omString::IString m_selectedTextureId;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    std::map<omString::IString, QListWidgetItem*> m_iconItems;
    std::map<omString::IString, QListWidgetItem*> m_textureItems;
    float m_minRadius = 0.0f;
    float m_maxRadius = 0.0f;
    omString::IString m_brushTextureId;
    omString::IString m_brushIconId;
    int32_t m_brushCommandId;
};
