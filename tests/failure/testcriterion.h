// Test helper of the failure tests: puts test functions into an entry of the
// failure-criterion registry for the length of a scope, so that a test
// controls exactly what a criterion reports.
#pragma once

#include "failure/failure.h"

#include <gtest/gtest.h>

class InstalledCriterion {
public:
    // Replaces the evaluate and at-load functions of registry entry index.
    InstalledCriterion(int index, FailureCriterionFunc evaluate, FailureCriterionFunc evaluateAtLoad)
        : entry_(GetFailureCriteria() != nullptr ? &GetFailureCriteria()[index] : nullptr)
    {
        EXPECT_NE(entry_, nullptr) << "the failure-criterion registry";
        if (entry_ == nullptr)
            return;
        savedEvaluate_ = entry_->evaluate;
        savedEvaluateAtLoad_ = entry_->evaluateAtLoad;
        entry_->evaluate = evaluate;
        entry_->evaluateAtLoad = evaluateAtLoad;
    }

    ~InstalledCriterion()
    {
        if (entry_ == nullptr)
            return;
        entry_->evaluate = savedEvaluate_;
        entry_->evaluateAtLoad = savedEvaluateAtLoad_;
    }

    InstalledCriterion(const InstalledCriterion&) = delete;
    InstalledCriterion& operator=(const InstalledCriterion&) = delete;

private:
    FailureCriterion* entry_;
    FailureCriterionFunc savedEvaluate_ = nullptr;
    FailureCriterionFunc savedEvaluateAtLoad_ = nullptr;
};
