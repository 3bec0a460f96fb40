#include "Toolkit/Core/Entity.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Toolkit/Core/DumpFile.h"
#include "Toolkit/Core/Errors.h"
#include "Toolkit/Core/Message.h"
#include "ToolkitTestSupport.h"

namespace {

using omUI::Entity;
using omUI::Message;
using toolkit_test::Listener;

class Widget : public Entity {};

TEST(EntityMessages, ListenersHearEachMessageBeforeSendReturns) {
    Widget widget;
    Listener first, second;
    first.listenTo(widget);
    second.listenTo(widget);
    widget.sendMessage(nullptr, Message::kValue);
    ASSERT_EQ(first.kinds, std::vector<int>{Message::kValue});
    EXPECT_EQ(second.kinds, std::vector<int>{Message::kValue});
    EXPECT_EQ(first.senders[0], &widget);
    EXPECT_TRUE(first.originals[0]);
}

TEST(EntityMessages, ForwardedMessagesCarryTheirCauseAndALoopThrowsCycleError) {
    Widget a, b;
    Listener listener;
    listener.listenTo(b);
    b.forwardMessagesOf(&a);

    Entity* causeSender = nullptr;
    struct CauseProbe : Entity {
        Entity** seen;
        void onMessage(const Message& m) { *seen = m.cause() != nullptr ? m.cause()->sender() : nullptr; }
    } probe;
    probe.seen = &causeSender;
    Entity::connectMessageCallback(b.messageCallbacks, &probe, &CauseProbe::onMessage);

    a.sendMessage(nullptr, Message::kName);
    ASSERT_EQ(listener.kinds, std::vector<int>{Message::kForward});
    EXPECT_EQ(listener.senders[0], &b);
    EXPECT_FALSE(listener.originals[0]);
    EXPECT_EQ(causeSender, &a) << "the forward's cause is the source's message";

    // A forwards B: A's change reaches B as a Forward, and B's forward back to A finds A in the chain.
    a.forwardMessagesOf(&b);
    EXPECT_THROW(a.sendMessage(nullptr, Message::kName), omUI::CycleError);

    Entity::stopForwarding(&b, &a);
    Entity::stopForwarding(&a, &b);
    Entity::stopForwarding(nullptr, &a);
    listener.kinds.clear();
    a.sendMessage(nullptr, Message::kName);
    EXPECT_TRUE(listener.kinds.empty());
}

TEST(EntityMessages, MessageChecksAndKindNames) {
    Widget a;
    EXPECT_THROW(Message(nullptr, Message::kValue), omUI::NullError);
    const Message first(&a, Message::kState);
    Widget b;
    const Message second(&b, &first, Message::kForward);
    EXPECT_EQ(&second.origin(), &first);
    EXPECT_EQ(&first.origin(), &first);
    EXPECT_THROW(Message(&a, &second, Message::kForward), omUI::CycleError);

    EXPECT_STREQ(Message::kindName(8), "Frame");
    EXPECT_STREQ(Message::kindName(0), "Forward");
    EXPECT_STREQ(Message::kindName(10), "Binding");
    EXPECT_THROW(Message::kindName(11), omUI::ImplError);
    EXPECT_THROW(Message::kindName(-1), omUI::ImplError);
}

// The destroyed callback runs while the entity is whole; afterwards nothing reaches it.
TEST(EntityLifetime, DestroyedCallbackSeesIntactFieldsAndADestroyedListenerIsNeverCalled) {
    struct Watcher {
        void onDestroyed(Entity* entity) {
            refs = entity->refCount();
            listeners = entity->messageCallbacks.count();
            alive = Entity::liveEntityCount();
        }
        int refs = -1, listeners = -1, alive = -1;
        CallbackList trackingCallbacks;
    } watcher;

    const int before = Entity::liveEntityCount();
    auto* watched = new Widget;
    watched->retain();
    omRTB::connect(watched->destroyedCallbacks, &watcher, &Watcher::onDestroyed);
    Listener bystander;
    bystander.listenTo(*watched);
    EXPECT_EQ(Entity::liveEntityCount(), before + 2);
    watched->release();
    EXPECT_EQ(watcher.refs, 0);
    EXPECT_EQ(watcher.listeners, 1);
    EXPECT_EQ(watcher.alive, before + 2) << "the counter goes down after the callbacks";
    EXPECT_EQ(Entity::liveEntityCount(), before + 1);

    Widget emitter;
    int heard = 0;
    {
        struct Counter : Entity {
            int* heard;
            void onMessage(const Message&) { ++*heard; }
        } listener;
        listener.heard = &heard;
        Entity::connectMessageCallback(emitter.messageCallbacks, &listener, &Counter::onMessage);
        emitter.sendMessage(nullptr, Message::kValue);
    }
    EXPECT_EQ(emitter.messageCallbacks.count(), 0);
    emitter.sendMessage(nullptr, Message::kValue);
    EXPECT_EQ(heard, 1);
}

// References taken and dropped on eight threads: exactly one destruction each, counter back to its start.
TEST(EntityLifetime, ReferencesOnEightThreadsLeaveTheLiveCounterAtItsStart) {
    const int before = Entity::liveEntityCount();
    constexpr int kEntities = 64;
    constexpr int kThreads = 8;
    std::vector<om::RefPtr<Widget>> shared;
    for (int i = 0; i < kEntities; ++i) {
        shared.emplace_back(new Widget);
    }
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // Each thread owns copies of every holder and drops them at its own pace: the last holder of an
        // entity is whichever thread gets there last.
        threads.emplace_back([copies = shared]() mutable {
            for (int round = 0; round < 200; ++round) {
                for (auto& holder : copies) {
                    om::RefPtr<Widget> extra = holder;
                }
            }
            for (auto& holder : copies) {
                holder.reset();
            }
        });
    }
    shared.clear();
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(Entity::liveEntityCount(), before);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string testFile(const char* name) {
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp != nullptr ? tmp : "/tmp") + "/" + name;
}

TEST(DumpFile, LinesNumberAndIndentAndARepeatedEntityNamesItsFirstLine) {
    const std::string path = testFile("toolkit-dump.txt");
    std::string type;
    {
        omUI::DumpFile dump;
        ASSERT_TRUE(dump.open(omString::IString(path.c_str(), omString::kUTF8Encoding)));
        om::RefPtr<Widget> widget(new Widget);
        type = widget->typeName().c_str();
        dump.print(0, "first\n");
        EXPECT_TRUE(widget->dump(dump, 3, nullptr));
        EXPECT_FALSE(widget->dump(dump, 1, "again"));
        dump.print(2, "no line end ");
        dump.print(0, "ends\n");
        EXPECT_EQ(dump.lineCount(), 4);
    }
    const std::string text = readFile(path);
    std::istringstream lines(text);
    std::string line0, line1, line2, line3;
    std::getline(lines, line0);
    std::getline(lines, line1);
    std::getline(lines, line2);
    std::getline(lines, line3);
    EXPECT_EQ(line0, "00000: first");
    EXPECT_NE(type.find("Widget"), std::string::npos) << type;
    ASSERT_EQ(line1.rfind("00001: |   | entity " + type + " (refs = 1, ptr = 0x", 0), 0u) << line1;
    EXPECT_EQ(line1.find("0x0x"), std::string::npos);
    const std::string address = line1.substr(line1.find("0x"), 2 + 2 * sizeof(void*));
    EXPECT_EQ(line1, "00001: |   | entity " + type + " (refs = 1, ptr = " + address + ")");
    EXPECT_EQ(line2, "00002: | entity " + type + " \"again\" (refs = 1, ptr = " + address + ") written on line 1");
    EXPECT_EQ(line3, "00003: |   no line end 00003: ends");
}

TEST(DumpFile, HeaderAndFailedOpen) {
    const std::string path = testFile("toolkit-dump-header.txt");
    {
        omUI::DumpFile dump;
        ASSERT_TRUE(dump.open(omString::IString(path.c_str(), omString::kUTF8Encoding)));
        dump.writeHeader();
    }
    const std::string text = readFile(path);
    EXPECT_EQ(text.rfind("00000: " + std::string(48, '-') + "\n00001: omUI dump file at: ", 0), 0u) << text;
    ASSERT_GE(text.size(), 9u);
    EXPECT_EQ(text.substr(text.size() - 9), "\n00002: \n");

    omUI::DumpFile missing;
    EXPECT_FALSE(missing.open(u"/nonexistent-folder/dump.txt"));
    EXPECT_FALSE(missing.isOpen());
    missing.print(0, "nothing\n");  // no stream: no effect
    EXPECT_EQ(missing.lineCount(), 0);
}

}  // namespace
