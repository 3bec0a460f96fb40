// Dialog templates: one XML file per dialog, read into DialogTemplate.
//
//   <dialog caption="Loop" width="186" height="94" font="MS Shell Dlg" size="8" style="popup caption">
//     <control id="1" class="Button" text="OK" x="76" y="73" width="50" height="14" style="defpushbutton"/>
//   </dialog>
//
// Style words are those of the element's kind (the dialog's, or the control class's, plus the
// window words every control takes); an unknown word makes the template malformed, so that a typing
// mistake never yields a silently different dialog.
#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>

#include <unordered_map>

#include "native/Constants.h"
#include "native/Dialogs.h"

namespace native {

namespace {

// Turns XML text into a DialogTemplate and refuses the whole input when an element, number or
// style word doesn't fit. loadDialogTemplate finds the resource and passes its bytes to
// parseDialogTemplate, which walks the tokens and gives the attributes of the dialog element to
// readDialog and those of each control to readControl. Both use readInt for bounded numbers and
// readStyle for style words, which are looked up in fixed tables. The result is built in a local
// and moved to the caller only at the end, so a failed parse leaves the caller's template as it
// was.
constexpr int kMaxUnits = 4096;
// The count is tested before a control is added, so 1024 controls are accepted and one more makes
// the template fail.
constexpr std::size_t kMaxControls = 1024;

using Words = std::unordered_map<std::string, DWORD>;

const Words& windowWords() {
    static const Words words{{"visible", WS_VISIBLE}, {"disabled", WS_DISABLED}, {"group", WS_GROUP},
                             {"tabstop", WS_TABSTOP}, {"border", WS_BORDER},     {"vscroll", WS_VSCROLL},
                             {"hscroll", WS_HSCROLL}};
    return words;
}

const Words& dialogWords() {
    static const Words words{{"popup", WS_POPUP},     {"child", WS_CHILD},           {"caption", WS_CAPTION},
                             {"sysmenu", WS_SYSMENU}, {"modalframe", DS_MODALFRAME}, {"center", DS_CENTER},
                             {"control", DS_CONTROL}, {"thickframe", WS_THICKFRAME}, {"setfont", DS_SETFONT}};
    return words;
}

// The same word can stand for different bits in different classes, such as center for Edit and
// Static, hence one table per class. The comparison is exact, so the name must have gone through
// canonicalClass. A class without a table, the progress bar included, gets the empty one and can
// use window words only.
const Words& classWords(const std::u16string& className) {
    static const Words button{{"pushbutton", BS_PUSHBUTTON},   {"defpushbutton", BS_DEFPUSHBUTTON},
                              {"checkbox", BS_CHECKBOX},       {"autocheckbox", BS_AUTOCHECKBOX},
                              {"radiobutton", BS_RADIOBUTTON}, {"autoradiobutton", BS_AUTORADIOBUTTON},
                              {"3state", BS_3STATE},           {"auto3state", BS_AUTO3STATE},
                              {"groupbox", BS_GROUPBOX},       {"ownerdraw", BS_OWNERDRAW}};
    static const Words edit{{"left", ES_LEFT},
                            {"center", ES_CENTER},
                            {"right", ES_RIGHT},
                            {"multiline", ES_MULTILINE},
                            {"password", ES_PASSWORD},
                            {"autovscroll", ES_AUTOVSCROLL},
                            {"autohscroll", ES_AUTOHSCROLL},
                            {"readonly", ES_READONLY},
                            {"number", ES_NUMBER}};
    static const Words label{{"left", SS_LEFT}, {"center", SS_CENTER}, {"right", SS_RIGHT}};
    static const Words combo{{"dropdown", CBS_DROPDOWN}, {"dropdownlist", CBS_DROPDOWNLIST}};
    static const Words trackbar{{"top", TBS_TOP}, {"vert", TBS_VERT}, {"both", TBS_BOTH}, {"noticks", TBS_NOTICKS}};
    static const Words none;
    if (className == u"Button")
        return button;
    if (className == u"Edit")
        return edit;
    if (className == u"Static")
        return label;
    if (className == u"ComboBox")
        return combo;
    if (className == u"msctls_trackbar32")
        return trackbar;
    return none;
}

// The built-in classes under their registered names, whatever the letter case in the file.
std::u16string canonicalClass(const QString& name) {
    static const char16_t* const known[] = {
        u"Button", u"Edit", u"Static", u"ComboBox", u"msctls_trackbar32", u"msctls_progress32"};
    for (const char16_t* k : known) {
        // "BUTTON" and "button" both come back as "Button", the spelling classWords compares with.
        // A name outside the list keeps its own spelling.
        if (name.compare(QString::fromUtf16(k), Qt::CaseInsensitive) == 0) {
            return k;
        }
    }
    return name.toStdU16String();
}

// Letter case and repeated spaces don't matter, and an empty text gives 0. The element's own words
// are searched before the window words, so they win if a key is in both. For an Edit, "Right
// tabstop" gives ES_RIGHT | WS_TABSTOP. style is written only when every word was known.
bool readStyle(const QString& text, const Words& own, DWORD* style) {
    DWORD bits = 0;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const std::string key = word.toLower().toStdString();
        auto it = own.find(key);
        if (it == own.end()) {
            it = windowWords().find(key);
            if (it == windowWords().end()) {
                return false;
            }
        }
        bits |= it->second;
    }
    *style = bits;
    return true;
}

// Both bounds are inclusive. An absent optional attribute succeeds and leaves *out alone, so the
// value already there stands; one that is present but malformed or out of range fails even when
// optional.
bool readInt(const QXmlStreamAttributes& attributes, const char* name, int low, int high, int* out,
             bool required) {
    if (!attributes.hasAttribute(QLatin1String(name))) {
        return !required;
    }
    bool ok = false;
    const int value = attributes.value(QLatin1String(name)).toInt(&ok);
    if (!ok || value < low || value > high) {
        return false;
    }
    *out = value;
    return true;
}

// className must be set before readStyle runs, since it selects the style table. The chain stops
// at the first failure and can leave the item half filled, so on false the caller must drop it.
bool readControl(const QXmlStreamAttributes& a, DialogItemTemplate* item) {
    const QString className = a.value(QLatin1String("class")).toString();
    if (className.isEmpty()) {
        return false;
    }
    item->className = canonicalClass(className);
    item->text = a.value(QLatin1String("text")).toString().toStdU16String();
    return readInt(a, "id", -1, 0xFFFF, &item->id, true) &&
           readInt(a, "x", -kMaxUnits, kMaxUnits, &item->x, true) &&
           readInt(a, "y", -kMaxUnits, kMaxUnits, &item->y, true) &&
           readInt(a, "width", 0, kMaxUnits, &item->cx, true) &&
           readInt(a, "height", 0, kMaxUnits, &item->cy, true) &&
           readStyle(a.value(QLatin1String("style")).toString(), classWords(item->className), &item->style);
}

// The font is written only if the attribute exists, and size is optional, so DialogTemplate's own
// values remain when they are absent. A missing caption becomes an empty one.
bool readDialog(const QXmlStreamAttributes& a, DialogTemplate* out) {
    out->caption = a.value(QLatin1String("caption")).toString().toStdU16String();
    if (a.hasAttribute(QLatin1String("font"))) {
        out->fontFace = a.value(QLatin1String("font")).toString().toStdU16String();
    }
    return readInt(a, "width", 1, kMaxUnits, &out->cx, true) &&
           readInt(a, "height", 1, kMaxUnits, &out->cy, true) &&
           readInt(a, "size", 1, 72, &out->pointSize, false) &&
           readStyle(a.value(QLatin1String("style")).toString(), dialogWords(), &out->style);
}

}  // namespace

bool parseDialogTemplate(const void* bytes, std::size_t size, DialogTemplate* out) {
    // The limit is 1048576 bytes, and an input of exactly that size still passes.
    if (bytes == nullptr || out == nullptr || size > (1u << 20)) {
        return false;
    }
    // fromRawData doesn't copy, so the caller's bytes must stay valid and unchanged until parsing
    // ends. The reader is local and keeps no hold on them after the return.
    QXmlStreamReader xml(
        QByteArray::fromRawData(static_cast<const char*>(bytes), static_cast<qsizetype>(size)));
    DialogTemplate result;
    bool seenDialog = false;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference) {
            return false;  // no entities: a template is plain data
        }
        if (token != QXmlStreamReader::StartElement) {
            // Only start elements carry data here; white space, comments and end tags are passed
            // over.
            continue;
        }
        // A second dialog element, or a control before the first dialog, falls through to the last
        // branch and fails. Comparing the qualified name with the local one turns away a dialog
        // element with a namespace prefix.
        if (xml.name() == QLatin1String("dialog") && !seenDialog && xml.qualifiedName() == xml.name()) {
            seenDialog = true;
            if (!readDialog(xml.attributes(), &result)) {
                return false;
            }
        } else if (xml.name() == QLatin1String("control") && seenDialog) {
            DialogItemTemplate item;
            if (result.items.size() >= kMaxControls || !readControl(xml.attributes(), &item)) {
                return false;
            }
            result.items.push_back(std::move(item));
        } else {
            return false;
        }
    }
    // The loop also ends when the reader hits an error, so hasError is what separates a broken or
    // cut-off document from a complete one.
    if (xml.hasError() || !seenDialog) {
        return false;
    }
    *out = std::move(result);
    return true;
}

bool loadDialogTemplate(HMODULE module, LPCWSTR name, DialogTemplate* out) {
    HRSRC resource = FindResource(module, name, RT_DIALOG);
    if (resource == nullptr) {
        return false;
    }
    // A null pointer from LoadResource needs no test here, as parseDialogTemplate refuses it.
    return parseDialogTemplate(LoadResource(module, resource), SizeofResource(module, resource), out);
}

}  // namespace native
