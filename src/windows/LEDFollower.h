#pragma once

// A window's subscription to the LED it follows: made once however often it
// is asked for, moved when the window is given another LED, and removed when
// the window goes, so that no change reaches a window that no longer exists.

#include "model/LEDClass.h"

template<class T> class TLEDFollower
{
public:
    using THandler = void (T::*)(TLED *);

    TLEDFollower(T *owner, THandler handler, TLED &led)
        : FOwner(owner)
        , FHandler(handler)
    {
        Follow(led);
    }
    ~TLEDFollower()
    {
        if (FLED)
            FLED->RemoveChangeHandlers(FOwner);
    }
    TLEDFollower(const TLEDFollower &) = delete;
    TLEDFollower &operator=(const TLEDFollower &) = delete;

    void Follow(TLED &led)
    {
        if (FLED && FLED != &led)
            FLED->RemoveChangeHandlers(FOwner);
        FLED = &led;
        FLED->AddChangeHandler(FOwner, FHandler);
    }

private:
    T *FOwner;
    THandler FHandler;
    TLED *FLED = nullptr;
};
