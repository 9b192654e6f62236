// Shared helpers of the cross-section and beam tests: a store with the shipped
// texts, an isotropic aluminium ply, wall laminates of it, cross sections,
// beams with their load parts, and the items a subtree holds.
#pragma once

#include "laminate/laminate_fixture.h"

#include "beam/beam.h"

#include <functional>

// Aluminium: E, nu, density.
constexpr double Ealu = 70e9, NuAlu = 0.3, RhoAlu = 2700.0;
constexpr double Galu = Ealu / (2.0 * (1.0 + NuAlu));

class BeamTest : public LaminateTest {
protected:
    void SetUp() override
    {
        LaminateTest::SetUp();
        caseItem = GetCurrentItem(IT_CASE);
        options = GetCurrentItem(IT_GENERAL);
        ASSERT_NE(options, nullptr);
        ply = MakePly("alu", {Ealu, Ealu, Galu, NuAlu, 0.25e-3});
        SetItemDoubleVar(Galu, VRP_G_23, ply);
        SetItemDoubleVar(Galu, VRP_G_31, ply);
        SetItemDoubleVar(RhoAlu, VRP_rho, ply);
    }

    // A laminate of n 0-degree aluminium layers of thickness t each.
    Handle Wall(const char* name, int n, double t = 0.25e-3)
    {
        Handle laminate = MakeLaminate(name);
        for (int i = 0; i < n; ++i)
            Layer("alu", 0.0, t);
        Mark(MOD_STOP);
        RebuildLaminateLayers(1, 0);
        return laminate;
    }

    // A cross-section of the kind with its effective dimensions; current.
    static Handle Section(int kind, const char* lm1, const char* lm2,
                          std::initializer_list<std::pair<int, double>> dims, const char* name = "S")
    {
        Handle section = CreateStoreItem(IT_CROSSEC);
        SetItemStringVar(VRCS_Name, section, name);
        SetItemIntVar(VRCS_Type, kind, section);
        if (lm1 != nullptr)
            SetItemStringVar(VRCS_lm1, section, lm1);
        if (lm2 != nullptr)
            SetItemStringVar(VRCS_lm2, section, lm2);
        for (const auto& [var, value] : dims)
            SetItemDoubleVar(value, var, section);
        return section;
    }

    // A beam of length L with the support and one load part of kind mask 15;
    // both current.
    static Handle Beam(double L, int support, Handle* part)
    {
        SetCurrentItem(GetCurrentItem(IT_CASE));
        Handle beam = CreateStoreItem(IT_BEAM);
        SetItemStringVar(VRB_Name, beam, "B");
        SetItemDoubleVar(L, VRB_Length, beam);
        SetItemIntVar(VRB_BCond, support, beam);
        Handle loadPart = CreateStoreItem(IT_BEAMLOAD);
        SetItemIntVar(VRB_LdType, 15, loadPart);
        if (part != nullptr)
            *part = loadPart;
        return beam;
    }

    static void PointLoad(Handle part, int row, double P, double a)
    {
        SetItemDoubleTblVar(row, P, VRB_aP, part);
        SetItemDoubleTblVar(row, a, VRB_aa, part);
    }

    // Every item of the current case's subtree.
    std::vector<Handle> CaseItems() const
    {
        std::vector<Handle> items;
        std::function<void(Handle)> walk = [&](Handle item) {
            for (Handle child = FirstChild(item); child != nullptr; child = child->next) {
                items.push_back(child);
                walk(child);
            }
        };
        walk(caseItem);
        return items;
    }

    int CountOfType(int type) const
    {
        int n = 0;
        for (Handle item : CaseItems())
            n += item->type == type;
        return n;
    }

    Handle caseItem = nullptr;
    Handle options = nullptr;
    Handle ply = nullptr;
};
