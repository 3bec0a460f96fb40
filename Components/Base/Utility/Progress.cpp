#include "Base/Utility/Progress.h"

#include <algorithm>

namespace omUtil {

namespace {

class RootProgress final : public Progress::Impl {
public:
    explicit RootProgress(Progress* owner) : Impl(nullptr, 1), m_owner(owner) {}

    void setValue(double value) override {
        m_value = std::min(1.0, value);
        progress.emitArgs<Progress*>(m_owner);
    }
    void advance(double increment) override { setValue(m_value + increment); }
    double value() const override { return m_value; }
    CallbackList& progressCallbacks() override { return progress; }
    CallbackList& finishedCallbacks() override { return finished; }
    CallbackList& messageCallbacks() override { return messages; }
    CallbackList& cancelledCallbacks() override { return cancelled; }
    CallbackList& cancelPollCallbacks() override { return cancelPoll; }
    void cancel() override {
        m_cancelled = true;
        cancelled.emitArgs<Progress*>(m_owner);
    }
    bool isCancelled() override {
        if (!m_cancelled) {
            cancelPoll.emitArgs<Progress*>(m_owner);
        }
        return m_cancelled;
    }
    void setMessage(const char* text) override {
        m_message = text;
        messages.emitArgs<Progress*>(m_owner);
    }
    const omString::CString& message() const override { return m_message; }
    void finish() override {
        finished.emitArgs<Progress*>(m_owner);
        m_finished = true;
    }

    // The owner is going away while sub-ranges still report into this root.
    void forgetOwner(const Progress* owner) {
        if (m_owner == owner) {
            m_owner = nullptr;
        }
    }

private:
    Progress* m_owner;  // not retained
    bool m_cancelled = false;
    omString::CString m_message;
    CallbackList progress;
    CallbackList finished;
    CallbackList messages;
    CallbackList cancelled;
    CallbackList cancelPoll;
};

// Everything but the value walk is the root's.
class SubProgress final : public Progress::Impl {
public:
    SubProgress(Impl* parent, double weight) : Impl(parent, weight) {}

    void setValue(double value) override { carry(value - m_value); }
    void advance(double increment) override { carry(increment); }
    double value() const override { return m_root->value(); }
    CallbackList& progressCallbacks() override { return m_root->progressCallbacks(); }
    CallbackList& finishedCallbacks() override { return m_root->finishedCallbacks(); }
    CallbackList& messageCallbacks() override { return m_root->messageCallbacks(); }
    CallbackList& cancelledCallbacks() override { return m_root->cancelledCallbacks(); }
    CallbackList& cancelPollCallbacks() override { return m_root->cancelPollCallbacks(); }
    void cancel() override { m_root->cancel(); }
    bool isCancelled() override { return m_root->isCancelled(); }
    void setMessage(const char* text) override { m_root->setMessage(text); }
    const omString::CString& message() const override { return m_root->message(); }
    // Moves the parent chain to the end of this range, unless some level is finished already.
    void finish() override {
        if (!chainFinished()) {
            setValue(1);
        }
        m_finished = true;
    }
};

}  // namespace

Progress::Impl::Impl(Impl* parent, double weight)
    : m_parent(parent), m_root(parent != nullptr ? parent->m_root : this), m_weight(weight) {}

double Progress::Impl::advanceLevel(double increment) {
    m_value = std::min(1.0, m_value + increment);
    return increment * m_weight;
}

void Progress::Impl::carry(double increment) {
    Impl* level = this;
    while (level->m_parent) {
        increment = level->advanceLevel(increment);
        level = level->m_parent.get();
    }
    level->setValue(level->m_value + increment);
}

bool Progress::Impl::chainFinished() const {
    for (const Impl* level = this; level != nullptr; level = level->m_parent.get()) {
        if (level->m_finished) {
            return true;
        }
    }
    return false;
}

Progress::Progress() : m_impl(new RootProgress(this)) {}

Progress::~Progress() {
    m_impl->finish();
    if (auto* root = dynamic_cast<RootProgress*>(m_impl.get())) {
        root->forgetOwner(this);
    }
}

void Progress::attachSubProgress(double weight, Progress& target) {
    target.m_impl->finish();
    target.m_impl = new SubProgress(m_impl.get(), weight);
}

}  // namespace omUtil
