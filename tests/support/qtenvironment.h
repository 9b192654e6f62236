// One QApplication for a test program that opens real widgets: offscreen
// unless QT_QPA_PLATFORM says otherwise, made before the first test and
// deleted after the last.
#pragma once

#include <QApplication>

#include <gtest/gtest.h>

class QtEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app_ = new QApplication(argc_, argv_);
    }
    void TearDown() override { delete app_; }

private:
    int argc_ = 1;
    char name_[7] = "korvan";
    char* argv_[2] = {name_, nullptr};
    QApplication* app_ = nullptr;
};
