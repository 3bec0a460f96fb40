#pragma once
// Paint objects that watch each other: an Observable tells its Observers when it changes and when it goes
// away. Observers are not owned; an observer may add or remove observers from inside its update.

#include "Base/PointerList.h"

class Observer;

class Observable {
public:
    Observable() = default;
    // Tells every registered observer, in order, that this observable goes away.
    virtual ~Observable();
    Observable(const Observable&) = delete;
    Observable& operator=(const Observable&) = delete;

    // Appends the observer (no duplicate check).
    virtual void addObserver(Observer* observer);
    // Removes the first entry equal to the observer, if any.
    virtual void removeObserver(Observer* observer);
    // Updates the observers registered when the pass starts, in order, skipping those removed meanwhile.
    virtual void notifyObservers();

private:
    PointerListOf<Observer>* observers_ = nullptr;  // created on the first registration
};

class Observer {
public:
    virtual ~Observer();
    virtual void update(Observable* observable);
    virtual void observableDestroyed(Observable* observable);
};
