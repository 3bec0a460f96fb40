/*
 * Keeps raw observer pointers in a list made on first use and walks it to announce updates and
 * destruction.
 */
#include "Base/Observable.h"

Observable::~Observable() {
    if (!observers_)
        return;
    for (Observer* observer : *observers_)
        observer->observableDestroyed(this);
    delete observers_;
}

void Observable::addObserver(Observer* observer) {
    if (!observers_)
        observers_ = new PointerListOf<Observer>(5);
    observers_->append(observer);
}

void Observable::removeObserver(Observer* observer) {
    if (!observers_)
        return;
    // An unknown observer gives index -1, which removeAt ignores.
    observers_->removeAt(observers_->indexOf(observer));
}

void Observable::notifyObservers() {
    if (!observers_)
        return;
    PointerListOf<Observer> snapshot(observers_->count());
    for (Observer* observer : *observers_)
        snapshot.append(observer);
    for (Observer* observer : snapshot) {
        // An earlier update may have removed, even deleted, this observer; contains compares only
        // pointers, so nothing is dereferenced before the check.
        if (observers_->contains(observer))
            observer->update(this);
    }
}

Observer::~Observer() = default;

void Observer::update(Observable*) {}

void Observer::observableDestroyed(Observable*) {}
