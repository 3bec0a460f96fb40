#pragma once
// The gallery: a list of image files shown as a grid of framed thumbnails, each frame changing with its
// item's state (normal, highlighted under the pointer, selected, disabled). TpGalleryController keeps the
// items, the chosen name and the answer of a gallery window; TpGalleryImage draws the grid (five columns
// of 152-pixel cells, 24 pixels from the top-left corner) into an image it is given; the icon generator
// frames thumbnails with nine-part frame pictures. Nothing in the program makes a gallery yet: no window
// of it exists, and its file browser cancels every question. Main thread only.

#include <array>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "Base/ReferenceCount.h"
#include "Base/String.h"
#include "Canvas/MarkingMenus/HotRegion.h"
#include "UI/Dialogs/Files/FileBrowser.h"
#include "UI/Panes/ToolPane/FourStateImage.h"

class ilImage;
class ilKVMemoryImg;

// What a gallery asks when a name is typed: whether it is acceptable.
class TpGalleryNameValidator {
public:
    virtual ~TpGalleryNameValidator() = default;
    virtual bool isAcceptable(const omString::IString& name, int32_t flags) = 0;
};

class TpGalleryController {
public:
    using Texts = std::pair<omString::IString, omString::IString>;  // name, detail text

    explicit TpGalleryController(void* owner) : m_owner(owner) {}
    virtual ~TpGalleryController() = default;

    // The window's operations: show in a mode, close with a code, one nothing calls, show a detail text,
    // set the window's flag, take a committed name.
    virtual bool show(int32_t mode, int32_t a, int32_t b, int32_t c) = 0;
    virtual void close(int32_t code) = 0;
    virtual void reserved() = 0;
    virtual void showText(const omString::IString& text) = 0;
    virtual void setWindowFlag(bool flag) = 0;
    virtual void takeName(const omString::IString& name) = 0;

    void addItem(const omString::IString& path, const Texts& texts);
    // With the flag set: the item's name becomes the current name (a path not known gets empty texts),
    // the window's flag is set and the detail text shown.
    void selectItem(const omString::IString& path, bool flag);
    // An acceptable name clears the window's flag and the current name; another sets the flag.
    void checkName(TpGalleryNameValidator& validator, const omString::IString& name, int32_t flags);
    // Stores the mode and shows the window; the answer after it was shown, else 0.
    int32_t showGallery(int32_t mode, int32_t a, int32_t b, int32_t c);
    // The three actions close the window with 1 and answer 3, 4 and 1.
    void firstAction();
    void secondAction();
    void thirdAction();
    // Closes with 0, the answer kept.
    void cancel();
    // Hands the current name to the window.
    void commit();
    void clearItems();

    void* owner() const { return m_owner; }
    const std::vector<omString::IString>& paths() const { return m_paths; }
    const std::map<omString::IString, Texts>& itemTexts() const { return m_itemTexts; }
    const omString::IString& currentName() const { return m_currentName; }
    int32_t answer() const { return m_answer; }
    int32_t mode() const { return m_mode; }
    bool flag() const { return m_flag; }

private:
    void* m_owner;
    std::vector<omString::IString> m_paths;
    std::map<omString::IString, Texts> m_itemTexts;
    omString::IString m_currentName;
    int32_t m_answer = 0;
    int32_t m_mode = 0;
    bool m_flag = true;
};

// The region of the grid a window shows, in logical pixels.
struct TpGalleryViewport {
    int32_t left = 0, top = 0, right = 0, bottom = 0, width = 0, height = 0;
    bool operator==(const TpGalleryViewport&) const = default;
};

class TpGalleryImage : public TpIconImage {
public:
    struct Item {
        omString::IString path;
        om::RefPtr<ilImage> thumbnail;
        int32_t x = 0, y = 0;  // logical pixels, top-left origin
        int32_t reserved = 0;
        int32_t width = 0, height = 0;
        int32_t flag = 1;
    };

    TpGalleryImage(TpGalleryController* controller, float scale);
    ~TpGalleryImage() override;

    // A state change of a button: the picture is drawn again.
    void update(int32_t value) override;
    virtual void invalidate() { m_dirty = true; }

    // The image drawn into: the picture is laid over its pixels (an in-memory four-channel image).
    void setTargetImage(ilImage* image);
    // Reads the thumbnails of the controller's paths; unreadable files are left out.
    void loadItems();
    void setViewport(const TpGalleryViewport& viewport);
    ilKVMemoryImg* picture() const { return m_picture.get(); }
    // Draws the grid when anything changed, else answers the picture as it is.
    ilKVMemoryImg* draw(const TpGalleryViewport& viewport);

    TpFourStateImage* itemAt(int32_t x, int32_t y);
    TpFourStateImage* buttonForId(int32_t id);
    const Item* itemRecord(int32_t index) const;
    int32_t itemCount() const { return int32_t(m_items.size()); }

    void setHovered(TpFourStateImage* button);
    void setSelected(TpFourStateImage* button);
    void setItemEnabled(TpFourStateImage* button, bool enabled);
    void setItemSelected(TpFourStateImage* button, bool selected);
    void setCurrentName(const omString::IString& name) { m_currentName = name; }
    int32_t selectedIndex() const { return m_selectedIndex; }
    bool isDirty() const { return m_dirty; }
    // Draws made since creation (each one that did not answer the unchanged picture).
    int32_t drawCount() const { return m_drawCount; }

    int32_t contentWidth() const;
    int32_t minimumHeight() const;
    int32_t contentHeight() const;

    // The high-resolution variant of a path: "@2x" before the file name's extension (at its end when it
    // has none).
    static omString::IString highResolutionPath(const omString::IString& path);

private:
    void buildButtons();

    om::RefPtr<ilImage> m_target;
    om::RefPtr<ilKVMemoryImg> m_picture;
    omString::IString m_currentName;
    bool m_dirty = true;
    int32_t m_selectedIndex = -1;
    TpFourStateImage* m_hovered = nullptr;
    TpFourStateImage* m_selected = nullptr;
    TpGalleryViewport m_lastViewport;
    omHotRegion m_hotRegion;
    std::vector<std::unique_ptr<TpFourStateImage>> m_buttons;
    std::map<int32_t, TpFourStateImage*> m_buttonMap;
    TpGalleryController* m_controller;
    std::vector<Item> m_items;
    float m_scale;
    int32_t m_drawCount = 0;
};

class TpGalleryIconGenerator {
public:
    enum State { kHighlight = 0, kSelected = 1, kNormal = 2 };
    static TpGalleryIconGenerator& instance();

    // A different scale releases the pieces and loads them for it.
    void setScale(float scale);
    float scale() const { return m_scale; }
    int32_t borderWidth() const { return int32_t(12 * m_scale); }
    int32_t pieceLength() const { return int32_t(128 * m_scale); }
    // The image framed for the state, a new four-channel image; a missing piece leaves its part empty.
    om::RefPtr<ilKVMemoryImg> frame(ilImage* image, State state);

private:
    TpGalleryIconGenerator();
    void loadPieces();

    float m_scale = 1.0f;
    // Per set (highlight, selected, normal): top, bottom, left, right, bottom-left, bottom-right,
    // top-left, top-right.
    om::RefPtr<ilImage> m_pieces[24];
};

// The gallery's file browser: every open and save question is answered as cancelled.
class TpGalleryFileBrowserControllerImpl final : public TpFileBrowserControllerImpl {
public:
    int openWithExtensions(const omString::IString& extensionList) override;
    int openDocument(bool includeAnimations) override;
    int saveDocument(bool saveACopy, TpSaveOptionController* saveOptions, bool isAnimation, bool exporting,
                     const TpFileBrowserExportSettings& exportSettings) override;
};
