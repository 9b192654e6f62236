// Test helpers that hang ply environment sets and strength sets under a ply.
#pragma once

#include "store/store.h"

// Appends an environment set of the temperature and moisture (and, when given,
// the name) to the ply and returns it.
inline Handle AddPlyEnvironment(Handle ply, double temperature, double moisture, const char* name = nullptr)
{
    Handle environment = AllocItem(IT_PLYENVIRON);
    AppendChildItem(ply, environment);
    SetItemDoubleVar(temperature, VRPV_temperature, environment);
    SetItemDoubleVar(moisture, VRPV_moisture, environment);
    if (name != nullptr)
        SetItemStringVar(VRPV_Name, environment, name);
    return environment;
}

// Appends a child of the type to the parent with its int type variable set.
inline Handle AddTypedChild(Handle parent, int type, int typeVar, int typeValue)
{
    Handle child = AllocItem(type);
    AppendChildItem(parent, child);
    SetItemIntVar(typeVar, typeValue, child);
    return child;
}

// Appends a strength set of the name and stress type to the environment.
inline Handle AddStrengthSet(Handle environment, const char* name, int stressType)
{
    Handle set = AddTypedChild(environment, IT_STRESSSET, VRSS_Type, stressType);
    SetItemStringVar(VRSS_Name, set, name);
    return set;
}
