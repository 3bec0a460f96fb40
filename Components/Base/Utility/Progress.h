#pragma once
// omUtil::Progress: the progress of a long computation as a fraction from 0 to 1, with a message and
// a cancellation flag. A computation can hand a part of its range to a sub-computation, whose own
// 0-to-1 progress is scaled into that part. Value, listeners, message and cancellation always belong
// to the root of the chain; listeners follow it through five callback lists, each emitted with the
// root's owning Progress as the argument (omUtil::Progress*).

#include "Base/CallbackList.h"
#include "Base/ReferenceCount.h"
#include "Base/String.h"

namespace omUtil {

class Progress {
public:
    class Impl : public om::ReferenceCount {
    public:
        // Moves this level and, scaled by the weights, every level above it.
        virtual void setValue(double value) = 0;
        virtual void advance(double increment) = 0;
        virtual double value() const = 0;
        virtual CallbackList& progressCallbacks() = 0;
        virtual CallbackList& finishedCallbacks() = 0;
        virtual CallbackList& messageCallbacks() = 0;
        virtual CallbackList& cancelledCallbacks() = 0;
        virtual CallbackList& cancelPollCallbacks() = 0;
        virtual void cancel() = 0;
        virtual bool isCancelled() = 0;
        virtual void setMessage(const char* text) = 0;
        virtual const omString::CString& message() const = 0;
        virtual void finish() = 0;

    protected:
        Impl(Impl* parent, double weight);
        // Adds the increment (in this level's units) to this level, capped at 1, and answers it in
        // the parent's units.
        double advanceLevel(double increment);
        // Advances every level from this one up to the root by the increment carried up in its own
        // units, then gives the root its new absolute value.
        void carry(double increment);
        // This level or one above it is finished.
        bool chainFinished() const;

        om::RefPtr<Impl> m_parent;  // null for a root
        Impl* m_root;               // not retained; this object for a root
        double m_value = 0;         // progress within this level, never above 1
        double m_weight;            // share of the parent's range; 1 for a root
        bool m_finished = false;
    };

    // A new root, owned by this object.
    Progress();
    // Finishes the implementation, then releases it.
    virtual ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // Finishes the target's current implementation and gives it a new sub-range of this one: from
    // then on the target's reports move this object's value by at most weight.
    void attachSubProgress(double weight, Progress& target);

    void setValue(double value) { m_impl->setValue(value); }
    void advance(double increment) { m_impl->advance(increment); }
    double value() const { return m_impl->value(); }
    void cancel() { m_impl->cancel(); }
    // While not cancelled, lets cancelPollCallbacks decide first.
    bool isCancelled() { return m_impl->isCancelled(); }
    void setMessage(const char* text) { m_impl->setMessage(text); }
    const omString::CString& message() const { return m_impl->message(); }
    void finish() { m_impl->finish(); }

    CallbackList& progressCallbacks() { return m_impl->progressCallbacks(); }
    CallbackList& finishedCallbacks() { return m_impl->finishedCallbacks(); }
    CallbackList& messageCallbacks() { return m_impl->messageCallbacks(); }
    CallbackList& cancelledCallbacks() { return m_impl->cancelledCallbacks(); }
    CallbackList& cancelPollCallbacks() { return m_impl->cancelPollCallbacks(); }

private:
    om::RefPtr<Impl> m_impl;
};

}  // namespace omUtil
