// The repairs after a case file or an import was read: every object of the
// case is brought into the state the rest of the program relies on.
#include "casefile/casefile.h"

#include "analysis/analysis.h"
#include "beam/beam.h"
#include "cylinder/cylinder.h"
#include "editors/editors.h"
#include "gui/app.h"
#include "laminate/laminate.h"
#include "panel/panel.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// These are the values of VRL_Type that ClassifyAllLaminates may store. Type 0 is the one
// CountLaminatePliesAndAngles works on.
constexpr int MetalSandwichLaminate = 3;
constexpr int ThetaLaminate = 1;
constexpr int ParametricLaminate = 2;

// The children of the item with the type, in list order, taken before a
// step that may add or delete items.
std::vector<Handle> Children(Handle item, int type)
{
    // The result is a snapshot: items created later are missing from it, and handles of items
    // deleted later stay in it. After a deletion the list has to be taken again, as
    // ReconcilePlyEnvironments does. A null item gives an empty list.
    std::vector<Handle> children;
    for (Handle child = item ? FirstChild(item) : nullptr; child != nullptr; child = child->next)
        if (child->type == type)
            children.push_back(child);
    return children;
}

std::vector<Handle> CaseObjects(int type)
{
    // The objects come from whatever case is current, so the case just read must be current while
    // the repairs run.
    return Children(GetCurrentItem(IT_CASE), type);
}

bool HoldsText(const char* text)
{
    // NullText is a marker recognised by its address, not by its characters. Null, the marker and
    // a text of zero length all count as no text.
    return text != nullptr && text != NullText && *text != '\0';
}

// Stores a copy of the text, or no text for null.
void SetTextOrNone(int var, Handle item, const char* text)
{
    // The pointer handed back when null is stored belongs to the caller and is freed here. A
    // stored text goes through the other branch, where the result is left alone.
    if (text == nullptr)
        std::free(SetItemStringVar(var, item, nullptr));
    else
        SetItemStringVar(var, item, text);
}

void PreparePlyEnvironments()
{
    int nameVar = GetItemIdentVar(IT_PLYENVIRON, IDENT_NAME);
    for (Handle ply : CaseObjects(IT_PLY)) {
        MigratePlyStatisticalData(ply);
        // Only a ply read without environments gets the default one. The search by name must
        // follow its creation, because before that the ply has nothing to find.
        if (CountChildItemsOfType(ply, IT_PLYENVIRON) == 0) {
            EnsureDefaultPlyEnvironment(ply);
            SetNominalStrengthSetFromPly(FindChildItemByName(ply, IT_PLYENVIRON, nameVar, NOMINAL_NAME));
        }
        PlyEnvironment_ClearNativeVars(ply);
    }
}

Handle AddStressItem(int type)
{
    // The item is created under the current ply, so the caller must make the ply current first.
    Handle item = CreateStoreItem(IT_STRESS);
    // Argument orders differ between the setters: the int setter takes the variable and then the
    // value, the double setter the value and then the variable. Two swapped ints would compile
    // without an error.
    SetItemIntVar(VRS_Type, type, item);
    return item;
}

// Every ply gets allowables items of types 1 and 0, and each strength set of
// each environment completes the ply's item of its type.
void EnsurePlyStrengthTypes()
{
    for (Handle ply : CaseObjects(IT_PLY)) {
        SetCurrentItem(ply);
        // The ply's own temperature and moisture are only borrowed below: each environment writes
        // its values into the ply while its sets are resolved. The originals go back at the end;
        // otherwise the ply would be left on its last environment, and ReconcilePlyEnvironments
        // would compare the wrong values.
        double temperature = GetItemDoubleVar(VRP_Env_Temp, ply);
        double moisture = GetItemDoubleVar(VRP_Env_Moist, ply);
        bool hasFirstFailure = FindChildItemByIntVar(ply, VRS_Type, IT_STRESS, 1) != nullptr;
        bool hasUltimate = FindChildItemByIntVar(ply, VRS_Type, IT_STRESS, 0) != nullptr;
        if (!hasFirstFailure)
            AddStressItem(1);
        if (!hasUltimate)
            AddStressItem(0);
        for (Handle environment : Children(ply, IT_PLYENVIRON)) {
            SetCurrentItem(environment);
            const char* selected = GetItemStringVar(VRPV_StrengthSetName, environment);
            bool hadSelection = selected != nullptr && selected != NullText;
            // The name is copied because the loop over the sets overwrites the variable it was
            // read from. The separate flag keeps a selected empty name apart from no selection.
            std::string selectedName = hadSelection ? selected : "";
            SetItemDoubleVar(GetItemDoubleVar(VRPV_temperature, environment), VRP_Env_Temp, ply);
            SetItemDoubleVar(GetItemDoubleVar(VRPV_moisture, environment), VRP_Env_Moist, ply);
            // Each set is selected in turn by its name, and then the stress item of the same type
            // is resolved. With sets A of type 1 and B of type 0, A is selected for the type 1
            // item, then B for the type 0 item. A set whose type has no stress item is passed
            // over.
            for (Handle set : Children(environment, IT_STRESSSET)) {
                const char* setName = GetItemStringVar(VRSS_Name, set);
                SetTextOrNone(VRPV_StrengthSetName, environment, setName == NullText ? nullptr : setName);
                Handle stress = FindChildItemByIntVar(ply, VRS_Type, IT_STRESS, GetItemIntVar(set, VRSS_Type));
                if (stress != nullptr)
                    ResolvePlyStressType(stress);
            }
            SetTextOrNone(VRPV_StrengthSetName, environment, hadSelection ? selectedName.c_str() : nullptr);
        }
        SetItemDoubleVar(temperature, VRP_Env_Temp, ply);
        SetItemDoubleVar(moisture, VRP_Env_Moist, ply);
    }
}

// Every loading has a variable (VRD_Part 0) and a constant (1) load part.
void EnsureLoadingParts()
{
    for (Handle loading : CaseObjects(IT_LOADING)) {
        // CreateStoreItem takes no parent, so the loading has to be current for a new part to land
        // under it.
        SetCurrentItem(loading);
        for (int part : {0, 1})
            if (FindChildItemByIntVar(loading, VRD_Part, IT_LOADPART, part) == nullptr)
                SetItemIntVar(VRD_Part, part, CreateStoreItem(IT_LOADPART));
    }
}

void CountLaminatePliesAndAngles()
{
    for (Handle laminate : CaseObjects(IT_LAMINATE)) {
        if (GetItemIntVar(laminate, VRL_Type) != 0)
            continue;
        // The count is the length of the ply reference list, so LamRebuildAllPlyRefs has to run
        // before this step.
        SetItemIntVar(VRL_nplies, GetItemTblCount(VRL_PlyRefList, laminate), laminate);
        // CountLaminateOrientations takes no argument and works on the current laminate.
        SetCurrentItem(laminate);
        SetItemIntVar(VRL_ntheta, CountLaminateOrientations(), laminate);
    }
}

// The laminate type that the lay-up entries decide: the first entry that is a
// layer at the parameter angle makes a theta laminate, the first p-layer a
// parametric one; -1 when no entry decides.
int LaminateTypeOfLayup(Handle laminate)
{
    // The first deciding entry wins, and within one entry the angle is tested before the p-layer
    // flag. If entry 1 is a p-layer at 45 and entry 2 a real layer at LAYUP_THETA, the result is
    // 2, because entry 2 is never reached. The angle is a marker value, hence the exact comparison
    // with either sign.
    for (Handle entry : Children(laminate, IT_FLAYER)) {
        double angle = GetItemDoubleVar(VRY_Ftheta, entry);
        if (GetItemIntVar(entry, VRY_FModifier) == MOD_REAL_LAYER && (angle == LAYUP_THETA || angle == -LAYUP_THETA))
            return ThetaLaminate;
        if (GetItemIntVar(entry, VRY_Fplayer) != 0)
            return ParametricLaminate;
    }
    return -1;
}

void ClassifyAllLaminates()
{
    for (Handle laminate : CaseObjects(IT_LAMINATE)) {
        SetCurrentItem(laminate);
        LamClassify(laminate);
        // The metal sandwich flag outranks the lay-up entries, and it is read only after
        // LamClassify has run for this laminate. A result of -1 leaves the type as the file gave
        // it.
        int type = (GetItemIntVar(laminate, VRL_iLaminateType) & LT_SANDW_METAL) ? MetalSandwichLaminate
                                                                                 : LaminateTypeOfLayup(laminate);
        if (type >= 0)
            SetItemIntVar(VRL_Type, type, laminate);
    }
}

void CompleteMetalSandwichFaces()
{
    for (Handle laminate : CaseObjects(IT_LAMINATE)) {
        if (GetItemIntVar(laminate, VRL_Type) != MetalSandwichLaminate)
            continue;
        // DBL_MAX marks a bottom face that was not given. It then takes both thickness values and
        // the face sheet of the other face.
        if (GetItemDoubleVar(VRL_MS_t_fb, laminate) == DBL_MAX) {
            SetItemDoubleVar(GetItemDoubleVar(VRL_MS_t_f, laminate), VRL_MS_t_fb, laminate);
            SetItemDoubleVar(GetItemDoubleVar(VRL_MS_t_f_i, laminate), VRL_MS_t_fb_i, laminate);
            const char* face = GetItemStringVar(VRL_MS_faceSheet, laminate);
            SetTextOrNone(VRL_MS_bottomFaceSheet, laminate, face == NullText ? nullptr : face);
        }
        if (HoldsText(GetItemStringVar(VRL_MS_bottomFaceSheet, laminate)))
            continue;
        std::vector<Handle> layers = Children(laminate, IT_LAYER);
        // If there is still no bottom face sheet, the ply of the third layer supplies it. With
        // fewer than three layers the name stays empty.
        if (layers.size() >= 3) {
            const char* plyName = GetItemStringVar(VRY_LPly, layers[2]);
            SetTextOrNone(VRL_MS_bottomFaceSheet, laminate, plyName == NullText ? nullptr : plyName);
        }
    }
}

void UpdateBeamLoads()
{
    for (Handle beam : CaseObjects(IT_BEAM))
        for (Handle part : Children(beam, IT_BEAMLOAD))
            UpdateBeamPointLoadSum(part);
}

void CompleteHatStiffeners()
{
    for (Handle section : CaseObjects(IT_CROSSEC)) {
        int type = GetItemIntVar(section, VRCS_Type);
        if (type == 10)
            ComputeHatBondedGeometry(section);
        else if (type == 11)
            ComputeHatIntegralGeometry(section);
    }
}

void ConvertOldPlates()
{
    // In any other read context the plates stay as they are, and both flags below keep their
    // values.
    if (CaseReadContext != CRC_GUI_OPEN && CaseReadContext != CRC_XML_IMPORT
        && CaseReadContext != CRC_STARTUP_WINDOWED)
        return;
    // The flag is reset first so that the result of an earlier read does not remain.
    // KeepPlateCrossSections is true only for the duration of the conversion.
    PlatesConverted = false;
    KeepPlateCrossSections = true;
    if (ConvertPlatesToPanels() == 1) {
        PlatesConverted = true;
        MarkItemChanged(IT_CASE);
    }
    KeepPlateCrossSections = false;
}

void UpdatePanelObjects()
{
    for (Handle load : CaseObjects(IT_PLATELOAD)) {
        UpdatePlateLoadKinds(load);
        ConvertPlatePointLoadToTable(load);
    }
    for (Handle condition : CaseObjects(IT_BCOND))
        if (GetItemIntVar(condition, VRBC_Type) == 1)
            ExpandPanelBcEdgeTables(condition);
    // The list is taken after ConvertOldPlates, so panels added by the conversion are completed
    // together with those read from the file.
    for (Handle panel : CaseObjects(IT_CPLATE)) {
        CompletePanelArcDimensions(panel);
        ConvertStiffenerPositions(panel);
        ComputePanelReferencePlanes(panel);
        ComputePanelMass(panel);
    }
    for (Handle cylinder : CaseObjects(IT_CYLSHELL))
        CalcCylinderMass(cylinder);
    SetCylinderStiffenerKinds();
}

// Generated environments are made anew: those read are deleted, and a ply
// whose selected environment is gone selects the case environment (creating
// it) or else its first environment.
void ReconcilePlyEnvironments()
{
    Handle caseItem = GetCurrentItem(IT_CASE);
    double caseTemperature = GetItemDoubleVar(VRC_Env_Temp_top, caseItem);
    double caseMoisture = GetItemDoubleVar(VRC_Env_Moist_top, caseItem);
    const char* setText = GetItemStringVar(VRC_StrengthSetName, caseItem);
    std::string caseSet = setText != nullptr && setText != NullText ? setText : "";
    bool hasCaseSet = setText != nullptr && setText != NullText;
    for (Handle ply : CaseObjects(IT_PLY)) {
        std::vector<Handle> environments = Children(ply, IT_PLYENVIRON);
        if (environments.empty())
            continue;
        // Type 1 marks a generated environment. The loop runs over the snapshot, so deleting an
        // item does not disturb it, but the list must not be used afterwards.
        for (Handle environment : environments)
            if (GetItemIntVar(environment, VRPV_type) == 1)
                DeleteStoreItem(environment);
        double temperature = GetItemDoubleVar(VRP_Env_Temp, ply);
        double moisture = GetItemDoubleVar(VRP_Env_Moist, ply);
        if (FindPlyEnvironment(ply, temperature, moisture) != nullptr)
            continue;
        // The case environment is created only for a ply whose own values already equal those of
        // the case. Any other ply moves to its first remaining environment: one at 80 and 0.5
        // without a match, in a case at 23 and 0, takes 20 and 0 if that environment comes first.
        // A ply with none left keeps its values.
        if (temperature == caseTemperature && moisture == caseMoisture) {
            FindOrCreatePlyEnvironment(ply, hasCaseSet ? caseSet.c_str() : nullptr, temperature, moisture);
            continue;
        }
        std::vector<Handle> remaining = Children(ply, IT_PLYENVIRON);
        if (remaining.empty())
            continue;
        SetItemDoubleVar(GetItemDoubleVar(VRPV_temperature, remaining[0]), VRP_Env_Temp, ply);
        SetItemDoubleVar(GetItemDoubleVar(VRPV_moisture, remaining[0]), VRP_Env_Moist, ply);
    }
}

void UpgradeAllPrices()
{
    for (Handle ply : CaseObjects(IT_PLY))
        SplitPlyPriceByUnit(ply);
    for (Handle fiber : CaseObjects(IT_FIBER))
        UpgradeFiberPrice(fiber);
    for (Handle matrix : CaseObjects(IT_MATRIX))
        UpgradeMatrixPrice(matrix);
}

} // namespace

// Runs all repairs on the current case in an order the steps depend on. Environments must exist
// before the strength types are resolved per environment, and ply references before the plies are
// counted. Counting handles type 0 laminates only, so it precedes the classification that may
// change the type, and the sandwich faces need the type 3 set there.
void ReadCase_PostProcess()
{
    // A missing read context is only reported: the repairs still run, but ConvertOldPlates returns
    // early.
    if (CaseReadContext == CRC_UNSET)
        AppMessage(nullptr, "Uninitiated ReadCase_PostProcess");
    PreparePlyEnvironments();
    LamRebuildAllPlyRefs();
    RebuildAllPlyInterfaces();
    EnsurePlyStrengthTypes();
    EnsureLoadingParts();
    CountLaminatePliesAndAngles();
    ClassifyAllLaminates();
    CompleteMetalSandwichFaces();
    SortAllObjectLists();
    for (Handle ply : CaseObjects(IT_PLY))
        RebuildPlyStatVarIds(ply);
    UpdateBeamLoads();
    CompleteHatStiffeners();
    ConvertOldPlates();
    UpdatePanelObjects();
    RefreshPlatesAfterRead();
    // The conversion of plates lies between the two sorts, so this one also covers the objects it
    // added.
    SortAllObjectLists();
    ReconcilePlyEnvironments();
    FormatFailureParamsText();
    UpgradeAllPrices();
}

void RefreshPlatesAfterRead()
{
    // Being called after the conversion, this covers the plates that are still in the case.
    for (Handle plate : CaseObjects(IT_PLATE))
        ComputeStiffenedPlateMass(plate);
}
