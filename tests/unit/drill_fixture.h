// Runs the drill's passes in the test process, on an empty bank and the
// settings a run starts with.
#pragma once

#include "bank/bank.h"
#include "drill/drill.h"
#include "screen_fixture.h"

class DrillTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        reset_run();
    }
};
