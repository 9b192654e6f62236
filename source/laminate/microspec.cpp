// The state of the micromechanics specification, kept for the whole run: its
// copy in the case's specification item IT_PLYMIC, the default ranges, the
// report view type of the roles and the snapshot of the last run.
#include "laminate/laminate.h"

#include "analysis/analysis.h"
#include "laminate/micromech_internal.h"
#include "store/store.h"

#include <cfloat>

MicromechanicsSpecState MicSpecState{};

namespace {

// The range fields of IT_PLYMIC: from, to, step.
struct RangeVars {
    int from, to, step;
};
constexpr RangeVars VolumeRangeVars{VRPM_VRangeFrom, VRPM_VRangeTo, VRPM_VRangeStep};
constexpr RangeVars WeightRangeVars{VRPM_WRangeFrom, VRPM_WRangeTo, VRPM_WRangeStep};
constexpr RangeVars DirectionRangeVars{VRPM_DRangeFrom, VRPM_DRangeTo, VRPM_DRangeStep};

void WriteRange(const ParameterRange& range, const RangeVars& vars, Handle item)
{
    SetItemDoubleVar(range.from, vars.from, item);
    SetItemDoubleVar(range.to, vars.to, item);
    SetItemDoubleVar(range.step, vars.step, item);
}

void ReadRange(ParameterRange& range, const RangeVars& vars, Handle item)
{
    range.from = GetItemDoubleVar(vars.from, item);
    range.to = GetItemDoubleVar(vars.to, item);
    range.step = GetItemDoubleVar(vars.step, item);
}

// The double value list of the cell, created when missing.
Array* ValueList(Array** cell)
{
    if (*cell == nullptr)
        *cell = CreateArray(0, SK_DBL_TBL);
    return *cell;
}

void RefillFractionValues()
{
    FillRangeValues(ValueList(&AnalysisSelection.fractions), &MicSpecFractionRange());
}

void RefillDirectionValues()
{
    FillRangeValues(ValueList(&AnalysisSelection.directionalities), &MicSpecState.directionalityRange);
}

Handle FirstSpecificationItem()
{
    return CurrentCase != nullptr ? GetNthItem(0, IT_PLYMIC) : nullptr;
}

// A list of exactly one item makes that item current.
void CurrentIfSingle(const Array* list)
{
    if (list != nullptr && list->count == 1)
        if (Handle item = GetHandleArrayElem(list, 0))
            SetCurrentItem(item);
}

std::vector<double> StateNumbers()
{
    const MicromechanicsSpecState& s = MicSpecState;
    std::vector<double> numbers = {static_cast<double>(s.fractionKind), static_cast<double>(s.fractionMultiple),
                                   s.V_f, s.W_f};
    for (const ParameterRange* range : {&s.volumeRange, &s.weightRange})
        numbers.insert(numbers.end(), {range->from, range->to, range->step, range->kind});
    numbers.insert(numbers.end(), {static_cast<double>(s.directionalityMultiple), s.f_1,
                                   s.directionalityRange.from, s.directionalityRange.to,
                                   s.directionalityRange.step, s.directionalityRange.kind, s.c_1, s.c_2, s.m_Af,
                                   static_cast<double>(s.variable), static_cast<double>(s.parameter),
                                   static_cast<double>(s.modelIndex), s.ksi});
    return numbers;
}

} // namespace

ParameterRange& MicSpecFractionRange()
{
    return MicSpecState.fractionKind != 0 ? MicSpecState.weightRange : MicSpecState.volumeRange;
}

void MicSpecStoreState()
{
    if (CurrentCase == nullptr)
        return;
    MicromechanicsSpecState& s = MicSpecState;
    Handle item = FirstSpecificationItem();
    if (item == nullptr)
        item = CreateStoreItem(IT_PLYMIC);
    if (item == nullptr)
        return;
    SetCurrentItem(item);
    Handle options = CurrentItemOrNull(IT_GENERAL);
    SetItemDoubleVar(s.V_f, VRPM_V_f, item);
    SetItemDoubleVar(s.W_f, VRPM_W_f, item);
    SetItemDoubleVar(s.fractionKind, VRPM_FSel, item);
    SetItemDoubleVar(s.fractionMultiple, VRPM_FValueSel, item);
    WriteRange(s.volumeRange, VolumeRangeVars, item);
    WriteRange(s.weightRange, WeightRangeVars, item);
    SetItemDoubleVar(s.directionalityMultiple, VRPM_DValueSel, item);
    if (s.directionalityMultiple != 0) {
        WriteRange(s.directionalityRange, DirectionRangeVars, item);
        RefillDirectionValues();
        SetItemDoubleVar(1.0, VRPM_c_1, item);
        SetItemDoubleVar(1.0, VRPM_c_2, item);
    } else {
        SetItemDoubleVar(s.f_1, VRPM_DRangeFrom, item);
        if (options != nullptr)
            SetItemDoubleVar(s.f_1, VRG_Direction, options);
        SetItemDoubleVar(s.c_1, VRPM_c_1, item);
        SetItemDoubleVar(s.c_2, VRPM_c_2, item);
    }
    if (s.fractionMultiple != 0)
        RefillFractionValues();
    else if (options != nullptr)
        SetItemDoubleVar(s.fractionKind != 0 ? s.W_f : s.V_f, VRG_Fraction, options);
    SetItemDoubleVar(s.m_Af, VRPM_m_Af, item);
    SetItemDoubleVar(s.variable, VRPM_Variable, item);
    SetItemDoubleVar(s.parameter, VRPM_Parameter, item);
    if (options != nullptr)
        SetItemDoubleVar(s.ksi, VRG_HalpinTsaiKsi, options);
    CurrentIfSingle(AnalysisSelection.fibers);
    CurrentIfSingle(AnalysisSelection.matrices);
}

void MicSpecLoad()
{
    Handle item = FirstSpecificationItem();
    if (item == nullptr)
        return;
    SetCurrentItem(item);
    MicromechanicsSpecState& s = MicSpecState;
    s.V_f = GetItemDoubleVar(VRPM_V_f, item);
    s.W_f = GetItemDoubleVar(VRPM_W_f, item);
    s.fractionKind = static_cast<int>(GetItemDoubleVar(VRPM_FSel, item));
    s.fractionMultiple = static_cast<int>(GetItemDoubleVar(VRPM_FValueSel, item));
    ReadRange(s.volumeRange, VolumeRangeVars, item);
    ReadRange(s.weightRange, WeightRangeVars, item);
    s.volumeRange.kind = s.weightRange.kind = 1.0;
    s.directionalityMultiple = static_cast<int>(GetItemDoubleVar(VRPM_DValueSel, item));
    Handle options = CurrentItemOrNull(IT_GENERAL);
    if (s.directionalityMultiple != 0) {
        ReadRange(s.directionalityRange, DirectionRangeVars, item);
        s.directionalityRange.kind = 2.0;
        RefillDirectionValues();
    } else {
        // The item keeps f_1 too, and is saved with the case also when the
        // options are not.
        s.f_1 = GetItemDoubleVar(VRPM_DRangeFrom, item);
        s.c_1 = GetItemDoubleVar(VRPM_c_1, item);
        s.c_2 = GetItemDoubleVar(VRPM_c_2, item);
    }
    if (s.fractionMultiple != 0)
        RefillFractionValues();
    s.m_Af = GetItemDoubleVar(VRPM_m_Af, item);
    s.variable = static_cast<int>(GetItemDoubleVar(VRPM_Variable, item));
    s.parameter = static_cast<int>(GetItemDoubleVar(VRPM_Parameter, item));
    s.modelIndex = options != nullptr ? GetItemIntVar(options, VRG_MicroMechFuncN) : 0;
    s.ksi = options != nullptr ? GetItemDoubleVar(VRG_HalpinTsaiKsi, options) : 0.0;
    if (s.ksi == DBL_MAX) // options saved without it: the models' own default
        s.ksi = 2.0;
}

void MicSpecDefaultRange(int code)
{
    MicromechanicsSpecState& s = MicSpecState;
    if (code == MICROLE_FRACTION) {
        ParameterRange& range = MicSpecFractionRange();
        if (range.step != 0.0)
            return;
        range.from = 30.0;
        range.to = 70.0;
        range.step = s.variable == MICROLE_FRACTION ? 1.0 : 10.0;
        RefillFractionValues();
    } else if (code == MICROLE_DIRECTIONALITY) {
        ParameterRange& range = s.directionalityRange;
        if (range.step != 0.0)
            return;
        range.from = 0.0;
        range.to = 100.0;
        range.step = s.variable == MICROLE_DIRECTIONALITY ? 1.0 : 25.0;
        RefillDirectionValues();
    }
}

int MicSpecViewType()
{
    Handle item = CurrentItemOrNull(IT_PLYMIC);
    if (item == nullptr)
        return 0;
    struct Row {
        int variable, parameter, viewType;
    };
    static constexpr Row Rows[] = {
        {1, 1, 1},     {2, 1, 113}, {3, 1, 114}, {8, 1, 115}, {4, 1, 116}, {2, 3, 117}, {3, 2, 118},
        {8, 3, 119},   {8, 2, 120}, {8, 4, 121}, {4, 3, 122}, {4, 2, 123}, {4, 8, 124},
    };
    const double variable = GetItemDoubleVar(VRPM_Variable, item);
    const double parameter = GetItemDoubleVar(VRPM_Parameter, item);
    for (const Row& row : Rows)
        if (variable == row.variable && parameter == row.parameter)
            return row.viewType;
    return 0;
}

void MicSpecSnapshot()
{
    MicSpecState.snapshotNumbers = StateNumbers();
    MicSpecState.snapshotFibers = MicSpecState.fiberCopy;
    MicSpecState.snapshotMatrices = MicSpecState.matrixCopy;
}

int MicSpecUnchanged()
{
    const MicromechanicsSpecState& s = MicSpecState;
    return s.snapshotNumbers == StateNumbers() && s.snapshotFibers == s.fiberCopy &&
                   s.snapshotMatrices == s.matrixCopy
               ? 1
               : 0;
}
