// The property tables of the concrete actions: every registered type reads each of its keys and writes it
// back with the same kind, the registry's creator gives the defaults of the tables, numbers of another kind
// are converted (clamped, negatives to 0), keys are case-sensitive, and the special readings and writings
// of colours, resolution units, source lists and optional keys.

#include <functional>

#include "Commands/Actions/FileActions.h"
#include "Commands/Actions/RecorderServices.h"
#include "ConcreteActionSupport.h"
#include "Image/Memory/KVMemoryImg.h"

namespace {

using acttest::describe;
using acttest::Dict;
using acttest::make;
using acttest::written;

// Keys shared by the save, export, new and open actions. Each call builds a new dictionary, which
// the callers extend with keys of their own.
Dict fileKeys() {
    return Dict().s("fileToSave", "/tmp/out.tif").b("okToFlatten", true).b("saveAsCopy", true);
}
// The resolution and its unit have to be given together: without a known unit the resolution is
// not written back, and the round trip would lose a key. The same holds for width and height,
// which are written only as a pair.
Dict newKeys() {
    return fileKeys()
        .i("saveAnswer", 1)
        .i("canvasWidth", 640)
        .i("canvasHeight", 480)
        .r("canvasResolution", 300)
        .s("canvasResolutionUnit", "pixels/cm");
}

// Size and pixels do not matter to the result, because describe() writes only "image" or "no
// image". The round trip therefore checks that the image is present, not what it shows.
omValue* imageValue() {
    om::RefPtr<ilImage> image(new ilKVMemoryImg(4, 3, 1, 4, ilUChar, ilInterleaved));
    return new omImageValue(image.get());
}

// Copying a Dict copies its raw pointer, and Dict has no destructor, so the temporaries that build
// the table release nothing. The dictionary is handed over once, by get(), which also clears the
// pointer; a second get() on the same row would give null.
struct RoundTrip {
    const char* type;
    Dict keys;
};

// What a recording holds, read and written again, is what it held: every key with its kind and value.
TEST(ConcreteActionProperties, EveryKeyReadsAndWritesBackWithItsKind) {
    // Where RegistryDefaults lists a default for a key, the value here differs from it, so a key
    // that is not read shows up as a mismatch. Keep to that when adding rows: a value equal to the
    // default would pass even if the key were ignored. FloodFill has no keys but still writes an
    // empty dictionary, described as "{}", unlike the actions of the next test, which write
    // "none".
    RoundTrip cases[] = {
        {"SaveFileAs", fileKeys()},
        {"SaveFile", fileKeys()},
        {"ExportFile", fileKeys()},
        {"FileNew", newKeys()},
        {"ImportImages", newKeys()},
        {"FileNext", newKeys().i("distance", 3)},
        {"FilePrev", newKeys().i("distance", 2)},
        {"OpenFile", newKeys()
                         .s("fileToOpen", "/tmp/in \xc3\xa9.tif")
                         .b("openAsReadOnly", true)
                         .b("openAsTemplate", true)},
        {"AddImage", Dict().s("filePath", "/tmp/picture.png")},
        {"LayersEditorOperation", Dict()
                                      .i("operation", 592)
                                      .s("textRtf", "{\\rtf1 x}")
                                      .ia("layerIndex", {2, 3})
                                      .i("LayerStackHandle", 0)},
        {"RenameLayer", Dict()
                            .b("textVisible", true)
                            .b("thumbnailVisible", true)
                            .s("layerText", "Ink")
                            .set("layerImage", imageValue())
                            .i("layerIndex", 2)},
        {"ReorderLayers", Dict()
                              .i("sourceLayerCount", 2)
                              .i("layer1", 3)
                              .i("layer2", 1)
                              .i("destinationLayerIndex", 2)
                              .i("movingLayerStatus", 4)},
        {"LayerTransparency",
         Dict().r("transparency", 0.25).ra("oldTransparency", {1, 0.5}).ia("layerIndex", {1, 2})},
        {"TpSelectLayer", Dict().i("ShiftSelectLayerIndex", 2)},
        {"TpToggleSelectLayer", Dict().i("LayerIndex", 2).i("LayerStackHandle", 0)},
        {"ChangeLayer", Dict()
                            .b("makeCurrent", false)
                            .i("layerIndex", 2)
                            .i("oldLayerIndex", 1)
                            .i("oldLayerStackHandle", 0)
                            .i("currentLayerStackHandle", 1)},
        {"ChangeBackground", Dict()
                                 .b("oldState", true)
                                 .u("oldColor", 0xFF102030u)
                                 .b("newState", true)
                                 .u("newColor", 0x80FFFFFFu)},
        {"FlipPivot", Dict().b("horizontal", false)},
        {"RotatePivot", Dict().b("rotateRight", false)},
        {"CanvasSize", Dict().i("width", 800).i("height", 600).i("anchorX", -1).i("anchorY", 1)},
        {"ImageSize",
         Dict().i("width", 800).i("height", 600).r("resolution", 150).s("resolutionUnit", "pixels/mm")},
        {"GrowCanvas", Dict().i("dy", 120)},
        {"ImageColor", Dict().i("type", 2).r("parm1", 0.25).r("parm2", -0.5).r("parm3", 12).b("parm4", true)},
        {"FlipCanvas", Dict().b("flipVertical", false).b("flipLayerOnly", true)},
        {"RotateCanvas", Dict().b("rotateRight", false)},
        {"Copy", Dict().b("copyShallow", false)},
        {"Nub", Dict().b("isNub", true).b("isFullScreen", true).b("isLeftHanded", true)},
        {"DisplayEditors", Dict().i("whichEditor", 4).b("show", false)},
        {"ChangeBrush", Dict().u("brushType", 12).i("flags", 1)},
        {"LastBrush", Dict().b("toggleBrush", true)},
        {"FlipBrush", Dict().b("flipToEraser", true)},
        {"ChangeColor", Dict().ra("color", {1, 0.5, 0, 0.25})},
        {"FloodFill", Dict()},
        {"ChangeFloodFillSampleOption", Dict().b("useAllLayer", true)},
        {"ChangeFloodFillTolerance", Dict().i("tolerance", 40)},
        {"SolidFillAction", Dict()
                                .i("seedX", 5)
                                .i("seedY", -7)
                                .i("tolerance", 9)
                                .ra("fillColor", {0.25, 0.5, 0.75, 1})
                                .b("useAllLayer", true)},
        {"Symmetry", Dict()
                         .i("ActionType", 0x6)
                         .r("CenterX", 10.5)
                         .r("CenterY", 20.25)
                         .b("CenterByDefault", true)
                         .b("XSymmetry", true)
                         .b("YSymmetry", true)
                         .b("StopAtCenter", true)
                         .b("Locked", true)
                         .b("Visible", false)
                         .b("Radial", true)
                         .b("Free", false)
                         .i("Sectors", 9)},
    };
    // Taken by non-const reference because get() clears the pointer inside the row.
    for (RoundTrip& c : cases) {
        std::shared_ptr<omDictionary> keys = c.keys.get();
        std::unique_ptr<omAction> action = make(c.type, keys.get());
        ASSERT_NE(action, nullptr) << c.type;
        EXPECT_STREQ(action->typeName().c_str(), c.type);
        // The whole dictionaries are compared as text, so a key that is written without having
        // been read fails just like a lost one. The kind is part of the text: a flag that came
        // back as int:1 instead of bool:1 would not match. The order in which a row adds its keys
        // has no effect, since describe() walks them in key order.
        EXPECT_EQ(written(*action), describe(keys.get())) << c.type;
    }
}

// These types return a null dictionary from writeProperties(), which written() reports as "none".
// An empty dictionary would read "{}" and fail here.
TEST(ConcreteActionProperties, ActionsWithoutPropertiesWriteNone) {
    for (const char* type : {"Clear", "Cut", "ActualSize", "ZoomToFit", "GradientFillReverseOption"}) {
        std::unique_ptr<omAction> action = make(type);
        ASSERT_NE(action, nullptr) << type;
        EXPECT_EQ(written(*action), "none") << type;
    }
}

// One row checks one key of an action made without a dictionary, so a type may have several rows,
// and keys without a row are not checked by this test.
struct Default {
    const char* type;
    const char* key;
    const char* value;  // as described, "absent" when not written
};

// The registry's creator builds each class with the defaults of its table.
TEST(ConcreteActionProperties, RegistryDefaults) {
    // Values are in the notation of describe(). 4294967295 for brushType is the largest 32-bit
    // unsigned value. The default colour of ChangeColor has three entries because an alpha of 1 is
    // left out, while fillColor is written with all four. ImportImages starts with a size of its
    // own, so its width and height are present where those of FileNew are absent.
    const Default cases[] = {
        {"SaveFileAs", "fileToSave", "\"\""},
        {"SaveFileAs", "okToFlatten", "bool:0"},
        {"FileNew", "saveAnswer", "int:0"},
        {"FileNew", "canvasWidth", "absent"},  // 0 x 0 is the document's default size
        {"FileNew", "canvasResolution", "absent"},
        {"FileNext", "distance", "int:1"},
        {"FilePrev", "distance", "int:1"},
        {"ImportImages", "canvasWidth", "int:1920"},  // a flipbook's size
        {"ImportImages", "canvasHeight", "int:1080"},
        {"OpenFile", "openAsTemplate", "bool:0"},
        {"LayersEditorOperation", "operation", "int:-1"},
        {"LayersEditorOperation", "LayerStackHandle", "int:-2"},
        {"RenameLayer", "layerIndex", "int:-1"},
        {"RenameLayer", "layerImage", "absent"},
        {"ReorderLayers", "sourceLayerCount", "int:0"},
        {"ReorderLayers", "destinationLayerIndex", "int:-1"},
        {"ReorderLayers", "movingLayerStatus", "int:0"},
        {"LayerTransparency", "transparency", "real:-1"},
        {"LayerTransparency", "layerIndex", "[]"},
        {"TpSelectLayer", "ShiftSelectLayerIndex", "int:-1"},
        {"TpToggleSelectLayer", "LayerIndex", "int:-1"},
        {"TpToggleSelectLayer", "LayerStackHandle", "int:-1"},
        {"ChangeLayer", "makeCurrent", "bool:1"},
        {"ChangeLayer", "layerIndex", "int:-1"},
        {"ChangeLayer", "currentLayerStackHandle", "int:-2"},
        {"ChangeBackground", "newColor", "uint:0"},
        {"FlipPivot", "horizontal", "bool:1"},
        {"RotatePivot", "rotateRight", "bool:1"},
        {"CanvasSize", "width", "int:0"},
        {"ImageSize", "resolutionUnit", "\"\""},
        {"GrowCanvas", "dy", "int:0"},
        {"ImageColor", "type", "int:-1"},
        {"FlipCanvas", "flipVertical", "bool:1"},
        {"FlipCanvas", "flipLayerOnly", "bool:0"},
        {"RotateCanvas", "rotateRight", "bool:1"},
        {"Copy", "copyShallow", "bool:1"},
        {"Nub", "isNub", "bool:0"},
        {"DisplayEditors", "whichEditor", "int:-1"},
        {"DisplayEditors", "show", "bool:1"},
        {"ChangeBrush", "brushType", "uint:4294967295"},
        {"ChangeBrush", "flags", "int:0"},
        {"LastBrush", "toggleBrush", "bool:0"},
        {"FlipBrush", "flipToEraser", "bool:0"},
        {"ChangeColor", "color", "[real:0 real:0 real:0]"},
        {"ChangeFloodFillSampleOption", "useAllLayer", "bool:0"},
        {"ChangeFloodFillTolerance", "tolerance", "int:1"},
        {"SolidFillAction", "fillColor", "[real:0 real:0 real:0 real:0]"},
        {"Symmetry", "ActionType", "int:0"},
        {"Symmetry", "Visible", "bool:1"},
        {"Symmetry", "Locked", "bool:0"},
        {"Symmetry", "Sectors", "int:6"},
    };
    for (const Default& c : cases) {
        std::unique_ptr<omAction> action = make(c.type);
        ASSERT_NE(action, nullptr) << c.type;
        omDictionary* properties = action->writeProperties();
        // Has to stop the test, since a type that writes no properties returns null and the next
        // lines dereference it.
        ASSERT_NE(properties, nullptr) << c.type;
        properties->retain();
        const omValue* value = properties->valueForKey(acttest::wide(c.key));
        // Both branches are made std::string so that the comparison with the expected literal is
        // by characters. The value belongs to the dictionary, so it is described before the
        // release below.
        EXPECT_EQ(value != nullptr ? describe(value) : std::string("absent"), c.value)
            << c.type << " " << c.key;
        properties->release();
    }
}

// The key that is checked need not be one that was given: a row can read a list entry and check
// the count, or give nothing at all and check what the field became.
struct Reading {
    const char* type;
    Dict keys;
    const char* key;
    const char* value;  // as written back, "absent" when not written
};

// Conversion clamps and does not wrap: 1.0e12 read into a signed field gives 2147483647, and -5
// read into the unsigned brushType gives 0, not 4294967291. Fractions are cut off, so 99.9 gives
// 99. A number read into a flag is true when it is not 0, so 7 gives bool:1. Strings are not
// parsed: "3" for layerIndex leaves -1, and "false" for flipVertical leaves true.
TEST(ConcreteActionProperties, ReadingConvertsNumbersAndKeepsDefaultsForOtherKeys) {
    // In the source lists, entries 4, 0 and 2 lose the 0 and close up, so layer2 becomes 2 and the
    // count 2; a claimed count of 2000000000 with only layer1 present becomes 1. For colours,
    // 0.00005 snaps to 0 and 0.99995 to 1; an alpha snapped to 1 is then left out, which leaves
    // three entries. A fifth entry is ignored, and a fill colour given as two entries is filled up
    // with zeros. 0.2 comes back as 0.200000003 because the component is held as a float.
    Reading cases[] = {
        // Numbers of any kind, converted to the field's type.
        {"CanvasSize", Dict().r("width", 1.0e12), "width", "int:2147483647"},
        {"CanvasSize", Dict().r("width", -1.0e12), "width", "int:-2147483648"},
        {"CanvasSize", Dict().r("width", 99.9), "width", "int:99"},
        {"ChangeBrush", Dict().i("brushType", -5), "brushType", "uint:0"},
        {"ChangeBrush", Dict().r("brushType", 1.0e11), "brushType", "uint:4294967295"},
        {"FlipPivot", Dict().i("horizontal", 0), "horizontal", "bool:0"},
        {"ImageColor", Dict().i("parm4", 7), "parm4", "bool:1"},
        // Keys are case-sensitive; a value of another class leaves the default.
        {"CanvasSize", Dict().i("Width", 800), "width", "int:0"},
        {"FlipCanvas", Dict().s("flipVertical", "false"), "flipVertical", "bool:1"},
        {"ChangeLayer", Dict().s("layerIndex", "3"), "layerIndex", "int:-1"},
        // The resolution unit by name in any letter case; anything else is none and hides the resolution.
        {"FileNew", Dict().r("canvasResolution", 72).s("canvasResolutionUnit", "PIXELS/CM"),
         "canvasResolutionUnit", "\"pixels/cm\""},
        {"FileNew", Dict().r("canvasResolution", 72).s("canvasResolutionUnit", "dpi"), "canvasResolution",
         "absent"},
        {"FileNew", Dict().r("canvasResolution", 72), "canvasResolution", "absent"},
        // The size is written only when both sides are set.
        {"FileNew", Dict().i("canvasWidth", 300), "canvasWidth", "absent"},
        {"ImageSize", Dict().s("resolutionUnit", "Pixels/Inch"), "resolutionUnit", "\"pixels/inch\""},
        // A missing string empties the field.
        {"OpenFile", Dict(), "fileToOpen", "\"\""},
        // Source lists: only positive entries, never more than the dictionary holds.
        {"ReorderLayers", Dict().i("sourceLayerCount", 3).i("layer1", 4).i("layer2", 0).i("layer3", 2),
         "layer2", "int:2"},
        {"ReorderLayers", Dict().i("sourceLayerCount", 3).i("layer1", 4).i("layer2", 0).i("layer3", 2),
         "sourceLayerCount", "int:2"},
        {"ReorderLayers", Dict().i("sourceLayerCount", 2000000000).i("layer1", 5), "sourceLayerCount",
         "int:1"},
        {"ReorderLayers", Dict().i("movingLayerStatus", 4), "movingLayerStatus", "int:4"},
        {"ReorderLayers", Dict().i("movingLayerStatus", 9), "movingLayerStatus", "int:0"},
        // Colours: snapped, alpha written only when it is not 1; the fill colour always has four.
        {"ChangeColor", Dict().ra("color", {1, 0.5, 0}), "color", "[real:1 real:0.5 real:0]"},
        {"ChangeColor", Dict().ra("color", {0.00005, 0.5, 0.99995, 0.99995}), "color",
         "[real:0 real:0.5 real:1]"},
        {"ChangeColor", Dict().ra("color", {0.2, 0.4, 0.6, 0.5, 0.9}), "color",
         "[real:0.200000003 real:0.400000006 "
         "real:0.600000024 real:0.5]"},
        {"SolidFillAction", Dict().ra("fillColor", {0.5, 1}), "fillColor", "[real:0.5 real:1 real:0 real:0]"},
        {"ChangeBackground", Dict().u("newColor", 0xFF0000FFu), "newColor", "uint:4278190335"},
    };
    // As in the round trip, the rows are not const because get() takes the dictionary out of them.
    for (Reading& c : cases) {
        // Holds the only reference this test keeps to the input, and releases it at the end of the
        // pass, after the action has been read and checked.
        std::shared_ptr<omDictionary> keys = c.keys.get();
        std::unique_ptr<omAction> action = make(c.type, keys.get());
        ASSERT_NE(action, nullptr) << c.type;
        omDictionary* properties = action->writeProperties();
        properties->retain();
        const omValue* value = properties->valueForKey(acttest::wide(c.key));
        // Compares what is written back, not the field itself, so "absent" can also mean that the
        // field was read but is held back by a rule, such as a resolution without a known unit.
        EXPECT_EQ(value != nullptr ? describe(value) : std::string("absent"), c.value)
            << c.type << " " << c.key;
        properties->release();
    }
}

}  // namespace

namespace {

// The fill function sets only the fields its case is about; the others keep the defaults of
// TpActionRequest and appear with those in the expected text.
struct Requested {
    const char* typeName;
    std::function<void(TpActionRequest&)> fill;
    // Null skips the comparison, as for FileNext, where only the type and the number of recorded
    // actions are checked.
    const char* written;  // the recorded action's properties
};

// The commands name an action and its constructor arguments; the recorder side builds it with them and
// records it.
class RequestTest : public RecorderFixture {};

TEST_F(RequestTest, RequestsBuildTheirActionsWithTheCommandsArguments) {
    // The expected texts list the keys in key order and include those the request left alone:
    // DisplayEditors sets only whichEditor, and show=bool:1 comes from the defaults. One request
    // field can feed different keys: for OpenFile, file ends up in fileToOpen while fileToSave
    // stays empty. The flags of ChangeBrush are set to true but recorded as int:1.
    const Requested cases[] = {
        {"FlipCanvas", [](TpActionRequest& r) { r.flipVertical = false, r.flipLayerOnly = true; },
         "{flipLayerOnly=bool:1; flipVertical=bool:0; }"},
        {"RotateCanvas", [](TpActionRequest& r) { r.rotateRight = false; }, "{rotateRight=bool:0; }"},
        {"Copy", [](TpActionRequest& r) { r.copyShallow = false; }, "{copyShallow=bool:0; }"},
        {"ImageColor", [](TpActionRequest& r) { r.type = 1, r.parm1 = 0.5f, r.parm4 = true; },
         "{parm1=real:0.5; parm2=real:0; parm3=real:0; parm4=bool:1; type=int:1; }"},
        {"Nub", [](TpActionRequest& r) { r.isNub = true, r.isLeftHanded = true; },
         "{isFullScreen=bool:0; isLeftHanded=bool:1; isNub=bool:1; }"},
        {"DisplayEditors", [](TpActionRequest& r) { r.whichEditor = 7; },
         "{show=bool:1; whichEditor=int:7; }"},
        {"ChangeBrush", [](TpActionRequest& r) { r.brushType = 10, r.flags = true; },
         "{brushType=uint:10; flags=int:1; }"},
        {"LastBrush", [](TpActionRequest& r) { r.toggleBrush = true; }, "{toggleBrush=bool:1; }"},
        {"ChangeColor",
         [](TpActionRequest& r) {
             // An alpha of 1 is not written, so the recorded colour has three entries.
             r.color = PaintColor{0, 0.5f, 1, 1};
         },
         "{color=[real:0 real:0.5 real:1]; }"},
        {"FileNext", [](TpActionRequest& r) { r.distance = 1; }, nullptr},
        {"SaveFileAs", [](TpActionRequest& r) { r.saveAsCopy = true; },
         "{fileToSave=\"\"; okToFlatten=bool:0; saveAsCopy=bool:1; }"},
        {"OpenFile",
         [](TpActionRequest& r) { r.file = omString::IString(u"/tmp/x.tif"), r.openAsTemplate = true; },
         "{fileToOpen=\"/tmp/x.tif\"; fileToSave=\"\"; okToFlatten=bool:0; openAsReadOnly=bool:0; "
         "openAsTemplate=bool:1; saveAnswer=int:0; saveAsCopy=bool:0; }"},
        {"ZoomToFit", [](TpActionRequest&) {}, "none"},
    };
    TpActionRecorderServices services;
    for (const Requested& c : cases) {
        SCOPED_TRACE(c.typeName);
        // Each pass starts a new recording, which drops the action of the pass before; otherwise
        // the size check below would fail from the second case on.
        recorder().startRecording();
        // Made anew for each case, so that fields set by one fill function do not leak into the
        // next request.
        TpActionRequest request;
        request.typeName = c.typeName;
        c.fill(request);
        services.submit(request);
        recorder().stopRecording();
        // Has to stop the test: the next line takes element 0, which does not exist if the request
        // was dropped.
        ASSERT_EQ(recorder().recorded().size(), 1u);
        const omAction& action = *recorder().recorded()[0];
        EXPECT_STREQ(action.typeName().c_str(), c.typeName);
        // The reference into the recording is used only within this pass, before the next
        // startRecording() empties it.
        if (c.written != nullptr) {
            EXPECT_EQ(written(action), c.written);
        }
    }
    // A gesture action is its tool's to make, and unknown names are dropped.
    recorder().startRecording();
    // Both names go into one recording. "Brush" is refused although it names an action, because
    // such an action is not built from a request; "NoSuchAction" has no type behind it.
    for (const char* name : {"Brush", "NoSuchAction"}) {
        TpActionRequest request;
        request.typeName = name;
        services.submit(request);
    }
    recorder().stopRecording();
    // Empty also depends on the restart above the loop, without which the ZoomToFit action of the
    // last case would still be there.
    EXPECT_TRUE(recorder().recorded().empty());
}

}  // namespace
