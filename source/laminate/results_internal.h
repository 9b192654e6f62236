// Helpers shared by the result-item files of source/laminate: the options
// item, a scoped laminate angle, the shared shear stiffness of one
// computation and the search among an item's children.
#pragma once

#include "laminate/laminate_internal.h"

// The options item (IT_GENERAL) of the current case, or null.
inline Handle OptionsItem()
{
    return CurrentCase != nullptr ? GetCurrentItem(IT_GENERAL) : nullptr;
}

// Sets VRG_LamAngle of the options item for the lifetime of the object and
// puts the previous value back afterwards; does nothing without an options
// item.
class ScopedLamAngle {
public:
    explicit ScopedLamAngle(double theta) : options_(OptionsItem())
    {
        if (options_ == nullptr)
            return;
        saved_ = GetItemDoubleVar(VRG_LamAngle, options_);
        SetItemDoubleVar(theta, VRG_LamAngle, options_);
    }
    ScopedLamAngle(const ScopedLamAngle&) = delete;
    ScopedLamAngle& operator=(const ScopedLamAngle&) = delete;
    ~ScopedLamAngle()
    {
        if (options_ != nullptr)
            SetItemDoubleVar(saved_, VRG_LamAngle, options_);
    }

private:
    Handle options_;
    double saved_ = 0.0;
};

// While the object lives, the transverse shear stiffness K that a shear pass
// integrates for a laminate result (CalcLaminateShearStiffness) is kept, and
// a later pass for the same result, angle and z offset takes it instead of
// integrating it again: the stiffness and correction passes of one
// computation of a laminate's properties share one integration. Objects nest;
// each keeps its own K.
class ShearStiffnessSharing {
public:
    ShearStiffnessSharing();
    ShearStiffnessSharing(const ShearStiffnessSharing&) = delete;
    ShearStiffnessSharing& operator=(const ShearStiffnessSharing&) = delete;
    ~ShearStiffnessSharing();

    // The innermost living object, or null.
    static ShearStiffnessSharing* Active();

    Handle result = nullptr; // null until a K is kept
    uint64_t resultSerial = 0;
    double phi = 0.0;
    double zOffset = 0.0;
    double K[2][2] = {};

private:
    ShearStiffnessSharing* outer_;
};

// FindOrCreateLamResult for a caller that has just found no result of the
// current laminate at theta: a new result at theta with VRL_EgnCalcStat 0,
// current on return, without searching again. Null when it cannot be made.
Handle NewLamResult(double theta);

// Makes the parent current (a null parent only goes to the diagnostic hook)
// and returns the current item of the parent's type, under which the search
// then runs.
inline Handle EnterParent(Handle parent, int parentType)
{
    SetItemByHandle(parent);
    return CurrentCase != nullptr ? GetCurrentItem(parentType) : nullptr;
}

