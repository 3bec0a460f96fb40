/*
 * Lets a designer set a brush's radius limits, icon, texture and three stroke flags, and manage
 * the library's icons and shape textures. The constructor builds the widgets, fills both lists
 * from the library and loads the brush found by its command id. Choices collect in members and
 * check boxes and reach the brush only in onOkClicked, which restores the old values if saving
 * fails. Adding, renaming and deleting list entries go to the library at once, and Cancel does not
 * undo them. Each list has a map from id to item that must change together with it.
 */
#include "UI/Dialogs/BrushEditor/BrushGodDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <vector>

#include "Base/QtText.h"
#include "Brushes/Management/BrushLibraryManager.h"
#include "Brushes/Presets/BrushPreset.h"
#include "Image/Base/Image.h"
#include "UI/Dialogs/BrushEditor/BrushEditorController.h"
#include "UI/Dialogs/BrushEditor/BrushEditorServices.h"
#include "UI/Dialogs/BrushEditor/BrushParameterWidget.h"
#include "UI/Dialogs/BrushEditor/BrushTextures.h"
#include "UI/Panes/Brushes/BrushWindowsSupport.h"
#include "UI/Qt/QtConversions.h"
#include "XML/MessageBox.h"

using omString::IString;

namespace {

// These ids exist only between this dialog and its two rows; parameterValueChanged uses them to
// tell which row reports.
constexpr int32_t kMinRadiusRow = 1;
constexpr int32_t kMaxRadiusRow = 2;
// The lowest and highest value that both rows accept. The rows do not limit each other, so a
// minimum above the maximum can be entered and is questioned at OK.
constexpr float kRadiusLimits[2] = {0.1f, 511.0f};

QString designerText(const char16_t* english) { return omStringToQString(brushEditorText(english)); }

TpBrushLibraryManager& library() { return TpBrushLibraryManager::instance(); }

// The library id travels in the item's user data. The visible text is no substitute, since it may
// be a personal name and can be edited.
IString idOf(QListWidgetItem* item) { return qStringToIString(item->data(Qt::UserRole).toString()); }

// An entry without a personal name is shown under its id, so a list row has text as long as the id
// does.
IString shownName(const IString& personalized, const IString& id) { return personalized.isEmpty() ? id : personalized; }

// The question before a texture or an icon is deleted: the prompt with the item's name in quotes; Yes goes on.
bool confirmDeletion(const char16_t* prompt, const IString& name) {
    IString question = brushEditorText(prompt);
    question += IString(u"\"");
    question += name;
    question += IString(u"\" ?");
    // Yes is also the default button, so pressing Return confirms the deletion. Any other answer
    // counts as no.
    return TpBrushEditorServices::current().messageBox(question, IString(), kMessageBoxWarning, kMessageBoxYesNo,
                                                       kMessageBoxResultYes) == kMessageBoxResultYes;
}

IString trimmed(const QString& text) { return qStringToIString(text.trimmed()); }

QLabel* fixedLabel(QWidget* parent, int side) {
    auto* label = new QLabel(parent);
    label->setFixedSize(side, side);
    return label;
}

// What OK writes into the brush, to put back when the brush cannot be saved.
struct DesignedFields {
    // Copies the six values while the brush still has its old ones, so it must be built before the
    // first setter runs. A new field written at OK needs a place here and in restore() as well, or
    // a failed save would leave it changed.
    explicit DesignedFields(BrushPreset& brush)
        : range(brush.getRadiusRange()), texture(brush.textureName()), icon(brush.thumbnail()),
          autoClean(brush.getAutoCleanStrokeTip()), strokeTimer(brush.getUseStrokeTimer()),
          scaleSaturation(brush.getScaleSaturation()) {}
    void restore(BrushPreset& brush) const {
        brush.setRadiusRange(range.minimum, range.maximum);
        brush.setTextureName(texture);
        brush.setThumbnail(icon);
        brush.setAutoCleanStrokeTip(autoClean);
        brush.setUseStrokeTimer(strokeTimer);
        brush.setScaleSaturation(scaleSaturation);
    }
    BrushPreset::Range range;
    IString texture;
    IString icon;
    bool autoClean, strokeTimer, scaleSaturation;
};

}  // namespace

bool brushIconHdPath(const IString& path, IString& hdPath) {
    const std::u16string text(path.c_str(), std::size_t(path.length()));
    const std::size_t slash = text.find_last_of(u"/\\");
    const std::size_t nameStart = slash == std::u16string::npos ? 0 : slash + 1;
    const std::size_t dot = text.rfind(u'.');
    // A dot that belongs to a folder is no extension: in "set.1/star" the last dot comes before
    // the name, so the path is refused.
    if (dot == std::u16string::npos || dot < nameStart) {
        return false;
    }
    std::u16string hd = text;
    // A name that ends in its dot gets the mark after it: "star." becomes "star.@2x".
    if (dot + 1 == text.size()) {
        hd += u"@2x";
    } else {
        hd.insert(dot, u"@2x");
    }
    hdPath = IString(hd.c_str());
    return true;
}

TpQBrushGodDialog::TpQBrushGodDialog(QWidget* parent, int32_t brushCommandId)
    : QDialog(parent), m_brushCommandId(brushCommandId) {
    // The widgets come first because the centring below uses the size that buildWidgets gives the
    // dialog.
    buildWidgets();
    if (parent != nullptr && parent->screen() != nullptr) {
        QRect frame = geometry();
        // Centres on the parent's screen, not on the parent itself. Without a parent the position
        // is left to the window system.
        frame.moveCenter(parent->screen()->geometry().center());
        move(frame.topLeft());
    }
}

TpQBrushGodDialog::~TpQBrushGodDialog() = default;

int32_t TpQBrushGodDialog::ask(const char16_t* text, const IString& details, int32_t icon, int32_t buttons,
                               int32_t defaultButton) {
    // Only the text is looked up for translation; details are passed on as they are, which suits
    // messages from the library.
    return TpBrushEditorServices::current().messageBox(brushEditorText(text), details, icon, buttons, defaultButton);
}

// All widgets sit in m_container, which has the layout; the dialog itself has none. That is why
// both must be sized by hand at the end of this method.
void TpQBrushGodDialog::buildWidgets() {
    m_container = new QWidget(this);
    m_mainLayout = new QVBoxLayout(m_container);
    m_mainLayout->setContentsMargins(0, 0, 0, 20);

    auto* top = new QHBoxLayout;
    auto* radii = new QVBoxLayout;
    // The dialog passes itself as the rows' delegate, so their changes arrive in
    // parameterValueChanged and need no connect() below.
    m_minRadiusRow = new TpQBrushParameterWidget(kMinRadiusRow, this, m_container);
    m_maxRadiusRow = new TpQBrushParameterWidget(kMaxRadiusRow, this, m_container);
    m_minRadiusRow->setName(brushEditorText(u"Min Radius"));
    m_maxRadiusRow->setName(brushEditorText(u"Max Radius"));
    for (TpQBrushParameterWidget* row : {m_minRadiusRow, m_maxRadiusRow}) {
        row->setRange(kRadiusLimits[0], kRadiusLimits[1], 0.1f, 1, 1.0f, IString());
        radii->addWidget(row);
    }
    top->addLayout(radii);
    auto* flags = new QVBoxLayout;
    m_autoCleanStrokeTipBox = new QCheckBox(designerText(u"Auto clean stroke tip"), m_container);
    m_useStrokeTimerBox = new QCheckBox(designerText(u"Use stroke timer"), m_container);
    m_scaleSaturationBox = new QCheckBox(designerText(u"Scale saturation"), m_container);
    m_alwaysShowAdvancedBox = new QCheckBox(designerText(u"Always show advanced properties"), m_container);
    for (QCheckBox* box : {m_autoCleanStrokeTipBox, m_useStrokeTimerBox, m_scaleSaturationBox, m_alwaysShowAdvancedBox}) {
        flags->addWidget(box);
    }
    top->addLayout(flags);
    m_mainLayout->addLayout(top);

    // Icons.
    auto* icons = new QGridLayout;
    icons->addWidget(new QLabel(designerText(u"Icon(Double click to choose and rename)"), m_container), 0, 0);
    m_iconNameLabel = new QLabel(QStringLiteral("BrushIconId"), m_container);
    m_iconNameLabel->setFixedWidth(180);
    icons->addWidget(m_iconNameLabel, 0, 1);
    auto* iconColumn = new QVBoxLayout;
    m_iconList = new QListWidget(m_container);
    m_iconList->setFixedSize(300, 200);
    iconColumn->addWidget(m_iconList);
    auto* iconButtons = new QHBoxLayout;
    m_addIconButton = new QPushButton(designerText(u"add..."), m_container);
    m_deleteIconButton = new QPushButton(designerText(u"delete"), m_container);
    iconButtons->addWidget(m_addIconButton);
    iconButtons->addWidget(m_deleteIconButton);
    iconColumn->addLayout(iconButtons);
    icons->addLayout(iconColumn, 1, 0);
    auto* iconPictures = new QGridLayout;
    // The second label of each pair has twice the side, 80 against 40, to hold the
    // double-resolution icon.
    m_brushIconLabel = fixedLabel(m_container, 40);
    m_brushIcon2xLabel = fixedLabel(m_container, 80);
    m_iconDoneLabel = new QLabel(QStringLiteral("doneImg"), m_container);
    m_selectedIconLabel = fixedLabel(m_container, 40);
    m_selectedIcon2xLabel = fixedLabel(m_container, 80);
    iconPictures->addWidget(m_brushIconLabel, 0, 0);
    iconPictures->addWidget(m_brushIcon2xLabel, 0, 1);
    iconPictures->addWidget(m_iconDoneLabel, 0, 2);
    iconPictures->addWidget(m_selectedIconLabel, 1, 0);
    iconPictures->addWidget(m_selectedIcon2xLabel, 1, 1);
    icons->addLayout(iconPictures, 1, 1);
    m_mainLayout->addLayout(icons);

    // Textures.
    auto* textures = new QGridLayout;
    auto* textureTitle = new QHBoxLayout;
    textureTitle->addWidget(new QLabel(designerText(u"Texture"), m_container));
    m_noTextureButton = new QPushButton(designerText(u"NO Texture"), m_container);
    textureTitle->addWidget(m_noTextureButton);
    textures->addLayout(textureTitle, 0, 0);
    m_textureNameLabel = new QLabel(QStringLiteral("Texture"), m_container);
    m_textureNameLabel->setFixedWidth(180);
    textures->addWidget(m_textureNameLabel, 0, 1);
    auto* textureColumn = new QVBoxLayout;
    m_textureList = new QListWidget(m_container);
    m_textureList->setFixedSize(300, 200);
    m_textureList->setAutoScroll(false);
    textureColumn->addWidget(m_textureList);
    auto* textureButtons = new QHBoxLayout;
    m_addTextureButton = new QPushButton(designerText(u"add..."), m_container);
    m_deleteTextureButton = new QPushButton(designerText(u"delete"), m_container);
    textureButtons->addWidget(m_addTextureButton);
    textureButtons->addWidget(m_deleteTextureButton);
    textureColumn->addLayout(textureButtons);
    textures->addLayout(textureColumn, 1, 0);
    auto* texturePictures = new QGridLayout;
    m_brushTextureLabel = fixedLabel(m_container, 100);
    m_textureDoneLabel = new QLabel(QStringLiteral("textImgDone"), m_container);
    m_selectedTextureLabel = fixedLabel(m_container, 100);
    texturePictures->addWidget(m_brushTextureLabel, 0, 0);
    texturePictures->addWidget(m_textureDoneLabel, 0, 1);
    texturePictures->addWidget(m_selectedTextureLabel, 1, 0);
    textures->addLayout(texturePictures, 1, 1);
    m_mainLayout->addLayout(textures);

    m_mainLayout->addStretch(20);
    auto* okCancel = new QHBoxLayout;
    m_okButton = new QPushButton(designerText(u"OK"), m_container);
    m_cancelButton = new QPushButton(designerText(u"Cancel"), m_container);
    okCancel->addWidget(m_okButton);
    okCancel->addWidget(m_cancelButton);
    m_mainLayout->addLayout(okCancel);
    m_mainLayout->setAlignment(okCancel, Qt::AlignBottom);

    const QPixmap done = brushWindowPixmap(IString(u"done_over.png"), 1.0f);
    for (QLabel* label : {m_iconDoneLabel, m_textureDoneLabel}) {
        // If the picture cannot be loaded, the label keeps the text it was created with.
        if (!done.isNull()) {
            label->setPixmap(done);
            label->setScaledContents(false);
        }
    }

    // Without edit triggers a double click cannot open an editor and is free to choose the entry
    // for the brush. Renaming starts only through editItem() in the click handlers.
    m_iconList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_textureList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(m_iconList, &QListWidget::itemClicked, this, &TpQBrushGodDialog::onIconItemClicked);
    connect(m_iconList, &QListWidget::itemDoubleClicked, this, &TpQBrushGodDialog::onIconItemDoubleClicked);
    // itemChanged reports a finished rename, but also any other change to an item that is already
    // in the list, so the handler has to compare names itself.
    connect(m_iconList, &QListWidget::itemChanged, this, &TpQBrushGodDialog::onIconItemChanged);
    connect(m_textureList, &QListWidget::itemClicked, this, &TpQBrushGodDialog::onTextureItemClicked);
    connect(m_textureList, &QListWidget::itemDoubleClicked, this, &TpQBrushGodDialog::onTextureItemDoubleClicked);
    connect(m_textureList, &QListWidget::itemChanged, this, &TpQBrushGodDialog::onTextureItemChanged);
    connect(m_noTextureButton, &QPushButton::clicked, this, &TpQBrushGodDialog::onNoTextureClicked);
    connect(m_okButton, &QPushButton::clicked, this, &TpQBrushGodDialog::onOkClicked);
    connect(m_cancelButton, &QPushButton::clicked, this, &TpQBrushGodDialog::onCancelClicked);
    connect(m_addIconButton, &QPushButton::clicked, this, &TpQBrushGodDialog::onAddIconClicked);
    connect(m_addTextureButton, &QPushButton::clicked, this, &TpQBrushGodDialog::onAddTextureClicked);
    connect(m_deleteIconButton, &QPushButton::clicked, this, &TpQBrushGodDialog::onDeleteIconClicked);
    connect(m_deleteTextureButton, &QPushButton::clicked, this, &TpQBrushGodDialog::onDeleteTextureClicked);
    // The container takes its layout's size first; the dialog then fits itself around its
    // children. In the other order it would use the container's old size.
    m_container->adjustSize();
    adjustSize();

    // Filling comes after the connections, yet starts no rename, because newItem completes an item
    // before it joins its list.
    fillIconList();
    fillTextureList();
    loadFromBrush();
}

// ---- the rows report --------------------------------------------------------------------------------------

void TpQBrushGodDialog::parameterToggled(int32_t id, bool checked) { (void)id, (void)checked; }

// Records the value and shows it in the row that sent it. The brush is not touched, so dragging
// needs no special case here.
void TpQBrushGodDialog::parameterValueChanged(int32_t id, float value, bool dragging) {
    (void)dragging;
    if (id == kMinRadiusRow) {
        m_minRadiusRow->showValue(value);
        m_minRadius = value;
    } else if (id == kMaxRadiusRow) {
        m_maxRadiusRow->showValue(value);
        m_maxRadius = value;
    }
}

// Nothing is left to do on release: each change has already stored its value.
void TpQBrushGodDialog::parameterEditingFinished(int32_t id) { (void)id; }

// ---- the lists ----------------------------------------------------------------------------------------------

namespace {

// The item is made without a list, so setting its text and data emits no itemChanged. The caller
// must add it to a list, which then owns it.
QListWidgetItem* newItem(ilImage* image, const IString& id, const IString& name) {
    auto* item = new QListWidgetItem(iconFromImage(image, true), omStringToQString(name));
    item->setData(Qt::UserRole, omStringToQString(id));
    // editItem() opens an editor only for items with this flag.
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    return item;
}

}  // namespace

void TpQBrushGodDialog::addIconItem(ilImage* image, const IString& id, const IString& name) {
    QListWidgetItem* item = newItem(image, id, name);
    // The map only points at the item; the list owns it. Whoever removes an item from the list
    // must erase its entry here too.
    m_iconItems[id] = item;
    m_iconList->addItem(item);
}

void TpQBrushGodDialog::addTextureItem(ilImage* image, const IString& id, const IString& name) {
    QListWidgetItem* item = newItem(image, id, name);
    m_textureItems[id] = item;
    m_textureList->addItem(item);
}

QListWidgetItem* TpQBrushGodDialog::iconItem(const IString& id) const {
    const auto found = m_iconItems.find(id);
    return found != m_iconItems.end() ? found->second : nullptr;
}

QListWidgetItem* TpQBrushGodDialog::textureItem(const IString& id) const {
    // Gives null for an unknown id. The callers pass the result on to handlers that return on
    // null, or test it themselves.
    const auto found = m_textureItems.find(id);
    return found != m_textureItems.end() ? found->second : nullptr;
}

void TpQBrushGodDialog::fillIconList() {
    // Clearing the list deletes its items, so the map must be emptied along with it or it would
    // keep dangling pointers.
    m_iconList->clear();
    m_iconItems.clear();
    std::vector<IString> ids, names;
    library().iconList(ids, names, false);
    // ids and names are parallel lists: names[i] belongs to ids[i] and may be empty, in which case
    // the id is shown.
    for (std::size_t i = 0; i < ids.size(); ++i) {
        om::RefPtr<ilImage> image = library().iconImage(ids[i], 1.0f, false);
        addIconItem(image.get(), ids[i], shownName(names[i], ids[i]));
    }
}

void TpQBrushGodDialog::fillTextureList() {
    m_textureList->clear();
    m_textureItems.clear();
    std::vector<IString> ids, names;
    // Only shape textures are listed, matching the kind that onAddTextureClicked stores.
    library().textureList(ids, names, kShapeTexture);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        om::RefPtr<ilImage> image = library().textureImage(ids[i], false);
        addTextureItem(image.get(), ids[i], shownName(names[i], ids[i]));
    }
}

// ---- the brush ------------------------------------------------------------------------------------------------

void TpQBrushGodDialog::loadFromBrush() {
    // The brush is looked up by its command id and not kept, so onOkClicked looks it up afresh.
    // Without a brush the controls keep their starting state.
    om::RefPtr<BrushPreset> brush = TpBrushEditorServices::current().brushForCommand(m_brushCommandId);
    if (!brush) {
        return;
    }
    const BrushPreset::Range range = brush->getRadiusRange();
    m_minRadius = range.minimum;
    m_maxRadius = range.maximum;
    m_minRadiusRow->showValue(m_minRadius);
    m_maxRadiusRow->showValue(m_maxRadius);
    m_autoCleanStrokeTipBox->setChecked(brush->getAutoCleanStrokeTip());
    m_useStrokeTimerBox->setChecked(brush->getUseStrokeTimer());
    m_scaleSaturationBox->setChecked(brush->getScaleSaturation());
    // This box does not belong to the brush: it shows a setting of the editor's controller and is
    // written back there at OK.
    m_alwaysShowAdvancedBox->setChecked(TpQBrushEditorDialogController::instance().advancedForMediaBrushes());
    // Both ids must be set before the two calls below, which read them from the members.
    m_brushIconId = brush->thumbnail();
    m_brushTextureId = brush->textureName();
    showBrushIcon();
    showBrushTexture();
}

void TpQBrushGodDialog::setLabelImage(QLabel* label, ilImage* image, bool scaled) {
    // A null image gives an empty pixmap, which clears whatever the label showed before.
    QPixmap pixmap = image != nullptr ? pixmapFromImage(image, true) : QPixmap();
    // Ties image pixels to screen pixels: at a ratio of 2, an image 80 pixels wide takes 40 units
    // of the layout.
    pixmap.setDevicePixelRatio(devicePixelRatioF());
    label->setPixmap(pixmap);
    // Textures are stretched to fill their label, while icons are shown at their own size.
    label->setScaledContents(scaled);
}

// The "2x" labels show the double-resolution icon, which the device pixel ratio of 1 here never picks.
void TpQBrushGodDialog::showBrushIcon() {
    om::RefPtr<ilImage> normal = library().iconImage(m_brushIconId, 1.0f, false);
    om::RefPtr<ilImage> doubled = library().iconImage(m_brushIconId, 2.0f, false);
    m_iconNameLabel->setText(omStringToQString(shownName(library().iconPersonalizedName(m_brushIconId), m_brushIconId)));
    setLabelImage(m_brushIconLabel, normal.get(), false);
    setLabelImage(m_brushIcon2xLabel, doubled.get(), false);
}

void TpQBrushGodDialog::showBrushTexture() {
    om::RefPtr<ilImage> image = library().textureImage(m_brushTextureId, false);
    m_textureNameLabel->setText(
        omStringToQString(shownName(library().texturePersonalizedName(m_brushTextureId), m_brushTextureId)));
    // The label is hidden rather than emptied when no image is found. It must be shown again here,
    // because an earlier choice of no texture may have hidden it.
    if (image) {
        m_brushTextureLabel->show();
        setLabelImage(m_brushTextureLabel, image.get(), true);
    } else {
        m_brushTextureLabel->hide();
    }
}

void TpQBrushGodDialog::showSelectedIcon(const IString& id) {
    om::RefPtr<ilImage> normal = library().iconImage(id, 1.0f, false);
    om::RefPtr<ilImage> doubled = library().iconImage(id, 2.0f, false);
    // Deleting an icon hides both labels, so the next pick has to bring them back.
    m_selectedIconLabel->show();
    m_selectedIcon2xLabel->show();
    setLabelImage(m_selectedIconLabel, normal.get(), false);
    setLabelImage(m_selectedIcon2xLabel, doubled.get(), false);
}

// ---- picking and renaming ---------------------------------------------------------------------------------------

void TpQBrushGodDialog::onIconItemClicked(QListWidgetItem* item) {
    if (item == nullptr) {
        return;
    }
    const IString id = idOf(item);
    // The first click on an entry picks it and shows its preview. Only a click on the entry
    // already picked can start a rename.
    if (id != m_selectedIconId) {
        m_selectedIconId = id;
        showSelectedIcon(id);
    } else if (!omStringToQString(id).startsWith(QStringLiteral("palette_"))) {
        // A second click on the picked icon renames it; the palette's own icons keep their names.
        m_iconList->editItem(item);
    }
}

void TpQBrushGodDialog::onIconItemDoubleClicked(QListWidgetItem* item) {
    if (item == nullptr) {
        return;
    }
    // Choosing changes only the dialog's id and the preview; the brush gets the icon at OK.
    m_brushIconId = idOf(item);
    // The labels may be hidden because the brush's former icon was deleted here, and showBrushIcon
    // does not show them itself.
    m_brushIconLabel->show();
    m_brushIcon2xLabel->show();
    showBrushIcon();
}

void TpQBrushGodDialog::onTextureItemClicked(QListWidgetItem* item) {
    if (item == nullptr) {
        return;
    }
    const IString id = idOf(item);
    // As with icons, a second click on the picked entry renames it, but here no id is exempt.
    if (id == m_selectedTextureId) {
        m_textureList->editItem(item);
        return;
    }
    m_selectedTextureId = id;
    m_selectedTextureLabel->show();
    om::RefPtr<ilImage> image = library().textureImage(id, false);
    setLabelImage(m_selectedTextureLabel, image.get(), true);
}

void TpQBrushGodDialog::onTextureItemDoubleClicked(QListWidgetItem* item) {
    if (item == nullptr) {
        return;
    }
    m_brushTextureId = idOf(item);
    showBrushTexture();
}

// Serves both lists; texture selects which of the library's calls are used. The library's name is
// the reference, so the visible text is only a proposal until it has been stored.
void TpQBrushGodDialog::renamed(QListWidgetItem* item, bool texture) {
    if (item == nullptr) {
        return;
    }
    const IString newName = trimmed(item->text());
    const IString id = idOf(item);
    const IString name =
        shownName(texture ? library().texturePersonalizedName(id) : library().iconPersonalizedName(id), id);
    // Ends the method for changes that are no rename, and also stops the round started by the
    // setText() below.
    if (newName == name) {
        return;
    }
    // An empty name is refused before the library is asked. Typing only blanks trims to nothing,
    // so the old name returns to the row.
    const bool stored = !newName.isEmpty() && (texture ? library().renameTexture(id, newName) : library().renameIcon(id, newName));
    if (!stored) {
        // Emits itemChanged once more, which then finds no difference.
        item->setText(omStringToQString(name));
    }
}

void TpQBrushGodDialog::onIconItemChanged(QListWidgetItem* item) { renamed(item, false); }

void TpQBrushGodDialog::onTextureItemChanged(QListWidgetItem* item) { renamed(item, true); }

void TpQBrushGodDialog::onNoTextureClicked() {
    // Clears the dialog's choice only. The brush loses its texture when OK writes the empty id,
    // and Cancel leaves it as it was.
    m_brushTextureId = IString();
    m_textureNameLabel->setText(QString());
    m_brushTextureLabel->hide();
}

// ---- adding and deleting ----------------------------------------------------------------------------------------

void TpQBrushGodDialog::onAddIconClicked() {
    IString path;
    if (!TpBrushEditorServices::current().chooseImageFile(path)) {
        return;
    }
    IString hdPath;
    if (!brushIconHdPath(path, hdPath)) {
        ask(u"Can't find the file of HD image!", IString(), kMessageBoxInformation, kMessageBoxOK, kMessageBoxResultOK);
        return;
    }
    om::RefPtr<ilImage> image = loadImageFile(path);
    if (!image) {
        return;
    }
    om::RefPtr<ilImage> hdImage = loadImageFile(hdPath);
    // Both images must be loaded before the library is changed, so an icon with only one
    // resolution is never added from here.
    if (!hdImage) {
        return;
    }
    const IString id = library().addIcon(image.get(), hdImage.get(), IString(), true);
    if (id.isEmpty()) {
        ask(u"Failed to add brush icon!", TpBrushLibraryManager::lastError(), kMessageBoxInformation, kMessageBoxOK,
            kMessageBoxResultOK);
        return;
    }
    om::RefPtr<ilImage> shown = library().iconImage(id, 1.0f, false);
    // The library's own image is preferred, and the loaded one stands in if it has none. The id
    // doubles as the name, as no personal name was given.
    addIconItem(shown ? shown.get() : image.get(), id, id);
    // Treats the new entry as clicked: its id differs from the picked one, so it is selected and
    // previewed instead of opened for renaming.
    onIconItemClicked(iconItem(id));
}

void TpQBrushGodDialog::onAddTextureClicked() {
    IString path;
    if (!TpBrushEditorServices::current().chooseImageFile(path)) {
        return;
    }
    om::RefPtr<ilImage> image = loadTextureImage(path, false);
    if (!image) {
        return;
    }
    const int32_t answer =
        ask(u"The texture contains color?", IString(), kMessageBoxWarning, kMessageBoxYesNo, kMessageBoxResultYes);
    // Any answer other than Yes means grey.
    const int32_t colourKind = answer == kMessageBoxResultYes ? kColorTexture : kGreyTexture;
    const IString id = library().addTexture(image.get(), IString(), colourKind, kShapeTexture, true);
    if (id.isEmpty()) {
        ask(u"Failed to add texture!", TpBrushLibraryManager::lastError(), kMessageBoxInformation, kMessageBoxOK,
            kMessageBoxResultOK);
        return;
    }
    om::RefPtr<ilImage> shown = library().textureImage(id, false);
    addTextureItem(shown ? shown.get() : image.get(), id, id);
    // Picks the new texture and shows its preview. The brush's own texture is unchanged until the
    // entry is double-clicked.
    onTextureItemClicked(textureItem(id));
}

void TpQBrushGodDialog::onDeleteTextureClicked() {
    if (m_selectedTextureId.isEmpty()) {
        ask(u"Please single click to select a texture to be deleted!", IString(), kMessageBoxInformation,
            kMessageBoxOK, kMessageBoxResultOK);
        return;
    }
    // A copy, because the member is cleared at the end while the id is still needed for the texts,
    // the comparison and the map.
    const IString id = m_selectedTextureId;
    const IString name = shownName(library().texturePersonalizedName(id), id);
    if (!confirmDeletion(u"Do you want to delete texture: ", name)) {
        return;
    }
    // The library goes first. If it refuses, the list, the map and the previews still match what
    // it holds.
    if (!library().deleteTexture(id)) {
        ask(u"Failed to delete the texture!", TpBrushLibraryManager::lastError(), kMessageBoxWarning, kMessageBoxOK,
            kMessageBoxResultOK);
        return;
    }
    // If the dialog's current choice is the deleted texture, it is dropped, so that OK does not
    // write the id of a texture that is gone.
    if (id == m_brushTextureId) {
        m_brushTextureId = IString();
        m_brushTextureLabel->hide();
    }
    m_textureNameLabel->setText(QString());
    m_selectedTextureLabel->hide();
    if (QListWidgetItem* item = textureItem(id)) {
        // takeItem() hands the item back to the caller, so it has to be deleted here. Its map
        // entry goes right after, before anyone can look it up.
        delete m_textureList->takeItem(m_textureList->row(item));
        m_textureItems.erase(id);
    }
    // With nothing picked, another press of delete asks for a choice first, and the next click on
    // an entry counts as a first one.
    m_selectedTextureId = IString();
}

void TpQBrushGodDialog::onDeleteIconClicked() {
    if (m_selectedIconId.isEmpty()) {
        ask(u"Please single click to select an icon to be deleted!", IString(), kMessageBoxInformation, kMessageBoxOK,
            kMessageBoxResultOK);
        return;
    }
    const IString id = m_selectedIconId;
    const IString name = shownName(library().iconPersonalizedName(id), id);
    if (!confirmDeletion(u"Do you want to delete icon: ", name)) {
        return;
    }
    // Same order as for textures: nothing in the dialog changes until the library has deleted the
    // icon.
    if (!library().deleteIcon(id)) {
        ask(u"Failed to delete the icon!", TpBrushLibraryManager::lastError(), kMessageBoxWarning, kMessageBoxOK,
            kMessageBoxResultOK);
        return;
    }
    // An icon has two previews for the brush and two for the selection, so each pair is hidden
    // together.
    if (id == m_brushIconId) {
        m_brushIconId = IString();
        m_brushIconLabel->hide();
        m_brushIcon2xLabel->hide();
    }
    m_iconNameLabel->setText(QString());
    m_selectedIconLabel->hide();
    m_selectedIcon2xLabel->hide();
    if (QListWidgetItem* item = iconItem(id)) {
        delete m_iconList->takeItem(m_iconList->row(item));
        m_iconItems.erase(id);
    }
    m_selectedIconId = IString();
}

// ---- OK and Cancel ------------------------------------------------------------------------------------------------

void TpQBrushGodDialog::onOkClicked() {
    // Asks only when the minimum is really larger: 20 and 10 bring the question, 10 and 10 do not.
    // No is the default, and any answer but Yes returns to the dialog with nothing written.
    if (m_minRadius > m_maxRadius &&
        ask(u"Min radius is bigger than Max radius!\nDo you want to continue?", IString(), kMessageBoxWarning,
            kMessageBoxYesNo, kMessageBoxResultNo) != kMessageBoxResultYes) {
        return;
    }
    TpBrushEditorServices& services = TpBrushEditorServices::current();
    om::RefPtr<BrushPreset> brush = services.brushForCommand(m_brushCommandId);
    if (!brush) {
        return;
    }
    // Must stand before the setters, since they change the brush in place.
    const DesignedFields before(*brush);
    brush->setRadiusRange(m_minRadius, m_maxRadius);
    brush->setTextureName(m_brushTextureId);
    brush->setThumbnail(m_brushIconId);
    brush->setAutoCleanStrokeTip(m_autoCleanStrokeTipBox->isChecked());
    brush->setUseStrokeTimer(m_useStrokeTimerBox->isChecked());
    brush->setScaleSaturation(m_scaleSaturationBox->isChecked());
    if (!services.saveBrush(brush.get())) {
        // The brush is the one the program paints with: it goes back as it was, so that Cancel keeps
        // its promise.
        before.restore(*brush);
        // The dialog stays open with the user's choices still in its controls, so OK can be tried
        // again.
        ask(u"Failed to save brush!", services.lastLibraryError(), kMessageBoxInformation, kMessageBoxOK,
            kMessageBoxResultOK);
        return;
    }
    // Set only after a successful save, because this setting is not among the values that
    // restore() puts back.
    TpQBrushEditorDialogController::instance().setAdvancedForMediaBrushes(m_alwaysShowAdvancedBox->isChecked());
    accept();
}

// The brush needs no undoing, as nothing was written to it before OK. Icons and textures added,
// renamed or deleted meanwhile stay that way in the library.
void TpQBrushGodDialog::onCancelClicked() { reject(); }
