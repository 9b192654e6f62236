// Shared helpers of the transverse shear tests: plies with transverse shear
// moduli and a physical class, laminates built layer by layer, and the
// parabolic shear shape of a laminate whose layers share one in-plane
// stiffness (Timoshenko and Goodier, Theory of Elasticity, section 21: tau =
// (6 Q / h^3) (h^2 / 4 - z^2)).
#pragma once

#include "laminate/laminate_internal.h"
#include "laminate/response_fixture.h"
#include "laminate/snapshot_fixture.h"

#include <bit>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

constexpr double MM = 1e-3;

// Physical classes of a ply (VRP_Physical).
constexpr int HomogeneousCore = 1, HoneycombCore = 2, Homogeneous = 3, Reinforced = 4, MetalCore = 6;

// An isotropic ply (aluminium-like), 2 mm thick.
constexpr double IsoE = 70e9;
constexpr double IsoNu = 0.3;
constexpr double IsoG = IsoE / (2.0 * (1.0 + IsoNu));
constexpr PlyConstants Isotropic = {IsoE, IsoE, IsoG, IsoNu, 2 * MM};

// One layer of a lay-up: ply name, angle (degrees), thickness.
struct ShearLayer {
    const char* ply;
    double theta;
    double t;
};

// The shape value f (z) = (6 / h^3) (h^2 / 4 - z^2) of a laminate of
// thickness h, and the integral of f^2 from a to b.
inline double ParabolicShape(double h, double z)
{
    return 6.0 / (h * h * h) * (h * h / 4.0 - z * z);
}

inline double ParabolicShapeSquaredIntegral(double h, double a, double b)
{
    auto P = [h](double z) {
        return 36.0 / std::pow(h, 6) * (std::pow(h, 4) * z / 16.0 - h * h * z * z * z / 6.0 + std::pow(z, 5) / 5.0);
    };
    return P(b) - P(a);
}

// What a reader sees of the current case: the current item of each type (by
// its place in the tree) and every value of every item at its place, bit for
// bit; pending items are created as a reader meets them.
inline std::vector<std::string> CaseSeen()
{
    const TreePlaces tree(GetCurrentItem(IT_CASE));
    auto name = [&](Handle item) { return tree.Name(item); };
    std::vector<std::string> seen;
    for (int type = 0; type < ITEM_TYPE_COUNT; ++type)
        seen.push_back("current " + std::to_string(type) + " " + name(GetCurrentItem(type)));
    seen.push_back("rotation " + std::to_string(std::bit_cast<uint64_t>(
                                     GetItemDoubleVar(VRG_CurrentTable, GetCurrentItem(IT_GENERAL)))));
    for (Handle item : tree.items) {
        std::string line = std::string(ItemTypes[item->type].name) + " under " + name(item->parent);
        const Array* vars = ItemTypes[item->type].varList;
        for (int i = 0; vars != nullptr && i < vars->count && GetIntArrayElem(vars, i) != -1; ++i) {
            const VarDef* def = GetVarDef(GetIntArrayElem(vars, i));
            if (def == nullptr || def->place < 0 || def->ownerType != item->type)
                continue;
            const char* at = reinterpret_cast<const char*>(item) + def->place;
            line += std::string(" ") + def->name + "=";
            if (def->kind == SK_DOUBLE || def->kind == SK_MAT3)
                for (int k = 0; k < (def->kind == SK_MAT3 ? 9 : 1); ++k)
                    line += std::to_string(std::bit_cast<uint64_t>(reinterpret_cast<const double*>(at)[k])) + ",";
            else if (def->kind == SK_INT)
                line += std::to_string(*reinterpret_cast<const int*>(at));
            else if (def->kind == SK_HANDLE)
                line += name(*reinterpret_cast<const Handle*>(at));
        }
        seen.push_back(line);
    }
    return seen;
}

// One named edit of a case between runs.
struct NamedEdit {
    const char* name;
    std::function<void()> edit;
};

class ShearTest : public ResponseTest {
protected:
    // A new ply of the constants with transverse shear moduli (DBL_MAX: none)
    // and the physical class; it becomes current.
    static Handle MakeShearPly(const char* name, const PlyConstants& k, double g23, double g31, int physical)
    {
        Handle item = MakePly(name, k);
        SetItemDoubleVar(g23, VRP_G_23, item);
        SetItemDoubleVar(g31, VRP_G_31, item);
        SetItemIntVar(VRP_Physical, physical, item);
        return item;
    }

    // A new finished laminate of the layers (stack built); it becomes the
    // current laminate.
    Handle BuildLayers(const std::vector<ShearLayer>& layers, const char* name = "S")
    {
        laminate = MakeLaminate(name);
        for (const ShearLayer& layer : layers)
            Layer(layer.ply, layer.theta, layer.t);
        Mark(MOD_STOP);
        SetItemDoubleVar(ReferenceTemperature, VRL_Tr, laminate);
        SetItemDoubleVar(ReferenceMoisture, VRL_mr, laminate);
        SetCurrentItem(laminate);
        return laminate;
    }

    static void SetShearForces(Handle part, double q1, double q2)
    {
        SetItemDoubleVar(q1, VRD_q1, part);
        SetItemDoubleVar(q2, VRD_q2, part);
    }

    static Handle Options()
    {
        return GetCurrentItem(IT_GENERAL);
    }

    // For each count of the edits: a new case with the shear plies "R"
    // (ply) and "R2" (other), a loading and a five-layer laminate of "R",
    // run under load edits, then that many edits in turn, each followed by
    // runsPerEdit runs. What readers see of the case after runs whose layers
    // leave their items pending must equal what they see after runs that
    // create the items at once.
    void ExpectPendingRunsSeeWhatEagerRunsSee(const NamedEdit* edits, size_t editCount, int runsPerEdit,
                                              Handle& ply, Handle& other)
    {
        int round = 0;
        auto run = [&] {
            SetItemDoubleVar(1.0e5 + 1.0e3 * round++, VRD_f1, variablePart);
            SetCurrentItem(variablePart);
            MarkItemChanged(IT_LOADPART);
            SetCurrentItem(loading);
            SetCurrentItem(laminate);
            EXPECT_EQ(LamLoadCalcLayerItemsUncurrent(0.0), 1);
        };
        auto runs = [&](bool pending, size_t count) {
            SetLayerResponsesPending(pending);
            CreateStoreItem(IT_CASE);
            ply = MakeShearPly("R", CarbonEpoxy, 3.5e9, 7.17e9, Reinforced);
            other = MakeShearPly("R2", CarbonEpoxy, 3.0e9, 6.0e9, Reinforced);
            loading = CreateStoreItem(IT_LOADING);
            SetItemIntVar(VRD_Type, LOAD_FORCEM, loading);
            variablePart = MakeLoadPart(LOAD_PART_VARIABLE);
            constantPart = MakeLoadPart(LOAD_PART_CONSTANT);
            BuildLayers({{"R", 0, 0.125 * MM}, {"R", 45, 0.125 * MM}, {"R", -45, 0.125 * MM}, {"R", 90, 0.125 * MM},
                         {"R", 0, 0.125 * MM}});
            round = 0;
            for (int r = 0; r < runsPerEdit; ++r)
                run();
            for (size_t k = 0; k < count; ++k) {
                edits[k].edit();
                for (int r = 0; r < runsPerEdit; ++r)
                    run();
            }
            return CaseSeen();
        };
        for (size_t count = 1; count <= editCount; ++count) {
            const std::vector<std::string> eager = runs(false, count);
            const std::vector<std::string> lazy = runs(true, count);
            EXPECT_TRUE(lazy == eager) << "after " << edits[count - 1].name;
        }
        SetLayerResponsesPending(true);
    }
};
