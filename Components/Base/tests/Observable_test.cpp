#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Base/Observable.h"

namespace {

struct Recorder : Observer {
    Recorder(std::string n, std::vector<std::string>& log) : name(std::move(n)), log(log) {}
    void update(Observable*) override {
        log.push_back(name);
        if (onUpdate)
            onUpdate();
    }
    void observableDestroyed(Observable*) override { log.push_back("~" + name); }
    std::string name;
    std::vector<std::string>& log;
    std::function<void()> onUpdate;
};

TEST(Observable, NotifiesInOrderAndSkipsRemovedObservers) {
    std::vector<std::string> log;
    Recorder a("a", log), b("b", log), c("c", log), late("late", log);
    Observable subject;  // destroyed first: it tells its observers while they still exist
    subject.addObserver(&a);
    subject.addObserver(&b);
    subject.addObserver(&c);
    // a removes itself and c, then adds another: a is updated once, c not at all, the newcomer next time.
    a.onUpdate = [&] {
        subject.removeObserver(&a);
        subject.removeObserver(&c);
        subject.addObserver(&late);
    };
    subject.notifyObservers();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
    log.clear();
    subject.notifyObservers();
    EXPECT_EQ(log, (std::vector<std::string>{"b", "late"}));
    subject.removeObserver(&c);  // not registered: nothing
}

TEST(Observable, DestructionTellsEveryObserver) {
    std::vector<std::string> log;
    Recorder a("a", log), b("b", log);
    {
        Observable subject;
        subject.notifyObservers();  // no list yet
        subject.addObserver(&a);
        subject.addObserver(&b);
        subject.addObserver(&a);  // no duplicate check
    }
    EXPECT_EQ(log, (std::vector<std::string>{"~a", "~b", "~a"}));
}

}  // namespace
