/*
 * Turns gesture and scroll events into property dictionaries and back, and prints them to the
 * "actions" debug channel. The selection, warp, crop and transform events inherit the reading and
 * writing of the simple event, so their dictionaries have the same three keys, and only the type
 * ids and the traced name tell them apart. Writer and reader share their keys, which have to
 * change together.
 */
#include "Commands/Actions/LayerStackEvents.h"

#include <cmath>

#include "Base/DebugOutput.h"
#include "Commands/Actions/EventProperties.h"
#include "XML/ValueTree.h"

using namespace omActionProperties;

namespace {

// Gives null both for a missing and for a disabled channel, so each trace method needs a single
// test before it formats anything.
omDebugTools::omDebugOutput* layerStackEventsTraceChannel() {
    omDebugTools::omDebugOutput* channel = omDebugTools::debugChannel("actions");
    return channel != nullptr && channel->isEnabled() ? channel : nullptr;
}

}  // namespace

void TpSimpleFloatEvent::trace() const {
    if (omDebugTools::omDebugOutput* channel = layerStackEventsTraceChannel())
        channel->printf("\tTpSimpleFloatEvent{char type = %d, float x = %f, float y = %f}\n", int(kind), double(x),
                        double(y));
}

void TpSimpleFloatEvent::traceAs(const char* className) const {
    if (omDebugTools::omDebugOutput* channel = layerStackEventsTraceChannel())
        channel->printf("\t%s(TpSimpleFloatEvent) {char TpSimpleFloatEvent::type = %d, float TpSimpleFloatEvent::x = "
                        "%f, float TpSimpleFloatEvent::y = %f}\n",
                        className, int(kind), double(x), double(y));
}

omDictionary* TpSimpleFloatEvent::writeProperties() const {
    omDictionary* dictionary = new omDictionary();
    setInt(*dictionary, u"type", kind);
    setReal(*dictionary, u"x", x);
    setReal(*dictionary, u"y", y);
    return dictionary;
}

void TpSimpleFloatEvent::readProperties(const omDictionary& properties) {
    // The bounds are those of the 8-bit field, unlike the 32-bit bounds of the scroll event's
    // integers.
    readInt(properties, u"type", INT8_MIN, INT8_MAX, kind);
    readFloat(properties, u"x", x);
    readFloat(properties, u"y", y);
}

void TpScrollEvent::trace() const {
    if (omDebugTools::omDebugOutput* channel = layerStackEventsTraceChannel())
        channel->printf("\tTpScrollEvent{int orientation = %d, int hitPart = %d, float position = %f}\n",
                        int(orientation), int(hitPart), double(position));
}

omDictionary* TpScrollEvent::writeProperties() const {
    omDictionary* dictionary = new omDictionary();
    setInt(*dictionary, u"orientation", orientation);
    setInt(*dictionary, u"hitPart", hitPart);
    setReal(*dictionary, u"position", position);
    setReal(*dictionary, u"timeStamp", seconds);
    return dictionary;
}

void TpScrollEvent::readProperties(const omDictionary& properties) {
    readInt(properties, u"orientation", INT32_MIN, INT32_MAX, orientation);
    readInt(properties, u"hitPart", INT32_MIN, INT32_MAX, hitPart);
    readFloat(properties, u"position", position);
    // The time goes through a local and is set only when the read succeeds, so a dictionary
    // without the key keeps the event's earlier time.
    double time = 0;
    if (readDouble(properties, u"timeStamp", time))
        setTime(time);
}
