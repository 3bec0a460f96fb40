#include "Toolkit/Panes/PaneCheckBox.h"

#include "Toolkit/Input/Events.h"
#include "Toolkit/Panes/PanItems.h"
#include "Toolkit/Panes/Pane.h"
#include "Toolkit/Visit/WindowHitContext.h"

namespace {

const char16_t* const kCheckBoxFont = u"Microsoft Sans Serif";

}  // namespace

TpCheckBox::TpCheckBox(std::int32_t id, const omString::CString& name, const omString::IString& label, TpPane* owner)
    : omUI::WindowLayout(name, kHorizontal),
      m_text(new TpPanTextItem("Checkbox.Text")),
      m_image(new TpPanImageItem("Checkbox.ImageButton")),
      m_id(id),
      m_owner(owner) {
    setInteractive(true);

    m_image->setImages(u"checkbox_off.png", u"checkbox_off.png", u"checkbox_on.png", u"checkbox_off.png");
    m_image->setSize(kImageSize, kImageSize);
    m_image->setMargins(0, 0, 0, 0);
    m_image->setToggled(false);
    addItem(m_image.get());

    m_text->setText(label, 10.0f, kCheckBoxFont, TpPanTextItemRep::kLeft);
    // Measured one size step larger than drawn, so that the text never needs shortening.
    m_text->setSize(textWidth(label, 11.0f, kCheckBoxFont), 36);
    m_text->setMargins(0, 0, 0, 0);
    addItem(m_text.get());
}

TpCheckBox::~TpCheckBox() = default;

std::int32_t TpCheckBox::preferredWidth() const {
    return std::int32_t(m_text->frame().width()) + kImageSize;
}

bool TpCheckBox::isChecked() const {
    return m_image->isToggled();
}

void TpCheckBox::setChecked(bool checked) {
    m_image->setToggled(checked);
    updateImage();
}

void TpCheckBox::toggle() {
    m_image->setToggled(!m_image->isToggled());
    updateImage();
}

void TpCheckBox::updateImage() {
    if (TpPanImageItemRep* rep = m_image->imageRep()) {
        rep->setState(isChecked() ? 2 : 0);
    }
    if (m_owner != nullptr) {
        m_owner->redrawItem(m_image.get(), true, false);
    }
}

bool TpCheckBox::acceptHit(omUI::WindowHitContext& context) {
    const bool hit = omUI::WindowLayout::hitTest(context);
    if (hit) {
        context.setContinueFlag(false);
    }
    return hit;
}

bool TpCheckBox::handleMouse(omUI::MouseEvent& event) {
    if (!event.isButtonRelease()) {
        return true;
    }
    if (event.clickCount() == 2) {
        onDoubleClicked();
        doubleClickedCallbacks.emitUInt(std::uint32_t(m_id));
    } else {
        toggle();
        toggledCallbacks.emitUInt(std::uint32_t(m_id));
    }
    return true;
}
