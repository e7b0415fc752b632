#pragma once

#include "ShakeSource.h"

// A shake on demand, installed while it lives.
class FakeShakeSource : public ShakeSource
{
    Q_OBJECT
public:
    FakeShakeSource() { ShakeSource::setInstance(this); }
    ~FakeShakeSource() override { ShakeSource::setInstance(nullptr); }

    void shake() { emit shaken(); }
};
