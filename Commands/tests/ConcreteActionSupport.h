#pragma once
// Helpers of the concrete-action tests: property dictionaries built in one line, a dictionary described
// as one text (keys in order, numbers with their kind, arrays element by element), actions made by type
// name through the registry, and a recording written to a file, read back and played with the test clock.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ActionTestSupport.h"
#include "Commands/Actions/Action.h"
#include "Commands/Actions/ActionRecorder.h"
#include "Commands/Actions/ActionRecordingFile.h"
#include "XML/ValueTree.h"

namespace acttest {

inline omString::IString wide(const std::string& text) {
    return omString::IString(text.c_str(), omString::kUTF8Encoding);
}

// A dictionary built in one expression; the caller owns it (held in a unique_ptr by dict()).
struct Dict {
    omDictionary* d = new omDictionary();

    Dict& i(const char* key, int32_t v) { return set(key, new omNumberValue(v)); }
    Dict& u(const char* key, uint32_t v) { return set(key, new omNumberValue(v)); }
    Dict& r(const char* key, double v) { return set(key, new omNumberValue(v)); }
    Dict& b(const char* key, bool v) { return set(key, new omNumberValue(v)); }
    Dict& s(const char* key, const char* v) { return set(key, new omStringValue(wide(v))); }
    Dict& ra(const char* key, std::vector<double> values) {
        auto* array = new omArray();
        for (double v : values)
            array->append(new omNumberValue(v));
        return set(key, array);
    }
    Dict& ia(const char* key, std::vector<int32_t> values) {
        auto* array = new omArray();
        for (int32_t v : values)
            array->append(new omNumberValue(v));
        return set(key, array);
    }
    Dict& set(const char* key, omValue* value) {
        d->setValueForKey(wide(key), value);
        return *this;
    }
    std::shared_ptr<omDictionary> get() {
        omDictionary* out = d;
        d = nullptr;
        return std::shared_ptr<omDictionary>(out, [](omDictionary* p) { p->release(); });
    }
};

inline std::string describe(const omValue* value) {
    if (value == nullptr)
        return "null";
    if (const auto* n = dynamic_cast<const omNumberValue*>(value)) {
        static const char* kinds[] = {"bool", "real", "int", "uint"};
        char text[64];
        const bool integer = n->kind() == omNumberValue::Signed || n->kind() == omNumberValue::Unsigned;
        std::snprintf(text, sizeof text, integer ? "%s:%.0f" : "%s:%.9g", kinds[n->kind()], n->doubleValue());
        return text;
    }
    if (const auto* s = dynamic_cast<const omStringValue*>(value))
        return "\"" + std::string(s->string().asUTF8()) + "\"";
    if (const auto* a = dynamic_cast<const omArray*>(value)) {
        std::string text = "[";
        for (int32_t i = 0; i < a->count(); ++i)
            text += (i != 0 ? " " : "") + describe(a->valueAt(i));
        return text + "]";
    }
    if (const auto* image = dynamic_cast<const omImageValue*>(value))
        return image->image() != nullptr ? "image" : "no image";
    if (const auto* d = dynamic_cast<const omDictionary*>(value)) {
        std::string text = "{";
        for (omDictionary::Iterator it(*d); !it.atEnd(); it.next())
            text += std::string(it.key().asUTF8()) + "=" + describe(it.value()) + "; ";
        return text + "}";
    }
    return "?";
}

// The action's written properties as text; "none" for a null dictionary.
inline std::string written(const omAction& action) {
    omDictionary* properties = action.writeProperties();
    if (properties == nullptr)
        return "none";
    properties->retain();
    const std::string text = describe(properties);
    properties->release();
    return text;
}

// A new action of the registered type, read from the dictionary (none: the registry defaults).
inline std::unique_ptr<omAction> make(const char* typeName, const omDictionary* properties = nullptr) {
    omActionEventList none;
    return std::unique_ptr<omAction>(omActionRegistry::instance().create(typeName, properties, none));
}

// A private folder, removed with its files.
struct TempDir {
    std::string path;
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qs-actions-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr)
            path = pattern;
    }
    ~TempDir() {
        if (!path.empty())
            std::filesystem::remove_all(path);
    }
    std::string file(const std::string& name) const { return path + "/" + name; }
};

// The recorder's recording written to a file and read back in its place, so that what plays is only what
// the recorded properties carry. The archive form also holds image values.
inline void reloadRecording(const TempDir& folder, const char* name = "recording.zip") {
    omString::IString error;
    const omString::IString path = wide(folder.file(name));
    ASSERT_TRUE(saveRecordingFile(path, &error)) << error.asUTF8();
    ASSERT_TRUE(loadRecordingFile(path, &error)) << error.asUTF8();
}

// Plays the recorder's recording; the number of actions that reported failure.
inline int play() {
    omPlaybackResult result;
    omActionRecorder::instance().play(result);
    return result.failures;
}

// Submits the actions (performed) while recording, then stops; the recording holds them.
inline void record(std::vector<omAction*> actions) {
    omActionRecorder& recorder = omActionRecorder::instance();
    recorder.startRecording();
    for (omAction* action : actions) {
        // Made before the recording started, as the caller built the list.
        action->setStartTime(recorder.clock());
        recorder.submit(action, true);
    }
    recorder.stopRecording();
}

}  // namespace acttest
